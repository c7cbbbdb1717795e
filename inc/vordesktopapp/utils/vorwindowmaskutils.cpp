#include "vordesktopapp/utils/vorwindowmaskutils.h"

#include <QBitmap>
#include <QDebug>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace VorUtils {

namespace {

QBitmap maskBitmap(const QSize &size, double ratio, bool inverted)
{
    QBitmap bitmap(int(std::round(size.width() * ratio)), int(std::round(size.height() * ratio)));
    bitmap.fill(inverted ? Qt::color1 : Qt::color0);
    bitmap.setDevicePixelRatio(ratio);
    return bitmap;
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
    if (!widget) {
        qWarning() << "Trying to set mask to null target, ignore";
        return;
    }
    widget->setMask(scaledRegion(region, 1.0 / widget->devicePixelRatioF()));
}

void setMask(QWidget *widget, const QSize &size, const QRect &rect, double radius, bool inverted)
{
    if (!widget) {
        qWarning() << "Trying to set mask to null target, ignore";
        return;
    }
    const double r = widget->devicePixelRatioF();
    QBitmap bitmap = maskBitmap(size, r, inverted);
    {
        QPainter painter(&bitmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(inverted ? Qt::color0 : Qt::color1);
        painter.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    }
    widget->setMask(scaledRegion(QRegion(bitmap), 1.0 / r));
}

void setMask(QWidget *widget, const QSize &size, const QPoint &offset, const QPainterPath &path,
             double outlineWidth, bool inverted, bool clearOutline)
{
    if (!widget) {
        qWarning() << "Trying to set mask to null target, ignore";
        return;
    }
    const double r = widget->devicePixelRatioF();
    QBitmap bitmap = maskBitmap(size, r, inverted);
    {
        QPainter painter(&bitmap);
        painter.setPen(QPen(QBrush(clearOutline ? Qt::color0 : Qt::color1), outlineWidth,
                            Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(inverted ? Qt::color0 : Qt::color1);
        painter.translate(offset);
        painter.drawPath(path);
    }
    setMask(widget, QRegion(bitmap));
}

void maybeFixMaskScaling()
{
    qWarning() << "Add to pro file: CONFIG *= vor_fix_qApp_widgetAt";
}

} // namespace VorUtils
