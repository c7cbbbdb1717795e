/*
 * Keeps a widget's box geometry and colours and paints them. Setters for margins, padding, border
 * widths and radius mark the cached geometry dirty and call both the size-hint and the layout
 * hooks. The geometry, size and path-builder setters call only the layout hook, and the colour
 * setters call only the appearance hook. In the base class the layout and appearance hooks repaint
 * the owner, and the size-hint hook does nothing. Painting calls ensureGeometryIsValid to
 * recompute the content rectangle and the custom path from the frame rectangle, then draws either
 * that path or one of three rectangle styles.
 */
#include "vordesktopapp/painting/vorframepainter.h"

#include <QDebug>
#include <QPainter>
#include <cmath>

// m_owner is a QPointer, so once the widget is destroyed the hooks stop calling update on it.
VorFramePainter::VorFramePainter(QWidget *owner) : VorVisibilityAnimatable(owner), m_owner(owner) {}

VorFramePainter::~VorFramePainter() = default;

// Dirty is raised again after the size-hint hook because an override may have recomputed the
// geometry and cleared the flag, while the layout hook must still see the geometry as stale.
void VorFramePainter::changeGeometryAndSizeHint()
{
    m_dirty = true;
    sizeHintChanged();
    m_dirty = true;
    layoutChanged();
}

void VorFramePainter::setMargins(const QMargins &margins)
{
    if (m_margins == margins)
        return;
    m_margins = margins;
    changeGeometryAndSizeHint();
}

QMargins VorFramePainter::padding() const
{
    return m_padding;
}

void VorFramePainter::setPadding(const QMargins &padding)
{
    if (m_padding == padding)
        return;
    m_padding = padding;
    changeGeometryAndSizeHint();
}

void VorFramePainter::setBorderWidths(const QMargins &widths)
{
    if (m_borderWidths == widths)
        return;
    m_borderWidths = widths;
    changeGeometryAndSizeHint();
}

void VorFramePainter::setBorderRadius(int topLeft, int topRight, int bottomRight, int bottomLeft)
{
    const BorderRadius radius{topLeft, topRight, bottomRight, bottomLeft};
    if (m_radius == radius)
        return;
    m_radius = radius;
    changeGeometryAndSizeHint();
}

void VorFramePainter::setGeometry(const QRect &rect)
{
    if (m_frameRect == rect)
        return;
    m_frameRect = rect;
    notifyLayoutChanged();
}

void VorFramePainter::setSize(const QSize &size)
{
    if (m_frameRect.size() == size)
        return;
    m_frameRect.setSize(size);
    notifyLayoutChanged();
}

void VorFramePainter::setPathBuilder(const PathBuilder &builder)
{
    // Callables cannot be compared; a change of presence, or any set builder, counts.
    if (!builder && !m_hasPathBuilder)
        return;
    m_pathBuilder = builder;
    m_hasPathBuilder = bool(builder);
    notifyLayoutChanged();
}

void VorFramePainter::setBackgroundColor(const VorStateColors &colors)
{
    if (m_backgroundColor == colors)
        return;
    m_backgroundColor = colors;
    appearanceChanged();
}

void VorFramePainter::setBorderColor(const VorStateColors &colors)
{
    if (m_borderColor == colors)
        return;
    m_borderColor = colors;
    appearanceChanged();
}

void VorFramePainter::setOpacity(double opacity)
{
    // The value is clamped before the comparison, so setting 1.5 when the opacity is already 1
    // does nothing. Only the owner is repainted; no hook is called.
    const double x = qBound(0.0, opacity, 1.0);
    if (VorPainting::fuzzyEqual(x, m_opacity))
        return;
    m_opacity = x;
    if (m_owner)
        m_owner->update();
}

QSize VorFramePainter::sizeHint() const
{
    // Example: margins 4, border widths 1 and padding 6 on every side give 4+4+1+1+6+6 = 22 by 22.
    // The frame rect plays no part in this.
    return QSize(m_margins.left() + m_margins.right() + m_borderWidths.left() +
                     m_borderWidths.right() + m_padding.left() + m_padding.right(),
                 m_margins.top() + m_margins.bottom() + m_borderWidths.top() +
                     m_borderWidths.bottom() + m_padding.top() + m_padding.bottom());
}

QSize VorFramePainter::minimumSizeHint() const
{
    return sizeHint();
}

