/*
 * Exercises the storyboard row widget in both its graphic and audio kinds: library drags that show
 * a placeholder and drops that place clips, tile moves by mouse and the ways they end early,
 * keyboard selection and Delete, rows following position changes made on the document, and the
 * row's self-check of its own layout. RowBoard builds the two rows inside a scroll area over a
 * Storyboard document. It turns the document's add, delete and position signals into tile
 * creation, removal and re-placing, and turns the rows' move and place requests into edit
 * commands. Each test drives a row with synthetic drag, mouse or key events, then compares the
 * row's layout order (rowText) with the clip order in the document. Drag events are sent straight
 * to a row widget, while mouse presses and moves go through the window handle so the row's mouse
 * grab and start-drag distance take part. cleanup() drops any leftover grab and runs queued
 * deleteLater calls so that no state carries into the next test.
 */
#include "document/mimedata.h"
#include "metrics/sourceformats.h"
#include "tilefixture.h"
#include "ui.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/clipwidgetsselectionpainter.h"
#include "ui/widgets/dndvisualizer.h"
#include "ui/widgets/dragicon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>

using DocTest::sec;

// The drop request hands the drag's data on as a plain object.
Q_DECLARE_METATYPE(const QObject *)

namespace {

// Width fixed on every audio tile in added(), whatever the clip's duration. Audio hit points and
// placeholder widths in the tests are computed from it; moveAudioByMouse, for example, aims at x =
// 300 + 1 + 250, which is 250 px into the tile that follows a 300 px placeholder.
constexpr int kAudioTileWidth = 300;

// Library entries as the library view puts them into a drag: "V P A" gives a video, a photo and
// an audio item; "T" a text preset, "E" an effect.
QMimeData *libraryDrag(const QString &kinds)
{
    // The model and its items are destroyed when this function returns, so the returned mime data
    // can only hold what encodeLibraryItems took from the indexes during the call.
    QStandardItemModel model;
    QModelIndexList indexes;
    // Splitting with SkipEmptyParts ignores repeated spaces, and an empty string gives an empty
    // index list. Only the first character of each word is looked at, so "Video" is read as 'V'.
    for (const QString &kind : kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Enums::ClipType type = Enums::UndefinedClip;
        QString uuid;
        switch (kind.at(0).toLatin1()) {
        case 'V':
            type = Enums::VideoClip;
            uuid = QStringLiteral("{video}");
            break;
        case 'P':
            type = Enums::PhotoClip;
            uuid = QStringLiteral("{photo}");
            break;
        case 'C':
            type = Enums::ColorClip;
            uuid = QStringLiteral("{color}");
            break;
        case 'A':
            type = Enums::AudioClip;
            uuid = QStringLiteral("{audio}");
            break;
        case 'T':
            type = Enums::TextClip;
            uuid = QStringLiteral("{preset}");
            break;
        case 'E':
            type = Enums::EffectClip;
            uuid = QStringLiteral("{effect}");
            break;
        // An unknown letter keeps UndefinedClip and an empty id, but its item is still appended,
        // so it still counts as one entry in the drag.
        default:
            break;
        }
        // appendRow hands the item to the model, which frees it along with the model.
        auto *item = new QStandardItem;
        // The clip type is stored under UserRole + 3 and the library id under UserRole + 1; the
        // items carry nothing else.
        item->setData(int(type), Qt::UserRole + 3);
        item->setData(uuid, Qt::UserRole + 1);
        model.appendRow(item);
        // index() is only valid after appendRow; taken earlier it would be an invalid index.
        indexes.append(item->index());
    }
    return MimeData::encodeLibraryItems(indexes);
}

// Only the low 24 bits (red, green, blue) are compared, so alpha is ignored: 0xFF232323 and
// 0x00232323 both match 0x232323.
bool sameColor(QRgb pixel, QRgb wanted)
{
    return (pixel & 0xFFFFFF) == (wanted & 0xFFFFFF);
}

} // namespace

// The storyboard document shown in two rows inside the storyboard's scroll area, kept in step
// with the document as the storyboard page does: tiles are made, inserted, re-sorted and
// removed on the document's signals. Drops and moves are carried out by the edit commands.
struct RowBoard : Storyboard
{
    // Parent of the scroll area and the context object of every connection made in the constructor
    // and in added(), so all of those handlers are cut off when the board is destroyed.
    QWidget window;
    // Holds both rows and is passed to every tile, so tiles and rows scroll together inside the
    // area.
    QWidget *content;
    ClipsScrollArea *area;
    SimpleTimelineTrackWidget *graphic;
    SimpleTimelineTrackWidget *audio;
    // Track id read once in the constructor. Audio drops and clips added with 'A' go to this
    // track, and the graphic row maps to the base's row.
    QString audioTrack;
    // Clip uuid to tile, filled in added() and emptied in deleted(). The position handler looks
    // tiles up here, so a clip that has no tile is ignored.
    QHash<QString, SimpleTimelineClipWidget *> tiles;
    // Off: close requests are only recorded.
    bool deleteOnClose = true;
    // Uuids in the order their tiles' close signal fired, whether or not a delete followed.
    QStringList closeRequests;

