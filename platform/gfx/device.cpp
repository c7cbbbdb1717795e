/*
 * Software render device. A thread pool splits rows into bands. draw maps a quad through the
 * vertex matrix to pixels, builds four edge equations and a pixel-to-texture mapping, then runs
 * the pixel program, or a texel-exact copy, band by band. Pixel-touching calls (clears, copies,
 * reads, updates, draws) hold one recursive mutex. Destruction hands the pool to a detached
 * thread, so the thread releasing the device never joins workers.
 */
#include "platform/gfx/device.h"

#include "platform/crash/crashhandler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// Only GCC-style compilers on x86 get the AVX path; elsewhere clearUpperVectorState does nothing.
#define GFX_HAS_ZEROUPPER 1
#endif

namespace gfx {

namespace {

#if defined(GFX_HAS_ZEROUPPER)
// Compiled for AVX alone and called only after the runtime check below, so the rest of the file
// does not assume AVX.
__attribute__((target("avx"))) void zeroUpperAvx()
{
    _mm256_zeroupper();
}
#endif

// Qt's painting leaves the upper halves of the AVX registers dirty, and threads inherit their
// creator's register state; with the upper state dirty every legacy-SSE instruction (the maths
// library's sin, pow, atan, and this layer's own SSE code) pays a transition penalty, several
// times the cost of the work. Clearing it is one cheap instruction.
void clearUpperVectorState()
{
#if defined(GFX_HAS_ZEROUPPER)
    // Probed once per process; later calls cost one branch.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpperAvx();
#endif
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Worker pool: bands of rows are taken from a shared counter by the workers and the caller.

class Device::Pool
{
public:
    // The calling thread counts as one, so threads - 1 workers start: 4 gives three workers, and 1
    // gives none.
    explicit Pool(int threads) : m_threads(std::max(1, threads))
    {
        for (int i = 1; i < m_threads; ++i)
            m_workers.emplace_back(plat::crash::prepared([this] { workerLoop(); }));
    }
    ~Pool()
    {
        // Workers asleep on m_wake must see m_stop before they can be joined.
        stop();
        for (auto &t : m_workers)
            t.join();
    }
    // Tells the workers to end, without waiting for them.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
    }
    int threads() const { return m_threads; }

    // Calls fn(ctx, y0, y1) over [0, rows) in bands and returns once every band has run, the
    // caller taking bands too.
    void run(int rows, void (*fn)(void *, int, int), void *ctx)
    {
        if (rows <= 0)
            return;
        // Up to four bands per thread let faster threads take more: 7 threads and 100 rows make 28
        // bands, and 10 rows make 10 one-row bands.
        const int bands = std::min(rows, m_threads == 1 ? 1 : m_threads * 4);
        // A single band runs inline, with no locking or waking.
        if (bands == 1) {
            clearUpperVectorState();
            fn(ctx, 0, rows);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fn = fn;
            m_ctx = ctx;
            m_rows = rows;
            m_bands = bands;
            m_next.store(0);
            m_done = 0;
            // Workers compare this with the generation they last served, so a spurious wake never
            // starts a job twice.
            ++m_generation;
        }
        m_wake.notify_all();
        // Workers that wake late may find no band left and add 0.
        const int mine = work();
        std::unique_lock<std::mutex> lock(m_mutex);
        // Whichever thread brings the count to m_bands wakes the waiter; the caller may be that
        // thread, or may wait below.
        m_done += mine;
        if (m_done == m_bands)
            m_finished.notify_all();
        m_finished.wait(lock, [this] { return m_done == m_bands; });
        // Cleared once every band has been counted.
        m_fn = nullptr;
    }

private:
    int work()
    {
        int count = 0;
        for (;;) {
            // The shared counter hands each band index to exactly one thread.
            const int b = m_next.fetch_add(1);
            if (b >= m_bands)
                return count;
            // The 64-bit product avoids overflow, and the bands tile [0, rows): 10 rows in 4 bands
            // give 0–2, 2–5, 5–7 and 7–10.
            const int y0 = int(std::int64_t(m_rows) * b / m_bands);
            const int y1 = int(std::int64_t(m_rows) * (b + 1) / m_bands);
            clearUpperVectorState(); // the caller may have painted since the last band
            m_fn(m_ctx, y0, y1);
            ++count;
        }
    }
    void workerLoop()
    {
        clearUpperVectorState(); // not the creator's state
        // 0 is the generation before any job, so the first job (generation 1) wakes the worker.
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
                if (m_stop)
                    return;
                seen = m_generation;
            }
            // Bands run outside the lock, so all threads work at once.
            const int n = work();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done += n;
            if (m_done == m_bands)
                m_finished.notify_all();
        }
    }

