#pragma once

#include "platform/common/result.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#if defined(__GNUC__)
#define GFX_TYPES_INLINE inline __attribute__((always_inline))
#else
#define GFX_TYPES_INLINE inline
#endif

// Basic value types of the gfx layer: HLSL-like float vectors, the reference counting of device
// objects and the 208-byte vertex constant block.
namespace gfx {

struct float2
{
    float x = 0.f, y = 0.f;
};

// A colour is premultiplied (x, y, z, w) = (r, g, b, a) in 0..1, like a shader's float4.
struct float4
{
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;
};

#if defined(__SSE2__)
// Lane-wise SSE arithmetic gives the same IEEE results as the scalar form, in a quarter of the
// instructions.
namespace detail {
GFX_TYPES_INLINE __m128 toVec(float4 a)
{
    return _mm_loadu_ps(&a.x);
}
GFX_TYPES_INLINE float4 fromVec(__m128 v)
{
    float4 r;
    _mm_storeu_ps(&r.x, v);
    return r;
}
} // namespace detail
GFX_TYPES_INLINE float4 operator+(float4 a, float4 b)
{
    return detail::fromVec(_mm_add_ps(detail::toVec(a), detail::toVec(b)));
}
GFX_TYPES_INLINE float4 operator-(float4 a, float4 b)
{
    return detail::fromVec(_mm_sub_ps(detail::toVec(a), detail::toVec(b)));
}
GFX_TYPES_INLINE float4 operator*(float4 a, float4 b)
{
    return detail::fromVec(_mm_mul_ps(detail::toVec(a), detail::toVec(b)));
}
GFX_TYPES_INLINE float4 operator*(float4 a, float s)
{
    return detail::fromVec(_mm_mul_ps(detail::toVec(a), _mm_set1_ps(s)));
}
GFX_TYPES_INLINE float4 operator*(float s, float4 a)
{
    return detail::fromVec(_mm_mul_ps(detail::toVec(a), _mm_set1_ps(s)));
}
GFX_TYPES_INLINE float4 operator/(float4 a, float s)
{
    return detail::fromVec(_mm_div_ps(detail::toVec(a), _mm_set1_ps(s)));
}
#else
inline float4 operator+(float4 a, float4 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float4 operator-(float4 a, float4 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float4 operator*(float4 a, float4 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline float4 operator*(float4 a, float s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline float4 operator*(float s, float4 a)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline float4 operator/(float4 a, float s)
{
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
#endif
inline float2 operator+(float2 a, float2 b)
{
    return {a.x + b.x, a.y + b.y};
}
inline float2 operator-(float2 a, float2 b)
{
    return {a.x - b.x, a.y - b.y};
}
inline float2 operator*(float2 a, float s)
{
    return {a.x * s, a.y * s};
}
inline float2 operator*(float s, float2 a)
{
    return {a.x * s, a.y * s};
}

// HLSL helpers with HLSL's definitions (saturate maps NaN to 0 like the hardware).
inline float saturate(float v)
{
    return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}
inline float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline float4 lerp(float4 a, float4 b, float t)
{
    return a + (b - a) * t;
}
inline float frac(float v)
{
    return v - std::floor(v);
}
inline float smoothstep(float e0, float e1, float v)
{
    const float t = saturate((v - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}
inline float step(float edge, float v)
{
    return v >= edge ? 1.f : 0.f;
}
inline float dot3(float4 a, float4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float length(float2 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

// The vertex-stage constant block, byte for byte: world (0), view (64), projection (128) as
// row-major 4x4 floats, aspect (192), padding up to 208. Only world and aspect are read.
struct VertexBlock
{
    float worldMatrix[16];
    float viewMatrix[16];
    float projMatrix[16];
    float aspect;
    float dummy, dummy1, dummy2;

    static VertexBlock identity();
};
static_assert(sizeof(VertexBlock) == 208, "the vertex block is a GPU-facing layout");

// COM-like intrusive reference count: an object starts with one reference owned by its creator.
class RefCounted
{
public:
    RefCounted() = default;
    RefCounted(const RefCounted &) = delete;
    RefCounted &operator=(const RefCounted &) = delete;

    void addRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int refCount() const { return m_refs.load(std::memory_order_acquire); }

protected:
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int> m_refs{1};
};

// Holder of one reference (like a COM smart pointer). `Ref<T>::adopt(p)` takes over a reference,
// `Ref<T>(p)` adds one.
template <class T> class Ref
{
public:
    Ref() = default;
    Ref(T *p) : m_p(p) // NOLINT: implicit, like a COM smart pointer
    {
        if (m_p)
            m_p->addRef();
    }
    Ref(const Ref &o) : Ref(o.m_p) {}
    Ref(Ref &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~Ref() { reset(); }
    Ref &operator=(Ref o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    static Ref adopt(T *p)
    {
        Ref r;
        r.m_p = p;
        return r;
    }
    void reset()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->release();
    }
    // Hands the reference to the caller (for out-parameters).
    T *detach() { return std::exchange(m_p, nullptr); }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

} // namespace gfx
