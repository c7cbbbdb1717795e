#pragma once

#include "core/time.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QPointer>

class DurationPopupButton;
class VorDoubleSpinBox;

// The shared popup that sets the length of a photo or colour clip: five quick lengths, a box
// in seconds, and the same length for every clip. A clip's new length leaves when the popup
// hides.
class DurationPopup : public VorPopupMenu
{
    Q_OBJECT

public:
    // Made on first use with the main window as parent.
    static DurationPopup *instance();

    void showFor(DurationPopupButton *button);
    DurationPopupButton *button() const;

    void translateUi() override;

private:
    DurationPopup();
    ~DurationPopup() override;

    void onQuickItemToggled(int index, bool checked);
    void onSpinValueChanged(double seconds);
    void onEscape();
    void onApplyToAll();
    void onHided();

    QPointer<DurationPopupButton> m_button;
    int m_gap = 0;
    Time m_initial;
    Time m_pending;
    VorButton *m_quickItems[5] = {};
    VorDoubleSpinBox *m_spinBox = nullptr;
    VorButton *m_applyToAll = nullptr;
};
