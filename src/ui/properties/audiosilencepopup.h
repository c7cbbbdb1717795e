#pragma once

#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QPointer>

class AudioSilencePopupButton;
class QLabel;
class VorSpinBox;

// The shared popup that edits the silence in front of an audio clip in minutes, seconds and
// milliseconds. Every change leaves at once as a request of its button, so that the storyboard
// follows while the user types; hiding ends the edit.
class AudioSilencePopup : public VorPopupMenu
{
    Q_OBJECT

public:
    // Made on first use with the main window as parent.
    static AudioSilencePopup *instance();

    void showFor(AudioSilencePopupButton *button);
    AudioSilencePopupButton *button() const;

    void translateUi() override;

private:
    AudioSilencePopup();
    ~AudioSilencePopup() override;

    void onValueChanged();
    void onHided();

    QPointer<AudioSilencePopupButton> m_button;
    int m_gap = 0;
    QLabel *m_labels[3] = {};
    VorSpinBox *m_minutes = nullptr;
    VorSpinBox *m_seconds = nullptr;
    VorSpinBox *m_milliseconds = nullptr;
    bool m_changed = false;
};
