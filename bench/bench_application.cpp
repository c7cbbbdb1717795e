// Switching the current project between two projects of 2,000 clips each: the load of the one
// and the save of the other, as the user's switch runs them, and the longest time the GUI
// thread's event loop went without a turn meanwhile (a dialog appears after 500 ms; a gap over
// 50 ms is a visible stall).
#include "benchapplication.h"
#include "benchproject.h"
#include "document/document.h"
#include "project/documentsstorage.h"
#include "shared/settingsprovider.h"
#include "vordesktopapp/vorapplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// A project of the storage with the given number of clips on four video tracks, saved whole.
Document *benchSwitchProject(DocumentsStorage *storage, int clips)
{
    Document *doc = storage->createDocument(Enums::Pro);
    if (!doc)
        return nullptr;
    fillBenchProject(doc, clips);
    doc->setForcedFullSave(true);
    if (!storage->saveDocument(doc))
        return nullptr;
    return doc;
}

void BM_SwitchProject(benchmark::State &state)
{
    auto *app = Application::instance();
    DocumentsStorage *storage = app->documentsStorage();
    const int clips = int(state.range(0));
    Document *docs[2] = {benchSwitchProject(storage, clips), benchSwitchProject(storage, clips)};
    if (!docs[0] || !docs[1]) {
        state.SkipWithError("projects not made");
        return;
    }
    storage->unloadDocumentContent(docs[0]);
    storage->unloadDocumentContent(docs[1]);
    app->setCurrentDocument(docs[0]);

    // One tick per turn of the event loop: the longest gap between two is the worst stall.
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longestGap = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTurn);
        lastTurn = now;
    });
    qint64 worstGap = 0;
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Document *target = docs[next];
        // The project to open is on disk only; the one left is saved whole, as after an edit.
        storage->unloadDocumentContent(target);
        docs[1 - next]->setForcedFullSave(true);
        longestGap = 0;
        state.ResumeTiming();
        clock.start();
        lastTurn = 0;
        turns.start();
        app->setCurrentDocument(target);
        turns.stop();
        state.PauseTiming();
        longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTurn);
        worstGap = std::max(worstGap, longestGap);
        if (app->currentDocument() != target || target->clipUuids().size() < clips) {
            state.SkipWithError("switch failed");
            break;
        }
        next = 1 - next;
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = double(worstGap) / 1e6;
}
BENCHMARK(BM_SwitchProject)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(argc, argv, "*.debug=false;*.info=false",
                                    [](Application &app) { return app.init(); });
}
