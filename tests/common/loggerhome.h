#pragma once

#include "vordesktopapp/vorlogger.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A temporary HOME for tests that read back what the logger wrote to its file.
class LoggerHome
{
public:
    bool isValid() const { return m_home.isValid(); }
    QString path() const { return m_home.path(); }

    // Points HOME here and names the application, whose name the log folder carries.
    void enter(const QString &applicationName) const
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QCoreApplication::setApplicationName(applicationName);
    }

    static QByteArray logText()
    {
        QFile file(VorLogger::instance()->logFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_home;
};
