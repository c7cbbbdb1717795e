#pragma once

#include "ui/widgets/overlaywindow.h"
#include "vordesktopapp/painting/vorbuttonpainter.h"

#include <QMargins>

// A short-lived text bubble over the widget it covers (its parent): it fades in with a text,
// keeps its place relative to that widget while it moves or resizes, and fades out by itself
// once the hide interval has passed since its last change.
class PopupOverlay : public OverlayWindow, public VorButtonPainter
{
    Q_OBJECT

public:
    explicit PopupOverlay(QWidget *parent);
    ~PopupOverlay() override;

    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);
    void setMargins(const QMargins &margins) override;
    void setHideInterval(int milliseconds);

    Qt::Alignment alignment() const;
    QMargins coverMargins() const;
    int hideInterval() const;
    bool isHideTimerActive() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void sizeHintChanged() override;
    void layoutChanged() override;
    void appearanceChanged() override;

private:
    class Private;
    Private *d;
};
