/*
 * Tests audioprocessor, which mixes a document's audio clips on its own thread into a bounded
 * queue of timestamped 1024-frame packets read with popSample. The static mix() is checked
 * directly: it adds one clip into an output buffer either as a soft-clipped sum or with ducking
 * driven by a gain state in dB. The packet stream is checked for timing after setPosition and
 * seeks, silence on empty tracks, 16-bit output and end of document. It is also checked for tone
 * level, volume, fade out and the ducking of music under speech. Times are in 100 ns ticks, 10 000
 * 000 per second. nextPacket polls the queue, and mixLeft collects the left channel of packets
 * stamped from a given position on.
 */
#include "core/audioprocessor.h"
#include "document/metatypes.h"
#include "monitorrecorder.h"
#include "testfixtures.h"
#include "tests/core/playback/playbacktestdoc.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <limits>

namespace {

// One packet of 1024 frames at 48 kHz in ticks is 1024 × 10 000 000 / 48 000 = 213 333.33,
// truncated to 213 333.
constexpr qint64 kPacketTicks = 1024LL * 10000000 / 48000; // 213333

// Waits (generous ceiling) for the next packet.
plat::media::AudioSamplePtr nextPacket(audioprocessor &ap)
{
    // Polls every millisecond until a packet arrives or 20 s pass; a null result means the wait
    // ran out.
    plat::media::AudioSamplePtr s;
    QElapsedTimer t;
    t.start();
    while (!ap.popSample(&s) && t.elapsed() < 20000)
        QThread::msleep(1);
    return s;
}

// Amplitude of one frequency in the left channel.
double toneAmplitude(const QVector<float> &left, double freq, int rate)
{
    return MonitorRecorder::toneAmplitude(left, freq, rate);
}

// Left channel of `count` packets from the position.
QVector<float> mixLeft(audioprocessor &ap, qint64 from, int count)
{
    // Seeks first. Packets queued before the seek carry other times and are skipped until one is
    // stamped exactly at the next expected time.
    ap.setPosition(from);
    QVector<float> left;
    qint64 expected = from;
    while (count > 0) {
        auto s = nextPacket(ap);
        if (!s)
            return {};
        if (s->time != expected)
            continue; // mixed before the position was taken
        // Each accepted packet moves the expected time on by its duration, so the collected
        // packets are contiguous.
        expected += s->duration;
        // Packets are read as interleaved stereo float: sample i * 2 is the left channel of frame
        // i.
        const auto *f = reinterpret_cast<const float *>(s->data.constData());
        for (int i = 0; i < s->frames; ++i)
            left << f[i * 2];
        --count;
    }
    return left;
}

} // namespace

class tst_AudioProcessor : public QObject
{
    Q_OBJECT

private slots:
    // Registers the document metatypes once, before the first test.
    void initTestCase() { registerMetaTypes(); }

    void softClipSum_data();
    void softClipSum();
    void ducking_data();
    void ducking();

    void silentPacketsAreStamped();
    void sixteenBitLength();
    void settersAndEnd();
    void seekWhilePlaying();
    void toneClipPlays_data();
    void toneClipPlays();
    void fadeOutEnd_data();
    void fadeOutEnd();
    void musicUnderSpeechIsDucked();
    void manyChannelsFitTheReadBuffer();
};

void tst_AudioProcessor::softClipSum_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("expected");
    // The rows match a + b − a·b for inputs of the same sign (0.5 + 0.5 − 0.25 = 0.75) and a plain
    // sum for opposite signs; full scale stays at 1.0.
    QTest::newRow("both positive") << 0.5f << 0.5f << 0.75f;
    QTest::newRow("both negative") << -0.5f << -0.5f << -0.75f;
    QTest::newRow("opposite") << 0.5f << -0.25f << 0.25f;
    QTest::newRow("zero") << 0.0f << 0.3f << 0.3f;
    QTest::newRow("full scale") << 1.0f << 1.0f << 1.0f;
}

