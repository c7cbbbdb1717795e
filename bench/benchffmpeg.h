#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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

} // namespace BenchFfmpeg
