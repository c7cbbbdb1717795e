#include "platform/text/gaussianblur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace textlayer {

namespace {
// Widths of three box blurs whose succession matches a Gaussian of deviation sigma (the sum of
// three uniform variances equals sigma squared).
void boxWidths(float sigma, int widths[3])
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3.0 * 3) /
                     (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(m));
    for (int i = 0; i < 3; ++i)
        widths[i] = i < lowerCount ? lower : upper;
}

// A running-sum box blur of radius r along one axis of four float channels; outside the image
// is transparent.
void boxPass(const std::vector<float> &in, std::vector<float> &out, int w, int h, bool horizontal,
             int r)
{
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const std::size_t step = horizontal ? 4 : std::size_t(w) * 4;
    const float scale = 1.f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const std::size_t base =
            horizontal ? std::size_t(line) * std::size_t(w) * 4 : std::size_t(line) * 4;
        float sum[4] = {0.f, 0.f, 0.f, 0.f};
        for (int i = 0; i <= std::min(r, length - 1); ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += in[base + std::size_t(i) * step + std::size_t(c)];
        for (int i = 0; i < length; ++i) {
            float *o = &out[base + std::size_t(i) * step];
            for (int c = 0; c < 4; ++c)
                o[c] = sum[c] * scale;
            const int add = i + r + 1;
            const int drop = i - r;
            if (add < length)
                for (int c = 0; c < 4; ++c)
                    sum[c] += in[base + std::size_t(add) * step + std::size_t(c)];
            if (drop >= 0)
                for (int c = 0; c < 4; ++c)
                    sum[c] -= in[base + std::size_t(drop) * step + std::size_t(c)];
        }
    }
}
} // namespace

QImage gaussianBlur(const QImage &image, float sigma)
{
    if (!(sigma > 0.f) || image.isNull())
        return image;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    std::vector<float> a(std::size_t(w) * std::size_t(h) * 4), b(a.size());
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float *p = &a[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            p[0] = float(qRed(row[x]));
            p[1] = float(qGreen(row[x]));
            p[2] = float(qBlue(row[x]));
            p[3] = float(qAlpha(row[x]));
        }
    }
    int widths[3];
    boxWidths(sigma, widths);
    for (int width : widths) {
        const int r = (width - 1) / 2;
        if (r <= 0)
            continue;
        boxPass(a, b, w, h, true, r);
        boxPass(b, a, w, h, false, r);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const auto channel = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float *p = &a[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            const int alpha = channel(p[3]);
            row[x] = qRgba(std::min(channel(p[0]), alpha), std::min(channel(p[1]), alpha),
                           std::min(channel(p[2]), alpha), alpha);
        }
    }
    return out;
}

} // namespace textlayer
