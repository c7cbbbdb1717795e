#include "playertestsupport.h"
#include "ui/player/fullscreencontainer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace PlayerTest;

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

// What a window manager sends for Alt+F4 or its close button: WM_DELETE_WINDOW, from another
// client of the X server.
void askToClose(QWidget *window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    QVERIFY(c && !xcb_connection_has_error(c));
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // A round trip before leaving: the server has taken the event before the connection goes, which
    // it need not do for requests still unread when a client hangs up.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Counts the close events that reach a widget.
class CloseWatch : public QObject
{
public:
    explicit CloseWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

// Full screen on a real X server with two screens.
class TestPlayerFullscreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        m_fake = installFakeSound();
    }

    void fullscreenUsesTheScreenOfThePlayer_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
    }

    void fullscreenUsesTheScreenOfThePlayer()
    {
        QFETCH(int, screen);
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screen >= screens.size())
            QSKIP("one screen only");
        ColorProject p;
        Player *player = p.player.get();
        const QRect area = screens.at(screen)->geometry();
        player->winId();
        player->windowHandle()->setScreen(screens.at(screen));
        player->move(area.topLeft() + QPoint(40, 40));
        player->show();
        QCOMPARE(player->screen(), screens.at(screen));
        QVERIFY(QTest::qWaitForWindowExposed(player, TestWaits::kCeilingMs));
        player->toggleFullscreen();
        auto *host = player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
        QVERIFY(QTest::qWaitForWindowExposed(host, TestWaits::kCeilingMs));
        QTRY_COMPARE(host->geometry(), area);

        // The window manager's close is refused: the picture never strands there.
        CloseWatch closes(host);
        askToClose(host);
        QTRY_VERIFY2_WITH_TIMEOUT(closes.count > 0, "the close request reaches the host",
                                  TestWaits::kCeilingMs);
        QVERIFY(host->isVisible());
        QVERIFY(player->isFullscreen());
        player->toggleFullscreen();
        QTRY_VERIFY(!host->isVisible());
    }

private:
    std::shared_ptr<plat::audio::FakeBackend> m_fake;
};

int main(int argc, char **argv)
{
    return PlayerTest::exec<TestPlayerFullscreen>(argc, argv, "tst_playerfullscreen");
}

#include "tst_playerfullscreen.moc"
