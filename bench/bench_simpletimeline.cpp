// Storyboard edit commands at scale: mixed edits on a long row, then undoing and redoing all.
#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/medialibrarymodel.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"

#include <QStandardPaths>
#include <QUndoStack>
#include <benchmark/benchmark.h>

namespace {

void addItem(MediaLibraryModel *model, Enums::ClipType type, const QString &uuid)
{
    MediaLibraryItem item;
    item.type = type;
    item.uuid = uuid;
    model->mergeItems({item});
}

// A storyboard row of photos with a transition after every fourth clip, its undo history
// emptied, and the commands on it.
struct BenchRow
{
    Document *doc = nullptr;
    QString row;
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;

    explicit BenchRow(int clips) : navigator(nullptr)
    {
        doc = new Document(Enums::Simple, 16.0 / 9.0);
        Application::instance()->setCurrentDocument(doc);
        addItem(doc->mediaLibraryModel(), Enums::PhotoClip, QStringLiteral("{photo}"));
        addItem(Application::instance()->libraryModel(Enums::TransitionClip), Enums::TransitionClip,
                QStringLiteral("{transition}"));
        row = doc->mainVideoTrack(true);
        for (int i = 0; i < clips; ++i)
            doc->addClip(Enums::PhotoClip, row, QStringLiteral("{photo}"),
                         Time::fromMsec(qint64(i) * 3000), Time::fromMsec(3000));
        navigator.setDocument(doc);
        commands.setNavigator(&navigator);
        commands.setDocument(doc);
        doc->undoStack()->clear();
    }
    ~BenchRow() { delete doc; }

    // One edit of the mixed kinds at an index of the row. The row's order is not held during
    // the edit: a copy kept alive would make the edit copy the whole order when it changes it.
    void edit(int kind, int index, int other, int length)
    {
        const QString uuid = doc->sortedClipsOfTrack(row).at(index);
        switch (kind % 5) {
        case 0:
            commands.applyTransitionToClip(uuid, QStringLiteral("{transition}"));
            break;
        case 1:
            commands.applyDurationToClip(uuid, Time::fromMsec(length));
            break;
        case 2:
            commands.duplicateClip(uuid);
            break;
        case 3:
            commands.deleteClip(uuid);
            break;
        default:
            commands.moveClip(uuid, index, other);
            break;
        }
    }
};

void BM_MixedEditsUndoRedo(benchmark::State &state)
{
    const int clips = int(state.range(0));
    const int edits = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto *bench = new BenchRow(clips);
        Document *doc = bench->doc;
        quint32 seed = 12345;
        const auto next = [&seed](int bound) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % quint32(bound));
        };
        state.ResumeTiming();

        for (int i = 0; i < edits; ++i) {
            const int size = doc->sortedClipsOfTrack(bench->row).size();
            const int index = next(size - 1);
            const int length = i % 5 == 1 ? 2000 + next(3000) : 0;
            const int other = i % 5 == 4 ? next(size - 1) : 0;
            bench->edit(i, index, other, length);
        }
        QUndoStack *stack = doc->undoStack();
        while (stack->canUndo())
            stack->undo();
        while (stack->canRedo())
            stack->redo();

        state.PauseTiming();
        delete bench;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixedEditsUndoRedo)
    ->Args({2000, 1000})
    ->Args({200, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The cost of one edit (and its undo) in the middle of a row of 200, 2,000 and 20,000 clips:
// each iteration is one edit of the mixed kinds followed by its undo, so the row stays as built.
void BM_OneEdit(benchmark::State &state)
{
    BenchRow bench(int(state.range(0)));
    const int clips = int(state.range(0));
    QUndoStack *stack = bench.doc->undoStack();
    int kind = 0;
    for (auto _ : state) {
        const int middle = clips / 2 + (kind % 3);
        bench.edit(kind, middle, middle + 2, 2000 + 500 * (kind % 4));
        while (stack->canUndo())
            stack->undo();
        stack->clear();
        ++kind;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneEdit)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    // The commands log each refusal; the measurement is about the edits.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
