/*
 * GUI tests for the pro timeline page: zoom, auto-scroll, pointer and key gestures, drag and drop,
 * and the page's buttons and scroll bars. Each test starts in init with a new project and a shown
 * ProTimelineWidget. It adds clips through the document and calls layout() so the view's minimum
 * zoom and the scene's item geometry are current. Synthetic mouse, key, wheel and drag events are
 * then sent straight to the viewport or the view. The checks read item geometry, the document's
 * clip positions and tracks, the undo stack, the view's drag state and signal spies. cleanup drops
 * the current document, then deletes the page and then the project.
 */
#include "../../common/programtestmain.h"
#include "../../common/topleveldriver.h"
#include "../../document/common/doctestsupport.h"
#include "../mainwindowtestsupport.h"
#include "document/docclip.h"
#include "document/mimedata.h"
#include "document/properties.h"
#include "ui/player/player.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelinedroptarget.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelinescene.h"
#include "ui/protimeline/protimelineslider.h"
#include "ui/protimeline/protimelinesnapline.h"
#include "ui/protimeline/protimelinetrackheader.h"
#include "ui/protimeline/protimelinetrackitem.h"
#include "ui/protimeline/protimelineview.h"
#include "ui/protimeline/protimelinewidget.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QDataStream>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// Library id given to every colour clip, both by addClip and in the drag payloads, so clips added
// directly and clips dropped from the library name the same entry.
const QString ColorItem = QStringLiteral("{color}");

// Lets tests write positions and lengths in frames; docX converts back the other way, so
// expectations can be compared as plain frame numbers.
Time frames(double f)
{
    return ProTimelineFrames::framesToTime(f);
}

// A drag payload of library entries, as the library encodes it.
QMimeData *libraryMime(const QList<QPair<int, QString>> &entries)
{
    // The stream holds a qint32 entry count, then for each entry a qint32 clip type, the QString
    // library id and a qint64 zero, stored under the LibraryItemList format name.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(entries.size());
    for (const auto &entry : entries)
        stream << qint32(entry.first) << entry.second << qint64(0);
    // Returned as a raw pointer; payloadMime wraps it in a unique_ptr, so the caller owns it.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeData::formatName(MimeData::LibraryItemList)), bytes);
    return mime;
}

// The event is built with its global position from mapToGlobal and delivered synchronously with
// sendEvent, so the view has handled it before this returns and the test can check state at once;
// the real cursor is not moved, which is why some tests call QCursor::setPos themselves.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// With autoRepeat true the event looks like one from a held key, which the scrub and nudge tests
// rely on to tell a repeat from the first press and the real release.
void sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

// A drag payload by name: "one" or "two" colour entries of the library, an entry of "undefined"
// type, file "urls", plain "text"; null for anything else.
std::unique_ptr<QMimeData> payloadMime(const QString &payload)
{
    // Both library payloads use this pair, so "two" is the same colour entry twice; the
    // "undefined" payload keeps the id but takes the UndefinedClip type.
    const QPair<int, QString> colour(int(Enums::ColorClip), ColorItem);
    if (payload == QLatin1String("one"))
        return std::unique_ptr<QMimeData>(libraryMime({colour}));
    if (payload == QLatin1String("two"))
        return std::unique_ptr<QMimeData>(libraryMime({colour, colour}));
    if (payload == QLatin1String("undefined"))
        return std::unique_ptr<QMimeData>(libraryMime({{int(Enums::UndefinedClip), ColorItem}}));
    // Only "urls" and "text" fill this plain QMimeData; any other name returns null before it is
    // used, so a caller can test for a missing payload.
    auto mime = std::make_unique<QMimeData>();
    if (payload == QLatin1String("urls"))
        mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4"))});
    else if (payload == QLatin1String("text"))
        mime->setText(QStringLiteral("hello"));
    else
        return nullptr;
    return mime;
}

// Scans every item in the scene and returns the first snap line found, or null when the scene has
// none.
ProTimelineSnapLine *snapLineOf(ProTimelineScene *scene)
{
    for (QGraphicsItem *item : scene->items())
        if (auto *line = dynamic_cast<ProTimelineSnapLine *>(item))
            return line;
    return nullptr;
}

} // namespace

// QtTest runs these private slots in the order they are declared, with init before and cleanup
// after each test function, and feeds every row of a _data slot to the test of the same name.
class tst_ProTimelineView : public QObject
{
    Q_OBJECT

private slots:
    // Registers the metatypes that QSignalSpy needs to record Time and UiEnums::Page arguments,
    // which later tests read back with value<>().
    void initTestCase();
    void init();
    void cleanup();

    void zoomLimits_data();
    void zoomLimits();
    void zoomBeforeFirstResizeWaitsForIt();
    void wheelZoomKeepsThePointUnderThePointer_data();
    void wheelZoomKeepsThePointUnderThePointer();
    void risingMinimumScaleRaisesTheZoom_data();
    void risingMinimumScaleRaisesTheZoom();
    void autoScrollStepsAreLimited_data();
    void autoScrollStepsAreLimited();

    void clickOrDrag_data();
    void clickOrDrag();
    void multiDragStopsAtFrameZero();
    void modifierDragsTakeTheLaterClips_data();
    void modifierDragsTakeTheLaterClips();
    void ctrlDragCopiesNothing();
    void oneUndoStepPerDrag_data();
    void oneUndoStepPerDrag();
    void storyboardDragLeavesNoGap_data();
    void storyboardDragLeavesNoGap();
    void cancelledDragRestoresTheClips_data();
    void cancelledDragRestoresTheClips();
    void mutedTrackClipStartsNoDrag();
    void altSwitchesSnappingOffDuringADrag();
    void ctrlArrowScrubsTheCursor_data();
    void ctrlArrowScrubsTheCursor();
    void rulerDragZoomsAroundTheCursor_data();
    void rulerDragZoomsAroundTheCursor();
    void rulerClickMovesTheCursor();
    void libraryDragScrollsOnlyOnceWellInside_data();
    void libraryDragScrollsOnlyOnceWellInside();
    void fadeDragAtItsBoundDoesNotScroll_data();
    void fadeDragAtItsBoundDoesNotScroll();
    void libraryDrop_data();
    void libraryDrop();
    void clipsDroppedOnTheGapMakeOneTrack_data();
    void clipsDroppedOnTheGapMakeOneTrack();
    void trimDragsStopWhereTheMediaEnds_data();
    void trimDragsStopWhereTheMediaEnds();
    void arrowKeysNudgeTheSelection_data();
    void arrowKeysNudgeTheSelection();
    void nudgeKeptWhenFocusGoes();
    void homeAndEndMoveTheCursor();
    void middleDragPansAlongTime();
    void doubleClickAsksForTheClipsPage();
    void rightPressSelects_data();
    void rightPressSelects();
    void sceneReachesTheViewsWidthAndAutoScroll();

    void zoomButtonsStepTheSlider();
    void zoomToFitScrollsToTheStart();
    void headerColumnScrollsWithTheView();
    void placeOnTimelineTakesExactlyOneItem_data();
    void placeOnTimelineTakesExactlyOneItem();
    void screenshots();
    // Last: it makes the main window, whose player the page follows.
    void cursorFollowsThePlayer();

private:
    ProTimelineView *view() const { return m_page->view(); }
    ProTimelineScene *scene() const { return m_page->scene(); }
    QWidget *viewport() const { return m_page->view()->viewport(); }
    // Adds a clip to the document by frames, lays the page out again and returns the new clip's
    // uuid, so item() can find its scene item at once.
    QString addClip(const QString &track, double start, double length,
                    Enums::ClipType type = Enums::ColorClip);
    ProTimelineClipItem *item(const QString &clipUuid) const { return scene()->clipItem(clipUuid); }
    void layout();
    // Pixels per frame set directly, the view keeping it as long as it is above the minimum.
    void setScale(double scale);
    // The viewport point at a place of a clip: fx of its width from the left, dy pixels down.
    QPoint clipPoint(const QString &clipUuid, double fx, double dy = -1) const;
    // Maps a scene point to a viewport point; at scale 1 the scene x is the frame number.
    QPoint scenePoint(double x, double y) const;
    // A left-button gesture from press to release, with the same modifiers held throughout.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = {});
    // Auto-scroll runs rightwards by `step` pixels, and one tick with the pointer there scrolls
    // by that much.
    void verifyScrollsRightBy(int step, const QPoint &pointer);
    // Position of the clip in the document, in frames, as opposed to the x of its scene item.
    double docX(const QString &clipUuid) const;

    // Made anew for each test in init and destroyed in cleanup.
    std::unique_ptr<ProTimelineWidget> m_page;
    // A QPointer, so it reads null if the document is deleted elsewhere; deleting null in cleanup
    // then does nothing.
    QPointer<Document> m_doc;
    // Uuid of the main video track, the default row that most tests add their clips to.
    QString m_video;
};

void tst_ProTimelineView::initTestCase()
{
    // The string names must match the type names used in the signal signatures, or the spies
    // cannot record those arguments.
    qRegisterMetaType<Time>("Time");
    qRegisterMetaType<UiEnums::Page>("UiEnums::Page");
}