    // Lays out the graphic row above the audio row with no margins and 4 px between them in a
    // 1200×300 window, then wires the document and row signals.
    RowBoard() : content(new QWidget)
    {
        // The area is a child of the window and shows content, so row coordinates and window
        // coordinates differ by the scroll offset.
        area = new ClipsScrollArea(content, &window);
        graphic =
            new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::GraphicRow, area, content);
        graphic->setObjectName(QStringLiteral("GraphicTrack"));
        audio = new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::AudioRow, area, content);
        audio->setObjectName(QStringLiteral("AudioTrack"));
        // The audio row is fixed at 41 px, so audio hit points use y = 20, which lies inside it.
        // The graphic row takes the remaining height.
        audio->setFixedHeight(41);
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        rows->addWidget(graphic);
        rows->addWidget(audio);
        window.resize(1200, 300);
        // The window has no layout, so the area covers the window's initial rect and does not
        // follow later resizes.
        area->setGeometry(window.rect());
        audioTrack = doc->mainAudioTrack(true);
        QObject::connect(doc.data(), &Document::clipAdded, &window,
                         [this](const QString &uuid, const QString &track) { added(uuid, track); });
        QObject::connect(doc.data(), &Document::clipDeleted, &window,
                         [this](const QString &uuid) { deleted(uuid); });
        QObject::connect(doc.data(), &Document::clipPropertyChanged, &window,
                         [this](const QString &uuid, const QString &key) {
                             // Only position changes are forwarded, and only for clips that have a
                             // tile. Other properties, such as Loop, never reach the tiles through
                             // here, which is why loopingTileStays calls onClipPropertyChanged
                             // itself.
                             if (key == ClipProperties::ClipPos && tiles.contains(uuid))
                                 rowOf(tiles.value(uuid))->onDocClipMoved(tiles.value(uuid));
                         });
        // Both rows are wired the same way. The place lambda captures r so that place() knows
        // which track the drop belongs to.
        for (SimpleTimelineTrackWidget *r : {graphic, audio}) {
            QObject::connect(r, &SimpleTimelineTrackWidget::clipMoveRequested, &window,
                             [this](SimpleTimelineClipWidget *tile, int from, int to) {
                                 // The row only reports the tile and its from and to indexes; the
                                 // document changes through the command, which moveByMouse sees as
                                 // a single "Move clip" undo step.
                                 commands.moveClip(tile->clipUuid(), from, to);
                             });
            QObject::connect(r, &SimpleTimelineTrackWidget::placeOnTimelineRequested, &window,
                             [this, r](const QObject *data, int index) {
                                 // The signal carries the data as a const QObject*, the metatype
                                 // declared above. qobject_cast turns it back into mime data, or
                                 // null if it is another kind of object.
                                 place(r, qobject_cast<const QMimeData *>(data), index);
                             });
        }
    }

    // Decides by parent alone: a widget whose parent is the audio row maps to audio, and anything
    // else, including null or a non-tile widget, maps to graphic.
    SimpleTimelineTrackWidget *rowOf(QWidget *tile) const
    {
        return tile && tile->parentWidget() == audio ? audio : graphic;
    }

    void added(const QString &uuid, const QString &track)
    {
        // Only the base's row and the audio track have rows here; clips added to any other track
        // get no tile.
        SimpleTimelineTrackWidget *r = track == row          ? graphic
                                       : track == audioTrack ? audio
                                                             : nullptr;
        if (!r)
            return;
        // The tile is created with the clip's data and its row. The row is chosen from the track
        // the signal named.
        auto *tile = new SimpleTimelineClipWidget(doc.data(), doc->clip(uuid), r, content);
        if (r == audio)
            tile->setFixedWidth(kAudioTileWidth);
        tiles.insert(uuid, tile);
        area->group()->registerClipWidget(tile);
        // The close button first records the uuid, then deletes only while deleteOnClose is on;
        // keys() turns it off so a Delete leaves the tiles in place to be checked.
        QObject::connect(tile, &AbstractClipWidget::closeClicked, &window, [this, uuid] {
            closeRequests << uuid;
            if (deleteOnClose)
                commands.deleteClip(uuid);
        });
        // The row is told the clip's index in its document track, read after the document has
        // added the clip, so the new tile lands where the document order puts it.
        r->onDocClipAdded(doc->indexInTrack(uuid), tile);
        tile->show();
        // Raised after every new tile so the selection painter stays stacked above the tiles shown
        // so far.
        area->selectionPainter()->raise();
    }

    void deleted(const QString &uuid)
    {
        // take() removes the entry. A uuid without a tile, from another track or deleted twice,
        // gives null and nothing else happens.
        SimpleTimelineClipWidget *tile = tiles.take(uuid);
        if (!tile)
            return;
        // The tile leaves the row's layout first so the row no longer counts it. deleteLater,
        // rather than delete, is needed because a close click leads here from inside the tile's
        // own signal.
        rowOf(tile)->removeClipWidget(tile);
        tile->hide();
        tile->deleteLater();
    }

    // What the page does with a drop: the items as clips from the drop's place on, one step.
    void place(SimpleTimelineTrackWidget *r, const QMimeData *data, int index)
    {
        // The decoded items become consecutive clips from the drop index on, item i at index + i.
        // Dropping "P V" at 1 on a two-clip row puts P at 1, V at 2 and the old second clip at 3,
        // all inside one "Add clips" undo group.
        const QList<LibraryItemRef> items = MimeData::decodeLibraryItems(data);
        commands.beginGroup(QStringLiteral("Add clips"));
        for (int i = 0; i < items.size(); ++i)
            commands.createClip(r == audio ? audioTrack : row, Enums::ClipType(items.at(i).type),
                                items.at(i).uuid, items.at(i).duration, index + i);
        commands.endGroup();
    }

    // Appends a clip straight to the document, not through the commands, and then clears the undo
    // stack so each test starts with an empty history. 'A' goes to the audio track; every other
    // letter uses the base's typeOf and libraryOf.
    QString add(QChar letter, double seconds = 4)
    {
        const bool sound = letter == QLatin1Char('A');
        const QString track = sound ? audioTrack : row;
        const QString uuid = doc->addClip(sound ? Enums::AudioClip : typeOf(letter), track,
                                          sound ? QStringLiteral("{audio}") : libraryOf(letter),
                                          navigator.trackEnd(track), sec(seconds));
        doc->undoStack()->clear();
        return uuid;
    }

    SimpleTimelineClipWidget *tileAt(SimpleTimelineTrackWidget *r, int index) const
    {
        // Casts the widget at a layout index. The placeholder, the end spacer or any other widget
        // give null, and the index must exist in the layout.
        return qobject_cast<SimpleTimelineClipWidget *>(r->layout()->itemAt(index)->widget());
    }

    // The row as letters in layout order: "P P _ P" with "_" for the placeholder.
    QString rowText(SimpleTimelineTrackWidget *r) const
    {
        // Each tile is written as its clip's index in the document track and the placeholder as
        // "_". An intact row therefore reads "0 1 2", and spacers and other widgets are left out.
        QStringList parts;
        for (int i = 0; i < r->layout()->count(); ++i) {
            QWidget *w = r->layout()->itemAt(i)->widget();
            if (auto *tile = qobject_cast<SimpleTimelineClipWidget *>(w))
                parts << QString::number(doc->indexInTrack(tile->clipUuid()));
            else if (w && w->objectName() == QLatin1String("DropTargetWidget"))
                parts << QStringLiteral("_");
        }
        return parts.join(QLatin1Char(' '));
    }

    // The tiles stand in the document's order, and the self-check finds nothing.
    void checkRows()
    {
        // For each row the expected text is "0 1 … n−1" for the n clips of its track. A tile out
        // of order, a missing or extra tile, or a leftover placeholder makes the compare fail, and
        // the row's self-check must also pass.
        for (SimpleTimelineTrackWidget *r : {graphic, audio}) {
            const QString track = r == audio ? audioTrack : row;
            QStringList expected;
            for (int i = 0; i < doc->sortedClipsOfTrack(track).size(); ++i)
                expected << QString::number(i);
            // QCOMPARE in a helper returns from the helper only, not from the test, which is why
            // randomEdits checks QTest::currentTestFailed afterwards.
            QCOMPARE(rowText(r), expected.join(QLatin1Char(' ')));
            QVERIFY(r->startSelfCheck());
        }
    }

    // Shows and activates the window and answers whether it became both exposed and active within
    // the ceiling. Tests wrap it in QVERIFY so that mouse and key steps never run against a window
    // that is not up.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs) &&
               QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs);
    }

    // Maps a widget point to window coordinates, which the window-handle mouse calls below expect.
    QPoint inWindow(QWidget *w, const QPoint &pos) const { return w->mapTo(&window, pos); }

    // A library drag over the row: enter, then one move per point; answers whether the last
    // event was accepted.
    static bool dragOver(QWidget *r, QMimeData *data, const QList<QPoint> &points)
    {
        // Enter uses the first point, or a null point for an empty list. Then every point, the
        // first one included, gets a move; the first refused event ends the loop and is the
        // answer.
        QDragEnterEvent enter(points.value(0), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(r, &enter);
        bool accepted = enter.isAccepted();
        for (const QPoint &p : points) {
            if (!accepted)
                break;
            QDragMoveEvent move(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(r, &move);
            accepted = move.isAccepted();
        }
        return accepted;
    }

    static bool drop(QWidget *r, QMimeData *data, const QPoint &p)
    {
        // A bare drop with no enter or moves beforehand. Tests call dragOver first when they want
        // a placeholder to be in place.
        QDropEvent event(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(r, &event);
        return event.isAccepted();
    }

    // Presses the tile's centre through the window system and moves the pointer in steps of
    // at most `step` pixels to the row point.
    void pressAndMove(QWidget *tile, const QPoint &to, int step = 30)
    {
        // Presses and moves go through the window handle rather than sendEvent, so Qt's mouse grab
        // routing applies and the row sees the same event sequence as from a real pointer.
        QWindow *handle = window.windowHandle();
        QPoint at = inWindow(tile, tile->rect().center());
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        const QPoint target = inWindow(rowOf(tile), to);
        // Each step changes each axis by at most step px and never overshoots, so the loop ends
        // exactly on the target: from x 100 to 170 with step 30 the pointer visits 130, 160 and
        // 170. The target is mapped from rowOf(tile), so `to` is in row coordinates.
        while (at != target) {
            const QPoint delta = target - at;
            at += QPoint(qBound(-step, delta.x(), step), qBound(-step, delta.y(), step));
            QTest::mouseEvent(QTest::MouseMove, handle, Qt::NoButton, Qt::NoModifier, at);
        }
    }

    // Releases at a point given in r's coordinates, sent through the window handle like the press.
    void release(QWidget *r, const QPoint &at)
    {
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(r, at));
    }
};

// Each test builds its own RowBoard. init lets pending events run first, and cleanup releases any
// leftover mouse grab and runs queued deleteLater calls.
class tst_SimpleTimelineTrackWidget : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can only record arguments of registered types: the tile of clipMoveRequested and
    // the data object of placeOnTimelineRequested.
    void initTestCase()
    {
        qRegisterMetaType<SimpleTimelineClipWidget *>();
        qRegisterMetaType<const QObject *>();
    }
    void init() { QCoreApplication::processEvents(); }
    void cleanup()
    {
        // A failed test can leave a row holding the mouse, which would swallow the next test's
        // mouse events.
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        // Tiles removed with deleteLater are destroyed here, before the next test creates its
        // board.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void acceptedDrags_data();
    void acceptedDrags();
    void disabledRowTakesNoDrops();
    void audioHalves();
    void dropWithoutPlaceholder();
    void outOfView();
    void dropPlacesAndEnds();
    void releaseBeforeDragDistance();
    void loopingTileStays();
    void moveByMouse();
    void moveAudioByMouse();
    void dragEnds_data();
    void dragEnds();
    void keys_data();
    void keys();
    void indexOf();
    void burstOfTiles();
    void docClipMoved_data();
    void docClipMoved();
    void selfCheck_data();
    void selfCheck();
    void selfCheckOnTimer();
    void randomEdits();
    void placeholderSheet();
    void dragPicture();
};

// Only one kind of item, on the row of that kind.
void tst_SimpleTimelineTrackWidget::acceptedDrags_data()
{
    // The rows are: items, whether the graphic row takes them, whether the audio row takes them.
    // "V A" is refused by both rows, while "T A" still goes to the audio row, so a text preset
    // next to audio does not block it.
    QTest::addColumn<QString>("items");
    QTest::addColumn<bool>("graphicTakes");
    QTest::addColumn<bool>("audioTakes");
    QTest::newRow("video") << "V" << true << false;
    QTest::newRow("photo and colour") << "P C" << true << false;
    QTest::newRow("audio") << "A A" << false << true;
    QTest::newRow("video and audio") << "V A" << false << false;
    QTest::newRow("text only") << "T" << false << false;
    QTest::newRow("effect only") << "E" << false << false;
    QTest::newRow("text and audio") << "T A" << false << true;
}

void tst_SimpleTimelineTrackWidget::acceptedDrags()
{
    QFETCH(QString, items);
    QFETCH(bool, graphicTakes);
    QFETCH(bool, audioTakes);
    // One photo and one song so that each row has a tile to aim at.
    RowBoard board;
    board.add(QLatin1Char('P'));
    board.add(QLatin1Char('A'));
    QVERIFY(board.show());
    QScopedPointer<QMimeData> data(libraryDrag(items));
    // Counts the graphic row's visibility changes; exactly one, the placeholder appearing, when
    // the row takes the drag.
    QSignalSpy shown(board.graphic, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged);
    const QPoint overGraphic = board.tileAt(board.graphic, 0)->geometry().center();
    // The point is a tile centre in row coordinates, and the result is that of the last move
    // event.
    QCOMPARE(RowBoard::dragOver(board.graphic, data.data(), {overGraphic}), graphicTakes);
    QCOMPARE(board.graphic->isDropTargetVisible(), graphicTakes);
    QCOMPARE(shown.count(), graphicTakes ? 1 : 0);
    const QPoint overAudio = board.tileAt(board.audio, 0)->geometry().center();
    QCOMPARE(RowBoard::dragOver(board.audio, data.data(), {overAudio}), audioTakes);
    QCOMPARE(board.audio->isDropTargetVisible(), audioTakes);
    // Plain file lists are not the library's.
    QMimeData files;
    // A plain URL list is not library data, and the graphic row refuses it.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))});
    QVERIFY(!RowBoard::dragOver(board.graphic, &files, {overGraphic}));
}

void tst_SimpleTimelineTrackWidget::disabledRowTakesNoDrops()
{
    RowBoard board;
    const QString song = board.add(QLatin1Char('A'));
    QVERIFY(board.show());
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("A")));
    const QPoint over = board.tileAt(board.audio, 0)->geometry().center();
    // With dragging off, the row refuses drops and shows no placeholder.
    board.audio->setDragEnabled(false);
    QVERIFY(!RowBoard::dragOver(board.audio, data.data(), {over}));
    QVERIFY(!board.audio->isDropTargetVisible());
    // Nor does a tile of the row start a move.
    SimpleTimelineClipWidget *tile = board.tiles.value(song);
    // Called directly with a global point. A row that is allowed to start a move would take the
    // mouse grab here, and a disabled one must not.
    board.audio->beginDragTracking(tile->mapToGlobal(tile->rect().center()));
    QVERIFY(QWidget::mouseGrabber() != board.audio);
    // Turning dragging back on restores drop acceptance at the same point.
    board.audio->setDragEnabled(true);
    QVERIFY(RowBoard::dragOver(board.audio, data.data(), {over}));
}

