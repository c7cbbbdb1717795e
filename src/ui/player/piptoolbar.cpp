/*
 * Builds a fixed-size row of exclusive buttons, one for each picture-in-picture shape, and paints
 * its own rounded frame behind them. Each button's data is its shape's enum value, so the group's
 * checked data maps straight back to a shape. applyStyle sets the colours that paintEvent draws
 * with.
 */
#include "ui/player/piptoolbar.h"

#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

constexpr int kPipShapeButtonType = 1030;

struct PipShapeButton
{
    Enums::PiPShapeType shape;
    const char *icon;
    const char *objectName;
};

// Table order is the button order, left to right; each entry pairs a shape with its icon and the
// object name its button gets.
const PipShapeButton kPipShapeButtons[] = {
    {Enums::PiPShapeType::Rect, ":/svg/pip-shape-rect.svg", "PipShapeRect"},
    {Enums::PiPShapeType::RoundRect, ":/svg/pip-shape-rrect.svg", "PipShapeRoundRect"},
    {Enums::PiPShapeType::Circle, ":/svg/pip-shape-circle.svg", "PipShapeCircle"},
    {Enums::PiPShapeType::SourceAspect, ":/svg/pip-shape-source.svg", "PipShapeSource"},
};

} // namespace

PipToolbar::PipToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PipToolbar"));
    m_group = new VorExclusiveButtonGroup(kPipShapeButtonType, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    for (const PipShapeButton &entry : kPipShapeButtons) {
        // The shape's enum value becomes the button's data, which checkedShape reads back and
        // setCheckedShapeSilently matches.
        VorButton *button =
            m_group->createButton(int(entry.shape), QString::fromLatin1(entry.icon));
        button->setObjectName(QString::fromLatin1(entry.objectName));
        layout->addWidget(button);
    }
    // The toolbar takes exactly the layout's size hint and never stretches.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

PipToolbar::~PipToolbar() = default;

VorExclusiveButtonGroup *PipToolbar::group() const
{
    return m_group;
}

Enums::PiPShapeType PipToolbar::checkedShape() const
{
    const QVariant data = m_group->checkedData();
    return data.isValid() ? Enums::PiPShapeType(data.toInt()) : Enums::PiPShapeType::SourceAspect;
}

void PipToolbar::setCheckedShapeSilently(Enums::PiPShapeType shape)
{
    m_group->setCheckedDataSilently(int(shape));
}

void PipToolbar::applyStyle()
{
    // The colours take effect at the next paint, which update schedules.
    m_background = QColor(41, 41, 41);
    m_border = QColor(72, 72, 72);
    update();
}

void PipToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the path it strokes, so the frame is inset by half the border width to
    // keep the whole stroke inside the widget, e.g. 0.5 px for the 1 px border.
    const qreal half = m_borderWidth / 2.0;
    const QRectF frame = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setPen(QPen(m_border, m_borderWidth));
    painter.setBrush(m_background);
    painter.drawRoundedRect(frame, m_radius, m_radius);
}
