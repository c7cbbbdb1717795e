#pragma once

#include "document/croplogic.h"
#include "vordesktopapp/widgets/vorbutton.h"

// The crop badge of a storyboard tile: shows the clip's crop preset and opens the preset popup.
class CropPopupButton : public VorButton
{
    Q_OBJECT

public:
    explicit CropPopupButton(QWidget *parent = nullptr);
    ~CropPopupButton() override;

    // Nothing when both equal the stored ones; orientation 1 is horizontal, 2 vertical.
    void setPreset(CropLogic::CropPreset preset, int orientation);
    CropLogic::CropPreset preset() const;
    int orientation() const;
    void updateToolTip();

signals:
    void presetClicked(CropLogic::CropPreset clickedPreset);
    void applyToAllClicked(CropLogic::CropPreset currPreset);

private:
    CropLogic::CropPreset m_preset = CropLogic::CropPreset::Custom;
    int m_orientation = Qt::Horizontal;
};
