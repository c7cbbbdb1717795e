/*
 * Tests AudioDevice against a FakeBackend that init() makes fresh for each test, with the single
 * device "d", and one test against a real PulseAudio server. They check what open() logs and
 * returns for unknown ids, and that a closed device refuses control. A device's own volume and
 * mute changes are not signalled back to it, yet other devices on the same endpoint hear them.
 * Changes made outside are signalled, and each peak reading covers only what played since the last
 * one. The fake's time moves only through advance(), so most tests need no waiting; timerPollsPeak
 * and the real-server test use real time.
 */
#include "core/audio/audiodevice.h"
#include "messagecapture.h"
#include "monitorrecorder.h"
#include "platform/audio/fakebackend.h"
#include "platform/audio/pulsebackend.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVector>
#include <cmath>

using plat::audio::FakeBackend;

namespace {

// A second of a sine of that amplitude, in the fake's default format (stereo float 48 kHz).
QByteArray sine(float amplitude, int frames = 48000)
{
    // Two interleaved floats per frame, left then right, both with the same value.
    QVector<float> s(frames * 2);
    for (int i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = amplitude * float(std::sin(2 * M_PI * 1000 * i / 48000.0));
    // Four bytes per float: the default 48000 frames give 96000 floats, 384000 bytes.
    return QByteArray(reinterpret_cast<const char *>(s.constData()), s.size() * 4);
}

bool pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    // False when pactl cannot run, runs longer than 10 s or exits non-zero.
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace

class tst_AudioDevice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fake = std::make_shared<FakeBackend>();
        m_fake->addDevice("d", "Speakers");
        plat::audio::setBackend(m_fake);
    }
    void cleanup()
    {
        // The backend is cleared before the fake is released, so no device keeps using it
        // afterwards.
        plat::audio::setBackend(nullptr);
        m_fake.reset();
    }

    void openFails_data();
    void openFails();
    void openLogsAndStartsClient();
    void closedDeviceControlsNothing();
    void ownChangesAreNotEchoed();
    void outsideChanges();
    void peakFollowsWhatWasPlayed();
    void timerPollsPeak();
    void realServerPeakAndVolume();

private:
    std::shared_ptr<FakeBackend> m_fake;
};

void tst_AudioDevice::openFails_data()
{
    QTest::addColumn<QString>("id");
    QTest::addRow("unknown device") << "nowhere";
    QTest::addRow("empty id") << "";
}

void tst_AudioDevice::openFails()
{
    QFETCH(QString, id);
    AudioDevice dev;
    MessageCapture log;
    QSignalSpy peaks(&dev, &AudioDevice::peakChanged);
    // Both an unknown id and an empty one fail with kNotFound, log BEGIN and then one critical
    // line, and open no stream.
    QCOMPARE(dev.open(id), plat::kNotFound);
    QVERIFY(!dev.isOpen());
    QCOMPARE(log.infos, QStringList{"Open audio device [BEGIN]"});
    QCOMPARE(log.criticals, QStringList{"Get audio device [FAILED] Error: '" +
                                        plat::resultText(plat::kNotFound) + "'"});
    QCOMPARE(m_fake->openStreams(), 0);
    // A peak update on a device that never opened emits nothing.
    dev.onUpdatePeak();
    QCOMPARE(peaks.count(), 0);
}

void tst_AudioDevice::openLogsAndStartsClient()
{
    {
        AudioDevice dev;
        MessageCapture log;
        QCOMPARE(dev.open("d"), plat::kOk);
        QVERIFY(dev.isOpen());
        QCOMPARE(dev.deviceId(), QString("d"));
        QCOMPARE(log.infos, (QStringList{"Open audio device [BEGIN]", "Open audio device [OK]"}));
        QVERIFY(log.criticals.isEmpty());
        // The audio client runs: it is fed silence while nothing is written.
        QCOMPARE(m_fake->openStreams(), 1);
        m_fake->advance(plat::audio::kTicksPerSecond / 10);
        // A tenth of a second at 48000 frames/s is 4800 frames; at 8 bytes per stereo float frame
        // that is 38400 bytes of silence.
        QCOMPARE(m_fake->played("d").size(), 4800 * 8);
        dev.close();
        QVERIFY(!dev.isOpen());
        QCOMPARE(m_fake->openStreams(), 0);
        // Reopened and left open, so the scope's end tests that the destructor closes the stream.
        QCOMPARE(dev.open("d"), plat::kOk);
    }
    // The destructor closes.
    QCOMPARE(m_fake->openStreams(), 0);
}

