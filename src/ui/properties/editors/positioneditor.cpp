/*
 * Lays out one checkable box for each caption position in a 3 x 3 grid, held in a map keyed by
 * position. A box turned on reaches onToggled, which stores its key in m_position, unchecks the
 * rest and emits positionChanged.
 */
#include "ui/properties/editors/positioneditor.h"

#include "ui/properties/editors/propertystyle.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QGridLayout>

namespace {

constexpr int kPositionRows = 3;
constexpr int kFirstPosition = ClipProperties::LeftTop;
constexpr int kLastPosition = ClipProperties::RightBottom;

} // namespace

PositionEditor::PositionEditor(QWidget *parent) : QWidget(parent)
{
    VorStyle *style = VorStyle::instance();
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(11);
    layout->setHorizontalSpacing(18);
    for (int p = kFirstPosition; p <= kLastPosition; ++p) {
        VorButton *box = style->createButton(PropertyStyle::CheckBoxType, nullptr, this);
        // A checked box stays checked when clicked: one position is always chosen.
        box->setAutoExclusive(true);
        // Positions fill rows of three: position 4 goes to row 1, column 0, and position 9 to row
        // 2, column 2.
        layout->addWidget(box, (p - 1) / kPositionRows, (p - 1) % kPositionRows);
        connect(box, &VorButton::toggled, this,
                [this, box](bool checked) { onToggled(box, checked); });
        m_boxes.insert(p, box);
    }
    // The starting Center position is shown without a signal.
    m_boxes.value(m_position)->setCheckedNoSignal(true);
}

PositionEditor::~PositionEditor() = default;

ClipProperties::PositionEnum PositionEditor::position() const
{
    return ClipProperties::PositionEnum(m_position);
}

void PositionEditor::setPosition(ClipProperties::PositionEnum position)
{
    if (VorButton *box = m_boxes.value(position))
        box->setChecked(true);
}

void PositionEditor::onToggled(VorButton *box, bool checked)
{
    if (!checked)
        return;
    // The key is looked up from the box; an unknown box would give 0.
    m_position = m_boxes.key(box, 0);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setCheckedNoSignal(it.key() == m_position);
    emit positionChanged(ClipProperties::PositionEnum(m_position));
}
