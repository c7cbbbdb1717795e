/*
 * Builds the preview pictures for named colour and distortion effects. A fixed SVG landscape is
 * rendered once at 384×216 and cached. Each effect name selects a chain of helpers that work on
 * 32-bit RGB pixels: per-pixel colour maps, a separable box blur, a vignette, posterizing, radial
 * remapping, plus seeded pseudo-random grain or shapes. effectPicture runs the chain for a name
 * and halves the result to 192×108, or returns a null image if the name is not known.
 */
#include "artwork.h"

#include <QColor>
#include <QPainter>
#include <QSvgRenderer>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <functional>

namespace artwork {

QImage renderSvg(const QByteArray &svg, const QSize &size)
{
    // An SVG that fails to parse gives a null QImage, so callers can test isNull rather than get a
    // blank picture.
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    // The renderer scales the SVG's viewBox to fill this size, so any target size gets the whole
    // scene.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, and any area the SVG leaves undrawn would otherwise
    // hold leftover data.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

namespace {

// Every effect below works in this 384×216 space. Several helpers, such as vignette and radialMap,
// use these constants rather than the image size, so their inputs must be exactly kW×kH.
constexpr int kW = 384; // drawn at twice the delivered size, processed, then scaled down
constexpr int kH = 216;

// A landscape with a red balloon, green hills, blue water and a yellow sun, so every colour
// effect has something to work on.
QByteArray sceneSvg()
{
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
        "width=\"384\" height=\"216\" viewBox=\"0 0 384 216\">\n"
        "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#5fb0f5\"/><stop offset=\"1\" "
        "stop-color=\"#d8efff\"/></linearGradient>"
        "<linearGradient id=\"sea\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#1f6fd1\"/><stop offset=\"1\" "
        "stop-color=\"#0b3d91\"/></linearGradient></defs>\n"
        "<rect width=\"384\" height=\"216\" fill=\"url(#sky)\"/>\n"
        "<circle cx=\"300\" cy=\"58\" r=\"30\" fill=\"#ffd43b\"/>\n"
        "<ellipse cx=\"90\" cy=\"44\" rx=\"44\" ry=\"13\" fill=\"#ffffff\" fill-opacity=\"0.9\"/>\n"
        "<ellipse cx=\"118\" cy=\"34\" rx=\"28\" ry=\"12\" fill=\"#ffffff\" "
        "fill-opacity=\"0.9\"/>\n"
        "<polygon points=\"0,140 70,70 130,120 190,60 270,132 330,96 384,128 384,160 0,160\" "
        "fill=\"#7a8799\"/>\n"
        "<polygon points=\"190,60 172,77 182,80 196,72 208,78\" fill=\"#ffffff\"/>\n"
        "<path d=\"M0 150 Q90 112 190 146 T384 140 V216 H0 Z\" fill=\"#3fae49\"/>\n"
        "<path d=\"M0 176 H384 V216 H0 Z\" fill=\"url(#sea)\"/>\n"
        "<path d=\"M30 186 q14 -6 28 0 M120 198 q14 -6 28 0 M250 190 q14 -6 28 0\" fill=\"none\" "
        "stroke=\"#9cc8ff\" stroke-width=\"3\"/>\n"
        "<rect x=\"316\" y=\"118\" width=\"10\" height=\"36\" fill=\"#6b4226\"/>\n"
        "<circle cx=\"321\" cy=\"108\" r=\"24\" fill=\"#1f8f3a\"/>\n"
        "<line x1=\"96\" y1=\"118\" x2=\"104\" y2=\"158\" stroke=\"#444444\" stroke-width=\"2\"/>\n"
        "<ellipse cx=\"96\" cy=\"92\" rx=\"22\" ry=\"27\" fill=\"#e8202a\"/>\n"
        "<ellipse cx=\"89\" cy=\"83\" rx=\"6\" ry=\"9\" fill=\"#ff8a8a\"/>\n"
        "</svg>\n");
}

QImage scene()
{
    // A function-local static is built on first use only, so every effect shares one render.
    // Converting to RGB32 gives the 32-bit pixel layout that perPixel and boxBlur rely on when
    // they cast scan lines to QRgb.
    static const QImage image =
        renderSvg(sceneSvg(), QSize(kW, kH)).convertToFormat(QImage::Format_RGB32);
    return image;
}

// Deterministic pseudo-random numbers, the same on every build.
struct Lcg
{
    // The seed is set by aggregate initialisation, as in Lcg{7}. The same seed with the same order
    // of calls always gives the same sequence.
    quint32 state;
    double next()
    {
        // Unsigned arithmetic wraps modulo 2^32, so overflow here is well defined.
        state = state * 1664525u + 1013904223u;
        // The top 24 of the 32 bits are divided by 2^24, which gives a value in [0, 1) that never
        // reaches 1.
        return (state >> 8) / double(1u << 24);
    }
};

using PixelOp = std::function<QRgb(QRgb, int x, int y)>;

QImage perPixel(const QImage &src, const PixelOp &op)
{
    // op reads each pixel from the copy before overwriting it, and src is left untouched. op is
    // called row by row, left to right, so a stateful op such as a random generator sees pixels in
    // a fixed order.
    QImage out = src.copy();
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = op(line[x], x, y);
    }
    return out;
}

int clamp255(double v)
{
    // Clamps first and then rounds, so -3 becomes 0 and 254.6 becomes 255.
    return int(std::lround(std::clamp(v, 0.0, 255.0)));
}

int luma(QRgb c)
{
    // The weights add up to 1000, so white stays 255 and black stays 0. Integer division
    // truncates, so 127.9 becomes 127.
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

QRgb sepiaOf(QRgb c)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Each output channel mixes all three inputs. Bright colours overshoot 255 and are clamped, so
    // white becomes (255, 255, 239).
    return qRgb(clamp255(r * 0.393 + g * 0.769 + b * 0.189),
                clamp255(r * 0.349 + g * 0.686 + b * 0.168),
                clamp255(r * 0.272 + g * 0.534 + b * 0.131));
}

QImage boxBlur(const QImage &src, int radius, int passes = 3)
{
    // Works on a copy, so a blur can be fed the cached scene directly.
    QImage img = src.copy();
    const int w = img.width(), h = img.height();
    // One buffer sized for the longer side holds a whole row or column of results. Averages are
    // written back only after the line is finished, so a line never reads values that were already
    // blurred in the same step.
    QVector<QRgb> tmp(std::max(w, h));
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass blurs columns first (horizontal = 0), then rows. Repeating the box over passes
        // brings its shape close to a Gaussian.
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int len = horizontal ? w : h, lines = horizontal ? h : w;
            for (int l = 0; l < lines; ++l) {
                auto at = [&](int i) -> QRgb & {
                    // Indices past either end are clamped to the edge pixel. For radius 4 at i =
                    // 0, samples -4..-1 all repeat pixel 0.
                    i = std::clamp(i, 0, len - 1);
                    return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(l))[i]
                                      : reinterpret_cast<QRgb *>(img.scanLine(i))[l];
                };
                for (int i = 0; i < len; ++i) {
                    int r = 0, g = 0, b = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        const QRgb c = at(i + k);
                        r += qRed(c);
                        g += qGreen(c);
                        b += qBlue(c);
                    }
                    // The window always holds 2·radius+1 samples, so radius 4 divides by 9. The
                    // result is opaque, and alpha is dropped.
                    const int n = 2 * radius + 1;
                    tmp[i] = qRgb(r / n, g / n, b / n);
                }
                for (int i = 0; i < len; ++i)
                    at(i) = tmp[i];
            }
        }
    }
    return img;
}

