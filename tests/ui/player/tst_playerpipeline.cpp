#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "core/videorender.h"
#include "playertestsupport.h"
#include "testfixtures.h"
#include "tests/core/playback/compositiontestsupport.h"
#include "ui/player/rendercontainer.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <functional>

using namespace PlayerTest;

namespace {

constexpr int kSeconds = 60;
constexpr qint64 kFrame = 333333;

QTimer *clockTimerOf(Player *player)
{
    return player->findChild<QTimer *>(QStringLiteral("PlayerClockTimer"));
}

// The storyboard's edit commands on a document, as the storyboard performs requests.
struct StoryboardEdits
{
    explicit StoryboardEdits(Document *doc) : navigator(doc)
    {
        commands.setNavigator(&navigator);
        commands.setDocument(doc);
    }
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;
};

// The fixture frame a position of the document shows: the numbered clip's pieces each continue
// their media from their left trim; -1 where no clip is.
int frameAt(Document *doc, const Time &position)
{
    for (const QString &uuid : doc->sortedClipsOfTrack(doc->mainVideoTrack(false))) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        if (clip->position() <= position && position < clip->end())
            return int(((clip->leftTrim() + position - clip->position()).ticks() / kFrame) % 30);
    }
    return -1;
}

// What the page shows disagrees with its clock: the time label, the slider or the picture.
QString disagreement(Player *player, Document *doc)
{
    auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
    auto *label = player->findChild<VorLabel *>(QStringLiteral("CurrentTimeLabel"));
    const Time now = player->currentTime();
    const QString text = (now - slider->timeMinimum()).toHtml();
    if (label->text() != text)
        return QStringLiteral("label %1, clock %2").arg(label->text(), text);
    if (slider->timeSliderPosition() != now)
        return QStringLiteral("slider %1, clock %2")
            .arg(slider->timeSliderPosition().toDebugString(), now.toDebugString());
    // The handle stands on the value once its move has ended.
    SliderButton *handle = slider->posHandle();
    const QPoint point = slider->pointFromValue(TimeSlider::valueFromTime(now));
    if (handle->isVisible() && handle->pos() + handle->hotSpot() != point)
        return QStringLiteral("handle at %1, clock at %2")
            .arg(handle->pos().x() + handle->hotSpot().x())
            .arg(point.x());
    Time end;
    for (const QString &uuid : doc->sortedClipsOfTrack(doc->mainVideoTrack(false)))
        end = std::max(end, doc->clip(uuid)->end());
    if (doc->graphicalDuration() != end)
        return QStringLiteral("project end %1, last clip's end %2")
            .arg(doc->graphicalDuration().toDebugString(), end.toDebugString());
    if (slider->timeMaximum() != doc->graphicalDuration())
        return QStringLiteral("slider end %1, project end %2")
            .arg(slider->timeMaximum().toDebugString(), doc->graphicalDuration().toDebugString());
    // On the end of the project the last picture stays.
    const int expected = frameAt(doc, now < end ? now : end - Time(1));
    const int shown = shownFrame(player);
    if (shown != expected)
        return QStringLiteral("frame %1 shown at %2, %3 expected")
            .arg(shown)
            .arg(now.toDebugString())
            .arg(expected);
    return QString();
}

} // namespace

