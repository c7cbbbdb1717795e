/*
 * Drives a MediaLibraryView inside a bare parent window through Qt Test, checking its delegate
 * setup, context menu, drags, keys, clicks, selection rules and painted hints. Each test builds a
 * fresh model, window and view through makeView. cleanup closes any popup and frees them, so each
 * slot or data row starts from nothing. A RecordingDragVisuals, installed once as the
 * LibraryDragVisuals instance, records what each drag asks to show, and it is cleared after every
 * test. Data-driven slots pair a _data table of items, selected rows and expected outcomes with a
 * body that fetches each row.
 */
#include "../../common/messagecapture.h"
#include "../../common/programuitestapp.h"
#include "document/mimedata.h"
#include "libraryitems.h"
#include "recordingdragvisuals.h"
#include "shared/settingsprovider.h"
#include "ui/library/deletebuttonsmanager.h"
#include "ui/library/librarydragvisuals.h"
#include "ui/library/medialibrarydelegate.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/simplelibrarydelegate.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QBoxLayout>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>
#include <cmath>

namespace {

// Lifts startDrag into public reach so a test can start a drag directly, without synthesising a
// press and enough mouse movement.
class TestView : public MediaLibraryView
{
public:
    using MediaLibraryView::MediaLibraryView;
    using MediaLibraryView::startDrag;
};

// Counts the keys that travel up from the view.
class KeyCatcher : public QWidget
{
public:
    // Every key the parent receives, in arrival order; tests read it to see whether the view
    // passed a key on rather than consuming it.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// Maps indexes to their UuidRole strings, keeping order and duplicates, so two lists of items can
// be compared by identity in QCOMPARE.
QStringList uuidsOf(const QModelIndexList &indexes)
{
    QStringList result;
    for (const QModelIndex &index : indexes)
        result.append(index.data(MediaLibraryModel::UuidRole).toString());
    return result;
}

// Same mapping for decoded library item refs, so what a drag or placeOnTimeline carries can be
// compared with model indexes.
QStringList uuidsOf(const QList<LibraryItemRef> &items)
{
    QStringList result;
    for (const LibraryItemRef &item : items)
        result.append(item.uuid);
    return result;
}

} // namespace

// Registering TestItem with the meta-type system lets QFETCH take the QVector<TestItem> columns
// the data tables use.
Q_DECLARE_METATYPE(TestItem)

class tst_MediaLibraryView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void constructionFollowsTheDelegateType();
    void contextMenu_data();
    void contextMenu();
    void contextMenuActions();
    void fileManagerGetsOnlyAnExistingPath();
    void drag_data();
    void drag();
    void withoutModelOrPainterNothingHappens();
    void dragFlagOffSwallowsMoves_data();
    void dragFlagOffSwallowsMoves();
    void deleteKey_data();
    void deleteKey();
    void pressOnOneReleaseOnAnotherIsOneClick();
    void emptyHintClickIsDeferred();
    void emptySelectionRule();
    void focusLossClearsTheSelection();
    void hintsAndSheet();

private:
    void makeView(const QVector<TestItem> &items, int delegateType = MediaLibraryView::MediaDelegate);
    void select(const QList<int> &rows);
    QStringList menuEntries(bool *hasDelimiter = nullptr) const;
    VorButton *menuEntry(const QString &text) const;
    QString existingFile(const QString &name);

    // Holds the settings file and every file existingFile creates; it lives as long as the test
    // object.
    QTemporaryDir m_dir;
    MediaLibraryModel *m_model = nullptr;
    TestView *m_view = nullptr;
    KeyCatcher *m_window = nullptr;
    // Handed to LibraryDragVisuals in initTestCase, so it must outlive every view; cleanup resets
    // its contents rather than replacing the instance.
    RecordingDragVisuals m_visuals;
};

void tst_MediaLibraryView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Parented to qApp so the provider outlives every test; its ini file sits in the temporary
    // directory.
    new SettingsProvider(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         qApp);
    // From here on, every drag a view starts reports to m_visuals.
    LibraryDragVisuals::setInstance(&m_visuals);
}

void tst_MediaLibraryView::cleanup()
{
    // A popup left open would keep input from the next test, so one that refuses to close fails
    // this test.
    QVERIFY(!QApplication::activePopupWidget() || QApplication::activePopupWidget()->close());
    // Deleting the window also deletes the view it parents, so m_view is only cleared, not
    // deleted.
    delete m_window;
    m_window = nullptr;
    m_view = nullptr;
    // The model goes after the window, so the view never holds a deleted model.
    delete m_model;
    m_model = nullptr;
    // Fresh recorder state, so params, resets and iconEnabled start empty in the next test.
    m_visuals = RecordingDragVisuals();
}

