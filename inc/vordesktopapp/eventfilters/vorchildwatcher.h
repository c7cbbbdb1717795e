#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

class QWidget;

// Reports child widgets of a widget being added and removed and the mouse entering and
// leaving them, optionally for the whole tree of descendants. Never consumes an event.
class VorChildWatcher : public QObject
{
    Q_OBJECT

public:
    enum Flag {
        WatchAdded = 1,
        WatchRemoved = 2,
        WatchEnter = 4,
        WatchLeave = 8,
        Recursive = 4096
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    VorChildWatcher(Flags flags, QWidget *watched, QObject *parent = nullptr);

    void setWatchedWidget(QWidget *widget);
    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    void childWidgetAdded(QWidget *child);
    void childWidgetEntered(QWidget *child);
    void childWidgetLeaved(QWidget *child);
    void childWidgetRemoved(QWidget *child);

private:
    Flags m_flags;
    QVector<int> m_eventTypes;
    QPointer<QWidget> m_watched;
    QSet<QWidget *> m_children;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VorChildWatcher::Flags)
