/*
 * Tests the export media writers: the MP4 writer (mfencoder), the FFmpeg-based writer
 * (ffmpegencoder) and the lower-level plat::media::SinkWriter. Most tests write a short clip of
 * numbered synthetic pictures and a tone into a temporary directory that lives as long as the test
 * object. They then probe and decode the result, checking stream tags, frame count, each frame's
 * own number, PSNR against the regenerated source and the share of the 440 Hz tone in the audio.
 * The two static writers interleave audio packets ahead of each picture by time stamp. Other tests
 * cover refused input, writing outside begin/end, full-disk failures, abandoning a writer
 * mid-encode, and the pure quality, quantizer and bitrate arithmetic.
 */
#include "core/export/encodingsource.h"
#include "core/export/ffmpegencoder.h"
#include "core/export/mediaencoder.h"
#include "core/export/mfencoder.h"
#include "exportfixtures.h"
#include "messagecapture.h"
#include "platform/media/bgratoyuv.h"
#include "platform/media/sinkwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace ExportFixtures;

// A small H.264 stream, quick to encode.
static plat::media::VideoEncoderSettings smallX264()
{
    // The 320x240 size is the stream size that i420PictureRefused and the queue tests write
    // against, so a 160x120 picture there is a mismatch with the stream.
    plat::media::VideoEncoderSettings v;
    v.encoder = "libx264";
    v.size = QSize(320, 240);
    v.frameRate = 30;
    v.bitrate = 2000000;
    v.options = {{"preset", "veryfast"}};
    return v;
}

