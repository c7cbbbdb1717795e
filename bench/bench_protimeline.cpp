// The multi-track timeline's scene at scale: building it for a long project, and the trial
// moves that follow the mouse while clips are dragged; and the page's play-cursor poll, scroll
// and zoom steps.
#include "application.h"
#include "benchapplication.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/medialibrarymodel.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelinescene.h"
#include "ui/protimeline/protimelineview.h"
#include "ui/protimeline/protimelinewidget.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QScopedPointer>
#include <QScrollBar>
#include <QUndoStack>
#include <QWheelEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// A project of photos on four video tracks: 100 frames each with 50 frames between them.
struct BenchProject
{
    QScopedPointer<Document> doc;
    QStringList tracks;

    explicit BenchProject(int clips) : doc(new Document(Enums::Pro, 16.0 / 9.0))
    {
        // Clips are made from the current project's library.
        Application::instance()->setCurrentDocument(doc.data());
        MediaLibraryItem photo;
        photo.type = Enums::PhotoClip;
        photo.uuid = QStringLiteral("{photo}");
        doc->mediaLibraryModel()->mergeItems({photo});
        for (int t = 0; t < 4; ++t)
            tracks << doc->addTrack(Enums::VideoTrack);
        for (int i = 0; i < clips; ++i)
            doc->addClip(Enums::PhotoClip, tracks.at(i % 4), QStringLiteral("{photo}"),
                         ProTimelineFrames::framesToTime((i / 4) * 150.0),
                         ProTimelineFrames::framesToTime(100));
        doc->updateDurations();
        doc->undoStack()->clear();
    }
    ~BenchProject() { Application::instance()->setCurrentDocument(nullptr); }
};

// The scene of a view and a header column, showing the document and laid out.
struct BenchScene
{
    QGraphicsView view;
    QWidget headers;
    ProTimelineScene *scene;

    explicit BenchScene(Document *doc) : scene(new ProTimelineScene(&view, &headers))
    {
        view.resize(1200, 400);
        scene->onAppDocumentChanged(doc);
        scene->invalidateWidth();
        scene->updateLayout();
    }
};

void BM_SceneBuild(benchmark::State &state)
{
    BenchProject project(int(state.range(0)));
    for (auto _ : state) {
        BenchScene *bench = new BenchScene(project.doc.data());
        state.counters["items"] = double(bench->scene->items().size());
        state.PauseTiming();
        delete bench;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneBuild)->Arg(2000)->Unit(benchmark::kMillisecond);

// Ten selected clips of one track dragged back and forth by 10 frames: each step moves the
// items, asks the scene's index for collisions and derives the transitions.
void BM_TrialMoveTenClips(benchmark::State &state)
{
    BenchProject project(int(state.range(0)));
    BenchScene bench(project.doc.data());
    const QString track = project.tracks.first();
    QList<ProTimelineAbstractItem *> items;
    const QStringList clips = project.doc->sortedClipsOfTrack(track);
    for (int i = 0; i < 10; ++i)
        items << bench.scene->clipItem(clips.at(clips.size() / 2 + 2 * i));
    double dx = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.scene->moveItems(items, true, dx));
        dx = -dx;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrialMoveTenClips)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The page's play-cursor poll with what it makes the event loop paint, on the same project at
// a working zoom. An idle player leaves the cursor where it is: nothing moves and nothing is
// painted. A playing one moves it one frame (40 ms) a poll, which repaints the cursor's strip.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRect area = static_cast<QPaintEvent *>(event)->rect();
            pixels += qint64(area.width()) * area.height();
        }
        return false;
    }
};

void reportPaints(benchmark::State &state, const PaintCounter &counter)
{
    const double polls = double(state.iterations());
    state.counters["paints/poll"] = benchmark::Counter(counter.paints / polls);
    state.counters["px/poll"] = benchmark::Counter(double(counter.pixels) / polls);
}

struct BenchPage
{
    ProTimelineWidget page;
    PaintCounter counter;

