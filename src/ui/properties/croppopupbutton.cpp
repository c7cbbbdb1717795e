#include "ui/properties/croppopupbutton.h"

#include "vordesktopapp/vorstyle.h"

#include <QCoreApplication>

namespace {

const char *const popupContext = "MainWindow_SimpleTimeline_CropPopup";

QString presetName(CropLogic::CropPreset preset)
{
    switch (preset) {
    case CropLogic::CropPreset::BlackBars:
        return QCoreApplication::translate(popupContext, "Black bars");
    case CropLogic::CropPreset::BlurredBars:
        return QCoreApplication::translate(popupContext, "Blurred bars");
    case CropLogic::CropPreset::RemoveBlackBars:
        return QCoreApplication::translate(popupContext, "Remove black bars");
    case CropLogic::CropPreset::Custom:
        return QCoreApplication::translate(popupContext, "Custom crop");
    case CropLogic::CropPreset::Invalid:
        break;
    }
    return QString();
}

const char *presetIcon(CropLogic::CropPreset preset, int orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    switch (preset) {
    case CropLogic::CropPreset::BlackBars:
        return horizontal ? ":/svg/crop-preset-blackbars-horz.svg"
                          : ":/svg/crop-preset-blackbars-vert.svg";
    case CropLogic::CropPreset::BlurredBars:
        return horizontal ? ":/svg/crop-preset-blurredbars-horz.svg"
                          : ":/svg/crop-preset-blurredbars-vert.svg";
    case CropLogic::CropPreset::RemoveBlackBars:
        return ":/svg/crop-preset-removebars.svg";
    case CropLogic::CropPreset::Custom:
        return ":/svg/crop-preset-custom.svg";
    case CropLogic::CropPreset::Invalid:
        break;
    }
    return nullptr;
}

} // namespace

CropPopupButton::CropPopupButton(QWidget *parent) : VorButton(parent)
{
    VorStyle::instance()->setupButton(this, 1037, presetIcon(m_preset, m_orientation));
}

CropPopupButton::~CropPopupButton() = default;

void CropPopupButton::setPreset(CropLogic::CropPreset preset, int orientation)
{
    if (preset == m_preset && orientation == m_orientation)
        return;
    m_preset = preset;
    m_orientation = orientation;
    if (const char *icon = presetIcon(preset, orientation))
        setIcon(icon);
    else
        setIcon(VorIcon());
    updateToolTip();
}

CropLogic::CropPreset CropPopupButton::preset() const
{
    return m_preset;
}

int CropPopupButton::orientation() const
{
    return m_orientation;
}

void CropPopupButton::updateToolTip()
{
    setToolTip(
        QCoreApplication::translate(popupContext, "Current size: %1").arg(presetName(m_preset)));
}
