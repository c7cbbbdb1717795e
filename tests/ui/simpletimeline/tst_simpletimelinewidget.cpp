// The storyboard page on a real document: its rows and tables, hints, allowed pages, blur mode,
// time stamps, audio widths and selection; its canvas and playhead; and the edit dispatch, each
// request one undo step that undo and redo restore exactly.
#include "../mainwindowtestsupport.h"
#include "document/mimedata.h"
#include "repositories/medialibrarymodel.h"
#include "storyboardfixture.h"
#include "testfixtures.h"
#include "topleveldriver.h"
#include "ui/library/medialibraryview.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/simpletimeline/simpletimelineanimationcontroller.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinecontentcontainer.h"
#include "ui/simpletimeline/simpletimelineposslider.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/dndvisualizer.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "xtestinput.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>
#include <atomic>

using DocTest::sec;
using Page = UiEnums::Page;

namespace {

// Library uuid of the silence item. It is registered in every PageBoard's library, appended by
// add('S') and dropped by the 's' items of the placement rows.
const QString kSilence = QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2");

// A storyboard document shown by a storyboard page that follows it as the current project.
struct PageBoard : Storyboard
{
    // Declared after the base, so C++ destroys it after the destructor body has cleared the
    // current document and before the base's document goes.
    QScopedPointer<SimpleTimelineWidget> page;
    // Uuid of the main audio track as mainAudioTrack(withAudioTrack) returns it. The placement
    // test builds a board with false and expects no audio track until a sound is placed.
    QString audio;

    // Registers a 10 s, 640x360 video item flagged with an audio subtrack under "{video+a}",
    // together with the silence item. It then makes the page and hands it the document.
    explicit PageBoard(bool withAudioTrack = true)
    {
        MediaLibraryItem sounding =
            DocTest::item(Enums::VideoClip, QStringLiteral("{video+a}"), sec(10), QSize(640, 360));
        sounding.properties.insert(QStringLiteral("HasAudioSubtrack"), true);
        DocTest::addToLibrary(doc.data(), {sounding, DocTest::item(Enums::AudioClip, kSilence)});
        audio = doc->mainAudioTrack(withAudioTrack);
        page.reset(new SimpleTimelineWidget);
        // 383 is the height the heights test reads back as the page's maximum.
        page->resize(1200, 383);
        // Followed from now on, through the document's own signals.
        Application::instance()->setCurrentDocument(nullptr);
        // Clearing first means the following call is a change even when this document was already
        // current, so the page loads it fresh.
        Application::instance()->setCurrentDocument(doc.data());
    }
    // Drops the document from the page before the page member and the base's document are
    // destroyed.
    ~PageBoard() { Application::instance()->setCurrentDocument(nullptr); }

    // Appends a clip to the row (V, P, C, W: video with sound) or to the audio track (A, S).
    QString add(QChar letter, double seconds = 4)
    {
        // 'A' and 'S' go to the audio track; every other letter goes to the storyboard row.
        const bool sound = letter == QLatin1Char('A') || letter == QLatin1Char('S');
        const QString track = sound ? audio : row;
        // 'W', 'A' and 'S' name their library items here. Any other letter takes its item and type
        // from the base's libraryOf() and typeOf().
        const QString library = letter == QLatin1Char('W')   ? QStringLiteral("{video+a}")
                                : letter == QLatin1Char('A') ? QStringLiteral("{audio}")
                                : letter == QLatin1Char('S') ? kSilence
                                                             : libraryOf(letter);
        const Enums::ClipType type = sound                        ? Enums::AudioClip
                                     : letter == QLatin1Char('W') ? Enums::VideoClip
                                                                  : typeOf(letter);
        // The new clip starts at the latest end on its track, so it follows the last clip. On an
        // empty track it starts at the default Time, which these tests treat as the film's start.
        Time end;
        for (const QString &uuid : doc->clipsOfTrack(track))
            end = std::max(end, doc->clip(uuid)->end());
        const QString uuid = doc->addClip(type, track, library, end, sec(seconds));
        // Sound takes the length asked for by a trim of its 20 s of media.
        if (letter == QLatin1Char('A') && seconds < 20) {
            // For example, add('A', 6) sets a right trim of 14 s. A request of 20 s or more sets
            // no trim.
            doc->setClipProperty(uuid, QStringLiteral("RightTrimSize"),
                                 QVariant::fromValue(sec(20 - seconds)));
        }
        // Set-up edits leave no undo steps, so a test's first undo reaches only what the test did,
        // and stack counts start from an empty stack.
        doc->undoStack()->clear();
        return uuid;
    }

    SimpleTimelineTrackWidget *graphicRow() const
    {
        // Looked up by object name, as are the audio row and the slider below. The result is null
        // if the page has no such child.
        return page->findChild<SimpleTimelineTrackWidget *>(QStringLiteral("GraphicTrack"));
    }
    SimpleTimelineTrackWidget *audioRow() const
    {
        return page->findChild<SimpleTimelineTrackWidget *>(QStringLiteral("AudioTrack"));
    }
    SimpleTimelinePosSlider *slider() const
    {
        return page->findChild<SimpleTimelinePosSlider *>(QStringLiteral("TimelinePosSlider"));
    }
    SimpleTimelineContentContainer *container() const
    {
        return page->findChild<SimpleTimelineContentContainer *>();
    }
    ClipsScrollArea *area() const { return page->findChild<ClipsScrollArea *>(); }
    // Null when the page shows no tile for the uuid. The tests rely on that after deletes, reloads
    // and overlays.
    SimpleTimelineClipWidget *tile(const QString &uuid) const { return page->clipWidget(uuid); }
    QString selected() const
    {
        SimpleTimelineClipWidget *t = page->selectedClipWidget();
        // An empty string stands for no selection, so it compares directly with an expected uuid
        // or an empty one.
        return t ? t->clipUuid() : QString();
    }
    // The deferred work of the page (selection, time stamps, widths) done.
    void settle()
    {
        // Three 20 ms waits spin the event loop about 60 ms in all, long enough for the queued
        // work these tests wait on.
        for (int i = 0; i < 3; ++i)
            QTest::qWait(20);
    }
    bool isUsed(const QString &library) const
    {
        MediaLibraryModel *model = doc->mediaLibraryModel();
        // Reads the used mark as the library model reports it for the item's row.
        return model->indexOfUuid(library).data(MediaLibraryModel::IsUsedRole).toBool();
    }
    // One request through the page: one undo step with that text (none for an empty text), the
    // document valid after it, after its undo (which restores every clip) and after its redo.
    void request(const QString &uuid, const QString &key, const QVariant &value,
                 const QString &undoText)
    {
        QUndoStack *stack = doc->undoStack();
        const int count = stack->count();
        // Snapshots before the request, after it and after undo/redo. They show that undo restores
        // the document and redo brings back the same result.
        const auto before = snapshot();
        page->changeClipProperty(uuid, key, value);
        // The request must leave no command group open behind it.
        QVERIFY(!commands.isGroupActive());
        QVERIFY(doc->checkIsValid());
        // An empty text means the request is refused or ignored: no new step and an unchanged
        // snapshot.
        if (undoText.isEmpty()) {
            QCOMPARE(stack->count(), count);
            QCOMPARE(snapshot(), before);
            return;
        }
        QCOMPARE(stack->count(), count + 1);
        QCOMPARE(stack->undoText(), undoText);
        const auto after = snapshot(true);
        stack->undo();
        QVERIFY(doc->checkIsValid());
        QCOMPARE(snapshot(), before);
        stack->redo();
        QVERIFY(doc->checkIsValid());
        QCOMPARE(snapshot(true), after);
    }
};

// The program's main window on a storyboard project: its storyboard page with the real player.
struct WindowBoard : Storyboard
{
    // A QPointer, so it becomes null once the window object is destroyed; the destructor waits on
    // that.
    QPointer<MainWindow> window;
    SimpleTimelineWidget *page = nullptr;

    // build() fills the storyboard row from a spec such as "C4 C6". The window is created only
    // after that, so it opens on a full project.
    explicit WindowBoard(const QString &spec)
    {
        build(spec);
        window = MainWindowTest::createMainWindow();
        // A failed check here returns only from the constructor. Each test therefore checks
        // QTest::currentTestFailed() right after building the board.
        QTRY_COMPARE(window->document(), doc.data());
        page = window->findChild<SimpleTimelineWidget *>();
        QVERIFY(page);
        // The first tile selected and announced.
        QTRY_VERIFY(page->selectedClipWidget());
    }
    ~WindowBoard()
    {
        // Closes the window and waits until the QPointer turns null. The current document is
        // cleared only after the window is gone.
        if (window) {
            window->close();
            QTRY_VERIFY(!window);
        }
        Application::instance()->setCurrentDocument(nullptr);
    }
    Player *player() const { return window->player(); }
    SimpleTimelinePosSlider *slider() const
    {
        return page->findChild<SimpleTimelinePosSlider *>(QStringLiteral("TimelinePosSlider"));
    }
    QString selected() const
    {
        SimpleTimelineClipWidget *t = page->selectedClipWidget();
        return t ? t->clipUuid() : QString();
    }
};

// Media files made by ffmpeg, each copied under a name of its own so that one library takes
// every copy as an item of its own.
QStringList fixtureCopies(const QString &name, int count)
{
    // Static, so the copies live for the whole process. A later call reuses copies that already
    // exist instead of copying again.
    static QTemporaryDir dir;
    const QString source = TestFixtures::path(name);
    QStringList files;
    // A missing fixture or an unusable folder gives an empty list. importMedia turns that into no
    // uuids, and the callers' size checks then fail.
    if (source.isEmpty() || !dir.isValid())
        return files;
    for (int i = 0; i < count; ++i) {
        // Names such as "0_photo.png", "1_photo.png", so the importer sees files of their own.
        const QString target = dir.filePath(QStringLiteral("%1_%2").arg(i).arg(name));
        // A failed copy returns nothing rather than a shorter list.
        if (!QFile::exists(target) && !QFile::copy(source, target))
            return {};
        files << target;
    }
    return files;
}

// The files imported into the project's library through the program's importer; their item
// uuids in the order of the files.
QStringList importMedia(Document *doc, const QStringList &files)
{
    // Asking for zero copies lands here; the placement rows rely on it for the kinds they do not
    // use.
    if (files.isEmpty())
        return {};
    MediaLibraryModel *model = doc->mediaLibraryModel();
    // The spy exists before the import starts, so a finish reported during importFiles() itself is
    // still recorded.
    QSignalSpy finished(model, &MediaLibraryModel::importFinished);
    model->importFiles(files);
    // A timed-out wait still counts as finished if the signal came before wait() was reached.
    if (!finished.wait(60000) && finished.isEmpty())
        return {};
    // A long import shows the shared progress dialog; it is gone before a placement uses it.
    for (int i = 0; i < 500 && progressDialog() && progressDialog()->isVisible(); ++i)
        QTest::qWait(10);
    QStringList uuids;
    for (const QString &file : files)
        uuids << model->indexOfFile(QFileInfo(file)).data(MediaLibraryModel::UuidRole).toString();
    return uuids;
}

// The drag payload the library makes for its items, in the order given.
QMimeData *libraryData(Document *doc, const QStringList &uuids)
{
    MediaLibraryModel *model = doc->mediaLibraryModel();
    QModelIndexList indexes;
    // An unknown uuid gives an invalid index, which the model's mimeData() receives as it is.
    for (const QString &uuid : uuids)
        indexes << model->indexOfUuid(uuid);
    return model->mimeData(indexes);
}

// Runs on the GUI thread from the placing worker and waits for it; the GUI thread keeps
// serving events while it places.
void onGuiThread(const std::function<void()> &call)
{
    // A blocking queued call, so it must come from another thread. From the GUI thread itself it
    // would wait on its own event loop.
    QMetaObject::invokeMethod(qApp, call, Qt::BlockingQueuedConnection);
}

// From the placing worker: waits until the progress dialog shows.
bool waitForProgressDialog()
{
    ProgressDialog *dialog = progressDialog();
    // Up to 2000 polls of 10 ms, about 20 s. Without a dialog object it returns false at once.
    for (int i = 0; dialog && i < 2000; ++i) {
        // The visibility read made for use from a thread other than the GUI thread.
        if (dialog->threadSafeIsVisible())
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The main window's library view that shows the items, and their indexes in its order.
QModelIndexList libraryIndexes(QWidget *window, const QStringList &uuids, MediaLibraryView **view)
{
    *view = nullptr;
    QModelIndexList indexes;
    // Each view with enough rows replaces the previous choice, so the last such view in
    // findChildren() order wins. Its indexes come from that view's own model and row order.
    for (MediaLibraryView *candidate : window->findChildren<MediaLibraryView *>()) {
        QAbstractItemModel *model = candidate->model();
        // A view with fewer rows than wanted items cannot show them all and is skipped.
        if (!model || model->rowCount() < uuids.size())
            continue;
        *view = candidate;
        indexes.clear();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, 0);
            // Rows are matched by their uuid, so the result follows the view's order, not the
            // order of the uuids given.
            if (uuids.contains(index.data(MediaLibraryModel::UuidRole).toString()))
                indexes << index;
        }
    }
    return indexes;
}

// The worker's step hook, removed again when the test ends.
struct StepHook
{
    // Installs the hook for the placing worker, which passes it the count of items processed so
    // far.
    explicit StepHook(std::function<void(int)> hook)
    {
        SimpleTimelineWidget::setPlacementStepHook(std::move(hook));
    }
    // Puts back an empty hook so later tests place without the delays and actions of this one.
    ~StepHook() { SimpleTimelineWidget::setPlacementStepHook({}); }
};

} // namespace