// The player on the real pipeline: a clip whose frames are numbered within each second (luma
// 16 + 3 × frame), played, paused and sought on the sound device's clock.
class TestPlayerPipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        core::instance()->checkCapabilities();
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("numbered.mkv"));
        const QString video = QStringLiteral("color=c=black:s=64x64:r=30:d=%1,format=yuv420p,geq="
                                             "lum='16+3*mod(N,30)':cb=128:cr=128")
                                  .arg(kSeconds);
        QString error;
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", video, "-c:v",
                                          "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "30",
                                          m_clip},
                                         &error),
                 qPrintable(error));
    }

    void init()
    {
        m_fake = installFakeSound();
        m_doc.reset(new PlaybackDoc);
        // Cut by half a frame, so that position n × 333,333 shows frame n, away from a boundary.
        auto clip = m_doc->addClip(m_doc->addTrack(Enums::VideoTrack), Enums::VideoClip,
                                   QStringLiteral("v"), 0, kSeconds * S - kFrame / 2, m_clip,
                                   kSeconds * S, {}, QSize(64, 64));
        clip->setProperty(QStringLiteral("LeftTrimSize"), QVariant::fromValue(Time(kFrame / 2)));
        clip->setProperty(QStringLiteral("RightTrimSize"), QVariant::fromValue(Time(0)));
        m_doc->doc->updateDurations();
        m_player.reset(new Player);
        m_player->resize(640, 420);
        m_player->show();
        QSignalSpy ready(m_player->mediaProcessor(), &mediaprocessor::cacheReady);
        m_player->onAppDocumentChanged(m_doc->doc);
        // The project's first picture and frames ahead of it, as a user sees it before acting.
        QVERIFY(waitFor([&] { return ready.count() > 0 && shownFrame(m_player.get()) == 0; }));
    }

    void cleanup()
    {
        m_player.reset();
        m_doc.reset();
        plat::audio::setBackend(nullptr);
        m_fake.reset();
    }

    // One player sought to frames near and far, within and across key-frame groups.
    void pausedSeeksShowTheExactFrame()
    {
        for (int frame : {1, 29, 30, 47, 301, 1798, 0}) {
            m_player->setCurrentTime(Time(frame * kFrame));
            const bool ok =
                waitFor([&] { return shownFrame(m_player.get()) == frame % 30; }, 10000);
            QVERIFY2(ok, qPrintable(QStringLiteral("frame %1: shown %2, clock %3")
                                        .arg(frame)
                                        .arg(shownFrame(m_player.get()))
                                        .arg(m_player->mediaProcessor()->clock()->time())));
            QCOMPARE(m_player->currentTime(), Time(frame * kFrame));
            QCOMPARE(m_player->state(), Player::Paused);
        }
    }

    // Playing a minute on the sound device's clock, with the clock timer and two more repaints
    // per tick: every picture shown is the frame due at the clock's time, within one frame.
    void aMinuteInStepWithTheSoundClock()
    {
        Player *player = m_player.get();
        // At the lowest preview quality (15 frames a second of 640 × 360) the minute costs a
        // quarter of the composing; every frame shown still has to be the one due.
        SettingsProvider::instance()->set_previewQuality(UiEnums::PreviewQuality::Lowest);
        const qint64 frame = player->frameDuration();
        QCOMPARE(frame, qint64(666666));
        const int tolerance = int(frame / kFrame); // one preview frame, in fixture frames
        auto *output = dynamic_cast<audiorender *>(player->mediaProcessor()->clock());
        QVERIFY(output);
        videorender *video = player->findChild<RenderContainer *>()->videoRender();
        player->setState(Player::Playing);
        QCOMPARE(player->state(), Player::Playing);
        QVERIFY(waitFor([&] { return output->isRunning(); }));
        QTimer *timer = clockTimerOf(player);
        const qint64 kStep = frame / 3;
        int checked = 0;
        int worst = 0;
        qint64 played = 0;
        while (player->state() == Player::Playing) {
            // The engine keeps frames ahead of the clock; the device plays on.
            // The engine keeps its cache well filled, as it does at real speed (a hurried
            // test would drain it and see the player pause for the cache).
            QCoreApplication::processEvents();
            const bool ahead = waitFor([&] {
                const QVector<qint64> cached = player->mediaProcessor()->cachedTimestamps();
                const qint64 clock = output->time();
                return (cached.size() >= 24 && cached.last() > clock + 2 * frame) ||
                       clock + 10 * frame >= kSeconds * S;
            });
            QVERIFY(ahead);
            m_fake->advance(kStep);
            output->wake();
            played += kStep;
            QMetaObject::invokeMethod(timer, "timeout");
            video->repaint();
            video->repaint();
            if (player->state() != Player::Playing)
                break;
            const qint64 clock = output->time();
            const int shown = shownFrame(player);
            QVERIFY(shown >= 0);
            const int due = int((clock / kFrame) % 30);
            const int off = std::min((shown - due + 30) % 30, (due - shown + 30) % 30);
            worst = std::max(worst, off);
            ++checked;
            QVERIFY2(played < (kSeconds + 5) * S,
                     qPrintable(QStringLiteral("clock %1 running %2 playing %3")
                                    .arg(clock)
                                    .arg(output->isRunning())
                                    .arg(player->mediaProcessor()->isPlaying())));
        }
        QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
        QVERIFY(checked > kSeconds * 40);
        SettingsProvider::instance()->set_previewQuality(UiEnums::PreviewQuality::Normal);
        // The end pauses exactly on the end of the project.
        QCOMPARE(player->state(), Player::Paused);
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        QCOMPARE(player->currentTime(), slider->timeUpperBound());
        QVERIFY(std::abs((player->currentTime() - m_doc->doc->graphicalDuration()).ticks()) <
                Time::TicksPerMsec);
    }

    void playPauseAndSeekOnTheRealClock()
    {
        Player *player = m_player.get();
        auto *output = dynamic_cast<audiorender *>(player->mediaProcessor()->clock());
        player->setCurrentTime(Time(10 * S));
        player->setState(Player::Playing);
        QVERIFY(waitFor([&] { return output->isRunning(); }));
        for (int i = 0; i < 45; ++i) {
            QCoreApplication::processEvents();
            QVERIFY(waitFor([&] {
                const QVector<qint64> cached = player->mediaProcessor()->cachedTimestamps();
                return cached.size() >= 24 && cached.last() > output->time() + 2 * kFrame;
            }));
            m_fake->advance(kFrame / 3);
            output->wake();
            QMetaObject::invokeMethod(clockTimerOf(player), "timeout");
        }
        player->setState(Player::Paused);
        const Time paused = player->currentTime();
        QVERIFY(paused > Time(10 * S));
        const int frame = int(paused.ticks() / kFrame);
        QVERIFY(waitFor([&] { return shownFrame(player) == frame % 30; }, 10000));
        // A seek while paused lands exactly.
        player->setCurrentTime(Time(20 * S + 7 * kFrame));
        QVERIFY(waitFor([&] { return shownFrame(player) == 7; }, 10000));
    }

    // The trim page on the real pipeline: handles moved ten frames into the clip and twenty
    // seconds off its end, then Done; the storyboard's edit commands perform the request.
    // Pieces of 1.5 s (45 frames, so a piece that slides shows other frame numbers) are
    // removed, then the removal is undone and done again: after each step the time label, the
    // slider and the picture agree with the player's clock and the project.
    void removalsUndoneAndRedone_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<qint64>("position");
        QTest::newRow("a piece before the position") << 1 << qint64(3 * S + 10 * kFrame);
        QTest::newRow("the piece under the position") << 2 << qint64(3 * S + 10 * kFrame);
        QTest::newRow("the piece under the position, at its start") << 2 << qint64(3 * S);
        QTest::newRow("the last piece, under the position") << 3 << qint64(6 * S);
    }

    void removalsUndoneAndRedone()
    {
        QFETCH(int, removed);
        QFETCH(qint64, position);
        Player *player = m_player.get();
        Document *doc = m_doc->doc;
        StoryboardEdits edits(doc);
        SimpleTimelineCommands &commands = edits.commands;
        // The numbered clip cut into pieces that go on from each other.
        const QString track = doc->mainVideoTrack(false);
        doc->deleteClip(QStringLiteral("v"));
        const QVector<qint64> lengths = {S + S / 2, S + S / 2, S + S / 2, 10 * S};
        qint64 at = 0;
        for (int i = 0; i < lengths.size(); ++i) {
            auto piece = m_doc->addClip(track, Enums::VideoClip, QStringLiteral("piece%1").arg(i),
                                        at, lengths.at(i), m_clip, kSeconds * S);
            const Time left(kFrame / 2 + at);
            piece->setProperty(QStringLiteral("LeftTrimSize"), QVariant::fromValue(left));
            piece->setProperty(
                QStringLiteral("RightTrimSize"),
                QVariant::fromValue(Time(kSeconds * S) - left - Time(lengths.at(i))));
            at += lengths.at(i);
        }
        doc->updateDurations();
        doc->undoStack()->clear();
        const QStringList pieces = doc->sortedClipsOfTrack(track);
        QCOMPARE(pieces.size(), 4);
        player->setCurrentTime(Time(position));
        QString why;
        QVERIFY2(waitFor([&] { return (why = disagreement(player, doc)).isEmpty(); }, 10000),
                 qPrintable(QStringLiteral("before: ") + why));
        const auto step = [&](const QString &name, const std::function<void()> &edit) {
            edit();
            const bool agreed =
                waitFor([&] { return (why = disagreement(player, doc)).isEmpty(); }, 10000);
            return agreed ? QString() : name + QStringLiteral(": ") + why;
        };
        QString failed =
            step(QStringLiteral("removed"), [&] { commands.deleteClip(pieces.at(removed)); });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(doc->sortedClipsOfTrack(doc->mainVideoTrack(false)).size(), 3);
        failed = step(QStringLiteral("undone"), [&] { doc->undoStack()->undo(); });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(doc->sortedClipsOfTrack(doc->mainVideoTrack(false)).size(), 4);
        failed = step(QStringLiteral("redone"), [&] { doc->undoStack()->redo(); });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        failed = step(QStringLiteral("undone again"), [&] { doc->undoStack()->undo(); });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(player->state(), Player::Paused);
    }

    void trimOnTheTrimPageThenDone()
    {
        Player *player = m_player.get();
        Document *doc = m_doc->doc;
        StoryboardEdits edits(doc);
        SimpleTimelineCommands &commands = edits.commands;
        connect(player, &Player::changeClipPropertyRequest, player,
                [&](const QString &uuid, const QString &key, const QVariant &value) {
                    QCOMPARE(key, QStringLiteral("LeftRightTrimSize"));
                    commands.applyTrim(uuid, value.value<TimePair>());
                });
        // The main window leaves the trim page when the page says it is done.
        connect(player, &PageWithToolbar::finished, player,
                [&] { player->onMainWindowPageChanged(UiEnums::Page::Prop_General); });
        const int steps = doc->undoStack()->count();
        const auto clip = doc->clip(QStringLiteral("v"));
        player->setSelectedDocClip(clip);
        player->onMainWindowPageChanged(UiEnums::Page::Prop_Trim);
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        QVERIFY(slider->isTrimEnabled());
        const Time firstKept(kFrame / 2 + 10 * kFrame);
        slider->setTimeTrim(slider->timeMinimum() + firstKept,
                            slider->timeTrim().second - Time(20 * S));
        auto *done = player->findChild<QWidget *>(QStringLiteral("DoneButton"));
        QVERIFY(done->isVisible());
        QTest::mouseClick(done, Qt::LeftButton);
        QTRY_COMPARE(doc->undoStack()->count(), steps + 1);
        QCOMPARE(clip->leftTrim(), firstKept);
        QCOMPARE(clip->rightTrim(), Time(20 * S));
        QVERIFY(!slider->isTrimEnabled());
        QCOMPARE(slider->timeMinimum(), Time(0));
        QCOMPARE(slider->timeMaximum(), clip->end());
        QCOMPARE(player->currentTime(), Time(0));
        // The clip's start now shows the first frame kept, and a second in, the frame after it.
        QVERIFY(waitFor([&] { return shownFrame(player) == 10; }, 10000));
        player->setCurrentTime(Time(S + kFrame));
        QVERIFY(waitFor([&] { return shownFrame(player) == 11; }, 10000));
        doc->undoStack()->undo();
        QCOMPARE(clip->leftTrim(), Time(kFrame / 2));
    }

private:
    QTemporaryDir m_dir;
    QString m_clip;
    std::shared_ptr<plat::audio::FakeBackend> m_fake;
    std::unique_ptr<PlaybackDoc> m_doc;
    std::unique_ptr<Player> m_player;
};

int main(int argc, char **argv)
{
    // The per-tick debug lines would only slow the minute of play down.
    return PlayerTest::exec<TestPlayerPipeline>(argc, argv, "tst_playerpipeline", false);
}

#include "tst_playerpipeline.moc"
