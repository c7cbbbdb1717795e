/*
 * Tests the handle on audio tiles that drags a clip along the storyboard, and the popup that shows
 * a full-size copy of a narrow audio tile. The snapping rule is checked directly through
 * AudioMoveHandle::placeFor. The other tests build a TileBoard, show it, and drive the handle with
 * window-system mouse events or with events sent straight to widgets. Places records the
 * silence-helper requests a tile emits during a drag, so a test reads either the pixel place asked
 * for or the closing "end". Cleanup closes every popup and lets pending events run before the next
 * test.
 */
#include "tilefixture.h"
#include "ui/simpletimeline/audiomovehandle.h"
#include "ui/simpletimeline/audiopopup.h"
#include "ui/simpletimeline/simpletimelineposslider.h"
#include "ui/simpletimeline/simpletimelinewidget.h"

#include <QCursor>
#include <QLineEdit>
#include <QtTest>

namespace {

// The places a tile asks for while its handle is dragged; "end" for the closing request.
class Places : public QObject
{
public:
    // Logs each AudioSilenceDurationHelper request: a valid value as its integer place, an invalid
    // value as "end". Requests for other properties are ignored.
    explicit Places(SimpleTimelineClipWidget *tile)
    {
        connect(tile, &SimpleTimelineClipWidget::changeClipPropertyRequest, this,
                [this](const QString &, const QString &key, const QVariant &value) {
                    if (key == ClipProperties::AudioSilenceDurationHelper)
                        log << (value.isValid() ? QString::number(value.toInt())
                                                : QStringLiteral("end"));
                });
    }
    // QStringList::value gives an empty string for an out-of-range index, so an empty log reads as
    // "".
    QString last() const { return log.value(log.size() - 1); }
    QStringList log;
};

// Sees the pointer's own move to a place on the screen reach the program.
class PointerArrival : public QObject
{
public:
    // Watches every event of the application. Destroying the object removes the filter, as QObject
    // deletion does for event filters.
    explicit PointerArrival(const QPoint &at) : m_at(at) { qApp->installEventFilter(this); }
    bool arrived() const { return m_arrived; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts only a move whose global position equals the target exactly.
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent *>(event)->globalPos() == m_at)
            m_arrived = true;
        // Never consumes: the event still reaches its receiver.
        return false;
    }

private:
    QPoint m_at;
    bool m_arrived = false;
};

// Queued calls and zero-delay timers posted in one round run in the next, so five rounds let short
// chains of them finish.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

} // namespace

class tst_AudioMoveHandle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void snapping_data();
    void snapping();
    void dragSnapsOrMovesFreely_data();
    void dragSnapsOrMovesFreely();
    void modifierSwitchesAtOnce();
    void dragAlwaysEnds_data();
    void dragAlwaysEnds();
    void handleShown_data();
    void handleShown();
    void dragIsOneUndoStep();
    void wideTileNeverOpensPopup();
    void escapeClosesPopupAndBlocksReopening();
    void popupSwallowsKeysDuringDrag();
    void popupForwardsOtherKeys();

private:
    // Presses the handle through the window system and moves it by the offsets given.
    static void press(AudioMoveHandle *handle);
    static void moveBy(AudioMoveHandle *handle, int dx,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void release(AudioMoveHandle *handle, int dx);
};

// No popup may stay open into the next test, or hovering there would find it already shown.
void tst_AudioMoveHandle::cleanup()
{
    VorPopup::closeAllPopups();
    settle();
}

// The press goes through the window handle at the handle's centre in window coordinates, so it
// takes the route a real click takes.
void tst_AudioMoveHandle::press(AudioMoveHandle *handle)
{
    QWidget *window = handle->window();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      handle->mapTo(window, handle->rect().center()));
}

// Offsets count from the handle's current centre. The move carries no button; the modifiers passed
// in decide whether the place snaps.
void tst_AudioMoveHandle::moveBy(AudioMoveHandle *handle, int dx, Qt::KeyboardModifiers modifiers)
{
    QWidget *window = handle->window();
    const QPoint at = handle->mapTo(window, handle->rect().center()) + QPoint(dx, 0);
    QTest::mouseEvent(QTest::MouseMove, window->windowHandle(), Qt::NoButton, modifiers, at);
}

