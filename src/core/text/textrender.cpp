/*
 * Rasterises a caption into an image of the target size. render derives a scale and margin from
 * that size and lays the lines out with layoutText. It then places the block by the alignment
 * flags and paints an optional box, an optional glow and the glyph paths. The glow convolves a
 * mask of the drawn text with a disc kernel whose weight falls off from the centre. The
 * anonymous-namespace helpers add kernel rows into a float accumulator; running sums let a run of
 * fully inked pixels cost one sweep per kernel row.
 */
#include "core/text/textrender.h"

#include "shared/logger.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// dst[n] += weights[n] * k for n < count.
void glowAddScaled(float *__restrict dst, const float *__restrict weights, int count, float k)
{
    // The SSE2 loop handles groups of four with unaligned loads and stores; the scalar loop
    // finishes the zero to three left over, or all of them without SSE2.
    int n = 0;
#if defined(__SSE2__)
    const __m128 kk = _mm_set1_ps(k);
    for (; n + 4 <= count; n += 4)
        _mm_storeu_ps(dst + n, _mm_add_ps(_mm_loadu_ps(dst + n),
                                          _mm_mul_ps(_mm_loadu_ps(weights + n), kk)));
#endif
    for (; n < count; ++n)
        dst[n] += weights[n] * k;
}

// dst[X] += cum[hi'] - cum[lo'] for X in [from, to): hi' and lo' are hi and lo at X = from and
// step with X where linear.
template <bool kLinearHi, bool kLinearLo>
void glowAddDifferences(float *__restrict dst, const float *__restrict cum, int from, int to, int hi,
                    int lo)
{
    int X = from;
#if defined(__SSE2__)
    for (; X + 4 <= to; X += 4) {
        const int d = X - from;
        // A linear side loads four consecutive cum entries from its index plus the offset d; a
        // fixed side is broadcast to all four lanes.
        const __m128 h = kLinearHi ? _mm_loadu_ps(cum + hi + d) : _mm_set1_ps(cum[hi]);
        const __m128 l = kLinearLo ? _mm_loadu_ps(cum + lo + d) : _mm_set1_ps(cum[lo]);
        _mm_storeu_ps(dst + X, _mm_add_ps(_mm_loadu_ps(dst + X), _mm_sub_ps(h, l)));
    }
#endif
    for (; X < to; ++X) {
        const int d = X - from;
        dst[X] += cum[kLinearHi ? hi + d : hi] - cum[kLinearLo ? lo + d : lo];
    }
}

// One kernel row of a run of inked pixels [s, e] added to `dst`: at X the run's pixels within
// reach (wj) give cum[X - max(s, X - wj) + wj + 1] - cum[X - min(e, X + wj) + wj]. Each index is
// fixed or steps with X on either side of s + wj and e - wj, so the row splits into at most
// three stretches of plain loads.
void glowSpreadRun(float *dst, const float *cum, int s, int e, int wj)
{
    // X receives anything only when some pixel of [s, e] lies within wj of it, hence [s - wj, e +
    // wj]. Example s = 10, e = 12, wj = 2: from = 8, to = 15, hiFixedFrom = 13, loLinearFrom = 11.
    const int from = s - wj, to = e + wj + 1;
    const int hiFixedFrom = s + wj + 1; // X - wj > s: hi = 2 wj + 1
    const int loLinearFrom = e - wj + 1; // X + wj > e: lo = X - e + wj
    // The two breakpoints are sorted and clamped into [from, to]. In the example cut1 = 11 and
    // cut2 = 13, giving three stretches: [8, 11) has hi linear and lo 0, [11, 13) has both linear,
    // and [13, 15) has hi fixed at 5 and lo linear. A run at least 2 wj + 1 wide makes the middle
    // stretch fixed on both sides, that is the whole row sum.
    const int cut1 = std::max(from, std::min(hiFixedFrom, loLinearFrom));
    const int cut2 = std::min(to, std::max(hiFixedFrom, loLinearFrom));
    const auto hiAt = [&](int X) { return X < hiFixedFrom ? X - s + wj + 1 : 2 * wj + 1; };
    const auto loAt = [&](int X) { return X < loLinearFrom ? 0 : X - e + wj; };
    const auto stretch = [&](int a, int b) {
        if (a >= b)
            return;
        // Each stretch lies wholly on one side of both breakpoints, so the kind of each index at
        // its first X holds throughout and picks one of the four loop instantiations.
        const bool linearHi = a < hiFixedFrom, linearLo = a >= loLinearFrom;
        const int hi = hiAt(a), lo = loAt(a);
        if (linearHi && linearLo)
            glowAddDifferences<true, true>(dst, cum, a, b, hi, lo);
        else if (linearHi)
            glowAddDifferences<true, false>(dst, cum, a, b, hi, lo);
        else if (linearLo)
            glowAddDifferences<false, true>(dst, cum, a, b, hi, lo);
        else
            glowAddDifferences<false, false>(dst, cum, a, b, hi, lo);
    };
    stretch(from, cut1);
    stretch(cut1, cut2);
    stretch(cut2, to);
}

} // namespace