void tst_ProTimelineView::init()
{
    // The new project becomes the document the page shows; the QTRY_COMPARE below waits until the
    // page has picked it up.
    m_doc = DocTest::newProject(nullptr);
    m_video = m_doc->mainVideoTrack(true);
    m_page = std::make_unique<ProTimelineWidget>();
    // Tests press at fixed viewport x values up to 700 and at y 25 for the ruler, so the page
    // needs this size for those points to land inside the view.
    m_page->resize(900, 420);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), TestWaits::kCeilingMs));
    QTRY_COMPARE(m_page->document(), m_doc.data());
    // Until the view knows its available width it has no minimum scale
    // (zoomBeforeFirstResizeWaitsForIt sees -1), so zoom-dependent checks must wait for a positive
    // width.
    QTRY_VERIFY(view()->availableWidth() > 0);
    layout();
}

void tst_ProTimelineView::cleanup()
{
    // Dropping the current document first and then destroying the page means the page is gone
    // before the document it showed is deleted.
    Application::instance()->setCurrentDocument(nullptr);
    m_page.reset();
    delete m_doc;
}

QString tst_ProTimelineView::addClip(const QString &track, double start, double length,
                                     Enums::ClipType type)
{
    // Colour clips name ColorItem; every other type passes through here with the audio id, so only
    // colour and audio clips should be added this way.
    const QString library = type == Enums::ColorClip ? ColorItem : QStringLiteral("{audio}");
    const QString uuid = m_doc->addClip(type, track, library, frames(start), frames(length));
    // Without a fresh layout the scene has no item for the new clip and item(uuid) would not find
    // it.
    layout();
    return uuid;
}

void tst_ProTimelineView::layout()
{
    // The minimum zoom is updated before the scene lays out, since the scene's width depends on
    // the view's available width and scale (see sceneReachesTheViewsWidthAndAutoScroll);
    // processEvents then delivers any queued updates.
    view()->updateMinimumZoom();
    scene()->updateLayout();
    QCoreApplication::processEvents();
}

void tst_ProTimelineView::setScale(double scale)
{
    // Sets the transform directly instead of going through setZoom; only x is scaled, as the
    // view's own zoom keeps m22 at 1. At scale 1.0 one scene pixel is one frame, which lets tests
    // compare item x with frame counts.
    view()->setTransform(QTransform::fromScale(scale, 1.0));
    layout();
}

QPoint tst_ProTimelineView::clipPoint(const QString &clipUuid, double fx, double dy) const
{
    ProTimelineClipItem *clip = item(clipUuid);
    const QPointF at = clip->scenePos();
    // A negative dy, the default, means the vertical middle of the clip; so clipPoint(c, 0.5) is
    // the clip's centre and clipPoint(c, 1.0) the middle of its right edge.
    const double y = dy < 0 ? clip->height() / 2 : dy;
    // mapFromScene rounds to whole viewport pixels.
    return view()->mapFromScene(at + QPointF(clip->width() * fx, y));
}

QPoint tst_ProTimelineView::scenePoint(double x, double y) const
{
    return view()->mapFromScene(QPointF(x, y));
}

void tst_ProTimelineView::drag(const QPoint &from, const QPoint &to,
                               Qt::KeyboardModifiers modifiers)
{
    // A move to the halfway point comes before the move to the target, so the view sees the motion
    // in two steps.
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
              modifiers);
    // Moves carry NoButton as the event's button and LeftButton as the held buttons, as Qt reports
    // a move during a press.
    sendMouse(viewport(), QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton,
              modifiers);
    sendMouse(viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    sendMouse(viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

void tst_ProTimelineView::verifyScrollsRightBy(int step, const QPoint &pointer)
{
    // Checks the state the last auto-scroll update left: timer running, direction right, and the
    // expected step in pixels.
    QVERIFY(view()->autoScrollTimer()->isActive());
    QCOMPARE(view()->autoScrollDirection(), int(ProTimelineView::ScrollRight));
    QCOMPARE(view()->autoScrollStep(), step);
    const int before = view()->horizontalScrollBar()->value();
    // The real cursor is put at the pointer, then the timeout slot is called directly instead of
    // waiting for the 50 ms timer, so exactly one tick is measured.
    QCursor::setPos(viewport()->mapToGlobal(pointer));
    view()->onAutoScrollTimeout();
    // One tick moves the horizontal scroll bar by exactly one step.
    QCOMPARE(view()->horizontalScrollBar()->value(), before + step);
}

double tst_ProTimelineView::docX(const QString &clipUuid) const
{
    // Reads the document, not the scene item, so it shows what a gesture actually wrote.
    return ProTimelineFrames::timeToFrames(m_doc->clip(clipUuid)->position());
}

// ---- Zoom ----------------------------------------------------------------------------------

void tst_ProTimelineView::zoomLimits_data()
{
    // Asked zoom and the zoom the view ends up with: values outside 0..100 are clamped, so 150
    // gives 100 and -5 gives 0.
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("zoom");

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("150 acts as 100") << 150 << 100;
    QTest::newRow("-5 acts as 0") << -5 << 0;
    QTest::newRow("50") << 50 << 50;
}

void tst_ProTimelineView::zoomLimits()
{
    QFETCH(int, asked);
    QFETCH(int, zoom);
    // Even a clamped request must emit zoomChanged exactly once, carrying the clamped value.
    QSignalSpy changes(view(), &ProTimelineView::zoomChanged);
    view()->setZoom(asked);
    QCOMPARE(view()->zoom(), zoom);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().at(0).toInt(), zoom);
    const double content = scene()->contentLength();
    // The minimum scale fits the content into half the available width: an available width of 800
    // with 1600 frames of content gives 0.25 pixels per frame.
    const double minimum = view()->availableWidth() / content * 0.5;
    QCOMPARE(view()->minimumScale(), minimum);
    // Zoom 0 shows the content in half the available width, 100 is 12 pixels per frame, and
    // equal steps multiply the scale by one factor.
    const double expected = minimum * std::pow(12.0 / minimum, zoom / 100.0);
    // A relative tolerance, since the scale is computed through pow and cannot be compared
    // exactly.
    QVERIFY2(qAbs(view()->horizontalScale() - expected) < 1e-9 * expected,
             qPrintable(QString::number(view()->horizontalScale())));
    if (zoom == 0)
        QVERIFY(qAbs(content * view()->horizontalScale() - view()->availableWidth() / 2.0) < 1e-6);
    if (zoom == 100)
        QVERIFY(qAbs(view()->horizontalScale() - 12.0) < 1e-9);
    // Zooming touches only the horizontal scale; rows keep their height.
    QCOMPARE(view()->transform().m22(), 1.0);
}

void tst_ProTimelineView::zoomBeforeFirstResizeWaitsForIt()
{
    // A bare view and scene not attached to any page, so the view has not been shown and knows no
    // width yet.
    auto *headers = new QWidget;
    ProTimelineView fresh(nullptr);
    std::unique_ptr<QWidget> headersOwner(headers);
    auto *freshScene = new ProTimelineScene(&fresh, headers);
    // Building the scene with the view attaches it, as timelineScene() now returns it.
    QCOMPARE(fresh.timelineScene(), freshScene);
    QCOMPARE(fresh.availableWidth(), -1);
    QSignalSpy changes(&fresh, &ProTimelineView::zoomChanged);
    // Asked before the first resize, the zoom is held back: no signal, zoom() still -1 and the
    // transform still at scale 1.
    fresh.setZoom(100);
    // Without a width there is no minimum scale to measure the zoom from.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(fresh.zoom(), -1);
    QCOMPARE(fresh.horizontalScale(), 1.0);
    // Showing and sizing the view gives it a width, and the held zoom of 100 is applied then,
    // reaching 12 pixels per frame.
    fresh.resize(600, 300);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh, TestWaits::kCeilingMs));
    QTRY_VERIFY(fresh.availableWidth() > 0);
    QCOMPARE(fresh.zoom(), 100);
    QVERIFY(qAbs(fresh.horizontalScale() - 12.0) < 1e-9);
    QVERIFY(changes.count() >= 1);
    QCOMPARE(changes.last().at(0).toInt(), 100);
}

void tst_ProTimelineView::wheelZoomKeepsThePointUnderThePointer_data()
{
    // Wheel delta in eighths of a degree, 120 to a notch, and the zoom steps it should give; half
    // a notch gives no step at all.
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("steps");

    QTest::newRow("one notch in") << 120 << 1;
    QTest::newRow("one notch out") << -120 << -1;
    QTest::newRow("two notches") << 240 << 2;
    QTest::newRow("half a notch") << 60 << 0;
}

