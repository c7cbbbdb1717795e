#include "programuitestapp.h"
#include "ui/player/player.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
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

    void stateChangesAreAnnouncedOnce()
    {
        Player player;
        QSignalSpy spy(&player, &Player::stateChanged);
        QCOMPARE(player.state(), Player::Paused);
        player.setState(Player::Paused);
        QCOMPARE(spy.count(), 0);
        player.togglePlayPause();
        player.setState(Player::Playing);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(player.state(), Player::Playing);
        player.togglePlayPause();
        QCOMPARE(player.state(), Player::Paused);
        QCOMPARE(spy.count(), 2);
    }

    void fullscreenTogglesBackAndForth()
    {
        Player player;
        QSignalSpy spy(&player, &Player::fullscreenToggled);
        player.toggleFullscreen();
        player.toggleFullscreen();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }
};

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<TestPlayer>(argc, argv, QStringLiteral("tst_player"));
}

#include "tst_player.moc"
