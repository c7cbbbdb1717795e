#pragma once

#include "document/croplogic.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QMap>
#include <QMargins>
#include <QPointer>

class CropPopupButton;
class VorDelimiter;

// The shared popup of the crop badges: the four crop presets and, for a preset other than the
// custom crop, the same preset for every clip. The choice goes to the badge's owner.
class CropPopup : public VorPopupMenu
{
    Q_OBJECT

public:
    // Made on first use with the main window as parent.
    static CropPopup *instance();

    // Orientation 1 (horizontal) shows the bars left and right, any other above and below.
    void setOrientation(int orientation);
    int orientation() const;
    void showFor(CropPopupButton *button);
    CropPopupButton *button() const;
    VorButton *item(CropLogic::CropPreset preset) const;
    VorButton *applyToAllItem() const;

    // The preset's name and its icon for the orientation; empty for Invalid.
    static QString presetName(CropLogic::CropPreset preset);
    static QString presetIcon(CropLogic::CropPreset preset, int orientation);

private:
    CropPopup();
    ~CropPopup() override;

    void onItemToggled(CropLogic::CropPreset preset, bool checked);
    void onApplyToAll();

    VorButton *m_items[4] = {};
    VorDelimiter *m_delimiter = nullptr;
    VorButton *m_applyToAll = nullptr;
    QMap<int, VorButton *> m_itemByPreset;
    QPointer<CropPopupButton> m_button;
    int m_orientation = Qt::Horizontal;
    QMargins m_margins;
};
