#include "platform/files/exporttarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace plat::files {

namespace {

// Bytes a name may have in the folder (NAME_MAX of its file system).
int nameLimit(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const long limit = ::pathconf(path.constData(), _PC_NAME_MAX);
    return limit > 0 ? int(std::min<long>(limit, INT_MAX)) : 255;
}

int encodedSize(const QString &name)
{
    return QFile::encodeName(name).size();
}

// Waits until the file's (or the folder's) data and entries are on the disk.
bool syncPath(const QString &path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    ::close(fd);
    return r == 0;
}

} // namespace

ExportTarget::ExportTarget(const QString &target) : m_target(target) {}

bool ExportTarget::reserve()
{
    const QFileInfo info(m_target);
    const QString suffix = info.suffix();
    QString base =
        info.fileName().left(info.fileName().size() - suffix.size() - (suffix.isEmpty() ? 0 : 1));
    const int limit = nameLimit(info.path());
    m_nameTooLong = encodedSize(info.fileName()) > limit;
    if (m_nameTooLong) {
        m_working.clear();
        return false;
    }
    // The working name adds a tag to the target's: the base gives way so that it fits too.
    const int added = encodedSize(QStringLiteral(".unfinished-000000")) +
                      (suffix.isEmpty() ? 0 : 1 + encodedSize(suffix));
    while (!base.isEmpty() && encodedSize(base) + added > limit) {
        base.chop(1);
        if (!base.isEmpty() && QChar(base.back()).isHighSurrogate())
            base.chop(1);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString tag = QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 16)
                                .rightJustified(6, QLatin1Char('0'));
        QString name = base + QStringLiteral(".unfinished-") + tag;
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString path = info.dir().filePath(name);
        QFile file(path);
        // A new file only: never one that is there already, nor through a link.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_working = path;
            return true;
        }
        if (!info.dir().exists())
            break;
    }
    m_working.clear();
    return false;
}

bool ExportTarget::commit(const std::function<bool()> &mayReplace)
{
    if (m_working.isEmpty())
        return false;
    // A rename can reach the disk before the data it names: synced first, the target never
    // becomes an empty or partial file after a power cut.
    if (!syncPath(m_working, false))
        return false;
    if (mayReplace && !mayReplace())
        return false;
    const QByteArray from = QFile::encodeName(m_working);
    const QByteArray to = QFile::encodeName(m_target);
    // Replaces an older file in one step: the target is the old file or the new one, never none.
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    m_working.clear();
    // The new entry itself is lasting only once its folder is synced.
    syncPath(QFileInfo(m_target).absolutePath(), true);
    return true;
}

void ExportTarget::discard()
{
    if (!m_working.isEmpty())
        QFile::remove(m_working);
    m_working.clear();
}

} // namespace plat::files