// Qt Test runs each private slot as a test in declaration order and calls init() before each one.
// A slot named with _data feeds rows to the slot of the same name, one row at a time.
class tst_SimpleTimelineWidget : public QObject
{
    Q_OBJECT

private slots:
    // durationOfAllKeepsThePlayhead writes this setting, so each test starts again from 4000 ms.
    void init() { SettingsProvider::instance()->set_defPhotoDurationMsec(4000); }

    // ---- canvas and playhead
    void mapRange_data()
    {
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("a0");
        QTest::addColumn<int>("a1");
        QTest::addColumn<int>("b0");
        QTest::addColumn<int>("b1");
        QTest::addColumn<int>("expected");
        // 5 of 0..10 is half way, 1.5 in 0..3, and the half rounds up to 2. The next row's -1.5
        // rounds up to -1 as well.
        QTest::newRow("1.5 up") << 5 << 0 << 10 << 0 << 3 << 2;
        QTest::newRow("-1.5 up") << -5 << 0 << 10 << 0 << 3 << -1;
        // -26 in 0..10 maps to -2.6 in 0..1, and the nearest integer is -3.
        QTest::newRow("-2.6 down") << -26 << 0 << 10 << 0 << 1 << -3;
        QTest::newRow("offset target") << 10 << 0 << 10 << 100 << 200 << 200;
        // An empty source range gives the target's start, 30, instead of a division by zero.
        QTest::newRow("empty source") << 7 << 4 << 4 << 30 << 90 << 30;
        // Half way through 0..10 maps to half way through 10..0, which is 5.
        QTest::newRow("reversed target") << 5 << 0 << 10 << 10 << 0 << 5;
    }
    void mapRange()
    {
        QFETCH(int, v);
        QFETCH(int, a0);
        QFETCH(int, a1);
        QFETCH(int, b0);
        QFETCH(int, b1);
        QFETCH(int, expected);
        QCOMPARE(mapRangeValue(v, {a0, a1}, {b0, b1}), expected);
    }

    void sliderRangeFollowsTimeStamps_data()
    {
        QTest::addColumn<QVector<Time>>("times");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<Time>("maximum");
        // The time stamps start with a 30 s list, so each row's list is a change and not the
        // unchanged list that the next test shows being skipped.
        QTest::newRow("no tiles") << QVector<Time>{} << false << Time();
        QTest::newRow("only zero") << QVector<Time>{Time()} << false << Time();
        QTest::newRow("one tile") << QVector<Time>{Time(), sec(4)} << true << sec(4);
        // A list without 0 gets it put in front, as the check of timeStamps().value(0) shows.
        QTest::newRow("zero added") << QVector<Time>{sec(1), sec(10)} << true << sec(10);
    }
    void sliderRangeFollowsTimeStamps()
    {
        QFETCH(QVector<Time>, times);
        QFETCH(bool, shown);
        QFETCH(Time, maximum);
        QWidget parent;
        auto *slider = new SimpleTimelinePosSlider(&parent);
        slider->setTimeStamps({Time(), sec(30)}, Time());
        slider->setTimeStamps(times, Time());
        QCOMPARE(slider->isVisibleTo(&parent), shown);
        QCOMPARE(slider->timeMaximum(), maximum);
        QCOMPARE(slider->timeStamps().value(0), Time());
        if (shown) {
            // The handle spans one step per tile. For {0, 4} that is (2 - 1) × 169 = 169 px.
            const QPoint span = slider->handlePos();
            const int step = slider->tileWidth() + slider->tileSpacing();
            QCOMPARE(span.y() - span.x(), (slider->timeStamps().size() - 1) * step);
        }
    }

    // Each tile takes one step of pixels whatever its length.
    void sliderGivesEveryTileOneStep()
    {
        QWidget parent;
        auto *slider = new SimpleTimelinePosSlider(&parent);
        slider->setTimeStamps({Time(), sec(1), sec(10)}, Time());
        const int step = slider->tileWidth() + slider->tileSpacing();
        // 169 px per tile, whatever the tile's length.
        QCOMPARE(step, 169);
        QCOMPARE(slider->xOfTime(Time()), 0);
        // A boundary is drawn at the end of the earlier segment.
        QCOMPARE(slider->xOfTime(sec(1)), step);
        QCOMPARE(slider->xOfTime(sec(10)), 2 * step);
        // 5.5 s is half way through the 1–10 s segment, so x is 169 + 85 = 254.
        QCOMPARE(slider->xOfTime(sec(5.5)), step + (step + 1) / 2);
        // x 84 lies in the 0–1 s segment at 84/169 of it, about 497 ms, within the 10 ms allowed.
        QVERIFY(qAbs(slider->timeAtX(step / 2).toMsec() - 500) <= 10);
        // x 253 is 84/169 into the 1–10 s segment, about 5.47 s. The wider 60 ms allowance covers
        // the 9 s segment.
        QVERIFY(qAbs(slider->timeAtX(step + step / 2).toMsec() - 5500) <= 60);
        // Past the right end gives the last time, never the first.
        QCOMPARE(slider->timeAtX(10 * step), sec(10));
        QCOMPARE(slider->timeAtX(-50), Time());
        // An unchanged list leaves the value alone.
        slider->setTimeValueSilently(sec(3));
        slider->setTimeStamps({Time(), sec(1), sec(10)}, sec(7));
        QCOMPARE(slider->timeSliderPosition(), sec(3));
    }