void tst_AudioMoveHandle::release(AudioMoveHandle *handle, int dx)
{
    QWidget *window = handle->window();
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        handle->mapTo(window, handle->rect().center()) + QPoint(dx, 0));
}

// The rows put snap lines every 169 px from 0, and a distance under 6 px snaps. 173 and 165 are 4
// px off 169 and 174 is 5 px off, so all three snap; 175 and 163 are 6 px off and stay. Shift,
// Control and Alt turn snapping off, and Meta does not.
void tst_AudioMoveHandle::snapping_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    QTest::newRow("4 after a line snaps") << 173 << 0 << 169;
    QTest::newRow("4 before a line snaps") << 165 << 0 << 169;
    QTest::newRow("5 after snaps") << 174 << 0 << 169;
    QTest::newRow("6 after stays") << 175 << 0 << 175;
    QTest::newRow("6 before stays") << 163 << 0 << 163;
    QTest::newRow("near the start snaps to 0") << 3 << 0 << 0;
    QTest::newRow("second line") << 340 << 0 << 338;
    QTest::newRow("shift moves freely") << 173 << int(Qt::ShiftModifier) << 173;
    QTest::newRow("control moves freely") << 165 << int(Qt::ControlModifier) << 165;
    QTest::newRow("alt moves freely") << 3 << int(Qt::AltModifier) << 3;
    QTest::newRow("meta still snaps") << 173 << int(Qt::MetaModifier) << 169;
}

// Worked row: x = 173 moves the pointer to 1123, which is 123 px past the press. The tile at 50
// lands at 173, and the line at 169 is within 6 px, so the place becomes 169.
void tst_AudioMoveHandle::snapping()
{
    QFETCH(int, x);
    QFETCH(int, modifiers);
    // Pressed at 1000 with the tile at 50: the pointer then moved to x - 50 + 1000.
    QTEST(AudioMoveHandle::placeFor(x - 50 + 1000, 1000, 50, 169, 6,
                                    Qt::KeyboardModifiers(modifiers)),
          "expected");
}

// Same rule on a real drag: the tile starts at x 0 in its row, so dx is the unsnapped place.
void tst_AudioMoveHandle::dragSnapsOrMovesFreely_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("4 px from the line") << 173 << 0 << "169";
    QTest::newRow("6 px from the line") << 175 << 0 << "175";
    QTest::newRow("shift held") << 173 << int(Qt::ShiftModifier) << "173";
    QTest::newRow("control held") << 173 << int(Qt::ControlModifier) << "173";
    QTest::newRow("alt held") << 173 << int(Qt::AltModifier) << "173";
}

void tst_AudioMoveHandle::dragSnapsOrMovesFreely()
{
    QFETCH(int, dx);
    QFETCH(int, modifiers);
    TileBoard board;
    // A 20 s audio clip on a 500 px tile, wide enough for the handle to be visible.
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 500);
    QVERIFY(board.show());
    settle();
    auto *handle = tile->findChild<AudioMoveHandle *>();
    QVERIFY(handle && handle->isVisible());
    Places places(tile);
    QSignalSpy clicked(tile, &AbstractClipWidget::clicked);
    press(handle);
    QVERIFY(handle->isDragging());
    // The press selects the tile through the group that holds it.
    QCOMPARE(clicked.count(), 1);
    moveBy(handle, dx, Qt::KeyboardModifiers(modifiers));
    QTEST(places.last(), "expected");
    release(handle, dx);
    // The release must close the drag with exactly one "end" request.
    QCOMPARE(places.last(), QStringLiteral("end"));
    QCOMPARE(places.log.count(QStringLiteral("end")), 1);
    QVERIFY(!handle->isDragging());
}

