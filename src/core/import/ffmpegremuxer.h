#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Copies the video and audio streams of a media file into another container without
// re-encoding, with the system's ffmpeg program (found on PATH, given an argument list, never a
// shell). The copy is written under a temporary name next to the output and renamed when the
// program succeeded, so a partial copy is never taken for a finished one.
class ffmpegremuxer : public QObject
{
    Q_OBJECT

public:
    ffmpegremuxer(const QString &inputPath, const QString &outputPath);
    ~ffmpegremuxer() override;

    bool isSucceeded() const { return m_succeeded; }
    bool isFinished() const { return m_finished; }

    // Synchronous: true when the program ended with exit code 0 within the time limits and the
    // output was put in place.
    static bool remux(const QString &inputPath, const QString &outputPath);

    // The program ("ffmpeg" on PATH; empty when there is none) and its arguments.
    static QString program();
    static QStringList arguments(const QString &inputPath, const QString &temporaryPath);
    // The name the copy is written under before the rename.
    static QString temporaryPath(const QString &outputPath);

    // Ends a running program (not needed before deleting the remuxer).
    void stop();

public slots:
    void run();

signals:
    void done();
    void failed();

private slots:
    void onError(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadOutput();

private:
    static bool completeOutput(const QString &temporary, const QString &output);
    void dropProcess();

    QString m_inputPath;
    QString m_outputPath;
    QProcess *m_process = nullptr;
    bool m_succeeded = false;
    bool m_finished = false;
};
