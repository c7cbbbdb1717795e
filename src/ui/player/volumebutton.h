#pragma once

#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <memory>

class VorSlider;
class volumemanager;

// The player's volume control: hovering opens a popup with a level slider (0 to 100) and a mute
// button, bound to the program's audio session volume.
class VolumeButton : public VorPopupMenuButton
{
    Q_OBJECT

public:
    explicit VolumeButton(QWidget *parent = nullptr);
    ~VolumeButton() override;

    void setVolumeManager(volumemanager *manager);
    // Adds step to the level unless muted.
    void changeVolume(int step);
    bool isMuted() const;
    VorSlider *volumeSlider() const;
    VorButton *muteButton() const;

    void retranslate();
    void applyStyle();

private:
    class Private;
    std::unique_ptr<Private> d;
};
