// The projects page and the export of a video as a user meets them: projects made, opened,
// renamed, copied, deleted, packed and unpacked; videos written in every format, paused,
// resumed and cancelled, then probed frame by frame.
#include "../core/export/exportfixtures.h"
#include "application.h"
#include "core/export/mediaencoder.h"
#include "core/mediaprocessor.h"
#include "document/document.h"
#include "journeytest.h"
#include "platform/audio/fakebackend.h"
#include "project/documentsstorage.h"
#include "repositories/medialibrarymodel.h"
#include "testfixtures.h"
#include "topleveldriver.h"
#include "ui/exportdialog.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/mainwindow.h"
#include "ui/myvideos/exportdocumentdialog.h"
#include "ui/myvideos/importdocumentdialog.h"
#include "ui/myvideos/myvideosclipwidget.h"
#include "ui/myvideos/myvideoslibrary.h"
#include "ui/myvideos/volumespace.h"
#include "ui/player/player.h"
#include "ui/player/rendercontainer.h"
#include "ui/progressdialog.h"
#include "ui/properties/doctitlelineedit.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "xtestinput.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

using namespace JourneyUi;

namespace {

// The frame-numbered clip: 30 frames a second for 2 seconds; frame N has the luma 16 + 3N.
constexpr int kClipFps = 30;
// 30 frames a second for 2 seconds.
constexpr int kClipFrames = 60;
// Time ticks are 100 ns each: 2 s is 20,000,000 ticks.
constexpr qint64 kTicksPerSecond = 10000000;
// Exports run longer than other steps on a loaded machine.
constexpr int kExportWaitMs = 240000;

// Stops the step that called it when an earlier check of the called helper failed.
#define JOURNEY_DO(call)                                                                           \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Polls the condition, turning the event loop for 20 ms between tries, and gives false once more
// than ceilingMs have passed. The condition is tested before any wait, so one already true returns
// at once. Unlike JOURNEY_WAIT it records nothing: the caller decides what a timeout means.
bool waitFor(const std::function<bool()> &condition, int ceilingMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ceilingMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The frame number of a grey level that came from the clip's luma through a picture in RGB.
int frameOfRgbGrey(double grey)
{
    // Undoes the stretch of video range (16 to 235) to full range and then the clip's 3 levels per
    // frame: frame 10 has luma 46, shows as grey about 35, and 35 × 219 / 255 / 3 ≈ 10.
    return int(std::lround(grey * 219.0 / 255.0 / 3.0));
}

// The frame number the preview shows now, from the screen itself; -1 when no clip frame shows.
int shownFrame(Player *player)
{
    // The picture is looked for inside the player's RenderContainer; with no player, container,
    // stack widget or visible picture the result is -1.
    auto *render = player ? player->findChild<RenderContainer *>() : nullptr;
    QWidget *picture = render ? render->stack() : nullptr;
    if (!picture || !picture->isVisible())
        return -1;
    // A 5×5 grab of the screen centred on the picture's middle, from centre − 2 to centre + 2 on
    // each axis.
    const QPoint centre = picture->mapToGlobal(picture->rect().center());
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, centre.x() - 2, centre.y() - 2, 5, 5)
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            // Grey only: anything else is not the clip.
            if (qAbs(qRed(pixel) - qGreen(pixel)) > 8 || qAbs(qBlue(pixel) - qGreen(pixel)) > 8)
                return -1;
            // qGray gives a weighted grey; the average over the 25 pixels is taken below.
            sum += qGray(pixel);
        }
    }
    // isNull() is tested before the division, so an empty grab gives -1 and never divides by zero.
    return shot.isNull() ? -1 : frameOfRgbGrey(sum / (shot.width() * shot.height()));
}

// The luma in the middle of every picture of a video, read by the reference decoder.
QList<int> videoLumas(const QString &video, const QString &rawPath)
{
    // Each frame is scaled to 160×90 and written as raw yuv420p: 160 × 90 × 3 / 2 = 21,600 bytes
    // per frame, the luma plane first. The byte at row 45, column 80 is the middle luma. A short
    // trailing chunk is dropped; a failed ffmpeg run or unreadable output gives an empty list, and
    // the raw file is deleted after reading.
    constexpr int width = 160;
    constexpr int height = 90;
    if (!TestFixtures::runFfmpeg({"-v", "error", "-y", "-i", video, "-vf",
                                  QStringLiteral("scale=%1:%2").arg(width).arg(height), "-f",
                                  "rawvideo", "-pix_fmt", "yuv420p", rawPath}))
        return {};
    QFile raw(rawPath);
    if (!raw.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = raw.readAll();
    raw.remove();
    QList<int> frames;
    constexpr int frameBytes = width * height * 3 / 2;
    for (int at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames << quint8(bytes.at(at + height / 2 * width + width / 2));
    }
    return frames;
}

// Reads a rate such as ffprobe's "30000/1001" (about 29.97); with no slash the denominator is 1,
// and a zero or unreadable denominator, as in "0/0", gives 0.
double rate(const QString &fraction)
{
    const QStringList parts = fraction.split(QLatin1Char('/'));
    const double denominator = parts.value(1, QStringLiteral("1")).toDouble();
    return denominator > 0 ? parts.value(0).toDouble() / denominator : 0.0;
}

// SHA-256 of the whole file; empty when the file cannot be opened, which runExport reads as "no
// file to keep".
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

MyVideosLibrary *projectsPage()
{
    MainWindow *window = mainWindow();
    return window ? window->findChild<MyVideosLibrary *>() : nullptr;
}

DocumentsStorage *storage()
{
    return Application::instance() ? Application::instance()->documentsStorage() : nullptr;
}

// False for a null or deleted document: a QPointer to a deleted project passes null here.
bool isProject(Document *document)
{
    return document && storage() && storage()->allDocuments().contains(document);
}

// -1 without an application or storage, so a count check fails rather than matching zero projects.
int projectCount()
{
    return storage() ? storage()->allDocuments().size() : -1;
}

// The title in the main window's title bar (the cards have title edits of their own).
DocTitleLineEdit *titleBarEdit()
{
    // The first DocTitleLineEdit whose parent is not a project card; null when there is none.
    MainWindow *window = mainWindow();
    if (!window)
        return nullptr;
    for (DocTitleLineEdit *edit : window->findChildren<DocTitleLineEdit *>()) {
        if (!qobject_cast<MyVideosClipWidget *>(edit->parentWidget()))
            return edit;
    }
    return nullptr;
}

VorMessageBox *shownBox()
{
    return shownTopLevel<VorMessageBox>();
}

// Answers the next box with the button of that text and keeps the box's text.
std::shared_ptr<TopLevelDriver<VorMessageBox>> answerBox(const QString &button, QString *text)
{
    // The driver runs the callback on the next VorMessageBox shown; callers wait on its done().
    // The box's text is kept from its label, or from its title when it has no label. The button is
    // found by its text; without a match the box is closed, so the following checks fail on the
    // answer rather than leaving a box open.
    return std::make_shared<TopLevelDriver<VorMessageBox>>([button, text](VorMessageBox *box) {
        if (text)
            *text = box->textLabel() ? box->textLabel()->text() : box->windowTitle();
        VorButton *pressed = buttonWithText(box, button);
        if (pressed)
            click(pressed);
        else
            box->close();
    });
}

} // namespace

