#pragma once

#include "core/dxcore/dxresource.h"

#include <QSet>
#include <mutex>
#include <vector>

// The texture pool of one engine: frame-sized textures handed out by reference count and
// reused after their last holder released them.
class dxresourcemanager
{
public:
    explicit dxresourcemanager(gfx::Device *device);
    ~dxresourcemanager();
    dxresourcemanager(const dxresourcemanager &) = delete;
    dxresourcemanager &operator=(const dxresourcemanager &) = delete;

    void setSize(int w, int h);
    int width() const { return m_width; }
    int height() const { return m_height; }
    gfx::Device *device() const { return m_device.get(); }

    // A texture of the frame size (square: max side) and kind; *out is left untouched on failure.
    plat::Result getResource(dxio **out, dxresource::DxResourceType type, bool square = false);
    // Called by dxio::release only.
    void releaseResource(dxio *resource);

    // A Default texture of any size outside the pool; freed with destroyResource.
    plat::Result allocateUnpooled(dxio **out, int w, int h);
    void destroyResource(dxio *resource);
    plat::Result allocate(int w, int h, dxresource::DxResourceType type, dxio **out);

    void freeUnused();
    void dumpUsage();
    void dumpUsageIfChanged();

    // For tests and diagnostics.
    int totalCount() const;
    int freeCount() const;

private:
    void deleteResource(dxio *resource);

    mutable std::recursive_mutex m_mutex;
    bool m_dirty = false;
    gfx::Ref<gfx::Device> m_device;
    int m_width = 0;
    int m_height = 0;
    QSet<dxio *> m_all;
    std::vector<dxio *> m_free;
};
