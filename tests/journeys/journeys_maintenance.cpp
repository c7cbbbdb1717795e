// Maintenance and recovery as a user meets them: the maintenance mode's menu and diagnostics
// window over a project, and what the next start brings back after the program was killed or
// crashed, with the crash report offered and sent only with consent.
#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "httpsserver.h"
#include "journeytest.h"
#include "platform/crash/crashreport.h"
#include "recoverychild.h"
#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibraryview.h"
#include "ui/mainwindow.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelinescene.h"
#include "ui/protimeline/protimelineview.h"
#include "ui/protimeline/protimelinewidget.h"
#include "ui/servicemodewindow.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"
#include "vordesktopapp/widgets/vorslider.h"
#include "xtestinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUndoView>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <signal.h>

using namespace JourneyUi;

namespace {

// A child's start, its steps and the program's end take longer than one of the journeys' waits
// on a loaded machine.
const int kChildWaitMs = 120000;

// Returns null while no service window is shown, so the same call serves first as a wait
// condition, then to fetch the window once the wait passed, and finally to confirm that Close made
// it go.
ServiceModeWindow *shownServiceWindow()
{
    return shownTopLevel<ServiceModeWindow>();
}

// Gathers the text of every VorButton under the popup menu now shown, in findChildren order; with
// no menu shown the list is empty. The menu check compares this list whole and in order, so an
// entry added, renamed or reordered fails it.
QStringList visibleMenuEntries()
{
    QStringList texts;
    if (VorPopupMenu *menu = shownMenu()) {
        for (VorButton *button : menu->findChildren<VorButton *>())
            texts << button->text();
    }
    return texts;
}

} // namespace

// Two journeys: maintenance works in this process on the journeys' own window, while recovery runs
// the same test binary as child processes, one per stage, and checks what each stage leaves on
// disk and on a loopback HTTPS server.
class MaintenanceJourneys : public JourneyTest
{
    Q_OBJECT

public:
    using JourneyTest::JourneyTest;

private slots:
    void maintenance();
    void recovery();

private:
    // The recovery journey's children share a home of their own: the program of this run
    // already holds the journeys' home.
    QString homeFolder() const { return QFileInfo(harness()->mediaFolder()).path(); }
    // Passed to every child as VVE_JOURNEY_HOME, so the children of the recovery journey share one
    // home and each stage finds the files the previous one left there.
    QString childHome() const { return homeFolder() + QStringLiteral("/recovery"); }
    // The folder the children write their stage results to and RecoveryChild::readResult reads
    // them from; each child gets it as its third argument.
    QString exchange() const { return homeFolder() + QStringLiteral("/recovery-exchange"); }
    // Where recovery counts crash reports with plat::crash::reportFiles and, at the end, lists the
    // report directories that remain.
    QString crashReportFolder() const
    {
        return childHome() + QStringLiteral("/data/Vornaxa/Vornaxa Video Editor/crashreports");
    }
    // Starts the program in a child process at that stage.
    std::unique_ptr<QProcess> startChild(const QString &stage, const QStringList &values);
    // Waits for the stage's result and puts its steps on the page; false when the stage did not
    // finish or a check of it failed.
    bool takeChildSteps(QProcess *child, const QString &stage, RecoveryChild::Result *result);
    // Ends the child with that signal as the system would.
    bool killChild(QProcess *child, int signal);
};

