#pragma once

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
    void followPaintDevice(QPainter &painter, const QRect &area);

    QPointer<mediaprocessor> m_processor;
    bool m_showStatistics = false;
    QPixmap m_frozen;
    int m_lastPaintTime = -1;
};