void tst_AudioMoveHandle::modifierSwitchesAtOnce()
{
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 500);
    QVERIFY(board.show());
    settle();
    auto *handle = tile->findChild<AudioMoveHandle *>();
    QVERIFY(handle);
    Places places(tile);
    // The pointer really is where the drag goes: the keys ask for the place under it.
    const QPoint pointer = handle->mapToGlobal(handle->rect().center() + QPoint(173, 0));
    if (QCursor::pos() != pointer) {
        // The server's report of the move comes on its own time; a slow machine may deliver it
        // in the middle of the drag below, so the drag starts only after it.
        // Without a window system (offscreen) no such report comes at all.
        PointerArrival arrival(pointer);
        QCursor::setPos(pointer);
        if (QGuiApplication::platformName() == QLatin1String("xcb") &&
            !QTest::qWaitFor([&] { return arrival.arrived(); }, TestWaits::kCeilingMs))
            qWarning("The pointer's move did not reach the program");
    }
    settle();
    press(handle);
    // No key is held yet, so this move snaps.
    moveBy(handle, 173);
    QCOMPARE(places.last(), QStringLiteral("169"));
    // No mouse move in between: the key alone switches snapping off and on again.
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt}) {
        QTest::keyPress(tile, key);
        QCOMPARE(places.last(), QStringLiteral("173"));
        QTest::keyRelease(tile, key);
        QCOMPARE(places.last(), QStringLiteral("169"));
    }
    // Meta does not turn snapping off, so pressing it must send no new request.
    const int count = places.log.size();
    QTest::keyPress(tile, Qt::Key_Meta);
    QCOMPARE(places.log.size(), count);
    release(handle, 173);
}

// Every way a drag can stop must send exactly one "end" request.
void tst_AudioMoveHandle::dragAlwaysEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("release") << "release";
    QTest::newRow("escape") << "escape";
    QTest::newRow("focus lost") << "focus";
    QTest::newRow("window deactivated") << "deactivate";
    QTest::newRow("hidden") << "hide";
    QTest::newRow("tile destroyed") << "destroy";
}

void tst_AudioMoveHandle::dragAlwaysEnds()
{
    QFETCH(QString, how);
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 500);
    // A line edit to take focus from the tile in the focus case.
    QLineEdit other(&board.window);
    other.move(600, 300);
    QVERIFY(board.show());
    settle();
    auto *handle = tile->findChild<AudioMoveHandle *>();
    QVERIFY(handle);
    Places places(tile);
    press(handle);
    // Shift keeps the place free, so the first request is exactly 40.
    moveBy(handle, 40, Qt::ShiftModifier);
    QCOMPARE(places.last(), QStringLiteral("40"));
    if (how == QLatin1String("release")) {
        release(handle, 40);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(tile, Qt::Key_Escape);
    } else if (how == QLatin1String("focus")) {
        QVERIFY(tile->hasFocus());
        other.setFocus();
        settle();
    } else if (how == QLatin1String("deactivate")) {
        // A second top-level window made active takes activation away from the board's window.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        settle();
    } else if (how == QLatin1String("hide")) {
        tile->hide();
    } else {
        // Destroys every tile on the board, the dragged one among them.
        board.tiles.clear();
    }
    QCOMPARE(places.last(), QStringLiteral("end"));
    QCOMPARE(places.log.count(QStringLiteral("end")), 1);
    // Once the tiles are destroyed the handle is gone with them, so only the other cases can be
    // probed further.
    if (how != QLatin1String("destroy")) {
        QVERIFY(!handle->isDragging());
        // Later moves and the release belong to no gesture.
        moveBy(handle, 80, Qt::ShiftModifier);
        release(handle, 80);
        QCOMPARE(places.log.count(QStringLiteral("end")), 1);
    }
}

// A plain audio clip on a 400 px tile shows the handle. Looping, the silence item, missing media
// and a 90 px tile all hide it.
void tst_AudioMoveHandle::handleShown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    QTest::newRow("audio") << "A" << false << 400 << true;
    QTest::newRow("looping") << "A" << true << 400 << false;
    QTest::newRow("silence") << "S" << false << 400 << false;
    QTest::newRow("missing media") << "A!" << false << 400 << false;
    QTest::newRow("no room beside the label") << "A" << false << 90 << false;
}