// m_dir is created once with the object and shared by every slot, so each test picks a distinct
// file name inside it.
class TstMediaWriters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes `frames` pictures and the tone under them through the MP4 writer.
    // With `i420`, each picture goes in already converted to 4:2:0, in the stream's range.
    static bool writeMp4(const QString &path, const QSize &size, int frames, bool hardware,
                         bool i420 = false)
    {
        mfencoder writer(path);
        // Every setter runs after init and before BeginWriting, so the stream is fully described
        // before writing starts.
        writer.init();
        writer.setFrameSize(size.width(), size.height());
        writer.setFrameRate(30);
        // The bitrate comes from the same helper whose clamping bitratesDoNotWrap checks.
        writer.setVideoBitrate(mediaencoder::videoBitrate(size, 30, 4));
        writer.setUseHardware(hardware);
        // The 48000 here must agree with the divisor that turns sample counts into tick times
        // below, and with the rate the mp4 test expects from the probe.
        writer.setAudioFormat(AudioFormat{2, 3, 16, 48000, 4, 0});
        if (plat::failed(writer.BeginWriting(true)))
            return false;
        qint64 samples = 0;
        for (int k = 0; k < frames; ++k) {
            const qint64 t = mediaencoder::frameTime(k, 30);
            // Audio is written ahead of each picture until its start time passes the picture's
            // time t; the <= means a packet starting exactly at t goes in before that picture.
            // Integer division rounds each packet time down.
            while (samples * kTicks / 48000 <= t) {
                MixedAudioPacket p{samples * kTicks / 48000, 1024 * kTicks / 48000,
                                   tone(samples, 1024)};
                if (plat::failed(writer.WriteAudioFrame(p)))
                    return false;
                samples += 1024;
            }
            const QImage image = picture(size, k);
            // The duration is the difference of successive frame times, not a fixed value, so
            // consecutive pictures abut with no gap or overlap whatever rounding frameTime does.
            const qint64 duration = mediaencoder::frameTime(k + 1, 30) - t;
            if (i420) {
                // The writer's own range constant is used, so the planar data match what its
                // internal conversion would produce.
                const QImage planar = asI420(image, mfencoder::kFullRange);
                if (plat::failed(writer.WriteVideoI420(t, duration, planar.constBits())))
                    return false;
            } else if (plat::failed(writer.WriteVideoFrame(t, duration, image.constBits()))) {
                return false;
            }
        }
        // Success depends on EndWriting as well as on every write, because a failure may surface
        // only at the end (see mp4WriteFailureIsReported).
        return plat::succeeded(writer.EndWriting());
    }

    // Converts `image` to 4:2:0 in the range given, as the composition does for an encoder.
    static QImage asI420(const QImage &image, bool fullRange)
    {
        const QSize size = image.size();
        // One and a half times the height holds a full-size luma plane plus two quarter-size
        // chroma planes: 320x240 needs 76800 + 2 × 19200 = 115200 bytes, exactly 320 × 360.
        QImage planar(size.width(), size.height() * 3 / 2, QImage::Format_Grayscale8);
        // The planes are laid out as if rows were tightly packed, but QImage pads each scanline to
        // 4 bytes. A width that is not a multiple of 4 therefore yields a null image instead of
        // misaligned planes.
        if (planar.bytesPerLine() != size.width())
            return {};
        plat::media::bgraToYuv420(
            image.constBits(), int(image.bytesPerLine()), size.width(), size.height(),
            plat::media::i420Planes(planar.bits(), size.width(), size.height()), fullRange);
        return planar;
    }

    // mode 0 writes only audio and mode 1 only video; any other value writes both, as the two
    // conditions below show.
    static bool writeFfmpeg(const QString &path, const QSize &size, int mode, int frames,
                            int quality = 2, bool i420 = false)
    {
        ffmpegencoder writer;
        writer.setPath(path);
        writer.setWidth(size.width());
        writer.setHeight(size.height());
        writer.setFrameRate(30);
        writer.setMode(mode);
        writer.setSampleRate(48000);
        writer.setQuality(quality);
        if (!writer.open())
            return false;
        // The packet size is read from the opened writer, so it is only valid after open succeeds.
        const int frameSize = writer.audioFrameSize();
        qint64 samples = 0;
        const qint64 end = mediaencoder::frameTime(frames, 30);
        // For audio-only output the loop is driven by audio time, not frame count. Its first pass
        // already writes audio up to end, so it runs only once.
        for (int k = 0; mode == 0 ? samples * kTicks / 48000 < end : k < frames; ++k) {
            const qint64 t = mediaencoder::frameTime(k, 30);
            // Video modes feed audio up to each picture's time; audio-only feeds it straight up to
            // the clip's end.
            while (mode != 1 && samples * kTicks / 48000 <= (mode == 0 ? end : t)) {
                const QByteArray pcm = tone(samples, frameSize);
                // Exactly pcm.size() bytes are copied into the writer's buffer, so tone must
                // produce one full packet of frameSize samples.
                std::memcpy(writer.audioBuffer(), pcm.constData(), size_t(pcm.size()));
                if (!writer.writeAudio())
                    return false;
                samples += frameSize;
            }
            const QImage image = picture(QSize(320, 240), k);
            // writeVideo takes either the BGRA picture or its planar grayscale form, chosen by
            // i420.
            if (mode != 0 &&
                !writer.writeVideo(i420 ? asI420(image, ffmpegencoder::kFullRange) : image, t))
                return false;
        }
        // close's result is returned as well, since writeFailureIsReported relies on it reporting
        // failed writes.
        return writer.close();
    }

    static void checkPictures(const QString &path, const QSize &size, int frames, double minPsnr)
    {
        // Decoded frame k must carry number k, so a dropped, duplicated or reordered frame fails.
        // Its PSNR against picture k regenerated must also reach minPsnr.
        const QVector<QImage> decoded = decodeFrames(path);
        QCOMPARE(decoded.size(), frames);
        for (int k = 0; k < decoded.size(); ++k) {
            QCOMPARE(frameNumber(decoded[k]), k);
            const double db = psnr(decoded[k], picture(size, k));
            QVERIFY2(db >= minPsnr, qPrintable(QStringLiteral("frame %1: %2 dB").arg(k).arg(db)));
        }
    }

    static void checkTone(const QString &path)
    {
        int channels = 0, rate = 0;
        const QVector<float> samples = decodeAudio(path, &channels, &rate);
        QVERIFY(channels > 0);
        // samples is interleaved, so dividing by channels gives samples per channel; more than
        // rate means more than one second.
        QVERIFY(samples.size() / channels > rate); // about two seconds
        // toneShare is computed a second time only to put the measured value into the failure
        // message.
        QVERIFY2(toneShare(samples, channels, rate, 440.0) > 0.9,
                 qPrintable(QString::number(toneShare(samples, channels, rate, 440.0))));
    }