// The projects journey makes the project and the package the export journey uses, through m_trip,
// m_tripFrames and m_sizes, so the export journey depends on the projects journey having run
// first.
class ProjectJourneys : public JourneyTest
{
    Q_OBJECT

public:
    using JourneyTest::JourneyTest;

private slots:
    void initTestCase();
    void projects();
    void exportVideo();

private:
    // What one export through the dialog chooses and what it does on the way.
    struct ExportRun
    {
        // The video's base name; the export writes it as "name.format" in exportFolder().
        QString name;
        // File suffix and data of the format combo: "mp3", "webm" or "mp4".
        QString format;
        // Invalid for the smallest resolution the dialog offers.
        QSize size;
        // Clicks Pause, then Resume, as soon as Pause can be clicked.
        bool pauseAndResume = false;
        // The file is there already: replaced, then the export cancelled half-way.
        bool cancel = false;
        // Leaves the done page through "Open folder" and expects the desktop to be handed the
        // export folder.
        bool openFolder = false;
    };

    // The step's picture, once the window has painted what the step did.
    void snap(const QString &name);
    void prepareProject();
    void showProjectsPage(const QString &stepName);
    MyVideosClipWidget *cardOf(Document *document);
    void waitForNoProgress();
    void selectCard(Document *document);
    void doubleClickCard(Document *document);
    void openByMenu(Document *document, const QString &entry);
    void noteShownFrames(const QString &what, QMap<int, int> *frames);
    void exportPackage();
    void importPackage();
    void runExport(const ExportRun &run);
    void driveExportDialog(ExportDialog *dialog, const ExportRun &run);
    void probeExport(const ExportRun &run);

    // The desktop was handed exactly one address since `before` addresses: the local path.
    bool openedSince(int before, const QString &path) const
    {
        // Exactly one address must have been added: with 3 before there must be 4, the last a file
        // URL whose local path is the given folder or file made absolute.
        const QStringList opened = harness()->openedAddresses();
        return opened.size() == before + 1 &&
               QUrl(opened.last()).toLocalFile() == QDir(path).absolutePath();
    }
    QString exportFolder() const
    {
        // "Exports" beside the media folder; the export journey creates it.
        return harness()->mediaFolder() + QStringLiteral("/../Exports");
    }
    QString packageFolder() const
    {
        return harness()->mediaFolder() + QStringLiteral("/../Packages");
    }

    // The project built in prepareProject; the export journey uses it. Being a QPointer, it
    // becomes null if the project is deleted.
    QPointer<Document> m_trip;
    // The project made from the package; set in importPackage as the one document not there
    // before.
    QPointer<Document> m_imported;
    // Frame wanted to frame shown, as noted on the original project; the imported project's frames
    // must match these.
    QMap<int, int> m_tripFrames;
    // Absolute path of proj.qpk, written in exportPackage and expected by the file dialog check in
    // importPackage.
    QString m_package;
    // Frames written per second of work, by format.
    QStringList m_speeds;
    // The size each format was written at.
    QMap<QString, QSize> m_sizes;
};

// ---------------------------------------------------------------------------------------------

void ProjectJourneys::initTestCase()
{
    // The program's sound goes to a device whose time passes only when told: it passes as the
    // wall clock does, so playback moves on.
    if (auto fake = std::dynamic_pointer_cast<plat::audio::FakeBackend>(plat::audio::backend())) {
        // Every 10 ms the fake device is advanced by the wall-clock time since the last tick, in
        // nanoseconds / 100, the same 100 ns units as kTicksPerSecond: 10 ms passes 100,000. The
        // restart makes each tick count only its own interval.
        auto *timer = new QTimer(this);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        connect(timer, &QTimer::timeout, this, [fake, clock] {
            fake->advance(clock->nsecsElapsed() / 100);
            clock->restart();
        });
        timer->start(10);
    }
    // No file manager to ask over a bus (the first use reads the address): a shown file or
    // folder reaches the desktop's handler, which records it.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QFile::encodeName(
                QStringLiteral("unix:path=%1/no-session-bus").arg(qEnvironmentVariable("HOME"))));
}

// Waits 120 ms before recording the step's picture.
void ProjectJourneys::snap(const QString &name)
{
    // Paints follow the changes a turn or more of the event loop later, and animations run on.
    QTest::qWait(120);
    recorder().step(name);
}

// Drops the clip, a sound and an unused video on the window, places the clip and the sound, and
// notes the frames the preview shows; the result is m_trip and m_tripFrames.
void ProjectJourneys::prepareProject()
{
    JOURNEY_SCREEN(s);
    s.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.window, TestWaits::kCeilingMs));
    // The clip, a sound and a video the storyboard does not use, dropped on the window.
    QMimeData data;
    QList<QUrl> urls;
    for (const char *name : {"framecount.mp4", "tone.wav", "clip_h264_aac.mp4"})
        urls << QUrl::fromLocalFile(harness()->mediaFolder() + QLatin1Char('/') +
                                    QLatin1String(name));
    data.setUrls(urls);
    const QPoint centre = s.window->rect().center();
    // A drag enter is sent before the drop as a real drag would send it; it starts unaccepted, so
    // accepting it is up to the window's own handler.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(s.window, &enter);
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window, &drop);
    JOURNEY_WAIT(QStringLiteral("the three files are imported"),
                 !s.model->isImporting() && mediaCount(s.model) == 3);

    // The clip and the sound placed by double clicks on their tiles.
    for (const char *name : {"framecount.mp4", "tone.wav"}) {
        // A persistent index stays valid while the library's model changes during the wait for the
        // tile's settled place.
        const QPersistentModelIndex tile = indexOfFile(s.view->model(), QLatin1String(name));
        JOURNEY_CHECK(QStringLiteral("%1 has a tile").arg(QLatin1String(name)), tile.isValid());
        // The clip count before the click; the wait needs it to grow, so a double click that
        // placed nothing fails.
        const int before = s.doc->clipUuids().size();
        doubleClickAt(s.view->viewport()->mapToGlobal(settledRect(s.view, tile).center()));
        JOURNEY_WAIT(QStringLiteral("a double click places %1").arg(QLatin1String(name)),
                     s.doc->clipUuids().size() > before);
    }
    movePointerAway(s.window);
    // 2 s is 20,000,000 ticks, the clip's 60 frames at 30 a second; the sound must not make the
    // project longer.
    JOURNEY_WAIT(QStringLiteral("the project lasts the clip's 2 seconds"),
                 s.doc->graphicalDuration().ticks() == 2 * kTicksPerSecond);
    // Kept for the steps and the export journey that follow.
    m_trip = s.doc;
    snap(QStringLiteral("project-with-media"));
    // The frames shown here are the reference the imported project's frames are checked against.
    JOURNEY_DO(noteShownFrames(QStringLiteral("the project"), &m_tripFrames));
}

// The preview at three times between the clip's frames: the frame of that time.
void ProjectJourneys::noteShownFrames(const QString &what, QMap<int, int> *frames)
{
    Player *player = mainWindow()->player();
    JOURNEY_CHECK(QStringLiteral("the player is paused"), player->state() == Player::Paused);
    // A project just made current shows its start first.
    JOURNEY_WAIT(QStringLiteral("%1 shows its first frame at the start").arg(what),
                 player->currentTime().ticks() == 0 && shownFrame(player) == 0);
    for (const int frame : {7, 31, 52}) {
        // The middle of the frame, (2f + 1) / 60 s: frame 7 lies from 0.2333 s to 0.2667 s, so its
        // middle is 0.25 s, 2,500,000 ticks, away from either edge.
        const qint64 ticks = (2 * frame + 1) * kTicksPerSecond / (2 * kClipFps);
        player->setCurrentTime(Time(ticks));
        // Waited for before the check, so the check's text holds what was really shown and when.
        const bool shown = waitFor([&] { return shownFrame(player) == frame; }, kWaitMs);
        JOURNEY_CHECK(QStringLiteral("%1 shows frame %2 at %3 s (frame %4 at %5 s)")
                          .arg(what)
                          .arg(frame)
                          .arg(double(ticks) / kTicksPerSecond, 0, 'f', 3)
                          .arg(shownFrame(player))
                          .arg(double(player->currentTime().ticks()) / kTicksPerSecond, 0, 'f', 3),
                      shown);
        // The frame shown is stored even when it is wrong, so the later comparison also sees the
        // mismatch.
        frames->insert(frame, shownFrame(player));
    }
    snap(QStringLiteral("frames-shown"));
}