// The halves of an audio tile decide the side; the last tile's right half first puts the
// placeholder before it (the row counts the end spacer), the next move after it.
void tst_SimpleTimelineTrackWidget::audioHalves()
{
    RowBoard board;
    board.add(QLatin1Char('A'));
    board.add(QLatin1Char('A'));
    QVERIFY(board.show());
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("A")));
    QSignalSpy geometry(board.audio, &SimpleTimelineTrackWidget::dropTargetGeometryChanged);
    SimpleTimelineClipWidget *last = board.tileAt(board.audio, 1);
    // Lambdas so that each call reads the tile's current geometry, because the tile shifts right
    // once the placeholder is put before it. x 250 lies in the right half of a 300 px tile and x
    // 50 in the left half.
    const auto rightHalf = [&] { return last->geometry().topLeft() + QPoint(250, 20); };
    const auto leftHalf = [&] { return last->geometry().topLeft() + QPoint(50, 20); };
    QVERIFY(RowBoard::dragOver(board.audio, data.data(), {rightHalf()}));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("0 _ 1"));
    QCOMPARE(geometry.count(), 1);
    // A library placeholder is 168 px wide even in the audio row, whose tiles are 300 px.
    QCOMPARE(geometry.last().at(0).toRect().width(), 168);
    QVERIFY(RowBoard::dragOver(board.audio, data.data(), {rightHalf()}));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("0 1 _"));
    QVERIFY(RowBoard::dragOver(board.audio, data.data(), {leftHalf()}));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("0 _ 1"));
    // The first tile's left half puts it first; the placeholder itself changes nothing.
    SimpleTimelineClipWidget *first = board.tileAt(board.audio, 0);
    QVERIFY(RowBoard::dragOver(board.audio, data.data(),
                               {first->geometry().topLeft() + QPoint(20, 20)}));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("_ 0 1"));
    // A point on the placeholder itself leaves the order as it is.
    QWidget *placeholder = board.audio->findChild<QWidget *>(QStringLiteral("DropTargetWidget"));
    QVERIFY(RowBoard::dragOver(board.audio, data.data(), {placeholder->geometry().center()}));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("_ 0 1"));
    // A leave takes the placeholder out and hides it; the row reads "0 1" again.
    QDragLeaveEvent leave;
    QApplication::sendEvent(board.audio, &leave);
    QCOMPARE(board.rowText(board.audio), QStringLiteral("0 1"));
    QVERIFY(!board.audio->isDropTargetVisible());
}

void tst_SimpleTimelineTrackWidget::dropWithoutPlaceholder()
{
    RowBoard board;
    board.add(QLatin1Char('P'));
    QVERIFY(board.show());
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("P")));
    QSignalSpy requests(board.graphic, &SimpleTimelineTrackWidget::placeOnTimelineRequested);
    // An enter alone is accepted, but without a move no placeholder is shown, so the drop that
    // follows is refused and nothing is requested.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.data(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(board.graphic, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(!RowBoard::drop(board.graphic, data.data(), QPoint(10, 10)));
    QCOMPARE(requests.count(), 0);
    // A point out of view hides a shown placeholder, and a drop then does nothing either.
    QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {QPoint(10, 10)}));
    QVERIFY(board.graphic->isDropTargetVisible());
    // The first point shows the placeholder. x 3000 lies beyond the 1200 px window, so that move
    // is refused and the placeholder is hidden.
    QVERIFY(!RowBoard::dragOver(board.graphic, data.data(), {QPoint(10, 10), QPoint(3000, 10)}));
    QVERIFY(!board.graphic->isDropTargetVisible());
    QVERIFY(!RowBoard::drop(board.graphic, data.data(), QPoint(3000, 10)));
    QCOMPARE(requests.count(), 0);
    // Neither refused drop changed the document: it still holds one clip.
    QCOMPARE(board.doc->sortedClipsOfTrack(board.row).size(), 1);
}

