#include "platform/files/guardedsettings.h"

#include "platform/files/diskwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QVector>
#include <cerrno>
#include <limits>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcGuardedSettings, "platform.files.settings")

namespace plat::files {

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The copies in memory of the settings files this process uses, one per file, kept while an
// object of that file lives.
class Copies
{
public:
    static Copies &instance()
    {
        static Copies copies;
        return copies;
    }

    // The copy of the file, up to date with the disk and with what waits to be written when no
    // other object holds it; the file itself where no memory folder could be made.
    QString acquire(const QString &file)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_folder.isValid())
            return file;
        const QString copy = m_folder.filePath(
            QString::fromLatin1(
                QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Md5).toHex()) +
            QStringLiteral(".conf"));
        if (m_users[file]++ > 0)
            return copy;
        // The file may have changed since the last object of it went (another program, a test
        // that starts over); what this process still has to write is newer than the disk.
        QByteArray bytes;
        const bool pending = DiskWriter::instance()->pendingContent(file, &bytes);
        if (!pending && !QFileInfo(file).isFile()) {
            QFile::remove(copy);
            return copy;
        }
        if (!pending)
            bytes = bytesOf(file);
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size()) {
            qCWarning(lcGuardedSettings) << "Cannot copy the settings to memory:" << file;
        }
        return copy;
    }

    void release(const QString &file)
    {
        QMutexLocker locker(&m_mutex);
        auto it = m_users.find(file);
        if (it != m_users.end() && --*it <= 0)
            m_users.erase(it);
    }

private:
    Copies() : m_folder(folderTemplate()) {}

    static QString folderTemplate()
    {
        // A memory file system: the save of a copy never waits for a disk.
        QString base = QStringLiteral("/dev/shm");
        if (!QFileInfo(base).isWritable())
            base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        return base + QStringLiteral("/settings-XXXXXX");
    }

    QMutex m_mutex;
    QTemporaryDir m_folder;
    QHash<QString, int> m_users;
};

} // namespace

struct GuardedSettings::Private
{
    QString file; // absolute, as DiskWriter names it
    bool copied = false;
    QByteArray handedOver; // the last bytes given to the writer, or read at the start
    quint64 lastWrite = 0;
    bool failed = false;
    bool skipUpdate = false;
    bool closing = false;
};

GuardedSettings::GuardedSettings(QObject *parent)
    : GuardedSettings(QSettings().fileName(), QSettings::NativeFormat, parent)
{}

GuardedSettings::GuardedSettings(const QString &fileName, QSettings::Format format, QObject *parent)
    : QSettings(fileName.isEmpty()
                    ? fileName
                    : Copies::instance().acquire(QFileInfo(fileName).absoluteFilePath()),
                format, parent),
      d(std::make_unique<Private>())
{
    if (fileName.isEmpty())
        return;
    d->file = QFileInfo(fileName).absoluteFilePath();
    d->copied = QSettings::fileName() != d->file;
    if (!d->copied)
        return;
    d->handedOver = bytesOf(QSettings::fileName());
    connect(DiskWriter::instance(), &DiskWriter::written, this,
            [this](const QString &path, quint64 number, bool ok) {
                // Another object of the same file wrote it: its result is this file's too.
                if (path == d->file && number >= d->lastWrite)
                    noteResult(ok);
            });
}

GuardedSettings::~GuardedSettings()
{
    // The base would save unguarded, and on a full disk Qt's own save leaves a cut file: this
    // last save hands nothing back to it, so a failed one leaves the previous whole file.
    d->closing = true;
    sync();
    if (d->copied)
        Copies::instance().release(d->file);
}

QString GuardedSettings::fileName() const
{
    return d->copied ? d->file : QSettings::fileName();
}

bool GuardedSettings::isWritable() const
{
    if (!d->copied)
        return QSettings::isWritable();
    const QFileInfo info(d->file);
    if (info.exists()) {
        QFile file(d->file);
        return file.open(QIODevice::ReadWrite);
    }
    return QDir().mkpath(info.absolutePath()) && QFileInfo(info.absolutePath()).isWritable();
}

