/*
 * Exercises the library view's delete-button and preview-animation hover managers by moving the
 * pointer over tiles and waiting for each manager to react. makeView builds a fresh model and
 * top-level view for each test. A SeenMoves filter on the viewport confirms each pointer step
 * arrived before the next, because the managers react only to positions the viewport saw. init
 * parks the pointer in a screen corner and cleanup deletes the view, then the model, so no test
 * inherits a hover. The checks cover button pooling and reuse across fade-outs, selection and
 * removability rules, scrolling, proxies, turning the buttons off and on, and the preview's
 * HoverStartRole stamp, frame timer and dataChanged traffic.
 */
#include "../../common/programuitestapp.h"
#include "libraryitems.h"
#include "shared/settingsprovider.h"
#include "ui/library/deletebuttonsmanager.h"
#include "ui/library/medialibrarydelegate.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/previewanimationmanager.h"
#include "vordesktopapp/animators/voropacityeffectbase.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtTest>

// Where the pointer moved last, as the view's viewport saw it.
class SeenMoves : public QObject
{
public:
    using QObject::QObject;
    // (-1, -1) lies outside the viewport, so moveToPoint cannot match it before a real move has
    // arrived.
    QPoint last = QPoint(-1, -1);

    // Only observes: returning false lets every event reach the viewport and the managers
    // unchanged. Mouse and hover moves are both recorded, since a move can arrive as either.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            last = static_cast<QMouseEvent *>(event)->pos();
        else if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter)
            last = static_cast<QHoverEvent *>(event)->pos();
        return false;
    }
};

// Shown and at the end of its fade-in.
static bool fullyShown(QWidget *widget)
{
    // A widget without this effect counts as fully shown once visible; the 0.999 threshold spares
    // requiring the fade to land exactly on 1.0.
    const auto *fade = dynamic_cast<const VorOpacityEffectBase *>(widget->graphicsEffect());
    return widget->isVisible() && (!fade || fade->opacity() > 0.999);
}

// The hover managers of the library view, driven by the pointer: offscreen the test's pointer
// moves are synthesised, under Xvfb they move the X server's pointer.
class tst_LibraryHoverManagers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonMovesFromTileToTile();
    void returningBeforeTheFadeEndsReusesTheButton();
    void noButtonWhileSeveralAreSelected();
    void noButtonForAnItemThatMayNotBeRemoved();
    void buttonRemovesOnlyTheHoveredTile();
    void removedRowNeverReportsAStaleIndex();
    void scrollingMovesTheHover();
    void emptySpaceCountsAsLeaving();
    void hoverStartsThePreview_data();
    void hoverStartsThePreview();
    void previewWritesOnlyToItsOwnModel();
    void hoverIsReportedInSourceCoordinates();
    void disablingTheButtonsReleasesTheShownOne();
    void enablingTheButtonsShowsOneUnderTheRestingPointer();

private:
    void makeView(const QVector<TestItem> &items, const QSize &size = QSize(640, 420));
    void moveTo(int row);
    void moveToPoint(const QPoint &viewportPos);
    QModelIndex sourceIndex(int row) const { return m_model->index(row, 0); }
    QRect tileRect(int row) const;

    QTemporaryDir m_dir;
    MediaLibraryModel *m_model = nullptr;
    MediaLibraryView *m_view = nullptr;
    SeenMoves *m_seen = nullptr;
};

void tst_LibraryHoverManagers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    new SettingsProvider(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         qApp);
}

void tst_LibraryHoverManagers::init()
{
    // The pointer starts on the screen's far corner, away from the tiles of the next view.
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(2, 2);
    QCursor::setPos(corner);
    // The move can reach the real pointer later, so the position is polled until it matches.
    QTRY_COMPARE(QCursor::pos(), corner);
}

void tst_LibraryHoverManagers::cleanup()
{
    // The view owns m_seen, and it goes before the model it shows so it never holds a deleted
    // model.
    delete m_view;
    m_view = nullptr;
    delete m_model;
    m_model = nullptr;
}

