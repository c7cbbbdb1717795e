// The program as a user meets it: its own entry runs in this process under an X server of its
// own, and the journeys drive its windows by their names and texts, with a picture of the screen
// for every step.
#include "application.h"
#include "core/audio/volumemanager.h"
#include "core/time.h"
#include "document/document.h"
#include "document/types.h"
#include "fakespeakers.h"
#include "journeytest.h"
#include "monitorrecorder.h"
#include "platform/audio/fakebackend.h"
#include "programentry.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "shared/settingsprovider.h"
#include "testfixtures.h"
#include "tests/core/playback/compositiontestsupport.h"
#include "topleveldriver.h"
#include "ui/library/deletebuttonsmanager.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/library/previewanimationmanager.h"
#include "ui/mainwindow.h"
#include "ui/player/fullscreencontainer.h"
#include "ui/player/player.h"
#include "ui/player/rendercontainer.h"
#include "ui/player/volumebutton.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinecontentcontainer.h"
#include "ui/simpletimeline/simpletimelineposslider.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/simpletimeline/transitionpopup.h"
#include "ui/widgets/popupoverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/animators/voropacityeffectbase.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorslider.h"
#include "vordesktopapp/widgets/vorsplash.h"
#include "xtestinput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using namespace JourneyUi;

namespace {

// Control_L in the X server's default key map.
const uint8_t kControlKeycode = 37;

// The frame-numbered clip: 60 frames at 30 a second.
constexpr qint64 kFixtureFrame = 333333;
// Ticks are a tenth of a microsecond here: 30 frames a second at 333333 ticks a frame is
// 10,000,000 ticks a second. The 60 frames end at 60 × 333333 = 19,999,980 ticks, and the check at
// the end of journey 11 accepts frames 58 and 59 only.
constexpr int kFixtureFrames = 60;

// findChild searches every descendant of the player and gives the first TimeSlider with that
// object name, or null when there is none; the callers here use the result without testing it.
TimeSlider *positionSlider(Player *player)
{
    return player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
}

// Plays the fake speakers in real time while it lives, so that the player's clock runs.
class RealTimeSpeakers : public QObject
{
public:
    // The backend is held by shared pointer, so the speakers stay alive as long as this object's
    // timer can still advance them.
    explicit RealTimeSpeakers(std::shared_ptr<plat::audio::FakeBackend> speakers)
        : m_speakers(std::move(speakers))
    {
        // The clock starts with the object, so the first tick advances the speakers by the time
        // since construction.
        m_clock.start();
        // About every 10 ms the speakers are advanced; 10 ms is 10,000,000 ns, which the division
        // below turns into 100,000 ticks.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Nanoseconds divided by 100 give the same tick unit as kFixtureFrame, so the speakers
            // play exactly as much as the wall clock has run.
            const qint64 now = m_clock.nsecsElapsed() / 100;
            // The step is the difference from the last tick, not a fixed 100,000. A timer that
            // fires late, say at 13 ms, still advances 130,000 ticks, and the total never drifts
            // from real time.
            m_speakers->advance(now - m_played);
            m_played = now;
        });
        // The timer is a member, so it stops when the object is destroyed, for example when
        // m_speakers is reset.
        m_timer.start();
    }

private:
    // Shared with the harness, which gave it out.
    std::shared_ptr<plat::audio::FakeBackend> m_speakers;
    // Runs from construction and is never restarted.
    QElapsedTimer m_clock;
    QTimer m_timer;
    // The elapsed count, in ticks, that the speakers have already been advanced to.
    qint64 m_played = 0;
};

// The player's slider handle and its time label stand where the playhead is.
bool showsPlayhead(Player *player)
{
    // The player's position slider is expected to exist; the label is the only part that is tested
    // for null below.
    TimeSlider *slider = positionSlider(player);
    auto *label = player->findChild<VorLabel *>(QStringLiteral("CurrentTimeLabel"));
    // The time is read once, so the label check and the handle check compare against the same
    // instant.
    const Time now = player->currentTime();
    // The handle's centre in the slider's own coordinates, the same space pointFromValue answers
    // in.
    const int handleAt = slider->posHandle()->geometry().center().x();
    // The label must show the time counted from the slider's minimum, in its HTML form, and the
    // handle must sit within 2 pixels of where that time maps, which absorbs rounding from time to
    // pixel.
    return label && label->text() == (now - slider->timeMinimum()).toHtml() &&
           qAbs(handleAt - slider->pointFromValue(TimeSlider::valueFromTime(now)).x()) <= 2;
}

// The number of the frame-numbered clip's frame on the screen, at the picture's centre.
int shownFrame(RenderContainer *render)
{
    // grabWindow(0, …) grabs from the whole screen in global coordinates, so the picture's centre
    // is mapped from the render container to global first.
    const QPoint centre = render->mapToGlobal(render->stack()->geometry().center());
    // One pixel is enough: the frame-numbered clip carries its number in the colour at its centre.
    const QImage pixel =
        QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
    // A failed grab gives a null image and -1, which never equals a frame number, so a wait on it
    // keeps polling; otherwise the pixel's colour is handed to comptest::frameNumber.
    return pixel.isNull() ? -1 : comptest::frameNumber(pixel.pixel(0, 0));
}

// A click on the storyboard's tile; true once it is the selected one.
bool selectTile(const JourneyUi::Screen &s, const QString &clip)
{
    // No tile for that clip id means nothing to click, and the caller's QVERIFY fails at once.
    SimpleTimelineClipWidget *tile = s.storyboard->clipWidget(clip);
    if (!tile)
        return false;
    // A click on the tile itself, the way a user chooses it.
    JourneyUi::click(tile);
    // qWaitFor keeps processing events while it polls, so the storyboard can act on the click;
    // after kWaitMs it gives false.
    return QTest::qWaitFor(
        [&] {
            // The selected widget is tested for null before its id is read, since nothing may be
            // selected yet.
            return s.storyboard->selectedClipWidget() &&
                   s.storyboard->selectedClipWidget()->clipUuid() == clip;
        },
        JourneyUi::kWaitMs);
}

// Whether the window took the dragged files, and their drop.
struct Dropped
{
    // The window's handler accepted the drag-enter event.
    bool entered = false;
    // The window's handler accepted the drop event.
    bool dropped = false;
};

// Files dragged over the window and dropped as a file manager does; overWindow runs while they
// are over it.
Dropped dropFiles(QWidget *window, const QStringList &files,
                  const std::function<void()> &overWindow = {})
{
    // Each path becomes a file URL, the form a file manager puts into a drag.
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    // The mime data lives on the stack; every event below is sent synchronously and is done before
    // the function returns.
    QMimeData data;
    data.setUrls(urls);
    // Events are sent straight to the window, so the point is in the window's own coordinates.
    const QPoint centre = window->rect().center();
    // Only a copy action is offered, with the left button held and no modifiers.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared before sending, so isAccepted afterwards reports only what the window's handler
    // decided.
    enter.setAccepted(false);
    QApplication::sendEvent(window, &enter);
    // A move follows the enter, as a real drag does, before anything is dropped.
    QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    // The callback runs while the files hover, between the move and the drop, for instance to take
    // a picture of the drag feedback.
    if (overWindow)
        overWindow();
    // The drop goes to the same centre point with the same data.
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // Only the enter and drop answers are reported; the move's answer is not.
    return {enter.isAccepted(), drop.isAccepted()};
}

// A key as the keyboard gives it: to the widget with the focus, else to the window.
void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A key reaches the focus widget only when it belongs to the same top-level window; otherwise,
    // for instance when a popup elsewhere has the focus, the key goes to the window itself.
    // window->window() lets a child widget be passed as the window.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window->window() ? focus : window, key, modifiers);
}

} // namespace

// QtTest runs private slots in the order they are declared, so every journey here starts from the
// state the one before left: the media imported in journey 2 are browsed in 3, placed in 6 and 7,
// and so on.
class tst_Journeys : public JourneyTest
{
    Q_OBJECT

public:
    using JourneyTest::JourneyTest;

private:
    // The fake speakers played in real time, from the journey that plays on.
    std::unique_ptr<RealTimeSpeakers> m_speakers;

    // The step's picture once everything pending is painted, so that it shows what the
    // step's checks saw.
    void picture(const QString &name)
    {
        // The window system's own news first: a window uncovered asks to be painted again.
        QGuiApplication::sync();
        // Posted events such as layout requests and updates are delivered first, so the repaint
        // below works on final geometry.
        QCoreApplication::sendPostedEvents();
        // repaint paints at once rather than scheduling an update, so each visible top-level
        // window is current when the picture is taken.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                top->repaint();
        }
        // The picture is taken only after everything is painted, so it shows what the step's
        // checks saw.
        recorder().step(name);
    }

private slots:
    // Continues journey 01-startup, which the registration below begins before the program runs.
    void startUp();
    void import();
    void browseLibrary();
    void addColors();
    void removeMedia();
    void dragToStoryboard();
    void placeFromLibrary();
    void arrange();
    void transitions();
    void splitAndDuplicate();
    void playPauseScrub();
    void fullScreen();
    void volume();
    // Declared last although its journey is numbered 01: it closes the window, so nothing may
    // follow it in this run.
    void closeSavesAndReopens();
};

// No beginJourney here: the steps and checks belong to the journey the registration opened.
void tst_Journeys::startUp()
{
    // The harness took the splash's picture while the program started.
    recorder().check(QStringLiteral("the splash showed while the program started"),
                     harness()->splashCaptured());

    // The program's main window and document come from the harness once the program is up; a null
    // window ends this journey at once.
    MainWindow *window = mainWindow();
    QVERIFY(window);
    // Activated and waited for, so later key presses reach this window and not another one.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
    recorder().step(QStringLiteral("main-window"));
    // Only the start of the title is compared, so anything appended after it does not fail the
    // check.
    JOURNEY_CHECK(QStringLiteral("titled \"Vornaxa Video Editor 2.4.5\""),
                  window->windowTitle().startsWith(QStringLiteral("Vornaxa Video Editor 2.4.5")));
    // A new project means no media and an empty undo stack; a null document fails the check rather
    // than crashing, since it is tested first.
    Document *doc = currentDocument();
    JOURNEY_CHECK(QStringLiteral("a new empty project is current"),
                  doc && mediaCount(doc->mediaLibraryModel()) == 0 &&
                      doc->undoStack()->count() == 0);
    // buttonWithText may give null; each check asks for the button to exist and to be in the
    // expected state.
    VorButton *exportButton = buttonWithText(window, QStringLiteral("Export video"));
    JOURNEY_CHECK(QStringLiteral("Export video disabled"),
                  exportButton && !exportButton->isEnabled());
    VorButton *clearAll = buttonWithText(window, QStringLiteral("Clear all"));
    JOURNEY_CHECK(QStringLiteral("Clear all disabled"), clearAll && !clearAll->isEnabled());
    // Each of the six page buttons must exist and be hidden; a missing button fails its own check,
    // not the whole test.
    for (const char *page : {"General", "Audio", "Trim", "Crop", "Text", "Filters"}) {
        VorButton *button = buttonWithText(window, QString::fromLatin1(page));
        JOURNEY_CHECK(QStringLiteral("page button %1 hidden").arg(QString::fromLatin1(page)),
                      button && !button->isVisible());
    }
    // first is Undo, second is Redo, as the check's text below reads them.
    const auto undoRedo = undoRedoButtons(window);
    QVERIFY(undoRedo.first && undoRedo.second);
    JOURNEY_CHECK(QStringLiteral("Undo and Redo disabled"),
                  !undoRedo.first->isEnabled() && !undoRedo.second->isEnabled());

    // A second start hands over to this one: the window comes to the front, the second ends.
    window->showMinimized();
    // QTRY_VERIFY polls until the window manager has minimized it.
    QTRY_VERIFY(window->isMinimized());
    // The second start runs this same executable with the program argument, so it starts the
    // program just as a user would; its output is forwarded to this process's output.
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(JourneyHarness::kProgramArgument)});
    // The second start must end by itself, having handed over to this one.
    JOURNEY_WAIT(QStringLiteral("the second start ends"), second.state() == QProcess::NotRunning);
    // A normal exit with code 0 counts as a handover; a crash or any other code fails.
    JOURNEY_CHECK(QStringLiteral("the second start exits 0"),
                  second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0);
    // The handover must bring the minimized window back up and visible.
    JOURNEY_WAIT(QStringLiteral("the window is back in front"),
                 !window->isMinimized() && window->isVisible());
    // Activated again so the picture shows the window in front with focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
    recorder().step(QStringLiteral("second-start-handed-over"));
}

