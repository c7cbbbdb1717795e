/*
 * Draws the picture of a dragged item in a frameless overlay window that follows the cursor. setup
 * fixes the picture and its unscaled size, setScaleRange and setScale choose the current size, and
 * setCursorPos or updatePosition resize and place the window. As the scale goes from its start to
 * its end, the point held under the cursor slides from the hot spot to the top-centre anchor.
 * paintEvent draws the frame, then the picture cropped to fill it, then the shade.
 */
#include "ui/widgets/dragicon.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

class DragIcon::Private
{
public:
    QPixmap pixmap;
    QColor borderColor;
    QMargins iconMargins;
    QPoint hotSpot;
    QSize baseSize;
    double scale = 0.0;
    double scaleStart = 0.0;
    double scaleEnd = 0.0;
    int anchorY = 0;
    double shade = 0.0;
    QColor shadeColor;
    QPoint cursorPos;
};

DragIcon::DragIcon(QWidget *parent)
    : OverlayWindow(parent), VorVisibilityAnimatable(this), d(new Private)
{
    // Kept out of the window manager's hands: a managed window could be placed, animated on
    // mapping or listed among the open windows, and would lag behind the cursor.
    setWindowFlag(Qt::X11BypassWindowManagerHint);
    hide();
}

DragIcon::~DragIcon() = default;

void DragIcon::setup(const QPixmap &pixmap, const QPoint &hotSpot, const QMargins &iconMargins,
                     int anchorY)
{
    d->iconMargins = iconMargins;
    d->pixmap = pixmap;
    d->hotSpot = hotSpot;
    // A non-positive ratio counts as 1, so the division below never divides by zero. Example: a
    // 200x100 pixmap at ratio 2 with 3-pixel margins on every side gives 100x50 + 6x6 = 106x56
    // logical pixels.
    const double ratio = pixmap.devicePixelRatioF() > 0 ? pixmap.devicePixelRatioF() : 1.0;
    d->baseSize =
        QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio)) +
        QSize(iconMargins.left() + iconMargins.right(), iconMargins.top() + iconMargins.bottom());
    d->anchorY = anchorY;
    updatePosition();
    update();
}

void DragIcon::setScaleRange(double start, double end)
{
    d->scaleStart = start;
    d->scaleEnd = end;
}

double DragIcon::scaleStart() const
{
    return d->scaleStart;
}

double DragIcon::scaleEnd() const
{
    return d->scaleEnd;
}

void DragIcon::setScale(double scale)
{
    // Only stores the value; the window resizes and moves when updatePosition is called next.
    d->scale = scale;
}

double DragIcon::scale() const
{
    return d->scale;
}

void DragIcon::setShade(double shade)
{
    if (VorPainting::fuzzyEqual(shade, d->shade))
        return;
    d->shade = shade;
    update();
}

double DragIcon::shade() const
{
    return d->shade;
}

void DragIcon::setCursorPos(const QPoint &globalPos)
{
    d->cursorPos = globalPos;
    updatePosition();
}

QPoint DragIcon::cursorPos() const
{
    return d->cursorPos;
}

void DragIcon::updatePosition()
{
    const QSize size(qRound(d->baseSize.width() * d->scale),
                     qRound(d->baseSize.height() * d->scale));
    // A scale of 0, the initial value, rounds to an empty size.
    if (size.isEmpty()) {
        hide();
        return;
    }
    const QPoint anchor(size.width() / 2, d->anchorY);
    // 1 at the start of the shrink, 0 at its end.
    const double range = d->scaleStart - d->scaleEnd;
    // Example: range 1 to 0.5 and scale 0.75 give t = 0.25 / 0.5 = 0.5. A 106x56 base becomes
    // 80x42 and the anchor is (40, 16) with anchorY 16. A hot spot of (60, 30) then gives a grab
    // point of (50, 23), which is put under the cursor. An empty range gives t = 0, so the anchor
    // is used.
    const double t = std::abs(range) > 1e-12 ? (d->scale - d->scaleEnd) / range : 0.0;
    const QPointF grab = QPointF(anchor) + QPointF(d->hotSpot - anchor) * t;
    setFixedSize(size);
    move(d->cursorPos - grab.toPoint());
}

QSize DragIcon::baseSize() const
{
    return d->baseSize;
}

int DragIcon::anchorY() const
{
    return d->anchorY;
}

QColor DragIcon::borderColor() const
{
    return d->borderColor;
}

QColor DragIcon::shadeColor() const
{
    return d->shadeColor;
}

void DragIcon::applyStyle()
{
    VorStyle *style = VorStyle::instance();
    // Without a style the border falls back to a fixed colour; the shade colour is
    // half-transparent black either way.
    d->borderColor = style ? style->color(0) : QColor(0xFD, 0xD4, 0x00);
    d->shadeColor = QColor(0, 0, 0, 127);
    update();
}

void DragIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QMargins &m = d->iconMargins;
    if (m.left() + m.right() > 0 || m.top() + m.bottom() > 0) {
        // The frame's pen is as wide as the top margin.
        painter.setPen(QPen(d->borderColor, m.top(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        VorPainting::drawInnerRect(&painter, rect());
    }
    const QRect target = rect() - m;
    if (!d->pixmap.isNull() && !target.isEmpty()) {
        // Scaled for the screen the icon is on, so the picture stays sharp at every ratio;
        // the part that overflows the frame after expanding is cut evenly on both sides.
        const double ratio = devicePixelRatioF();
        const QSize device(qRound(target.width() * ratio), qRound(target.height() * ratio));
        const QPixmap scaled =
            d->pixmap.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Example: a 100x50 target at ratio 2 needs 200x100 device pixels. A 300x100 picture stays
        // 300x100 when expanded, so the source starts at x = 50 and cuts 50 pixels from each side.
        const QRect source(
            QPoint((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2),
            device);
        painter.drawPixmap(target, scaled, source);
    }
    if (std::abs(d->shade) > 1e-12) {
        // Only the picture's own pixels darken, not the transparent ones around it.
        painter.setOpacity(d->shade);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(rect(), d->shadeColor);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}
