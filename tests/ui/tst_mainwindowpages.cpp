/*
 * Tests, through Qt Test, how the main window switches pages and drives its undo and redo
 * controls. Each test builds a fresh project and window with makeWindow. It then changes pages
 * with requestPage, changes the selection through the timeline widget, and makes edits through the
 * document's undo stack. It checks the stack widget, toolbar buttons, title bar, player and undo
 * history that result. init and cleanup run around every test and reset the stored geometry,
 * window, document and clip list, so no test inherits another's state. Data-driven tests pair a
 * _data function that lists rows with a body that fetches them.
 */
#include "../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "document/document.h"
#include "mainwindowtestsupport.h"
#include "messagecapture.h"
#include "ui/player/player.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/pagetoolbar.h"
#include "ui/widgets/popupoverlay.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorstackedwidget.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest>

using namespace MainWindowTest;
using Page = UiEnums::Page;

namespace {

// The widths a widget goes through while it is resized.
class WidthRecorder : public QObject
{
public:
    // Installs itself as an event filter on the watched widget, so every resize of that widget
    // passes through eventFilter for as long as this object lives.
    explicit WidthRecorder(QWidget *watched) { watched->installEventFilter(this); }
    // Widths in the order the resize events arrived; a hidden or collapsed widget can contribute
    // 0, which callers filter out.
    QList<int> widths;

protected:
    // Records only Resize events and returns false, so the widget still receives every event and
    // its behaviour is not changed by being watched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            widths << static_cast<QResizeEvent *>(event)->size().width();
        return false;
    }
};

// Turns a Page value into its enumerator name through Qt's meta-object, e.g. Page::Prop_Pip gives
// "Prop_Pip". It supplies data row names, the expected undo-handler warning and screenshot file
// names.
QString key(Page page)
{
    return QString::fromLatin1(QMetaEnum::fromType<Page>().valueToKey(int(page)));
}

} // namespace

// Qt Test runs each private slot as a test in declaration order and calls init before and cleanup
// after every one; a slot ending in _data supplies rows for the slot of the same name without the
// suffix.
class TstMainWindowPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void generalToggledOffOnlyPauses();
    void requestingTheCurrentPageOnlyPauses_data();
    void requestingTheCurrentPageOnlyPauses();
    void selectionWithoutThePageReturnsToTheLibrary();
    void splitFollowsClipAndPlayhead_data();
    void splitFollowsClipAndPlayhead();
    void splitSendsThePlayersTime();
    void splitIsOneUndoStep();
    void splitCutsAtThePlayersTime_data();
    void splitCutsAtThePlayersTime();
    void pageButtonsFollowTheAllowedPages_data();
    void pageButtonsFollowTheAllowedPages();
    void laterIdenticalSelectionChangesNothing();
    void trimHidesTheStack_data();
    void trimHidesTheStack();
    void projectListTakesTheWholeWidth_data();
    void projectListTakesTheWholeWidth();
    void leavingANarrowPageFreesTheWidth_data();
    void leavingANarrowPageFreesTheWidth();
    void pageRequestDuringAnimationWaitsItsTurn();
    void clearAllIsOneUndoStep();
    void titleBarFollowsThePage_data();
    void titleBarFollowsThePage();

    void noProjectDisablesUndoAndRedo();
    void pageDecidesUndoAndRedo_data();
    void pageDecidesUndoAndRedo();
    void fullscreenDisablesUndoAndRedo();
    void undoKey_data();
    void undoKey();
    void hoverMirrorsTheTooltip();
    void undoOnTheTrimPageReturnsToTheLibrary();
    void redoOfACreatedClipKeepsTheSelection();
    void undoAndRedoRestorePageAndSelection_data();
    void undoAndRedoRestorePageAndSelection();

    void screenshots();

private:
    // A shown project window with a video, a photo and a video whose file is missing on the
    // storyboard row, and an audio clip on its own track.
    void makeWindow(bool shown = true);
    // Selects storyboard clip index clip from m_clips, or clears the selection for a negative
    // index, and checks that the window reports the same clip name afterwards.
    void select(int clip);
    // value() yields null instead of asserting when fewer buttons were found; the undo button
    // comes first because toolbarButtons keeps layout order.
    VorButton *undoButton() const { return toolbarButtons().value(0); }
    VorButton *redoButton() const { return toolbarButtons().value(1); }
    // Undo and redo buttons in the toolbar's layout order.
    QList<VorButton *> toolbarButtons() const;
    // First QLabel under the timeline's toolbar, which the tests read as the hover hint label.
    QLabel *hintLabel() const;
    // Recursive findChild returns the first VorStackedWidget found, the side stack that holds the
    // library and the property pages.
    VorStackedWidget *stack() const { return m_window->findChild<VorStackedWidget *>(); }
    AbstractTimelineWidget *timeline() const
    {
        return m_window->findChild<AbstractTimelineWidget *>("TimelineWidget");
    }
    VorButton *button(const char *text) const
    {
        return buttonWithText(m_window, QString::fromLatin1(text));
    }

    // QPointer becomes null once the window is destroyed, which cleanup waits for after close.
    QPointer<MainWindow> m_window;
    // Guarded pointer, so delete in cleanup acts on null when no document was made (deleting null
    // does nothing).
    QPointer<Document> m_doc;
    // Uuids of the clips made by makeWindow: 0 video, 1 photo, 2 video with a missing file, 3
    // audio; tests address clips by these indexes, with -1 meaning no clip.
    QStringList m_clips;
};

void TstMainWindowPages::init()
{
    // Removing the saved geometry makes every window open at the default size, so width checks do
    // not depend on an earlier test's window.
    SettingsProvider::instance()->remove(QStringLiteral("MainWindow_Geometry"));
}

void TstMainWindowPages::cleanup()
{
    if (m_window) {
        // The retried check below requires the window to be destroyed as a result of closing, not
        // merely hidden, before the document goes away.
        m_window->close();
        QTRY_VERIFY(!m_window);
    }
    // The document is detached from the application before it is deleted, and the clip list is
    // emptied for the next test.
    Application::instance()->setCurrentDocument(nullptr);
    delete m_doc.data();
    m_clips.clear();
}

