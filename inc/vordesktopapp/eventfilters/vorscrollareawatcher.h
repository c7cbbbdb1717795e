#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QScrollArea;
class QWidget;

// Keeps the hover state of a scroll area's children right while the content moves under a
// still cursor: the child that leaves the cursor gets a leave event, the one now under it an
// enter event. Never consumes an event.
class VorScrollAreaWatcher : public QObject
{
public:
    explicit VorScrollAreaWatcher(QScrollArea *area);

    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *hoveredChild() const { return m_hovered; }

private:
    QWidget *childAtGlobal(const QPoint &global) const;
    void update();

    QPointer<QScrollArea> m_area;
    QPointer<QWidget> m_hovered;
    QTimer m_timer;
};
