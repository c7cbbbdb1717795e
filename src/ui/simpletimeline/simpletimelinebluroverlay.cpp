/*
 * Paints a cached picture of the source widget, grabbed with the style's blur radius, and over it
 * an unblurred picture of the selection layer at that layer's offset from the source, all at
 * m_opacity. paintEvent takes both pictures together whenever either is null. invalidate and every
 * resize clear them, so they are taken again on the next paint. The overlay lets mouse events
 * through and takes no focus.
 */
#include "ui/simpletimeline/simpletimelinebluroverlay.h"

#include "ui/widgets/clipwidgetsselectionpainter.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>

namespace {
constexpr int kBlurRadiusMetric = 1043;
} // namespace

SimpleTimelineBlurOverlay::SimpleTimelineBlurOverlay(QWidget *source,
                                                     ClipWidgetsSelectionPainter *selection,
                                                     QWidget *parent)
    : QWidget(parent), m_source(source), m_selection(selection)
{
    setObjectName(QStringLiteral("BlurOverlay"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_radius = VorStyle::instance()->metric(kBlurRadiusMetric);
}

void SimpleTimelineBlurOverlay::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void SimpleTimelineBlurOverlay::invalidate()
{
    m_background = QPixmap();
    m_selectionPixmap = QPixmap();
    update();
}

void SimpleTimelineBlurOverlay::paintEvent(QPaintEvent *)
{
    // A paint that arrives while the pictures are being taken draws nothing.
    if (m_grabbing)
        return;
    if ((m_background.isNull() || m_selectionPixmap.isNull()) && m_source && m_selection) {
        m_grabbing = true;
        const QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren;
        // The selection layer is hidden while the source is grabbed, which leaves it out of the
        // blurred picture; it is then shown again and grabbed on its own, with no blur.
        m_selection->hide();
        m_background = VorPainting::grabWidget(m_source, m_radius, flags);
        m_selection->show();
        m_selectionPixmap = VorPainting::grabWidget(m_selection, 0, flags);
        m_grabbing = false;
        // Measured in global coordinates, so the selection layer and the source need not share a
        // parent.
        m_offset = m_selection->mapToGlobal(QPoint()) - m_source->mapToGlobal(QPoint());
    }
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_background);
    painter.drawPixmap(m_offset, m_selectionPixmap);
}

void SimpleTimelineBlurOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pictures still have the old size, so they are dropped and taken again on the next paint.
    invalidate();
}