void tst_LibraryHoverManagers::makeView(const QVector<TestItem> &items, const QSize &size)
{
    m_model = new MediaLibraryModel;
    fillModel(*m_model, items);
    m_view = new MediaLibraryView(MediaLibraryView::MediaDelegate);
    m_view->setModel(m_model);
    m_view->updateStyle();
    m_view->resize(size);
    m_view->move(0, 0);
    // Parented to the view, so deleting the view in cleanup frees the filter too.
    m_seen = new SeenMoves(m_view);
    m_view->viewport()->installEventFilter(m_seen);
    m_view->show();
    m_view->activateWindow();
    // Waiting for activation makes sure the viewport receives pointer moves before the first
    // moveTo.
    QVERIFY(QTest::qWaitForWindowActive(m_view, TestWaits::kCeilingMs));
}

QRect tst_LibraryHoverManagers::tileRect(int row) const
{
    // The manager maps source rows to the view's rows, so tileRect still finds the right tile when
    // a proxy reorders them.
    auto *manager = m_view->deleteButtonsManager();
    return m_view->visualRect(manager->mapFromSource(sourceIndex(row)));
}

void tst_LibraryHoverManagers::moveToPoint(const QPoint &viewportPos)
{
    // The application drops a move to the position it saw last, even when the pointer went
    // elsewhere outside its windows meanwhile: arrive from one pixel off. On a busy machine the
    // X server folds the moves it has not yet delivered into the latest one, and the view reports
    // a tile only when it sees the pointer enter it: each step waits until the viewport saw it.
    for (const QPoint &step : {viewportPos + QPoint(1, 1), viewportPos}) {
        QTest::mouseMove(m_view->viewport(), step);
        // Polls until the viewport reports this exact step; on timeout the message names both the
        // expected and the seen position.
        QTRY_VERIFY2(m_seen->last == step,
                     qPrintable(QStringLiteral("the viewport saw the pointer at %1,%2, not %3,%4")
                                    .arg(step.x())
                                    .arg(step.y())
                                    .arg(m_seen->last.x())
                                    .arg(m_seen->last.y())));
    }
}

void tst_LibraryHoverManagers::moveTo(int row)
{
    moveToPoint(tileRect(row).center());
}

void tst_LibraryHoverManagers::buttonMovesFromTileToTile()
{
    makeView({video(), video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    // Left, top, right, bottom: the button sits in the tile's top-right corner. For a tile with
    // right 200 and top 10, the expected position is (200 - 13 - 25, 10 + 12) = (162, 22).
    QCOMPARE(manager->buttonMargins(), QMargins(12, 12, 13, 13));

    moveTo(0);
    // Polled because the button is assigned only after the viewport's move has been handled.
    QTRY_VERIFY(manager->buttonFor(sourceIndex(0)));
    VorButton *a = manager->buttonFor(sourceIndex(0));
    QTRY_VERIFY(a->isVisible());
    QCOMPARE(a->size(), QSize(25, 25));
    const QRect tileA = tileRect(0);
    QCOMPARE(a->pos(), QPoint(tileA.right() - 13 - 25, tileA.top() + 12));
    QCOMPARE(manager->buttonUuids(),
             QStringList{sourceIndex(0).data(MediaLibraryModel::UuidRole).toString()});
    auto *delegate = dynamic_cast<MediaLibraryDelegate *>(m_view->itemDelegate());
    QCOMPARE(delegate->deleteButtonUuids(), manager->buttonUuids());

    moveTo(1);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(1)));
    VorButton *b = manager->buttonFor(sourceIndex(1));
    // A is still fading out, so B has to be a second button rather than A moved along.
    QVERIFY(b != a);
    const QRect tileB = tileRect(1);
    QCOMPARE(b->pos(), QPoint(tileB.right() - 13 - 25, tileB.top() + 12));
    // A fades out and only then returns to the pool.
    QVERIFY(manager->buttonsInUse().contains(a));
    // Right after the move, A still counts as in use and is not yet pooled; the polled check below
    // then waits for its fade to end.
    QVERIFY(!manager->pooledButtons().contains(a));
    QTRY_VERIFY(manager->pooledButtons().contains(a));
    QVERIFY(!a->isVisible());
    QCOMPARE(manager->buttonsInUse(), QList<VorButton *>{b});
    // The delegate's list follows the manager's and drops A's uuid as soon as B takes the hover.
    QCOMPARE(delegate->deleteButtonUuids(),
             QStringList{sourceIndex(1).data(MediaLibraryModel::UuidRole).toString()});

    // The next tile takes the pooled button instead of a new one.
    moveTo(2);
    QTRY_COMPARE(manager->buttonFor(sourceIndex(2)), a);
    QTRY_VERIFY(manager->pooledButtons().contains(b));
    // Three tiles were hovered but only two buttons exist, so the pool was reused instead of
    // making a button per tile.
    QCOMPARE(m_view->viewport()->findChildren<VorButton *>().size(), 2);
}

