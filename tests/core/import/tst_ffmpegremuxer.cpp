/*
 * Checks the ffmpeg-based remuxer through its static helpers and as an object that reports by
 * signal. Each test copies a fixture clip or writes a small text file into one shared temporary
 * folder, remuxes it, and judges the result from outside: ffmpeg must decode the whole output, no
 * hidden ".part." temporary may remain, and a refused input must leave no output. The signal-based
 * tests call run() and wait on done or failed with QSignalSpy, while MessageCapture collects the
 * warnings that are logged. The last test empties PATH so the program cannot be found.
 */
#include "core/import/ffmpegremuxer.h"
#include "messagecapture.h"
#include "testfixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TstFfmpegRemuxer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString copyFixture(const QString &name, const QString &as)
    {
        // QFile::copy refuses to overwrite an existing file, so the target is removed first; this
        // lets a data row reuse a name an earlier row left behind.
        const QString target = m_dir.filePath(as);
        QFile::remove(target);
        // An empty string marks a failed copy, which every caller rejects with QVERIFY.
        return QFile::copy(TestFixtures::path(name), target) ? target : QString();
    }
    // Writes a 12-byte file that is not media; WriteOnly truncates anything left at that name.
    QString textFile(const QString &as)
    {
        const QString target = m_dir.filePath(as);
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("not a movie\n");
        return target;
    }
    // No stray temporary copies beside the outputs.
    bool noPartials() const
    {
        // The temporary name starts with a dot ("/b/.out.part.mp4" in the arguments test), so
        // Hidden is needed for the pattern to find it.
        return QDir(m_dir.path())
            .entryList({QStringLiteral("*.part.*")}, QDir::Files | QDir::Hidden)
            .isEmpty();
    }
    static bool streamsCopied(const QString &path)
    {
        // err receives ffmpeg's error output but is not examined; only the returned success
        // counts, and the file: prefix keeps a name such as "concat:out put.mkv" a local file.
        QString err;
        // Decoding the whole copy proves it is complete and readable.
        return TestFixtures::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-i"), QStringLiteral("file:") + path,
                                        QStringLiteral("-f"), QStringLiteral("null"),
                                        QStringLiteral("-")},
                                       &err);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Both streams are copied, not re-encoded, and -y lets ffmpeg replace an existing output;
    // every path gets a file: prefix, so "/a/-in.mts" is never parsed as an option. The temporary
    // path puts a dot before the base name and ".part" before the suffix: "/b/out.mp4" becomes
    // "/b/.out.part.mp4".
    void arguments()
    {
        const QStringList args =
            ffmpegremuxer::arguments(QStringLiteral("/a/-in.mts"), QStringLiteral("/b/out.mp4"));
        QCOMPARE(args, QStringList({"-y", "-i", "file:/a/-in.mts", "-vcodec", "copy", "-acodec",
                                    "copy", "file:/b/out.mp4"}));
        QCOMPARE(ffmpegremuxer::temporaryPath(QStringLiteral("/b/out.mp4")),
                 QStringLiteral("/b/.out.part.mp4"));
    }

    // Names that look like options or protocols stay plain local files.
    void remux_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("plain") << "in.mp4"
                               << "out.mp4";
        // The input begins with -i and holds a colon; the output begins with a protocol name and
        // holds a space.
        QTest::newRow("odd names") << "-i weird:name.mp4"
                                   << "concat:out put.mkv";
    }
    void remux()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        // The fixture is copied under the row's own name, so the remuxer is handed the odd name
        // itself.
        const QString in = copyFixture(QStringLiteral("clip_h264_aac.mp4"), input);
        QVERIFY(!in.isEmpty());
        const QString out = m_dir.filePath(output);
        QVERIFY(ffmpegremuxer::remux(in, out));
        QVERIFY(streamsCopied(out));
        QVERIFY(noPartials());
    }

    void existingOutputIsOverwritten()
    {
        const QString in =
            copyFixture(QStringLiteral("clip_h264_aac.mp4"), QStringLiteral("src.mp4"));
        // old.mp4 starts as the 12-byte text file; a size above 4096 bytes after the call shows
        // the clip replaced it.
        const QString out = textFile(QStringLiteral("old.mp4"));
        QVERIFY(ffmpegremuxer::remux(in, out));
        QVERIFY(QFileInfo(out).size() > 4096);
        QVERIFY(streamsCopied(out));
    }

    // Refusal is checked twice, through the blocking static call and through an object's run();
    // both must leave neither an output nor a temporary copy.
    void rejectedInput()
    {
        const QString in = textFile(QStringLiteral("notes.mts"));
        const QString out = m_dir.filePath(QStringLiteral("rejected.mp4"));
        QVERIFY(!ffmpegremuxer::remux(in, out));
        QVERIFY(!QFile::exists(out));
        QVERIFY(noPartials());

        ffmpegremuxer remuxer(in, out);
        QSignalSpy done(&remuxer, &ffmpegremuxer::done);
        QSignalSpy failed(&remuxer, &ffmpegremuxer::failed);
        MessageCapture capture;
        remuxer.run();
        // Waits up to 60 seconds; failed must fire and done must never fire.
        QVERIFY(failed.wait(60000));
        QCOMPARE(done.size(), 0);
        QVERIFY(remuxer.isFinished());
        QVERIFY(!remuxer.isSucceeded());
        QVERIFY(!capture.warnings.filter(QStringLiteral("Remuxing failed: ")).isEmpty());
        QVERIFY(!QFile::exists(out));
        QVERIFY(noPartials());
    }

    void asynchronous()
    {
        const QString in =
            copyFixture(QStringLiteral("clip_h264_aac.mp4"), QStringLiteral("async.mp4"));
        const QString out = m_dir.filePath(QStringLiteral("async-out.mp4"));
        ffmpegremuxer remuxer(in, out);
        QSignalSpy done(&remuxer, &ffmpegremuxer::done);
        MessageCapture capture;
        remuxer.run();
        QVERIFY(done.wait(60000));
        QVERIFY(remuxer.isSucceeded());
        QVERIFY(streamsCopied(out));
        // Success is reported both by the done signal and by a logged warning starting with
        // "Remuxing complete: ".
        QVERIFY(!capture.warnings.filter(QStringLiteral("Remuxing complete: ")).isEmpty());
    }

    void withoutTheProgram()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        const QString in =
            copyFixture(QStringLiteral("clip_h264_aac.mp4"), QStringLiteral("np.mp4"));
        const QString out = m_dir.filePath(QStringLiteral("np-out.mp4"));
        const bool synchronous = ffmpegremuxer::remux(in, out);
        ffmpegremuxer remuxer(in, out);
        QSignalSpy failed(&remuxer, &ffmpegremuxer::failed);
        remuxer.run();
        // run() may emit failed before the spy starts waiting, so one recorded emission also
        // counts as signalled.
        const bool signalled = failed.wait(30000) || failed.size() == 1;
        // PATH is restored before any QVERIFY, because a failing QVERIFY returns at once and would
        // leave later tests without the program.
        qputenv("PATH", path);
        QVERIFY(!synchronous);
        QVERIFY(signalled);
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TstFfmpegRemuxer)
#include "tst_ffmpegremuxer.moc"
