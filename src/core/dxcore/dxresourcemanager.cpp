/*
 * Pools frame-sized textures per kind. getResource hands out a free texture of matching kind and
 * size or allocates one, and counts holders in the texture's reference count. When the count
 * reaches zero through releaseResource, the texture joins the free list if it still matches the
 * frame or square size, and is deleted otherwise. Every pooled texture is in m_all and idle ones
 * are also in m_free. A recursive mutex guards both, so methods that lock can call each other.
 */
#include "core/dxcore/dxresourcemanager.h"

#include "core/dxcore/dxlog.h"

#include <algorithm>

dxresourcemanager::dxresourcemanager(gfx::Device *device) : m_device(device) {}

dxresourcemanager::~dxresourcemanager()
{
    dumpUsage();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (dxio *t : qAsConst(m_all)) {
        if (t->refCount() > 0) {
            // Still held by someone: freed by its last release instead of under the holder.
            qCWarning(lcDxEngine) << "Texture still in use when its pool is destroyed";
            t->m_pool = nullptr;
        } else {
            delete t;
        }
    }
    m_all.clear();
    m_free.clear();
}

void dxresourcemanager::setSize(int w, int h)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An unchanged size keeps the free list. A change deletes the idle textures, while held ones
    // are checked against the new size when they are released.
    if (w == m_width && h == m_height)
        return;
    freeUnused();
    m_width = w;
    m_height = h;
}

plat::Result dxresourcemanager::getResource(dxio **out, dxresource::DxResourceType type,
                                            bool square)
{
    if (!out)
        return plat::kPointer;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int w = m_width, h = m_height;
    // Square requests use the longer side, so a 1920x1080 frame asks for 1920x1920.
    if (square)
        w = h = std::max(m_width, m_height);
    // Linear search; the first free texture of the same kind and exact size is reused.
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        dxio *t = *it;
        if (t->type() == type && t->width() == w && t->height() == h) {
            m_free.erase(it);
            t->m_refCount.fetch_add(1);
            *out = t;
            return plat::kOk;
        }
    }
    dxio *t = nullptr;
    const plat::Result hr = allocate(w, h, type, &t);
    if (plat::failed(hr)) {
        qCWarning(lcDxEngine) << "Unable to allocate required resources!!!";
        dumpUsage();
        return hr;
    }
    t->m_pool = this;
    // Marks the pool as changed so dumpUsageIfChanged logs the new totals.
    m_dirty = true;
    m_all.insert(t);
    t->m_refCount.fetch_add(1);
    *out = t;
    return plat::kOk;
}

void dxresourcemanager::releaseResource(dxio *t)
{
    if (!t)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // left is the count after this release. Above zero the texture is still held; below zero the
    // count is reset to 0 with a warning.
    const int left = t->m_refCount.fetch_sub(1) - 1;
    if (left > 0)
        return;
    if (left < 0) {
        qCWarning(lcDxEngine) << "Texture released more often than taken";
        t->m_refCount.store(0);
        return;
    }
    if (!m_all.contains(t))
        return; // made by allocateUnpooled: freed by destroyResource
    const int side = std::max(m_width, m_height);
    // Idle textures are kept only at the current frame size or its square; any other size, such as
    // one from before setSize, is deleted. The find keeps a texture from entering the free list
    // twice.
    if ((t->width() == m_width && t->height() == m_height) ||
        (t->width() == side && t->height() == side)) {
        if (std::find(m_free.begin(), m_free.end(), t) == m_free.end())
            m_free.push_back(t);
        return;
    }
    deleteResource(t);
}

void dxresourcemanager::deleteResource(dxio *t)
{
    auto it = std::find(m_free.begin(), m_free.end(), t);
    if (it != m_free.end())
        m_free.erase(it);
    m_all.remove(t);
    delete t;
}

plat::Result dxresourcemanager::allocateUnpooled(dxio **out, int w, int h)
{
    if (!out)
        return plat::kPointer;
    dxio *t = nullptr;
    // Created like a pooled texture but not entered in m_all, so the pool neither reuses nor
    // counts it.
    const plat::Result hr = allocate(w, h, dxresource::Default, &t);
    if (plat::succeeded(hr))
        *out = t;
    return hr;
}

void dxresourcemanager::destroyResource(dxio *t)
{
    if (!t)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Pooled textures are refused here; they go back through release().
    if (m_all.contains(t)) {
        qCWarning(lcDxEngine) << "destroyResource called for a pooled texture";
        return;
    }
    delete t;
}

plat::Result dxresourcemanager::allocate(int w, int h, dxresource::DxResourceType type, dxio **out)
{
    if (!out)
        return plat::kPointer;
    // The record points at this pool from the start, and its valid rectangle is set to the whole
    // texture.
    auto *t = new dxresource(this);
    const plat::Result hr = t->init(m_device.get(), w, h, type);
    if (plat::failed(hr)) {
        delete t;
        *out = nullptr;
        return hr;
    }
    t->setRect(QRect(0, 0, w, h));
    *out = t;
    return plat::kOk;
}

void dxresourcemanager::freeUnused()
{
    dumpUsage();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (dxio *t : m_free) {
        m_all.remove(t);
        delete t;
    }
    m_free.clear();
}

void dxresourcemanager::dumpUsage()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    qint32 count[3] = {0, 0, 0};
    qint64 bytes[3] = {0, 0, 0};
    for (dxio *t : qAsConst(m_all)) {
        // Counts and bytes are indexed by type value: 0 Default, 1 Storage, 2 Input.
        const int k = int(t->type());
        ++count[k];
        bytes[k] += qint64(t->sizeInBytes());
    }
    const auto log = [&](const char *first) {
        qCInfo(lcDxEngine) << first << (count[0] + count[1] + count[2]) << "size"
                           << (bytes[0] + bytes[1] + bytes[2]);
        qCInfo(lcDxEngine) << "\tdefault type: count " << count[0] << "size" << bytes[0];
        qCInfo(lcDxEngine) << "\tstorage type: count " << count[1] << "size" << bytes[1];
        qCInfo(lcDxEngine) << "\tinput type: count " << count[2] << "size" << bytes[2];
    };
    log("Total resource allocated: count");
    // Subtracting the idle textures from the totals leaves what is in use.
    for (dxio *t : m_free) {
        const int k = int(t->type());
        --count[k];
        bytes[k] -= qint64(t->sizeInBytes());
    }
    log("In use resources: count");
}

void dxresourcemanager::dumpUsageIfChanged()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_dirty)
        return;
    dumpUsage();
    m_dirty = false;
}

int dxresourcemanager::totalCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_all.size();
}

int dxresourcemanager::freeCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return int(m_free.size());
}