void TstMainWindowPages::makeWindow(bool shown)
{
    // A Simple project gets one library item flagged as missing; the other sources used below are
    // taken as already present in the project.
    m_doc = DocTest::newProject(nullptr, Enums::Simple);
    MediaLibraryItem missing = DocTest::item(Enums::VideoClip, QStringLiteral("{missing}"),
                                             DocTest::sec(10), QSize(640, 360));
    missing.isFileMissing = true;
    DocTest::addToLibrary(m_doc, {missing});
    const QString row = m_doc->mainVideoTrack(true);
    // The three storyboard clips are placed back to back, each 4 s long, starting at Time(): clip
    // 0 spans 0–4 s, clip 1 4–8 s and clip 2 8–12 s, since each new position is the previous
    // clip's end.
    Time pos;
    for (const auto &entry :
         QList<QPair<Enums::ClipType, QString>>{{Enums::VideoClip, "{video}"},
                                                {Enums::PhotoClip, "{photo}"},
                                                {Enums::VideoClip, "{missing}"}}) {
        const QString uuid = m_doc->addClip(entry.first, row, entry.second, pos, DocTest::sec(4));
        QVERIFY(!uuid.isEmpty());
        m_clips << uuid;
        pos = m_doc->clip(uuid)->end();
    }
    // The audio clip starts at Time() on the main audio track and lasts 6 s, overlapping the first
    // two storyboard clips.
    m_clips << m_doc->addClip(Enums::AudioClip, m_doc->mainAudioTrack(true),
                              QStringLiteral("{audio}"), Time(), DocTest::sec(6));
    QVERIFY(!m_clips.last().isEmpty());
    // The window may take up the document only after events are processed, so the comparison is
    // retried until it matches.
    m_window = createMainWindow();
    QVERIFY(m_window);
    QTRY_COMPARE(m_window->document(), m_doc.data());
    // A window that is not shown lets trimHidesTheStack check the path where the stack is hidden
    // without animation.
    if (shown)
        QVERIFY(showActive(m_window));
}

void TstMainWindowPages::select(int clip)
{
    // An empty uuid clears the selection; the compare that follows fails the calling test if the
    // window did not take up the change.
    timeline()->selectClip(clip < 0 ? QString() : m_clips.at(clip));
    QCOMPARE(m_window->selectedClipName(), clip < 0 ? QString() : m_clips.at(clip));
}

QList<VorButton *> TstMainWindowPages::toolbarButtons() const
{
    // Undo and Redo are the toolbar's buttons without text.
    QList<VorButton *> found;
    // Walking the layout rather than using findChild keeps the buttons in on-screen order; items
    // that hold no widget give null, which qobject_cast passes through and the check skips.
    QLayout *layout = timeline()->toolbar()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        auto *b = qobject_cast<VorButton *>(layout->itemAt(i)->widget());
        if (b && b->text().isEmpty())
            found << b;
    }
    return found;
}

QLabel *TstMainWindowPages::hintLabel() const
{
    return timeline()->toolbar()->findChild<QLabel *>();
}

void TstMainWindowPages::generalToggledOffOnlyPauses()
{
    makeWindow();
    // Requesting the page checks the General button; the test then unchecks it by hand while the
    // player runs.
    m_window->requestPage(Page::Prop_General);
    VorButton *general = button("General");
    QVERIFY(general->isChecked());
    Player *player = m_window->player();
    player->setState(Player::Playing);
    QSignalSpy pages(m_window.data(), &MainWindow::currentPageChanged);
    // Unchecking the current page's button must pause playback without leaving the page or
    // emitting currentPageChanged.
    general->setChecked(false);
    QTRY_COMPARE(player->state(), Player::Paused);
    QCOMPARE(m_window->currentPage(), Page::Prop_General);
    QCOMPARE(pages.count(), 0);
    QVERIFY(!general->isChecked());
    // The next page change checks the buttons again.
    m_window->requestPage(Page::Prop_Audio);
    m_window->requestPage(Page::Prop_General);
    QVERIFY(general->isChecked());
}

void TstMainWindowPages::requestingTheCurrentPageOnlyPauses_data()
{
    QTest::addColumn<Page>("page");
    QTest::newRow("library") << Page::MediaLibrary;
    QTest::newRow("general") << Page::Prop_General;
    QTest::newRow("trim") << Page::Prop_Trim;
}

void TstMainWindowPages::requestingTheCurrentPageOnlyPauses()
{
    QFETCH(Page, page);
    makeWindow();
    m_window->requestPage(page);
    QCOMPARE(m_window->currentPage(), page);
    // On the trim page the stack is hidden, so its visibility is recorded first and must be the
    // same after the repeated request, whichever way it was.
    const bool stackShown = stack()->isVisible();
    m_window->player()->setState(Player::Playing);
    QSignalSpy pages(m_window.data(), &MainWindow::currentPageChanged);
    // A request for the page already shown pauses the player and emits no page change.
    m_window->requestPage(page);
    QCOMPARE(m_window->player()->state(), Player::Paused);
    QCOMPARE(pages.count(), 0);
    QCOMPARE(stack()->isVisible(), stackShown);
}

void TstMainWindowPages::selectionWithoutThePageReturnsToTheLibrary()
{
    makeWindow();
    // Without a selection the storyboard offers no property page: every one is lacking.
    select(-1);
    QVERIFY(!timeline()->allowedPages().testFlag(Page::Prop_Audio));
    // Even though Audio is not allowed, the request still puts the clip properties page on the
    // stack.
    m_window->requestPage(Page::Prop_Audio);
    QCOMPARE(stack()->currentWidget()->objectName(), QStringLiteral("ClipPropertiesPage"));
    QSignalSpy pages(m_window.data(), &MainWindow::currentPageChanged);
    // Selecting the video makes one page change back to the library, because the current Audio
    // page is not among the pages the new selection allows.
    select(0);
    QCOMPARE(m_window->currentPage(), Page::MediaLibrary);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(stack()->currentWidget()->objectName(), QStringLiteral("MediaLibrary"));
    // On a page that is not a property page the selection leaves the page alone.
    m_window->requestPage(Page::AddColor);
    select(1);
    QCOMPARE(m_window->currentPage(), Page::AddColor);
    // The page stays, yet the player still follows the new selection.
    QCOMPARE(m_window->player()->selectedDocClip(), DocClipPtr(m_doc->clip(m_clips.at(1))));
}