// Builds a three-tile project, turns on maintenance mode by typing its code, opens the diagnostics
// window through the menu, visits each tab, drags a tile on the multi-track tab and undoes it on
// the storyboard, checking that both views agree after each change.
void MaintenanceJourneys::maintenance()
{
    recorder().beginJourney(QStringLiteral("20-maintenance"), QStringLiteral("20. Maintenance"));
    JOURNEY_SCREEN(s);
    s.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.window, TestWaits::kCeilingMs));

    // A project of three tiles, placed from the library.
    const QString media = harness()->mediaFolder();
    // The import is asynchronous: the wait below needs both the import to have finished and
    // exactly three media items, so a duplicate or a failed file shows as a wrong count.
    s.model->importFiles({media + QStringLiteral("/photo.jpg"),
                          media + QStringLiteral("/clip_h264_aac.mp4"),
                          media + QStringLiteral("/photo.PNG")});
    JOURNEY_WAIT(QStringLiteral("three files are imported"),
                 !s.model->isImporting() && mediaCount(s.model) == 3);
    // Uuids of the main video track's clips in the order the document sorts them; an empty list
    // while there is no main video track, so the placement waits below can run before the first
    // tile is placed.
    const auto order = [&s] {
        const QString track = s.doc->mainVideoTrack(false);
        return track.isEmpty() ? QStringList() : s.doc->sortedClipsOfTrack(track);
    };
    // Each double click must add exactly one clip: after the second file the wait needs order() to
    // hold 2 entries, so a click that placed nothing or two clips fails there.
    int placed = 0;
    for (const char *file : {"photo.jpg", "clip_h264_aac.mp4", "photo.PNG"}) {
        QVERIFY(doubleClickTile(s.view, QString::fromLatin1(file)));
        ++placed;
        JOURNEY_WAIT(QStringLiteral("a double click places %1").arg(QString::fromLatin1(file)),
                     order().size() == placed);
    }
    recorder().step(QStringLiteral("project"));

    // The code typed on the window shows the maintenance menu.
    Application *app = Application::instance();
    // The button exists before the code is typed but stays hidden; the check below needs it hidden
    // and the application outside maintenance mode, so the typed code is what shows it.
    VorPopupMenuButton *menu = maintenanceButton(s.window);
    QVERIFY(menu);
    JOURNEY_CHECK(QStringLiteral("no maintenance menu before the code"),
                  !menu->isVisible() && !app->maintenanceMode());
    typeMaintenanceCode(s.window);
    JOURNEY_WAIT(QStringLiteral("the typed code shows \"Maintenance mode\" in the title bar"),
                 menu->isVisible() && app->maintenanceMode());
    recorder().step(QStringLiteral("maintenance-mode"));
    click(menu);
    JOURNEY_WAIT(QStringLiteral("its menu opens"), menuEntry(QStringLiteral("Service window...")));
    // The menu's entries, checked whole and in order.
    JOURNEY_CHECK(
        QStringLiteral("the menu lists the folders, the service window and the way out"),
        visibleMenuEntries() ==
            QStringList({"Open 'Logs' folder...", "Open 'Settings' folder...",
                         "Open 'Current document' folder...", "Open 'Documents' folder...",
                         "Service window...", "Turn OFF maintenance mode"}));
    recorder().step(QStringLiteral("menu"));

    // The diagnostics window, above the storyboard, and each of its tabs.
    click(menuEntry(QStringLiteral("Service window...")));
    JOURNEY_WAIT(QStringLiteral("\"Service window...\" opens the diagnostics window"),
                 shownServiceWindow());
    ServiceModeWindow *service = shownServiceWindow();
    JOURNEY_CHECK(QStringLiteral("titled \"Service window\""),
                  service->windowTitle() == QStringLiteral("Service window"));
    // The window is placed at 40,40 and given a height that stops 40 px above the storyboard's
    // top, never less than 400 px: with the storyboard at y 700 its height is 620 and its bottom
    // edge 660. The storyboard stays uncovered, so its tiles can be checked and its Undo button
    // clicked while the window is open.
    const QRect storyboardArea(s.storyboard->mapToGlobal(QPoint()), s.storyboard->size());
    service->setGeometry(40, 40, 1840, qMax(400, storyboardArea.top() - 80));
    service->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(service, TestWaits::kCeilingMs));
    auto *tabs = service->findChild<QTabWidget *>(QStringLiteral("ServiceTabs"));
    QVERIFY(tabs);
    QStringList names;
    // The tab names are read from the widget itself, so the check below fails on any tab added,
    // removed or reordered.
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    JOURNEY_CHECK(
        QStringLiteral("its tabs: %1").arg(names.join(QStringLiteral(", "))),
        names == QStringList({"UiInfo", "Dialogs", "Translations", "UndoStack", "ProTimeline"}));
    for (int i = 0; i < tabs->count(); ++i) {
        // A real click on the middle of each tab's rectangle in the tab bar, not setCurrentIndex,
        // so the tab bar's own handling is part of the journey.
        click(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
        JOURNEY_WAIT(QStringLiteral("a click shows the %1 tab").arg(names.at(i)),
                     tabs->currentIndex() == i && tabs->currentWidget()->isVisible());
        // The service window was activated above, so the UiInfo tab must name it as the active
        // window.
        if (names.at(i) == QLatin1String("UiInfo")) {
            auto *active = service->findChild<QLabel *>(QStringLiteral("ActiveWindowInfo"));
            JOURNEY_WAIT(QStringLiteral("the active window is the service window"),
                         active && active->text().startsWith(QStringLiteral("ServiceModeWindow(")));
        } else if (names.at(i) == QLatin1String("UndoStack")) {
            // QUndoView shows one row more than the stack holds, the row for the state before any
            // command, hence count + 1 rows for the project's own undo stack.
            auto *view = qobject_cast<QUndoView *>(tabs->currentWidget());
            JOURNEY_CHECK(QStringLiteral("the project's undo history, one line per step"),
                          view && view->stack() == s.doc->undoStack() &&
                              view->model()->rowCount() == s.doc->undoStack()->count() + 1);
        }
        recorder().step(QStringLiteral("tab-%1").arg(names.at(i).toLower()));
    }

    // A tile dragged on the multi-track tab past the last one moves on the storyboard too.
    auto *timeline = qobject_cast<ProTimelineWidget *>(tabs->currentWidget());
    // The loop above ends on the last tab, ProTimeline, so the current widget must be the
    // multi-track timeline.
    QVERIFY(timeline);
    JOURNEY_WAIT(QStringLiteral("the multi-track tab shows the project"),
                 timeline->document() == s.doc && timeline->scene()->clipItem(order().first()));
    // The project fitted to the view (which spans five minutes at least), then zoomed in with
    // the wheel over its start until its tiles fill about half of it: room after the last tile.
    VorButton *zoomToFit = timeline->findChild<VorButton *>(QStringLiteral("ZoomToFitButton"));
    QVERIFY(zoomToFit);
    // The tile order before the drag, from which the expected order after the drag and after the
    // undo are both derived.
    const QStringList before = order();
    ProTimelineView *view = timeline->view();
    // The viewport x of the point at fraction fx of a clip item's width, at half its height: fx
    // 0.0 is its left edge, 1.0 its right edge.
    const auto viewportX = [view, timeline](const QString &clip, double fx) {
        ProTimelineClipItem *item = timeline->scene()->clipItem(clip);
        const QPointF at = item->scenePos() + QPointF(item->width() * fx, item->height() / 2);
        return view->mapFromScene(at).x();
    };
    click(zoomToFit);
    // After "Zoom to fit" the scroll bar is at 0, the first tile's left edge is inside the
    // viewport and the last tile's right edge ends within its width.
    JOURNEY_WAIT(QStringLiteral("\"Zoom to fit\" shows the whole project from its start"),
                 view->horizontalScrollBar()->value() == 0 && viewportX(before.first(), 0.0) >= 0 &&
                     viewportX(before.last(), 1.0) <= view->viewport()->width());
    recorder().step(QStringLiteral("zoomed-to-fit"));
    // Taken after the fit; the zoom loop and the check below measure against this width.
    const int width = view->viewport()->width();
    {
        // The pointer is put on the first tile's left edge at half its height, so the wheel zooms
        // about the project's start; the short wait lets the move arrive before the first wheel
        // step.
        ProTimelineClipItem *first = timeline->scene()->clipItem(before.first());
        XTestInput::moveTo(view->viewport()->mapToGlobal(
            view->mapFromScene(first->scenePos() + QPointF(0.0, first->height() / 2))));
        QTest::qWait(30);
    }
    // At most 100 wheel steps, stopping once the last tile's right edge reaches 2/5 of the width
    // (400 px on a 1000 px viewport), or as soon as one step leaves the zoom slider unchanged for
    // kWaitMs.
    for (int i = 0; i < 100 && viewportX(before.last(), 1.0) < width * 2 / 5; ++i) {
        const int zoom = timeline->zoomSlider()->value();
        // Button 4 is the X11 wheel-up button; a press and a release make one wheel step.
        XTestInput::fake(XCB_BUTTON_PRESS, 4);
        XTestInput::fake(XCB_BUTTON_RELEASE, 4);
        if (!QTest::qWaitFor([&] { return timeline->zoomSlider()->value() != zoom; }, kWaitMs))
            break;
    }
    // The tiles must end between 2/5 and 3/5 of the width (400 to 600 px on a 1000 px viewport),
    // which leaves room after the last tile to drop the first one, while the first tile still
    // starts inside the view.
    JOURNEY_CHECK(QStringLiteral("the wheel spreads the tiles over half the view"),
                  viewportX(before.last(), 1.0) >= width * 2 / 5 &&
                      viewportX(before.last(), 1.0) <= width * 3 / 5 &&
                      viewportX(before.first(), 0.0) >= 0);
    recorder().step(QStringLiteral("zoomed-in"));
    ProTimelineClipItem *first = timeline->scene()->clipItem(before.first());
    QVERIFY(first);
    // The drag starts at the first tile's centre; the end point lies that far right plus the span
    // from the first tile's left edge to the last one's right edge plus 12 px. With the first
    // tile's left edge at 50 and the last one's right edge at 450, the pointer moves 412 px and
    // the tile's left edge lands at 462, 12 px past the last tile.
    const QPoint start = view->viewport()->mapToGlobal(
        view->mapFromScene(first->scenePos() + QPointF(first->width() / 2, first->height() / 2)));
    // The first tile's left edge lands a little after the last one's right edge.
    const QPoint end =
        start + QPoint(viewportX(before.last(), 1.0) - viewportX(before.first(), 0.0) + 12, 0);
    // The drag must add exactly one undo step, so that the single Undo below brings the tile back.
    const int undoBefore = s.doc->undoStack()->index();
    // The callback records the "tile-dragged" picture as part of the drag.
    pullWithPointer(start, end, [this] { recorder().step(QStringLiteral("tile-dragged")); });
    // The expected order after the drag: the first uuid moved to the end, so [A, B, C] becomes [B,
    // C, A].
    const QStringList moved = QStringList(before.mid(1)) << before.first();
    JOURNEY_WAIT(QStringLiteral("the first tile is now after the last, as one undo step"),
                 order() == moved && s.doc->undoStack()->index() == undoBefore + 1);
    // The storyboard lays its tiles end to end: the project keeps no gap where the tile was, and
    // the player plays exactly what the storyboard shows.
    const auto packedEnd = [&s, &order] {
        // Walks the clips in order from a default-constructed Time and gives Time::invalid() when
        // a clip is missing or starts after the end reached so far: clips at 0–4 s and 4–9 s give
        // 9 s, but a second clip starting at 5 s gives invalid.
        Time end;
        for (const QString &uuid : order()) {
            const QSharedPointer<DocClip> clip = s.doc->clip(uuid);
            if (!clip || end < clip->position())
                return Time::invalid();
            end = qMax(end, clip->position() + clip->duration());
        }
        return end;
    };
    // The project's graphical duration must equal that packed end, so neither a gap nor extra
    // length is left where the tile was taken from.
    JOURNEY_WAIT(QStringLiteral("no gap is left where the tile was, and the project ends with it"),
                 packedEnd().isValid() && s.doc->graphicalDuration() == packedEnd());
    // A tile's x in the storyboard's own coordinates, or -1 while the storyboard has no widget for
    // that clip.
    const auto tileX = [&s](const QString &clip) {
        SimpleTimelineClipWidget *tile = s.storyboard->clipWidget(clip);
        return tile ? tile->mapTo(s.storyboard, QPoint()).x() : -1;
    };
    JOURNEY_WAIT(QStringLiteral("the storyboard shows it last"),
                 tileX(before.first()) > tileX(before.last()) && tileX(before.last()) >= 0);
    recorder().step(QStringLiteral("moved-on-both"));

    // One Undo, on the storyboard, moves it back on both.
    VorButton *undo = undoRedoButtons(s.window).first;
    // The first of the pair is the Undo button.
    QVERIFY(undo);
    JOURNEY_CHECK(QStringLiteral("Undo enabled"), undo->isEnabled());
    click(undo);
    // One Undo must restore both the order and the undo index taken before the drag.
    JOURNEY_WAIT(QStringLiteral("one Undo moves the tile back"),
                 order() == before && s.doc->undoStack()->index() == undoBefore);
    JOURNEY_WAIT(QStringLiteral("the storyboard shows it first again"),
                 tileX(before.first()) >= 0 && tileX(before.first()) < tileX(before.at(1)));
    // The multi-track scene must follow the undo too: the first clip's item lies left of the
    // second's.
    JOURNEY_WAIT(QStringLiteral("the multi-track tab shows it first again"),
                 timeline->scene()->clipItem(before.first()) &&
                     timeline->scene()->clipItem(before.first())->x() <
                         timeline->scene()->clipItem(before.at(1))->x());
    recorder().step(QStringLiteral("undone-on-both"));

    // The Close button is found by its text among all the window's push buttons; if several match,
    // the last one found is used.
    QPushButton *close = nullptr;
    for (QPushButton *button : service->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Close"))
            close = button;
    }
    QVERIFY(close);
    click(close);
    JOURNEY_WAIT(QStringLiteral("Close closes the diagnostics window"), !shownServiceWindow());
    movePointerAway(s.window);
}

