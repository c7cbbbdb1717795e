#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Reports every mouse move and button press of the GUI thread, anywhere in the program's
// windows, in physical screen pixels. All watchers share one application-wide event filter.
class VorGlobalMouseWatcher : public QObject
{
    Q_OBJECT

public:
    explicit VorGlobalMouseWatcher(QObject *parent = nullptr);
    ~VorGlobalMouseWatcher() override;

    // Whether the shared filter is installed (it lives while a watcher is registered).
    static bool isHookInstalled();

signals:
    void mouseMoved(QPoint rawGlobal1xPos);
    void mousePressed(QPoint rawGlobal1xPos, Qt::MouseButton button);
};

// A point in physical screen pixels mapped into the widget's logical coordinates; (0, 0) when
// it cannot be converted.
QPoint mapFromNativeScreen(QWidget *widget, const QPoint &nativePoint);
