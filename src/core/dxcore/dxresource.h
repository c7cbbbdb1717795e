#pragma once

#include "platform/gfx/device.h"

#include <QRect>
#include <QRectF>
#include <atomic>

class dxresourcemanager;

// A 32-bit BGRA texture with its views and the rectangle of it that holds valid content.
// Pooled textures are handed out by dxresourcemanager::getResource and given back with release().
class dxresource
{
public:
    enum DxResourceType { Default = 0, Storage = 1, Input = 2 };

    explicit dxresource(dxresourcemanager *pool = nullptr);
    ~dxresource();
    dxresource(const dxresource &) = delete;
    dxresource &operator=(const dxresource &) = delete;

    // Creates the texture and the views its kind has; replaces (with a warning) what the record
    // already held. Returns the first failing creation's result.
    plat::Result init(gfx::Device *device, int width, int height, DxResourceType type);

    int width() const { return m_width; }
    int height() const { return m_height; }
    DxResourceType type() const { return m_type; }
    gfx::Texture *texture() const { return m_texture.get(); }
    gfx::ShaderResourceView *srv() const { return m_srv.get(); }
    gfx::RenderTargetView *rtv() const { return m_rtv.get(); }
    dxresourcemanager *pool() const { return m_pool; }

    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect);
    double contentAspect() const { return m_contentAspect; }
    // Of the whole texture, not of rect().
    double aspectRatio() const { return double(m_width) / double(m_height); }
    std::size_t sizeInBytes() const { return std::size_t(m_width) * m_height * 4; }
    QRectF nullRect() const { return QRectF(); }

    // Copies the whole content into `target` (finished on return); nothing happens when the two
    // belong to different pools or differ in size.
    void copyTo(dxresource *target);

    // Hands the texture back to its pool; every holder of a pooled texture lets go this way.
    void release();
    void addRef() { m_refCount.fetch_add(1); }
    int refCount() const { return m_refCount.load(); }

private:
    friend class dxresourcemanager;

    int m_width = 0;
    int m_height = 0;
    DxResourceType m_type = Default;
    QRect m_rect;
    double m_contentAspect = 0.0;
    gfx::Ref<gfx::Texture> m_texture;
    gfx::Ref<gfx::ShaderResourceView> m_srv;
    gfx::Ref<gfx::RenderTargetView> m_rtv;
    std::atomic<int> m_refCount{0};
    dxresourcemanager *m_pool = nullptr;
};

using dxio = dxresource;