QImage vignette(const QImage &src, double strength)
{
    return perPixel(src, [&](QRgb c, int x, int y) {
        // dx and dy run from -1 to 1 across the kW×kH frame, whatever the actual size of src.
        const double dx = (x - kW / 2.0) / (kW / 2.0), dy = (y - kH / 2.0) / (kH / 2.0);
        // At the centre f = 1. At a corner dx²+dy² = 2, and 2 × 0.6 = 1.2 is capped at 1, so f = 1
        // − strength; with strength 0.7 the corners keep 30% brightness.
        const double f = 1.0 - strength * std::min(1.0, (dx * dx + dy * dy) * 0.6);
        return qRgb(clamp255(qRed(c) * f), clamp255(qGreen(c) * f), clamp255(qBlue(c) * f));
    });
}

QImage isolate(double hueCentre, double hueRange)
{
    return perPixel(scene(), [=](QRgb c, int, int) {
        const QColor color(c);
        // QColor reports hue −1 for greys, which makes hue −360 here. The hue < 0 test below
        // catches that case.
        double hue = color.hsvHueF() * 360.0;
        double d = std::fabs(hue - hueCentre);
        // Hue distance is taken around the circle: hue 350 against centre 0 gives min(350, 10) =
        // 10.
        d = std::min(d, 360.0 - d);
        const int l = luma(c);
        // Pixels that are grey, pale (saturation under 0.35) or outside the hue range become grey
        // at their own luma, and the rest keep their colour.
        if (hue < 0 || color.hsvSaturationF() < 0.35 || d > hueRange)
            return qRgb(l, l, l);
        return c;
    });
}

