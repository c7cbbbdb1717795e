#include "platform/text/gaussianblur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace textlayer {

namespace {
std::vector<float> kernel(float sigma)
{
    const int radius = std::max(1, int(std::ceil(sigma * 3.f)));
    std::vector<float> k(std::size_t(2 * radius + 1));
    float sum = 0.f;
    for (int i = -radius; i <= radius; ++i) {
        const float v = std::exp(-float(i * i) / (2.f * sigma * sigma));
        k[std::size_t(i + radius)] = v;
        sum += v;
    }
    for (float &v : k)
        v /= sum;
    return k;
}

// One pass along x (horizontal) or y, four channels of float per pixel.
void pass(const std::vector<float> &in, std::vector<float> &out, int w, int h, bool horizontal,
          const std::vector<float> &k)
{
    const int radius = int(k.size() / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0.f, 0.f, 0.f, 0.f};
            for (int t = -radius; t <= radius; ++t) {
                const int sx = horizontal ? x + t : x;
                const int sy = horizontal ? y : y + t;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                const float weight = k[std::size_t(t + radius)];
                const float *p = &in[(std::size_t(sy) * std::size_t(w) + std::size_t(sx)) * 4];
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[c] * weight;
            }
            float *o = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
                o[c] = acc[c];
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
    const std::vector<float> k = kernel(sigma);
    pass(a, b, w, h, true, k);
    pass(b, a, w, h, false, k);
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