private slots:
    // Without a valid temporary directory every file path the tests build would be unusable.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void mp4_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("hardware");
        QTest::newRow("landscape") << QSize(320, 240) << false;
        // The portrait row catches swapped width and height. Asking for hardware is expected to
        // log one software fallback warning.
        QTest::newRow("portrait, hardware asked") << QSize(240, 320) << true;
    }
    void mp4()
    {
        QFETCH(QSize, size);
        QFETCH(bool, hardware);
        const QString path =
            m_dir.filePath(QStringLiteral("out %1x%2.mp4").arg(size.width()).arg(size.height()));
        // Warnings logged during the write are collected for the fallback count below.
        MessageCapture capture;
        QVERIFY(writeMp4(path, size, 60, hardware));
        // Without hardware encoders the fallback is logged once per start, and software writes.
        QCOMPARE(
            capture.warnings.count(QStringLiteral("MFENCODER: Fallback to software encoding!!!")),
            hardware ? 1 : 0);

        const Probe p = probe(path);
        const QJsonObject v = p.stream(QStringLiteral("video"));
        const QJsonObject a = p.stream(QStringLiteral("audio"));
        QCOMPARE(v.value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(v.value("profile").toString(), QStringLiteral("High"));
        QCOMPARE(v.value("width").toInt(), size.width());
        QCOMPARE(v.value("height").toInt(), size.height());
        QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("30/1"));
        // ffprobe reports frame counts as strings; 60 frames at 30 fps is the two seconds written.
        QCOMPARE(v.value("nb_read_frames").toString(), QStringLiteral("60"));
        // The tags say what the pictures were converted to.
        QCOMPARE(v.value("color_space").toString(), QStringLiteral("bt709"));
        QCOMPARE(v.value("color_primaries").toString(), QStringLiteral("bt709"));
        // "pc" is full range, matching mfencoder::kFullRange used for planar input.
        QCOMPARE(v.value("color_range").toString(), QStringLiteral("pc"));
        QCOMPARE(a.value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("48000"));
        QCOMPARE(a.value("channels").toInt(), 2);
        // The duration must lie within one frame (1/30 s) of the 2 seconds written.
        QVERIFY2(qAbs(p.duration - 2.0) < 1.0 / 30, qPrintable(QString::number(p.duration)));
        checkPictures(path, size, 60, 35.0);
        checkTone(path);
    }

    // Pictures converted by the composition before they reach the writer make the stream that
    // the writer's own conversion makes of them.
    void i420PicturesEncodeLikeArgb_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("H.264") << QStringLiteral("mp4");
        QTest::newRow("VP9") << QStringLiteral("webm");
    }
    void i420PicturesEncodeLikeArgb()
    {
        QFETCH(QString, suffix);
        const QSize size(320, 240);
        const QString argb = m_dir.filePath(QStringLiteral("argb.") + suffix);
        const QString planar = m_dir.filePath(QStringLiteral("planar.") + suffix);
        if (suffix == QLatin1String("mp4")) {
            QVERIFY(writeMp4(argb, size, 30, false));
            QVERIFY(writeMp4(planar, size, 30, false, true));
        } else {
            QVERIFY(writeFfmpeg(argb, size, ffmpegencoder::VideoOnly, 30));
            QVERIFY(writeFfmpeg(planar, size, ffmpegencoder::VideoOnly, 30, 2, true));
        }
        // Both files are decoded the same way, so any difference comes from the input path.
        const QVector<QImage> want = decodeFrames(argb);
        const QVector<QImage> got = decodeFrames(planar);
        QCOMPARE(got.size(), 30);
        QCOMPARE(got.size(), want.size());
        // Frames are compared for exact equality, so both input paths must produce identical
        // pictures, not merely similar ones.
        for (int k = 0; k < got.size(); ++k)
            QVERIFY2(got[k] == want[k], qPrintable(QStringLiteral("frame %1").arg(k)));
    }

    void i420PictureRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("null");
        QTest::addColumn<bool>("begun");
        QTest::addColumn<int>("result");
        QTest::newRow("no picture") << QSize(320, 240) << true << true << int(plat::kInvalidArg);
        QTest::newRow("not the stream's size")
            << QSize(160, 120) << false << true << int(plat::kInvalidArg);
        QTest::newRow("not writing")
            << QSize(320, 240) << false << false << int(plat::kInvalidRequest);
    }
    void i420PictureRefused()
    {
        QFETCH(QSize, size);
        QFETCH(bool, null);
        QFETCH(bool, begun);
        QFETCH(int, result);
        plat::media::SinkWriter writer;
        QCOMPARE(writer.create(m_dir.filePath(QStringLiteral("refused.mp4")), "mp4"), plat::kOk);
        QCOMPARE(writer.addVideoStream(smallX264()), plat::kOk);
        if (begun)
            QCOMPARE(writer.begin(), plat::kOk);
        // The buffer is always sized for 320x240, so the 160x120 row is refused for its size
        // against the stream, not for a short buffer.
        const QByteArray planar(int(plat::media::i420Size(320, 240)), char(128));
        const auto *bytes = reinterpret_cast<const uchar *>(planar.constData());
        QCOMPARE(int(writer.writeVideoI420(null ? nullptr : bytes, size, 0)), result);
        // close is called whether or not begin ran.
        writer.close();
    }

    void endWithoutBegin()
    {
        const QString path = m_dir.filePath(QStringLiteral("never.mp4"));
        mfencoder writer(path);
        // EndWriting before BeginWriting returns kFalse and leaves no file on disk.
        QCOMPARE(writer.EndWriting(), plat::kFalse);
        QVERIFY(!QFile::exists(path));
    }

    void webmAndMp3_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("videoCodec"); // "" no video stream
        QTest::addColumn<QString>("audioCodec"); // "" no audio stream
        // Modes match writeFfmpeg: 2 writes both streams, 1 video only, 0 audio only.
        QTest::newRow("webm") << "out.webm" << 2 << "vp9"
                              << "opus";
        QTest::newRow("webm without audio") << "mute.webm" << 1 << "vp9"
                                            << "";
        QTest::newRow("mp3") << "out.mp3" << 0 << ""
                             << "mp3";
    }
    void webmAndMp3()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        const QString path = m_dir.filePath(name);
        QVERIFY(writeFfmpeg(path, QSize(320, 240), mode, 60));
        const Probe p = probe(path);
        // The stream count must equal the number of expected codecs, so an extra empty stream
        // fails too.
        QCOMPARE(p.streams.size(), int(!videoCodec.isEmpty()) + int(!audioCodec.isEmpty()));
        const QJsonObject v = p.stream(QStringLiteral("video"));
        QCOMPARE(v.value("codec_name").toString(), videoCodec);
        // An absent stream must read codec_name as an empty string to match the empty expectation.
        QCOMPARE(p.stream(QStringLiteral("audio")).value("codec_name").toString(), audioCodec);
        // The tolerance is one frame plus 0.03 s, wider than the MP4 check.
        QVERIFY2(qAbs(p.duration - 2.0) < 1.0 / 30 + 0.03, qPrintable(QString::number(p.duration)));
        if (!videoCodec.isEmpty()) {
            QCOMPARE(v.value("width").toInt(), 320);
            QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("30/1"));
            QCOMPARE(v.value("color_space").toString(), QStringLiteral("bt709"));
            // "tv" is limited range, unlike the full range the MP4 writer tags.
            QCOMPARE(v.value("color_range").toString(), QStringLiteral("tv"));
            // The encoder holds frames back; closing drains it, so the last ones are there.
            checkPictures(path, QSize(320, 240), 60, 35.0);
        }
        if (!audioCodec.isEmpty())
            checkTone(path);
    }

    void oddSizeRoundsDown()
    {
        ffmpegencoder writer;
        writer.setWidth(321);
        writer.setHeight(241);
        // Odd dimensions are rounded down to even before anything is opened: 321x241 becomes
        // 320x240.
        QCOMPARE(writer.width(), 320);
        QCOMPARE(writer.height(), 240);
    }

    void sourceSizeChangesKeepOutputSize()
    {
        const QString path = m_dir.filePath(QStringLiteral("sizes.webm"));
        ffmpegencoder writer;
        writer.setPath(path);
        writer.setWidth(320);
        writer.setHeight(240);
        writer.setFrameRate(30);
        writer.setMode(ffmpegencoder::VideoOnly);
        QVERIFY(writer.open());
        QCOMPARE(writer.writeVideo(picture(QSize(320, 240), 0), 0), 1);
        // Pictures larger or smaller than the output are still accepted (result 1) and are scaled
        // to the stream size, as the decoded sizes below show.
        QCOMPARE(writer.writeVideo(picture(QSize(640, 480), 1), mediaencoder::frameTime(1, 30)), 1);
        QCOMPARE(writer.writeVideo(picture(QSize(160, 120), 2), mediaencoder::frameTime(2, 30)), 1);
        QVERIFY(writer.close());
        const QVector<QImage> frames = decodeFrames(path);
        QCOMPARE(frames.size(), 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(frames[k].size(), QSize(320, 240));
            QCOMPARE(frameNumber(frames[k]), k);
        }
    }

    // Two frames may not share a time stamp (whole milliseconds would give 33 and 33).
    void timesMustGrow()
    {
        ffmpegencoder writer;
        writer.setPath(m_dir.filePath(QStringLiteral("times.webm")));
        writer.setWidth(64);
        writer.setHeight(64);
        writer.setFrameRate(30);
        writer.setMode(ffmpegencoder::VideoOnly);
        QVERIFY(writer.open());
        // The first picture is stamped at frame 1's time, not 0.
        QCOMPARE(writer.writeVideo(picture(QSize(64, 64), 0), mediaencoder::frameTime(1, 30)), 1);
        // The refused write returns 0, and the writer must still close successfully afterwards.
        QCOMPARE(writer.writeVideo(picture(QSize(64, 64), 1), 330000), 0);
        QVERIFY(writer.close());
    }

    void unknownContainerDoesNotOpen()
    {
        ffmpegencoder writer;
        writer.setPath(m_dir.filePath(QStringLiteral("out.nosuchformat")));
        writer.setMode(ffmpegencoder::VideoAndAudio);
        // An extension that names no known container makes open fail.
        QVERIFY(!writer.open());
    }

    // The MP4 road when the disk fills up after the header: the pictures are encoded beside
    // the caller, and the failure of their writing still comes back by a later write or by the
    // end. A file size limit of the process stands in for the full disk.
    void mp4WriteFailureIsReported()
    {
        const QString path = m_dir.filePath(QStringLiteral("limited.mp4"));
        rlimit saved{};
        // The old limit is saved so the process can get it back before any check can end the test.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write then fails with EFBIG
        rlimit limited = saved;
        // 16 KiB is far less than 150 frames (five seconds) of 320x240 video and audio need.
        limited.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written = writeMp4(path, QSize(320, 240), 150, false);
        // The limit and the signal handler are restored before the checks, because a failing
        // QVERIFY returns at once and would leave them in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        // The file never grows past the limit.
        QVERIFY(QFileInfo(path).size() <= 16 * 1024);
    }

    // Every picture handed over is counted in the queue's waits, and a wait has a length only
    // when one was counted.
    void queueWaitsCountThePictures_data()
    {
        QTest::addColumn<int>("frames");
        QTest::newRow("one") << 1;
        QTest::newRow("fewer than the queue holds") << 3;
        QTest::newRow("many more") << 40;
    }
    void queueWaitsCountThePictures()
    {
        QFETCH(int, frames);
        const QString path = m_dir.filePath(QStringLiteral("waits%1.mp4").arg(frames));
        plat::media::SinkWriter writer;
        QCOMPARE(writer.create(path, "mp4"), plat::kOk);
        const plat::media::VideoEncoderSettings v = smallX264();
        QCOMPARE(writer.addVideoStream(v), plat::kOk);
        // Before begin no picture has been counted.
        QCOMPARE(writer.videoQueueWaits().pictures, qint64(0));
        QCOMPARE(writer.begin(), plat::kOk);
        for (int k = 0; k < frames; ++k) {
            const QImage image = picture(QSize(320, 240), k);
            QCOMPARE(writer.writeVideo(image.constBits(), int(image.bytesPerLine()), image.size(),
                                       mediaencoder::frameTime(k, 30)),
                     plat::kOk);
        }
        // finish, not close, completes the file so that every queued picture is encoded.
        QCOMPARE(writer.finish(), plat::kOk);
        const plat::media::VideoQueueWaits w = writer.videoQueueWaits();
        QCOMPARE(w.pictures, qint64(frames));
        // Each picture yields exactly one video packet.
        QCOMPARE(writer.videoPackets(), qint64(frames));
        QVERIFY(w.encoderWaits >= 0 && w.callerWaits >= 0);
        // A nonzero wait time is allowed only when at least one wait of that kind was counted.
        QVERIFY(w.encoderWaits > 0 || w.encoderWaitNs == 0);
        QVERIFY(w.callerWaits > 0 || w.callerWaitNs == 0);
        // The caller waits at most once per picture handed over.
        QVERIFY(w.callerWaits <= w.pictures);
    }

    // A writer given up half-way (a cancelled export) stops its encoding at once, with pictures
    // still queued, and leaves no finished file behind.
    void abandonedWhileEncoding()
    {
        const QString path = m_dir.filePath(QStringLiteral("abandoned.mp4"));
        {
            plat::media::SinkWriter writer;
            QCOMPARE(writer.create(path, "mp4"), plat::kOk);
            const plat::media::VideoEncoderSettings v = smallX264();
            QCOMPARE(writer.addVideoStream(v), plat::kOk);
            QCOMPARE(writer.begin(), plat::kOk);
            for (int k = 0; k < 20; ++k) {
                const QImage image = picture(QSize(320, 240), k);
                QCOMPARE(writer.writeVideo(image.constBits(), int(image.bytesPerLine()),
                                           image.size(), mediaencoder::frameTime(k, 30)),
                         plat::kOk);
            }
            // close is called without finish, giving up the pictures still queued.
            writer.close();
            QVERIFY(!writer.isWriting());
            // The stride 320 * 4 is one BGRA row; a write after close is refused with
            // kInvalidRequest.
            QCOMPARE(writer.writeVideo(picture(QSize(320, 240), 20).constBits(), 320 * 4,
                                       QSize(320, 240), mediaencoder::frameTime(20, 30)),
                     plat::kInvalidRequest);
        }
        QVERIFY(decodeFrames(path).isEmpty()); // no trailer: not a playable file
    }

    // A file system that is full: the failure comes back instead of a damaged "success".
    void writeFailureIsReported()
    {
        const QString path = m_dir.filePath(QStringLiteral("full.webm"));
        // Writes to /dev/full fail with ENOSPC, so the symbolic link makes the file system look
        // full.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        ffmpegencoder writer;
        writer.setPath(path);
        writer.setWidth(320);
        writer.setHeight(240);
        writer.setFrameRate(30);
        writer.setMode(ffmpegencoder::VideoOnly);
        bool ok = writer.open();
        // Writing stops at the first failure.
        for (int k = 0; ok && k < 30; ++k)
            ok = writer.writeVideo(picture(QSize(320, 240), k), mediaencoder::frameTime(k, 30));
        // close runs even after a failed write, and its result is combined with the earlier ones.
        ok = writer.close() && ok;
        QVERIFY(!ok);
    }

    void vpxSettings_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("qmin");
        QTest::addColumn<int>("qmax");
        QTest::newRow("low") << 0 << 0 << 10 << 63;
        QTest::newRow("medium") << 1 << 50 << 4 << 60;
        QTest::newRow("high") << 2 << 100 << 0 << 40;
        QTest::newRow("ultra") << 3 << 100 << 0 << 40;
    }
    void vpxSettings()
    {
        QFETCH(int, quality);
        QFETCH(int, level);
        QFETCH(int, qmin);
        QFETCH(int, qmax);
        // Quality 0 to 3 maps to level 0, 50, 100 and 100, so the top two share quantizers.
        QCOMPARE(ffmpegencoder::qualityLevel(quality), level);
        int mn = -1, mx = -1;
        ffmpegencoder::vpxQuantizers(level, &mn, &mx);
        QCOMPARE(mn, qmin);
        QCOMPARE(mx, qmax);
        // Expected bitrate is 2^quality × rate × width × height × 0.05. For quality 2 at 30 fps
        // and 1920x1080 that is 4 × 30 × 2073600 × 0.05 = 12441600.
        const qint64 factor = qint64(1) << quality;
        QCOMPARE(ffmpegencoder::videoBitrateFor(quality, 30, 1920, 1080),
                 qint64(double(factor * 30 * 1920 * 1080) * 0.05));
    }

    void vpxQuantizersBetween()
    {
        int mn = 0, mx = 0;
        ffmpegencoder::vpxQuantizers(25, &mn, &mx);
        // Level 25 lies midway between level 0 (10, 63) and level 50 (4, 60): 7 is the midpoint of
        // 10 and 4, and 61.5 comes out as 62.
        QCOMPARE(mn, 7);
        QCOMPARE(mx, 62);
        ffmpegencoder::vpxQuantizers(75, &mn, &mx);
        // Level 75 gives the midpoints of level 50 (4, 60) and level 100 (0, 40): 2 and 50.
        QCOMPARE(mn, 2);
        QCOMPARE(mx, 50);
    }

    // 64-bit products, clamped: a size and rate whose 32-bit product wraps stays positive.
    void bitratesDoNotWrap()
    {
        // 8 × 240 × 7680 × 4320 × 0.05 = 3185049600, which exceeds INT_MAX and is clamped to it.
        QCOMPARE(ffmpegencoder::videoBitrateFor(3, 240, 7680, 4320), qint64(INT_MAX));
        QCOMPARE(mediaencoder::videoBitrate(QSize(7680, 4320), 240, 8), INT_MAX);
        // A 2^40 request is clamped to the writer's maximum rather than passed through.
        QCOMPARE(plat::media::SinkWriter::clampBitrate(qint64(1) << 40),
                 plat::media::SinkWriter::kMaxBitrate);
    }
};

// The slots run in declaration order under a core application with no GUI.
QTEST_GUILESS_MAIN(TstMediaWriters)
#include "tst_mediawriters.moc"
