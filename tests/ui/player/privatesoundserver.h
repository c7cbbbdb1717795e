#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

// A process that is killed when the thread that started it ends. A test that aborts (a crash,
// or the test library's limit on one test function) runs no destructor: a daemon it started
// would run on, holding the test runner's output pipe, and the runner would wait for it for
// ever.
class ChildOfTest : public QProcess
{
protected:
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

// A PulseAudio daemon of the test's own, set up as CI sets up the shared one (the system's
// start-up script, then a null sink "vve_null" as the default sink), in a temporary folder. The
// test may kill and restart it; the machine's shared server, which other tests play on, is never
// touched.
class PrivateSoundServer
{
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer() { kill(); }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    QString socketPath() const { return m_dir.filePath(QStringLiteral("run/native")); }
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    QString cookiePath() const { return m_dir.filePath(QStringLiteral(".config/pulse/cookie")); }
    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    // Starts the daemon with the system's own start-up script, adds the null sink and makes it
    // the default, and waits until it answers; false with the reason otherwise.
    bool start(QString *error)
    {
        kill();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Its own runtime, state and cookie folders: the shared server's pid file, socket and
        // cookie stay out of its way, and it out of theirs.
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        env.remove(QStringLiteral("PULSE_COOKIE"));
        m_process.reset(new ChildOfTest);
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->start(QStringLiteral("pulseaudio"),
                         {QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--daemonize=no"),
                          QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--log-level=error")});
        if (!m_process->waitForStarted(30000)) {
            *error = QStringLiteral("pulseaudio did not start: ") + m_process->errorString();
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        // A loaded machine may take seconds to bring a daemon up.
        while (!pactl({QStringLiteral("info")})) {
            if (m_process->state() != QProcess::Running || waited.elapsed() > 30000) {
                *error =
                    QStringLiteral("the private sound server did not answer on ") + socketPath();
                return false;
            }
            QThread::msleep(50);
        }
        if (!pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                    QStringLiteral("sink_name=vve_null")}) ||
            !pactl({QStringLiteral("set-default-sink"), QStringLiteral("vve_null")})) {
            *error = QStringLiteral("no null sink on the private sound server");
            return false;
        }
        return true;
    }

    // Kills the daemon by its own PID, as a crash or a user's kill would end it.
    void kill()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(30000);
        }
        m_process.reset();
    }

    bool pactl(const QStringList &args, QString *out = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_COOKIE"), cookiePath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), address()} + args);
        if (!p.waitForFinished(30000))
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The server's playback streams, one line each.
    QStringList sinkInputs() const
    {
        QString out;
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
              &out);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
};