void tst_AudioProcessor::softClipSum()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, expected);
    float out[2] = {a, a};
    const float in[2] = {b, b};
    float gain = std::numeric_limits<float>::quiet_NaN();
    // One frame of two channels, with ducking and holding both off.
    audioprocessor::mix(out, in, 1, 2, false, false, &gain, 48000);
    QCOMPARE(out[0], expected);
    QCOMPARE(out[1], expected);
    QVERIFY(std::isnan(gain)); // the plain sum leaves the ducking state alone
}

void tst_AudioProcessor::ducking_data()
{
    QTest::addColumn<bool>("ducking");
    QTest::addColumn<bool>("holding");
    QTest::addColumn<float>("startDb");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("expectedDb");
    // Main clip at 0.5 (-6.02 dB) compresses to -20.51 dB: a target of -14.49 dB.
    const double level = 20 * std::log10(0.5);
    // Halves the distance of the level above −35 dB; the target gain is the compressed level minus
    // the input level.
    const double target = ((level + 35) * 0.5 - 35) - level;
    // A NaN start means no state yet, so mix sets the gain to the target at once.
    QTest::newRow("first frame takes the target")
        << true << false << std::numeric_limits<float>::quiet_NaN() << 1 << target;
    // 10 ms attack: after 480 frames at 48 kHz 8/9 of the way.
    QTest::newRow("attack") << true << false << 0.f << 480 << target * 8 / 9;
    // Holding: the level reads as silence, the target is 0; 3 s release leaves 1/9.
    QTest::newRow("release while holding")
        << false << true << float(target) << 144000 << target / 9;
}

void tst_AudioProcessor::ducking()
{
    QFETCH(bool, ducking);
    QFETCH(bool, holding);
    QFETCH(float, startDb);
    QFETCH(int, frames);
    QFETCH(double, expectedDb);
    // Every sample is 0.5 in both buffers: the main clip in out and the clip to duck in in.
    std::vector<float> out(size_t(frames) * 2, 0.5f), in(size_t(frames) * 2, 0.5f);
    // gain is read as the starting state and written back as the state after the last frame.
    float gain = startDb;
    audioprocessor::mix(out.data(), in.data(), frames, 2, ducking, holding, &gain, 48000);
    QVERIFY2(std::fabs(gain - expectedDb) < 0.01, qPrintable(QString::number(gain)));
    // The last frame: main clip plus the attenuated clip.
    const double g = std::min(1.0, std::pow(10.0, double(gain) * 1.8 / 20));
    QVERIFY(std::fabs(out.back() - (0.5 + g * 0.5)) < 1e-4);
}

void tst_AudioProcessor::silentPacketsAreStamped()
{
    PlaybackDoc d;
    d.addTrack(Enums::AudioTrack);
    audioprocessor ap;
    // Without a document, setPosition starts nothing, so the queue is still empty after 50 ms.
    ap.setPosition(0); // no document: nothing starts
    QTest::qWait(50);
    QCOMPARE(ap.queuedSamples(), 0);
    ap.setDocument(d.doc);
    ap.setPosition(0);
    // An empty audio track still yields packets: 1024 stereo float frames (1024 × 2 × 4 = 8192
    // bytes) of zeros, stamped i × 213 333.
    for (int i = 0; i < 5; ++i) {
        auto s = nextPacket(ap);
        QVERIFY(s);
        QCOMPARE(s->time, i * kPacketTicks);
        QCOMPARE(s->duration, kPacketTicks);
        QCOMPARE(s->data.size(), 1024 * 8);
        QCOMPARE(s->data, QByteArray(1024 * 8, '\0'));
    }
    // The queue fills up to its bound and stays there.
    QTRY_COMPARE_WITH_TIMEOUT(ap.queuedSamples(), audioprocessor::kQueueLimit,
                              TestWaits::kCeilingMs);
    // Waiting after the queue filled shows it does not grow past kQueueLimit.
    QTest::qWait(120);
    QCOMPARE(ap.queuedSamples(), audioprocessor::kQueueLimit);
    QVERIFY(ap.isQueueAlmostFull());
    QVERIFY(ap.hasProduced());
    ap.shutdown();
}