// Does nothing while clean. An invalid frame rect leaves m_dirty set, and drawFrame uses that to
// skip painting. Example: frame (0,0,100,40) with margins 4, borders 1 and padding 6 gives content
// (11,11,78,18). The path builder receives the whole frame rect, margins included.
void VorFramePainter::ensureGeometryIsValid()
{
    if (!m_dirty)
        return;
    if (!m_frameRect.isValid()) {
        qWarning() << Q_FUNC_INFO << "Frame rect is not valid!";
        m_contentRect = QRect();
        m_path = QPainterPath();
        return;
    }
    m_contentRect = m_frameRect.marginsRemoved(m_margins)
                        .marginsRemoved(m_borderWidths)
                        .marginsRemoved(m_padding);
    m_path = m_pathBuilder ? m_pathBuilder(this, m_frameRect) : QPainterPath();
    m_dirty = false;
}

// Does nothing here; only subclass overrides react to it.
void VorFramePainter::sizeHintChanged() {}

void VorFramePainter::layoutChanged()
{
    if (m_owner)
        m_owner->update();
}

void VorFramePainter::appearanceChanged()
{
    if (m_owner)
        m_owner->update();
}

void VorFramePainter::notifySizeHintChanged()
{
    m_dirty = true;
    sizeHintChanged();
}

void VorFramePainter::notifyLayoutChanged()
{
    m_dirty = true;
    layoutChanged();
}

void VorFramePainter::notifyAppearanceChanged()
{
    appearanceChanged();
}

// Resolves the border and background colours for the state through colorForState, then draws with
// them.
void VorFramePainter::paint(QPainter *painter, VorPainting::WidgetState state)
{
    drawFrame(painter, colorForState(m_borderColor, state),
              colorForState(m_backgroundColor, state));
}

void VorFramePainter::drawFrame(QPainter *painter, const QColor &borderColor,
                                const QColor &backgroundColor)
{
    ensureGeometryIsValid();
    // The geometry is still dirty after the call only when the frame rect is invalid, and nothing
    // is drawn then.
    if (m_dirty)
        return;
    // A fully transparent background is not filled. A border needs a valid colour and at least one
    // non-zero width.
    const bool fill = backgroundColor.isValid() && backgroundColor.alpha() > 0;
    const bool stroke = borderColor.isValid() && !m_borderWidths.isNull();
    if (!fill && !stroke)
        return;
    // The pen width comes from the left border width alone.
    const QPen pen = stroke ? QPen(borderColor, m_borderWidths.left(), Qt::SolidLine, Qt::SquareCap,
                                   Qt::BevelJoin)
                            : QPen(Qt::NoPen);
    const QBrush brush = fill ? QBrush(backgroundColor) : QBrush(Qt::NoBrush);
    // A non-empty built path takes priority over every rectangle style and is drawn antialiased
    // with the same pen and brush.
    if (!m_path.isEmpty()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(pen);
        painter->setBrush(brush);
        painter->drawPath(m_path);
        painter->restore();
        return;
    }
    // The rectangle styles draw inside the margins; border and padding both lie within r.
    const QRect r = m_frameRect.marginsRemoved(m_margins);
    if (r.isEmpty())
        return;
    const QMargins &w = m_borderWidths;
    const bool equalWidths = w.left() == w.top() && w.left() == w.right() && w.left() == w.bottom();
    painter->save();
    // Rounded drawing uses the top-left radius for every corner and the pen, and so the left
    // width, for the whole outline. Differing widths therefore only log a warning.
    if (!m_radius.isNull()) {
        if (!equalWidths)
            qWarning() << "Rounded button can't have various border widths!";
        painter->setPen(pen);
        painter->setBrush(brush);
        VorPainting::drawRoundedInnerRect(painter, r, m_radius.topLeft);
    } else if (equalWidths) {
        painter->setPen(pen);
        painter->setBrush(brush);
        VorPainting::drawInnerRect(painter, r);
    } else {
        // With unequal widths the background fills the area inside the borders, then each non-zero
        // side is drawn as a filled strip, and the left and right strips run between the top and
        // bottom ones. Example: r (0,0,100,40) with widths left 2, top 3, right 4 and bottom 5
        // gives inner 32, left (0,3,2,32), top (0,0,100,3), right (96,3,4,32) and bottom
        // (0,35,100,5).
        if (fill)
            painter->fillRect(r.marginsRemoved(w), backgroundColor);
        if (stroke) {
            const int inner = r.height() - w.top() - w.bottom();
            if (w.left() != 0)
                painter->fillRect(QRect(r.left(), r.top() + w.top(), w.left(), inner), borderColor);
            if (w.top() != 0)
                painter->fillRect(QRect(r.left(), r.top(), r.width(), w.top()), borderColor);
            if (w.right() != 0)
                painter->fillRect(
                    QRect(r.left() + r.width() - w.right(), r.top() + w.top(), w.right(), inner),
                    borderColor);
            if (w.bottom() != 0)
                painter->fillRect(
                    QRect(r.left(), r.top() + r.height() - w.bottom(), r.width(), w.bottom()),
                    borderColor);
        }
    }
    painter->restore();
}
