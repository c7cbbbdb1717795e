/*
 * Drives SourceReader through fixtures and through files made into a temporary directory by the
 * ffmpeg program. The tests check open errors, stream facts, video frames against ffmpeg's own
 * decode, seeking, frame skipping, decoder threading, output scaling, rotation, sample opacity,
 * audio formats and damaged input. Frames of framecount.mp4 and of the generated B-frame clip
 * carry their number in their grey level; frameNumberOfGrey turns that level back into N, and
 * frameTime gives frame N's expected start in 100 ns ticks. Most slots follow the same order:
 * open, select a stream, apply optional settings, then read until the end flag, an error or a
 * count. m_tmp and the files made into it last as long as the test object.
 */
#include "platform/media/sourcereader.h"
#include "testfixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

using plat::media::AudioSamplePtr;
using plat::media::MediaKind;
using plat::media::SourceReader;
using plat::media::VideoFormat;
using plat::media::VideoSamplePtr;

namespace {

// Grey level that frame N of "framecount.mp4" has in BGRA (luma 16+3N, limited range).
int frameNumberOfGrey(int grey)
{
    // (Y-16)*255/219 = grey  =>  N = (Y-16)/3
    const double y = grey * 219.0 / 255.0 + 16.0;
    // For example, grey 35 gives Y = 35*219/255 + 16 ≈ 46.06 and so N = qRound(10.02) = 10. qRound
    // absorbs the error from the grey level having been rounded to an integer.
    return qRound((y - 16.0) / 3.0);
}

// Start of frame n at 30 fps in 100 ns ticks, rounded to the nearest tick by adding 15, half the
// divisor, before the integer division. frameTime(1) = 10000015/30 = 333333 and frameTime(2) =
// 20000015/30 = 666667, so successive frames lie 333333 or 333334 ticks apart.
qint64 frameTime(int n)
{
    return (n * 10000000LL + 15) / 30;
}

// Takes only width*4 bytes from each scan line, dropping any padding QImage keeps at the end of a
// row. The result is packed like the rawvideo bgra output of the ffmpeg program, so the two
// compare byte for byte.
QByteArray rawBytes(const QImage &image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    return out;
}

// Fills the stack under the caller with `first` and `second` by turns, so that a local of a
// function called next that is read before being set holds them instead of what happened to
// be left there.
Q_NEVER_INLINE void fillStack(quintptr first, quintptr second)
{
    // volatile keeps the stores from being removed as dead. Together with Q_NEVER_INLINE, the
    // array sits in a frame of its own, at the depth the caller's next call will use.
    volatile quintptr words[8192];
    // Even words get `first` and odd words `second`, so swapping the arguments swaps which value
    // lies at the lower address of each pair.
    for (int i = 0; i < 8192; ++i)
        words[i] = i % 2 ? second : first;
    (void)words[0];
}

} // namespace

class TstSourceReader : public QObject
{
    Q_OBJECT

private slots:
    // Fails the whole object early if the main fixture cannot be found or the temporary directory
    // could not be made, since most slots need both.
    void initTestCase()
    {
        QVERIFY(!TestFixtures::path(QStringLiteral("framecount.mp4")).isEmpty());
        QVERIFY(m_tmp.isValid());
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << "missing" << int(plat::kFileNotFound);
        QTest::newRow("text") << "text" << int(plat::kFail);
        QTest::newRow("empty") << "empty" << int(plat::kFail);
        QTest::newRow("emptypath") << "emptypath" << int(plat::kInvalidArg);
    }

    // Each row leaves `path` differently: a name with no file behind it, a file of plain text, a
    // zero-length file, or the empty QString that no branch assigns for emptypath. Every failed
    // open must leave the reader closed and lastError set.
    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QString path;
        if (kind == "missing") {
            path = m_tmp.filePath("nothing.mp4");
        } else if (kind == "text") {
            path = m_tmp.filePath("notes.mp4");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // f goes out of scope at the end of the branch, which closes and flushes the file
            // before the reader opens it.
            f.write("this is not a video at all\n");
        } else if (kind == "empty") {
            path = m_tmp.filePath("empty.mp4");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        SourceReader r;
        QCOMPARE(int(r.open(path)), expected);
        QVERIFY(!r.isOpen());
        QVERIFY(!r.lastError().isEmpty());
    }

    void urlLikePathIsAFile()
    {
        // A file whose name looks like a protocol is still read from the disk.
        const QString src = TestFixtures::path(QStringLiteral("framecount.mp4"));
        // Makes a directory named "http:" below m_tmp, so that "http:/clip.mp4" names a real file
        // inside it.
        QDir(m_tmp.path()).mkpath(QStringLiteral("http:"));
        const QString odd = m_tmp.filePath(QStringLiteral("http:/clip.mp4"));
        QVERIFY(QFile::copy(src, odd));
        SourceReader r;
        // The path handed to open is m_tmp's path followed by "/http:/clip.mp4". The video must be
        // found as stream 0, as in the copied fixture.
        QCOMPARE(r.open(QStringLiteral("http:/clip.mp4").prepend(m_tmp.path() + '/')), plat::kOk);
        QCOMPARE(r.firstStream(MediaKind::Video), 0);
    }