void tst_LibraryHoverManagers::returningBeforeTheFadeEndsReusesTheButton()
{
    makeView({video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    moveTo(0);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(0)));
    VorButton *a = manager->buttonFor(sourceIndex(0));
    // Fully shown before the pointer moves on.
    QTRY_VERIFY2(fullyShown(a), "the button's fade-in to end");
    moveTo(1);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(1)));
    VorButton *b = manager->buttonFor(sourceIndex(1));
    QVERIFY(b != a);
    // Back on A while its button still fades out.
    moveTo(0);
    QTRY_COMPARE(manager->hoveredIndex(), QModelIndex(sourceIndex(0)));
    // The fading button is handed back to its own tile rather than replaced by a pooled or new
    // one.
    QCOMPARE(manager->buttonFor(sourceIndex(0)), a);
    QTRY_VERIFY(a->isVisible());
    // B's fade-out ends and returns it to the pool; A stays.
    QTRY_COMPARE(manager->pooledButtons(), QList<VorButton *>{b});
    QVERIFY(a->isVisible());
    QCOMPARE(manager->buttonsInUse(), QList<VorButton *>{a});
}

void tst_LibraryHoverManagers::noButtonWhileSeveralAreSelected()
{
    makeView({video(), video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    // A single selected item still allows a button on the hovered tile.
    m_view->selectionModel()->select(m_model->index(0, 0), QItemSelectionModel::Select);
    moveTo(1);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(1)));
    VorButton *shown = manager->buttonFor(sourceIndex(1));
    // A second selected tile hides the shown button.
    m_view->selectionModel()->select(m_model->index(2, 0), QItemSelectionModel::Select);
    // Checked without waiting: the manager drops its hover as soon as the second selection lands.
    QVERIFY(!manager->hoveredIndex().isValid());
    QTRY_VERIFY(!shown->isVisible());
    // Hovering with two selected shows none.
    PreviewAnimationManager *preview = m_view->previewAnimationManager();
    moveTo(0);
    // The preview still follows the pointer, which shows the moves arrived while the delete
    // manager stays idle.
    QTRY_COMPARE(preview->hoveredIndex(), QModelIndex(sourceIndex(0)));
    moveTo(1);
    QTRY_COMPARE(preview->hoveredIndex(), QModelIndex(sourceIndex(1)));
    QVERIFY(!manager->buttonFor(sourceIndex(1)));
    QVERIFY(!manager->buttonFor(sourceIndex(0)));
    QVERIFY(!manager->hoveredIndex().isValid());
}

