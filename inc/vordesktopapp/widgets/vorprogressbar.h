#pragma once

#include <QProgressBar>
#include <memory>

// A progress bar with a normal, a busy and a paused state. The busy state keeps the value and
// range it replaced and gives them back when the bar returns to normal.
class VorProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    enum State { Normal = 0, Indeterminate = 1, Paused = 2 };
    Q_ENUM(State)

    explicit VorProgressBar(QWidget *parent = nullptr);
    ~VorProgressBar() override;

    void setState(State state);
    State state() const;

    // Mirroring onto a taskbar button: this desktop has none, so it stays off.
    void setTaskbarProgressEnabled(bool on);
    bool isTaskbarProgressEnabled() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
