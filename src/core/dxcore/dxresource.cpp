/*
 * Implements one texture record. init builds the texture and the views its kind needs, and setRect
 * tracks the valid content and its aspect. copyTo copies between equal-sized textures of one pool.
 * release routes a holder's give-back to the owning pool or, once the pool is gone, to
 * self-deletion by reference count.
 */
#include "core/dxcore/dxresource.h"

#include "core/dxcore/dxlog.h"
#include "core/dxcore/dxresourcemanager.h"

dxresource::dxresource(dxresourcemanager *pool) : m_pool(pool) {}

dxresource::~dxresource() = default;

plat::Result dxresource::init(gfx::Device *device, int width, int height, DxResourceType type)
{
    if (m_texture || m_srv || m_rtv) {
        qCWarning(lcDxEngine) << "dxresource resource already initialized!";
        m_rtv.reset();
        m_srv.reset();
        m_texture.reset();
    }
    // Type and size are recorded before the device check, so they hold even when creation fails.
    m_type = type;
    m_width = width;
    m_height = height;
    if (!device)
        return plat::kInvalidArg;
    gfx::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    // Default textures are shared and get both views, Input ones get only a shader view, and
    // Storage ones get no view.
    desc.kind = type == Default   ? gfx::TextureKind::Default
                : type == Storage ? gfx::TextureKind::Storage
                                  : gfx::TextureKind::Input;
    desc.shared = type == Default;
    plat::Result hr = device->createTexture(desc, &m_texture);
    if (plat::failed(hr))
        return hr;
    if (type != Storage) {
        hr = device->createShaderResourceView(m_texture.get(), &m_srv);
        if (plat::failed(hr))
            return hr;
    }
    if (type == Default) {
        hr = device->createRenderTargetView(m_texture.get(), &m_rtv);
        if (plat::failed(hr))
            return hr;
    }
    return plat::kOk;
}

void dxresource::setRect(const QRect &rect)
{
    m_rect = rect;
    // Zero height gives 99999 instead of dividing; 1920x1080 gives about 1.778.
    m_contentAspect =
        rect.height() == 0 ? 99999.0 : double(float(rect.width()) / float(rect.height()));
}

void dxresource::copyTo(dxresource *target)
{
    if (!target || target == this || target->m_pool != m_pool || target->m_width != m_width ||
        target->m_height != m_height || !m_texture || !target->m_texture)
        return;
    m_texture->device()->copyResource(target->m_texture.get(), m_texture.get());
}

void dxresource::release()
{
    m_rect = QRect();
    if (m_pool) {
        m_pool->releaseResource(this);
        return;
    }
    // The pool went away while this texture was held: the last holder deletes it.
    if (m_refCount.fetch_sub(1) <= 1)
        delete this;
}
