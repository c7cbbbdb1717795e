#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts once on the first visible top-level widget of type T, from the event loop of whichever
// code waits (a running box's own loop included).
template <typename T> class TopLevelDriver : public QObject
{
public:
    explicit TopLevelDriver(std::function<void(T *)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *found = dynamic_cast<T *>(widget);
                if (found && found->isVisible()) {
                    m_timer.stop();
                    m_done = true;
                    m_action(found);
                    return;
                }
            }
        });
        m_timer.start(5);
    }
    bool done() const { return m_done; }

private:
    std::function<void(T *)> m_action;
    QTimer m_timer;
    bool m_done = false;
};
