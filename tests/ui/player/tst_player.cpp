/*
 * Tests of the player page built on QTest. Each test builds a small document and drives the player
 * through its public slots, hand-made input events or a fake sound device. The documents are a 4 s
 * colour project, the four-clip storyboard with an audio track, or a page whose video thread can
 * be held. The tests then check the player's state, clock, slider, labels, logged lines, trim
 * requests and undo stack. Table-driven tests write their actions as short step strings that
 * runSteps turns into calls. initTestCase must run first: it installs the fake sound backend that
 * the frame-by-frame play tests advance through m_fake.
 */
#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "core/videorender.h"
#include "document/properties.h"
#include "messagecapture.h"
#include "playertestsupport.h"
#include "testfixtures.h"
#include "ui/player/audiocoverwidget.h"
#include "ui/player/fullscreencontainer.h"
#include "ui/player/piptoolbar.h"
#include "ui/player/playerpiplogic.h"
#include "ui/player/rendercontainer.h"
#include "ui/player/volumebutton.h"
#include "ui/progressdialog.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"
#include "ui/widgets/pagetoolbar.h"
#include "ui/widgets/resizeroverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>
#include <atomic>
#include <cmath>

using namespace PlayerTest;

namespace {

// Collects the first argument of each stateChanged emission the spy recorded, in order, so a test
// compares the whole sequence at once, such as {Playing, Paused}. An empty spy gives an empty
// list.
QList<Player::State> states(const QSignalSpy &spy)
{
    QList<Player::State> list;
    for (const QList<QVariant> &args : spy)
        list << args.at(0).value<Player::State>();
    return list;
}

// The engine's clock, used as the page's time. Tests set it directly to jump to a moment without
// waiting for play to get there.
vormedia::Clock *pageClock(Player *player)
{
    return player->mediaProcessor()->clock();
}

// Found by object name only. It is null when no child timer carries that name, and tick() relies
// on one being there.
QTimer *clockTimerOf(Player *player)
{
    return player->findChild<QTimer *>(QStringLiteral("PlayerClockTimer"));
}

// One tick of the player's clock timer, without waiting for it.
void tick(Player *player)
{
    // QVERIFY in a helper returns only from the helper, so the calling test goes on after a
    // failure here. The tests that tick all start play first, which is when this timer is expected
    // to run.
    QVERIFY(clockTimerOf(player)->isActive());
    // Emitting timeout through the meta-object runs every connected slot at once, in this thread.
    // The clock value the test has just set is therefore the one the player reads on this tick.
    QMetaObject::invokeMethod(clockTimerOf(player), "timeout");
}

// QStringList::filter matches a case-sensitive substring. A captured line holding the text twice
// counts once, and a longer line that contains the text counts too.
int countOf(const QStringList &lines, const QString &text)
{
    return lines.filter(text).size();
}

// Ticks per millisecond of Time. The file's raw tick counts follow it: the overlay clip's 15000000
// ticks are its 1500 ms on [3000, 4500], so one ms is 10000 ticks.
constexpr qint64 Ms = Time::TicksPerMsec;

// Converts milliseconds to a Time: ms(2500) is Time(2500 * Ms).
Time ms(qint64 msec)
{
    return Time(msec * Ms);
}

// The slider's trim handles in ms, empty when they are off.
QString trimText(const TimeSlider *slider)
{
    // Returns an empty string rather than the handles' last values, so rows that expect no trim
    // handles compare with "".
    if (!slider->isTrimEnabled())
        return QString();
    // Prints both handles in ms separated by a space; handles on a's part give "2000 6000".
    return QStringLiteral("%1 %2")
        .arg(slider->timeTrim().first.toMsec())
        .arg(slider->timeTrim().second.toMsec());
}

// Drops everything between angle brackets, so the current-time label, which is set from
// Time::toHtml, compares as plain text such as "00:01.0". Entities are left as they are.
QString plainText(const QString &html)
{
    QString text = html;
    return text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

// A storyboard of four clips on the main track, each with the trims, speed or transition that
// moves one of the player's ranges (times in ms):
//   "c0" colour  [0, 2000], visible from 500 (a transition)
//   "a"  video   [2000, 6000], media 10 s from 2000 ms in: whole media on [0, 10000]
//   "b"  video   [6000, 8000] at speed 2, media 2000 ms in: whole media on [5000, 10000]
//   "r"  video   [8000, 11000] reversed, 1000 ms cut at the media start and 6000 at its end:
//                whole media on [2000, 12000]
// The player follows it, and its trim requests reach the storyboard's edit commands.
struct Storyboard
{
    // Builds the documented four clips and the audio clip, then brings the durations up to date.
    // Only after that do the navigator, the edit commands and the player get the document.
    explicit Storyboard(const QString &file)
    {
        const QString track = doc.addTrack(Enums::VideoTrack);
        doc.addClip(track, Enums::ColorClip, QStringLiteral("c0"), 0, 2 * S);
        // A 500 ms transition on c0's left side. The table's rows expect the range on c0's
        // property pages to begin where it ends, at 500 ms.
        TransitionInfo in;
        in.duration = ms(500);
        in.overlappedClipUuid = QStringLiteral("before");
        doc.doc->setClipProperty(QStringLiteral("c0"), QStringLiteral("LeftTransition"),
                                 QVariant::fromValue(in));
        // Through the document, which keeps its table of clip ends.
        auto clip = [&](const char *name, qint64 position, qint64 left, qint64 right,
                        double speed) {
            // Each clip is added 1 s long on 10 s of media; the speed and the two trims then give
            // its length. For a: 10000 - 2000 - 4000 = 4000 ms at speed 1, [2000, 6000]. For b:
            // 4000 ms of media at speed 2 is 2000 ms, [6000, 8000]. For r: 10000 - 1000 - 6000 =
            // 3000 ms, [8000, 11000].
            const QString uuid = QLatin1String(name);
            doc.addClip(track, Enums::VideoClip, uuid, position, S, file, 10 * S, {},
                        QSize(320, 240));
            doc.doc->setClipProperty(uuid, QStringLiteral("Speed"), speed);
            doc.doc->setClipProperty(uuid, QStringLiteral("LeftTrimSize"),
                                     QVariant::fromValue(ms(left)));
            doc.doc->setClipProperty(uuid, QStringLiteral("RightTrimSize"),
                                     QVariant::fromValue(ms(right)));
        };
        // The clips sit end to end from 2 s on, each position equal to the previous clip's end.
        clip("a", 2 * S, 2000, 4000, 1.0);
        clip("b", 6 * S, 2000, 4000, 2.0);
        clip("r", 8 * S, 1000, 6000, 1.0);
        // Reversed, r's right trim comes first on the time line. Its whole media starts 6000 ms
        // before the clip, at 2000, and ends 1000 ms after it, at 12000.
        doc.doc->setClipProperty(QStringLiteral("r"), QStringLiteral("Reverse"), true);
        // An audio track with a 3 s tone, so the audio-cover row has an audio clip to select. The
        // project still ends with r, at 11000 ms.
        doc.addClip(doc.addTrack(Enums::AudioTrack), Enums::AudioClip, QStringLiteral("s"), 0,
                    3 * S, TestFixtures::path(QStringLiteral("tone.wav")), 3 * S);
        // Recomputes the document's durations once all trims and speeds are set. The project row's
        // 0..11000 range rests on this.
        doc.doc->updateDurations();
        navigator.setDocument(doc.doc);
        // applyTrim in the request handler below goes through these commands. sliderModesAndTrims
        // counts one undo step per recorded request.
        commands.setNavigator(&navigator);
        commands.setDocument(doc.doc);
        player.reset(new Player);
        player->resize(640, 420);
        player->onAppDocumentChanged(doc.doc);
        // The player is the connection's context, so the connection goes with the player, which
        // the destructor resets before the commands and the document. The lambda captures this for
        // requests and commands.
        QObject::connect(player.get(), &Player::changeClipPropertyRequest, player.get(),
                         [this](const QString &uuid, const QString &key, const QVariant &value) {
                             // Every request is logged as "uuid key first second", with the value
                             // read as a TimePair in ms whatever the key; a trim of a gives "a
                             // LeftRightTrimSize 3000 4000".
                             requests << QStringLiteral("%1 %2 %3 %4")
                                             .arg(uuid, key)
                                             .arg(value.value<TimePair>().first.toMsec())
                                             .arg(value.value<TimePair>().second.toMsec());
                             // Only trim requests change the document; requests with any other key
                             // are recorded and nothing more.
                             if (key == QLatin1String("LeftRightTrimSize"))
                                 commands.applyTrim(uuid, value.value<TimePair>());
                         });
    }
    // Resetting here destroys the player before any other member, whatever the members' order, so
    // it never follows a document that is already gone.
    ~Storyboard() { player.reset(); }

    PlaybackDoc doc;
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;
    std::unique_ptr<Player> player;
    // Requests in the order they came, compared with each row's "requests" column.
    QStringList requests;
};

using ClipProperties::PiPGeometryStruct;

// Fills the stored placement. x and y are the top-left corner: the overlay reads the struct back
// as QRectF(x, y, width, height), as pipRebinding checks.
PiPGeometryStruct pipGeometry(double x, double y, double w, double h, Enums::PiPShapeType shape)
{
    PiPGeometryStruct g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    g.shape = shape;
    return g;
}

// An overlay clip "o" on [3000, 4500] of its own track, placed by `geometry`, made from an item
// of the frame size and rotation given; linked to the storyboard's "a" when asked.
QSharedPointer<DocClip> addPipClip(PlaybackDoc &doc, const PiPGeometryStruct &geometry,
                                   bool linkedToA, QSize frame = QSize(), int rotation = 0)
{
    // A library item for a 10 s video under a fixed uuid. The clip built from it takes its media
    // length and, when given, its frame size and rotation.
    MediaLibraryItem item;
    item.type = Enums::VideoClip;
    item.uuid = QStringLiteral("o-item");
    item.fileInfo = QFileInfo(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
    item.properties.insert(QStringLiteral("Duration"), QVariant::fromValue(Time(10 * S)));
    // An invalid size leaves ImageSize out, and a rotation of 0 leaves Rotation out. The
    // shape-aspect rows use these gaps to test a clip without a frame size and an unturned one.
    if (frame.isValid())
        item.properties.insert(QStringLiteral("ImageSize"), frame);
    if (rotation)
        item.properties.insert(QStringLiteral("Rotation"), rotation);
    const QString track = doc.addTrack(Enums::VideoTrack);
    // Placed at 3 s and 1.5 s long (15000000 ticks). The right trim of 85000000 ticks, 8.5 s,
    // leaves exactly 1.5 s of the 10 s media in use.
    auto clip = QSharedPointer<DocClip>::create(Enums::VideoClip, track, item, Time(3 * S),
                                                Time(15000000), QStringLiteral("o"));
    clip->setProperty(QStringLiteral("RightTrimSize"), QVariant::fromValue(Time(85000000)));
    // The overlay flag and the placement are set on the clip object before the document loads it.
    clip->setProperty(QStringLiteral("PiP"), true);
    clip->setProperty(QStringLiteral("PiPGeometry"), QVariant::fromValue(geometry));
    doc.doc->loadClip(clip, track);
    // Listing "o" among a's linked clips lets the slider bind to o's part while a is the clip in
    // use, as pipClipBindsTheSlider shows.
    if (linkedToA)
        doc.doc->clip(QStringLiteral("a"))
            ->setProperty(QStringLiteral("LinkedClips"), QStringList{QStringLiteral("o")});
    // Recomputes durations with the new track in place.
    doc.doc->updateDurations();
    return clip;
}

// Reads what the document stores, not what the overlay draws. The tests compare the two to see
// that an edit reached the clip.
PiPGeometryStruct storedGeometry(const QSharedPointer<DocClip> &clip)
{
    return clip->property(QStringLiteral("PiPGeometry")).value<PiPGeometryStruct>();
}

// An absolute tolerance. The default 1e-6 suits stored fractions of the frame; on-screen pixel
// values pass 1e-3.
bool closeTo(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

// Two seconds of numbered frames on a page whose video thread the test can hold in a read-back,
// as a frame that takes long to make would.
struct GatedPage
{
    // The clip is 2 s of numbered frames at 30 per second, so frames 0 to 59, drawn 64 x 64.
    GatedPage()
    {
        doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::VideoClip, QStringLiteral("v"), 0,
                    2 * S, TestFixtures::path(QStringLiteral("framecount.mp4")), 2 * S, {},
                    QSize(64, 64));
        player.resize(640, 420);
        // The gate runs on the video thread for every read-back. While hold is set, it adds one to
        // held and sleeps in 1 ms steps until hold clears. It is installed before the document is
        // given, so even the first read-back passes through it.
        player.mediaProcessor()->setReadBackGate([this] {
            if (hold) {
                ++held;
                while (hold)
                    QThread::msleep(1);
            }
            // Always true: the gate only delays a read-back and never refuses one.
            return true;
        });
        player.onAppDocumentChanged(doc.doc);
    }
    // Let go before the page goes, on a failure too: its video thread may wait in the gate.
    ~GatedPage() { hold = false; }

    // Plays once the frames made ahead fill the cache; empty, or what it waited for in vain.
    QString playFromAFullCache()
    {
        // Play starts only once the cache is full, so frames made ahead exist before the test
        // holds the video thread. The string returned names the wait that timed out, for
        // QVERIFY2's message.
        mediaprocessor *mp = player.mediaProcessor();
        if (!waitFor([&] { return mp->cacheState() == CacheState::Full; }, TestWaits::kCeilingMs))
            return QStringLiteral("the frames made ahead");
        player.setState(Player::Playing);
        // Play has begun only when the clock runs; setState alone does not prove that the engine
        // started.
        if (!waitFor([&] { return mp->clock()->isRunning(); }, TestWaits::kCeilingMs))
            return QStringLiteral("the clock started");
        return {};
    }

    // Atomic because the video thread reads hold and writes held while the test thread does the
    // opposite.
    std::atomic<bool> hold{false};
    std::atomic<int> held{0}; // read-backs held so far
    // doc is declared before player, so the player is destroyed first. The destructor's release of
    // hold runs before either member goes.
    PlaybackDoc doc;
    Player player;
};

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other test. The fake backend with its default device replaces the
    // platform's sound layer, and capabilities are checked only after it is in place. m_fake keeps
    // the fake so tests can advance its time.
    void initTestCase()
    {
        m_fake = installFakeSound();
        core::instance()->checkCapabilities();
    }

    // Expected answers of the two static key classifiers. Ctrl+Return and keypad Alt+Enter mean
    // full screen, but Ctrl+Alt+Return does not. Only a bare Space toggles play.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("playPause");

        QTest::newRow("ctrl+return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << false;
        QTest::newRow("alt+enter on the keypad")
            << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << true << false;
        QTest::newRow("ctrl+alt+return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier) << false << false;
        QTest::newRow("plain return")
            << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false;
        QTest::newRow("shift+return")
            << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << true;
        QTest::newRow("ctrl+space")
            << int(Qt::Key_Space) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("shift+space")
            << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // The event is never delivered to a widget; the classifiers read its key and modifiers
        // directly.
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QTEST(Player::isFullscreenKey(&event), "fullscreen");
        QTEST(Player::isPlayPauseKey(&event), "playPause");
        // A null event must answer false for both classifiers instead of being read.
        QVERIFY(!Player::isFullscreenKey(nullptr));
        QVERIFY(!Player::isPlayPauseKey(nullptr));
    }

    // Without a project nothing plays and the position reads 0.
    void withoutProjectNothingPlays()
    {
        // A player with no document still owns an engine, which the test checks before using it.
        Player player;
        QVERIFY(player.mediaProcessor());
        QSignalSpy spy(&player, &Player::stateChanged);
        MessageCapture capture;
        // Seeking without a document is refused with exactly one debug line, and the position
        // stays 0.
        player.setCurrentTime(Time(2 * S));
        QCOMPARE(countOf(capture.debugs, "Ignore setCurrentTime, no doc"), 1);
        // Three ways to start play. None may change the state, emit stateChanged or check the play
        // button.
        player.setState(Player::Playing);
        player.togglePlayPause();
        player.playRange(Time(0), Time(S));
        QCOMPARE(player.state(), Player::Paused);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(player.currentTime(), Time(0));
        QVERIFY(!player.findChild<VorButton *>(QStringLiteral("PlayButton"))->isChecked());
    }

    void objectNamesAndLayout()
    {
        ColorProject p;
        Player *player = p.player.get();
        // QVERIFY2 prints the name that is missing. Other tests and helpers look these widgets up
        // by the same names.
        for (const char *name : {"RenderContainer", "BottomToolbarContainer", "PlayButton",
                                 "CurrentTimeLabel", "PlayerPosSlider", "TotalTimeLabel",
                                 "VolumeButton", "FullscreenButton"})
            QVERIFY2(player->findChild<QWidget *>(QLatin1String(name)), name);
        // The 47 px bar height is also what fullscreenMovesAndRestoresTheWidgets expects at the
        // bottom of the full-screen host.
        QCOMPARE(player->findChild<QWidget *>("BottomToolbarContainer")->height(), 47);
        auto *layout = qobject_cast<QBoxLayout *>(
            player->findChild<QWidget *>("BottomToolbarContainer")->layout());
        // Only spacer items are read, in layout order, with the widgets between them skipped. The
        // expected 9, 11, 6, 14 are the gaps from left to right.
        QVector<int> spacings;
        for (int i = 0; i < layout->count(); ++i)
            if (layout->itemAt(i)->spacerItem())
                spacings << layout->itemAt(i)->spacerItem()->sizeHint().width();
        QCOMPARE(spacings, (QVector<int>{9, 11, 6, 14}));
        // A 33 ms clock timer. The frame duration of 333333 ticks is S / 30, one frame at 30 per
        // second with S at ten million ticks.
        QCOMPARE(clockTimerOf(player)->interval(), 33);
        QCOMPARE(player->frameDuration(), qint64(333333));
        auto *slider = player->findChild<TimeSlider *>("PlayerPosSlider");
        // The slider spans the whole 4 s colour clip.
        QCOMPARE(slider->timeMaximum(), Time(4 * S));
    }

    void playingAtTheEndStartsFromTheStart()
    {
        ColorProject p;
        Player *player = p.player.get();
        // A seek exactly to the end is kept as it is, not clamped below it.
        player->setCurrentTime(Time(4 * S));
        QCOMPARE(player->currentTime(), Time(4 * S));
        QSignalSpy spy(player, &Player::stateChanged);
        MessageCapture capture;
        player->setState(Player::Playing);
        // Starting play at the end logs the restart once and emits a single Playing. The clock is
        // sent back to under a second.
        QCOMPARE(countOf(capture.infos, "Play from start:"), 1);
        QCOMPARE(states(spy), QList<Player::State>{Player::Playing});
        QVERIFY(pageClock(player)->time() < S);
        QVERIFY(player->findChild<VorButton *>(QStringLiteral("PlayButton"))->isChecked());
        player->setState(Player::Paused);
    }

    void reachingTheEndPausesExactlyOnIt()
    {
        ColorProject p;
        Player *player = p.player.get();
        // Created before play starts, so it also records the positions emitted by the pause at the
        // end.
        QSignalSpy positions(player, &Player::sliderPosChanged);
        player->setState(Player::Playing);
        // Created after play starts, so it records only what the tick at the end causes.
        QSignalSpy spy(player, &Player::stateChanged);
        // Puts the clock 12345 ticks, about 1.2 ms, past the 4 s end. One tick must pause, set
        // both the position and the clock to exactly 4 s, stop the timer and report 4 s to the
        // slider last.
        pageClock(player)->setTime(4 * S + 12345);
        tick(player);
        QCOMPARE(states(spy), QList<Player::State>{Player::Paused});
        QCOMPARE(player->currentTime(), Time(4 * S));
        QCOMPARE(pageClock(player)->time(), 4 * S);
        QVERIFY(!clockTimerOf(player)->isActive());
        QCOMPARE(positions.last().at(0).value<Time>(), Time(4 * S));
    }

    // The clock reaches the end while the video thread is still on an early frame (a loaded
    // machine): once paused on the end, the picture is the end's last frame.
    void endShowsTheLastFrameWhenTheVideoIsBehind()
    {
        GatedPage page;
        Player &player = page.player;
        std::atomic<bool> &hold = page.hold;
        std::atomic<int> &held = page.held;
        // Frame 0 on screen means the page has loaded and shows the start before play.
        QVERIFY2(waitFor([&] { return shownFrame(&player) == 0; }, TestWaits::kCeilingMs),
                 "the first frame");
        // Held before play starts, so the video thread's first read-back during play blocks. held
        // turning positive proves it is blocked there.
        hold = true;
        player.setState(Player::Playing);
        QVERIFY2(waitFor([&] { return held.load() > 0; }, TestWaits::kCeilingMs),
                 "the video thread held in a read-back");
        // 2 S + 12345 is just past the 2 s clip, so this tick pauses on the end while the video
        // thread is still held.
        pageClock(&player)->setTime(2 * S + 12345);
        tick(&player);
        QCOMPARE(player.state(), Player::Paused);
        QCOMPARE(player.currentTime(), Time(2 * S));
        // The frames made ahead end long before the end: the end's picture is composed as the
        // still frame of the end, on the video thread, once it is free again.
        const int atPause = shownFrame(&player);
        // The frame shown at the pause is kept only for the failure message. Once released, the
        // video thread must compose the end's still picture.
        hold = false;
        // 59 is the last of the 60 frames of 2 s at 30 frames per second.
        const bool last = waitFor([&] { return shownFrame(&player) == 59; }, TestWaits::kCeilingMs);
        QVERIFY2(last, qPrintable(QStringLiteral("frame %1 when paused, %2 after the release")
                                      .arg(atPause)
                                      .arg(shownFrame(&player))));
        QCOMPARE(player.state(), Player::Paused);
        QCOMPARE(player.currentTime(), Time(2 * S));
    }

    // The video thread stops making frames while play runs on: once the frames made ahead are
    // shown, play waits at the picture on screen instead of the clock running on without it,
    // and it goes on when frames come again.
    void playWaitsAtThePictureWhenFramesStopComing()
    {
        // One frame at 30 per second, 333333 ticks. The fake device is advanced by this much per
        // step.
        constexpr qint64 frame = S / 30;
        GatedPage page;
        Player &player = page.player;
        std::atomic<bool> &hold = page.hold;
        QVERIFY2(waitFor([&] { return shownFrame(&player) == 0; }, TestWaits::kCeilingMs),
                 "the first frame");
        player.setState(Player::Playing);
        QVERIFY2(waitFor([&] { return pageClock(&player)->isRunning(); }, TestWaits::kCeilingMs),
                 "the clock started");
        // Held only after the clock runs, so play has already begun and frames made ahead remain
        // to be shown.
        hold = true;
        // The sound device plays on a frame at a time; each look presents the frame of the
        // moment, as the widget's paint does.
        qint64 heldAt = -1;
        // At most 60 steps, the whole 2 s, stopping once the clock stops. Each shown frame must
        // lie within one frame of clock / frame: with the clock 10 frames in, 9 to 11 pass.
        for (int step = 0; step < 60 && heldAt < 0; ++step) {
            m_fake->advance(frame);
            QCoreApplication::processEvents();
            const qint64 clock = pageClock(&player)->time();
            const int shown = shownFrame(&player);
            QVERIFY2(qAbs(shown - clock / frame) <= 1,
                     qPrintable(QStringLiteral("frame %1 shown at frame %2 of the clock")
                                    .arg(shown)
                                    .arg(double(clock) / frame)));
            QCOMPARE(player.state(), Player::Playing);
            // The clock stops while the player still reports Playing. This is the wait at the
            // picture on screen.
            if (!pageClock(&player)->isRunning())
                heldAt = clock;
        }
        // Stopping at least one frame before the end shows the wait came from frames running out,
        // not from reaching the end.
        QVERIFY2(heldAt >= 0 && heldAt < 2 * S - frame, "the clock held before the end");
        hold = false;
        // Each try advances the device one frame and presents a frame, as a paint would. Play has
        // resumed once the clock is more than three frames past where it held.
        QVERIFY2(waitFor(
                     [&] {
                         m_fake->advance(frame);
                         shownFrame(&player);
                         return pageClock(&player)->time() > heldAt + 3 * frame;
                     },
                     TestWaits::kCeilingMs),
                 "play went on");
        QCOMPARE(player.state(), Player::Playing);
        player.setState(Player::Paused);
    }

    // The window looks late, after the time of every frame made so far has passed: it shows
    // the newest of them, not the older picture still on screen, and play waits there.
    void lateLookShowsTheNewestFrameMade()
    {
        constexpr qint64 frame = S / 30;
        GatedPage page;
        Player &player = page.player;
        std::atomic<bool> &hold = page.hold;
        const QString waited = page.playFromAFullCache();
        QVERIFY2(waited.isEmpty(), qPrintable(waited));
        hold = true;
        // One jump of a second and two frames with no look in between, so every frame made ahead
        // is already due by the single look that follows.
        m_fake->advance(S + 2 * frame);
        const int shown = shownFrame(&player);
        QVERIFY2(shown > 0, "the newest frame made shown");
        // Lets queued work run before the clock is read, so a hold the look caused has taken
        // effect.
        QCoreApplication::processEvents();
        const qint64 clock = pageClock(&player)->time();
        QVERIFY2(!pageClock(&player)->isRunning() && qAbs(shown - clock / frame) <= 1,
                 qPrintable(QStringLiteral("frame %1 shown, the clock at frame %2")
                                .arg(shown)
                                .arg(double(clock) / frame)));
        QCOMPARE(player.state(), Player::Playing);
        player.setState(Player::Paused);
    }

    // A pause (a cache running low, told late) that comes after a seek the video thread has not
    // taken yet keeps the seek's time: the picture on screen belongs to the old position.
    void pauseBeforeASeekIsTakenKeepsTheSeek()
    {
        constexpr qint64 frame = S / 30;
        GatedPage page;
        Player &player = page.player;
        std::atomic<bool> &hold = page.hold;
        std::atomic<int> &held = page.held;
        mediaprocessor *mp = player.mediaProcessor();
        const QString waited = page.playFromAFullCache();
        QVERIFY2(waited.isEmpty(), qPrintable(waited));
        hold = true;
        // Three frames of play, then a look must show a frame past the first.
        m_fake->advance(3 * frame);
        QVERIFY2(shownFrame(&player) > 0, "a frame of play on screen");
        QVERIFY2(waitFor([&] { return held.load() > 0; }, TestWaits::kCeilingMs),
                 "the video thread held in a read-back");
        // Seek and pause go straight to the engine while the video thread is held and has not
        // taken the seek. The clock must read the seek's 1 s, not the time of the old picture on
        // screen.
        mp->setCurrentPosition(S);
        mp->pause();
        QCOMPARE(pageClock(&player)->time(), S);
        // Released before the player is paused, so the page is not left waiting in the gate.
        hold = false;
        player.setState(Player::Paused);
    }

    void playRangeStopsAtItsEndAndForgetsIt()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy spy(player, &Player::stateChanged);
        // Play from 1 s, ending at 2 s.
        player->playRange(Time(S), Time(2 * S));
        QCOMPARE(states(spy), QList<Player::State>{Player::Playing});
        // One tick before the range end play goes on; a tick 5 ticks past it pauses, giving
        // Playing then Paused.
        pageClock(player)->setTime(2 * S - 1);
        tick(player);
        QCOMPARE(player->state(), Player::Playing);
        pageClock(player)->setTime(2 * S + 5);
        tick(player);
        QCOMPARE(states(spy), (QList<Player::State>{Player::Playing, Player::Paused}));
        // The range end is forgotten: playing on runs to the end of the project.
        player->setState(Player::Playing);
        pageClock(player)->setTime(3 * S);
        tick(player);
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

    void playRangeWithEqualTimesOnlySeeks()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy spy(player, &Player::stateChanged);
        // Equal start and end only seek: there is no state change and the position becomes 1 s.
        player->playRange(Time(S), Time(S));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(player->currentTime(), Time(S));
    }

    void seekCancelsRefreshAndRangeEnd()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->playRange(Time(S), Time(2 * S));
        // A seek inside the range while playing drops the range end. The clock at 3 s, past the
        // old 2 s end, still plays.
        player->setCurrentTime(Time(S + S / 2));
        QCOMPARE(player->state(), Player::Playing);
        pageClock(player)->setTime(3 * S);
        tick(player);
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);

        MessageCapture capture;
        // Sets c's position to the 0 it already has, then reports a timing key changed, which
        // schedules a frame refresh as the burst test shows.
        p.doc.doc->setClipProperty(QStringLiteral("c"), QStringLiteral("ClipPos"),
                                   QVariant::fromValue(Time(0)));
        player->onDocClipPropertyChanged("c", QStringLiteral("Speed"), 1.0);
        // The seek just after must cancel the scheduled refresh, so no refresh line follows once
        // events are processed.
        player->setCurrentTime(Time(S));
        QCoreApplication::processEvents();
        QCOMPARE(countOf(capture.debugs, "Refresh frame after clip changes"), 0);
    }