void tst_AudioDevice::closedDeviceControlsNothing()
{
    AudioDevice dev;
    // A closed device refuses control and keeps its defaults: volume 1, not muted, peak 0.
    QCOMPARE(dev.setVolume(0.5f), plat::kInvalidRequest);
    QCOMPARE(dev.setMute(true), plat::kInvalidRequest);
    QCOMPARE(dev.volume(), 1.f);
    QVERIFY(!dev.isMuted());
    QCOMPARE(dev.peak(), 0.f);
}

void tst_AudioDevice::ownChangesAreNotEchoed()
{
    AudioDevice dev, other;
    QCOMPARE(dev.open("d"), plat::kOk);
    QCOMPARE(other.open("d"), plat::kOk);
    QSignalSpy ownVolume(&dev, &AudioDevice::volumeChanged);
    QSignalSpy ownMute(&dev, &AudioDevice::muteChanged);
    QSignalSpy otherVolume(&other, &AudioDevice::volumeChanged);
    QCOMPARE(dev.setVolume(0.25f), plat::kOk);
    QCOMPARE(dev.setMute(true), plat::kOk);
    QCOMPARE(dev.volume(), 0.25f);
    QVERIFY(dev.isMuted());
    QCOMPARE(ownVolume.count(), 0);
    QCOMPARE(ownMute.count(), 0);
    // The device itself changed: another reader of it hears both changes.
    QCOMPARE(otherVolume.count(), 2);
    QCOMPARE(otherVolume.last().at(0).toFloat(), 0.25f);
    QCOMPARE(other.volume(), 0.25f);
    QVERIFY(other.isMuted());
    // Values beyond the range are limited to it.
    QCOMPARE(dev.setVolume(1.5f), plat::kOk);
    QCOMPARE(dev.volume(), 1.f);
    QCOMPARE(other.volume(), 1.f);
}

void tst_AudioDevice::outsideChanges()
{
    AudioDevice dev;
    QCOMPARE(dev.open("d"), plat::kOk);
    QSignalSpy volume(&dev, &AudioDevice::volumeChanged);
    QSignalSpy mute(&dev, &AudioDevice::muteChanged);
    MessageCapture log;
    // One outside change of both values gives exactly one signal of each kind and a single log
    // line.
    m_fake->changeEndpointOutside("d", 0.5f, true);
    QCOMPARE(volume.count(), 1);
    QCOMPARE(volume.at(0).at(0).toFloat(), 0.5f);
    QCOMPARE(mute.count(), 1);
    QCOMPARE(mute.at(0).at(0).toBool(), true);
    QCOMPARE(log.infos, QStringList{"[VOLUME CHANGED]"});
    QCOMPARE(dev.volume(), 0.5f);
    QVERIFY(dev.isMuted());
    // A closed device hears nothing more.
    dev.close();
    m_fake->changeEndpointOutside("d", 0.7f, false);
    QCOMPARE(volume.count(), 1);
}

void tst_AudioDevice::peakFollowsWhatWasPlayed()
{
    AudioDevice dev;
    QCOMPARE(dev.open("d"), plat::kOk);
    QSignalSpy peaks(&dev, &AudioDevice::peakChanged);
    plat::audio::StreamPtr player;
    QCOMPARE(m_fake->openStream("d", &player), plat::kOk);
    QCOMPARE(player->start(), plat::kOk);
    QCOMPARE(player->write(sine(0.5f).constData(), sine(0.5f).size()), plat::kOk);
    // Plays 4800 frames of the tone; by frame 12 it has reached its crest of 0.5.
    m_fake->advance(plat::audio::kTicksPerSecond / 10);
    dev.onUpdatePeak();
    QCOMPARE(peaks.count(), 1);
    QVERIFY2(std::fabs(peaks.at(0).at(0).toFloat() - 0.5f) < 0.001f,
             qPrintable(QString::number(peaks.at(0).at(0).toFloat())));
    QCOMPARE(dev.peak(), peaks.at(0).at(0).toFloat());
    // Each reading covers what played since the previous one: silence reads 0.
    QCOMPARE(player->flush(), plat::kOk);
    m_fake->advance(plat::audio::kTicksPerSecond / 10);
    dev.onUpdatePeak();
    QCOMPARE(peaks.count(), 2);
    QCOMPARE(peaks.at(1).at(0).toFloat(), 0.f);
    // A clipping stream reads full scale, never more.
    QCOMPARE(player->write(sine(1.8f).constData(), sine(1.8f).size()), plat::kOk);
    m_fake->advance(plat::audio::kTicksPerSecond / 10);
    dev.onUpdatePeak();
    // A tone of amplitude 1.8 reads exactly 1.
    QCOMPARE(peaks.at(2).at(0).toFloat(), 1.f);
}

