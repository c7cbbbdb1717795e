/*
 * Lets one process per user and application id act as the running instance and receive text from
 * later launches. isRunning takes a non-blocking flock on a lock file in a private runtime folder;
 * the winner listens on a local socket there, and a process that fails to get the lock is told an
 * instance runs and can call sendMessage. Each message is a 4-byte big-endian length and the UTF-8
 * text, answered by one acknowledgement byte. Folder, socket file and peer credentials are all
 * checked against the effective user before use.
 */
#include "platform/singleinstance/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSingleInstance, "platform.singleinstance")

namespace plat {

namespace {

// A message travels as a 32-bit big-endian length and its UTF-8 bytes; the instance answers
// with one acknowledgement byte.
constexpr char kAck = 0x06;
constexpr int kHeaderBytes = 4;
// A client that has not sent its whole message by then is dropped.
constexpr int kServerReadTimeoutMs = 5000;
constexpr int kRetryPauseMs = 50;

// lstat keeps a symbolic link from passing as the folder; the folder must be the user's own with
// no group or other permission bits.
bool isPrivateFolder(const QString &path)
{
    struct stat st
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Folder of the user's own in the temporary folder, made 0700. One that exists must be a real
// folder of this user; looser permissions are closed again.
QString privateTempFolder()
{
    const QString path =
        QDir::tempPath() + QStringLiteral("/vve-runtime-") + QString::number(geteuid());
    const QByteArray native = QFile::encodeName(path);
    // An existing folder is accepted only after the same checks as a new one, so a folder someone
    // else made there ends the search with an empty path.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st
    {
    };
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return QString();
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0)
        return QString();
    return isPrivateFolder(path) ? path : QString();
}

// Socket file names allow a short set of characters.
QString fileBaseName(const QString &appId)
{
    QString name;
    for (const QChar c : appId) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('.') || c == QLatin1Char('-');
        // Example: "My App/2" becomes "My_App_2"; an empty id gives "application".
        name += plain ? c : QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("application") : name;
}

bool peerIsSameUser(qintptr fd)
{
    struct ucred cred
    {
    };
    socklen_t length = sizeof(cred);
    // SO_PEERCRED gives the credentials of the process at the other end, so this checks the peer
    // itself rather than the socket file.
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred))
        return false;
    return cred.uid == geteuid();
}

// The socket is talked to only when it is a socket of this user that others cannot open.
bool isTrustedSocket(const QString &path, bool *exists)
{
    struct stat st
    {
    };
    *exists = lstat(QFile::encodeName(path).constData(), &st) == 0;
    // *exists is set even when the checks fail, so the caller can tell a missing socket, which it
    // waits for, from a foreign one, which it refuses.
    return *exists && S_ISSOCK(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

int remainingMs(const QElapsedTimer &clock, int timeoutMs)
{
    return qMax(0, timeoutMs - int(clock.elapsed()));
}

} // namespace

class SingleInstance::Private
{
public:
    SingleInstance *owner = nullptr;
    QString folder;
    QString socketPath;
    QString lockPath;
    // lockFd holds the flock for the object's lifetime; closing it in the destructor releases the
    // lock.
    int lockFd = -1;
    bool checked = false;
    bool running = false;
    QLocalServer *server = nullptr;

    bool takeLock();
    void listen();
    void onNewConnection();
};

bool SingleInstance::Private::takeLock()
{
    const int fd = open(QFile::encodeName(lockPath).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcSingleInstance)
            << "Cannot open the instance lock" << lockPath << ":" << strerror(errno);
        return false;
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        qCWarning(lcSingleInstance) << "The instance lock is not the user's own file:" << lockPath;
        close(fd);
        return false;
    }
    // Any flock failure, not only a lock held elsewhere, is taken as another instance running.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        running = true;
        return false;
    }
    lockFd = fd;
    return true;
}

void SingleInstance::Private::listen()
{
    // Holding the lock, whatever sits at the socket's place was left by a process that ended
    // without cleaning up.
    if (unlink(QFile::encodeName(socketPath).constData()) == 0)
        qCInfo(lcSingleInstance) << "Removed a stale instance socket:" << socketPath;
    server = new QLocalServer(owner);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // After a failed listen this process still holds the lock and counts as the running instance,
    // but others' sendMessage finds no socket and returns false at its timeout.
    if (!server->listen(socketPath)) {
        qCWarning(lcSingleInstance)
            << "Cannot listen on" << socketPath << ":" << server->errorString();
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, owner, [this] { onNewConnection(); });
}