// Remaps the picture radially: r' = f(r) with r in the unit circle of the shorter side.
QImage radialMap(const std::function<double(double)> &f)
{
    const QImage src = scene();
    QImage out(src.size(), QImage::Format_RGB32);
    // R is half the diagonal, so r reaches 1 at the corners and about 0.87 at the middle of the
    // left and right edges.
    const double cx = kW / 2.0, cy = kH / 2.0, R = std::hypot(cx, cy);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double r = std::hypot(dx, dy) / R;
            // Scaling the offset by f(r)/r samples the source at radius f(r) in the same
            // direction. The centre, where r = 0, is copied as is, which avoids dividing by zero.
            const double rs = r > 0 ? f(r) / r : 1;
            // Sources that fall outside the frame take the nearest edge pixel.
            const int sx = std::clamp(int(cx + dx * rs), 0, kW - 1);
            const int sy = std::clamp(int(cy + dy * rs), 0, kH - 1);
            out.setPixel(x, y, src.pixel(sx, sy));
        }
    return out;
}

QImage posterize(const QImage &src, int levels)
{
    // levels must be at least 2, or step divides by zero. With 3 levels step is 127.5, and a
    // channel of 100 rounds to 1 × 127.5, giving 128.
    const double step = 255.0 / (levels - 1);
    return perPixel(src, [=](QRgb c, int, int) {
        return qRgb(clamp255(std::round(qRed(c) / step) * step),
                    clamp255(std::round(qGreen(c) / step) * step),
                    clamp255(std::round(qBlue(c) / step) * step));
    });
}

