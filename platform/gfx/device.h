#pragma once

#include "platform/gfx/gfxtypes.h"
#include "platform/gfx/program.h"
#include "platform/gfx/sampler.h"
#include "platform/gfx/texture.h"

#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace gfx {

// One draw: a quad (two triangles, clockwise front faces, back faces culled, top-left fill rule)
// with the vertex block's world matrix and aspect (see VertexBlock), mapped into `viewport`
// (pixels, may be fractional), shaded by `program` and blended premultiplied-over into `target`.
struct DrawCall
{
    RenderTargetView *target = nullptr;
    bool clear = false; // clear the whole target to (0, 0, 0, 0) first
    QRectF viewport;    // in target pixels; a null rect means the whole target
    VertexBlock vertex = VertexBlock::identity();
    const PixelProgram *program = nullptr;
    ShaderResourceView *inputs[2] = {nullptr, nullptr}; // t0, t1 (null: unbound, reads 0)
    AddressMode samplers[2] = {AddressMode::Clamp, AddressMode::Clamp}; // s0, s1
    const Buffer *constants = nullptr;                                  // b0
    // The pixels the draw may write, in target pixels; an empty rect means no limit. With
    // `clear`, the target outside it is cleared like the rest: a caller that knows the program
    // answers transparent black there skips those pixels.
    QRect scissor;
};

// The device of one rendering context: creates textures, views and constant blocks, draws and
// copies. Every call is synchronous (finished on return) and serialised, so a device may be used
// from several threads. Pixel work is split into bands of rows over the device's worker pool;
// the bytes do not depend on the number of threads.
class Device : public RefCounted
{
public:
    // threads <= 0: the default (cores - 1, at least 1).
    static Ref<Device> create(int threads = 0);
    static int defaultThreadCount();

    int threadCount() const;

    plat::Result createTexture(const TextureDesc &desc, Ref<Texture> *out);
    // E_INVALIDARG when the texture's kind does not allow the view.
    plat::Result createShaderResourceView(Texture *texture, Ref<ShaderResourceView> *out);
    plat::Result createRenderTargetView(Texture *texture, Ref<RenderTargetView> *out);
    // bytes: a positive multiple of 16, at most 4096.
    plat::Result createBuffer(int bytes, Ref<Buffer> *out);

    // E_INVALIDARG (nothing drawn) for a missing target or program, a texture input that is not
    // a shader input, or constants shorter than the program reads. kNotImplemented when the quad
    // crosses the plane w = 0 (such matrices are not used).
    plat::Result draw(const DrawCall &call);
    void clearRenderTarget(RenderTargetView *target);

    // Whole-texture copy; E_INVALIDARG when sizes differ.
    plat::Result copyResource(Texture *dst, Texture *src);
    // Copies `box` of src (null: all of it) to (dx, dy) of dst, clipped to both textures.
    plat::Result copySubresourceRegion(Texture *dst, int dx, int dy, Texture *src,
                                       const QRect *box);

    // Fills the whole texture, any kind, from the CPU: write(data, rowPitch) writes its rows
    // top-down in place, so a picture can be made straight into it. kFail when write fails
    // (the content is then undefined).
    plat::Result updateSubresource(Texture *dst,
                                   const std::function<bool(std::uint8_t *, int)> &write);
    // Copies `box` of the texture, any kind, to CPU memory with rows `rowPitch` bytes apart
    // (negative: each row above the one before, for bottom-up pictures). E_INVALIDARG when the
    // box is not inside the texture.
    plat::Result readSubresource(Texture *src, const QRect &box, std::uint8_t *data,
                                 std::ptrdiff_t rowPitch);

    // Runs fn(y0, y1) over bands covering [0, rows) on the pool (the caller helps).
    template <class Fn> void parallelRows(int rows, Fn fn)
    {
        struct Thunk
        {
            static void call(void *ctx, int a, int b) { (*static_cast<Fn *>(ctx))(a, b); }
        };
        runBands(rows, &Thunk::call, &fn);
    }

    // Hands the texture's rows to read(rows, rowPitch, y0, y1) in bands over the pool, the
    // device held meanwhile: a picture converted straight from the texture, by several threads.
    // Bands start on multiples of `step` rows.
    template <class Fn> void readInBands(Texture *src, int step, Fn read)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(src->pixels());
        const int pitch = src->rowPitch();
        const int height = src->height();
        parallelRows((height + step - 1) / step, [&](int g0, int g1) {
            const int y0 = g0 * step;
            read(bytes + std::ptrdiff_t(y0) * pitch, pitch, y0, std::min(height, g1 * step));
        });
    }

private:
    explicit Device(int threads);
    ~Device() override;
    void runBands(int rows, void (*fn)(void *, int, int), void *ctx);

    class Pool;
    std::unique_ptr<Pool> m_pool;
    std::recursive_mutex m_mutex;
};

} // namespace gfx
