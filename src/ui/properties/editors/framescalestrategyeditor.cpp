/*
 * Stacks a "Scale to fit" and a "Crop" button. Both buttons send their toggles to onToggled, which
 * checks the one turned on, unchecks the other and emits valueChanged. setValue changes the checks
 * without any signal. The texts are set only by retranslate, so it has to be called before the
 * buttons show their labels.
 */
#include "ui/properties/editors/framescalestrategyeditor.h"

#include "ui/properties/editors/propertystyle.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

constexpr int kStrategySpacingMetric = 1009;

} // namespace

FrameScaleStrategyEditor::FrameScaleStrategyEditor(QWidget *parent) : QWidget(parent)
{
    VorStyle *style = VorStyle::instance();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style->metric(kStrategySpacingMetric));
    m_fit = style->createButton(PropertyStyle::RadioButtonType, nullptr, this);
    m_crop = style->createButton(PropertyStyle::RadioButtonType, nullptr, this);
    layout->addWidget(m_fit);
    layout->addWidget(m_crop);
    for (VorButton *button : {m_fit, m_crop}) {
        connect(button, &VorButton::toggled, this,
                [this, button](bool checked) { onToggled(button, checked); });
    }
}

FrameScaleStrategyEditor::~FrameScaleStrategyEditor() = default;

Enums::FrameScaleStrategy FrameScaleStrategyEditor::value() const
{
    return m_fit->isChecked() ? Enums::Fit : Enums::Crop;
}

void FrameScaleStrategyEditor::setValue(Enums::FrameScaleStrategy value)
{
    m_fit->setCheckedNoSignal(value == Enums::Fit);
    m_crop->setCheckedNoSignal(value == Enums::Crop);
}

void FrameScaleStrategyEditor::retranslate()
{
    m_fit->setText(PropertyStyle::tr("Scale to fit"));
    m_crop->setText(PropertyStyle::tr("Crop"));
}

void FrameScaleStrategyEditor::onToggled(VorButton *button, bool checked)
{
    // Only turning a button on changes the choice; unchecks are ignored.
    if (!checked)
        return;
    VorButton *other = button == m_fit ? m_crop : m_fit;
    // Both states are set here without signals, so the pair ends with just the toggled button
    // checked and with a single valueChanged.
    button->setCheckedNoSignal(true);
    other->setCheckedNoSignal(false);
    emit valueChanged();
}
