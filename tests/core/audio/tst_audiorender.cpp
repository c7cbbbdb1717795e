#include "core/audio/audiomanager.h"
#include "core/audio/volumemanager.h"
#include "core/audioprocessor.h"
#include "core/audiorender.h"
#include "document/metatypes.h"
#include "monitorrecorder.h"
#include "platform/audio/fakebackend.h"
#include "platform/audio/pulsebackend.h"
#include "testfixtures.h"
#include "tests/core/playback/playbacktestdoc.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

using plat::audio::FakeBackend;

namespace {

// A document of `seconds` with the tone fixture looped under a colour clip.
struct ToneDoc
{
    explicit ToneDoc(qint64 seconds)
    {
        d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "{c}", 0,
                  seconds * PlaybackDoc::Sec);
        auto clip = d.addClip(d.addTrack(Enums::AudioTrack), Enums::AudioClip, "{tone}", 0,
                              PlaybackDoc::Sec, TestFixtures::path("tone.wav"), PlaybackDoc::Sec);
        clip->setProperty("Loop", true);
    }
    PlaybackDoc d;
};

// The mixer playing a tone document into the output, on a fake device "d".
struct FakePlayback
{
    FakePlayback() : doc(10), output(&mixer)
    {
        fake->addDevice("d", "Speakers");
        plat::audio::setBackend(fake);
        audiorender::DeviceInitState state;
        opened = output.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &state);
        mixer.setAudioFormat(output.audioFormat());
        mixer.setDocument(doc.d.doc);
        mixer.setPosition(0);
    }
    std::shared_ptr<FakeBackend> fake = std::make_shared<FakeBackend>();
    ToneDoc doc;
    audioprocessor mixer;
    audiorender output;
    plat::Result opened = plat::kFail;
};

} // namespace

class tst_AudioRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void cleanup() { plat::audio::setBackend(nullptr); }

    void noDeviceClock();
    void metaCastAnswersClock();
    void applySettingsStages();
    void floatFlagFollowsStream();
    void clockFollowsStream();
    void startDropsQueuedPackets();
    void sessionLoss();
    void stopLeavesRestartable();

    void realServerPlaysTone();
    void realServerDucksMusic();
};

void tst_AudioRender::noDeviceClock()
{
    audiorender r(nullptr);
    qint64 now = 0;
    r.setMsecSource([&now] { return now; });
    QVERIFY(!r.isRunning());
    r.setTime(50000000);
    QCOMPARE(r.time(), qint64(50000000));
    r.start();
    now += 250;
    QCOMPARE(r.time(), qint64(52500000));
    r.pause();
    now += 1000;
    QCOMPARE(r.time(), qint64(52500000));
    qint64 t = 0;
    QCOMPARE(r.presentationTime(&t), plat::kFail);
    plat::audio::DevicePtr dev;
    QCOMPARE(r.currentDevice(&dev), plat::kNotFound);
}

void tst_AudioRender::metaCastAnswersClock()
{
    audiorender r(nullptr);
    QObject *o = &r;
    vormedia::Clock *clock = qobject_cast<vormedia::Clock *>(o);
    QCOMPARE(clock, static_cast<vormedia::Clock *>(&r));
    QVERIFY(o->qt_metacast("vormedia::Clock"));
}

void tst_AudioRender::applySettingsStages()
{
    auto fake = std::make_shared<FakeBackend>();
    plat::audio::setBackend(fake);
    audiorender r(nullptr);
    audiorender::DeviceInitState state = audiorender::Ok;
    QCOMPARE(r.applySettings(nullptr, &state), plat::kInvalidArg);
    QCOMPARE(state, audiorender::Init);
    // A device that is not there: the stream cannot be created.
    auto gone = std::make_shared<plat::audio::Device>(fake, "gone");
    QVERIFY(plat::failed(r.applySettings(gone, &state)));
    QCOMPARE(state, audiorender::SinkCreateError);
    fake->addDevice("d", "Speakers");
    QCOMPARE(r.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &state), plat::kOk);
    QCOMPARE(state, audiorender::Ok);
    QCOMPARE(r.watchedEndpointId(), QStringLiteral("d"));
    plat::audio::DevicePtr dev;
    QCOMPARE(r.currentDevice(&dev), plat::kOk);
    QCOMPARE(dev->id(), QStringLiteral("d"));
    r.releaseSink();
    QCOMPARE(fake->openStreams(), 0);
    QVERIFY(r.watchedEndpointId().isEmpty());
}

