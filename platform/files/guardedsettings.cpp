#include "platform/files/guardedsettings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>
#include <QVector>
#include <cerrno>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcGuardedSettings, "platform.files.settings")

namespace plat::files {

GuardedSettings::~GuardedSettings()
{
    // The base would save unguarded, and on a full disk Qt's own save leaves a cut file: this
    // last save hands nothing back to it, so a failed one leaves the previous whole file.
    m_closing = true;
    sync();
}

void GuardedSettings::sync()
{
    const bool failedBefore = m_failed;
    guardedSync();
    // The last save, at destruction, has nobody left to tell; the log keeps it.
    if (m_failed && !failedBefore && !m_closing)
        emit saveFailed();
}

void GuardedSettings::guardedSync()
{
    const QString path = fileName();
    if (path.isEmpty()) {
        QSettings::sync();
        return;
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
    if (!kept) {
        m_failed = status() != QSettings::NoError;
        return;
    }
    // Qt keeps the first error it met for good, so the file itself is the judge.
    if (fileHoldsEveryValue()) {
        ::unlink(previous.constData());
        m_failed = false;
        return;
    }
    // A rename needs no room, so the previous file comes back even on a full disk.
    ::rename(previous.constData(), file.constData());
    ::unlink(previous.constData());
    m_failed = true;
    qCWarning(lcGuardedSettings) << "Settings could not be saved whole, the previous file is kept:"
                                 << path;
    if (m_closing)
        return;
    // Marked unsaved again, they reach the file with the next save; the automatic save that
    // marking asks for is skipped, or a full disk would be retried on every turn of the loop.
    m_skipUpdate = true;
    for (const auto &entry : qAsConst(values))
        setValue(entry.first, entry.second);
}

bool GuardedSettings::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        if (!m_skipUpdate)
            sync();
        m_skipUpdate = false;
        return true;
    }
    return QSettings::event(event);
}

bool GuardedSettings::fileHoldsEveryValue() const
{
    // Qt shares one parsed copy per path among its settings objects; a link of another name
    // makes it read the bytes on disk.
    const QString reader = QDir::temp().filePath(
        QStringLiteral("settings-check-") + QUuid::createUuid().toString(QUuid::Id128));
    if (!QFile::link(QFileInfo(fileName()).absoluteFilePath(), reader))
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
