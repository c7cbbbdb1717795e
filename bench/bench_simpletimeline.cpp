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

void BM_MixedEditsUndoRedo(benchmark::State &state)
{
    const int clips = int(state.range(0));
    const int edits = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto *doc = new Document(Enums::Simple, 16.0 / 9.0);
        Application::instance()->setCurrentDocument(doc);
        addItem(doc->mediaLibraryModel(), Enums::PhotoClip, QStringLiteral("{photo}"));
        addItem(Application::instance()->libraryModel(Enums::TransitionClip), Enums::TransitionClip,
                QStringLiteral("{transition}"));
        const QString row = doc->mainVideoTrack(true);
        for (int i = 0; i < clips; ++i)
            doc->addClip(Enums::PhotoClip, row, QStringLiteral("{photo}"),
                         Time::fromMsec(qint64(i) * 3000), Time::fromMsec(3000));
        doc->undoStack()->clear();
        SimpleTimelineNavigator navigator(doc);
        SimpleTimelineCommands commands;
        commands.setNavigator(&navigator);
        commands.setDocument(doc);
        quint32 seed = 12345;
        const auto next = [&seed](int bound) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % quint32(bound));
        };
        state.ResumeTiming();

        for (int i = 0; i < edits; ++i) {
            const QStringList order = doc->sortedClipsOfTrack(row);
            const int index = next(order.size() - 1);
            const QString uuid = order.at(index);
            switch (i % 5) {
            case 0:
                commands.applyTransitionToClip(uuid, QStringLiteral("{transition}"));
                break;
            case 1:
                commands.applyDurationToClip(uuid, Time::fromMsec(2000 + next(3000)));
                break;
            case 2:
                commands.duplicateClip(uuid);
                break;
            case 3:
                commands.deleteClip(uuid);
                break;
            default:
                commands.moveClip(uuid, index, next(order.size() - 1));
                break;
            }
        }
        QUndoStack *stack = doc->undoStack();
        while (stack->canUndo())
            stack->undo();
        while (stack->canRedo())
            stack->redo();

        state.PauseTiming();
        delete doc;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixedEditsUndoRedo)
    ->Args({2000, 1000})
    ->Args({200, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