void TstMainWindowPages::splitFollowsClipAndPlayhead_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<Page>("page");
    // Rows give the selected clip index, the page to show, the playhead offset, and whether Split
    // should be visible and enabled.
    QTest::addColumn<qint64>("fromStart"); // ticks from the visible start; negative: from the end
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    // Ticks in one frame as the rows use it. Split is enabled only more than one frame from either
    // visible edge: with a visible start S, S + 333333 leaves it disabled and S + 333334 enables
    // it; the same holds for negative offsets from the visible end.
    const qint64 frame = 333333;
    QTest::newRow("photo") << 1 << Page::MediaLibrary << 2 * frame << false << false;
    QTest::newRow("missing file") << 2 << Page::MediaLibrary << 2 * frame << false << false;
    // Past the end of the film: the storyboard's selection follows the playhead only onto a clip.
    QTest::newRow("no clip") << -1 << Page::MediaLibrary << 3600 * Time::TicksPerSecond << false
                             << false;
    QTest::newRow("other page") << 0 << Page::AddColor << 2 * frame << false << false;
    QTest::newRow("at the start") << 0 << Page::MediaLibrary << qint64(0) << true << false;
    QTest::newRow("one frame in") << 0 << Page::MediaLibrary << frame << true << false;
    QTest::newRow("past one frame") << 0 << Page::MediaLibrary << frame + 1 << true << true;
    QTest::newRow("one frame before the end") << 0 << Page::MediaLibrary << -frame << true << false;
    QTest::newRow("more than a frame before the end")
        << 0 << Page::MediaLibrary << -frame - 1 << true << true;
    QTest::newRow("audio inside") << 3 << Page::MediaLibrary << 3 * frame << true << true;
}

void TstMainWindowPages::splitFollowsClipAndPlayhead()
{
    QFETCH(int, clip);
    QFETCH(Page, page);
    QFETCH(qint64, fromStart);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    makeWindow();
    select(clip);
    m_window->requestPage(page);
    const DocClipPtr selected = clip < 0 ? DocClipPtr() : m_doc->clip(m_clips.at(clip));
    // Offsets count from the clip's visible start, or, when negative, from its visible end; with
    // no selected clip the offset is used as it stands.
    const Time t = !selected        ? Time(fromStart)
                   : fromStart >= 0 ? selected->visibleStart() + Time(fromStart)
                                    : selected->visibleEnd() + Time(fromStart);
    // Emitting the player's signal hands the window a playhead position without moving the player
    // itself.
    emit m_window->player()->sliderPosChanged(t);
    VorButton *split = button("Split");
    QCOMPARE(!split->isHidden(), visible);
    // The delimiter is looked up by its object name as spelled in the window and must show and
    // hide together with the Split button.
    QCOMPARE(!m_window->findChild<QWidget *>("TimelineToolarSplitDelimiter")->isHidden(), visible);
    QCOMPARE(split->isEnabled(), enabled);
}

void TstMainWindowPages::splitSendsThePlayersTime()
{
    makeWindow();
    select(0);
    // At the start the player stands at Time(), the first frame of clip 0.
    QCOMPARE(m_window->player()->currentTime(), Time());
    const int steps = m_doc->undoStack()->count();
    MessageCapture capture;
    // Emitting clicked runs the button's handlers directly, without a mouse press.
    emit button("Split")->clicked();
    // The player stands at the clip's first frame: the storyboard was asked to cut there.
    QVERIFY2(capture.warnings.join('\n').contains("Trying to split at clip edge"),
             qPrintable(capture.warnings.join('\n')));
    // A cut at the clip's edge is refused: besides the warning, no undo step is added.
    QCOMPARE(m_doc->undoStack()->count(), steps);

    // Without a selection nothing is asked.
    select(-1);
    // A fresh capture, so warnings from the first click do not count.
    MessageCapture none;
    emit button("Split")->clicked();
    QVERIFY(none.warnings.isEmpty());
}

void TstMainWindowPages::splitIsOneUndoStep()
{
    makeWindow();
    const QString row = m_doc->mainVideoTrack();
    const int clips = m_doc->clipsOfTrack(row).size();
    const int steps = m_doc->undoStack()->count();
    const qint64 duration = m_doc->clip(m_clips.at(0))->duration().ticks();
    // Setting the SplitHelper property to 1.5 s cuts clip 0 there, leaving one more clip on the
    // row and one more undo step.
    timeline()->changeClipProperty(m_clips.at(0), QStringLiteral("SplitHelper"),
                                   QVariant::fromValue(DocTest::sec(1.5)));
    QCOMPARE(m_doc->clipsOfTrack(row).size(), clips + 1);
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Split clip"));
    // The undo button's tooltip is "Undo: " followed by the stack's undo text.
    QCOMPARE(undoButton()->toolTip(), QStringLiteral("Undo: Split clip"));
    m_doc->undoStack()->undo();
    QCOMPARE(m_doc->clipsOfTrack(row).size(), clips);
    // Undo must also give the first clip back its full length, not only remove the piece that was
    // cut off.
    QCOMPARE(m_doc->clip(m_clips.at(0))->duration().ticks(), duration);
}

void TstMainWindowPages::splitCutsAtThePlayersTime_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<double>("seconds");
    // Clip 0 spans 0–4 s and the audio clip 0–6 s, so both times lie strictly inside the selected
    // clip.
    QTest::newRow("video") << 0 << 1.5;
    QTest::newRow("audio") << 3 << 2.0;
}

