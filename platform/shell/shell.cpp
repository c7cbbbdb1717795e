/*
 * Helpers that run external programs through QProcess and talk to desktop services. MIME defaults
 * are read and set by running xdg-mime through runProgram but removed by editing the user's
 * mimeapps.list directly; files are shown through the FileManager1 D-Bus service with a fallback
 * to QDesktopServices.
 */
#include "platform/shell/shell.h"

#include "platform/files/atomicfile.h"
#include "platform/files/regularfile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>

namespace plat::shell {

namespace {
// Caps what removeDefaultApplication reads of mimeapps.list at 4 MiB.
constexpr qint64 kMaxMimeAppsSize = 4 * 1024 * 1024;
}

Result runProgram(const QString &program, const QStringList &arguments, QByteArray *standardOutput,
                  int timeoutMs)
{
    if (program.isEmpty())
        return fromErrno(ENOENT);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    // Any failure to start is reported as ENOENT. The start and finish waits each get the full
    // timeoutMs, so a call can take about twice that, plus one second after a kill.
    if (!process.waitForStarted(timeoutMs))
        return fromErrno(ENOENT);
    if (!process.waitForFinished(timeoutMs)) {
        // The killed process is waited on briefly so it is reaped before the QProcess goes away.
        process.kill();
        process.waitForFinished(1000);
        return kTimeout;
    }
    if (standardOutput)
        *standardOutput = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return kFail;
    return kOk;
}

QString xdgMimeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
}

QString mimeTypeForExtension(const QString &extension)
{
    QString suffix = extension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    if (suffix.isEmpty())
        return QString();
    // Matching by extension only: ".mp4" becomes "file.mp4"; an unknown suffix yields Qt's default
    // application/octet-stream type, returned as empty.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + suffix,
                                                           QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

Result queryDefaultApplication(const QString &mimeType, QString *desktopId)
{
    desktopId->clear();
    if (mimeType.isEmpty())
        return kInvalidArg;
    QByteArray out;
    // A missing xdg-mime gives an empty program name and so fromErrno(ENOENT) from runProgram.
    const Result r = runProgram(
        xdgMimeProgram(), {QStringLiteral("query"), QStringLiteral("default"), mimeType}, &out);
    if (failed(r))
        return r;
    *desktopId = QString::fromUtf8(out).trimmed();
    return kOk;
}

Result setDefaultApplication(const QString &desktopId, const QString &mimeType)
{
    if (desktopId.isEmpty() || mimeType.isEmpty())
        return kInvalidArg;
    return runProgram(xdgMimeProgram(), {QStringLiteral("default"), desktopId, mimeType});
}

Result removeDefaultApplication(const QString &desktopId, const QString &mimeType)
{
    if (desktopId.isEmpty() || mimeType.isEmpty())
        return kInvalidArg;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/mimeapps.list");
    if (!QFileInfo::exists(path))
        return kOk;
    // The user's file: a FIFO or a link to a device there must not stall the program.
    QByteArray content;
    if (!files::readRegularFile(path, kMaxMimeAppsSize, &content))
        return fromErrno(EACCES);
    // Splitting on newlines and joining back keeps a final newline as a trailing empty element.
    const QList<QByteArray> lines = content.split('\n');

    const QByteArray key = mimeType.toUtf8() + '=';
    QList<QByteArray> out;
    bool inDefaults = false;
    bool changed = false;
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        // Each section header switches matching on or off; only lines inside [Default
        // Applications] that begin with the MIME type and "=" are edited.
        if (trimmed.startsWith('['))
            inDefaults = trimmed == "[Default Applications]";
        if (!inDefaults || !trimmed.startsWith(key)) {
            out << line;
            continue;
        }
        QList<QByteArray> kept;
        bool removed = false;
        for (const QByteArray &id : trimmed.mid(key.size()).split(';')) {
            if (id.isEmpty())
                continue;
            // Ids compare case-insensitively. Example: removing "VLC.desktop" from
            // "video/mp4=vlc.desktop;mpv.desktop;" writes "video/mp4=mpv.desktop;"; removing the
            // last id drops the line.
            if (QString::fromUtf8(id).compare(desktopId, Qt::CaseInsensitive) == 0)
                removed = true;
            else
                kept << id;
        }
        if (!removed) {
            out << line;
            continue;
        }
        changed = true;
        if (!kept.isEmpty())
            out << key + kept.join(';') + ';';
    }
    // An untouched file is left as it was; otherwise the whole file is replaced through
    // AtomicFile.
    if (!changed)
        return kOk;
    if (!files::AtomicFile::writeAll(path, out.join('\n')))
        return fromErrno(EACCES);
    return kOk;
}

bool openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

Result showInFolder(const QString &path)
{
    if (path.isEmpty())
        return kInvalidArg;
    const QFileInfo info(path);
    if (!info.exists())
        return fromErrno(ENOENT);
    const QString absolute = info.absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id, sent empty; a reply within 5
        // seconds counts as success, and any error falls back to opening the folder.
        call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)}
             << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return kOk;
    }
    // No file manager on the bus: the folder itself, without a selection.
    return openUrl(QUrl::fromLocalFile(info.absolutePath())) ? kOk : kFail;
}

} // namespace plat::shell