void tst_AudioMoveHandle::handleShown()
{
    QFETCH(QString, kind);
    QFETCH(bool, loop);
    QFETCH(int, width);
    TileBoard board;
    const QString uuid = board.add(kind, 20);
    // Loop is set before the tile is made, so the tile starts out looping.
    if (loop)
        board.doc->setClipProperty(uuid, ClipProperties::Loop, true);
    SimpleTimelineClipWidget *tile = board.tile(uuid, width);
    QVERIFY(board.show());
    settle();
    auto *handle = tile->findChild<AudioMoveHandle *>();
    QVERIFY(handle);
    QTEST(handle->isVisible(), "shown");
    if (handle->isVisible()) {
        // Turning the loop on takes it away.
        tile->onClipPropertyChanged(ClipProperties::Loop, true);
        QVERIFY(!handle->isVisible());
    }
}

// Three 10 s photos give the graphic row known times. The audio clip starts at 0 on its own track.
void tst_AudioMoveHandle::dragIsOneUndoStep()
{
    TileBoard board;
    board.add(QStringLiteral("P"), 10);
    board.add(QStringLiteral("P"), 10);
    board.add(QStringLiteral("P"), 10);
    const QString audio = board.add(QStringLiteral("A"), 20);
    // The storyboard supplies the playhead that turns x into time. It also applies the tile's
    // requests to the document.
    SimpleTimelineWidget storyboard;
    storyboard.onDocumentChanged(board.doc.data());
    SimpleTimelineClipWidget *tile = board.tile(audio, 500);
    // Requests reach the document only through this connection.
    connect(tile, &SimpleTimelineClipWidget::changeClipPropertyRequest, &storyboard,
            &SimpleTimelineWidget::changeClipProperty);
    QVERIFY(board.show());
    settle();
    auto *handle = tile->findChild<AudioMoveHandle *>();
    QVERIFY(handle);
    QUndoStack *stack = board.doc->undoStack();
    const int steps = stack->count();
    press(handle);
    // 0 s, then about 2 s, then about 3 s along the photos of 10 s (169 px each).
    moveBy(handle, 34, Qt::ShiftModifier);
    auto *playhead = storyboard.findChild<SimpleTimelinePosSlider *>();
    QVERIFY(playhead);
    // The clip is already at the time under x 34 during the drag, before any release.
    QCOMPARE(board.doc->clip(audio)->position(), playhead->timeAtX(34));
    moveBy(handle, 51, Qt::ShiftModifier);
    release(handle, 51);
    const Time moved = playhead->timeAtX(51);
    QVERIFY(DocTest::sec(2.9) < moved && moved < DocTest::sec(3.1));
    QCOMPARE(board.doc->clip(audio)->position(), moved);
    // Both moves and the release together add one undo step.
    QCOMPARE(stack->count(), steps + 1);
    // Nothing stays open: the next edit is a step of its own.
    board.doc->setClipPropertyUndoable(audio, ClipProperties::Loop, true);
    QCOMPARE(stack->count(), steps + 2);
    // The first undo takes back the loop and the second the whole drag, so the clip returns to 0
    // and is still the only clip on the audio track.
    stack->undo();
    stack->undo();
    QCOMPARE(board.doc->clip(audio)->position(), Time());
    QCOMPARE(board.doc->clipsOfTrack(board.audioTrack), QStringList{audio});
}

// Hovering a 500 px tile opens no popup, unlike the 40 px tiles in the tests below.
void tst_AudioMoveHandle::wideTileNeverOpensPopup()
{
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 500);
    QVERIFY(board.show());
    settle();
    // The enter event is sent straight to the tile, so the pointer's real position plays no part.
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), tile->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(tile, &enter);
    settle();
    QVERIFY(!tile->findChild<AudioPopup *>());
}