    void burstOfPropertyChangesRefreshesOnce_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("refreshes");
        // Five timing keys in a row bring one refresh between them; a key with no effect on timing
        // brings none.
        QTest::newRow("five timing changes")
            << QStringList{"Speed", "LeftTrimSize", "RightTrimSize", "ClipDuration", "ClipPos"} << 1;
        QTest::newRow("an unrelated key") << QStringList{"Title"} << 0;
    }

    void burstOfPropertyChangesRefreshesOnce()
    {
        QFETCH(QStringList, keys);
        ColorProject p;
        Player *player = p.player.get();
        // Runs work left from loading before the capture starts, so only refreshes caused by the
        // loop are counted.
        QCoreApplication::processEvents();
        MessageCapture capture;
        for (const QString &key : keys)
            player->onDocClipPropertyChanged(QStringLiteral("c"), key, QVariant());
        // Two rounds of events let deferred work run before the lines are counted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTEST(countOf(capture.debugs, "Refresh frame after clip changes"), "refreshes");
    }

    void scrubbingIgnoresPlayPauseAndRestoresTheState()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy spy(player, &Player::stateChanged);
        // Scrubbing starts from the press at 1 s. A move of 1200000 ticks (120 ms) only seeks;
        // 1210000 ticks (121 ms) enters Scrubbing, so the threshold lies between the two.
        player->onSliderPressed(Time(S));
        player->onSliderMoved(Time(S + 1200000)); // 120 ms: only seeks
        QCOMPARE(spy.count(), 0);
        QCOMPARE(player->currentTime(), Time(S + 1200000));
        player->onSliderMoved(Time(S + 1210000));
        QCOMPARE(states(spy), QList<Player::State>{Player::Scrubbing});
        // Play and pause are ignored while scrubbing; the release ends it in Paused and clears the
        // pressed flag.
        player->togglePlayPause();
        QCOMPARE(player->state(), Player::Scrubbing);
        player->onSliderReleased(Time(2 * S));
        QCOMPARE(states(spy), (QList<Player::State>{Player::Scrubbing, Player::Paused}));
        QVERIFY(!player->isSliderPressed());
    }

    void cacheLowPausesTheEngineNotThePlayer()
    {
        ColorProject p;
        Player *player = p.player.get();
        mediaprocessor *mp = player->mediaProcessor();
        // The engine's cache signal is emitted by hand. Processing events lets a queued delivery
        // land before each check.
        emit mp->cacheStateChanged(CacheState::Low);
        QCoreApplication::processEvents();
        QVERIFY(!mp->isPlaying());
        player->setState(Player::Playing);
        // Low stops the engine even during play, but the player stays Playing with its timer on.
        // Normal does not restart the engine; only Full does.
        QVERIFY(mp->isPlaying());
        emit mp->cacheStateChanged(CacheState::Low);
        QCoreApplication::processEvents();
        QVERIFY(!mp->isPlaying());
        QCOMPARE(player->state(), Player::Playing);
        QVERIFY(clockTimerOf(player)->isActive());
        emit mp->cacheStateChanged(CacheState::Normal);
        QCoreApplication::processEvents();
        QVERIFY(!mp->isPlaying());
        emit mp->cacheStateChanged(CacheState::Full);
        QCoreApplication::processEvents();
        QVERIFY(mp->isPlaying());
        player->setState(Player::Paused);
    }

    void longOperationShowsProgressAndPlaysOn()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->setState(Player::Playing);
        mediaprocessor *mp = player->mediaProcessor();
        // The operation's name is "index", yet the dialog title expected is "Applying reverse...".
        // The player pauses meanwhile and resumes play once the operation finishes. QTRY waits
        // since these may come later.
        emit mp->beginLongtermOperation(QStringLiteral("index"), 0);
        QTRY_COMPARE(player->state(), Player::Paused);
        QTRY_COMPARE(progressDialog()->windowTitle(), QStringLiteral("Applying reverse..."));
        // Progress reports pass their percentage to the dialog, here 40.
        emit mp->longtermOperationProgress(QString(), 40);
        QTRY_COMPARE(progressDialog()->value(), 40);
        emit mp->finishLongtermOperation(QString());
        QTRY_COMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

    // One sequence of page changes, selections and slider moves per row on a real document, and
    // what the slider, the position, the labels and the trim requests are afterwards (ms).
    void sliderModesAndTrims_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("clipToUse");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("trims"); // empty: no trim handles
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("labels"); // current|total, empty: not checked
        using L = QStringList;
        const L none;

        // Whole project, 0..11000 ms, ending with r. Labels show 00:00.0 current and 00:11 total.
        QTest::newRow("the project") << L{} << "" << "0 11000" << "" << 0ll << none
                                     << "00:00.0|00:11";
        // A property page narrows the range to a's [2000, 6000] and keeps 3000 inside it; the
        // labels count from 2000, giving 00:01.0 of 00:04.
        QTest::newRow("property page keeps a position inside")
            << L{"seek 3000", "select a", "page General"} << "a" << "2000 6000" << "" << 3000ll
            << none << "00:01.0|00:04";
        // 1000 lies before a's start, so the page moves the position to 2000.
        QTest::newRow("property page moves a position before the clip to its start")
            << L{"seek 1000", "select a", "page General"} << "a" << "2000 6000" << "" << 2000ll
            << none << "";
        // 6000 is a's end, which counts as outside its part, so the position goes to a's start at
        // 2000.
        QTest::newRow("the clip's end is outside it")
            << L{"seek 6000", "select a", "page Audio"} << "a" << "2000 6000" << "" << 2000ll
            << none << "";
        // c0's 500 ms transition starts its range at 500, so a seek to 200 lands there. The total
        // is 1500 ms.
        QTest::newRow("the range starts where the transition ends")
            << L{"seek 200", "select c0", "page General"} << "c0" << "500 2000" << "" << 500ll
            << none << "00:00.0|00:01";
        // Seeking to 2000, c0's end, keeps the position inside the clip 1 ms earlier; leaving the
        // pages keeps it, 1999.
        QTest::newRow("leaving the pages keeps within the clip, 1 ms before its end")
            << L{"select c0", "page General", "seek 2000", "page MyVideos"} << "" << "0 11000"
            << "" << 1999ll << none << "";
        // Opening c0's page moved the position to its range start, 500, and leaving the pages
        // keeps it there.
        QTest::newRow("leaving the pages from the clip's start")
            << L{"select c0", "page Filters", "page MediaLibrary"} << "" << "0 11000" << ""
            << 500ll << none << "";
        // Taking r on a property page puts the position at r's start, 8000.
        QTest::newRow("another clip on a property page starts at its start")
            << L{"select a", "page General", "seek 5000", "select r"} << "r" << "8000 11000"
            << "" << 8000ll << none << "";
        // The crop and sticker pages also narrow the range to the selected clip alone.
        QTest::newRow("crop page shows the clip alone")
            << L{"seek 4000", "select a", "page Crop"} << "a" << "2000 6000" << "" << 4000ll
            << none << "";
        QTest::newRow("sticker page shows the clip alone")
            << L{"select b", "page Stickers"} << "b" << "6000 8000" << "" << 6000ll << none
            << "";
        // Without a property page, selecting b leaves the project range and the position as they
        // are.
        QTest::newRow("a selection alone changes nothing")
            << L{"seek 4500", "select b"} << "" << "0 11000" << "" << 4500ll << none << "";
        // Cutting 1000 ms more from r's right ends the project at 10000, and 10500 is clamped to
        // it.
        QTest::newRow("a shorter project clamps the position")
            << L{"seek 10500", "shorten r 1000"} << "" << "0 10000" << "" << 10000ll << none
            << "";
        // A new document resets the position to its start and the range to its 4 s, even on a clip
        // page.
        QTest::newRow("another project starts at its start")
            << L{"select a", "page General", "seek 3000", "project"} << "" << "0 4000" << ""
            << 0ll << none << "00:00.0|00:04";

        // The trim page: the clip's whole media at its speed, the handles on the part used.
        QTest::newRow("trim page covers the whole media")
            << L{"seek 3000", "select a", "page Trim"} << "a" << "0 10000" << "2000 6000"
            << 3000ll << none << "00:03.0|00:10";
        // b's 10 s of media at speed 2 spans 5000 ms. Its 2000 ms left trim puts that span 1000 ms
        // before its 6000 start, so the range is 5000..10000. The labels read 6000 - 5000 =
        // 00:01.0 of 00:05.
        QTest::newRow("trim page at speed 2")
            << L{"select b", "page Trim"} << "b" << "5000 10000" << "6000 8000" << 6000ll << none
            << "00:01.0|00:05";
        // r's range is its whole reversed media, [2000, 12000], with the handles on its part
        // [8000, 11000].
        QTest::newRow("trim page of a reversed clip starts at its right trim")
            << L{"select r", "page Trim"} << "r" << "2000 12000" << "8000 11000" << 8000ll
            << none << "";
        // With a on [0, 10000], lowering to 3000 gives left 3000 and right 10000 - 6000 = 4000.
        // The trim is written on leaving the page, which makes a [2000, 5000].
        QTest::newRow("trim written on leaving for another property page")
            << L{"select a", "page Trim", "seek 4000", "lower 3000", "page General"} << "a"
            << "2000 5000" << "" << 3000ll << L{"a LeftRightTrimSize 3000 4000"} << "";
        // Raising to 5000 gives right 10000 - 5000 = 5000. a becomes 3000 ms long and b moves to
        // 5000, so b's trim range is 4000..9000 with handles 5000 and 7000.
        QTest::newRow("trim written before another clip is taken")
            << L{"select a", "page Trim", "upper 5000", "select b"} << "b" << "4000 9000"
            << "5000 7000" << 5000ll << L{"a LeftRightTrimSize 2000 5000"} << "";
        // On b's range 5000..10000, handles at 6500 and 7500 double into media time: left (6500 -
        // 5000) x 2 = 3000, right (10000 - 7500) x 2 = 5000.
        QTest::newRow("trim at speed 2 is written in media time")
            << L{"select b", "page Trim", "lower 6500", "upper 7500", "page MyVideos"} << ""
            << "0 10000" << "" << 6000ll << L{"b LeftRightTrimSize 3000 5000"} << "";
        // Reversed, the lower handle sets the right trim: 9000 - 2000 = 7000. The untouched upper
        // side gives left 12000 - 11000 = 1000. r becomes 2000 ms long, [8000, 10000].
        QTest::newRow("trim of a reversed clip is written swapped")
            << L{"select r", "page Trim", "lower 9000", "page General"} << "r" << "8000 10000"
            << "" << 8000ll << L{"r LeftRightTrimSize 1000 7000"} << "";
        // Handles 5 ms from the ends mean 10 ms of media at speed 2, and they are written as 0 and
        // 0. b then uses its whole media: 5000 ms from 6000 to 11000.
        QTest::newRow("handles near the ends write no trim there")
            << L{"select b", "page Trim", "lower 5005", "upper 9995", "page General"} << "b"
            << "6000 11000" << "" << 7000ll << L{"b LeftRightTrimSize 0 0"} << "";
        // Moving a handle and back before leaving leaves the trim as it was, so no request is
        // written.
        QTest::newRow("an unchanged trim writes nothing")
            << L{"select a", "page Trim", "lower 3000", "lower 2000", "page General"} << "a"
            << "2000 6000" << "" << 2000ll << none << "";
        // A 120 ms move from the press is still a seek on the trim page.
        QTest::newRow("a short move only seeks")
            << L{"select a", "page Trim", "press 3000", "move 3120"} << "a" << "0 10000"
            << "2000 6000" << 3120ll << none << "";
        // After a longer drag the position is where the release lands, 3700 ms.
        QTest::newRow("a scrub ends at the release")
            << L{"select a", "page Trim", "press 3000", "move 3500", "release 3700"} << "a"
            << "0 10000" << "2000 6000" << 3700ll << none << "";
    }

    void sliderModesAndTrims()
    {
        QFETCH(QStringList, steps);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        Player *player = board.player.get();
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        MessageCapture capture;
        runSteps(board, steps);
        // QFAIL inside runSteps returns only from runSteps, so the test stops here on a failed
        // step.
        if (QTest::currentTestFailed())
            return;
        // The document changes a request causes never re-enter the slider's update.
        QCOMPARE(capture.infos.filter("Inside apply trim, ignore slider update.").isEmpty(),
                 board.requests.isEmpty());
        // "" stands for no clip in use.
        QFETCH(QString, clipToUse);
        QCOMPARE(player->clipToUse() ? player->clipToUse()->uuid() : QString(), clipToUse);
        QFETCH(QString, range);
        QCOMPARE(QStringLiteral("%1 %2")
                     .arg(slider->timeMinimum().toMsec())
                     .arg(slider->timeMaximum().toMsec()),
                 range);
        QTEST(trimText(slider), "trims");
        QFETCH(qint64, position);
        QCOMPARE(player->currentTime().toMsec(), position);
        // The slider's handle and the player agree on the position after every row.
        QCOMPARE(slider->timeSliderPosition(), player->currentTime());
        QTEST(board.requests, "requests");
        // The labels count from the range's start.
        auto *current = player->findChild<VorLabel *>(QStringLiteral("CurrentTimeLabel"));
        // The current label shows the position less the range start, as HTML. The total shows the
        // range's length: with a's range [2000, 6000] and the position at 3000, 00:01.0 and 00:04.
        auto *total = player->findChild<VorLabel *>(QStringLiteral("TotalTimeLabel"));
        QCOMPARE(current->text(), (player->currentTime() - slider->timeMinimum()).toHtml());
        QCOMPARE(total->text(), (slider->timeMaximum() - slider->timeMinimum()).toString());
        QFETCH(QString, labels);
        if (!labels.isEmpty())
            QCOMPARE(plainText(current->text()) + "|" + total->text(), labels);
        // Every request was performed as one undo step.
        QCOMPARE(board.doc.doc->undoStack()->count(), board.requests.size());
        // No row leaves the player playing or scrubbing.
        QCOMPARE(player->state(), Player::Paused);
    }

    // What the page shows in each mode: the title, Done or full screen, the slider's steps, the
    // position handle, the picture or the audio cover, and the mode change's log line.
    void pageLookPerMode_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("singleStep");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<bool>("handle");
        QTest::addColumn<bool>("audioCover");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("modeLine");
        using L = QStringList;
        // On a's trim page the position sits on the lower handle at 2000, and the position handle
        // is hidden there. Done replaces full screen, and the steps are 100 and 1000.
        QTest::newRow("trim page on the trim start")
            << L{"select a", "page Trim"} << "Trim" << true << 100 << 1000 << false << false
            << true << "Change player mode. New: Trim, Prev: Normal";
        // At 3000, inside the handles, the position handle shows.
        QTest::newRow("trim page inside the trims")
            << L{"seek 3000", "select a", "page Trim"} << "Trim" << true << 100 << 1000 << true
            << false << true << "Change player mode. New: Trim, Prev: Normal";
        // The trim page without a selected clip shows the title but no Done, and keeps the page
        // step of 5000.
        QTest::newRow("trim page without a clip")
            << L{"page Trim"} << "Trim" << false << 100 << 5000 << true << false << true
            << "Change player mode. New: Trim, Prev: Normal";
        QTest::newRow("general page")
            << L{"select a", "page General"} << "" << false << 100 << 5000 << true << false
            << true << "Change player mode. New: PictureProps, Prev: Normal";
        // The crop page logs its mode as unknown.
        QTest::newRow("crop page has no name of its own")
            << L{"select a", "page Crop"} << "" << false << 100 << 5000 << true << false << true
            << "Change player mode. New: unknown, Prev: Normal";
        QTest::newRow("picture-in-picture page")
            << L{"select a", "page Pip"} << "" << false << 100 << 5000 << true << false << true
            << "Change player mode. New: PiP, Prev: Normal";
        QTest::newRow("back from the trim page")
            << L{"select a", "page Trim", "page MyVideos"} << "" << false << 100 << 5000 << true
            << false << true << "Change player mode. New: Normal, Prev: Trim";
        // An audio clip on its page shows the cover instead of a picture.
        QTest::newRow("an audio clip shows its cover")
            << L{"select s", "page Audio"} << "" << false << 100 << 5000 << true << true << true
            << "Change player mode. New: PictureProps, Prev: Normal";
        // An empty project disables the content and logs no mode change.
        QTest::newRow("an empty project disables the page")
            << L{"emptyproject"} << "" << false << 100 << 5000 << true << false << false << "";
    }

    void pageLookPerMode()
    {
        QFETCH(QStringList, steps);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        Player *player = board.player.get();
        // isVisible is true only for a shown window's visible children, so the Done and handle
        // checks need the page shown.
        player->show();
        MessageCapture capture;
        runSteps(board, steps);
        if (QTest::currentTestFailed())
            return;
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        QTEST(player->toolbar()->titleLabel()->text(), "title");
        QFETCH(bool, done);
        QCOMPARE(player->findChild<QWidget *>(QStringLiteral("DoneButton"))->isVisible(), done);
        QCOMPARE(player->findChild<QWidget *>(QStringLiteral("FullscreenButton"))->isVisible(),
                 !done);
        QTEST(slider->singleStep(), "singleStep");
        QTEST(slider->pageStep(), "pageStep");
        QTEST(slider->posHandle()->isVisible(), "handle");
        QTEST(player->findChild<RenderContainer *>()->isAudioCoverShown(), "audioCover");
        QTEST(player->contentWidget()->isEnabled(), "enabled");
        QFETCH(QString, modeLine);
        const QStringList modeLines =
            capture.debugs.filter(QStringLiteral("Entering 'Change player mode."));
        // Only the last mode line counts. A row without one expects no such line at all.
        QCOMPARE(modeLines.isEmpty() ? QString() : modeLines.last(),
                 modeLine.isEmpty() ? QString() : "Entering '" + modeLine + "'");
        // A style refresh keeps the mode's steps.
        player->applyStyle();
        // The page step is checked again after applyStyle, which must keep the mode's value.
        QTEST(slider->pageStep(), "pageStep");
    }

    // The reversed clip's copy is built from the media under the handles, kept in the clip's
    // cache; other clips and other pages leave the cache alone.
    void reversedClipCachesItsTrimPoints_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("page");
        QTest::addColumn<qint64>("left");  // -1: nothing cached
        // -1 in either column means the clip's cache holds no value under that key.
        QTest::addColumn<qint64>("right");
        // r's whole media lies on [2000, 12000]: a handle at t stands on media 2000 + 10000 - t.
        QTest::newRow("reversed on the trim page") << "r" << "Trim" << 3000ll << 1500ll;
        QTest::newRow("reversed elsewhere") << "r" << "General" << -1ll << -1ll;
        QTest::newRow("forward clip") << "a" << "Trim" << -1ll << -1ll;
    }

    void reversedClipCachesItsTrimPoints()
    {
        QFETCH(QString, clip);
        QFETCH(QString, page);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        runSteps(board, {"select " + clip, "page " + page});
        auto *slider = board.player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        // Moves both handles as a user would. By the rule above, 9000 and 10500 stand on media
        // 12000 - 9000 = 3000 and 12000 - 10500 = 1500. Nothing is requested from the document.
        slider->setTimeTrim(ms(9000), ms(10500));
        const auto docClip = board.doc.doc->clip(clip);
        auto cached = [&](const char *key) {
            const QVariant value = docClip->cachedValue(QLatin1String(key));
            return value.isValid() ? value.value<Time>().toMsec() : -1;
        };
        QTEST(cached("tempLeftTrimPoint"), "left");
        QTEST(cached("tempRightTrimPoint"), "right");
        QVERIFY(board.requests.isEmpty());
    }

    // A clip whose speed is not a number above 0 is taken at speed 1: its ranges and its
    // trim come out as at that speed, never from a division by it.
    void invalidSpeedCountsAsOne_data()
    {
        QTest::addColumn<QVariant>("speed");
        QTest::newRow("zero") << QVariant(0.0);
        QTest::newRow("negative") << QVariant(-2.0);
        QTest::newRow("not a number") << QVariant(QStringLiteral("fast"));
    }

    void invalidSpeedCountsAsOne()
    {
        QFETCH(QVariant, speed);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        auto a = board.doc.doc->clip(QStringLiteral("a"));
        // Set on the clip object itself, not through the document's setClipProperty.
        a->setProperty(QStringLiteral("Speed"), speed);
        MessageCapture capture;
        // At speed 1, lowering to 2500 gives left 2500 and right 4000 unchanged. a becomes 10000 -
        // 6500 = 3500 ms, [2000, 5500], and a warning names the invalid speed.
        runSteps(board, {"select a", "page Trim", "lower 2500", "page General"});
        auto *slider = board.player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        QCOMPARE(board.requests, QStringList{"a LeftRightTrimSize 2500 4000"});
        QCOMPARE(slider->timeMinimum(), ms(2000));
        QCOMPARE(slider->timeMaximum(), ms(5500));
        QVERIFY(!capture.warnings.filter(QStringLiteral("Invalid clip speed")).isEmpty());
    }

    // The picture-in-picture page hands its clip over; the slider binds to that clip's part
    // while the clip in use is the main clip it is linked to.
    void pipClipBindsTheSlider_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("trims");
        QTest::addColumn<qint64>("maxTrim");
        QTest::addColumn<qint64>("position");
        // "o" lies on [3000, 4500] with 1 s cut from its 10 s media.
        QTest::newRow("linked") << true << "3000 4400" << 8900ll << 3000ll;
        // Linked, the handles stand on o's part from 3000 up to 100 ms before its 4500 end, and
        // the position moves to 3000. Not linked, the slider stays on a with the position at its
        // start, 2000.
        QTest::newRow("not linked") << false << "" << 0ll << 2000ll;
    }

    void pipClipBindsTheSlider()
    {
        QFETCH(bool, linked);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const QString overlay = board.doc.addTrack(Enums::VideoTrack);
        // o is 1.5 s long at 3 s. Its trims of 1000 and 7500 ms leave 1500 ms of its 10 s media in
        // use.
        auto o = board.doc.addClip(overlay, Enums::VideoClip, QStringLiteral("o"), 3 * S,
                                   15000000, TestFixtures::path("clip_h264_aac.mp4"), 10 * S);
        o->setProperty(QStringLiteral("LeftTrimSize"), QVariant::fromValue(ms(1000)));
        o->setProperty(QStringLiteral("RightTrimSize"), QVariant::fromValue(ms(7500)));
        if (linked)
            board.doc.doc->clip(QStringLiteral("a"))
                ->setProperty(QStringLiteral("LinkedClips"), QStringList{"o"});
        runSteps(board, {"select a", "page Pip"});
        Player *player = board.player.get();
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        MessageCapture capture;
        // The slider is rebound only while a, the clip in use, lists o among its linked clips; one
        // log line counts the rebinding.
        player->setPipClip(o, true);
        QTEST(trimText(slider), "trims");
        QTEST(slider->timeMaxTrimDuration().toMsec(), "maxTrim");
        QCOMPARE(slider->isValueFreeOfTrim(), !linked);
        QTEST(player->currentTime().toMsec(), "position");
        QCOMPARE(countOf(capture.infos, "Entering 'Change slider params (Selected PiP clip changed)'"), linked ? 1 : 0);
        // The same clip again changes nothing; the page hiding gives the slider back.
        player->setPipClip(o, true);
        // Binding the same clip again logs nothing more.
        QCOMPARE(countOf(capture.infos, "Entering 'Change slider params (Selected PiP clip changed)'"), linked ? 1 : 0);
        // Unbinding turns the handles off and gives back a's range, starting at 2000.
        player->setPipClip(nullptr, false);
        QVERIFY(!slider->isTrimEnabled());
        QCOMPARE(slider->timeMinimum(), ms(2000));
    }

    // The rectangle and the shape bar show only while the position lies on the edited clip's
    // part [position, end - 100 ms]; the sticker page gets no bar.
    void pipOverlayShownOverItsClip_data()
    {
        QTest::addColumn<qint64>("seek");
        QTest::addColumn<bool>("withToolbar");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<bool>("toolbar");
        // o's part ends at 4500; the overlay shows from 3000 through 4400 and not 1 ms outside
        // either way.
        QTest::newRow("before the clip") << 2999ll << true << false << false;
        QTest::newRow("at its start") << 3000ll << true << true << true;
        QTest::newRow("at its last point") << 4400ll << true << true << true;
        QTest::newRow("past its last point") << 4401ll << true << false << false;
        // Without the bar, as on the sticker page, only the rectangle shows.
        QTest::newRow("sticker without bar") << 3500ll << false << true << false;
    }

    void pipOverlayShownOverItsClip()
    {
        QFETCH(qint64, seek);
        QFETCH(bool, withToolbar);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        // Not linked to "a": the slider stays free to leave the overlay's part.
        const auto o = addPipClip(
            board.doc, pipGeometry(0.5, 0.5, 0.4, 0.3, Enums::PiPShapeType::Rect), false);
        Player *player = board.player.get();
        // editPip shows the player and opens a's overlay page before binding o.
        PlayerPipLogic *logic = editPip(board, o, withToolbar);
        QVERIFY(logic);
        runSteps(board, {QStringLiteral("seek %1").arg(seek)});
        QTEST(logic->overlay()->isVisible(), "overlay");
        QTEST(logic->toolbar()->isVisible(), "toolbar");
        // The point 8 px below the bar's bottom edge on its left is the rectangle's top-left
        // corner on screen.
        if (logic->toolbar()->isVisible()) {
            // 8 px above the rectangle, left-aligned with it.
            const QPoint corner = logic->overlay()->mapToGlobal(
                logic->overlay()->screenSelection().topLeft().toPoint());
            QCOMPARE(logic->toolbar()->mapToGlobal(QPoint(0, logic->toolbar()->height() + 8)),
                     corner);
        }
        // Unbinding hides both the rectangle and the bar.
        player->setPipClip(nullptr, false);
        QVERIFY(!logic->overlay()->isVisible());
        QVERIFY(!logic->toolbar()->isVisible());
    }

    // The circle turns a 0.4 x 0.3 rectangle into a square of its shorter side on the screen,
    // from the same top-left corner, in one undo step, and shows it at once.
    void pipCircleMakesASquare()
    {
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const auto o =
            addPipClip(board.doc, pipGeometry(0.5, 0.5, 0.4, 0.3, Enums::PiPShapeType::Rect), true);
        PlayerPipLogic *logic = editPip(board, o, true);
        QVERIFY(logic && logic->overlay()->isVisible());
        const QRectF before = logic->overlay()->screenSelection();
        // 0.4 x 0.3 must appear wider than tall on screen before the circle is chosen.
        QVERIFY(before.width() > before.height());
        const int steps = board.doc.doc->undoStack()->count();
        auto *circle = logic->toolbar()->findChild<VorButton *>(QStringLiteral("PipShapeCircle"));
        QVERIFY(circle);
        QTest::mouseClick(circle, Qt::LeftButton);
        QTRY_COMPARE(storedGeometry(o).shape, Enums::PiPShapeType::Circle);
        // The stored size becomes 0.3 x 0.3, and on screen the new side equals the old height with
        // the top-left kept.
        const PiPGeometryStruct g = storedGeometry(o);
        QVERIFY2(closeTo(g.width, 0.3) && closeTo(g.height, 0.3),
                 qPrintable(QStringLiteral("%1 x %2").arg(g.width).arg(g.height)));
        const QRectF after = logic->overlay()->screenSelection();
        QVERIFY(closeTo(after.left(), before.left(), 1e-3));
        QVERIFY(closeTo(after.top(), before.top(), 1e-3));
        QVERIFY(closeTo(after.width(), before.height(), 1e-3));
        QVERIFY(closeTo(after.height(), before.height(), 1e-3));
        // The shape change is one undo step; choosing the same shape again adds none.
        QCOMPARE(board.doc.doc->undoStack()->count(), steps + 1);
        QVERIFY(logic->toolbar()->group()->buttonByData(2)->isChecked());
        // The same shape again writes nothing.
        QTest::mouseClick(circle, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(board.doc.doc->undoStack()->count(), steps + 1);
    }

    // A drag of a corner is one undo step however many moves it makes; the next drag another.
    void pipCornerDragIsOneUndoStep()
    {
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const auto o = addPipClip(
            board.doc, pipGeometry(0.5, 0.5, 0.3, 0.3, Enums::PiPShapeType::SourceAspect), true);
        Player *player = board.player.get();
        PlayerPipLogic *logic = editPip(board, o, true);
        QVERIFY(logic && logic->overlay()->isVisible());
        ResizerOverlay *overlay = logic->overlay();
        QWindow *window = player->window()->windowHandle();
        QVERIFY(window);
        QUndoStack *stack = board.doc.doc->undoStack();
        for (int drag = 1; drag <= 2; ++drag) {
            const int steps = stack->count();
            const double widthBefore = storedGeometry(o).width;
            // Two pixels outside the bottom-right corner, where the overlay's hit test must report
            // the BottomRight operation.
            const QPoint corner =
                overlay->screenSelection().toAlignedRect().bottomRight() + QPoint(2, 2);
            const QPoint start = overlay->mapTo(player->window(), corner);
            // The move comes before the press, so the overlay has picked its operation by the time
            // the button goes down.
            QTest::mouseMove(window, start);
            QCOMPARE(overlay->currentOperation(), ResizerOverlay::BottomRight);
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
            // A drag on the overlay puts the player in Scrubbing until the release, and it is
            // Paused afterwards.
            QCOMPARE(player->state(), Player::Scrubbing);
            // Four 6 px moves and a release at 24 px, all down and right, so the width only grows.
            // However many moves, the drag is one undo step.
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(window, start + QPoint(6 * step, 6 * step));
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(24, 24));
            QCOMPARE(stack->count(), steps + 1);
            QVERIFY(storedGeometry(o).width > widthBefore);
            QCOMPARE(player->state(), Player::Paused);
        }
        // Undo takes back one whole drag.
        const double afterTwo = storedGeometry(o).width;
        // Undo takes back the second drag only, and the overlay's selection follows the stored
        // width.
        stack->undo();
        QVERIFY(storedGeometry(o).width < afterTwo);
        QVERIFY(closeTo(overlay->relativeSelection().width(), storedGeometry(o).width));
    }

    // Binding the same clip with the same flag does nothing; another flag binds it again.
    void pipRebinding_data()
    {
        QTest::addColumn<bool>("sameFlag");
        QTest::newRow("same flag") << true;
        QTest::newRow("another flag") << false;
    }

    void pipRebinding()
    {
        QFETCH(bool, sameFlag);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const auto o =
            addPipClip(board.doc, pipGeometry(0.5, 0.5, 0.3, 0.3, Enums::PiPShapeType::Rect), true);
        PlayerPipLogic *logic = editPip(board, o, true);
        QVERIFY(logic);
        // Hidden by hand. Rebinding with the same clip and flag leaves it hidden. Another flag
        // binds again, showing the rectangle without a bar, since the flag is false.
        logic->overlay()->hide();
        logic->setPipClip(board.doc.doc, o, sameFlag);
        QCOMPARE(logic->overlay()->isVisible(), !sameFlag);
        QCOMPARE(logic->toolbar()->isVisible(), sameFlag);
        // Still bound: a change of the stored placement shows at once.
        board.doc.doc->setClipProperty(
            QStringLiteral("o"), QStringLiteral("PiPGeometry"),
            QVariant::fromValue(pipGeometry(0.3, 0.4, 0.2, 0.2, Enums::PiPShapeType::Circle)));
        // After a change written to the document, the overlay reads the rectangle back as (x, y,
        // width, height) and the bar checks the new shape.
        QCOMPARE(logic->overlay()->relativeSelection(), QRectF(0.3, 0.4, 0.2, 0.2));
        QCOMPARE(logic->toolbar()->checkedShape(), Enums::PiPShapeType::Circle);
    }

    // SourceAspect follows the clip's frame, turned by its rotation; other shapes are square.
    void pipShapeAspect_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("aspect");
        const int source = int(Enums::PiPShapeType::SourceAspect);
        // A 320 x 240 frame gives 4/3. Turned 90 or 270 degrees it gives 240/320 = 0.75, while a
        // half turn keeps 4/3.
        QTest::newRow("plain") << QSize(320, 240) << 0 << source << 4.0 / 3.0;
        QTest::newRow("turned 90") << QSize(320, 240) << 90 << source << 0.75;
        QTest::newRow("turned 270") << QSize(320, 240) << 270 << source << 0.75;
        QTest::newRow("half turn") << QSize(320, 240) << 180 << source << 4.0 / 3.0;
        // With no frame size, and for every shape but SourceAspect, the aspect is 1.
        QTest::newRow("no frame size") << QSize() << 0 << source << 1.0;
        QTest::newRow("circle") << QSize(320, 240) << 90 << int(Enums::PiPShapeType::Circle) << 1.0;
    }

    void pipShapeAspect()
    {
        QFETCH(QSize, frame);
        QFETCH(int, rotation);
        QFETCH(int, shape);
        QFETCH(double, aspect);
        ColorProject p;
        const auto o =
            addPipClip(p.doc, pipGeometry(0.5, 0.5, 0.3, 0.3, Enums::PiPShapeType(shape)), false,
                       frame, rotation);
        QCOMPARE(PlayerPipLogic::shapeAspect(*o, Enums::PiPShapeType(shape)), aspect);
        // The ratio shapeAspect computes is the one the overlay keeps while resizing.
        p.player->setPipClip(o, true);
        auto *logic = p.player->findChild<PlayerPipLogic *>();
        QVERIFY(closeTo(logic->overlay()->aspectRatio(), aspect));
    }

    // The trim handles write the overlay's start and length; crossed handles write nothing.
    void pipTrimHandlesWrite_data()
    {
        QTest::addColumn<qint64>("lower");
        QTest::addColumn<qint64>("upper");
        QTest::addColumn<QString>("result"); // position and duration afterwards, in ms
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("warns");
        // The upper handle stands 100 ms before the overlay's end. Moving the lower one to 3200
        // gives 4400 + 100 - 3200 = 1300 ms.
        QTest::newRow("lower moved") << 3200ll << 4400ll << "3200 1300" << 1 << false;
        // Upper at 4000 gives 4000 + 100 - 3000 = 1100 ms.
        QTest::newRow("upper moved") << 3000ll << 4000ll << "3000 1100" << 1 << false;
        QTest::newRow("unchanged") << 3000ll << 4400ll << "3000 1500" << 0 << false;
        // Crossed handles give 4300 + 100 - 4500 = -100 ms, and touching ones give 0. Both write
        // nothing and log a warning instead.
        QTest::newRow("crossed handles") << 4500ll << 4300ll << "3000 1500" << 0 << true;
        QTest::newRow("no length left") << 4500ll << 4400ll << "3000 1500" << 0 << true;
    }

    void pipTrimHandlesWrite()
    {
        QFETCH(qint64, lower);
        QFETCH(qint64, upper);
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const auto o =
            addPipClip(board.doc, pipGeometry(0.5, 0.5, 0.3, 0.3, Enums::PiPShapeType::Rect), true);
        Player *player = board.player.get();
        runSteps(board, {"select a", "page Pip"});
        player->setPipClip(o, true);
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        QCOMPARE(trimText(slider), QStringLiteral("3000 4400"));
        MessageCapture capture;
        // The handles are set without signals, then one lower-moved signal is sent by hand, so the
        // logic writes at most once per row.
        slider->setTimeTrimSilently(ms(lower), ms(upper));
        emit slider->timeLowerTrimMoved(ms(lower));
        QTEST(QStringLiteral("%1 %2").arg(o->position().toMsec()).arg(o->duration().toMsec()),
              "result");
        QTEST(board.doc.doc->undoStack()->count(), "steps");
        QFETCH(bool, warns);
        QCOMPARE(countOf(capture.warnings, "Trying to write negative pip duration."),
                 warns ? 1 : 0);
    }

    // An overlay of a project that is gone or was left is not written nor edited any more.
    void pipOverlayOfAnotherProject()
    {
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const auto o =
            addPipClip(board.doc, pipGeometry(0.5, 0.5, 0.4, 0.3, Enums::PiPShapeType::Rect), true);
        PlayerPipLogic *logic = editPip(board, o, true);
        QVERIFY(logic && logic->overlay()->isVisible());
        // A project the logic was handed, destroyed while its clip is still bound.
        auto gone = std::make_unique<PlaybackDoc>();
        // The stray clip's shared pointer outlives its document once gone is reset.
        const auto stray =
            addPipClip(*gone, pipGeometry(0.5, 0.5, 0.4, 0.3, Enums::PiPShapeType::Rect), false);
        logic->setPipClip(gone->doc, stray, true);
        gone.reset();
        QTest::mouseClick(
            logic->toolbar()->findChild<VorButton *>(QStringLiteral("PipShapeCircle")),
            Qt::LeftButton);
        QCoreApplication::processEvents();
        // After the document is gone, the circle click writes nothing to the stray clip.
        QCOMPARE(storedGeometry(stray).shape, Enums::PiPShapeType::Rect);
        // The player leaving the project leaves its overlay too.
        board.player->setPipClip(o, true);
        QVERIFY(logic->pipClip());
        runSteps(board, {"project"});
        // Switching the player to another project unbinds the overlay and hides the rectangle and
        // the bar.
        QVERIFY(!logic->pipClip());
        QVERIFY(!logic->overlay()->isVisible());
        QVERIFY(!logic->toolbar()->isVisible());
    }

    // A drag of a trim handle moves the overlay in one undo step; the next drag is another.
    void pipTrimDragIsOneUndoStep()
    {
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        const auto o =
            addPipClip(board.doc, pipGeometry(0.5, 0.5, 0.3, 0.3, Enums::PiPShapeType::Rect), true);
        Player *player = board.player.get();
        QVERIFY(editPip(board, o, true));
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        SliderButton *handle = slider->lowerTrimHandle();
        QVERIFY(handle && handle->isVisible());
        QUndoStack *stack = board.doc.doc->undoStack();
        // Events go straight to the handle, not through the window. Each press, move and release
        // reaches the handle alone, with positions in its own coordinates.
        auto send = [handle](QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons) {
            QMouseEvent event(type, pos, handle->mapToGlobal(pos), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        for (int drag = 1; drag <= 2; ++drag) {
            const int steps = stack->count();
            const Time before = o->position();
            const QPoint start(handle->width() / 2, 4);
            // A press 4 px from the handle's top, three 10 px moves right and a release at 30 px:
            // the drag makes one undo step.
            send(QEvent::MouseButtonPress, start, Qt::LeftButton);
            for (int step = 1; step <= 3; ++step)
                send(QEvent::MouseMove, start + QPoint(10 * step, 0), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, start + QPoint(30, 0), Qt::NoButton);
            // A drag of the lower handle moves the overlay's start later while its end stays at
            // 4500 ms.
            QVERIFY(o->position() > before);
            QCOMPARE(o->end(), Time(4500 * Ms));
            QCOMPARE(stack->count(), steps + 1);
        }
    }

    void pictureRect_data()
    {
        QTest::addColumn<QRect>("contents");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QSize>("picture");
        // Each box gets the largest picture of the aspect that fits inside it, with both sides
        // even.
        QTest::newRow("1920x1001 at 16:9") << QRect(0, 0, 1920, 1001) << 16.0 / 9.0 << QSize(1776, 1000);
        QTest::newRow("wide box") << QRect(0, 0, 1000, 300) << 16.0 / 9.0 << QSize(532, 300);
        QTest::newRow("tall box at 9:16") << QRect(0, 0, 301, 900) << 9.0 / 16.0 << QSize(300, 534);
        QTest::newRow("square odd") << QRect(0, 0, 101, 101) << 1.0 << QSize(100, 100);
    }

    void pictureRect()
    {
        QFETCH(QRect, contents);
        QFETCH(double, aspect);
        const QRect rect = RenderContainer::pictureRect(contents, aspect);
        QTEST(rect.size(), "picture");
        QVERIFY(contents.contains(rect));
        QCOMPARE(rect.width() % 2, 0);
        QCOMPARE(rect.height() % 2, 0);
    }

    void onlyAPlainLeftClickOnThePictureToggles_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        const QPoint inside(200, 100), bar(5, 100);
        QTest::newRow("left inside") << int(Qt::LeftButton) << int(Qt::LeftButton) << inside << true << 1;
        QTest::newRow("right inside") << int(Qt::RightButton) << int(Qt::RightButton) << inside << true << 0;
        QTest::newRow("left with right held")
            << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton) << inside << true << 0;
        QTest::newRow("left on the bar") << int(Qt::LeftButton) << int(Qt::LeftButton) << bar << true << 0;
        QTest::newRow("disabled") << int(Qt::LeftButton) << int(Qt::LeftButton) << inside << false << 0;
    }

    void onlyAPlainLeftClickOnThePictureToggles()
    {
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(QPoint, pos);
        QFETCH(bool, enabled);
        // A 400 x 120 container at 16:9 holds a picture about 213 px wide, centred. x = 200 falls
        // on the picture and x = 5 on the bar at the left.
        RenderContainer container(nullptr, 16.0 / 9.0);
        container.resize(400, 120);
        container.setEnabled(enabled);
        container.show();
        QSignalSpy spy(&container, &RenderContainer::playerClicked);
        QMouseEvent press(QEvent::MouseButtonPress, pos, Qt::MouseButton(button),
                          Qt::MouseButtons(buttons), Qt::NoModifier);
        QCoreApplication::sendEvent(&container, &press);
        QTEST(spy.count(), "clicks");
    }

    void emptyAudioCoverPaintsNothing()
    {
        AudioCoverWidget cover;
        cover.resize(80, 60);
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        // Magenta underneath shows any pixel the widget paints. With no text nothing may change.
        image.fill(Qt::magenta);
        cover.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), QColor(Qt::magenta).rgb());
        cover.setText(QStringLiteral("/no/such/file.mp3"));
        // QTRY_VERIFY re-evaluates the lambda call on each try. It repaints until the centre pixel
        // differs, even for a file that does not exist.
        QTRY_VERIFY([&] {
            image.fill(Qt::magenta);
            cover.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image.pixel(40, 30) != QColor(Qt::magenta).rgb();
        }());
    }

    void fullscreenKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("toggles");
        // Escape, keypad Enter, Ctrl+Return and Alt+Return leave full screen; Space stays and
        // toggles play. A letter does neither and is left unaccepted.
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << true << false;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false;
        QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << false;
        QTest::newRow("alt+return") << int(Qt::Key_Return) << int(Qt::AltModifier) << true << false;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << false << true;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << false << false;
    }

    void fullscreenKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        QSignalSpy toggled(player, &Player::fullscreenToggled);
        player->toggleFullscreen();
        QVERIFY(player->isFullscreen());
        QCOMPARE(toggled.count(), 1);
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        QVERIFY(host);
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // Sent to the full-screen host directly, where these keys are handled.
        QCoreApplication::sendEvent(host, &event);
        QFETCH(bool, leaves);
        QFETCH(bool, toggles);
        QCOMPARE(!player->isFullscreen(), leaves);
        QCOMPARE(event.isAccepted(), leaves || toggles);
        QCOMPARE(player->state(), toggles ? Player::Playing : Player::Paused);
        // Left paused and windowed before the project goes.
        player->setState(Player::Paused);
        if (player->isFullscreen())
            player->toggleFullscreen();
    }

    void fullscreenMovesAndRestoresTheWidgets()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
        QWidget *toolbar = player->findChild<QWidget *>(QStringLiteral("BottomToolbarContainer"));
        auto *button = player->findChild<VorButton *>(QStringLiteral("FullscreenButton"));
        // The placeholder keeps the page's size, the picture plus the 47 px bar.
        const QSize before = render->size() + QSize(0, toolbar->height());
        player->toggleFullscreen();
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        // The picture, the bar and the overlay's shape bar all move into the host.
        QCOMPARE(render->parentWidget(), host);
        QCOMPARE(toolbar->parentWidget(), host);
        // The overlay's shape bar goes along with the picture.
        auto *pipBar = player->findChild<PipToolbar *>(QStringLiteral("PipToolbar"));
        QVERIFY(pipBar);
        QCOMPARE(pipBar->parentWidget(), host);
        QWidget *placeholder = player->findChild<QWidget *>(QStringLiteral("FullscreenPlaceholder"));
        QVERIFY(placeholder);
        QCOMPARE(placeholder->size(), before);
        QCOMPARE(button->icon().path(), QStringLiteral(":/svg/fullscreen-off.svg"));
        // In the host the picture fills the whole area and the bar lies over its bottom 47 px, and
        // the bar's hide timer runs.
        QTRY_COMPARE(render->geometry(), QRect(QPoint(), host->size()));
        QCOMPARE(toolbar->geometry(), QRect(0, host->height() - 47, host->width(), 47));
        QVERIFY(host->isHideTimerActive());

        player->toggleFullscreen();
        QVERIFY(!player->isFullscreen());
        // One round of events, after which the placeholder must be gone.
        QCoreApplication::processEvents();
        QVERIFY(!player->findChild<QWidget *>(QStringLiteral("FullscreenPlaceholder")));
        QBoxLayout *layout = player->contentLayout();
        // Leaving puts the picture back first and the bar second in the page's layout; the shape
        // bar returns to the player.
        QCOMPARE(layout->indexOf(render), 0);
        QCOMPARE(layout->indexOf(toolbar), 1);
        QCOMPARE(pipBar->parentWidget(), player);
        QCOMPARE(button->icon().path(), QStringLiteral(":/svg/fullscreen.svg"));
        QVERIFY(!host->isHideTimerActive());
    }

    void toolbarStaysWhileSomethingHoldsIt()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        player->toggleFullscreen();
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        QWidget *toolbar = player->findChild<QWidget *>(QStringLiteral("BottomToolbarContainer"));
        // Trim handles on the slider hold the bar. After 600 ms it is still shown, and once they
        // are off it hides.
        slider->setTrimEnabled(true);
        host->hideToolbarIfIdle();
        QVERIFY(host->isHideTimerActive());
        QTest::qWait(600);
        QVERIFY(toolbar->isVisible());
        slider->setTrimEnabled(false);
        host->hideToolbarIfIdle();
        QTRY_VERIFY(!toolbar->isVisible());
        // Leaving brings it back in the page.
        player->toggleFullscreen();
        // Leaving full screen brings the bar back inside the page's content.
        QTRY_VERIFY(toolbar->isVisible());
        QCOMPARE(toolbar->parentWidget(), player->contentWidget());
    }

    void diagnosticsTooltip()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player, TestWaits::kCeilingMs));
        auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        auto *play = player->findChild<QWidget *>(QStringLiteral("PlayButton"));
        // The tooltip asked at the picture's centre, in the player's coordinates, gives the
        // engine's diagnostics, with the clock first and the main clip's uuid "c".
        const QPoint picture = render->mapTo(player, render->rect().center());
        const QString text = player->toolTipText(picture);
        QVERIFY(text.startsWith(QStringLiteral("Clock:\t\t")));
        QVERIFY(text.contains(QStringLiteral("\nVideoPlayInfo:")));
        QVERIFY(text.contains(QStringLiteral("\n\tMainUuid:\tc")));
        // Over the slider the text also starts with the clock. Over the play button, and on a
        // player without a document, it is empty.
        QVERIFY(player->toolTipText(slider->mapTo(player, slider->rect().center()))
                    .startsWith(QStringLiteral("Clock:\t")));
        QCOMPARE(player->toolTipText(play->mapTo(player, play->rect().center())), QString());
        Player bare;
        bare.resize(640, 420);
        bare.show();
        QCOMPARE(bare.toolTipText(QPoint(320, 100)), QString());
    }

    // The page's looks, written as a sheet under the build folder: paused on a picture, the
    // audio cover, the volume popup and full screen.
    void screenshots()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->resize(720, 460);
        // The main window gives its pages this background.
        VorWidget::setBackgroundColor(player, VorStyle::instance()->color(1011));
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player, TestWaits::kCeilingMs));
        player->setCurrentTime(Time(S));
        auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
        // Waits for a picture whose pixel at (10, 10) has a strong red, so the shot shows the
        // colour clip and not an empty frame.
        QVERIFY(waitFor([&] {
            player->mediaProcessor()->updateFrame();
            const auto frame = player->mediaProcessor()->lockCurrentFrame();
            return frame.image() && !frame.image()->isNull() &&
                   QColor(frame.image()->pixel(10, 10)).red() > 200;
        }));
        QTest::qWait(400); // the handle's move
        QVector<QPixmap> shots;
        shots << player->grab();
        // The cover for a path that does not exist, then the picture again before the popup.
        render->showAudioCover(QStringLiteral("/no/such/song.mp3"));
        QTest::qWait(100);
        shots << player->grab();
        render->showVideo();
        auto *volume = player->findChild<VolumeButton *>(QStringLiteral("VolumeButton"));
        volume->showPopupNow();
        QTRY_VERIFY(volume->isPopupVisible());
        QVERIFY2(QTest::qWaitForWindowExposed(volume->popup(), TestWaits::kCeilingMs),
                 "the volume popup on screen");
        shots << volume->popup()->grab();
        volume->closePopup();
        player->toggleFullscreen();
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        QTest::qWait(200);
        // The full-screen grab is halved to fit the sheet, and its device pixel ratio is set again
        // after scaling.
        QPixmap full = host->grab();
        const qreal fullRatio = full.devicePixelRatio();
        full = full.scaled(full.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        full.setDevicePixelRatio(fullRatio);
        shots << full;
        player->toggleFullscreen();
        // The trim page: title, trim handles over the clip's part of its media, Done.
        {
            // A storyboard of its own inside a block, so its player is gone before the sheet is
            // painted.
            Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
            Player *trim = board.player.get();
            trim->resize(720, 460);
            VorWidget::setBackgroundColor(trim, VorStyle::instance()->color(1011));
            trim->show();
            QVERIFY(QTest::qWaitForWindowExposed(trim, TestWaits::kCeilingMs));
            runSteps(board, {"seek 3000", "select a", "page Trim"});
            QTest::qWait(400); // the handle's move
            shots << trim->grab();
        }
        // The first shot's pixel ratio applies to the whole sheet. With a 720 x 460 and a 300 x
        // 200 shot at ratio 1, the sheet is 740 wide and 10 + 470 + 210 = 690 high.
        const qreal dpr = shots.first().devicePixelRatio();
        int width = 0, height = 10;
        for (const QPixmap &shot : qAsConst(shots)) {
            width = std::max(width, int(shot.width() / shot.devicePixelRatio()) + 20);
            height += int(shot.height() / shot.devicePixelRatio()) + 10;
        }
        QImage sheet(QSize(width, height) * dpr, QImage::Format_RGB32);
        sheet.setDevicePixelRatio(dpr);
        sheet.fill(QColor(0x60, 0x60, 0x60));
        QPainter painter(&sheet);
        int y = 10;
        for (const QPixmap &shot : qAsConst(shots)) {
            painter.drawPixmap(10, y, shot);
            y += int(shot.height() / shot.devicePixelRatio()) + 10;
        }
        painter.end();
        // VVE_SHEET_DIR is a macro the build must define. The ratio goes into the file name, as in
        // player_sheet_1x.png.
        QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/player_sheet_%1x.png").arg(dpr)));
    }

    // A picture-in-picture overlay over the preview while its corner is dragged, and after the
    // circle was chosen, written as a sheet under the build folder.
    void pipScreenshot()
    {
        Storyboard board(TestFixtures::path(QStringLiteral("clip_h264_aac.mp4")));
        // Width 0.4 x 4 / 3 and height 0.4 on a 320 x 240 frame, matching the source's 4:3.
        const auto o = addPipClip(
            board.doc, pipGeometry(0.6, 0.5, 0.4 * 4 / 3, 0.4, Enums::PiPShapeType::SourceAspect),
            true, QSize(320, 240));
        Player *player = board.player.get();
        player->resize(720, 460);
        VorWidget::setBackgroundColor(player, VorStyle::instance()->color(1011));
        PlayerPipLogic *logic = editPip(board, o, true);
        QVERIFY(logic);
        runSteps(board, {"seek 3500"});
        QVERIFY(waitFor([&] {
            player->mediaProcessor()->updateFrame();
            const auto frame = player->mediaProcessor()->lockCurrentFrame();
            return frame.image() && !frame.image()->isNull();
        }));
        QTest::qWait(400); // the handle's move
        ResizerOverlay *overlay = logic->overlay();
        QWindow *window = player->window()->windowHandle();
        // A point 2 px outside the bottom-right corner, mapped to the player. It is pressed and
        // then moved up and left five times by 8 px.
        const QPoint corner = overlay->mapTo(
            player, overlay->screenSelection().toAlignedRect().bottomRight() + QPoint(2, 2));
        QVector<QPixmap> shots;
        shots << player->grab();
        const auto shownImage = [player] {
            player->mediaProcessor()->updateFrame();
            const auto frame = player->mediaProcessor()->lockCurrentFrame();
            return frame.image() ? frame.image()->copy() : QImage();
        };
        const PiPGeometryStruct undragged = storedGeometry(o);
        const QImage beforeDrag = shownImage();
        QTest::mouseMove(window, corner);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, corner);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(window, corner + QPoint(-8 * step, -8 * step));
        // Waits until the stored placement and the preview's picture have both changed, so the
        // middle shot shows the picture following the drag.
        QVERIFY2(
            waitFor([&] { return storedGeometry(o) != undragged && shownImage() != beforeDrag; }),
            "the preview's picture following the drag");
        shots << player->grab();
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, corner + QPoint(-40, -40));
        QTest::mouseClick(
            logic->toolbar()->findChild<VorButton *>(QStringLiteral("PipShapeCircle")),
            Qt::LeftButton);
        QTRY_COMPARE(storedGeometry(o).shape, Enums::PiPShapeType::Circle);
        QTest::qWait(100);
        shots << player->grab();
        const qreal dpr = shots.first().devicePixelRatio();
        // All shots are taken of the same player, so each cell has the first shot's size, with 10
        // px margins.
        const QSize cell = shots.first().size() / dpr;
        QImage sheet(QSize(cell.width() + 20, (cell.height() + 10) * shots.size() + 10) * dpr,
                     QImage::Format_RGB32);
        sheet.setDevicePixelRatio(dpr);
        sheet.fill(QColor(0x60, 0x60, 0x60));
        QPainter painter(&sheet);
        for (int i = 0; i < shots.size(); ++i)
            painter.drawPixmap(10, 10 + i * (cell.height() + 10), shots.at(i));
        painter.end();
        QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/player_pip_%1x.png").arg(dpr)));
    }

    // The storyboard's player shown on the picture-in-picture page of "a", editing `o`.
    PlayerPipLogic *editPip(Storyboard &board, const QSharedPointer<DocClip> &o, bool withToolbar)
    {
        // Returns null when the window never shows, and the callers' QVERIFY then fails. Being a
        // private slot with arguments, QTest does not run it as a test.
        Player *player = board.player.get();
        player->show();
        if (!QTest::qWaitForWindowExposed(player, TestWaits::kCeilingMs))
            return nullptr;
        // Binding happens after the page change, so a's page is open when o is handed over.
        runSteps(board, {"select a", "page Pip"});
        player->setPipClip(o, withToolbar);
        return player->findChild<PlayerPipLogic *>();
    }

    // Plays a row's steps on the storyboard's player (times in ms).
    void runSteps(Storyboard &board, const QStringList &steps)
    {
        Player *player = board.player.get();
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        // Page names try the "Prop_" form first, so "Trim" reaches the trim property page, then
        // the name itself, as "MyVideos".
        const QMetaEnum pages = QMetaEnum::fromType<UiEnums::Page>();
        for (const QString &step : qAsConst(steps)) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString verb = words.at(0);
            const QString arg = words.value(1);
            if (verb == QLatin1String("page")) {
                bool ok = false;
                const int page = pages.keyToValue(("Prop_" + arg).toLatin1(), &ok);
                player->onMainWindowPageChanged(
                    UiEnums::Page(ok ? page : pages.keyToValue(arg.toLatin1())));
            } else if (verb == QLatin1String("select")) {
                // Takes whatever clip the document returns for the uuid given.
                player->setSelectedDocClip(board.doc.doc->clip(arg));
            } else if (verb == QLatin1String("seek")) {
                player->setCurrentTime(ms(arg.toLongLong()));
            } else if (verb == QLatin1String("lower")) {
                // Moves one handle and keeps the other where it is.
                slider->setTimeTrim(ms(arg.toLongLong()), slider->timeTrim().second);
            } else if (verb == QLatin1String("upper")) {
                slider->setTimeTrim(slider->timeTrim().first, ms(arg.toLongLong()));
            } else if (verb == QLatin1String("press")) {
                player->onSliderPressed(ms(arg.toLongLong()));
            } else if (verb == QLatin1String("move")) {
                player->onSliderMoved(ms(arg.toLongLong()));
            } else if (verb == QLatin1String("release")) {
                // The slider reports the release, then its new value.
                player->onSliderReleased(ms(arg.toLongLong()));
                // The value after the release takes the same time, as the slider sends it.
                player->onSliderValueChanged(ms(arg.toLongLong()));
            } else if (verb == QLatin1String("shorten")) {
                auto clip = board.doc.doc->clip(arg);
                // Adds the given ms to the clip's right trim, then recomputes durations: "shorten
                // r 1000" ends the project at 10000.
                board.doc.doc->setClipProperty(
                    arg, QStringLiteral("RightTrimSize"),
                    QVariant::fromValue(clip->rightTrim() + ms(words.value(2).toLongLong())));
                board.doc.doc->updateDurations();
            } else if (verb == QLatin1String("project")) {
                // The new document is kept in m_other, which outlives the step and the
                // storyboard's player until the next project step replaces it.
                m_other.reset(new PlaybackDoc);
                m_other->addClip(m_other->addTrack(Enums::VideoTrack), Enums::ColorClip,
                               QStringLiteral("c"), 0, 4 * S);
                player->onAppDocumentChanged(m_other->doc);
            } else if (verb == QLatin1String("emptyproject")) {
                // A document with one empty video track: the player has a project without any
                // clip.
                m_other.reset(new PlaybackDoc);
                m_other->addTrack(Enums::VideoTrack);
                player->onAppDocumentChanged(m_other->doc);
            } else {
                // QFAIL returns from runSteps only; callers check QTest::currentTestFailed before
                // going on.
                QFAIL(qPrintable(step));
            }
        }
    }

private:
    // Keeps the fake device so play tests can advance its time frame by frame; exec clears the
    // backend after all tests.
    std::shared_ptr<plat::audio::FakeBackend> m_fake;
    // The document that a "project" or "emptyproject" step switched the player to.
    std::unique_ptr<PlaybackDoc> m_other;
};

// exec sets up the temporary home, the settings and the application before running the tests, with
// the player's debug lines on.
int main(int argc, char **argv)
{
    return PlayerTest::exec<TestPlayer>(argc, argv, "tst_player");
}

#include "tst_player.moc"