// The Split button cuts the selected clip where the player stands, as one undo step.
void TstMainWindowPages::splitCutsAtThePlayersTime()
{
    QFETCH(int, clip);
    QFETCH(double, seconds);
    makeWindow();
    select(clip);
    const QString uuid = m_clips.at(clip);
    const QString track = m_doc->trackOfClip(uuid);
    const int clips = m_doc->clipsOfTrack(track).size();
    const int steps = m_doc->undoStack()->count();
    const Time at = DocTest::sec(seconds);
    // The player's time may settle only after events are processed, and the Split button's enabled
    // state follows it, hence the retried checks.
    m_window->player()->setCurrentTime(at);
    QTRY_COMPARE(m_window->player()->currentTime(), at);
    VorButton *split = button("Split");
    QTRY_VERIFY(split->isEnabled());
    emit split->clicked();
    QTRY_COMPARE(m_doc->undoStack()->count(), steps + 1);
    QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Split clip"));
    QCOMPARE(m_doc->clipsOfTrack(track).size(), clips + 1);
    // The clip keeps its uuid and now ends at the cut; the rest becomes a new clip on the same
    // track.
    QCOMPARE(m_doc->clip(uuid)->end(), at);
    // The document must stay valid both after the split and after undoing it.
    QVERIFY(m_doc->checkIsValid());
    m_doc->undoStack()->undo();
    QCOMPARE(m_doc->clipsOfTrack(track).size(), clips);
    QVERIFY(m_doc->checkIsValid());
}

void TstMainWindowPages::pageButtonsFollowTheAllowedPages_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("video") << 0 << false;
    QTest::newRow("photo") << 1 << false;
    QTest::newRow("missing file") << 2 << false;
    QTest::newRow("audio") << 3 << false;
    // The storyboard announces the clip again when its pages change.
    QTest::newRow("video reversed") << 0 << true;
}

void TstMainWindowPages::pageButtonsFollowTheAllowedPages()
{
    QFETCH(int, clip);
    QFETCH(bool, reversed);
    makeWindow();
    // A clip with sound, so that reversing takes its Audio page away.
    if (clip == 0) {
        MediaLibraryItem sounding = DocTest::item(Enums::VideoClip, QStringLiteral("{sounding}"),
                                                  DocTest::sec(10), QSize(640, 360));
        sounding.properties.insert(QStringLiteral("HasAudioSubtrack"), true);
        DocTest::addToLibrary(m_doc, {sounding});
        const QString row = m_doc->mainVideoTrack();
        const QString last = m_doc->sortedClipsOfTrack(row).constLast();
        m_clips[0] = m_doc->addClip(Enums::VideoClip, row, QStringLiteral("{sounding}"),
                                    m_doc->clip(last)->end(), DocTest::sec(10));
        QVERIFY(!m_clips.at(0).isEmpty());
    }
    select(clip);
    if (reversed) {
        QVERIFY(timeline()->allowedPages().testFlag(Page::Prop_Audio));
        // Reversing goes through the undo stack, so the undo at the end can bring the Audio button
        // back.
        m_doc->setClipPropertyUndoable(m_clips.at(clip), QStringLiteral("Reverse"), true);
        QVERIFY(!timeline()->allowedPages().testFlag(Page::Prop_Audio));
    }
    const UiEnums::Pages mask = timeline()->allowedPages();
    const QList<QPair<const char *, Page>> buttons{
        {"General", Page::Prop_General}, {"Audio", Page::Prop_Audio},
        {"Trim", Page::Prop_Trim},       {"Crop", Page::Prop_Crop},
        {"Text", Page::Prop_Text},       {"Filters", Page::Prop_Filters}};
    for (const auto &entry : buttons) {
        VorButton *b = buttonWithText(timeline()->toolbar(), QString::fromLatin1(entry.first));
        QVERIFY2(b, entry.first);
        // Each page button must be hidden exactly when its page is missing from the allowed mask.
        QVERIFY2(b->isHidden() != mask.testFlag(entry.second), entry.first);
    }
    if (reversed) {
        m_doc->undoStack()->undo();
        QVERIFY(!buttonWithText(timeline()->toolbar(), QStringLiteral("Audio"))->isHidden());
    }
}

void TstMainWindowPages::laterIdenticalSelectionChangesNothing()
{
    makeWindow();
    // A report with no clip hides the page buttons; one put back by hand stays as it is when the
    // same report comes again.
    select(-1);
    VorButton *general = button("General");
    QVERIFY(general->isHidden());
    // Showing the button by hand reveals whether a repeated report for the same selection is
    // applied again; if it were, the button would be hidden anew.
    general->show();
    MessageCapture capture;
    emit timeline()->selectionChanged(DocClipPtr());
    QVERIFY(!general->isHidden());
    // Each real selection change logs an info message containing "Prev:", so counting them shows
    // how often the window handled a change.
    QVERIFY(capture.infos.filter("Prev:").isEmpty());
    // A real change updates them: a clip whose file is missing offers no page.
    select(2);
    QVERIFY(general->isHidden());
    QCOMPARE(capture.infos.filter("Prev:").size(), 1);
    // A clip that is not in the project leaves the selection.
    timeline()->selectClip(QStringLiteral("{not-in-the-project}"));
    QCOMPARE(m_window->selectedClipName(), m_clips.at(2));
    QCOMPARE(capture.infos.filter("Prev:").size(), 1);
}

void TstMainWindowPages::trimHidesTheStack_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Page>("from");
    QTest::newRow("visible window, animated") << true << Page::MediaLibrary;
    QTest::newRow("visible window, from a narrow page") << true << Page::Prop_Pip;
    QTest::newRow("hidden window, at once") << false << Page::MediaLibrary;
}

