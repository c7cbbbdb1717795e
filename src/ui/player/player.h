#pragma once

#include "core/time.h"
#include "ui/widgets/pagewithtoolbar.h"
#include "uienums.h"

#include <QSharedPointer>
#include <QSize>
#include <QVariant>
#include <memory>

class DocClip;
class QKeyEvent;
class mediaprocessor;

// The preview page of the main window: it plays the current project and tells the rest of the
// window where it stands.
class Player : public PageWithToolbar
{
    Q_OBJECT

public:
    enum State { Playing = 0, Paused = 1, Scrubbing = 2 };
    Q_ENUM(State)

    explicit Player(QWidget *parent = nullptr);
    ~Player() override;

    State state() const;
    // Does nothing when the state is unchanged.
    void setState(State state);
    void togglePlayPause();

    Time currentTime() const;

    // The preview's frame engine; the export dialog freezes it while an export runs. Null until
    // the preview pipeline exists.
    mediaprocessor *mediaProcessor() const;
    QSize previewSize() const;

    bool isFullscreen() const;
    void toggleFullscreen();

    void onMainWindowPageChanged(UiEnums::Page page);
    UiEnums::Page mainWindowPage() const;
    void setSelectedDocClip(QSharedPointer<const DocClip> clip);
    QSharedPointer<const DocClip> selectedDocClip() const;

    // Return or Enter with exactly Ctrl or exactly Alt, or the platform's full-screen sequence.
    static bool isFullscreenKey(QKeyEvent *event);
    // Space without modifiers.
    static bool isPlayPauseKey(QKeyEvent *event);

signals:
    void stateChanged(Player::State state);
    void sliderPosChanged(const Time &position);
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &newValue);
    void fullscreenToggled(bool isFullscreen);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