void SingleInstance::Private::onNewConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcSingleInstance) << "Refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] {
            qCWarning(lcSingleInstance) << "Dropped a client that sent no whole message";
            socket->abort();
            socket->deleteLater();
        });
        timer->start(kServerReadTimeoutMs);
        auto onData = [this, socket] {
            if (socket->bytesAvailable() < kHeaderBytes)
                return;
            uchar header[kHeaderBytes];
            // peek leaves the header in the buffer, so a message arriving in pieces is checked
            // again on each readyRead until all of it is there. Example: header 00 00 00 05 needs
            // 9 bytes available.
            socket->peek(reinterpret_cast<char *>(header), kHeaderBytes);
            const quint32 length = qFromBigEndian<quint32>(header);
            // The length is checked before waiting for the body, so a claimed size over the limit
            // drops the client at once.
            if (length > quint32(kMaxMessageBytes)) {
                qCWarning(lcSingleInstance) << "Dropped a message of" << length << "bytes";
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
                return;
            socket->read(kHeaderBytes);
            const QString text = QString::fromUtf8(socket->read(length));
            socket->write(&kAck, 1);
            socket->flush();
            socket->disconnectFromServer();
            emit owner->messageReceived(text);
        };
        QObject::connect(socket, &QLocalSocket::readyRead, socket, onData);
        // Data that came with the connection may already be buffered before readyRead was
        // connected, so it is handled at once.
        onData();
    }
}

SingleInstance::SingleInstance(const QString &appId, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->owner = this;
    d->folder = runtimeFolder();
    // Without a folder both paths stay empty: isRunning then reports false and sendMessage fails.
    if (d->folder.isEmpty())
        return;
    const QString base =
        fileBaseName(appId.isEmpty() ? QCoreApplication::applicationName() : appId);
    d->socketPath = d->folder + QLatin1Char('/') + base + QStringLiteral(".socket");
    d->lockPath = d->folder + QLatin1Char('/') + base + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    // Closing removes the socket file; the connections go with the server, before d.
    delete d->server;
    // The lock file stays: removing it could let a process that opened it meanwhile take a
    // lock nobody else sees.
    if (d->lockFd >= 0)
        close(d->lockFd);
}

bool SingleInstance::isRunning()
{
    if (d->checked)
        return d->running;
    d->checked = true;
    if (d->folder.isEmpty()) {
        qCWarning(lcSingleInstance)
            << "No private runtime folder; running without the single-instance check";
        return false;
    }
    // listen is reached only by the lock holder; a process that lost the lock has running set by
    // takeLock.
    if (d->takeLock())
        d->listen();
    return d->running;
}

bool SingleInstance::sendMessage(const QString &text, int timeoutMs)
{
    if (d->socketPath.isEmpty())
        return false;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxMessageBytes) {
        qCWarning(lcSingleInstance) << "Message too long to send:" << bytes.size() << "bytes";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    for (;;) {
        bool exists = false;
        // Connects only to a trusted socket; a foreign one ends the call at once, while a missing
        // one or a failed connect is retried every 50 ms as long as more than 50 ms of timeoutMs
        // remain.
        if (isTrustedSocket(d->socketPath, &exists)) {
            socket.connectToServer(d->socketPath);
            if (socket.waitForConnected(remainingMs(clock, timeoutMs)))
                break;
            socket.abort();
        } else if (exists) {
            qCWarning(lcSingleInstance)
                << "The instance socket is not the user's own:" << d->socketPath;
            return false;
        }
        // The running instance may not listen yet.
        if (remainingMs(clock, timeoutMs) <= kRetryPauseMs)
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    // The file checks cover the path; this checks the process that accepted.
    if (!peerIsSameUser(socket.socketDescriptor())) {
        qCWarning(lcSingleInstance) << "The instance socket belongs to another user";
        socket.abort();
        return false;
    }
    uchar header[kHeaderBytes];
    qToBigEndian<quint32>(quint32(bytes.size()), header);
    socket.write(reinterpret_cast<const char *>(header), kHeaderBytes);
    socket.write(bytes);
    // All waits share one clock, so connecting, writing and the acknowledgement together stay
    // within timeoutMs from the call's start.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(clock, timeoutMs)))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        const int left = remainingMs(clock, timeoutMs);
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAck;
}

QString SingleInstance::socketPath() const
{
    return d->socketPath;
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        // cleanPath drops a trailing slash so joined file names get a single separator; an
        // unusable XDG_RUNTIME_DIR falls back to the temporary folder with a warning.
        if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
            return QDir::cleanPath(runtime);
        qCWarning(lcSingleInstance)
            << "XDG_RUNTIME_DIR is not a private folder of the user:" << runtime;
    }
    return privateTempFolder();
}

} // namespace plat
