#pragma once

#include <QObject>
#include <memory>

namespace plat {

// Turns the polite end requests of the system (SIGTERM at logout or shutdown, SIGINT from the
// terminal, SIGHUP when the terminal goes away) into a signal on the GUI thread, so the program
// quits through its event loop and saves what it must instead of dying at once. One watcher
// per process; destroying it restores the previous handlers.
class TerminationWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

    bool isActive() const;

signals:
    void terminationRequested(int signalNumber);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace plat
