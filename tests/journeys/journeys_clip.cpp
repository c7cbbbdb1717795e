// The properties of a clip as a user edits them: a video, a photo and a sound on the storyboard,
// then each page and popup a clip offers, driven through the real windows with a picture of
// every step.
#include "application.h"
#include "document/croplogic.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "document/types.h"
#include "journeytest.h"
#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/mainwindow.h"
#include "ui/player/player.h"
#include "ui/properties/audiosilencepopup.h"
#include "ui/properties/clippropertieswidget.h"
#include "ui/properties/cropeditor.h"
#include "ui/properties/croppopup.h"
#include "ui/properties/croppopupbutton.h"
#include "ui/properties/durationpopup.h"
#include "ui/properties/editors/durationeditor.h"
#include "ui/properties/motionpopup.h"
#include "ui/properties/pippage.h"
#include "ui/properties/privateeffectspage.h"
#include "ui/properties/privatetextpage.h"
#include "ui/properties/propertyeditor.h"
#include "ui/properties/stickerspage.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/widgets/resizeroverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorslider.h"
#include "vordesktopapp/widgets/vorspinbox.h"
#include "xtestinput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace JourneyUi;
using Page = UiEnums::Page;

namespace {

// File names in the harness's media folder; the clips are found on the storyboard through their
// library rows by these names.
const QString kVideo = QStringLiteral("clip_h264_aac.mp4");
const QString kPhoto = QStringLiteral("photo.jpg");
const QString kSound = QStringLiteral("tone.wav");
// Rows of the text page's preset list that carry this uuid are passed over when a preset is
// chosen.
const QString kNoPreset = QStringLiteral("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}");

// The real pointer pressed at from, pulled to to in steps, and let go there.
void pointerDrag(const QPoint &from, const QPoint &to, int steps = 10)
{
    // The pointer moves through XTest, so the X server delivers real events. The waits let the
    // program see the press, each move and the release in turn.
    XTestInput::moveTo(from);
    QTest::qWait(40);
    XTestInput::fake(XCB_BUTTON_PRESS, 1);
    QTest::qWait(40);
    for (int step = 1; step <= steps; ++step) {
        // The points are spaced evenly, and the last one is to itself. From (100, 50) to (200, 50)
        // in 10 steps, step 3 is at (130, 50).
        XTestInput::moveTo(from + (to - from) * step / steps);
        QTest::qWait(30);
    }
    QTest::qWait(60);
    XTestInput::fake(XCB_BUTTON_RELEASE, 1);
    QTest::qWait(60);
}

void pointerClick(const QPoint &at)
{
    XTestInput::moveTo(at);
    QTest::qWait(40);
    // Press and release come with no wait between them, as in a quick click.
    XTestInput::fake(XCB_BUTTON_PRESS, 1);
    XTestInput::fake(XCB_BUTTON_RELEASE, 1);
    QTest::qWait(40);
}

QPoint centreOf(QWidget *widget)
{
    // In global coordinates, because XTest moves the pointer across the whole screen.
    return widget->mapToGlobal(widget->rect().center());
}

// A slider's handle pulled by the real pointer to where the value lies; to an end of the range
// the pointer goes a little past it, as a hand does.
void dragSliderTo(VorSlider *slider, int value)
{
    // A value at or above the maximum aims 30 px to the right of its point, and one at or below
    // the minimum aims 30 px to the left. Any other value aims at its point exactly.
    const int past = value >= slider->maximum() ? 30 : value <= slider->minimum() ? -30 : 0;
    // The drag starts at the handle's current centre, so the slider sees the handle itself being
    // grabbed.
    pointerDrag(centreOf(slider->posHandle()),
                slider->mapToGlobal(slider->pointFromValue(value)) + QPoint(past, 0));
}

// A widget of that name anywhere on the screen, in a window of its own or inside one.
template <typename T> T *shownWidget(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A top-level window with that name counts as well, such as a popup shown in a window of
        // its own.
        auto *found = top->objectName() == name ? qobject_cast<T *>(top) : nullptr;
        if (!found)
            found = top->findChild<T *>(name);
        // A hidden match is passed over and the search goes on to the next window.
        if (found && found->isVisible())
            return found;
    }
    return nullptr;
}

// What the screen shows where the widget is.
QImage screenOf(QWidget *widget)
{
    const QPoint corner = widget->mapToGlobal(QPoint());
    // Grabs from the screen rather than asking the widget to paint, so the picture is what is
    // actually shown, overlays included.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, corner.x(), corner.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that differ clearly between two pictures of one size.
double differingShare(const QImage &a, const QImage &b)
{
    // Pictures of different sizes, or null ones, count as wholly different.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Adds the differences of the three channels. (100, 100, 100) against (130, 120, 115)
            // gives 30 + 20 + 15 = 65, which is over 60 and so counts as differing.
            const int d = std::abs(qRed(pa[x]) - qRed(pb[x])) +
                          std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            differing += d > 60 ? 1 : 0;
        }
    }
    // This is a share of all the pixels. In a 480×270 picture, 0.002 is about 259 pixels.
    return double(differing) / double(qint64(a.width()) * a.height());
}

// The share of the picture's middle (the middle third each way) that is not black.
double litShare(const QImage &picture)
{
    // A 300×150 picture gives its middle as the 100×50 block starting at (100, 50).
    const QImage middle = picture.copy(picture.width() / 3, picture.height() / 3,
                                       picture.width() / 3, picture.height() / 3);
    qint64 lit = 0;
    for (int y = 0; y < middle.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(middle.constScanLine(y));
        for (int x = 0; x < middle.width(); ++x)
            lit += std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 40 ? 1 : 0;
    }
    return middle.isNull() ? 0.0 : double(lit) / double(qint64(middle.width()) * middle.height());
}

// The picture once it stands still: looks 150 ms apart that agree for a second. On a loaded
// machine the renderer can stand still for longer than one such gap in the middle of a change.
QImage settledScreenOf(QWidget *widget)
{
    QImage last = screenOf(widget);
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer unchanged;
    unchanged.start();
    // A picture that never holds still for a second is returned as it was last seen, once kWaitMs
    // has passed.
    while (clock.elapsed() < kWaitMs) {
        QTest::qWait(150);
        const QImage now = screenOf(widget);
        // Any change restarts the quiet clock. If the picture changes at the 450 ms look and then
        // holds, the loop returns at the 1500 ms look, 1050 ms after that change.
        if (now != last) {
            last = now;
            unchanged.restart();
        } else if (unchanged.elapsed() >= 1000) {
            return now;
        }
    }
    return last;
}

// Until the window on the screen shows what changed and stands still (a page slid in, a fade
// ended): two looks in a row alike. Only a picture for the reader follows, so a window that
// keeps changing is taken as it is at the ceiling.
void settleScreenOf(QWidget *widget)
{
    // Without a window there is nothing to wait for.
    if (!widget)
        return;
    QImage last = screenOf(widget);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        QTest::qWait(100);
        const QImage now = screenOf(widget);
        // Two looks 100 ms apart that are alike count as settled; this is shorter than
        // settledScreenOf, because only a picture for the reader follows.
        if (now == last)
            return;
        last = now;
    }
}

QString undoText(Document *doc)
{
    // The text of the step that Undo would take back next; the journeys compare it with the name
    // each edit should give its step.
    return doc->undoStack()->undoText();
}

} // namespace

