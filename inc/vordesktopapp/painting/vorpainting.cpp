/*
 * Provides stateless drawing helpers shared by the toolkit's painters. They map style options to
 * widget states, derive state colours from lightness, draw lines and rectangles aligned to device
 * pixels, align rectangles, and draw arrows and dimension lines. Others fit fonts, lay out text,
 * and make pixmaps from text, colours, grabbed widgets and recoloured images. Functions that
 * change a painter's render hints or pen either save and restore the painter or put the previous
 * hint back, so callers keep their painter state.
 */
#include "vordesktopapp/painting/vorpainting.h"

#include "vordesktopapp/painting/vorarrowparams.h"

#include <QFontMetricsF>
#include <QGraphicsBlurEffect>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

// Qt's own image blur, the one QGraphicsBlurEffect uses.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality,
                                bool alphaOnly, int transposed = 0);

namespace VorPainting {

namespace {

int roundHalfAway(double v)
{
    // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::round(v));
}

// x / 255 rounded, as Qt multiplies bytes.
inline int div255(int x)
{
    // Example: 255*255 = 65025 gives (65025 + 254 + 128) >> 8 = 255, and 0 gives 0.
    return (x + (x >> 8) + 0x80) >> 8;
}

} // namespace

bool isCheckedState(WidgetState state)
{
    // Checked states are the values above 15.
    return int(state) > 15;
}

WidgetState widgetStateFromOption(const QStyleOption &option)
{
    // The checks run in priority order: disabled wins over selected or on, which wins over hover.
    // Selected and On both map to Pressed, and no checked state is ever returned.
    if (!(option.state & QStyle::State_Enabled))
        return Disabled;
    if (option.state & (QStyle::State_Selected | QStyle::State_On))
        return Pressed;
    if (option.state & QStyle::State_MouseOver)
        return Hover;
    return Normal;
}

QString widgetStateText(WidgetState state)
{
    switch (state) {
    case Normal:
        return QStringLiteral("WidgetState(Normal)");
    case Hover:
        return QStringLiteral("WidgetState(Hover)");
    case Pressed:
        return QStringLiteral("WidgetState(Pressed)");
    case Disabled:
        return QStringLiteral("WidgetState(Disabled)");
    case Checked:
        return QStringLiteral("WidgetState(Checked)");
    case CheckedHover:
        return QStringLiteral("WidgetState(CheckedHover)");
    case CheckedPressed:
        return QStringLiteral("WidgetState(CheckedPressed)");
    case CheckedDisabled:
        return QStringLiteral("WidgetState(CheckedDisabled)");
    }
    // Reached only for values that are none of the eight named states.
    return QStringLiteral("WidgetState(%1)").arg(int(state));
}

bool isLight(const QColor &color)
{
    // Invalid and fully transparent colours count as light.
    if (!color.isValid() || color == QColor(Qt::transparent))
        return true;
    const QRgb rgb = color.rgb();
    // Integer weights of 11, 16 and 5 out of 32 weigh green most and blue least. Example:
    // (200,200,200) gives 6400/32 = 200, which is light; (128,128,128) gives 128, which is dark.
    return (11 * qRed(rgb) + 16 * qGreen(rgb) + 5 * qBlue(rgb)) / 32 > 192;
}

QColor translucent(const QColor &color, const QColor &background)
{
    // A fully transparent colour stays so: giving it alpha would paint the disabled look of
    // every transparent part black.
    if (color.isValid() && color.alpha() == 0)
        return color;
    // Uses opacity 0.9 over a light background and 0.5 over a dark one. The colour's own alpha is
    // replaced, not scaled.
    return withAlpha(color, isLight(background) ? 0.9 : 0.5);
}

QColor hoverColor(const QColor &color)
{
    // darker(110) divides the value by 1.1 and darker(130) by 1.3, so dark colours are darkened by
    // the larger factor; pressedColor uses 1.2 and 1.5 the same way.
    return color.darker(isLight(color) ? 110 : 130);
}

QColor pressedColor(const QColor &color)
{
    return color.darker(isLight(color) ? 120 : 150);
}

QColor withAlpha(const QColor &color, double alpha)
{
    QColor result = color;
    result.setAlphaF(alpha);
    return result;
}

double lineOffset(double ratio)
{
    // Rounds the ratio to the nearest integer; an odd result gives 0 and an even one gives 0.5.
    // Example: ratio 1 gives 0, and ratio 2 or 1.5 gives 0.5.
    return ((int(ratio + 0.5) + 1) % 2) * 0.5;
}

void drawAlignedLine(QPainter *painter, double x1, double y1, double x2, double y2)
{
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    // Integer ratios draw without antialiasing, and fractional ones such as 1.25 turn it on. The
    // caller's hint is put back afterwards.
    painter->setRenderHint(QPainter::Antialiasing, !qFuzzyCompare(ratio, std::floor(ratio)));
    const double o = lineOffset(ratio);
    painter->drawLine(QPointF(x1 + o, y1 + o), QPointF(x2 + o, y2 + o));
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void drawLine(QPainter *painter, const QPoint &p1, const QPoint &p2)
{
    drawAlignedLine(painter, p1.x(), p1.y(), p2.x(), p2.y());
}

void drawInnerRect(QPainter *painter, const QRect &rect, bool outside)
{
    if (!rect.isValid())
        return;
    const QPen pen = painter->pen();
    // The pen width is the border thickness, and NoPen means no border.
    const int w = pen.style() != Qt::NoPen ? pen.width() : 0;
    if (painter->brush().style() != Qt::NoBrush)
        painter->fillRect(outside ? rect : rect.adjusted(w, w, -w, -w), painter->brush());
    if (w <= 0)
        return;
    const QColor c = pen.color();
    const int x = rect.x(), y = rect.y(), h = rect.height();
    // r and b are exclusive edges, one past QRect::right() and QRect::bottom().
    const int r = x + rect.width(), b = y + rect.height();
    if (outside) {
        painter->fillRect(QRect(x - w, y - w, r - x + 2 * w, w), c);
        painter->fillRect(QRect(x - w, b, r - x + 2 * w, w), c);
        painter->fillRect(QRect(x - w, y, w, h), c);
        painter->fillRect(QRect(r, y, w, h), c);
    } else {
        // Inside example: rect (0,0,10,6) with w 1 gives top (0,0,10,1), bottom (0,5,10,1), left
        // (0,1,1,4) and right (9,1,1,4). The side strips sit between the top and bottom strips.
        painter->fillRect(QRect(x, y, r - x, w), c);
        painter->fillRect(QRect(x, b - w, r - x, w), c);
        painter->fillRect(QRect(x, y + w, w, h - 2 * w), c);
        painter->fillRect(QRect(r - w, y + w, w, h - 2 * w), c);
    }
}

void drawRoundedInnerRect(QPainter *painter, const QRect &rect, double radius)
{
    if (!rect.isValid())
        return;
    const double p = painter->pen().style() != Qt::NoPen ? painter->pen().widthF() : 0.0;
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Insets by half the pen width so the stroke stays within rect. Example: rect (0,0,20,10) with
    // pen width 2 draws (1,1,18,8).
    painter->drawRoundedRect(
        QRectF(rect.x() + p / 2, rect.y() + p / 2, rect.width() - p, rect.height() - p), radius,
        radius, Qt::AbsoluteSize);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

QRect alignedRect(int alignment, const QRect &outer, const QSize &size, bool clip)
{
    // An equal size returns outer unchanged, whatever the alignment.
    if (size == outer.size())
        return outer;
    QRect r(QPoint(0, 0), size);
    if (alignment & Qt::AlignLeft)
        r.moveLeft(outer.left());
    if (alignment & Qt::AlignHCenter)
        r.moveLeft(outer.x() + int(std::ceil((outer.width() - size.width()) / 2.0)));
    if (alignment & Qt::AlignRight)
        r.moveRight(outer.right());
    if (alignment & Qt::AlignTop)
        r.moveTop(outer.top());
    if (alignment & Qt::AlignVCenter)
        r.moveTop(outer.top() + int(std::ceil((outer.height() - size.height()) / 2.0)));
    if (alignment & Qt::AlignBottom)
        r.moveBottom(outer.bottom());
    // Clipping keeps the result within outer when the size is larger.
    return clip ? r.intersected(outer) : r;
}

QRectF alignedRectF(int alignment, const QRectF &outer, const QSizeF &size, bool clip)
{
    // Same steps in floating point, without rounding the centred offset.
    if (fuzzyEqual(size, outer.size()))
        return outer;
    QRectF r(QPointF(0, 0), size);
    if (alignment & Qt::AlignLeft)
        r.moveLeft(outer.left());
    if (alignment & Qt::AlignHCenter)
        r.moveLeft(outer.x() + (outer.width() - size.width()) / 2);
    if (alignment & Qt::AlignRight)
        r.moveRight(outer.right());
    if (alignment & Qt::AlignTop)
        r.moveTop(outer.top());
    if (alignment & Qt::AlignVCenter)
        r.moveTop(outer.top() + (outer.height() - size.height()) / 2);
    if (alignment & Qt::AlignBottom)
        r.moveBottom(outer.bottom());
    return clip ? r.intersected(outer) : r;
}

bool fuzzyEqual(double a, double b)
{
    // Relative test: the values are equal when the difference is at most a 1e-12 share of the
    // smaller magnitude. Two zeros compare equal, but zero never equals a non-zero value.
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

bool fuzzyEqual(const QSizeF &a, const QSizeF &b)
{
    return fuzzyEqual(a.width(), b.width()) && fuzzyEqual(a.height(), b.height());
}

void drawArrow(QPainter *painter, const QRect &rect, const QColor &color,
               const VorArrowParams &arrow)
{
    const QSize boxSize = arrow.boxSize();
    // The arrow box is centred on rect and shrunk by the arrow's margins, and the arrow occupies
    // arrow.size from the box's top-left corner.
    QRect box(QPoint(0, 0), boxSize);
    box.moveCenter(rect.center());
    box = box.marginsRemoved(arrow.margins);
    const double l = box.left(), t = box.top();
    const double r = l + arrow.size.width(), b = t + arrow.size.height();
    const double mx = (l + r) / 2, my = (t + b) / 2;
    QPainterPath path;
    QPoint base1, base2;
    switch (arrow.arrowType) {
    case Qt::UpArrow:
        path.moveTo(l, b);
        path.lineTo(mx, t);
        path.lineTo(r, b);
        // base1 and base2 are the ends of the arrow's flat side.
        base1 = QPoint(int(l), int(b));
        base2 = QPoint(int(r), int(b));
        break;
    case Qt::DownArrow:
        path.moveTo(l, t);
        path.lineTo(mx, b);
        path.lineTo(r, t);
        base1 = QPoint(int(l), int(t));
        base2 = QPoint(int(r), int(t));
        break;
    case Qt::LeftArrow:
        path.moveTo(r, t);
        path.lineTo(l, my);
        path.lineTo(r, b);
        base1 = QPoint(int(r), int(t));
        base2 = QPoint(int(r), int(b));
        break;
    case Qt::RightArrow:
        path.moveTo(l, t);
        path.lineTo(r, my);
        path.lineTo(l, b);
        base1 = QPoint(int(l), int(t));
        base2 = QPoint(int(l), int(b));
        break;
    // Other arrow types leave the path empty, so nothing is filled or stroked.
    default:
        break;
    }
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Style 0 fills the triangle and also draws its base as a pixel-aligned line. Styles 2 and 3
    // stroke the outline 1.5 and 2 wide, and any other style strokes it 1 wide.
    if (arrow.lineStyle == 0) {
        painter->fillPath(path, color);
        if (!path.isEmpty()) {
            painter->setPen(color);
            drawLine(painter, base1, base2);
        }
    } else {
        const double width = arrow.lineStyle == 2 ? 1.5 : arrow.lineStyle == 3 ? 2.0 : 1.0;
        painter->strokePath(path, QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    }
    painter->restore();
}

void drawDimensionLine(QPainter *painter, const QLine &line, const QColor &color)
{
    painter->save();
    painter->setPen(color);
    VorArrowParams arrow;
    // Only horizontal or vertical lines are drawn; any other line leaves the painter unchanged.
    if (line.y1() == line.y2()) {
        const int y = line.y1();
        const int x0 = std::min(line.x1(), line.x2()), x1 = std::max(line.x1(), line.x2());
        for (int dy = -1; dy <= 1; ++dy)
            drawAlignedLine(painter, x0, y + dy, x1 - 1, y + dy);
        arrow.size = QSize(5, 9);
        arrow.arrowType = Qt::RightArrow;
        // A right-pointing arrow sits at the left end and a left-pointing one at the right end,
        // each aimed at a 5x9 area at its end of the line.
        drawArrow(painter, QRect(x0, y - 4, 5, 9), color, arrow);
        arrow.arrowType = Qt::LeftArrow;
        drawArrow(painter, QRect(x1 - 5, y - 4, 5, 9), color, arrow);
    } else if (line.x1() == line.x2()) {
        const int x = line.x1();
        const int y0 = std::min(line.y1(), line.y2()), y1 = std::max(line.y1(), line.y2());
        for (int dx = -1; dx <= 1; ++dx)
            drawAlignedLine(painter, x + dx, y0, x + dx, y1 - 1);
        arrow.size = QSize(9, 5);
        arrow.arrowType = Qt::DownArrow;
        drawArrow(painter, QRect(x - 4, y0, 9, 5), color, arrow);
        arrow.arrowType = Qt::UpArrow;
        drawArrow(painter, QRect(x - 4, y1 - 5, 9, 5), color, arrow);
    }
    painter->restore();
}

QFont fittedFont(const QFont &font, const QRectF &rect, const QString &text, bool wordWrap,
                 double precision)
{
    QFont result = font;
    // A pixel size is converted to points at 0.75 points per pixel, so 16 px starts at 12 pt.
    double s = result.pixelSize() > 0 ? result.pixelSize() * 0.75 : result.pointSizeF();
    double step = s / 2;
    // A coarse precision widens the first step to four times the precision.
    if (precision >= s / 2)
        step = precision * 4;
    double last = s;
    QRectF bound;
    const auto fits = [&rect](const QRectF &r) {
        return r.width() <= rect.width() && r.height() <= rect.height();
    };
    // The search grows the size by step while the text fits. On overflow it steps back and halves
    // the step until the step reaches precision. It stops once the step is at most precision and
    // the last measured size fits, or when the size reaches zero.
    for (;;) {
        if (step <= precision && fits(bound))
            break;
        last = s;
        result.setPointSizeF(s);
        bound = QFontMetricsF(result).boundingRect(rect, wordWrap ? Qt::TextWordWrap : 0, text);
        if (fits(bound)) {
            s += step;
        } else {
            s -= step;
            if (step > precision)
                step /= 2;
            if (s <= 0)
                break;
        }
    }
    // The last size tried is converted back to pixels and never goes below 1: 12 pt gives 16 px.
    result.setPixelSize(std::max(1, roundHalfAway(last / 0.75)));
    return result;
}

QStringList layoutTextLines(const QFont &font, const QSize &size, const QString &text)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double h = QFontMetricsF(font).lineSpacing();
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Stops when one more line after this one would not fit, and elides all remaining text
        // into this last line. Example: a height of 40 with a spacing of 15 gives one full line,
        // then the rest elided at y 15.
        if (y + 2 * h > size.height()) {
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, size.width()));
            break;
        }
        line.setLineWidth(size.width());
        line.setPosition(QPointF(0, y));
        lines.append(text.mid(line.textStart(), line.textLength()));
        y += h;
    }
    layout.endLayout();
    return lines;
}

QPixmap textPixmap(const QString &text, const QColor &color, const QFont &font, double ratio)
{
    if (text.isEmpty())
        return QPixmap();
    QTextDocument document;
    document.setDefaultFont(font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setDocumentMargin(0);
    document.setIndentWidth(0);
    // The text is inserted into HTML, so any markup in it is interpreted; color.name() drops the
    // colour's alpha.
    document.setHtml(QStringLiteral("<span style=\"color:%1;\">%2</span>").arg(color.name(), text));
    document.adjustSize();
    const QSize logical = document.size().toSize();
    // The pixel size is the document size times the ratio, rounded, and the ratio tag keeps the
    // logical size.
    QPixmap pixmap(
        QSize(roundHalfAway(logical.width() * ratio), roundHalfAway(logical.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    document.drawContents(&painter);
    return pixmap;
}

QPixmap filledPixmap(const QSize &size, double ratio, const QColor &color)
{
    // Rounds up so the pixmap covers the whole logical area: 10x10 at ratio 1.25 gives 13x13.
    QPixmap pixmap(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(color);
    return pixmap;
}

QPixmap grabWidget(QWidget *widget, int blurRadius, QWidget::RenderFlags flags,
                   const QRect &subRect)
{
    if (!widget)
        return QPixmap();
    // An empty subRect means the whole widget, and the chosen region is drawn at the pixmap's
    // origin.
    const QSize logical = subRect.isEmpty() ? widget->size() : subRect.size();
    const double r = widget->devicePixelRatioF();
    QPixmap pixmap(roundHalfAway(logical.width() * r), roundHalfAway(logical.height() * r));
    pixmap.setDevicePixelRatio(r);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, QPoint(0, 0),
                   subRect.isEmpty() ? QRegion(widget->rect()) : QRegion(subRect), flags);
    if (blurRadius > 0) {
        // The blur works on the raw pixels at ratio 1, and the widget's ratio is restored
        // afterwards.
        pixmap.setDevicePixelRatio(1.0);
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        qt_blurImage(&painter, image, blurRadius, true, false);
        painter.end();
        pixmap.setDevicePixelRatio(r);
    }
    return pixmap;
}

void colorize(QImage &image, const QColor &color)
{
    // Other formats are first converted to premultiplied ARGB, because the loop writes 32-bit
    // pixels.
    if (image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the colour's RGB is used, and each pixel keeps its own alpha.
    const QRgb c = color.rgb();
    const int cr = qRed(c), cg = qGreen(c), cb = qBlue(c);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            // In premultiplied pixels the colour is scaled by alpha. Example: red at alpha 128
            // becomes (128,0,0,128).
            if (premultiplied)
                line[x] = qRgba(div255(cr * a), div255(cg * a), div255(cb * a), a);
            else
                line[x] = qRgba(cr, cg, cb, a);
        }
    }
}

} // namespace VorPainting
