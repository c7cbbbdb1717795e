#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

// Follows the cursor where the window system sends the program no mouse moves, as during a
// drag: while running it reads the cursor every 16 ms and reports each new position. Over the
// program's own windows the drag-enter and drag-move events report the position at once, without
// waiting for the next reading. Positions are global, in logical pixels.
class CursorPoller : public QObject
{
    Q_OBJECT

public:
    using Source = std::function<QPoint()>;

    explicit CursorPoller(QObject *parent = nullptr);
    ~CursorPoller() override;

    // Where the cursor is read from; an empty source restores the real cursor. Tests put a fake
    // cursor here.
    void setSource(Source source);

    // Starting reports the current position at once.
    void start();
    void stop();
    bool isRunning() const;
    int interval() const;

    // Reads the source now and reports the position when it changed.
    void poll();
    // The last position reported (or read by the first poll).
    QPoint position() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void moved(QPoint globalPos);

private:
    void report(const QPoint &globalPos);

    class Private;
    std::unique_ptr<Private> d;
};