void tst_AudioProcessor::sixteenBitLength()
{
    PlaybackDoc d;
    const QString track = d.addTrack(Enums::AudioTrack);
    d.addClip(track, Enums::AudioClip, "{tone}", 0, 10000000, TestFixtures::path("tone.wav"),
              10000000);
    audioprocessor ap(nullptr, true);
    AudioFormat f;
    f.num_channels = 2;
    f.channel_mask = 3;
    f.bits_per_sample = 16;
    f.samples_per_second = 48000;
    f.block_size = 8;
    f.is_float = 0; // forced to float for mixing
    // A 16-bit stereo output format, yet the processor reports float afterwards.
    ap.setAudioFormat(f);
    ap.setDocument(d.doc);
    ap.setPosition(0);
    auto s = nextPacket(ap);
    QVERIFY(s);
    // Half the float size: 1024 frames × 2 channels × 2 bytes = 4096 bytes.
    QCOMPARE(s->data.size(), 1024 * 8 / 2);
    QCOMPARE(ap.audioFormat().is_float, 1u);
    // 16-bit samples of the tone: not all zero and within range.
    const auto *ints = reinterpret_cast<const qint16 *>(s->data.constData());
    int nonZero = 0;
    // The 2048 samples are 1024 stereo frames, and more than 1000 of them must be non-zero.
    for (int i = 0; i < 2048; ++i)
        nonZero += ints[i] != 0;
    QVERIFY(nonZero > 1000);
}

void tst_AudioProcessor::settersAndEnd()
{
    PlaybackDoc d;
    // The 0.5 s colour clip sets the document length; the audio clip also lasts 0.5 s.
    d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "{c}", 0, 5000000);
    const QString track = d.addTrack(Enums::AudioTrack);
    d.addClip(track, Enums::AudioClip, "{a}", 0, 5000000, TestFixtures::path("tone.wav"), 10000000);
    audioprocessor ap;
    // isEndOfDocument is true while there is no document and false once one is set.
    QVERIFY(ap.isEndOfDocument()); // no document
    ap.setDocument(d.doc);
    QCOMPARE(ap.document(), d.doc);
    QVERIFY(!ap.isEndOfDocument());
    ap.setPosition(4000000);
    // 0.1 s before the end is 0.47 packets: the mixer ends the document with its first packet.
    QVERIFY(nextPacket(ap));
    QTRY_VERIFY_WITH_TIMEOUT(ap.isEndOfDocument(), TestWaits::kCeilingMs);
    ap.setClip("{a}", true);
    ap.setClip("{a}", false); // same uuid: keeps the first flag
    ap.clearClip();
    ap.shutdown();
    ap.shutdown(); // twice is harmless
}

void tst_AudioProcessor::seekWhilePlaying()
{
    PlaybackDoc d;
    const QString track = d.addTrack(Enums::AudioTrack);
    d.addClip(track, Enums::AudioClip, "{a}", 0, 100000000, TestFixtures::path("tone.wav"),
              10000000);
    audioprocessor ap;
    ap.setDocument(d.doc);
    ap.setPosition(0);
    QVERIFY(nextPacket(ap));
    // 3.7 s is 173.4 packets in, not a multiple of kPacketTicks, so stamping starts at the seek
    // position itself rather than on a packet grid.
    const qint64 target = 37000000;
    ap.setPosition(target);
    qint64 first = -1;
    qint64 last = -1;
    for (int i = 0; i < 30; ++i) {
        auto s = nextPacket(ap);
        QVERIFY(s);
        if (first < 0) {
            if (s->time < target)
                continue; // mixed before the thread took the new position
            first = s->time;
        } else {
            QCOMPARE(s->time, last + kPacketTicks); // never an older packet after that
        }
        last = s->time;
    }
    // The first packet at or past the target is stamped exactly at it.
    QCOMPARE(first, target);
}

