#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <csignal>
#include <memory>
#include <sys/types.h>

// A message bus of the test's own that the process takes for the system bus: a stand-in for a
// system service (the login manager) registers there and the machine's real services are never
// reached. Started before the application object, as Qt reads DBUS_SYSTEM_BUS_ADDRESS when it
// first connects; the bus ends with this object.
class PrivateSystemBus
{
public:
    PrivateSystemBus() = default;
    PrivateSystemBus(const PrivateSystemBus &) = delete;
    PrivateSystemBus &operator=(const PrivateSystemBus &) = delete;
    ~PrivateSystemBus()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }

    // Starts the bus and points DBUS_SYSTEM_BUS_ADDRESS at it; false with the reason in error.
    bool start(QString *error)
    {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid())
            return fail(error, QStringLiteral("no folder for the bus"));
        // Only this user can reach the socket's folder; everyone on the bus may do everything.
        const QString config = m_folder->filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return fail(error, QStringLiteral("the bus configuration cannot be written"));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                   "busconfig.dtd\">\n<busconfig>\n  <type>system</type>\n  <listen>unix:dir=" +
                   m_folder->path().toHtmlEscaped().toUtf8() +
                   "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                   "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                   "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n"
                   "  </policy>\n</busconfig>\n");
        file.close();
        // The daemon goes to the background and says where it listens and who it is.
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--fork"),
                      QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--print-pid=1")});
        if (!daemon.waitForFinished(30000) || daemon.exitCode() != 0)
            return fail(error, QStringLiteral("dbus-daemon did not start: ") +
                                   QString::fromLocal8Bit(daemon.readAllStandardError()));
        for (const QByteArray &line : daemon.readAllStandardOutput().split('\n')) {
            bool number = false;
            const qint64 pid = line.trimmed().toLongLong(&number);
            if (number)
                m_pid = pid_t(pid);
            else if (line.startsWith("unix:"))
                m_address = QString::fromLatin1(line.trimmed());
        }
        if (m_address.isEmpty() || m_pid <= 0)
            return fail(error, QStringLiteral("dbus-daemon gave no address"));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toLatin1());
        return true;
    }

    QString address() const { return m_address; }

private:
    static bool fail(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_address;
    pid_t m_pid = 0;
};