void TstMainWindowPages::trimHidesTheStack()
{
    QFETCH(bool, shown);
    QFETCH(Page, from);
    makeWindow(shown);
    m_window->requestPage(from);
    // Width before the switch; the recorder then collects every width the stack passes through.
    const int before = stack()->width();
    WidthRecorder widths(stack());
    m_window->requestPage(Page::Prop_Trim);
    QVERIFY(stack()->isHidden());
    QVERIFY(button("Trim")->isChecked());
    // Animated, the stack narrows step by step before it goes; without a window it just goes.
    int between = 0;
    // Counts only widths strictly between zero and the starting width. For example, with a start
    // of 400, recorded widths 300, 200 and 0 give between = 2.
    for (int w : qAsConst(widths.widths))
        between += w > 0 && w < before ? 1 : 0;
    if (shown) {
        QVERIFY2(between >= 2, qPrintable(QString::number(between)));
        // Once the stack is gone, the player takes the whole central width.
        QTRY_COMPARE(m_window->player()->width(), m_window->centralWidget()->width());
    } else {
        QCOMPARE(between, 0);
    }

    // Back to the library, the stack returns with the library on it and no fixed width.
    m_window->requestPage(Page::MediaLibrary);
    QVERIFY(!stack()->isHidden());
    QCOMPARE(stack()->currentWidget()->objectName(), QStringLiteral("MediaLibrary"));
    // Minimum 0 and maximum QWIDGETSIZE_MAX show that no fixed width from the narrowing is left
    // behind.
    QCOMPARE(stack()->minimumWidth(), 0);
    QCOMPARE(stack()->maximumWidth(), QWIDGETSIZE_MAX);
    if (shown)
        QCOMPARE(m_window->player()->minimumHeight(), 0);
}

void TstMainWindowPages::projectListTakesTheWholeWidth_data()
{
    QTest::addColumn<Page>("from");
    QTest::newRow("library") << Page::MediaLibrary;
    QTest::newRow("trim") << Page::Prop_Trim; // the stack comes back from nothing
}

void TstMainWindowPages::projectListTakesTheWholeWidth()
{
    QFETCH(Page, from);
    makeWindow();
    m_window->requestPage(Page::MediaLibrary);
    // Waiting until the player has a width makes libraryWidth the settled width the library shares
    // with the player.
    QTRY_VERIFY(m_window->player()->width() > 0);
    const int libraryWidth = stack()->width();
    // The trim row hides the stack first, so the project list must grow from nothing.
    m_window->requestPage(from);
    m_window->requestPage(Page::MyVideos);
    // The projects page hides the player.
    QVERIFY(m_window->player()->isHidden());
    // With the player gone, its half of the width goes to the project list.
    QTRY_COMPARE(stack()->width(), m_window->centralWidget()->width());

    m_window->requestPage(Page::MediaLibrary);
    QVERIFY(!m_window->player()->isHidden());
    // Back from the trim page the stack grows in steps and may end a pixel or two off.
    QTRY_VERIFY2(
        qAbs(stack()->width() - libraryWidth) <= 2,
        qPrintable(QStringLiteral("%1 against %2").arg(stack()->width()).arg(libraryWidth)));
}

void TstMainWindowPages::leavingANarrowPageFreesTheWidth_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("fromTrim"); // the stack grows out of nothing
    QTest::newRow("pip") << Page::Prop_Pip << false;
    QTest::newRow("stickers") << Page::Prop_Stickers << false;
    QTest::newRow("pip after trim") << Page::Prop_Pip << true;
}

void TstMainWindowPages::leavingANarrowPageFreesTheWidth()
{
    QFETCH(Page, page);
    QFETCH(bool, fromTrim);
    makeWindow();
    // The style metric gives the width the narrow pages pin the stack to, as both its minimum and
    // maximum.
    const int narrow = VorStyle::instance()->metric(1039);
    // Minimum size hint before any narrow page, to check later that none of it remains.
    const int minimumBefore = m_window->centralWidget()->minimumSizeHint().width();
    if (fromTrim)
        m_window->requestPage(Page::Prop_Trim);
    m_window->requestPage(page);
    QVERIFY(!stack()->isHidden());
    QCOMPARE(stack()->currentWidget()->objectName(), QStringLiteral("ClipPropertiesPage"));
    QCOMPARE(stack()->minimumWidth(), narrow);
    QCOMPARE(stack()->maximumWidth(), narrow);
    QTRY_COMPARE(stack()->width(), narrow);

    m_window->requestPage(Page::MediaLibrary);
    QCOMPARE(stack()->maximumWidth(), QWIDGETSIZE_MAX);
    QCOMPARE(stack()->minimumWidth(), 0);
    // The grid shares the width again (on a screen wide enough for the stack to be wider).
    if (m_window->centralWidget()->width() / 2 > narrow + 20)
        QTRY_VERIFY(stack()->width() > narrow);
    // The narrow page leaves no minimum behind.
    QVERIFY(m_window->centralWidget()->minimumSizeHint().width() <= minimumBefore);
}

void TstMainWindowPages::pageRequestDuringAnimationWaitsItsTurn()
{
    makeWindow();
    // A queued request arrives while the stack is going for the trim page.
    QTimer::singleShot(40, m_window.data(), [this] { m_window->requestPage(Page::Prop_Pip); });
    m_window->requestPage(Page::Prop_Trim);
    // The later request wins: the window ends on Pip with the stack back at the narrow width.
    QTRY_COMPARE(m_window->currentPage(), Page::Prop_Pip);
    QTRY_VERIFY(!stack()->isHidden());
    const int narrow = VorStyle::instance()->metric(1039);
    QTRY_COMPARE(stack()->width(), narrow);
    QCOMPARE(stack()->maximumWidth(), narrow);
    QCOMPARE(stack()->currentWidget()->objectName(), QStringLiteral("ClipPropertiesPage"));

    // And one arriving while the stack grows back.
    m_window->requestPage(Page::Prop_Trim);
    QTimer::singleShot(40, m_window.data(), [this] { m_window->requestPage(Page::MediaLibrary); });
    m_window->requestPage(Page::Prop_General);
    QTRY_COMPARE(m_window->currentPage(), Page::MediaLibrary);
    QTRY_COMPARE(stack()->maximumWidth(), QWIDGETSIZE_MAX);
    QCOMPARE(stack()->minimumWidth(), 0);
    QVERIFY(!stack()->isHidden());
    QCOMPARE(stack()->currentWidget()->objectName(), QStringLiteral("MediaLibrary"));
    if (m_window->centralWidget()->width() / 2 > narrow + 20)
        QTRY_VERIFY(stack()->width() > narrow);
}

