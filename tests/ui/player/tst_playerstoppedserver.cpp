#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "guiwatchdog.h"
#include "playertestsupport.h"
#include "privatesoundserver.h"
#include "testfixtures.h"
#include "tests/platform/audio/monitorrecorder.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <sys/types.h>

using namespace PlayerTest;

namespace {

constexpr qint64 kFrame = 333333;
constexpr qint64 kLength = 60 * PlaybackDoc::Sec;
constexpr int kCeilingMs = 60000;
// How much longer a start on a stopped server may take than one without any server.
constexpr qint64 kStartAllowanceMs = 1000;
// The longest the window's thread may go without handling its events, beyond the time it
// waited for a core: one tick of a 100 ms timer.
constexpr qint64 kLongestBlockMs = 100;

bool outputOpen(Player *player)
{
    plat::audio::DevicePtr device;
    return plat::succeeded(outputOf(player)->currentDevice(&device));
}

// Frames apart on a clip numbered within each second (0 to 29).
int framesApart(int a, int b)
{
    return std::min((a - b + 30) % 30, (b - a + 30) % 30);
}

} // namespace

// The player page on a sound server of the test's own that accepts connections but does not
// answer, as a frozen server looks (stopped with SIGSTOP): the page comes up as fast as without
// a server, the window's thread never waits for it, the picture runs on, and the sound comes
// once the server is continued.
class TestPlayerStoppedServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        core::instance()->checkCapabilities();
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        qputenv("PULSE_COOKIE", m_server.cookiePath().toUtf8());
        plat::audio::setBackend(nullptr);
        QVERIFY(m_dir.isValid());
        // A minute numbered within each second, with a tone.
        const QString video = QStringLiteral("color=c=black:s=64x64:r=30:d=60,format=yuv420p,"
                                             "geq=lum='16+3*mod(N,30)':cb=128:cr=128");
        m_sound = m_dir.filePath(QStringLiteral("numbered_tone.mp4"));
        const QStringList encode = {"-c:v", "libx264", "-preset", "ultrafast",
                                    "-qp",  "0",       "-g",      "30"};
        QVERIFY2(TestFixtures::runFfmpeg(
                     QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", video, "-f", "lavfi",
                                 "-i", "sine=frequency=440:sample_rate=48000:duration=60"} +
                         encode + QStringList{"-c:a", "aac", "-shortest", m_sound},
                     &error),
                 qPrintable(error));
    }

    void init()
    {
        QString error;
        if (!m_server.isRunning())
            QVERIFY2(m_server.start(&error), qPrintable(error));
        SettingsProvider::instance()->set_audioRenderDevice(QStringLiteral("default"));
        SettingsProvider::instance()->set_previewQuality(UiEnums::PreviewQuality::Normal);
    }

    void cleanup()
    {
        continueServer();
        m_player.reset();
        m_doc.reset();
    }

    // The start-up road of the page (its construction, with the sound device's open) on a
    // stopped server takes about what it takes without any server; the page plays silently on
    // its own clock, and plays sound once the server is continued.
    void startsAsFastAsWithoutServer()
    {
        BoxCounter boxes;
        // First on the stopped server: the program's first contact with the sound layer.
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        stopServer();
        const qint64 stoppedMs = startPage(&m_player);
        QVERIFY(!QTest::currentTestFailed());
        // The same without any server.
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") +
                                                  m_dir.filePath(QStringLiteral("none"))));
        std::unique_ptr<Player> alone;
        const qint64 withoutMs = startPage(&alone);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!outputOpen(alone.get()));
        alone.reset();
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        qInfo("page up in %lld ms on a stopped server, %lld ms without a server", stoppedMs,
              withoutMs);
        QVERIFY2(stoppedMs <= withoutMs + kStartAllowanceMs,
                 qPrintable(QStringLiteral("%1 ms on the stopped server, %2 ms without one")
                                .arg(stoppedMs)
                                .arg(withoutMs)));
        Player *player = m_player.get();
        player->setState(Player::Playing);
        const qint64 from = clockOf(player);
        QVERIFY2(waitFor([&] { return clockOf(player) > from + S; }, kCeilingMs),
                 qPrintable(QStringLiteral("the silent clock stays at %1").arg(clockOf(player))));
        QVERIFY(!outputOpen(player));

        continueServer();
        QVERIFY2(waitFor([&] { return outputOpen(player) && !m_server.sinkInputs().isEmpty(); },
                         kCeilingMs),
                 "the output open on the continued server");
        const qint64 opened = clockOf(player);
        QVERIFY2(
            waitFor([&] { return clockOf(player) > opened + S / 2; }, kCeilingMs),
            qPrintable(QStringLiteral("the clock stays at %1 on the output").arg(clockOf(player))));
        expectSound();
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

    // The server stopped while a video with sound plays: the window's thread keeps handling
    // its events, the picture runs on, and the sound comes back once the server is continued.
    void stoppedWhilePlaying()
    {
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        openProject();
        Player *player = m_player.get();
        BoxCounter boxes;
        QVERIFY2(waitFor([&] { return outputOpen(player); }, kCeilingMs), "the output open");
        player->setState(Player::Playing);
        QVERIFY2(
            waitFor(
                [&] { return clockOf(player) > 2 * kFrame && !m_server.sinkInputs().isEmpty(); },
                kCeilingMs),
            "playing with a stream on the server");

        GuiWatchdog watchdog;
        // A 100 ms tick of the window, as the page's own timers tick.
        QTimer tick;
        tick.start(100);
        watchdog.setPhase(QStringLiteral("server stopped"));
        stopServer();
        QVERIFY2(picturesGoOn(player), qPrintable(QStringLiteral("stopped: ") + m_why));
        watchdog.setPhase(QStringLiteral("server continued"));
        continueServer();
        // Only the page is asked while the watch runs: the test's own questions to the server
        // (a pactl run) would hold the window's thread themselves.
        QVERIFY2(waitFor([&] { return outputOpen(player); }, kCeilingMs),
                 "the output open again on the continued server");
        QVERIFY2(picturesGoOn(player), qPrintable(QStringLiteral("continued: ") + m_why));
        watchdog.setPhase(QString());
        QVERIFY2(!m_server.sinkInputs().isEmpty(), "a stream on the continued server");
        qInfo("the window's thread stood at most %lld ms, while the %s",
              watchdog.longestBlockMs(), qPrintable(watchdog.longestBlockPhase()));
        QVERIFY2(watchdog.longestBlockMs() <= kLongestBlockMs,
                 qPrintable(QStringLiteral("the window's thread stood %1 ms (%2 ms asleep) while "
                                           "the %3")
                                .arg(watchdog.longestBlockMs())
                                .arg(watchdog.longestBlockAsleepMs())
                                .arg(watchdog.longestBlockPhase())));
        expectSound();
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

private:
    void stopServer()
    {
        QVERIFY(m_server.isRunning());
        QCOMPARE(::kill(pid_t(m_server.pid()), SIGSTOP), 0);
        m_stopped = true;
    }
    void continueServer()
    {
        if (m_stopped && m_server.isRunning())
            ::kill(pid_t(m_server.pid()), SIGCONT);
        m_stopped = false;
    }

    // Builds a page on a project with the sound video, as the window does at start-up; how
    // long the page's construction took.
    qint64 startPage(std::unique_ptr<Player> *page)
    {
        if (!m_doc) {
            m_doc.reset(new PlaybackDoc);
            addSoundClip();
        }
        QElapsedTimer started;
        started.start();
        page->reset(new Player);
        const qint64 ms = started.elapsed();
        (*page)->resize(640, 420);
        (*page)->show();
        (*page)->onAppDocumentChanged(m_doc->doc);
        return ms;
    }

    void addSoundClip()
    {
        const QString track = m_doc->addTrack(Enums::VideoTrack);
        // Cut by half a frame, so that position n × 333,333 shows frame n, away from a boundary.
        auto clip = m_doc->addClip(track, Enums::VideoClip, QStringLiteral("v"), 0,
                                   kLength - kFrame / 2, m_sound, kLength, {}, QSize(64, 64),
                                   true);
        clip->setProperty(QStringLiteral("LeftTrimSize"), QVariant::fromValue(Time(kFrame / 2)));
        clip->setProperty(QStringLiteral("RightTrimSize"), QVariant::fromValue(Time(0)));
        m_doc->doc->updateDurations();
    }

    void openProject()
    {
        m_doc.reset(new PlaybackDoc);
        addSoundClip();
        m_player.reset(new Player);
        m_player->resize(640, 420);
        m_player->show();
        QSignalSpy ready(m_player->mediaProcessor(), &mediaprocessor::cacheReady);
        m_player->onAppDocumentChanged(m_doc->doc);
        QVERIFY2(waitFor([&] { return ready.count() > 0; }, kCeilingMs), "the first picture");
        QVERIFY2(waitFor([&] { return shownFrame(m_player.get()) == 0; }, kCeilingMs),
                 "the first picture");
    }

    // The clock moves on by two seconds of play while the picture shows frame after frame, and
    // the picture ends within a frame of the clock; m_why says what did not.
    bool picturesGoOn(Player *player)
    {
        const qint64 from = clockOf(player);
        QSet<int> shown;
        const bool moved = waitFor(
            [&] {
                shown.insert(shownFrame(player));
                return clockOf(player) > from + 2 * S && shown.size() > 10;
            },
            kCeilingMs);
        if (!moved) {
            m_why = QStringLiteral("the clock went from %1 to %2 ticks, %3 pictures shown")
                        .arg(from)
                        .arg(clockOf(player))
                        .arg(shown.size());
            return false;
        }
        const bool inStep = waitFor(
            [&] {
                const qint64 before = clockOf(player);
                const int frame = shownFrame(player);
                const qint64 after = clockOf(player);
                m_why = QStringLiteral("frame %1 shown at %2..%3 ticks")
                            .arg(frame)
                            .arg(before)
                            .arg(after);
                return frame >= 0 && (framesApart(frame, int((before / kFrame) % 30)) <= 1 ||
                                      framesApart(frame, int((after / kFrame) % 30)) <= 1);
            },
            kCeilingMs);
        return inStep;
    }

    // The sink plays the tone: its monitor hears more than silence.
    void expectSound()
    {
        MonitorRecorder heard(QStringLiteral("vve_null"));
        QVERIFY(heard.isOpen());
        const MonitorRecorder::Level level = heard.measure(300);
        QVERIFY2(level.rms > 0.01, qPrintable(QString::number(level.rms)));
    }

    PrivateSoundServer m_server;
    bool m_stopped = false;
    QString m_why;
    QTemporaryDir m_dir;
    QString m_sound;
    std::unique_ptr<PlaybackDoc> m_doc;
    std::unique_ptr<Player> m_player;
};

int main(int argc, char **argv)
{
    return PlayerTest::exec<TestPlayerStoppedServer>(argc, argv, "tst_playerstoppedserver",
                                                     false);
}

#include "tst_playerstoppedserver.moc"
