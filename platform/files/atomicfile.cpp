#include "platform/files/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::files {

struct AtomicFile::Private
{
    QString path;
    QByteArray target;
    QByteArray temporary;
    QString error;
    int fd = -1;
    bool failed = false;
    bool durable = true;

    bool fail(const QString &text)
    {
        if (!failed)
            error = text;
        failed = true;
        return false;
    }
    bool failErrno(const char *what, int err)
    {
        return fail(QString::fromLatin1(what) + QStringLiteral(": ") + qt_error_string(err));
    }
    void discard()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        temporary.clear();
    }
};

namespace {

// The file a save replaces: a link is followed so that the link itself stays.
QString resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// The rename is made durable; a file system that cannot sync a folder still did the rename.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
}

AtomicFile::~AtomicFile()
{
    d->discard();
}

void AtomicFile::setDurable(bool durable)
{
    d->durable = durable;
}

bool AtomicFile::open()
{
    d->discard();
    d->failed = false;
    d->error.clear();
    if (d->path.isEmpty())
        return d->fail(QStringLiteral("No file name"));
    d->target = QFile::encodeName(resolvedTarget(d->path));
    // "<name>.XXXXXX" in the target's own folder: the rename then never crosses file systems,
    // and a file left by a crash has the form that the program's clean-ups look for.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 64 && d->fd < 0; ++attempt) {
        QByteArray suffix(6, Qt::Uninitialized);
        for (char &c : suffix)
            c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        d->temporary = d->target + '.' + suffix;
        d->fd = ::open(d->temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (d->fd < 0 && errno != EEXIST)
            break;
    }
    if (d->fd < 0) {
        const int err = errno;
        d->temporary.clear();
        return d->failErrno("Cannot create the file", err);
    }
    // The replaced file keeps its permissions.
    struct stat st
    {
    };
    if (::stat(d->target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(d->fd, st.st_mode & 07777);
    return true;
}

bool AtomicFile::write(const char *data, qint64 size)
{
    if (d->failed)
        return false;
    if (d->fd < 0)
        return d->fail(QStringLiteral("The file is not open"));
    while (size > 0) {
        const ssize_t n = ::write(d->fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return d->failErrno("Cannot write the file", errno);
        if (n == 0)
            return d->failErrno("Cannot write the file", ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (d->fd < 0 && !d->failed)
        d->fail(QStringLiteral("The file is not open"));
    if (d->failed) {
        d->discard();
        return false;
    }
    // Delayed allocation may only fail here, and a rename before the data is on disk could
    // leave an empty file after a power cut.
    if (d->durable && ::fsync(d->fd) != 0) {
        const int err = errno;
        d->discard();
        return d->failErrno("Cannot write the file", err);
    }
    const int fd = d->fd;
    d->fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        d->discard();
        return d->failErrno("Cannot write the file", err);
    }
    if (::rename(d->temporary.constData(), d->target.constData()) != 0) {
        const int err = errno;
        d->discard();
        return d->failErrno("Cannot replace the file", err);
    }
    d->temporary.clear();
    if (d->durable)
        syncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(d->target)).absolutePath()));
    return true;
}

void AtomicFile::cancel()
{
    d->discard();
}

QString AtomicFile::errorString() const
{
    return d->error;
}

bool AtomicFile::writeAll(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace plat::files