void TstMainWindowPages::clearAllIsOneUndoStep()
{
    makeWindow();
    // The filters and caption pages may add their empty tracks above a selected clip.
    QCOMPARE(m_doc->clipsOfTrack(m_doc->mainVideoTrack()).size(), 3);
    QCOMPARE(m_doc->clipsOfTrack(m_doc->mainAudioTrack()).size(), 1);
    const int steps = m_doc->undoStack()->count();
    // Clear all is checked from a page other than the library first.
    m_window->requestPage(Page::AddColor);
    VorButton *clear = button("Clear all");
    QVERIFY(!clear->isEnabled()); // only on the library page
    m_window->requestPage(Page::MediaLibrary);
    QVERIFY(clear->isEnabled());
    emit clear->clicked();
    // Every track must end up empty, including any a page may have added.
    for (const QString &track : m_doc->trackUuidsByIndex())
        QVERIFY(m_doc->clipsOfTrack(track).isEmpty());
    // With nothing left to clear, the button turns itself off.
    QVERIFY(!clear->isEnabled());
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Clear all"));
    m_doc->undoStack()->undo();
    QCOMPARE(m_doc->clipsOfTrack(m_doc->mainVideoTrack()).size(), 3);
    QCOMPARE(m_doc->clipsOfTrack(m_doc->mainAudioTrack()).size(), 1);
    QVERIFY(clear->isEnabled());
}

void TstMainWindowPages::titleBarFollowsThePage_data()
{
    QTest::addColumn<Page>("page");
    QTest::newRow("library") << Page::MediaLibrary;
    QTest::newRow("colours") << Page::AddColor;
    QTest::newRow("general") << Page::Prop_General;
    QTest::newRow("projects") << Page::MyVideos;
}

void TstMainWindowPages::titleBarFollowsThePage()
{
    QFETCH(Page, page);
    makeWindow();
    // Starting from Audio makes every row, the library included, a real page change.
    m_window->requestPage(Page::Prop_Audio);
    m_window->requestPage(page);
    const bool library = page == Page::MediaLibrary;
    VorTitleBar *bar = m_window->titleBar();
    // The back button is hidden only on the library, where the title bar shows the application
    // icon instead.
    QCOMPARE(m_window->findChild<QWidget *>("BackButton")->isHidden(), library);
    const VorIcon icon = bar->appIconLabel()->icon();
    QCOMPARE(icon.isEmpty(), !library);
    if (library)
        QCOMPARE(icon.path(), QStringLiteral(":/appicon.png"));
    // The library and the other pages use different fixed left margins for the layout and the
    // title label.
    QCOMPARE(bar->mainLayout()->contentsMargins().left(), library ? 8 : 0);
    QCOMPARE(bar->titleLabel()->contentsMargins().left(), library ? 8 : 17);
    // The page buttons and the player's toolbar follow too.
    QCOMPARE(button("General")->isChecked(), page == Page::Prop_General);
    // Audio was the previous page, so its button must have been unchecked by the change.
    QCOMPARE(button("Audio")->isChecked(), false);
    QCOMPARE(button("Export video")->isHidden(), !library);
    QCOMPARE(m_window->player()->isHidden(), page == Page::MyVideos);
}

void TstMainWindowPages::noProjectDisablesUndoAndRedo()
{
    makeWindow();
    QVERIFY(undoButton()->isEnabled());
    QVERIFY(!undoButton()->toolTip().isEmpty());
    // Detaching the document must disable both buttons and clear their tooltips.
    Application::instance()->setCurrentDocument(nullptr);
    QTRY_VERIFY(!m_window->document());
    QVERIFY(!undoButton()->isEnabled());
    QVERIFY(!redoButton()->isEnabled());
    QCOMPARE(undoButton()->toolTip(), QString());
    QCOMPARE(redoButton()->toolTip(), QString());
    // The old project's stack no longer reaches the buttons.
    m_doc->undoStack()->undo();
    QVERIFY(!redoButton()->isEnabled());
    QCOMPARE(redoButton()->toolTip(), QString());
}

void TstMainWindowPages::pageDecidesUndoAndRedo_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("warned");
    // Pages that keep undo and redo enabled.
    for (Page p : {Page::MediaLibrary, Page::Prop_General, Page::Prop_Audio, Page::Prop_Crop,
                   Page::Prop_Text, Page::Prop_Filters, Page::Prop_Pip, Page::Prop_Stickers})
        QTest::newRow(qPrintable(key(p))) << p << true << false;
    // Pages that disable undo and redo without a warning.
    for (Page p : {Page::MyVideos, Page::AddColor, Page::Prop_Trim, Page::Prop_Duration})
        QTest::newRow(qPrintable(key(p))) << p << false << false;
    // Pages that disable undo and redo and also log that they are unregistered in the undo
    // handler.
    for (Page p : {Page::Prop_AudioSilence, Page::Prop_Motion})
        QTest::newRow(qPrintable(key(p))) << p << false << true;
}

