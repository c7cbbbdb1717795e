#pragma once

#include <QImage>

namespace textlayer {

// Our own separable Gaussian blur of a premultiplied image, as three running-sum box blurs per
// axis (cost independent of the deviation; within a few per cent of the true Gaussian). Outside
// the image counts as transparent. A deviation <= 0 returns the image unchanged.
QImage gaussianBlur(const QImage &image, float standardDeviation);

} // namespace textlayer
