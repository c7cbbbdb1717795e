/*
 * A badge button that shows a crop preset's icon and names the preset in its tooltip. A click sets
 * the shared CropPopup to the badge's orientation and shows it for this badge. The popup then
 * reports the user's choice through this badge's signals.
 */
#include "ui/properties/croppopupbutton.h"

#include "ui/properties/croppopup.h"
#include "vordesktopapp/vorstyle.h"

#include <QCoreApplication>

namespace {
constexpr int kCropButtonType = 1037;
} // namespace

CropPopupButton::CropPopupButton(QWidget *parent) : VorButton(parent)
{
    VorStyle::instance()->setupButton(
        this, kCropButtonType, CropPopup::presetIcon(m_preset, m_orientation).toUtf8().constData());
    connect(this, &VorButton::clicked, this, [this] {
        CropPopup *popup = CropPopup::instance();
        // Set before showFor, so the popup's icons match this badge.
        popup->setOrientation(m_orientation);
        popup->showFor(this);
    });
}

CropPopupButton::~CropPopupButton() = default;

void CropPopupButton::setPreset(CropLogic::CropPreset preset, int orientation)
{
    if (preset == m_preset && orientation == m_orientation)
        return;
    m_preset = preset;
    m_orientation = orientation;
    const QString icon = CropPopup::presetIcon(preset, orientation);
    // An empty path, as for Invalid, clears the icon.
    if (icon.isEmpty())
        setIcon(VorIcon());
    else
        setIcon(icon);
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
    // Reads, for example, Current size: Blurred bars.
    setToolTip(
        QCoreApplication::translate("MainWindow_SimpleTimeline_CropPopup", "Current size: %1")
            .arg(CropPopup::presetName(m_preset)));
}