    void streams_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("durationMs");
        QTest::newRow("h264") << "clip_h264_aac.mp4"
                              << "h264"
                              << "aac" << QSize(320, 240) << 0 << 30.0 << qint64(2000);
        QTest::newRow("vp8") << "clip_vp8_vorbis.webm"
                             << "vp8"
                             << "vorbis" << QSize(320, 240) << 0 << 25.0 << qint64(2000);
        // Tagged "rotate=90" by FFmpeg 5.1, whose display matrix turns the picture a quarter
        // counter-clockwise: 270 degrees clockwise.
        QTest::newRow("rotated") << "rotated90.mp4"
                                 << "h264"
                                 << "aac" << QSize(320, 240) << 270 << 30.0 << qint64(2000);
        QTest::newRow("ntsc") << "ntsc_720p.mp4"
                              << "h264"
                              << "aac" << QSize(1280, 720) << 0 << 30000.0 / 1001 << qint64(1000);
        QTest::newRow("mp3") << "tone_stereo.mp3"
                             << ""
                             << "mp3" << QSize() << 0 << 0.0 << qint64(2000);
        QTest::newRow("wav") << "tone.wav"
                             << ""
                             << "pcm_s16le" << QSize() << 0 << 0.0 << qint64(1000);
    }

    // Each row opens one fixture and checks its codec names, duration and native video format, and
    // the errors nativeVideoFormat gives when asked about an audio stream.
    void streams()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        QFETCH(QSize, size);
        QFETCH(int, rotation);
        QFETCH(double, rate);
        QFETCH(qint64, durationMs);
        SourceReader r;
        QCOMPARE(r.open(TestFixtures::path(fixture)), plat::kOk);
        const int v = r.firstStream(MediaKind::Video);
        const int a = r.firstStream(MediaKind::Audio);
        // Audio-only rows have an empty videoCodec and must report no video stream, that is a
        // negative index. Every row has audio.
        QCOMPARE(v >= 0, !videoCodec.isEmpty());
        QVERIFY(a >= 0);
        const auto list = r.streams();
        QCOMPARE(list.at(a).codecName, audioCodec);
        QVERIFY(list.at(a).hasDecoder);
        // duration() counts 100 ns ticks, so dividing by 10000 gives milliseconds, which must lie
        // within 60 ms of the row's length.
        QVERIFY(qAbs(r.duration() / 10000 - durationMs) <= 60);
        if (v >= 0) {
            QCOMPARE(list.at(v).codecName, videoCodec);
            VideoFormat f;
            QCOMPARE(r.nativeVideoFormat(v, &f), plat::kOk);
            QCOMPARE(f.size, size);
            QCOMPARE(f.rotation, rotation);
            // Every fixture with video has square pixels. The rate is checked as a ratio, so the
            // NTSC row must give 30000/1001 to within 1e-6.
            QCOMPARE(f.parNum, 1);
            QCOMPARE(f.parDen, 1);
            QVERIFY(qAbs(double(f.rateNum) / f.rateDen - rate) < 1e-6);
        }
        // On the audio stream a null pointer gives kPointer and a real pointer gives
        // kInvalidMediaType, so the null check comes before the type check.
        QCOMPARE(r.nativeVideoFormat(a, nullptr), plat::kPointer);
        VideoFormat none;
        QCOMPARE(r.nativeVideoFormat(a, &none), plat::kInvalidMediaType);
    }

    // Every frame equals the ffmpeg program's own decode of the same file to BGRA.
    void sequentialFramesMatchFfmpeg()
    {
        // The ffmpeg program decodes the whole clip to packed BGRA: 60 frames of 64*64*4 = 16384
        // bytes each, 983040 bytes in all.
        const QString src = TestFixtures::path(QStringLiteral("framecount.mp4"));
        const QString raw = m_tmp.filePath(QStringLiteral("framecount.bgra"));
        QString err;
        QVERIFY2(
            TestFixtures::runFfmpeg(
                {"-v", "error", "-y", "-i", src, "-f", "rawvideo", "-pix_fmt", "bgra", raw}, &err),
            qPrintable(err));
        QFile rf(raw);
        QVERIFY(rf.open(QIODevice::ReadOnly));
        const QByteArray all = rf.readAll();
        const int frameBytes = 64 * 64 * 4;
        QCOMPARE(all.size(), 60 * frameBytes);

        SourceReader r;
        QCOMPARE(r.open(src), plat::kOk);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Video)), plat::kOk);
        QCOMPARE(r.currentVideoFormat().size, QSize(64, 64));
        int n = 0;
        for (;;) {
            VideoSamplePtr s;
            quint32 flags = 0;
            QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
            // At the end the result is still kOk; only the flag marks the end, and no sample is
            // given.
            if (flags & plat::media::kReadEndOfStream) {
                QVERIFY(!s);
                break;
            }
            QVERIFY(s);
            // Times must equal frameTime exactly and durations must be 1/30 s within one tick. The
            // grey level checks separately that this is frame n, without relying on timestamps.
            QCOMPARE(s->time(), frameTime(n));
            QVERIFY(qAbs(s->duration() - 333333) <= 1);
            const QImage img = s->image();
            QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(frameNumberOfGrey(qGreen(img.pixel(32, 32))), n);
            // Every byte of the picture, alpha included, must equal frame n of ffmpeg's decode.
            QVERIFY2(rawBytes(img) == all.mid(n * frameBytes, frameBytes),
                     qPrintable(QString::number(n)));
            ++n;
        }
        QCOMPARE(n, 60);
        // After the end every read reports the end again.
        VideoSamplePtr s;
        quint32 flags = 0;
        // Reading again after the end gives kOk with the end flag once more, not an error.
        QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        QVERIFY(flags & plat::media::kReadEndOfStream);
    }

    void seekLandsOnKeyFrameBefore_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("firstFrame");
        // Key frames every 10 frames (-g 10) at 30 fps.
        QTest::newRow("start") << qint64(0) << 0;
        // Key frames come at 0, 10, 20 and so on. A time inside frame 5 lands on 0, exactly frame
        // 10 lands on 10, and 100 ticks into frame 37 lands on 30.
        QTest::newRow("frame 5") << qint64(5 * 10000000LL / 30) << 0;
        QTest::newRow("frame 10") << qint64(10 * 10000000LL / 30) << 10;
        QTest::newRow("frame 37") << qint64(37 * 10000000LL / 30 + 100) << 30;
        // 5 s lies past the 2 s clip, so the seek lands on its last key frame, 50.
        QTest::newRow("past end") << qint64(50000000) << 50;
    }

    void seekLandsOnKeyFrameBefore()
    {
        QFETCH(qint64, target);
        QFETCH(int, firstFrame);
        SourceReader r;
        QCOMPARE(r.open(TestFixtures::path(QStringLiteral("framecount.mp4"))), plat::kOk);
        QCOMPARE(r.selectStream(0), plat::kOk);
        // Read a little first so the seek has to go back as well as forward.
        VideoSamplePtr s;
        quint32 flags = 0;
        // 25 reads leave the reader well into the clip, so the earlier targets need a backward
        // seek and the later ones a forward seek.
        for (int i = 0; i < 25; ++i)
            QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        QCOMPARE(r.setPosition(target), plat::kOk);
        QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        QVERIFY(s);
        // The first frame after the seek must be the key frame itself, by grey level and by time.
        QCOMPARE(frameNumberOfGrey(qGreen(s->image().pixel(1, 1))), firstFrame);
        QCOMPARE(s->time(), frameTime(firstFrame));
    }

    // Asked to skip before a time, the reader leaves out frames that no other frame refers to
    // and that a later frame at or before the time follows; the frame shown at the time, and
    // every frame after it, come out as without skipping, pixel for pixel.
    void skipFramesBefore_data()
    {
        // target is a frame number, offset is a count of ticks into that frame, and fewer says
        // whether skipping must give fewer frames before the time.
        QTest::addColumn<int>("target");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("fewer");
        // One key frame, then P frames with three B frames (referred to by none) before each.
        QTest::newRow("key frame") << 0 << qint64(0) << false;
        QTest::newRow("first B frame") << 1 << qint64(10) << false;
        // 1666 ticks is well inside frame 14, since a frame lasts about 333333 ticks.
        QTest::newRow("inside a B frame") << 14 << qint64(1666) << true;
        QTest::newRow("P frame, exactly") << 20 << qint64(0) << true;
        QTest::newRow("last B before a P") << 27 << qint64(10) << true;
        QTest::newRow("near the end") << 57 << qint64(10) << true;
    }
    void skipFramesBefore()
    {
        QFETCH(int, target);
        QFETCH(qint64, offset);
        QFETCH(bool, fewer);
        // Only the first row makes bframes.mp4; later rows reuse it, since m_tmp lasts as long as
        // the test object.
        const QString path = m_tmp.filePath(QStringLiteral("bframes.mp4"));
        if (!QFile::exists(path)) {
            // A 2 s clip of 64x64 at 30 fps whose frame N has luma 16+3N, like framecount.mp4.
            // Encoding at qp 1 keeps the grey levels readable. -g 60 gives one key frame for all
            // 60 frames, and the x264 options fix three B frames before each P frame, with no
            // pyramid, adaptive placement or scene cuts.
            QVERIFY(TestFixtures::runFfmpeg(
                {"-v", "error", "-y", "-f", "lavfi", "-i",
                 "color=c=black:s=64x64:r=30:d=2,format=yuv420p,geq=lum='16+N*3':cb=128:cr=128",
                 "-c:v", "libx264", "-preset", "veryfast", "-qp", "1", "-g", "60", "-x264-params",
                 "bframes=3:b-adapt=0:b-pyramid=none:scenecut=0", path}));
        }
        // For example, target 14 with offset 1666 gives 4666667 + 1666 = 4668333 ticks.
        const qint64 time = frameTime(target) + offset;
        // Every frame read from the key frame up to five past the time; and how many came
        // before the time.
        auto read = [&](bool skip, QVector<int> *numbers, QVector<QByteArray> *pictures) {
            // A fresh reader for each pass. The seek lands on the only key frame, so both passes
            // read from frame 0. The lambda returns -1 if opening, selecting or seeking fails.
            SourceReader r;
            if (r.open(path) != plat::kOk || r.selectStream(0) != plat::kOk ||
                r.setPosition(time) != plat::kOk)
                return -1;
            // The skip is requested after the seek and before the first read.
            if (skip)
                r.skipFramesBefore(time);
            int before = 0;
            int after = 0;
            VideoSamplePtr s;
            quint32 flags = 0;
            // Stops five frames past the time, on a failed read, or at the end, where no sample is
            // given.
            while (after < 5 && r.readVideo(&s, &flags) == plat::kOk && s) {
                // A frame whose start is at or before the time counts as before; the last such
                // frame is the one shown at the time.
                if (s->time() <= time)
                    ++before;
                else
                    ++after;
                numbers->append(frameNumberOfGrey(qGreen(s->image().pixel(32, 32))));
                pictures->append(rawBytes(s->image()));
            }
            return before;
        };
        QVector<int> all, skipped;
        QVector<QByteArray> allPictures, skippedPictures;
        const int beforeAll = read(false, &all, &allPictures);
        const int beforeSkipped = read(true, &skipped, &skippedPictures);
        // Both passes must reach the frame shown at the time.
        QVERIFY(beforeAll > 0 && beforeSkipped > 0);
        // The frame shown at the time, and the ones after it.
        const int tail = all.size() - beforeAll + 1;
        // Index before-1 is the shown frame in each list. From there on, the frame numbers and
        // then the pixels must match between the passes; for target 20 with offset 0 both lists
        // hold 20 at that index.
        QCOMPARE(skipped.mid(beforeSkipped - 1), all.mid(beforeAll - 1));
        // The frame shown at the time must be the target itself.
        QCOMPARE(skipped.at(beforeSkipped - 1), target);
        QVERIFY(skippedPictures.mid(beforeSkipped - 1) == allPictures.mid(beforeAll - 1));
        // Both tails have the same length: the shown frame plus up to five after it.
        QCOMPARE(skipped.size() - beforeSkipped + 1, tail);
        // Skipping must drop frames before the time exactly in the rows marked fewer. At the key
        // frame and at the first B frame there is nothing it may leave out.
        QCOMPARE(beforeSkipped < beforeAll, fewer);
    }

    // A reader opened after another one closed decodes into the memory that one freed, instead
    // of fresh pages that fault in one by one: a later round of open, decode and close faults
    // in fewer pages than one full-HD frame has.
    void readerReusesFreedMemory()
    {
        // Half a second of full-HD video, made afresh in this slot.
        const QString path = m_tmp.filePath(QStringLiteral("full_hd.mp4"));
        QVERIFY(TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=1920x1080:rate=30:duration=0.5", "-c:v",
                                         "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                         path}));
        // Counts the process's minor page faults over one round of open, eight reads and close,
        // returning -1 if any step fails. The reader and the QImage are destroyed inside the inner
        // scope, before the second getrusage.
        auto faultsOfOneRound = [&path]() -> long {
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            {
                SourceReader r;
                if (r.open(path) != plat::kOk || r.selectStream(0) != plat::kOk)
                    return -1;
                // A 480x480 box makes each output picture far smaller than a decoded 1920x1080
                // frame, so the output pictures alone cannot account for a frame's worth of
                // faults.
                r.setVideoOutput(QSize(480, 480));
                VideoSamplePtr s;
                quint32 flags = 0;
                for (int i = 0; i < 8; ++i) {
                    if (r.readVideo(&s, &flags) != plat::kOk || !s)
                        return -1;
                }
                QImage picture(s->size(), QImage::Format_ARGB32_Premultiplied);
                // Converts the last sample into caller memory, so the conversion's own allocations
                // are part of the round.
                if (!s->copyTo(picture.bits(), picture.bytesPerLine()))
                    return -1;
            }
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            return after.ru_minflt - before.ru_minflt;
        };
        // The first rounds also give the decoder's threads their heaps.
        QVector<long> rounds;
        // A round that fails records -1 and fails the check below at once.
        for (int i = 0; i < 3; ++i) {
            rounds.append(faultsOfOneRound());
            QVERIFY(rounds.last() >= 0);
        }
        // A yuv420p full-HD frame is 1920*1080*3/2 = 3110400 bytes, which is 759 pages of 4096
        // bytes. The third round must fault in fewer pages than that.
        const long pagesOfAFrame = 1920L * 1080 * 3 / 2 / 4096;
        QVERIFY2(rounds.last() < pagesOfAFrame,
                 qPrintable(QStringLiteral("%1, %2 then %3 page faults")
                                .arg(rounds.at(0))
                                .arg(rounds.at(1))
                                .arg(rounds.at(2))));
    }

    // Slice threads hand out a frame as soon as its packet is in, so a single frame costs the
    // decoding of that frame only; frame threads first take in a packet per thread. The packet
    // bound of a read shows which: one packet per frame read. A change of threading on an open
    // reader makes a new decoder, which starts from the next position.
    void decoderThreads_data()
    {
        // Whether slice threads are set before selectStream, or set only after one read with the
        // default frame threads.
        QTest::addColumn<bool>("sliceAtSelection");
        QTest::addColumn<bool>("switchToSlice");
        QTest::newRow("slice threads chosen before the stream") << true << false;
        QTest::newRow("slice threads chosen after it") << false << true;
    }
    void decoderThreads()
    {
        QFETCH(bool, sliceAtSelection);
        QFETCH(bool, switchToSlice);
        SourceReader r;
        // A new reader starts with frame threads.
        QCOMPARE(r.decoderThreads(), SourceReader::DecoderThreads::Frame);
        QCOMPARE(r.open(TestFixtures::path(QStringLiteral("framecount.mp4"))), plat::kOk);
        // Threading can be changed on an open reader before any stream is selected.
        if (sliceAtSelection)
            QCOMPARE(r.setDecoderThreads(SourceReader::DecoderThreads::Slice), plat::kOk);
        QCOMPARE(r.selectStream(0), plat::kOk);
        // The 1 is the one-packet bound per read that the comment above uses to tell the two
        // threading modes apart.
        r.setLimits(20000, 1);
        VideoSamplePtr s;
        quint32 flags = 0;
        // With a single core, frame threading has one thread and can give a frame for each packet,
        // so the failing read is expected only on more cores. After the switch, stream 0 must stay
        // selected.
        if (switchToSlice) {
            // With frame threads on more than one core, one packet gives no frame yet.
            if (QThread::idealThreadCount() > 1)
                QVERIFY(plat::failed(r.readVideo(&s, &flags)));
            QCOMPARE(r.setDecoderThreads(SourceReader::DecoderThreads::Slice), plat::kOk);
            QCOMPARE(r.selectedStream(), 0);
        }
        QCOMPARE(r.decoderThreads(), SourceReader::DecoderThreads::Slice);
        // Each seek lands on key frame target/10*10, so 23 lands on 20. Every frame from there up
        // to the target must then come out with one packet per read.
        for (int target : {0, 20, 23}) {
            QCOMPARE(r.setPosition(frameTime(target)), plat::kOk);
            const int key = target / 10 * 10;
            for (int n = key; n <= target; ++n) {
                QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
                QVERIFY(s);
                QCOMPARE(frameNumberOfGrey(qGreen(s->image().pixel(1, 1))), n);
            }
        }
    }

    // Data that does not decode counts, whatever happened to the file: an untouched file reads
    // with none, one overwritten with random bytes while it is read with some.
    void damagedDataIsCounted_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("untouched") << false;
        QTest::newRow("overwritten while read") << true;
    }
    void damagedDataIsCounted()
    {
        QFETCH(bool, overwrite);
        // Each row uses its own file name. QFile::copy does not overwrite an existing file, so any
        // old copy is removed first.
        const QString path =
            m_tmp.filePath(QStringLiteral("damaged-%1.mp4").arg(overwrite ? 1 : 0));
        QFile::remove(path);
        QVERIFY(QFile::copy(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")), path));
        SourceReader r;
        QCOMPARE(r.open(path), plat::kOk);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Video)), plat::kOk);
        VideoSamplePtr s;
        quint32 flags = 0;
        // Five frames are read from the intact file, so the reader is mid-stream when its bytes
        // change.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        if (overwrite) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The whole file is overwritten in place with the same number of random bytes, from a
            // fixed seed.
            QByteArray garbage(int(file.size()), Qt::Uninitialized);
            QRandomGenerator generator(7);
            for (char &c : garbage)
                c = char(generator.generate());
            QCOMPARE(file.write(garbage), qint64(garbage.size()));
        }
        // Up to 200 more reads, stopping on a failure or a missing sample; only damagedCount
        // afterwards matters.
        for (int i = 0; i < 200 && r.readVideo(&s, &flags) == plat::kOk && s; ++i) {
        }
        if (overwrite)
            QVERIFY(r.damagedCount() > 0);
        else
            QCOMPARE(r.damagedCount(), qint64(0));
    }

    void fitBoxScalesOutput_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        // The native size is 320x240. A 160x160 box is limited by width, giving 160x120. A 300x100
        // box is limited by height, 320*100/240 = 133.3, giving 133x100. A 960x960 box gives the
        // native size, so the picture is never enlarged, and an empty box keeps it too.
        QTest::newRow("none") << QSize() << QSize(320, 240);
        QTest::newRow("square") << QSize(160, 160) << QSize(160, 120);
        QTest::newRow("larger") << QSize(960, 960) << QSize(320, 240);
        QTest::newRow("tall") << QSize(300, 100) << QSize(133, 100);
    }

    void fitBoxScalesOutput()
    {
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        SourceReader r;
        QCOMPARE(r.open(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4"))), plat::kOk);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Video)), plat::kOk);
        // The scaled size shows in currentVideoFormat before any read, and in the sample and its
        // image afterwards.
        QCOMPARE(r.setVideoOutput(box), plat::kOk);
        QCOMPARE(r.currentVideoFormat().size, expected);
        VideoSamplePtr s;
        quint32 flags = 0;
        QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        QVERIFY(s);
        QCOMPARE(s->size(), expected);
        QCOMPARE(s->image().size(), expected);
    }

    // The picture turned by the reported rotation is what the ffmpeg program shows.
    void rotationMatchesFfmpegDisplay()
    {
        // ffmpeg applies the display rotation when it decodes, so its first frame comes out
        // upright at 240x320 in packed BGRA.
        const QString src = TestFixtures::path(QStringLiteral("rotated90.mp4"));
        const QString raw = m_tmp.filePath(QStringLiteral("rotated.bgra"));
        QString err;
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-i", src, "-frames:v", "1", "-f",
                                          "rawvideo", "-pix_fmt", "bgra", raw},
                                         &err),
                 qPrintable(err));
        QFile rf(raw);
        QVERIFY(rf.open(QIODevice::ReadOnly));
        const QByteArray shown = rf.readAll();
        QCOMPARE(shown.size(), 240 * 320 * 4);

        SourceReader r;
        QCOMPARE(r.open(src), plat::kOk);
        const int v = r.firstStream(MediaKind::Video);
        QCOMPARE(r.selectStream(v), plat::kOk);
        VideoFormat f;
        QCOMPARE(r.nativeVideoFormat(v, &f), plat::kOk);
        VideoSamplePtr s;
        quint32 flags = 0;
        QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        QVERIFY(s);
        // QImage's y axis points down, so QTransform::rotate turns clockwise on screen. A rotation
        // of 270 turns the 320x240 sample into the 240x320 upright picture.
        const QImage upright = s->image().transformed(QTransform().rotate(f.rotation));
        QCOMPARE(upright.size(), QSize(240, 320));
        QVERIFY(rawBytes(upright) == shown);
    }

    // A sample must keep its picture after the reader that made it is destroyed.
    void sampleOutlivesReader()
    {
        VideoSamplePtr s;
        {
            SourceReader r;
            QCOMPARE(r.open(TestFixtures::path(QStringLiteral("framecount.mp4"))), plat::kOk);
            QCOMPARE(r.selectStream(0), plat::kOk);
            quint32 flags = 0;
            for (int i = 0; i < 4; ++i)
                QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        }
        QVERIFY(s);
        // Four reads give frame 3, which must still read correctly at its full size.
        QCOMPARE(frameNumberOfGrey(qGreen(s->image().pixel(3, 3))), 3);
        QCOMPARE(s->image().size(), QSize(64, 64));
    }

    // A sample written into the caller's memory holds the bytes of its picture, whether it is
    // converted there directly or copied after image() made the picture.
    void copyToMatchesImage()
    {
        SourceReader r;
        QCOMPARE(r.open(TestFixtures::path(QStringLiteral("framecount.mp4"))), plat::kOk);
        QCOMPARE(r.selectStream(0), plat::kOk);
        const int stride = 64 * 4 + 16; // wider than a row: the padding stays untouched
        for (int i = 0; i < 5; ++i) {
            VideoSamplePtr s;
            quint32 flags = 0;
            QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
            QVERIFY(s);
            QVERIFY(s->isOpaque());
            // direct is written before image() has been called on the sample, and copied after it.
            // The two must match, and the 16 padding bytes after each row must keep their 0x5a
            // fill.
            QByteArray direct(stride * 64, '\x5a');
            QVERIFY(s->copyTo(reinterpret_cast<uchar *>(direct.data()), stride));
            const QImage image = s->image();
            QByteArray copied(stride * 64, '\x5a');
            QVERIFY(s->copyTo(reinterpret_cast<uchar *>(copied.data()), stride));
            QCOMPARE(direct, copied);
            for (int y = 0; y < 64; ++y) {
                // Each row of the copy must equal the tightly packed row of the image.
                QCOMPARE(direct.mid(y * stride, 64 * 4), rawBytes(image).mid(y * 64 * 4, 64 * 4));
                QCOMPARE(direct.mid(y * stride + 64 * 4, 16), QByteArray(16, '\x5a'));
            }
        }
    }

    // Only pictures decoded from a format without alpha count as opaque.
    void opacityFollowsThePixelFormat()
    {
        // PNG in Matroska keeps the RGBA pixel format. The decoded sample must not count as
        // opaque, because opacity follows the format rather than the pixel values.
        const QString path = m_tmp.filePath(QStringLiteral("alpha.mkv"));
        QString err;
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc2=size=32x32:rate=30:duration=0.1,format=rgba",
                                          "-c:v", "png", path},
                                         &err),
                 qPrintable(err));
        SourceReader r;
        QCOMPARE(r.open(path), plat::kOk);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Video)), plat::kOk);
        VideoSamplePtr s;
        quint32 flags = 0;
        QCOMPARE(r.readVideo(&s, &flags), plat::kOk);
        QVERIFY(s);
        QVERIFY(!s->isOpaque());
        QImage opaque(4, 4, QImage::Format_RGB32);
        opaque.fill(Qt::red);
        // For images wrapped by fromImage, Format_RGB32 counts as opaque and Format_ARGB32 does
        // not, although both are filled with opaque red.
        QVERIFY(plat::media::VideoSample::fromImage(opaque, 0, 1)->isOpaque());
        QImage translucent(4, 4, QImage::Format_ARGB32);
        translucent.fill(Qt::red);
        QVERIFY(!plat::media::VideoSample::fromImage(translucent, 0, 1)->isOpaque());
    }

    void wrongRequests()
    {
        SourceReader r;
        VideoSamplePtr v;
        AudioSamplePtr a;
        quint32 flags = 0;
        // Before open, reading and selecting a stream are requests in the wrong state, not bad
        // arguments.
        QCOMPARE(r.readVideo(&v, &flags), plat::kInvalidRequest);
        QCOMPARE(r.selectStream(0), plat::kInvalidRequest);
        QCOMPARE(r.open(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4"))), plat::kOk);
        // Once the file is open, index 7 is a bad argument for this file's streams.
        QCOMPARE(r.selectStream(7), plat::kInvalidArg);
        // Seeking needs a selected stream.
        QCOMPARE(r.setPosition(0), plat::kInvalidRequest);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Audio)), plat::kOk);
        // With audio selected, a video read is refused while an audio read gives samples.
        QCOMPARE(r.readVideo(&v, &flags), plat::kInvalidRequest);
        QCOMPARE(r.readAudio(&a, &flags), plat::kOk);
        QVERIFY(a && a->frames > 0);
    }

    void audio_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("minFrames");
        QTest::addColumn<int>("maxFrames");
        // wav is 1 s at 48000 Hz, so exactly 48000 frames. mp3 is 2 s at 44100, which is 88200
        // frames, with room up to 92000. aac is 2 s at 48000, 96000 frames give or take 1000.
        // vorbis is 2 s at 44100, between 88000 and 89000.
        QTest::newRow("wav") << "tone.wav" << 2 << 48000 << 3 << 48000 << 48000;
        QTest::newRow("mp3") << "tone_stereo.mp3" << 2 << 44100 << 3 << 88200 << 92000;
        QTest::newRow("aac") << "clip_h264_aac.mp4" << 1 << 48000 << 4 << 95000 << 97000;
        QTest::newRow("vorbis") << "clip_vp8_vorbis.webm" << 1 << 44100 << 4 << 88000 << 89000;
    }

    void audio()
    {
        QFETCH(QString, fixture);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, mask);
        QFETCH(int, minFrames);
        QFETCH(int, maxFrames);
        SourceReader r;
        QCOMPARE(r.open(TestFixtures::path(fixture)), plat::kOk);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Audio)), plat::kOk);
        const auto f = r.currentAudioFormat();
        QCOMPARE(f.channels, channels);
        QCOMPARE(f.sampleRate, rate);
        QCOMPARE(int(f.channelMask), mask);
        // In every row the output is interleaved 32-bit float, so a block is 4 bytes per channel:
        // 8 for stereo, 4 for mono.
        QCOMPARE(f.blockAlign, 4 * channels);
        QVERIFY(f.isFloat);
        int total = 0;
        float peak = 0;
        qint64 lastTime = -1;
        // The cap of 100000 reads ends the loop if the end flag never comes.
        for (int i = 0; i < 100000; ++i) {
            AudioSamplePtr s;
            quint32 flags = 0;
            QCOMPARE(r.readAudio(&s, &flags), plat::kOk);
            if (flags & plat::media::kReadEndOfStream)
                break;
            QVERIFY(s);
            // A sample's bytes must be exactly its frames times blockAlign, and times must
            // strictly increase.
            QCOMPARE(s->data.size(), s->frames * f.blockAlign);
            QVERIFY(s->time > lastTime);
            lastTime = s->time;
            const float *p = reinterpret_cast<const float *>(s->data.constData());
            for (int k = 0; k < s->frames * channels; ++k)
                peak = qMax(peak, qAbs(p[k]));
            total += s->frames;
        }
        QVERIFY2(total >= minFrames && total <= maxFrames, qPrintable(QString::number(total)));
        // The tone must be present, with a peak above 0.05, and must stay within 1% of full scale.
        QVERIFY(peak > 0.05f && peak <= 1.01f);
    }

    void audioSeek()
    {
        SourceReader r;
        QCOMPARE(r.open(TestFixtures::path(QStringLiteral("tone.wav"))), plat::kOk);
        QCOMPARE(r.selectStream(0), plat::kOk);
        // 5000000 ticks is 0.5 s. The first block must start at or before that time and end after
        // 0.4 s.
        QCOMPARE(r.setPosition(5000000), plat::kOk);
        AudioSamplePtr s;
        quint32 flags = 0;
        QCOMPARE(r.readAudio(&s, &flags), plat::kOk);
        QVERIFY(s);
        QVERIFY(s->time <= 5000000);
        QVERIFY(s->time + s->duration > 5000000 - 1000000);
    }

    // The reader's audio conversion is made on the first block and made again when the stream's
    // channels change. Whatever the stack under the call held, it frees nothing but its own: a
    // layout read before it is set would here be one of custom order whose map is `canary`
    // (words 2 and the canary's address, in both alignments). The blocks that follow a change
    // fit the new format.
    void audioConversionFreesOnlyItsOwn_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("orderFirst");
        QTest::addColumn<int>("finalChannels");
        for (bool orderFirst : {true, false}) {
            const QString alignment = orderFirst ? "even" : "odd";
            QTest::newRow(qPrintable("mono aac in mp4, " + alignment))
                << "clip_h264_aac.mp4" << orderFirst << 1;
            QTest::newRow(qPrintable("mono then stereo, " + alignment))
                << "mono_then_stereo.aac" << orderFirst << 2;
        }
    }

    void audioConversionFreesOnlyItsOwn()
    {
        QFETCH(QString, source);
        QFETCH(bool, orderFirst);
        QFETCH(int, finalChannels);
        QString path;
        if (source != "mono_then_stereo.aac") {
            path = TestFixtures::path(source);
        } else {
            // Two encodes one after the other: the channels change mid-stream.
            path = m_tmp.filePath(source);
            // Two ADTS streams appended byte for byte make one file, 0.5 s mono followed by 0.5 s
            // stereo, at 48000 Hz each.
            QByteArray joined;
            for (int channels : {1, 2}) {
                const QString part = m_tmp.filePath(QString("part%1.aac").arg(channels));
                const QString tone = "sine=frequency=440:sample_rate=48000:duration=0.5";
                const QStringList args = {"-v",   "error", "-y",
                                          "-f",   "lavfi", "-i",
                                          tone,   "-ac",   QString::number(channels),
                                          "-c:a", "aac",   "-f",
                                          "adts", part};
                QString err;
                QVERIFY2(TestFixtures::runFfmpeg(args, &err), qPrintable(err));
                QFile f(part);
                QVERIFY(f.open(QIODevice::ReadOnly));
                joined += f.readAll();
            }
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(joined);
        }
        // A 64-byte block filled with 0x5a. fillStack spreads its address and the value 2 over the
        // stack, so a layout read off the stack before being set would refer to this block.
        constexpr int kCanaryBytes = 64;
        void *canary = std::malloc(kCanaryBytes);
        QVERIFY(canary);
        std::memset(canary, 0x5a, kCanaryBytes);
        const QByteArray untouched(kCanaryBytes, '\x5a');
        constexpr quintptr kCustomOrder = 2;
        const quintptr address = reinterpret_cast<quintptr>(canary);

        SourceReader r;
        QCOMPARE(r.open(path), plat::kOk);
        QCOMPARE(r.selectStream(r.firstStream(MediaKind::Audio)), plat::kOk);
        QCOMPARE(r.currentAudioFormat().channels, 1);
        int changes = 0;
        int frames = 0;
        for (int i = 0; i < 10000; ++i) {
            AudioSamplePtr s;
            quint32 flags = 0;
            // Runs before every read, so each call, including the one that meets the channel
            // change, finds the stack filled this way. orderFirst picks which word sits at even
            // positions.
            if (orderFirst)
                fillStack(kCustomOrder, address);
            else
                fillStack(address, kCustomOrder);
            const plat::Result res = r.readAudio(&s, &flags);
            // A freed canary is the allocator's again: it is left alone then.
            QVERIFY2(QByteArray(static_cast<const char *>(canary), kCanaryBytes) == untouched,
                     "the reader freed memory it does not own");
            // The canary is checked before the result, so a wrong free is reported even when the
            // read also fails.
            QCOMPARE(res, plat::kOk);
            if (flags & plat::media::kReadEndOfStream)
                break;
            QVERIFY(s);
            // Changes are counted by flag, and after each block the current format is read again;
            // every block must fit that format.
            if (flags & plat::media::kReadMediaTypeChanged)
                ++changes;
            const auto format = r.currentAudioFormat();
            QCOMPARE(format.blockAlign, 4 * format.channels);
            QCOMPARE(s->data.size(), s->frames * format.blockAlign);
            frames += s->frames;
        }
        std::free(canary);
        // The mono file must end mono with no change, and the joined file must end stereo after
        // exactly one change. More than 20000 frames shows that reading went on past the change.
        QCOMPARE(r.currentAudioFormat().channels, finalChannels);
        QCOMPARE(changes, finalChannels == 1 ? 0 : 1);
        QVERIFY(frames > 20000);
    }

    // Damaged copies of the fixtures: each ends in an error or a clean end, never a crash or hang.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("amount");
        const QStringList fixtures = {"clip_h264_aac.mp4", "clip_vp8_vorbis.webm",
                                      "tone_stereo.mp3",   "tone.wav",
                                      "framecount.mp4",    "rotated90.mp4"};
        for (const QString &f : fixtures) {
            // cut keeps that percent of the file, flip toggles that many single bits, header
            // writes 64 random bytes into the first 256, and zeros clears 4096 bytes starting a
            // third of the way in.
            for (int pct : {1, 10, 50, 90, 99})
                QTest::newRow(qPrintable(QString("%1 cut %2%").arg(f).arg(pct)))
                    << f << "cut" << pct;
            for (int flips : {8, 64, 512})
                QTest::newRow(qPrintable(QString("%1 flip %2").arg(f).arg(flips)))
                    << f << "flip" << flips;
            QTest::newRow(qPrintable(QString("%1 header").arg(f))) << f << "header" << 64;
            QTest::newRow(qPrintable(QString("%1 zeros").arg(f))) << f << "zeros" << 4096;
        }
    }

    void damagedFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, damage);
        QFETCH(int, amount);
        QFile in(TestFixtures::path(fixture));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Seeded from the fixture name and the amount, so the damage depends on both.
        QRandomGenerator rng(static_cast<quint32>(qHash(fixture) ^ amount));
        if (damage == "cut") {
            // For example, 1% of a 100000-byte file keeps its first 1000 bytes.
            bytes.truncate(bytes.size() * amount / 100);
        } else if (damage == "flip") {
            for (int i = 0; i < amount; ++i) {
                const int at = rng.bounded(bytes.size());
                // XOR with 1 << k, where k runs from 0 to 7, toggles exactly one bit. The same
                // byte may be picked twice and toggled back.
                bytes[at] = char(bytes.at(at) ^ char(1 << rng.bounded(8)));
            }
        } else if (damage == "header") {
            for (int i = 0; i < amount; ++i)
                bytes[rng.bounded(qMin(bytes.size(), 256))] = char(rng.bounded(256));
        } else if (damage == "zeros") {
            const int at = bytes.size() / 3;
            // If the file ends before a third plus 4096 bytes, qMin stops the clearing at its end.
            for (int i = at; i < qMin(bytes.size(), at + amount); ++i)
                bytes[i] = 0;
        }
        // The name carries the damage, the amount and the fixture, so each row writes its own
        // file.
        const QString path =
            m_tmp.filePath(QString("damaged_%1_%2_%3").arg(damage).arg(amount).arg(fixture));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        // Each damaged file gets a video pass and an audio pass, each with a fresh reader.
        for (MediaKind kind : {MediaKind::Video, MediaKind::Audio}) {
            SourceReader r;
            // The same limits apply to every row.
            r.setLimits(10000, 20000);
            // A failed open must still explain itself in lastError.
            if (plat::failed(r.open(path))) {
                QVERIFY(!r.lastError().isEmpty());
                continue;
            }
            const int stream = r.firstStream(kind);
            // A file with no stream of this kind, or with one that cannot be selected, skips that
            // pass.
            if (stream < 0 || plat::failed(r.selectStream(stream)))
                continue;
            bool ended = false;
            for (int i = 0; i < 5000 && !ended; ++i) {
                quint32 flags = 0;
                plat::Result res;
                if (kind == MediaKind::Video) {
                    VideoSamplePtr s;
                    res = r.readVideo(&s, &flags);
                    // image() forces the conversion of whatever was decoded from the damaged data.
                    if (s)
                        s->image();
                    // After the fourth read, a seek to 1 s also runs on the damaged file.
                    if (i == 3)
                        r.setPosition(10000000);
                } else {
                    AudioSamplePtr s;
                    res = r.readAudio(&s, &flags);
                }
                // A pass ends on any failed read or on the end flag. If 5000 reads bring neither,
                // the row fails as a hang.
                ended = plat::failed(res) || (flags & plat::media::kReadEndOfStream);
            }
            QVERIFY(ended);
        }
    }

private:
    // One temporary directory for the whole object; QTemporaryDir removes it with its contents
    // when the object is destroyed.
    QTemporaryDir m_tmp;
};

QTEST_GUILESS_MAIN(TstSourceReader)
#include "tst_sourcereader.moc"
