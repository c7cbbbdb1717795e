/*
 * Paints a delegate's tile into an image of a chosen size, pixel ratio, state and background, then
 * compares two such images. difference gives the bounding box of the pixels that changed, so tests
 * can check that only a mark or badge moved.
 */
#pragma once

#include <QAbstractItemDelegate>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStyleOptionViewItem>

// Tiles painted into images, and where two pictures differ.
namespace tilepictures {

// The option carries only a rect at the origin and a state, so any other look the delegate chooses
// must come from the index.
inline QImage paint(QAbstractItemDelegate *delegate, const QModelIndex &index, const QSize &size,
                    QStyle::State state = QStyle::State_Enabled, double ratio = 1.0,
                    const QColor &background = QColor(0x1D, 0x1D, 0x1D))
{
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    // The buffer holds size times ratio physical pixels, and the delegate paints in logical
    // coordinates.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    delegate->paint(&painter, option, index);
    return image;
}

// The bounding rectangle of the pixels that differ; empty when the pictures are the same.
inline QRect difference(const QImage &a, const QImage &b)
{
    QRect result;
    // Images of different sizes count as differing over the larger extent of both.
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    for (int y = 0; y < a.height(); ++y) {
        // Reads each row as 32-bit pixels, which matches the ARGB32 images that paint returns.
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (la[x] != lb[x])
                result |= QRect(x, y, 1, 1);
        }
    }
    return result;
}

inline QColor pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace tilepictures
