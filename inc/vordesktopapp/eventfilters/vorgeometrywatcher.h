/*
 * Declares the geometry watcher. Its private fields cache the last reported values, and each check
 * method compares the widget against them.
 */
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Reports visibility, geometry, global geometry (mode 1) and parent changes of one widget.
// Never consumes an event.
class VorGeometryWatcher : public QObject
{
    Q_OBJECT

public:
    VorGeometryWatcher(QWidget *widget, int mode = 0);

    QWidget *widget() const { return m_widget; }
    void setMode(int mode);
    int mode() const { return m_mode; }
    QRect globalGeometry() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void visibilityChanged(bool value);
    void geometryChanged(QRect value);
    void globalGeometryChanged(QRect value);
    void parentWidgetChanged(QWidget *parent);

private:
    void checkVisibility();
    void checkGeometry();
    void checkParent();
    void updateWindowFilter();

    // Only 1 has a meaning: it turns on window filtering and global geometry reports.
    int m_mode = 0;
    QWidget *m_widget = nullptr;
    // The filtered top-level window in mode 1; null otherwise, or when the widget is itself a
    // window.
    QWidget *m_window = nullptr;
    QWidget *m_parent = nullptr;
    bool m_visible = false;
    QRect m_geometry;
    QRect m_globalGeometry;
};
