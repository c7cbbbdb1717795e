#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <QString>
#include <memory>

class SlideButton;

// The round button between two graphic tiles that shows the transition towards the next clip,
// or an "add" sign when there is none. It follows the right edge of its anchor tile, opens the
// shared transition popup while it is toggled on and carries a preview button that slides out
// of it. Choices are only reported through the signals; the tile turns them into requests.
class SimpleTimelineTransitionButton : public VorButton
{
    Q_OBJECT

public:
    // The button and its preview button are children of parent; both go when the anchor goes.
    SimpleTimelineTransitionButton(QObject *anchor, QWidget *parent);
    ~SimpleTimelineTransitionButton() override;

    static QString noneTransitionUuid();
    static QString randomTransitionUuid();

    // Empty or the None transition's uuid: no transition.
    QString transitionUuid() const;
    void setTransitionUuid(const QString &uuid);
    // The owning tile wants the button; it still shows only while the tile is visible.
    bool isShown() const;
    void setShown(bool shown);
    // Below full opacity both buttons let the mouse through to what lies under them.
    void setOpacity(double opacity);
    void raiseWithPreview();
    void setPreviewToolTip(const QString &text);
    QString previewToolTip() const;

    QObject *anchor() const;
    SlideButton *previewButton() const;
    // How long the preview button waits before it follows the pointer again.
    int previewRelayoutDelay() const;

signals:
    void transitionClicked(QString transitionUuid);
    void applyToAllClicked(QString transitionUuid);
    void previewClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
