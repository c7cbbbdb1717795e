#pragma once

#include <QString>
#include <QWidget>

class VorButton;

// A track's header in the column left of the multi-track view: the drag grip, the track's
// icon, the mute button "M" and, for video tracks, the mute button of their audio. A press
// selects the track; a press on the grip followed by 5 pixels of movement drags the track.
class ProTimelineTrackHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int GripWidth = 14;
    static constexpr int DragDistance = 5;

    ProTimelineTrackHeader(int trackType, const QString &trackUuid, QWidget *parent = nullptr);
    ~ProTimelineTrackHeader() override;

    int trackType() const { return m_trackType; }
    QString trackUuid() const { return m_trackUuid; }
    bool isSelected() const { return m_selected; }
    QString iconPath() const { return m_iconPath; }
    QString subtrackIconPath() const { return m_subtrackIconPath; }
    VorButton *muteButton() const { return m_muteButton; }
    VorButton *subtrackMuteButton() const { return m_subtrackMuteButton; }

    void setSelected(bool selected);
    // The model's state: shown without a signal.
    void setMuted(bool muted);
    void setSubtrackMuted(bool muted);

signals:
    void trackSelectClicked(const QString &trackUuid);
    void trackMuteClicked(const QString &trackUuid, bool isMuted);
    void subtrackMuteClicked(const QString &trackUuid, bool isMuted);
    void dragStarted(const QString &trackUuid);
    void dragMoved(int y);
    void dragEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int pictureHeight() const;
    void updateHoverCursor(const QPoint &pos);
    QCursor dragCursor();

    int m_trackType = 0;
    QString m_trackUuid;
    bool m_selected = false;
    QString m_iconPath;
    QString m_subtrackIconPath;
    VorButton *m_muteButton = nullptr;
    VorButton *m_subtrackMuteButton = nullptr;
};
