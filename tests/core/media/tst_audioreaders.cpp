/*
 * Tests the two audio readers behind IAudioReader, one chosen by the "ff" or "mf" kind string,
 * against fixture files, generated files and ffmpeg's own float decode. Each test opens a reader,
 * reads it through readAll in fixed-size chunks or single calls, and checks the format, sample
 * values, end-of-stream results and seek placement. Generated inputs (a ramp WAV, an 8-bit WAV,
 * cut and corrupted copies of fixtures) go into one QTemporaryDir that lives as long as the test
 * object. Results are compared as plat::Result codes: kOk for data, kFalse at the end of the
 * stream, and failed() for errors.
 */
#include "core/ffreaderaudio.h"
#include "core/mfreaderaudio.h"
#include "testfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>

namespace {

// Any kind other than "ff" yields the media-layer reader, so a misspelt kind silently tests "mf".
std::unique_ptr<IAudioReader> makeReader(const QString &kind)
{
    if (kind == QLatin1String("ff"))
        return std::make_unique<ffreaderaudio>();
    return std::make_unique<mfreaderaudio>();
}

// Reads until the end, in calls of `chunk` frames.
QVector<float> readAll(IAudioReader *r, int chunk, int *calls = nullptr)
{
    // Collects interleaved samples, so a stereo stream of N frames gives 2N floats.
    QVector<float> out;
    const int channels = int(r->audioFormat().num_channels);
    // The buffer holds chunk frames of every channel; the byte size passed to read is its float
    // count times 4.
    QVector<float> buf(chunk * channels);
    // The cap stops a reader that never reports the end from looping forever; damagedFiles checks
    // the call count stays below it.
    for (int i = 0; i < 200000; ++i) {
        int frames = 0;
        const plat::Result res = r->read(chunk, buf.data(), buf.size() * 4, &frames);
        if (calls)
            ++*calls;
        // A failed read is not an error here; it just ends collection with what was read so far.
        if (plat::failed(res))
            break;
        for (int k = 0; k < frames * channels; ++k)
            out.append(buf.at(k));
        // kFalse marks the end of the stream, but its frames are appended first because the last
        // call may still deliver data.
        if (res == plat::kFalse)
            break;
    }
    return out;
}

// A WAV file of 8-bit unsigned mono samples.
QByteArray wavU8(const QByteArray &samples, int rate)
{
    // Builds the standard 44-byte RIFF/WAVE header for PCM: the RIFF size is 36 plus the data
    // size, the fmt chunk is 16 bytes.
    QByteArray h;
    auto u32 = [&h](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    u32(36 + samples.size());
    h.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    // One channel; the byte rate equals the sample rate and the block align is 1, since each frame
    // is a single byte.
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    h.append("data");
    u32(samples.size());
    return h + samples;
}

} // namespace

class TstAudioReaders : public QObject
{
    Q_OBJECT

private slots:
    // Every generated file lives in m_tmp, so a failed temporary directory would fail every later
    // test.
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void open_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("mask");
        QTest::addColumn<qint64>("durationMs");
        for (const char *kind : {"mf", "ff"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::newRow(qPrintable(k + " wav"))
                << k << "tone.wav" << 2 << 48000 << 3 << qint64(1000);
            QTest::newRow(qPrintable(k + " mp3"))
                << k << "tone_stereo.mp3" << 2 << 44100 << 3 << qint64(2000);
            // AAC is decoded by both readers here.
            QTest::newRow(qPrintable(k + " aac"))
                << k << "clip_h264_aac.mp4" << 1 << 48000 << 4 << qint64(2000);
            QTest::newRow(qPrintable(k + " vorbis"))
                << k << "clip_vp8_vorbis.webm" << 1 << 44100 << 4 << qint64(2000);
        }
    }

