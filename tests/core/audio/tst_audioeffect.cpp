/*
 * Tests the audio filter pipeline in two layers. audioprocessor::buildFilterString turns clip
 * properties (Volume, Speed, FadeIn, FadeOut, ClipDuration, AudioEffect) into a comma-separated
 * filter description. The description starts with asetpts=PTS/SR/TB in every row, and each set
 * property adds its own filter group. audioeffect gets an input and output format and is
 * initialised with such a description. It then takes frames through push() and hands converted
 * frames back through pull(), with availableFrames() and dropOutput() covering what is waiting.
 * Helpers build AudioFormat values, set up a stereo float effect and feed a constant signal
 * through it in 1024-frame blocks.
 */
#include "core/audioeffect.h"
#include "core/audioprocessor.h"
#include "core/time.h"

#include <QTest>
#include <QVector>
#include <cmath>

namespace {

// Only channel counts 1 and 2 fit the mask: one channel gets 4, any other count 3. block_size is
// bytes per frame, e.g. stereo float 2 × 4 = 8 and mono 16-bit 1 × 2 = 2. Float formats use 32
// bits and ignore bits.
AudioFormat format(quint32 channels, quint32 rate, bool isFloat, quint32 bits = 32)
{
    AudioFormat f;
    f.num_channels = channels;
    f.channel_mask = channels == 1 ? 4 : 3;
    f.bits_per_sample = isFloat ? 32 : bits;
    f.samples_per_second = rate;
    f.block_size = channels * (isFloat ? 4 : bits / 8);
    f.is_float = isFloat ? 1 : 0;
    return f;
}

// Stereo float at 48 kHz in and out.
int initStereo(audioeffect &e, const char *description)
{
    const AudioFormat f = format(2, 48000, true);
    e.setInputFormat(f);
    e.setOutputFormat(f);
    return e.init(QString::fromLatin1(description));
}

QVariant timeMs(qint64 ms)
{
    return QVariant::fromValue(Time::fromMsec(ms));
}

// Pushes `frames` frames of a constant float value in blocks of 1024 and pulls everything.
QVector<float> run(audioeffect &e, const AudioFormat &in, float value, int frames)
{
    // One block of interleaved input is reused for every push; its size follows the input channel
    // count while buf follows the output's.
    QVector<float> input(1024 * int(in.num_channels), value);
    QVector<float> out;
    QVector<float> buf(4096 * int(e.outputFormat().num_channels));
    // The last block is partial when frames is not a multiple of 1024: 44100 frames are 43 full
    // blocks and one of 68.
    for (int done = 0; done < frames; done += 1024) {
        e.push(input.constData(), qMin(1024, frames - done));
        int n;
        // Pulls until pull returns 0, taking n frames times the output channel count of samples
        // from buf each time.
        while ((n = e.pull(buf.data(), 4096)) > 0)
            out += buf.mid(0, n * int(e.outputFormat().num_channels));
    }
    return out;
}

} // namespace

class tst_AudioEffect : public QObject
{
    Q_OBJECT

private slots:
    void filterString_data();
    void filterString();
    void everyDescriptionConfigures_data();
    void everyDescriptionConfigures();
    void volumeAndConversion();
    void fadeIn();
    void pullEndsUntilNextPush();
    void dropOutputDropsUnreadFrame();
    void badDescription();
};

