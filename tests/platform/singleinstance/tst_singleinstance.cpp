/*
 * Tests plat::SingleInstance by running it in this process and in helper processes that share one
 * runtime folder. init gives each test a fresh XDG_RUNTIME_DIR with mode 0700, and helpers started
 * with QProcess inherit it, so every party computes the same socket and lock paths; cleanup
 * deletes the folder. Primary keeps a helper running as the instance and reads its output lines,
 * and sendFromHelper runs a helper as a second start and returns its exit code. rawListener and
 * hasPendingConnection build and probe sockets outside the layer to stand in for foreign ones.
 * Cases that need another user are skipped unless the test runs as root.
 */
#include "platform/singleinstance/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Bounds every wait on helper output, exits and signal spies, so a hung helper fails one test
// instead of blocking the run.
const int kWaitMs = 20000;

// The helper as the running instance.
class Primary
{
public:
    // start() returns before the helper owns the instance, so callers read the "ready" line before
    // they rely on it.
    explicit Primary(const QString &id)
    {
        m_process.setProgram(QStringLiteral(VVE_SINGLEINSTANCE_HELPER));
        m_process.setArguments({QStringLiteral("primary"), id});
        m_process.start();
    }
    // Kills a helper that is still running, so no instance outlives its test; waitForFinished
    // reaps the process.
    ~Primary()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    // Waits for one line of output; empty when none came.
    QString nextLine()
    {
        // Once the helper has exited or stays silent for kWaitMs, it checks once more, because a
        // last line can arrive together with the exit; if one is there, the recursive call returns
        // it.
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(kWaitMs))
                return m_process.canReadLine() ? nextLine() : QString();
        }
        // chopped(1) drops the newline that the helper writes after each line.
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// A second start run by the helper; its exit code.
int sendFromHelper(const QString &id, const QString &text, int timeoutMs = 5000)
{
    // Uses the same runtime folder and id as the test, because QProcess passes on the environment
    // that init set.
    QProcess p;
    p.start(QStringLiteral(VVE_SINGLEINSTANCE_HELPER),
            {QStringLiteral("send"), id, text, QString::number(timeoutMs)});
    // The test's own instance must answer while the helper waits.
    QSignalSpy finished(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    // QSignalSpy::wait spins the event loop, and that is what lets an instance in this process
    // accept and answer the helper; a blocking waitForFinished would leave it unanswered. A
    // timeout gives -1.
    if (!finished.wait(kWaitMs))
        return -1;
    // A crashed helper also gives -1, which none of its own exit codes (0 to 3, 64, 65) can match.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A listening socket made without the layer, to stand at the instance's place.
int rawListener(const QString &path)
{
    // Non-blocking, so that accept4 in hasPendingConnection returns at once when nobody connected,
    // instead of waiting.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // qstrncpy cuts the path to fit sun_path and always ends it with a zero byte.
    qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof(addr.sun_path));
    // bind fails when the path already exists; in that case the descriptor is closed and -1 is
    // returned.
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Takes at most one queued connection and closes it; true only if something connected to the
// listener.
bool hasPendingConnection(int listenerFd)
{
    const int c = accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0)
        close(c);
    return c >= 0;
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy has to store the ExitStatus argument of QProcess::finished, which needs the type
    // registered.
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void init();
    void cleanup();
    void messageReachesRunningInstance_data();
    void messageReachesRunningInstance();
    void secondStartReachesThisProcess();
    void silentInstanceGivesFailure();
    void staleSocketDoesNotBlock();
    void leftoverSocketFileIsReplaced();
    void foreignSocketIsNeverTrusted_data();
    void foreignSocketIsNeverTrusted();
    void otherUsersClientIsRefused();
    void oversizedMessagesAreRefused();
    void untrustedRuntimeFolderIsNotUsed_data();
    void untrustedRuntimeFolderIsNotUsed();

private:
    QString id() const { return QStringLiteral("tst.instance"); }
    std::unique_ptr<QTemporaryDir> m_runtime;
};

// Each test gets a new folder, so a socket or lock left by an earlier test cannot change the
// result.
void tst_SingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    // Mode 0700 owned by the test's user; untrustedRuntimeFolderIsNotUsed shows that other modes
    // or owners make the layer pick another folder.
    QCOMPARE(chmod(QFile::encodeName(m_runtime->path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void tst_SingleInstance::cleanup()
{
    // Deleting the QTemporaryDir removes the socket and lock files along with the folder.
    m_runtime.reset();
}

void tst_SingleInstance::messageReachesRunningInstance_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("text") << QStringLiteral("open /home/u/a b.mp4");
    QTest::newRow("unicode") << QStringLiteral("Größe ✓ 日本");
    // Exactly kMaxMessageBytes ASCII characters, which is as many UTF-8 bytes;
    // oversizedMessagesAreRefused sends one more.
    QTest::newRow("largest") << QString(plat::SingleInstance::kMaxMessageBytes, QLatin1Char('x'));
}

void tst_SingleInstance::messageReachesRunningInstance()
{
    QFETCH(QString, text);
    Primary primary(id());
    QCOMPARE(primary.nextLine(), QStringLiteral("ready"));

    // The primary holds the instance, so this in-process object is a second start; sendMessage
    // waits up to 5000 ms to be acknowledged.
    plat::SingleInstance second(id());
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage(text, 5000));
    QCOMPARE(primary.nextLine(), QStringLiteral("message:") + text);

    // A third start while the first still runs.
    QCOMPARE(sendFromHelper(id(), QStringLiteral("quit")), 0);
    // "quit" also ends the helper's event loop, so it exits on its own before the Primary
    // destructor runs.
    QCOMPARE(primary.nextLine(), QStringLiteral("message:quit"));
}

void tst_SingleInstance::secondStartReachesThisProcess()
{
    plat::SingleInstance first(id());
    // With no helper running, this object becomes the instance and listens in this process.
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &plat::SingleInstance::messageReceived);
    // Exit code 0 means this process acknowledged, which only works because sendFromHelper keeps
    // the event loop running.
    QCOMPARE(sendFromHelper(id(), QStringLiteral("hello")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kWaitMs);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("hello"));

    // Another program of the same user is another instance.
    plat::SingleInstance other(QStringLiteral("tst.other"));
    QVERIFY(!other.isRunning());
}

void tst_SingleInstance::silentInstanceGivesFailure()
{
    Primary primary(id());
    QCOMPARE(primary.nextLine(), QStringLiteral("ready"));
    // A hung instance: the connection is taken by the system but nobody answers.
    QCOMPARE(kill(pid_t(primary.pid()), SIGSTOP), 0);
    // A 300 ms timeout turns the missing answer from the stopped process into exit code 1 quickly.
    QCOMPARE(sendFromHelper(id(), QString(), 300), 1);
    // Resumes the helper before Primary's destructor kills it.
    kill(pid_t(primary.pid()), SIGCONT);
}

void tst_SingleInstance::staleSocketDoesNotBlock()
{
    QString socketPath;
    {
        // SIGKILL gives the helper no chance to remove its socket, and waiting for its end makes
        // sure the dead process no longer holds the lock.
        Primary crashed(id());
        QCOMPARE(crashed.nextLine(), QStringLiteral("ready"));
        // A temporary instance is used only to learn the socket path.
        socketPath = plat::SingleInstance(id()).socketPath();
        QCOMPARE(kill(pid_t(crashed.pid()), SIGKILL), 0);
        QVERIFY(crashed.process().waitForFinished(kWaitMs));
    }
    QVERIFY2(QFileInfo::exists(socketPath), "the killed instance leaves its socket");

    // The leftover socket file must not make the new object think an instance runs.
    plat::SingleInstance next(id());
    QVERIFY(!next.isRunning());
    QSignalSpy received(&next, &plat::SingleInstance::messageReceived);
    QCOMPARE(sendFromHelper(id(), QStringLiteral("after crash")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kWaitMs);
}

void tst_SingleInstance::leftoverSocketFileIsReplaced()
{
    // The temporary instance that gave the path is destroyed at the end of the statement, before
    // rawListener binds at that path.
    const QString socketPath = plat::SingleInstance(id()).socketPath();
    const int fd = rawListener(socketPath);
    QVERIFY(fd >= 0);
    // A connection to this file is refused, unlike the stopped helper in
    // silentInstanceGivesFailure, which still accepts.
    close(fd); // the file stays, nobody listens and nobody holds the lock

    plat::SingleInstance next(id());
    QVERIFY(!next.isRunning());
    QSignalSpy received(&next, &plat::SingleInstance::messageReceived);
    QCOMPARE(sendFromHelper(id(), QStringLiteral("x")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kWaitMs);
}

void tst_SingleInstance::foreignSocketIsNeverTrusted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to everybody") << QStringLiteral("mode");
    QTest::newRow("another user's") << QStringLiteral("owner");
    QTest::newRow("link to a socket") << QStringLiteral("link");
    QTest::newRow("not a socket") << QStringLiteral("file");
}

void tst_SingleInstance::foreignSocketIsNeverTrusted()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("owner") && geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    plat::SingleInstance probe(id());
    const QString socketPath = probe.socketPath();
    // The lock file sits next to the socket as "<id>.lock"; the test builds that name itself.
    const QString lockPath = QFileInfo(socketPath).path() + QStringLiteral("/tst.instance.lock");

    // Someone holds the lock, so a second start looks for the socket.
    const int lockFd = open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(lockFd >= 0);
    // flock locks taken through different open files conflict even inside one process, so the
    // layer's own attempt fails and it treats the socket as another instance's; LOCK_NB makes a
    // failure show at once.
    QCOMPARE(flock(lockFd, LOCK_EX | LOCK_NB), 0);

    // For "link" the real listener sits elsewhere in the runtime folder and the socket path
    // becomes a symbolic link to it.
    const QString listenerPath = kind == QLatin1String("link")
                                     ? m_runtime->path() + QStringLiteral("/real.socket")
                                     : socketPath;
    int listener = -1;
    // "file" puts an empty regular file where the socket should be.
    if (kind == QLatin1String("file")) {
        QFile file(socketPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        listener = rawListener(listenerPath);
        QVERIFY(listener >= 0);
        const QByteArray native = QFile::encodeName(listenerPath);
        // Only "mode" opens the socket to everybody; the other kinds keep 0700 so that just one
        // property differs.
        QCOMPARE(chmod(native.constData(), kind == QLatin1String("mode") ? 0777 : 0700), 0);
        if (kind == QLatin1String("owner"))
            QCOMPARE(chown(native.constData(), 65534, 65534), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(listenerPath, socketPath));
    }

    plat::SingleInstance second(id());
    // The held lock makes the instance look running, and sendMessage must still fail without using
    // the socket.
    QVERIFY(second.isRunning());
    QVERIFY(!second.sendMessage(QStringLiteral("secret"), 5000));
    if (listener >= 0) {
        // Fails if the layer connected at all, even when it sent nothing.
        QVERIFY2(!hasPendingConnection(listener), "the untrusted socket was connected to");
        close(listener);
    }
    // Closing the descriptor releases the flock.
    close(lockFd);
}

void tst_SingleInstance::otherUsersClientIsRefused()
{
    if (geteuid() != 0)
        QSKIP("connecting as another user needs root");
    plat::SingleInstance first(id());
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &plat::SingleInstance::messageReceived);
    // Open the folder and the socket to everybody, as a mistake of the system could.
    QCOMPARE(chmod(QFile::encodeName(m_runtime->path()).constData(), 0777), 0);
    QCOMPARE(chmod(QFile::encodeName(first.socketPath()).constData(), 0777), 0);

    // The helper calls setuid(65534) before it connects and exits 1 when it gets no answer within
    // 3000 ms; exit 65 would mean that setuid itself failed.
    QProcess p;
    p.start(QStringLiteral(VVE_SINGLEINSTANCE_HELPER),
            {QStringLiteral("send-as"), QStringLiteral("65534"), first.socketPath(),
             QStringLiteral("intruder")});
    QSignalSpy finished(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(p.exitCode(), 1);
    // The open modes let the other user reach the socket, so refusing it is left to the instance
    // alone.
    QCOMPARE(received.count(), 0);
}

void tst_SingleInstance::oversizedMessagesAreRefused()
{
    plat::SingleInstance first(id());
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &plat::SingleInstance::messageReceived);

    plat::SingleInstance second(id());
    QVERIFY(second.isRunning());
    const QString tooLong(plat::SingleInstance::kMaxMessageBytes + 1, QLatin1Char('x'));
    // Only one byte over the limit, and sendMessage reports failure.
    QVERIFY(!second.sendMessage(tooLong, 1000));

    // A client announcing more than the limit is dropped unanswered.
    QLocalSocket raw;
    raw.connectToServer(first.socketPath());
    QVERIFY(raw.waitForConnected(kWaitMs));
    // Four 0xff bytes read as a big-endian length of 4294967295, in the framing that the helper's
    // send-as mode uses.
    raw.write(QByteArray("\xff\xff\xff\xff", 4));
    raw.flush();
    // QTRY runs the event loop, so the disconnect by the instance is seen here.
    QTRY_VERIFY_WITH_TIMEOUT(raw.state() == QLocalSocket::UnconnectedState, kWaitMs);
    // No acknowledgement was sent back before the connection was dropped.
    QCOMPARE(raw.bytesAvailable(), 0);
    QCOMPARE(received.count(), 0);
}

void tst_SingleInstance::untrustedRuntimeFolderIsNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to everybody") << QStringLiteral("mode");
    QTest::newRow("another user's") << QStringLiteral("owner");
    QTest::newRow("relative") << QStringLiteral("relative");
}

void tst_SingleInstance::untrustedRuntimeFolderIsNotUsed()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("owner") && geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QByteArray native = QFile::encodeName(m_runtime->path());
    // Each row makes the folder named by XDG_RUNTIME_DIR untrusted in one way: open mode, another
    // owner, or a relative path.
    if (kind == QLatin1String("mode"))
        QCOMPARE(chmod(native.constData(), 0777), 0);
    if (kind == QLatin1String("owner"))
        QCOMPARE(chown(native.constData(), 65534, 65534), 0);
    if (kind == QLatin1String("relative"))
        qputenv("XDG_RUNTIME_DIR", "run/user");

    // A folder other than XDG_RUNTIME_DIR has to come back; lstat checks it as it is, so a
    // symbolic link would fail S_ISDIR.
    const QString folder = plat::SingleInstance::runtimeFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder != m_runtime->path());
    struct stat st
    {
    };
    QCOMPARE(lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, geteuid());
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // The socket has to live inside the replacement folder, not in the untrusted one.
    QVERIFY(plat::SingleInstance(id()).socketPath().startsWith(folder + QLatin1Char('/')));
    // Gives the folder back to this user; for the rows that did not chown it, nothing changes.
    chown(native.constData(), geteuid(), getegid());
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
