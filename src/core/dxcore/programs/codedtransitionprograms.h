#pragma once

#include "core/dxcore/programs/effectprograms.h"
#include "core/dxcore/programs/programmath.h"
#include "platform/gfx/program.h"
#include "platform/gfx/sampler.h"

#include <cmath>

// Programs of the coded transitions: their constants (an eased progress, a matrix) are computed
// by the transition factory. All sample with the mirror sampler (s1): points that leave the
// picture fold back onto it.
namespace dxprograms {

// The diagonals cut the target into four triangles, each pushed outward by 2e; A until e
// reaches 0.5, B from then on. Also the unnamed four-triangle program.
struct LayoutProgram
{
    static constexpr const char *kGuid = "{F19DF3F4-7345-4085-84D1-D4D7FA4B8004}";
    static constexpr const char *kFourTrianglesGuid = "{868BC2F4-4FAA-470A-BBE9-F94566437F0D}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 16;

    explicit LayoutProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), e(in.block<ProgressParams>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        const float d = 2.0f * e;
        float x = u, y = v;
        const bool lower = v >= u;       // below the main diagonal
        const bool upper = v < 1.0f - u; // above the other diagonal
        if (lower && upper)
            x = u - d; // left
        else if (lower)
            y = v - d; // bottom
        else if (upper)
            y = v + d; // top
        else
            x = u + d; // right
        return e < 0.5f ? a.sample(x, y) : b.sample(x, y);
    }
    gfx::Sampler a, b;
    float e = 0.f;
};

// The picture squashed by the 2 x 3 matrix about (refx, refy) and moved up by 2 * progress.
struct ElasticFallProgram
{
    static constexpr const char *kGuid = "{7D1942E7-60D3-41CB-A5C9-DD4ADF0E1FD1}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 48;

    explicit ElasticFallProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), m(in.block<TransitionMatrixParams>())
    {}
    float4 operator()(float u, float v) const
    {
        const float px = u - m.refx, py = v - m.refy;
        const float x = px * m.m11 + py * m.m21 + m.m31 + m.refx;
        const float y = px * m.m12 + py * m.m22 + m.m32 + m.refy - 2.0f * m.progress;
        return m.progress >= 0.5f ? b.sample(x, y) : a.sample(x, y);
    }
    gfx::Sampler a, b;
    TransitionMatrixParams m;
};

// A lens that pinches (dummy > 0) or bulges (dummy < 0); B once progress passes 0.3.
struct ElasticZoomProgram
{
    static constexpr const char *kGuid = "{DD64BC3C-8792-4780-811E-7C771F557E18}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 16;

    explicit ElasticZoomProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), c(in.block<ProgressParams>()), lens(c.dummy)
    {}
    float4 operator()(float u, float v) const
    {
        const float2 p = lens.point(u, v);
        return c.progress > 0.3f ? b.sample(p.x, p.y) : a.sample(p.x, p.y);
    }
    gfx::Sampler a, b;
    ProgressParams c;
    Lens lens;
};

struct WarpSimpleProgram
{
    static constexpr const char *kGuid = "{03990930-6FCE-440F-8BDD-3DA66C824AD1}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 16;

    explicit WarpSimpleProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), e(in.block<ProgressParams>().progress)
    {
        first = e <= 0.5f;
        k = first ? e : 1.0f - e;
        shift = first ? e : -(1.0f - e);
    }
    float4 operator()(float u, float v) const
    {
        const float U = first ? u : 1.0f - u;
        const float x = u * (1.0f + 0.5f * k * U) + shift;
        const float y = v - k * (2.0f * v - 1.0f) * (1.0f - U);
        return e > 0.3f ? b.sample(x, y) : a.sample(x, y);
    }
    gfx::Sampler a, b;
    float e = 0.f, k = 0.f, shift = 0.f;
    bool first = true;
};

// A turn about (refx, refy) in a space of equal units (t0's aspect); B once progress passes
// `dummy`.
struct Spin180Program
{
    static constexpr const char *kGuid = "{343E4A27-A5F5-4DC5-92A6-F03B2A685D66}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 48;

    explicit Spin180Program(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), m(in.block<TransitionMatrixParams>())
    {
        aspect = in.t0.height() > 0 ? float(in.t0.width()) / float(in.t0.height()) : 1.0f;
    }
    float4 operator()(float u, float v) const
    {
        const float dx = u - m.refx, dy = (v - m.refy) / aspect;
        const float x = dx * m.m11 + dy * m.m21 + m.refx;
        const float y = (dx * m.m12 + dy * m.m22) * aspect + m.refy;
        return m.dummy < m.progress ? b.sample(x, y) : a.sample(x, y);
    }
    gfx::Sampler a, b;
    TransitionMatrixParams m;
    float aspect = 1.f;
};

// Edge Simple and Edge Bounce: the quad itself turns (world matrix); the program only switches
// from A to B after the middle.
struct EdgeProgram
{
    static constexpr const char *kGuid = "{CD92A31A-E481-4FD1-AB23-24B17CC8BC8D}";
    static constexpr const char *kBounceGuid = "{E4F45859-64DD-4365-A345-7D3ADACD6ED4}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 16;

    explicit EdgeProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), e(in.block<ProgressParams>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        return e <= 0.5f ? a.sample(u, v) : b.sample(u, v);
    }
    gfx::Sampler a, b;
    float e = 0.f;
};

} // namespace dxprograms