void tst_AudioEffect::filterString_data()
{
    QTest::addColumn<QVariantHash>("props");
    QTest::addColumn<QString>("expected");
    // Every expected string starts with this base, including the neutral row where all properties
    // are at their defaults.
    const QString base = QStringLiteral("asetpts=PTS/SR/TB");
    QTest::newRow("neutral") << QVariantHash{{"Volume", 100.0},
                                             {"Speed", 1.0},
                                             {"FadeIn", timeMs(0)},
                                             {"FadeOut", timeMs(0)},
                                             {"AudioEffect",
                                              "{4c41366f-e263-4a74-acf6-ee049f0b7cce}"}}
                             << base;
    // An int Volume works like a double: 50 becomes a factor of 0.50.
    QTest::newRow("volume 50") << QVariantHash{{"Volume", 50}} << base + ",volume=0.50";
    // A speed outside 0.5 to 2 is split into two atempo stages of its square root, while 2.0 and
    // 0.5 themselves still take a single stage.
    QTest::newRow("speed 4") << QVariantHash{{"Speed", 4.0}}
                             << base + ",atempo=sqrt(4.00),atempo=sqrt(4.00)";
    QTest::newRow("speed 2") << QVariantHash{{"Speed", 2.0}} << base + ",atempo=2.00";
    QTest::newRow("speed 0.5") << QVariantHash{{"Speed", 0.5}} << base + ",atempo=0.50";
    QTest::newRow("speed 0.25") << QVariantHash{{"Speed", 0.25}}
                                << base + ",atempo=sqrt(0.25),atempo=sqrt(0.25)";
    QTest::newRow("fade in") << QVariantHash{{"FadeIn", timeMs(1500)}}
                             << base + ",afade=t=in:st=0:d=1.50";
    // The fade out starts at ClipDuration minus FadeOut: 10.00 − 1.50 = 8.50 s.
    QTest::newRow("fade out") << QVariantHash{{"FadeOut", timeMs(1500)},
                                              {"ClipDuration", timeMs(10000)}}
                              << base + ",afade=t=out:st=8.50:d=1.50";
    // Longer than the clip: from its start, never a negative start that silences the clip.
    QTest::newRow("fade out longer than clip")
        << QVariantHash{{"FadeOut", timeMs(3000)}, {"ClipDuration", timeMs(2000)}}
        << base + ",afade=t=out:st=0.00:d=3.00";
    // A null value adds nothing, the same as a missing key.
    QTest::newRow("null volume") << QVariantHash{{"Volume", QVariant()}} << base;
    QTest::newRow("null fade") << QVariantHash{{"FadeIn", QVariant()}} << base;
    // The asetrate expression uses the 48000 passed to buildFilterString, and the atempo factor
    // cancels the rate factor: 1.6 × 0.625 = 1, as 0.8 × 1.25 = 1 in the robot row.
    QTest::newRow("chipmunk") << QVariantHash{{"AudioEffect",
                                               "{bc4a0f5e-0266-4335-af7d-731b9c8c0206}"}}
                              << base + ",asetrate=48000*1.6,aresample=48000,atempo=0.625";
    QTest::newRow("echo") << QVariantHash{{"AudioEffect", "{a87ff3ee-8620-41ef-8760-3c289cd524de}"}}
                          << base + ",aecho=in_gain=0.8:out_gain=0.6:delays=500:decays=0.5";
    QTest::newRow("chorus") << QVariantHash{{"AudioEffect",
                                             "{f8a70558-e098-4a28-9d0f-f27f1534d141}"}}
                            << base + ",chorus=0.7:0.9:55:0.4:0.25:2";
    // Uuids compare as uuids: letter case does not matter.
    QTest::newRow("robot, lower case")
        << QVariantHash{{"AudioEffect", "{36932752-aa94-4bf6-b2a1-26dfeafff74b}"}}
        << base + ",asetrate=48000*0.8,aresample=48000,atempo=1.25,aecho=delays=10:decays=0.6,"
                  "aecho=delays=10:decays=0.6,aecho=delays=10:decays=0.6";
    // A random uuid matches no effect, so only the base remains.
    QTest::newRow("unknown effect")
        << QVariantHash{{"AudioEffect", QUuid::createUuid().toString()}} << base;
    // With every group present the order is volume, atempo, fade in, fade out, and the fade out
    // starts at 4.00 − 1.00 = 3.00 s.
    QTest::newRow("all") << QVariantHash{{"Volume", 200.0},
                                         {"Speed", 1.5},
                                         {"FadeIn", timeMs(500)},
                                         {"FadeOut", timeMs(1000)},
                                         {"ClipDuration", timeMs(4000)}}
                         << base + ",volume=2.00,atempo=1.50,afade=t=in:st=0:d=0.50,"
                                   "afade=t=out:st=3.00:d=1.00";
}