    const int m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    bool m_stop = false;
    std::uint64_t m_generation = 0;
    void (*m_fn)(void *, int, int) = nullptr;
    void *m_ctx = nullptr;
    int m_rows = 0, m_bands = 0, m_done = 0;
    // Taken outside the mutex by work(), hence atomic.
    std::atomic<int> m_next{0};
};

// ---------------------------------------------------------------------------------------------

namespace detail {

namespace {
// A pixel centre is inside when every edge value is positive; a zero value counts only on a
// top-left edge, so a centre on an edge shared by two quads is drawn once.
inline bool insideAll(const RasterJob &job, double px, double py)
{
    for (const Edge &e : job.edges) {
        const double v = e.a * px + e.b * py + e.c;
        if (!(v > 0.0 || (v == 0.0 && e.topLeft)))
            return false;
    }
    return true;
}
// Clamps to ±1e9 before the int conversion; NaN fails the first test and goes to the low bound.
inline int clampToInt(double v)
{
    if (!(v > -1.0e9))
        return -1000000000;
    return v < 1.0e9 ? int(v) : 1000000000;
}
} // namespace

// Finds the pixels [x0, x1) of row y whose centres pass every edge within the clip; false for an
// empty row.
bool rowSpan(const RasterJob &job, int y, int *x0, int *x1)
{
    const double py = double(y) + 0.5;
    int lo = job.clipX0, hi = job.clipX1;
    for (const Edge &e : job.edges) {
        const double k = e.b * py + e.c;
        // A horizontal edge has one value along the whole row, so it keeps or rejects the row as a
        // whole.
        if (e.a == 0.0) {
            if (!(k > 0.0 || (k == 0.0 && e.topLeft)))
                return false;
            continue;
        }
        const double t = -k / e.a; // the edge crosses the row at px = t
        // With a > 0 the value grows with x, so the crossing bounds lo. With t = 10.3, lo starts
        // at floor(9.8) - 1 = 8, and the loop below moves it to 10, whose centre 10.5 is inside.
        // With a < 0 the crossing bounds hi.
        if (e.a > 0)
            lo = std::max(lo, clampToInt(std::floor(t - 0.5)) - 1);
        else
            hi = std::min(hi, clampToInt(std::ceil(t - 0.5)) + 2);
    }
    // The bounds above are loose by a pixel or two; the exact edge test decides.
    while (lo < hi && !insideAll(job, double(lo) + 0.5, py))
        ++lo;
    while (hi > lo && !insideAll(job, double(hi - 1) + 0.5, py))
        --hi;
    *x0 = lo;
    *x1 = hi;
    return lo < hi;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------

int Device::defaultThreadCount()
{
    // One fewer than the reported cores, and at least 1 also when hardware_concurrency reports 0.
    const int cores = int(std::thread::hardware_concurrency());
    return std::max(1, cores - 1);
}

Ref<Device> Device::create(int threads)
{
    // A count of 0 or less picks the default.
    return Ref<Device>::adopt(new Device(threads > 0 ? threads : defaultThreadCount()));
}

Device::Device(int threads) : m_pool(std::make_unique<Pool>(threads)) {}

Device::~Device()
{
    // Each worker has to be given a core once more before it can be joined: on a loaded machine
    // that is a tenth of a second, which the thread letting go of the device (often the window's)
    // must not wait. The pool, which its workers use to the end, is joined and freed on a thread
    // of its own.
    Pool *pool = m_pool.release();
    // A one-thread pool has no workers, so deleting it here joins nothing.
    if (pool->threads() == 1) {
        delete pool; // no workers to wait for
        return;
    }
    // Stopped before the handoff, so the workers are already leaving when the other thread joins
    // them.
    pool->stop();
    std::thread(plat::crash::prepared([pool] { delete pool; })).detach();
}

int Device::threadCount() const
{
    return m_pool->threads();
}

void Device::runBands(int rows, void (*fn)(void *, int, int), void *ctx)
{
    m_pool->run(rows, fn, ctx);
}

plat::Result Device::createTexture(const TextureDesc &desc, Ref<Texture> *out)
{
    if (!out)
        return plat::kPointer;
    // At most 16384 pixels a side; the pixel count is multiplied in size_t.
    if (desc.width <= 0 || desc.height <= 0 || desc.width > 16384 || desc.height > 16384)
        return plat::kInvalidArg;
    // The () zero-fills the pixels, and nothrow turns a failed allocation into kOutOfMemory
    // instead of an exception.
    std::unique_ptr<std::uint32_t[]> pixels(
        new (std::nothrow) std::uint32_t[std::size_t(desc.width) * desc.height]());
    if (!pixels)
        return plat::kOutOfMemory;
    *out = Ref<Texture>::adopt(new Texture(this, desc, std::move(pixels)));
    return plat::kOk;
}

plat::Result Device::createShaderResourceView(Texture *texture, Ref<ShaderResourceView> *out)
{
    if (!out || !texture)
        return plat::kInvalidArg;
    // A view is refused unless the texture's bind flags allow that use.
    if (!texture->desc().bindShaderResource())
        return plat::kInvalidArg;
    *out = Ref<ShaderResourceView>::adopt(new ShaderResourceView(texture));
    return plat::kOk;
}

plat::Result Device::createRenderTargetView(Texture *texture, Ref<RenderTargetView> *out)
{
    if (!out || !texture)
        return plat::kInvalidArg;
    if (!texture->desc().bindRenderTarget())
        return plat::kInvalidArg;
    *out = Ref<RenderTargetView>::adopt(new RenderTargetView(texture));
    return plat::kOk;
}

plat::Result Device::createBuffer(int bytes, Ref<Buffer> *out)
{
    // A positive multiple of 16 bytes, up to 4096: 48 passes, 40 fails.
    if (!out || bytes <= 0 || bytes % 16 != 0 || bytes > 4096)
        return plat::kInvalidArg;
    *out = Ref<Buffer>::adopt(new Buffer(bytes));
    return plat::kOk;
}

void Device::clearRenderTarget(RenderTargetView *target)
{
    if (!target)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Texture *t = target->texture();
    std::memset(t->pixels(), 0, t->sizeInBytes());
}

plat::Result Device::copyResource(Texture *dst, Texture *src)
{
    // Sizes must match; copying a texture onto itself does nothing.
    if (!dst || !src || dst->width() != src->width() || dst->height() != src->height())
        return plat::kInvalidArg;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (dst != src)
        std::memcpy(dst->pixels(), src->pixels(), src->sizeInBytes());
    return plat::kOk;
}

plat::Result Device::copySubresourceRegion(Texture *dst, int dx, int dy, Texture *src,
                                           const QRect *box)
{
    if (!dst || !src)
        return plat::kInvalidArg;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QRect from = box ? *box : QRect(0, 0, src->width(), src->height());
    from = from.intersected(QRect(0, 0, src->width(), src->height()));
    QRect to(dx, dy, from.width(), from.height());
    const QRect clipped = to.intersected(QRect(0, 0, dst->width(), dst->height()));
    if (clipped.isEmpty())
        return plat::kOk;
    // The source box moves by the amount the destination was clipped at its left and top: dx = -3
    // moves from.x right by 3.
    from.translate(clipped.x() - to.x(), clipped.y() - to.y());
    for (int y = 0; y < clipped.height(); ++y)
        std::memmove(dst->row(clipped.y() + y) + clipped.x(), src->row(from.y() + y) + from.x(),
                     std::size_t(clipped.width()) * 4);
    return plat::kOk;
}

plat::Result Device::updateSubresource(Texture *dst,
                                       const std::function<bool(std::uint8_t *, int)> &write)
{
    if (!dst || !write)
        return plat::kInvalidArg;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The callback writes the pixels itself, given the row pitch in bytes; its false becomes
    // kFail.
    return write(reinterpret_cast<std::uint8_t *>(dst->pixels()), dst->rowPitch()) ? plat::kOk
                                                                                   : plat::kFail;
}

plat::Result Device::readSubresource(Texture *src, const QRect &box, std::uint8_t *data,
                                     std::ptrdiff_t rowPitch)
{
    // The box must lie wholly inside the texture; rowPitch is the caller's byte stride between
    // rows of data.
    if (!src || !data || box.isEmpty() || !QRect(0, 0, src->width(), src->height()).contains(box))
        return plat::kInvalidArg;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::size_t rowBytes = std::size_t(box.width()) * 4;
    for (int y = 0; y < box.height(); ++y)
        std::memcpy(data + y * rowPitch, src->row(box.y() + y) + box.x(), rowBytes);
    return plat::kOk;
}

namespace {

// Row-major 3×3 matrix: the element at row r, column c is m[r*3 + c].
struct Mat3
{
    double m[9];
};

Mat3 mul(const Mat3 &a, const Mat3 &b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] =
                a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
}

bool invert(const Mat3 &a, Mat3 *out)
{
    const double *m = a.m;
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    // The negated test also rejects a NaN determinant.
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det))
        return false;
    const double k = 1.0 / det;
    *out = Mat3{{c0 * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k, c1 * k,
                 (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k, c2 * k,
                 (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k}};
    return true;
}

struct DrawContext
{
    const detail::RasterJob *job;
    const PixelProgram *program;
    Texture *target;
    int yMin, yMax; // rows the quad may touch
    bool clear;
    bool copy;      // texel-exact copy path
    int offX, offY; // source texel = target pixel + offset (copy path)
    const Texture *source;
    AddressMode mode;
};

// The copy path: every pixel reads exactly one texel, so texels are moved without filtering.
void copyRows(const DrawContext &c, int y0, int y1)
{
    const detail::RasterJob &job = *c.job;
    const int sw = c.source->width(), sh = c.source->height();
    for (int y = y0; y < y1; ++y) {
        int x0 = 0, x1 = 0;
        if (!detail::rowSpan(job, y, &x0, &x1))
            continue;
        std::uint32_t *dst = job.target + std::size_t(y) * job.targetStride;
        const int sy = y + c.offY;
        const bool rowInside = sy >= 0 && sy < sh;
        // Pixels whose texel lies outside the source: border zero (nothing to blend) or, for
        // mirror and clamp, the general loop.
        const int in0 = rowInside ? std::max(x0, -c.offX) : x1;
        // [in0, in1) is the part of the span whose texel column lies in the source: offX = -2 and
        // a source width of 10 allow x from 2 to 12.
        const int in1 = rowInside ? std::min(x1, sw - c.offX) : x1;
        // Clamp and mirror need texels outside the source, so such a row goes whole to the pixel
        // program; with Border those pixels are left as they are.
        if (c.mode != AddressMode::Border && (in0 > x0 || in1 < x1 || !rowInside)) {
            c.program->run(job, y, y + 1);
            continue;
        }
        if (in0 >= in1)
            continue;
        const std::uint32_t *src = c.source->row(sy) + (in0 + c.offX);
        // On a cleared target the texels are copied as they are; otherwise opaque texels replace,
        // zero texels are skipped, and the rest blend.
        if (job.cleared) {
            std::memcpy(dst + in0, src, std::size_t(in1 - in0) * 4);
        } else {
            const float k = detail::k255;
            for (int x = in0; x < in1; ++x) {
                const std::uint32_t s = src[x - in0];
                const std::uint32_t a = s >> 24;
                if (a == 255u)
                    dst[x] = s;
                else if (s != 0u)
                    dst[x] = detail::blendPixel(float4{float((s >> 16) & 255u) / k,
                                                       float((s >> 8) & 255u) / k,
                                                       float(s & 255u) / k, float(a) / k},
                                                dst[x]);
            }
        }
    }
}

void drawBand(void *ctx, int y0, int y1)
{
    const DrawContext &c = *static_cast<const DrawContext *>(ctx);
    // With clear set, the bands cover every row of the target, so the clearing is spread over the
    // threads too.
    if (c.clear) {
        // Clear the band's rows except what the draw overwrites anyway.
        const int w = c.target->width();
        for (int y = y0; y < y1; ++y) {
            std::uint32_t *row = c.target->row(y);
            int x0 = 0, x1 = 0;
            if (y < c.yMin || y >= c.yMax || !detail::rowSpan(*c.job, y, &x0, &x1)) {
                std::memset(row, 0, std::size_t(w) * 4);
                continue;
            }
            // Only the pixels left and right of the span are zeroed, because the draw writes the
            // span itself.
            std::memset(row, 0, std::size_t(x0) * 4);
            std::memset(row + x1, 0, std::size_t(w - x1) * 4);
        }
    }
    // The draw itself touches only the band's rows within [yMin, yMax).
    const int a = std::max(y0, c.yMin), b = std::min(y1, c.yMax);
    if (a >= b)
        return;
    if (c.copy)
        copyRows(c, a, b);
    else
        c.program->run(*c.job, a, b);
}

bool nearInteger(double v, int *out)
{
    const double r = std::floor(v + 0.5);
    if (std::fabs(v - r) > 1e-6 || std::fabs(r) > 1e8)
        return false;
    *out = int(r);
    return true;
}

} // namespace

plat::Result Device::draw(const DrawCall &call)
{
    if (!call.target || !call.program || !call.program->run)
        return plat::kInvalidArg;
    Texture *target = call.target->texture();
    if (!target->desc().bindRenderTarget())
        return plat::kInvalidArg;
    const PixelProgram *program = call.program;
    if (program->constantBytes > 0 &&
        (!call.constants || call.constants->size() < program->constantBytes))
        return plat::kInvalidArg;
    Texture *inputs[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!call.inputs[i])
            continue;
        inputs[i] = call.inputs[i]->texture();
        // An input that is also the target would be read while it is written, so it is refused.
        if (!inputs[i]->desc().bindShaderResource() || inputs[i] == target)
            return plat::kInvalidArg;
    }

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int tw = target->width(), th = target->height();
    QRectF vp = call.viewport.isNull() ? QRectF(0, 0, tw, th) : call.viewport;

