/*
 * Gives textures CPU mapping gated by their kind and a one-at-a-time mapped flag, builds an
 * identity vertex block, and lets a constant buffer be replaced only as a whole.
 */
#include "platform/gfx/texture.h"

#include "platform/gfx/device.h"

#include <cstring>

namespace gfx {

VertexBlock VertexBlock::identity()
{
    VertexBlock b;
    // Zeroing first leaves every field not set below, padding included, at zero.
    std::memset(&b, 0, sizeof b);
    for (int i = 0; i < 4; ++i) {
        // Index i * 5 walks the diagonal of a 4x4 matrix: 0, 5, 10, 15.
        b.worldMatrix[i * 5] = 1.f;
        b.viewMatrix[i * 5] = 1.f;
        b.projMatrix[i * 5] = 1.f;
    }
    b.aspect = 1.f;
    return b;
}

Texture::Texture(Device *device, const TextureDesc &desc, std::unique_ptr<std::uint32_t[]> pixels)
    : m_device(device), m_desc(desc), m_pixels(std::move(pixels))
{}

Texture::~Texture() = default;

plat::Result Texture::map(MapMode mode, MappedTexture *out)
{
    if (!out)
        return plat::kPointer;
    const bool wantRead = mode == MapMode::Read || mode == MapMode::ReadWrite;
    const bool wantWrite = mode != MapMode::Read;
    if ((wantRead && !m_desc.cpuRead()) || (wantWrite && !m_desc.cpuWrite()))
        return plat::kInvalidArg;
    // exchange returns the previous flag, so a second map before unmap fails and leaves the first
    // mapping in place.
    if (m_mapped.exchange(true))
        return plat::kInvalidArg; // already mapped
    out->data = reinterpret_cast<std::uint8_t *>(m_pixels.get());
    out->rowPitch = rowPitch();
    return plat::kOk;
}

void Texture::unmap()
{
    m_mapped.store(false);
}

Buffer::Buffer(int size) : m_size(size), m_data(new std::uint8_t[std::size_t(size)]()) {}

plat::Result Buffer::update(const void *data, int bytes)
{
    if (!data || bytes != m_size)
        return plat::kInvalidArg;
    std::memcpy(m_data.get(), data, std::size_t(bytes));
    return plat::kOk;
}

} // namespace gfx
