#include "platform/registry/autostart.h"

#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>

namespace plat::registry {

namespace {

QString autostartId(const QString &appName)
{
    QString id;
    for (const QChar c : appName.toLower())
        id += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : QLatin1Char('-');
    return id.isEmpty() ? QStringLiteral("application") : id;
}

// Values of the entry's keys are one line each.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace

QString autostartEntryPath(const QString &appName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + autostartId(appName) + QStringLiteral(".desktop");
}

bool hasAutostartEntry(const QString &appName)
{
    const QString path = autostartEntryPath(appName);
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("Hidden=") && line.mid(7).trimmed() == "true")
            return false;
    }
    return true;
}

QString desktopExecQuoted(const QString &path)
{
    // Inside double quotes the Exec key escapes '"', '`', '$' and '\' with a backslash; the
    // key's own string escaping doubles every backslash once more.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\");
        quoted += c;
    }
    // A literal percent sign is written twice.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Result writeAutostartEntry(const QString &appName, const QString &executable)
{
    const QString path = autostartEntryPath(appName);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fromErrno(EACCES);
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                         oneLine(appName) + QStringLiteral("\nExec=") +
                         oneLine(desktopExecQuoted(executable)) +
                         QStringLiteral("\nTerminal=false\n");
    return files::AtomicFile::writeAll(path, text.toUtf8()) ? kOk : fromErrno(EIO);
}

Result removeAutostartEntry(const QString &appName)
{
    const QString path = autostartEntryPath(appName);
    if (!QFileInfo::exists(path))
        return kOk;
    return QFile::remove(path) ? kOk : fromErrno(EACCES);
}

} // namespace plat::registry