// Opens the page with the "My projects" button and waits for the current project's card to be
// selected; with an empty name, no picture is recorded.
void ProjectJourneys::showProjectsPage(const QString &stepName)
{
    MainWindow *window = mainWindow();
    QVERIFY(window);
    VorButton *button = buttonWithText(window, QStringLiteral("My projects"));
    JOURNEY_WAIT(QStringLiteral("\"My projects\" shown"), button && button->isVisible());
    click(button);
    JOURNEY_WAIT(QStringLiteral("the page \"My projects\" shows"),
                 window->currentPage() == UiEnums::Page::MyVideos && projectsPage() &&
                     projectsPage()->isVisible());
    if (Document *current = currentDocument()) {
        JOURNEY_WAIT(QStringLiteral("the current project's card is selected"),
                     cardOf(current) && cardOf(current)->isChecked());
    }
    if (!stepName.isEmpty())
        snap(stepName);
}

MyVideosClipWidget *ProjectJourneys::cardOf(Document *document)
{
    MyVideosLibrary *page = projectsPage();
    return page && document ? page->clipWidget(document) : nullptr;
}

// A switch of projects that took a while leaves "Load project..." up a moment after it ends, and
// the window takes no input meanwhile: a user waits for it to go before using the page.
void ProjectJourneys::waitForNoProgress()
{
    JOURNEY_WAIT(QStringLiteral("no progress window over the page"),
                 !progressDialog() || !progressDialog()->isVisible());
}

void ProjectJourneys::selectCard(Document *document)
{
    // A progress window still up would take the click.
    JOURNEY_DO(waitForNoProgress());
    MyVideosClipWidget *card = cardOf(document);
    JOURNEY_CHECK(QStringLiteral("the project has a card"), card);
    // Scrolls the card into view, then clicks its middle, a third of the way down.
    projectsPage()->scrollArea()->ensureWidgetVisible(card);
    click(card, QPoint(card->width() / 2, card->height() / 3));
    JOURNEY_WAIT(QStringLiteral("a click selects the card"), cardOf(document)->isChecked());
}

void ProjectJourneys::doubleClickCard(Document *document)
{
    JOURNEY_DO(waitForNoProgress());
    MyVideosClipWidget *card = cardOf(document);
    JOURNEY_CHECK(QStringLiteral("the project has a card"), card);
    projectsPage()->scrollArea()->ensureWidgetVisible(card);
    // A zero wait turns the event loop once, so the scroll has moved the card before its global
    // position is taken.
    QTest::qWait(0);
    doubleClickAt(card->mapToGlobal(QPoint(card->width() / 2, card->height() / 3)));
}

void ProjectJourneys::openByMenu(Document *document, const QString &entry)
{
    JOURNEY_DO(waitForNoProgress());
    MyVideosClipWidget *card = cardOf(document);
    JOURNEY_CHECK(QStringLiteral("the project has a card"), card);
    projectsPage()->scrollArea()->ensureWidgetVisible(card);
    QTest::qWait(0);
    rightClick(card, QPoint(card->width() / 2, card->height() / 3));
    JOURNEY_WAIT(QStringLiteral("the card's menu offers \"%1\"").arg(entry), menuEntry(entry));
    // The picture's name follows the entry: "Resume project" gives "menu-resume-project".
    snap(QStringLiteral("menu-") + entry.toLower().replace(QLatin1Char(' '), '-'));
    click(menuEntry(entry));
}

// ---------------------------------------------------------------------------------------------