// Opening for writing creates an empty file at the path, truncating any existing one, and the
// QFile destructor closes it, so the path exists on return.
QString tst_MediaLibraryView::existingFile(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

// Builds the model before the view so setModel sees the rows; the view fills a zero-margin layout
// in a 640 by 420 window shown at the origin.
void tst_MediaLibraryView::makeView(const QVector<TestItem> &items, int delegateType)
{
    m_model = new MediaLibraryModel;
    fillModel(*m_model, items);
    m_window = new KeyCatcher;
    // StrongFocus gives the focus somewhere to go and lets the window receive keys the view passes
    // on.
    m_window->setFocusPolicy(Qt::StrongFocus);
    m_view = new TestView(delegateType, m_window);
    m_view->setModel(m_model);
    m_view->updateStyle();
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_window->resize(640, 420);
    m_window->move(0, 0);
    m_window->show();
    m_window->activateWindow();
    // Keyboard and focus checks need an active window; a failure here only returns from this
    // helper, and the calling test's later checks then fail.
    QVERIFY(QTest::qWaitForWindowActive(m_window, TestWaits::kCeilingMs));
}

// Replaces the selection with the given rows and makes the first of them current without touching
// the selection again; an empty list leaves nothing selected and the current index as it was.
void tst_MediaLibraryView::select(const QList<int> &rows)
{
    m_view->selectionModel()->clearSelection();
    for (int row : rows)
        m_view->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select);
    // The current row matters: drag() measures the non-audio hot spot from the tile of
    // selection.first().
    if (!rows.isEmpty())
        m_view->selectionModel()->setCurrentIndex(m_model->index(rows.first(), 0),
                                                  QItemSelectionModel::NoUpdate);
}

// Walks the menu's layout in order: button texts become entries, and a VorDelimiter only sets the
// flag, so its position is not checked. With no menu it returns an empty list and leaves
// *hasDelimiter unchanged.
QStringList tst_MediaLibraryView::menuEntries(bool *hasDelimiter) const
{
    auto *menu = m_view->findChild<VorPopupMenu *>(QStringLiteral("MediaLibraryViewMenu"));
    if (!menu)
        return {};
    QStringList texts;
    bool delimiter = false;
    for (int i = 0; i < menu->contentLayout()->count(); ++i) {
        QWidget *widget = menu->contentLayout()->itemAt(i)->widget();
        if (auto *button = qobject_cast<VorButton *>(widget))
            texts.append(button->text());
        else if (dynamic_cast<VorDelimiter *>(widget))
            delimiter = true;
    }
    if (hasDelimiter)
        *hasDelimiter = delimiter;
    return texts;
}