void tst_AudioProcessor::toneClipPlays_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<double>("freq");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("amplitude");
    // The lavfi sine source plays at 1/8 of full scale, made stereo from mono at -3 dB.
    const double a = 0.125 * M_SQRT1_2;
    // Each row gives the fixture, its tone frequency, the clip Volume and the expected amplitude:
    // 0.125 × 0.7071 ≈ 0.0884, halved at volume 50.
    QTest::newRow("wav 1 kHz") << "tone.wav" << 1000.0 << 100 << a;
    QTest::newRow("wav at volume 50") << "tone.wav" << 1000.0 << 50 << a / 2;
    QTest::newRow("vorbis 660 Hz") << "clip_vp8_vorbis.webm" << 660.0 << 100 << a;
    QTest::newRow("aac 440 Hz") << "clip_h264_aac.mp4" << 440.0 << 100 << a;
}

void tst_AudioProcessor::toneClipPlays()
{
    QFETCH(QString, fixture);
    QFETCH(double, freq);
    QFETCH(int, volume);
    QFETCH(double, amplitude);
    PlaybackDoc d;
    const QString track = d.addTrack(Enums::AudioTrack);
    auto clip = d.addClip(track, Enums::AudioClip, "{a}", 0, 15000000, TestFixtures::path(fixture),
                          15000000);
    clip->setProperty("Volume", volume);
    audioprocessor ap;
    ap.setDocument(d.doc);
    // From 0.2 s, 20 packets (0.43 s): the tone throughout, with no gap of silence.
    const QVector<float> left = mixLeft(ap, 2000000, 20);
    // Fewer samples would mean mixLeft timed out.
    QCOMPARE(left.size(), 20 * 1024);
    const double a = toneAmplitude(left, freq, 48000);
    // Accepts an amplitude within 10 % of the expected one.
    QVERIFY2(std::fabs(a - amplitude) < amplitude * 0.1, qPrintable(QString::number(a)));
    int longestQuiet = 0, quiet = 0;
    for (float x : left) {
        // Tracks the longest run of samples under 1e-6 in magnitude, and a run of eight or more
        // fails the test as a gap.
        quiet = std::fabs(x) < 1e-6f ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    QVERIFY2(longestQuiet < 8, qPrintable(QString::number(longestQuiet)));
}

void tst_AudioProcessor::fadeOutEnd_data()
{
    QTest::addColumn<qint64>("documentMs");
    QTest::addColumn<qint64>("fadeMs");
    QTest::addColumn<qint64>("atMs");
    // The fade ends where the clip ends; a clip running past the document ends with it.
    QTest::newRow("clip ends first") << qint64(1000) << qint64(500) << qint64(750);
    QTest::newRow("clip runs past the end") << qint64(600) << qint64(300) << qint64(450);
}

void tst_AudioProcessor::fadeOutEnd()
{
    QFETCH(qint64, documentMs);
    QFETCH(qint64, fadeMs);
    QFETCH(qint64, atMs);
    PlaybackDoc d;
    // documentMs × 10 000 converts milliseconds to ticks; the colour clip sets the document
    // length.
    d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "{c}", 0, documentMs * 10000);
    const QString track = d.addTrack(Enums::AudioTrack);
    auto clip = d.addClip(track, Enums::AudioClip, "{a}", 0, 10000000,
                          TestFixtures::path("tone.wav"), 10000000);
    clip->setProperty("FadeOut", QVariant::fromValue(Time::fromMsec(fadeMs)));
    audioprocessor ap;
    ap.setDocument(d.doc);
    // One packet centred on the moment halfway through the fade.
    const QVector<float> left = mixLeft(ap, atMs * 10000 - kPacketTicks / 2, 1);
    // The tone amplitude divided by the unfaded 0.0884 gives the fade gain, expected to be 0.5 ±
    // 0.08.
    const double gain = toneAmplitude(left, 1000, 48000) / (0.125 * M_SQRT1_2);
    QVERIFY2(std::fabs(gain - 0.5) < 0.08, qPrintable(QString::number(gain)));
}

