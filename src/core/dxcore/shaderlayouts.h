#pragma once

#include <cstddef>
#include <cstdint>

// Constant blocks of the pixel programs, byte for byte (all members 32-bit, bound to b0).
// The CPU side writes exactly these bytes; the programs read them with ProgramInputs::block<T>().

// 144 bytes, written by the effect builder; shared by every program that declares it.
struct ClipProperties1
{
    float txsize[2];         // 0
    float aux[2];            // 8
    float posProp5;          // 16
    float posProp6;          // 20
    std::uint32_t direction; // 24
    float progress;          // 28
    float ucolor[4];         // 32
    float ucolor2[4];        // 48
    float area[4];           // 64: left, top, right, bottom
    std::uint32_t blendmode; // 80
    std::uint32_t dummy1;    // 84
    std::uint32_t dummy2;    // 88
    std::uint32_t dummy3;    // 92
    float gradient_param[4]; // 96
    float transform[4];      // 112
    float color_settings[4]; // 128: contrast, brightness, hue, saturation
};
static_assert(sizeof(ClipProperties1) == 144, "clipProperties1 is 144 bytes");
static_assert(offsetof(ClipProperties1, progress) == 28, "layout");
static_assert(offsetof(ClipProperties1, blendmode) == 80, "layout");
static_assert(offsetof(ClipProperties1, color_settings) == 128, "layout");

// 64 bytes, the basic render pass.
struct RenderParams
{
    float m11, m12, m13; // 0
    float m21, m22, m23; // 12
    float m31, m32, m33; // 24
    float saspect;       // 36
    float daspect;       // 40
    float dummy3;        // 44: opacity
    float contrast;      // 48
    float brightness;    // 52
    float saturation;    // 56
    float hue;           // 60
};
static_assert(sizeof(RenderParams) == 64, "renderParams is 64 bytes");
static_assert(offsetof(RenderParams, saspect) == 36, "layout");
static_assert(offsetof(RenderParams, hue) == 60, "layout");

// 48 bytes, the coded transitions with a matrix (Elastic Fall's renderParams, Spin 180's
// parameters).
struct TransitionMatrixParams
{
    float m11, m12, m21, m22, m31, m32; // 0
    float refx, refy;                   // 24
    float progress;                     // 32
    float dummy, dummy1, dummy2;        // 36
};
static_assert(sizeof(TransitionMatrixParams) == 48, "48-byte transition block");
static_assert(offsetof(TransitionMatrixParams, progress) == 32, "layout");

// 32 bytes, the pan-and-zoom pass.
struct MotionParams
{
    float m11, m12, m21, m22, m31, m32; // 0
    float refx, refy;                   // 24
};
static_assert(sizeof(MotionParams) == 32, "32-byte motion block");

// 32 bytes, the crop pass.
struct CropParams
{
    float saspect; // 0
    float daspect; // 4
    float scale;   // 8
    float cropx;   // 12
    float cropy;   // 16
    float offsetx; // 20
    float offsety; // 24
    float dummy;   // 28
};
static_assert(sizeof(CropParams) == 32, "32-byte crop block");
static_assert(offsetof(CropParams, offsety) == 24, "layout");

// 16 bytes, the other coded transitions (`parameters` or `params`).
struct ProgressParams
{
    float progress, dummy, dummy1, dummy2;
};
static_assert(sizeof(ProgressParams) == 16, "16-byte block");

// 16 bytes, the tilt-shift mix (sent in a 32-byte buffer).
struct TiltShiftParams
{
    float from, to;
    float pad[2];
};
static_assert(sizeof(TiltShiftParams) == 16, "16-byte block");

// 32 bytes, the separable blur.
struct BlurParams
{
    float hstep, vstep, fromY, toY; // 0
    std::uint32_t flags;            // 16
    float dummy[3];                 // 20
};
static_assert(sizeof(BlurParams) == 32, "32-byte blur block");
static_assert(offsetof(BlurParams, flags) == 16, "layout");

// 16 bytes, the directional blur.
struct DirectionalBlurParams
{
    float angle, amount, offsetx, offsety;
};
static_assert(sizeof(DirectionalBlurParams) == 16, "16-byte block");

// 16 bytes, the fish-eye family (the effect builder's legacy single parameter).
struct FishEyeParams
{
    float amount;
    float pad[3];
};
static_assert(sizeof(FishEyeParams) == 16, "16-byte block");