void ProjectJourneys::projects()
{
    recorder().beginJourney(QStringLiteral("15-projects"), QStringLiteral("15. Projects"));
    JOURNEY_DO(prepareProject());
    MainWindow *window = mainWindow();
    // The project count after prepareProject; every later count is relative to it.
    const int start = projectCount();
    QVERIFY(m_trip);

    JOURNEY_DO(showProjectsPage(QStringLiteral("my-projects")));
    JOURNEY_CHECK(QStringLiteral("one card per project (%1)").arg(start),
                  projectsPage()->findChildren<MyVideosClipWidget *>().size() == start);

    // Created with the button: the new project is current and the editor shows.
    click(projectsPage()->createButton());
    // The new project must differ from the trip project and the editor page must show.
    JOURNEY_WAIT(QStringLiteral("\"Create new project\" makes a project and opens it"),
                 projectCount() == start + 1 && currentDocument() && currentDocument() != m_trip &&
                     window->currentPage() == UiEnums::Page::MediaLibrary);
    const QPointer<Document> first = currentDocument();
    JOURNEY_CHECK(QStringLiteral("the new project is empty"), first->clipUuids().isEmpty());
    snap(QStringLiteral("created-by-button"));

    // Ctrl+N while a card is selected.
    JOURNEY_DO(showProjectsPage(QString()));
    // Ctrl+N must work with a card selected.
    JOURNEY_DO(selectCard(m_trip));
    QTest::keyClick(projectsPage(), Qt::Key_N, Qt::ControlModifier);
    JOURNEY_WAIT(QStringLiteral("Ctrl+N makes another project and opens it"),
                 projectCount() == start + 2 && currentDocument() != m_trip &&
                     currentDocument() != first &&
                     window->currentPage() == UiEnums::Page::MediaLibrary);
    const QPointer<Document> second = currentDocument();
    snap(QStringLiteral("created-by-ctrl-n"));

    // Opened by a double click, by Return and by "Resume project".
    JOURNEY_DO(showProjectsPage(QString()));
    JOURNEY_CHECK(QStringLiteral("three cards"),
                  projectsPage()->findChildren<MyVideosClipWidget *>().size() == start + 2);
    JOURNEY_DO(doubleClickCard(m_trip));
    JOURNEY_WAIT(QStringLiteral("a double click opens the project"),
                 currentDocument() == m_trip &&
                     window->currentPage() == UiEnums::Page::MediaLibrary);
    snap(QStringLiteral("opened-by-double-click"));
    JOURNEY_DO(showProjectsPage(QString()));
    JOURNEY_DO(selectCard(first));
    QTest::keyClick(projectsPage(), Qt::Key_Return);
    JOURNEY_WAIT(QStringLiteral("Return opens the selected project"),
                 currentDocument() == first &&
                     window->currentPage() == UiEnums::Page::MediaLibrary);
    snap(QStringLiteral("opened-by-return"));
    JOURNEY_DO(showProjectsPage(QString()));
    JOURNEY_DO(openByMenu(m_trip, QStringLiteral("Resume project")));
    JOURNEY_WAIT(QStringLiteral("\"Resume project\" opens the project"),
                 currentDocument() == m_trip &&
                     window->currentPage() == UiEnums::Page::MediaLibrary);
    snap(QStringLiteral("opened-by-resume"));

    // Renamed on its card with F2: the title bar follows.
    JOURNEY_DO(showProjectsPage(QString()));
    // F2 below renames the selected card: the page was just shown with m_trip current, so its card
    // is selected.
    MyVideosClipWidget *card = cardOf(m_trip);
    QTest::keyClick(projectsPage(), Qt::Key_F2);
    JOURNEY_WAIT(QStringLiteral("F2 puts the typing into the card's title"),
                 QApplication::focusWidget() == card->titleEdit());
    // Ctrl+A selects the old title, so the typing replaces it.
    QTest::keyClick(card->titleEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(card->titleEdit(), QStringLiteral("Seaside"));
    snap(QStringLiteral("renaming-on-card"));
    QTest::keyClick(card->titleEdit(), Qt::Key_Return);
    JOURNEY_WAIT(QStringLiteral("the project is called \"Seaside\""),
                 m_trip->title() == QStringLiteral("Seaside"));
    DocTitleLineEdit *titleBar = titleBarEdit();
    JOURNEY_CHECK(QStringLiteral("the title bar says \"Seaside\""),
                  titleBar && titleBar->text() == QStringLiteral("Seaside"));
    snap(QStringLiteral("renamed-on-card"));

    // Renamed in the title bar: the card follows.
    JOURNEY_DO(openByMenu(m_trip, QStringLiteral("Resume project")));
    JOURNEY_WAIT(QStringLiteral("the editor shows again"),
                 window->currentPage() == UiEnums::Page::MediaLibrary && titleBar->isVisible());
    click(titleBar);
    JOURNEY_WAIT(QStringLiteral("a click puts the typing into the title bar"),
                 QApplication::focusWidget() == titleBar);
    QTest::keyClick(titleBar, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(titleBar, QStringLiteral("Seaside trip"));
    QTest::keyClick(titleBar, Qt::Key_Return);
    JOURNEY_WAIT(QStringLiteral("the project is called \"Seaside trip\""),
                 m_trip->title() == QStringLiteral("Seaside trip"));
    snap(QStringLiteral("renamed-in-title-bar"));
    JOURNEY_DO(showProjectsPage(QString()));
    JOURNEY_CHECK(QStringLiteral("the card says \"Seaside trip\""),
                  cardOf(m_trip)->titleEdit()->text() == QStringLiteral("Seaside trip"));
    snap(QStringLiteral("card-follows-title-bar"));

    // Duplicated: the copy's card is selected.
    const auto before = storage()->allDocuments();
    // The copy is found afterwards as the one document missing from this earlier list.
    JOURNEY_DO(openByMenu(m_trip, QStringLiteral("Duplicate")));
    JOURNEY_WAIT(QStringLiteral("\"Duplicate\" makes a copy"), projectCount() == start + 3);
    QPointer<Document> copy;
    for (Document *doc : storage()->allDocuments()) {
        if (!before.contains(doc))
            copy = doc;
    }
    JOURNEY_CHECK(QStringLiteral("the copy has a card"), copy && cardOf(copy));
    JOURNEY_WAIT(QStringLiteral("the copy's card is selected"), cardOf(copy)->isChecked());
    JOURNEY_CHECK(
        QStringLiteral("the copy is called \"Seaside trip - Copy\" (%1)").arg(copy->title()),
        copy->title() == QStringLiteral("Seaside trip - Copy"));
    JOURNEY_CHECK(QStringLiteral("the project stays current"), currentDocument() == m_trip);
    snap(QStringLiteral("duplicated"));

    // Deleted with the key, after "No" once.
    for (const char *answer : {"No", "Yes"}) {
        QString asked;
        auto box = answerBox(QLatin1String(answer), &asked);
        QTest::keyClick(projectsPage(), Qt::Key_Delete);
        JOURNEY_WAIT(QStringLiteral("Delete asks first"), box->done());
        JOURNEY_CHECK(QStringLiteral("asked \"%1\"").arg(asked),
                      asked == QStringLiteral("Delete project \"%1\"?").arg(copy->title()));
        if (QLatin1String(answer) == QLatin1String("No")) {
            JOURNEY_WAIT(QStringLiteral("\"No\" keeps the copy"),
                         !shownBox() && projectCount() == start + 3 && cardOf(copy));
            snap(QStringLiteral("delete-refused"));
        }
    }
    JOURNEY_WAIT(QStringLiteral("\"Yes\" deletes the copy and its card"),
                 projectCount() == start + 2 && !isProject(copy) && !cardOf(copy));
    snap(QStringLiteral("deleted"));
    // The empty projects go too: the menu's Delete.
    for (const QPointer<Document> &made : {first, second}) {
        auto box = answerBox(QStringLiteral("Yes"), nullptr);
        JOURNEY_DO(openByMenu(made, QStringLiteral("Delete")));
        JOURNEY_WAIT(QStringLiteral("the menu's \"Delete\" deletes the empty project"),
                     box->done() && !isProject(made) && !cardOf(made));
    }
    // Back to the count after prepareProject: only the trip project and whatever was there before.
    JOURNEY_CHECK(QStringLiteral("the project is left alone"), projectCount() == start);

    JOURNEY_DO(exportPackage());
    JOURNEY_DO(importPackage());

    // The imported project plays the same frames.
    JOURNEY_DO(doubleClickCard(m_imported));
    JOURNEY_WAIT(QStringLiteral("a double click opens the imported project"),
                 currentDocument() == m_imported &&
                     window->currentPage() == UiEnums::Page::MediaLibrary);
    // The imported project must keep the 2 s length.
    JOURNEY_WAIT(QStringLiteral("it lasts 2 seconds"),
                 m_imported->graphicalDuration().ticks() == 2 * kTicksPerSecond);
    QMap<int, int> importedFrames;
    JOURNEY_DO(noteShownFrames(QStringLiteral("the imported project"), &importedFrames));
    // Each noted frame must match the one shown on the original project.
    JOURNEY_CHECK(QStringLiteral("the same frames as the project it came from"),
                  importedFrames == m_tripFrames);
    Player *player = window->player();
    player->setCurrentTime(Time(0));
    JOURNEY_WAIT(QStringLiteral("the start shows the first frame"), shownFrame(player) == 0);
    click(player->findChild<RenderContainer *>());
    JOURNEY_WAIT(QStringLiteral("a click on the picture plays it"),
                 player->state() == Player::Playing);
    int seen = -1;
    // The frame shown is kept in seen; the wait needs a frame past 10.
    JOURNEY_WAIT(QStringLiteral("the frames move on while it plays"),
                 (seen = shownFrame(player)) > 10);
    snap(QStringLiteral("imported-plays"));
    // Playback must stop paused exactly at 2 s, 20,000,000 ticks.
    const bool ended = waitFor(
        [player] {
            return player->state() == Player::Paused &&
                   player->currentTime().ticks() == 2 * kTicksPerSecond;
        },
        kWaitMs);
    JOURNEY_CHECK(QStringLiteral("it pauses at its end (%1, at %2 ticks)")
                      .arg(int(player->state()))
                      .arg(player->currentTime().ticks()),
                  ended);
    // Which of the last frames stays shown at the end differs from run to run (the player's
    // own matter, for its journey): one of the last two. When the video thread is behind the
    // clock (a loaded machine) the frames made ahead stop short of the end, and the end's
    // picture is composed on that thread after the pause: the picture follows the pause.
    int endFrame = -1;
    const bool endShown = waitFor(
        [&] {
            endFrame = shownFrame(player);
            // Frame 58 or 59.
            return endFrame >= kClipFrames - 2 && endFrame <= kClipFrames - 1;
        },
        kWaitMs);
    JOURNEY_CHECK(QStringLiteral("the end shows one of the last frames (%1)").arg(endFrame),
                  endShown);
    JOURNEY_CHECK(QStringLiteral("it stays paused at its end (%1, at %2 ticks)")
                      .arg(int(player->state()))
                      .arg(player->currentTime().ticks()),
                  player->state() == Player::Paused &&
                      player->currentTime().ticks() == 2 * kTicksPerSecond);
    snap(QStringLiteral("imported-played-to-end"));
}

void ProjectJourneys::exportPackage()
{
    JOURNEY_CHECK(QStringLiteral("a folder for the package"), QDir().mkpath(packageFolder()));
    // Both sizes come from the storage; the little-space case below needs the whole library to be
    // larger than the used files.
    const qint64 used = [this] {
        const auto sizes = storage()->mediaFilesSizes(m_trip);
        return sizes.value(DocumentsStorage::UsedOnly);
    }();
    const qint64 full = storage()->mediaFilesSizes(m_trip).value(DocumentsStorage::Full);
    JOURNEY_CHECK(QStringLiteral("the whole library is larger than the used files"), full > used);

    bool checked = false;
    QStringList findings;
    // A failed check inside the dialog's callback is recorded but does not stop it; its text is
    // collected and checked once more after the dialog is gone, so the failure is on the page.
    const auto note = [this, &findings](const QString &what, bool ok) {
        if (!recorder().check(what, ok))
            findings << what;
    };
    // Runs while the package dialog is open: checks both modes, chooses the whole library, then
    // fakes a volume too small for it.
    auto dialogDriver =
        std::make_shared<TopLevelDriver<ExportDocumentDialog>>([&](ExportDocumentDialog *dialog) {
            checked = true;
            if (!QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs))
                qWarning("The dialog was not shown in time");
            // Absolute path of "Packages" beside the media folder.
            dialog->folderEdit()->setPath(QDir(packageFolder()).absolutePath());
            QTest::qWait(0);
            VorButton *fullMode = dialog->modeButton(DocumentsStorage::Full);
            VorButton *usedMode = dialog->modeButton(DocumentsStorage::UsedOnly);
            note(QStringLiteral("\"Export entire library\" and \"Export with used files\""),
                 fullMode && usedMode &&
                     fullMode->text() == QStringLiteral("Export entire library") &&
                     usedMode->text() == QStringLiteral("Export with used files"));
            note(QStringLiteral("both fit: both enabled, the used files chosen"),
                 fullMode->isEnabled() && usedMode->isEnabled() && usedMode->isChecked());
            note(QStringLiteral("the used files are \"(recommended)\""),
                 dialog->modeLabel(DocumentsStorage::UsedOnly)
                     ->text()
                     .endsWith(QStringLiteral(" (recommended)")));
            snap(QStringLiteral("package-dialog"));
            click(fullMode);
            note(QStringLiteral("the whole library can be chosen"), fullMode->isChecked());

            // A volume with room for the used files only.
            VolumeSpace::setSource([used, full](const QString &) { return (used + full) / 2; });
            // The folder is set elsewhere and back, so the package folder is taken again with the
            // fake free space: halfway between the used size and the full size, for example 70 MB
            // for 40 MB used and 100 MB whole, room for the used files only.
            dialog->folderEdit()->setPath(harness()->mediaFolder());
            dialog->folderEdit()->setPath(QDir(packageFolder()).absolutePath());
            note(QStringLiteral("the whole library does not fit: disabled, \"(no available "
                                "space)\""),
                 !fullMode->isEnabled() && dialog->modeLabel(DocumentsStorage::Full)
                                               ->text()
                                               .endsWith(QStringLiteral(" (no available space)")));
            note(QStringLiteral("the used files are chosen again"), usedMode->isChecked());
            snap(QStringLiteral("package-little-space"));
            // A default Source restores the real free space for the steps that follow.
            VolumeSpace::setSource(VolumeSpace::Source());

            // The typed name replaces the selection, so the package is proj.qpk.
            dialog->nameEdit()->selectAll();
            QTest::keyClicks(dialog->nameEdit(), QStringLiteral("proj"));
            note(QStringLiteral("\"Export\" enabled"), dialog->exportButton()->isEnabled());
            click(dialog->exportButton());
        });
    QString said;
    // The box at the end is answered with "Open folder", and its text is kept for the check below.
    auto done = answerBox(QStringLiteral("Open folder"), &said);
    const int opened = harness()->openedAddresses().size();
    JOURNEY_DO(openByMenu(m_trip, QStringLiteral("Export project")));
    JOURNEY_WAIT(QStringLiteral("the package is written and the box answered"),
                 checked && done->done() && !shownBox());
    JOURNEY_CHECK(findings.join(QStringLiteral("; ")), findings.isEmpty());
    // The package path every later step uses.
    m_package = QDir(packageFolder()).absoluteFilePath(QStringLiteral("proj.qpk"));
    JOURNEY_CHECK(QStringLiteral("\"Your project was successfully exported!\""),
                  said == QStringLiteral("Your project was successfully exported!"));
    JOURNEY_CHECK(QStringLiteral("the package proj.qpk is there"), QFileInfo(m_package).isFile());
    JOURNEY_WAIT(QStringLiteral("\"Open folder\" shows the package's folder"),
                 openedSince(opened, packageFolder()));
    snap(QStringLiteral("package-written"));
}

void ProjectJourneys::importPackage()
{
    // The chosen folder already holds a project folder of the package's name.
    const QString imports =
        QDir(harness()->mediaFolder() + QStringLiteral("/../Imports")).absolutePath();
    // A "proj" folder with a file in it is already there, so the import must pick another folder
    // name and leave this one alone.
    JOURNEY_CHECK(QStringLiteral("a folder with \"proj\" in it"),
                  QDir().mkpath(imports + QStringLiteral("/proj")));
    QFile kept(imports + QStringLiteral("/proj/notes.txt"));
    JOURNEY_CHECK(QStringLiteral("\"proj\" holds a file"),
                  kept.open(QIODevice::WriteOnly) && kept.write("mine") == 4);
    kept.close();

    const auto before = storage()->allDocuments();
    QStringList findings;
    // Runs when the file dialog opens: checks its title, types the package name in the package
    // folder and clicks Open. With no usable Open button the dialog is rejected, and the wait
    // below then fails on the project count.
    auto chooser = std::make_shared<TopLevelDriver<QFileDialog>>([&](QFileDialog *dialog) {
        if (QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs))
            QApplication::processEvents();
        snap(QStringLiteral("import-choose-file"));
        if (dialog->windowTitle() != QStringLiteral("Select project file to import"))
            findings << QStringLiteral("the file dialog is titled ") + dialog->windowTitle();
        dialog->setDirectory(packageFolder());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (edit) {
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("proj.qpk"));
        }
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (open && open->isEnabled())
            QTest::mouseClick(open, Qt::LeftButton);
        else
            dialog->reject();
    });
    // Runs when the import dialog opens: checks that it shows the chosen package, sets the imports
    // folder and starts the import.
    auto importer =
        std::make_shared<TopLevelDriver<ImportDocumentDialog>>([&](ImportDocumentDialog *dialog) {
            if (!QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs))
                qWarning("The dialog was not shown in time");
            if (QFileInfo(dialog->filePath()) != QFileInfo(m_package))
                findings << QStringLiteral("the import shows ") + dialog->filePath();
            dialog->folderEdit()->setPath(imports);
            QTest::qWait(0);
            snap(QStringLiteral("import-dialog"));
            click(dialog->importButton());
        });
    click(projectsPage()->importButton());
    JOURNEY_WAIT(QStringLiteral("\"Import project\" asks for the file, then the folder"),
                 chooser->done() && importer->done() && projectCount() == before.size() + 1);
    JOURNEY_CHECK(findings.join(QStringLiteral("; ")), findings.isEmpty());
    // The imported project is the one document missing from the list taken before the import.
    for (Document *doc : storage()->allDocuments()) {
        if (!before.contains(doc))
            m_imported = doc;
    }
    JOURNEY_CHECK(QStringLiteral("the imported project has a card, selected"),
                  m_imported && cardOf(m_imported) && cardOf(m_imported)->isChecked());
    // The project it came from is still there: the title is told apart.
    JOURNEY_CHECK(QStringLiteral("it is called \"Seaside trip (1)\" (%1)").arg(m_imported->title()),
                  m_imported->title() == QStringLiteral("Seaside trip (1)"));
    // The media must go into a new "proj_1" folder that is not empty.
    JOURNEY_CHECK(QStringLiteral("its media went into a new folder \"proj_1\""),
                  QDir(imports + QStringLiteral("/proj_1")).exists() &&
                      !QDir(imports + QStringLiteral("/proj_1")).isEmpty());
    // "proj" must still hold notes.txt and nothing else.
    JOURNEY_CHECK(QStringLiteral("\"proj\" was left as it was"),
                  QDir(imports + QStringLiteral("/proj")).entryList(QDir::Files) ==
                      QStringList{QStringLiteral("notes.txt")});
    snap(QStringLiteral("imported"));
}