void tst_AudioEffect::filterString()
{
    QFETCH(QVariantHash, props);
    QFETCH(QString, expected);
    QHash<QString, QVariant> h;
    // Copies the row's hash into the QHash that buildFilterString is called with.
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        h.insert(it.key(), it.value());
    QCOMPARE(audioprocessor::buildFilterString(h, 48000), expected);
}

void tst_AudioEffect::everyDescriptionConfigures_data()
{
    QTest::addColumn<QString>("effect");
    QTest::newRow("echo") << "{a87ff3ee-8620-41ef-8760-3c289cd524de}";
    QTest::newRow("chorus") << "{f8a70558-e098-4a28-9d0f-f27f1534d141}";
    QTest::newRow("chipmunk") << "{bc4a0f5e-0266-4335-af7d-731b9c8c0206}";
    // The robot uuid is upper case here and lower case in filterString_data, and both are
    // accepted.
    QTest::newRow("robot") << "{36932752-AA94-4BF6-B2A1-26DFEAFFF74B}";
}

void tst_AudioEffect::everyDescriptionConfigures()
{
    QFETCH(QString, effect);
    // Every property is set at once, Speed 3 among them with its two atempo stages, so each effect
    // is checked inside a full description.
    const QHash<QString, QVariant> props{{"Volume", 80.0},
                                         {"Speed", 3.0},
                                         {"FadeIn", timeMs(200)},
                                         {"FadeOut", timeMs(200)},
                                         {"ClipDuration", timeMs(2000)},
                                         {"AudioEffect", effect}};
    audioeffect e;
    // Mono 44.1 kHz in and stereo 48 kHz out, so the effect must also convert rate and layout.
    const AudioFormat in = format(1, 44100, true);
    e.setInputFormat(in);
    e.setOutputFormat(format(2, 48000, true));
    // init returns 0 on success and a negative value on failure, as badDescription shows.
    QCOMPARE(e.init(audioprocessor::buildFilterString(props, 48000)), 0);
    QVERIFY(e.isConfigured());
    // One second of input at a constant 0.25; the only check is that some output comes out.
    const QVector<float> out = run(e, in, 0.25f, 44100);
    QVERIFY(!out.isEmpty());
}

void tst_AudioEffect::volumeAndConversion()
{
    // 16-bit mono at 44.1 kHz in, float stereo at 48 kHz out, halved.
    audioeffect e;
    AudioFormat in = format(1, 44100, false, 16);
    e.setInputFormat(in);
    e.setOutputFormat(format(2, 48000, true));
    QCOMPARE(e.init(QStringLiteral("asetpts=PTS/SR/TB,volume=0.50")), 0);
    // 16384 is half of the 16-bit full scale of 32768, so the input reads as 0.5.
    QVector<qint16> input(1024, 16384);
    QVector<float> out;
    QVector<float> buf(8192);
    for (int i = 0; i < 43; ++i) { // about one second
        e.push(input.constData(), 1024);
        int n;
        while ((n = e.pull(buf.data(), 4096)) > 0)
            out += buf.mid(0, n * 2);
    }
    // The output is interleaved stereo, two floats per frame.
    const int frames = out.size() / 2;
    // 43 × 1024 frames at 44.1 kHz are 47 932 frames at 48 kHz; the resampler holds a few back.
    QVERIFY2(frames > 47000 && frames <= 47932, qPrintable(QString::number(frames)));
    // Expected value: 0.5 input × 0.50 volume × 0.7071 ≈ 0.1768, within 0.001.
    const float mid = out[frames]; // a frame in the middle, left channel
    // Half of 0.5, and the centre channel reaches each side at -3 dB.
    QVERIFY2(std::fabs(mid - 0.25f * float(M_SQRT1_2)) < 0.001f, qPrintable(QString::number(mid)));
    // Left and right must be equal, since the mono input reaches both sides with the same gain.
    QCOMPARE(out[frames + 1], mid);
}