// Splitting on '\n' with KeepEmptyParts keeps blank lines, so each becomes its own layout and adds
// its line height.
TextRender::TextRender(const QString &text, const QSize &size)
    : lines(text.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive)), targetSize(size)
{
    qCDebug(lcTextRender) << "Instance created:" << static_cast<void *>(this);
}

TextRender::~TextRender()
{
    clearLayouts();
    qCDebug(lcTextRender) << "Instance destroyed:" << static_cast<void *>(this);
}

void TextRender::clearLayouts()
{
    // qDeleteAll frees the QTextLayout objects this instance owns; clear drops the dangling
    // pointers so layoutText can refill the vector.
    qDeleteAll(layouts);
    layouts.clear();
}

float TextRender::glowRadiusPixels() const
{
    // Same proportion drawGlow uses, left fractional: radius 50 on a 1280-wide output gives 33.33
    // here, which drawGlow truncates to 33.
    return float(targetSize.width()) * float(glowRadius) / 1920.f;
}

void TextRender::render(QImage *out)
{
    const int w = targetSize.width();
    const int h = targetSize.height();
    // Worked: 1920 x 1080 gives scale 1.875, margin m = 37 and a 1772 x 932 area at (74, 74). With
    // the factory's base size 64 and size factor 1, the pixel size is 120.
    scale = double(std::max(w, h)) / 1024.0;
    const int m = int(scale * 20.0);
    const QRectF area(2 * m, 2 * m, w - 4 * m, h - 4 * m);
    const int pixelSize = int(baseSize * scale * sizeFactor);
    QFont sized = font;
    if (pixelSize >= 1) // below 1 the font keeps its size, as QFont does
        sized.setPixelSize(pixelSize);
    // The pixel size is recomputed from baseSize on each call, so repeated renders do not
    // compound. drawText reads font.pixelSize() for the outline width.
    font = sized;

    // The result is the widest natural line width by the summed line heights.
    const QSizeF block = layoutText(font, area.size());
    QRectF b(0, 0, block.width(), block.height());
    // The checks run in order, so with conflicting bits the later one wins, e.g. AlignRight over
    // AlignLeft.
    if (alignment & Qt::AlignLeft)
        b.moveLeft(area.left());
    if (alignment & Qt::AlignHCenter)
        b.moveLeft(area.center().x() - block.width() / 2);
    if (alignment & Qt::AlignRight)
        b.moveRight(area.x() + area.width());
    if (alignment & Qt::AlignTop)
        b.moveTop(area.top());
    if (alignment & Qt::AlignVCenter)
        b.moveTop(area.center().y() - block.height() / 2);
    if (alignment & Qt::AlignBottom)
        b.moveBottom(area.y() + area.height());

    // The placed block is rounded to whole pixels and grown by one margin on each side: the same
    // box the background fills.
    textRect = QRectF(b.toRect()).adjusted(-m, -m, m, m);

    QImage image(targetSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (background.color().isValid())
            painter.fillRect(b.adjusted(-m, -m, m, m), background);
        // Horizontally the lines start at the area's left edge. Each QTextLine was laid out across
        // the full area width, and the QTextOption alignment already places the text inside it, so
        // only the vertical position comes from b.
        const QPointF origin(2 * m, b.top());
        // The glow is painted before the glyphs so they sit on top of it.
        if (glowX != 0 || glowY != 0 || glowRadius != 0)
            drawGlow(&painter, origin);
        drawText(&painter, origin);
    }
    // A null out still renders but discards the result.
    if (out)
        *out = image.mirrored(false, true);
}

