#pragma once

#include <cstddef>
#include <cstdint>

// BGRA rows (alpha ignored) to planar 4:2:0 YUV with the BT.709 matrix, the conversion every
// exported picture goes through. Each chroma sample is the mean of its 2x2 block. Integer
// arithmetic throughout; the AVX2 form, chosen at run time, gives the same bytes as the plain one.
namespace plat::media {

struct YuvPlanes
{
    std::uint8_t *data[3] = {nullptr, nullptr, nullptr}; // Y, U (Cb), V (Cr)
    int stride[3] = {0, 0, 0};
};

// Width and height must be even. fullRange: 0-255 instead of 16-235 (Y) and 16-240 (U, V).
void bgraToYuv420(const std::uint8_t *bgra, int stride, int width, int height, const YuvPlanes &out,
                  bool fullRange);

// One picture in I420 layout: the Y plane, then U, then V, each with packed rows (width,
// width / 2 and width / 2 bytes), width * height * 3 / 2 bytes in all. Width and height even.
std::size_t i420Size(int width, int height);
YuvPlanes i420Planes(std::uint8_t *picture, int width, int height);
// Black in that layout, as bgraToYuv420 makes it of transparent or opaque black.
void fillI420Black(std::uint8_t *picture, int width, int height, bool fullRange);

// Tests switch the AVX2 form off to compare it with the plain one.
bool yuvLanesAvailable();
void setYuvLanesEnabled(bool on);

} // namespace plat::media
