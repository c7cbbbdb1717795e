/*
 * Paints a spin box: the frame through the base class, then each arrow in the colour of its own
 * state, at the rectangle Qt's style gives a framed box. The static helpers compute those
 * rectangles and move the line edit to match, so the box's own frame stays off while its layout is
 * the framed one.
 */
#include "vordesktopapp/painting/vorspinboxpainter.h"

#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorstyle.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

VorSpinBoxPainter::VorSpinBoxPainter(QAbstractSpinBox *box) : VorFramePainter(box)
{
    m_upArrow = VorStyle::instance()->arrow(2);
    m_downArrow = VorStyle::instance()->arrow(3);
    // The box's own frame is turned off; draw() paints the frame through paint().
    if (box)
        box->setFrame(false);
}

void VorSpinBoxPainter::setUpArrow(const VorArrowParams &arrow)
{
    // When sameGeometry reports a match, the new params are neither stored nor notified.
    if (m_upArrow.sameGeometry(arrow))
        return;
    m_upArrow = arrow;
    notifyLayoutChanged();
}

void VorSpinBoxPainter::setDownArrow(const VorArrowParams &arrow)
{
    if (m_downArrow.sameGeometry(arrow))
        return;
    m_downArrow = arrow;
    notifyLayoutChanged();
}

void VorSpinBoxPainter::setArrowColor(const VorStateColors &colors)
{
    if (m_arrowColor == colors)
        return;
    m_arrowColor = colors;
    notifyLayoutChanged();
}

QRect VorSpinBoxPainter::subControlRect(const QAbstractSpinBox *box, QStyleOptionSpinBox option,
                                        QStyle::SubControl sub)
{
    if (!box)
        return QRect();
    // option is taken by value, so forcing the frame does not touch the caller's copy.
    option.frame = true;
    return box->style()->subControlRect(QStyle::CC_SpinBox, &option, sub, box);
}

void VorSpinBoxPainter::placeEditField(QAbstractSpinBox *box, const QStyleOptionSpinBox &option)
{
    QLineEdit *edit =
        box ? box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!edit)
        return;
    QStyleOptionSpinBox copy = option;
    copy.subControls = QStyle::SC_SpinBoxEditField;
    // The buttons are listed only when they are shown, so with NoButtons the style lays out the
    // edit field without them.
    if (box->buttonSymbols() != QAbstractSpinBox::NoButtons)
        copy.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    edit->setGeometry(subControlRect(box, copy, QStyle::SC_SpinBoxEditField));
}

void VorSpinBoxPainter::draw(QPainter *painter, QStyleOptionSpinBox *option)
{
    QWidget *box = widget();
    if (!box || !option) {
        qCWarning(lcUi) << "VorSpinBoxPainter paint failed, base:" << box << ", opt:" << option;
        return;
    }
    using namespace VorPainting;
    const WidgetState frameState = widgetStateFromOption(*option);
    // The frame goes first so the arrows are painted over it.
    paint(painter, frameState);
    const auto drawOne = [&](QStyle::SubControl sub, QAbstractSpinBox::StepEnabledFlag step,
                             const VorArrowParams &arrow) {
        if (!(option->subControls & sub))
            return;
        WidgetState state = Normal;
        // Disabled wins over pressed, and pressed over hover. Example: at the maximum value
        // StepUpEnabled is clear, so the up arrow is disabled while the down arrow can still
        // hover.
        if (!(option->stepEnabled & step) || frameState == Disabled)
            state = Disabled;
        else if (option->activeSubControls == sub && (option->state & QStyle::State_Sunken))
            state = Pressed;
        else if (option->activeSubControls == sub && (option->state & QStyle::State_MouseOver))
            state = Hover;
        // If the widget is not a spin box, the cast gives null and the rect is empty.
        const QRect rect = subControlRect(qobject_cast<QAbstractSpinBox *>(box), *option, sub);
        drawArrow(painter, rect, colorForState(m_arrowColor, state), arrow);
    };
    drawOne(QStyle::SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, m_upArrow);
    drawOne(QStyle::SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, m_downArrow);
}
