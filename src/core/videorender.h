#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QPainter;
class mediaprocessor;

// The surface of the preview: paints the frame the media processor presents for the clock's
// time, scaled into the contents rectangle over black, with an optional statistics overlay.
class videorender : public QWidget
{
public:
    explicit videorender(QWidget *parent = nullptr);
    ~videorender() override;

    void setMediaProcessor(mediaprocessor *processor);
    void setShowStatistics(bool show);
    bool showStatistics() const { return m_showStatistics; }
    void freezeFrame();
    void unfreezeFrame();
    // The paint time of the last paint in ms, -1 when no frame was drawn.
    int lastPaintTime() const { return m_lastPaintTime; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QPaintEngine *paintEngine() const override;

private:
    bool followPaintDevice(QPainter &painter, const QRect &area);
    void drawFrame(QPainter &painter, const QRect &area, const QImage &frame, bool onWindow);

    QPointer<mediaprocessor> m_processor;
    bool m_showStatistics = false;
    QPixmap m_frozen;
    int m_lastPaintTime = -1;
    // What the last paint on the window drew on, and the last frame scaled for it here.
    QSize m_deviceSize;
    qreal m_deviceRatio = 1;
    QImage::Format m_deviceFormat = QImage::Format_Invalid;
    QImage m_scaled;
    qint64 m_scaledKey = 0;
};
