#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

class AudioCoverWidget;
class QStackedWidget;
class videorender;

// Holds the preview's video widget and the audio cover in a stack kept at the project's aspect
// ratio, with even width and height, centred in the contents rectangle.
class RenderContainer : public VorWidget
{
    Q_OBJECT

public:
    RenderContainer(QWidget *parent, double aspectRatio);
    ~RenderContainer() override;

    void setAspectRatio(double aspectRatio);
    double aspectRatio() const;
    videorender *videoRender() const;
    AudioCoverWidget *audioCover() const;
    QWidget *stack() const;

    void showAudioCover(const QString &filePath);
    void showVideo();
    bool isAudioCoverShown() const;

    // The picture's rectangle for a contents rectangle and an aspect ratio.
    static QRect pictureRect(const QRect &contents, double aspectRatio);

signals:
    void playerClicked();
    void renderGeometryChanged(const QRect &geometry);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutStack();

    double m_aspectRatio;
    QStackedWidget *m_stack;
    videorender *m_videoWidget;
    AudioCoverWidget *m_audioCover;
};