// A point of the row that the scroll area does not show takes no drop.
void tst_SimpleTimelineTrackWidget::outOfView()
{
    RowBoard board;
    // Nine photos are more than the 1200 px viewport shows; the check just below confirms that the
    // ninth tile's centre is outside it before the test relies on that.
    for (int i = 0; i < 9; ++i)
        board.add(QLatin1Char('P'));
    QVERIFY(board.show());
    SimpleTimelineClipWidget *last = board.tileAt(board.graphic, 8);
    QVERIFY(!board.area->viewport()->rect().contains(
        last->mapTo(board.area->viewport(), last->rect().center())));
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("P")));
    QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {QPoint(10, 10)}));
    QVERIFY(board.graphic->isDropTargetVisible());
    QVERIFY(!RowBoard::dragOver(board.graphic, data.data(), {last->geometry().center()}));
    QVERIFY(!board.graphic->isDropTargetVisible());
    // Scrolled into view, the same tile takes it.
    board.area->horizontalScrollBar()->setValue(board.area->horizontalScrollBar()->maximum());
    QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {last->geometry().center()}));
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("0 1 2 3 4 5 6 7 _ 8"));
}

// A drop asks for the placeholder's place; the placeholder stays until the first new tile.
void tst_SimpleTimelineTrackWidget::dropPlacesAndEnds()
{
    RowBoard board;
    const QString first = board.add(QLatin1Char('P'));
    const QString second = board.add(QLatin1Char('C'));
    QVERIFY(board.show());
    // Two items dropped over the second tile. The placeholder sits at 1, the request asks for
    // index 1, and place() makes four clips with the old first clip first and the old second clip
    // last.
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("P V")));
    QSignalSpy requests(board.graphic, &SimpleTimelineTrackWidget::placeOnTimelineRequested);
    QSignalSpy shown(board.graphic, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged);
    const QPoint over = board.tiles.value(second)->geometry().center();
    QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {over}));
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("0 _ 1"));
    QVERIFY(RowBoard::drop(board.graphic, data.data(), over));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(1).toInt(), 1);
    QVERIFY(!board.graphic->isDropTargetVisible());
    // Two visibility changes: shown on the move, hidden once the drop is handled.
    QCOMPARE(shown.count(), 2);
    QCOMPARE(board.doc->sortedClipsOfTrack(board.row).size(), 4);
    QCOMPARE(board.doc->sortedClipsOfTrack(board.row).first(), first);
    QCOMPARE(board.doc->sortedClipsOfTrack(board.row).last(), second);
    QCOMPARE(board.doc->undoStack()->count(), 1);
    QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Add clips"));
    board.checkRows();
    // A drop that places nothing ends with the page's word.
    QObject::disconnect(board.graphic, &SimpleTimelineTrackWidget::placeOnTimelineRequested,
                        nullptr, nullptr);
    QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {over}));
    QVERIFY(RowBoard::drop(board.graphic, data.data(), over));
    QVERIFY(board.graphic->isDropTargetVisible());
    board.graphic->finishDrop();
    QVERIFY(!board.graphic->isDropTargetVisible());
    // After finishDrop no placeholder is left in the row.
    QCOMPARE(board.rowText(board.graphic).count(QLatin1Char('_')), 0);
}

void tst_SimpleTimelineTrackWidget::releaseBeforeDragDistance()
{
    RowBoard board;
    board.add(QLatin1Char('P'));
    board.add(QLatin1Char('P'));
    QVERIFY(board.show());
    QSignalSpy moves(board.graphic, &SimpleTimelineTrackWidget::clipMoveRequested);
    QSignalSpy shown(board.graphic, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged);
    SimpleTimelineClipWidget *tile = board.tileAt(board.graphic, 0);
    // The pointer ends distance − 2 px from the press, so it really moves (distance > 2 is
    // checked) but stays short of the start-drag distance.
    const int distance = QApplication::startDragDistance();
    QVERIFY(distance > 2);
    const QPoint centre = tile->geometry().center();
    board.pressAndMove(tile, centre + QPoint(distance - 2, 0));
    // Pressing a tile makes the row take the mouse grab before any move begins.
    QCOMPARE(QWidget::mouseGrabber(), board.graphic);
    // Releasing short of the distance starts no move: no request, no placeholder, the grab
    // released, the tile at its own width and no undo step.
    board.release(board.graphic, centre + QPoint(distance - 2, 0));
    QCOMPARE(moves.count(), 0);
    QCOMPARE(shown.count(), 0);
    QVERIFY(!QWidget::mouseGrabber());
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("0 1"));
    QCOMPARE(tile->width(), tile->sizeHint().width());
    QCOMPARE(board.doc->undoStack()->count(), 0);
}

void tst_SimpleTimelineTrackWidget::loopingTileStays()
{
    RowBoard board;
    const QString song = board.add(QLatin1Char('A'));
    board.add(QLatin1Char('A'));
    // The row is not told about Loop by RowBoard, so the tile is told directly and the check
    // confirms it took the flag.
    board.doc->setClipProperty(song, ClipProperties::Loop, true);
    SimpleTimelineClipWidget *tile = board.tiles.value(song);
    tile->onClipPropertyChanged(ClipProperties::Loop, true);
    QVERIFY(tile->isLoop());
    QVERIFY(board.show());
    QSignalSpy shown(board.audio, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged);
    QSignalSpy moves(board.audio, &SimpleTimelineTrackWidget::clipMoveRequested);
    // Tracking starts 150 px into the tile, at the middle of a 300 px audio tile, in global
    // coordinates.
    board.audio->beginDragTracking(tile->mapToGlobal(QPoint(150, 20)));
    QCOMPARE(QWidget::mouseGrabber(), board.audio);
    const QPoint from = tile->geometry().topLeft() + QPoint(150, 20);
    // NoButton with LeftButton among the held buttons makes this a move while the button is down,
    // 60 px to the right.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(60, 0),
                     board.audio->mapToGlobal(from + QPoint(60, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(board.audio, &move);
    // For a looping tile the move ends tracking at once: the grab is released and no placeholder
    // or request follows.
    QVERIFY(!QWidget::mouseGrabber());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(board.rowText(board.audio), QStringLiteral("0 1"));
}

// A tile carried past the next one by mouse: the row shows the place, then asks for the move,
// which the commands make one undo step.
void tst_SimpleTimelineTrackWidget::moveByMouse()
{
    RowBoard board;
    const QString first = board.add(QLatin1Char('P'));
    const QString second = board.add(QLatin1Char('C'));
    // The third clip is 2 s long; only the first two take part in the move.
    const QString third = board.add(QLatin1Char('P'), 2);
    QVERIFY(board.show());
    QSignalSpy moves(board.graphic, &SimpleTimelineTrackWidget::clipMoveRequested);
    SimpleTimelineClipWidget *tile = board.tiles.value(first);
    // 20 px right of the second tile's centre, which is past the middle of that tile.
    const QPoint target = board.tiles.value(second)->geometry().center() + QPoint(20, 0);
    board.pressAndMove(tile, target);
    QVERIFY(board.graphic->isDropTargetVisible());
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("1 _ 2"));
    // The carried tile is taken out of the layout and kept at zero width, while the placeholder
    // gets the tile's width, so the row's length stays the same.
    QCOMPARE(tile->width(), 0);
    QWidget *placeholder = board.graphic->findChild<QWidget *>(QStringLiteral("DropTargetWidget"));
    QCOMPARE(placeholder->width(), tile->sizeHint().width());
    board.release(board.graphic, target);
    QCOMPARE(moves.count(), 1);
    // The request goes from layout index 0 to index 1.
    QCOMPARE(moves.first().at(1).toInt(), 0);
    QCOMPARE(moves.first().at(2).toInt(), 1);
    QCOMPARE(board.doc->sortedClipsOfTrack(board.row), (QStringList{second, first, third}));
    QCOMPARE(board.doc->undoStack()->count(), 1);
    QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Move clip"));
    QVERIFY(!board.graphic->isDropTargetVisible());
    QCOMPARE(tile->width(), tile->sizeHint().width());
    board.checkRows();
    // A single undo brings back the old order, and the row follows again.
    board.doc->undoStack()->undo();
    QCOMPARE(board.doc->sortedClipsOfTrack(board.row), (QStringList{first, second, third}));
    board.checkRows();
}

// An audio tile leaves its place only when the pointer passes into another tile's half.
void tst_SimpleTimelineTrackWidget::moveAudioByMouse()
{
    RowBoard board;
    // 20 s and 10 s songs, both 300 px wide because audio tiles have a fixed width.
    const QString first = board.add(QLatin1Char('A'), 20);
    const QString second = board.add(QLatin1Char('A'), 10);
    QVERIFY(board.show());
    QSignalSpy moves(board.audio, &SimpleTimelineTrackWidget::clipMoveRequested);
    SimpleTimelineClipWidget *tile = board.tiles.value(first);
    const QPoint centre = tile->geometry().center();
    // 40 px right of the centre stays inside the tile's own place, so the placeholder simply
    // stands where the tile was.
    board.pressAndMove(tile, centre + QPoint(40, 0));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("_ 1"));
    QWidget *placeholder = board.audio->findChild<QWidget *>(QStringLiteral("DropTargetWidget"));
    // A placeholder for a carried audio tile has the tile's 300 px, unlike the 168 px of a library
    // drag.
    QCOMPARE(placeholder->width(), kAudioTileWidth);
    // Into the right half of the other tile, which now stands first.
    const QPoint target(kAudioTileWidth + 1 + 250, centre.y());
    QTest::mouseEvent(QTest::MouseMove, board.window.windowHandle(), Qt::NoButton, Qt::NoModifier,
                      board.inWindow(board.audio, target));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("1 _"));
    board.release(board.audio, target);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(board.doc->sortedClipsOfTrack(board.audioTrack), (QStringList{second, first}));
    QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Move clip"));
    board.checkRows();
}

