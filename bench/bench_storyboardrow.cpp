// A storyboard row of 300 tiles: a library drag moving over it (hit test, placeholder moved,
// layout redone), the re-sorting that follows an edit that moves every clip of the row (one
// notice per clip), and the row's layout self-check.
#include "application.h"
#include "benchapplication.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/mimedata.h"
#include "guipaint.h"
#include "repositories/medialibrarymodel.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// With kStep the row holds 300 tile slots of 169 px each.
constexpr int kTiles = 300;
constexpr int kStep = 169;

// Builds a document of kTiles three-second photo clips on the main video track, a GraphicRow
// holding one tile per clip, and encoded library drag data. The benchmarks then drive only the
// row.
struct Row
{
    std::unique_ptr<Document> doc;
    QWidget window;
    SimpleTimelineTrackWidget *row = nullptr;
    std::vector<SimpleTimelineClipWidget *> tiles;
    std::unique_ptr<QMimeData> drag;

    Row()
    {
        doc = std::make_unique<Document>(Enums::Simple, 16.0 / 9.0);
        Application::instance()->setCurrentDocument(doc.get());
        MediaLibraryItem item;
        item.type = Enums::PhotoClip;
        item.uuid = QStringLiteral("{photo}");
        item.title = QStringLiteral("Photo.jpg");
        doc->mediaLibraryModel()->mergeItems({item});
        const QString track = doc->mainVideoTrack(true);
        window.resize(1200, 240);
        row =
            new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::GraphicRow, nullptr, &window);
        // Clip i starts at i * 3 s and lasts 3 s, so the clips follow each other without gaps.
        // Tile i is handed to the row at index i, its clip's place in time order.
        for (int i = 0; i < kTiles; ++i) {
            const QString uuid =
                doc->addClip(Enums::PhotoClip, track, QStringLiteral("{photo}"),
                             Time::fromMsec(qint64(i) * 3000), Time::fromMsec(3000));
            auto *tile = new SimpleTimelineClipWidget(doc.get(), doc->clip(uuid), row, &window);
            row->onDocClipAdded(i, tile);
            tiles.push_back(tile);
        }
        // The 300 additions leave nothing on the undo stack.
        doc->undoStack()->clear();
        // 300 * 169 + 200 = 50,900 px, room for every slot plus a margin, while the window shows
        // 1,200 px.
        row->resize(kTiles * kStep + 200, 236);
        window.show();
        QCoreApplication::processEvents();

        // The item and its model exist only to encode the drag. The index is used while the model
        // still lives, so only the encoded data in drag outlasts this scope.
        QStandardItemModel model;
        auto *entry = new QStandardItem;
        entry->setData(int(Enums::PhotoClip), Qt::UserRole + 3);
        entry->setData(QStringLiteral("{photo}"), Qt::UserRole + 1);
        model.appendRow(entry);
        drag.reset(MimeData::encodeLibraryItems({entry->index()}));
    }
    // The row is cleared before the tiles given to it are deleted.
    ~Row()
    {
        row->clear();
        for (SimpleTimelineClipWidget *tile : tiles)
            delete tile;
        Application::instance()->setCurrentDocument(nullptr);
    }
};

// One move event over a tile far from the last one: the placeholder changes place each time.
void BM_RowLibraryDragMove300(benchmark::State &state)
{
    paintLikeTheGui();
    Row r;
    // A single enter event starts the drag, so the moves that follow reach a row already in a
    // drag.
    QDragEnterEvent enter(QPoint(10, 100), Qt::CopyAction, r.drag.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(r.row, &enter);
    int i = 0;
    for (auto _ : state) {
        // 7919 % 300 = 119, which shares no factor with 300, so the tile index steps by 119 and
        // visits all 300 tiles before repeating. For example, i = 1 gives tile 119 at x = 119 *
        // 169 + 84 = 20,195.
        const QPoint at(((++i * 7919) % kTiles) * kStep + 84, 100);
        QDragMoveEvent move(at, Qt::CopyAction, r.drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(r.row, &move);
        benchmark::DoNotOptimize(move.isAccepted());
    }
    // Ends the drag begun by the enter event before the row is torn down.
    r.row->cancelDrag();
}
BENCHMARK(BM_RowLibraryDragMove300)->Unit(benchmark::kMicrosecond);

// The notices of one edit that moved every clip of the row, each answered by a re-sort.
void BM_RowResortAfterShift300(benchmark::State &state)
{
    paintLikeTheGui();
    Row r;
    for (auto _ : state) {
        // No clip is moved, so each of the 300 notices re-sorts a row already in order.
        for (SimpleTimelineClipWidget *tile : r.tiles)
            r.row->onDocClipMoved(tile);
    }
}
BENCHMARK(BM_RowResortAfterShift300)->Unit(benchmark::kMillisecond);

void BM_RowSelfCheck300(benchmark::State &state)
{
    paintLikeTheGui();
    Row r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.row->startSelfCheck());
}
BENCHMARK(BM_RowSelfCheck300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(argc, argv, "*=false", [](Application &app) {
        app.ui();
        return true;
    });
}