void tst_AudioRender::floatFlagFollowsStream()
{
    auto fake = std::make_shared<FakeBackend>();
    plat::audio::StreamFormat f;
    f.channels = 6;
    f.channelMask = 0x3f;
    f.sampleRate = 44100;
    f.bitsPerSample = 16;
    f.blockAlign = 12;
    f.isFloat = false;
    fake->addDevice("d", "Speakers", f);
    audiorender r(nullptr);
    QCOMPARE(r.audioFormat().is_float, 1u);
    audiorender::DeviceInitState state;
    QCOMPARE(r.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &state), plat::kOk);
    const AudioFormat a = r.audioFormat();
    QCOMPARE(a.num_channels, 6u);
    QCOMPARE(a.channel_mask, 0x3fu);
    QCOMPARE(a.samples_per_second, 44100u);
    QCOMPARE(a.bits_per_sample, 16u);
    QCOMPARE(a.block_size, 12u);
    QCOMPARE(a.is_float, 0u);
}

void tst_AudioRender::clockFollowsStream()
{
    auto fake = std::make_shared<FakeBackend>();
    fake->addDevice("d", "Speakers");
    audiorender r(nullptr);
    audiorender::DeviceInitState state;
    QCOMPARE(r.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &state), plat::kOk);
    r.setTime(30000000);
    fake->advance(5000000);
    QCOMPARE(r.time(), qint64(30000000)); // paused: exactly the base time
    r.start();
    fake->advance(2000000);
    QCOMPARE(r.time(), qint64(32000000));
    // Moving the base while running leaves the stream's clock running.
    r.setTime(10000000);
    fake->advance(1000000);
    QCOMPARE(r.time(), qint64(13000000));
    r.pause(); // the stream's run is folded into the base
    QCOMPARE(r.time(), qint64(13000000));
    fake->advance(7000000);
    QCOMPARE(r.time(), qint64(13000000));
    // A restart counts from 0 on the stream again.
    r.start();
    fake->advance(500000);
    QCOMPARE(r.time(), qint64(13500000));
}

void tst_AudioRender::startDropsQueuedPackets()
{
    FakePlayback p;
    QCOMPARE(p.opened, plat::kOk);
    auto &fake = p.fake;
    auto &r = p.output;
    // On a busy machine the output could otherwise run ahead of the mixer and queue silence.
    QTRY_VERIFY_WITH_TIMEOUT(p.mixer.isQueueAlmostFull(), TestWaits::kCeilingMs);
    r.startThread();
    r.start();
    // The output thread fills the stream up to its bound.
    QTRY_VERIFY_WITH_TIMEOUT(fake->queued("d") >= audiorender::kMaxQueuedBytes,
                             TestWaits::kCeilingMs);
    QVERIFY(fake->queued("d") < audiorender::kMaxQueuedBytes + 8192);
    // What plays is the mixer's tone, from the start.
    fake->advance(200000);
    const QByteArray played = fake->played("d");
    QCOMPARE(played.size(), 20 * 48 * 8);
    const auto *f = reinterpret_cast<const float *>(played.constData());
    float peak = 0;
    for (int i = 0; i < played.size() / 4; ++i)
        peak = std::max(peak, std::fabs(f[i]));
    QVERIFY2(peak > 0.08f && peak < 0.1f, qPrintable(QString::number(peak)));
    r.pause();
    r.start();
    QCOMPARE(r.time(), qint64(200000)); // base kept, the new run starts at 0
    r.stop();
    QCOMPARE(fake->queued("d"), 0); // stop flushes what is queued
}

