#include "core/mediaprocessor.h"
#include "core/audiorender.h"
#include "core/core.h"
#include "core/videorender.h"
#include "messagecapture.h"
#include "playertestsupport.h"
#include "ui/player/audiocoverwidget.h"
#include "ui/player/fullscreencontainer.h"
#include "ui/player/rendercontainer.h"
#include "ui/player/volumebutton.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "ui/progressdialog.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace PlayerTest;

namespace {

QList<Player::State> states(const QSignalSpy &spy)
{
    QList<Player::State> list;
    for (const QList<QVariant> &args : spy)
        list << args.at(0).value<Player::State>();
    return list;
}

vormedia::Clock *clockOf(Player *player)
{
    return player->mediaProcessor()->clock();
}

QTimer *clockTimerOf(Player *player)
{
    return player->findChild<QTimer *>(QStringLiteral("PlayerClockTimer"));
}

// One tick of the player's clock timer, without waiting for it.
void tick(Player *player)
{
    QVERIFY(clockTimerOf(player)->isActive());
    QMetaObject::invokeMethod(clockTimerOf(player), "timeout");
}

int countOf(const QStringList &lines, const QString &text)
{
    return lines.filter(text).size();
}

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fake = installFakeSound();
        core::instance()->checkCapabilities();
    }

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
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QTEST(Player::isFullscreenKey(&event), "fullscreen");
        QTEST(Player::isPlayPauseKey(&event), "playPause");
        QVERIFY(!Player::isFullscreenKey(nullptr));
        QVERIFY(!Player::isPlayPauseKey(nullptr));
    }

    // Without a project nothing plays and the position reads 0.
    void withoutProjectNothingPlays()
    {
        Player player;
        QVERIFY(player.mediaProcessor());
        QSignalSpy spy(&player, &Player::stateChanged);
        MessageCapture capture;
        player.setCurrentTime(Time(2 * S));
        QCOMPARE(countOf(capture.debugs, "Ignore setCurrentTime, no doc"), 1);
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
        for (const char *name : {"RenderContainer", "BottomToolbarContainer", "PlayButton",
                                 "CurrentTimeLabel", "PlayerPosSlider", "TotalTimeLabel",
                                 "VolumeButton", "FullscreenButton"})
            QVERIFY2(player->findChild<QWidget *>(QLatin1String(name)), name);
        QCOMPARE(player->findChild<QWidget *>("BottomToolbarContainer")->height(), 47);
        auto *layout = qobject_cast<QBoxLayout *>(
            player->findChild<QWidget *>("BottomToolbarContainer")->layout());
        QVector<int> spacings;
        for (int i = 0; i < layout->count(); ++i)
            if (layout->itemAt(i)->spacerItem())
                spacings << layout->itemAt(i)->spacerItem()->sizeHint().width();
        QCOMPARE(spacings, (QVector<int>{9, 11, 6, 14}));
        QCOMPARE(clockTimerOf(player)->interval(), 33);
        QCOMPARE(player->frameDuration(), qint64(333333));
        auto *slider = player->findChild<TimeSlider *>("PlayerPosSlider");
        QCOMPARE(slider->timeMaximum(), Time(4 * S));
    }

    void playingAtTheEndStartsFromTheStart()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->setCurrentTime(Time(4 * S));
        QCOMPARE(player->currentTime(), Time(4 * S));
        QSignalSpy spy(player, &Player::stateChanged);
        MessageCapture capture;
        player->setState(Player::Playing);
        QCOMPARE(countOf(capture.infos, "Play from start:"), 1);
        QCOMPARE(states(spy), QList<Player::State>{Player::Playing});
        QVERIFY(clockOf(player)->time() < S);
        QVERIFY(player->findChild<VorButton *>(QStringLiteral("PlayButton"))->isChecked());
        player->setState(Player::Paused);
    }

    void reachingTheEndPausesExactlyOnIt()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy positions(player, &Player::sliderPosChanged);
        player->setState(Player::Playing);
        QSignalSpy spy(player, &Player::stateChanged);
        clockOf(player)->setTime(4 * S + 12345);
        tick(player);
        QCOMPARE(states(spy), QList<Player::State>{Player::Paused});
        QCOMPARE(player->currentTime(), Time(4 * S));
        QCOMPARE(clockOf(player)->time(), 4 * S);
        QVERIFY(!clockTimerOf(player)->isActive());
        QCOMPARE(positions.last().at(0).value<Time>(), Time(4 * S));
    }

    void playRangeStopsAtItsEndAndForgetsIt()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy spy(player, &Player::stateChanged);
        player->playRange(Time(S), Time(2 * S));
        QCOMPARE(states(spy), QList<Player::State>{Player::Playing});
        clockOf(player)->setTime(2 * S - 1);
        tick(player);
        QCOMPARE(player->state(), Player::Playing);
        clockOf(player)->setTime(2 * S + 5);
        tick(player);
        QCOMPARE(states(spy), (QList<Player::State>{Player::Playing, Player::Paused}));
        // The range end is forgotten: playing on runs to the end of the project.
        player->setState(Player::Playing);
        clockOf(player)->setTime(3 * S);
        tick(player);
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

    void playRangeWithEqualTimesOnlySeeks()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy spy(player, &Player::stateChanged);
        player->playRange(Time(S), Time(S));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(player->currentTime(), Time(S));
    }

    void seekCancelsRefreshAndRangeEnd()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->playRange(Time(S), Time(2 * S));
        player->setCurrentTime(Time(S + S / 2));
        QCOMPARE(player->state(), Player::Playing);
        clockOf(player)->setTime(3 * S);
        tick(player);
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);

        MessageCapture capture;
        p.doc.doc->setClipProperty(QStringLiteral("c"), QStringLiteral("ClipPos"),
                                   QVariant::fromValue(Time(0)));
        player->onDocClipPropertyChanged("c", QStringLiteral("Speed"), 1.0);
        player->setCurrentTime(Time(S));
        QCoreApplication::processEvents();
        QCOMPARE(countOf(capture.debugs, "Refresh frame after clip changes"), 0);
    }

    void burstOfPropertyChangesRefreshesOnce_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("five timing changes")
            << QStringList{"Speed", "LeftTrimSize", "RightTrimSize", "ClipDuration", "ClipPos"} << 1;
        QTest::newRow("an unrelated key") << QStringList{"Title"} << 0;
    }

    void burstOfPropertyChangesRefreshesOnce()
    {
        QFETCH(QStringList, keys);
        ColorProject p;
        Player *player = p.player.get();
        QCoreApplication::processEvents();
        MessageCapture capture;
        for (const QString &key : keys)
            player->onDocClipPropertyChanged(QStringLiteral("c"), key, QVariant());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTEST(countOf(capture.debugs, "Refresh frame after clip changes"), "refreshes");
    }

    void scrubbingIgnoresPlayPauseAndRestoresTheState()
    {
        ColorProject p;
        Player *player = p.player.get();
        QSignalSpy spy(player, &Player::stateChanged);
        player->onSliderPressed(Time(S));
        player->onSliderMoved(Time(S + 1200000)); // 120 ms: only seeks
        QCOMPARE(spy.count(), 0);
        QCOMPARE(player->currentTime(), Time(S + 1200000));
        player->onSliderMoved(Time(S + 1210000));
        QCOMPARE(states(spy), QList<Player::State>{Player::Scrubbing});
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
        emit mp->cacheStateChanged(CacheState::Low);
        QCoreApplication::processEvents();
        QVERIFY(!mp->isPlaying());
        player->setState(Player::Playing);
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
        emit mp->beginLongtermOperation(QStringLiteral("index"), 0);
        QTRY_COMPARE(player->state(), Player::Paused);
        QTRY_COMPARE(progressDialog()->windowTitle(), QStringLiteral("Applying reverse..."));
        emit mp->longtermOperationProgress(QString(), 40);
        QTRY_COMPARE(progressDialog()->value(), 40);
        emit mp->finishLongtermOperation(QString());
        QTRY_COMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

    void pictureRect_data()
    {
        QTest::addColumn<QRect>("contents");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QSize>("picture");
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
        image.fill(Qt::magenta);
        cover.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), QColor(Qt::magenta).rgb());
        cover.setText(QStringLiteral("/no/such/file.mp3"));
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
        QCoreApplication::sendEvent(host, &event);
        QFETCH(bool, leaves);
        QFETCH(bool, toggles);
        QCOMPARE(!player->isFullscreen(), leaves);
        QCOMPARE(event.isAccepted(), leaves || toggles);
        QCOMPARE(player->state(), toggles ? Player::Playing : Player::Paused);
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
        const QSize before = render->size() + QSize(0, toolbar->height());
        player->toggleFullscreen();
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        QCOMPARE(render->parentWidget(), host);
        QCOMPARE(toolbar->parentWidget(), host);
        QWidget *placeholder = player->findChild<QWidget *>(QStringLiteral("FullscreenPlaceholder"));
        QVERIFY(placeholder);
        QCOMPARE(placeholder->size(), before);
        QCOMPARE(button->icon().path(), QStringLiteral(":/svg/fullscreen-off.svg"));
        QTRY_COMPARE(render->geometry(), QRect(QPoint(), host->size()));
        QCOMPARE(toolbar->geometry(), QRect(0, host->height() - 47, host->width(), 47));
        QVERIFY(host->isHideTimerActive());

        player->toggleFullscreen();
        QVERIFY(!player->isFullscreen());
        QCoreApplication::processEvents();
        QVERIFY(!player->findChild<QWidget *>(QStringLiteral("FullscreenPlaceholder")));
        QBoxLayout *layout = player->contentLayout();
        QCOMPARE(layout->indexOf(render), 0);
        QCOMPARE(layout->indexOf(toolbar), 1);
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
        QTRY_VERIFY(toolbar->isVisible());
        QCOMPARE(toolbar->parentWidget(), player->contentWidget());
    }

    void diagnosticsTooltip()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player));
        auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
        auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
        auto *play = player->findChild<QWidget *>(QStringLiteral("PlayButton"));
        const QPoint picture = render->mapTo(player, render->rect().center());
        const QString text = player->toolTipText(picture);
        QVERIFY(text.startsWith(QStringLiteral("Clock:\t\t")));
        QVERIFY(text.contains(QStringLiteral("\nVideoPlayInfo:")));
        QVERIFY(text.contains(QStringLiteral("\n\tMainUuid:\tc")));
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
        QVERIFY(QTest::qWaitForWindowExposed(player));
        player->setCurrentTime(Time(S));
        auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
        QVERIFY(waitFor([&] {
            player->mediaProcessor()->updateFrame();
            const auto frame = player->mediaProcessor()->lockCurrentFrame();
            return frame.image() && !frame.image()->isNull() &&
                   QColor(frame.image()->pixel(10, 10)).red() > 200;
        }));
        QTest::qWait(400); // the handle's move
        QVector<QPixmap> shots;
        shots << player->grab();
        render->showAudioCover(QStringLiteral("/no/such/song.mp3"));
        QTest::qWait(100);
        shots << player->grab();
        render->showVideo();
        auto *volume = player->findChild<VolumeButton *>(QStringLiteral("VolumeButton"));
        volume->showPopupNow();
        QTRY_VERIFY(volume->isPopupVisible());
        QTest::qWait(300);
        shots << volume->popup()->grab();
        volume->closePopup();
        player->toggleFullscreen();
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        QTest::qWait(200);
        QPixmap full = host->grab();
        const qreal fullRatio = full.devicePixelRatio();
        full = full.scaled(full.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        full.setDevicePixelRatio(fullRatio);
        shots << full;
        player->toggleFullscreen();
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
        QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/player_sheet_%1x.png").arg(dpr)));
    }

private:
    std::shared_ptr<plat::audio::FakeBackend> m_fake;
};

int main(int argc, char **argv)
{
    return PlayerTest::exec<TestPlayer>(argc, argv, "tst_player");
}

#include "tst_player.moc"
