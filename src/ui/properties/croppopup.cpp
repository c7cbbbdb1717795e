/*
 * Builds one shared popup menu with an item for each crop preset, a delimiter and an apply-to-all
 * item. showFor binds it to a badge button, checks that badge's preset and hides apply-to-all for
 * the custom crop. Choosing an item, or apply-to-all, hides the popup and emits the choice through
 * the badge's presetClicked or applyToAllClicked signal. A non-custom choice is also stored as the
 * default preset. setOrientation swaps the item icons to match the badge.
 */
#include "ui/properties/croppopup.h"

#include "shared/settingsprovider.h"
#include "ui/properties/croppopupbutton.h"
#include "ui/properties/propertypopups.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"

#include <QCoreApplication>

namespace {

const char *const kCropContext = "MainWindow_SimpleTimeline_CropPopup";
constexpr int kCropItemType = 8;

// A preset the user can make the default for new clips.
void storeDefaultCropPreset(CropLogic::CropPreset preset)
{
    // Custom and Invalid are never stored, and without a settings provider nothing is.
    if (preset == CropLogic::CropPreset::Custom || preset == CropLogic::CropPreset::Invalid)
        return;
    if (SettingsProvider *settings = SettingsProvider::instance())
        settings->set_defCropPreset(preset);
}

} // namespace

CropPopup *CropPopup::instance()
{
    // Guarded, so after the popup is destroyed the next call builds a new one.
    static QPointer<CropPopup> popup;
    if (!popup)
        popup = new CropPopup;
    return popup;
}

QString CropPopup::presetName(CropLogic::CropPreset preset)
{
    switch (preset) {
    case CropLogic::CropPreset::BlackBars:
        return QCoreApplication::translate(kCropContext, "Black bars");
    case CropLogic::CropPreset::BlurredBars:
        return QCoreApplication::translate(kCropContext, "Blurred bars");
    case CropLogic::CropPreset::RemoveBlackBars:
        return QCoreApplication::translate(kCropContext, "Remove black bars");
    case CropLogic::CropPreset::Custom:
        return QCoreApplication::translate(kCropContext, "Custom crop");
    case CropLogic::CropPreset::Invalid:
        break;
    }
    return QString();
}

QString CropPopup::presetIcon(CropLogic::CropPreset preset, int orientation)
{
    // Only the two bar presets have icons for each orientation; any orientation other than
    // Qt::Horizontal gets the vertical ones.
    const bool horizontal = orientation == Qt::Horizontal;
    switch (preset) {
    case CropLogic::CropPreset::BlackBars:
        return horizontal ? QStringLiteral(":/svg/crop-preset-blackbars-horz.svg")
                          : QStringLiteral(":/svg/crop-preset-blackbars-vert.svg");
    case CropLogic::CropPreset::BlurredBars:
        return horizontal ? QStringLiteral(":/svg/crop-preset-blurredbars-horz.svg")
                          : QStringLiteral(":/svg/crop-preset-blurredbars-vert.svg");
    case CropLogic::CropPreset::RemoveBlackBars:
        return QStringLiteral(":/svg/crop-preset-removebars.svg");
    case CropLogic::CropPreset::Custom:
        return QStringLiteral(":/svg/crop-preset-custom.svg");
    case CropLogic::CropPreset::Invalid:
        break;
    }
    return QString();
}

CropPopup::CropPopup() : VorPopupMenu(Qt::Vertical, PropertyPopups::popupParent())
{
    setObjectName(QStringLiteral("CropPopup"));
    const VorStyle *style = VorStyle::instance();
    m_margins = style->margins(1001);
    // Presets come from the integers 0 to 3, so the first four enumerators get items. Both m_items
    // and m_itemByPreset are indexed by the enum's integer value.
    for (int i = 0; i < 4; ++i) {
        const auto preset = CropLogic::CropPreset(i);
        VorButton *item = addItem(presetIcon(preset, m_orientation), QString(), kCropItemType);
        // The badge pictures are drawn light for the tiles; here they take the menu's text colour.
        item->setIconColorized(true);
        item->setCheckable(true);
        // A checked preset stays checked; the custom crop is opened again by a second click.
        item->setAutoExclusive(preset != CropLogic::CropPreset::Custom);
        connect(item, &VorButton::toggled, this,
                [this, preset](bool checked) { onItemToggled(preset, checked); });
        m_items[i] = item;
        m_itemByPreset.insert(i, item);
    }
    m_delimiter = addDelimiter(style->color(12), 5, 2);
    m_applyToAll =
        addItem(QStringLiteral(":/svg/crop-preset-applytoall.svg"), QString(), kCropItemType);
    m_applyToAll->setObjectName(QStringLiteral("ApplyCropToAll"));
    m_applyToAll->setIconColorized(true);
    connect(m_applyToAll, &VorButton::clicked, this, &CropPopup::onApplyToAll);
}

CropPopup::~CropPopup() = default;

// Only icons change, and the remove-bars and custom items use one icon for both orientations.
void CropPopup::setOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    for (auto it = m_itemByPreset.constBegin(); it != m_itemByPreset.constEnd(); ++it)
        it.value()->setIcon(presetIcon(CropLogic::CropPreset(it.key()), orientation));
}

int CropPopup::orientation() const
{
    return m_orientation;
}

CropPopupButton *CropPopup::button() const
{
    return m_button.data();
}

VorButton *CropPopup::item(CropLogic::CropPreset preset) const
{
    return m_itemByPreset.value(int(preset));
}

VorButton *CropPopup::applyToAllItem() const
{
    return m_applyToAll;
}

// Without a button nothing is shown, and the previous badge stays bound.
void CropPopup::showFor(CropPopupButton *button)
{
    if (!button)
        return;
    m_button = button;
    const CropLogic::CropPreset preset = button->preset();
    for (auto it = m_itemByPreset.constBegin(); it != m_itemByPreset.constEnd(); ++it)
        it.value()->setCheckedNoSignal(it.key() == int(preset));
    const bool custom = preset == CropLogic::CropPreset::Custom;
    m_delimiter->setVisible(!custom);
    m_applyToAll->setVisible(!custom);
    if (!custom)
        m_applyToAll->setText(QCoreApplication::translate(kCropContext, "Apply \"%1\" to all")
                                  .arg(presetName(preset)));
    PropertyPopups::placeNear(this, button, Qt::BottomEdge, Qt::AlignLeft, m_margins.top());
}

void CropPopup::onItemToggled(CropLogic::CropPreset preset, bool checked)
{
    // Unchecking a preset is ignored; this happens to the old preset when an exclusive sibling is
    // checked. The non-exclusive custom item acts on both states, so a second click opens the
    // custom crop again.
    if (!checked && preset != CropLogic::CropPreset::Custom)
        return;
    // The popup hides first; if the badge was deleted while it was open, the call ends there.
    hide();
    if (!m_button)
        return;
    emit m_button->presetClicked(preset);
    storeDefaultCropPreset(preset);
}

void CropPopup::onApplyToAll()
{
    hide();
    if (!m_button)
        return;
    // Applies the badge's own preset, which showFor also checked in the list.
    const CropLogic::CropPreset preset = m_button->preset();
    emit m_button->applyToAllClicked(preset);
    storeDefaultCropPreset(preset);
}