void GuardedSettings::sync()
{
    const bool failedBefore = d->failed;
    const bool whole = guardedSync();
    // A copy saved whole is judged by the write of the file on disk, which comes back later.
    if (!whole || !d->copied)
        d->failed = !whole;
    else
        handOver();
    // What the writer says of earlier saves no longer tells the state of the file.
    if (!whole && d->copied)
        d->lastWrite = std::numeric_limits<quint64>::max();
    // The last save, at destruction, has nobody left to tell; the log keeps it.
    if (d->failed && !failedBefore && !d->closing)
        emit saveFailed();
}

bool GuardedSettings::lastSaveFailed() const
{
    return d->failed;
}

void GuardedSettings::handOver()
{
    const QByteArray bytes = bytesOf(QSettings::fileName());
    if (bytes == d->handedOver)
        return;
    d->handedOver = bytes;
    d->lastWrite = DiskWriter::instance()->write(d->file, bytes);
}

void GuardedSettings::noteResult(bool ok)
{
    const bool failedBefore = d->failed;
    d->failed = !ok;
    if (ok)
        return;
    qCWarning(lcGuardedSettings) << "Settings could not be saved whole, the previous file is kept:"
                                 << d->file;
    // The next save hands the same bytes over again.
    d->handedOver.clear();
    if (!failedBefore && !d->closing)
        emit saveFailed();
}

bool GuardedSettings::guardedSync()
{
    const QString path = QSettings::fileName();
    if (path.isEmpty()) {
        QSettings::sync();
        return status() == QSettings::NoError;
    }
    const QByteArray file = QFile::encodeName(path);
    const QByteArray previous = file + ".previous";
    ::unlink(previous.constData());
    // Without a file there is nothing to lose; without links (some file systems) no guard.
    const bool kept = ::link(file.constData(), previous.constData()) == 0;
    // Qt counts the values as saved even when the file is not; these go back to it below.
    QVector<QPair<QString, QVariant>> values;
    if (kept) {
        const QStringList keys = allKeys();
        values.reserve(keys.size());
        for (const QString &key : keys)
            values.append({key, value(key)});
    }
    QSettings::sync();
    if (!kept)
        return status() == QSettings::NoError;
    // Qt keeps the first error it met for good, so the file itself is the judge.
    if (fileHoldsEveryValue()) {
        ::unlink(previous.constData());
        return true;
    }
    // A rename needs no room, so the previous file comes back even on a full disk.
    ::rename(previous.constData(), file.constData());
    ::unlink(previous.constData());
    qCWarning(lcGuardedSettings) << "Settings could not be saved whole, the previous file is kept:"
                                 << fileName();
    if (d->closing)
        return false;
    // Marked unsaved again, they reach the file with the next save; the automatic save that
    // marking asks for is skipped, or a full disk would be retried on every turn of the loop.
    d->skipUpdate = true;
    for (const auto &entry : qAsConst(values))
        setValue(entry.first, entry.second);
    return false;
}

bool GuardedSettings::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        if (!d->skipUpdate)
            sync();
        d->skipUpdate = false;
        return true;
    }
    return QSettings::event(event);
}

bool GuardedSettings::fileHoldsEveryValue() const
{
    // Qt shares one parsed copy per path among its settings objects; a link of another name
    // makes it read the bytes on disk.
    // Beside a copy in memory, the link costs no disk either.
    const QDir folder = d->copied ? QFileInfo(QSettings::fileName()).dir() : QDir::temp();
    const QString reader = folder.filePath(QStringLiteral("settings-check-") +
                                           QUuid::createUuid().toString(QUuid::Id128));
    if (!QFile::link(QFileInfo(QSettings::fileName()).absoluteFilePath(), reader))
        return true;
    bool whole = true;
    {
        QSettings written(reader, format());
        const QStringList keys = allKeys();
        whole = written.status() == QSettings::NoError && written.allKeys().size() == keys.size();
        for (int i = 0; whole && i < keys.size(); ++i) {
            const QVariant a = value(keys.at(i));
            const QVariant b = written.value(keys.at(i));
            whole = a.isValid() ? b.isValid() && (a == b || a.toString() == b.toString())
                                : !b.isValid();
        }
    }
    QFile::remove(reader);
    return whole;
}

} // namespace plat::files
