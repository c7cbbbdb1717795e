/*
 * Paints a colour swatch button. The base button fills the background with the colour, and
 * paintEvent then draws over it: a crossed box for an invalid colour or a checkerboard for
 * transparent. A pressed swatch gets a dark overlay with a two-tone border, and a hovered one gets
 * the border alone. setColor keeps the background, the enabled state and the tooltip in step with
 * the colour before it emits colorChanged.
 */
#include "ui/properties/editors/colorbutton.h"

#include "ui/properties/editors/propertystyle.h"
#include "vordesktopapp/painting/vorstatecolors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QtMath>

namespace {

const QColor kGridColor(0xDB, 0xDB, 0xDB);
constexpr int kCheckerSquare = 5;

} // namespace

ColorButton::ColorButton(const QColor &color, const QSize &size, QWidget *parent)
    : VorButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The starting colour is invalid, so a valid one below enables the button.
    setEnabled(false);
    setColor(color);
    if (size.isValid())
        setFixedSize(size);
}

ColorButton::~ColorButton() = default;

QColor ColorButton::color() const
{
    return m_color;
}

void ColorButton::setColor(const QColor &color)
{
    // A new button given an invalid colour returns here, because m_color starts out invalid too.
    if (color == m_color)
        return;
    m_color = color;
    // Every state but the disabled ones shows the colour itself; those take it translucent.
    setBackgroundColor(VorStateColors(color));
    setEnabled(color.isValid());
    retranslate();
    update();
    emit colorChanged(color);
}

void ColorButton::retranslate()
{
    if (!m_color.isValid()) {
        setToolTip(QString());
        return;
    }
    setToolTip(PropertyStyle::tr("Text color: %1").arg(m_color.name()));
}

void ColorButton::paintEvent(QPaintEvent *event)
{
    VorButton::paintEvent(event);

    QPainter painter(this);
    const QRect r = contentsRect();
    // While hovered, the swatch is drawn at full opacity; otherwise it uses disableOpacity().
    const bool hovered = qAbs(hoverOpacity()) > 1e-12;
    if (!hovered)
        painter.setOpacity(disableOpacity());

    if (!m_color.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kGridColor, 1));
        VorPainting::drawInnerRect(&painter, r);
        VorPainting::drawLine(&painter, r.topLeft(), r.bottomRight());
        VorPainting::drawLine(&painter, r.topRight(), r.bottomLeft());
    } else if (m_color == QColor(Qt::transparent)) {
        painter.fillRect(r, Qt::white);
        painter.save();
        // The translation together with the clip trimmed by two pixels keeps the squares one pixel
        // inside the border drawn below.
        painter.translate(1, 1);
        painter.setClipRect(r.adjusted(0, 0, -2, -2));
        // The loops include the last partial square, and the clip cuts it off. A 20 x 14 rect
        // gives rows 2 and columns 4: row 0 fills columns 0, 2 and 4, and row 1 fills columns 1
        // and 3.
        const int rows = r.height() / kCheckerSquare;
        const int columns = r.width() / kCheckerSquare;
        for (int i = 0; i <= rows; ++i) {
            // Starting at i % 2 shifts odd rows by one square, which makes the checker pattern.
            for (int c = i % 2; c <= columns; c += 2) {
                painter.fillRect(
                    QRect(kCheckerSquare * c, kCheckerSquare * i, kCheckerSquare, kCheckerSquare),
                    kGridColor);
            }
        }
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kGridColor, 1));
        VorPainting::drawInnerRect(&painter, r);
    }

    if (isDown()) {
        // The 30% black is drawn at its own opacity, and the border goes back to the opacity used
        // before it.
        const double previous = painter.opacity();
        painter.setOpacity(0.3);
        painter.fillRect(r, Qt::black);
        painter.setOpacity(previous);
        drawBorder(&painter, r);
    } else if (hovered) {
        // The border fades in and out with the hover opacity.
        painter.setOpacity(hoverOpacity());
        drawBorder(&painter, r);
    }
}

void ColorButton::drawBorder(QPainter *painter, const QRect &rect) const
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0x64, 0x64, 0x64), 1));
    VorPainting::drawInnerRect(painter, rect);
    // The dark outer line has a lighter line one pixel inside it.
    painter->setPen(QPen(QColor(0xB4, 0xB4, 0xB4), 1));
    VorPainting::drawInnerRect(painter, rect.adjusted(1, 1, -1, -1));
}