// ---------------------------------------------------------------------------------------------

void ProjectJourneys::exportVideo()
{
    // Needs m_trip from the projects journey; writes four videos and then checks the player, the
    // card and the card's menu.
    recorder().beginJourney(QStringLiteral("16-export"), QStringLiteral("16. Export"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    QVERIFY2(m_trip, "the project of the projects journey");
    JOURNEY_CHECK(QStringLiteral("a folder for the videos"), QDir().mkpath(exportFolder()));
    // The projects journey ends with the imported project current, so the trip project is reopened
    // from its card.
    if (currentDocument() != m_trip || window->currentPage() != UiEnums::Page::MediaLibrary) {
        if (window->currentPage() != UiEnums::Page::MyVideos)
            JOURNEY_DO(showProjectsPage(QString()));
        JOURNEY_DO(doubleClickCard(m_trip));
        JOURNEY_WAIT(QStringLiteral("the project opens"),
                     currentDocument() == m_trip &&
                         window->currentPage() == UiEnums::Page::MediaLibrary);
    }
    snap(QStringLiteral("project"));

    // Sound only, at the smallest size offered.
    JOURNEY_DO(
        runExport({QStringLiteral("sound"), QStringLiteral("mp3"), QSize(), false, false, false}));
    // The smallest size, leaving the done page through "Open folder".
    JOURNEY_DO(
        runExport({QStringLiteral("small"), QStringLiteral("webm"), QSize(), false, false, true}));
    // Full HD, paused and resumed.
    JOURNEY_DO(runExport(
        {QStringLiteral("full hd"), QStringLiteral("mp4"), QSize(1920, 1080), true, false, false}));
    // The same name and format as the run before, so the file exists: the export must ask to
    // replace it, and cancelling must keep it.
    JOURNEY_DO(runExport(
        {QStringLiteral("full hd"), QStringLiteral("mp4"), QSize(1920, 1080), false, true, false}));

    // The player was given back: it plays again.
    Player *player = window->player();
    // After the export the player's media processor must not be frozen.
    JOURNEY_CHECK(QStringLiteral("the preview is not frozen"),
                  player->mediaProcessor() && !player->mediaProcessor()->isFrozen());
    player->setCurrentTime(Time(0));
    JOURNEY_WAIT(QStringLiteral("the start shows the first frame"), shownFrame(player) == 0);
    click(player->findChild<RenderContainer *>());
    JOURNEY_WAIT(QStringLiteral("a click on the picture plays the project"),
                 player->state() == Player::Playing);
    JOURNEY_WAIT(QStringLiteral("the frames move on"), shownFrame(player) > 10);
    snap(QStringLiteral("player-plays-after-export"));
    JOURNEY_WAIT(QStringLiteral("it pauses at its end"), player->state() == Player::Paused);

    // The card knows the last video.
    JOURNEY_DO(showProjectsPage(QString()));
    MyVideosClipWidget *card = cardOf(m_trip);
    // The card describes the last finished video, the 1920×1080 one; the cancelled run did not
    // change that.
    JOURNEY_CHECK(QStringLiteral("the card shows \"16:9 (1920×1080)\" (%1)").arg(card->infoText()),
                  card->infoText() == QStringLiteral("16:9 (1920×1080)"));
    JOURNEY_CHECK(QStringLiteral("the card shows its open-folder button"),
                  card->openFolderButton() && card->openFolderButton()->isVisible());
    snap(QStringLiteral("card-with-export"));
    // The file kept by the cancelled run is the one "Play video" must hand over.
    const QString video = QDir(exportFolder()).absoluteFilePath(QStringLiteral("full hd.mp4"));
    int opened = harness()->openedAddresses().size();
    JOURNEY_DO(openByMenu(m_trip, QStringLiteral("Play video")));
    JOURNEY_WAIT(QStringLiteral("\"Play video\" hands the video to the desktop"),
                 openedSince(opened, video));
    opened = harness()->openedAddresses().size();
    JOURNEY_DO(openByMenu(m_trip, QStringLiteral("Open folder")));
    JOURNEY_WAIT(QStringLiteral("\"Open folder\" shows the video's folder"),
                 openedSince(opened, exportFolder()));
    snap(QStringLiteral("play-and-open-folder"));
    opened = harness()->openedAddresses().size();
    click(cardOf(m_trip)->openFolderButton());
    JOURNEY_WAIT(QStringLiteral("the card's own folder button shows the video's folder"),
                 openedSince(opened, exportFolder()));
    // The speeds appear in the log and in the check's text; the check itself always passes.
    qInfo().noquote() << "Export speed:" << m_speeds.join(QStringLiteral(", "));
    JOURNEY_CHECK(QStringLiteral("export speed: %1").arg(m_speeds.join(QStringLiteral(", "))),
                  true);
}

// Clicks "Export video", lets the dialog driver do the run and, after the dialog is gone, checks
// the file on disk.
void ProjectJourneys::runExport(const ExportRun &run)
{
    MainWindow *window = mainWindow();
    VorButton *exportButton = buttonWithText(window, QStringLiteral("Export video"));
    JOURNEY_WAIT(QStringLiteral("\"Export video\" enabled"),
                 exportButton && exportButton->isVisible() && exportButton->isEnabled());
    const QString target =
        QDir(exportFolder()).absoluteFilePath(run.name + QLatin1Char('.') + run.format);
    // Only the cancelled run needs the hash; an empty hash means there is no file to keep, which
    // the check below rejects.
    const QByteArray before = run.cancel ? fileHash(target) : QByteArray();
    JOURNEY_CHECK(QStringLiteral("the file to keep is there"), !run.cancel || !before.isEmpty());
    const int opened = harness()->openedAddresses().size();
    bool failed = false;
    // The dialog runs its own loop, so the run is driven from inside it. If a check failed and the
    // dialog is still up, a running export is cancelled and waited for, then the dialog is closed
    // by calling VorDialog's done directly with Cancel.
    auto driver = std::make_shared<TopLevelDriver<ExportDialog>>([&](ExportDialog *dialog) {
        driveExportDialog(dialog, run);
        // Read after the dialog is gone, so a failure inside it skips the file checks.
        failed = QTest::currentTestFailed();
        if (!dialog->isVisible())
            return;
        // A journey that stopped half-way leaves nothing running.
        if (mediaencoder::instance()->isRunning())
            mediaencoder::instance()->cancel();
        waitFor([] { return !mediaencoder::instance()->isRunning(); }, kExportWaitMs);
        dialog->VorDialog::done(ExportDialog::Cancel);
    });
    click(exportButton);
    // Waits for the driver to have run and for no ExportDialog to remain under the window.
    JOURNEY_WAIT(QStringLiteral("the export dialog came and went"),
                 driver->done() && window->findChildren<ExportDialog *>().isEmpty());
    if (failed)
        return;
    if (run.cancel) {
        JOURNEY_CHECK(QStringLiteral("the cancelled export kept the existing file"),
                      fileHash(target) == before);
        // Only the kept file may start with the run's name, hidden files included: anything the
        // cancelled export wrote beside it fails this.
        JOURNEY_WAIT(
            QStringLiteral("nothing of the cancelled export stays beside it"),
            QDir(exportFolder())
                    .entryList({run.name + QLatin1Char('*')}, QDir::Files | QDir::Hidden) ==
                QStringList{QFileInfo(target).fileName()});
        snap(QStringLiteral("cancelled-kept-file"));
        return;
    }
    if (run.openFolder) {
        JOURNEY_WAIT(QStringLiteral("\"Open folder\" shows the video's folder"),
                     openedSince(opened, exportFolder()));
    }
    // The file is probed only after the dialog has gone.
    JOURNEY_DO(probeExport(run));
}

// Called from inside the dialog's own loop: the checks go on the journey's page as usual; a
// failed one ends this function and the caller closes the dialog.
void ProjectJourneys::driveExportDialog(ExportDialog *dialog, const ExportRun &run)
{
    if (!QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs))
        qWarning("The dialog was not shown in time");
    const auto child = [dialog](const char *name) {
        return dialog->findChild<QWidget *>(QLatin1String(name));
    };
    // The current page's object name, or an empty string when there is no page widget.
    auto *pages = dialog->findChild<QStackedWidget *>(QStringLiteral("ExportPages"));
    const auto page = [pages] {
        return pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
    };
    auto *name = qobject_cast<FileNameLineEdit *>(child("FileNameEdit"));
    auto *folder = qobject_cast<FolderLineEdit *>(child("FolderEdit"));
    auto *format = qobject_cast<VorComboBox *>(child("FormatCombo"));
    auto *resolution = qobject_cast<VorComboBox *>(child("ResolutionCombo"));
    auto *quality = qobject_cast<VorComboBox *>(child("QualityCombo"));
    // The dialog must start on its parameters page with all five fields.
    JOURNEY_CHECK(QStringLiteral("the dialog asks for name, folder, format, size and quality"),
                  name && folder && format && resolution && quality && page() == "ParametersPage");
    JOURNEY_CHECK(QStringLiteral("the name is the project's title"),
                  dialog->documentTitle() == QStringLiteral("Seaside trip"));
    JOURNEY_CHECK(QStringLiteral("MP4, WebM and MP3 offered"),
                  format->itemData().contains(QStringLiteral("mp4")) &&
                      format->itemData().contains(QStringLiteral("webm")) &&
                      format->itemData().contains(QStringLiteral("mp3")));
    // The typed name replaces the whole selected title.
    name->selectAll();
    QTest::keyClicks(name, run.name);
    JOURNEY_CHECK(QStringLiteral("the folder is taken"),
                  folder->setPath(QDir(exportFolder()).absolutePath()));
    format->setCurrentData(run.format);
    QSize size = run.size;
    // Without a size of its own, the smallest one offered.
    for (const QVariant &offered : resolution->itemData()) {
        // Without a size of its own the run takes the lowest height offered: of 640×360 and
        // 1280×720 it takes 640×360. If the combo offers nothing, as may be so for MP3, the size
        // stays invalid and nothing is chosen.
        if (!run.size.isValid() && (!size.isValid() || offered.toSize().height() < size.height()))
            size = offered.toSize();
    }
    if (size.isValid()) {
        JOURNEY_CHECK(QStringLiteral("%1×%2 offered").arg(size.width()).arg(size.height()),
                      resolution->itemData().contains(size));
        resolution->setCurrentData(size);
    }
    // Recorded for probeExport, which expects the video at this size.
    m_sizes[run.format] = size;
    // Low, Medium, High, Ultra: High keeps the frames' grey levels apart.
    JOURNEY_CHECK(QStringLiteral("four qualities offered"), quality->itemData().size() == 4);
    // The third of the four, High.
    quality->setCurrentData(quality->itemData().value(2));
    // The output path must be the name and format chosen in the export folder.
    JOURNEY_CHECK(
        QStringLiteral("it writes %1").arg(QFileInfo(dialog->outputFilePath()).fileName()),
        QFileInfo(dialog->outputFilePath()) ==
            QFileInfo(
                QDir(exportFolder()).absoluteFilePath(run.name + QLatin1Char('.') + run.format)));
    snap(QStringLiteral("%1-parameters").arg(run.format));

    auto *next = dialog->findChild<VorButton *>(QStringLiteral("NextButton"));
    auto *cancel = dialog->findChild<VorButton *>(QStringLiteral("CancelButton"));
    JOURNEY_CHECK(QStringLiteral("\"Export\" enabled"), next && next->isEnabled());
    QString replaceText;
    // Only the cancelled run meets an existing file, so only it expects the question about
    // replacing.
    auto replace = run.cancel ? answerBox(QStringLiteral("Replace"), &replaceText) : nullptr;
    // Started before Next, so the time measured covers the whole export including the question.
    QElapsedTimer clock;
    clock.start();
    click(next);
    if (replace) {
        JOURNEY_WAIT(QStringLiteral("the existing file is to be replaced"), replace->done());
        JOURNEY_CHECK(QStringLiteral("asked: %1").arg(replaceText),
                      replaceText.contains(QStringLiteral("already exists")));
    }
    JOURNEY_WAIT(QStringLiteral("the progress page shows"), page() == "ProgressPage");

    // Waits until Next turns into an enabled Pause, or the export has left the progress page; in
    // the latter case "still exporting" fails, because the export ended before it could be paused
    // or cancelled.
    if (run.pauseAndResume || run.cancel) {
        // As soon as it may: the export is short.
        if (!waitFor([&] { return next->isEnabled() || page() != "ProgressPage"; }, kWaitMs))
            JOURNEY_CHECK(QStringLiteral("\"Pause\" becomes enabled"), false);
        JOURNEY_CHECK(QStringLiteral("still exporting"), page() == "ProgressPage");
    }
    if (run.pauseAndResume) {
        click(next);
        JOURNEY_WAIT(QStringLiteral("\"Pause\" pauses: \"Resume\""),
                     next->text() == QStringLiteral("Resume") && next->isEnabled() &&
                         mediaencoder::instance()->isPaused());
        snap(QStringLiteral("paused"));
        click(next);
        // A short export may finish right after Resume, so leaving the progress page also counts.
        JOURNEY_WAIT(QStringLiteral("\"Resume\" goes on: \"Pause\""),
                     page() != "ProgressPage" || (next->text() == QStringLiteral("Pause") &&
                                                  !mediaencoder::instance()->isPaused()));
        snap(QStringLiteral("resumed"));
    }
    if (run.cancel) {
        QString asked;
        auto yes = answerBox(QStringLiteral("Yes"), &asked);
        click(cancel);
        JOURNEY_WAIT(QStringLiteral("Cancel asks first"), yes->done());
        JOURNEY_CHECK(QStringLiteral("asked \"Do you really want to cancel encoding process?\""),
                      asked == QStringLiteral("Do you really want to cancel encoding process?"));
        // The cancelled export must close the dialog within kExportWaitMs.
        if (!waitFor([dialog] { return !dialog->isVisible(); }, kExportWaitMs))
            JOURNEY_CHECK(QStringLiteral("the cancelled export closes the dialog"), false);
        snap(QStringLiteral("cancelled"));
        return;
    }
    if (!waitFor([&] { return page() == "DonePage"; }, kExportWaitMs))
        JOURNEY_CHECK(QStringLiteral("the export ends on the done page"), false);
    // Frames per second of work: 60 frames in 4.0 s gives 15.0 frames/s; for MP3 the seconds are
    // recorded instead.
    const double seconds = clock.elapsed() / 1000.0;
    JOURNEY_WAIT(QStringLiteral("\"Your new video was created!\""),
                 dialog->windowTitle() == QStringLiteral("Your new video was created!") ||
                     anyVisibleTextContains(QStringLiteral("Your new video was created!")));
    snap(QStringLiteral("%1-done").arg(run.format));
    if (run.format != QLatin1String("mp3"))
        m_speeds << QStringLiteral("%1 %2×%3: %4 frames/s")
                        .arg(run.format)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kClipFrames / seconds, 0, 'f', 1);
    else
        m_speeds << QStringLiteral("mp3: %1 s").arg(seconds, 0, 'f', 1);
    auto *leave = dialog->findChild<VorButton *>(run.openFolder ? QStringLiteral("OpenFolderButton")
                                                                : QStringLiteral("CancelButton"));
    // Without "Open folder" the dialog is closed directly from the done page.
    if (!run.openFolder) {
        dialog->close();
        return;
    }
    JOURNEY_CHECK(QStringLiteral("\"Open folder\" offered"), leave && leave->isVisible());
    click(leave);
    if (!waitFor([dialog] { return !dialog->isVisible(); }, kWaitMs))
        JOURNEY_CHECK(QStringLiteral("\"Open folder\" closes the dialog"), false);
}

