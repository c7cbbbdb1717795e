#pragma once

#include "core/time.h"
#include "shared/idocumentdependent.h"
#include "ui/widgets/pagewithtoolbar.h"
#include "uienums.h"

#include <QSharedPointer>
#include <QSize>
#include <QVariant>
#include <memory>

class DocClip;
class QKeyEvent;
class RenderContainer;
class TimeSlider;
class VolumeButton;
class mediaprocessor;
class volumemanager;

// The preview page of the main window: it owns the playback pipeline, plays the current project
// and tells the rest of the window where it stands.
class Player : public PageWithToolbar, public IDocumentDependent
{
    Q_OBJECT

public:
    enum State { Playing = 0, Paused = 1, Scrubbing = 2 };
    Q_ENUM(State)

    enum KeepPosStrategy { KeepPos = 0, MoveToStart = 1, KeepIfInside = 2, KeepInSelectedClip = 3 };

    explicit Player(QWidget *parent = nullptr);
    ~Player() override;

    State state() const;
    void setState(State state);
    void togglePlayPause();

    void setCurrentTime(const Time &time);
    // The clock clamped into the range the position slider may reach; 0 without a project.
    Time currentTime() const;
    // Seeks to `from` and, when `to` differs, plays until `to`.
    void playRange(const Time &from, const Time &to);

    // The preview's frame engine; the export dialog freezes it while an export runs.
    mediaprocessor *mediaProcessor() const;
    QSize previewSize() const;
    // 333,333 ticks at Normal preview quality, else 666,666.
    qint64 frameDuration() const;

    bool isFullscreen() const;
    void toggleFullscreen();

    bool isSliderPressed() const;
    bool isSliderTrimFree() const;
    void onSliderPressed(const Time &time);
    void onSliderMoved(const Time &time);
    void onSliderReleased(const Time &time);
    void onSliderValueChanged(const Time &time);
    void updateSlider(KeepPosStrategy strategy, const QString &reason);
    void updatePosSliderValue();

    void onMainWindowPageChanged(UiEnums::Page page);
    UiEnums::Page mainWindowPage() const;
    void setSelectedDocClip(QSharedPointer<const DocClip> clip);
    QSharedPointer<const DocClip> selectedDocClip() const;
    // The clip the player shows alone: the selected clip while a property page is open.
    QSharedPointer<const DocClip> clipToUse() const;
    // The clip the picture-in-picture or sticker page edits over the preview; null when the
    // page hides.
    void setPipClip(QSharedPointer<const DocClip> clip, bool showToolbar);

    // Return or Enter with exactly Ctrl or exactly Alt, or the platform's full-screen sequence.
    static bool isFullscreenKey(QKeyEvent *event);
    // Space without modifiers.
    static bool isPlayPauseKey(QKeyEvent *event);

    // Audio output (the setting "audioRenderDevice": a device id or "default").
    void openAudioDevice(const QString &deviceId);
    void reopenAudioDevice(const QString &deviceId);
    void applyDecoderEngine(UiEnums::DecoderEngine engine);
    // The engine that serves a request with these engine capability flags, one fallback step
    // at most; fellBack tells whether it differs from a known request.
    static UiEnums::DecoderEngine resolveDecoderEngine(UiEnums::DecoderEngine requested,
                                                       quint32 caps, bool newerSystem,
                                                       bool *fellBack);
    void onPreviewQualityChanged(UiEnums::PreviewQuality quality);
    volumemanager *volumeManager() const;

    // The multi-line state dump of maintenance mode for a point of the page; empty elsewhere.
    QString toolTipText(const QPoint &pos) const;

    void retranslate() override;
    void applyStyle() override;

    // IDocumentDependent
    void onDocumentChanged(Document *document) override;
    void onDocGraphicalDurationChanged(const Time &duration) override;
    void onDocAspectRatioChanged(double aspectRatio) override;
    void onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                  const QVariant &value) override;

signals:
    void stateChanged(Player::State state);
    void sliderPosChanged(const Time &position);
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &newValue);
    void fullscreenToggled(bool isFullscreen);

private:
    class Private;
    std::unique_ptr<Private> d;
    friend class Private;
};
