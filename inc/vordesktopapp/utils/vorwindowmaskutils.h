#pragma once

#include <QPainterPath>
#include <QRegion>

class QWidget;

// Widget masks computed at the widget's device pixel ratio, so their edges fall on physical
// pixels.
namespace VorUtils {

void clearMask(QWidget *widget);
// region is in device pixels.
void setMask(QWidget *widget, const QRegion &region);
void setMask(QWidget *widget, const QSize &size, const QRect &rect, double radius, bool inverted);
void setMask(QWidget *widget, const QSize &size, const QPoint &offset, const QPainterPath &path,
             double outlineWidth, bool inverted, bool clearOutline);
void maybeFixMaskScaling();
// Each rectangle's corner floored and its size ceiled after scaling.
QRegion scaledRegion(const QRegion &region, double factor);

} // namespace VorUtils
