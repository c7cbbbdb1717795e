#pragma once

#include "platform/gfx/gfxtypes.h"

#include <QRect>
#include <cstdint>
#include <memory>

namespace gfx {

// The three kinds of texture. Every texture is 32-bit premultiplied BGRA (the memory of
// QImage::Format_ARGB32_Premultiplied), row 0 at the top, rows packed (pitch = width * 4).
enum class TextureKind {
    Default = 0, // render target and shader input; no CPU access
    Storage = 1, // read-back (staging): CPU read and write, not bindable
    Input = 2,   // upload (dynamic): shader input, CPU write
};

struct TextureDesc
{
    int width = 0;
    int height = 0;
    TextureKind kind = TextureKind::Default;
    bool shared = false; // informational, like the "shared" misc flag

    bool bindShaderResource() const { return kind != TextureKind::Storage; }
    bool bindRenderTarget() const { return kind == TextureKind::Default; }
    bool cpuRead() const { return kind == TextureKind::Storage; }
    bool cpuWrite() const { return kind != TextureKind::Default; }
};

enum class MapMode { Read, Write, ReadWrite, WriteDiscard };

struct MappedTexture
{
    std::uint8_t *data = nullptr;
    int rowPitch = 0; // bytes from one row to the next
};

class Device;

class Texture : public RefCounted
{
public:
    const TextureDesc &desc() const { return m_desc; }
    int width() const { return m_desc.width; }
    int height() const { return m_desc.height; }
    TextureKind kind() const { return m_desc.kind; }
    int rowPitch() const { return m_desc.width * 4; }
    std::size_t sizeInBytes() const { return std::size_t(m_desc.width) * m_desc.height * 4; }
    Device *device() const { return m_device.get(); }

    // CPU access as the kind allows (E_INVALIDARG otherwise). WriteDiscard leaves the content
    // undefined; callers write every byte they need.
    plat::Result map(MapMode mode, MappedTexture *out);
    void unmap();

    // Direct access for the device and for pixel code of this layer.
    std::uint32_t *pixels() { return m_pixels.get(); }
    const std::uint32_t *pixels() const { return m_pixels.get(); }
    std::uint32_t *row(int y) { return m_pixels.get() + std::size_t(y) * m_desc.width; }
    const std::uint32_t *row(int y) const { return m_pixels.get() + std::size_t(y) * m_desc.width; }

private:
    friend class Device;
    Texture(Device *device, const TextureDesc &desc, std::unique_ptr<std::uint32_t[]> pixels);
    ~Texture() override;

    // A reference: a texture may outlive every other holder of its device (a pooled texture
    // still held when its pool and engine are gone) and still copies through it.
    Ref<Device> m_device;
    TextureDesc m_desc;
    std::unique_ptr<std::uint32_t[]> m_pixels;
    std::atomic<bool> m_mapped{false};
};

// A view keeps a reference to its texture.
class View : public RefCounted
{
public:
    Texture *texture() const { return m_texture.get(); }
    const TextureDesc &desc() const { return m_texture->desc(); }

protected:
    explicit View(Texture *t) : m_texture(t) {}

private:
    Ref<Texture> m_texture;
};

class ShaderResourceView : public View
{
private:
    friend class Device;
    using View::View;
};

class RenderTargetView : public View
{
private:
    friend class Device;
    using View::View;
};

// A block of pixel-program constants (a multiple of 16 bytes, at most 4096).
class Buffer : public RefCounted
{
public:
    int size() const { return m_size; }
    const std::uint8_t *data() const { return m_data.get(); }
    // Replaces the whole content (like a write-discard map); `bytes` must equal size().
    plat::Result update(const void *data, int bytes);

private:
    friend class Device;
    explicit Buffer(int size);
    int m_size;
    std::unique_ptr<std::uint8_t[]> m_data;
};

} // namespace gfx
