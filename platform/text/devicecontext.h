#pragma once

#include "platform/common/result.h"
#include "platform/text/textlayout.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QTransform>
#include <functional>
#include <memory>

class QPainter;

namespace textlayer {

// A picture that can be drawn into: a QImage over memory that `keepAlive` owns (a texture's
// pixels), or an image of its own.
class Bitmap
{
public:
    Bitmap(uchar *bits, int width, int height, int bytesPerLine, std::shared_ptr<void> keepAlive);
    explicit Bitmap(QSize size);
    QImage &image() { return m_image; }
    QSizeF size() const { return m_image.size(); }

private:
    std::shared_ptr<void> m_keepAlive;
    QImage m_image;
};

struct SolidBrush
{
    QColor color;
    float opacity = 1.f;
};

// Draws glyph runs and images into a target bitmap under a transform, between beginDraw and
// endDraw, with premultiplied source-over blending.
class DeviceContext
{
public:
    DeviceContext();
    ~DeviceContext();
    DeviceContext(const DeviceContext &) = delete;
    DeviceContext &operator=(const DeviceContext &) = delete;

    void setTarget(std::shared_ptr<Bitmap> target);
    std::shared_ptr<Bitmap> target() const { return m_target; }
    QSizeF size() const;
    void setGrayscaleAntialiasing(bool on) { m_grayscale = on; }

    void beginDraw();
    plat::Result endDraw();
    void clear(const QColor &colour);
    void flush();
    void setTransform(const QTransform &transform);
    QTransform transform() const { return m_transform; }

    void drawGlyphRun(QPointF baseline, const GlyphRun &run, const SolidBrush &brush);
    // Bounds of the run's glyphs at `baseline` under the current transform.
    QRectF glyphRunWorldBounds(QPointF baseline, const GlyphRun &run) const;
    void drawImage(const QImage &image, QPointF offset);

private:
    void applyTransform();

    std::shared_ptr<Bitmap> m_target;
    std::unique_ptr<QPainter> m_painter;
    QTransform m_transform;
    bool m_grayscale = true;
};

} // namespace textlayer