void TstMainWindowPages::pageDecidesUndoAndRedo()
{
    QFETCH(Page, page);
    QFETCH(bool, enabled);
    QFETCH(bool, warned);
    makeWindow();
    // Something to undo and something to redo.
    m_doc->setClipPropertyUndoable(m_clips.at(0), QStringLiteral("Volume"), 0.5);
    m_doc->setClipPropertyUndoable(m_clips.at(0), QStringLiteral("Volume"), 0.25);
    m_doc->undoStack()->undo();
    QVERIFY(m_doc->undoStack()->canUndo() && m_doc->undoStack()->canRedo());
    MessageCapture capture;
    m_window->requestPage(page);
    QCOMPARE(m_window->currentPage(), page);
    // A page may itself edit on showing (the stickers page makes a sticker, which ends the
    // redo history): the buttons follow the page and what the history still holds.
    QCOMPARE(undoButton()->isEnabled(), enabled && m_doc->undoStack()->canUndo());
    QCOMPARE(redoButton()->isEnabled(), enabled && m_doc->undoStack()->canRedo());
    if (page != Page::Prop_Stickers)
        QVERIFY(m_doc->undoStack()->canRedo());
    // Only warnings naming an unregistered page are counted; for warned rows the first such
    // warning must name the requested page.
    const QStringList unregistered = capture.warnings.filter("is unregistered in undo handler");
    QCOMPARE(!unregistered.isEmpty(), warned);
    if (warned)
        QCOMPARE(unregistered.first(),
                 QStringLiteral("Page %1 is unregistered in undo handler").arg(key(page)));
}

void TstMainWindowPages::fullscreenDisablesUndoAndRedo()
{
    makeWindow();
    m_doc->setClipPropertyUndoable(m_clips.at(0), QStringLiteral("Volume"), 0.5);
    QVERIFY(undoButton()->isEnabled());
    // Fullscreen turns both buttons off while the stack still holds an edit.
    m_window->player()->toggleFullscreen();
    QVERIFY(m_window->player()->isFullscreen());
    QVERIFY(!undoButton()->isEnabled());
    QVERIFY(!redoButton()->isEnabled());
    // An edit meanwhile leaves them off.
    m_doc->undoStack()->undo();
    QVERIFY(!redoButton()->isEnabled());
    // Leaving fullscreen brings both buttons back, since undo and redo are both possible after the
    // undo made in fullscreen.
    m_window->player()->toggleFullscreen();
    QVERIFY(undoButton()->isEnabled());
    QVERIFY(redoButton()->isEnabled());
}

void TstMainWindowPages::undoKey_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<bool>("bubble");
    // Rows give the pointer's situation, whether Ctrl+Z undoes, and whether the overlay bubble
    // shows the undo tooltip; over the button the hint label already shows the text, so no bubble
    // appears.
    QTest::newRow("pointer away") << "away" << true << true;
    QTest::newRow("pointer over the button") << "over" << true << false;
    QTest::newRow("mouse button held") << "held" << false << false;
    QTest::newRow("undo disabled") << "disabled" << false << false;
}

void TstMainWindowPages::undoKey()
{
    QFETCH(QString, where);
    QFETCH(bool, undone);
    QFETCH(bool, bubble);
    makeWindow();
    m_doc->setClipPropertyUndoable(m_clips.at(0), QStringLiteral("Volume"), 0.5);
    QUndoStack *stack = m_doc->undoStack();
    const int index = stack->index();
    const QString tooltip = undoButton()->toolTip();
    QVERIFY(tooltip.startsWith(QStringLiteral("Undo: ")));
    auto *overlay = m_window->findChild<PopupOverlay *>(QStringLiteral("UndoPopupOverlay"));
    QVERIFY(overlay);
    // Emptying the overlay means any text found in it afterwards came from this key press.
    overlay->setText(QString());
    QWidget *central = m_window->centralWidget();
    if (where == "over") {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(undoButton(), &enter);
        QCOMPARE(hintLabel()->text(), tooltip);
    } else if (where == "held") {
        // Through the window system, as the application learns of held buttons.
        QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          central->mapTo(m_window, QPoint(5, 5)));
        QCOMPARE(QGuiApplication::mouseButtons(), Qt::LeftButton);
    } else if (where == "disabled") {
        m_window->requestPage(Page::Prop_Trim);
        QVERIFY(!undoButton()->isEnabled());
    }
    // A synthetic Ctrl+Z sent straight to the window; marking it unaccepted first lets the later
    // check tell whether the window consumed it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    press.setAccepted(false);
    QApplication::sendEvent(m_window, &press);
    // The button is released only after the key press, so the key arrives while it is held.
    if (where == "held")
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                            central->mapTo(m_window, QPoint(5, 5)));
    // Undone rows move the stack index back by one; the others leave it unchanged.
    QCOMPARE(stack->index(), undone ? index - 1 : index);
    QCOMPARE(press.isAccepted(), undone);
    QCOMPARE(overlay->text(), bubble ? tooltip : QString());
}

void TstMainWindowPages::hoverMirrorsTheTooltip()
{
    makeWindow();
    m_doc->setClipPropertyUndoable(m_clips.at(0), QStringLiteral("Volume"), 0.5);
    // Two edits, so that after one undo there is still an undo text to show.
    m_doc->setTrackPropertyUndoable(m_doc->mainVideoTrack(), QStringLiteral("Muted"), true);
    const QString last = undoButton()->toolTip();
    QVERIFY(last.startsWith(QStringLiteral("Undo: ")));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(undoButton(), &enter);
    QCOMPARE(hintLabel()->text(), last);
    const QPoint inside = undoButton()->rect().center();
    // The button handles the tooltip event, as sendEvent returning true shows, but no tooltip pops
    // up; the hint label shows the text instead.
    QHelpEvent tip(QEvent::ToolTip, inside, undoButton()->mapToGlobal(inside));
    QVERIFY(QApplication::sendEvent(undoButton(), &tip));
    QVERIFY(!QToolTip::isVisible());

    // Undone while the pointer stays there: the label follows.
    emit undoButton()->clicked();
    QVERIFY(undoButton()->toolTip() != last);
    QVERIFY(!undoButton()->toolTip().isEmpty());
    QCOMPARE(hintLabel()->text(), undoButton()->toolTip());
    // mid(6) drops the six-character "Undo: " prefix, so "Undo: X" becomes "Redo: X" once X has
    // been undone.
    QCOMPARE(redoButton()->toolTip(), QStringLiteral("Redo: ") + last.mid(6));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(undoButton(), &leave);
    QCOMPARE(hintLabel()->text(), QString());
    // Away from the buttons the label does not follow the texts.
    m_doc->undoStack()->redo();
    QCOMPARE(hintLabel()->text(), QString());
}