// Imports three times: through the empty hint, through "Add media", and as a batch dropped on the
// window. Each import must end before the next begins, because the signal spy below counts them.
void tst_Journeys::import()
{
    recorder().beginJourney(QStringLiteral("02-import"), QStringLiteral("2. Import"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    Document *doc = currentDocument();
    QVERIFY(doc);
    // The document's own model is used here, so the counts include every item, not just the
    // filtered ones.
    MediaLibraryModel *model = doc->mediaLibraryModel();
    auto *library = window->findChild<MediaLibraryWidget *>();
    QVERIFY(library);
    auto *view = library->findChild<MediaLibraryView *>();
    QVERIFY(view);
    // The library must start empty for the counts 2, 4 and 4 + batch below to hold.
    JOURNEY_CHECK(QStringLiteral("the media library shows, empty"),
                  view->isVisible() && mediaCount(model) == 0);

    // The import dialog, answered as a user types the names into it.
    const auto answerDialog = [this](const QStringList &names, const QString &stepName) {
        // The handler captures by copy, so names and stepName are still valid when the dialog
        // finally opens, after this lambda has returned.
        auto driver = std::make_shared<TopLevelDriver<QFileDialog>>([=](QFileDialog *dialog) {
            // Once the dialog is exposed, pending events are processed so its picture is painted;
            // if it never shows within the ceiling, the picture is taken anyway.
            if (QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs))
                QApplication::processEvents();
            recorder().step(stepName);
            recorder().check(QStringLiteral("titled \"Select files to import\""),
                             dialog->windowTitle() == QStringLiteral("Select files to import"));
            // The dialog is pointed at the media folder, so the bare names typed below resolve
            // there.
            dialog->setDirectory(harness()->mediaFolder());
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // Each name is put in quotes and the quoted names are joined with spaces, the form a
            // file dialog reads as several files: two names give "clip_h264_aac.mp4" "photo.PNG".
            QStringList quoted;
            for (const QString &name : names)
                quoted << QLatin1Char('"') + name + QLatin1Char('"');
            if (edit) {
                // Cleared first, then typed a key at a time, as a user types.
                edit->clear();
                QTest::keyClicks(edit, quoted.join(QLatin1Char(' ')));
            }
            // The name completer's list would take the key: the user clicks Open instead.
            if (edit && edit->completer() && edit->completer()->popup())
                edit->completer()->popup()->hide();
            // The Open button of the dialog's button box, null if there is no box.
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            recorder().check(QStringLiteral("Open is enabled for the typed names"),
                             open && open->isEnabled());
            // A disabled or missing Open rejects the dialog instead, so it never stays open and
            // blocks the journey.
            if (open && open->isEnabled())
                QTest::mouseClick(open, Qt::LeftButton);
            else
                dialog->reject();
        });
        return driver;
    };

    // One spy serves the whole journey: its count reaches 1, 2 and 3 as the three imports finish.
    QSignalSpy finished(model, &MediaLibraryModel::importFinished);
    {
        // The braces end the driver's life as soon as its dialog has been answered.
        auto driver =
            answerDialog({QStringLiteral("clip_h264_aac.mp4"), QStringLiteral("photo.PNG")},
                         QStringLiteral("empty-hint-opens-dialog"));
        // A click on the empty view's viewport is where the empty hint shows.
        click(view->viewport());
        JOURNEY_WAIT(QStringLiteral("a click on the empty hint opens the dialog"), driver->done());
    }
    // Two files are counted once the first import has signalled and the model is no longer
    // importing.
    JOURNEY_WAIT(QStringLiteral("the two files are imported"),
                 finished.count() >= 1 && !model->isImporting() && mediaCount(model) == 2);
    // The path keeps the suffix in capitals, so the check needs the photo to be found under that
    // exact name.
    JOURNEY_CHECK(
        QStringLiteral("the photo with a suffix in capitals is in the library"),
        model->indexOfFile(QFileInfo(harness()->mediaFolder() + QStringLiteral("/photo.PNG")))
            .isValid());
    recorder().step(QStringLiteral("two-tiles"));

    {
        // The library's "Add media" button, null when no button has that text.
        VorButton *add = buttonWithText(library, QStringLiteral("Add media"));
        JOURNEY_CHECK(QStringLiteral("\"Add media\" shown"), add && add->isVisible());
        auto driver = answerDialog({QStringLiteral("tone.wav"), QStringLiteral("tone_stereo.mp3")},
                                   QStringLiteral("add-media-opens-dialog"));
        click(add);
        JOURNEY_WAIT(QStringLiteral("\"Add media\" opens the dialog"), driver->done());
    }
    // Four files: the two from the first import and the two sounds.
    JOURNEY_WAIT(QStringLiteral("the sounds are imported"),
                 finished.count() >= 2 && !model->isImporting() && mediaCount(model) == 4);
    recorder().step(QStringLiteral("four-tiles"));

    // A larger batch dropped on the window while another page shows.
    window->requestPage(UiEnums::Page::MyVideos);
    // The view hidden means the projects page has replaced it.
    JOURNEY_WAIT(QStringLiteral("the projects page shows"), !view->isVisible());
    // The batch's paths come from the harness; an empty batch would make the counts below
    // meaningless, so it stops the journey.
    const QStringList batch = harness()->batchFiles();
    QVERIFY(!batch.isEmpty());
    // The callback runs while the files hover: qWait(0) lets the window paint its drag feedback
    // before the picture.
    const Dropped dropped = dropFiles(window, batch, [this] {
        QTest::qWait(0);
        recorder().step(QStringLiteral("files-dragged-over"));
    });
    JOURNEY_CHECK(QStringLiteral("the window takes the dragged files"), dropped.entered);
    JOURNEY_CHECK(QStringLiteral("the drop is taken"), dropped.dropped);
    // The assignment inside the condition keeps whether the progress text was seen at the last
    // poll. The wait also ends when the third import finishes, so an import too quick to be seen
    // leaves it false and fails the check below, not the wait.
    bool progressSeen = false;
    JOURNEY_WAIT(QStringLiteral("the import's progress shows \"Importing files: … of %1 done...\"")
                     .arg(batch.size()),
                 (progressSeen =
                      anyVisibleTextContains(QStringLiteral(" of %1 done...").arg(batch.size()))) ||
                     finished.count() >= 3);
    // The progress picture is taken only when the progress was actually on screen.
    if (progressSeen)
        recorder().step(QStringLiteral("importing-progress"));
    JOURNEY_CHECK(QStringLiteral("the progress was seen before the import ended"), progressSeen);
    // All files in the model: the four from before plus the batch; with a batch of 10 that is 14.
    JOURNEY_WAIT(QStringLiteral("the batch is imported"),
                 finished.count() >= 3 && !model->isImporting() &&
                     mediaCount(model) == 4 + batch.size());
    // The drop must have switched the window back to the media library page.
    JOURNEY_CHECK(QStringLiteral("the media library shows after the drop"),
                  window->currentPage() == UiEnums::Page::MediaLibrary && view->isVisible());
    // The storyboard's content container, null when none exists.
    auto *storyboard = window->findChild<SimpleTimelineContentContainer *>();
    JOURNEY_WAIT(QStringLiteral("the storyboard's row hints show"),
                 storyboard && storyboard->isGraphicHintShown() && storyboard->isAudioHintShown());
    // Tiles paint their thumbnails once made; the picture shows them.
    QTest::qWait(0);
    recorder().step(QStringLiteral("library-with-batch"));
}

// Relies on the media from journey 2: one video, one photo, two sounds and the batch.
void tst_Journeys::browseLibrary()
{
    recorder().beginJourney(QStringLiteral("03-library"), QStringLiteral("3. Browse the library"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    auto *library = window->findChild<MediaLibraryWidget *>();
    QVERIFY(library);
    // The view, the model and the proxy are the library's own; the proxy holds the rows that the
    // filters and the search leave.
    MediaLibraryView *view = library->view();
    MediaLibraryModel *model = library->model();
    MediaLibraryProxyModel *proxy = library->proxyModel();
    // The whole model's count, which "FilterAll" must show again.
    const int all = mediaCount(model);
    // The number of files in the batch; the filter counts below are derived from it.
    const int batch = harness()->batchFiles().size();
    // Imported: a video, a photo, two sounds, then half photos and half videos in the batch.
    const QList<QPair<const char *, int>> filters = {{"FilterVideo", 1 + batch / 2},
                                                     {"FilterPhoto", 1 + batch / 2},
                                                     {"FilterAudio", 2},
                                                     {"FilterAll", all}};
    // Each button is found by object name, clicked, and must show its count while being the
    // checked one; its picture is named after it in lower case, for instance "filtervideo".
    for (const auto &filter : filters) {
        auto *button = library->findChild<VorButton *>(QString::fromLatin1(filter.first));
        QVERIFY(button);
        click(button);
        JOURNEY_WAIT(QStringLiteral("%1 shows %2 tiles")
                         .arg(QString::fromLatin1(filter.first))
                         .arg(filter.second),
                     proxy->rowCount() == filter.second && button->isChecked());
        recorder().step(QString::fromLatin1(filter.first).toLower());
    }

    // The search: Ctrl+F opens it, a text narrows the tiles, Escape clears and then closes it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    // A progress of exactly 1.0 means the search field has fully opened.
    JOURNEY_WAIT(QStringLiteral("Ctrl+F opens the search"), library->searchGeomProgress() == 1.0);
    QLineEdit *search = nullptr;
    // The search field is told apart by its placeholder text; if several match, the last one found
    // wins.
    for (QLineEdit *edit : library->findChildren<QLineEdit *>()) {
        if (edit->placeholderText() == QStringLiteral("Search text here"))
            search = edit;
    }
    JOURNEY_CHECK(QStringLiteral("the search field shows \"Search text here\""),
                  search && search->isVisible());
    // The text below is typed into whatever has the focus, so the field must have it first.
    JOURNEY_WAIT(QStringLiteral("the search field has the focus"), search->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tone"));
    // "tone" leaves tone.wav and tone_stereo.mp3, the two sounds imported in journey 2.
    JOURNEY_WAIT(QStringLiteral("\"tone\" finds the two sounds"), proxy->rowCount() == 2);
    recorder().step(QStringLiteral("search-tone"));
    // The first Escape only clears the text; every tile comes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    JOURNEY_WAIT(QStringLiteral("Escape clears the text"),
                 search->text().isEmpty() && proxy->rowCount() == all);
    // A second Escape is sent only if the field is still open, since a single Escape may already
    // have closed it.
    if (library->searchGeomProgress() > 0.0)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Escape);
    // A progress of exactly 0.0 means fully closed.
    JOURNEY_WAIT(QStringLiteral("Escape closes the search"), library->searchGeomProgress() == 0.0);
    recorder().step(QStringLiteral("search-closed"));

    // Tile sizes.
    auto *large = library->findChild<VorButton *>(QStringLiteral("IconSizeLarge"));
    auto *small = library->findChild<VorButton *>(QStringLiteral("IconSizeSmall"));
    QVERIFY(large && small);
    // The width of the first row's tile stands for every tile's size.
    const auto tileWidth = [view, proxy] { return view->visualRect(proxy->index(0, 0)).width(); };
    // Taken before anything is clicked, so it is the large width that the last check in this block
    // must get back exactly.
    const int largeWidth = tileWidth();
    click(small);
    JOURNEY_WAIT(QStringLiteral("Small icons make smaller tiles"),
                 small->isChecked() && !large->isChecked() && tileWidth() < largeWidth);
    recorder().step(QStringLiteral("small-icons"));
    click(large);
    JOURNEY_WAIT(QStringLiteral("Large icons bring the large tiles back"),
                 large->isChecked() && tileWidth() == largeWidth);
    recorder().step(QStringLiteral("large-icons"));

    // The pointer over a video tile: its delete button and its moving preview.
    int video = -1;
    for (int row = 0; row < proxy->rowCount() && video < 0; ++row) {
        if (proxy->index(row, 0)
                .data(MediaLibraryModel::FilePathRole)
                .toString()
                .endsWith(QStringLiteral(".mp4")))
            video = row;
    }
    QVERIFY(video >= 0);
    // The tile's rectangle once it has stopped moving, so the pointer lands where the tile really
    // is.
    const QRect tile = settledRect(view, proxy->index(video, 0));
    // Two real moves, the first 4 pixels above the centre, so the view sees the pointer enter and
    // move over the tile.
    XTestInput::moveTo(view->viewport()->mapToGlobal(tile.center() - QPoint(0, 4)));
    XTestInput::moveTo(view->viewport()->mapToGlobal(tile.center()));
    // The hover's delete buttons come from the view's manager.
    DeleteButtonsManager *deletes = view->deleteButtonsManager();
    // At least one button is in use, and the first of them shows.
    JOURNEY_WAIT(QStringLiteral("the hovered tile shows its delete button"),
                 !deletes->buttonsInUse().isEmpty() &&
                     deletes->buttonsInUse().first()->isVisible());
    // An active preview timer means the video tile's picture is moving.
    JOURNEY_WAIT(QStringLiteral("the hovered video's preview moves"),
                 view->previewAnimationManager()->timer().isActive());
    recorder().step(QStringLiteral("hover-video"));
    // The pointer leaves so the hover state does not carry into the next journey.
    movePointerAway(window);
}

// Adds two colours through the colour folder after cancelling it once; journey 5 removes one of
// them again.
void tst_Journeys::addColors()
{
    recorder().beginJourney(QStringLiteral("04-colors"), QStringLiteral("4. Add colours"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    auto *library = window->findChild<MediaLibraryWidget *>();
    QVERIFY(library);
    MediaLibraryView *view = library->view();
    MediaLibraryModel *model = library->model();
    // The count before, to see that "Cancel" adds nothing and that each "Add" adds exactly one.
    const int before = mediaCount(model);
    auto *addColor = library->findChild<VorButton *>(QStringLiteral("AddColorButton"));
    JOURNEY_CHECK(QStringLiteral("\"Add color\" shown"),
                  addColor && addColor->isVisible() &&
                      addColor->text() == QStringLiteral("Add color"));
    // A footer button counts only when it is a visible VorButton with exactly that text; otherwise
    // it is null, so a wait on it keeps polling until the footer shows that label.
    const auto footer = [library](PageWithToolbar::FooterButton which, const QString &text) {
        auto *button = qobject_cast<VorButton *>(library->footerButton(which));
        return button && button->isVisible() && button->text() == text ? button : nullptr;
    };

    click(addColor);
    // The colour folder counts as open only once both footer buttons show their labels.
    JOURNEY_WAIT(QStringLiteral("the colour folder shows with \"Cancel\" and \"Add\""),
                 library->isShowingColors() &&
                     footer(PageWithToolbar::Cancel, QStringLiteral("Cancel")) &&
                     footer(PageWithToolbar::Apply, QStringLiteral("Add")));
    // At least two samples, since row 1 is chosen below.
    JOURNEY_CHECK(QStringLiteral("colour samples to choose from"), view->model()->rowCount() >= 2);
    recorder().step(QStringLiteral("color-folder"));
    // Cancel is found again by its label when it is clicked.
    click(footer(PageWithToolbar::Cancel, QStringLiteral("Cancel")));
    JOURNEY_WAIT(QStringLiteral("\"Cancel\" returns to the media, nothing added"),
                 !library->isShowingColors() && mediaCount(model) == before);
    recorder().step(QStringLiteral("cancelled"));

    // Colours are chosen one at a time: two rounds.
    for (const bool second : {false, true}) {
        click(addColor);
        JOURNEY_WAIT(QStringLiteral("the colour folder shows again"), library->isShowingColors());
        // One pass of the event loop lets the folder lay out its samples.
        QTest::qWait(0);
        // A persistent index follows the sample while the model changes; its id is read now and
        // compared after the Add.
        const QPersistentModelIndex sample = view->model()->index(1, 0);
        const QString uuid = sample.data(MediaLibraryModel::UuidRole).toString();
        // The click goes to the centre of the sample once its tile has settled.
        const QPoint at = settledRect(view, sample).center();
        click(view->viewport(), at);
        // Exactly one item is selected, and it is the clicked sample.
        JOURNEY_WAIT(QStringLiteral("a colour chosen"),
                     view->selectionModel()->selectedIndexes().size() == 1 &&
                         view->selectionModel()
                                 ->selectedIndexes()
                                 .first()
                                 .data(MediaLibraryModel::UuidRole)
                                 .toString() == uuid);
        recorder().step(QStringLiteral("color-chosen"));
        click(footer(PageWithToolbar::Apply, QStringLiteral("Add")));
        // The count expected after each Add: before + 1 in the first round, before + 2 in the
        // second, for instance 15 and then 16 when 14 were there.
        const int expected = before + (second ? 2 : 1);
        JOURNEY_WAIT(QStringLiteral("\"Add\" puts the colour into the media"),
                     !library->isShowingColors() && mediaCount(model) == expected);
        // The media item keeps the sample's id, so the same value identifies the added colour in
        // the media folder.
        JOURNEY_WAIT(QStringLiteral("the added colour is selected in the media folder"),
                     view->selectionModel()->selectedIndexes().size() == 1 &&
                         view->selectionModel()
                                 ->selectedIndexes()
                                 .first()
                                 .data(MediaLibraryModel::UuidRole)
                                 .toString() == uuid);
        recorder().step(second ? QStringLiteral("second-color-added")
                               : QStringLiteral("color-added"));
    }
}

// Removes media in four ways, with questions answered No and Yes, and declines "Remove all media"
// at the end, so the journeys that follow still have the files.
void tst_Journeys::removeMedia()
{
    recorder().beginJourney(QStringLiteral("05-remove"), QStringLiteral("5. Remove media"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    auto *library = window->findChild<MediaLibraryWidget *>();
    QVERIFY(library);
    MediaLibraryView *view = library->view();
    MediaLibraryModel *model = library->model();
    // The view's model is the filtered one, so the rows below are shown rows, not the library's
    // own.
    QAbstractItemModel *shown = view->model();

    // Answers the question with the button of that text, after its picture.
    const auto answer = [this](const QString &expectedText, const QString &button,
                               const QString &stepName) {
        return std::make_shared<TopLevelDriver<VorMessageBox>>([=](VorMessageBox *box) {
            recorder().step(stepName);
            recorder().check(QStringLiteral("titled \"Are you sure?\""),
                             box->windowTitle() == QStringLiteral("Are you sure?"));
            recorder().check(QStringLiteral("asks \"%1\"").arg(expectedText),
                             box->textLabel() && box->textLabel()->text().contains(expectedText));
            for (VorButton *b : box->findChildren<VorButton *>()) {
                if (b->text() == button) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            }
            box->close();
        });
    };
    // Scans from the last row up, so the lowest matching tile is chosen. An empty suffix matches
    // by clip type instead of path, and -1 means nothing matched.
    const auto rowOf = [shown](const QString &suffix, int type) {
        for (int row = shown->rowCount() - 1; row >= 0; --row) {
            const QModelIndex index = shown->index(row, 0);
            if (suffix.isEmpty()
                    ? index.data(MediaLibraryModel::ClipTypeRole).toInt() == type
                    : index.data(MediaLibraryModel::FilePathRole).toString().endsWith(suffix))
                return row;
        }
        return -1;
    };
    // The tile's rectangle in global coordinates, so the pointer and the buttons' centres can be
    // compared in one space.
    const auto hoverDelete = [&](int row) -> VorButton * {
        const QRect tile = settledRect(view, shown->index(row, 0));
        const QRect global(view->viewport()->mapToGlobal(tile.topLeft()), tile.size());
        QElapsedTimer clock;
        clock.start();
        // Polls for up to kWaitMs, waiting 20 ms each time, and gives null if no button appears.
        for (int move = 0; clock.elapsed() < kWaitMs; ++move) {
            // The pointer moves within the tile, as a hand on the mouse does.
            if (move % 25 == 0)
                XTestInput::moveTo(global.center() + QPoint(move % 50 ? 3 : -3, 0));
            const QList<VorButton *> buttons = view->deleteButtonsManager()->buttonsInUse();
            // The first visible delete button whose centre lies inside this tile is the one for
            // the hovered tile.
            for (VorButton *button : buttons) {
                if (button->isVisible() &&
                    global.contains(button->mapToGlobal(button->rect().center())))
                    return button;
            }
            QTest::qWait(20);
        }
        return nullptr;
    };

    // The hover ×, first answered No, then Yes.
    int count = mediaCount(model);
    // The No round runs first and must leave the file; then the Yes round removes it.
    for (const bool yes : {false, true}) {
        // Looked up again each round, since the rows can change between rounds.
        const int row = rowOf(QStringLiteral(".mp4"), 0);
        QVERIFY(row >= 0);
        VorButton *cross = hoverDelete(row);
        JOURNEY_CHECK(QStringLiteral("the hovered tile shows its ×"), cross);
        auto driver =
            answer(QStringLiteral("from your Media Library?"),
                   yes ? QStringLiteral("Yes") : QStringLiteral("No"),
                   yes ? QStringLiteral("cross-asks-yes") : QStringLiteral("cross-asks-no"));
        click(cross);
        JOURNEY_WAIT(QStringLiteral("× asks \"Are you sure?\""), driver->done());
        // Only the Yes round lowers the expected count.
        if (yes)
            --count;
        // Also waits until no menu is shown.
        JOURNEY_WAIT(yes ? QStringLiteral("Yes removes the file")
                         : QStringLiteral("No keeps the file"),
                     mediaCount(model) == count && !shownMenu());
    }
    recorder().step(QStringLiteral("after-cross"));

    // Delete on a selected tile.
    {
        // The click selects the photo; focus is then given to the view, so Delete goes to it.
        const int row = rowOf(QStringLiteral(".jpg"), 0);
        QVERIFY(row >= 0);
        click(view->viewport(), settledRect(view, shown->index(row, 0)).center());
        auto driver = answer(QStringLiteral("from your Media Library?"), QStringLiteral("Yes"),
                             QStringLiteral("delete-key-asks"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        JOURNEY_WAIT(QStringLiteral("Delete asks \"Are you sure?\""), driver->done());
        JOURNEY_WAIT(QStringLiteral("Yes removes the selected file"), mediaCount(model) == --count);
    }

    // The menu of a tile.
    {
        // The lowest photo tile, looked up again after the removal above.
        const int row = rowOf(QStringLiteral(".jpg"), 0);
        QVERIFY(row >= 0);
        const QPoint at = settledRect(view, shown->index(row, 0)).center();
        // A left click selects the tile, so the menu speaks of one item.
        click(view->viewport(), at);
        rightClick(view->viewport(), at);
        // The entry is matched by the start of its text, "Remove 1 ".
        JOURNEY_WAIT(QStringLiteral("a right click opens the menu with \"Remove 1 items\""),
                     menuEntry(QStringLiteral("Remove 1 ")));
        recorder().step(QStringLiteral("tile-menu"));
        auto driver = answer(QStringLiteral("from your Media Library?"), QStringLiteral("Yes"),
                             QStringLiteral("menu-asks"));
        click(menuEntry(QStringLiteral("Remove 1 ")));
        JOURNEY_WAIT(QStringLiteral("the menu's entry asks \"Are you sure?\""), driver->done());
        JOURNEY_WAIT(QStringLiteral("Yes removes the file"), mediaCount(model) == --count);
    }

    // A colour goes back without a question.
    {
        // An empty suffix matches by clip type, here a colour added in journey 4.
        const int row = rowOf(QString(), Enums::ColorClip);
        JOURNEY_CHECK(QStringLiteral("a colour tile is in the media"), row >= 0);
        click(view->viewport(), settledRect(view, shown->index(row, 0)).center());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        JOURNEY_WAIT(QStringLiteral("Delete removes the colour at once"),
                     mediaCount(model) == --count);
        // No message box may have appeared for the colour at all.
        JOURNEY_CHECK(QStringLiteral("no question for a colour"),
                      harness()->unexpectedBoxes().isEmpty());
        recorder().step(QStringLiteral("color-removed"));
    }

    // "Remove all media" asks first; No keeps everything for the journeys that follow.
    {
        // Any video tile serves to open the menu.
        const int row = rowOf(QStringLiteral(".mp4"), 0);
        QVERIFY(row >= 0);
        const QPoint at = settledRect(view, shown->index(row, 0)).center();
        rightClick(view->viewport(), at);
        JOURNEY_WAIT(QStringLiteral("the menu offers \"Remove all media\""),
                     menuEntry(QStringLiteral("Remove all media")));
        // The question asks about the whole library; it is answered No.
        auto driver = answer(QStringLiteral("Do you want to clear your Media Library?"),
                             QStringLiteral("No"), QStringLiteral("remove-all-asks"));
        click(menuEntry(QStringLiteral("Remove all media")));
        JOURNEY_WAIT(QStringLiteral("\"Remove all media\" asks first"), driver->done());
        // Every file stays and the menu has closed.
        JOURNEY_WAIT(QStringLiteral("No keeps every file"),
                     mediaCount(model) == count && !shownMenu());
        recorder().step(QStringLiteral("remove-all-declined"));
    }
    // The pointer leaves so no hover carries into the next journey.
    movePointerAway(window);
}

// Drags tiles from the library with the real pointer onto the storyboard's rows and checks what
// lands and how undo and redo take it back and bring it again.
void tst_Journeys::dragToStoryboard()
{
    recorder().beginJourney(QStringLiteral("06-drag"), QStringLiteral("6. Drag to the storyboard"));
    // s holds the window, the document, the storyboard, the library view and the two storyboard
    // rows used below.
    JOURNEY_SCREEN(s);
    MainWindow *window = s.window;
    Document *doc = s.doc;
    SimpleTimelineWidget *storyboard = s.storyboard;
    MediaLibraryView *view = s.view;
    QAbstractItemModel *shown = view->model();
    SimpleTimelineTrackWidget *graphicRow = s.graphicRow;
    SimpleTimelineTrackWidget *audioRow = s.audioRow;
    const QString videoTrack = doc->mainVideoTrack(false);
    // An empty track id gives 0 without asking the document.
    const auto clipsOf = [doc](const QString &track) {
        return track.isEmpty() ? 0 : doc->sortedClipsOfTrack(track).size();
    };
    // The tiles chosen as a user does with Ctrl held, then pulled with the real pointer.
    const auto dragTiles = [&](const QStringList &names, QWidget *target) {
        view->selectionModel()->clearSelection();
        QModelIndex first;
        for (const QString &name : names) {
            const QModelIndex index = indexOfFile(shown, name);
            if (!index.isValid())
                return false;
            view->selectionModel()->select(index, QItemSelectionModel::Select);
            if (!first.isValid())
                first = index;
        }
        // The drag starts on the first named tile and ends a third of the way across the target
        // row, half way down.
        const QPoint start = view->viewport()->mapToGlobal(settledRect(view, first).center());
        const QPoint end = target->mapToGlobal(QPoint(target->width() / 3, target->height() / 2));
        // The drag pauses 150 ms on its way, through the callback.
        XTestInput::drag(this, start, end, [] { QTest::qWait(150); });
        return true;
    };

    // The undo count before the drop, so the drop can be checked to be a single step.
    const int undoBefore = doc->undoStack()->count();
    QVERIFY(
        dragTiles({QStringLiteral("photo.PNG"), QStringLiteral("/clip_h264_aac.mp4")}, graphicRow));
    // Both graphic files land together on the graphic row.
    JOURNEY_WAIT(QStringLiteral("the photo and the video land on the graphic row"),
                 clipsOf(doc->mainVideoTrack(false)) == 2);
    const QString track = doc->mainVideoTrack(false);
    // The first clip in storyboard order; value(0) gives an empty id if the track had none.
    const QString firstNew = doc->sortedClipsOfTrack(track).value(0);
    JOURNEY_WAIT(QStringLiteral("the first new tile is selected"),
                 storyboard->selectedClipWidget() &&
                     storyboard->selectedClipWidget()->clipUuid() == firstNew);
    // Placing moves the playhead to the start of the first new clip.
    JOURNEY_WAIT(QStringLiteral("the playhead stands at its start"),
                 window->player()->currentTime() == doc->clip(firstNew)->position());
    // Two clips placed by one drop add one undo step, not two.
    JOURNEY_CHECK(QStringLiteral("the drop is one undo step"),
                  doc->undoStack()->count() == undoBefore + 1);
    recorder().step(QStringLiteral("graphic-drop"));

    QVERIFY(dragTiles({QStringLiteral("tone.wav")}, audioRow));
    // The sound goes to the audio row's own track.
    JOURNEY_WAIT(QStringLiteral("the sound lands on the audio row"),
                 clipsOf(doc->mainAudioTrack(false)) == 1);
    recorder().step(QStringLiteral("audio-drop"));

    // The undo count before the mixed drag.
    const int undoAfter = doc->undoStack()->count();
    QVERIFY(
        dragTiles({QStringLiteral("photo-01.jpg"), QStringLiteral("tone_stereo.mp3")}, graphicRow));
    // The drag ends when the pointer is let go; nothing may land then.
    JOURNEY_WAIT(QStringLiteral("the mixed drag has ended"), !QApplication::mouseButtons());
    QTest::qWait(0);
    // A mixed selection drags its graphic items only: the sound stays behind.
    JOURNEY_WAIT(QStringLiteral("a mixed drag of a photo and a sound places the photo only"),
                 clipsOf(track) == 3 && clipsOf(doc->mainAudioTrack(false)) == 1 &&
                     doc->undoStack()->count() == undoAfter + 1);
    recorder().step(QStringLiteral("mixed-drag-photo-only"));

    // One Undo takes the whole drop back.
    VorButton *undo = undoRedoButtons(window).first;
    VorButton *redo = undoRedoButtons(window).second;
    QVERIFY(undo && redo);
    JOURNEY_CHECK(QStringLiteral("Undo enabled"), undo->isEnabled());
    // The undos go back in reverse order: the photo (3 to 2 clips), then the sound (1 to 0), then
    // the first drop's two tiles at once (2 to 0).
    click(undo);
    JOURNEY_WAIT(QStringLiteral("Undo takes the photo back"), clipsOf(track) == 2);
    click(undo);
    JOURNEY_WAIT(QStringLiteral("Undo takes the sound back"),
                 clipsOf(doc->mainAudioTrack(false)) == 0);
    click(undo);
    JOURNEY_WAIT(QStringLiteral("one Undo takes both graphic tiles back"),
                 clipsOf(doc->mainVideoTrack(false)) == 0);
    recorder().step(QStringLiteral("undone"));
    JOURNEY_CHECK(QStringLiteral("Redo enabled"), redo->isEnabled());
    // The redos go forward in the original order: the two tiles, the sound, then the photo, back
    // to 2, 1 and 3.
    click(redo);
    JOURNEY_WAIT(QStringLiteral("Redo brings the tiles back"),
                 clipsOf(doc->mainVideoTrack(false)) == 2);
    click(redo);
    JOURNEY_WAIT(QStringLiteral("Redo brings the sound back"),
                 clipsOf(doc->mainAudioTrack(false)) == 1);
    click(redo);
    JOURNEY_WAIT(QStringLiteral("Redo brings the photo back"),
                 clipsOf(doc->mainVideoTrack(false)) == 3);
    recorder().step(QStringLiteral("redone"));
    // The pointer leaves so no hover carries into the next journey.
    movePointerAway(window);
}

// Places library items on the storyboard from the tile's menu and by a double click; each lands
// right after the storyboard tile that is selected.
void tst_Journeys::placeFromLibrary()
{
    recorder().beginJourney(QStringLiteral("07-place"),
                            QStringLiteral("7. Place from the library"));
    JOURNEY_SCREEN(s);
    MainWindow *window = s.window;
    Document *doc = s.doc;
    SimpleTimelineWidget *storyboard = s.storyboard;
    MediaLibraryView *view = s.view;
    QAbstractItemModel *shown = view->model();
    const QString track = doc->mainVideoTrack(false);
    QVERIFY(!track.isEmpty());
    // Unlike the selectTile at the top of the file, this one only clicks; the caller waits for the
    // selection itself.
    const auto selectTile = [&](const QString &uuid) {
        SimpleTimelineClipWidget *tile = storyboard->clipWidget(uuid);
        if (!tile)
            return false;
        click(tile);
        return true;
    };
    // The library item a storyboard clip was made from.
    const auto libraryOf = [doc](const QString &clip) { return doc->clip(clip)->libraryUuid(); };

    // The menu of a library tile: after the selected first tile.
    QStringList before = doc->sortedClipsOfTrack(track);
    QVERIFY(selectTile(before.first()));
    JOURNEY_WAIT(QStringLiteral("the first tile selected"),
                 storyboard->selectedClipWidget() &&
                     storyboard->selectedClipWidget()->clipUuid() == before.first());
    // A persistent index follows the photo's row while the view changes.
    const QPersistentModelIndex photo = indexOfFile(shown, QStringLiteral("photo-02.jpg"));
    QVERIFY(photo.isValid());
    const QPoint photoAt = settledRect(view, photo).center();
    // The left click selects the library tile, so the menu speaks of one item.
    click(view->viewport(), photoAt);
    rightClick(view->viewport(), photoAt);
    JOURNEY_WAIT(QStringLiteral("the tile's menu offers \"Add 1 items to timeline\""),
                 menuEntry(QStringLiteral("Add 1 items to timeline")));
    recorder().step(QStringLiteral("library-menu"));
    click(menuEntry(QStringLiteral("Add 1 items to timeline")));
    // With the first tile selected, the new clip is second: [A, B, C] becomes [A, photo, B, C].
    JOURNEY_WAIT(QStringLiteral("the photo is placed second, after the selected tile"),
                 doc->sortedClipsOfTrack(track).size() == before.size() + 1 &&
                     libraryOf(doc->sortedClipsOfTrack(track).at(1)) ==
                         photo.data(MediaLibraryModel::UuidRole).toString());
    recorder().step(QStringLiteral("placed-by-menu"));

    // A double click: after the selected last tile.
    before = doc->sortedClipsOfTrack(track);
    // With the last tile selected, the double click must put the video at the very end.
    QVERIFY(selectTile(before.last()));
    JOURNEY_WAIT(QStringLiteral("the last tile selected"),
                 storyboard->selectedClipWidget() &&
                     storyboard->selectedClipWidget()->clipUuid() == before.last());
    const QPersistentModelIndex video = indexOfFile(shown, QStringLiteral("clip_h264_aac-03.mp4"));
    QVERIFY(video.isValid());
    // The double click is made at the tile's settled centre, in global coordinates.
    doubleClickAt(view->viewport()->mapToGlobal(settledRect(view, video).center()));
    JOURNEY_WAIT(
        QStringLiteral("a double click places the video at the end, after the selected tile"),
        doc->sortedClipsOfTrack(track).size() == before.size() + 1 &&
            libraryOf(doc->sortedClipsOfTrack(track).last()) ==
                video.data(MediaLibraryModel::UuidRole).toString());
    recorder().step(QStringLiteral("placed-by-double-click"));
    movePointerAway(window);
}

// Moves a tile with the real pointer, chooses tiles with the keyboard, then removes one with
// Delete and another with its hover ×.
void tst_Journeys::arrange()
{
    recorder().beginJourney(QStringLiteral("08-arrange"), QStringLiteral("8. Arrange"));
    JOURNEY_SCREEN(s);
    MainWindow *window = s.window;
    Document *doc = s.doc;
    SimpleTimelineWidget *storyboard = s.storyboard;
    SimpleTimelineTrackWidget *graphicRow = s.graphicRow;
    const QString track = doc->mainVideoTrack(false);
    // The clip order is read fresh each time it is asked for.
    const auto order = [doc, track] { return doc->sortedClipsOfTrack(track); };
    // An empty id when nothing is selected.
    const auto selected = [storyboard] {
        return storyboard->selectedClipWidget() ? storyboard->selectedClipWidget()->clipUuid()
                                                : QString();
    };
    QStringList before = order();
    // At least four tiles, so the first can be moved past the third and still leave others around
    // it.
    QVERIFY(before.size() >= 4);

    // The first tile pulled with the real pointer past the third one.
    {
        SimpleTimelineClipWidget *first = storyboard->clipWidget(before.at(0));
        SimpleTimelineClipWidget *third = storyboard->clipWidget(before.at(2));
        QVERIFY(first && third);
        const QPoint start = first->mapToGlobal(first->rect().center());
        // The pull ends three quarters across the third tile, past its middle. The first tile then
        // lands at index 2: [A, B, C, D] becomes [B, C, A, D].
        const QPoint end = third->mapToGlobal(QPoint(third->width() * 3 / 4, third->height() / 2));
        const int undoBefore = doc->undoStack()->count();
        // The callback takes a picture while the tile is still held.
        pullWithPointer(start, end, [this] { recorder().step(QStringLiteral("tile-dragged")); });
        JOURNEY_WAIT(QStringLiteral("the first tile moved past the third, as one undo step"),
                     order().indexOf(before.at(0)) == 2 && order().size() == before.size() &&
                         doc->undoStack()->count() == undoBefore + 1);
        recorder().step(QStringLiteral("tile-moved"));
    }

    // Home, End, Left and Right choose tiles.
    before = order();
    // Each key moves from the selection the key before it left: Home to the first tile, End to the
    // last, Left to the one before it, Right back to the last. With 4 tiles that is 0, 3, 2, 3.
    const QList<QPair<int, int>> keys = {{Qt::Key_Home, 0},
                                         {Qt::Key_End, before.size() - 1},
                                         {Qt::Key_Left, before.size() - 2},
                                         {Qt::Key_Right, before.size() - 1}};
    for (const auto &key : keys) {
        // Keys go straight to the graphic row.
        QTest::keyClick(graphicRow, Qt::Key(key.first));
        // The tile number in the label is counted from 1.
        JOURNEY_WAIT(QStringLiteral("%1 selects tile %2")
                         .arg(QKeySequence(key.first).toString())
                         .arg(key.second + 1),
                     selected() == before.at(key.second));
    }
    recorder().step(QStringLiteral("keys-choose-tiles"));

    // Delete removes the selected tile; the hover × another.
    QTest::keyClick(graphicRow, Qt::Key_Delete);
    JOURNEY_WAIT(QStringLiteral("Delete removes the selected last tile"),
                 order().size() == before.size() - 1 && !order().contains(before.last()));
    recorder().step(QStringLiteral("deleted-by-key"));
    before = order();
    SimpleTimelineClipWidget *first = storyboard->clipWidget(before.first());
    QVERIFY(first);
    // The × in the tile's own coordinates.
    const QRect cross = first->closeButtonRect();
    // The pointer goes to the tile's centre first, then onto its ×, so the tile sees it enter.
    XTestInput::moveTo(first->mapToGlobal(first->rect().center()));
    XTestInput::moveTo(first->mapToGlobal(cross.center()));
    // The tile reports the pointer over it.
    JOURNEY_WAIT(QStringLiteral("the hovered tile shows its ×"), first->underMouse());
    QTest::qWait(0);
    recorder().step(QStringLiteral("hover-cross"));
    // A raw press and release of button 1 where the pointer already is, over the ×.
    XTestInput::fake(XCB_BUTTON_PRESS, 1);
    XTestInput::fake(XCB_BUTTON_RELEASE, 1);
    JOURNEY_WAIT(QStringLiteral("the × removes the tile"),
                 order().size() == before.size() - 1 && !order().contains(before.first()));
    recorder().step(QStringLiteral("deleted-by-cross"));
    movePointerAway(window);
}

// Adds the Dissolve transition to the first join, then to every join with "Apply to all".
void tst_Journeys::transitions()
{
    recorder().beginJourney(QStringLiteral("09-transitions"), QStringLiteral("9. Transitions"));
    JOURNEY_SCREEN(s);
    Document *doc = s.doc;
    SimpleTimelineWidget *storyboard = s.storyboard;
    // The Dissolve transition's id, as both the popup's entries and the transition buttons report
    // it.
    const QString dissolve = QStringLiteral("{0B6660BE-777B-4C2C-8F1A-FB3075884BB6}");
    // Only visible "+" buttons are kept, sorted by their global left edge, so first() is the join
    // between the first two tiles.
    const auto buttons = [storyboard] {
        QList<SimpleTimelineTransitionButton *> shown;
        for (auto *button : storyboard->findChildren<SimpleTimelineTransitionButton *>()) {
            if (button->isVisible())
                shown << button;
        }
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        return shown;
    };
    // One join between every two neighbouring tiles: 5 tiles give 4 joins.
    const int joins = doc->sortedClipsOfTrack(doc->mainVideoTrack(false)).size() - 1;
    JOURNEY_WAIT(QStringLiteral("a \"+\" between every two tiles"), buttons().size() == joins);
    SimpleTimelineTransitionButton *first = buttons().first();
    // The popup counts only while it exists and is visible.
    const auto popupShown = [] {
        TransitionPopup *popup = TransitionPopup::existingInstance();
        return popup && popup->isVisible() ? popup : nullptr;
    };
    click(first);
    JOURNEY_WAIT(QStringLiteral("\"+\" opens the transitions"), popupShown());
    recorder().step(QStringLiteral("popup"));
    VorButton *entry = popupShown()->entryButton(dissolve);
    JOURNEY_CHECK(QStringLiteral("Dissolve offered"), entry && entry->isVisible());
    click(entry);
    // Choosing Dissolve makes exactly one transition clip, on the first join.
    JOURNEY_WAIT(QStringLiteral("Dissolve joins the first two tiles"),
                 first->transitionUuid() == dissolve && doc->transitionClipsByPath().size() == 1);
    recorder().step(QStringLiteral("dissolve-chosen"));

    // The popup may close after a choice; it is opened again from the same "+" if so.
    if (!popupShown()) {
        click(first);
        JOURNEY_WAIT(QStringLiteral("the transitions open again"), popupShown());
    }
    VorButton *toAll = popupShown()->applyToAllButton();
    JOURNEY_CHECK(QStringLiteral("\"Apply \"Dissolve\" to all\" offered"),
                  toAll && toAll->isVisible() &&
                      toAll->text() == QStringLiteral("Apply \"Dissolve\" to all"));
    recorder().step(QStringLiteral("apply-to-all-offered"));
    click(toAll);
    // Every visible "+" must report the Dissolve id.
    const auto allDissolve = [&] {
        const QList<SimpleTimelineTransitionButton *> shown = buttons();
        return std::all_of(shown.cbegin(), shown.cend(), [&](SimpleTimelineTransitionButton *b) {
            return b->transitionUuid() == dissolve;
        });
    };
    // One transition clip per join, and every button shows Dissolve.
    JOURNEY_WAIT(QStringLiteral("every join has Dissolve"),
                 doc->transitionClipsByPath().size() == joins && allDissolve());
    // Escape is sent only if the popup is still open.
    if (popupShown())
        QTest::keyClick(popupShown(), Qt::Key_Escape);
    JOURNEY_WAIT(QStringLiteral("the transitions close"), !popupShown());
    recorder().step(QStringLiteral("applied-to-all"));
}

// Splits the first video tile at the playhead, undoes and redoes the split, then duplicates the
// second piece; the storyboard and the player must follow each change.
void tst_Journeys::splitAndDuplicate()
{
    recorder().beginJourney(QStringLiteral("10-split"), QStringLiteral("10. Split and duplicate"));
    JOURNEY_SCREEN(s);
    const QString track = s.doc->mainVideoTrack(false);
    const auto order = [&] { return s.doc->sortedClipsOfTrack(track); };
    // Every clip has its tile, and the row holds exactly as many tiles as there are clips, so no
    // tile is left over from a removed clip.
    const auto tilesFollow = [&] {
        const QStringList clips = order();
        return std::all_of(clips.cbegin(), clips.cend(),
                           [&](const QString &clip) {
                               return s.storyboard->clipWidget(clip) != nullptr;
                           }) &&
               s.graphicRow->findChildren<SimpleTimelineClipWidget *>().size() == clips.size();
    };
    // The player's slider spans the film, its handle and time where the playhead is.
    const auto playerFollows = [&] {
        return positionSlider(s.player)->timeMaximum() == s.doc->graphicalDuration() &&
               showsPlayhead(s.player);
    };
    VorButton *split = buttonWithText(s.window, QStringLiteral("Split"));
    QVERIFY(split);
    const auto undoRedo = undoRedoButtons(s.window);
    QVERIFY(undoRedo.first && undoRedo.second);
    QUndoStack *undo = s.doc->undoStack();

    // The video tile chosen: the playhead at its start, where nothing can be cut off.
    QStringList before = order();
    // The first video clip in storyboard order.
    QString video;
    for (const QString &clip : before) {
        if (s.doc->clip(clip)->type() == Enums::VideoClip && video.isEmpty())
            video = clip;
    }
    QVERIFY(!video.isEmpty());
    // Selecting a tile moves the playhead to its start, which the next wait checks.
    QVERIFY(selectTile(s, video));
    const auto source = s.doc->clip(video);
    JOURNEY_WAIT(QStringLiteral("the playhead stands at the video's start"),
                 s.player->currentTime() == source->visibleStart());
    // At the tile's very edge a cut would leave nothing, so Split is shown but disabled.
    JOURNEY_WAIT(QStringLiteral("Split shown, but disabled at the tile's edge"),
                 split->isVisible() && !split->isEnabled());
    picture(QStringLiteral("split-refused-at-edge"));

    // The playhead moved into the tile with a click on the player's slider.
    const Time middle =
        source->visibleStart() + (source->visibleEnd() - source->visibleStart()) / 2;
    TimeSlider *playerSlider = positionSlider(s.player);
    // The click lands where that time maps on the slider, half way up it.
    click(playerSlider, QPoint(playerSlider->pointFromValue(TimeSlider::valueFromTime(middle)).x(),
                               playerSlider->height() / 2));
    // Pixel rounding can move the time from the exact middle; it only needs to be strictly inside
    // the tile.
    JOURNEY_WAIT(QStringLiteral("a click on the player's slider moves the playhead into the tile"),
                 s.player->currentTime() > source->visibleStart() &&
                     s.player->currentTime() < source->visibleEnd() && split->isEnabled());
    picture(QStringLiteral("playhead-inside"));

    // The exact time of the cut, where the second piece must start.
    const Time cut = s.player->currentTime();
    const Time length = s.doc->graphicalDuration();
    // The undo count before the cut; text(steps) is then the name of the new step.
    const int steps = undo->count();
    click(split);
    JOURNEY_WAIT(QStringLiteral("Split cuts the video in two at the playhead, as one undo step"),
                 order().size() == before.size() + 1 && undo->count() == steps + 1 &&
                     undo->text(steps) == QStringLiteral("Split clip"));
    const QStringList afterSplit = order();
    const Time splitLength = s.doc->graphicalDuration();
    // The clip right after the original in storyboard order; value gives an empty id if there is
    // none.
    const QString piece = afterSplit.value(afterSplit.indexOf(video) + 1);
    JOURNEY_CHECK(QStringLiteral("the second piece starts at the cut, from the same media"),
                  !piece.isEmpty() && s.doc->clip(piece)->position() == cut &&
                      s.doc->clip(piece)->libraryUuid() == source->libraryUuid());
    // A transition longer than the shorter piece allows is shortened with it.
    JOURNEY_WAIT(QStringLiteral("the storyboard shows both pieces; the player the film's length "
                                "(%1 s before, %2 s now)")
                     .arg(length.toMsec() / 1000.0)
                     .arg(s.doc->graphicalDuration().toMsec() / 1000.0),
                 tilesFollow() && playerFollows());
    picture(QStringLiteral("split"));

    // Undo must bring back the exact order from before, remove the second piece's tile, and
    // restore the length.
    click(undoRedo.first);
    JOURNEY_WAIT(QStringLiteral("Undo joins the pieces again"),
                 order() == before && !s.storyboard->clipWidget(piece) && tilesFollow() &&
                     s.doc->graphicalDuration() == length && playerFollows());
    picture(QStringLiteral("split-undone"));
    // Redo must give the same order, piece id and length as the first split.
    click(undoRedo.second);
    JOURNEY_WAIT(QStringLiteral("Redo cuts it again"),
                 order() == afterSplit && s.storyboard->clipWidget(piece) && tilesFollow() &&
                     s.doc->graphicalDuration() == splitLength && playerFollows());
    picture(QStringLiteral("split-redone"));

    // The second piece chosen: its start is an edge again.
    QVERIFY(selectTile(s, piece));
    JOURNEY_WAIT(QStringLiteral("on the second piece's start Split is disabled"),
                 s.player->currentTime() == s.doc->clip(piece)->visibleStart() &&
                     split->isVisible() && !split->isEnabled());
    // A click on the disabled button must change neither the order nor the undo stack.
    click(split);
    JOURNEY_CHECK(QStringLiteral("a click on the disabled Split cuts nothing"),
                  order() == afterSplit && undo->count() == steps + 1);
    picture(QStringLiteral("second-piece-chosen"));

    // Duplicate from the tile's menu: the copy follows the tile.
    SimpleTimelineClipWidget *tile = s.storyboard->clipWidget(piece);
    QVERIFY(tile);
    // The piece's length, which the copy must match.
    const Time pieceLength = s.doc->clip(piece)->duration();
    rightClick(tile, tile->rect().center());
    JOURNEY_WAIT(QStringLiteral("the tile's menu offers \"Duplicate\""),
                 menuEntry(QStringLiteral("Duplicate")));
    picture(QStringLiteral("tile-menu"));
    click(menuEntry(QStringLiteral("Duplicate")));
    // The duplicate is the step after the split, at index steps + 1.
    JOURNEY_WAIT(QStringLiteral("Duplicate puts a copy right after the tile, as one undo step"),
                 order().size() == afterSplit.size() + 1 && undo->count() == steps + 2 &&
                     undo->text(steps + 1) == QStringLiteral("Duplicate clip"));
    // The copy is the clip right after the piece, and must be a new id.
    const QString copy = order().value(order().indexOf(piece) + 1);
    JOURNEY_CHECK(QStringLiteral("the copy shows the same media for as long"),
                  !copy.isEmpty() && !afterSplit.contains(copy) &&
                      s.doc->clip(copy)->libraryUuid() == source->libraryUuid() &&
                      s.doc->clip(copy)->duration() == pieceLength);
    // The film must be longer than after the split.
    JOURNEY_WAIT(QStringLiteral("the film grows, the storyboard and the player follow"),
                 s.doc->graphicalDuration() > splitLength && tilesFollow() && playerFollows());
    picture(QStringLiteral("duplicated"));
    // The pointer leaves so no hover carries into the next journey.
    movePointerAway(s.window);
}

// Plays, pauses and scrubs the film, with the frame-numbered clip placed last, so that the frame
// on the screen can be compared with the playhead.
void tst_Journeys::playPauseScrub()
{
    recorder().beginJourney(QStringLiteral("11-play"), QStringLiteral("11. Play, pause and scrub"));
    JOURNEY_SCREEN(s);
    Player *player = s.player;
    const QString track = s.doc->mainVideoTrack(false);
    const auto order = [&] { return s.doc->sortedClipsOfTrack(track); };
    const auto selected = [&] {
        return s.storyboard->selectedClipWidget() ? s.storyboard->selectedClipWidget()->clipUuid()
                                                  : QString();
    };

    // The frame-numbered clip dropped on the window, then placed after the last tile.
    const QString numbered = harness()->mediaFolder() + QStringLiteral("/framecount.mp4");
    const int media = mediaCount(s.model);
    // Imported by a drop, the same way as the batch in journey 2.
    const Dropped dropped = dropFiles(s.window, {numbered});
    JOURNEY_CHECK(QStringLiteral("the window takes the dropped frame-numbered clip"),
                  dropped.entered && dropped.dropped);
    JOURNEY_WAIT(QStringLiteral("the clip is imported"),
                 !s.model->isImporting() && mediaCount(s.model) == media + 1);
    // The last tile is selected, so the clip placed from the menu goes at the end.
    QVERIFY(selectTile(s, order().last()));
    const QPersistentModelIndex item =
        indexOfFile(s.view->model(), QStringLiteral("framecount.mp4"));
    QVERIFY(item.isValid());
    const QPoint itemAt = settledRect(s.view, item).center();
    click(s.view->viewport(), itemAt);
    rightClick(s.view->viewport(), itemAt);
    JOURNEY_WAIT(QStringLiteral("its menu offers \"Add 1 items to timeline\""),
                 menuEntry(QStringLiteral("Add 1 items to timeline")));
    // The tile count before, so the placed clip can be counted.
    const int tiles = order().size();
    click(menuEntry(QStringLiteral("Add 1 items to timeline")));
    JOURNEY_WAIT(
        QStringLiteral("the clip is placed last"),
        order().size() == tiles + 1 &&
            s.doc->clip(order().last())->filePath().endsWith(QStringLiteral("framecount.mp4")));
    // The placed clip's id, used again near the end of the journey.
    const QString counted = order().last();
    movePointerAway(s.window);
    picture(QStringLiteral("numbered-clip-placed"));

    // The sound goes to a sink of its own, heard back from its monitor.
    const QString sink = harness()->soundSink();
    if (!sink.isEmpty())
        SettingsProvider::instance()->set_audioRenderDevice(sink);
    else if (harness()->speakers())
        m_speakers = std::make_unique<RealTimeSpeakers>(harness()->speakers());
    else
        recorder().check(QStringLiteral("the tone is not recorded: no sound server reachable"),
                         true);

    // Space plays from the first tile; the selection follows the playhead into the next tile.
    const QStringList tilesNow = order();
    // The first tile's start is time 0.
    QVERIFY(selectTile(s, tilesNow.first()));
    JOURNEY_WAIT(QStringLiteral("the playhead at the start"), player->currentTime() == Time(0));
    // Space reaches the window, or whatever has the focus in it.
    pressKey(s.window, Qt::Key_Space);
    JOURNEY_WAIT(QStringLiteral("Space plays"), player->state() == Player::Playing);
    if (!sink.isEmpty()) {
        // Recording from the sink's monitor starts only after playing has begun.
        MonitorRecorder heard(sink);
        JOURNEY_CHECK(QStringLiteral("the sink's monitor records"), heard.isOpen());
        // From the first sound on: the device starts a moment after the player.
        JOURNEY_CHECK(QStringLiteral("the sink plays"), heard.waitForRms(0.005, 1.0));
        const QVector<float> sound = heard.record(300);
        // The video's 440 Hz and the sound row's 1 kHz play together at the start.
        const double low = MonitorRecorder::toneAmplitude(sound, 440, MonitorRecorder::kRate);
        const double high = MonitorRecorder::toneAmplitude(sound, 1000, MonitorRecorder::kRate);
        JOURNEY_CHECK(
            QStringLiteral("the sink plays the video's 440 Hz and the sound's 1 kHz (%1, %2)")
                .arg(low, 0, 'f', 3)
                .arg(high, 0, 'f', 3),
            low > 0.005 && high > 0.005);
    }
    // Playing moves from the first tile into the second, and the selection follows.
    JOURNEY_WAIT(QStringLiteral("while playing, the selection follows into the next tile"),
                 selected() == tilesNow.at(1));
    picture(QStringLiteral("playing-selection-follows"));

    // A click on the picture pauses, the play button plays and pauses.
    auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
    auto *playButton = player->findChild<VorButton *>(QStringLiteral("PlayButton"));
    QVERIFY(render && playButton);
    // A click on the picture itself, at the centre of the render stack.
    click(render, render->stack()->geometry().center());
    // The play button is unchecked while paused and checked while playing.
    JOURNEY_WAIT(QStringLiteral("a click on the picture pauses"),
                 player->state() == Player::Paused && !playButton->isChecked());
    picture(QStringLiteral("paused-by-click"));
    click(playButton);
    JOURNEY_WAIT(QStringLiteral("the play button plays"),
                 player->state() == Player::Playing && playButton->isChecked());
    click(playButton);
    JOURNEY_WAIT(QStringLiteral("the play button pauses"),
                 player->state() == Player::Paused && !playButton->isChecked());
    picture(QStringLiteral("play-button"));

    // The sliders pulled by the real pointer: a move of more than 120 ms scrubs.
    const auto scrub = [&](TimeSlider *slider, const Time &to, const QString &what) {
        const Time from = player->currentTime();
        QWidget *handle = slider->posHandle();
        const QPoint start = handle->mapToGlobal(handle->rect().center());
        const QPoint end = slider->mapToGlobal(
            QPoint(slider->pointFromValue(TimeSlider::valueFromTime(to)).x(), start.y()));
        bool scrubbing = false;
        pullWithPointer(start, end, [&] {
            scrubbing =
                QTest::qWaitFor([&] { return player->state() == Player::Scrubbing; }, kWaitMs);
            picture(what + QStringLiteral("-held"));
        });
        JOURNEY_CHECK(QStringLiteral("pulling the %1 scrubs").arg(what), scrubbing);
        JOURNEY_WAIT(QStringLiteral("let go, the player is paused where the %1 stands").arg(what),
                     player->state() == Player::Paused && player->currentTime() != from &&
                         qAbs((player->currentTime() - slider->state().value).toMsec()) < 50);
    };
    // Far from where the playhead stands.
    const auto farAway = [&] {
        const Time length = s.doc->graphicalDuration();
        return player->currentTime() < length / 2 ? length * 0.75 : length * 0.25;
    };
    scrub(positionSlider(player), farAway(), QStringLiteral("player-slider"));
    auto *playhead = s.storyboard->findChild<SimpleTimelinePosSlider *>();
    QVERIFY(playhead);
    // The pointer rests on the storyboard's playhead handle before it is pulled.
    XTestInput::moveTo(playhead->posHandle()->mapToGlobal(playhead->posHandle()->rect().center()));
    scrub(playhead, farAway(), QStringLiteral("storyboard-playhead"));
    picture(QStringLiteral("scrubbed"));

    // The shown picture is the numbered clip's own frame.
    QVERIFY(selectTile(s, counted));
    const auto numberedClip = s.doc->clip(counted);
    JOURNEY_WAIT(QStringLiteral("the numbered clip's first frame shows at its start"),
                 player->currentTime() == numberedClip->visibleStart() && shownFrame(render) == 0);
    // Twelve and a half frames into the clip: 12 × 333333 + 166666 = 4,166,662 ticks, the middle
    // of frame 12, so that a pixel of slider rounding either way stays within frame 12.
    const Time into =
        Time(numberedClip->visibleStart().ticks() + 12 * kFixtureFrame + kFixtureFrame / 2);
    TimeSlider *playerSlider = positionSlider(player);
    click(playerSlider, QPoint(playerSlider->pointFromValue(TimeSlider::valueFromTime(into)).x(),
                               playerSlider->height() / 2));
    int expected = -1;
    // The expected frame is counted from wherever the click actually put the playhead: ticks from
    // the clip's position divided by ticks per frame, for instance 4,166,662 / 333333 gives 12.
    JOURNEY_WAIT(
        QStringLiteral("inside the clip the shown frame is the one due at the playhead"),
        player->currentTime() > numberedClip->visibleStart() &&
            shownFrame(render) ==
                (expected = int((player->currentTime() - numberedClip->position()).ticks() /
                                kFixtureFrame)));
    // The frame that was matched goes into the record.
    recorder().check(QStringLiteral("frame %1 shown").arg(expected), true);
    picture(QStringLiteral("numbered-frame"));

    // Played to the end, it pauses exactly there.
    pressKey(s.window, Qt::Key_Space);
    JOURNEY_WAIT(QStringLiteral("Space plays on"), player->state() == Player::Playing);
    // Pausing must land exactly on the film's end, not short of it.
    JOURNEY_WAIT(QStringLiteral("at the end it pauses, exactly on the end"),
                 player->state() == Player::Paused &&
                     player->currentTime() == s.doc->graphicalDuration());
    // Nothing is due at the very end: the picture stays on the last one the playing showed.
    int last = -1;
    // Either of the last two frames, 58 or 59, counts.
    JOURNEY_WAIT(QStringLiteral("one of the clip's closing frames shows (%1)").arg(last),
                 (last = shownFrame(render)) >= kFixtureFrames - 2 && last < kFixtureFrames);
    picture(QStringLiteral("paused-at-end"));
}

// Goes to full screen and back by the button and by keys; each return must leave the page exactly
// as it was before.
void tst_Journeys::fullScreen()
{
    recorder().beginJourney(QStringLiteral("12-fullscreen"), QStringLiteral("12. Full screen"));
    JOURNEY_SCREEN(s);
    Player *player = s.player;
    auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
    auto *toolbar = player->findChild<QWidget *>(QStringLiteral("BottomToolbarContainer"));
    auto *button = player->findChild<VorButton *>(QStringLiteral("FullscreenButton"));
    QVERIFY(render && toolbar && button);
    // The picture's and toolbar's parents, places and Undo state before full screen, which each
    // return is compared with.
    const QRect renderPlace = render->geometry();
    QWidget *const renderParent = render->parentWidget();
    VorButton *const undo = undoRedoButtons(s.window).first;
    QVERIFY(undo);
    const bool undoEnabled = undo->isEnabled();
    QWidget *const toolbarParent = toolbar->parentWidget();
    const QRect toolbarPlace = toolbar->geometry();
    // The full-screen container, found by object name, null while there is none.
    const auto host = [player] {
        return player->findChild<FullscreenContainer *>(QStringLiteral("FullscreenContainer"));
    };
    // The first visible overlay with a text in the container; an empty string when there is none.
    const auto hintText = [&] {
        const QList<PopupOverlay *> hints =
            host() ? host()->findChildren<PopupOverlay *>() : QList<PopupOverlay *>();
        for (PopupOverlay *hint : hints) {
            if (hint->isVisible() && !hint->text().isEmpty())
                return hint->text();
        }
        return QString();
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Full screen means the player says so, the container covers the whole primary screen, the
    // picture and the toolbar have moved into it, and the button shows its "off" icon.
    const auto inFullScreen = [&] {
        return player->isFullscreen() && host() && host()->isVisible() &&
               host()->geometry() == screen && render->parentWidget() == host() &&
               toolbar->parentWidget() == host() &&
               button->icon().path() == QStringLiteral(":/svg/fullscreen-off.svg");
    };
    // Shown whole, not half-way through its fade.
    const auto toolbarShown = [toolbar] {
        // With no fade effect, visible is enough; with one, its opacity must be exactly 1.0.
        const auto *fade = dynamic_cast<const VorOpacityEffectBase *>(toolbar->graphicsEffect());
        return toolbar->isVisible() && (!fade || fade->opacity() == 1.0);
    };
    // What differs from the page's layout before full screen; empty when nothing does.
    const auto notBackInPage = [&]() -> QString {
        if (player->isFullscreen() || (host() && host()->isVisible()))
            return QStringLiteral("still full screen");
        if (render->parentWidget() != renderParent || toolbar->parentWidget() != toolbarParent)
            return QStringLiteral("the picture or the toolbar not in the page");
        if (player->findChild<QWidget *>(QStringLiteral("FullscreenPlaceholder")))
            return QStringLiteral("the placeholder left in the page");
        if (render->geometry() != renderPlace || toolbar->geometry() != toolbarPlace)
            return QStringLiteral("the picture at %1,%2 %3×%4, the toolbar at %5,%6 %7×%8")
                .arg(render->x())
                .arg(render->y())
                .arg(render->width())
                .arg(render->height())
                .arg(toolbar->x())
                .arg(toolbar->y())
                .arg(toolbar->width())
                .arg(toolbar->height());
        if (!toolbarShown())
            return QStringLiteral("the toolbar hidden or fading");
        if (undo->isEnabled() != undoEnabled)
            return QStringLiteral("Undo enabled %1, before %2")
                .arg(undo->isEnabled())
                .arg(undoEnabled);
        if (button->icon().path() != QStringLiteral(":/svg/fullscreen.svg"))
            return QStringLiteral("the button's icon %1").arg(button->icon().path());
        return QString();
    };
    QString differs;
    // The container is activated, so keys pressed on it reach it.
    const auto activeHost = [&] {
        host()->activateWindow();
        return QTest::qWaitForWindowActive(host(), TestWaits::kCeilingMs);
    };
    const auto activeWindow = [&] {
        s.window->activateWindow();
        return QTest::qWaitForWindowActive(s.window, TestWaits::kCeilingMs);
    };

    // The button; the hint; the toolbar fades when the pointer rests; Escape returns.
    click(button);
    JOURNEY_WAIT(QStringLiteral("the button shows the picture on the whole screen"),
                 inFullScreen());
    // At first the toolbar shows, with the timer that hides it running.
    JOURNEY_CHECK(QStringLiteral("the toolbar shows over the picture at first"),
                  toolbar->isVisible() && host()->isHideTimerActive());
    JOURNEY_WAIT(QStringLiteral("the hint reads \"Press ESC to exit from fullscreen mode\""),
                 hintText() == QStringLiteral("Press ESC to exit from fullscreen mode"));
    picture(QStringLiteral("fullscreen-hint"));
    // The pointer moves to a quarter of the screen's height above the centre, then rests there,
    // and the toolbar must fade out.
    XTestInput::moveTo(screen.center() - QPoint(0, screen.height() / 4));
    JOURNEY_WAIT(QStringLiteral("with the pointer at rest the toolbar fades out"),
                 !toolbar->isVisible());
    picture(QStringLiteral("toolbar-faded"));
    // Moving again brings the toolbar back fully.
    XTestInput::moveTo(screen.center());
    JOURNEY_WAIT(QStringLiteral("a move of the pointer brings the toolbar back"), toolbarShown());
    // The container must be active for Escape to reach it.
    QVERIFY(activeHost());
    pressKey(host(), Qt::Key_Escape);
    JOURNEY_WAIT(QStringLiteral("Escape returns, the page laid out as before %1").arg(differs),
                 (differs = notBackInPage()).isEmpty());
    picture(QStringLiteral("escape-returned"));

    // Ctrl+Return there and Alt+Return back; Alt+Return there and keypad Enter back.
    const QList<QPair<Qt::KeyboardModifier, QString>> ways = {
        {Qt::AltModifier, QStringLiteral("Alt+Return")},
        {Qt::KeypadModifier, QStringLiteral("keypad Enter")}};
    const QList<QPair<Qt::KeyboardModifier, QString>> enters = {
        {Qt::ControlModifier, QStringLiteral("Ctrl+Return")},
        {Qt::AltModifier, QStringLiteral("Alt+Return")}};
    for (int i = 0; i < 2; ++i) {
        // Keys to go to full screen are pressed on the main window, so it is activated first.
        QVERIFY(activeWindow());
        pressKey(s.window, Qt::Key_Return, enters.at(i).first);
        JOURNEY_WAIT(QStringLiteral("%1 shows full screen").arg(enters.at(i).second),
                     inFullScreen());
        picture(QStringLiteral("fullscreen-by-key"));
        QVERIFY(activeHost());
        // The keypad's Enter is Key_Enter with the keypad modifier; the others are Return with
        // their modifier.
        const bool keypad = ways.at(i).first == Qt::KeypadModifier;
        pressKey(host(), keypad ? Qt::Key_Enter : Qt::Key_Return, ways.at(i).first);
        JOURNEY_WAIT(QStringLiteral("%1 returns, the page laid out as before %2")
                         .arg(ways.at(i).second, differs),
                     (differs = notBackInPage()).isEmpty());
    }
    picture(QStringLiteral("returned-by-key"));
    // The main window is left active for the next journey.
    QVERIFY(activeWindow());
}

// Opens the volume popup by hover, mutes and unmutes, turns the level with the wheel, and checks
// what the sink hears at each level when a sink is there.
void tst_Journeys::volume()
{
    recorder().beginJourney(QStringLiteral("13-volume"), QStringLiteral("13. Volume"));
    JOURNEY_SCREEN(s);
    Player *player = s.player;
    auto *button = player->findChild<VolumeButton *>(QStringLiteral("VolumeButton"));
    auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
    QVERIFY(button && render);
    VorSlider *level = button->volumeSlider();
    VorButton *mute = button->muteButton();
    // The button is enabled only when a sound device is open.
    JOURNEY_CHECK(QStringLiteral("the volume button is enabled (a sound device is open)"),
                  button->isEnabled());

    // The pointer resting on the button opens the popup.
    XTestInput::moveTo(button->mapToGlobal(button->rect().center() - QPoint(2, 0)));
    XTestInput::moveTo(button->mapToGlobal(button->rect().center()));
    JOURNEY_WAIT(QStringLiteral("hovering the button opens the popup"), button->isPopupVisible());
    picture(QStringLiteral("popup"));
    // Unmuted first, so the starting level is the one heard.
    if (button->isMuted())
        click(mute);
    const int start = level->value();
    // The icon for a level: 0 is silent, 1 to 33, 34 to 66, and 67 up to 100; 50 gives the 66
    // icon.
    const auto iconOf = [](int value) {
        return value == 0    ? QStringLiteral(":/svg/volume-0.svg")
               : value <= 33 ? QStringLiteral(":/svg/volume-33.svg")
               : value <= 66 ? QStringLiteral(":/svg/volume-66.svg")
                             : QStringLiteral(":/svg/volume-100.svg");
    };
    JOURNEY_CHECK(QStringLiteral("the icon shows the level %1").arg(start),
                  button->icon().path() == iconOf(start));

    // The sound heard from the start of the film, on a recorder opened for it, and the blocks of
    // it that broke, for a sound that plays on.
    const auto heardLevel = [&](bool sounding, QStringList *broken) -> double {
        auto heard = std::make_unique<MonitorRecorder>(harness()->soundSink());
        if (!heard->isOpen())
            return -1;
        player->setCurrentTime(Time(0));
        player->setState(Player::Playing);
        // From the first sound on, or what plays after a moment when all is to be quiet.
        heard->skip(200);
        heard->measure(50, sounding);
        const QVector<float> sound = heard->record(500);
        const double rms = MonitorRecorder::rmsOf(sound);
        if (broken)
            *broken = MonitorRecorder::brokenBlocks(sound);
        // Paused again, so the next step starts from a still player.
        player->setState(Player::Paused);
        // The recording held the window's events back: its slider catches up first.
        if (!QTest::qWaitFor([player] { return showsPlayhead(player); }, kWaitMs))
            qWarning("The slider did not catch up with the playhead");
        return rms;
    };
    // Sound is heard only when the harness has a sink of its own.
    const bool hearing = !harness()->soundSink().isEmpty();
    QStringList broken;
    // The level heard at the starting volume, the reference for the ratio at the end.
    const double loud = hearing ? heardLevel(true, &broken) : -1;
    if (hearing) {
        JOURNEY_CHECK(
            QStringLiteral("at %1 the film is heard (%2)").arg(start).arg(loud, 0, 'f', 4),
            loud > 0.005);
        JOURNEY_CHECK(QStringLiteral("the film sounds without a gap (broken blocks: %1)")
                          .arg(broken.join(QStringLiteral("; "))),
                      broken.size() <= MonitorRecorder::kBrokenBlocksAllowed);
    } else {
        recorder().check(
            QStringLiteral("the recorded level is not checked: no sound server reachable"), true);
    }

    // Muting shows the silent icon, disables the slider and mutes the player's volume manager.
    click(mute);
    JOURNEY_WAIT(QStringLiteral("mute shows the silent icon and disables the slider"),
                 button->isMuted() &&
                     button->icon().path() == QStringLiteral(":/svg/volume-0.svg") &&
                     !level->isEnabled() && player->volumeManager()->isMuted());
    if (hearing) {
        // A recorder that did not open gives -1 and fails the check, as does anything at 0.001 or
        // above.
        const double muted = heardLevel(false, nullptr);
        JOURNEY_CHECK(QStringLiteral("muted, nothing is heard (%1)").arg(muted, 0, 'f', 4),
                      muted >= 0 && muted < 0.001);
    }
    picture(QStringLiteral("muted"));
    // Unmuting must restore the icon for the starting level.
    click(mute);
    JOURNEY_WAIT(QStringLiteral("unmuted, the level's icon and the slider come back"),
                 !button->isMuted() && button->icon().path() == iconOf(start) &&
                     level->isEnabled() && !player->volumeManager()->isMuted());
    // The pointer leaving must close the popup.
    movePointerAway(s.window);
    JOURNEY_WAIT(QStringLiteral("the popup closes when the pointer leaves"),
                 !button->isPopupVisible());

    // The wheel over the picture: 5 a notch, shown in the bubble.
    const QPoint overPicture = render->mapToGlobal(render->stack()->geometry().center());
    // The first visible bubble with a text over the picture.
    const auto bubbleText = [render] {
        for (PopupOverlay *bubble : render->findChildren<PopupOverlay *>()) {
            if (bubble->isVisible() && !bubble->text().isEmpty())
                return bubble->text();
        }
        return QString();
    };
    const auto reachedLevel = [&] {
        return QStringLiteral("level %1, bubble \"%2\"").arg(level->value()).arg(bubbleText());
    };
    // X button 5 turns the wheel down and lowers the level by 5; button 4 turns it up and raises
    // it. Down then up leaves the level where it started unless it hit a limit: 100 gives 95, then
    // 100.
    const QList<QPair<int, int>> notches = {{5, -1}, {4, 1}};
    int now = start;
    for (const auto &notch : notches) {
        XTestInput::moveTo(overPicture);
        QTest::qWait(20);
        // Bounded to 0 to 100, so a notch down from 0 expects 0.
        const int expected = qBound(0, now + notch.second * 5, 100);
        XTestInput::fake(XCB_BUTTON_PRESS, uint8_t(notch.first));
        XTestInput::fake(XCB_BUTTON_RELEASE, uint8_t(notch.first));
        JOURNEY_WAIT_SHOWING(
            QStringLiteral("a wheel notch %1 over the picture gives %2, with the bubble")
                .arg(notch.second > 0 ? QStringLiteral("up") : QStringLiteral("down"))
                .arg(expected),
            level->value() == expected &&
                bubbleText() == QStringLiteral("Volume: %1").arg(expected),
            reachedLevel());
        picture(notch.second > 0 ? QStringLiteral("wheel-up") : QStringLiteral("wheel-down"));
        now = expected;
    }

    // The heard level follows the level set with the wheel.
    const int target = now >= 60 ? now - 50 : now + 40;
    XTestInput::moveTo(overPicture);
    QTest::qWait(20);
    for (int i = 0; i < qAbs(target - now) / 5; ++i) {
        // Button 5 lowers, button 4 raises, one notch of 5 per press.
        const uint8_t wheel = target < now ? 5 : 4;
        XTestInput::fake(XCB_BUTTON_PRESS, wheel);
        XTestInput::fake(XCB_BUTTON_RELEASE, wheel);
    }
    JOURNEY_WAIT_SHOWING(QStringLiteral("the wheel sets %1 from %2").arg(target).arg(now),
                         level->value() == target &&
                             bubbleText() == QStringLiteral("Volume: %1").arg(target),
                         reachedLevel());
    if (hearing) {
        QStringList gaps;
        const double heard = heardLevel(true, &gaps);
        JOURNEY_CHECK(QStringLiteral("the film sounds without a gap at %1 (broken blocks: %2)")
                          .arg(target)
                          .arg(gaps.join(QStringLiteral("; "))),
                      gaps.size() <= MonitorRecorder::kBrokenBlocksAllowed);
        // The level heard now against the level heard at the start; 0 if the start was not heard.
        const double ratio = loud > 0 ? heard / loud : 0;
        // The ratio due is the ratio of the two levels: from 100 to 50 that is 0.50.
        const double due = double(target) / double(now);
        JOURNEY_CHECK(QStringLiteral("the heard level follows: %1 of the level at %2, %3 due")
                          .arg(ratio, 0, 'f', 2)
                          .arg(now)
                          .arg(due, 0, 'f', 2),
                      qAbs(ratio - due) < 0.2 * due);
    }
    picture(QStringLiteral("level-follows"));
    movePointerAway(s.window);
}

// The last slot, though its journey is 01-shutdown: it closes the program so that the next start
// can show what came back.
void tst_Journeys::closeSavesAndReopens()
{
    recorder().beginJourney(QStringLiteral("01-shutdown"),
                            QStringLiteral("1. Start-up and shutdown: closing and the next start"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    Document *doc = currentDocument();
    QVERIFY(doc);
    // The next start has the fake speakers only: the sound goes back to the default device.
    if (!harness()->soundSink().isEmpty())
        SettingsProvider::instance()->set_audioRenderDevice(QStringLiteral("default"));
    // The project's id, the window's size and the media count are handed to the harness, for the
    // next start to compare with.
    harness()->expectReopen(doc->uuid(), window->size(), mediaCount(doc->mediaLibraryModel()));
    recorder().step(QStringLiteral("before-closing"));
    // close() gives false when the window refused to close; a window already hidden counts as
    // closed too.
    QVERIFY(window->close() || !window->isVisible());
    recorder().check(QStringLiteral("the window closed"), !window->isVisible());
}

// Journeys 1 to 13 follow one another in one run of the program, which closes at the end and is
// started again to see what came back.
namespace {
// Registered while the static is initialised, before the test program's main runs, under the set
// name "part1".
const bool registered =
    JourneySets::add("part1", [](JourneyHarness &harness, int argc, char **argv) {
        // Begins the journey that startUp continues; startUp adds its steps without beginning a
        // journey of its own.
        harness.recorder().beginJourney(QStringLiteral("01-startup"),
                                        QStringLiteral("1. Start-up and shutdown"));
        // The program plays to the sound server when one is reachable, so that journey 11 and
        // 13 can hear it on a sink of their own.
        PrivateSink sink;
        // Without a loaded sink no name is given, and the journeys fall back to the fake speakers
        // or skip the recording.
        if (sink.isLoaded())
            harness.setSoundSink(sink.name());
        // The reopen argument is passed along for the second start of the program, after the first
        // one closes.
        return harness.run<tst_Journeys>(argc, argv,
                                         QString::fromLatin1(JourneyHarness::kReopenArgument));
    });
} // namespace

#include "tst_journeys.moc"