// Every way a tile move ends early puts the tile back and asks for nothing.
void tst_SimpleTimelineTrackWidget::dragEnds_data()
{
    // Each value names one way the move is ended in dragEnds before the release.
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("the tile loses the focus") << "focus";
    QTest::newRow("double click on a tile") << "cancel";
    QTest::newRow("double click on the row") << "double";
    QTest::newRow("the page resets the row") << "clear";
}

void tst_SimpleTimelineTrackWidget::dragEnds()
{
    QFETCH(QString, how);
    RowBoard board;
    board.add(QLatin1Char('P'));
    board.add(QLatin1Char('P'));
    QVERIFY(board.show());
    QSignalSpy moves(board.graphic, &SimpleTimelineTrackWidget::clipMoveRequested);
    SimpleTimelineClipWidget *tile = board.tileAt(board.graphic, 0);
    const QPoint target = board.tileAt(board.graphic, 1)->geometry().center() + QPoint(20, 0);
    board.pressAndMove(tile, target);
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("1 _"));
    // Keys with a modifier are not the row's.
    QTest::keyClick(board.graphic, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(board.graphic->isDropTargetVisible());
    if (how == QLatin1String("escape")) {
        QTest::keyClick(board.graphic, Qt::Key_Escape);
    } else if (how == QLatin1String("focus")) {
        // Emitted by hand to stand for the tile losing focus.
        emit tile->focusLost();
    } else if (how == QLatin1String("cancel")) {
        board.graphic->cancelDrag();
    } else if (how == QLatin1String("double")) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, target, board.graphic->mapToGlobal(target),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(board.graphic, &dbl);
    } else {
        // clear() empties the layout of tiles and leaves a self-check pending; the test then hands
        // both tiles back in document order.
        board.graphic->clear();
        QCOMPARE(board.rowText(board.graphic), QString());
        QVERIFY(board.graphic->isSelfCheckPending());
        // The page puts its tiles back.
        for (int i = 0; i < 2; ++i)
            board.graphic->onDocClipAdded(
                i, board.tiles.value(board.doc->sortedClipsOfTrack(board.row).at(i)));
    }
    // Whatever ended the move, the placeholder is gone, the order is back and no widget holds the
    // mouse.
    QVERIFY(!board.graphic->isDropTargetVisible());
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("0 1"));
    QVERIFY(!QWidget::mouseGrabber());
    // A release after the cancel still asks for nothing, and the tile is back at its own width.
    board.release(board.graphic, target);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(tile->width(), tile->sizeHint().width());
    QVERIFY(board.graphic->startSelfCheck());
    // The next press starts afresh.
    board.pressAndMove(tile, target);
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("1 _"));
    board.release(board.graphic, target);
    QCOMPARE(moves.count(), 1);
}

// Tiles "0 1 2 3" with tile 2 disabled (it never takes the selection); -1: none.
void tst_SimpleTimelineTrackWidget::keys_data()
{
    // Columns: the selected tile before the key, the key, the tile selected afterwards, and the
    // tile whose close is requested; −1 means none. Delete keeps the selection and asks to close
    // the selected tile.
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("closed");
    QTest::newRow("Right without selection") << -1 << int(Qt::Key_Right) << 0 << -1;
    QTest::newRow("Left without selection") << -1 << int(Qt::Key_Left) << -1 << -1;
    QTest::newRow("Delete without selection") << -1 << int(Qt::Key_Delete) << -1 << -1;
    QTest::newRow("Home") << 3 << int(Qt::Key_Home) << 0 << -1;
    QTest::newRow("End") << 0 << int(Qt::Key_End) << 3 << -1;
    QTest::newRow("Right skips the disabled") << 1 << int(Qt::Key_Right) << 3 << -1;
    QTest::newRow("Left skips the disabled") << 3 << int(Qt::Key_Left) << 1 << -1;
    QTest::newRow("Right at the end") << 3 << int(Qt::Key_Right) << 3 << -1;
    QTest::newRow("Left at the start") << 0 << int(Qt::Key_Left) << 0 << -1;
    QTest::newRow("Delete") << 1 << int(Qt::Key_Delete) << 1 << 1;
    QTest::newRow("other keys") << 1 << int(Qt::Key_A) << 1 << -1;
}

void tst_SimpleTimelineTrackWidget::keys()
{
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, expected);
    QFETCH(int, closed);
    RowBoard board;
    // Close requests are only recorded, so Delete leaves all four tiles in place for the checks.
    board.deleteOnClose = false;
    QList<SimpleTimelineClipWidget *> tiles;
    for (int i = 0; i < 4; ++i)
        tiles << board.tiles.value(board.add(QLatin1Char('P')));
    // Tile 2 is disabled, so Left and Right jump between 1 and 3.
    tiles.at(2)->setEnabled(false);
    QVERIFY(board.show());
    if (selected >= 0)
        tiles.at(selected)->setChecked(true);
    // Spies on the expected tile, or on tile 0 when none is expected; in that case no click may
    // arrive.
    QSignalSpy clicked(tiles.at(qMax(0, expected)), &AbstractClipWidget::clicked);
    QTest::keyClick(board.graphic, Qt::Key(key));
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles.at(i)->isChecked(), i == expected);
    const bool moved = expected >= 0 && expected != selected;
    // One click when the selection moved, and always one for Home and End; (a || b) ? 1 : 0
    // applies because ?: binds looser than ||. "Right at the end" keeps tile 3 and expects no
    // click.
    QCOMPARE(clicked.count(), moved || (key == Qt::Key_Home || key == Qt::Key_End) ? 1 : 0);
    QCOMPARE(board.closeRequests,
             closed < 0 ? QStringList() : QStringList{tiles.at(closed)->clipUuid()});
}

void tst_SimpleTimelineTrackWidget::indexOf()
{
    RowBoard board;
    const QString uuid = board.add(QLatin1Char('P'));
    // Null and a widget outside the row's layout, here the audio row itself, both give −1. Nothing
    // needs to be shown for this.
    QCOMPARE(board.graphic->indexOf(nullptr), -1);
    QCOMPARE(board.graphic->indexOf(board.tiles.value(uuid)), 0);
    QCOMPARE(board.graphic->indexOf(board.audio), -1);
}