    detail::RasterJob job;
    job.target = target->pixels();
    job.targetStride = tw;
    job.cleared = call.clear;
    // One address mode, taken from the program's sampler slot, applies to both inputs.
    const AddressMode mode = call.samplers[program->samplerSlot];
    for (int i = 0; i < 2; ++i) {
        if (!inputs[i])
            continue;
        Sampler s(inputs[i]->pixels(), inputs[i]->width(), inputs[i]->height(), mode);
        (i == 0 ? job.inputs.t0 : job.inputs.t1) = s;
    }
    if (call.constants) {
        job.inputs.constants = call.constants->data();
        job.inputs.constantBytes = call.constants->size();
    }
    job.inputs.targetWidth = tw;
    job.inputs.targetHeight = th;

    // yMin and yMax stay 0 until the quad is set up, and copy stays off until the copy test below.
    DrawContext ctx{&job, program, target, 0, 0, call.clear, false, 0, 0, nullptr, mode};

    bool visible = vp.width() > 0 && vp.height() > 0;
    plat::Result result = plat::kOk;
    if (visible) {
        // Model (x, y, 1) → clip (x, y, w), as the vertex stage computes it.
        const float *m = call.vertex.worldMatrix;
        const double a = call.vertex.aspect;
        const Mat3 model{{m[0], m[4] / a, m[12], a * m[1], m[5], a * m[13], m[3], m[7] / a, m[15]}};
        // The quad's corners are (±1, ±1) in model space. model takes them to clip space, and
        // screen takes them to pixels with y flipped, so +1 lands on the viewport's top.
        const Mat3 screen{{vp.width() / 2, 0, vp.x() + vp.width() / 2, 0, -vp.height() / 2,
                           vp.y() + vp.height() / 2, 0, 0, 1}};
        const Mat3 g = mul(screen, model);
        static const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        double sx[4], sy[4];
        for (int i = 0; i < 4; ++i) {
            const double x = corners[i][0], y = corners[i][1];
            const double w = g.m[6] * x + g.m[7] * y + g.m[8];
            // A corner with w at or below 1e-9 cannot be projected.
            if (!(w > 1e-9))
                return plat::kNotImplemented; // never drawn: nothing cleared either
            sx[i] = (g.m[0] * x + g.m[1] * y + g.m[2]) / w;
            sy[i] = (g.m[3] * x + g.m[4] * y + g.m[5]) / w;
        }
        double area = 0;
        // Shoelace sum, twice the signed area; only a positive sum is drawn.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            area += sx[i] * sy[j] - sx[j] * sy[i];
        }
        Mat3 inv;
        if (!(area > 0) || !invert(g, &inv)) {
            visible = false; // back-facing or degenerate: culled
        } else {
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                const double dx = sx[j] - sx[i], dy = sy[j] - sy[i];
                // Edge i, from corner i to i + 1, as a·x + b·y + c, positive inside for the kept
                // winding. topLeft marks an edge heading in +x with dy = 0, or any edge with dy <
                // 0.
                job.edges[i] = {-dy, dx, dy * sx[i] - dx * sy[i], (dy == 0 && dx > 0) || dy < 0};
            }
            // uv takes model (x, y) in [-1, 1] to texture (u, v) in [0, 1] with v downward;
            // composed with inv, q takes pixels to texture coordinates.
            const Mat3 uv{{0.5, 0, 0.5, 0, -0.5, 0.5, 0, 0, 1}};
            Mat3 q = mul(uv, inv);
            job.perspective = m[3] != 0.f || m[7] != 0.f;
            // Without perspective the last row of q is constant; dividing by it makes w 1, so u
            // and v come straight from the first two rows.
            if (!job.perspective) {
                const double k = 1.0 / q.m[8];
                for (double &v : q.m)
                    v *= k;
                q.m[6] = q.m[7] = 0;
                q.m[8] = 1;
            }
            std::copy(std::begin(q.m), std::end(q.m), job.q);

