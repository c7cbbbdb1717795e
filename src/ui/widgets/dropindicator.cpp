/*
 * Paints drop feedback in a widget laid over a window. Setters store the target, margins, shading
 * flags, text and highlight, and each one schedules a repaint. applyStyle fills in the colours,
 * frame width, font and animation parameters. paintEvent draws the optional backdrop, then either
 * a dim over everything, or a dim around the framed target and a fill inside it, then the dotted
 * frame and the text. The frame and text colours are mixed from the highlight on every call.
 */
#include "ui/widgets/dropindicator.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>

class DropIndicator::Private
{
public:
    QRect targetRect;
    QMargins margins;
    bool shadeOutside = false;
    bool fillInside = false;
    QString text;
    QColor dimColor;
    QColor insideColor;
    QColor idleFrameColor;
    QColor highlightedFrameColor;
    QColor idleTextColor;
    QColor highlightedTextColor;
    int frameWidth = 6;
    double highlight = 0.0;
    QFont font;
    QPixmap backdrop;
};

DropIndicator::DropIndicator(QWidget *parent)
    : QWidget(parent), VorVisibilityAnimatable(this), d(new Private)
{
    // Starts hidden and never takes the focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

DropIndicator::~DropIndicator() = default;

void DropIndicator::setTargetRect(const QRect &globalRect)
{
    d->targetRect = globalRect;
    update();
}

QRect DropIndicator::targetRect() const
{
    return d->targetRect;
}

void DropIndicator::setMargins(const QMargins &margins)
{
    d->margins = margins;
    update();
}

QMargins DropIndicator::margins() const
{
    return d->margins;
}

void DropIndicator::setShadeOutside(bool on)
{
    d->shadeOutside = on;
    update();
}

bool DropIndicator::shadeOutside() const
{
    return d->shadeOutside;
}

void DropIndicator::setFillInside(bool on)
{
    d->fillInside = on;
    update();
}

bool DropIndicator::fillInside() const
{
    return d->fillInside;
}

void DropIndicator::setText(const QString &text)
{
    d->text = text;
    update();
}

QString DropIndicator::text() const
{
    return d->text;
}

void DropIndicator::setHighlight(double highlight)
{
    // Nearly equal values are ignored, so no repaint is scheduled for them.
    if (VorPainting::fuzzyEqual(highlight, d->highlight))
        return;
    d->highlight = highlight;
    update();
}

double DropIndicator::highlight() const
{
    return d->highlight;
}

void DropIndicator::setBackdrop(const QPixmap &backdrop)
{
    d->backdrop = backdrop;
    // Opaque with a picture of its own: nothing beneath needs painting, nor shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, !backdrop.isNull());
    update();
}

QPixmap DropIndicator::backdrop() const
{
    return d->backdrop;
}

QColor DropIndicator::dimColor() const
{
    return d->dimColor;
}

QColor DropIndicator::frameColor() const
{
    return mixColors(d->idleFrameColor, d->highlightedFrameColor, d->highlight);
}

QColor DropIndicator::textColor() const
{
    return mixColors(d->idleTextColor, d->highlightedTextColor, d->highlight);
}

int DropIndicator::frameWidth() const
{
    return d->frameWidth;
}

void DropIndicator::applyStyle()
{
    VorStyle *style = VorStyle::instance();
    // Without a style the earlier animation parameters and font are kept, while the colours and
    // frame width still get their fallback values.
    if (style)
        setAnimationParams(style->animationParams(1001));
    const QColor accent = style ? style->color(0) : QColor(0xFD, 0xD4, 0x00);
    d->dimColor = QColor(0, 0, 0, 128);
    d->insideColor = QColor(0, 0, 0, 224);
    d->idleFrameColor = QColor(0x80, 0x80, 0x80);
    d->highlightedFrameColor = accent;
    d->frameWidth = style ? style->metric(1011) : 6;
    d->idleTextColor = QColor(0xB2, 0xB2, 0xB2);
    d->highlightedTextColor = accent;
    if (style)
        d->font = style->font(0, 6, false);
    update();
}

QColor DropIndicator::mixColors(const QColor &from, const QColor &to, double t)
{
    // Example: from 128 to 253 at t = 0.5 gives int(62.5 + 128) = 190.
    const auto mix = [t](int a, int b) { return qBound(0, int((b - a) * t + a), 255); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()), mix(from.alpha(), to.alpha()));
}

void DropIndicator::resizeEvent(QResizeEvent *event)
{
    // The picture no longer fits the window: the live widgets show again under the dim.
    if (!d->backdrop.isNull())
        setBackdrop(QPixmap());
    QWidget::resizeEvent(event);
}

void DropIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!d->backdrop.isNull())
        painter.drawPixmap(0, 0, d->backdrop);
    // Only the top-left corner is mapped; the size is kept as it is.
    const QRect target(mapFromGlobal(d->targetRect.topLeft()), d->targetRect.size());
    // An empty target dims the whole widget and draws no frame or text, whatever the other
    // settings are.
    if (target.isEmpty()) {
        painter.fillRect(rect(), d->dimColor);
        return;
    }
    const QRect framed = target - d->margins;
    // The pen is centred on the edge of the framed rectangle, so half its width lies inside. The
    // inside fill stops at the pen's inner edge, and the outside dim reaches under the pen.
    // Example: width 6 gives h = 3, and a framed rect at (10, 10) sized 100x50 gives an inner one
    // at (13, 13) sized 94x44.
    const int h = d->frameWidth / 2;
    const QRect inner = framed.adjusted(h, h, -h, -h);
    painter.setPen(Qt::NoPen);
    if (d->shadeOutside) {
        const QRegion outside = QRegion(rect()) - QRegion(inner);
        // The region splits into non-overlapping rectangles, so no spot is dimmed twice.
        for (const QRect &part : outside)
            painter.fillRect(part, d->dimColor);
    }
    if (d->fillInside)
        painter.fillRect(inner, d->insideColor);
    painter.setPen(QPen(frameColor(), d->frameWidth, Qt::DotLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(framed);
    if (!d->text.isEmpty()) {
        painter.setFont(d->font);
        painter.setPen(textColor());
        // The text colour follows the highlight in the same way as the frame's.
        painter.drawText(framed, Qt::AlignCenter, d->text);
    }
}