void tst_AudioRender::sessionLoss()
{
    auto fake = std::make_shared<FakeBackend>();
    fake->addDevice("d", "Speakers");
    audiorender r(nullptr);
    qint64 now = 0;
    r.setMsecSource([&now] { return now; });
    QSignalSpy lost(&r, &audiorender::sessionDisconnected);
    audiorender::DeviceInitState state;
    QCOMPARE(r.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &state), plat::kOk);
    r.startThread();
    r.setTime(40000000);
    r.start();
    fake->advance(1000000);
    fake->disconnectSession("d", plat::audio::DisconnectReason::FormatChanged);
    fake->disconnectSession("d", plat::audio::DisconnectReason::DeviceRemoval); // ignored
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, TestWaits::kCeilingMs);
    QCOMPARE(lost.at(0).at(0).toLongLong(), qint64(41000000));
    QCOMPARE(lost.at(0).at(1).toBool(), true);
    QCOMPARE(lost.at(0).at(2).toInt(), int(plat::audio::DisconnectReason::FormatChanged));
    // The sink is gone and the clock goes on from the time reached, on the elapsed timer.
    QCOMPARE(fake->openStreams(), 0);
    QVERIFY(!r.isRunning());
    QCOMPARE(r.time(), qint64(41000000));
    r.start();
    now += 100;
    QCOMPARE(r.time(), qint64(42000000));
    QTest::qWait(50);
    QCOMPARE(lost.count(), 1);
    r.shutdown();
}

void tst_AudioRender::stopLeavesRestartable()
{
    FakePlayback p;
    QCOMPARE(p.opened, plat::kOk);
    auto &fake = p.fake;
    auto &r = p.output;
    r.startThread();
    r.stop();
    r.stop(); // twice is harmless
    r.startThread();
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(fake->queued("d") > 0, TestWaits::kCeilingMs);
    r.shutdown();
}

// The player's audio on the real server, with its volume control.
struct RealPlayer
{
    bool open()
    {
        pulse = std::make_shared<plat::audio::PulseBackend>();
        if (!pulse->isConnected())
            return false;
        plat::audio::setBackend(pulse);
        result = am.init();
        // A sink of the test's own: players of other tests running meanwhile are not heard.
        plat::audio::DevicePtr defaultDevice;
        if (plat::succeeded(result))
            result = am.createDefaultDevice(&defaultDevice);
        if (plat::succeeded(result))
            result = sink.isLoaded() ? am.createDevice(sink.name(), &device) : plat::kNotFound;
        if (plat::succeeded(result))
            result = vm.attach(device);
        if (plat::succeeded(result))
            result = output.applySettings(device, &state);
        vm.setVolume(1.f);
        vm.setMute(false);
        return true;
    }
    // Starts playing the document from 0 while the device's monitor records.
    void play(Document *doc)
    {
        mixer.setAudioFormat(output.audioFormat());
        mixer.setDocument(doc);
        recorder = std::make_unique<MonitorRecorder>(device->id());
        // What an earlier player left in the device plays out first.
        recorder->waitForRms(0, 0.0005);
        mixer.setPosition(0);
        output.startThread();
        output.setTime(0);
        output.start();
    }
    ~RealPlayer()
    {
        vm.setMute(false);
        vm.setVolume(1.f);
        output.shutdown();
        mixer.shutdown();
    }

    PrivateSink sink;
    std::shared_ptr<plat::audio::PulseBackend> pulse;
    audiomanager am;
    plat::audio::DevicePtr device;
    volumemanager vm;
    audioprocessor mixer;
    audiorender output{&mixer};
    audiorender::DeviceInitState state = audiorender::Init;
    plat::Result result = plat::kFail;
    std::unique_ptr<MonitorRecorder> recorder;
};