void tst_AudioProcessor::musicUnderSpeechIsDucked()
{
    // Builds the same document with SmartAudioFade on or off on the speech clip, and returns the
    // amplitudes of the 1 kHz music and the 440 Hz speech.
    const auto musicLevel = [](bool smartFade) {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString audio = d.addTrack(Enums::AudioTrack);
        // The "speech": the video clip's own 440 Hz sound; the music: 1 kHz.
        auto speech =
            d.addClip(video, Enums::VideoClip, "{speech}", 0, 15000000,
                      TestFixtures::path("clip_h264_aac.mp4"), 20000000, {}, QSize(320, 240), true);
        speech->setProperty("SmartAudioFade", smartFade);
        d.addClip(audio, Enums::AudioClip, "{music}", 0, 10000000, TestFixtures::path("tone.wav"),
                  10000000);
        audioprocessor ap;
        ap.setDocument(d.doc);
        const QVector<float> left = mixLeft(ap, 2000000, 12);
        // Measures only after the first four of the 12 packets collected (4096 frames).
        return std::make_pair(toneAmplitude(left.mid(4096), 1000, 48000),
                              toneAmplitude(left.mid(4096), 440, 48000));
    };
    const auto plain = musicLevel(false);
    const auto ducked = musicLevel(true);
    // Speech unchanged, the music well under it.
    QVERIFY2(std::fabs(ducked.second - plain.second) < 0.02,
             qPrintable(QString("%1 %2").arg(ducked.second).arg(plain.second)));
    // The music must be clearly audible without ducking (above 0.08) and under half that level
    // with it.
    QVERIFY2(plain.first > 0.08 && ducked.first < plain.first * 0.5,
             qPrintable(QString("%1 %2").arg(plain.first).arg(ducked.first)));
}

void tst_AudioProcessor::manyChannelsFitTheReadBuffer()
{
    // 12 float channels are 48 bytes a frame, more than the 32 of a fixed-size buffer.
    QTemporaryDir dir;
    // ffmpeg splits a 1 s, 1 kHz mono sine into twelve copies and merges them into one 12-channel
    // 32-bit float WAV.
    const QString file = dir.filePath("twelve.wav");
    QString error;
    QVERIFY2(TestFixtures::runFfmpeg(
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  "sine=frequency=1000:sample_rate=48000:duration=1", "-filter_complex",
                  "asplit=12[a0][a1][a2][a3][a4][a5][a6][a7][a8][a9][a10][a11];[a0][a1][a2][a3]"
                  "[a4][a5][a6][a7][a8][a9][a10][a11]amerge=inputs=12",
                  "-c:a", "pcm_f32le", file},
                 &error),
             qPrintable(error));
    PlaybackDoc d;
    // One second of the 12-channel file; the processor must still deliver full stereo packets with
    // the tone in the left channel.
    d.addClip(d.addTrack(Enums::AudioTrack), Enums::AudioClip, "{a}", 0, PlaybackDoc::Sec, file,
              PlaybackDoc::Sec);
    audioprocessor ap;
    ap.setDocument(d.doc);
    const QVector<float> left = mixLeft(ap, 2000000, 8);
    QCOMPARE(left.size(), 8 * 1024);
    // Only a lower bound is checked, since the level after mapping twelve channels to stereo is
    // not fixed by this test.
    QVERIFY2(toneAmplitude(left, 1000, 48000) > 0.05,
             qPrintable(QString::number(toneAmplitude(left, 1000, 48000))));
}

QTEST_GUILESS_MAIN(tst_AudioProcessor)
#include "tst_audioprocessor.moc"
