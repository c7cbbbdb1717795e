#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "playertestsupport.h"
#include "privatesoundserver.h"
#include "testfixtures.h"
#include "tests/platform/audio/monitorrecorder.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

using namespace PlayerTest;

namespace {

constexpr qint64 kFrame = 333333;
constexpr qint64 kLength = 60 * PlaybackDoc::Sec;
constexpr int kCeilingMs = 60000;
// Moments at which a playing picture is compared with the clock.
constexpr int kSamples = 8;
// The first moves after Play take well under a second (bench_player measures them); the ceiling
// is only a safety net for a machine loaded far beyond that.
constexpr int kPlayCeilingMs = 20000;
const QString kSilentModeText =
    QStringLiteral("Sound device error. Application will use silent mode.");


// The number of the numbered clips' frame the page shows, counted from the clip's start: the
// frame within its second at the centre, the second in the strip along the top; -1 without a
// picture.
int shownAbsoluteFrame(Player *player)
{
    player->mediaProcessor()->updateFrame();
    const auto frame = player->mediaProcessor()->lockCurrentFrame();
    if (!frame.image() || frame.image()->isNull())
        return -1;
    const QImage &image = *frame.image();
    const int within = comptest::frameNumber(image.pixel(image.width() / 2, image.height() / 2));
    const int second = comptest::frameNumber(image.pixel(image.width() / 2, image.height() / 8));
    return second * 30 + within;
}

} // namespace