void tst_ProTimelineView::wheelZoomKeepsThePointUnderThePointer()
{
    QFETCH(int, delta);
    QFETCH(int, steps);
    // Zoom 60 leaves room to step either way, and the scroll moves the view away from the start so
    // keeping the pointer's point in place needs a real scroll correction.
    view()->setZoom(60);
    view()->horizontalScrollBar()->setValue(2000);
    const int start = view()->zoom();
    const int hbar = view()->horizontalScrollBar()->value();
    const QPoint pointer(400, 100);
    // The scene point under the pointer before the wheel; after the zoom it must map back to
    // within one pixel of the same viewport x.
    const QPointF under = view()->mapToScene(pointer);
    QWheelEvent wheel(QPointF(pointer), QPointF(viewport()->mapToGlobal(pointer)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &wheel);
    QCOMPARE(view()->zoom(), start + steps);
    const QPoint now = view()->mapFromScene(under);
    QVERIFY2(qAbs(now.x() - pointer.x()) <= 1, qPrintable(QString::number(now.x())));
    // When the wheel gives no zoom step, the view must not scroll either.
    if (steps == 0)
        QCOMPARE(view()->horizontalScrollBar()->value(), hbar);
}

void tst_ProTimelineView::risingMinimumScaleRaisesTheZoom_data()
{
    // The two ways the minimum scale can rise: a wider view, or a shorter project after a clip is
    // deleted.
    QTest::addColumn<bool>("widen");
    QTest::newRow("wider view") << true;
    QTest::newRow("shorter project") << false;
}

void tst_ProTimelineView::risingMinimumScaleRaisesTheZoom()
{
    QFETCH(bool, widen);
    // A 30000-frame clip makes the minimum scale small, so zoom 0 starts well below the minimum
    // that follows the change.
    const QString longClip = addClip(m_video, 0, 30000);
    view()->setZoom(0);
    const double before = view()->horizontalScale();
    QSignalSpy changes(view(), &ProTimelineView::zoomChanged);
    if (widen) {
        m_page->resize(1300, 420);
        // The resize is handled through the event loop, so the test waits for the zoomChanged it
        // causes.
        QTRY_VERIFY(changes.count() > 0);
    } else {
        m_doc->deleteClip(longClip);
        QTRY_VERIFY(changes.count() > 0);
    }
    const double minimum = view()->minimumScale();
    QVERIFY(minimum > before);
    // Sitting at zoom 0 the view follows the new minimum exactly, emits zoom 0 again and leaves
    // the page's slider at 0.
    QCOMPARE(view()->horizontalScale(), minimum);
    QCOMPARE(changes.last().at(0).toInt(), 0);
    QCOMPARE(m_page->zoomSlider()->value(), 0);
}

void tst_ProTimelineView::autoScrollStepsAreLimited_data()
{
    // How far past the right margin the pointer is, and the step one tick should scroll; a
    // negative value is inside the margin.
    QTest::addColumn<int>("beyond");
    QTest::addColumn<int>("step");

    // The speed is half the distance past the margin over 5, at most 10; a step is 5 pixels a
    // unit of speed.
    QTest::newRow("inside") << -30 << 0;
    // 100 and 300 past give the same 50-pixel step, so the speed is capped.
    QTest::newRow("4 past") << 4 << 2;
    QTest::newRow("20 past") << 20 << 10;
    QTest::newRow("100 past") << 100 << 50;
    QTest::newRow("300 past, limited") << 300 << 50;
}

void tst_ProTimelineView::autoScrollStepsAreLimited()
{
    QFETCH(int, beyond);
    QFETCH(int, step);
    const QRect area = viewport()->rect();
    // `beyond` pixels past the right margin of 25.
    const QPoint pos(area.right() - 25 + beyond, 100);
    view()->updateAutoScroll(area, pos, Qt::Horizontal, 25, 0, 25, 0);
    const QTimer *timer = view()->autoScrollTimer();
    // The timer repeats every 50 ms whether or not a scroll is running.
    QCOMPARE(timer->interval(), 50);
    QCOMPARE(timer->isSingleShot(), false);
    if (step == 0) {
        QVERIFY(!timer->isActive());
        QCOMPARE(view()->autoScrollDirection(), int(ProTimelineView::NoScroll));
        return;
    }
    verifyScrollsRightBy(step, pos);
    // stopAutoScroll must stop the timer that the update started.
    view()->stopAutoScroll();
    QVERIFY(!timer->isActive());
}

// ---- Gestures ------------------------------------------------------------------------------

void tst_ProTimelineView::clickOrDrag_data()
{
    // How far the pointer moves between press and release; a negative value means a diagonal move
    // of that many pixels on each axis.
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("click");

    QTest::newRow("4 px is a click") << 4 << true;
    // 2 right and 2 down count as 4 pixels, the same as the 4-pixel row, so the click threshold is
    // measured by Manhattan distance.
    QTest::newRow("2+2 px Manhattan is a click") << -2 << true;
    QTest::newRow("30 px drags") << 30 << false;
}

void tst_ProTimelineView::clickOrDrag()
{
    QFETCH(int, distance);
    QFETCH(bool, click);
    setScale(1.0);
    // A is selected and the cursor put at 50 first, so a click shows up as a changed selection and
    // a moved cursor while a drag leaves both alone.
    const QString a = addClip(m_video, 0, 100);
    const QString b = addClip(m_video, 200, 100);
    item(a)->setSelected(true);
    scene()->setCursorX(50);
    const int steps = m_doc->undoStack()->count();
    const QPoint from = clipPoint(b, 0.5);
    const QPoint to =
        distance < 0 ? from + QPoint(-distance, -distance) : from + QPoint(distance, 0);
    drag(from, to);
    // A click writes nothing: B stays at 200, the undo stack is unchanged, B becomes the only
    // selected clip and the cursor jumps to B's start.
    if (click) {
        QCOMPARE(item(b)->x(), 200.0);
        QCOMPARE(docX(b), 200.0);
        QCOMPARE(m_doc->undoStack()->count(), steps);
        QCOMPARE(scene()->selectedItems(), QList<QGraphicsItem *>({item(b)}));
        QCOMPARE(scene()->cursorX(), 200.0);
    } else {
        // A drag moves B by the pointer's distance, 30 frames at scale 1, as one undo step, and
        // leaves the cursor at 50.
        QCOMPARE(item(b)->x(), 200.0 + distance);
        QCOMPARE(m_doc->clip(b)->position(), frames(200 + distance));
        QCOMPARE(m_doc->undoStack()->count(), steps + 1);
        QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Group: clip changes"));
        QCOMPARE(scene()->cursorX(), 50.0);
    }
    // Whichever way the gesture ends, the view goes back to NoDrag.
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
}

void tst_ProTimelineView::multiDragStopsAtFrameZero()
{
    setScale(1.0);
    // A at 0 and B at 100, both selected; a 60-pixel drag left would put A at -60.
    const QString a = addClip(m_video, 0, 50);
    const QString b = addClip(m_video, 100, 50);
    item(a)->setSelected(true);
    item(b)->setSelected(true);
    const QPoint from = clipPoint(b, 0.5);
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Two moves of 30 and 60 pixels; neither may take A below 0, so both clips stay put.
    sendMouse(viewport(), QEvent::MouseMove, from - QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseMove, from - QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    // The other clip may not go below frame 0, so the pressed one stays where it is.
    QCOMPARE(item(b)->x(), 100.0);
    QCOMPARE(item(a)->x(), 0.0);
    sendMouse(viewport(), QEvent::MouseButtonRelease, from - QPoint(60, 0), Qt::LeftButton,
              Qt::NoButton);
    // The release writes the unchanged positions to the document.
    QCOMPARE(docX(a), 0.0);
    QCOMPARE(docX(b), 100.0);
}

void tst_ProTimelineView::modifierDragsTakeTheLaterClips_data()
{
    // Modifiers held during the drag, and the letters of the clips that should move 30 frames.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("moved");

    // A, B and C at 0, 200 and 400 on one track, D at 300 on the track above; B is pressed.
    QTest::newRow("shift: the rest of the track") << int(Qt::ShiftModifier) << QStringLiteral("BC");
    // Control with Shift also takes D on the upper track, which starts at 300, after B's 200; A,
    // at 0, never moves.
    QTest::newRow("ctrl+shift: every later clip")
        << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringLiteral("BCD");
    QTest::newRow("plain: the clip alone") << int(Qt::NoModifier) << QStringLiteral("B");
}

void tst_ProTimelineView::modifierDragsTakeTheLaterClips()
{
    QFETCH(int, modifiers);
    QFETCH(QString, moved);
    setScale(1.0);
    // A second video track, placed above the main one, so D is on another row.
    const QString above = m_doc->addTrack(Enums::VideoTrack);
    const QHash<QChar, QString> clips = {{QLatin1Char('A'), addClip(m_video, 0, 100)},
                                         {QLatin1Char('B'), addClip(m_video, 200, 100)},
                                         {QLatin1Char('C'), addClip(m_video, 400, 100)},
                                         {QLatin1Char('D'), addClip(above, 300, 50)}};
    const QHash<QChar, double> starts = {{QLatin1Char('A'), 0.0},
                                         {QLatin1Char('B'), 200.0},
                                         {QLatin1Char('C'), 400.0},
                                         {QLatin1Char('D'), 300.0}};
    const int steps = m_doc->undoStack()->count();
    const QPoint from = clipPoint(clips.value(QLatin1Char('B')), 0.5);
    drag(from, from + QPoint(30, 0), Qt::KeyboardModifiers(modifiers));
    // Checks every clip, moved or not; QVERIFY2 names the clip whose position is wrong.
    for (auto it = clips.cbegin(); it != clips.cend(); ++it) {
        const double expected = starts.value(it.key()) + (moved.contains(it.key()) ? 30 : 0);
        QVERIFY2(docX(it.value()) == expected, qPrintable(QString(it.key())));
    }
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    // The undo text depends on how many clips the drag moved.
    QCOMPARE(m_doc->undoStack()->undoText(), moved.size() > 1
                                                 ? QStringLiteral("Group: multiple clips modified")
                                                 : QStringLiteral("Group: clip changes"));
}

void tst_ProTimelineView::ctrlDragCopiesNothing()
{
    setScale(1.0);
    const QString a = addClip(m_video, 200, 100);
    const int steps = m_doc->undoStack()->count();
    const QPoint from = clipPoint(a, 0.5);
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    // Pressing with Control starts a ClipCopy drag instead of a move.
    QCOMPARE(view()->dragState(), ProTimelineView::ClipCopy);
    sendMouse(viewport(), QEvent::MouseMove, from + QPoint(40, 0), Qt::NoButton, Qt::LeftButton,
              Qt::ControlModifier);
    // During a ClipCopy drag the clip does not follow the pointer.
    QCOMPARE(item(a)->x(), 200.0);
    sendMouse(viewport(), QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::LeftButton,
              Qt::NoButton, Qt::ControlModifier);
    // It ends as any clip drag: the clip selected at the next layout, nothing written or made.
    layout();
    QVERIFY(item(a)->isSelected());
    QCOMPARE(m_doc->undoStack()->count(), steps);
    QCOMPARE(m_doc->clipsOfTrack(m_video).size(), 1);
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
}

void tst_ProTimelineView::oneUndoStepPerDrag_data()
{
    // How many of three clips are selected before the first one is dragged, and the undo text
    // expected.
    QTest::addColumn<int>("clips");
    QTest::addColumn<QString>("text");

    QTest::newRow("one clip") << 1 << QStringLiteral("Group: clip changes");
    QTest::newRow("three clips") << 3 << QStringLiteral("Group: multiple clips modified");
}

void tst_ProTimelineView::oneUndoStepPerDrag()
{
    QFETCH(int, clips);
    QFETCH(QString, text);
    setScale(1.0);
    QStringList uuids;
    // Clips at 100, 300 and 500, 100 frames long, so a 30-frame move cannot make them touch.
    for (int i = 0; i < 3; ++i)
        uuids << addClip(m_video, 200 * i + 100, 100);
    for (int i = 0; i < clips; ++i)
        item(uuids.at(i))->setSelected(true);
    const int steps = m_doc->undoStack()->count();
    drag(clipPoint(uuids.first(), 0.5), clipPoint(uuids.first(), 0.5) + QPoint(30, 0));
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    QCOMPARE(m_doc->undoStack()->undoText(), text);
    for (int i = 0; i < 3; ++i) {
        const double start = 200 * i + 100 + (i < clips ? 30 : 0);
        QCOMPARE(docX(uuids.at(i)), start);
        QCOMPARE(item(uuids.at(i))->x(), start);
    }
    // One undo takes the whole drag back.
    m_doc->undoStack()->undo();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(docX(uuids.at(i)), 200.0 * i + 100);
}

void tst_ProTimelineView::storyboardDragLeavesNoGap_data()
{
    // How many tiles from the middle one on are selected, the drag distance, and the expected
    // starts of A, B and C in that order.
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QList<double>>("expected");

    // Three 3 s tiles end to end; the dragged ones start with the middle one.
    QTest::newRow("middle tile past the last") << 1 << 160 << QList<double>{0, 150, 75};
    // B and C dragged 100 right together keep their order, and with no gap left the starts stay 0,
    // 75 and 150.
    QTest::newRow("two tiles to the right") << 2 << 100 << QList<double>{0, 75, 150};
}

void tst_ProTimelineView::storyboardDragLeavesNoGap()
{
    QFETCH(int, clips);
    QFETCH(int, dx);
    QFETCH(QList<double>, expected);
    // Simple documents behave as storyboards, where tiles close up without gaps.
    m_doc->setDocType(Enums::Simple);
    setScale(1.0);
    QStringList uuids;
    for (int i = 0; i < 3; ++i)
        uuids << addClip(m_video, 75 * i, 75);
    // Durations are brought up to date after the clips are added, before the graphical duration is
    // checked.
    m_doc->updateDurations();
    for (int i = 1; i <= clips; ++i)
        item(uuids.at(i))->setSelected(true);
    const int steps = m_doc->undoStack()->count();
    drag(clipPoint(uuids.at(1), 0.5), clipPoint(uuids.at(1), 0.5) + QPoint(dx, 0));
    // A fresh layout after the release, so the items show the places the document now holds.
    layout();
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(docX(uuids.at(i)), expected.at(i));
        QCOMPARE(item(uuids.at(i))->x(), expected.at(i));
    }
    // The player plays what the storyboard shows: three tiles, 9 s.
    QCOMPARE(m_doc->graphicalDuration(), frames(225));
    m_doc->undoStack()->undo();
    layout();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(docX(uuids.at(i)), 75.0 * i);
        QCOMPARE(item(uuids.at(i))->x(), 75.0 * i);
    }
    QCOMPARE(m_doc->graphicalDuration(), frames(225));
}