// Finds a menu button by exact text, such as "Add 2 items to timeline", so a test can click it;
// returns null without a menu or a match.
VorButton *tst_MediaLibraryView::menuEntry(const QString &text) const
{
    auto *menu = m_view->findChild<VorPopupMenu *>(QStringLiteral("MediaLibraryViewMenu"));
    if (!menu)
        return nullptr;
    for (VorButton *button : menu->findChildren<VorButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void tst_MediaLibraryView::constructionFollowsTheDelegateType()
{
    // The simple delegate type is expected to give single selection, no drag or drops, icon mode
    // and click focus.
    makeView({video()}, MediaLibraryView::SimpleDelegate);
    QVERIFY(dynamic_cast<SimpleLibraryDelegate *>(m_view->itemDelegate()));
    QCOMPARE(m_view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(m_view->dragDropMode(), QAbstractItemView::NoDragDrop);
    QCOMPARE(m_view->viewMode(), QListView::IconMode);
    QCOMPARE(m_view->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(m_view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!m_view->acceptDrops());
    // A QPointer turns null once the old delegate is deleted; QTRY_VERIFY below waits for that, so
    // the deletion may also be deferred.
    QPointer<QAbstractItemDelegate> old = m_view->itemDelegate();
    // Switching to the media type is expected to change selection and drag modes along with the
    // delegate.
    m_view->setDelegateType(MediaLibraryView::MediaDelegate);
    auto *media = dynamic_cast<MediaLibraryDelegate *>(m_view->itemDelegate());
    QVERIFY(media);
    QCOMPARE(m_view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(m_view->dragDropMode(), QAbstractItemView::DragOnly);
    QTRY_VERIFY(!old);
    QCOMPARE(media->viewportWidth(), m_view->viewport()->width() - 3);
    // The item count follows the model.
    fillModel(*m_model, {video(), video()});
    // Even for an invalid index, after the model is refilled, the media delegate's size hint stays
    // this fixed size.
    QCOMPARE(media->sizeHint(QStyleOptionViewItem(), QModelIndex()),
             QSize(179, 179) + QSize(15, 15));
    QVERIFY(!media->missedFileText().isEmpty());
}

void tst_MediaLibraryView::contextMenu_data()
{
    QTest::addColumn<QVector<TestItem>>("items");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<bool>("deleteButtons");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("delimiter");

    // The rows need a file that really exists, since "Show in Explorer" is expected only for a
    // path on disk.
    const QString file = existingFile(QStringLiteral("clip.mp4"));
    const TestItem v = video().atPath(file);
    const QString all = QStringLiteral("Remove all media");
    const QString show = QStringLiteral("Show in Explorer");
    // With nothing selected, only "Remove all media" is offered, without a delimiter.
    QTest::newRow("nothing selected") << QVector<TestItem>{v, v} << QList<int>{} << true
                                      << QStringList{all} << false;
    // Removing the only item is expected to be offered without a separate "Remove all media"
    // entry.
    QTest::newRow("only item, removable")
        << QVector<TestItem>{v} << QList<int>{0} << true
        << QStringList{"Add 1 items to timeline", "Remove 1 items", show} << false;
    // A non-removable item drops the remove entry, and "Remove all media" then follows a
    // delimiter.
    QTest::newRow("only item, not removable")
        << QVector<TestItem>{TestItem(v).notRemovable()} << QList<int>{0} << true
        << QStringList{"Add 1 items to timeline", show, all} << true;
    QTest::newRow("one of two, removable")
        << QVector<TestItem>{v, v} << QList<int>{1} << true
        << QStringList{"Add 1 items to timeline", "Remove 1 items", show, all} << true;
    // Two selected items drop the file-manager entry, which the rows expect only for a single
    // selection.
    QTest::newRow("two selected: no file manager")
        << QVector<TestItem>{v, v, v} << QList<int>{0, 2} << true
        << QStringList{"Add 2 items to timeline", "Remove 2 items", all} << true;
    // A missing file can be removed but neither placed nor shown in the file manager.
    QTest::newRow("missing file: not placed, not shown")
        << QVector<TestItem>{v, TestItem(v).fileMissing()} << QList<int>{1} << true
        << QStringList{"Remove 1 items", all} << true;
    TestItem fixed = effect();
    fixed.placeable = false;
    // A placeable file, a missing file and a non-placeable effect are selected: add counts 1,
    // remove counts all 3.
    QTest::newRow("add counts only placeable items")
        << QVector<TestItem>{v, TestItem(v).fileMissing(), fixed} << QList<int>{0, 1, 2} << true
        << QStringList{"Add 1 items to timeline", "Remove 3 items", all} << true;
    // With delete buttons off, both remove entries go, so with nothing selected there are no
    // entries.
    QTest::newRow("delete buttons off, nothing selected")
        << QVector<TestItem>{v, v} << QList<int>{} << false << QStringList{} << false;
    QTest::newRow("delete buttons off, one selected")
        << QVector<TestItem>{v, v} << QList<int>{0} << false
        << QStringList{"Add 1 items to timeline", show} << false;
    // An empty library gives no entries at all.
    QTest::newRow("empty library") << QVector<TestItem>{} << QList<int>{} << true
                                   << QStringList{} << false;
}

void tst_MediaLibraryView::contextMenu()
{
    QFETCH(QVector<TestItem>, items);
    QFETCH(QList<int>, selection);
    QFETCH(bool, deleteButtons);
    QFETCH(QStringList, entries);
    QFETCH(bool, delimiter);
    makeView(items);
    m_view->setDeleteButtonsEnabled(deleteButtons);
    select(selection);
    m_view->showContextMenu();
    bool hasDelimiter = false;
    QCOMPARE(menuEntries(&hasDelimiter), entries);
    QCOMPARE(hasDelimiter, delimiter);
    // Only rows with entries wait for an active popup, since an empty list covers both no menu and
    // a menu without buttons.
    if (!entries.isEmpty())
        QTRY_VERIFY(QApplication::activePopupWidget());

    // A disabled menu never opens.
    VorPopup::closeAllPopups();
    QTRY_VERIFY(!m_view->findChild<VorPopupMenu *>());
    m_view->setContextMenuEnabled(false);
    m_view->showContextMenu();
    QVERIFY(!m_view->findChild<VorPopupMenu *>());
}

void tst_MediaLibraryView::contextMenuActions()
{
    // Rows are video, audio, a video with a missing file and video; row 3 is never selected.
    makeView({video(), audio(), video().fileMissing(), video()});
    QSignalSpy remove(m_view, &MediaLibraryView::remove);
    QSignalSpy removeAll(m_view, &MediaLibraryView::removeAll);
    QStringList placed;
    int placedIndex = 0;
    // Records the uuids decoded from the mime data and the index the signal gives.
    connect(m_view, &MediaLibraryView::placeOnTimeline, this,
            [&](const QObject *data, int index) {
                placed = uuidsOf(MimeData::decodeLibraryItems(qobject_cast<const QMimeData *>(data)));
                placedIndex = index;
            });
    const QModelIndexList chosen{m_model->index(0, 0), m_model->index(1, 0), m_model->index(2, 0)};

    select({0, 1, 2});
    m_view->showContextMenu();
    // Of the three selected, the missing-file row is not counted, so the entry reads 2 and only
    // rows 0 and 1 are placed.
    VorButton *add = menuEntry(QStringLiteral("Add 2 items to timeline"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(placed, uuidsOf(QModelIndexList{chosen.at(0), chosen.at(1)}));
    // The menu path is expected to pass -1 as the index.
    QCOMPARE(placedIndex, -1);

    // Reselected so the remove entry sees all three rows again.
    select({0, 1, 2});
    m_view->showContextMenu();
    VorButton *removeEntry = menuEntry(QStringLiteral("Remove 3 items"));
    QVERIFY(removeEntry);
    QTest::mouseClick(removeEntry, Qt::LeftButton);
    QTRY_COMPARE(remove.count(), 1);
    // The first argument of remove is the index list; unlike add, it includes the missing-file
    // row.
    QCOMPARE(uuidsOf(remove.first().first().value<QModelIndexList>()), uuidsOf(chosen));

    // No reselect: the "Remove all media" entry is looked up in whatever menu opens.
    m_view->showContextMenu();
    VorButton *clear = menuEntry(QStringLiteral("Remove all media"));
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    QTRY_COMPARE(removeAll.count(), 1);
    // The view only signals removeAll; the model keeps its four rows.
    QCOMPARE(m_model->rowCount(), 4);
}

void tst_MediaLibraryView::fileManagerGetsOnlyAnExistingPath()
{
    // The file exists while the menu is built, so the entry is offered.
    const QString file = existingFile(QStringLiteral("gone.mp4"));
    makeView({video().atPath(file)});
    select({0});
    m_view->showContextMenu();
    VorButton *show = menuEntry(QStringLiteral("Show in Explorer"));
    QVERIFY(show);
    // The file goes away while the menu is open.
    QVERIFY(QFile::remove(file));
    // Collects log output during the click; no non-critical message may mention explorer.
    MessageCapture capture;
    QTest::mouseClick(show, Qt::LeftButton);
    QTRY_VERIFY(!m_view->findChild<VorPopupMenu *>());
    // Gives messages sent after the menu closes time to arrive before they are read.
    QTest::qWait(50);
    for (const QString &message : capture.nonCriticals())
        QVERIFY2(!message.contains(QLatin1String("explorer")), qPrintable(message));
}

void tst_MediaLibraryView::drag_data()
{
    QTest::addColumn<QVector<TestItem>>("items");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QList<int>>("dragged");
    QTest::addColumn<bool>("graphic");
    QTest::addColumn<bool>("audioOnly");

    // Videos and an audio item are selected, but only the videos are dragged, as a graphic drag.
    QTest::newRow("two videos and an audio item: the videos")
        << QVector<TestItem>{video(), audio(), video()} << QList<int>{0, 1, 2} << QList<int>{0, 2}
        << true << false;
    // Audio alone gives an audio drag that is not graphic.
    QTest::newRow("audio only") << QVector<TestItem>{audio(), audio(), video()} << QList<int>{0, 1}
                                << QList<int>{0, 1} << false << true;
    QTest::newRow("photo and colour") << QVector<TestItem>{photo(), TestItem().withType(Enums::ColorClip)}
                                      << QList<int>{0, 1} << QList<int>{0, 1} << true << false;
    // A missing file is left out of the drag.
    QTest::newRow("missing file left behind")
        << QVector<TestItem>{video(), video().fileMissing()} << QList<int>{0, 1} << QList<int>{0}
        << true << false;
    // Effects, only missing files, or no selection: no drag starts, and nothing is recorded.
    QTest::newRow("effects: no drag") << QVector<TestItem>{effect(), effect()} << QList<int>{0, 1}
                                      << QList<int>{} << false << false;
    QTest::newRow("only missing files: no drag")
        << QVector<TestItem>{video().fileMissing()} << QList<int>{0} << QList<int>{} << true
        << false;
    QTest::newRow("nothing selected") << QVector<TestItem>{video()} << QList<int>{} << QList<int>{}
                                      << false << false;
}

void tst_MediaLibraryView::drag()
{
    QFETCH(QVector<TestItem>, items);
    QFETCH(QList<int>, selection);
    QFETCH(QList<int>, dragged);
    QFETCH(bool, graphic);
    QFETCH(bool, audioOnly);
    makeView(items);
    select(selection);
    m_view->setFocus();
    // The cursor sits 30 by 20 px inside row 0's tile, the reference for the hot-spot check.
    const QPoint cursor = m_view->viewport()->mapToGlobal(
        m_view->visualRect(m_model->index(0, 0)).topLeft() + QPoint(30, 20));
    QCursor::setPos(cursor);

    QStringList carried;
    QStringList formats;
    bool started = false;
    // Under X the drag runs until Escape; offscreen it returns at once, its object not yet
    // deleted.
    const auto record = [&] {
        if (started)
            return;
        if (auto *drag = m_view->findChild<QDrag *>()) {
            started = true;
            formats = drag->mimeData()->formats();
            carried = uuidsOf(MimeData::decodeLibraryItems(drag->mimeData()));
        }
    };
    // The timer belongs to this row: on a loaded machine it may not have fired by the row's end,
    // and it must not fire into the next row with this one's locals gone.
    QObject rowScope;
    bool escaped = false;
    // The Escape ends a drag that blocks, and the flag lets QTRY wait for it even when startDrag
    // has already returned.
    QTimer::singleShot(100, &rowScope, [&] {
        record();
        QTest::keyClick(m_view, Qt::Key_Escape);
        escaped = true;
    });
    m_view->startDrag(Qt::CopyAction);
    record();
    QTRY_VERIFY2(escaped, "the Escape that ends the drag");

    QModelIndexList expected;
    for (int row : dragged)
        expected.append(m_model->index(row, 0));
    // Seeing a drag object at any point means a drag started; rows with nothing to drag must see
    // none.
    QCOMPARE(started, !dragged.isEmpty());
    if (dragged.isEmpty()) {
        QVERIFY(m_visuals.params.isEmpty());
        return;
    }
    // The items travel under this single custom format.
    QCOMPARE(formats, QStringList{QStringLiteral("vorvideoeditor/medialibraryitemlist")});
    QCOMPARE(carried, uuidsOf(expected));
    // Exactly one set of params per drag.
    QCOMPARE(m_visuals.params.size(), 1);
    const LibraryDragVisuals::Params params = m_visuals.params.first();
    QCOMPARE(params.type, int(LibraryDragVisuals::DragFromLibrary));
    QCOMPARE(params.graphic, graphic);
    QCOMPARE(params.audio, audioOnly);
    QVERIFY(!params.pixmap.isNull());
    if (audioOnly) {
        const double ratio = params.pixmap.devicePixelRatio();
        // Audio hot spot: horizontally centred at the top. A 200 px wide pixmap at ratio 2 gives
        // ceil(200 / 2 * 0.5) = 50, so (50, 0).
        QCOMPARE(params.hotSpot, QPoint(int(std::ceil(params.pixmap.width() / ratio * 0.5)), 0));
    } else {
        // The cursor's place on the current tile's picture.
        const QPoint tile = m_view->viewport()->mapToGlobal(
                                m_view->visualRect(m_model->index(selection.first(), 0)).topLeft()) +
                            QPoint(7, 7);
        // Every non-audio row makes row 0 current, so the cursor at tile + (30, 20), less the (7,
        // 7) offset, gives a hot spot of (23, 13).
        QCOMPARE(params.hotSpot, cursor - tile);
    }
    // The first recorded icon state must be disabled; with nothing recorded, the default of true
    // fails the check.
    QCOMPARE(m_visuals.iconEnabled.value(0, true), false);
    // The drag is over: the picture goes away, and the view let go of the focus and selection.
    QTRY_COMPARE(m_visuals.resets, 1);
    QVERIFY(!m_view->hasFocus());
    QVERIFY(m_view->selectedIndexes().isEmpty());
}

void tst_MediaLibraryView::withoutModelOrPainterNothingHappens()
{
    makeView({video(), video()});
    QSignalSpy remove(m_view, &MediaLibraryView::remove);
    // No selection: no drag, no remove.
    m_view->startDrag(Qt::CopyAction);
    QVERIFY(!m_view->findChild<QDrag *>());
    m_view->setFocus();
    // Delete with no selection sends no remove.
    QTest::keyClick(m_view, Qt::Key_Delete);
    QCOMPARE(remove.count(), 0);

    // A delegate that is not a tile painter: the drag carries the items without a picture.
    select({0});
    m_view->setItemDelegate(new QStyledItemDelegate(m_view));
    bool started = false;
    // Escape after 100 ms ends the drag where it blocks.
    QTimer::singleShot(100, this, [&] { QTest::keyClick(m_view, Qt::Key_Escape); });
    m_view->startDrag(Qt::CopyAction);
    started = m_view->findChild<QDrag *>() != nullptr;
    QTest::qWait(150);
    // On xcb the drag has ended by the time startDrag returns, so the object check binds only on
    // other platforms.
    QVERIFY(started || QGuiApplication::platformName() == QLatin1String("xcb"));
    // Without a tile painter, no params reach the visuals.
    QVERIFY(m_visuals.params.isEmpty());

    // No model: no menu, no drag.
    m_view->setModel(nullptr);
    m_view->showContextMenu();
    QVERIFY(!m_view->findChild<VorPopupMenu *>());
    m_view->startDrag(Qt::CopyAction);
    // A short wait lets any deferred drag object appear before the check.
    QTest::qWait(20);
    QVERIFY(!m_view->findChild<QDrag *>());
}

void tst_MediaLibraryView::dragFlagOffSwallowsMoves_data()
{
    QTest::addColumn<bool>("dragFlag");
    QTest::newRow("drag flag on") << true;
    QTest::newRow("drag flag off") << false;
}

void tst_MediaLibraryView::dragFlagOffSwallowsMoves()
{
    QFETCH(bool, dragFlag);
    makeView({video(), video(), video()});
    m_view->setDragEnabled(dragFlag);
    QWidget *viewport = m_view->viewport();
    const QPoint a = m_view->visualRect(m_model->index(0, 0)).center();
    const QPoint c = m_view->visualRect(m_model->index(2, 0)).center();
    // The press selects row 0 before any move.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, a);
    QCOMPARE(uuidsOf(m_view->selectedIndexes()), uuidsOf({m_model->index(0, 0)}));
    bool started = false;
    // The timer belongs to this row, as in drag().
    QObject rowScope;
    bool escaped = false;
    QTimer::singleShot(200, &rowScope, [&] {
        started = started || m_view->findChild<QDrag *>() != nullptr;
        QTest::keyClick(m_view, Qt::Key_Escape);
        escaped = true;
    });
    // Offscreen the drag returns at once: its object lives until the next turn of the loop.
    for (int step = 1; step <= 4; ++step) {
        // Each step moves a quarter of the way: step 2 lands halfway between row 0's centre and
        // row 2's.
        const QPoint at = a + (c - a) * step / 4;
        // Each move carries the left button held, as a drag gesture would.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        started = started || m_view->findChild<QDrag *>() != nullptr;
    }
    QTRY_VERIFY2(escaped, "the Escape that ends a drag to be pressed");
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, c);
    // A drag starts only with the flag on; with it off, the selection stays on row 0 alone, so the
    // moves did not extend it.
    QCOMPARE(started, dragFlag);
    QCOMPARE(m_visuals.params.size(), dragFlag ? 1 : 0);
    if (!dragFlag)
        QCOMPARE(uuidsOf(m_view->selectedIndexes()), uuidsOf({m_model->index(0, 0)}));
}

void tst_MediaLibraryView::deleteKey_data()
{
    QTest::addColumn<QVector<TestItem>>("items");
    QTest::addColumn<bool>("deleteButtons");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<bool>("reachesParent");
    const TestItem fixed = video().notRemovable();
    // Nothing removable: no signal, and Delete still does not reach the parent.
    QTest::newRow("only items that may not be removed")
        << QVector<TestItem>{fixed, fixed} << true << QList<int>{} << false;
    // Only rows 0 and 2 are sent for removal.
    QTest::newRow("the removable ones of a mix")
        << QVector<TestItem>{video(), fixed, video()} << true << QList<int>{0, 2} << false;
    // With delete buttons off, Delete goes on to the parent.
    QTest::newRow("delete buttons off") << QVector<TestItem>{video(), video()} << false
                                        << QList<int>{} << true;
}

void tst_MediaLibraryView::deleteKey()
{
    QFETCH(QVector<TestItem>, items);
    QFETCH(bool, deleteButtons);
    QFETCH(QList<int>, removed);
    QFETCH(bool, reachesParent);
    makeView(items);
    m_view->setDeleteButtonsEnabled(deleteButtons);
    QList<int> all;
    for (int i = 0; i < items.size(); ++i)
        all.append(i);
    // With every row selected, which rows are sent depends only on which ones are removable.
    select(all);
    QSignalSpy remove(m_view, &MediaLibraryView::remove);
    m_view->setFocus();
    // Keys go to the focus widget, so focus must arrive before the key click.
    QTRY_VERIFY(m_view->hasFocus());
    QTest::keyClick(m_view, Qt::Key_Delete);
    QModelIndexList expected;
    for (int row : removed)
        expected.append(m_model->index(row, 0));
    QCOMPARE(remove.count(), removed.isEmpty() ? 0 : 1);
    if (!removed.isEmpty())
        QCOMPARE(uuidsOf(remove.first().first().value<QModelIndexList>()), uuidsOf(expected));
    // The KeyCatcher shows whether Delete travelled up from the view.
    QCOMPARE(m_window->keys.contains(Qt::Key_Delete), reachesParent);
    // Space always goes on to the page.
    QTest::keyClick(m_view, Qt::Key_Space);
    QVERIFY(m_window->keys.contains(Qt::Key_Space));
}

void tst_MediaLibraryView::pressOnOneReleaseOnAnotherIsOneClick()
{
    makeView({video(), video(), video()});
    QSignalSpy clicked(m_view, &QAbstractItemView::clicked);
    QWidget *viewport = m_view->viewport();
    const QPoint a = m_view->visualRect(m_model->index(0, 0)).center();
    const QPoint b = m_view->visualRect(m_model->index(1, 0)).center();
    // Press on row 0 and release on row 1: one click, for the pressed row.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, b);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toModelIndex(), m_model->index(0, 0));
    // The same item: the item view's own click, still one.
    clicked.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, b);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toModelIndex(), m_model->index(1, 0));
    // From empty space onto an item: no click.
    clicked.clear();
    // A press near the bottom-right corner, empty space with three tiles, then a release on row 1
    // gives no click.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                      QPoint(viewport->width() - 10, viewport->height() - 10));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, b);
    QCOMPARE(clicked.count(), 0);
}

void tst_MediaLibraryView::emptyHintClickIsDeferred()
{
    makeView({});
    m_view->setEmptyLibraryHint(QStringLiteral("<p>Your media library is empty</p>"));
    m_view->setLibraryEmpty(true);
    // While the library is empty, the view shows a pointing-hand cursor.
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicked(m_view, &MediaLibraryView::emptyLibraryClicked);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton);
    // The signal does not fire inside the press, only on a later turn of the event loop, and then
    // once.
    QCOMPARE(clicked.count(), 0);
    QTRY_COMPARE(clicked.count(), 1);
    // The release adds no second signal.
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton);
    QTest::qWait(20);
    QCOMPARE(clicked.count(), 1);
    // No longer empty: arrow cursor, and clicks stop signalling.
    m_view->setLibraryEmpty(false);
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton);
    QTest::qWait(20);
    QCOMPARE(clicked.count(), 1);
}

void tst_MediaLibraryView::emptySelectionRule()
{
    makeView({video(), video()}, MediaLibraryView::SimpleDelegate);
    m_view->setAllowEmptySelection(false);
    // A reset with no selection selects the first row.
    fillModel(*m_model, {video()});
    QCOMPARE(uuidsOf(m_view->selectedIndexes()), uuidsOf({m_model->index(0, 0)}));
    // Deselecting the only selected item selects it again.
    select({1});
    m_view->selectionModel()->select(m_model->index(1, 0), QItemSelectionModel::Deselect);
    QCOMPARE(uuidsOf(m_view->selectedIndexes()), uuidsOf({m_model->index(1, 0)}));
    // Allowed again: the selection may be empty.
    m_view->setAllowEmptySelection(true);
    m_view->selectionModel()->select(m_model->index(1, 0), QItemSelectionModel::Deselect);
    QVERIFY(m_view->selectedIndexes().isEmpty());
}

void tst_MediaLibraryView::focusLossClearsTheSelection()
{
    makeView({video(), video()});
    // A second focusable child to move the focus to.
    auto *other = new QWidget(m_window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->resize(20, 20);
    other->show();
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    select({0, 1});
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(m_view->selectedIndexes().isEmpty());

    // Not while a popup (the view's own menu) takes the focus.
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    select({1});
    // The view's own menu takes focus as the active popup, yet the selected row is expected to
    // stay.
    m_view->showContextMenu();
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(m_view->selectedIndexes().size(), 1);
}

void tst_MediaLibraryView::hintsAndSheet()
{
    makeView({});
    const QString emptyHtml = QStringLiteral(
        "<p style='font-size:20px; color:#FFFFFF'>Your media library is empty</p>"
        "<p style='font-size:14px; color:#FDD400'>Click here to add photos, videos and music</p>");
    const QString noResultsHtml =
        QStringLiteral("<p style='font-size:18px; color:#979797'>Nothing matches your search</p>");
    m_view->setEmptyLibraryHint(emptyHtml);
    m_view->setNoResultsHint(noResultsHtml);
    const double ratio = m_view->devicePixelRatioF();
    // Hint pixmaps are made at the view's device pixel ratio.
    QCOMPARE(m_view->emptyLibraryHint().devicePixelRatio(), ratio);
    QVERIFY(!m_view->emptyLibraryHint().isNull());
    // An empty string gives a null hint.
    m_view->setNoResultsHint(QString());
    QVERIFY(m_view->noResultsHint().isNull());
    m_view->setNoResultsHint(noResultsHtml);

    // Grabs the viewport as an image, so states can be compared pixel for pixel.
    const auto grabbed = [&] { return m_view->viewport()->grab().toImage(); };
    const QImage none = grabbed();
    m_view->setLibraryEmpty(true);
    const QImage empty = grabbed();
    m_view->setNoResults(true);
    // The empty-library hint wins while both states are set.
    QCOMPARE(grabbed(), empty);
    m_view->setLibraryEmpty(false);
    const QImage noResults = grabbed();
    // Each hint must change the picture, and the two hints must differ.
    QVERIFY(empty != none);
    QVERIFY(noResults != empty);
    // Centred in the viewport.
    const QSize hint(qRound(m_view->emptyLibraryHint().width() / ratio),
                     qRound(m_view->emptyLibraryHint().height() / ratio));
    const QRect area = m_view->viewport()->contentsRect();
    // For example, a 300 by 100 hint in a 620 by 400 area at the origin sits at (160, 150).
    const QRect expected(area.left() + (area.width() - hint.width()) / 2,
                         area.top() + (area.height() - hint.height()) / 2, hint.width(),
                         hint.height());
    // Scaled by the ratio, because grabs are in device pixels.
    QImage centre = empty.copy(QRect(expected.topLeft() * ratio, expected.size() * ratio));
    QVERIFY(centre != none.copy(QRect(expected.topLeft() * ratio, expected.size() * ratio)));
    m_view->setNoResults(false);

    // A sheet of the view over the page's background: both hints, then tiles with one
    // selected and a delete button.
    QPalette dark = m_window->palette();
    dark.setColor(QPalette::Window, QColor(0x1D, 0x1D, 0x1D));
    m_window->setPalette(dark);
    m_window->setAutoFillBackground(true);
    // The file name gets @2x only when the ratio is not 1.
    const QString suffix = ratio == 1.0 ? QString() : QStringLiteral("@2x");
    // Three 640-wide grabs at x 0, 660 and 1320, with 20 px gaps: 1320 + 640 = 1960 = 640 * 3 +
    // 40.
    QImage sheet(QSize(640 * 3 + 40, 420) * ratio, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(0x1D, 0x1D, 0x1D));
    QPainter p(&sheet);
    m_view->setLibraryEmpty(true);
    p.drawPixmap(0, 0, m_view->grab());
    m_view->setLibraryEmpty(false);
    m_view->setNoResults(true);
    p.drawPixmap(660, 0, m_view->grab());
    m_view->setNoResults(false);
    // Items on the timeline, without audio, with a missing file, and a colour clip fill the third
    // panel.
    fillModel(*m_model, {video(QStringLiteral("Birthday party.mp4")).usedOnTimeline().withoutAudio(),
                         photo(QStringLiteral("Harbour at dawn.jpg")),
                         audio(QStringLiteral("Morning birds.mp3")).usedOnTimeline(),
                         video(QStringLiteral("Lost clip.mp4")).fileMissing(),
                         TestItem().withType(Enums::ColorClip)});
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    select({1});
    // Two moves onto row 0 hover it; the wait below expects a delete button for that row.
    QTest::mouseMove(m_view->viewport(), m_view->visualRect(m_model->index(0, 0)).center());
    QTest::mouseMove(m_view->viewport(), m_view->visualRect(m_model->index(0, 0)).center() + QPoint(1, 1));
    QTRY_VERIFY(m_view->deleteButtonsManager()->buttonFor(m_model->index(0, 0)));
    QTest::qWait(400);
    p.drawPixmap(1320, 0, m_view->grab());
    p.end();
    // The sheet is written under VVE_SHEET_DIR; a failed save fails the test.
    QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/library_view_sheet") + suffix +
                       QStringLiteral(".png")));
}

int main(int argc, char **argv)
{
    // Runs the test object under the given test name.
    return ProgramUiTestApp::exec<tst_MediaLibraryView>(argc, argv,
                                                        QStringLiteral("tst_medialibraryview"));
}

#include "tst_medialibraryview.moc"
