#pragma once

#include <QWidget>

class Player;

// The frameless window the player moves its picture and toolbar into for full-screen playback.
// The toolbar fades out while the mouse rests; only the program may close the window.
class FullscreenContainer : public QWidget
{
    Q_OBJECT

public:
    explicit FullscreenContainer(Player *parent);
    ~FullscreenContainer() override;

    void setRenderWidget(QWidget *widget);
    void setToolbarWidget(QWidget *widget);
    // Leaves full screen when shown, else enters it.
    void toggle();

    // Restarted by every mouse move; its timeout fades the toolbar out when nothing holds it.
    bool isHideTimerActive() const;
    void hideToolbarIfIdle();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Private;
    Private *d;
};
