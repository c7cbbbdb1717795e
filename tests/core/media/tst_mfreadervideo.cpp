/*
 * Checks mfreadervideo against fixture clips and against the ffmpeg program's own decode of the
 * same frames. initTestCase must run first: it decodes framecount.mp4 to raw BGRA and builds a
 * B-frame variant with its own raw decode, and frameByTime compares returned pictures byte for
 * byte with those references. Times are in 100 ns units; the helpers turn a frame number into a
 * time and read a frame number back from a picture's gray level. Other tests cover open facts and
 * failures, cached and sequential reads, asynchronous positioning, and damaged files that must end
 * without a hang.
 */
#include "core/mfhelper.h"
#include "core/mfreadervideo.h"
#include "testfixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 kFrame = 10000000 / 30; // frame length of the 30 fps fixtures, truncated

// Time of frame n of a 30 fps fixture (as the container rounds it), plus an offset.
qint64 at(int n, qint64 offset = 5)
{
    // Adding 15, half of 30, rounds to nearest instead of truncating: frame 2 is 20000015 / 30 =
    // 666667 rather than 666666, and with the default offset of 5 the result is 666672, inside
    // that frame.
    return (n * 10000000LL + 15) / 30 + offset;
}

// Frame number of "framecount.mp4" from a picture (luma 16+3N, shown in BGRA).
int frameNumber(const QImage &image)
{
    // Maps the full-range green value back to limited-range luma, then solves 16+3N: a green of 35
    // gives 35 * 219 / 255 + 16 = 46.06, so qRound(10.02) = 10.
    const double y =
        qGreen(image.pixel(image.width() / 2, image.height() / 2)) * 219.0 / 255.0 + 16.0;
    return qRound((y - 16.0) / 3.0);
}

QByteArray rawBytes(const QImage &image)
{
    QByteArray out;
    // Copies width * 4 bytes per row and drops any padding past the row end, so the result is
    // tightly packed like the raw ffmpeg output.
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    return out;
}

plat::media::DeviceManagerPtr dxgiManager()
{
    plat::media::DeviceManagerPtr m;
    mfhelper::CreateDXGIManager(&m);
    return m;
}

} // namespace

class TstMfReaderVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_framecount = TestFixtures::path(QStringLiteral("framecount.mp4"));
        QVERIFY(!m_framecount.isEmpty());
        // The ffmpeg program's own decode of every frame, the reference for the reader.
        const QString raw = m_tmp.filePath(QStringLiteral("framecount.bgra"));
        QString err;
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-i", m_framecount, "-f", "rawvideo",
                                          "-pix_fmt", "bgra", raw},
                                         &err),
                 qPrintable(err));
        QFile f(raw);
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_reference = f.readAll();
        // This is 60 frames of 64 x 64 pixels at 4 bytes each, 983040 bytes; any other size means
        // the fixture is not the 2 s, 30 fps clip these tests index into.
        QCOMPARE(m_reference.size(), 60 * 64 * 64 * 4);
        // The same frames with B frames, three before each P frame, referred to by none.
        m_bframes = m_tmp.filePath(QStringLiteral("bframes.mp4"));
        // A lavfi source draws each frame with luma 16+3N so frameNumber works on it. x264 runs at
        // qp 1 with a key frame every 30 frames and scene cuts off, which makes the B frames.
        // Exact matching does not depend on qp, since the reference is ffmpeg's decode of this
        // very file.
        QVERIFY(TestFixtures::runFfmpeg(
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             "color=c=black:s=64x64:r=30:d=2,format=yuv420p,geq=lum='16+N*3':cb=128:cr=128", "-c:v",
             "libx264", "-preset", "veryfast", "-qp", "1", "-g", "30", "-x264-params",
             "bframes=3:b-adapt=0:b-pyramid=none:scenecut=0", m_bframes}));
        const QString bframesRaw = m_tmp.filePath(QStringLiteral("bframes.bgra"));
        QVERIFY(TestFixtures::runFfmpeg({"-v", "error", "-y", "-i", m_bframes, "-f", "rawvideo",
                                         "-pix_fmt", "bgra", bframesRaw}));
        QFile b(bframesRaw);
        QVERIFY(b.open(QIODevice::ReadOnly));
        m_bframesReference = b.readAll();
        QCOMPARE(m_bframesReference.size(), 60 * 64 * 64 * 4);
    }

    void openFacts_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<int>("maxSize");
        QTest::addColumn<QSize>("native");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("rate");
        // Without a device manager the frame keeps its native size even though maxSize is 160, and
        // the decoding is reported as software.
        QTest::newRow("software") << "clip_h264_aac.mp4" << false << 160 << QSize(320, 240)
                                  << QSize(320, 240) << 0 << qint64(20000000) << 30.0;
        QTest::newRow("scaled") << "clip_h264_aac.mp4" << true << 160 << QSize(320, 240)
                                << QSize(160, 120) << 0 << qint64(20000000) << 30.0;
        // Rotation is reported as 270 while both sizes stay unrotated; a maxSize of -1 leaves the
        // native size.
        QTest::newRow("rotated native") << "rotated90.mp4" << true << -1 << QSize(320, 240)
                                        << QSize(320, 240) << 270 << qint64(20000000) << 30.0;
        // The longer side is capped at 100 and the 4:3 ratio is kept: 320 x 240 becomes 100 x 75.
        QTest::newRow("rotated limited") << "rotated90.mp4" << true << 100 << QSize(320, 240)
                                         << QSize(100, 75) << 270 << qint64(20000000) << 30.0;
        QTest::newRow("webm") << "clip_vp8_vorbis.webm" << true << 960 << QSize(320, 240)
                              << QSize(320, 240) << 0 << qint64(20000000) << 25.0;
        // 1280 x 720 capped at 640 becomes 640 x 360, with 30000/1001 fps and a duration of
        // 10010000 units, which is 1.001 s.
        QTest::newRow("ntsc") << "ntsc_720p.mp4" << true << 640 << QSize(1280, 720)
                              << QSize(640, 360) << 0 << qint64(10010000) << 30000.0 / 1001;
    }

    void openFacts()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, manager);
        QFETCH(int, maxSize);
        QFETCH(QSize, native);
        QFETCH(QSize, frame);
        QFETCH(int, rotation);
        QFETCH(qint64, duration);
        QFETCH(double, rate);
        mfreadervideo r(manager ? dxgiManager() : nullptr);
        QCOMPARE(r.open(TestFixtures::path(fixture), false, false, maxSize), plat::kOk);
        QVERIFY(r.lastError().isEmpty());
        QVERIFY(r.hasVideoStream());
        QVERIFY(r.hasDecoder());
        QCOMPARE(r.isSoftwareDecoding(), !manager);
        QCOMPARE(r.originalSize(), native);
        QCOMPARE(r.frameSize(), frame);
        QCOMPARE(r.rotation(), rotation);
        // Allows a difference of 500000 units, which is 50 ms; the next check requires the
        // duration to be a whole number of milliseconds.
        QVERIFY2(qAbs(r.duration() - duration) <= 500000,
                 qPrintable(QString::number(r.duration())));
        QCOMPARE(r.duration() % 10000, qint64(0));
        QVERIFY(qAbs(r.frameRate() - rate) < 1e-3);
        QCOMPARE(r.pixelAspectRatio(), 1.0);
        QVERIFY(r.isTopDown());
        // The first timestamp lies inside the first frame, from 0 up to one frame length of 333333
        // units.
        QVERIFY(r.firstTimestamp() >= 0 && r.firstTimestamp() < kFrame);
        // lastFrameTime is still -1 right after the open.
        QCOMPARE(r.lastFrameTime(), qint64(-1));
        QVERIFY(!r.isInterrupted());
        QVERIFY(!r.needsReopen());
        mfreadervideo::Sample s;
        QCOMPARE(r.getVideoFrame3(0, &s), plat::kOk);
        QVERIFY(s);
        QCOMPARE(s->image().size(), frame);
        const auto stats = r.statistics();
        // The default of -1 separates a missing counter from one that is zero.
        QCOMPARE(stats.value("reader", -1), qint64(0));
        QCOMPARE(stats.value("decoder", -1), qint64(0));
        QCOMPARE(stats.value("processing", -1), qint64(0));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("hasVideo");
        // Each error text starts with the failing step and a fixed Info part, followed by the
        // underlying message, which varies and is not compared.
        QTest::newRow("missing")
            << "missing"
            << "createReader(...) FAILED! Info: create reader from file. Message: " << false;
        QTest::newRow("audio only")
            << "audio"
            << "open(...) FAILED! Info: stream selection. Message: " << false;
        QTest::newRow("unknown codec") << "codec"
                                       << "open(...) FAILED! Info: no decoder. Message: " << false;
    }

    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(bool, hasVideo);
        QString path;
        if (kind == "missing") {
            path = m_tmp.filePath("none.mp4");
        } else if (kind == "audio") {
            path = TestFixtures::path("tone.wav");
        } else {
            // The video's codec tag renamed to one no decoder knows.
            QFile in(m_framecount);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            QVERIFY(bytes.contains("avc1"));
            // The new tag has the same length as the original, so every size field in the
            // container stays valid and only the codec lookup fails.
            bytes.replace("avc1", "zzz9");
            path = m_tmp.filePath("unknown_codec.mp4");
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        mfreadervideo r;
        QVERIFY(plat::failed(r.open(path, false, false, -1)));
        QVERIFY2(r.lastError().startsWith(prefix), qPrintable(r.lastError()));
        QCOMPARE(r.hasVideoStream(), hasVideo);
        QVERIFY(!r.hasDecoder());
        mfreadervideo::Sample s;
        // After a failed open a frame request fails as well, and the sample stays null.
        QVERIFY(plat::failed(r.getVideoFrame3(0, &s)));
        QVERIFY(!s);
    }

    // A frame fetched at a time is the frame the ffmpeg program shows at that time, whatever
    // came before (forward steps, long jumps, going back, past the end).
    // The first time after the open goes on from the first frame (the open decoded it) or
    // seeks; later ones go forward or seek; on the file with B frames, frames before the time
    // that nothing refers to are skipped. Each time shows its frame, pixel for pixel.
    void frameByTime_data()
    {
        QTest::addColumn<bool>("bframes");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<int>>("frames");
        for (bool bframes : {false, true}) {
            auto row = [bframes](const char *name) -> QTestData & {
                // Adds a row whose name gains a B-frame suffix and whose first column is the
                // bframes flag; each caller then appends times and expected frames.
                return QTest::addRow("%s%s", name, bframes ? ", B frames" : "") << bframes;
            };
            row("start") << QList<qint64>{0} << QList<int>{0};
            // at(5, kFrame / 2) is the middle of frame 5, and at(7, 1) is one unit after the start
            // of frame 7.
            row("inside frames") << QList<qint64>{at(5, kFrame / 2), at(7, 1)} << QList<int>{5, 7};
            row("exact frame times") << QList<qint64>{at(10, 0), at(11, 0)} << QList<int>{10, 11};
            row("sequential") << QList<qint64>{0, at(1, 1), at(2, 1), at(3, 1)}
                              << QList<int>{0, 1, 2, 3};
            // In the B-frame file, built with a key frame every 30 frames, 27 and 29 lie in the
            // first group and 38 in the second.
            row("first second, then on")
                << QList<qint64>{at(27, 1), at(29, 1), at(38, 1)} << QList<int>{27, 29, 38};
            // 19000000 units is 1.9 s, which at 30 fps is frame 57.
            row("long jump") << QList<qint64>{0, 19000000} << QList<int>{0, 57};
            row("backwards") << QList<qint64>{15000000, 1000000, 0} << QList<int>{45, 3, 0};
            row("last frame") << QList<qint64>{19700000} << QList<int>{59};
            // Any time at or past the end gives the last frame, 59, rather than failing.
            row("past the end") << QList<qint64>{50000000, 20000000, 60000000}
                                << QList<int>{59, 59, 59};
        }
    }

    void frameByTime()
    {
        QFETCH(bool, bframes);
        QFETCH(QList<qint64>, times);
        QFETCH(QList<int>, frames);
        const QByteArray &reference = bframes ? m_bframesReference : m_reference;
        mfreadervideo r;
        QCOMPARE(r.open(bframes ? m_bframes : m_framecount, false, false, -1), plat::kOk);
        for (int i = 0; i < times.size(); ++i) {
            mfreadervideo::Sample s;
            QCOMPARE(r.getVideoFrame3(times.at(i), &s), plat::kOk);
            QVERIFY(s);
            const QImage img = s->image();
            QCOMPARE(frameNumber(img), frames.at(i));
            const int frameBytes = 64 * 64 * 4;
            // Each frame takes 16384 bytes in the reference, so frame 7 starts at byte 114688.
            QVERIFY(rawBytes(img) == reference.mid(frames.at(i) * frameBytes, frameBytes));
            // Sample times are stream times, while requested times count from firstTimestamp,
            // hence the offset; currentFrameTime is relative again.
            QVERIFY(s->time() <= times.at(i) + r.firstTimestamp());
            QCOMPARE(r.currentFrameTime(), s->time() - r.firstTimestamp());
        }
    }

    // The same against the ffmpeg program's seek on a clip with moving content.
    void frameByTimeMatchesFfmpegSeek_data()
    {
        QTest::addColumn<int>("frame");
        QTest::newRow("1") << 1;
        QTest::newRow("29") << 29;
        QTest::newRow("31") << 31;
        QTest::newRow("58") << 58;
    }

    void frameByTimeMatchesFfmpegSeek()
    {
        QFETCH(int, frame);
        const QString src = TestFixtures::path("clip_h264_aac.mp4");
        const QString raw = m_tmp.filePath(QString("seek_%1.bgra").arg(frame));
        // ffmpeg shows the first frame at or after its start time: half a frame early is frame N.
        const QString start = QString::number((frame - 0.5) / 30.0, 'f', 6);
        QString err;
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-ss", start, "-i", src, "-frames:v",
                                          "1", "-f", "rawvideo", "-pix_fmt", "bgra", raw},
                                         &err),
                 qPrintable(err));
        QFile f(raw);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray expected = f.readAll();
        QCOMPARE(expected.size(), 320 * 240 * 4);

        mfreadervideo r(dxgiManager());
        QCOMPARE(r.open(src, false, false, -1), plat::kOk);
        mfreadervideo::Sample s;
        // Asks for the middle of the frame, so rounding in either tool cannot move the result to a
        // neighbouring frame.
        QCOMPARE(r.getVideoFrame3(at(frame, kFrame / 2), &s), plat::kOk);
        QVERIFY(s);
        QVERIFY(rawBytes(s->image()) == expected);
    }

    void sameTimeTwiceReadsNothing()
    {
        mfreadervideo r;
        QCOMPARE(r.open(m_framecount, false, false, -1), plat::kOk);
        mfreadervideo::Sample a, b, c;
        QCOMPARE(r.getVideoFrame3(at(12, 10), &a), plat::kOk);
        QCOMPARE(r.getVideoFrame3(at(12, 10), &b), plat::kOk);
        // Equal pointers show the cached sample is handed back instead of a new read.
        QCOMPARE(a.get(), b.get());
        // A later time inside the same frame too.
        QCOMPARE(r.getVideoFrame3(at(12, 100), &c), plat::kOk);
        QCOMPARE(a.get(), c.get());
    }

    void timeBeforeFirstFrameFails()
    {
        mfreadervideo r;
        QCOMPARE(r.open(m_framecount, false, false, -1), plat::kOk);
        // Declares the warning as expected; the test fails if the reader does not emit it.
        QTest::ignoreMessage(QtWarningMsg, "can't reposition reader!");
        mfreadervideo::Sample s;
        QCOMPARE(r.getVideoFrame3(-1, &s), plat::kFail);
        QVERIFY(!s);
        // The reader still works afterwards.
        QCOMPARE(r.getVideoFrame3(at(2), &s), plat::kOk);
        QCOMPARE(frameNumber(s->image()), 2);
    }

    void sequentialReads()
    {
        mfreadervideo r;
        QCOMPARE(r.open(m_framecount, false, false, -1), plat::kOk);
        QCOMPARE(r.seek(0), plat::kOk);
        int n = 0;
        for (;;) {
            mfreadervideo::Sample s;
            const plat::Result res = r.readSample(&s);
            // kNotFound is what ends the loop; reaching the end of the stream alone does not.
            if (res == plat::kNotFound)
                break;
            QCOMPARE(res, plat::kOk);
            // A successful read with no sample marks the end of the stream; reading goes on until
            // kNotFound.
            if (!s) {
                QVERIFY(r.isEndOfStream());
                continue;
            }
            QCOMPARE(frameNumber(s->image()), n);
            ++n;
            // Stops a reader that keeps producing frames from looping forever.
            QVERIFY(n <= 60);
        }
        QCOMPARE(n, 60);
        QVERIFY(r.isEndOfStream());
        // readNextSample reads on even after the end; a seek starts again.
        mfreadervideo::Sample s;
        qint64 t = -5;
        QCOMPARE(r.readNextSample(&s, &t), plat::kOk);
        QVERIFY(!s);
        QCOMPARE(r.seek(at(20, 10)), plat::kOk);
        QCOMPARE(r.readNextSample(&s, &t), plat::kOk);
        QVERIFY(s);
        QCOMPARE(frameNumber(s->image()), 20);
        // The time output carries the returned sample's time.
        QCOMPARE(t, s->time());
    }

    void asynchronousPositioning()
    {
        mfreadervideo r;
        // Opened with the first flag set, as in every test here that uses requestPosition.
        QCOMPARE(r.open(m_framecount, true, false, -1), plat::kOk);
        QSignalSpy done(&r, &mfreadervideo::seekDone);
        r.requestPosition(at(33));
        // Waits for seekDone for at most the shared ceiling in milliseconds.
        QVERIFY(done.wait(TestWaits::kCeilingMs));
        mfreadervideo::Sample s;
        QCOMPARE(r.currentFrame(&s, true), plat::kOk);
        QCOMPARE(frameNumber(s->image()), 33);

        // A burst of requests: the newest one is the frame that ends up published.
        for (int f : {5, 50, 12, 40, 21})
            r.requestPosition(at(f));
        // QTRY polls until frame 21 is published, so frames from the earlier requests may be seen
        // briefly without failing the test.
        QTRY_VERIFY_WITH_TIMEOUT(r.currentFrame(&s) == plat::kOk && frameNumber(s->image()) == 21,
                                 TestWaits::kCeilingMs);
        QTRY_VERIFY_WITH_TIMEOUT(r.isSeekDone(), TestWaits::kCeilingMs);

        // Forward by a frame: decoded on, not sought.
        r.requestPosition(at(22));
        QCOMPARE(r.currentFrame(&s, true), plat::kOk);
        QCOMPARE(frameNumber(s->image()), 22);
        r.close();
        // close clears the stored path.
        QVERIFY(r.path().isEmpty());
    }

    void currentFrameWithoutRequest()
    {
        mfreadervideo r;
        QCOMPARE(r.open(m_framecount, true, false, -1), plat::kOk);
        mfreadervideo::Sample s;
        // With no position requested there is no frame yet, so the call fails and leaves the
        // sample null.
        QCOMPARE(r.currentFrame(&s, true), plat::kFail);
        QVERIFY(!s);
    }

    // Damaged copies: open and reads end in an error or a clean end, never a crash or a hang.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("cutPercent");
        QTest::addColumn<int>("flips");
        for (const char *f : {"clip_h264_aac.mp4", "clip_vp8_vorbis.webm", "framecount.mp4"}) {
            for (int cut : {5, 30, 60, 95})
                QTest::newRow(qPrintable(QString("%1 cut %2").arg(f).arg(cut))) << f << cut << 0;
            for (int flips : {16, 200})
                QTest::newRow(qPrintable(QString("%1 flip %2").arg(f).arg(flips)))
                    << f << 100 << flips;
        }
    }

    void damagedFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(int, cutPercent);
        QFETCH(int, flips);
        QFile in(TestFixtures::path(fixture));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Keeps the first cutPercent of the bytes: 30 keeps 30000 bytes of a 100000-byte file.
        // Flip rows use 100 and keep everything.
        bytes.truncate(bytes.size() * cutPercent / 100);
        // A seed built from the row's numbers makes the damage the same on every run.
        QRandomGenerator rng(quint32(cutPercent * 1000 + flips));
        for (int i = 0; i < flips; ++i) {
            const int at = rng.bounded(bytes.size());
            // XOR with one random bit from 0 to 7 flips exactly that bit of a random byte.
            bytes[at] = char(bytes.at(at) ^ char(1 << rng.bounded(8)));
        }
        // The fixture name in the file name keeps apart copies of different fixtures that got the
        // same damage.
        const QString path =
            m_tmp.filePath(QString("dmg_%1_%2_%3").arg(cutPercent).arg(flips).arg(fixture));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        mfreadervideo r;
        // A damaged file may fail to open, but then it must give an error text.
        if (plat::failed(r.open(path, false, false, -1))) {
            QVERIFY(!r.lastError().isEmpty());
            return;
        }
        for (qint64 t : {qint64(0), qint64(15000000), qint64(5000000), qint64(30000000)}) {
            mfreadervideo::Sample s;
            // Only a successful result with a sample reaches image(), so the picture itself is
            // also produced from the damaged data.
            if (plat::succeeded(r.getVideoFrame3(t, &s)) && s)
                s->image();
        }
        // The seek result is ignored; the read loop below must end either way.
        r.seek(0);
        int reads = 0;
        for (; reads < 1000; ++reads) {
            mfreadervideo::Sample s;
            const plat::Result res = r.readSample(&s);
            if (plat::failed(res))
                break;
        }
        // Reaching 1000 successful reads fails the test, which turns a reader that never stops
        // into a failure instead of a hang.
        QVERIFY(reads < 1000);
    }

private:
    QTemporaryDir m_tmp;
    QString m_framecount;
    QString m_bframes;
    QByteArray m_bframesReference;
    QByteArray m_reference;
};

QTEST_GUILESS_MAIN(TstMfReaderVideo)
#include "tst_mfreadervideo.moc"