// QTest runs the private slots in the order they are declared, and each journey builds on what the
// earlier ones leave. setUpClips finds the three clips. speed leaves the video at twice its speed,
// and audioPage leaves the volume at 0 with the fades at their limit, which resetToDefaults then
// expects.
class ClipJourneys : public JourneyTest
{
    Q_OBJECT

public:
    using JourneyTest::JourneyTest;

private slots:
    void setUpClips();
    void generalSliders();
    void speed();
    void reverse();
    void audioPage();
    void resetToDefaults();
    void cropPage();
    void trimPage();
    void popups();
    void filtersPage();
    void textPage();
    void pipPage();
    void stickersPage();

private:
    // The step's picture once the windows have painted what changed.
    void snap(const QString &name)
    {
        // Settling first, so the picture shows the change that the last action made.
        settleScreenOf(mainWindow());
        recorder().step(name);
    }
    ClipPropertiesWidget *panel() const
    {
        // Null while there is no main window.
        return mainWindow() ? mainWindow()->findChild<ClipPropertiesWidget *>() : nullptr;
    }
    // The toolbar's page button of that text, once the page is shown by its click.
    bool showPage(const QString &buttonText, Page page);
    bool selectClip(const QString &uuid);
    QString clipOf(const QString &libraryName) const;
    // The steps that Undo can take back: an edit after an Undo replaces the steps undone.
    int steps() const { return currentDocument()->undoStack()->index(); }
    QSharedPointer<DocClip> clip(const QString &uuid) const
    {
        // Looked up in the current document on every call, so values read after an Undo or a Redo
        // come from the clip as it is then.
        return currentDocument()->clip(uuid);
    }

    // The storyboard uuids of the three clips, found by setUpClips and used by every later
    // journey.
    QString m_video;
    QString m_photo;
    QString m_sound;
};

bool ClipJourneys::showPage(const QString &buttonText, Page page)
{
    MainWindow *window = mainWindow();
    // A page already shown needs no button, and nothing is clicked.
    if (window->currentPage() == page)
        return true;
    VorButton *button = buttonWithText(window, buttonText);
    // verify records the check on the page and returns its result, so a missing button ends the
    // call here.
    if (!verify(QStringLiteral("the page button \"%1\" shows").arg(buttonText),
                button && button->isVisible()))
        return false;
    click(button);
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms until the page shows or kWaitMs runs out; the check below records which
    // happened.
    while (window->currentPage() != page && clock.elapsed() < kWaitMs)
        QTest::qWait(20);
    // The stack slides the page in: the pictures show it in place.
    settleScreenOf(window);
    return verify(QStringLiteral("\"%1\" shows its page").arg(buttonText),
                  window->currentPage() == page);
}

bool ClipJourneys::selectClip(const QString &uuid)
{
    MainWindow *window = mainWindow();
    auto *storyboard = window->findChild<SimpleTimelineWidget *>();
    // Property pages blur the storyboard: the library's page takes the clicks again.
    if (window->currentPage() != Page::MediaLibrary) {
        // Asked for directly, since the storyboard may be blurred at that point and would not take
        // a click.
        window->requestPage(Page::MediaLibrary);
        QElapsedTimer clock;
        clock.start();
        while (window->currentPage() != Page::MediaLibrary && clock.elapsed() < kWaitMs)
            QTest::qWait(20);
        settleScreenOf(window);
    }
    // A clip that is already selected is left as it is.
    if (window->selectedClipName() == uuid)
        return true;
    SimpleTimelineClipWidget *tile = storyboard ? storyboard->clipWidget(uuid) : nullptr;
    // No storyboard or no tile for that uuid: the selection fails without a click.
    if (!tile)
        return false;
    click(tile);
    QElapsedTimer clock;
    clock.start();
    while (window->selectedClipName() != uuid && clock.elapsed() < kWaitMs)
        QTest::qWait(20);
    // The result is whether the window names the clip as selected once polling ends.
    return window->selectedClipName() == uuid;
}

QString ClipJourneys::clipOf(const QString &libraryName) const
{
    Document *doc = currentDocument();
    MediaLibraryModel *model = doc->mediaLibraryModel();
    // The library item's uuid comes from the model row that shows this file name.
    const QModelIndex item = indexOfFile(model, libraryName);
    const QString library = item.data(MediaLibraryModel::UuidRole).toString();
    // Tracks are walked in index order and clips in their sorted order, and the first clip made
    // from that item wins. Nothing found yields an empty result, which setUpClips waits to see
    // change.
    for (const QString &track : doc->trackUuidsByIndex()) {
        for (const QString &uuid : doc->sortedClipsOfTrack(track)) {
            if (doc->clip(uuid)->libraryUuid() == library)
                return uuid;
        }
    }
    return QString();
}

void ClipJourneys::setUpClips()
{
    recorder().beginJourney(QStringLiteral("14-setup"),
                            QStringLiteral("14. Clip properties: a video, a photo and a sound"));
    JOURNEY_SCREEN(s);
    // The window is made active first, so that the drop and the key clicks later on reach it.
    s.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.window, TestWaits::kCeilingMs));

    // The three files dropped on the window.
    QList<QUrl> urls;
    for (const QString &name : {kVideo, kPhoto, kSound})
        urls << QUrl::fromLocalFile(harness()->mediaFolder() + QLatin1Char('/') + name);
    // All three files travel in one drag; the enter event goes first and the drop follows, in the
    // order a real drag delivers them.
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = s.window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window, &enter);
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window, &drop);
    // The import must be over and must hold exactly three files before any tile is used.
    JOURNEY_WAIT(QStringLiteral("the three files are imported"),
                 !s.model->isImporting() && mediaCount(s.model) == 3);

    // Each placed from its tile's menu, after the tile selected last.
    QAbstractItemModel *shown = s.view->model();
    auto *render = s.player->findChild<QWidget *>(QStringLiteral("RenderContainer"));
    QVERIFY(render);
    for (const QString &name : {kVideo, kPhoto, kSound}) {
        const QPersistentModelIndex item = indexOfFile(shown, name);
        QVERIFY(item.isValid());
        const QPoint at = settledRect(s.view, item).center();
        // The left click selects only this tile. The menu's entry counts the selected items, so it
        // reads "Add 1 items" only when this tile alone is selected.
        click(s.view->viewport(), at);
        rightClick(s.view->viewport(), at);
        JOURNEY_WAIT(QStringLiteral("the menu of %1 offers \"Add 1 items to timeline\"").arg(name),
                     menuEntry(QStringLiteral("Add 1 items to timeline")));
        click(menuEntry(QStringLiteral("Add 1 items to timeline")));
        // The menu must be gone as well, so that the next tile's right click opens a fresh menu.
        JOURNEY_WAIT(QStringLiteral("%1 is on the storyboard").arg(name),
                     !clipOf(name).isEmpty() && !shownMenu());
        // The preview check applies only to the first clip placed, the video.
        if (name != kVideo)
            continue;
        // The first clip of an empty project: its picture shows without any other click.
        JOURNEY_WAIT(QStringLiteral("the preview shows the first placed video at once"),
                     litShare(screenOf(render)) > 0.5);
        snap(QStringLiteral("first-clip-placed"));
    }
    m_video = clipOf(kVideo);
    m_photo = clipOf(kPhoto);
    m_sound = clipOf(kSound);
    // Graphics share one row and sound has its own, and the photo follows the video because it was
    // placed after it.
    JOURNEY_CHECK(QStringLiteral("the video and the photo on the graphic row, in this order"),
                  s.doc->sortedClipsOfTrack(s.doc->mainVideoTrack(false)) ==
                      (QStringList{m_video, m_photo}));
    JOURNEY_CHECK(QStringLiteral("the sound on the audio row"),
                  s.doc->sortedClipsOfTrack(s.doc->mainAudioTrack(false)) == QStringList{m_sound});
    movePointerAway(s.window);
    QVERIFY(selectClip(m_video));
    // Both General and Audio must show; a video offers both pages.
    JOURNEY_WAIT(QStringLiteral("the video's page buttons show"),
                 buttonWithText(s.window, QStringLiteral("General"))->isVisible() &&
                     buttonWithText(s.window, QStringLiteral("Audio"))->isVisible());
    // The preview shows the selected video's first frame, not a black picture.
    JOURNEY_WAIT(QStringLiteral("the preview shows the video's first frame"),
                 litShare(screenOf(render)) > 0.5);
    snap(QStringLiteral("video-selected"));
}