QSizeF TextRender::layoutText(const QFont &layoutFont, const QSizeF &area)
{
    // The previous layouts are deleted first, so layouts always matches the last call.
    clearLayouts();
    if (lines.isEmpty())
        return QSizeF();
    QTextOption option;
    option.setAlignment(Qt::Alignment(alignment));
    // With wrap on, a word longer than the area breaks anywhere instead of overflowing.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    qreal y = 0;
    qreal maxWidth = 0;
    for (const QString &line : qAsConst(lines)) {
        auto *layout = new QTextLayout(line, layoutFont);
        layout->setTextOption(option);
        layout->beginLayout();
        // createLine yields lines until the text is used up. Each line gets the full area width,
        // so wrapping happens at area.width(), and lines stack at increasing y by their own
        // heights.
        for (;;) {
            QTextLine textLine = layout->createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(area.width());
            textLine.setPosition(QPointF(0, y));
            y += textLine.height();
            // The natural width is the text's own width, not the set line width, so short lines do
            // not widen the block.
            maxWidth = std::max(maxWidth, textLine.naturalTextWidth());
        }
        layout->endLayout();
        layouts.append(layout);
    }
    return QSizeF(maxWidth, y);
}

QBrush TextRender::mapGradientToRect(const QBrush &brush, const QRectF &rect)
{
    const QGradient *gradient = brush.gradient();
    // Only linear gradients are remapped; any other brush returns unchanged.
    if (!gradient || gradient->type() != QGradient::LinearGradient)
        return brush;
    const auto *linear = static_cast<const QLinearGradient *>(gradient);
    // Gradient points are read as fractions of rect: (0, 0) maps to its top-left and (0, 1) to its
    // bottom-left, so a vertical 0..1 gradient spans rect top to bottom.
    const auto map = [&rect](const QPointF &p) {
        return QPointF(rect.x() + p.x() * rect.width(), rect.y() + p.y() * rect.height());
    };
    QLinearGradient mapped(map(linear->start()), map(linear->finalStop()));
    mapped.setStops(linear->stops());
    mapped.setSpread(linear->spread());
    return QBrush(mapped);
}

void TextRender::drawText(QPainter *painter, const QPointF &origin)
{
    const bool stroke = outline != QPen(Qt::NoPen);
    for (QTextLayout *layout : qAsConst(layouts)) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // naturalTextRect is in layout coordinates (x from the alignment inside the area
            // width, y from layoutText); adding origin gives image coordinates.
            const QRectF r = line.naturalTextRect().translated(origin);
            const QString text = layout->text().mid(line.textStart(), line.textLength());
            const QPointF baseline(r.left(), r.bottom() - line.descent());
            QPainterPath path;
            path.addText(baseline, layout->font(), text);
            QBrush brush = fill;
            if (brush.gradient()) {
                // The box covers only this line's ascent plus descent, so each wrapped line shows
                // the whole gradient.
                const QRectF box(r.left(), baseline.y() - line.ascent(), r.width(),
                                 line.ascent() + line.descent());
                brush = mapGradientToRect(brush, box);
            }
            painter->fillPath(path, brush);
            if (stroke) {
                QPen pen = outline;
                // The width scales with the font and replaces the preset pen's width: pixel size
                // 120 gives a 2.4-pixel outline.
                pen.setWidthF(font.pixelSize() * 0.02);
                painter->strokePath(path, pen);
            }
        }
    }
}