void tst_LibraryHoverManagers::noButtonForAnItemThatMayNotBeRemoved()
{
    makeView({video().notRemovable(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    moveTo(0);
    // The preview hover is awaited first, so the absence of a button is checked only after the
    // hover was handled.
    QTRY_COMPARE(m_view->previewAnimationManager()->hoveredIndex(), QModelIndex(sourceIndex(0)));
    QVERIFY(!manager->hoveredIndex().isValid());
    QVERIFY(manager->buttonsInUse().isEmpty());
    moveTo(1);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(1)));
}

void tst_LibraryHoverManagers::buttonRemovesOnlyTheHoveredTile()
{
    makeView({video(), video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    // Row 2 is selected while row 0's button is clicked, so the emitted list shows that the
    // selection does not widen the removal.
    m_view->selectionModel()->select(m_model->index(2, 0), QItemSelectionModel::Select);
    QSignalSpy remove(m_view, &MediaLibraryView::remove);
    moveTo(0);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(0)));
    VorButton *button = manager->buttonFor(sourceIndex(0));
    QTRY_VERIFY(button->isVisible());
    QTest::mouseMove(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(remove.count(), 1);
    const auto indexes = remove.first().first().value<QModelIndexList>();
    // Only the clicked tile's index, from the source model, is emitted.
    QCOMPARE(indexes, QModelIndexList{m_model->index(0, 0)});
}

void tst_LibraryHoverManagers::removedRowNeverReportsAStaleIndex()
{
    makeView({video(), video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    QSignalSpy remove(m_view, &MediaLibraryView::remove);
    moveTo(0);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(0)));
    QPointer<VorButton> button = manager->buttonFor(sourceIndex(0));
    QTRY_VERIFY2(fullyShown(button), "the button's fade-in to end");
    // The row goes away under the button; a click that was already on its way arrives late.
    m_model->removeByUuid(sourceIndex(0).data(MediaLibraryModel::UuidRole).toString());
    // The tile now under the pointer has a button of its own; the old one fades out.
    QVERIFY(manager->buttonFor(manager->hoveredIndex()) != button);
    QVERIFY(manager->buttonsInUse().contains(button));
    // Emitting clicked directly stands for the late click, arriving after the button's row is
    // gone.
    emit button->clicked();
    // A short wait gives any queued handling time to emit remove, which must not happen.
    QTest::qWait(50);
    QCOMPARE(remove.count(), 0);
    // Either outcome is valid: the fading button returns to the pool, or the manager hands it to
    // the tile now hovered.
    QTRY_VERIFY(manager->pooledButtons().contains(button) ||
                manager->buttonFor(manager->hoveredIndex()) == button);
}

void tst_LibraryHoverManagers::scrollingMovesTheHover()
{
    QVector<TestItem> items;
    for (int i = 0; i < 40; ++i)
        items.append(photo());
    // Forty photos overflow a view 300 pixels high, so the vertical scroll bar has a range to
    // scroll through.
    makeView(items, QSize(640, 300));
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    PreviewAnimationManager *preview = m_view->previewAnimationManager();
    const QPoint rest = tileRect(0).center();
    moveToPoint(rest);
    QTRY_COMPARE(preview->hoveredIndex(), QModelIndex(sourceIndex(0)));
    // Scroll by one row while the pointer rests.
    const int rowHeight = tileRect(0).height() + m_view->spacing();
    // Scrolls by one tile height while the pointer stays put; no pointer event is sent, yet
    // another tile now lies under it.
    m_view->verticalScrollBar()->setValue(tileRect(0).height());
    // The expected tile is read back from the view after the scroll rather than computed.
    const QModelIndex under = m_view->indexAt(rest);
    QVERIFY(under.isValid());
    QVERIFY(under.row() > 0);
    // Both managers must follow the scroll by themselves, with no move from the pointer.
    QTRY_COMPARE(preview->hoveredIndex(), under);
    QTRY_COMPARE(manager->hoveredIndex(), under);
    QVERIFY(manager->buttonFor(under));
    Q_UNUSED(rowHeight);
}

void tst_LibraryHoverManagers::emptySpaceCountsAsLeaving()
{
    makeView({photo(), photo()});
    PreviewAnimationManager *preview = m_view->previewAnimationManager();
    QSignalSpy leaved(m_view, &MediaLibraryView::indexLeaved);
    moveTo(0);
    QTRY_COMPARE(preview->hoveredIndex(), QModelIndex(sourceIndex(0)));
    // Below the only row of tiles.
    moveToPoint(QPoint(20, m_view->viewport()->height() - 10));
    QTRY_VERIFY(!preview->hoveredIndex().isValid());
    // Exactly one leave signal, for the tile that was left, and none for the empty space itself.
    QCOMPARE(leaved.count(), 1);
    QVERIFY(!m_view->deleteButtonsManager()->hoveredIndex().isValid());
}

void tst_LibraryHoverManagers::hoverStartsThePreview_data()
{
    // The type travels as int and is cast back to Enums::ClipType in the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("animated");
    QTest::newRow("photo") << int(Enums::PhotoClip) << false;
    QTest::newRow("audio") << int(Enums::AudioClip) << false;
    // Only video is expected to run the frame timer; photos and audio get just the hover stamp.
    QTest::newRow("video") << int(Enums::VideoClip) << true;
}

void tst_LibraryHoverManagers::hoverStartsThePreview()
{
    QFETCH(int, type);
    QFETCH(bool, animated);
    // The tested type sits between two photos, so any dataChanged sent for a neighbour would fail
    // the loop below.
    makeView({photo(), TestItem().withType(Enums::ClipType(type)), photo()});
    PreviewAnimationManager *preview = m_view->previewAnimationManager();
    QSignalSpy leaved(m_view, &MediaLibraryView::indexLeaved);
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    // Taken before the move so that the HoverStartRole stamp, in milliseconds since the epoch, can
    // be bounded on both sides.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    moveTo(1);
    QTRY_COMPARE(preview->hoveredIndex(), QModelIndex(sourceIndex(1)));
    const qint64 stamp = sourceIndex(1).data(MediaLibraryModel::HoverStartRole).toLongLong();
    QVERIFY(stamp >= before);
    QVERIFY(stamp <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(preview->timer().isActive(), animated);
    if (animated) {
        QCOMPARE(preview->timer().interval(), 50);
        // Cleared so that only the timer's own updates count; at 50 ms apart, three take about 150
        // ms.
        changed.clear();
        QTRY_VERIFY(changed.count() >= 3);
        // Only the hovered tile, and only its picture.
        for (const QList<QVariant> &args : qAsConst(changed)) {
            QCOMPARE(args.at(0).toModelIndex(), QModelIndex(sourceIndex(1)));
            QCOMPARE(args.at(1).toModelIndex(), QModelIndex(sourceIndex(1)));
            QCOMPARE(args.at(2).value<QVector<int>>(), QVector<int>{Qt::DecorationRole});
        }
    }
    moveToPoint(QPoint(m_view->viewport()->width() - 20, m_view->viewport()->height() - 10));
    QTRY_VERIFY(!preview->hoveredIndex().isValid());
    // Leaving resets the stamp to 0 and stops the timer.
    QCOMPARE(sourceIndex(1).data(MediaLibraryModel::HoverStartRole).toLongLong(), 0);
    QVERIFY(!preview->timer().isActive());
    QCOMPARE(leaved.count(), 1);
    QCOMPARE(leaved.first().first().toModelIndex(), QModelIndex(sourceIndex(1)));
}

void tst_LibraryHoverManagers::previewWritesOnlyToItsOwnModel()
{
    makeView({video()});
    MediaLibraryModel other;
    fillModel(other, {video()});
    PreviewAnimationManager *preview = m_view->previewAnimationManager();
    // An index from another model is ignored: neither model gets a stamp.
    preview->setHoveredIndex(other.index(0, 0));
    QCOMPARE(other.index(0, 0).data(MediaLibraryModel::HoverStartRole).toLongLong(), 0);
    QCOMPARE(sourceIndex(0).data(MediaLibraryModel::HoverStartRole).toLongLong(), 0);
    preview->clearHover();
    QCOMPARE(other.index(0, 0).data(MediaLibraryModel::HoverStartRole).toLongLong(), 0);

    // Behind a proxy, an index that is not the proxy's is no hover at all.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(m_model);
    // Once a proxy is set, the manager takes only the proxy's indexes as hovers.
    m_view->setModel(&proxy);
    preview->setHoveredIndex(other.index(0, 0));
    QVERIFY(!preview->hoveredIndex().isValid());
    QCOMPARE(other.index(0, 0).data(MediaLibraryModel::HoverStartRole).toLongLong(), 0);
    // The proxy lives on the stack and dies when this test returns, before cleanup deletes the
    // view, so the view lets go of it here.
    m_view->setModel(nullptr);
}

void tst_LibraryHoverManagers::hoverIsReportedInSourceCoordinates()
{
    makeView({video(QStringLiteral("b")), video(QStringLiteral("c")), video(QStringLiteral("a"))});
    // Parented to the view, so cleanup's deletion of the view frees the proxy as well.
    auto *proxyModel = new QSortFilterProxyModel(m_view);
    QSortFilterProxyModel &proxy = *proxyModel;
    proxy.setSourceModel(m_model);
    // Sorting on TitleRole turns the source order b, c, a into a, b, c.
    proxy.setSortRole(MediaLibraryModel::TitleRole);
    proxy.sort(0);
    m_view->setModel(&proxy);
    m_view->updateStyle();
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    // The first tile shows "a", the third source row.
    moveToPoint(m_view->visualRect(proxy.index(0, 0)).center());
    // Both managers report the source index, not the proxy's row 0.
    QTRY_COMPARE(manager->hoveredIndex(), QModelIndex(sourceIndex(2)));
    QCOMPARE(m_view->previewAnimationManager()->hoveredIndex(), QModelIndex(sourceIndex(2)));
    QTRY_VERIFY(manager->buttonFor(sourceIndex(2)));
    const QRect tile = m_view->visualRect(proxy.index(0, 0));
    // The button is placed on the proxy's tile with the same corner offsets as without a proxy.
    QCOMPARE(manager->buttonFor(sourceIndex(2))->pos(),
             QPoint(tile.right() - 13 - 25, tile.top() + 12));
    // The hover stamp is written to the source row.
    QVERIFY(sourceIndex(2).data(MediaLibraryModel::HoverStartRole).toLongLong() > 0);
}

void tst_LibraryHoverManagers::disablingTheButtonsReleasesTheShownOne()
{
    makeView({video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    moveTo(0);
    QTRY_VERIFY(manager->buttonFor(sourceIndex(0)));
    VorButton *button = manager->buttonFor(sourceIndex(0));
    // Turning the buttons off returns the shown one to the pool.
    m_view->setDeleteButtonsEnabled(false);
    QTRY_VERIFY2(manager->pooledButtons().contains(button),
                 "the disabled buttons' shown one back in the pool");
    moveTo(1);
    QTRY_COMPARE(m_view->previewAnimationManager()->hoveredIndex(), QModelIndex(sourceIndex(1)));
    // The preview keeps working while the buttons are off, and no button is taken.
    QVERIFY(manager->buttonsInUse().isEmpty());
    m_view->setDeleteButtonsEnabled(true);
    moveTo(0);
    // Once turned back on, buttons appear again for the next tile the pointer enters.
    QTRY_VERIFY2(manager->buttonFor(sourceIndex(0)),
                 "a button for the first tile once the buttons are back and the pointer on it");
}

void tst_LibraryHoverManagers::enablingTheButtonsShowsOneUnderTheRestingPointer()
{
    makeView({video(), video()});
    DeleteButtonsManager *manager = m_view->deleteButtonsManager();
    m_view->setDeleteButtonsEnabled(false);
    moveTo(1);
    QTRY_COMPARE(m_view->previewAnimationManager()->hoveredIndex(), QModelIndex(sourceIndex(1)));
    QVERIFY(manager->buttonsInUse().isEmpty());
    // The pointer stays where it is.
    m_view->setDeleteButtonsEnabled(true);
    // Checked at once, without waiting: turning the buttons on picks up the tile already under the
    // resting pointer with no pointer move.
    QCOMPARE(manager->hoveredIndex(), QModelIndex(sourceIndex(1)));
    QTRY_VERIFY2(manager->buttonFor(sourceIndex(1)) &&
                     manager->buttonFor(sourceIndex(1))->isVisible(),
                 "a shown button for the tile under the resting pointer");
}

int main(int argc, char **argv)
{
    // Runs the test class through ProgramUiTestApp under this test's name.
    return ProgramUiTestApp::exec<tst_LibraryHoverManagers>(
        argc, argv, QStringLiteral("tst_libraryhovermanagers"));
}

#include "tst_libraryhovermanagers.moc"
