/*
 * Provides the folder copy, creation and removal helpers and the size formatter. copyFolder walks
 * the source depth-first, sub-folders before files, and stops at the first failure or when the
 * callback returns false. It recreates symbolic links through readlink and symlink rather than
 * following them. removeFolder deletes bottom-up without following links, and humanReadableSize
 * scales by 1024 up to terabytes.
 */
#include "shared/fileutils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace {

// The link's own target text, unresolved, so a relative link stays relative in the copy.
bool fileUtilsReadLink(const QString &path, QByteArray &target)
{
    const QByteArray native = QFile::encodeName(path);
    // Starts at 4096 bytes and doubles. readlink adds no terminator, so the length comes from its
    // result.
    QByteArray buffer(4096, '\0');
    for (;;) {
        const ssize_t size = ::readlink(native.constData(), buffer.data(), buffer.size());
        if (size < 0)
            return false;
        // A result that fills the whole buffer may have been cut off, so only a shorter one is
        // accepted.
        if (size < buffer.size()) {
            target = buffer.left(int(size));
            return true;
        }
        // Gives up at 1 MiB rather than growing without bound.
        if (buffer.size() >= (1 << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool fileUtilsCopyLink(const QString &source, const QString &target)
{
    QByteArray linkTarget;
    if (!fileUtilsReadLink(source, linkTarget))
        return false;
    // The link is created with the same raw target text, so a relative link resolves relative to
    // its new place.
    return ::symlink(linkTarget.constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace

bool FileUtils::copyFolder(const QString &sourceDir, const QString &requestedTargetDir,
                           const std::function<bool(qint64)> &fileCopied)
{
    const QDir source(sourceDir);
    if (!source.exists()) {
        qWarning() << "Source dir not found:" << sourceDir;
        return false;
    }
    // A relative target lies beside the source's contents for the folders and the files alike,
    // not partly relative to the working folder.
    const QString targetDir = QDir::isRelativePath(requestedTargetDir)
                                  ? QDir::cleanPath(source.absoluteFilePath(requestedTargetDir))
                                  : requestedTargetDir;
    // Creates the target with any missing parents; an existing target is accepted.
    if (!source.mkpath(targetDir)) {
        qWarning() << "QDir::mkpath(" << targetDir << ") FAILED!";
        return false;
    }

    const QChar separator = QDir::separator();
    // Sub-folders are copied before this folder's files, and entries within each group are taken
    // unsorted.
    const QStringList folders = source.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : folders) {
        const QString sourcePath = sourceDir + separator + name;
        const QString targetPath = targetDir + separator + name;
        if (QFileInfo(sourcePath).isSymLink()) {
            // A link to a folder is copied as the link: following it could copy (or loop
            // through) folders outside the source.
            if (!fileUtilsCopyLink(sourcePath, targetPath)) {
                qWarning() << "QFile::copy(" << sourcePath << "," << targetPath << ") FAILED!";
                return false;
            }
            continue;
        }
        if (!source.mkpath(targetPath)) {
            qWarning() << "QDir::mkpath(" << targetPath << ") FAILED!";
            return false;
        }
        // A failure anywhere deeper in the tree ends the whole copy, and what was already copied
        // stays.
        if (!copyFolder(sourcePath, targetPath, fileCopied))
            return false;
    }

    const QStringList files = source.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : files) {
        const QString sourcePath = sourceDir + separator + name;
        const QString targetPath = targetDir + separator + name;
        const bool copied = QFileInfo(sourcePath).isSymLink()
                                ? fileUtilsCopyLink(sourcePath, targetPath)
                                : QFile::copy(sourcePath, targetPath);
        if (!copied) {
            qWarning() << "QFile::copy(" << sourcePath << "," << targetPath << ") FAILED!";
            return false;
        }
        // Reports the size of the copied target file; a false return ends the copy as a failure.
        if (fileCopied && !fileCopied(QFileInfo(targetPath).size()))
            return false;
    }
    return true;
}

bool FileUtils::ensureFolder(const QString &path)
{
    QDir dir(path);
    // mkpath of "." creates the folder this QDir points at, together with its parents.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return dir.exists();
}

QString FileUtils::humanReadableSize(qint64 bytes)
{
    static const char *const units[] = {
        QT_TRANSLATE_NOOP("Application", "B"), QT_TRANSLATE_NOOP("Application", "KB"),
        QT_TRANSLATE_NOOP("Application", "MB"), QT_TRANSLATE_NOOP("Application", "GB"),
        QT_TRANSLATE_NOOP("Application", "TB")};
    constexpr int unitCount = int(sizeof(units) / sizeof(units[0]));
    double value = static_cast<double>(static_cast<quint64>(bytes));
    int unit = 0;
    // Stops at the last unit, so sizes beyond terabytes still read in TB. For example, 1536 gives
    // "1.5KB" and 2^51 gives "2048.0TB".
    while (value >= 1024.0 && unit + 1 < unitCount) {
        value *= 1.0 / 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QCoreApplication::translate("Application", units[unit]);
}

bool FileUtils::removeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // Only the link goes; the folder it points to is not ours to empty.
        return QFile::remove(path);
    }
    QDir dir(path);
    if (!dir.exists())
        return true;

    // Hidden and system entries are included so the folder can actually be emptied.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        // Real sub-folders recurse, while files and links of any kind are removed as single
        // entries. Individual results are not checked; the final rmdir fails if anything remains.
        if (entry.isDir() && !entry.isSymLink())
            removeFolder(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
    return QDir().rmdir(dir.absolutePath());
}