// Runs this test binary again with RecoveryChild::kArgument, the stage and the exchange folder,
// followed by the values as "key=value" strings. It only starts the process; takeChildSteps waits
// for the stage and killChild ends it.
std::unique_ptr<QProcess> MaintenanceJourneys::startChild(const QString &stage,
                                                          const QStringList &values)
{
    auto child = std::make_unique<QProcess>();
    // ForwardedChannels makes the child's output appear in this run's own output.
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VVE_JOURNEY_HOME"), childHome());
    // No session bus: the file manager the program asks for is the harness's recording fake.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-session-bus").arg(childHome()));
    child->setProcessEnvironment(environment);
    // The stage's values come last, after the three fixed arguments.
    child->start(QCoreApplication::applicationFilePath(),
                 QStringList{QString::fromLatin1(RecoveryChild::kArgument), stage, exchange()} +
                     values);
    return child;
}

// Waits up to kChildWaitMs for the stage's result, reads it and records each of its steps as a
// step of this journey named "stage-step". The result may be written while the child still runs,
// so the caller ends the child afterwards.
bool MaintenanceJourneys::takeChildSteps(QProcess *child, const QString &stage,
                                         RecoveryChild::Result *result)
{
    // The stage's own checks tell what it did not reach.
    const bool reached = QTest::qWaitFor(
        [&] {
            // Stops waiting either when the child has ended or when its result is on disk,
            // whichever comes first.
            return child->state() == QProcess::NotRunning ||
                   RecoveryChild::readResult(exchange(), stage).written;
        },
        kChildWaitMs);
    *result = RecoveryChild::readResult(exchange(), stage);
    // Fails when the wait ran out, when no result was written or when it holds no steps.
    bool ok = recorder().check(QStringLiteral("the %1 start did its steps").arg(stage),
                               reached && result->written && !result->steps.isEmpty());
    for (const RecoveryChild::Result::Step &step : qAsConst(result->steps)) {
        // A step fails when any of its check texts starts with "✘"; it is still recorded, with "a
        // check failed" as its note.
        const bool stepOk =
            std::none_of(step.checks.cbegin(), step.checks.cend(), [](const QString &check) {
                return check.startsWith(QStringLiteral("✘"));
            });
        recorder().addStep(QStringLiteral("%1-%2").arg(stage, step.name), step.picture, step.checks,
                           stepOk ? QString() : QStringLiteral("a check failed"));
        ok = ok && stepOk;
    }
    return ok;
}