    void open()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, mask);
        QFETCH(qint64, durationMs);
        auto r = makeReader(kind);
        QVERIFY(!r->isOpened());
        // Before open the format reports 48000 Hz and an 8-byte block, so the check proves open
        // replaces those defaults.
        QCOMPARE(r->audioFormat().samples_per_second, 48000u); // defaults before open
        QCOMPARE(r->audioFormat().block_size, 8u);
        const QString path = TestFixtures::path(fixture);
        QCOMPARE(r->open(path), plat::kOk);
        QVERIFY(r->isOpened());
        QVERIFY(r->hasAudioStream());
        QCOMPARE(r->fileName(), path);
        const AudioFormat &f = r->audioFormat();
        QCOMPARE(int(f.num_channels), channels);
        QCOMPARE(int(f.samples_per_second), rate);
        QCOMPARE(int(f.channel_mask), mask);
        // Both readers always deliver 32-bit float, so the block size is 4 bytes per channel
        // whatever the source format.
        QCOMPARE(f.bits_per_sample, 32u);
        QCOMPARE(int(f.block_size), 4 * channels);
        QCOMPARE(f.is_float, 1u);
        // Durations are in 100 ns ticks, so dividing by 10000 gives milliseconds; a tone of 1000
        // ms may read between 940 and 1060.
        QVERIFY2(qAbs(r->duration() / 10000 - durationMs) <= 60,
                 qPrintable(QString::number(r->duration())));
        // Only the media-layer reader rounds its duration to whole milliseconds.
        if (kind == "mf")
            QCOMPARE(r->duration() % 10000, qint64(0)); // whole milliseconds
        r->close();
        // close clears the file name, so a closed reader reports no file.
        QVERIFY(r->fileName().isEmpty());
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("hasAudio");
        for (const char *kind : {"mf", "ff"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::newRow(qPrintable(k + " missing")) << k << "missing" << false;
            QTest::newRow(qPrintable(k + " video only")) << k << "video" << false;
        }
    }

    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QFETCH(bool, hasAudio);
        // The video-only case uses framecount.mp4, which opens as media but has no audio stream,
        // so both failure kinds must report no audio.
        const QString path =
            what == "missing" ? m_tmp.filePath("none.wav") : TestFixtures::path("framecount.mp4");
        auto r = makeReader(kind);
        QVERIFY(plat::failed(r->open(path)));
        QVERIFY(!r->isOpened());
        QCOMPARE(r->hasAudioStream(), hasAudio);
        int frames = -1;
        float buf[16];
        // A read on an unopened reader must fail and still set frames to 0, overwriting the -1
        // sentinel.
        QVERIFY(plat::failed(r->read(4, buf, sizeof buf, &frames)));
        QCOMPARE(frames, 0);
    }

    // The whole stream read in small calls equals the ffmpeg program's decode to float.
    void matchesFfmpeg_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<float>("tolerance");
        for (const char *kind : {"mf", "ff"}) {
            const QString k = QString::fromLatin1(kind);
            // The FFmpeg reader scales 16-bit samples by 1/32767, the program by 1/32768.
            QTest::newRow(qPrintable(k + " wav")) << k << "tone.wav" << 333 << 1e-4f;
            QTest::newRow(qPrintable(k + " mp3")) << k << "tone_stereo.mp3" << 1024 << 1e-6f;
            QTest::newRow(qPrintable(k + " aac")) << k << "clip_h264_aac.mp4" << 4096 << 5e-4f;
            QTest::newRow(qPrintable(k + " vorbis")) << k << "clip_vp8_vorbis.webm" << 100 << 1e-6f;
        }
    }

    void matchesFfmpeg()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(int, chunk);
        QFETCH(float, tolerance);
        const QString src = TestFixtures::path(fixture);
        const QString raw = m_tmp.filePath(fixture + ".f32");
        QString err;
        if (!QFile::exists(raw)) {
            // The reference decode is cached in m_tmp per fixture, so ffmpeg runs once for both
            // reader kinds.
            QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-i", src, "-vn", "-f", "f32le",
                                              "-acodec", "pcm_f32le", raw},
                                             &err),
                     qPrintable(err));
        }
        QFile f(raw);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const float *ref = reinterpret_cast<const float *>(bytes.constData());
        // The raw file is little-endian float32 with no header, so its float count is its size
        // divided by 4.
        const int refCount = bytes.size() / 4;

        auto r = makeReader(kind);
        QCOMPARE(r->open(src), plat::kOk);
        int calls = 0;
        const QVector<float> got = readAll(r.get(), chunk, &calls);
        QVERIFY(r->isEndOfStream());
        const int channels = int(r->audioFormat().num_channels);
        // The FFmpeg reader's seek to 0 starts at the first frame that ends after 0, so the
        // program may hold an extra frame at negative time (lag), and its first frame may miss
        // the encoder's priming overlap: align on the middle of the stream; compare up to the
        // frame before the last (decoders are not flushed at the end).
        int lag = -1;
        const int mid = got.size() / 2;
        // The lag is tried in whole frames (steps of channels) up to 4096 samples, and the first
        // lag at which 256 samples from the middle all match within tolerance is taken.
        for (int l = 0; l <= 4096 && lag < 0; l += channels) {
            // The bound check keeps the reference window inside the file; a lag that would run
            // past it counts as no match.
            bool same = mid + l + 256 <= refCount;
            for (int i = mid; same && i < mid + 256; ++i)
                same = qAbs(got.at(i) - ref[i + l]) <= tolerance;
            if (same)
                lag = l;
        }
        QVERIFY2(lag >= 0 && lag <= 2048 * channels, qPrintable(QString::number(lag)));
        // got plus the lag must come within 2048 frames of the reference length, since the
        // undrained decoder tail leaves got short.
        QVERIFY2(qAbs(got.size() + lag - refCount) <= 2048 * channels,
                 qPrintable(QString("%1 vs %2").arg(got.size()).arg(refCount)));
        float worst = 0;
        int worstAt = -1;
        const int n = qMin(got.size(), refCount - lag);
        // The media-layer reader starts with the very first packet: equal from the start.
        const int from = kind == "mf" ? 0 : 2048 * channels;
        if (kind == "mf")
            QCOMPARE(lag, 0);
        for (int i = from; i < n - 1024 * channels; ++i) {
            if (qAbs(got.at(i) - ref[i + lag]) > worst) {
                worst = qAbs(got.at(i) - ref[i + lag]);
                worstAt = i;
            }
        }
        QVERIFY2(worst <= tolerance, qPrintable(QString("%1 at %2").arg(worst).arg(worstAt)));

        // After the end: 1 with no frames, until a new seek.
        float buf[64];
        int frames = -1;
        // A read after the end keeps returning kFalse with zero frames until a seek is scheduled.
        QCOMPARE(r->read(8, buf, sizeof buf, &frames), plat::kFalse);
        QCOMPARE(frames, 0);
        r->scheduleSeek(0);
        QCOMPARE(r->read(8, buf, sizeof buf, &frames), plat::kOk);
        const QVector<float> again = readAll(r.get(), chunk);
        QVERIFY(!again.isEmpty());
    }

    // A seek places reading on the frame that holds the time.
    void setPosition_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("ticks");
        for (const char *kind : {"mf", "ff"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::newRow(qPrintable(k + " 0")) << k << qint64(0);
            QTest::newRow(qPrintable(k + " 50ms")) << k << qint64(500000);
            QTest::newRow(qPrintable(k + " 0.5s")) << k << qint64(5000000);
            QTest::newRow(qPrintable(k + " 0.7731s")) << k << qint64(7731234);
        }
    }

    void setPosition()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, ticks);
        // A tone whose samples differ everywhere: an index found in it is unambiguous.
        const QString path = m_tmp.filePath("ramp.wav");
        if (!QFile::exists(path)) {
            QString err;
            QVERIFY2(
                TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "aevalsrc=t*0.5:s=48000:d=1", "-c:a", "pcm_f32le", path},
                                        &err),
                qPrintable(err));
        }
        auto r = makeReader(kind);
        QCOMPARE(r->open(path), plat::kOk);
        // setPosition is checked for its result only; the scheduled seek below then sets the
        // position the read is checked against.
        QCOMPARE(r->setPosition(ticks), plat::kOk);
        // The mixer's way: the seek is scheduled and done by the next read.
        r->scheduleSeek(ticks);
        float v = 0;
        int frames = 0;
        QCOMPARE(r->read(1, &v, 4, &frames), plat::kOk);
        QCOMPARE(frames, 1);
        // The ramp's sample at index i is i/48000/2, so doubling and scaling by 48000 recovers the
        // index; for 7731234 ticks that is 0.7731234 s, about 37109.9 samples.
        const double index = double(v) * 2.0 * 48000.0; // sample value is t/2
        const double expected = ticks * 48000.0 / 1e7;
        // A tolerance just over one sample allows the seek to land on the neighbouring frame.
        QVERIFY2(qAbs(index - expected) <= 1.01,
                 qPrintable(QString("%1 vs %2").arg(index).arg(expected)));
    }

    void unsignedEightBitConversion()
    {
        const QString path = m_tmp.filePath("u8.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Four unsigned bytes traced through (b - 127) / 127: 127 gives 0, 255 gives 128/127, 0
        // gives -1, 128 gives 1/127.
        f.write(wavU8(QByteArray("\x7f\xff\x00\x80", 4), 8000));
        f.close();
        ffreaderaudio r;
        QCOMPARE(r.open(path), plat::kOk);
        const QVector<float> got = readAll(&r, 16);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.at(0), 0.f);
        QCOMPARE(got.at(1), 128.f / 127.f);
        QCOMPARE(got.at(2), -1.f);
        QCOMPARE(got.at(3), 1.f / 127.f);
    }

    void smallBufferDeliversPartOfAFrame()
    {
        for (const char *kind : {"mf", "ff"}) {
            auto r = makeReader(QString::fromLatin1(kind));
            QCOMPARE(r->open(TestFixtures::path("tone.wav")), plat::kOk);
            float buf[6] = {9, 9, 9, 9, 9, 9};
            int frames = 0;
            // Three frames wanted, but room for two only.
            plat::Result res = plat::kOk;
            // A reader may deliver no frames on its first calls while it fills its decoder, so up
            // to four calls are allowed until frames arrive.
            for (int i = 0; i < 4 && frames == 0; ++i)
                res = r->read(3, buf, 2 * 8, &frames);
            QCOMPARE(res, plat::kOk);
            QCOMPARE(frames, 2);
            // buf[4] keeps its 9, proving the reader wrote nothing past the 16 bytes it was given.
            QCOMPARE(buf[4], 9.f);
        }
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("cut");
        for (const char *kind : {"mf", "ff"})
            for (const char *fx : {"tone_stereo.mp3", "clip_h264_aac.mp4", "clip_vp8_vorbis.webm"})
                for (int cut : {3, 40, 80})
                    QTest::newRow(qPrintable(QString("%1 %2 %3").arg(kind, fx).arg(cut)))
                        << QString(kind) << QString(fx) << cut;
    }

    void damagedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(int, cut);
        QFile in(TestFixtures::path(fixture));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Keeps cut percent of the file, e.g. 40 keeps the first 40% of the bytes.
        bytes.truncate(bytes.size() * cut / 100);
        // Flips bits in every 97th byte of the second half, leaving the headers near the start
        // intact so that opening often still works.
        for (int i = bytes.size() / 2; i < bytes.size(); i += 97)
            bytes[i] = char(bytes.at(i) ^ 0x5a);
        const QString path =
            m_tmp.filePath(QString("dmg_%1_%2_%3").arg(kind).arg(cut).arg(fixture));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        auto r = makeReader(kind);
        // A reader may refuse the damaged file; only a reader that opens must then read to the end
        // and seek without hanging.
        if (plat::failed(r->open(path)))
            return;
        int calls = 0;
        readAll(r.get(), 512, &calls);
        // Reaching the loop cap would mean the reader never reported an end or an error.
        QVERIFY(calls < 200000);
        // 15000000 ticks is 1.5 s; the seek is done on a reader that has already hit damaged data,
        // and its result is not checked.
        r->setPosition(15000000);
        readAll(r.get(), 512);
    }

private:
    QTemporaryDir m_tmp;
};

QTEST_GUILESS_MAIN(TstAudioReaders)
#include "tst_audioreaders.moc"
