// The storyboard page on a real document: a burst of 500 clips added at once (tiles made, one
// restack and one layout pass after the 10 ms timers) until the page is idle again, hidden and
// shown, the repaint of one scroll step over a storyboard of 1,000 tiles, and 200 library photos
// placed by the library's add action.
#include "application.h"
#include "benchapplication.h"
#include "document/document.h"
#include "guipaint.h"
#include "repositories/medialibrarymodel.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/widgets/clipsscrollarea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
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

// 200 photos of the library placed by its add action: the whole placement, and the longest time
// the GUI thread went without serving its events (a 1 ms timer's longest gap). Argument 1: the
// page's placement (the media read on the pool, the clips made on the GUI thread); 0: the same
// clips made by the edit commands straight on the GUI thread, for reference.
void BM_PagePlace200Photos(benchmark::State &state)
{
    paintLikeTheGui();
    QTemporaryDir dir;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    picture.save(path);
    Board board;
    QVector<MediaLibraryItem> items;
    for (int i = 0; i < 200; ++i) {
        MediaLibraryItem item;
        item.type = Enums::PhotoClip;
        item.uuid = QStringLiteral("{photo-%1}").arg(i);
        item.title = QStringLiteral("Photo %1.png").arg(i);
        item.fileInfo = QFileInfo(path);
        item.properties.insert(QStringLiteral("ImageSize"), QSize(640, 480));
        items << item;
    }
    MediaLibraryModel *model = board.doc->mediaLibraryModel();
    model->mergeItems(items);
    QModelIndexList indexes;
    for (const MediaLibraryItem &item : qAsConst(items))
        indexes << model->indexOfUuid(item.uuid);
    std::unique_ptr<QMimeData> data(model->mimeData(indexes));
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;
    navigator.setDocument(board.doc.get());
    commands.setNavigator(&navigator);
    commands.setDocument(board.doc.get());
    const bool page = state.range(0) != 0;
    double longest = 0.0;
    for (auto _ : state) {
        QElapsedTimer gap;
        gap.start();
        qint64 worst = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, gap.nsecsElapsed());
            gap.restart();
        });
        tick.start();
        gap.restart();
        if (page) {
            board.page->placeOnTimeline(data.get(), -1);
        } else {
            commands.beginGroup(QStringLiteral("Add clips"));
            for (const MediaLibraryItem &item : qAsConst(items))
                commands.createClip(board.track, Enums::PhotoClip, item.uuid, Time(), -1);
            commands.endGroup();
        }
        worst = std::max(worst, gap.nsecsElapsed());
        Board::settle();
        tick.stop();
        longest = std::max(longest, worst / 1e6);
        state.PauseTiming();
        board.doc->undoStack()->undo();
        Board::settle();
        board.doc->undoStack()->clear();
        state.ResumeTiming();
    }
    state.counters["longest_gui_block_ms"] = longest;
}
BENCHMARK(BM_PagePlace200Photos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(argc, argv, "*=false", [](Application &app) {
        app.ui();
        return true;
    });
}
