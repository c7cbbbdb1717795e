/*
 * Checks and reads files by path without blocking on FIFOs or devices. Resource paths go through
 * QFile, since they live in memory. Other paths use stat, or a non-blocking open followed by fstat
 * on the descriptor. readRegularFile clamps the limit, opens the file, checks its type and size,
 * then reads in a loop whose buffer grows up to the limit plus one byte, so a file that grew past
 * the limit is still caught.
 */
#include "platform/files/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::files {

namespace {

// Capped at 2^30 so that maxBytes + 1 and every doubled buffer size still fit in an int.
constexpr qint64 kLargestRead = qint64(1) << 30;

bool isResourcePath(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("File is larger than %1 bytes").arg(maxBytes);
}

// Resources live in the program's memory: nothing there can block.
bool readResource(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // A resource's size is known without reading it, so an oversized one is refused before
    // readAll.
    if (file.size() > maxBytes) {
        setError(error, tooLargeText(maxBytes));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace

bool isRegularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (isResourcePath(path))
        return QFileInfo(path).isFile();
    struct stat st
    {
    };
    // stat follows links, so a link to a regular file counts and a dangling link does not.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isSpecialFile(const QString &path)
{
    if (path.isEmpty() || isResourcePath(path))
        return false;
    struct stat st
    {
    };
    // A failed stat, such as a missing path or no permission, gives false rather than special.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    // Cleared first so that every failure returns with bytes empty.
    bytes->clear();
    // A QByteArray holds less than 2 GB.
    maxBytes = std::min<qint64>(std::max<qint64>(maxBytes, 0), kLargestRead);
    if (path.isEmpty()) {
        setError(error, QStringLiteral("No file name"));
        return false;
    }
    if (isResourcePath(path))
        return readResource(path, maxBytes, bytes, error);
    // Without O_NONBLOCK the open of a FIFO waits for a writer; the descriptor's type is then
    // checked on what was opened, not on a name that could have changed in between.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, qt_error_string(errno));
        return false;
    }
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        setError(error, qt_error_string(errno));
    } else if (!S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral("Not a regular file"));
        ok = false;
    } else if (st.st_size > maxBytes) {
        setError(error, tooLargeText(maxBytes));
        ok = false;
    }
    if (ok) {
        // A file that grows while it is read still stops at the limit plus one byte.
        QByteArray data(int(std::min<qint64>(st.st_size, maxBytes) + 1), Qt::Uninitialized);
        qint64 got = 0;
        while (ok) {
            // The buffer is full. Holding more than maxBytes means the file grew past the limit;
            // otherwise it doubles, capped at maxBytes + 1. For example, a 10-byte file with
            // maxBytes 100 gets 11 bytes, reads 10, and the next read returns 0.
            if (got == data.size()) {
                if (got > maxBytes)
                    break;
                data.resize(int(std::min<qint64>(data.size() * 2LL, maxBytes + 1)));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            // An interrupted read is retried and counts nothing.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                setError(error, qt_error_string(errno));
                ok = false;
            } else if (n == 0) {
                break;
            } else {
                got += n;
            }
        }
        // got can pass maxBytes only by filling the last buffer of maxBytes + 1 bytes.
        if (ok && got > maxBytes) {
            setError(error, tooLargeText(maxBytes));
            ok = false;
        }
        if (ok) {
            // Trims the spare byte and any room the file did not fill.
            data.resize(int(got));
            *bytes = data;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace plat::files