void TstMainWindowPages::undoOnTheTrimPageReturnsToTheLibrary()
{
    makeWindow();
    select(0);
    m_window->requestPage(Page::Prop_Trim);
    // The trim edit is made while the trim page is shown, before the test moves to the library and
    // another clip.
    m_doc->setClipPropertyUndoable(m_clips.at(0), QStringLiteral("LeftTrimSize"),
                                   QVariant::fromValue(DocTest::sec(1)));
    m_window->requestPage(Page::MediaLibrary);
    select(1);
    m_doc->undoStack()->undo();
    // Undoing a trim edit restores the clip selection but leaves the window on the library with
    // the stack shown, not on the trim page.
    QCOMPARE(m_window->currentPage(), Page::MediaLibrary);
    QCOMPARE(m_window->selectedClipName(), m_clips.at(0));
    QVERIFY(!stack()->isHidden());
}

void TstMainWindowPages::redoOfACreatedClipKeepsTheSelection()
{
    makeWindow();
    select(0);
    // As the storyboard does, the new clip is selected while its creation runs the first time.
    QString created;
    // Captures by reference are valid because the connection is dropped right after addClip,
    // before the locals go out of scope.
    QMetaObject::Connection selectNew =
        connect(m_doc.data(), &Document::clipAdded, this, [&](const QString &uuid) {
            created = uuid;
            timeline()->selectClip(uuid);
        });
    const QString uuid =
        m_doc->addClip(Enums::ColorClip, m_doc->mainVideoTrack(), QStringLiteral("{color}"),
                       DocTest::sec(12), DocTest::sec(2));
    // Disconnecting keeps the later redo from reselecting the new clip through this handler.
    disconnect(selectNew);
    QCOMPARE(created, uuid);
    QCOMPARE(m_window->selectedClipName(), uuid);
    m_doc->undoStack()->undo();
    // Undone, the selection from before the creation is back.
    QCOMPARE(m_window->selectedClipName(), m_clips.at(0));
    select(1);
    // Clip 1 is selected before the redo, so the check that follows shows the redo brought back
    // clip 0 and ignored both the current selection and the created clip.
    m_doc->undoStack()->redo();
    QVERIFY(m_doc->clip(uuid));
    // The selection from before the creation is restored, and the clip's own one not.
    QCOMPARE(m_window->selectedClipName(), m_clips.at(0));
}

void TstMainWindowPages::undoAndRedoRestorePageAndSelection_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<int>("clip");
    // The edit column picks a clip volume change, a mute of the main video track, or moving the
    // audio track to the video track's index.
    QTest::addColumn<QString>("edit");
    QTest::newRow("volume on general") << Page::Prop_General << 0 << "clip";
    QTest::newRow("volume on audio") << Page::Prop_Audio << 3 << "clip";
    QTest::newRow("clip on crop") << Page::Prop_Crop << 1 << "clip";
    QTest::newRow("clip on pip") << Page::Prop_Pip << 0 << "clip";
    QTest::newRow("track on library") << Page::MediaLibrary << 1 << "track";
    QTest::newRow("track with no clip") << Page::MediaLibrary << -1 << "track";
    QTest::newRow("track order on text") << Page::Prop_Text << 3 << "order";
    QTest::newRow("clip on filters") << Page::Prop_Filters << 2 << "clip";
}

void TstMainWindowPages::undoAndRedoRestorePageAndSelection()
{
    QFETCH(Page, page);
    QFETCH(int, clip);
    QFETCH(QString, edit);
    makeWindow();
    select(clip);
    m_window->requestPage(page);
    const QString selected = clip < 0 ? QString() : m_clips.at(clip);
    const int steps = m_doc->undoStack()->count();
    if (edit == "clip")
        m_doc->setClipPropertyUndoable(selected, QStringLiteral("Volume"), 0.5);
    else if (edit == "track")
        m_doc->setTrackPropertyUndoable(m_doc->mainVideoTrack(), QStringLiteral("Muted"), true);
    else
        m_doc->setTrackIndexUndoable(m_doc->mainAudioTrack(),
                                     m_doc->trackIndex(m_doc->mainVideoTrack()));
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    // Moves to the library and selects a different clip (1 when the edited clip is 0, otherwise
    // 0), so undo and redo have to restore page and selection themselves.
    const auto elsewhere = [this, clip] {
        m_window->requestPage(Page::MediaLibrary);
        select(clip == 0 ? 1 : 0);
    };
    elsewhere();
    // Both undo and redo must bring back the page and selection that were current when the edit
    // was made.
    m_doc->undoStack()->undo();
    QCOMPARE(m_window->currentPage(), page);
    QCOMPARE(m_window->selectedClipName(), selected);
    elsewhere();
    m_doc->undoStack()->redo();
    QCOMPARE(m_window->currentPage(), page);
    QCOMPARE(m_window->selectedClipName(), selected);
}

void TstMainWindowPages::screenshots()
{
    makeWindow();
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    // The pixel ratio is rounded for the file name, e.g. 1.5 gives 2, and Prop_Pip is saved as
    // mainwindow_prop_pip_2x.png.
    const int ratio = qRound(m_window->devicePixelRatioF());
    for (Page page : {Page::Prop_Pip, Page::Prop_Trim}) {
        select(0);
        m_window->requestPage(page);
        // A short wait lets the page settle; for trim the test also waits until the player fills
        // the central width, so the shot shows the final layout.
        QTest::qWait(100);
        if (page == Page::Prop_Trim)
            QTRY_COMPARE(m_window->player()->width(), m_window->centralWidget()->width());
        const QImage shot = m_window->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral("%1/mainwindow_%2_%3x.png")
                              .arg(folder, key(page).toLower())
                              .arg(ratio)));
    }
}

VVE_MAINWINDOW_TEST_MAIN(TstMainWindowPages)
#include "tst_mainwindowpages.moc"