void TextRender::drawGlow(QPainter *painter, const QPointF &origin)
{
    const int w = targetSize.width();
    const int h = targetSize.height();
    if (w <= 0 || h <= 0)
        return;
    // This is the same truncated radius as glowRadiusPixels; a = r * r is the disc's squared
    // radius.
    const int r = int(float(w) * float(glowRadius) / 1920.f);
    const int a = r * r;
    std::vector<float> k(std::size_t(a) + 1);
    // Weight is 1 - (d2 / (a + 1))^2 for squared distance d2. For r = 2 the centre weighs 1 and a
    // pixel at distance 2 weighs 0.36; with r = 0 the kernel is the single weight 1.
    for (int n = 0; n <= a; ++n) {
        const float q = float(n) / float(a + 1);
        k[std::size_t(n)] = 1.f - q * q;
    }
    // One row of weights per kernel row j: offsets -wj..wj with i*i + j*j <= a.
    std::vector<std::vector<float>> rows(std::size_t(2 * r + 1));
    float sum = 0.f;
    for (int j = -r; j <= r; ++j) {
        // rows[j + r] holds 2 wj + 1 weights centred on i = 0, and the outer rows j = ±r hold only
        // the centre. sum totals the disc for the later normalisation.
        std::vector<float> &row = rows[std::size_t(j + r)];
        for (int i = -r; i <= r; ++i) {
            if (i * i + j * j <= a) {
                row.push_back(k[std::size_t(i * i + j * j)]);
                sum += k[std::size_t(i * i + j * j)];
            }
        }
    }

    QImage mask(targetSize, QImage::Format_ARGB32);
    // A pixel counts as ink when drawText has changed it from this opaque black.
    mask.fill(0xff000000u);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        drawText(&maskPainter, origin);
    }

    // Only the rows within reach of ink get any glow: the others stay transparent and are
    // neither summed nor drawn.
    const auto inked = [&](int y) {
        const auto *src = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        // Only x in [r, w - r) and y in [r, h - r) are scanned, so every kernel write from a
        // source pixel lands inside the band's columns and rows.
        for (int x = r; x < w - r; ++x)
            if (src[x] != 0xff000000u)
                return true;
        return false;
    };
    int firstInk = r;
    while (firstInk < h - r && !inked(firstInk))
        ++firstInk;
    int lastInk = h - r - 1;
    while (lastInk >= firstInk && !inked(lastInk))
        --lastInk;
    if (firstInk > lastInk)
        return;
    // The band adds r rows on each side of the inked rows: ink on rows 100..140 with r = 33 gives
    // top 67 and 107 band rows.
    const int top = firstInk - r;
    const int bandRows = lastInk + r + 1 - top;

    // Running sums of each kernel row, so that a run of fully inked pixels spreads in one sweep
    // per kernel row instead of once per pixel (the same sums, in another order).
    std::vector<std::vector<float>> cumulative(rows.size());
    for (std::size_t j = 0; j < rows.size(); ++j) {
        // cumulative[j][n] is the sum of the first n weights, so cum[hi] - cum[lo] sums indices
        // lo..hi - 1.
        cumulative[j].assign(rows[j].size() + 1, 0.f);
        for (std::size_t n = 0; n < rows[j].size(); ++n)
            cumulative[j][n + 1] = cumulative[j][n] + rows[j][n];
    }
    // Every destination pixel receives its terms in the order of the plain loops (source row,
    // then source pixel, then kernel row), so the sums are the same to the bit.
    std::vector<float> acc(std::size_t(w) * std::size_t(bandRows), 0.f);
    const auto rowAt = [&](int y) { return acc.data() + std::size_t(y - top) * std::size_t(w); };
    const auto spreadPixel = [&](int x, int y, float weight) {
        for (int j = -r; j <= r; ++j) {
            const std::vector<float> &row = rows[std::size_t(j + r)];
            // half equals wj, so the row lands on x - wj .. x + wj.
            const int half = int(row.size() / 2);
            glowAddScaled(rowAt(y + j) + (x - half), row.data(), int(row.size()), weight);
        }
    };
    for (int y = firstInk; y <= lastInk; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        int x = r;
        // Unchanged pixels are skipped, partly transparent ones spread alone, and maximal runs of
        // fully opaque ink spread through glowSpreadRun.
        while (x < w - r) {
            const QRgb px = src[x];
            if (px == 0xff000000u) {
                ++x;
                continue;
            }
            if (qAlpha(px) != 255) { // partly transparent: spreads with its alpha as weight
                spreadPixel(x, y, float(qAlpha(px)) / 255.f);
                ++x;
                continue;
            }
            const int s = x;
            // The run stops at background, a partly transparent pixel or w - r; e is its last
            // pixel.
            while (x < w - r && src[x] != 0xff000000u && qAlpha(src[x]) == 255)
                ++x;
            const int e = x - 1;
            for (int j = -r; j <= r; ++j) {
                const std::vector<float> &cum = cumulative[std::size_t(j + r)];
                const int wj = (int(cum.size()) - 2) / 2; // the row has 2 * wj + 1 weights
                glowSpreadRun(rowAt(y + j), cum.data(), s, e, wj);
            }
        }
    }

    QImage glow(w, bandRows, QImage::Format_ARGB32);
    // A pixel whose whole disc is inked accumulates sum, so it reaches 1.333 times the colour's
    // alpha, capped at 255. Alpha 128 becomes 170, and edges fade below that.
    const float factor = 1.333f / sum * float(glowColor.alpha());
    const QRgb rgb = glowColor.rgb() & 0x00ffffffu;
    for (int y = 0; y < bandRows; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(glow.scanLine(y));
        const float *in = acc.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const int alpha = std::min(255, int(factor * in[x]));
            dst[x] = rgb | (QRgb(alpha) << 24);
        }
    }
    // Only the band is drawn, at row top; rows outside it keep what was painted before.
    painter->drawImage(0, top, glow);
}