    explicit BenchPage(Document *doc)
    {
        Application::instance()->setCurrentDocument(doc);
        page.resize(1200, 400);
        page.show();
        QElapsedTimer waited;
        waited.start();
        while (page.document() != doc && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        page.zoomSlider()->setValue(60);
        page.view()->horizontalScrollBar()->setValue(0);
        page.scene()->setCursorX(100);
        settle();
        page.view()->viewport()->installEventFilter(&counter);
    }
    ~BenchPage() { Application::instance()->setCurrentDocument(nullptr); }

    // The scene's deferred repaint and the window's update request both run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // What the page's 40 ms timer does with the player's position, then the event loop's turn.
    void poll(const Time &playerTime)
    {
        page.scene()->setCursorX(ProTimelineFrames::timeToFrames(playerTime));
        settle();
    }
};

void BM_PageCursorPollIdle(benchmark::State &state)
{
    BenchProject project(2000);
    BenchPage bench(project.doc.data());
    const Time still = ProTimelineFrames::framesToTime(100);
    for (auto _ : state)
        bench.poll(still);
    reportPaints(state, bench.counter);
}
BENCHMARK(BM_PageCursorPollIdle)->Unit(benchmark::kMicrosecond);

void BM_PageCursorPollPlaying(benchmark::State &state)
{
    BenchProject project(2000);
    BenchPage bench(project.doc.data());
    qint64 frame = 0;
    for (auto _ : state) {
        // Playing through a stretch of 200 frames on screen, one frame a poll.
        bench.poll(ProTimelineFrames::framesToTime(100 + double(frame++ % 200)));
    }
    reportPaints(state, bench.counter);
}
BENCHMARK(BM_PageCursorPollPlaying)->Unit(benchmark::kMicrosecond);

// One step of the user's view changes on the same project, each with the repaint it causes:
// a scroll of the horizontal bar by 120 px through the project, and a wheel notch of zoom
// around the middle of the view, in and out in turn.
void BM_PageScrollStep(benchmark::State &state)
{
    BenchProject project(2000);
    BenchPage bench(project.doc.data());
    QScrollBar *bar = bench.page.view()->horizontalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + 120;
        bar->setValue(next > bar->maximum() ? 0 : next);
        BenchPage::settle();
    }
    reportPaints(state, bench.counter);
}
BENCHMARK(BM_PageScrollStep)->Unit(benchmark::kMillisecond);

void BM_PageZoomStep(benchmark::State &state)
{
    BenchProject project(2000);
    BenchPage bench(project.doc.data());
    QWidget *viewport = bench.page.view()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    int notch = 120;
    for (auto _ : state) {
        QWheelEvent wheel(at, QPointF(viewport->mapToGlobal(at.toPoint())), QPoint(),
                          QPoint(0, notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        BenchPage::settle();
        notch = -notch;
    }
    reportPaints(state, bench.counter);
}
BENCHMARK(BM_PageZoomStep)->Unit(benchmark::kMillisecond);

// A burst of 100 moves written to the document, then the one layout of the next paint; the
// burst is undone outside the measurement.
void BM_BurstThenLayout(benchmark::State &state)
{
    BenchProject project(int(state.range(0)));
    BenchScene bench(project.doc.data());
    const QStringList clips = project.doc->sortedClipsOfTrack(project.tracks.first());
    QUndoStack *stack = project.doc->undoStack();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const QString &clip = clips.at(clips.size() - 1 - i);
            project.doc->setClipPropertyUndoable(
                clip, QStringLiteral("ClipPos"),
                QVariant::fromValue(project.doc->clip(clip)->position() +
                                    ProTimelineFrames::framesToTime(10)));
        }
        bench.scene->invalidateWidth();
        bench.scene->updateLayout();
        state.PauseTiming();
        while (stack->canUndo())
            stack->undo();
        stack->clear();
        bench.scene->updateLayout();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BurstThenLayout)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The page's toolbar buttons come from the program's style, which the UI root sets up.
    return runApplicationBenchmarks(argc, argv, "*.debug=false", [](Application &app) {
        app.ui();
        return true;
    });
}
