/*
 * Loads images from regular files, cropped by a rectangle given in fractions of the image's width
 * and height and scaled to a target size. Each loader first asks the reader for the image's size.
 * When it gets one, the decoder clips or scales while reading. Otherwise the whole image is
 * decoded and then cropped or scaled. Where a fullSize pointer is given, it starts at 0 x 0, takes
 * the size the reader reports, and goes back to 0 x 0 when the pixels cannot be decoded.
 */
#include "project/imagehelpers.h"

#include "platform/files/regularfile.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QPoint>
#include <QRect>
#include <QTransform>

namespace {

// Quality hints for the reader: the crop-and-scale loaders use 90, while loadImageCropped and
// loadImageScaled use 100.
constexpr int kScaledQuality = 90;
constexpr int kFullQuality = 100;

void prepareImageReader(QImageReader &reader)
{
    reader.setDecideFormatFromContent(true);
    // With auto-transform off, orientation metadata is not applied, so the reported size and the
    // normalized rectangles refer to the pixels as stored.
    if (reader.supportsOption(QImageIOHandler::ImageTransformation))
        reader.setAutoTransform(false);
}

// The fast roads need the size before decoding.
bool readerKnowsSize(QImageReader &reader, QSize *size)
{
    if (!reader.supportsOption(QImageIOHandler::Size))
        return false;
    *size = reader.size();
    // A size the reader cannot tell comes back empty, and that sends the caller to the slow road.
    return !size->isEmpty();
}

QRect normalizedToPixels(const QRectF &rect, const QSize &size)
{
    // Each coordinate is truncated: rect (0.25, 0.5, 0.5, 0.25) on 800 x 600 gives QRect(200, 300,
    // 400, 150).
    return QRect(int(rect.x() * size.width()), int(rect.y() * size.height()),
                 int(rect.width() * size.width()), int(rect.height() * size.height()));
}

void setFullSize(QSize *fullSize, const QSize &size)
{
    if (fullSize)
        *fullSize = size;
}

// Decodes on a fast road: a file whose size was readable but whose pixels are not counts as
// unreadable, with a full size of 0 x 0.
QImage decodePrepared(QImageReader &reader, QSize *fullSize)
{
    const QImage image = reader.read();
    if (image.isNull())
        setFullSize(fullSize, QSize(0, 0));
    return image;
}

// Decodes the whole image; its size becomes the full size when it could be read.
QImage decodeWhole(QImageReader &reader, QSize *fullSize)
{
    const QImage image = reader.read();
    if (!image.isNull())
        setFullSize(fullSize, image.size());
    return image;
}

// The slow road of the crops: decodes the whole image, then crops and scales it.
QImage cropScaledWhole(QImageReader &reader, const QSize &target, const QRectF &rect,
                       Qt::AspectRatioMode mode, QSize *fullSize)
{
    const QImage image = decodeWhole(reader, fullSize);
    if (image.isNull())
        return QImage();
    return image.copy(normalizedToPixels(rect, image.size()))
        .scaled(target, mode, Qt::SmoothTransformation);
}

} // namespace

QImage loadImageCropScaled(const QString &path, const QSize &target, const QRectF &rect,
                           Qt::AspectRatioMode mode, QSize *fullSize)
{
    // Reset first so that every early return reports 0 x 0.
    setFullSize(fullSize, QSize(0, 0));
    if (!plat::files::isRegularFile(path))
        return QImage();

    QImageReader reader(path);
    prepareImageReader(reader);
    QSize size;
    if (readerKnowsSize(reader, &size)) {
        setFullSize(fullSize, size);
        QSize decodeSize = size;
        QSize cropSize = size;
        // Example: a 4000 x 3000 image with target 400 x 400, KeepAspectRatio and a rect width of
        // 0.5 gives decodeSize 400 x 300. cropSize is the full-size crop of 2000 x 3000 scaled to
        // 266 x 400. With an empty target, both stay at the full size.
        if (!target.isEmpty()) {
            decodeSize = size.scaled(target, mode);
            cropSize = QSize(int(rect.width() * size.width()), int(rect.height() * size.height()))
                           .scaled(target, mode);
        }
        reader.setScaledSize(decodeSize);
        reader.setQuality(kScaledQuality);
        const QImage decoded = decodePrepared(reader, fullSize);
        if (decoded.isNull())
            return QImage();
        // The rect is normalized, so it is applied in the decoded image's pixels (here 200 x 300).
        // The crop is then stretched to cropSize, which was computed from the full size.
        return decoded.copy(normalizedToPixels(rect, decoded.size()))
            .scaled(cropSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    return cropScaledWhole(reader, target, rect, mode, fullSize);
}

QImage loadImageCropScaledFast(const QString &path, const QSize &target, const QRectF &rect,
                               Qt::AspectRatioMode mode, QSize *fullSize)
{
    setFullSize(fullSize, QSize(0, 0));
    if (!plat::files::isRegularFile(path))
        return QImage();

    QImageReader reader(path);
    prepareImageReader(reader);
    QSize size;
    if (readerKnowsSize(reader, &size)) {
        setFullSize(fullSize, size);
        // The clip is in full-size pixels; the decoder reads only that region and scales it to
        // decodeSize, and its result is returned as is.
        const QRect clip = normalizedToPixels(rect, size);
        QSize decodeSize = clip.size();
        if (!target.isEmpty())
            decodeSize = decodeSize.scaled(target, mode);
        reader.setClipRect(clip);
        reader.setScaledSize(decodeSize);
        reader.setQuality(kScaledQuality);
        return decodePrepared(reader, fullSize);
    }

    return cropScaledWhole(reader, target, rect, mode, fullSize);
}

QImage loadImageCropped(const QString &path, const QRectF &rect)
{
    if (!plat::files::isRegularFile(path))
        return QImage();

    QImageReader reader(path);
    prepareImageReader(reader);
    QSize size;
    if (readerKnowsSize(reader, &size)) {
        reader.setClipRect(normalizedToPixels(rect, size));
        reader.setQuality(kFullQuality);
        // A null image comes back here when the clipped read fails.
        return reader.read();
    }

    const QImage image = reader.read();
    if (image.isNull())
        return QImage();
    return image.copy(normalizedToPixels(rect, image.size()));
}

QImage loadImageScaled(const QString &path, const QSize &target, Qt::AspectRatioMode mode,
                       QSize *fullSize)
{
    setFullSize(fullSize, QSize(0, 0));
    if (!plat::files::isRegularFile(path))
        return QImage();
    QImageReader reader(path);
    prepareImageReader(reader);
    QSize size;
    if (readerKnowsSize(reader, &size)) {
        setFullSize(fullSize, size);
        // An empty target decodes at the natural size.
        reader.setScaledSize(target.isEmpty() ? size : size.scaled(target, mode));
        reader.setQuality(kFullQuality);
        return decodePrepared(reader, fullSize);
    }

    const QImage image = decodeWhole(reader, fullSize);
    if (image.isNull())
        return QImage();
    return image.scaled(target, mode, Qt::SmoothTransformation);
}

QImage rotateImage(const QImage &image, double angle, Qt::TransformationMode mode)
{
    // Rotating about the centre needs the translate, rotate, translate-back order;
    // QImage::transformed sizes the result to hold the rotated image.
    const QPoint centre = image.rect().center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(angle);
    transform.translate(-centre.x(), -centre.y());
    return image.transformed(transform, mode);
}