void ClipJourneys::generalSliders()
{
    recorder().beginJourney(QStringLiteral("14a-general"),
                            QStringLiteral("14a. General: one undo step per drag"));
    QVERIFY(selectClip(m_video));
    QVERIFY(showPage(QStringLiteral("General"), Page::Prop_General));
    Document *doc = currentDocument();
    auto *render = mainWindow()->player()->findChild<QWidget *>(QStringLiteral("RenderContainer"));
    QVERIFY(render);
    // The reference picture is taken before any drag, once the preview has stood still.
    const QImage untouched = settledScreenOf(render);
    snap(QStringLiteral("general-page"));

    // Each pair is a property and the value its slider is pulled to; the names are also the keys
    // of the clip's properties.
    const QList<QPair<QString, int>> drags = {{QStringLiteral("Brightness"), 40},
                                              {QStringLiteral("Contrast"), -30},
                                              {QStringLiteral("Hue"), 120}};
    for (const auto &drag : drags) {
        auto *slider = qobject_cast<VorSlider *>(panel()->editor(drag.first)->editor());
        QVERIFY(slider && slider->isVisible());
        // The undo index before the drag; a whole drag, from press to release, should add exactly
        // one step.
        const int before = steps();
        dragSliderTo(slider, drag.second);
        // The value is read from the clip again on every poll, not from the slider.
        const auto value = [&] { return clip(m_video)->property(drag.first).toInt(); };
        // Within 3 of the target, since pixels on the slider map to whole values only roughly.
        // With no button held, the drag is known to be over.
        JOURNEY_WAIT(QStringLiteral("%1 follows the drag to about %2 (%3)")
                         .arg(drag.first)
                         .arg(drag.second)
                         .arg(value()),
                     std::abs(value() - drag.second) <= 3 && !QApplication::mouseButtons());
        // The step's text is the property's name in lower case; for Hue it is "Change hue".
        JOURNEY_CHECK(
            QStringLiteral("the drag of %1 is one undo step \"%2\"").arg(drag.first, undoText(doc)),
            steps() == before + 1 &&
                undoText(doc) == QStringLiteral("Change %1").arg(drag.first.toLower()));
        // The slider must show what was written to the clip, not only where the pointer let go.
        JOURNEY_CHECK(QStringLiteral("the slider shows the written value"),
                      slider->value() == value());
    }
    // After these changes the page offers to reset them.
    JOURNEY_CHECK(QStringLiteral("\"Reset to defaults\" offered"),
                  panel()->footerButton(PageWithToolbar::Reset)->isVisible());
    // The hue turned by a third: most of the picture takes other colours.
    JOURNEY_WAIT(QStringLiteral("the preview shows the changed colours"),
                 differingShare(screenOf(render), untouched) > 0.3);
    snap(QStringLiteral("three-drags"));
}

void ClipJourneys::speed()
{
    recorder().beginJourney(
        QStringLiteral("14b-speed"),
        QStringLiteral("14b. Speed: the playhead keeps its place in the media"));
    QVERIFY(selectClip(m_video));
    QVERIFY(showPage(QStringLiteral("General"), Page::Prop_General));
    Document *doc = currentDocument();
    Player *player = mainWindow()->player();

    // The playhead pulled to the middle of the video.
    auto *position = player->findChild<VorSlider *>(QStringLiteral("PlayerPosSlider"));
    QVERIFY(position && position->posHandle());
    // The value halfway along the position slider; for a range of 0–1000 that is 500.
    const int middle = (position->minimum() + position->maximum()) / 2;
    dragSliderTo(position, middle);
    // The playhead must stand at least 300 ms inside both ends of the clip, so that halving the
    // clip keeps it inside.
    JOURNEY_WAIT(QStringLiteral("the playhead stands inside the video"),
                 player->currentTime() > clip(m_video)->position() + Time::fromMsec(300) &&
                     player->currentTime() < clip(m_video)->end() - Time::fromMsec(300));
    // The moment of the media under the playhead, kept to compare after the speed changes.
    const qint64 mediaBefore = clip(m_video)->mediaTimeAt(player->currentTime().ticks());
    const Time durationBefore = clip(m_video)->duration();
    snap(QStringLiteral("playhead-in-the-middle"));

    auto *slider = qobject_cast<VorSlider *>(panel()->editor(QStringLiteral("Speed"))->editor());
    QVERIFY(slider);
    const QList<double> speeds = ClipProperties::videoSpeedValues();
    // The speed slider's value is an index into this list of speeds, so the target is the position
    // of 2.0 in the list. The list must hold it to the right of the current speed.
    const int twice = speeds.indexOf(2.0);
    QVERIFY(twice > slider->value());
    const int before = steps();
    dragSliderTo(slider, twice);
    JOURNEY_WAIT(QStringLiteral("the video plays twice as fast"),
                 qFuzzyCompare(clip(m_video)->property(QStringLiteral("Speed")).toDouble(), 2.0));
    JOURNEY_CHECK(QStringLiteral("as one undo step \"Change speed\""),
                  steps() == before + 1 && undoText(doc) == QStringLiteral("Change speed"));
    // Twice the new duration must be within 40 ms of the old one, so a 2000 ms clip now lasts
    // about 1000 ms.
    JOURNEY_CHECK(QStringLiteral("the video lasts half as long"),
                  std::llabs(clip(m_video)->duration().ticks() * 2 - durationBefore.ticks()) <
                      Time::fromMsec(40).ticks());
    const auto mediaNow = [&] { return clip(m_video)->mediaTimeAt(player->currentTime().ticks()); };
    // The same moment of the media, within 40 ms, must still be under the playhead, so the
    // playhead has moved on the timeline as the clip shrank.
    JOURNEY_WAIT(
        QStringLiteral("the playhead shows the same moment of the media (%1 ms, was %2 ms)")
            .arg(mediaNow() / Time::TicksPerMsec)
            .arg(mediaBefore / Time::TicksPerMsec),
        std::llabs(mediaNow() - mediaBefore) <= Time::fromMsec(40).ticks());
    snap(QStringLiteral("twice-as-fast"));
}

void ClipJourneys::reverse()
{
    recorder().beginJourney(QStringLiteral("14c-reverse"), QStringLiteral("14c. Reverse"));
    QVERIFY(selectClip(m_video));
    QVERIFY(showPage(QStringLiteral("General"), Page::Prop_General));
    Document *doc = currentDocument();
    // The Reverse editor is a button that toggles on each click.
    auto *check = qobject_cast<VorButton *>(panel()->editor(QStringLiteral("Reverse"))->editor());
    QVERIFY(check && check->isVisible());
    const int before = steps();
    pointerClick(centreOf(check));
    JOURNEY_WAIT(QStringLiteral("the video plays backwards"), clip(m_video)->isReversed());
    JOURNEY_CHECK(QStringLiteral("as one undo step \"Reverse clip\""),
                  steps() == before + 1 && undoText(doc) == QStringLiteral("Reverse clip"));
    VorButton *audio = buttonWithText(mainWindow(), QStringLiteral("Audio"));
    // The Audio button hides while the clip plays backwards.
    JOURNEY_WAIT(QStringLiteral("a reversed video offers no Audio page"), !audio->isVisible());
    snap(QStringLiteral("reversed"));

    pointerClick(centreOf(check));
    JOURNEY_WAIT(QStringLiteral("a second click plays it forwards again"),
                 !clip(m_video)->isReversed() && steps() == before + 2);
    JOURNEY_WAIT(QStringLiteral("the Audio page is back"), audio->isVisible());
    snap(QStringLiteral("forwards-again"));
}