void tst_AudioDevice::timerPollsPeak()
{
    AudioDevice dev;
    QSignalSpy peaks(&dev, &AudioDevice::peakChanged);
    QCOMPARE(dev.open("d"), plat::kOk);
    // The first reading comes from the device's own timer; the test never calls onUpdatePeak here.
    QVERIFY(peaks.wait(TestWaits::kCeilingMs));
    dev.close();
    const int seen = peaks.count();
    // Time itself, not a wait for an event: a meter still running would read twice in it (every
    // 125 ms).
    QTest::qWait(300);
    QCOMPARE(peaks.count(), seen);
}

void tst_AudioDevice::realServerPeakAndVolume()
{
    auto pulse = std::make_shared<plat::audio::PulseBackend>();
    // Skips instead of failing on a machine without a server.
    if (!pulse->isConnected())
        QSKIP("no PulseAudio server");
    plat::audio::setBackend(pulse);
    PrivateSink sink;
    QVERIFY(sink.isLoaded());
    AudioDevice dev;
    QCOMPARE(dev.open(sink.name()), plat::kOk);
    QSignalSpy volume(&dev, &AudioDevice::volumeChanged);
    QSignalSpy mute(&dev, &AudioDevice::muteChanged);
    QSignalSpy peaks(&dev, &AudioDevice::peakChanged);

    // A tone at half scale reads about 0.5 once it plays.
    plat::audio::StreamPtr player;
    QCOMPARE(pulse->openStream(sink.name(), &player), plat::kOk);
    const plat::audio::StreamFormat f = player->format();
    // Two seconds of tone: sampleRate*2 frames of f.channels samples each, every channel with the
    // same value.
    QVector<float> tone(f.sampleRate * 2 * f.channels);
    for (int i = 0; i < tone.size() / f.channels; ++i) {
        for (int c = 0; c < f.channels; ++c)
            tone[i * f.channels + c] = 0.5f * float(std::sin(2 * M_PI * 440 * i / f.sampleRate));
    }
    QCOMPARE(player->start(), plat::kOk);
    QCOMPARE(player->write(tone.constData(), tone.size() * 4), plat::kOk);
    bool heard = false;
    // Up to 40 readings, each waited for up to 5 s; readings taken before the tone is heard fall
    // outside the 0.4 to 0.6 band, so the loop waits for one inside it.
    for (int i = 0; i < 40 && !heard; ++i) {
        if (!peaks.wait(5000))
            break;
        const float p = peaks.last().at(0).toFloat();
        heard = p > 0.4f && p < 0.6f;
    }
    QVERIFY2(heard,
             qPrintable(QString::number(peaks.isEmpty() ? -1 : peaks.last().at(0).toFloat())));

    // Our own change reaches the sink and is not echoed; the system mixer's is heard.
    QCOMPARE(dev.setVolume(0.5f), plat::kOk);
    AudioDevice reader;
    // The whole expression is retried: a reader device is opened and its volume read until it is
    // within 0.01 of 0.5.
    QTRY_VERIFY_WITH_TIMEOUT(reader.open(sink.name()) == plat::kOk &&
                                 std::fabs(reader.volume() - 0.5f) < 0.01f,
                             TestWaits::kCeilingMs);
    reader.close();
    // Muting through pactl is a change from outside the device, so it must be signalled.
    QVERIFY(pactl({"set-sink-mute", sink.name(), "1"}));
    QTRY_VERIFY_WITH_TIMEOUT(!mute.isEmpty(), TestWaits::kCeilingMs);
    QCOMPARE(mute.last().at(0).toBool(), true);
    // Our own volume change never came back: the only notification is the mixer's mute
    // (the server reports changes in order, so an echo would have come first).
    QCOMPARE(mute.count(), 1);
    QCOMPARE(volume.count(), 1);
    QVERIFY(dev.isMuted());
    QCOMPARE(volume.last().at(0).toFloat(), dev.volume());
    QVERIFY(std::fabs(dev.volume() - 0.5f) < 0.01f);
    plat::audio::setBackend(nullptr);
}

// Needs no GUI, but runs an event loop, which the device's timer and the server's notifications
// need.
QTEST_GUILESS_MAIN(tst_AudioDevice)
#include "tst_audiodevice.moc"
