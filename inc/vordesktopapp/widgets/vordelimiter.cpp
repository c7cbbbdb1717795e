/*
 * Draws one separator line inside a strip of fixed thickness. The line runs the strip's full
 * length, m_offset pixels in from its edge, in the stored colour and pen width. The orientation
 * sets the size policy, so the strip stretches lengthwise and keeps the given thickness across.
 */
#include "vordesktopapp/widgets/vordelimiter.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>

// An invalid colour falls back to style colour 1. Orientation 1 is Qt::Horizontal and 2 is
// Qt::Vertical. m_orientation starts at 0, so the setOrientation call here is never skipped by its
// equality check.
VorDelimiter::VorDelimiter(const QColor &color, int thickness, int penWidth, int offset,
                           int orientation, QWidget *parent)
    : QWidget(parent), m_color(color.isValid() ? color : VorStyle::instance()->color(1)),
      m_thickness(thickness), m_penWidth(penWidth), m_offset(offset)
{
    setAutoFillBackground(false);
    setOrientation(Qt::Orientation(orientation));
    setObjectName(QStringLiteral("Delimiter"));
}

void VorDelimiter::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void VorDelimiter::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    updateGeometry();
    update();
}

QSize VorDelimiter::sizeHint() const
{
    // The length is 0 in the hint; the Expanding policy supplies the real length.
    return m_orientation == Qt::Horizontal ? QSize(0, m_thickness) : QSize(m_thickness, 0);
}

void VorDelimiter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(m_color, m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (m_orientation == Qt::Horizontal)
        VorPainting::drawAlignedLine(&painter, 0, m_offset, width(), m_offset);
    else
        VorPainting::drawAlignedLine(&painter, m_offset, 0, m_offset, height());
}