void tst_ProTimelineView::cancelledDragRestoresTheClips_data()
{
    // How the drag is cancelled, how many clips are being dragged, and whether the pointer has
    // moved onto the upper row.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("clips");
    QTest::addColumn<bool>("otherRow");

    const QString escape = QStringLiteral("escape");
    const QString focus = QStringLiteral("focus lost");
    QTest::newRow("escape") << escape << 1 << false;
    QTest::newRow("escape, two clips") << escape << 2 << false;
    QTest::newRow("escape, onto another row") << escape << 1 << true;
    QTest::newRow("focus lost") << focus << 1 << false;
    QTest::newRow("focus lost, two clips") << focus << 2 << false;
    QTest::newRow("focus lost, onto another row") << focus << 1 << true;
    QTest::newRow("another window activated") << QStringLiteral("window") << 1 << true;
}

void tst_ProTimelineView::cancelledDragRestoresTheClips()
{
    QFETCH(QString, how);
    QFETCH(int, clips);
    QFETCH(bool, otherRow);
    // For the window row the page is activated and the view focused first, so there is focus for
    // the other window to take away.
    if (how == QLatin1String("window")) {
        m_page->activateWindow();
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
    }
    setScale(1.0);
    const QString above = m_doc->addTrack(Enums::VideoTrack);
    // The upper track gets a clip far right, at 1000, away from the clips being dragged.
    addClip(above, 1000, 100);
    const QString a = addClip(m_video, 100, 100);
    const QString b = addClip(m_video, 400, 100);
    ProTimelineTrackItem *home = scene()->trackItem(m_video);
    ProTimelineTrackItem *upper = scene()->trackItem(above);
    QVERIFY(home && upper && upper->y() < home->y());
    // Vertical offset from the main row to the upper one; negative, since the upper row lies
    // above.
    const int dy = otherRow ? qRound(upper->y() - home->y()) : 0;
    item(a)->setSelected(true);
    if (clips == 2)
        item(b)->setSelected(true);
    const int steps = m_doc->undoStack()->count();
    const QPoint from = clipPoint(a, 0.5);
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseMove, from + QPoint(20, dy), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseMove, from + QPoint(40, dy), Qt::NoButton, Qt::LeftButton);
    // Mid-drag A is shown 40 frames on and, when the pointer has crossed rows, is parented to the
    // upper track item.
    QCOMPARE(item(a)->x(), 140.0);
    QCOMPARE(item(a)->parentItem(), otherRow ? upper : home);
    if (clips == 2)
        QCOMPARE(item(b)->x(), 440.0);
    // Declared outside the branch so the other window stays alive, and keeps focus, until the test
    // ends.
    QWidget other;
    if (how == QLatin1String("escape")) {
        sendKey(view(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    } else if (how == QLatin1String("focus lost")) {
        // ActiveWindowFocusReason is the reason Qt gives when the window itself loses activation.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(view(), &out);
    } else {
        // The release goes to the window that took over.
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!view()->hasFocus());
    }
    // QTRY, since window activation reaches the view through the event loop.
    QTRY_COMPARE(view()->dragState(), ProTimelineView::DragCanceled);
    // The cancel restores the items at once: old x, old row, the default height for a colour clip,
    // B back at 400, and no placeholder track.
    QCOMPARE(item(a)->x(), 100.0);
    QCOMPARE(item(a)->parentItem(), home);
    QCOMPARE(item(a)->height(), qreal(ProTimelineClipItem::defaultHeight(Enums::ColorClip)));
    QCOMPARE(item(b)->x(), 400.0);
    QVERIFY(!scene()->placeholderTrack()->isVisible());
    // The release that comes later writes nothing and adds no undo step, and only then does the
    // drag state go back to NoDrag.
    sendMouse(viewport(), QEvent::MouseButtonRelease, from + QPoint(40, dy), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(m_doc->undoStack()->count(), steps);
    QCOMPARE(docX(a), 100.0);
    QCOMPARE(m_doc->trackOfClip(a), m_video);
    QCOMPARE(item(a)->x(), 100.0);
    QCOMPARE(item(a)->parentItem(), home);
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
}

void tst_ProTimelineView::mutedTrackClipStartsNoDrag()
{
    setScale(1.0);
    const QString a = addClip(m_video, 100, 100);
    // Muting is done as an undoable change, so it is already on the stack when the steps are
    // counted.
    m_doc->setTrackPropertyUndoable(m_video, QStringLiteral("Muted"), true);
    QVERIFY(item(a)->isTrackMuted());
    const int steps = m_doc->undoStack()->count();
    const QPoint from = clipPoint(a, 0.5);
    // A press on a clip of a muted track neither starts a drag nor selects the clip, and the moves
    // that follow do nothing.
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
    QVERIFY(!item(a)->isSelected());
    sendMouse(viewport(), QEvent::MouseMove, from + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(item(a)->x(), 100.0);
    QCOMPARE(m_doc->undoStack()->count(), steps);
}

void tst_ProTimelineView::altSwitchesSnappingOffDuringADrag()
{
    setScale(1.0);
    const QString a = addClip(m_video, 0, 100);
    addClip(m_video, 200, 100);
    ProTimelineSnapLine *line = snapLineOf(scene());
    QVERIFY(line);

    // Without a drag Alt changes nothing.
    sendKey(view(), QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(view()->snapToItems());
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
    sendKey(view(), QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);

    // The right edge of A dragged 3 frames short of B's start snaps to it.
    const QPoint from = clipPoint(a, 1.0) - QPoint(2, 0);
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(view()->dragState(), ProTimelineView::ClipTrimRight);
    // The pointer's x is taken from scene x 197, three frames short of B's start at 200; the real
    // cursor is placed at the same point as the move event.
    const QPoint pointer(scenePoint(197, 0).x(), from.y());
    QCursor::setPos(viewport()->mapToGlobal(pointer));
    sendMouse(viewport(), QEvent::MouseMove, pointer, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(item(a)->right(), 200.0);
    QVERIFY(line->isVisible());

    // Alt pressed mid-drag turns snapping off and the trim is recomputed at once without any mouse
    // event, hiding the snap line.
    sendKey(view(), QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(!view()->snapToItems());
    // The drag is replayed at once without snapping.
    QVERIFY(!line->isVisible());
    QCOMPARE(item(a)->right(), 197.0);
    // Releasing Alt turns snapping back on, and it is still on after the drag ends.
    sendKey(view(), QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QVERIFY(view()->snapToItems());
    sendMouse(viewport(), QEvent::MouseButtonRelease, pointer, Qt::LeftButton, Qt::NoButton);
    QVERIFY(view()->snapToItems());
}

void tst_ProTimelineView::ctrlArrowScrubsTheCursor_data()
{
    // Cursor frame before Control+Left, the frame after it, and the Time that the begin and end
    // scrub signals should carry.
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<qint64>("ticks");

    // From frame 5 the move is clamped at 0 instead of going negative.
    QTest::newRow("clamped at 0") << 5.0 << 0.0 << qint64(0);
    // From 10010 the cursor moves back 10 frames, to 10000.
    QTest::newRow("frame 10,000") << 10010.0 << 10000.0 << qint64(4000000000LL);
}

void tst_ProTimelineView::ctrlArrowScrubsTheCursor()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(qint64, ticks);
    // A 12500-frame clip makes the scene wider than frame 10010, so the starting place is inside
    // it.
    addClip(m_video, 0, 12500);
    QVERIFY(scene()->sceneRect().width() > 10010);
    scene()->setCursorX(start);
    QCOMPARE(scene()->cursorX(), start);
    QSignalSpy begins(m_page.get(), &AbstractTimelineWidget::beginScrubbing);
    QSignalSpy ends(m_page.get(), &AbstractTimelineWidget::endScrubbing);
    sendKey(view(), QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(scene()->cursorX(), end);
    QCOMPARE(begins.count(), 1);
    QCOMPARE(begins.first().at(0).value<Time>(), Time(ticks));
    // Held down, the key repeats: the cursor moves on, the scrub stays one.
    sendKey(view(), QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier, true);
    QCOMPARE(begins.count(), 1);
    QCOMPARE(ends.count(), 0);
    // An auto-repeat release is part of holding the key, not letting go, so the scrub does not
    // end.
    sendKey(view(), QEvent::KeyRelease, Qt::Key_Left, Qt::ControlModifier, true);
    QCOMPARE(ends.count(), 0);
    // Back where the first press put it before the release.
    scene()->setCursorX(end);
    // Releasing Control alone does not end the scrub either; only the real release of Left does,
    // carrying the same Time as the begin.
    sendKey(view(), QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(ends.count(), 0);
    sendKey(view(), QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().at(0).value<Time>(), Time(ticks));
}

void tst_ProTimelineView::rulerDragZoomsAroundTheCursor_data()
{
    // Viewport x the pointer is dragged to, and the scale expected; -1 means the minimum.
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("scale");

    // Cursor at viewport x 300, press at 500, scale 1 at the press.
    QTest::newRow("right of the cursor zooms in") << 700 << 2.0;
    // Dragging to 400 gives 100 / 200 = 0.5.
    QTest::newRow("towards the cursor zooms out") << 400 << 0.5;
    // Dragging to 200, left of the cursor at 300, gives no positive ratio, so the scale drops to
    // the minimum and the zoom to 0.
    QTest::newRow("past the cursor gives the minimum") << 200 << -1.0;
}

void tst_ProTimelineView::rulerDragZoomsAroundTheCursor()
{
    QFETCH(int, to);
    QFETCH(double, scale);
    setScale(1.0);
    // Cursor at scene 1000 with the view scrolled by 700, so at scale 1 it sits at viewport x 300.
    scene()->setCursorX(1000);
    view()->horizontalScrollBar()->setValue(700);
    QCOMPARE(scenePoint(1000, 0).x(), 300);
    const int vbar = view()->verticalScrollBar()->value();
    // y 25 lies in the ruler band, so this press starts a RulerZoom drag instead of a clip or
    // selection gesture.
    sendMouse(viewport(), QEvent::MouseButtonPress, QPoint(500, 25), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(view()->dragState(), ProTimelineView::RulerZoom);
    sendMouse(viewport(), QEvent::MouseMove, QPoint(to, 25), Qt::NoButton, Qt::LeftButton);
    if (scale < 0) {
        QCOMPARE(view()->horizontalScale(), view()->minimumScale());
        QCOMPARE(view()->zoom(), 0);
    } else {
        QVERIFY2(qAbs(view()->horizontalScale() - scale) < 1e-9,
                 qPrintable(QString::number(view()->horizontalScale())));
        // The play cursor keeps its place on screen.
        QVERIFY(qAbs(scenePoint(1000, 0).x() - 300) <= 1);
    }
    // Zooming from the ruler never scrolls vertically.
    QCOMPARE(view()->verticalScrollBar()->value(), vbar);
    sendMouse(viewport(), QEvent::MouseButtonRelease, QPoint(to, 25), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
    // A ruler zoom drag leaves the play cursor where it was.
    QCOMPARE(scene()->cursorX(), 1000.0);
}

void tst_ProTimelineView::rulerClickMovesTheCursor()
{
    setScale(1.0);
    scene()->setCursorX(1000);
    view()->horizontalScrollBar()->setValue(700);
    sendMouse(viewport(), QEvent::MouseButtonPress, QPoint(600, 25), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseButtonRelease, QPoint(600, 25), Qt::LeftButton,
              Qt::NoButton);
    // A press and release on the ruler with no move keeps the scale and puts the cursor at the
    // clicked time: viewport 600 plus scroll 700 is frame 1300 at scale 1.
    QCOMPARE(view()->horizontalScale(), 1.0);
    QCOMPARE(scene()->cursorX(), 1300.0);
}

void tst_ProTimelineView::libraryDragScrollsOnlyOnceWellInside_data()
{
    // How far past the viewport's right edge the pointer sits, and the step expected once
    // scrolling is armed.
    QTest::addColumn<int>("beyond");
    QTest::addColumn<int>("step");

    // Right at the edge the step is 12; far past it the step is capped at 50, as in
    // autoScrollStepsAreLimited.
    QTest::newRow("near the edge") << 0 << 12;
    QTest::newRow("far past the edge, limited") << 400 << 50;
}

void tst_ProTimelineView::libraryDragScrollsOnlyOnceWellInside()
{
    QFETCH(int, beyond);
    QFETCH(int, step);
    setScale(1.0);
    const std::unique_ptr<QMimeData> mime = payloadMime(QStringLiteral("one"));
    const QTimer *timer = view()->autoScrollTimer();
    const int right = viewport()->width() - 1;
    const QPoint edge(right - 1 + beyond, 150);
    // Entering from the library starts a LibraryItemDrop drag but no scrolling.
    QDragEnterEvent enter(edge, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(view()->dragState(), ProTimelineView::LibraryItemDrop);
    QVERIFY(!timer->isActive());
    // Still beside the edge where it came in: no scrolling yet.
    QDragMoveEvent atEdge(edge, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &atEdge);
    QVERIFY(!timer->isActive());
    // More than 25 pixels inside the area arms it.
    QDragMoveEvent inside(QPoint(right - 51, 150), Qt::CopyAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport(), &inside);
    QVERIFY(!timer->isActive());
    // Back at the edge after being well inside, scrolling now runs.
    QDragMoveEvent back(edge, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &back);
    verifyScrollsRightBy(step, edge);
    // Leaving the view stops the timer, ends the drag and hides the drop target.
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport(), &leave);
    QVERIFY(!timer->isActive());
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
    QVERIFY(!scene()->dropTarget()->isVisible());
}

void tst_ProTimelineView::fadeDragAtItsBoundDoesNotScroll_data()
{
    // Clip length in frames, and whether dragging the fade towards the right edge should
    // auto-scroll.
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("scrolls");

    // A 100-frame clip lets the fade reach its full length before the edge, so the drag is stopped
    // at its bound and no scrolling starts.
    QTest::newRow("stopped at its bound") << 100.0 << false;
    QTest::newRow("inside its bounds") << 3000.0 << true;
}

void tst_ProTimelineView::fadeDragAtItsBoundDoesNotScroll()
{
    QFETCH(double, length);
    QFETCH(bool, scrolls);
    setScale(1.0);
    const QString a = addClip(m_video, 100, length);
    // 3 pixels down from the clip's top and 4 in from its left edge, where a press grabs the
    // fade-in handle.
    const QPoint handle = clipPoint(a, 0, 3) + QPoint(4, 0);
    sendMouse(viewport(), QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(view()->dragState(), ProTimelineView::ClipFadeIn);
    const QPoint edge(viewport()->width() - 3, handle.y());
    sendMouse(viewport(), QEvent::MouseMove, edge, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(view()->autoScrollTimer()->isActive(), scrolls);
    // Stopped at its bound, the fade-in covers the whole clip, 100 frames.
    if (!scrolls)
        QCOMPARE(ProTimelineFrames::timeToFrames(item(a)->leftTransition().duration), length);
    sendMouse(viewport(), QEvent::MouseButtonRelease, edge, Qt::LeftButton, Qt::NoButton);
    // Releasing always stops the auto-scroll timer.
    QVERIFY(!view()->autoScrollTimer()->isActive());
}

void tst_ProTimelineView::libraryDrop_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("accepted");

    // Only a single library entry of a defined type is accepted; two entries, an undefined type,
    // file URLs and plain text are all refused.
    QTest::newRow("one colour") << QStringLiteral("one") << true;
    QTest::newRow("two items") << QStringLiteral("two") << false;
    QTest::newRow("undefined type") << QStringLiteral("undefined") << false;
    QTest::newRow("file urls") << QStringLiteral("urls") << false;
    QTest::newRow("text") << QStringLiteral("text") << false;
}

void tst_ProTimelineView::libraryDrop()
{
    QFETCH(QString, payload);
    QFETCH(bool, accepted);
    setScale(1.0);
    addClip(m_video, 0, 100);
    const std::unique_ptr<QMimeData> mime = payloadMime(payload);
    QVERIFY(mime);
    const QStringList before = m_doc->clipsOfTrack(m_video);
    // Scene x 500, 20 pixels below the top of the existing clip, so the drop lands on the main
    // video row.
    const QPoint at = scenePoint(500, item(before.first())->scenePos().y() + 20);
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        // Only accepted drags get a move event here, which shows the drop target.
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QVERIFY(move.isAccepted());
        QVERIFY(scene()->dropTarget()->isVisible());
        // 100 pixels wide, its left edge 10 pixels left of the pointer.
        QCOMPARE(scene()->dropTarget()->width(), 100.0);
        QCOMPARE(scene()->dropTarget()->x(), 490.0);
    }
    // The drop is sent even when the enter was refused, to check the drop is refused as well.
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
    // New clips are what the track holds now less what it held before.
    QStringList added = m_doc->clipsOfTrack(m_video);
    for (const QString &uuid : before)
        added.removeAll(uuid);
    QCOMPARE(added.size(), accepted ? 1 : 0);
    QVERIFY(!scene()->dropTarget()->isVisible());
    if (accepted) {
        // The dropped clip starts at the drop target's left edge, frame 490, and lasts its 100
        // frames.
        QCOMPARE(m_doc->clip(added.first())->position(), frames(490));
        QCOMPARE(m_doc->clip(added.first())->duration(), frames(100));
    }
}

void tst_ProTimelineView::clipsDroppedOnTheGapMakeOneTrack_data()
{
    // How many of the three main-track clips are selected and dragged into the gap.
    QTest::addColumn<int>("clips");

    QTest::newRow("one clip") << 1;
    QTest::newRow("two clips") << 2;
    QTest::newRow("three clips") << 3;
}

void tst_ProTimelineView::clipsDroppedOnTheGapMakeOneTrack()
{
    QFETCH(int, clips);
    setScale(1.0);
    const QString above = m_doc->addTrack(Enums::VideoTrack);
    // The upper track gets a clip at 700, clear of the three clips at 100, 250 and 400.
    addClip(above, 700, 100);
    QStringList uuids;
    for (int i = 0; i < 3; ++i)
        uuids << addClip(m_video, 100 + 150 * i, 100);
    for (int i = 0; i < clips; ++i)
        item(uuids.at(i))->setSelected(true);
    const QStringList tracksBefore = m_doc->trackUuidsByIndex();
    const int steps = m_doc->undoStack()->count();
    ProTimelineTrackItem *upper = scene()->trackItem(above);
    ProTimelineTrackItem *home = scene()->trackItem(m_video);
    QVERIFY(upper && home && upper->y() < home->y());

    // Pulled into the gap between the two rows, where the placeholder of a new track shows.
    const QPoint from = clipPoint(uuids.first(), 0.5);
    // Halfway between the bottom of the upper row and the top of the main row, in scene
    // coordinates.
    const double gap = (upper->scenePos().y() + upper->height() + home->scenePos().y()) / 2;
    const QPoint to(from.x() + 20, scenePoint(0, gap).y());
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A first 10-pixel move along the row comes before the jump into the gap, so the drag has
    // started before the pointer leaves the row.
    sendMouse(viewport(), QEvent::MouseMove, from + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QVERIFY(scene()->placeholderTrack()->isVisible());
    sendMouse(viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    // One new track between the two rows, holding every dragged clip.
    const QStringList tracksAfter = m_doc->trackUuidsByIndex();
    QCOMPARE(tracksAfter.size(), tracksBefore.size() + 1);
    QString made;
    for (const QString &track : tracksAfter)
        if (!tracksBefore.contains(track))
            made = track;
    // The new track sits directly above the main track and directly below the upper one, higher
    // indexes being rows higher up.
    QCOMPARE(m_doc->trackIndex(made), m_doc->trackIndex(m_video) + 1);
    QCOMPARE(m_doc->trackIndex(above), m_doc->trackIndex(made) + 1);
    for (int i = 0; i < 3; ++i) {
        const bool moved = i < clips;
        QCOMPARE(m_doc->trackOfClip(uuids.at(i)), moved ? made : m_video);
        // Moved clips keep their offsets and go 20 frames on with the pointer; the others stay on
        // the main track where they were.
        QCOMPARE(docX(uuids.at(i)), 100.0 + 150 * i + (moved ? 20 : 0));
    }
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    // After the release and a fresh layout the placeholder is hidden and the moved clips sit in
    // the new track's row at full height.
    layout();
    QVERIFY(!scene()->placeholderTrack()->isVisible());
    for (int i = 0; i < clips; ++i) {
        QCOMPARE(item(uuids.at(i))->parentItem(), scene()->trackItem(made));
        QCOMPARE(item(uuids.at(i))->height(),
                 qreal(ProTimelineClipItem::defaultHeight(Enums::ColorClip)));
        QVERIFY(item(uuids.at(i))->isVisible());
    }
    if (clips == 2) {
        m_page->repaint();
        const QImage picture = m_page->grab().toImage();
        QVERIFY(!picture.isNull());
        // The file name carries the device pixel ratio, so runs at different ratios do not
        // overwrite each other.
        const QString path = QStringLiteral(VVE_SCREENSHOT_DIR "/protimeline_multidrop_%1x.png")
                                 .arg(qRound(m_page->devicePixelRatioF()));
        QVERIFY2(picture.save(path), qPrintable(path));
    }

    // One undo takes every clip back to its row; the track made for them stays, empty.
    m_doc->undoStack()->undo();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_doc->trackOfClip(uuids.at(i)), m_video);
        QCOMPARE(docX(uuids.at(i)), 100.0 + 150 * i);
    }
    QCOMPARE(m_doc->trackUuidsByIndex().size(), tracksBefore.size() + 1);
    QVERIFY(m_doc->clipsOfTrack(made).isEmpty());
}

void tst_ProTimelineView::trimDragsStopWhereTheMediaEnds_data()
{
    // Which edge is dragged, the trims set beforehand in frames, the pull in pixels, and the
    // item's x and width expected.
    QTest::addColumn<bool>("leftEdge");
    QTest::addColumn<double>("leftTrim");
    QTest::addColumn<double>("rightTrim");
    QTest::addColumn<int>("pull");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");

    // A video of 250 frames at x 200, its trims in frames, its edge pulled outwards by `pull`
    // pixels at 1 pixel per frame.
    QTest::newRow("right edge of the whole media") << false << 0.0 << 0.0 << 250 << 200.0 << 250.0;
    QTest::newRow("left edge of the whole media") << true << 0.0 << 0.0 << 90 << 200.0 << 250.0;
    QTest::newRow("right edge past its trim") << false << 0.0 << 40.0 << 100 << 200.0 << 250.0;
    // With 30 frames trimmed on the left, a 90-pixel pull stops after 30, at x 170, and gives back
    // the full 250 frames.
    QTest::newRow("left edge past its trim") << true << 30.0 << 0.0 << 90 << 170.0 << 250.0;
    // Pressed 2 pixels inside the edge, so the pointer's 12 pixels bring the edge to 190.
    QTest::newRow("left edge within its trim") << true << 30.0 << 20.0 << 12 << 190.0 << 210.0;
}

void tst_ProTimelineView::trimDragsStopWhereTheMediaEnds()
{
    QFETCH(bool, leftEdge);
    QFETCH(double, leftTrim);
    QFETCH(double, rightTrim);
    QFETCH(int, pull);
    QFETCH(double, x);
    QFETCH(double, width);
    setScale(1.0);
    const QString a =
        m_doc->addClip(Enums::VideoClip, m_video, QStringLiteral("{video}"), frames(200), Time());
    m_doc->setClipProperty(a, ClipProperties::LeftTrimSize, QVariant::fromValue(frames(leftTrim)));
    m_doc->setClipProperty(a, ClipProperties::RightTrimSize,
                           QVariant::fromValue(frames(rightTrim)));
    layout();
    QCOMPARE(item(a)->width(), 250 - leftTrim - rightTrim);
    const QPoint from =
        leftEdge ? clipPoint(a, 0.0) + QPoint(2, 0) : clipPoint(a, 1.0) - QPoint(2, 0);
    const QPoint outwards(leftEdge ? -pull : pull, 0);
    sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(view()->dragState(),
             leftEdge ? ProTimelineView::ClipTrimLeft : ProTimelineView::ClipTrimRight);
    // The pull is made in two moves, half and then all of it.
    sendMouse(viewport(), QEvent::MouseMove, from + outwards / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseMove, from + outwards, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(item(a)->x(), x);
    QCOMPARE(item(a)->width(), width);
    sendMouse(viewport(), QEvent::MouseButtonRelease, from + outwards, Qt::LeftButton,
              Qt::NoButton);

    // The media cut away is what lies beyond the edges, never less than none.
    const QSharedPointer<DocClip> clip = m_doc->clip(a);
    // The left trim shrinks by however far the edge moved left of 200: for the within-trim row 30
    // − (200 − 190) = 20, and the right trim is 250 − 20 − 210 = 20.
    const double left = leftTrim - (200 - x);
    QCOMPARE(clip->position(), frames(x));
    QCOMPARE(clip->duration(), frames(width));
    QCOMPARE(clip->leftTrim(), frames(left));
    QCOMPARE(clip->rightTrim(), frames(250 - left - width));
    QCOMPARE(item(a)->leftTrim(), left);
    QCOMPARE(item(a)->rightTrim(), 250 - left - width);
}

void tst_ProTimelineView::arrowKeysNudgeTheSelection_data()
{
    // Arrow key, whether Control is held, the x expected while the key is down, and how many
    // auto-repeat presses follow the first.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<double>("x");

    QTest::addColumn<int>("repeats");

    // A plain arrow nudges by 1 frame, Control+arrow by 10.
    QTest::newRow("left") << int(Qt::Key_Left) << false << 199.0 << 0;
    QTest::newRow("right") << int(Qt::Key_Right) << false << 201.0 << 0;
    QTest::newRow("ctrl+left") << int(Qt::Key_Left) << true << 190.0 << 0;
    QTest::newRow("ctrl+right") << int(Qt::Key_Right) << true << 210.0 << 0;
    // One press plus three repeats nudges 4 frames, to 204.
    QTest::newRow("right held") << int(Qt::Key_Right) << false << 204.0 << 3;
}

void tst_ProTimelineView::arrowKeysNudgeTheSelection()
{
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(double, x);
    QFETCH(int, repeats);
    setScale(1.0);
    const QString a = addClip(m_video, 200, 100);
    item(a)->setSelected(true);
    // The cursor is put at 30 to show that nudging never moves it or starts a scrub.
    scene()->setCursorX(30);
    const int steps = m_doc->undoStack()->count();
    QSignalSpy begins(m_page.get(), &AbstractTimelineWidget::beginScrubbing);
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    sendKey(view(), QEvent::KeyPress, key, modifiers);
    for (int i = 0; i < repeats; ++i)
        sendKey(view(), QEvent::KeyPress, key, modifiers, true);
    // The selection moves while the key is down; the cursor and the scrubbing stay.
    QCOMPARE(item(a)->x(), x);
    QCOMPARE(scene()->cursorX(), 30.0);
    QCOMPARE(begins.count(), 0);
    // While the key is down, only the scene item moves; the document still holds 200.
    QCOMPARE(docX(a), 200.0);
    // Letting go writes the shown place: one undo step however long the key was held.
    sendKey(view(), QEvent::KeyRelease, key, modifiers);
    QCOMPARE(docX(a), x);
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    m_doc->undoStack()->undo();
    QCOMPARE(docX(a), 200.0);
    // QTRY, since the item follows the document's undo later, through the event loop.
    QTRY_COMPARE(item(a)->x(), 200.0);
}

void tst_ProTimelineView::nudgeKeptWhenFocusGoes()
{
    setScale(1.0);
    const QString a = addClip(m_video, 200, 100);
    item(a)->setSelected(true);
    sendKey(view(), QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The window loses the keyboard before the key is let go.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view(), &out);
    QCOMPARE(docX(a), 201.0);
    QCOMPARE(item(a)->x(), 201.0);
}

void tst_ProTimelineView::homeAndEndMoveTheCursor()
{
    setScale(1.0);
    scene()->setCursorX(300);
    sendKey(view(), QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // End puts the cursor at the scene's width rounded to a whole frame, and scrolls it into view.
    QCOMPARE(scene()->cursorX(), std::floor(scene()->sceneRect().width() + 0.5));
    QVERIFY(view()->horizontalScrollBar()->value() > 0);
    sendKey(view(), QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    // Home goes back to frame 0 and scrolls to the start.
    QCOMPARE(scene()->cursorX(), 0.0);
    QCOMPARE(view()->horizontalScrollBar()->value(), 0);
}

void tst_ProTimelineView::middleDragPansAlongTime()
{
    setScale(1.0);
    view()->horizontalScrollBar()->setValue(500);
    const int vbar = view()->verticalScrollBar()->value();
    // A middle-button press starts a ViewPan drag anywhere in the rows.
    sendMouse(viewport(), QEvent::MouseButtonPress, QPoint(400, 150), Qt::MiddleButton,
              Qt::MiddleButton);
    QCOMPARE(view()->dragState(), ProTimelineView::ViewPan);
    // Moving 100 pixels left scrolls 100 further right, from 500 to 600; the 50-pixel vertical
    // move is ignored.
    sendMouse(viewport(), QEvent::MouseMove, QPoint(300, 200), Qt::NoButton, Qt::MiddleButton);
    QCOMPARE(view()->horizontalScrollBar()->value(), 600);
    QCOMPARE(view()->verticalScrollBar()->value(), vbar);
    sendMouse(viewport(), QEvent::MouseButtonRelease, QPoint(300, 200), Qt::MiddleButton,
              Qt::NoButton);
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
}

void tst_ProTimelineView::doubleClickAsksForTheClipsPage()
{
    setScale(1.0);
    const QString a = addClip(m_video, 200, 100);
    QSignalSpy requests(m_page.get(), &AbstractTimelineWidget::showPropertyPageRequest);
    // A double click on empty rows asks for nothing.
    sendMouse(viewport(), QEvent::MouseButtonDblClick, scenePoint(600, 150), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(requests.count(), 0);
    sendMouse(viewport(), QEvent::MouseButtonDblClick, clipPoint(a, 0.5), Qt::LeftButton,
              Qt::LeftButton);
    // A double click on a clip asks once, with the clip's uuid and the general properties page.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).toString(), a);
    QCOMPARE(requests.first().at(1).value<UiEnums::Page>(), UiEnums::Page::Prop_General);
}

void tst_ProTimelineView::rightPressSelects_data()
{
    // Where the right button is pressed, and how many items are selected afterwards.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("selectedAfter");

    // A and B are selected before the press; C is not.
    QTest::newRow("on a selected clip keeps the selection") << QStringLiteral("A") << 2;
    QTest::newRow("on another clip selects it alone") << QStringLiteral("C") << 1;
    // Scene x 700 on the clips' row lies past all three clips.
    QTest::newRow("on empty rows clears it") << QStringLiteral("empty") << 0;
}

void tst_ProTimelineView::rightPressSelects()
{
    QFETCH(QString, where);
    QFETCH(int, selectedAfter);
    setScale(1.0);
    const QString a = addClip(m_video, 0, 100);
    const QString b = addClip(m_video, 200, 100);
    const QString c = addClip(m_video, 400, 100);
    item(a)->setSelected(true);
    item(b)->setSelected(true);
    QPoint at;
    if (where == QLatin1String("A"))
        at = clipPoint(a, 0.5);
    else if (where == QLatin1String("C"))
        at = clipPoint(c, 0.5);
    else
        at = scenePoint(700, item(a)->scenePos().y() + 10);
    sendMouse(viewport(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    sendMouse(viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    QCOMPARE(scene()->selectedItems().size(), selectedAfter);
    if (where == QLatin1String("C"))
        QVERIFY(item(c)->isSelected());
    // A right press and release never leave a drag running.
    QCOMPARE(view()->dragState(), ProTimelineView::NoDrag);
}

void tst_ProTimelineView::sceneReachesTheViewsWidthAndAutoScroll()
{
    setScale(1.0);
    // The scene lays its width out from the view's available width ...
    const double margin = 0.9 * view()->availableWidth() / view()->horizontalScale();
    QCOMPARE(scene()->sceneRect().width(), scene()->contentLength() + margin);
    // ... and a track header dragged towards the bottom scrolls the view down.
    for (int i = 0; i < 9; ++i)
        addClip(m_doc->addTrack(Enums::VideoTrack), 0, 50);
    ProTimelineTrackItem *bottom = scene()->trackItem(m_video);
    QVERIFY(bottom);
    QVERIFY(bottom->y() + 35 > viewport()->height());
    // Called on the scene directly, as a header drag would; moving 10 pixels below the row's top,
    // near the bottom of the view, starts scrolling down.
    scene()->onTrackDragStarted(m_video);
    scene()->onTrackDragMoved(qRound(bottom->y()) + 10);
    QCOMPARE(view()->autoScrollDirection(), int(ProTimelineView::ScrollDown));
    QVERIFY(view()->autoScrollTimer()->isActive());
    // Stopped by hand, since the test ends the drag without any release.
    view()->stopAutoScroll();
}

// ---- The page ------------------------------------------------------------------------------

void tst_ProTimelineView::zoomButtonsStepTheSlider()
{
    VorSlider *slider = m_page->zoomSlider();
    // Setting the slider sets the view's zoom at once.
    slider->setValue(40);
    QCOMPARE(view()->zoom(), 40);
    auto *in = m_page->findChild<VorButton *>(QStringLiteral("ZoomInButton"));
    auto *out = m_page->findChild<VorButton *>(QStringLiteral("ZoomOutButton"));
    QVERIFY(in && out);
    QCOMPARE(in->text(), QStringLiteral("Zoom in"));
    QCOMPARE(out->text(), QStringLiteral("Zoom out"));
    // Each button click moves the slider one step; QTRY, since the step may arrive through the
    // event loop.
    QTest::mouseClick(in, Qt::LeftButton, Qt::NoModifier, in->rect().center());
    QTRY_COMPARE(slider->value(), 41);
    QCOMPARE(view()->zoom(), 41);
    // Two clicks out from 41 come to 39.
    QTest::mouseClick(out, Qt::LeftButton, Qt::NoModifier, out->rect().center());
    QTest::mouseClick(out, Qt::LeftButton, Qt::NoModifier, out->rect().center());
    QTRY_COMPARE(slider->value(), 39);
    QCOMPARE(view()->zoom(), 39);
}

void tst_ProTimelineView::zoomToFitScrollsToTheStart()
{
    // A 20000-frame clip, so zoom 80 together with the 5000-pixel scroll leaves the view far from
    // the start.
    addClip(m_video, 0, 20000);
    m_page->zoomSlider()->setValue(80);
    view()->horizontalScrollBar()->setValue(5000);
    QVERIFY(view()->horizontalScrollBar()->value() > 0);
    auto *fit = m_page->findChild<VorButton *>(QStringLiteral("ZoomToFitButton"));
    QVERIFY(fit);
    QCOMPARE(fit->text(), QStringLiteral("Zoom to fit"));
    QTest::mouseClick(fit, Qt::LeftButton, Qt::NoModifier, fit->rect().center());
    // Zoom to fit sets the slider to fitZoom() and scrolls back to the start.
    QTRY_COMPARE(m_page->zoomSlider()->value(), view()->fitZoom());
    QCOMPARE(view()->horizontalScrollBar()->value(), 0);
    // At the fit zoom the content fills the available width, within one zoom step.
    const double filled = scene()->contentLength() * view()->horizontalScale();
    QVERIFY2(qAbs(filled / view()->availableWidth() - 1.0) < 0.05,
             qPrintable(QString::number(filled)));
}

void tst_ProTimelineView::headerColumnScrollsWithTheView()
{
    // Nine more tracks make the rows taller than the view, so both columns need to scroll
    // vertically.
    for (int i = 0; i < 9; ++i)
        addClip(m_doc->addTrack(Enums::VideoTrack), 0, 50);
    m_page->repaint();
    QScrollBar *viewBar = view()->verticalScrollBar();
    QScrollBar *headerBar = m_page->trackHeadersArea()->verticalScrollBar();
    QTRY_VERIFY(viewBar->maximum() > 60);
    QTRY_VERIFY(headerBar->maximum() > 60);
    // Each header stands level with its row, scrolled or not.
    ProTimelineTrackItem *row = scene()->trackItem(m_video);
    QVERIFY(row && row->header());
    // True when the main row's header and the row's top stand at the same y in page coordinates.
    const auto levelWithItsRow = [&] {
        const QPoint rowTop =
            viewport()->mapTo(m_page.get(), view()->mapFromScene(row->scenePos()));
        return row->header()->mapTo(m_page.get(), QPoint()).y() == rowTop.y();
    };
    QVERIFY(levelWithItsRow());
    // The two vertical scroll bars follow each other both ways, and share one maximum.
    viewBar->setValue(50);
    QCOMPARE(headerBar->value(), 50);
    QVERIFY(levelWithItsRow());
    headerBar->setValue(20);
    QCOMPARE(viewBar->value(), 20);
    QVERIFY(levelWithItsRow());
    QCOMPARE(headerBar->maximum(), viewBar->maximum());
}

void tst_ProTimelineView::placeOnTimelineTakesExactlyOneItem_data()
{
    // The payload handed to placeOnTimeline, and how many clips (and undo steps) it should add.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("added");

    QTest::newRow("one item") << QStringLiteral("one") << 1;
    QTest::newRow("two items") << QStringLiteral("two") << 0;
    QTest::newRow("file urls only") << QStringLiteral("urls") << 0;
    // A null string names no payload, so payloadMime returns null and the test passes a plain
    // QObject instead.
    QTest::newRow("no mime data") << QString() << 0;
}

void tst_ProTimelineView::placeOnTimelineTakesExactlyOneItem()
{
    QFETCH(QString, payload);
    QFETCH(int, added);
    // At 2 pixels per frame, and with the cursor at 300, where the placed item lands.
    setScale(2.0);
    scene()->setCursorX(300);
    const std::unique_ptr<QMimeData> mime = payloadMime(payload);
    QObject other;
    const int steps = m_doc->undoStack()->count();
    // Only a QMimeData holding exactly one library entry yields a clip; anything else, including a
    // plain QObject, adds nothing.
    m_page->placeOnTimeline(mime ? static_cast<QObject *>(mime.get()) : &other, 0);
    QStringList clips;
    // Clips are counted over every track, since the test does not know which track the placed clip
    // goes to.
    for (const QString &track : m_doc->trackUuidsByIndex())
        clips << m_doc->clipsOfTrack(track);
    QCOMPARE(clips.size(), added);
    QCOMPARE(m_doc->undoStack()->count(), steps + added);
    if (added) {
        // 100 pixels long at 2 pixels per frame, at the play cursor.
        QCOMPARE(m_doc->clip(clips.first())->position(), frames(300));
        QCOMPARE(m_doc->clip(clips.first())->duration(), frames(50));
    }
}

// Builds a small project with a video and an audio track, zoom 70, a selected clip and the cursor
// at 120, and saves the page as an image.
void tst_ProTimelineView::screenshots()
{
    const QString audio = m_doc->addTrack(Enums::AudioTrack);
    addClip(m_video, 0, 250);
    addClip(m_video, 300, 150);
    addClip(audio, 50, 400, Enums::AudioClip);
    m_page->zoomSlider()->setValue(70);
    QCOMPARE(view()->zoom(), 70);
    view()->horizontalScrollBar()->setValue(0);
    scene()->setCursorX(120);
    item(m_doc->clipsOfTrack(m_video).first())->setSelected(true);
    // Called directly so the page updates for the new selection before the repaint.
    scene()->onSelectionChanged();
    m_page->repaint();
    QCOMPARE(m_page->zoomSlider()->value(), 70);
    // The slider's handle slides to its place.
    VorSlider *slider = m_page->zoomSlider();
    // The handle is allowed 4 pixels of difference from where value 70 sits on the slider.
    QTRY_VERIFY(
        qAbs(slider->posHandle()->geometry().center().x() - slider->pointFromValue(70).x()) <= 4);
    const QImage picture = m_page->grab().toImage();
    QVERIFY(!picture.isNull());
    const QString path = QStringLiteral(VVE_SCREENSHOT_DIR "/protimeline_page_%1x.png")
                             .arg(qRound(m_page->devicePixelRatioF()));
    QVERIFY2(picture.save(path), qPrintable(path));
}

void tst_ProTimelineView::cursorFollowsThePlayer()
{
    // The storyboard of the main window refuses a multi-track project with a box.
    TopLevelDriver<VorMessageBox> answer([](VorMessageBox *box) { box->done(0); });
    // The main window's player takes the current project, the same one the page shows.
    MainWindow *window = MainWindowTest::createMainWindow();
    QVERIFY(window);
    Player *player = MainWindowTest::programUi()->player();
    QVERIFY(player);
    QTRY_COMPARE(player->document(), m_doc.data());
    addClip(m_video, 0, 1000);
    setScale(1.0);
    // At scale 1 the player's 12 seconds put the cursor at x 300.
    player->setCurrentTime(Time(12 * Time::TicksPerSecond));
    QTRY_COMPARE(player->currentTime(), Time(12 * Time::TicksPerSecond));
    QTRY_COMPARE(scene()->cursorX(), 300.0);
    QVERIFY(m_page->isEnabled());

    // Without a project the page is disabled, and the cursor keeps following the player.
    Application::instance()->setCurrentDocument(nullptr);
    QTRY_VERIFY(!m_page->isEnabled());
    // The cursor moved by hand is pulled back to the player's current time.
    scene()->setCursorX(40);
    QTRY_COMPARE(scene()->cursorX(), ProTimelineFrames::timeToFrames(player->currentTime()));
}

int main(int argc, char **argv)
{
    // Runs the test class under the test name, with the logging rule for player debug output
    // turned off.
    return ProgramTest::run<tst_ProTimelineView>(
        argc, argv,
        {QStringLiteral("tst_protimelineview"), QStringLiteral("ui.player.debug=false"), true});
}

#include "tst_protimelineview.moc"