void ClipJourneys::audioPage()
{
    recorder().beginJourney(QStringLiteral("14d-audio"),
                            QStringLiteral("14d. Audio: volume 0–400, fades up to half the clip"));
    QVERIFY(selectClip(m_video));
    QVERIFY(showPage(QStringLiteral("Audio"), Page::Prop_Audio));
    Document *doc = currentDocument();
    auto *volume = qobject_cast<VorSlider *>(panel()->editor(QStringLiteral("Volume"))->editor());
    QVERIFY(volume && volume->isVisible());
    // The range is read from the slider on the page; 100 is the value the video started with.
    JOURNEY_CHECK(QStringLiteral("the volume goes from 0 to 400 (%1–%2), now 100")
                      .arg(volume->minimum())
                      .arg(volume->maximum()),
                  volume->minimum() == 0 && volume->maximum() == 400 && volume->value() == 100);
    snap(QStringLiteral("audio-page"));

    int before = steps();
    // Pulled to 400, the maximum, so dragSliderTo aims 30 px past the end.
    dragSliderTo(volume, 400);
    JOURNEY_WAIT(QStringLiteral("the volume pulled to the end is 400"),
                 clip(m_video)->property(QStringLiteral("Volume")).toInt() == 400);
    JOURNEY_CHECK(QStringLiteral("as one undo step \"Change volume\""),
                  steps() == before + 1 && undoText(doc) == QStringLiteral("Change volume"));
    before = steps();
    dragSliderTo(volume, 0);
    JOURNEY_WAIT(QStringLiteral("and to the start, 0"),
                 clip(m_video)->property(QStringLiteral("Volume")).toInt() == 0);
    JOURNEY_CHECK(QStringLiteral("one undo step again"), steps() == before + 1);
    snap(QStringLiteral("volume-0"));

    // The video lasts 1 s at twice its speed: its fades may take half of it.
    const Time limit = std::min(Time::fromMsec(10000), Time(clip(m_video)->duration().ticks() / 2));
    for (const QString &key : {QStringLiteral("FadeIn"), QStringLiteral("FadeOut")}) {
        // The fade editor is pulled like a slider, and its time range is read through timeMinimum
        // and timeMaximum.
        auto *fade = qobject_cast<DurationEditor *>(panel()->editor(key)->editor());
        QVERIFY(fade && fade->isVisible());
        JOURNEY_CHECK(
            QStringLiteral("%1 reaches %2 ms at most (min(10 s, duration / 2)), shows %3 ms")
                .arg(key)
                .arg(limit.toMsec())
                .arg(fade->timeMaximum().toMsec()),
            fade->timeMaximum() == limit && fade->timeMinimum() == Time(0));
        before = steps();
        // Pulled to its slider maximum, which must write exactly the limit as a time.
        dragSliderTo(fade, fade->maximum());
        JOURNEY_WAIT(QStringLiteral("%1 pulled to the end is the limit").arg(key),
                     clip(m_video)->property(key).value<Time>() == limit);
        // Each fade names its own step.
        const QString text = key == QLatin1String("FadeIn") ? QStringLiteral("Change fade in")
                                                            : QStringLiteral("Change fade out");
        JOURNEY_CHECK(QStringLiteral("as one undo step \"%1\"").arg(undoText(doc)),
                      steps() == before + 1 && undoText(doc) == text);
    }
    snap(QStringLiteral("fades-at-the-limit"));
}

void ClipJourneys::resetToDefaults()
{
    recorder().beginJourney(QStringLiteral("14e-reset"),
                            QStringLiteral("14e. Reset to defaults as one step"));
    QVERIFY(selectClip(m_video));
    Document *doc = currentDocument();
    // General and then Audio, each reset by its own footer button.
    for (const auto &page : {qMakePair(QStringLiteral("General"), Page::Prop_General),
                             qMakePair(QStringLiteral("Audio"), Page::Prop_Audio)}) {
        QVERIFY(showPage(page.first, page.second));
        auto *reset = qobject_cast<VorButton *>(panel()->footerButton(PageWithToolbar::Reset));
        JOURNEY_WAIT(QStringLiteral("\"Reset to defaults\" offered on %1").arg(page.first),
                     reset && reset->isVisible() &&
                         reset->text() == QStringLiteral("Reset to defaults"));
        // The picture shows the changed values before the reset; the journey's pictures are named
        // after the page, for example general-changed.
        snap(page.first.toLower() + QStringLiteral("-changed"));
        const int before = steps();
        click(reset);
        // The General reset also brings the speed back to 1, undoing the 2.0 that the speed
        // journey left.
        const bool general = page.second == Page::Prop_General;
        const QStringList keys =
            general ? QStringList{QStringLiteral("Brightness"), QStringLiteral("Contrast"),
                                  QStringLiteral("Hue")}
                    : QStringList{QStringLiteral("Volume"), QStringLiteral("FadeIn"),
                                  QStringLiteral("FadeOut")};
        const auto allDefault = [&] {
            const QSharedPointer<DocClip> c = clip(m_video);
            if (general)
                return c->property(keys.at(0)).toInt() == 0 &&
                       c->property(keys.at(1)).toInt() == 0 &&
                       c->property(keys.at(2)).toInt() == 0 &&
                       qFuzzyCompare(c->property(QStringLiteral("Speed")).toDouble(), 1.0);
            // The Audio defaults are volume 100 with no fade in and no fade out.
            return c->property(keys.at(0)).toInt() == 100 &&
                   c->property(keys.at(1)).value<Time>() == Time(0) &&
                   c->property(keys.at(2)).value<Time>() == Time(0);
        };
        JOURNEY_WAIT(QStringLiteral("%1 is back at its defaults").arg(page.first), allDefault());
        const QString text = general ? QStringLiteral("Reset general properties")
                                     : QStringLiteral("Reset audio properties");
        // The step's text is checked as a single step, so every value goes back with one Undo.
        JOURNEY_CHECK(QStringLiteral("as one undo step \"%1\" (%2)").arg(text, undoText(doc)),
                      steps() == before + 1 && undoText(doc) == text);
        // With nothing left to reset, the footer button hides.
        JOURNEY_WAIT(QStringLiteral("nothing left to reset: the button goes"), !reset->isVisible());
        snap(page.first.toLower() + QStringLiteral("-reset"));
    }
    // One Undo brings every value of the reset back.
    click(undoRedoButtons(mainWindow()).first);
    // The last reset was Audio's, so this Undo brings back audioPage's volume of 0 and its fades.
    JOURNEY_WAIT(QStringLiteral("one Undo brings the fades and the volume back"),
                 clip(m_video)->property(QStringLiteral("Volume")).toInt() == 0 &&
                     clip(m_video)->property(QStringLiteral("FadeIn")).value<Time>() > Time(0));
    // The second of the pair is Redo.
    click(undoRedoButtons(mainWindow()).second);
    JOURNEY_WAIT(QStringLiteral("Redo resets them again"),
                 clip(m_video)->property(QStringLiteral("Volume")).toInt() == 100);
    snap(QStringLiteral("undone-and-redone"));
}

