// Document model at scale: adding clips, querying a position, undoing and redoing everything.
#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/medialibrarymodel.h"

#include <QStandardPaths>
#include <QUndoStack>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Ten seconds per clip. addClips puts clip i at (i / 4) * kClipTicks on track i % 4, so the four
// tracks fill side by side without overlaps. For example, 5000 clips give 1250 clips per track and
// a 12,500 s timeline.
constexpr qint64 kClipTicks = 10 * Time::TicksPerSecond;

// A new document made current in the application, with one photo item in its media library and
// four video tracks: the main one plus three added ones. The destructor deletes the document.
struct BenchProject
{
    Document *doc = nullptr;
    QStringList tracks;

    explicit BenchProject()
    {
        doc = new Document(Enums::Pro, 16.0 / 9.0);
        Application::instance()->setCurrentDocument(doc);
        MediaLibraryItem photo;
        photo.type = Enums::PhotoClip;
        photo.uuid = QStringLiteral("{photo}");
        // Every clip that addClips makes refers to this one library item through the uuid
        // "{photo}".
        doc->mediaLibraryModel()->mergeItems({photo});
        tracks << doc->mainVideoTrack();
        for (int i = 0; i < 3; ++i)
            tracks << doc->addTrack(Enums::VideoTrack);
    }
    ~BenchProject() { delete doc; }

    void addClips(int count)
    {
        for (int i = 0; i < count; ++i)
            doc->addClip(Enums::PhotoClip, tracks.at(i % 4), QStringLiteral("{photo}"),
                         Time(qint64(i / 4) * kClipTicks), Time(kClipTicks));
    }
};

// The clips of a track that cover a timeline position.
QStringList clipsAt(Document *doc, const QString &track, Time position)
{
    const QStringList sorted = doc->sortedClipsOfTrack(track);
    QStringList result;
    // upper_bound needs sortedClipsOfTrack ordered by start position; it finds the first clip that
    // starts after the position.
    auto it = std::upper_bound(
        sorted.begin(), sorted.end(), position,
        [doc](Time p, const QString &uuid) { return p < doc->clip(uuid)->position(); });
    // Walking back, the first clip that has ended by the position stops the search. This finds
    // every covering clip only when the track's clips lie end to end. For example, at 25 s with
    // clips at 0, 10, 20 and 30 s, the search starts at the 30 s clip, keeps the 20 s clip (it
    // ends at 30 > 25) and stops at the 10 s clip (it ends at 20).
    while (it != sorted.begin()) {
        --it;
        const QSharedPointer<DocClip> clip = doc->clip(*it);
        if (clip->end() <= position)
            break;
        result.append(*it);
    }
    return result;
}

void BM_AddClips(benchmark::State &state)
{
    for (auto _ : state) {
        BenchProject project;
        project.addClips(int(state.range(0)));
        benchmark::DoNotOptimize(project.doc->totalDuration());
    }
    // Gives Complexity() the clip count, so it can fit a curve over the 1250, 2500 and 5000 runs.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddClips)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ClipsAtPosition(benchmark::State &state)
{
    BenchProject project;
    project.addClips(int(state.range(0)));
    qint64 position = 0;
    for (auto _ : state) {
        for (const QString &track : qAsConst(project.tracks))
            benchmark::DoNotOptimize(clipsAt(project.doc, track, Time(position)));
        // The position steps 7 s and wraps at one track's length: kClipTicks * 5000 / 4 is 12,500
        // s. A 7 s step is not a multiple of the 10 s clip length, so queries land at changing
        // offsets inside clips.
        position = (position + 7 * Time::TicksPerSecond) % (kClipTicks * state.range(0) / 4);
    }
}
BENCHMARK(BM_ClipsAtPosition)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_AddUndoRedoAll(benchmark::State &state)
{
    for (auto _ : state) {
        BenchProject project;
        project.addClips(int(state.range(0)));
        QUndoStack *stack = project.doc->undoStack();
        // Undoes every add, then redoes all of them, inside the timed loop.
        while (stack->canUndo())
            stack->undo();
        while (stack->canRedo())
            stack->redo();
        benchmark::DoNotOptimize(project.doc->graphicalDuration());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddUndoRedoAll)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

int main(int argc, char **argv)
{
    // Test mode sends the standard locations to test directories instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