    void sliderIgnoresTheWheel()
    {
        QWidget parent;
        auto *slider = new SimpleTimelinePosSlider(&parent);
        slider->setTimeStamps({Time(), sec(4)}, Time());
        QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPoint(5, 5)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event is accepted in advance, so only an explicit ignore by the slider can clear the
        // flag, and the position must stay at 0.
        wheel.accept();
        QApplication::sendEvent(slider, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(slider->timeSliderPosition(), Time());
    }

    void containerHints_data()
    {
        QTest::addColumn<bool>("libraryEmpty");
        QTest::addColumn<bool>("graphicPlacing");
        QTest::addColumn<bool>("graphicHint");
        QTest::addColumn<bool>("audioHint");
        // An empty library shows neither hint, whatever the placing state.
        QTest::newRow("library empty") << true << false << false << false;
        QTest::newRow("library with items") << false << false << true << true;
        // Once graphic items are placed, only the audio hint remains.
        QTest::newRow("graphic items placed") << false << true << false << true;
    }
    void containerHints()
    {
        QFETCH(bool, libraryEmpty);
        QFETCH(bool, graphicPlacing);
        QFETCH(bool, graphicHint);
        QFETCH(bool, audioHint);
        SimpleTimelineContentContainer container;
        container.setLibraryEmpty(libraryEmpty);
        container.setGraphicPlacing(graphicPlacing);
        QCOMPARE(container.isGraphicHintShown(), graphicHint);
        QCOMPARE(container.isAudioHintShown(), audioHint);
        // The stored times drop the leading 0.
        container.setTimeStamps({Time(), sec(4)});
        QCOMPARE(container.timeStamps(), QVector<Time>{sec(4)});
        // The time stamps' opacity is one minus the fade: 0.25 gives 0.75.
        container.setTimeStampsFade(0.25);
        QCOMPARE(container.timeStampsOpacity(), 0.75);
    }

    // ---- the page
    void newProjectShowsBothHints()
    {
        PageBoard board;
        // The hints show only while the library has items, and a new board starts with none
        // marked.
        board.page->setLibraryEmpty(false);
        board.settle();
        QVERIFY(board.container()->isGraphicHintShown());
        QVERIFY(board.container()->isAudioHintShown());
        // With no clips there is nothing to select or schedule, and the slider stays hidden with
        // no tiles.
        QVERIFY(!board.page->selectedClipWidget());
        QVERIFY(!board.page->scheduledClipWidget());
        QVERIFY(!board.slider()->isVisibleTo(board.page.data()));
        // Only while the library has items.
        board.page->setLibraryEmpty(true);
        QVERIFY(!board.container()->isGraphicHintShown());
        QVERIFY(!board.container()->isAudioHintShown());
    }

    void onlyTheMainVideoTrackIsShown()
    {
        PageBoard board;
        const QString first = board.add('P');
        const QString upper = board.doc->videoTrackAbove(board.row);
        // The overlay sits on the track above the storyboard row, from 0 s for 2 s.
        const QString overlay =
            board.doc->addClip(Enums::PhotoClip, upper, QStringLiteral("{photo}"), Time(), sec(2));
        board.settle();
        QVERIFY(board.tile(first));
        QVERIFY(!board.tile(overlay));
        QCOMPARE(board.graphicRow()->indexOf(board.tile(first)), 0);
        // A project loaded with both shows the same.
        Application::instance()->setCurrentDocument(nullptr);
        Application::instance()->setCurrentDocument(board.doc.data());
        QVERIFY(board.tile(first));
        QVERIFY(!board.tile(overlay));
        QVERIFY(!board.container()->isGraphicHintShown());
    }

    void lastGraphicTileDeletedShowsHint()
    {
        PageBoard board;
        board.page->setLibraryEmpty(false);
        const QString only = board.add('P');
        board.settle();
        QVERIFY(!board.container()->isGraphicHintShown());
        // Deleted through the document, not the page, so the page must follow the document's own
        // signals; the hint returns at once.
        board.doc->deleteClip(only);
        QVERIFY(!board.tile(only));
        QVERIFY(board.container()->isGraphicHintShown());
        board.settle();
        QVERIFY(!board.page->selectedClipWidget());
    }

    // The used mark counts every clip of the project, overlays included.
    void usedMarkFollowsEveryClip()
    {
        PageBoard board;
        const QString a = board.add('P');
        const QString b = board.add('P');
        QVERIFY(board.isUsed(QStringLiteral("{photo}")));
        // One clip of the item left keeps the mark.
        board.doc->deleteClip(a);
        QVERIFY(board.isUsed(QStringLiteral("{photo}")));
        board.doc->deleteClip(b);
        QVERIFY(!board.isUsed(QStringLiteral("{photo}")));
        // Undo brings the clip and the mark back.
        board.doc->undoStack()->undo();
        QVERIFY(board.isUsed(QStringLiteral("{photo}")));
        // After the second undo both storyboard clips exist again, so the overlay below joins two
        // clips of the same item.
        board.doc->undoStack()->undo();
        // An overlay of the item keeps it used when its storyboard clips go.
        const QString overlay =
            board.doc->addClip(Enums::PhotoClip, board.doc->videoTrackAbove(board.row),
                               QStringLiteral("{photo}"), Time(), sec(2));
        QVERIFY(!overlay.isEmpty());
        board.doc->deleteClip(a);
        board.doc->deleteClip(b);
        QVERIFY(board.isUsed(QStringLiteral("{photo}")));
        board.doc->deleteClip(overlay);
        QVERIFY(!board.isUsed(QStringLiteral("{photo}")));
    }

    void allowedPages_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("pages");
        // The expected masks are compared as plain integers against the page's flags.
        QTest::newRow("photo") << QChar('P') << false << 0x77900;
        QTest::newRow("colour") << QChar('C') << false << 0x67000;
        QTest::newRow("looped audio") << QChar('A') << true << 0x600;
        QTest::newRow("audio") << QChar('A') << false << 0x8600;
        QTest::newRow("video with audio") << QChar('W') << false << 0x63F00;
        QTest::newRow("video without audio") << QChar('V') << false << 0x63D00;
    }
    void allowedPages()
    {
        QFETCH(QChar, letter);
        QFETCH(bool, loop);
        QFETCH(int, pages);
        PageBoard board;
        // 0x1 before any clip exists or is selected.
        QCOMPARE(int(board.page->allowedPages()), 0x1);
        const QString uuid = board.add(letter);
        if (loop)
            board.doc->setClipProperty(uuid, ClipProperties::Loop, true);
        board.page->selectClip(uuid);
        QCOMPARE(board.selected(), uuid);
        QCOMPARE(int(board.page->allowedPages()), pages);
    }

    // A change of "Reverse" announces the selection again; the pages lose or regain the audio.
    void reverseAnnouncesTheSelectionAgain()
    {
        PageBoard board;
        const QString uuid = board.add('W');
        // The spy is made after settle(), so the first automatic selection's announcement is not
        // counted.
        board.settle();
        QCOMPARE(board.selected(), uuid);
        QSignalSpy spy(board.page.data(), &AbstractTimelineWidget::selectionChanged);
        board.doc->setClipPropertyUndoable(uuid, ClipProperties::Reverse, true);
        QCOMPARE(spy.count(), 1);
        // The announcement carries the selected clip itself, not an empty pointer.
        QCOMPARE(spy.at(0).at(0).value<DocClipPtr>()->uuid(), uuid);
        QVERIFY(!board.page->allowedPages().testFlag(Page::Prop_Audio));
        board.doc->undoStack()->undo();
        // The undo also announces again, and the audio page comes back.
        QCOMPARE(spy.count(), 2);
        QVERIFY(board.page->allowedPages().testFlag(Page::Prop_Audio));
    }