// Many clips added at once to a shown row: each tile is shown at its own place after one turn
// of the event loop, and a hit test made before that turn already sees the tiles' places.
void tst_SimpleTimelineTrackWidget::burstOfTiles()
{
    RowBoard board;
    board.add(QLatin1Char('P'));
    QVERIFY(board.show());
    QTRY_VERIFY(board.tileAt(board.graphic, 0)->isVisible());
    const QRect first = board.tileAt(board.graphic, 0)->geometry();
    // Thirty photos arrive inside one macro after the row is already shown.
    board.doc->beginMacro(QStringLiteral("Add clips"));
    for (int i = 0; i < 30; ++i)
        board.add(QLatin1Char('P'));
    board.doc->endMacro();

    // Over the right part of the row before the row had a turn to lay itself out: the
    // placeholder goes before the tile that stands there.
    const QPoint point(board.window.width() * 3 / 4, first.center().y());
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("P")));
    QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {point}));
    const QStringList order = board.rowText(board.graphic).split(QLatin1Char(' '));
    const int place = order.indexOf(QStringLiteral("_"));
    // The placeholder is neither first nor last, so the hit test already saw tiles laid out across
    // the row.
    QVERIFY(place > 0);
    QVERIFY(place < order.size() - 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(board.graphic, &leave);
    QVERIFY(!board.graphic->isDropTargetVisible());
    // activate() computes the layout now. The tile at the placeholder's former index must contain
    // the point, so the hit test used the same places the layout gives.
    board.graphic->layout()->activate();
    QVERIFY(board.tileAt(board.graphic, place)->geometry().contains(point));

    // Waits for the row's layout to be enabled, then lets one more turn run before comparing order
    // and visibility.
    QTRY_VERIFY(board.graphic->layout()->isEnabled());
    QCoreApplication::processEvents();
    board.checkRows();
    const QList<SimpleTimelineTransitionButton *> buttons =
        board.content->findChildren<SimpleTimelineTransitionButton *>();
    // One transition button per tile: 31 tiles, 31 buttons.
    QCOMPARE(buttons.size(), 31);
    for (int i = 0; i < 31; ++i) {
        SimpleTimelineClipWidget *tile = board.tileAt(board.graphic, i);
        QVERIFY(tile->isVisible());
        if (i > 0)
            QVERIFY(tile->x() > board.tileAt(board.graphic, i - 1)->geometry().right());
        // Each transition button stands on its tile's right edge.
        auto found = std::find_if(buttons.cbegin(), buttons.cend(),
                                  [tile](SimpleTimelineTransitionButton *b) {
                                      return b->anchor() == tile;
                                  });
        QVERIFY(found != buttons.cend());
        QVERIFY((*found)->isVisible());
        // The button's centre sits on the boundary just right of the tile: for a tile spanning x
        // 0–167 it is at 168.
        QCOMPARE((*found)->geometry().center().x(), tile->geometry().right() + 1);
    }
}

// Three photos of 4 s; one clip's position is set directly and the row follows it.
void tst_SimpleTimelineTrackWidget::docClipMoved_data()
{
    // Clips 0, 1 and 2 start at 0, 4 and 8 s. "last inside the middle" moves clip 2 to 5 s, which
    // is still after clip 1's start, so the order stays 0 1 2.
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first to the end") << 0 << 12 << "1 2 0";
    QTest::newRow("first past a gap after the end") << 0 << 20 << "1 2 0";
    QTest::newRow("last to the start") << 2 << 0 << "2 0 1";
    QTest::newRow("middle in place") << 1 << 4 << "0 1 2";
    QTest::newRow("last inside the middle") << 2 << 5 << "0 1 2";
}

void tst_SimpleTimelineTrackWidget::docClipMoved()
{
    QFETCH(int, clip);
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    RowBoard board;
    QStringList uuids;
    for (int i = 0; i < 3; ++i)
        uuids << board.add(QLatin1Char('P'));
    // Warnings are captured from here on, so only those caused by the move and by the calls below
    // count.
    MessageCapture log;
    // Set directly on the document, not through the commands; RowBoard passes the position change
    // to the row.
    board.doc->setClipProperty(uuids.at(clip), ClipProperties::ClipPos,
                               QVariant::fromValue(sec(seconds)));
    QStringList order;
    for (int i = 0; i < 3; ++i)
        order << QString::number(uuids.indexOf(board.tileAt(board.graphic, i)->clipUuid()));
    QCOMPARE(order.join(QLatin1Char(' ')), expected);
    // A document move leaves a self-check pending.
    QVERIFY(board.graphic->isSelfCheckPending());
    QVERIFY2(log.warnings.isEmpty(), qPrintable(log.warnings.join(QLatin1Char('\n'))));
    // A tile of the other row is not moved here.
    const QString song = board.add(QLatin1Char('A'));
    // A tile of the audio row handed to the graphic row only produces the warning; a null tile
    // gives a second warning.
    board.graphic->onDocClipMoved(board.tiles.value(song));
    QCOMPARE(log.warnings,
             QStringList{QStringLiteral("DocClipMoved request for clip not from current track")});
    board.graphic->onDocClipMoved(nullptr);
    QCOMPARE(log.warnings.size(), 2);
}

void tst_SimpleTimelineTrackWidget::selfCheck_data()
{
    // Columns: how the row is broken, a piece of the expected warning, and the text expected under
    // "err8" afterwards. A count of 5 is the three tiles, the inserted item and the end spacer.
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("metric");
    QTest::newRow("swapped tiles") << "swap"
                                   << "has invalid clipWidgets order"
                                   << "invalid clipWidgets order";
    QTest::newRow("gap") << "gap"
                         << "spacing between clipWidgets"
                         << "spacing between clipWidgets";
    QTest::newRow("other widget") << "widget"
                                  << "layout has unwanted item at index: 1 count: 5"
                                  << "layout has unwanted widget";
    QTest::newRow("spacer") << "spacer"
                            << "unwanted spacer at index: 1 count: 5"
                            << "layout has unwanted spacer item";
    QTest::newRow("negative position") << "negative"
                                       << "has clip with invalid timings:"
                                       << "clip with invalid timings";
    QTest::newRow("placeholder first") << "placeholder"
                                       << ""
                                       << "";
    QTest::newRow("intact") << ""
                            << ""
                            << "";
}

void tst_SimpleTimelineTrackWidget::selfCheck()
{
    QFETCH(QString, breakage);
    QFETCH(QString, warning);
    QFETCH(QString, metric);
    RowBoard board;
    QStringList uuids;
    for (int i = 0; i < 3; ++i)
        uuids << board.add(QLatin1Char('P'));
    QVERIFY(board.show());
    auto *layout = qobject_cast<QHBoxLayout *>(board.graphic->layout());
    // Declared after the board, so it is destroyed before it; the test takes it out of the layout
    // again at the end.
    QLabel stranger(QStringLiteral("stranger"));
    QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("P")));
    if (breakage == QLatin1String("swap")) {
        QWidget *tile = board.tileAt(board.graphic, 0);
        // Moves the first tile to index 1 behind the layout's back, so its order no longer matches
        // the document.
        layout->removeWidget(tile);
        layout->insertWidget(1, tile);
    } else if (breakage == QLatin1String("gap")) {
        // The row is cut off from position changes, so the third clip moving to 20 s leaves the
        // tiles no longer matching the clips' timing.
        QObject::disconnect(board.doc.data(), &Document::clipPropertyChanged, nullptr, nullptr);
        board.doc->setClipProperty(uuids.at(2), ClipProperties::ClipPos,
                                   QVariant::fromValue(sec(20)));
    } else if (breakage == QLatin1String("widget")) {
        // A widget that is not a tile placed between tiles.
        layout->insertWidget(1, &stranger);
    } else if (breakage == QLatin1String("spacer")) {
        // A spacer placed between tiles.
        layout->insertSpacing(1, 10);
    } else if (breakage == QLatin1String("negative")) {
        // Cut off as well; clip 0 is given −1 s, which the check below confirms is before Time().
        QObject::disconnect(board.doc.data(), &Document::clipPropertyChanged, nullptr, nullptr);
        board.doc->setClipProperty(uuids.at(0), ClipProperties::ClipPos,
                                   QVariant::fromValue(sec(-1)));
        QVERIFY(board.doc->clip(uuids.at(0))->position() < Time());
    } else if (breakage == QLatin1String("placeholder")) {
        // A visible placeholder at the front is allowed, and the check still passes with no
        // warning.
        QVERIFY(RowBoard::dragOver(board.graphic, data.data(),
                                   {board.tileAt(board.graphic, 0)->geometry().center()}));
        QCOMPARE(board.rowText(board.graphic), QStringLiteral("_ 0 1 2"));
    }
    // Captures only what the check itself logs.
    MessageCapture log;
    QCOMPARE(board.graphic->startSelfCheck(), warning.isEmpty());
    const QString joined = log.warnings.join(QLatin1Char('\n'));
    if (warning.isEmpty()) {
        QVERIFY2(log.warnings.isEmpty(), qPrintable(joined));
        return;
    }
    QVERIFY2(joined.contains(warning), qPrintable(joined));
    // The first warning starts with the row class's name.
    QVERIFY2(log.warnings.first().startsWith(QStringLiteral("SimpleTimelineTrackWidget")),
             qPrintable(joined));
    // The metric holds the short form of the finding.
    QCOMPARE(metricValues().value(QStringLiteral("err8")), metric);
    // The check repairs nothing.
    QVERIFY(!board.graphic->startSelfCheck());
    layout->removeWidget(&stranger);
}

