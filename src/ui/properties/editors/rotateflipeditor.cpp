/*
 * Edits quarter turns and flips of a picture. The turn buttons act on click and the flip buttons
 * on toggle, and both go through onButton. onButton changes m_value, keeps the angle within 0 to
 * 359 and emits valueChanged. setValue sets the flip buttons silently, stores a value that differs
 * and reports it.
 */
#include "ui/properties/editors/rotateflipeditor.h"

#include "ui/properties/editors/propertyicons.h"
#include "ui/properties/editors/propertystyle.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QSpacerItem>

namespace {

constexpr int kIconButtonType = 1026;
constexpr int kCheckableIconButtonType = 1024;
constexpr int kFullTurn = 360;
constexpr int kQuarterTurn = 90;

} // namespace

RotateFlipEditor::RotateFlipEditor(QWidget *parent) : QWidget(parent)
{
    // The icon resources must be registered before the buttons below load their icons.
    PropertyIcons::ensureLoaded();
    VorStyle *style = VorStyle::instance();
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(6);
    m_rotateLabel = style->createLabel(PropertyStyle::LabelType, this);
    m_flipLabel = style->createLabel(PropertyStyle::LabelType, this);
    m_rotateRight = style->createButton(kIconButtonType, ":/svg/rotate-right.svg", this);
    m_rotateLeft = style->createButton(kIconButtonType, ":/svg/rotate-left.svg", this);
    m_flipH = style->createButton(kCheckableIconButtonType, ":/svg/flip-horizontally.svg", this);
    m_flipV = style->createButton(kCheckableIconButtonType, ":/svg/flip-vertically.svg", this);
    // Each label spans the two buttons under it. The fixed spacer in column 2 separates the pairs,
    // and the expanding spacer in column 5 keeps them to the left.
    layout->addWidget(m_rotateLabel, 0, 0, 1, 2);
    layout->addWidget(m_flipLabel, 0, 3, 1, 2);
    layout->addWidget(m_rotateRight, 1, 0);
    layout->addWidget(m_rotateLeft, 1, 1);
    layout->addItem(new QSpacerItem(21, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    layout->addWidget(m_flipH, 1, 3);
    layout->addWidget(m_flipV, 1, 4);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 5);

    for (VorButton *button : {m_rotateRight, m_rotateLeft})
        connect(button, &VorButton::clicked, this, [this, button]() { onButton(button); });
    for (VorButton *button : {m_flipH, m_flipV})
        connect(button, &VorButton::toggled, this, [this, button]() { onButton(button); });
}

RotateFlipEditor::~RotateFlipEditor() = default;

ClipProperties::RotateFlipStruct RotateFlipEditor::value() const
{
    return m_value;
}

void RotateFlipEditor::setValue(const ClipProperties::RotateFlipStruct &value)
{
    m_flipH->setCheckedNoSignal(value.hFlip);
    m_flipV->setCheckedNoSignal(value.vFlip);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void RotateFlipEditor::retranslate()
{
    m_rotateLabel->setText(PropertyStyle::tr("Rotate"));
    m_flipLabel->setText(PropertyStyle::tr("Flip"));
    m_rotateLeft->setToolTip(PropertyStyle::tr("Rotate left"));
    m_rotateRight->setToolTip(PropertyStyle::tr("Rotate right"));
    m_flipH->setToolTip(PropertyStyle::tr("Flip horizontally"));
    m_flipV->setToolTip(PropertyStyle::tr("Flip vertically"));
}

void RotateFlipEditor::onButton(VorButton *button)
{
    // One flip mirrors the picture, so a turn the user sees is the stored angle's opposite.
    const bool same = m_value.hFlip == m_value.vFlip;
    if (button == m_rotateRight)
        m_value.angle += same ? kQuarterTurn : -kQuarterTurn;
    else if (button == m_rotateLeft)
        m_value.angle += same ? -kQuarterTurn : kQuarterTurn;
    else if (button == m_flipH)
        m_value.hFlip = m_flipH->isChecked();
    else if (button == m_flipV)
        m_value.vFlip = m_flipV->isChecked();
    // The angle is normalised to 0 to 359: 270 + 90 = 360 becomes 0.
    while (m_value.angle < 0)
        m_value.angle += kFullTurn;
    while (m_value.angle >= kFullTurn)
        m_value.angle -= kFullTurn;
    // Every button press emits, even when only a flip changed.
    emit valueChanged();
}