void tst_AudioRender::realServerPlaysTone()
{
    // The document outlives the player: the mixing thread reads it until the player ends.
    ToneDoc doc(30);
    RealPlayer p;
    if (!p.open())
        QSKIP("no PulseAudio server");
    QCOMPARE(p.result, plat::kOk);
    QCOMPARE(p.state, audiorender::Ok);
    p.play(doc.d.doc);
    MonitorRecorder &rec = *p.recorder;
    QVERIFY(rec.isOpen());
    // The 1 kHz tone at 1/8 of full scale (-3 dB per side from mono, again into the mono
    // recording).
    const MonitorRecorder::Level full = rec.measure(600);
    QVERIFY2(std::fabs(full.frequency - 1000) < 10,
             qPrintable(QString("%1 Hz, gap %2").arg(full.frequency).arg(full.longestGap)));
    const double expected = 0.125 * M_SQRT1_2 * M_SQRT1_2;
    QVERIFY2(std::fabs(full.rms - expected) < expected * 0.15,
             qPrintable(QString::number(full.rms)));
    QVERIFY(p.output.time() > 0);
    // The volume setting scales what is heard; mute silences it.
    p.vm.setVolume(0.5f);
    // Volume 0.5 is amplitude 0.5: what the device held before plays out first.
    QVERIFY(rec.waitForRms(expected * 0.4, expected * 0.6));
    const double half = rec.measure(300, false).rms;
    QVERIFY2(std::fabs(half - expected / 2) < expected * 0.1, qPrintable(QString::number(half)));
    p.vm.setMute(true);
    QVERIFY(rec.waitForRms(0, 0.001));
    QVERIFY(rec.measure(300, false).rms < 0.001);
}

void tst_AudioRender::realServerDucksMusic()
{
    // Speech (the video clip's 440 Hz) over music (1 kHz); heard with and without ducking.
    const auto heard = [](bool smartFade, double *music, double *speech, QStringList *broken) {
        PlaybackDoc d;
        RealPlayer p;
        if (!p.open())
            return false;
        auto clip = d.addClip(d.addTrack(Enums::VideoTrack), Enums::VideoClip, "{speech}", 0,
                              2 * PlaybackDoc::Sec, TestFixtures::path("clip_h264_aac.mp4"),
                              2 * PlaybackDoc::Sec, {}, QSize(320, 240), true);
        clip->setProperty("SmartAudioFade", smartFade);
        auto tone = d.addClip(d.addTrack(Enums::AudioTrack), Enums::AudioClip, "{music}", 0,
                              PlaybackDoc::Sec, TestFixtures::path("tone.wav"), PlaybackDoc::Sec);
        tone->setProperty("Loop", true);
        p.play(d.doc);
        p.recorder->measure(100); // past the start
        const QVector<float> sound = p.recorder->record(1000);
        *music = MonitorRecorder::toneAmplitude(sound, 1000, MonitorRecorder::kRate);
        *speech = MonitorRecorder::toneAmplitude(sound, 440, MonitorRecorder::kRate);
        // The speech plays on in every block, ducking or not: a block without it broke.
        const double whole = *speech;
        *broken = MonitorRecorder::brokenBlocks(sound, [whole](const QVector<float> &block) {
            const double a = MonitorRecorder::toneAmplitude(block, 440, MonitorRecorder::kRate);
            return a > whole / 2 ? QString() : QStringLiteral("speech at %1").arg(a);
        });
        return true;
    };
    double plainMusic = 0, plainSpeech = 0, duckedMusic = 0, duckedSpeech = 0;
    QStringList plainBroken, duckedBroken;
    if (!heard(false, &plainMusic, &plainSpeech, &plainBroken))
        QSKIP("no PulseAudio server");
    QVERIFY(heard(true, &duckedMusic, &duckedSpeech, &duckedBroken));
    QVERIFY2(plainBroken.size() <= MonitorRecorder::kBrokenBlocksAllowed,
             qPrintable(QStringLiteral("broken blocks without ducking: ") +
                        plainBroken.join(QStringLiteral("; "))));
    QVERIFY2(duckedBroken.size() <= MonitorRecorder::kBrokenBlocksAllowed,
             qPrintable(QStringLiteral("broken blocks with ducking: ") +
                        duckedBroken.join(QStringLiteral("; "))));
    const QString text = QString("music %1 -> %2, speech %3 -> %4")
                             .arg(plainMusic)
                             .arg(duckedMusic)
                             .arg(plainSpeech)
                             .arg(duckedSpeech);
    QVERIFY2(plainMusic > 0.03 && duckedMusic < plainMusic * 0.5, qPrintable(text));
    QVERIFY2(std::fabs(duckedSpeech - plainSpeech) < plainSpeech * 0.2, qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_AudioRender)
#include "tst_audiorender.moc"
