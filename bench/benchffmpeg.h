#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

// The ffmpeg program the benchmarks compare with and make their sources with
// (VVE_BENCH_FFMPEG: the one found at configuration).
namespace BenchFfmpeg {

inline QString program()
{
    const QByteArray env = qgetenv("VVE_FFMPEG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? QStringLiteral(VVE_BENCH_FFMPEG) : found;
}

inline bool run(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program(), args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Wall and processor (user + system) seconds of a child process.
struct ChildTimes
{
    double wall = -1;
    double cpu = -1;
};

// Runs a program to its end, started without a copy of this process: a fork marks every page of
// the benchmark copy-on-write, and the code measured next would pay a page fault on each page it
// writes again (thousands for a decoder), which has nothing to do with the program compared with.
// Its times, negative when it failed.
inline ChildTimes spawnTimed(const QString &program, const QStringList &args)
{
    const QByteArray programPath = QFile::encodeName(program);
    std::vector<QByteArray> texts{programPath};
    for (const QString &arg : args)
        texts.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, programPath.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return {};
    }
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The ffmpeg program run as spawnTimed runs it.
inline bool spawn(const QStringList &args)
{
    return spawnTimed(program(), args).wall >= 0;
}

} // namespace BenchFfmpeg
