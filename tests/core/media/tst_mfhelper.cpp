/*
 * Checks the mfhelper media utilities against fixture files and fakes: codec names and stream
 * facts read from containers, creation and checking of device managers, creation of a rendering
 * device with its adapter name, and listing of audio output devices through a swapped-in fake
 * backend. initTestCase must run first, since it builds the three-stream file that the "*two" rows
 * refer to. Each other test stands alone.
 */
#include "core/mfhelper.h"
#include "platform/audio/fakebackend.h"
#include "testfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

class TstMfHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Two audio streams beside the video.
        m_twoAudio = m_tmp.filePath("two_audio.mkv");
        QString err;
        // Maps the clip's video and audio from input 0 and the tone's audio from input 1, and
        // copies them without re-encoding. The result holds one video and two audio streams in
        // that order, and err receives ffmpeg's message if the run fails.
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-i",
                                          TestFixtures::path("clip_h264_aac.mp4"), "-i",
                                          TestFixtures::path("tone_stereo.mp3"), "-map", "0:v",
                                          "-map", "0:a", "-map", "1:a", "-c", "copy", m_twoAudio},
                                         &err),
                 qPrintable(err));
    }

    void codecNames_data()
    {
        QTest::addColumn<QString>("file");
        // The type column is cast to mfhelper::MediaType in codecNames; rows use 1 for video and 0
        // for audio.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("video") << "clip_h264_aac.mp4" << 1 << "h264";
        QTest::newRow("audio") << "clip_h264_aac.mp4" << 0 << "aac";
        // Several streams of one type come back joined by a semicolon in stream order, so the
        // mapping order in initTestCase puts aac before mp3.
        QTest::newRow("two audio") << "*two" << 0 << "aac;mp3";
        // A type the file lacks yields an empty name rather than an error, and so does a file that
        // does not exist.
        QTest::newRow("no video") << "tone.wav" << 1 << "";
        QTest::newRow("wav audio") << "tone.wav" << 0 << "pcm_s16le";
        QTest::newRow("webm") << "clip_vp8_vorbis.webm" << 0 << "vorbis";
        QTest::newRow("missing") << "*missing" << 0 << "";
    }

    void codecNames()
    {
        QFETCH(QString, file);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QString path;
        // Names starting with an asterisk are not fixtures: "*two" is the file built in
        // initTestCase, and "*missing" is a path in the temporary directory that is never created.
        if (file == "*two")
            path = m_twoAudio;
        else if (file == "*missing")
            path = m_tmp.filePath("none.mp4");
        else
            path = TestFixtures::path(file);
        QCOMPARE(mfhelper::getCodecNameByFFMPEG(path, static_cast<mfhelper::MediaType>(type)),
                 expected);
    }

    void fileInfo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("askVideo");
        QTest::addColumn<quint32>("streams");
        QTest::addColumn<int>("hasAudio");
        QTest::addColumn<int>("hasVideo");
        QTest::addColumn<qint64>("durationMs");
        QTest::newRow("clip") << "clip_h264_aac.mp4" << true << 2u << 1 << 1 << qint64(2000);
        // With no video pointer passed, the audio flag also stays 0 here, while the stream count
        // and duration are still filled.
        QTest::newRow("clip, no flags asked")
            << "clip_h264_aac.mp4" << false << 2u << 0 << 0 << qint64(2000);
        QTest::newRow("wav") << "tone.wav" << true << 1u << 1 << 0 << qint64(1000);
        QTest::newRow("three streams") << "*two" << true << 3u << 1 << 1 << qint64(2000);
    }

    void fileInfo()
    {
        QFETCH(QString, file);
        QFETCH(bool, askVideo);
        QFETCH(quint32, streams);
        QFETCH(int, hasAudio);
        QFETCH(int, hasVideo);
        QFETCH(qint64, durationMs);
        const QString path = file == "*two" ? m_twoAudio : TestFixtures::path(file);
        quint32 count = 0;
        qint32 audio = 0, video = 0;
        quint64 duration = 0;
        QCOMPARE(
            mfhelper::getFileInfo(path, &count, &audio, askVideo ? &video : nullptr, &duration),
            plat::kOk);
        QCOMPARE(count, streams);
        QCOMPARE(audio, hasAudio);
        QCOMPARE(video, hasVideo);
        // Duration comes in 100 ns units, so dividing by 10000 gives milliseconds: a 2 s clip
        // reads about 20000000, which becomes 2000 and must lie within 60 ms of the expected
        // value.
        QVERIFY(qAbs(qint64(duration / 10000) - durationMs) <= 60);
    }

    void fileInfoFailureLeavesOutputs()
    {
        // These are values no successful call would write, so any change after the failed call
        // would show.
        quint32 count = 77;
        qint32 audio = 5, video = 6;
        quint64 duration = 8;
        QVERIFY(plat::failed(
            mfhelper::getFileInfo(m_tmp.filePath("none.mp4"), &count, &audio, &video, &duration)));
        QCOMPARE(count, 77u);
        QCOMPARE(audio, 5);
        QCOMPARE(video, 6);
        QCOMPARE(duration, 8ull);
    }

    void deviceManagers()
    {
        plat::media::DeviceManagerPtr dxgi, dx9;
        QCOMPARE(mfhelper::CreateDXGIManager(&dxgi), plat::kOk);
        QCOMPARE(mfhelper::CreateDX9Manager(&dx9), plat::kOk);
        QCOMPARE(dxgi->kind(), plat::media::DeviceManager::Kind::Dxgi);
        QCOMPARE(dx9->kind(), plat::media::DeviceManager::Kind::Dx9);
        QCOMPARE(mfhelper::queryDeviceManager(dxgi), plat::kOk);
        QCOMPARE(mfhelper::queryDeviceManager(nullptr), plat::kInvalidArg);
    }

    void renderingDevice()
    {
        gfx::Ref<gfx::Device> device;
        int driver = -1, level = 0;
        QCOMPARE(mfhelper::createD3D11Device(&device, true, &driver, &level), plat::kOk);
        QVERIFY(device);
        QCOMPARE(driver, mfhelper::kDriverTypeHardware);
        QCOMPARE(level, mfhelper::kFeatureLevel11_1);
        QVERIFY(mfhelper::adapterName(device.get()).startsWith("CPU renderer"));
        QVERIFY(mfhelper::adapterName(nullptr).isEmpty());
        // driver still holds the hardware value from the call above, so reading 0 afterwards shows
        // the driver output is written even when the device pointer is null and kPointer is
        // returned.
        QCOMPARE(mfhelper::createD3D11Device(nullptr, false, &driver, nullptr), plat::kPointer);
        QCOMPARE(driver, 0);
    }

    void audioRenderDevices()
    {
        auto fake = std::make_shared<plat::audio::FakeBackend>();
        plat::audio::setBackend(fake);
        // Prefilled with one entry, so the first check shows the enumeration replaces the map's
        // contents instead of adding to them.
        QHash<QString, QString> devices{{"x", "y"}};
        QCOMPARE(mfhelper::enumerateAudioRenderDevices(&devices), plat::kOk);
        QVERIFY(devices.isEmpty()); // no device: an empty list
        fake->addDevice("sink.a", "Speakers");
        fake->addDevice("sink.b", QString()); // no readable name: left out
        fake->addDevice("sink.c", "Headphones");
        QCOMPARE(mfhelper::enumerateAudioRenderDevices(&devices), plat::kOk);
        QCOMPARE(devices,
                 (QHash<QString, QString>{{"sink.a", "Speakers"}, {"sink.c", "Headphones"}}));
        QCOMPARE(mfhelper::enumerateAudioRenderDevices(nullptr), plat::kPointer);
        // Takes the fake out again so later code does not see its devices.
        plat::audio::setBackend(nullptr);
    }

private:
    QTemporaryDir m_tmp;
    QString m_twoAudio;
};

QTEST_GUILESS_MAIN(TstMfHelper)
#include "tst_mfhelper.moc"
