/*
 * Builds widget masks from a region or a drawn shape, working in device pixels and converting to
 * logical pixels only in setMask. Example at ratio 1.5 with a 100x40 size: the bitmap is 150x60,
 * and its filled rectangle (0,0,150,60) scales by 1/1.5 back to (0,0,100,40).
 */
#include "vordesktopapp/utils/vorwindowmaskutils.h"

#include <QBitmap>
#include <QDebug>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <functional>

namespace VorUtils {

namespace {

bool hasTarget(QWidget *widget)
{
    // A null widget is only warned about; callers then return without masking.
    if (!widget)
        qWarning() << "Trying to set mask to null target, ignore";
    return widget;
}

// Draws into a bitmap of size at the widget's ratio (black = inside the mask) and gives the
// widget the bitmap's region in logical pixels.
void setDrawnMask(QWidget *widget, const QSize &size, bool inverted,
                  const std::function<void(QPainter &)> &draw)
{
    const double ratio = widget->devicePixelRatioF();
    QBitmap bitmap(int(std::round(size.width() * ratio)), int(std::round(size.height() * ratio)));
    // Inverted masks start full and have the shape drawn out of them, leaving a hole.
    bitmap.fill(inverted ? Qt::color1 : Qt::color0);
    bitmap.setDevicePixelRatio(ratio);
    {
        QPainter painter(&bitmap);
        draw(painter);
    }
    setMask(widget, QRegion(bitmap));
}

} // namespace

void clearMask(QWidget *widget)
{
    if (!widget) {
        qWarning() << "Trying to set mast to null target, ignore";
        return;
    }
    widget->setMask(QRegion());
}

QRegion scaledRegion(const QRegion &region, double factor)
{
    QRegion result;
    for (const QRect &r : region)
        result += QRect(int(std::floor(r.x() * factor)), int(std::floor(r.y() * factor)),
                        int(std::ceil(r.width() * factor)), int(std::ceil(r.height() * factor)));
    return result;
}

void setMask(QWidget *widget, const QRegion &region)
{
    if (!hasTarget(widget))
        return;
    widget->setMask(scaledRegion(region, 1.0 / widget->devicePixelRatioF()));
}

void setMask(QWidget *widget, const QSize &size, const QRect &rect, double radius, bool inverted)
{
    if (!hasTarget(widget))
        return;
    setDrawnMask(widget, size, inverted, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(inverted ? Qt::color0 : Qt::color1);
        // Shapes are given in logical coordinates, since the bitmap carries the ratio.
        painter.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    });
}

void setMask(QWidget *widget, const QSize &size, const QPoint &offset, const QPainterPath &path,
             double outlineWidth, bool inverted, bool clearOutline)
{
    if (!hasTarget(widget))
        return;
    setDrawnMask(widget, size, inverted, [&](QPainter &painter) {
        // drawPath fills and then strokes, so with clearOutline the outline band is cut out of the
        // mask after the fill.
        painter.setPen(QPen(QBrush(clearOutline ? Qt::color0 : Qt::color1), outlineWidth,
                            Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(inverted ? Qt::color0 : Qt::color1);
        painter.translate(offset);
        painter.drawPath(path);
    });
}

void maybeFixMaskScaling()
{
    qWarning() << "Add to pro file: CONFIG *= vor_fix_qApp_widgetAt";
}

} // namespace VorUtils
