/*
 * Draws into a Bitmap through a QPainter that exists only between beginDraw and endDraw. The
 * target, transform and grayscale setting are kept on the context and applied to each new painter.
 * setTarget and flush end the current painter and start a fresh one with the same settings, so
 * drawing can go on across them. Glyph runs are laid out by advances, with right-to-left runs laid
 * out leftwards from the baseline.
 */
#include "platform/text/devicecontext.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

namespace textlayer {

Bitmap::Bitmap(uchar *bits, int width, int height, int bytesPerLine,
               std::shared_ptr<void> keepAlive)
    : m_keepAlive(std::move(keepAlive)),
      m_image(bits, width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied)
{}

Bitmap::Bitmap(QSize size) : m_image(size, QImage::Format_ARGB32_Premultiplied)
{
    // A newly allocated QImage holds undefined pixels, hence the fill.
    m_image.fill(Qt::transparent);
}

DeviceContext::DeviceContext() = default;

DeviceContext::~DeviceContext()
{
    // Ends painting on the target image before the context goes away.
    if (m_painter)
        m_painter->end();
}

void DeviceContext::setTarget(std::shared_ptr<Bitmap> target)
{
    const bool drawing = m_painter != nullptr;
    // While drawing, painting ends on the old target and beginDraw restarts it on the new one;
    // when not drawing, only the target changes.
    if (drawing)
        m_painter->end();
    m_painter.reset();
    m_target = std::move(target);
    if (drawing)
        beginDraw();
}

QSizeF DeviceContext::size() const
{
    return m_target ? m_target->size() : QSizeF();
}

void DeviceContext::beginDraw()
{
    // Does nothing without a target and also while a painter already exists, so a second beginDraw
    // keeps the current one.
    if (!m_target || m_painter)
        return;
    m_painter = std::make_unique<QPainter>(&m_target->image());
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    // The grayscale setting is read only here and in flush; changing it takes effect with the next
    // painter.
    m_painter->setRenderHint(QPainter::TextAntialiasing, m_grayscale);
    applyTransform();
}

plat::Result DeviceContext::endDraw()
{
    // Calling endDraw without a matching beginDraw gives kUnexpected.
    if (!m_painter)
        return plat::kUnexpected;
    m_painter->end();
    m_painter.reset();
    return plat::kOk;
}

void DeviceContext::clear(const QColor &colour)
{
    if (!m_target)
        return;
    if (m_painter) {
        m_painter->save();
        // Dropping the transform and using Source composition replaces every pixel of the whole
        // bitmap with the colour, alpha included, instead of blending it in; save and restore keep
        // the caller's painter state.
        m_painter->resetTransform();
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        m_painter->fillRect(QRectF(QPointF(0, 0), m_target->size()), colour);
        m_painter->restore();
    } else {
        m_target->image().fill(colour);
    }
}

void DeviceContext::flush()
{
    // Drawing is immediate; a flush only has to finish the painter's pending work.
    if (m_painter && m_target) {
        m_painter->end();
        // Painter state other than the hints and the transform is not carried to the new painter.
        m_painter = std::make_unique<QPainter>(&m_target->image());
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        m_painter->setRenderHint(QPainter::TextAntialiasing, m_grayscale);
        applyTransform();
    }
}

void DeviceContext::setTransform(const QTransform &transform)
{
    m_transform = transform;
    // The transform is kept even while not drawing, and the next painter receives it.
    applyTransform();
}

void DeviceContext::applyTransform()
{
    if (m_painter)
        m_painter->setTransform(m_transform);
}

namespace {
QGlyphRun toQt(const GlyphRun &run)
{
    QGlyphRun q;
    q.setRawFont(run.font);
    q.setGlyphIndexes(run.glyphs);
    QVector<QPointF> positions(run.glyphs.size());
    // An odd bidi level is right-to-left.
    const bool rtl = run.bidiLevel % 2 == 1;
    float x = 0.f;
    for (int i = 0; i < run.glyphs.size(); ++i) {
        const QPointF offset = i < run.offsets.size() ? run.offsets[i] : QPointF();
        if (rtl) {
            // Right to left, x moves back by the glyph's advance before the glyph is placed.
            // Advances 10 and 12 place glyphs at 0 and 10 left to right, at -10 and -22 right to
            // left. Missing advances count as 0 and missing offsets as none.
            x -= run.advances.value(i);
            positions[i] = QPointF(x, 0) + offset;
        } else {
            positions[i] = QPointF(x, 0) + offset;
            x += run.advances.value(i);
        }
    }
    q.setPositions(positions);
    return q;
}
} // namespace

void DeviceContext::drawGlyphRun(QPointF baseline, const GlyphRun &run, const SolidBrush &brush)
{
    if (!m_painter || run.glyphs.isEmpty())
        return;
    m_painter->save();
    // Brush opacity is clamped to 0..1 before it reaches the painter.
    m_painter->setOpacity(qBound(0.f, brush.opacity, 1.f));
    m_painter->setPen(brush.color);
    m_painter->drawGlyphRun(baseline, toQt(run));
    m_painter->restore();
}

QRectF DeviceContext::glyphRunWorldBounds(QPointF baseline, const GlyphRun &run) const
{
    QRectF bounds;
    // Uses the same positions as drawGlyphRun, and needs no painter; an empty run gives an empty
    // rectangle.
    const QGlyphRun q = toQt(run);
    const QVector<QPointF> positions = q.positions();
    for (int i = 0; i < run.glyphs.size(); ++i) {
        const QRectF box = run.font.boundingRect(run.glyphs[i]).translated(positions[i] + baseline);
        bounds |= box;
    }
    // The stored transform is applied, so the bounds are right even outside beginDraw and endDraw.
    return m_transform.mapRect(bounds);
}

void DeviceContext::drawImage(const QImage &image, QPointF offset)
{
    if (!m_painter)
        return;
    m_painter->save();
    // Smooth filtering applies to scaled or rotated images; save and restore keep the hint from
    // affecting later drawing.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(offset, image);
    m_painter->restore();
}

} // namespace textlayer
