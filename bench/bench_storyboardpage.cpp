// The storyboard page on a real document: a burst of 500 clips added at once (tiles made, one
// restack and one layout pass after the 10 ms timers) until the page is idle again, hidden and
// shown, and the repaint of one scroll step over a storyboard of 1,000 tiles.
#include "application.h"
#include "benchapplication.h"
#include "document/document.h"
#include "guipaint.h"
#include "repositories/medialibrarymodel.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/widgets/clipsscrollarea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Board
{
    std::unique_ptr<Document> doc;
    std::unique_ptr<SimpleTimelineWidget> page;
    QString track;

    explicit Board(bool shown = true)
    {
        doc = std::make_unique<Document>(Enums::Simple, 16.0 / 9.0);
        MediaLibraryItem item;
        item.type = Enums::PhotoClip;
        item.uuid = QStringLiteral("{photo}");
        item.title = QStringLiteral("Photo.jpg");
        doc->mediaLibraryModel()->mergeItems({item});
        track = doc->mainVideoTrack(true);
        page = std::make_unique<SimpleTimelineWidget>();
        page->resize(1280, 383);
        Application::instance()->setCurrentDocument(doc.get());
        if (shown)
            page->show();
        settle();
    }
    ~Board()
    {
        Application::instance()->setCurrentDocument(nullptr);
        page.reset();
        doc.reset();
    }

    void add(int count)
    {
        doc->beginMacro(QStringLiteral("Add clips"));
        const qint64 start = doc->graphicalDuration().toMsec();
        for (int i = 0; i < count; ++i) {
            doc->addClip(Enums::PhotoClip, track, QStringLiteral("{photo}"),
                         Time::fromMsec(start + qint64(i) * 3000), Time::fromMsec(3000));
        }
        doc->endMacro();
    }

    // The deferred work of the page (timers of 0 and 10 ms) done.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(11);
            QCoreApplication::processEvents();
        }
    }
};

// Argument 1: the page shown, so that the new tiles are shown and painted; 0: hidden, only the
// page's own bookkeeping and the tiles' construction.
void BM_PageAddBurst500(benchmark::State &state)
{
    paintLikeTheGui();
    Board board(state.range(0) != 0);
    for (auto _ : state) {
        board.add(500);
        Board::settle();
        state.PauseTiming();
        board.doc->undoStack()->undo();
        Board::settle();
        board.doc->undoStack()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageAddBurst500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageScrollRepaint1000(benchmark::State &state)
{
    paintLikeTheGui();
    Board board;
    board.add(1000);
    Board::settle();
    auto *area = board.page->findChild<ClipsScrollArea *>();
    QScrollBar *bar = area->horizontalScrollBar();
    int x = 0;
    for (auto _ : state) {
        x = (x + 120) % std::max(1, bar->maximum());
        bar->setValue(x);
        area->viewport()->repaint();
    }
}
BENCHMARK(BM_PageScrollRepaint1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(argc, argv, "*=false", [](Application &app) {
        app.ui();
        return true;
    });
}