// Compares the name against each known effect in turn. An unknown name falls through to a null
// image.
QImage make(const QString &name)
{
    const QImage base = scene();
    if (name == QLatin1String("filter-grayscale"))
        return perPixel(base, [](QRgb c, int, int) {
            const int l = luma(c);
            return qRgb(l, l, l);
        });
    if (name == QLatin1String("filter-sepia"))
        return perPixel(base, [](QRgb c, int, int) { return sepiaOf(c); });
    if (name == QLatin1String("filter-oldmovie")) {
        // Seed 7 fixes the grain, so the picture is the same every time.
        Lcg rng{7};
        QImage img = vignette(perPixel(base,
                                       [&](QRgb c, int, int) {
                                           const QRgb s = sepiaOf(c);
                                           // Grain lies in [−20, 20) and is added to all three
                                           // channels alike, so it changes brightness but not hue.
                                           const double grain = (rng.next() - 0.5) * 40;
                                           return qRgb(clamp255(qRed(s) * 0.85 + grain),
                                                       clamp255(qGreen(s) * 0.85 + grain),
                                                       clamp255(qBlue(s) * 0.85 + grain));
                                       }),
                              0.7);
        QPainter p(&img);
        p.setPen(QPen(QColor(250, 240, 220, 170), 2));
        // Light and dark scratch lines are drawn after the vignette, so they are not darkened at
        // the edges.
        p.drawLine(70, 0, 74, kH);
        p.drawLine(250, 0, 246, kH);
        p.setPen(QPen(QColor(40, 30, 20, 150), 1.5));
        p.drawLine(180, 0, 183, kH);
        return img;
    }
    if (name == QLatin1String("filter-vintage")) {
        return vignette(perPixel(base,
                                 [](QRgb c, int, int) {
                                     // Scaling down and adding an offset lifts the blacks and
                                     // lowers the whites. Blue is cut most, which warms the
                                     // picture.
                                     return qRgb(clamp255(qRed(c) * 0.78 + 60),
                                                 clamp255(qGreen(c) * 0.72 + 48),
                                                 clamp255(qBlue(c) * 0.6 + 40));
                                 }),
                        0.5);
    }
    if (name == QLatin1String("filter-popart")) {
        // The half-size tile fills one quadrant exactly, since 192×108 tiles 384×216 as a 2×2
        // grid.
        const QImage small = posterize(
            base.scaled(kW / 2, kH / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 3);
        const QRgb tints[4][2] = {{qRgb(255, 30, 140), qRgb(255, 240, 0)},
                                  {qRgb(0, 180, 255), qRgb(255, 120, 0)},
                                  {qRgb(120, 0, 200), qRgb(0, 230, 120)},
                                  {qRgb(255, 60, 40), qRgb(40, 80, 255)}};
        QImage out(base.size(), QImage::Format_RGB32);
        QPainter p(&out);
        for (int q = 0; q < 4; ++q) {
            const QRgb dark = tints[q][0], light = tints[q][1];
            const QImage tinted =
                perPixel(small, [=](QRgb c, int, int) { return luma(c) > 110 ? light : dark; });
            // q picks the column with q % 2 and the row with q / 2, so q = 3 lands at (192, 108).
            // The four tiles cover every pixel of the otherwise uninitialised image.
            p.drawImage((q % 2) * kW / 2, (q / 2) * kH / 2, tinted);
        }
        return out;
    }
    if (name == QLatin1String("filter-vhsrnd")) {
        Lcg rng{11};
        QImage out = perPixel(base, [&](QRgb, int x, int y) {
            // Rows are grouped in bands of 6, and every band whose index mod 7 is 3 is shifted by
            // 10 px. For example, y = 18..23 is band 3.
            const int shift = (y / 6) % 7 == 3 ? 10 : 0;
            // Red, green and blue come from pixels 5 px apart, which gives colour fringes. They
            // are read from base rather than from the copy being written.
            const QRgb r = base.pixel(std::clamp(x - 5 + shift, 0, kW - 1), y);
            const QRgb g = base.pixel(std::clamp(x + shift, 0, kW - 1), y);
            const QRgb b = base.pixel(std::clamp(x + 5 + shift, 0, kW - 1), y);
            // Every third row is dimmed to 82% to mimic scan lines.
            const double line = (y % 3 == 0) ? 0.82 : 1.0;
            const double noise = (rng.next() - 0.5) * 30;
            return qRgb(clamp255(qRed(r) * line + noise), clamp255(qGreen(g) * line + noise),
                        clamp255(qBlue(b) * line + noise));
        });
        QPainter p(&out);
        // A pale, half-transparent stripe across the picture.
        p.fillRect(0, 150, kW, 5, QColor(255, 255, 255, 90));
        return out;
    }
    if (name == QLatin1String("filter-telescopeblur")) {
        QImage out(base.size(), QImage::Format_RGB32);
        const double cx = kW / 2.0, cy = kH / 2.0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // d is 0 at the centre and 1 at the corners.
                const double d = std::hypot(x - cx, y - cy) / std::hypot(cx, cy);
                // The number of samples grows with distance: 1 at the centre and 15 at a corner.
                const int samples = 1 + int(d * 14);
                int r = 0, g = 0, b = 0;
                for (int i = 0; i < samples; ++i) {
                    // Each sample steps 2.5% closer to the centre, so a corner averages positions
                    // from t = 1 down to t = 0.65, which streaks outward like a zoom.
                    const double t = 1.0 - i * 0.025;
                    const QRgb c = base.pixel(std::clamp(int(cx + (x - cx) * t), 0, kW - 1),
                                              std::clamp(int(cy + (y - cy) * t), 0, kH - 1));
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
                out.setPixel(x, y, qRgb(r / samples, g / samples, b / samples));
            }
        return out;
    }
    if (name == QLatin1String("filter-painting")) {
        // A two-pass blur smooths detail, then 8 levels (step about 36.4) make flat patches of
        // colour.
        QImage img = posterize(boxBlur(base, 5, 2), 8);
        return perPixel(img, [](QRgb c, int x, int y) {
            // The gentle sine pattern changes brightness by at most ±3% to suggest a paper
            // surface. The +14 lifts the whole picture.
            const double paper = 0.97 + 0.03 * std::sin(x * 0.35) * std::cos(y * 0.45);
            return qRgb(clamp255(qRed(c) * paper + 14), clamp255(qGreen(c) * paper + 14),
                        clamp255(qBlue(c) * paper + 14));
        });
    }
    if (name == QLatin1String("filter-colorbokeh")) {
        // The blurred background is cut to a third of its brightness so the added lights stand
        // out.
        QImage img = perPixel(boxBlur(base, 6), [](QRgb c, int, int) {
            return qRgb(qRed(c) / 3, qGreen(c) / 3, qBlue(c) / 3);
        });
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Plus adds colour values, so overlapping circles brighten towards white instead of
        // covering each other.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        Lcg rng{5};
        const QColor colors[] = {QColor(255, 80, 120), QColor(255, 200, 60), QColor(80, 200, 255),
                                 QColor(160, 110, 255), QColor(90, 255, 160)};
        for (int i = 0; i < 26; ++i) {
            // Radii run from 10 to 36 px and alpha from 70 to 129. The rng is called in order for
            // radius, alpha, x and y, so reordering these calls moves every circle.
            const double r = 10 + rng.next() * 26;
            QColor c = colors[i % 5];
            c.setAlpha(70 + int(rng.next() * 60));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(rng.next() * kW, rng.next() * kH), r, r);
        }
        return img;
    }
    if (name == QLatin1String("filter-redisolation"))
        return isolate(0, 25);
    if (name == QLatin1String("filter-greenisolation"))
        return isolate(125, 35);
    if (name == QLatin1String("filter-blueisolation"))
        return isolate(215, 30);
    if (name == QLatin1String("filter-tiltshift")) {
        const QImage blurred = boxBlur(base, 4);
        return perPixel(base, [&](QRgb c, int x, int y) {
            // d is 0 on the row at 62% of the height (y ≈ 133.9) and reaches 1 about 69 px away
            // from it, so the sharp band sits low in the frame.
            const double d = std::min(1.0, std::fabs(y - kH * 0.62) / (kH * 0.32));
            const QRgb b = blurred.pixel(x, y);
            auto mix = [&](int a, int bb) {
                // After blending sharp and blurred values, contrast is raised by 15% around 128.
                return clamp255((a * (1 - d) + bb * d - 128) * 1.15 + 128);
            };
            return qRgb(mix(qRed(c), qRed(b)), mix(qGreen(c), qGreen(b)), mix(qBlue(c), qBlue(b)));
        });
    }
    if (name == QLatin1String("filter-splitscreen")) {
        const QImage small =
            base.scaled(kW / 2, kH / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage out(base.size(), QImage::Format_RGB32);
        QPainter p(&out);
        for (int q = 0; q < 4; ++q)
            p.drawImage((q % 2) * kW / 2, (q / 2) * kH / 2, small);
        p.setPen(QPen(Qt::white, 3));
        // White lines are drawn over the seams between the tiles.
        p.drawLine(kW / 2, 0, kW / 2, kH);
        p.drawLine(0, kH / 2, kW, kH / 2);
        return out;
    }
    if (name == QLatin1String("filter-hueshift"))
        return perPixel(base, [](QRgb c, int, int) {
            QColor color(c);
            int h, s, v;
            color.getHsv(&h, &s, &v);
            // Greys report hue −1 and are left unchanged. Any other hue is turned 180°, so 30
            // becomes 210.
            if (h >= 0)
                color.setHsv((h + 180) % 360, s, v);
            return color.rgb();
        });
    if (name == QLatin1String("filter-fashion"))
        return vignette(perPixel(base,
                                 [](QRgb c, int, int) {
                                     auto contrast = [](int v) {
                                         return clamp255((v - 128) * 1.35 + 128);
                                     };
                                     // The channel offsets are applied before the contrast. Red
                                     // +40 and blue +30 push the picture towards magenta, then the
                                     // 1.35 contrast spreads the values around 128.
                                     return qRgb(contrast(qRed(c) + 40), contrast(qGreen(c) - 10),
                                                 contrast(qBlue(c) + 30));
                                 }),
                        0.35);
    if (name == QLatin1String("filter-blur"))
        return boxBlur(base, 4);
    if (name == QLatin1String("filter-pixelate")) {
        const int block = 16;
        QImage out(base.size(), QImage::Format_RGB32);
        // 384 splits into 24 blocks, but 216 / 16 = 13.5, so the bottom row of blocks is only 8 px
        // tall. The std::min bounds handle that row, and count is never zero.
        for (int by = 0; by < kH; by += block)
            for (int bx = 0; bx < kW; bx += block) {
                int r = 0, g = 0, b = 0, count = 0;
                for (int y = by; y < std::min(kH, by + block); ++y)
                    for (int x = bx; x < std::min(kW, bx + block); ++x) {
                        const QRgb c = base.pixel(x, y);
                        r += qRed(c);
                        g += qGreen(c);
                        b += qBlue(c);
                        ++count;
                    }
                const QRgb avg = qRgb(r / count, g / count, b / count);
                for (int y = by; y < std::min(kH, by + block); ++y)
                    for (int x = bx; x < std::min(kW, bx + block); ++x)
                        out.setPixel(x, y, avg);
            }
        return out;
    }
    // The effects that captions and tools use: each shown at the look its defaults give.
    if (name == QLatin1String("filter-blender")) {
        // A colour laid over the picture through a gradient, from violet at the top to clear.
        return perPixel(base, [](QRgb c, int, int y) {
            // The overlay weight f is 0.75 on the top row and falls linearly to almost 0 on the
            // bottom row.
            const double f = 0.75 * (1.0 - double(y) / kH);
            return qRgb(clamp255(qRed(c) * (1 - f) + 150 * f),
                        clamp255(qGreen(c) * (1 - f) + 60 * f),
                        clamp255(qBlue(c) * (1 - f) + 220 * f));
        });
    }
    if (name == QLatin1String("filter-bluredge")) {
        // Sharp in the middle, soft towards the edges.
        const QImage blurred = boxBlur(base, 9);
        return perPixel(base, [&](QRgb c, int x, int y) {
            const double dx = (x - kW / 2.0) / (kW / 2.0), dy = (y - kH / 2.0) / (kH / 2.0);
            // Pixels within 0.3 of the centre, in normalised units, stay fully sharp. The blur
            // blends in up to 0.7, and beyond that only the blurred copy shows.
            const double d = std::clamp((std::hypot(dx, dy) - 0.3) / 0.4, 0.0, 1.0);
            const QRgb b = blurred.pixel(x, y);
            return qRgb(clamp255(qRed(c) * (1 - d) + qRed(b) * d),
                        clamp255(qGreen(c) * (1 - d) + qGreen(b) * d),
                        clamp255(qBlue(c) * (1 - d) + qBlue(b) * d));
        });
    }
    if (name == QLatin1String("filter-coloreffect")) {
        // Its default colour, red, mixed into the whole picture.
        return perPixel(base, [](QRgb c, int, int) {
            // With f = 0.45, white becomes (255, 140, 140) and black becomes (115, 0, 0).
            const double f = 0.45;
            return qRgb(clamp255(qRed(c) * (1 - f) + 255 * f), clamp255(qGreen(c) * (1 - f)),
                        clamp255(qBlue(c) * (1 - f)));
        });
    }
    if (name == QLatin1String("filter-directionalblur")) {
        // Sixteen samples along a horizontal line: a picture moving sideways.
        QImage out(base.size(), QImage::Format_RGB32);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int r = 0, g = 0, b = 0;
                for (int i = 0; i < 16; ++i) {
                    // The offsets run from +24 down to −21 in steps of 3, so the average sits 1.5
                    // px to the right of x. Samples past the edge repeat the edge pixel.
                    const QRgb c = base.pixel(std::clamp(x + 24 - i * 3, 0, kW - 1), y);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
                out.setPixel(x, y, qRgb(r / 16, g / 16, b / 16));
            }
        return out;
    }
    if (name == QLatin1String("filter-innershadowbox")) {
        // A border of its default colour that fades into the picture.
        const QColor tint(0xd9, 0xcc, 0xbc);
        const double border = 30;
        return perPixel(base, [&](QRgb c, int x, int y) {
            // d is the distance to the nearest edge of the frame.
            const double d = std::min({double(x), double(y), double(kW - 1 - x),
                                       double(kH - 1 - y)});
            // e is 1 on the edge and falls to 0 at 30 px in from it.
            const double e = std::clamp(1.0 - d / border, 0.0, 1.0);
            // The ease-out curve keeps the tint strong for most of the border and drops it sharply
            // near the inner end. For e = 0.5, k = 1 − 1/32 ≈ 0.97; at 27 px in, e = 0.1 and k =
            // 0.5.
            const double k = e >= 1.0 ? 1.0 : (e <= 0 ? 0.0 : 1.0 - std::pow(2.0, -10 * e));
            const double f = 0.85 * k;
            return qRgb(clamp255(qRed(c) * (1 - f) + tint.red() * f),
                        clamp255(qGreen(c) * (1 - f) + tint.green() * f),
                        clamp255(qBlue(c) * (1 - f) + tint.blue() * f));
        });
    }
    if (name == QLatin1String("filter-fisheye"))
        return radialMap([](double r) { return std::pow(r, 1.8) * 1.1; });
    if (name == QLatin1String("filter-antifisheye"))
        return radialMap([](double r) { return std::pow(r, 0.6) * 0.8; });
    return QImage();
}

} // namespace

QImage effectPicture(const QString &name)
{
    // Effects are drawn at 384×216, so a smooth halving to 192×108 softens hard pixel edges.
    const QImage picture = make(name);
    // An unknown name is passed on as a null image without scaling.
    if (picture.isNull())
        return picture;
    return picture.scaled(kW / 2, kH / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace artwork