bool MaintenanceJourneys::killChild(QProcess *child, int signal)
{
    // A child that has already exited cannot be ended by the signal, so this counts as a failure.
    if (child->state() != QProcess::Running)
        return false;
    ::kill(pid_t(child->processId()), signal);
    // True only when the process ended within kChildWaitMs and QProcess reports a crash exit, as
    // it does for a process ended by SIGKILL or SIGSEGV.
    return child->waitForFinished(kChildWaitMs) && child->exitStatus() == QProcess::CrashExit;
}

// Runs four stages in order, each in a fresh child sharing childHome: edit then kill, reopen then
// crash, decline then crash, and accept, which ends normally. Each stage relies on what the
// previous ones left in that home.
void MaintenanceJourneys::recovery()
{
    recorder().beginJourney(QString::fromLatin1(RecoveryChild::kJourney),
                            QStringLiteral("21. Recovery"));
    // Both folders must exist before the first child writes there.
    QVERIFY(QDir().mkpath(childHome()) && QDir().mkpath(exchange()));
    QTemporaryDir certificate;
    HttpsServer server;
    QString serverError;
    // The server's certificate goes into a temporary folder; its CA bundle path is handed to the
    // children below.
    QVERIFY2(server.start(certificate.path(), &serverError), qPrintable(serverError));
    // Every request gets the answer "ok"; the requests themselves stay in server.requests for the
    // checks.
    server.setHandler([](const HttpRequest &) { return HttpResponse::text("ok", "text/plain"); });
    const QString reportUrl = server.baseUrl().toString() + QStringLiteral("/crash-report");
    // Given to the decline and accept stages only, as "url=" and "ca=" values.
    const QStringList reportServer{QStringLiteral("url=") + reportUrl,
                                   QStringLiteral("ca=") + server.caBundlePath()};
    // Reused by every stage; readResult overwrites it, so values from the edit stage are read
    // before the next stage starts.
    RecoveryChild::Result result;

    // Edited, saved through the maintenance menu, edited again, then killed.
    std::unique_ptr<QProcess> child =
        startChild(QString::fromLatin1(RecoveryChild::kEdit),
                   {QStringLiteral("media=") + harness()->mediaFolder()});
    // The edit stage reports in its values the project file, the project, and the saved and later
    // edits.
    QVERIFY(takeChildSteps(child.get(), QString::fromLatin1(RecoveryChild::kEdit), &result));
    JOURNEY_CHECK(QStringLiteral("the program is killed with SIGKILL"),
                  killChild(child.get(), SIGKILL));
    // The project file as the edit stage reported it.
    const QString projectFile = result.values.value(QStringLiteral("file"));
    QFile project(projectFile);
    QVERIFY(project.open(QIODevice::ReadOnly));
    const QByteArray text = project.readAll();
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parseError);
    JOURNEY_CHECK(QStringLiteral("the project file is whole"),
                  parseError.error == QJsonParseError::NoError && json.isObject());
    // The file must contain the text of the saved edit and not that of the edit made after the
    // save.
    JOURNEY_CHECK(QStringLiteral("it holds the saved edit and not the later one"),
                  text.contains(result.values.value(QStringLiteral("saved")).toUtf8()) &&
                      !text.contains(result.values.value(QStringLiteral("later")).toUtf8()));
    // Looks for any file, hidden ones too, with ".tmp" anywhere in its name in the project file's
    // folder.
    JOURNEY_CHECK(QStringLiteral("nothing but the project's own files beside it"),
                  QDir(QFileInfo(projectFile).path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QStringLiteral(".tmp"))
                      .isEmpty());
    // A SIGKILL gives the program no chance to write a report, so none may be there.
    JOURNEY_CHECK(QStringLiteral("a kill leaves no crash report"),
                  plat::crash::reportFiles(crashReportFolder()).isEmpty());
    recorder().step(QStringLiteral("killed"));

    // The next start brings the saved project back; then it crashes.
    child = startChild(QString::fromLatin1(RecoveryChild::kReopen),
                       {QStringLiteral("project=") + result.values.value(QStringLiteral("project")),
                        QStringLiteral("saved=") + result.values.value(QStringLiteral("saved")),
                        QStringLiteral("later=") + result.values.value(QStringLiteral("later"))});
    // The reopen stage gets the project and both edit texts, so its own checks can tell the saved
    // edit from the later one.
    QVERIFY(takeChildSteps(child.get(), QString::fromLatin1(RecoveryChild::kReopen), &result));
    JOURNEY_CHECK(QStringLiteral("the program dies of SIGSEGV"), killChild(child.get(), SIGSEGV));
    // The SIGSEGV must have left exactly one report.
    JOURNEY_CHECK(QStringLiteral("it left a crash report"),
                  plat::crash::reportFiles(crashReportFolder()).size() == 1);
    recorder().step(QStringLiteral("crashed"));

    // The next start asks; declined, nothing is sent. It crashes again.
    child = startChild(QString::fromLatin1(RecoveryChild::kDecline), reportServer);
    // This stage is given the report server's address and CA, so a report sent despite the refusal
    // would show in server.requests.
    QVERIFY(takeChildSteps(child.get(), QString::fromLatin1(RecoveryChild::kDecline), &result));
    JOURNEY_CHECK(QStringLiteral("declined, nothing reached the report server"),
                  server.requests.isEmpty());
    JOURNEY_CHECK(QStringLiteral("the program dies of SIGSEGV again"),
                  killChild(child.get(), SIGSEGV));
    // After the second crash reportFiles must again list exactly one report.
    JOURNEY_CHECK(QStringLiteral("it left a new crash report"),
                  plat::crash::reportFiles(crashReportFolder()).size() == 1);

    // The next start asks about the new report only; accepted, it goes over HTTPS.
    child = startChild(QString::fromLatin1(RecoveryChild::kAccept), reportServer);
    // The accept stage sends the report and then the program closes itself, which the checks below
    // wait for.
    QVERIFY(takeChildSteps(child.get(), QString::fromLatin1(RecoveryChild::kAccept), &result));
    JOURNEY_WAIT(QStringLiteral("the program ends as a user closes it"),
                 child->state() == QProcess::NotRunning);
    JOURNEY_CHECK(QStringLiteral("it ended with 0"),
                  child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0);
    // Exactly one request: a second one would mean a report was sent twice or the declined one was
    // sent as well.
    JOURNEY_CHECK(QStringLiteral("one report reached the loopback server over HTTPS"),
                  server.requests.size() == 1);
    const HttpRequest &request = server.requests.first();
    // The request body must be multipart data naming report.txt and document.json.
    JOURNEY_CHECK(QStringLiteral("posted to its address with the report and its files"),
                  request.method == "POST" && request.path == QStringLiteral("/crash-report") &&
                      request.body.contains("filename=\"report.txt\"") &&
                      request.body.contains("filename=\"document.json\""));
    // Report directories left in the folder; exactly one must remain, and it must still hold its
    // report.txt.
    const QStringList kept = QDir(crashReportFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    JOURNEY_CHECK(QStringLiteral("the declined report stays on disk, the sent one is gone"),
                  kept.size() == 1 &&
                      QFileInfo::exists(crashReportFolder() + QLatin1Char('/') + kept.first() +
                                        QStringLiteral("/report.txt")));
    recorder().step(QStringLiteral("sent"));
}

JOURNEY_SET("maintenance", MaintenanceJourneys)

#include "journeys_maintenance.moc"