// The player page on the real sound layer and a PulseAudio server of the test's own, set up as
// CI sets up the shared one: the first Play plays, a lost server and a lost device leave the
// picture running, and the picture keeps to the sound clock across seeks and at the end.
class TestPlayerSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        core::instance()->checkCapabilities();
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // Before the sound layer first connects: the program finds this server as it finds a
        // desktop's own.
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        qputenv("PULSE_COOKIE", m_server.cookiePath().toUtf8());
        plat::audio::setBackend(nullptr);
        QVERIFY(m_dir.isValid());
        // A minute of numbered frames, with and without a tone: the frame within its second
        // in the picture, its second in a strip along the top (a quarter of the height).
        const QString video =
            QStringLiteral("color=c=black:s=64x64:r=30:d=60,format=yuv420p,"
                           "geq=lum='if(lt(Y,16),16+3*trunc(N/30),16+3*mod(N,30))':cb=128:cr=128");
        m_silent = m_dir.filePath(QStringLiteral("numbered.mp4"));
        m_sound = m_dir.filePath(QStringLiteral("numbered_tone.mp4"));
        const QStringList encode = {"-c:v", "libx264", "-preset", "ultrafast",
                                    "-qp",  "0",       "-g",      "30"};
        QVERIFY2(
            TestFixtures::runFfmpeg(QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", video} +
                                        encode + QStringList{m_silent},
                                    &error),
            qPrintable(error));
        QVERIFY2(TestFixtures::runFfmpeg(
                     QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", video, "-f", "lavfi",
                                 "-i", "sine=frequency=440:sample_rate=48000:duration=60"} +
                         encode + QStringList{"-c:a", "aac", "-shortest", m_sound},
                     &error),
                 qPrintable(error));
        QVERIFY(!TestFixtures::path(QStringLiteral("photo.png")).isEmpty());
        QVERIFY(!TestFixtures::path(QStringLiteral("framecount.mp4")).isEmpty());
    }

    void init()
    {
        // A test that failed half-way may have left the server down.
        QString error;
        if (!m_server.isRunning())
            QVERIFY2(m_server.start(&error), qPrintable(error));
        SettingsProvider::instance()->set_audioRenderDevice(QStringLiteral("default"));
        SettingsProvider::instance()->set_previewQuality(UiEnums::PreviewQuality::Normal);
    }

    void cleanup()
    {
        m_player.reset();
        m_doc.reset();
    }

    // The first Play of a page on a desktop with a sound server: the clock and the picture
    // move, for every kind of clip, from the start and after a seek.
    void firstPlayPlays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<int>("lookMs");
        // A user who looks at the project before pressing Play: the sound stream has sat idle
        // for longer than the wait below allows.
        const int look = kPlayCeilingMs + 10000;
        QTest::newRow("video with sound, after a look at the project")
            << "sound" << qint64(0) << look;
        QTest::newRow("video with sound, placed on an empty project")
            << "sound placed" << qint64(0) << 0;
        QTest::newRow("video with sound") << "sound" << qint64(0) << 0;
        QTest::newRow("video with sound, after a seek") << "sound" << qint64(5 * S) << 0;
        QTest::newRow("video with sound, after a seek and a look")
            << "sound" << qint64(5 * S) << look;
        QTest::newRow("video without sound") << "silent" << qint64(0) << 0;
        QTest::newRow("video without sound, after a seek") << "silent" << qint64(5 * S) << 0;
        QTest::newRow("photo") << "photo" << qint64(0) << 0;
        QTest::newRow("photo, after a seek") << "photo" << qint64(5 * S) << 0;
    }

    void firstPlayPlays()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, from);
        QFETCH(int, lookMs);
        QElapsedTimer onPage;
        onPage.start();
        openProject(kind);
        kind.remove(QLatin1String(" placed"));
        Player *player = m_player.get();
        const bool numbered = kind != QLatin1String("photo");
        if (from > 0) {
            player->setCurrentTime(Time(from));
            if (numbered)
                QVERIFY2(waitFor([&] { return shownAbsoluteFrame(player) == from / kFrame; },
                                 kCeilingMs),
                         "the picture of the seek");
        }
        // The look itself, with the page live: not a wait for anything.
        waitFor([&] { return onPage.elapsed() >= lookMs; }, lookMs + kCeilingMs);
        QElapsedTimer sincePress;
        auto *playButton = player->findChild<QWidget *>(QStringLiteral("PlayButton"));
        QVERIFY(playButton);
        sincePress.start();
        QTest::mouseClick(playButton, Qt::LeftButton);
        QVERIFY2(waitFor([&] { return player->state() == Player::Playing; }, kCeilingMs),
                 "the press turns the page to playing");
        const bool moved = waitFor(
            [&] {
                if (clockOf(player) < from + 2 * kFrame)
                    return false;
                return !numbered || shownAbsoluteFrame(player) > from / kFrame + 1;
            },
            kPlayCeilingMs);
        QVERIFY2(moved, qPrintable(QStringLiteral("waited for the clock and the picture two frames "
                                                  "on: clock still at %1 ticks, picture %2, "
                                                  "state %3")
                                       .arg(clockOf(player))
                                       .arg(numbered ? shownAbsoluteFrame(player) : -1)
                                       .arg(int(player->state()))));
        qInfo("%s: the clock and the picture moved %lld ms after the press",
              QTest::currentDataTag(), sincePress.elapsed());
        // The time label follows the clock.
        auto *label = player->findChild<VorLabel *>(QStringLiteral("CurrentTimeLabel"));
        QVERIFY2(waitFor([&] { return label->text() != Time(from).toHtml(); }, kCeilingMs),
                 qPrintable(label->text()));
        QTest::mouseClick(playButton, Qt::LeftButton);
        QVERIFY2(waitFor([&] { return player->state() == Player::Paused; }, kCeilingMs),
                 "the second press pauses");
    }

    // The server killed while a video with sound plays, with the "default" device chosen, then
    // started again: the picture runs on without sound, the user is told once, and the sound
    // comes back on its own.
    void serverLostAndBack()
    {
        openProject(QStringLiteral("sound"));
        Player *player = m_player.get();
        BoxCounter boxes;
        player->setState(Player::Playing);
        QVERIFY2(
            waitFor(
                [&] { return clockOf(player) > 2 * kFrame && !m_server.sinkInputs().isEmpty(); },
                kCeilingMs),
            "playing with a stream on the server");
        m_server.kill();
        QVERIFY2(advances(player), qPrintable(QStringLiteral("after the loss: ") + m_why));
        QVERIFY2(waitFor([&] { return !boxes.texts.isEmpty(); }, kCeilingMs), "a message");
        QCOMPARE(boxes.texts, QStringList{kSilentModeText});
        QVERIFY(!player->findChild<QWidget *>(QStringLiteral("VolumeButton"))->isEnabled());
        QVERIFY2(advances(player), qPrintable(QStringLiteral("silent: ") + m_why));

        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        plat::audio::DevicePtr device;
        QVERIFY2(waitFor(
                     [&] {
                         return plat::succeeded(outputOf(player)->currentDevice(&device)) &&
                                !m_server.sinkInputs().isEmpty();
                     },
                     kCeilingMs),
                 "the output open again on the server that came back");
        QVERIFY2(advances(player), qPrintable(QStringLiteral("back: ") + m_why));
        MonitorRecorder heard(QStringLiteral("vve_null"));
        QVERIFY(heard.isOpen());
        const MonitorRecorder::Level level = heard.measure(300);
        QVERIFY2(level.rms > 0.01, qPrintable(QString::number(level.rms)));
        QVERIFY(player->findChild<QWidget *>(QStringLiteral("VolumeButton"))->isEnabled());
        QCOMPARE(player->state(), Player::Playing);
        QCOMPARE(boxes.texts.size(), 1);
        player->setState(Player::Paused);
    }

    // A device of the user's choice that goes away while playing, and one that cannot be found
    // when chosen: either way no output stays open and the picture runs on.
    void chosenDeviceGone_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("the device goes away") << true;
        QTest::newRow("a device that cannot be found is chosen") << false;
    }

    void chosenDeviceGone()
    {
        QFETCH(bool, unplugged);
        // A box the page raises meanwhile (on a loaded machine the server may list the device
        // only after the page looked for it) is answered, not left to block the waits below.
        BoxCounter boxes;
        QString module;
        QVERIFY(m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=vve_other")},
                               &module));
        SettingsProvider::instance()->set_audioRenderDevice(QStringLiteral("vve_other"));
        openProject(QStringLiteral("sound"));
        Player *player = m_player.get();
        player->setState(Player::Playing);
        plat::audio::DevicePtr device;
        QVERIFY2(waitFor([&] { return clockOf(player) > 2 * kFrame; }, kCeilingMs), "playing");
        QVERIFY(plat::succeeded(outputOf(player)->currentDevice(&device)));
        QCOMPARE(device->id(), QStringLiteral("vve_other"));
        device.reset();
        if (unplugged) {
            QVERIFY(m_server.pactl({QStringLiteral("unload-module"), module.trimmed()}));
        } else {
            SettingsProvider::instance()->set_audioRenderDevice(QStringLiteral("vve_missing"));
        }
        QVERIFY2(waitFor([&] { return plat::failed(outputOf(player)->currentDevice(&device)); },
                         kCeilingMs),
                 "the output closed");
        QVERIFY(m_server.sinkInputs().isEmpty());
        QVERIFY(!player->findChild<QWidget *>(QStringLiteral("VolumeButton"))->isEnabled() ||
                unplugged);
        QVERIFY2(advances(player), qPrintable(m_why));
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
        if (!unplugged)
            m_server.pactl({QStringLiteral("unload-module"), module.trimmed()});
        for (const QString &text : qAsConst(boxes.texts))
            QVERIFY2(text.contains(QLatin1String("silent mode")), qPrintable(text));
    }

    // A chosen device that the server lists only a moment after the page looked for it (a
    // headset still being set up): the output opens on it once it is announced, and the box
    // due a second after the page opened does not tell of a silent mode that is already over.
    void chosenDeviceAnnouncedLate()
    {
        BoxCounter boxes;
        // A page first, so that the sound layer has the server's list of devices: the next page
        // finds its device missing from it, not the server still to answer.
        openProject(QStringLiteral("sound"));
        m_player.reset();
        SettingsProvider::instance()->set_audioRenderDevice(QStringLiteral("vve_late"));
        QElapsedTimer sinceOpened;
        sinceOpened.start();
        openProject(QStringLiteral("sound"));
        QString module;
        QVERIFY(m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=vve_late")},
                               &module));
        Player *player = m_player.get();
        plat::audio::DevicePtr device;
        QVERIFY2(waitFor(
                     [&] {
                         return plat::succeeded(outputOf(player)->currentDevice(&device)) &&
                                device->id() == QLatin1String("vve_late");
                     },
                     kCeilingMs),
                 "the output open on the device once it is announced");
        const qint64 openedAt = sinceOpened.elapsed();
        constexpr qint64 kBoxDelayMs = 1000; // the page's delay for a device it did not find
        if (openedAt < kBoxDelayMs) {
            // The box's moment has to pass, with events running, before its absence shows.
            QTest::qWait(int(kBoxDelayMs - openedAt) + 500);
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
        }
        m_server.pactl({QStringLiteral("unload-module"), module.trimmed()});
        if (openedAt >= kBoxDelayMs)
            QSKIP("the device was announced after the box was due; nothing to tell here");
    }

    // Seeks while playing, near and far, forward and back: after each, the picture is within a
    // frame of the clock again and play goes on from the new position.
    void seekWhilePlaying_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("video with sound") << "sound";
        QTest::newRow("video without sound") << "silent";
    }

    void seekWhilePlaying()
    {
        QFETCH(QString, kind);
        openProject(kind);
        Player *player = m_player.get();
        player->setState(Player::Playing);
        QVERIFY2(advances(player), qPrintable(QStringLiteral("before the seeks: ") + m_why));
        for (const qint64 target : {30 * S + 7 * kFrame, 31 * S + 20 * kFrame, 12 * S + 3 * kFrame,
                                    12 * S + kFrame, 50 * S + 29 * kFrame}) {
            player->setCurrentTime(Time(target));
            QCOMPARE(player->state(), Player::Playing);
            QVERIFY2(waitFor([&] { return clockOf(player) >= target; }, kCeilingMs),
                     qPrintable(QStringLiteral("clock %1 after a seek to %2")
                                    .arg(clockOf(player))
                                    .arg(target)));
            QVERIFY2(clockOf(player) < target + 5 * S,
                     qPrintable(QStringLiteral("clock %1 after a seek to %2")
                                    .arg(clockOf(player))
                                    .arg(target)));
            QVERIFY2(advances(player),
                     qPrintable(QStringLiteral("after a seek to %1: ").arg(target) + m_why));
        }
        player->setState(Player::Paused);
    }

    // Played to its end, a clip of sixty numbered frames always stops on its last frame.
    void endShowsTheLastFrame_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::newRow("from the start") << qint64(0);
        QTest::newRow("from the middle") << qint64(S);
        QTest::newRow("from near the end") << qint64(S + 25 * kFrame + kFrame / 2);
    }

    void endShowsTheLastFrame()
    {
        QFETCH(qint64, from);
        m_doc.reset(new PlaybackDoc);
        m_doc->addClip(m_doc->addTrack(Enums::VideoTrack), Enums::VideoClip, QStringLiteral("v"), 0,
                       2 * S, TestFixtures::path(QStringLiteral("framecount.mp4")), 2 * S, {},
                       QSize(64, 64));
        m_player.reset(new Player);
        m_player->resize(640, 420);
        m_player->show();
        Player *player = m_player.get();
        player->onAppDocumentChanged(m_doc->doc);
        QVERIFY2(waitFor([&] { return shownFrame(player) == 0; }, kCeilingMs), "the first frame");
        for (int run = 0; run < 3; ++run) {
            player->setCurrentTime(Time(from));
            const int first = int(from / kFrame);
            QVERIFY2(waitFor([&] { return shownFrame(player) == first; }, kCeilingMs),
                     qPrintable(QStringLiteral("frame %1 at the start").arg(shownFrame(player))));
            player->setState(Player::Playing);
            QVERIFY2(waitFor([&] { return player->state() == Player::Paused; }, kCeilingMs),
                     "the end reached");
            // The last picture stays: asked for again and again, it is the last frame.
            for (int look = 0; look < 10; ++look) {
                QCoreApplication::processEvents();
                const int shown = shownFrame(player);
                QVERIFY2(
                    shown == 59,
                    qPrintable(
                        QStringLiteral("run %1: frame %2 shown at the end").arg(run).arg(shown)));
            }
            QCOMPARE(player->currentTime(), Time(2 * S));
        }
    }