void tst_AudioMoveHandle::escapeClosesPopupAndBlocksReopening()
{
    TileBoard board;
    // A 40 px tile is narrower than its full audio size, so hovering it opens the popup with a
    // full-size copy.
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 40);
    QVERIFY(board.show());
    settle();
    // Leave comes before enter, so each call is a fresh hover.
    const auto hover = [tile] {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), tile->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(tile, &enter);
        settle();
    };
    hover();
    QPointer<AudioPopup> popup = tile->findChild<AudioPopup *>();
    QVERIFY(popup);
    auto *copy = popup->findChild<SimpleTimelineClipWidget *>();
    QVERIFY(copy);
    QCOMPARE(copy->size(), tile->fullAudioTileSize());
    QVERIFY(copy->width() > tile->width());
    QTest::keyClick(popup.data(), Qt::Key_Escape);
    settle();
    // The QPointer turns null once the popup is deleted.
    QVERIFY(!popup);
    hover();
    QVERIFY(!tile->findChild<AudioPopup *>());
}

void tst_AudioMoveHandle::popupSwallowsKeysDuringDrag()
{
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 40);
    QVERIFY(board.show());
    settle();
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), tile->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(tile, &enter);
    settle();
    QPointer<AudioPopup> popup = tile->findChild<AudioPopup *>();
    QVERIFY(popup);
    auto *copy = popup->findChild<SimpleTimelineClipWidget *>();
    auto *handle = copy->findChild<AudioMoveHandle *>();
    QVERIFY(handle);
    Places places(tile);
    QSignalSpy closes(tile, &AbstractClipWidget::closeClicked);
    const QPoint at = handle->rect().center();
    // The press is sent straight to the copy's handle in its own coordinates.
    QMouseEvent down(QEvent::MouseButtonPress, at, handle->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &down);
    QVERIFY(handle->isDragging());
    QVERIFY(popup->isDragging());
    // Escape, Delete and an ordinary letter must all be accepted by the popup while a drag runs,
    // so none reaches the tile.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Delete), int(Qt::Key_A)}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(popup.data(), &event);
        QVERIFY(event.isAccepted());
    }
    settle();
    QVERIFY(popup);
    // The Delete key during the drag did not close the tile.
    QCOMPARE(closes.count(), 0);
    // The copy's drag is a drag of the storyboard tile: the place counts from the tile.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 0), handle->mapToGlobal(at) + QPoint(30, 0),
                     Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(handle, &move);
    QCOMPARE(places.last(), QString::number(tile->x() + 30));
    // Releasing ends the drag with the closing request, and the popup stops dragging.
    QMouseEvent up(QEvent::MouseButtonRelease, at, handle->mapToGlobal(at), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &up);
    QCOMPARE(places.last(), QStringLiteral("end"));
    QVERIFY(!popup->isDragging());
}

void tst_AudioMoveHandle::popupForwardsOtherKeys()
{
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A"), 20), 40);
    QVERIFY(board.show());
    settle();
    // Checked and focused, so that a forwarded Delete acts on the tile.
    tile->setChecked(true);
    tile->setFocus();
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), tile->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(tile, &enter);
    settle();
    QPointer<AudioPopup> popup = tile->findChild<AudioPopup *>();
    QVERIFY(popup);
    // Opening the popup leaves keyboard focus on the tile.
    QCOMPARE(QApplication::focusWidget(), tile);
    QSignalSpy closes(tile, &AbstractClipWidget::closeClicked);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(popup.data(), &event);
    settle();
    // The storyboard tile took the key: the popup is gone and stays away for a while.
    QCOMPARE(closes.count(), 1);
    QVERIFY(!popup);
    // Entering again right away must not bring the popup back.
    QApplication::sendEvent(tile, &enter);
    settle();
    QVERIFY(!tile->findChild<AudioPopup *>());
}

int main(int argc, char **argv)
{
    return runTileTest<tst_AudioMoveHandle>(argc, argv, QStringLiteral("tst_audiomovehandle"));
}

#include "tst_audiomovehandle.moc"
