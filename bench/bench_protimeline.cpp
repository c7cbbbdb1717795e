// The multi-track timeline's scene at scale: building it for a long project, and the trial
// moves that follow the mouse while clips are dragged.
#include "application.h"
#include "benchapplication.h"
#include "document/document.h"
#include "repositories/medialibrarymodel.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelinescene.h"

#include <QGraphicsView>
#include <QScopedPointer>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// A project of photos on four video tracks: 100 frames each with 50 frames between them.
struct BenchProject
{
    QScopedPointer<Document> doc;

    explicit BenchProject(int clips) : doc(new Document(Enums::Pro, 16.0 / 9.0))
    {
        MediaLibraryItem photo;
        photo.type = Enums::PhotoClip;
        photo.uuid = QStringLiteral("{photo}");
        doc->mediaLibraryModel()->mergeItems({photo});
        QStringList tracks;
        for (int t = 0; t < 4; ++t)
            tracks << doc->addTrack(Enums::VideoTrack);
        for (int i = 0; i < clips; ++i)
            doc->addClip(Enums::PhotoClip, tracks.at(i % 4), QStringLiteral("{photo}"),
                         ProTimelineFrames::framesToTime((i / 4) * 150.0),
                         ProTimelineFrames::framesToTime(100));
        doc->updateDurations();
        doc->undoStack()->clear();
    }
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
        benchmark::DoNotOptimize(bench->scene->items().size());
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
    const QString track = project.doc->trackUuidsByIndex().first();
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

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(argc, argv, "*.debug=false",
                                    [](Application &) { return true; });
}
