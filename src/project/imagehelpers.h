#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <Qt>

// Image loading that lets the decoder do as little work as possible: a part of the image given in
// normalized coordinates (fractions 0 ... 1 of width and height), scaled toward a target size.
// Orientation tags stored in the file are not applied; callers apply the orientation themselves.
// The file's content, not its suffix, picks the decoder. No state; any thread.
// A missing or unreadable file gives a null image and a full size of 0 x 0.

// Cuts rect and scales it to the size the cut has at target's scale; fullSize receives the
// image's size before any cut or scale.
QImage loadImageCropScaled(const QString &path, const QSize &target, const QRectF &rect,
                           Qt::AspectRatioMode mode, QSize *fullSize = nullptr);

// Like loadImageCropScaled, but the decoder cuts first and decodes only the cut, at its size
// fitted to target.
QImage loadImageCropScaledFast(const QString &path, const QSize &target, const QRectF &rect,
                               Qt::AspectRatioMode mode, QSize *fullSize = nullptr);

// The part rect of the image at full resolution.
QImage loadImageCropped(const QString &path, const QRectF &rect);

// The whole image scaled to target.
QImage loadImageScaled(const QString &path, const QSize &target, Qt::AspectRatioMode mode,
                       QSize *fullSize = nullptr);

// The image rotated by angle degrees about its centre, in its bounding rectangle.
QImage rotateImage(const QImage &image, double angle, Qt::TransformationMode mode);
