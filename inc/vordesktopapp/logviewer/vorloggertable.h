#pragma once

#include <QString>
#include <QWidget>

// A live table of the messages that pass the logger. While it exists nothing is written to the
// log file and no message type is suppressed; the logger's settings return when it goes.
class VorLoggerTable : public QWidget
{
    Q_OBJECT

public:
    explicit VorLoggerTable(QWidget *parent = nullptr);
    ~VorLoggerTable() override;

    // Not detailed: only the time and message columns show.
    void setDetailed(bool detailed);
    bool isDetailed() const;
    void clear();
    // One line per row, laid out as the log file's lines.
    QString text() const;

private:
    class Private;
    Private *d; // a child object
};
