#include "core/import/ffmpegremuxer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace {

constexpr int kProcessTimeoutMs = 30000;

// "file:" keeps a name that looks like an option or a protocol a plain local file.
QString localUrl(const QString &path)
{
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

} // namespace

ffmpegremuxer::ffmpegremuxer(const QString &inputPath, const QString &outputPath)
    : m_inputPath(inputPath), m_outputPath(outputPath)
{}

ffmpegremuxer::~ffmpegremuxer()
{
    if (m_process)
        stop();
}

QString ffmpegremuxer::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString ffmpegremuxer::temporaryPath(const QString &outputPath)
{
    const QFileInfo info(outputPath);
    // Same folder (the rename stays on one file system), same suffix (ffmpeg picks the
    // container by it).
    return info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
           QStringLiteral(".part.") + info.suffix();
}

QStringList ffmpegremuxer::arguments(const QString &inputPath, const QString &temporaryPath)
{
    return {QStringLiteral("-y"),      QStringLiteral("-i"),   localUrl(inputPath),
            QStringLiteral("-vcodec"), QStringLiteral("copy"), QStringLiteral("-acodec"),
            QStringLiteral("copy"),    localUrl(temporaryPath)};
}

bool ffmpegremuxer::completeOutput(const QString &temporary, const QString &output)
{
    if (!QFileInfo(temporary).isFile())
        return false;
    QFile::remove(output);
    if (!QFile::rename(temporary, output)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

void ffmpegremuxer::run()
{
    m_succeeded = false;
    m_finished = false;
    dropProcess();
    m_process = new QProcess(this);
    const QString exe = program();
    m_process->setProgram(exe.isEmpty() ? QStringLiteral("ffmpeg") : exe);
    m_process->setArguments(arguments(m_inputPath, temporaryPath(m_outputPath)));
    m_process->setWorkingDirectory(QFileInfo(m_outputPath).absolutePath());
    m_process->setReadChannel(QProcess::StandardError);
    connect(m_process, &QProcess::errorOccurred, this, &ffmpegremuxer::onError);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ffmpegremuxer::onFinished);
    connect(m_process, &QProcess::readyRead, this, &ffmpegremuxer::onReadOutput,
            Qt::DirectConnection);
    m_process->start(QIODevice::ReadWrite);
}

void ffmpegremuxer::onReadOutput()
{
    if (!m_process)
        return;
    while (m_process->canReadLine()) {
        const QByteArray line = m_process->readLine(4096);
        std::fprintf(stderr, "line: %s\n===========\n", line.constData());
    }
}

void ffmpegremuxer::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (m_process) {
        m_process->readAllStandardOutput();
        m_process->readAllStandardError();
    }
    m_finished = true;
    const QString temporary = temporaryPath(m_outputPath);
    m_succeeded = exitStatus == QProcess::NormalExit && exitCode == 0 &&
                  completeOutput(temporary, m_outputPath);
    if (!m_succeeded)
        QFile::remove(temporary);
    if (m_succeeded) {
        qWarning() << "Remuxing complete: " << m_inputPath << " to " << m_outputPath;
        emit done();
    } else {
        qWarning() << "Remuxing failed: " << m_inputPath << " to " << m_outputPath;
        emit failed();
    }
}

void ffmpegremuxer::onError(QProcess::ProcessError error)
{
    // A crash also ends in finished(); only a failure to start ends here alone.
    if (error != QProcess::FailedToStart)
        return;
    m_finished = true;
    m_succeeded = false;
    dropProcess();
    QFile::remove(temporaryPath(m_outputPath));
    qWarning() << "Remuxing failed: " << m_inputPath << " to " << m_outputPath;
    emit failed();
}

void ffmpegremuxer::dropProcess()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(kProcessTimeoutMs);
    m_process->deleteLater();
    m_process = nullptr;
}

void ffmpegremuxer::stop()
{
    dropProcess();
    QFile::remove(temporaryPath(m_outputPath));
}

bool ffmpegremuxer::remux(const QString &inputPath, const QString &outputPath)
{
    const QString exe = program();
    if (exe.isEmpty())
        return false;
    const QString temporary = temporaryPath(outputPath);
    QProcess process;
    process.setProgram(exe);
    process.setArguments(arguments(inputPath, temporary));
    process.setWorkingDirectory(QFileInfo(outputPath).absolutePath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadWrite);
    bool ok =
        process.waitForStarted(kProcessTimeoutMs) && process.waitForFinished(kProcessTimeoutMs);
    if (!ok) {
        process.kill();
        process.waitForFinished(kProcessTimeoutMs);
    }
    ok = ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
         completeOutput(temporary, outputPath);
    if (!ok)
        QFile::remove(temporary);
    return ok;
}