void ProjectJourneys::probeExport(const ExportRun &run)
{
    const QString target =
        QDir(exportFolder()).absoluteFilePath(run.name + QLatin1Char('.') + run.format);
    // ExportFixtures::probe gives the file's duration and its streams as JSON objects; a missing
    // stream is an empty object.
    const ExportFixtures::Probe probe = ExportFixtures::probe(target);
    const QJsonObject video = probe.stream(QStringLiteral("video"));
    const QJsonObject audio = probe.stream(QStringLiteral("audio"));
    const QString audioCodec = audio.value(QStringLiteral("codec_name")).toString();
    const QString videoCodec = video.value(QStringLiteral("codec_name")).toString();
    JOURNEY_CHECK(QStringLiteral("%1 written").arg(QFileInfo(target).fileName()),
                  probe.duration > 0);
    // The sound file must have an MP3 stream and no video stream at all.
    if (run.format == QLatin1String("mp3")) {
        JOURNEY_CHECK(QStringLiteral("MP3 sound only (%1)").arg(audioCodec),
                      audioCodec == QStringLiteral("mp3") && video.isEmpty());
        // The file's own length counts the encoder's delay and padding: the decoded sound is
        // what a listener gets.
        const QString fault = ExportFixtures::streamLengthFault(target, 2.0);
        JOURNEY_CHECK(QStringLiteral("its sound lasts 2 s within one sound frame%1")
                          .arg(fault.isEmpty() ? QString() : QStringLiteral(", not ") + fault),
                      fault.isEmpty());
        snap(QStringLiteral("mp3-probed"));
        return;
    }
    // WebM must be a VP codec with Vorbis or Opus sound; MP4 must be H.264 with AAC.
    const bool webm = run.format == QLatin1String("webm");
    JOURNEY_CHECK(
        QStringLiteral("%1 pictures and %2 sound").arg(videoCodec, audioCodec),
        webm ? videoCodec.startsWith(QStringLiteral("vp")) &&
                   (audioCodec == QStringLiteral("vorbis") || audioCodec == QStringLiteral("opus"))
             : videoCodec == QStringLiteral("h264") && audioCodec == QStringLiteral("aac"));
    JOURNEY_CHECK(QStringLiteral("%1×%2 pictures")
                      .arg(video.value(QStringLiteral("width")).toInt())
                      .arg(video.value(QStringLiteral("height")).toInt()),
                  video.value(QStringLiteral("width")).toInt() == m_sizes[run.format].width() &&
                      video.value(QStringLiteral("height")).toInt() ==
                          m_sizes[run.format].height());
    // From avg_frame_rate; rate() turns a missing or zero-denominator value into 0, which the
    // check below rejects.
    const double fps = rate(video.value(QStringLiteral("avg_frame_rate")).toString());
    JOURNEY_CHECK(QStringLiteral("a frame rate (%1)").arg(fps), fps > 1);
    JOURNEY_CHECK(
        QStringLiteral("it lasts 2 s within one frame (%1 s)").arg(probe.duration, 0, 'f', 3),
        qAbs(probe.duration - 2.0) <= 1.0 / fps + 0.001);
    const QString fault = ExportFixtures::streamLengthFault(target, 2.0);
    JOURNEY_CHECK(QStringLiteral("pictures and sound last 2 s%1")
                      .arg(fault.isEmpty() ? QString() : QStringLiteral(", not ") + fault),
                  fault.isEmpty());
    const QList<int> lumas =
        videoLumas(target, QDir(exportFolder()).absoluteFilePath(QStringLiteral("frames.raw")));
    QList<int> frames;
    // Undoes the clip's levels, 16 + 3N: luma 46 gives frame 10.
    for (const int luma : lumas)
        frames << int(std::lround((luma - 16) / 3.0));
    QList<int> expected;
    // round(2 × fps) frames are expected, frame i showing clip frame floor(i × 30 / fps) and never
    // past 59. At 25 fps frame 1 shows 1 (1.2) and frame 49 shows 58 (58.8); at 30 fps frame i
    // shows i. The 1e-6 keeps a quotient that should be whole from falling just below it.
    for (int i = 0; i < qRound(2.0 * fps); ++i)
        expected << qMin(kClipFrames - 1, int(std::floor(i * kClipFps / fps + 1e-6)));
    QStringList wrong;
    // The longer list sets the length, and a missing entry reads as -1, so extra or missing frames
    // show as mismatches; the check lists the first 12.
    for (int i = 0; i < qMax(frames.size(), expected.size()); ++i) {
        if (frames.value(i, -1) != expected.value(i, -1))
            wrong << QStringLiteral("%1: %2 (luma %3) not %4")
                         .arg(i)
                         .arg(frames.value(i, -1))
                         .arg(lumas.value(i, -1))
                         .arg(expected.value(i, -1));
    }
    JOURNEY_CHECK(QStringLiteral("its %1 frames are the clip's frames in order%2")
                      .arg(frames.size())
                      .arg(wrong.isEmpty() ? QString()
                                           : QString(QStringLiteral(", but ") +
                                                     wrong.mid(0, 12).join(QStringLiteral(", ")))),
                  wrong.isEmpty());
    snap(QStringLiteral("%1-probed").arg(run.format));
}

JOURNEY_SET("projects", ProjectJourneys)

#include "journeys_projects.moc"