            // Gives the first pixel whose centre is at or right of the edge: an edge at 2.5 gives
            // 2, and one at 2.6 gives 3.
            const auto firstCentre = [](double edge) { return int(std::ceil(edge - 0.5)); };
            job.clipX0 = std::max(0, firstCentre(vp.left()));
            job.clipX1 = std::min(tw, firstCentre(vp.left() + vp.width()));
            const double top = *std::min_element(sy, sy + 4);
            const double bottom = *std::max_element(sy, sy + 4);
            ctx.yMin = std::max({0, firstCentre(vp.top()), firstCentre(top)});
            ctx.yMax = std::min({th, firstCentre(vp.top() + vp.height()), firstCentre(bottom)});
            // An empty scissor means none; otherwise it narrows the clip further.
            if (!call.scissor.isEmpty()) {
                job.clipX0 = std::max(job.clipX0, call.scissor.left());
                job.clipX1 = std::min(job.clipX1, call.scissor.left() + call.scissor.width());
                ctx.yMin = std::max(ctx.yMin, call.scissor.top());
                ctx.yMax = std::min(ctx.yMax, call.scissor.top() + call.scissor.height());
            }
            if (job.clipX0 >= job.clipX1 || ctx.yMin >= ctx.yMax)
                visible = false;

            // The copy path needs an axis-aligned mapping without perspective, checked further
            // below for scale and offset.
            if (visible && program->plainCopy && inputs[0] && !job.perspective && q.m[1] == 0 &&
                q.m[3] == 0) {
                // Texel x = u·W − 0.5 = (q0·W)·px + q2·W − 0.5 with px = x + 0.5.
                const double swd = inputs[0]->width(), shd = inputs[0]->height();
                int ox = 0, oy = 0;
                // Requires exactly one texel per pixel and whole-texel offsets. With W = 100, q0 =
                // 0.01 and q2 = 0.5, the offset is 0.5 + 50 - 0.5 = 50.
                if (std::fabs(q.m[0] * swd - 1) < 1e-9 && std::fabs(q.m[4] * shd - 1) < 1e-9 &&
                    nearInteger(q.m[0] * swd * 0.5 + q.m[2] * swd - 0.5, &ox) &&
                    nearInteger(q.m[4] * shd * 0.5 + q.m[5] * shd - 0.5, &oy)) {
                    ctx.copy = true;
                    ctx.offX = ox;
                    ctx.offY = oy;
                    ctx.source = inputs[0];
                }
            }
        }
    }
    if (!visible) {
        // An invisible draw still honours clear, over the whole target.
        if (call.clear)
            std::memset(target->pixels(), 0, target->sizeInBytes());
        return result;
    }
#if defined(GFX_HAS_LANES)
    detail::AxisColumns columns;
    // prepare may fill per-column data for the program, reached through job.columns; it lives in
    // this frame, which outlasts runBands.
    if (!ctx.copy && program->prepare && program->prepare(job, &columns))
        job.columns = &columns;
#endif
    // A clearing draw runs bands over every row so each row gets cleared; otherwise only rows yMin
    // to yMax run.
    if (call.clear)
        runBands(th, &drawBand, &ctx);
    else {
        // runBands counts rows from 0, so this shifts each band down by yMin.
        struct Shifted
        {
            DrawContext *c;
            static void call(void *p, int a, int b)
            {
                auto *s = static_cast<Shifted *>(p);
                drawBand(s->c, s->c->yMin + a, s->c->yMin + b);
            }
        } shifted{&ctx};
        runBands(ctx.yMax - ctx.yMin, &Shifted::call, &shifted);
    }
    return result;
}

} // namespace gfx
