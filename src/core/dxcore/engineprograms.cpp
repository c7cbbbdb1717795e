// The pixel programs the engine's own passes draw with: read-back copy, crop and the render-pass
// family (plain transform, colour adjustment, mask, overlay, mask with colour adjustment).

#include "core/dxcore/shadercatalogue.h"
#include "core/dxcore/shaderlayouts.h"

#include <cmath>

namespace {

using gfx::float4;

struct EngineCopyProgram
{
    static constexpr const char *kGuid = "{BF42DF94-3DCD-47DE-A33B-6DA0A0C00B8C}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;
    static constexpr bool kPlainCopy = true;

    explicit EngineCopyProgram(const gfx::ProgramInputs &in) : t0(in.t0) {}
    float4 operator()(float u, float v) const { return t0.sample(u, v); }

    gfx::Sampler t0;
};

struct EngineCropProgram
{
    static constexpr const char *kGuid = "{86C27B3D-63A9-4764-B6D2-6B18E412C84B}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 32;

    explicit EngineCropProgram(const gfx::ProgramInputs &in) : t0(in.t0), p(in.block<CropParams>())
    {}
    float4 operator()(float u, float v) const
    {
        if (!(u > p.cropx && u < 1.f - p.cropx && v > p.cropy && v < 1.f - p.cropy))
            return {};
        return t0.sample((u - 0.5f) * p.scale + p.offsetx,
                         (v - 0.5f) / p.daspect * p.scale * p.saspect + p.offsety);
    }

    gfx::Sampler t0;
    CropParams p;
};

// Texture coordinate of the target → sampling point in the source, as the render pass builds it.
struct RenderMapping
{
    explicit RenderMapping(const RenderParams &r) : p(r) {}
    void map(float u, float v, float *su, float *sv) const
    {
        const float px = u - 0.5f;
        const float py = (v - 0.5f) / p.daspect;
        const float qx = px * p.m11 + py * p.m21 + p.m31;
        const float qy = (px * p.m12 + py * p.m22 + p.m32) * p.saspect;
        *su = qx + 0.5f;
        *sv = qy + 0.5f;
    }
    RenderParams p;
};

// Hue rotation about the grey axis, contrast, brightness and saturation on straight colour.
struct ColorAdjust
{
    explicit ColorAdjust(const RenderParams &r)
    {
        const double h = double(r.hue) * 3.14159265358979323846 / 360.0;
        const float s = float(std::sin(h) / std::sqrt(3.0));
        const float c = float(std::cos(h));
        a = 1.f - 4.f * s * s;
        b = 2.f * (s * s - s * c);
        cc = 2.f * (s * s + s * c);
        contrast = r.contrast + 1.f;
        brightness = r.brightness;
        saturation = r.saturation;
    }
    // Premultiplied in and out: the adjustment works on the straight colour so that transparent
    // pixels stay transparent and colour never exceeds alpha.
    float4 operator()(float4 c) const
    {
        if (!(c.w > 0.f))
            return {};
        const float k = c.w == 1.f ? 1.f : 1.f / c.w;
        const float r0 = c.x * k, g0 = c.y * k, b0 = c.z * k;
        float r = a * r0 + b * g0 + cc * b0;
        float g = cc * r0 + a * g0 + b * b0;
        float bl = b * r0 + cc * g0 + a * b0;
        r = (r - 0.5f) * contrast + brightness + 0.5f;
        g = (g - 0.5f) * contrast + brightness + 0.5f;
        bl = (bl - 0.5f) * contrast + brightness + 0.5f;
        const float l = 0.2125f * r + 0.7154f * g + 0.0721f * bl;
        r = l + saturation * (r - l);
        g = l + saturation * (g - l);
        bl = l + saturation * (bl - l);
        return {gfx::saturate(r) * c.w, gfx::saturate(g) * c.w, gfx::saturate(bl) * c.w, c.w};
    }
    float a, b, cc, contrast, brightness, saturation;
};

struct RenderTransformProgram
{
    static constexpr const char *kGuid = "{4BE968C5-B8B2-4E2D-A46B-AD794F8F3DBF}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderTransformProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), m(in.block<RenderParams>())
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        return t0.sample(su, sv) * m.p.dummy3;
    }

    gfx::Sampler t0;
    RenderMapping m;
};

struct RenderColorProgram
{
    static constexpr const char *kGuid = "{174B310F-1345-4AD4-9A7F-92855532AC69}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderColorProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), m(in.block<RenderParams>()), adjust(m.p)
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        return adjust(t0.sample(su, sv) * m.p.dummy3);
    }

    gfx::Sampler t0;
    RenderMapping m;
    ColorAdjust adjust;
};

struct RenderMaskProgram
{
    static constexpr const char *kGuid = "{110FDB92-0F25-46C6-B618-4CE18D5C2BB1}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderMaskProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), t1(in.t1), m(in.block<RenderParams>())
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        const float4 s = t0.sample(su, sv);
        const float k = t1.sample(u, v).w * m.p.dummy3;
        return {s.x * k, s.y * k, s.z * k, k};
    }

    gfx::Sampler t0, t1;
    RenderMapping m;
};

struct RenderMaskColorProgram
{
    static constexpr const char *kGuid = "{D42562A8-4D3B-4D72-9867-51F40AD53705}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderMaskColorProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), t1(in.t1), m(in.block<RenderParams>()), adjust(m.p)
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        const float4 s = adjust(t0.sample(su, sv));
        const float k = t1.sample(u, v).w * m.p.dummy3;
        return {s.x * k, s.y * k, s.z * k, k};
    }

    gfx::Sampler t0, t1;
    RenderMapping m;
    ColorAdjust adjust;
};

struct RenderOverlayProgram
{
    static constexpr const char *kGuid = "{5E691DFE-74EC-4574-BD63-F9A4016FA565}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderOverlayProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), t1(in.t1), m(in.block<RenderParams>())
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        const float4 over = t1.sample(u, v);
        return t0.sample(su, sv) * (m.p.dummy3 * (1.f - over.w)) + over;
    }

    gfx::Sampler t0, t1;
    RenderMapping m;
};

} // namespace

void registerEnginePrograms(gfx::ProgramCatalogue &catalogue)
{
    catalogue.add<EngineCopyProgram>();
    catalogue.add<EngineCropProgram>();
    catalogue.add<RenderTransformProgram>();
    catalogue.add<RenderColorProgram>();
    catalogue.add<RenderMaskProgram>();
    catalogue.add<RenderMaskColorProgram>();
    catalogue.add<RenderOverlayProgram>();
}