// Five seconds after the last change the check runs by itself, and it keeps the end spacer
// last.
void tst_SimpleTimelineTrackWidget::selfCheckOnTimer()
{
    RowBoard board;
    board.add(QLatin1Char('P'));
    auto *layout = qobject_cast<QHBoxLayout *>(board.graphic->layout());
    QLabel stranger(QStringLiteral("stranger"));
    // addWidget appends after the end spacer, so the spacer is no longer last.
    layout->addWidget(&stranger);
    // Cleared so the wait below sees the value the timed check writes.
    setMetricValue(QStringLiteral("err8"), QString());
    QVERIFY(board.graphic->isSelfCheckPending());
    MessageCapture log;
    // No explicit call: the pending check runs on its own timer within the ceiling.
    QTRY_COMPARE_WITH_TIMEOUT(metricValues().value(QStringLiteral("err8")),
                              QStringLiteral("layout has unwanted widget"), TestWaits::kCeilingMs);
    QVERIFY(log.warnings.contains(QStringLiteral("End spacer is not in the end! Move them")));
    QCOMPARE(layout->itemAt(layout->count() - 1)->spacerItem() != nullptr, true);
    // The check moved the spacer back to the end, so the layout is tile, stranger, spacer.
    QCOMPARE(layout->indexOf(&stranger), 1);
    layout->removeWidget(&stranger);
}

// Drops, moves by mouse and deletes by key in a random order: the rows follow the document
// and the self-check never reports.
void tst_SimpleTimelineTrackWidget::randomEdits()
{
    RowBoard board;
    board.add(QLatin1Char('P'));
    board.add(QLatin1Char('C'));
    board.add(QLatin1Char('A'));
    QVERIFY(board.show());
    // A fixed seed makes every run take the same 60 steps.
    QRandomGenerator random(20261215);
    MessageCapture log;
    QStringList steps;
    for (int step = 0; step < 60; ++step) {
        // Minus one for the end spacer. No placeholder is left over between steps, because each
        // step checks that.
        const int graphicCount = board.graphic->layout()->count() - 1;
        const int audioCount = board.audio->layout()->count() - 1;
        // Picks drop, audio drop, move or delete. A pick whose limit is not met skips the step and
        // its checks.
        const int op = int(random.bounded(4));
        if (op == 0 && graphicCount < 6) {
            const QString items = random.bounded(2) ? QStringLiteral("P") : QStringLiteral("C P");
            QScopedPointer<QMimeData> data(libraryDrag(items));
            // By default the drop point lies past the last tile at 169 px per tile (3 tiles give x
            // = 547); two times out of three it is a random tile's centre instead.
            QPoint at(graphicCount * 169 + 40, 100);
            if (graphicCount > 0 && random.bounded(3))
                at = board.tileAt(board.graphic, int(random.bounded(graphicCount)))
                         ->geometry()
                         .center();
            steps << QStringLiteral("drop %1 at %2").arg(items).arg(at.x());
            QVERIFY(RowBoard::dragOver(board.graphic, data.data(), {at}));
            QVERIFY(RowBoard::drop(board.graphic, data.data(), at));
        } else if (op == 1 && audioCount < 3) {
            QScopedPointer<QMimeData> data(libraryDrag(QStringLiteral("A")));
            // Past the last audio tile at 301 px per tile: one tile gives x = 341.
            const QPoint at(audioCount * (kAudioTileWidth + 1) + 40, 20);
            steps << QStringLiteral("audio drop");
            QVERIFY(RowBoard::dragOver(board.audio, data.data(), {at}));
            QVERIFY(RowBoard::drop(board.audio, data.data(), at));
        } else if (op == 2 && graphicCount > 1) {
            const int from = int(random.bounded(graphicCount));
            const int to = int(random.bounded(graphicCount));
            SimpleTimelineClipWidget *tile = board.tileAt(board.graphic, from);
            const QPoint target = board.tileAt(board.graphic, to)->geometry().center() +
                                  QPoint(int(random.bounded(60)) - 30, 0);
            steps << QStringLiteral("move %1 to %2").arg(from).arg(to);
            board.pressAndMove(tile, target);
            board.release(board.graphic, target);
        } else if (op == 3 && graphicCount > 1) {
            const int index = int(random.bounded(graphicCount));
            // Selecting the tile before Delete makes the row ask to close it, and deleteOnClose is
            // on, so the clip is deleted.
            board.tileAt(board.graphic, index)->setChecked(true);
            steps << QStringLiteral("delete %1").arg(index);
            QTest::keyClick(board.graphic, Qt::Key_Delete);
        } else {
            continue;
        }
        // Runs the deleteLater calls from deleted() so the removed tiles are gone before the
        // checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!board.graphic->isDropTargetVisible());
        QVERIFY(!board.audio->isDropTargetVisible());
        board.checkRows();
        // On failure, prints the steps so far and the debug log so the run can be followed.
        if (QTest::currentTestFailed())
            fprintf(stderr, "%s\n%s\n", qPrintable(steps.join(QStringLiteral(", "))),
                    qPrintable(log.debugs.join(QLatin1Char('\n'))));
        QVERIFY(!QTest::currentTestFailed());
    }
    // Nothing from the rows' checks, and no refused command.
    const QStringList found = log.warnings.filter(QRegularExpression(
        QStringLiteral("SimpleTimelineTrackWidget|End spacer|spacers|!!!|DocClipMoved|FAILED")));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    // The run ends with more than one clip on the graphic track.
    QVERIFY(board.doc->sortedClipsOfTrack(board.row).size() > 1);
}