private:
    // The clock and the picture move on by a second of play, and then, at several moments
    // frames apart, the picture shows the frame of the clock's time within one; m_why says what
    // did not. A frozen or a late picture fails.
    bool advances(Player *player)
    {
        const qint64 from = clockOf(player);
        const bool moved = waitFor([&] { return clockOf(player) > from + S; }, kCeilingMs);
        if (!moved) {
            m_why = QStringLiteral("the clock stays at %1 ticks").arg(clockOf(player));
            return false;
        }
        QStringList seen;
        qint64 last = -1;
        for (int sample = 0; sample < kSamples; ++sample) {
            if (!waitFor([&] { return clockOf(player) >= last + 3 * kFrame; }, kCeilingMs)) {
                m_why = QStringLiteral("the clock stays at %1 ticks").arg(clockOf(player));
                return false;
            }
            const qint64 before = clockOf(player);
            const int shown = shownAbsoluteFrame(player);
            const qint64 after = clockOf(player);
            last = before;
            seen << QStringLiteral("frame %1 at %2..%3")
                        .arg(shown)
                        .arg(before / kFrame)
                        .arg(after / kFrame);
            if (shown < before / kFrame - 1 || shown > after / kFrame + 1) {
                m_why = QStringLiteral("out of step (frames at clock frames): ") +
                        seen.join(QStringLiteral(", "));
                return false;
            }
        }
        return true;
    }

    // A fresh page following a project of one clip of the kind, its first picture shown.
    void openProject(QString kind)
    {
        m_doc.reset(new PlaybackDoc);
        const QString track = m_doc->addTrack(Enums::VideoTrack);
        // The program starts on an empty project; the storyboard places the clip later.
        const bool placed = kind.endsWith(QLatin1String(" placed"));
        kind.remove(QLatin1String(" placed"));
        if (placed) {
            m_player.reset(new Player);
            m_player->resize(640, 420);
            m_player->show();
            m_player->onAppDocumentChanged(m_doc->doc);
            QVERIFY(QTest::qWaitForWindowExposed(m_player.get()));
        }
        if (kind == QLatin1String("photo")) {
            m_doc->addClip(track, Enums::PhotoClip, QStringLiteral("p"), 0, kLength,
                           TestFixtures::path(QStringLiteral("photo.png")), 0, {}, QSize(640, 480));
        } else {
            const bool sound = kind == QLatin1String("sound");
            // Cut by half a frame, so that position n × 333,333 shows frame n, away from a
            // boundary.
            auto clip = m_doc->addClip(track, Enums::VideoClip, QStringLiteral("v"), 0,
                                       kLength - kFrame / 2, sound ? m_sound : m_silent, kLength,
                                       {}, QSize(64, 64), sound);
            clip->setProperty(QStringLiteral("LeftTrimSize"),
                              QVariant::fromValue(Time(kFrame / 2)));
            clip->setProperty(QStringLiteral("RightTrimSize"), QVariant::fromValue(Time(0)));
        }
        m_doc->doc->updateDurations();
        if (!placed) {
            m_player.reset(new Player);
            m_player->resize(640, 420);
            m_player->show();
            QSignalSpy ready(m_player->mediaProcessor(), &mediaprocessor::cacheReady);
            m_player->onAppDocumentChanged(m_doc->doc);
            QVERIFY2(waitFor([&] { return ready.count() > 0; }, kCeilingMs), "the first picture");
        }
        if (kind != QLatin1String("photo"))
            QVERIFY2(waitFor([&] { return shownFrame(m_player.get()) == 0; }, kCeilingMs),
                     "the first picture");
    }

    PrivateSoundServer m_server;
    QString m_why;
    QTemporaryDir m_dir;
    QString m_silent;
    QString m_sound;
    std::unique_ptr<PlaybackDoc> m_doc;
    std::unique_ptr<Player> m_player;
};

int main(int argc, char **argv)
{
    return PlayerTest::exec<TestPlayerSoundServer>(argc, argv, "tst_playersoundserver", false);
}

#include "tst_playersoundserver.moc"