    void propertyPageMode_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("mode");
        QTest::newRow("library") << 4 << false;
        QTest::newRow("crop") << 0x800 << true;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("two property pages") << 0x900 << true;
        QTest::newRow("outside the mask") << 0x100804 << false;
    }
    void propertyPageMode()
    {
        QFETCH(int, page);
        QFETCH(bool, mode);
        PageBoard board;
        board.add('P');
        board.add('P');
        board.settle();
        // Each row starts from mode on, so rows expecting off show the mode being left.
        board.page->onCurrentPageChanged(Page::Prop_Crop);
        QVERIFY(board.page->isPropertyPageMode());
        board.page->onCurrentPageChanged(Page(page));
        QCOMPARE(board.page->isPropertyPageMode(), mode);
        // The tiles' scroll area is disabled exactly while property-page mode is on.
        QCOMPARE(board.area()->isEnabled(), !mode);
        auto *overlay = board.page->findChild<QWidget *>(QStringLiteral("BlurOverlay"));
        QVERIFY(overlay);
        // Polled, because the overlay's visibility may change after the call returns.
        QTRY_COMPARE(overlay->isVisibleTo(board.page.data()), mode);
    }

    void heights()
    {
        PageBoard board;
        QCOMPARE(board.page->maximumHeight(), 383);
        // The minimum differs from the 383 maximum that the constructor's resize uses.
        QCOMPARE(board.page->minimumHeight(), 265);
        QCOMPARE(board.audioRow()->height(), 41);
    }

    // Tiles of one step each from x 16; the time stamps are the tiles' starts and the film's end.
    void tilesAndTimeStamps()
    {
        PageBoard board;
        const QString a = board.add('P', 4);
        const QString b = board.add('P', 2);
        board.page->show();
        board.settle();
        QCOMPARE(board.tile(a)->mapTo(board.container(), QPoint()).x(), 16);
        // 16 px margin plus one 169 px step for the second tile, although it is half as long.
        QCOMPARE(board.tile(b)->mapTo(board.container(), QPoint()).x(), 16 + 169);
        // The starts after 0 plus the film's end: tiles of 4 s and 2 s give {4, 6}.
        QCOMPARE(board.container()->timeStamps(), (QVector<Time>{sec(4), sec(6)}));
        QCOMPARE(board.slider()->timeMaximum(), sec(6));
        QVERIFY(board.slider()->isVisibleTo(board.page.data()));
        board.doc->deleteClip(b);
        board.settle();
        // After the delete only the first tile remains, so the list and the maximum shrink to 4 s.
        QCOMPARE(board.container()->timeStamps(), QVector<Time>{sec(4)});
        QCOMPARE(board.slider()->timeMaximum(), sec(4));
    }

    void audioWidths()
    {
        PageBoard board;
        board.add('P', 4);
        board.add('P', 4);
        // 0-6 s: one and a bit tiles; 6-12 s: cut at the film's end (8 s); 12-14 s: after it.
        const QString across = board.add('A', 6);
        const QString cut = board.add('A', 6);
        const QString after = board.add('A', 2);
        board.settle();
        const int step = 169;
        // 0–6 s covers the first 4 s tile and half of the second: 169 + 85 = 254 px, less 1, is
        // 253.
        QCOMPARE(board.tile(across)->width(), step + (step + 1) / 2 - 1);
        // From 6 s (x 254) to the film's end at 8 s (x 338) is 84 px, less 1, which gives 83.
        QCOMPARE(board.tile(cut)->width(), 2 * step - (step + (step + 1) / 2) - 1);
        // A clip wholly after the film still gets one full step less 1 px, which is 168.
        QCOMPARE(board.tile(after)->width(), step - 1);
        QVERIFY(board.audioRow()->isDragEnabled());
        // A looped clip alone shows and the row takes no drops.
        board.doc->setClipPropertyUndoable(cut, ClipProperties::Loop, true);
        board.settle();
        // With the loop, the row stops taking drops and hides every clip but the looped one, which
        // spans the whole film: 2 × 169 = 338 px.
        QVERIFY(!board.audioRow()->isDragEnabled());
        QVERIFY(board.tile(across)->isHidden());
        QVERIFY(!board.tile(cut)->isHidden());
        QVERIFY(board.tile(after)->isHidden());
        QCOMPARE(board.tile(cut)->width(), 2 * step);
        // Undo brings back the drops and the hidden clips.
        board.doc->undoStack()->undo();
        board.settle();
        QVERIFY(board.audioRow()->isDragEnabled());
        QVERIFY(!board.tile(after)->isHidden());
    }

    // The first new tile is selected a turn later and the playhead goes to its start; a tile
    // scheduled twice stays scheduled once.
    void scheduledSelection()
    {
        PageBoard board;
        const QString a = board.add('P', 4);
        // The tile is only scheduled while the event loop has not turned; selection comes a turn
        // later.
        QVERIFY(board.page->scheduledClipWidget());
        const QString b = board.add('P', 4);
        // The second add leaves the first tile as the scheduled one.
        QCOMPARE(board.page->scheduledClipWidget(), board.tile(a));
        QVERIFY(!board.page->selectedClipWidget());
        board.settle();
        QCOMPARE(board.selected(), a);
        QVERIFY(!board.page->scheduledClipWidget());
        board.page->selectClip(b);
        // Selecting moves the playhead to the clip's start, 4 s for the second tile.
        QCOMPARE(board.slider()->timeSliderPosition(), sec(4));
        // Silence is never scheduled.
        board.add('S', 3);
        QVERIFY(!board.page->scheduledClipWidget());
        // An empty uuid clears, an unknown one leaves the selection.
        board.page->selectClip(QStringLiteral("{unknown}"));
        QCOMPARE(board.selected(), b);
        board.page->selectClip(QString());
        QVERIFY(!board.page->selectedClipWidget());
    }

    // A clip that the project already had is the first selected when the project is shown.
    void loadSelectsTheFirstGraphicClip()
    {
        PageBoard board;
        const QString a = board.add('P', 4);
        // This audio clip also starts at 0 s, yet the graphic clip is the one scheduled on load.
        board.add('A', 4);
        board.add('P', 4);
        Application::instance()->setCurrentDocument(nullptr);
        // With no current document the page holds no tiles.
        QVERIFY(!board.tile(a));
        Application::instance()->setCurrentDocument(board.doc.data());
        QCOMPARE(board.page->scheduledClipWidget(), board.tile(a));
        board.settle();
        QCOMPARE(board.selected(), a);
    }

    void invalidDocumentLeavesRowsEmpty()
    {
        PageBoard board;
        const QString a = board.add('P', 4);
        const QString b = board.add('P', 4);
        // The second clip starts inside the first without a transition between them.
        board.doc->setClipProperty(b, ClipProperties::ClipPos, QVariant::fromValue(sec(2)));
        QVERIFY(!board.doc->checkIsValid());
        // Records warnings from here on, so the check below sees the load's warning.
        MessageCapture log;
        // The invalid-document message is answered.
        TopLevelDriver<VorMessageBox> driver([](VorMessageBox *box) { box->done(0); });
        Application::instance()->setCurrentDocument(nullptr);
        Application::instance()->setCurrentDocument(board.doc.data());
        // The box was shown during the load and answered.
        QVERIFY(driver.done());
        // An invalid document gets no tiles at all.
        QVERIFY(!board.tile(a));
        QVERIFY(!board.tile(b));
        QVERIFY(log.warnings.contains(QStringLiteral("document->checkIsValid() returned false")));
    }

    // ---- selection, playhead and player
    void selectionFollowsThePlayer_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("transition");
        QTest::addColumn<Time>("position");
        QTest::addColumn<int>("selected");
        // "C4 C6" is a 4 s clip then a 6 s clip; the film ends at 10 s.
        QTest::newRow("second clip") << "C4 C6" << false << sec(5) << 1;
        // A cut belongs to the clip that starts there.
        QTest::newRow("at the cut") << "C4 C6" << false << sec(4) << 1;
        QTest::newRow("first clip") << "C4 C6" << false << sec(3.9) << 0;
        // The end of the film lies in no tile: the selection stays.
        QTest::newRow("end of the film") << "C4 C6" << false << sec(10) << 0;
        // A transition's overlap belongs to the later clip.
        QTest::newRow("inside the overlap") << "C4 C6" << true << sec(3.9) << 1;
    }
    void selectionFollowsThePlayer()
    {
        QFETCH(QString, row);
        QFETCH(bool, transition);
        QFETCH(Time, position);
        QFETCH(int, selected);
        WindowBoard board(row);
        if (QTest::currentTestFailed())
            return;
        if (transition) {
            board.page->changeClipProperty(board.uuidAt(0), QStringLiteral("RightTransition"),
                                           QStringLiteral("{transition}"));
            const auto info = board.doc->clip(board.uuidAt(0))
                                  ->property(ClipProperties::RightTransition)
                                  .value<TransitionInfo>();
            QVERIFY(info.duration > Time());
            // Makes sure the position lies inside the overlap the transition made.
            QVERIFY(board.doc->clip(board.uuidAt(1))->position() < position);
        }
        // The first clip is selected before each move, so each row shows whether the selection
        // moved or stayed.
        board.page->selectClip(board.uuidAt(0));
        QCOMPARE(board.selected(), board.uuidAt(0));
        // Emitted directly, as the player would when its position changes.
        emit board.player()->sliderPosChanged(position);
        QCOMPARE(board.selected(), board.uuidAt(selected));
        // The playhead shows the position and is not moved to the clip's start.
        QCOMPARE(board.slider()->timeSliderPosition(), position);
        // The window's selected clip name follows the page's selection, here as the clip's uuid.
        QCOMPARE(board.window->selectedClipName(), board.uuidAt(selected));
    }

    // A project just shown starts at its start, its first clip selected once the page has
    // loaded its tiles. A position the user sets before that (a seek in the player, a move of
    // the playhead) is where the project stays, with the clip under it selected.
    void loadKeepsAPositionSetMeanwhile_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<Time>("position");
        QTest::addColumn<int>("selected");
        QTest::newRow("no seek") << QString() << Time() << 0;
        QTest::newRow("player, first clip") << QStringLiteral("player") << sec(2) << 0;
        QTest::newRow("player, second clip") << QStringLiteral("player") << sec(5) << 1;
        QTest::newRow("playhead, second clip") << QStringLiteral("playhead") << sec(7) << 1;
    }
    void loadKeepsAPositionSetMeanwhile()
    {
        QFETCH(QString, by);
        QFETCH(Time, position);
        QFETCH(int, selected);
        WindowBoard board(QStringLiteral("C4 C6"));
        if (QTest::currentTestFailed())
            return;
        // The project was left in its second clip.
        board.player()->setCurrentTime(sec(8));
        QTRY_COMPARE(board.slider()->timeSliderPosition(), sec(8));
        Application::instance()->setCurrentDocument(nullptr);
        Application::instance()->setCurrentDocument(board.doc.data());
        // The reload schedules the first tile and puts the player back at 0 s.
        QVERIFY(board.page->scheduledClipWidget());
        QCOMPARE(board.player()->currentTime(), Time());
        // The seek comes while the tile is still only scheduled, before the event loop turns.
        if (by == QLatin1String("player"))
            board.player()->setCurrentTime(position);
        else if (by == QLatin1String("playhead"))
            board.slider()->setTimeValue(position);
        // The page must still select a clip after the seek. The selected clip is the one under the
        // position set, not the first.
        QTRY_VERIFY2(!board.page->scheduledClipWidget(), "the page selects a clip of the project");
        QCOMPARE(board.selected(), board.uuidAt(selected));
        QCOMPARE(board.player()->currentTime(), position);
        QCOMPARE(board.slider()->timeSliderPosition(), position);
    }

    void playheadAndPlayerMoveEachOther()
    {
        WindowBoard board(QStringLiteral("C4 C6"));
        if (QTest::currentTestFailed())
            return;
        board.slider()->setTimeValue(sec(3));
        // The playhead moves the player, but not synchronously, so the check is polled.
        QTRY_COMPARE(board.player()->currentTime(), sec(3));
        board.player()->setCurrentTime(sec(7));
        QTRY_COMPARE(board.slider()->timeSliderPosition(), sec(7));
        // Selecting a clip puts the playhead, and so the player, at its start.
        board.page->selectClip(board.uuidAt(0));
        // The playhead moves at once; the player follows later.
        QCOMPARE(board.slider()->timeSliderPosition(), Time());
        QTRY_COMPARE(board.player()->currentTime(), Time());
    }

    void transitionPreview_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("transition");
        QTest::addColumn<bool>("plays");
        QTest::newRow("between 4 s and 6 s") << "C4 C6" << true << true;
        // A 1 s first clip, where the preview range's start reaches the clip's visible start.
        QTest::newRow("at the start of the film") << "C1 C6" << true << true;
        QTest::newRow("no transition") << "C4 C6" << false << false;
    }
    void transitionPreview()
    {
        QFETCH(QString, row);
        QFETCH(bool, transition);
        QFETCH(bool, plays);
        WindowBoard board(row);
        if (QTest::currentTestFailed())
            return;
        const QString first = board.uuidAt(0);
        if (transition) {
            board.page->changeClipProperty(first, QStringLiteral("RightTransition"),
                                           QStringLiteral("{transition}"));
        }
        const QSharedPointer<DocClip> clip = board.doc->clip(first);
        const auto info = clip->property(ClipProperties::RightTransition).value<TransitionInfo>();
        QCOMPARE(info.duration > Time(), transition);
        // The player starts at 6.5 s, outside any preview range, so a preview shows as a move into
        // the range.
        board.player()->setCurrentTime(sec(6.5));
        QTRY_COMPARE(board.player()->currentTime(), sec(6.5));
        // The range starts 1 s before the transition and ends 0.5 s after the clip's end, within
        // the clip and the film. For "C4 C6" with a transition of length d it runs from 4 s − d −
        // 1 s to 4.5 s.
        const Time from =
            std::max(clip->visibleStart(), clip->end() - info.duration - Time::fromMsec(1000));
        const Time to = std::min(clip->end() + Time::fromMsec(500), board.doc->graphicalDuration());
        emit board.page->clipWidget(first)->transitionPreviewClicked();
        if (!plays) {
            QCOMPARE(board.player()->state(), Player::Paused);
            QCOMPARE(board.player()->currentTime(), sec(6.5));
            return;
        }
        if (row.startsWith(QLatin1String("C1")))
            QCOMPARE(from, clip->visibleStart());
        // The range starts there; the player stops itself at its end.
        QCOMPARE(board.player()->state(), Player::Playing);
        QVERIFY(board.player()->currentTime() >= from);
        QVERIFY(board.player()->currentTime() < to);
        // Playback is stopped before the board closes the window.
        board.player()->setState(Player::Paused);
    }

    // In property-page mode every tile but the selected one is blurred; the sheet is written
    // under the build folder.
    void blurSheet()
    {
        PageBoard board;
        board.page->setLibraryEmpty(false);
        board.add('C', 4);
        const QString middle = board.add('C', 4);
        board.add('C', 4);
        // An audio clip puts the audio row into the pictures as well.
        board.add('A', 6);
        board.page->show();
        // Grabs only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(board.page.data(), TestWaits::kCeilingMs));
        board.settle();
        board.page->selectClip(middle);
        board.settle();
        const QImage plain = board.page->grab().toImage();
        board.page->onCurrentPageChanged(Page::Prop_Crop);
        auto *overlay = board.page->findChild<QWidget *>(QStringLiteral("BlurOverlay"));
        QTRY_VERIFY(overlay->isVisible());
        QTest::qWait(600);
        const QImage blurred = board.page->grab().toImage();
        // Twice the height: the plain page above, the blurred one below, on black.
        QImage sheet(plain.width(), plain.height() * 2, QImage::Format_ARGB32);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        painter.drawImage(0, 0, plain);
        painter.drawImage(0, plain.height(), blurred);
        painter.end();
        // The platform name in the file name keeps the sheets of different platforms apart.
        QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/storyboard_blur_%1.png")
                               .arg(QGuiApplication::platformName())));
        // The selected tile stays sharp: its pixels are those of the plain page (away from
        // the transition buttons on its edges and its duration badge).
        SimpleTimelineClipWidget *tile = board.tile(middle);
        // The selected tile's rectangle in page coordinates. other takes clip 0's tile at the same
        // size.
        const QRect r(tile->mapTo(board.page.data(), QPoint()), tile->size());
        const QRect other(board.tile(board.uuidAt(0))->mapTo(board.page.data(), QPoint()),
                          tile->size());
        // Inset by 40 px on three sides and 60 px at the bottom.
        QCOMPARE(blurred.copy(r.adjusted(40, 40, -40, -60)),
                 plain.copy(r.adjusted(40, 40, -40, -60)));
        // A blurred tile differs from its plain pixels.
        QVERIFY(blurred.copy(other) != plain.copy(other));
        // A click through the blur selects the tile beneath; the selected tile keeps its page.
        const QPoint onFirst = other.center();
        // A double click sent to the page leaves the selection as it was.
        QMouseEvent twice(QEvent::MouseButtonDblClick, onFirst, board.page->mapToGlobal(onFirst),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(board.page.data(), &twice);
        QCOMPARE(board.selected(), middle);
        // A single press at the same spot selects clip 0, and the mode stays on.
        QTest::mousePress(board.page.data(), Qt::LeftButton, {}, onFirst);
        QCOMPARE(board.selected(), board.uuidAt(0));
        QVERIFY(board.page->isPropertyPageMode());
    }

    // In maintenance mode the page's tool tip is a dump of the document's timeline; otherwise,
    // and while a drag is shown, the page has none.
    void maintenanceTooltipDumpsTheTimeline_data()
    {
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<bool>("shown");
        QTest::newRow("maintenance mode") << true << false << true;
        QTest::newRow("during a drag") << true << true << false;
        QTest::newRow("ordinary mode") << false << false << false;
    }
    void maintenanceTooltipDumpsTheTimeline()
    {
        QFETCH(bool, maintenance);
        QFETCH(bool, dragging);
        QFETCH(bool, shown);
        // Clears any tip left by an earlier test, so only this event can show one.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        PageBoard board;
        board.add('C', 4);
        board.add('P', 3);
        board.add('A', 6);
        board.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(board.page.data(), TestWaits::kCeilingMs));
        board.settle();
        // Maintenance mode is on only around the event and turned off before any check. An early
        // return from a failed check cannot leave it on.
        Application::instance()->setMaintenanceMode(maintenance);
        if (dragging) {
            // Half way into the drag visuals.
            auto *animation = board.page->findChild<SimpleTimelineAnimationController *>();
            QVERIFY(animation);
            // The drag visuals half way in.
            animation->setDndActivateProgress(0.5);
        }
        const QPoint at(20, 20);
        QHelpEvent help(QEvent::ToolTip, at, board.page->mapToGlobal(at));
        QApplication::sendEvent(board.page.data(), &help);
        Application::instance()->setMaintenanceMode(false);
        if (!shown) {
            // Passes with no tip at all or with an empty one.
            QVERIFY(!QToolTip::isVisible() || QToolTip::text().isEmpty());
            return;
        }
        QTRY_VERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
        Document *doc = board.doc.data();
        QString aspect;
        // QDebug writes into the string with a trailing space, hence the trimmed() below.
        QDebug(&aspect) << doc->aspectRatio();
        QStringList expected{
            QStringLiteral("Aspect:\t\t\t") + aspect.trimmed(),
            QStringLiteral("TotalDuration:\t\t") + doc->totalDuration().toDebugString(),
            QStringLiteral("GraphicalDuration:\t") + doc->graphicalDuration().toDebugString(),
            QStringLiteral("---"), QStringLiteral("Tracks:")};
        // From the top track down, each with its clips in time order.
        const QStringList tracks = doc->trackUuidsByIndex();
        // Track indexes count down, so the top track comes first.
        for (int index = tracks.size() - 1; index >= 0; --index) {
            const QStringList clips = doc->sortedClipsOfTrack(tracks.at(index));
            QString type;
            QDebug(&type).nospace() << doc->trackType(tracks.at(index));
            expected << QStringLiteral("\t%1. Type:%2, clips count: %3")
                            .arg(index)
                            .arg(type.trimmed())
                            .arg(clips.size());
            for (int i = 0; i < clips.size(); ++i) {
                const QSharedPointer<DocClip> clip = doc->clip(clips.at(i));
                QString clipType;
                QDebug(&clipType).nospace() << clip->type();
                // Each clip line shows the first 12 characters of its uuid.
                expected << QStringLiteral("\t\t%1. uuid: %2...,\tpos: %3,\tdur: %4,\ttype: %5")
                                .arg(i)
                                .arg(clips.at(i).left(12), clip->position().toDebugString(),
                                     clip->duration().toDebugString(), clipType.trimmed());
            }
        }
        QCOMPARE(lines, expected);
        // The main row and the audio track the board made.
        QCOMPARE(tracks.size(), 2);
    }

    // The document's own check of what the storyboard relies on.
    void documentCheck_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sound storyboard") << "" << true;
        QTest::newRow("graphic overlap") << "overlap" << false;
        QTest::newRow("audio overlap") << "audio" << false;
        QTest::newRow("transition record without clip") << "record" << false;
        QTest::newRow("gap on an audio track") << "gap" << true;
    }
    void documentCheck()
    {
        QFETCH(QString, fault);
        QFETCH(bool, valid);
        PageBoard board;
        // Replaces the row with two 4 s photos. The transition added next overlaps them, which the
        // check accepts.
        board.build(QStringLiteral("P4 P4"));
        board.page->changeClipProperty(board.uuidAt(0), QStringLiteral("RightTransition"),
                                       QStringLiteral("{transition}"));
        // Two 4 s sounds on the audio track, at 0 s and at 4 s.
        const QString a = board.add('A', 4);
        const QString b = board.add('A', 4);
        QVERIFY(board.doc->checkIsValid());
        if (fault == QLatin1String("overlap")) {
            // Removes the transition record without undo, leaving the two photos overlapping with
            // nothing to explain it.
            board.doc->setClipProperty(board.uuidAt(0), ClipProperties::RightTransition,
                                       QVariant::fromValue(TransitionInfo()));
        } else if (fault == QLatin1String("audio")) {
            // Moves the second sound to 3 s, into the first one's 0–4 s.
            board.doc->setClipProperty(b, ClipProperties::ClipPos, QVariant::fromValue(sec(3)));
        } else if (fault == QLatin1String("record")) {
            auto info = board.doc->clip(board.uuidAt(0))
                            ->property(ClipProperties::RightTransition)
                            .value<TransitionInfo>();
            // The record now names a clip the document does not hold.
            info.overlappedClipUuid = QStringLiteral("{gone}");
            board.doc->setClipProperty(board.uuidAt(0), ClipProperties::RightTransition,
                                       QVariant::fromValue(info));
        } else if (fault == QLatin1String("gap")) {
            // Moves the second sound to 9 s: a 4–9 s gap, which the check accepts.
            board.doc->setClipProperty(b, ClipProperties::ClipPos, QVariant::fromValue(sec(9)));
        }
        // Captures only from here, so the warnings are those of the check below.
        MessageCapture log;
        QCOMPARE(board.doc->checkIsValid(), valid);
        // An invalid document is reported through at least one "Document check:" warning; a valid
        // one through none.
        QCOMPARE(log.warnings.filter(QStringLiteral("Document check:")).isEmpty(), valid);
        Q_UNUSED(a);
    }

    // A library drag shows the drop indicator over an empty row that can take it.
    void dropIndicatorOverAnEmptyRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("withAudio");
        QTest::addColumn<bool>("hasGraphic");
        QTest::addColumn<bool>("hasAudio");
        QTest::addColumn<bool>("shown");
        QTest::newRow("both rows full") << "C4" << true << true << true << false;
        QTest::newRow("empty audio row") << "C4" << false << true << true << true;
        QTest::newRow("graphic only, audio row empty") << "C4" << false << true << false << false;
    }
    void dropIndicatorOverAnEmptyRow()
    {
        QFETCH(QString, row);
        QFETCH(bool, withAudio);
        QFETCH(bool, hasGraphic);
        QFETCH(bool, hasAudio);
        QFETCH(bool, shown);
        WindowBoard board(row);
        if (QTest::currentTestFailed())
            return;
        if (withAudio) {
            // Passing true makes the audio track if needed; the clip fills it from 0 s for 4 s.
            board.doc->addClip(Enums::AudioClip, board.doc->mainAudioTrack(true),
                               QStringLiteral("{audio}"), Time(), sec(4));
        }
        QVERIFY(MainWindowTest::showActive(board.window));
        DndVisualizer *visualizer = MainWindowTest::programUi()->dndVisualizer();
        // Drag parameters set by hand stand in for a real library drag.
        DragParams params;
        params.dragType = DndVisualizer::DragFromLibrary;
        params.hasGraphic = hasGraphic;
        params.hasAudio = hasAudio;
        visualizer->setDragParams(params);
        // In these rows, only the empty audio row with a drag carrying audio shows the indicator.
        if (shown)
            QTRY_VERIFY(visualizer->isDropIndicatorVisible());
        else
            QVERIFY(!visualizer->isDropIndicatorVisible());
        // Resetting the parameters hides the indicator again.
        visualizer->resetDragParams();
        QTRY_VERIFY(!visualizer->isDropIndicatorVisible());
    }

    // ---- placing library items
    void placement_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("selectedTile");
        QTest::addColumn<int>("index");
        // p: photos, v: videos, a: a sound file, s: the silence item.
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("firstPlace");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("three photos dropped at index 2")
            << "C4 C4 C4" << -1 << 2 << "ppp" << 2 << "Add clips";
        // Index −1 with no selection appends after the two existing tiles.
        QTest::newRow("library action appends without a selection")
            << "C4 C4" << -1 << -1 << "pvp" << 2 << "Add clips";
        // Index −1 with tile 1 selected inserts right after it, at place 2.
        QTest::newRow("library action inserts after the selected second tile")
            << "C4 C4 C4" << 1 << -1 << "pp" << 2 << "Add clips";
        QTest::newRow("a video dropped at the start")
            << "C4 C4" << -1 << 0 << "v" << 0 << "Add clip";
        QTest::newRow("one sound item makes the audio track")
            << "C4" << -1 << -1 << "a" << 0 << "Add clip";
        // The silence comes first, yet the sound after it is the clip selected.
        QTest::newRow("silence is never the one selected")
            << "C4" << -1 << -1 << "sa" << 0 << "Add clips";
    }
    void placement()
    {
        QFETCH(QString, row);
        QFETCH(int, selectedTile);
        QFETCH(int, index);
        QFETCH(QString, items);
        QFETCH(int, firstPlace);
        QFETCH(QString, undoText);
        // No sound track until a sound comes.
        PageBoard board(false);
        board.build(row);
        board.settle();
        // Clears the selection explicitly where a row wants none, since settle() may have selected
        // the first tile.
        if (selectedTile >= 0)
            board.page->selectClip(board.uuidAt(selectedTile));
        else
            board.page->selectClip(QString());
        const QStringList photos = importMedia(
            board.doc.data(), fixtureCopies(QStringLiteral("photo.png"), items.count('p')));
        const QStringList videos = importMedia(
            board.doc.data(), fixtureCopies(QStringLiteral("clip_h264_aac.mp4"), items.count('v')));
        // One tone is imported in every row, whether used or not.
        const QStringList sounds =
            importMedia(board.doc.data(), fixtureCopies(QStringLiteral("tone.wav"), 1));
        QStringList uuids;
        int p = 0;
        int v = 0;
        for (QChar c : items) {
            const char k = c.toLatin1();
            // Items are taken in the row's order. value() gives an empty string past the end,
            // which the check below catches.
            uuids << (k == 'p'   ? photos.value(p++)
                      : k == 'v' ? videos.value(v++)
                      : k == 'a' ? sounds.value(0)
                                 : kSilence);
            QVERIFY(!uuids.last().isEmpty());
        }
        const bool sound = items.contains('a');
        // No audio track exists before the placement.
        QCOMPARE(board.doc->mainAudioTrack(false).isEmpty(), true);
        QScopedPointer<QMimeData> data(libraryData(board.doc.data(), uuids));
        QUndoStack *stack = board.doc->undoStack();
        const int steps = stack->count();
        const auto before = board.snapshot();
        // The spy starts before the placement, so every selection the placement announces is
        // recorded.
        QSignalSpy selections(board.page.data(), &AbstractTimelineWidget::selectionChanged);

        board.page->placeOnTimeline(data.data(), index);
        // placeOnTimeline() has finished placing by the time it returns.
        QVERIFY(!board.page->isPlacing());
        QVERIFY(board.doc->checkIsValid());
        QCOMPARE(stack->count(), steps + 1);
        QCOMPARE(stack->undoText(), undoText);
        // Sounds land on the audio track the placement created, everything else on the storyboard
        // row.
        const QString track = sound ? board.doc->mainAudioTrack(false) : board.row;
        QVERIFY(!track.isEmpty());
        const QStringList order = board.doc->sortedClipsOfTrack(track);
        for (int i = 0; i < uuids.size(); ++i)
            QCOMPARE(board.doc->clip(order.value(firstPlace + i))->libraryUuid(), uuids.at(i));
        // The first placed clip that is not silence is the one selected, and only it.
        const int chosen = items.startsWith('s') ? 1 : 0;
        const QString first = order.value(firstPlace + chosen);
        QCOMPARE(board.selected(), first);
        QVERIFY(!selections.isEmpty());
        for (const QList<QVariant> &args : qAsConst(selections))
            QCOMPARE(args.at(0).value<DocClipPtr>()->uuid(), first);
        board.settle();
        QCOMPARE(board.selected(), first);
        // The playhead goes to the selected clip's visible start.
        QCOMPARE(board.slider()->timeSliderPosition(), board.doc->clip(first)->visibleStart());
        QVERIFY(!board.page->scheduledClipWidget());
        // One undo takes the whole drop back; redo brings it again.
        const auto after = board.snapshot();
        stack->undo();
        QCOMPARE(board.snapshot(), before);
        QVERIFY(board.doc->checkIsValid());
        stack->redo();
        QCOMPARE(board.snapshot(), after);
        QVERIFY(board.doc->checkIsValid());
    }

    void unsupportedDropPlacesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        // "uri": file urls only; "empty": the library format present with no bytes; "none": a null
        // pointer.
        QTest::newRow("files only") << "uri";
        QTest::newRow("empty item list") << "empty";
        QTest::newRow("no data") << "none";
    }
    void unsupportedDropPlacesNothing()
    {
        QFETCH(QString, kind);
        // The drag visuals live over the main window.
        WindowBoard board(QStringLiteral("C4 C4"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MainWindowTest::showActive(board.window));
        QScopedPointer<QMimeData> data(new QMimeData);
        if (kind == QLatin1String("uri")) {
            data->setUrls({QUrl::fromLocalFile(TestFixtures::path(QStringLiteral("photo.png")))});
        } else if (kind == QLatin1String("empty")) {
            data->setData(QString::fromLatin1(MimeData::formatName(MimeData::LibraryItemList)),
                          QByteArray());
            QVERIFY(MimeData::hasFormat(data.data(), MimeData::LibraryItemList));
        }
        DndVisualizer *visualizer = MainWindowTest::programUi()->dndVisualizer();
        DragParams params;
        params.dragType = DndVisualizer::DragFromLibrary;
        params.hasGraphic = true;
        visualizer->setDragParams(params);
        // The spy comes after the drag parameters are set, so only the reset by the placement is
        // counted.
        QSignalSpy reset(visualizer, &DndVisualizer::dragParamsChanged);
        const int steps = board.doc->undoStack()->count();
        const auto before = board.snapshot();
        board.page->placeOnTimeline(kind == QLatin1String("none") ? nullptr : data.data(), 1);
        QCOMPARE(board.doc->undoStack()->count(), steps);
        QCOMPARE(board.snapshot(), before);
        // Even a placement that adds nothing resets the drag visuals, once, to NoDrag.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(reset.at(0).at(0).value<DragParams>().dragType, DndVisualizer::NoDrag);
        QVERIFY(!board.page->isPlacing());
    }

    // The dialog shows only when the placement is expected to take long; a cancel stops after
    // the item at hand and keeps what was placed as one step.
    void placementProgress_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slowMs");
        QTest::addColumn<int>("cancelAfter");
        // Without slowing, three items finish before the dialog is due; the slowed rows make it
        // show.
        QTest::newRow("fast: no dialog") << 3 << 0 << -1;
        QTest::newRow("slowed: the dialog shows") << 6 << 300 << -1;
        QTest::newRow("cancelled after 3 of 10") << 10 << 200 << 3;
    }
    void placementProgress()
    {
        QFETCH(int, count);
        QFETCH(int, slowMs);
        QFETCH(int, cancelAfter);
        PageBoard board;
        board.build(QStringLiteral("C4"));
        board.settle();
        const QStringList photos =
            importMedia(board.doc.data(), fixtureCopies(QStringLiteral("photo.png"), count));
        QCOMPARE(photos.size(), count);
        QScopedPointer<QMimeData> data(libraryData(board.doc.data(), photos));
        QMutex lock;
        QStringList titles;
        std::atomic<bool> cancelled{false};
        // Runs on the worker after each item. It sleeps first, then works only while the dialog is
        // visible.
        StepHook hook([&](int processed) {
            if (slowMs > 0)
                QThread::msleep(ulong(slowMs));
            if (!progressDialog()->threadSafeIsVisible())
                return;
            // Titles are read on the GUI thread, where the dialog lives, under the mutex.
            onGuiThread([&] {
                QMutexLocker locker(&lock);
                titles << progressDialog()->windowTitle();
            });
            // At the chosen count it waits for the dialog and closes it with done(0) on the GUI
            // thread, which the placement takes as a cancel.
            if (processed == cancelAfter && waitForProgressDialog()) {
                onGuiThread([] { progressDialog()->done(0); });
                cancelled = true;
            }
        });
        MessageCapture log;
        board.page->placeOnTimeline(data.data(), -1);
        QVERIFY(!board.page->isPlacing());
        // A cancel after three items keeps exactly three; otherwise all are placed. The row also
        // holds its first C4 clip.
        const int placed = cancelAfter > 0 ? cancelAfter : count;
        QCOMPARE(board.doc->sortedClipsOfTrack(board.row).size(), 1 + placed);
        QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Add clips"));
        // The info line is how the test learns that the dialog was shown.
        const bool shown =
            log.infos.contains(QStringLiteral("Show progress for placeOnTimeline()"));
        QCOMPARE(shown, slowMs > 0);
        if (shown) {
            // The dialog opens as "Placing files..." and then counts the items.
            const QRegularExpression title(
                QStringLiteral("^Placing files: (\\d+) of %1 done\\.\\.\\.$").arg(count));
            int counted = 0;
            for (const QString &text : qAsConst(titles)) {
                if (title.match(text).hasMatch())
                    ++counted;
                else
                    QCOMPARE(text, QStringLiteral("Placing files..."));
            }
            QVERIFY(counted > 0);
        }
        // For a cancel after 3 of 10 the expected line ends "Processed: 3 of 10".
        const QString finished =
            cancelAfter > 0
                ? QStringLiteral("Drop on timeline future CANCELLED. Processed: %1 of %2")
                : QStringLiteral("Drop on timeline future FINISHED. Processed: %1 of %2");
        QVERIFY2(log.infos.contains(finished.arg(placed).arg(count)),
                 qPrintable(log.infos.join(QLatin1Char('\n'))));
        QCOMPARE(bool(cancelled), cancelAfter > 0);
        QTRY_VERIFY(!progressDialog()->isVisible());
        // The items placed before the cancel go back in one step.
        board.doc->undoStack()->undo();
        QCOMPARE(board.doc->sortedClipsOfTrack(board.row).size(), 1);
        QVERIFY(board.doc->checkIsValid());
    }

    // While the dialog shows, presses and keys reach nothing but the dialog, and edits and a
    // project switch wait until the placement has ended.
    void inputAndSwitchWaitForThePlacement()
    {
        // Made before the board, so it is destroyed after the board's destructor has cleared the
        // current document.
        QScopedPointer<Document> other(new Document(Enums::Simple, 16.0 / 9.0));
        WindowBoard board(QStringLiteral("C4 C4 C4"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MainWindowTest::showActive(board.window));
        const QStringList photos =
            importMedia(board.doc.data(), fixtureCopies(QStringLiteral("photo.png"), 4));
        QCOMPARE(photos.size(), 4);
        QScopedPointer<QMimeData> data(libraryData(board.doc.data(), photos));
        // The third tile, which the click, the Delete key and the duration edit all aim at.
        const QString last = board.uuidAt(2);
        board.page->selectClip(board.uuidAt(0));
        QString selectedBefore;
        QString selectedAfterClick;
        bool lastTileStayed = false;
        bool switchWaited = false;
        bool editWaited = false;
        SimpleTimelineWidget *page = board.page;
        Document *doc = board.doc.data();
        auto selected = [page] {
            SimpleTimelineClipWidget *tile = page->selectedClipWidget();
            return tile ? tile->clipUuid() : QString();
        };
        StepHook hook([&](int processed) {
            // 200 ms per item keeps the placement running long enough for the dialog to show.
            QThread::msleep(200);
            if (processed != 2 || !waitForProgressDialog())
                return;
            // All of this runs on the GUI thread while the worker is blocked, at the second item.
            onGuiThread([&] {
                selectedBefore = selected();
                SimpleTimelineClipWidget *target = page->clipWidget(last);
                QTest::mouseClick(target, Qt::LeftButton);
                QTest::keyClick(page->selectedClipWidget(), Qt::Key_Delete);
                // The click must not have changed the selection.
                selectedAfterClick = selected();
                lastTileStayed = doc->clip(last) && page->clipWidget(last);
                page->changeClipProperty(last, QStringLiteral("ClipDuration"),
                                         QVariant::fromValue(sec(6)));
                // Right after the request, the clip still has its old 4 s.
                editWaited = doc->clip(last)->duration() == sec(4);
                Application::instance()->setCurrentDocument(other.data());
                // The project switch has not happened yet either.
                switchWaited = Application::instance()->currentDocument() == doc;
            });
        });
        board.page->placeOnTimeline(data.data(), -1);
        QVERIFY(!board.page->isPlacing());
        QVERIFY(!selectedBefore.isEmpty());
        QCOMPARE(selectedAfterClick, selectedBefore);
        QVERIFY(lastTileStayed);
        QVERIFY(editWaited);
        QVERIFY(switchWaited);
        // Three tiles plus four placed photos.
        QCOMPARE(board.doc->sortedClipsOfTrack(board.row).size(), 7);
        QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Add clips"));
        // Then the edit runs in its project, and the switch after it.
        QTRY_COMPARE(board.doc->clip(last)->duration(), sec(6));
        QTRY_COMPARE(Application::instance()->currentDocument(), other.data());
        QVERIFY(board.doc->checkIsValid());
        // Switches back so the board ends with its own document current.
        Application::instance()->setCurrentDocument(board.doc.data());
        QTRY_COMPARE(Application::instance()->currentDocument(), board.doc.data());
    }

    // The library page's double click and its add action reach the storyboard through the
    // main window.
    void libraryRoadPlacesItems_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("add action") << false;
    }
    void libraryRoadPlacesItems()
    {
        QFETCH(bool, doubleClick);
        WindowBoard board(QStringLiteral("C4 C4"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MainWindowTest::showActive(board.window));
        const QStringList photos =
            importMedia(board.doc.data(), fixtureCopies(QStringLiteral("photo.png"), 2));
        QCOMPARE(photos.size(), 2);
        MediaLibraryView *view = nullptr;
        const QModelIndexList indexes = libraryIndexes(board.window, photos, &view);
        QVERIFY(view);
        QCOMPARE(indexes.size(), 2);
        // After the selected first tile.
        board.page->selectClip(board.uuidAt(0));
        if (doubleClick) {
            // A double click places only the item clicked: one clip, "Add clip".
            emit view->doubleClicked(indexes.first());
        } else {
            QScopedPointer<QMimeData> data(view->model()->mimeData(indexes));
            // The add action places both items in one step, "Add clips".
            emit view->placeOnTimeline(data.data(), -1);
        }
        QTRY_VERIFY(board.doc->sortedClipsOfTrack(board.row).size() == (doubleClick ? 3 : 4));
        QCOMPARE(board.doc->undoStack()->undoText(),
                 doubleClick ? QStringLiteral("Add clip") : QStringLiteral("Add clips"));
        const QString placed = board.uuidAt(1);
        QVERIFY(photos.contains(board.doc->clip(placed)->libraryUuid()));
        QCOMPARE(board.selected(), placed);
        QVERIFY(board.doc->checkIsValid());
    }

    // Under X11: four videos dragged from the library page onto the graphic row with the
    // pointer of the X server; the sheet is written under the build folder.
    void realDragFromTheLibrary()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("A real drag needs an X server");
        WindowBoard board(QStringLiteral("C4"));
        if (QTest::currentTestFailed())
            return;
        // A fixed size at the origin, so the screen coordinates below fall inside the window.
        board.window->resize(1400, 900);
        board.window->move(0, 0);
        QVERIFY(MainWindowTest::showActive(board.window));
        const QStringList videos =
            importMedia(board.doc.data(), fixtureCopies(QStringLiteral("clip_h264_aac.mp4"), 4));
        QCOMPARE(videos.size(), 4);
        MediaLibraryView *view = nullptr;
        const QModelIndexList indexes = libraryIndexes(board.window, videos, &view);
        QVERIFY(view && view->isVisible());
        QCOMPARE(indexes.size(), 4);
        view->selectionModel()->clearSelection();
        // All four items are selected, so one drag carries them all.
        for (const QModelIndex &index : qAsConst(indexes))
            view->selectionModel()->select(index, QItemSelectionModel::Select);
        SimpleTimelineTrackWidget *graphicRow =
            board.page->findChild<SimpleTimelineTrackWidget *>(QStringLiteral("GraphicTrack"));
        SimpleTimelineClipWidget *existing = board.page->clipWidget(board.uuidAt(0));
        const QPoint start =
            view->viewport()->mapToGlobal(view->visualRect(indexes.first()).center());
        // Right of the existing tile: the drop lands after it.
        const QPoint end =
            existing->mapToGlobal(QPoint(existing->width() + 60, existing->height() / 2));
        // The release point must lie inside the graphic row.
        QVERIFY(graphicRow->rect().contains(graphicRow->mapFromGlobal(end)));
        // The drag's own loop runs these.
        // The row hovers a while before the release, as a user's drag does.
        XTestInput::drag(this, start, end, [] { QTest::qWait(150); });
        QTRY_COMPARE_WITH_TIMEOUT(board.doc->sortedClipsOfTrack(board.row).size(), 5,
                                  TestWaits::kCeilingMs);
        QTRY_VERIFY(!board.page->isPlacing());
        QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Add clips"));
        const QStringList order = board.doc->sortedClipsOfTrack(board.row);
        for (int i = 0; i < 4; ++i)
            QVERIFY(videos.contains(board.doc->clip(order.at(i + 1))->libraryUuid()));
        QCOMPARE(board.selected(), order.at(1));
        // The first placed video starts at 4 s, the end of the C4 clip, and the player follows.
        QCOMPARE(board.slider()->timeSliderPosition(), sec(4));
        QTRY_COMPARE(board.player()->currentTime(), sec(4));
        QVERIFY(board.doc->checkIsValid());
        // The sheet shows the row at rest: the window's picture alike in two looks in a row.
        QImage sheet = board.window->grab().toImage();
        // Grabs every 100 ms until two pictures in a row are the same, up to the test ceiling.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QTest::qWait(100);
                         const QImage next = board.window->grab().toImage();
                         const bool same = next == sheet;
                         sheet = next;
                         return same;
                     },
                     TestWaits::kCeilingMs),
                 "the storyboard's picture kept changing after the drop");
        QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/storyboard_placement_drag.png")));
        // Parks the pointer in a corner so no tile stays hovered after the test.
        XTestInput::moveTo(QPoint(5, 5));
    }

    // A tile moved with the X server's own pointer, which the row holds for the move: once the
    // pointer goes on to another tile, the moved tile shows no delete button.
    void realTileMoveLeavesNoHoverBehind()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("The real pointer needs an X server");
        PageBoard board;
        board.build(QStringLiteral("P4 P4 P4 P4"));
        board.page->move(0, 0);
        board.page->show();
        board.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(board.page.data(), TestWaits::kCeilingMs));
        board.settle();
        const QStringList before = board.doc->sortedClipsOfTrack(board.row);
        SimpleTimelineClipWidget *moved = board.tile(before.at(0));
        SimpleTimelineClipWidget *third = board.tile(before.at(2));
        // Starts the pointer outside the tiles, so the move onto the tile is a real enter.
        XTestInput::moveTo(board.page->mapToGlobal(QPoint(board.page->width() - 5, 5)));
        QTest::qWait(30);
        const QPoint start = moved->mapToGlobal(moved->rect().center());
        const QPoint end = third->mapToGlobal(QPoint(third->width() * 3 / 4, third->height() / 2));
        XTestInput::moveTo(start);
        // Hovering the tile shows its delete button; the press waits for that.
        QTRY_VERIFY(moved->isCloseButtonShown());
        XTestInput::fake(XCB_BUTTON_PRESS, 1);
        // Twelve 30 ms steps from the tile's centre to three quarters into the third tile.
        for (int step = 1; step <= 12; ++step) {
            QTest::qWait(30);
            XTestInput::moveTo(start + (end - start) * step / 12);
        }
        QTest::qWait(100);
        XTestInput::fake(XCB_BUTTON_RELEASE, 1);
        // The moved tile ends up at index 2.
        QTRY_COMPARE(board.doc->sortedClipsOfTrack(board.row).indexOf(before.at(0)), 2);
        board.settle();
        // before.at(1) is now the first tile; the pointer goes on to it.
        SimpleTimelineClipWidget *first = board.tile(before.at(1));
        XTestInput::moveTo(first->mapToGlobal(first->rect().center()));
        QTRY_VERIFY(first->isCloseButtonShown());
        board.settle();
        // The moved tile has lost its hover state and its button.
        QVERIFY(!moved->isCloseButtonShown());
        QVERIFY(!moved->underMouse());
        XTestInput::moveTo(QPoint(5, 5));
    }

    // ---- the edit dispatch
    void dispatch_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("clip");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("duplicate")
            << "P4 P4" << 0 << "DuplicateHelper" << QVariant() << "Duplicate clip";
        // 15 s lies inside the second clip, whose start at 10 s is the edge that
        // splitAtATileEdgeIsRefused uses.
        QTest::newRow("split") << "V V" << 1 << "SplitHelper" << QVariant::fromValue(sec(15))
                               << "Split clip";
        // A value that is not a time gives no step and no change.
        QTest::newRow("split outside")
            << "P4 P4" << 1 << "SplitHelper" << QVariant(QStringLiteral("no time")) << "";
        QTest::newRow("duration") << "P4 P4" << 1 << "ClipDuration" << QVariant::fromValue(sec(6))
                                  << "Change duration";
        // Clip −1 becomes an empty uuid, which the dispatch applies to all clips.
        QTest::newRow("duration of all") << "P4 V P2" << -1 << "ClipDuration"
                                         << QVariant::fromValue(sec(5)) << "Apply duration to all";
        QTest::newRow("trim") << "V P4" << 0 << "LeftRightTrimSize"
                              << QVariant::fromValue(TimePair{sec(1), sec(2)}) << "Change trim";
        QTest::newRow("speed") << "V P4" << 0 << "Speed" << QVariant(2.0) << "Change speed";
        // Speed 0 gives no step and no change.
        QTest::newRow("speed 0 refused") << "V P4" << 0 << "Speed" << QVariant(0.0) << "";
        QTest::newRow("motion") << "P4 P4" << 1 << "MotionEffects"
                                << QVariant(QStringLiteral("{effect}")) << "Change motion";
        QTest::newRow("motion of all")
            << "P4 P4" << -1 << "MotionEffects" << QVariant(QStringLiteral("{effect}"))
            << "Apply motion to all";
        QTest::newRow("transition")
            << "P4 P4" << 0 << "RightTransition" << QVariant(QStringLiteral("{transition}"))
            << "Change transition";
        QTest::newRow("transition to all")
            << "P4 P4 P4" << -1 << "RightTransition" << QVariant(QStringLiteral("{transition}"))
            << "Apply transition to all";
        // Volume gives no step; the test instead checks for one "NOT IMPLEMENTED" warning.
        QTest::newRow("volume") << "P4" << 0 << "Volume" << QVariant(0.5) << "";
    }
    void dispatch()
    {
        QFETCH(QString, row);
        QFETCH(int, clip);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, undoText);
        PageBoard board;
        board.build(row);
        board.settle();
        MessageCapture log;
        // A negative clip index stands for an empty uuid.
        board.request(clip < 0 ? QString() : board.uuidAt(clip), key, value, undoText);
        if (key == QLatin1String("Volume")) {
            QCOMPARE(
                log.warnings.filter(QStringLiteral("NOT IMPLEMENTED: Trying to change")).size(), 1);
        }
        board.checkRow();
    }

    void loopIsOneStepAndGoesToTheClipStart()
    {
        PageBoard board;
        board.add('P', 4);
        const QString music = board.add('A', 6);
        board.settle();
        board.page->selectClip(music);
        // 2 s into the sound, so the check shows the loop request moving the playhead back.
        board.slider()->setTimeValue(sec(2));
        board.request(music, QStringLiteral("Loop"), true, QStringLiteral("Change loop"));
        // The playhead goes to the clip's start, 0 s.
        QCOMPARE(board.slider()->timeSliderPosition(), Time());
    }

    void durationOfAllKeepsThePlayhead_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<Time>("playhead");
        QTest::newRow("5 s") << QVariant::fromValue(sec(5)) << qint64(5000) << sec(5 + 3);
        // 0 s and negative durations both fall back to 3 s, with one "Trying to set null
        // duration?" warning.
        QTest::newRow("0 uses 3 s") << QVariant::fromValue(Time()) << qint64(3000) << sec(3 + 3);
        QTest::newRow("negative uses 3 s")
            << QVariant::fromValue(sec(-1)) << qint64(3000) << sec(3 + 3);
    }
    void durationOfAllKeepsThePlayhead()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, stored);
        QFETCH(Time, playhead);
        PageBoard board;
        board.build(QStringLiteral("P4 P4 P4"));
        board.settle();
        board.page->selectClip(board.uuidAt(1));
        // 3 s into the second clip; with 3 s clips that is the clip's end.
        board.slider()->setTimeValue(sec(7));
        MessageCapture log;
        board.page->changeClipProperty(QString(), QStringLiteral("ClipDuration"), value);
        // The applied duration also becomes the default photo duration.
        QCOMPARE(SettingsProvider::instance()->get_defPhotoDurationMsec(), stored);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(board.doc->clip(board.uuidAt(i))->duration().toMsec(), stored);
        // The playhead keeps its 3 s offset into the second clip, capped at its end. With 5 s
        // clips that is 5 + 3 = 8 s. With 3 s clips, 3 + 3 = 6 s is exactly the clip's end.
        QCOMPARE(board.slider()->timeSliderPosition(),
                 std::min(playhead, board.doc->clip(board.uuidAt(1))->end()));
        QCOMPARE(log.warnings.filter(QStringLiteral("Trying to set null duration?")).size(),
                 stored == 3000 ? 1 : 0);
        QVERIFY(board.doc->checkIsValid());
    }

    void speedKeepsTheMomentOfTheMedia_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<Time>("playhead");
        // The same media moment at twice the speed: 4 s becomes 2 s.
        QTest::newRow("twice as fast") << 2.0 << sec(2);
        QTest::newRow("same speed") << 1.0 << sec(4);
    }
    void speedKeepsTheMomentOfTheMedia()
    {
        QFETCH(double, speed);
        QFETCH(Time, playhead);
        PageBoard board;
        board.build(QStringLiteral("V"));
        board.settle();
        const QString video = board.uuidAt(0);
        QCOMPARE(board.selected(), video);
        board.slider()->setTimeValue(sec(4));
        board.page->changeClipProperty(video, QStringLiteral("Speed"), speed);
        QCOMPARE(board.slider()->timeSliderPosition(), playhead);
    }

    void splitAtATileEdgeIsRefused()
    {
        PageBoard board;
        board.build(QStringLiteral("V V"));
        MessageCapture log;
        // 10 s is the second clip's start; the request is refused with no step.
        board.request(board.uuidAt(1), QStringLiteral("SplitHelper"), QVariant::fromValue(sec(10)),
                      QString());
        QVERIFY(log.warnings.contains(
            QStringLiteral("splitClip() FAILED! Trying to split at clip edge")));
    }

    // A drag of the silence before a clip: its values and the closing invalid value are one
    // step; an x left of the previous clip's end gives no silence.
    void silenceDragIsOneStep()
    {
        PageBoard board;
        board.build(QStringLiteral("P10 P10 P10"));
        // With 10 s tiles, the two 4 s sounds sit at 0–4 s and 4–8 s.
        const QString first = board.add('A', 4);
        const QString second = board.add('A', 4);
        board.settle();
        QUndoStack *stack = board.doc->undoStack();
        const int steps = stack->count();
        const QString key = QStringLiteral("AudioSilenceDurationHelper");
        // An int is read as an x on the row: 169 px is one step, which with 10 s tiles is 10 s.
        board.page->changeClipProperty(second, key, 169);
        QCOMPARE(board.doc->clip(second)->position(), sec(10));
        // 253 px is 84/169 into the second tile, about 4.97 s after its 10 s start.
        board.page->changeClipProperty(second, key, 169 + 169 / 2);
        const Time moved = board.doc->clip(second)->position();
        QVERIFY(sec(14.5) < moved && moved < sec(15.5));
        // Left of the first clip's end: no silence.
        board.page->changeClipProperty(second, key, 10);
        QCOMPARE(board.doc->clip(second)->position(), sec(4));
        // A time value is read as a silence length: 4 s plus 3 s puts the sound at 7 s.
        board.page->changeClipProperty(second, key, QVariant::fromValue(sec(3)));
        QCOMPARE(board.doc->clip(second)->position(), sec(7));
        // The invalid value closes the drag; all the moves above become one step.
        board.page->changeClipProperty(second, key, QVariant());
        QCOMPARE(stack->count(), steps + 1);
        QVERIFY(board.doc->checkIsValid());
        stack->undo();
        QCOMPARE(board.doc->clip(second)->position(), sec(4));
        QCOMPARE(board.doc->clip(first)->position(), Time());
        QVERIFY(board.doc->checkIsValid());
        stack->redo();
        QCOMPARE(board.doc->clip(second)->position(), sec(7));
        QVERIFY(board.doc->checkIsValid());
    }

    // Another request closes an open silence drag first: two steps, not one.
    void otherRequestClosesTheSilenceDrag()
    {
        PageBoard board;
        board.build(QStringLiteral("P10 P10"));
        board.add('A', 4);
        const QString second = board.add('A', 4);
        board.settle();
        QUndoStack *stack = board.doc->undoStack();
        const int steps = stack->count();
        // Opens a silence drag that gets no closing value.
        board.page->changeClipProperty(second, QStringLiteral("AudioSilenceDurationHelper"),
                                       QVariant::fromValue(sec(2)));
        board.page->changeClipProperty(board.uuidAt(0), QStringLiteral("ClipDuration"),
                                       QVariant::fromValue(sec(6)));
        // The duration request first closes the drag as its own step, then makes its own.
        QCOMPARE(stack->count(), steps + 2);
        QVERIFY(board.doc->checkIsValid());
    }

    void deleteSelectsANeighbour_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("expected");
        QTest::newRow("next") << "P4 P4 P4" << 1 << 2;
        // Deleting the last tile selects the one before it.
        QTest::newRow("last selects the one before") << "P4 P4 P4" << 2 << 1;
        // Deleting the only clip leaves nothing selected.
        QTest::newRow("only clip") << "P4" << 0 << -1;
    }
    void deleteSelectsANeighbour()
    {
        QFETCH(QString, row);
        QFETCH(int, deleted);
        QFETCH(int, expected);
        PageBoard board;
        board.build(row);
        board.settle();
        const QString uuid = board.uuidAt(deleted);
        const QString next = expected < 0 ? QString() : board.uuidAt(expected);
        board.page->selectClip(uuid);
        QUndoStack *stack = board.doc->undoStack();
        // Emitted as the tile's delete button would.
        emit board.tile(uuid)->closeClicked();
        QCOMPARE(stack->undoText(), QStringLiteral("Remove clip"));
        QVERIFY(!board.tile(uuid));
        QVERIFY(board.doc->checkIsValid());
        board.settle();
        QCOMPARE(board.selected(), next);
        if (!next.isEmpty())
            QCOMPARE(board.slider()->timeSliderPosition(), board.doc->clip(next)->position());
        stack->undo();
        QVERIFY(board.tile(uuid));
        QVERIFY(board.doc->checkIsValid());
    }

    // On the audio row the neighbours skip silence.
    void deleteSkipsSilence()
    {
        PageBoard board;
        board.add('P', 10);
        const QString a = board.add('A', 2);
        // A 2 s silence between the two sounds at 2–4 s.
        board.add('S', 2);
        const QString b = board.add('A', 2);
        board.settle();
        board.page->selectClip(a);
        emit board.tile(a)->closeClicked();
        board.settle();
        // The next clip that is not silence is the one selected.
        QCOMPARE(board.selected(), b);
        QVERIFY(board.doc->checkIsValid());
    }

    void rowMoveIsOneStep()
    {
        PageBoard board;
        board.build(QStringLiteral("P2 P4 P6"));
        board.settle();
        const QString first = board.uuidAt(0);
        board.page->selectClip(first);
        // Moves the 2 s tile from index 0 to index 2.
        emit board.graphicRow()->clipMoveRequested(board.tile(first), 0, 2);
        QCOMPARE(board.doc->undoStack()->undoText(), QStringLiteral("Move clip"));
        QCOMPARE(board.uuidAt(2), first);
        QCOMPARE(board.graphicRow()->indexOf(board.tile(first)), 2);
        // The new order is 4 s, 6 s, 2 s, so the moved clip now starts at 10 s and the playhead
        // follows it.
        QCOMPARE(board.slider()->timeSliderPosition(), sec(10));
        QVERIFY(board.doc->checkIsValid());
        board.doc->undoStack()->undo();
        QCOMPARE(board.graphicRow()->indexOf(board.tile(first)), 0);
        QVERIFY(board.doc->checkIsValid());
    }

    void withoutProjectNothingHappens()
    {
        SimpleTimelineWidget page;
        MessageCapture log;
        // Without a project even Volume gives none of its usual warning, and a split does nothing.
        page.changeClipProperty(QStringLiteral("{x}"), QStringLiteral("Volume"), 1);
        page.changeClipProperty(QStringLiteral("{x}"), QStringLiteral("SplitHelper"),
                                QVariant::fromValue(sec(1)));
        QVERIFY(log.warnings.isEmpty());
    }

    // "Random" draws a real transition through the application's picks.
    void randomTransitionIsDrawn()
    {
        PageBoard board;
        board.build(QStringLiteral("P4 P4"));
        // The random transition uuid is registered as a library item so that the request can name
        // it.
        DocTest::addToLibrary(
            board.doc.data(),
            {DocTest::item(Enums::TransitionClip, SimpleTimelineCommands::RandomTransitionUuid)});
        // Skipped when the application has no transition to draw.
        if (Application::instance()->randomTransitionUuid().isEmpty())
            QSKIP("no built-in transitions in this build");
        board.page->changeClipProperty(board.uuidAt(0), QStringLiteral("RightTransition"),
                                       SimpleTimelineCommands::RandomTransitionUuid);
        const auto info = board.doc->clip(board.uuidAt(0))
                              ->property(ClipProperties::RightTransition)
                              .value<TransitionInfo>();
        QVERIFY(info.duration > Time());
        // The drawn transition's library uuid names a clip in the document, and that clip carries
        // effect properties.
        const QSharedPointer<DocClip> transition = board.doc->clip(info.libraryUuid);
        QVERIFY(transition);
        QVERIFY(transition->property(ClipProperties::EffectProperties).isValid());
    }
};

VVE_MAINWINDOW_TEST_MAIN(tst_SimpleTimelineWidget)

#include "tst_simpletimelinewidget.moc"