// The placeholder in both rows and a tile on its way, as the screen shows them; the sheet goes
// under the build folder.
void tst_SimpleTimelineTrackWidget::placeholderSheet()
{
    RowBoard board;
    for (const QChar letter : QStringLiteral("PCP"))
        board.add(letter);
    // Two 20 s songs, both drawn 300 px wide.
    board.add(QLatin1Char('A'), 20);
    board.add(QLatin1Char('A'), 20);
    QVERIFY(board.show());
    // Grabs are in device pixels, so logical points are multiplied by this ratio before pixels are
    // read.
    const double ratio = board.window.devicePixelRatioF();
    QList<QImage> shots;
    // Lets pending paints run before each grab so that the shot shows the current state.
    const auto shoot = [&] {
        QCoreApplication::processEvents();
        shots << board.window.grab().toImage();
    };
    // Library drags over each row.
    QScopedPointer<QMimeData> photos(libraryDrag(QStringLiteral("P")));
    QVERIFY(RowBoard::dragOver(board.graphic, photos.data(),
                               {board.tileAt(board.graphic, 1)->geometry().center()}));
    QScopedPointer<QMimeData> songs(libraryDrag(QStringLiteral("A")));
    QVERIFY(
        RowBoard::dragOver(board.audio, songs.data(),
                           {board.tileAt(board.audio, 1)->geometry().topLeft() + QPoint(250, 20)}));
    auto *graphicTarget = board.graphic->findChild<QWidget *>(QStringLiteral("DropTargetWidget"));
    auto *audioTarget = board.audio->findChild<QWidget *>(QStringLiteral("DropTargetWidget"));
    // Both library placeholders are 168 px wide, and the graphic one fills the row's height.
    QCOMPARE(graphicTarget->width(), 168);
    QCOMPARE(graphicTarget->height(), board.graphic->height());
    QCOMPARE(audioTarget->width(), 168);
    shoot();
    // The fill and dashed border of each placeholder, and the clear margins around them.
    const QImage &image = shots.last();
    // A placeholder and the inset at which its dashed border lies: 20 px on each side in the
    // graphic row, 4 × 2 px in the audio row.
    struct Target
    {
        QWidget *widget;
        QMargins margins;
    };
    // The transition buttons sit on the tiles' right edges, over the placeholder's edge.
    QRegion covered;
    // Window-coordinate areas of the visible transition buttons; border pixels under them are
    // skipped.
    for (auto *button : board.window.findChildren<SimpleTimelineTransitionButton *>()) {
        if (button->isVisible())
            covered += QRect(button->mapTo(&board.window, QPoint()), button->size());
    }
    for (const Target &t : {Target{graphicTarget, QMargins(20, 20, 20, 20)},
                            Target{audioTarget, QMargins(4, 2, 4, 2)}}) {
        const QRect r = QRect(t.widget->mapTo(&board.window, QPoint()), t.widget->size());
        // Takes a logical window point and reads the device pixel under it.
        const auto px = [&](int x, int y) { return image.pixel(int(x * ratio), int(y * ratio)); };
        // The centre shows the fill colour, and the pixel 1 px inside the left edge is neither
        // fill nor border, which is the clear margin.
        QVERIFY(sameColor(px(r.center().x(), r.center().y()), 0x232323));
        QVERIFY(!sameColor(px(r.left() + 1, r.center().y()), 0x232323));
        QVERIFY(!sameColor(px(r.left() + 1, r.center().y()), 0x525252));
        // The inner half of the left border line: dashes over the fill.
        const int x = int((r.left() + t.margins.left() + 1) * ratio);
        int border = 0;
        int filled = 0;
        const int top = int((r.top() + t.margins.top() + 3) * ratio);
        const int bottom = int((r.bottom() - t.margins.bottom() - 3) * ratio);
        int length = 0;
        for (int y = top; y <= bottom; ++y) {
            if (covered.contains(QPoint(int(x / ratio), int(y / ratio))))
                continue;
            ++length;
            border += sameColor(image.pixel(x, y), 0x525252);
            filled += sameColor(image.pixel(x, y), 0x232323);
        }
        // More than 30% border and more than 10% fill among the counted pixels: with 200 counted,
        // over 60 border and over 20 fill. The next check requires every counted pixel to be one
        // or the other.
        QVERIFY2(border * 10 > length * 3 && filled * 10 > length,
                 qPrintable(QStringLiteral("%1 and %2 of %3").arg(border).arg(filled).arg(length)));
        QVERIFY(border + filled == length);
    }
    // The leave goes to the row the drag is over now; the other one is reset as the page would.
    QDragLeaveEvent leave;
    QApplication::sendEvent(board.audio, &leave);
    // cancelDrag resets the graphic row, since the leave went only to the audio row.
    board.graphic->cancelDrag();
    shoot();
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("0 1 2"));
    QCOMPARE(board.rowText(board.audio), QStringLiteral("0 1"));
    // A tile carried by mouse past the next one.
    SimpleTimelineClipWidget *tile = board.tileAt(board.graphic, 0);
    const QPoint target = board.tileAt(board.graphic, 1)->geometry().center() + QPoint(20, 0);
    board.pressAndMove(tile, target);
    QCOMPARE(board.rowText(board.graphic), QStringLiteral("1 _ 2"));
    shoot();
    board.release(board.graphic, target);
    shoot();

    const QStringList titles{QStringLiteral("library drags over both rows"),
                             QStringLiteral("after the drags left"),
                             QStringLiteral("the first tile carried past the second"),
                             QStringLiteral("after the release")};
    // 24 logical px per caption, scaled to device pixels like the shots.
    const int captionHeight = int(24 * ratio);
    // The shots are stacked one per band, each with its caption above. The size is taken from the
    // first shot, so all shots are assumed to be the same size.
    QImage sheet(shots.first().width(), (shots.first().height() + captionHeight) * shots.size(),
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(int(14 * ratio));
    painter.setFont(font);
    int y = 0;
    for (int i = 0; i < shots.size(); ++i) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(8, y, sheet.width(), captionHeight), Qt::AlignVCenter,
                         titles.value(i));
        y += captionHeight;
        QImage shot = shots.at(i);
        // With a ratio of 1 the image is drawn one device pixel to one sheet pixel, since the
        // sheet is sized in device pixels.
        shot.setDevicePixelRatio(1);
        painter.drawImage(0, y, shot);
        // Advances by the shot's height in device pixels, the same amount the sheet was sized
        // with.
        y += shots.at(i).height();
    }
    painter.end();
    const QString path =
        QStringLiteral(VVE_SHEET_DIR "/storyboard_row_sheet_%1x.png").arg(qRound(ratio));
    QVERIFY2(sheet.save(path), qPrintable(path));
}

// The drag picture: the tile as it looks, held where it was pressed, from the start of the move
// to its end. The visualiser draws over the main window, so this runs last, with one.
void tst_SimpleTimelineTrackWidget::dragPicture()
{
    // That platform activates every window it shows, the picture's too, which takes the focus
    // from the tile and ends the move; a window system leaves the active window alone.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform activates the drag picture's window");
    // The drag picture is drawn over the main window, so one is created and must contain a
    // DragIcon.
    VorUi::instance()->createMainWindowIfNotExists();
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    QVERIFY(ui && ui->mainWindow());
    DndVisualizer *visualizer = ui->dndVisualizer();
    QSignalSpy params(visualizer, &DndVisualizer::dragParamsChanged);
    RowBoard board;
    board.add(QLatin1Char('P'));
    board.add(QLatin1Char('C'));
    QVERIFY(board.show());
    SimpleTimelineClipWidget *tile = board.tileAt(board.graphic, 0);
    const QSize size = tile->size();
    const QPoint target = board.tileAt(board.graphic, 1)->geometry().center();
    QVERIFY(ui->mainWindow()->findChild<DragIcon *>());
    // A 5 px move is within the start distance, so the visualiser gets no parameters yet.
    board.pressAndMove(tile, tile->geometry().center() + QPoint(5, 0));
    QCOMPARE(params.count(), 0);
    QTest::mouseEvent(QTest::MouseMove, board.window.windowHandle(), Qt::NoButton, Qt::NoModifier,
                      board.inWindow(board.graphic, target));
    // The move to the second tile's centre starts the tile move and sends the parameters once.
    QCOMPARE(params.count(), 1);
    const DragParams started = params.first().at(0).value<DragParams>();
    QCOMPARE(started.dragType, DndVisualizer::DragFromTimeline);
    QVERIFY(started.hasGraphic);
    QVERIFY(!started.hasAudio);
    // Pressed at the tile's centre, so the hot spot is the centre of a tile-sized rect, and the
    // pixmap's logical size equals the tile's.
    QCOMPARE(started.hotSpot, QRect(QPoint(), size).center());
    QCOMPARE(started.pixmap.size() / started.pixmap.devicePixelRatio(), size);
    board.release(board.graphic, target);
    // The release sends a second change that ends the picture with NoDrag.
    QCOMPARE(params.count(), 2);
    QCOMPARE(params.last().at(0).value<DragParams>().dragType, DndVisualizer::NoDrag);
}

int main(int argc, char **argv)
{
    // Runs the test class under the given name through runTileTest.
    return runTileTest<tst_SimpleTimelineTrackWidget>(
        argc, argv, QStringLiteral("tst_simpletimelinetrackwidget"));
}

#include "tst_simpletimelinetrackwidget.moc"
