/*
 * Makes the test media files on demand by running ffmpeg with an argument list chosen by file name
 * from a recipe table. path() returns a fixture that already exists in the fixture folder.
 * Otherwise it takes a lock file in that folder, checks again, writes the file under a temporary
 * name and renames it. A recipe with a source first gets that fixture through path() itself,
 * letting go of the lock meanwhile, and passes it to ffmpeg as input. The folder and the ffmpeg
 * program come from environment variables, with build-time defaults when they are empty.
 */
#include "testfixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QtGlobal>

namespace {

struct Recipe
{
    QStringList args; // output file name is appended
    QString source;   // another fixture this one is made from (-i), empty if none
};

// Builds the whole table on each call; the keys are the fixture names, and ffmpeg infers each
// output format from the name's extension, since no output -f is given.
QHash<QString, Recipe> recipes()
{
    const QString lavfi = QStringLiteral("lavfi");
    QHash<QString, Recipe> r;
    r.insert(QStringLiteral("clip_h264_aac.mp4"),
             {{"-f", lavfi, "-i", "testsrc2=size=320x240:rate=30:duration=2", "-f", lavfi, "-i",
               "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
               "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k", "-shortest",
               "-movflags", "+faststart"},
              {}});
    r.insert(QStringLiteral("clip_vp8_vorbis.webm"),
             {{"-f", lavfi, "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f", lavfi, "-i",
               "sine=frequency=660:duration=2", "-c:v", "libvpx", "-deadline", "realtime",
               "-cpu-used", "8", "-b:v", "500k", "-c:a", "libvorbis", "-shortest"},
              {}});
    r.insert(QStringLiteral("tone_stereo.mp3"),
             {{"-f", lavfi, "-i", "aevalsrc=sin(2*PI*440*t)|sin(2*PI*660*t):s=44100:d=2", "-c:a",
               "libmp3lame", "-b:a", "128k"},
              {}});
    r.insert(QStringLiteral("tone.wav"),
             {{"-f", lavfi, "-i", "sine=frequency=1000:sample_rate=48000:duration=1", "-ac", "2",
               "-c:a", "pcm_s16le"},
              {}});
    r.insert(QStringLiteral("photo.png"),
             {{"-f", lavfi, "-i", "testsrc2=size=640x480", "-frames:v", "1"}, {}});
    r.insert(QStringLiteral("photo.jpg"),
             {{"-f", lavfi, "-i", "testsrc2=size=640x480", "-frames:v", "1", "-q:v", "3"}, {}});
    r.insert(QStringLiteral("ntsc_720p.mp4"),
             {{"-f", lavfi, "-i", "smptebars=size=1280x720:rate=30000/1001:duration=1", "-f", lavfi,
               "-i", "anullsrc=r=44100:cl=mono", "-shortest", "-c:v", "libx264", "-preset",
               "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"},
              {}});
    // Frame N gets luma 16+3N: 2 s at 30 fps is frames 0 to 59, so luma runs from 16 up to
    // 16+177=193. -qp 0 keeps those values exact, and -g 10 puts a key frame every 10 frames.
    r.insert(QStringLiteral("framecount.mp4"),
             {{"-f", lavfi, "-i",
               "color=c=black:s=64x64:r=30:d=2,format=yuv420p,geq=lum='16+N*3':cb=128:cr=128",
               "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "10"},
              {}});
    // A picture a person can read (time and frame number at the top) with the frame code in a
    // 32-pixel square at the bottom left.
    r.insert(QStringLiteral("framecount_picture.mp4"),
             {{"-f", lavfi, "-i", "testsrc2=size=128x128:rate=30:d=2,format=yuv420p", "-f", lavfi,
               "-i",
               "color=c=black:s=32x32:r=30:d=2,format=yuv420p,geq=lum='16+N*3':cb=128:cr=128",
               "-filter_complex", "[0][1]overlay=0:96", "-c:v", "libx264", "-preset", "ultrafast",
               "-qp", "0", "-g", "10"},
              {}});
    // Has no encoder arguments of its own: the streams of clip_h264_aac.mp4 are copied unchanged
    // and only the rotate tag is added to the first video stream.
    r.insert(QStringLiteral("rotated90.mp4"),
             {{"-c", "copy", "-metadata:s:v:0", "rotate=90"}, QStringLiteral("clip_h264_aac.mp4")});
    return r;
}

// An empty VVE_FIXTURE_DIR counts as unset and gives the build's default folder.
QString fixtureDir()
{
    const QByteArray env = qgetenv("VVE_FIXTURE_DIR");
    return env.isEmpty() ? QStringLiteral(VVE_DEFAULT_FIXTURE_DIR) : QString::fromLocal8Bit(env);
}

} // namespace

namespace TestFixtures {

QStringList names()
{
    // Sorted because the order of QHash keys is unspecified.
    QStringList n = recipes().keys();
    n.sort();
    return n;
}

QString ffmpegProgram()
{
    const QByteArray env = qgetenv("VVE_FFMPEG");
    return env.isEmpty() ? QStringLiteral(VVE_DEFAULT_FFMPEG) : QString::fromLocal8Bit(env);
}

bool runFfmpeg(const QStringList &arguments, QString *errorText, int timeoutMs)
{
    QProcess p;
    // Merging the channels puts ffmpeg's error output into the text returned through errorText.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ffmpegProgram(), arguments);
    // Fails when the program cannot be found or started within 10 s.
    if (!p.waitForStarted(10000)) {
        if (errorText)
            *errorText = QStringLiteral("cannot start ") + ffmpegProgram();
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        // The killed process is waited for once more, so it has ended before p is destroyed.
        p.kill();
        p.waitForFinished();
        if (errorText)
            *errorText = QStringLiteral("ffmpeg timed out");
        return false;
    }
    if (errorText)
        *errorText = QString::fromLocal8Bit(p.readAll());
    // A crash fails even when the exit code reads 0.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString path(const QString &name)
{
    const QHash<QString, Recipe> all = recipes();
    const auto it = all.constFind(name);
    if (it == all.constEnd()) {
        qWarning("unknown fixture %s", qPrintable(name));
        return {};
    }
    const QString dir = fixtureDir();
    // The folder must exist before the lock file can be made inside it.
    QDir().mkpath(dir);
    const QString target = dir + QLatin1Char('/') + name;
    // Fast path without the lock: a finished fixture only ever appears through the rename below.
    if (QFileInfo::exists(target))
        return target;

    QLockFile lock(dir + QStringLiteral("/.lock"));
    // Waits up to 300000 ms, five minutes, for another test process that is generating a fixture.
    if (!lock.tryLock(300000)) {
        qWarning("cannot lock the fixture folder %s", qPrintable(dir));
        return {};
    }
    // Checked again, since the process that held the lock may have made this very file.
    if (QFileInfo::exists(target))
        return target;

    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    if (!it->source.isEmpty()) {
        // The nested path() call locks the same lock file through its own QLockFile, so this one
        // is released first and taken again after.
        lock.unlock();
        const QString src = path(it->source);
        if (src.isEmpty())
            return {};
        if (!lock.tryLock(300000))
            return {};
        // Another process may have made the target while the lock was released.
        if (QFileInfo::exists(target))
            return target;
        args << QStringLiteral("-i") << src;
    }
    // Written under a temporary name so that a half-made file is never taken for a fixture.
    const QString partial = dir + QStringLiteral("/partial_") + name;
    // The output name ends up as the last argument. The prefix keeps the extension, so ffmpeg
    // picks the same container as for the final name.
    args << it->args << partial;
    QString err;
    if (!runFfmpeg(args, &err)) {
        // The half-written output is removed so that it is never left in the folder.
        QFile::remove(partial);
        qWarning("cannot make fixture %s: %s", qPrintable(name), qPrintable(err));
        return {};
    }
    // Without a warning, a failed rename gives an empty path, the same as a failed run.
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return {};
    }
    return target;
}

} // namespace TestFixtures