void tst_AudioEffect::fadeIn()
{
    audioeffect e;
    const AudioFormat in = format(2, 48000, true);
    // A one-second fade in from the start, over two seconds of constant 1.0.
    QCOMPARE(initStereo(e, "asetpts=PTS/SR/TB,afade=t=in:st=0:d=1.00"), 0);
    const QVector<float> out = run(e, in, 1.0f, 96000);
    // No frames are held back: when rate and layout match, 96000 frames in give 96000 frames out.
    QCOMPARE(out.size(), 96000 * 2);
    QVERIFY(out[0] < 0.001f);
    // out[48000] is frame 24000, 0.5 s into the one-second fade.
    QVERIFY(std::fabs(out[48000 / 2 * 2] - 0.5f) < 0.05f); // halfway through the fade
    // Frame 60000 is at 1.25 s, past the fade, so the sample passes through at exactly 1.0.
    QCOMPARE(out[60000 * 2], 1.0f);
}

void tst_AudioEffect::pullEndsUntilNextPush()
{
    audioeffect e;
    QCOMPARE(initStereo(e, "asetpts=PTS/SR/TB"), 0);
    QVector<float> input(2048, 0.5f), buf(4096);
    // push returns the number of frames it accepted.
    QCOMPARE(e.push(input.constData(), 1024), 1024);
    QCOMPARE(e.availableFrames(), 1024);
    QCOMPARE(e.pull(buf.data(), 1000), 1000);
    // The second pull gets the remaining 1024 − 1000 = 24 frames; the third finds none and returns
    // 0.
    QCOMPARE(e.pull(buf.data(), 1000), 24);
    QCOMPARE(e.pull(buf.data(), 1000), 0);
    QCOMPARE(e.availableFrames(), 0);
    // Output resumes after the next push: a pull with room for 2048 frames returns just the 1024
    // pushed.
    QCOMPARE(e.push(input.constData(), 1024), 1024);
    QCOMPARE(e.pull(buf.data(), 2048), 1024);
}

void tst_AudioEffect::dropOutputDropsUnreadFrame()
{
    audioeffect e;
    QCOMPARE(initStereo(e, "asetpts=PTS/SR/TB"), 0);
    QVector<float> input(2048, 0.5f), buf(4096);
    QCOMPARE(e.push(input.constData(), 1024), 1024);
    // Nothing read yet: after a seek none of this old audio may play.
    e.dropOutput();
    QCOMPARE(e.availableFrames(), 0);
    QCOMPARE(e.pull(buf.data(), 1024), 0);
    QCOMPARE(e.push(input.constData(), 1024), 1024);
    // Reads only half of the new block, so the second dropOutput has 512 unread frames to discard.
    QCOMPARE(e.pull(buf.data(), 512), 512);
    e.dropOutput();
    QCOMPARE(e.availableFrames(), 0);
}

void tst_AudioEffect::badDescription()
{
    audioeffect e;
    // An unknown filter name makes init fail with a negative value and leaves the effect
    // unconfigured.
    QVERIFY(e.init(QStringLiteral("asetpts=PTS/SR/TB,nosuchfilter=1")) < 0);
    QVERIFY(!e.isConfigured());
    float x[2] = {0, 0};
    // Unconfigured, push reports an error and pull returns no frames.
    QVERIFY(e.push(x, 1) < 0);
    QCOMPARE(e.pull(x, 1), 0);
}

QTEST_GUILESS_MAIN(tst_AudioEffect)
#include "tst_audioeffect.moc"
