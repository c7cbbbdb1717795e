#pragma once

#include <QImage>

namespace textlayer {

// Our own separable Gaussian blur of a premultiplied image; the kernel reaches 3 standard
// deviations each way and is cut at the image edges (transparent beyond). A deviation <= 0
// returns the image unchanged.
QImage gaussianBlur(const QImage &image, float standardDeviation);

} // namespace textlayer
