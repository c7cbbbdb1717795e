#include "../../common/filesizelimit.h"
#include "core/core.h"
#include "core/export/encodingsource.h"
#include "core/export/mediaencoder.h"
#include "core/time.h"
#include "document/document.h"
#include "exportcompare.h"
#include "exportfixtures.h"
#include "fakesource.h"
#include "messagecapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

using namespace ExportFixtures;

namespace {

const QByteArray kOlderData("an older export the user keeps");

// The names in the folder, made for one test row.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The export of a child process, killed half-way: the output and the project's seconds.
int runExportChild(const QString &path, int seconds);

QStringList metricNames(const QStringList &infos)
{
    QStringList names;
    for (const QString &line : infos) {
        if (line.startsWith(QLatin1Char('\n')))
            names << line.mid(1).section(QLatin1Char('\t'), 0, 0);
    }
    return names;
}

} // namespace

class TstMediaEncoder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static void setUp(mediaencoder &encoder, Document *document, const QString &path,
                      FakeSource::Options options = {})
    {
        encoder.setDocument(document);
        encoder.setOutputPath(path);
        encoder.setSize(QSize(320, 240));
        encoder.setQuality(2);
        encoder.setSourceFactory([options] { return std::make_unique<FakeSource>(options); });
    }

    static void makeDocument(Document &document, qint64 ticks)
    {
        document.setDurations(Time(ticks), Time(ticks));
    }

    // An empty folder of the test function and row of its own; empty when it cannot be made.
    QString rowFolder() const
    {
        const QString name = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                             QString::fromLatin1(QTest::currentDataTag());
        const QString folder = m_dir.filePath(name);
        return QDir().mkpath(folder) ? folder : QString();
    }

    // Waits for the export thread to end (each export ends with running cleared).
    static bool waitIdle(mediaencoder &encoder)
    {
        for (int i = 0; i < 6000 && encoder.isRunning(); ++i)
            QTest::qWait(10);
        QTest::qWait(20); // the queued signals
        return !encoder.isRunning();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        core::instance();
    }

    void endToEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::newRow("mp4") << "project.mp4"
                             << "h264"
                             << "aac";
        QTest::newRow("webm") << "project.webm"
                              << "vp9"
                              << "opus";
        QTest::newRow("mp3") << "project.mp3"
                             << ""
                             << "mp3";
        QTest::newRow("mp4, name outside ASCII")
            << QString::fromUtf8("projekt ü 漢字.MP4") << "h264"
            << "aac";
        // The longest names the folder takes, where the working name needs room for its tag.
        QTest::newRow("mp4, 250-byte name") << QString(246, QLatin1Char('n')) + ".mp4" << "h264"
                                            << "aac";
        QTest::newRow("webm, 255-byte name outside ASCII")
            << QString(123, QChar(0xfc)) + "n.webm" << "vp9"
            << "opus";
    }
    void endToEnd()
    {
        QFETCH(QString, name);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        const QString path = m_dir.filePath(name);
        Document document;
        makeDocument(document, 2 * kTicks);
        mediaencoder encoder;
        setUp(encoder, &document, path);
        QSignalSpy started(&encoder, &mediaencoder::started);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy times(&encoder, &mediaencoder::currentTime);
        QThread *handlerThread = nullptr;
        connect(
            &document, &Document::lastExportedPathChanged, this,
            [&] { handlerThread = QThread::currentThread(); }, Qt::DirectConnection);

        MessageCapture capture;
        encoder.start();
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), 60000);
        QVERIFY(waitIdle(encoder));
        QCOMPARE(errors.size(), 0);
        QCOMPARE(started.size(), 1);
        QCOMPARE(completed.size(), 1);
        QVERIFY(!times.isEmpty());
        // Video: the position after the last frame is the project's end; MP3: the audio
        // position, at most one encoder frame past it.
        const qint64 last = times.last().first().toLongLong();
        if (!videoCodec.isEmpty())
            QCOMPARE(last, 2 * kTicks);
        else
            QVERIFY(last >= 2 * kTicks && last < 2 * kTicks + kTicks / 20);
        // The completion handler ran on this (the user-interface) thread.
        QCOMPARE(document.lastExportedPath(), path);
        QCOMPARE(document.size(), QSize(320, 240));
        QCOMPARE(handlerThread, QThread::currentThread());
        const QStringList metrics = metricNames(capture.infos);
        QVERIFY2(metrics.contains("gres") && metrics.contains("end") && !metrics.contains("err1"),
                 qPrintable(metrics.join(',')));
        // The format counted is the file's own.
        const QString suffix = QFileInfo(name).suffix().toLower();
        QVERIFY(capture.infos.contains(QStringLiteral("\ngformat\t%1\t").arg(suffix)));

        const Probe p = probe(path);
        QCOMPARE(p.stream(QStringLiteral("video")).value("codec_name").toString(), videoCodec);
        QCOMPARE(p.stream(QStringLiteral("audio")).value("codec_name").toString(), audioCodec);
        // Within one frame; an MP3 also carries its encoder's delay and padding (ffmpeg's own
        // 2-second MP3 probes as 2.04 s).
        const double tolerance = videoCodec.isEmpty() ? 0.05 : 1.0 / 30 + 0.001;
        QVERIFY2(qAbs(p.duration - 2.0) <= tolerance, qPrintable(QString::number(p.duration)));
        // Each stream lasts as long as the project.
        const QString lengthFault = streamLengthFault(path, 2.0);
        QVERIFY2(lengthFault.isEmpty(), qPrintable(lengthFault));
        if (!videoCodec.isEmpty()) {
            const QJsonObject v = p.stream(QStringLiteral("video"));
            QCOMPARE(v.value("width").toInt(), 320);
            QCOMPARE(v.value("height").toInt(), 240);
            QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("30/1"));
            // 2 s at 30 fps: 60 frames, each showing the source frame of its time.
            const QVector<QImage> frames = decodeFrames(path);
            QCOMPARE(frames.size(), 60);
            for (int k = 0; k < frames.size(); ++k) {
                QCOMPARE(frameNumber(frames[k]), k);
                QVERIFY(psnr(frames[k], picture(QSize(320, 240), k)) >= 35.0);
            }
        }
        int channels = 0, rate = 0;
        const QVector<float> samples = decodeAudio(path, &channels, &rate);
        QVERIFY(channels > 0);
        QVERIFY(toneShare(samples, channels, rate, 440.0) > 0.9);
    }

    // However the export runs (paused half-way and resumed, its renderer falling behind), it
    // writes the file a straight export writes, byte for byte.
    void sameFileHoweverTheExportRuns_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::addColumn<int>("busyAsks");
        QTest::newRow("paused half-way") << true << 0;
        QTest::newRow("renderer falling behind") << false << 3;
        QTest::newRow("renderer falling behind, paused half-way") << true << 3;
    }
    void sameFileHoweverTheExportRuns()
    {
        QFETCH(bool, pause);
        QFETCH(int, busyAsks);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        Document document;
        makeDocument(document, kTicks);
        const QString straight = QDir(folder).filePath(QStringLiteral("straight.mp4"));
        const QString other = QDir(folder).filePath(QStringLiteral("other.mp4"));
        {
            mediaencoder encoder;
            setUp(encoder, &document, straight);
            QSignalSpy completed(&encoder, &mediaencoder::completed);
            encoder.start();
            QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), 60000);
            QVERIFY(waitIdle(encoder));
        }
        FakeSource::Options options;
        options.busyAsks = busyAsks;
        mediaencoder encoder;
        setUp(encoder, &document, other, options);
        QSignalSpy pausedSpy(&encoder, &mediaencoder::paused);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        std::atomic<bool> once{false};
        if (pause)
            connect(
                &encoder, &mediaencoder::currentTime, &encoder,
                [&](qlonglong t) {
                    if (t >= kTicks / 2 && !once.exchange(true))
                        encoder.pause();
                },
                Qt::DirectConnection);
        encoder.start();
        if (pause) {
            QTRY_VERIFY_WITH_TIMEOUT(!pausedSpy.isEmpty(), 60000);
            QVERIFY(encoder.isPaused());
            QVERIFY(encoder.isRunning());
            encoder.pause(); // already paused: no second signal
            QCOMPARE(pausedSpy.size(), 1);
            encoder.start(); // resumes, starts no second thread
            QVERIFY(!encoder.isPaused());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), 60000);
        QVERIFY(waitIdle(encoder));
        QCOMPARE(completed.size(), 1);
        const QByteArray a = contents(straight);
        const QByteArray b = contents(other);
        QVERIFY(!a.isEmpty());
        if (a != b)
            QFAIL(qPrintable(describeDifference(straight, other)));
    }

    // A frame or a sound block that comes later than the logged wait, on any writer: the file
    // is the prompt export's, not one with a gap or a repeated picture.
    void lateProducersAreWaitedFor_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("lateBlock");
        QTest::addColumn<int>("lateFrame");
        QTest::newRow("mp4, late sound") << "mp4" << 12 << -1;
        QTest::newRow("mp4, late frame") << "mp4" << -1 << 9;
        QTest::newRow("webm, late sound") << "webm" << 12 << -1;
        QTest::newRow("mp3, late sound") << "mp3" << 12 << -1;
        QTest::newRow("webm, late frame and sound") << "webm" << 20 << 14;
    }
    void lateProducersAreWaitedFor()
    {
        QFETCH(QString, suffix);
        QFETCH(int, lateBlock);
        QFETCH(int, lateFrame);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        Document document;
        makeDocument(document, kTicks);
        const QString prompt = QDir(folder).filePath(QStringLiteral("prompt.") + suffix);
        const QString late = QDir(folder).filePath(QStringLiteral("late.") + suffix);
        for (const QString &path : {prompt, late}) {
            FakeSource::Options options;
            if (path == late) {
                options.lateBlock = lateBlock;
                options.lateFrame = lateFrame;
                // Well past the wait after which a block used to count as missing.
                options.lateMs = 1500;
            }
            mediaencoder encoder;
            setUp(encoder, &document, path, options);
            encoder.setFrameWaitLimit(200);
            QSignalSpy completed(&encoder, &mediaencoder::completed);
            QSignalSpy errors(&encoder, &mediaencoder::error);
            encoder.start();
            QVERIFY(waitIdle(encoder));
            QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
            QCOMPARE(completed.size(), 1);
        }
        const QByteArray a = contents(prompt);
        QVERIFY(!a.isEmpty());
        // A WebM file carries a random segment id: there the packets must be the same.
        if (suffix == QLatin1String("webm")) {
            const QStringList packets = packetList(prompt);
            QVERIFY(!packets.isEmpty());
            if (packets != packetList(late))
                QFAIL(qPrintable(describeDifference(prompt, late)));
        } else if (a != contents(late)) {
            QFAIL(qPrintable(describeDifference(prompt, late)));
        }
    }

    // A mixer whose thread ended before the end of the sound is a failure with its reason, not
    // a file with silence or a wait without end.
    void stoppedMixerFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mp4") << "stopped.mp4";
        QTest::newRow("webm") << "stopped.webm";
        QTest::newRow("mp3") << "stopped.mp3";
    }
    void stoppedMixerFails()
    {
        QFETCH(QString, name);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        Document document;
        makeDocument(document, 2 * kTicks);
        mediaencoder encoder;
        FakeSource::Options options;
        options.soundStopsAt = kTicks / 2;
        setUp(encoder, &document, path, options);
        encoder.setFrameWaitLimit(30);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        encoder.start();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty() || !completed.isEmpty(), 60000);
        QVERIFY(waitIdle(encoder));
        QCOMPARE(completed.size(), 0);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().first().toString().startsWith(
                     QStringLiteral("Can't read audio from mediaprocessor.")),
                 qPrintable(errors.first().first().toString()));
        QVERIFY(!QFile::exists(path));
    }

    void pauseWhenIdleDoesNothing()
    {
        mediaencoder encoder;
        QSignalSpy paused(&encoder, &mediaencoder::paused);
        encoder.pause();
        QCOMPARE(paused.size(), 0);
        QVERIFY(!encoder.isPaused());
        QSignalSpy canceled(&encoder, &mediaencoder::canceled);
        encoder.cancel();
        QCOMPARE(canceled.size(), 0);
    }

    // A cancel leaves the target as it was: no file, or the older file untouched; nothing of the
    // new export stays.
    void cancel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whilePaused");
        QTest::addColumn<bool>("older");
        // The program ends right after the cancel: shutdown waits for the thread's clean-up.
        QTest::addColumn<bool>("shutDown");
        QTest::newRow("mp4 running") << "cancel.mp4" << false << false << false;
        QTest::newRow("webm paused") << "cancel.webm" << true << false << false;
        QTest::newRow("mp4 running, over an older file") << "cancel.mp4" << false << true << false;
        QTest::newRow("webm running, over an older file") << "cancel.webm" << false << true << false;
        QTest::newRow("mp3 running, over an older file") << "cancel.mp3" << false << true << false;
        QTest::newRow("mp4 running, shut down") << "cancel.mp4" << false << false << true;
        QTest::newRow("webm paused, over an older file, shut down")
            << "cancel.webm" << true << true << true;
    }
    void cancel()
    {
        QFETCH(QString, name);
        QFETCH(bool, whilePaused);
        QFETCH(bool, older);
        QFETCH(bool, shutDown);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        if (older)
            QVERIFY(writeFile(path, kOlderData));
        Document document;
        makeDocument(document, 20 * kTicks);
        mediaencoder encoder;
        setUp(encoder, &document, path);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        QSignalSpy canceled(&encoder, &mediaencoder::canceled);
        QSignalSpy paused(&encoder, &mediaencoder::paused);
        std::atomic<bool> once{false};
        connect(
            &encoder, &mediaencoder::currentTime, &encoder,
            [&](qlonglong t) {
                if (whilePaused && t >= kTicks / 2 && !once.exchange(true))
                    encoder.pause();
            },
            Qt::DirectConnection);
        QSignalSpy times(&encoder, &mediaencoder::currentTime);
        MessageCapture capture;
        encoder.start();
        if (whilePaused)
            QTRY_VERIFY_WITH_TIMEOUT(!paused.isEmpty(), 60000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(times.size() > 20, 60000);
        encoder.cancel();
        // The caller has its answer at once; the thread drops the unfinished file on its own.
        QVERIFY(!encoder.isRunning());
        QCOMPARE(canceled.size(), 1);
        if (shutDown) {
            encoder.shutdown();
            QCOMPARE(filesIn(folder), older ? QStringList{name} : QStringList());
        }
        if (older) {
            QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder), QStringList{name}, 30000);
            QCOMPARE(contents(path), kOlderData);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder), QStringList(), 30000);
        }
        QCOMPARE(completed.size(), 0);
        QVERIFY(document.lastExportedPath().isEmpty());
        QVERIFY(metricNames(capture.infos).contains("cancel"));
        encoder.cancel();
        QCOMPARE(canceled.size(), 1);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("contextFails");
        QTest::addColumn<bool>("framesNever");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("kept"); // a file was begun: kept beside the target, named
        QTest::newRow("unknown suffix")
            << "out.avi" << 2 * kTicks << false << false << "Can't start encoder." << false;
        QTest::newRow("no suffix")
            << "out" << 2 * kTicks << false << false << "Can't start encoder." << false;
        QTest::newRow("empty project")
            << "empty.mp4" << qint64(0) << false << false << "The project is empty." << false;
        QTest::newRow("no context")
            << "ctx.mp4" << 2 * kTicks << true << false
            << "Can't create video processor context for encoding." << false;
        QTest::newRow("frames never come")
            << "late.mp4" << 2 * kTicks << false << true
            << "Can't read video frame from mediaprocessor." << false;
        QTest::newRow("frames never come, webm")
            << "late.webm" << 2 * kTicks << false << true
            << "Can't read video frame from mediaprocessor." << true;
        QTest::newRow("name too long")
            << QString(252, QLatin1Char('n')) + ".mp4" << 2 * kTicks << false << false
            << "The file name is too long." << false;
        QTest::newRow("folder missing")
            << "missing/out.mp4" << 2 * kTicks << false << false << "Can't start encoder." << false;
        QTest::newRow("folder missing, webm") << "missing/out.webm" << 2 * kTicks << false << false
                                              << "Can't start encoder." << false;
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(qint64, duration);
        QFETCH(bool, contextFails);
        QFETCH(bool, framesNever);
        QFETCH(QString, error);
        QFETCH(bool, kept);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        Document document;
        makeDocument(document, duration);
        mediaencoder encoder;
        ExportFixtures::FakeSource::Options options;
        options.contextFails = contextFails;
        options.framesNever = framesNever;
        setUp(encoder, &document, path, options);
        encoder.setFrameWaitLimit(30);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        MessageCapture capture;
        encoder.start();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 60000);
        QVERIFY(waitIdle(encoder));
        QCOMPARE(errors.size(), 1);
        const QString text = errors.first().first().toString();
        QCOMPARE(completed.size(), 0);
        QVERIFY(document.lastExportedPath().isEmpty());
        QVERIFY(!QFile::exists(path));
        if (kept) {
            // What was begun stays, under its own name, and the message says where.
            const QStringList files = filesIn(folder);
            QCOMPARE(files.size(), 1);
            QCOMPARE(text, error + QStringLiteral(" The unfinished file is kept as %1.")
                                       .arg(QDir(folder).filePath(files.first())));
        } else {
            QCOMPARE(text, error);
            QCOMPARE(filesIn(folder), QStringList());
        }
        if (framesNever)
            QCOMPARE(capture.warnings.count(QStringLiteral("Can't read frame for encoder")), 3);
        if (contextFails)
            QVERIFY(metricNames(capture.infos).contains("failed"));
    }

    // A file that does not probe as the project (here overwritten after the writer closed it)
    // is an error, not a completed export.
    void damagedOutputIsAFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mp4") << "damaged.mp4";
        QTest::newRow("mp3") << "damaged.mp3";
    }
    void damagedOutputIsAFailure()
    {
        QFETCH(QString, name);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        Document document;
        makeDocument(document, 2 * kTicks);
        mediaencoder encoder;
        FakeSource::Options options;
        options.damagePath = path;
        setUp(encoder, &document, path, options);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        MessageCapture capture;
        encoder.start();
        QVERIFY(waitIdle(encoder));
        QCOMPARE(errors.size(), 1);
        // Never at the target; kept beside it and named.
        QVERIFY(!QFile::exists(path));
        const QStringList files = filesIn(folder);
        QCOMPARE(files.size(), 1);
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("The exported file is damaged. The unfinished file is kept as %1.")
                     .arg(QDir(folder).filePath(files.first())));
        QCOMPARE(completed.size(), 0);
        QVERIFY(document.lastExportedPath().isEmpty());
        QVERIFY(metricNames(capture.infos).contains("err1"));
    }

    // The remaining time after the first three seconds, once per whole second, from the share
    // of the project done so far. The clock advances one millisecond per 1000 ticks exported.
    void estimate()
    {
        Document document;
        makeDocument(document, 2 * kTicks);
        mediaencoder encoder;
        setUp(encoder, &document, m_dir.filePath(QStringLiteral("estimate.mp4")));
        const qint64 base = 1000000;
        std::atomic<qint64> position{0};
        encoder.setMsecSource([&] { return base + position.load() / 1000; });
        struct Estimate
        {
            qint64 value, position, elapsed;
        };
        QVector<Estimate> estimates;
        int expected = 0;
        qint64 lastSecond = 0;
        connect(
            &encoder, &mediaencoder::currentTime, &encoder,
            [&](qlonglong t) {
                position = t;
                const qint64 elapsed = t / 1000;
                if (elapsed > 3000 && elapsed / 1000 != lastSecond) {
                    lastSecond = elapsed / 1000;
                    ++expected;
                }
            },
            Qt::DirectConnection);
        connect(
            &encoder, &mediaencoder::estimate, &encoder,
            [&](qlonglong ms) {
                estimates.append({ms, position.load(), position.load() / 1000});
            },
            Qt::DirectConnection);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        encoder.start();
        QVERIFY(waitIdle(encoder));
        QCOMPARE(completed.size(), 1);
        QVERIFY(expected >= 10);
        QCOMPARE(estimates.size(), expected);
        qint64 second = 0;
        for (const Estimate &e : qAsConst(estimates)) {
            QVERIFY(e.elapsed > 3000);
            QVERIFY(e.elapsed / 1000 > second);
            second = e.elapsed / 1000;
            QCOMPARE(e.value, (2 * kTicks - e.position) * e.elapsed / e.position);
        }
    }

    // The thumbnail generator lets go of its renderer before the export builds its own.
    void thumbnailGeneratorIsFreedFirst()
    {
        QVERIFY(core::instance()->thumbGenerator());
        Document document;
        makeDocument(document, kTicks / 2);
        mediaencoder encoder;
        setUp(encoder, &document, m_dir.filePath(QStringLiteral("thumbs.mp4")));
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        MessageCapture capture;
        encoder.start();
        QVERIFY(waitIdle(encoder));
        QCOMPARE(completed.size(), 1);
        QVERIFY(capture.infos.contains(QStringLiteral("Release thumbnail generator resources")));
    }

    // The file may not grow past a limit (a full disk): MP4 retries, then pauses with the
    // error; WebM and MP3 stop with it. No "completed" either way; the older file at the
    // target stays as it was and what was written is kept beside it, named by the error.
    void writeFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("mp4") << "limited.mp4" << true;
        QTest::newRow("webm") << "limited.webm" << false;
        QTest::newRow("mp3") << "limited.mp3" << false;
    }
    void writeFailure()
    {
        QFETCH(QString, name);
        QFETCH(bool, pauses);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        QVERIFY(writeFile(path, kOlderData));
        Document document;
        makeDocument(document, 20 * kTicks);
        mediaencoder encoder;
        setUp(encoder, &document, path);
        encoder.setWriteRetry(2, 0);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy paused(&encoder, &mediaencoder::paused);
        QSignalSpy completed(&encoder, &mediaencoder::completed);

        bool failed = false;
        {
            FileSizeLimit limit(100000);
            QVERIFY(limit.isValid());
            encoder.start();
            QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 60000);
            failed = errors.size() == 1;
            if (pauses)
                QTRY_COMPARE_WITH_TIMEOUT(paused.size(), 1, 60000);
        }

        QVERIFY(failed);
        const QString text = errors.first().first().toString();
        if (pauses) {
            QVERIFY(encoder.isPaused());
            encoder.cancel();
        }
        QVERIFY(waitIdle(encoder));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(completed.size(), 0);
        QVERIFY(document.lastExportedPath().isEmpty());
        QCOMPARE(contents(path), kOlderData);
        const QStringList files = filesIn(folder);
        QCOMPARE(files.size(), 2);
        const QString keptFile = QDir(folder).filePath(files.at(files.first() == name ? 1 : 0));
        QVERIFY(QFileInfo(keptFile).size() > 0);
        const QString kept = QStringLiteral(" The unfinished file is kept as %1.").arg(keptFile);
        QVERIFY2(text == "Can't write video frame." + kept ||
                     text == "Can't write audio frame." + kept,
                 qPrintable(text));
    }

    // A write the disk refused pauses the export with the error; once there is room again,
    // resuming writes it again and the export completes with the file a prompt export writes.
    // The paused export is resumed twice, the first time while the disk is still full.
    void resumeAfterFailedWrite()
    {
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        Document document;
        makeDocument(document, 6 * kTicks);
        const QString prompt = QDir(folder).filePath(QStringLiteral("prompt.mp4"));
        {
            mediaencoder encoder;
            setUp(encoder, &document, prompt);
            QSignalSpy completed(&encoder, &mediaencoder::completed);
            encoder.start();
            QVERIFY(waitIdle(encoder));
            QCOMPARE(completed.size(), 1);
        }
        const QString path = QDir(folder).filePath(QStringLiteral("resumed.mp4"));
        QVERIFY(writeFile(path, kOlderData));
        mediaencoder encoder;
        setUp(encoder, &document, path);
        encoder.setWriteRetry(2, 0);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy paused(&encoder, &mediaencoder::paused);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        {
            FileSizeLimit limit(40000);
            QVERIFY(limit.isValid());
            encoder.start();
            QTRY_VERIFY_WITH_TIMEOUT(paused.size() == 1 && errors.size() == 1, 60000);
            QVERIFY(encoder.isPaused());
            QVERIFY(encoder.isRunning());
            QCOMPARE(contents(path), kOlderData);
            // Still no room: the same write fails again and pauses again.
            encoder.start();
            QTRY_VERIFY_WITH_TIMEOUT(paused.size() == 2 && errors.size() == 2, 60000);
            QVERIFY(encoder.isPaused());
        }
        encoder.start();
        QVERIFY(waitIdle(encoder));
        QCOMPARE(errors.size(), 2);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(document.lastExportedPath(), path);
        QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("prompt.mp4"),
                                               QStringLiteral("resumed.mp4")}));
        if (contents(prompt) != contents(path))
            QFAIL(qPrintable(describeDifference(prompt, path)));
    }

    // The user cancels while the finished file is being checked: the cancel holds, and the
    // target is what it was (an older file, or nothing).
    void cancelDuringTheFinalCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("older");
        QTest::newRow("mp4, no older file") << "checked.mp4" << false;
        QTest::newRow("mp4, older file") << "checked.mp4" << true;
        QTest::newRow("mp3, older file") << "checked.mp3" << true;
    }
    void cancelDuringTheFinalCheck()
    {
        QFETCH(QString, name);
        QFETCH(bool, older);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        if (older)
            QVERIFY(writeFile(path, kOlderData));
        Document document;
        makeDocument(document, kTicks);
        mediaencoder encoder;
        setUp(encoder, &document, path);
        QSemaphore cancelDone;
        std::atomic<bool> accepted{false};
        std::atomic<bool> checked{false};
        encoder.setFileCheck([&](const QString &, qint64, bool) {
            checked = true;
            QMetaObject::invokeMethod(
                &encoder,
                [&] {
                    accepted = encoder.cancel();
                    cancelDone.release();
                },
                Qt::QueuedConnection);
            // The check lasts until the user's cancel went through.
            return cancelDone.tryAcquire(1, 60000);
        });
        QSignalSpy canceled(&encoder, &mediaencoder::canceled);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        encoder.start();
        QTRY_VERIFY2_WITH_TIMEOUT(checked && !canceled.isEmpty(), "the check and the cancel",
                                  60000);
        QVERIFY(waitIdle(encoder));
        encoder.shutdown(); // its thread has dropped the file
        QVERIFY(accepted);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(errors.size(), 0);
        if (older) {
            QCOMPARE(contents(path), kOlderData);
            QCOMPARE(filesIn(folder), QStringList{name});
        } else {
            QVERIFY(!QFile::exists(path));
            QCOMPARE(filesIn(folder), QStringList());
        }
        QVERIFY(document.lastExportedPath().isEmpty());
    }

    // A write that keeps failing is tried again after a pause; a cancel in that pause ends the
    // export without waiting for the remaining attempts (here far longer than the test runs),
    // and a next export starts once it has ended.
    void cancelDuringWriteRetries()
    {
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(QStringLiteral("retried.mp4"));
        Document document;
        makeDocument(document, 20 * kTicks);
        mediaencoder encoder;
        setUp(encoder, &document, path);
        encoder.setWriteRetry(1000, 1000);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy canceled(&encoder, &mediaencoder::canceled);
        QSignalSpy started(&encoder, &mediaencoder::started);
        // The next export runs under the same limit and may fail on its own before it is
        // cancelled: only what the first one reported counts.
        std::atomic<int> errorsBeforeNext{-1};
        connect(
            &encoder, &mediaencoder::started, &encoder,
            [&] {
                if (started.size() == 2)
                    errorsBeforeNext = errors.size();
            },
            Qt::DirectConnection);
        {
            FileSizeLimit limit(100000);
            QVERIFY(limit.isValid());
            encoder.start();
            // The working file has reached the limit: every write from now on fails.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
                        if (f.size() >= 100000)
                            return true;
                    return false;
                }(),
                60000);
            encoder.cancel();
            QCOMPARE(canceled.size(), 1);
            QVERIFY(!encoder.isRunning());
            // Only an ended thread lets the next export start.
            encoder.setOutputPath(QDir(folder).filePath(QStringLiteral("next.mp3")));
            encoder.start();
            QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, 30000);
            encoder.cancel();
        }
        QCOMPARE(errorsBeforeNext.load(), 0);
    }

    // An export killed half-way (a crash, a power cut of the program) leaves no file at the
    // target: nothing, or the older file as it was.
    void killedExportLeavesTheTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("older");
        QTest::newRow("mp4") << "killed.mp4" << false;
        QTest::newRow("webm") << "killed.webm" << false;
        QTest::newRow("mp4 over an older file") << "killed.mp4" << true;
        QTest::newRow("webm over an older file") << "killed.webm" << true;
    }
    void killedExportLeavesTheTarget()
    {
        QFETCH(QString, name);
        QFETCH(bool, older);
        const QString folder = rowFolder();
        QVERIFY(!folder.isEmpty());
        const QString path = QDir(folder).filePath(name);
        if (older)
            QVERIFY(writeFile(path, kOlderData));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--export-child"), path, QStringLiteral("60")});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains("writing") && child.state() == QProcess::Running)
            if (child.waitForReadyRead(60000))
                said += child.readAllStandardOutput();
        QVERIFY2(said.contains("writing"), said.constData());
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        if (older)
            QCOMPARE(contents(path), kOlderData);
        else
            QVERIFY(!QFile::exists(path));
    }
};

namespace {

int runExportChild(const QString &path, int seconds)
{
    core::instance();
    Document document;
    document.setDurations(Time(seconds * kTicks), Time(seconds * kTicks));
    mediaencoder encoder;
    encoder.setDocument(&document);
    encoder.setOutputPath(path);
    encoder.setSize(QSize(320, 240));
    encoder.setSourceFactory([] { return std::make_unique<FakeSource>(FakeSource::Options{}); });
    std::atomic<bool> told{false};
    QObject::connect(
        &encoder, &mediaencoder::currentTime, &encoder,
        [&](qlonglong t) {
            if (t >= kTicks && !told.exchange(true)) {
                std::fputs("writing\n", stdout);
                std::fflush(stdout);
            }
        },
        Qt::DirectConnection);
    QObject::connect(&encoder, &mediaencoder::completed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    encoder.start();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--export-child") == 0)
        return runExportChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    TstMediaEncoder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediaencoder.moc"
