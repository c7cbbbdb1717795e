#pragma once

#include "platform/media/bgratoyuv.h"

#include <cstdint>
#include <memory>

// One planar 4:2:0 picture drawn into another, stretched bilinearly and converted to the output's
// colour matrix and range in the same pass: a decoded frame goes straight into the encoder's
// picture without a detour through BGRA. Integer arithmetic; the AVX2 form, chosen at run time
// (switched with setYuvLanesEnabled), gives the same bytes as the plain one.
namespace plat::media {

enum class YuvMatrix { Bt601, Bt709 };

struct YuvColour
{
    YuvMatrix matrix = YuvMatrix::Bt709;
    bool fullRange = false;
};

inline bool operator==(const YuvColour &a, const YuvColour &b)
{
    return a.matrix == b.matrix && a.fullRange == b.fullRange;
}
inline bool operator!=(const YuvColour &a, const YuvColour &b)
{
    return !(a == b);
}

// The source picture's place in the output, in fractions of the output's width and height
// (it may reach past the output's edges, e.g. {-0.0025, -0.0025, 1.005, 1.005}).
struct YuvFitRect
{
    double left = 0, top = 0, width = 1, height = 1;
};

// I420 planes Y, U, V; the chroma planes are (width + 1) / 2 by (height + 1) / 2.
struct YuvSource
{
    const std::uint8_t *data[3];
    int stride[3];
    int width;
    int height;
    YuvColour colour;
};

// One fit, worked out once (the column taps and the colour step) for pictures of one source's
// size and colour, and run on any bands of any number of such pictures, from any threads: a frame
// cut into bands for several threads pays for the set-up once, not once a band.
class YuvFit
{
public:
    YuvFit(const YuvSource &src, int outWidth, int outHeight, YuvColour outColour,
           const YuvFitRect &place);
    ~YuvFit();
    YuvFit(const YuvFit &) = delete;
    YuvFit &operator=(const YuvFit &) = delete;
    // As fitYuv420 below; a source of another size or colour than the fit's is not drawn.
    void run(const YuvSource &src, const YuvPlanes &out, int y0, int y1) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Each plane is sampled at its own texel centres, bilinear with weights in 1/256, edge texels
// repeated outside the source; the output luma takes the chroma of its own 2x2 block for the
// colour step, which is skipped when both colours are equal. Output bytes stay within the output
// range's legal values. outWidth and outHeight even.
// Output rows [y0, y1) of the luma plane (both even; the chroma rows y0/2 .. y1/2 with them), so
// a caller can run bands on several threads; every band gives the same bytes as the whole.
void fitYuv420(const YuvSource &src, const YuvPlanes &out, int outWidth, int outHeight,
               YuvColour outColour, const YuvFitRect &place, int y0, int y1);

} // namespace plat::media