void ClipJourneys::cropPage()
{
    recorder().beginJourney(QStringLiteral("14f-crop"),
                            QStringLiteral("14f. Crop: the page and the popup's presets"));
    QVERIFY(selectClip(m_video));
    Document *doc = currentDocument();
    auto *storyboard = mainWindow()->findChild<SimpleTimelineWidget *>();
    // The video's tile on the storyboard, whose badge opens the crop presets.
    SimpleTimelineClipWidget *tile = storyboard->clipWidget(m_video);
    QVERIFY(tile);
    // A 4:3 video in a 16:9 project: its tile offers the crop presets.
    auto *badge = tile->findChild<CropPopupButton *>();
    JOURNEY_CHECK(QStringLiteral("the tile shows its crop button"), badge && badge->isVisible());
    CropPopup *popup = CropPopup::instance();
    // The preset is read from the document each time, not from the popup.
    const auto presetOf = [&] { return CropLogic::readInfo(doc, m_video).preset; };
    for (const CropLogic::CropPreset preset :
         {CropLogic::CropPreset::BlurredBars, CropLogic::CropPreset::RemoveBlackBars,
          CropLogic::CropPreset::BlackBars}) {
        const QString name = CropPopup::presetName(preset);
        // A preset that is already in force is passed over, so each pass makes exactly one change.
        if (presetOf() == preset)
            continue;
        pointerClick(centreOf(badge));
        JOURNEY_WAIT(QStringLiteral("the crop button opens the presets"), popup->isVisible());
        // The picture is named after the preset, with spaces turned into dashes.
        snap(QStringLiteral("popup-for-") +
             name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
        const int before = steps();
        pointerClick(centreOf(popup->item(preset)));
        JOURNEY_WAIT(QStringLiteral("\"%1\" chosen").arg(name),
                     !popup->isVisible() && presetOf() == preset);
        // Choosing a preset from the popup is one undo step.
        JOURNEY_CHECK(QStringLiteral("as one undo step"), steps() == before + 1);
        // The badge's tooltip follows the chosen preset.
        JOURNEY_WAIT(QStringLiteral("the tile's button says \"Current size: %1\"").arg(name),
                     badge->toolTip() == QStringLiteral("Current size: %1").arg(name));
    }
    // The loop ends on BlackBars, the last preset in its list.
    snap(QStringLiteral("black-bars"));

    // "Custom" leads to the crop page with its frame.
    pointerClick(centreOf(badge));
    JOURNEY_WAIT(QStringLiteral("the presets open again"), popup->isVisible());
    // Custom makes no crop here; it leads to the crop page.
    pointerClick(centreOf(popup->item(CropLogic::CropPreset::Custom)));
    JOURNEY_WAIT(QStringLiteral("\"Custom\" shows the Crop page"),
                 mainWindow()->currentPage() == Page::Prop_Crop);
    // The crop editor must be visible, and the document must hold the Crop strategy.
    JOURNEY_WAIT(QStringLiteral("the crop frame shows on it"),
                 panel()->cropEditor()->isVisible() &&
                     CropLogic::readInfo(doc, m_video).frameScaleStrategy == Enums::Crop);
    snap(QStringLiteral("crop-page"));

    // The page's own choice of size: "Scale to fit" puts the frame away, "Crop" brings it back,
    // each as one undo step "Change crop".
    QWidget *cropPage = panel()->pageWidget(Page::Prop_Crop);
    // Scale to fit first and then Crop, so the journey ends with the frame shown again.
    for (const bool crop : {false, true}) {
        VorButton *choice = buttonWithText(cropPage, crop ? QStringLiteral("Crop")
                                                          : QStringLiteral("Scale to fit"));
        QVERIFY(choice && choice->isVisible());
        const int before = steps();
        pointerClick(centreOf(choice));
        // The strategy in the document and whether the crop editor shows must agree with the
        // button that was chosen.
        JOURNEY_WAIT(crop ? QStringLiteral("\"Crop\" shows the crop frame again")
                          : QStringLiteral("\"Scale to fit\" puts the crop frame away"),
                     CropLogic::readInfo(doc, m_video).frameScaleStrategy ==
                             (crop ? Enums::Crop : Enums::Fit) &&
                         panel()->cropEditor()->isVisible() == crop);
        JOURNEY_CHECK(QStringLiteral("as one undo step \"Change crop\" (%1)").arg(undoText(doc)),
                      steps() == before + 1 && undoText(doc) == QStringLiteral("Change crop"));
        snap(crop ? QStringLiteral("crop-again") : QStringLiteral("scale-to-fit"));
    }
    movePointerAway(mainWindow());
}

void ClipJourneys::trimPage()
{
    recorder().beginJourney(QStringLiteral("14g-trim"),
                            QStringLiteral("14g. Trim: the handles and Done"));
    QVERIFY(selectClip(m_video));
    Document *doc = currentDocument();
    Player *player = mainWindow()->player();
    QVERIFY(showPage(QStringLiteral("Trim"), Page::Prop_Trim));
    auto *slider = player->findChild<TimeSlider *>(QStringLiteral("PlayerPosSlider"));
    QVERIFY(slider);
    // Both trim handles must exist and be visible before they are dragged.
    JOURNEY_WAIT(QStringLiteral("the player shows both trim handles"),
                 slider->lowerTrimHandle() && slider->upperTrimHandle() &&
                     slider->lowerTrimHandle()->isVisible() &&
                     slider->upperTrimHandle()->isVisible());
    snap(QStringLiteral("trim-mode"));
    const int before = steps();
    // The duration before trimming, to compare once Done has written the trim.
    const Time duration = clip(m_video)->duration();
    // A quarter of the slider's range; for 0–1000 that is 250.
    const int quarter = (slider->maximum() - slider->minimum()) / 4;
    QWidget *lower = slider->lowerTrimHandle();
    QWidget *upper = slider->upperTrimHandle();
    // The pointer ends as far from the target's point as it started from the handle's current
    // value. If the handle's centre is 4 px right of that value's point, it ends 4 px right of
    // minimum + quarter.
    pointerDrag(centreOf(lower),
                slider->mapToGlobal(slider->pointFromValue(slider->minimum() + quarter)) +
                    (centreOf(lower) -
                     slider->mapToGlobal(slider->pointFromValue(slider->trimRange().first))));
    pointerDrag(centreOf(upper),
                slider->mapToGlobal(slider->pointFromValue(slider->maximum() - quarter)) +
                    (centreOf(upper) -
                     slider->mapToGlobal(slider->pointFromValue(slider->trimRange().second))));
    // Each handle must have moved more than half a quarter inward, which allows for pixels mapping
    // to values only roughly.
    JOURNEY_WAIT(QStringLiteral("the handles moved in from both ends"),
                 slider->trimRange().first > slider->minimum() + quarter / 2 &&
                     slider->trimRange().second < slider->maximum() - quarter / 2);
    // Moving the handles writes nothing to the document; only Done writes the trim.
    JOURNEY_CHECK(QStringLiteral("nothing is written while trimming"), steps() == before);
    snap(QStringLiteral("handles-moved"));

    auto *done = player->findChild<VorButton *>(QStringLiteral("DoneButton"));
    JOURNEY_CHECK(QStringLiteral("\"Done\" shows"),
                  done && done->isVisible() && done->text() == QStringLiteral("Done"));
    click(done);
    JOURNEY_WAIT(QStringLiteral("Done returns to the library"),
                 mainWindow()->currentPage() == Page::MediaLibrary);
    // Done turns the whole trim into one step.
    JOURNEY_WAIT(
        QStringLiteral("Done writes one undo step \"Change trim\" (%1)").arg(undoText(doc)),
        steps() == before + 1 && undoText(doc) == QStringLiteral("Change trim"));
    // Both ends are trimmed, and the clip is shorter than before.
    JOURNEY_CHECK(QStringLiteral("the video is trimmed at both ends"),
                  clip(m_video)->leftTrim() > Time(0) && clip(m_video)->rightTrim() > Time(0) &&
                      clip(m_video)->duration() < duration);
    snap(QStringLiteral("done"));
}

void ClipJourneys::popups()
{
    recorder().beginJourney(QStringLiteral("14h-popups"),
                            QStringLiteral("14h. The Duration, Motion and Silence popups"));
    Document *doc = currentDocument();
    MainWindow *window = mainWindow();

    // The photo's length.
    QVERIFY(selectClip(m_photo));
    VorButton *durationButton = buttonWithText(window, QStringLiteral("Duration"));
    // A photo's toolbar offers Duration and Motion.
    JOURNEY_WAIT(QStringLiteral("a photo offers Duration and Motion"),
                 durationButton && durationButton->isVisible() &&
                     buttonWithText(window, QStringLiteral("Motion"))->isVisible());
    DurationPopup *duration = DurationPopup::instance();
    int before = steps();
    click(durationButton);
    JOURNEY_WAIT(QStringLiteral("\"Duration\" opens its popup"), duration->isVisible());
    snap(QStringLiteral("duration-popup"));
    // The popup's quick choice of five seconds, found by its object name.
    auto *fiveSeconds = duration->findChild<VorButton *>(QStringLiteral("QuickDuration5"));
    QVERIFY(fiveSeconds);
    JOURNEY_CHECK(QStringLiteral("it offers \"5 sec\""),
                  fiveSeconds->text() == QStringLiteral("5 sec"));
    pointerClick(centreOf(fiveSeconds));
    // The choice closes the popup and sets the photo to exactly 5000 ms.
    JOURNEY_WAIT(QStringLiteral("the photo lasts 5 s"),
                 !duration->isVisible() && clip(m_photo)->duration() == Time::fromMsec(5000));
    JOURNEY_CHECK(QStringLiteral("as one undo step \"%1\"").arg(undoText(doc)),
                  steps() == before + 1 && undoText(doc) == QStringLiteral("Change duration"));

    // Its motion.
    MotionPopup *motion = MotionPopup::instance();
    before = steps();
    click(buttonWithText(window, QStringLiteral("Motion")));
    JOURNEY_WAIT(QStringLiteral("\"Motion\" opens its popup"), motion->isVisible());
    // The motions the popup offers, by their library uuids.
    const QStringList motions = motion->itemUuids();
    JOURNEY_CHECK(QStringLiteral("motions to choose from"), motions.size() > 2);
    snap(QStringLiteral("motion-popup"));
    // The third motion, which needs more than two to be offered.
    const QString chosen = motions.at(2);
    pointerClick(centreOf(motion->item(chosen)));
    // The photo's first MotionEffects entry is the uuid of an effect clip, and its library uuid
    // names the chosen motion. With no entry the result is empty.
    const auto motionOf = [&] {
        const QStringList entries =
            clip(m_photo)->property(ClipProperties::MotionEffects).toStringList();
        const QSharedPointer<DocClip> effect =
            entries.isEmpty() ? QSharedPointer<DocClip>() : doc->clip(entries.first());
        return effect ? effect->libraryUuid() : QString();
    };
    // The popup must close, and the clip must carry the motion that was clicked.
    JOURNEY_WAIT(QStringLiteral("the photo moves with \"%1\"").arg(motion->item(chosen)->text()),
                 !motion->isVisible() && motionOf() == chosen);
    JOURNEY_CHECK(QStringLiteral("as one undo step \"%1\"").arg(undoText(doc)),
                  steps() == before + 1 && undoText(doc) == QStringLiteral("Change motion"));
    snap(QStringLiteral("motion-chosen"));
    movePointerAway(window);

    // Silence before the sound.
    QVERIFY(selectClip(m_sound));
    VorButton *offset = buttonWithText(window, QStringLiteral("Offset"));
    JOURNEY_WAIT(QStringLiteral("a sound offers its silence (\"Offset\")"),
                 offset && offset->isVisible());
    AudioSilencePopup *silence = AudioSilencePopup::instance();
    before = steps();
    // The sound's place before the silence, to compare with afterwards.
    const Time soundAt = clip(m_sound)->position();
    click(offset);
    JOURNEY_WAIT(QStringLiteral("\"Offset\" opens its popup"), silence->isVisible());
    auto *seconds = silence->findChild<VorSpinBox *>(QStringLiteral("SecondsBox"));
    QVERIFY(seconds);
    snap(QStringLiteral("silence-popup"));
    // Every digit is selected, so the typed 2 replaces the box's value, and Return confirms it.
    seconds->setFocus();
    seconds->selectAll();
    QTest::keyClicks(seconds, QStringLiteral("2"));
    QTest::keyClick(seconds, Qt::Key_Return);
    // The popup closes, and the sound now starts exactly 2000 ms later.
    JOURNEY_WAIT(QStringLiteral("2 s of silence put the sound 2 s later"),
                 !silence->isVisible() &&
                     clip(m_sound)->position() == soundAt + Time::fromMsec(2000));
    // The silence is written as a move of the clip.
    JOURNEY_CHECK(QStringLiteral("as one undo step \"%1\"").arg(undoText(doc)),
                  steps() == before + 1 && undoText(doc) == QStringLiteral("Move clip"));
    snap(QStringLiteral("silence-added"));
}

void ClipJourneys::filtersPage()
{
    recorder().beginJourney(QStringLiteral("14i-filters"),
                            QStringLiteral("14i. Filters: numbered in the order applied"));
    QVERIFY(selectClip(m_video));
    QVERIFY(showPage(QStringLiteral("Filters"), Page::Prop_Filters));
    Document *doc = currentDocument();
    auto *page = qobject_cast<PrivateEffectsPage *>(panel()->pageWidget(Page::Prop_Filters));
    QVERIFY(page);
    MediaLibraryView *view = page->view();
    QAbstractItemModel *shown = view->model();
    // At least three filters are needed, because the journey uses rows 0 and 2.
    JOURNEY_WAIT(QStringLiteral("filters to choose from"), shown->rowCount() >= 3);
    const auto effects = [&] {
        // The clip's filters as a list of uuids; the journey checks only its size.
        return clip(m_video)->property(ClipProperties::VideoEffects).toStringList();
    };
    const auto orderOf = [&](int row) {
        // The number that the library's model shows on a filter's tile.
        return shown->index(row, 0).data(MediaLibraryModel::EffectOrderRole).toInt();
    };
    snap(QStringLiteral("filters-page"));

    // The third filter first, then the first: numbered 1 and 2.
    int before = steps();
    // Row 2 and then row 0, one click each, and each click should add one undo step named "Change
    // filter".
    for (const int row : {2, 0}) {
        click(view->viewport(), settledRect(view, shown->index(row, 0)).center());
        JOURNEY_WAIT(QStringLiteral("filter %1 put on, one undo step \"%2\"")
                         .arg(row + 1)
                         .arg(undoText(doc)),
                     steps() == ++before && undoText(doc) == QStringLiteral("Change filter"));
    }
    JOURNEY_CHECK(QStringLiteral("the clip has both filters"), effects().size() == 2);
    // The numbers follow the order in which the filters were applied, not their rows: row 2 is 1
    // and row 0 is 2.
    JOURNEY_CHECK(QStringLiteral("numbered 1 (third row) and 2 (first row): %1 and %2")
                      .arg(orderOf(2))
                      .arg(orderOf(0)),
                  orderOf(2) == 1 && orderOf(0) == 2);
    auto *reset = qobject_cast<VorButton *>(panel()->footerButton(PageWithToolbar::Reset));
    JOURNEY_WAIT(QStringLiteral("\"Reset to defaults\" offered"), reset->isVisible());
    snap(QStringLiteral("two-filters"));

    // The first applied taken off: the other becomes number 1.
    click(view->viewport(), settledRect(view, shown->index(2, 0)).center());
    JOURNEY_WAIT(QStringLiteral("a second click takes the filter off"),
                 effects().size() == 1 && steps() == before + 1);
    // The filter that remains becomes number 1, and the removed one shows no number, that is 0 or
    // less.
    JOURNEY_CHECK(QStringLiteral("the remaining filter is number 1, the other none: %1 and %2")
                      .arg(orderOf(0))
                      .arg(orderOf(2)),
                  orderOf(0) == 1 && orderOf(2) <= 0);
    snap(QStringLiteral("renumbered"));

    before = steps();
    click(reset);
    // Reset takes every filter off in one step and then hides, since nothing is left to reset.
    JOURNEY_WAIT(QStringLiteral("Reset takes every filter off as one step"),
                 effects().isEmpty() && steps() == before + 1 && !reset->isVisible());
    snap(QStringLiteral("reset"));
}

void ClipJourneys::textPage()
{
    recorder().beginJourney(QStringLiteral("14j-text"),
                            QStringLiteral("14j. Text: a caption, presets and the preview"));
    QVERIFY(selectClip(m_photo));
    QVERIFY(showPage(QStringLiteral("Text"), Page::Prop_Text));
    Document *doc = currentDocument();
    Player *player = mainWindow()->player();
    auto *page = qobject_cast<PrivateTextPage *>(panel()->pageWidget(Page::Prop_Text));
    QVERIFY(page);
    auto *editor = qobject_cast<QPlainTextEdit *>(page->editor(QStringLiteral("Html"))->editor());
    QVERIFY(editor);
    auto *render = player->findChild<QWidget *>(QStringLiteral("RenderContainer"));
    QVERIFY(render);
    // Showing the Text page gives its text field the focus.
    JOURNEY_WAIT(QStringLiteral("the text field has the focus"), editor->hasFocus());
    const int before = steps();
    // The preview before any typing, kept to compare once the caption appears.
    const QImage beforeTyping = settledScreenOf(render);
    QTest::keyClicks(editor, QStringLiteral("Hello journeys"));
    // The photo's first TextEffects entry is the caption's clip; with no entry the result is null.
    const auto textClip = [&] {
        const QStringList texts =
            clip(m_photo)->property(ClipProperties::TextEffects).toStringList();
        return texts.isEmpty() ? QSharedPointer<DocClip>() : doc->clip(texts.first());
    };
    JOURNEY_WAIT(QStringLiteral("the caption is made with the typed text"),
                 textClip() && textClip()
                                   ->property(QStringLiteral("Html"))
                                   .toString()
                                   .contains(QStringLiteral("Hello journeys")));
    // The caption starts where the photo starts and lasts exactly as long.
    JOURNEY_CHECK(QStringLiteral("it spans the photo"),
                  textClip()->position() == clip(m_photo)->position() &&
                      textClip()->duration() == clip(m_photo)->duration());
    // One or two steps are accepted: the caption is made, and its text may then be written as a
    // step of its own.
    JOURNEY_CHECK(QStringLiteral("typing is two undo steps at most: the caption and its text (%1)")
                      .arg(steps() - before),
                  steps() - before >= 1 && steps() - before <= 2);
    // Paused, strictly inside the photo's time.
    JOURNEY_WAIT(QStringLiteral("the player stands on the photo where the caption is best seen"),
                 player->state() == Player::Paused &&
                     player->currentTime() > clip(m_photo)->position() &&
                     player->currentTime() < clip(m_photo)->end());
    // More than 0.2 % of the preview's pixels must differ from the picture before typing.
    JOURNEY_WAIT(QStringLiteral("the picture shows the caption"),
                 differingShare(screenOf(render), beforeTyping) > 0.002);
    const QImage withCaption = settledScreenOf(render);
    snap(QStringLiteral("caption-typed"));

    // The caption on the composed frame: emptied, the picture loses it; Undo brings it back.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    // With its text emptied, the caption clip is gone from the photo.
    JOURNEY_WAIT(QStringLiteral("an empty text takes the caption away"), !textClip());
    JOURNEY_WAIT(QStringLiteral("the picture shows the photo without the caption"),
                 differingShare(screenOf(render), withCaption) > 0.002);
    const QImage withoutCaption = settledScreenOf(render);
    snap(QStringLiteral("caption-emptied"));
    click(undoRedoButtons(mainWindow()).first);
    JOURNEY_WAIT(QStringLiteral("Undo brings the caption back"), bool(textClip()));
    // After Undo the preview must differ from the picture without the caption and agree with the
    // one that has it, within 0.2 %.
    JOURNEY_WAIT(QStringLiteral("the composed picture shows the caption again"),
                 differingShare(screenOf(render), withoutCaption) > 0.002 &&
                     differingShare(screenOf(render), withCaption) < 0.002);
    snap(QStringLiteral("caption-back"));

    // A preset: the caption is made anew with it, its text kept.
    auto *presets =
        qobject_cast<MediaLibraryView *>(page->editor(QStringLiteral("TextPreset"))->editor());
    QVERIFY(presets);
    QAbstractItemModel *shown = presets->model();
    QVERIFY(shown->rowCount() > 2);
    // Row 0 is never chosen; from row 1 on, rows with the kNoPreset uuid are passed over.
    int row = 1;
    while (row < shown->rowCount() &&
           shown->index(row, 0).data(MediaLibraryModel::UuidRole).toString() == kNoPreset)
        ++row;
    const QString preset = shown->index(row, 0).data(MediaLibraryModel::UuidRole).toString();
    const QRect presetRect = settledRect(presets, shown->index(row, 0));
    const int beforePreset = steps();
    // A real click, so the hovered tile shows its play button at the same spot.
    pointerClick(presets->viewport()->mapToGlobal(presetRect.center()));
    JOURNEY_WAIT(QStringLiteral("the caption takes the chosen preset"),
                 textClip() &&
                     textClip()->property(QStringLiteral("TextPreset")).toString() == preset);
    JOURNEY_CHECK(QStringLiteral("and keeps its text"),
                  textClip()
                      ->property(QStringLiteral("Html"))
                      .toString()
                      .contains(QStringLiteral("Hello journeys")));
    // Changing the preset replaces the caption, so the undo index grows by two.
    JOURNEY_CHECK(QStringLiteral("as two undo steps \"Change text\": the old caption out, the "
                                 "new one in (%1)")
                      .arg(steps() - beforePreset),
                  undoText(doc) == QStringLiteral("Change text") && steps() == beforePreset + 2);
    // The pointer stays on the chosen preset: its play button shows there.
    VorButton *preview = nullptr;
    QElapsedTimer clock;
    clock.start();
    // Every 25 passes, about 500 ms, the pointer is nudged 2 px left and then right, so the view
    // keeps getting hover events. Passes 0, 50 and so on go left, and 25, 75 and so on go right.
    for (int move = 0; !preview && clock.elapsed() < kWaitMs; ++move) {
        if (move % 25 == 0)
            XTestInput::moveTo(presets->viewport()->mapToGlobal(presetRect.center()) +
                               QPoint(move % 50 ? 2 : -2, 0));
        // The play button is any visible button whose centre lies inside the chosen preset's tile.
        for (VorButton *button : presets->viewport()->findChildren<VorButton *>()) {
            if (button->isVisible() &&
                presetRect.contains(presets->viewport()->mapFromGlobal(centreOf(button))))
                preview = button;
        }
        QTest::qWait(20);
    }
    JOURNEY_CHECK(QStringLiteral("the chosen preset shows its play button"), preview);
    snap(QStringLiteral("preset-chosen"));
    pointerClick(centreOf(preview));
    // The first click plays the animation, and the second pauses it again.
    JOURNEY_WAIT(QStringLiteral("the play button plays the caption's animation"),
                 player->state() == Player::Playing);
    snap(QStringLiteral("previewing"));
    pointerClick(centreOf(preview));
    JOURNEY_WAIT(QStringLiteral("a second click pauses it"), player->state() == Player::Paused);
    movePointerAway(mainWindow());
}

void ClipJourneys::pipPage()
{
    recorder().beginJourney(
        QStringLiteral("14k-pip"),
        QStringLiteral("14k. Picture in picture: an overlay moved and reshaped on the preview"));
    QVERIFY(selectClip(m_video));
    MainWindow *window = mainWindow();
    Document *doc = currentDocument();
    // No button of the toolbar leads here: the page is asked for as the program does.
    window->requestPage(Page::Prop_Pip);
    JOURNEY_WAIT(QStringLiteral("the picture-in-picture page shows"),
                 window->currentPage() == Page::Prop_Pip);
    auto *page = qobject_cast<PipPage *>(panel()->pageWidget(Page::Prop_Pip));
    QVERIFY(page);
    auto *fromLibrary = page->findChild<VorButton *>(QStringLiteral("FromLibraryPipBtn"));
    QVERIFY(fromLibrary);
    snap(QStringLiteral("pip-page"));
    // The overlay is the last of the video's LinkedClips; with none the result is null.
    const auto overlayClip = [&] {
        const QStringList linked =
            clip(m_video)->property(ClipProperties::LinkedClips).toStringList();
        return linked.isEmpty() ? QSharedPointer<DocClip>() : doc->clip(linked.last());
    };
    int before = steps();
    // The button lays an empty overlay over the video, as one step.
    pointerClick(centreOf(fromLibrary));
    JOURNEY_WAIT(QStringLiteral("an overlay is laid over the video"), bool(overlayClip()));
    JOURNEY_CHECK(QStringLiteral("as one undo step"), steps() == before + 1);
    MediaLibraryView *view = page->libraryView();
    const QPersistentModelIndex photo = indexOfFile(view->model(), kPhoto);
    QVERIFY(photo.isValid());
    before = steps();
    // The photo is clicked in the page's own library view.
    pointerClick(view->viewport()->mapToGlobal(settledRect(view, photo).center()));
    const QString photoItem = photo.data(MediaLibraryModel::UuidRole).toString();
    JOURNEY_WAIT(QStringLiteral("the overlay shows the photo"),
                 overlayClip() && overlayClip()->libraryUuid() == photoItem);
    auto *overlay = window->findChild<ResizerOverlay *>(QStringLiteral("PipResizerOverlay"));
    // The overlay's frame must show with a selection rectangle, which the drags below are aimed
    // at.
    JOURNEY_WAIT(QStringLiteral("its frame shows on the preview"),
                 overlay && overlay->isVisible() && !overlay->screenSelection().isEmpty());
    snap(QStringLiteral("photo-overlay"));

    // The overlay's place and size as stored in the clip; moves are counted only when they exceed
    // 0.02 in these units.
    const auto geometry = [&] {
        return overlayClip()
            ->property(ClipProperties::PiPGeometry)
            .value<ClipProperties::PiPGeometryStruct>();
    };
    // Moved: pulled by its middle.
    ClipProperties::PiPGeometryStruct was = geometry();
    QRect frame = overlay->screenSelection().toRect();
    before = steps();
    // The middle is pulled left by half the frame's width and up by a third of its height.
    pointerDrag(
        overlay->mapToGlobal(frame.center()),
        overlay->mapToGlobal(frame.center() - QPoint(frame.width() / 2, frame.height() / 3)));
    JOURNEY_WAIT(QStringLiteral("the overlay moved up and left"),
                 geometry().x < was.x - 0.02 && geometry().y < was.y - 0.02 &&
                     !QApplication::mouseButtons());
    JOURNEY_CHECK(QStringLiteral("the move is one undo step"), steps() == before + 1);
    // A move changes the place only: width and height stay within 0.01.
    JOURNEY_CHECK(QStringLiteral("and keeps its size"),
                  std::abs(geometry().width - was.width) < 0.01 &&
                      std::abs(geometry().height - was.height) < 0.01);
    snap(QStringLiteral("moved"));

    // Larger: pulled by its bottom-right corner.
    was = geometry();
    frame = overlay->screenSelection().toRect();
    before = steps();
    // The drag starts one pixel inside the bottom-right corner, on the frame's corner handle, and
    // pulls outward by a third of the frame each way.
    pointerDrag(
        overlay->mapToGlobal(frame.bottomRight() - QPoint(1, 1)),
        overlay->mapToGlobal(frame.bottomRight() + QPoint(frame.width() / 3, frame.height() / 3)));
    JOURNEY_WAIT(QStringLiteral("the corner makes it larger"),
                 geometry().width > was.width + 0.02 && !QApplication::mouseButtons());
    JOURNEY_CHECK(QStringLiteral("as one undo step"), steps() == before + 1);
    snap(QStringLiteral("resized"));

    // Another shape from the bar above it.
    auto *circle = shownWidget<VorButton>(QStringLiteral("PipShapeCircle"));
    JOURNEY_CHECK(QStringLiteral("the shape bar offers a circle"), circle && circle->isVisible());
    before = steps();
    pointerClick(centreOf(circle));
    // The shape and a single new undo step are checked together.
    JOURNEY_WAIT(QStringLiteral("the overlay is a circle, as one undo step"),
                 geometry().shape == Enums::PiPShapeType::Circle && steps() == before + 1);
    snap(QStringLiteral("circle"));
    movePointerAway(window);
}

void ClipJourneys::stickersPage()
{
    recorder().beginJourney(QStringLiteral("14l-stickers"), QStringLiteral("14l. Stickers"));
    QVERIFY(selectClip(m_photo));
    MainWindow *window = mainWindow();
    Document *doc = currentDocument();
    // The photo may already have linked clips, so the count is taken before the page shows.
    const int linkedBefore =
        clip(m_photo)->property(ClipProperties::LinkedClips).toStringList().size();
    const int before = steps();
    window->requestPage(Page::Prop_Stickers);
    JOURNEY_WAIT(QStringLiteral("the stickers page shows"),
                 window->currentPage() == Page::Prop_Stickers);
    auto *page = qobject_cast<StickersPage *>(panel()->pageWidget(Page::Prop_Stickers));
    QVERIFY(page);
    // Showing the page alone puts a sticker on the photo: one undo step, and one more linked clip.
    JOURNEY_WAIT(QStringLiteral("showing it puts a first sticker on the photo, one undo step"),
                 page->currentStickerClip() && steps() == before + 1 &&
                     clip(m_photo)->property(ClipProperties::LinkedClips).toStringList().size() ==
                         linkedBefore + 1);
    snap(QStringLiteral("first-sticker"));

    MediaLibraryView *view = page->libraryView();
    QAbstractItemModel *shown = view->model();
    QVERIFY(shown->rowCount() > 1);
    const QString first = page->currentStickerClip()->libraryUuid();
    // The first row whose item differs from the sticker shown now; one must exist.
    int row = 0;
    while (row < shown->rowCount() &&
           shown->index(row, 0).data(MediaLibraryModel::UuidRole).toString() == first)
        ++row;
    QVERIFY(row < shown->rowCount());
    const QString other = shown->index(row, 0).data(MediaLibraryModel::UuidRole).toString();
    pointerClick(view->viewport()->mapToGlobal(settledRect(view, shown->index(row, 0)).center()));
    JOURNEY_WAIT(QStringLiteral("a click on another picture exchanges the sticker"),
                 page->currentStickerClip() && page->currentStickerClip()->libraryUuid() == other);
    // Exchanging a sticker replaces it, so the photo still has only one more linked clip than
    // before.
    JOURNEY_CHECK(QStringLiteral("still one sticker on the photo"),
                  clip(m_photo)->property(ClipProperties::LinkedClips).toStringList().size() ==
                      linkedBefore + 1);
    // One step for the first sticker and one for the exchange.
    JOURNEY_CHECK(QStringLiteral("as one more undo step"), steps() == before + 2);
    Q_UNUSED(doc)
    snap(QStringLiteral("sticker-exchanged"));
    movePointerAway(window);
    // The journey ends back on the library page.
    window->requestPage(Page::MediaLibrary);
}

JOURNEY_SET("clip", ClipJourneys)

#include "journeys_clip.moc"
