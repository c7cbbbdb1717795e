// Painting a storyboard of 500 tiles while it scrolls: only the tiles in view are painted, and
// their duration and speed pictures are built once. The "rebuilt" case clears those pictures
// before every frame, as a tile without the caches would draw them.
#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "guipaint.h"
#include "repositories/medialibrarymodel.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kTiles = 500;
constexpr int kStep = 169;

// Counts the paint events the tiles receive.
class PaintCounter : public QObject
{
public:
    // Returns false, so the paint still reaches the tile and is only counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    qint64 paints = 0;
};

// A row of kTiles ten-second video tiles inside a 1,200 px viewport. Scrolling moves the plain row
// widget to the left within the viewport.
struct Storyboard
{
    std::unique_ptr<Document> doc;
    QWidget viewport;
    QWidget *row = nullptr;
    std::vector<SimpleTimelineClipWidget *> tiles;
    PaintCounter counter;

    Storyboard()
    {
        doc = std::make_unique<Document>(Enums::Simple, 16.0 / 9.0);
        Application::instance()->setCurrentDocument(doc.get());
        MediaLibraryItem item;
        item.type = Enums::VideoClip;
        item.uuid = QStringLiteral("{video}");
        item.title = QStringLiteral("Clip.mp4");
        item.properties.insert(QStringLiteral("Duration"),
                               QVariant::fromValue(Time::fromMsec(10000)));
        doc->mediaLibraryModel()->mergeItems({item});
        const QString track = doc->mainVideoTrack(true);
        viewport.resize(1200, 240);
        row = new QWidget(&viewport);
        // 500 * 169 = 84,500 px, enough for every tile at its step.
        row->resize(kTiles * kStep, 236);
        for (int i = 0; i < kTiles; ++i) {
            const QString uuid =
                doc->addClip(Enums::VideoClip, track, QStringLiteral("{video}"),
                             Time::fromMsec(qint64(i) * 10000), Time::fromMsec(10000));
            auto *tile = new SimpleTimelineClipWidget(doc.get(), doc->clip(uuid), row, row);
            // Tiles are placed by hand in row coordinates, 168 px wide, leaving a 1 px gap before
            // the next tile at 169 px.
            tile->setGeometry(i * kStep, 0, 168, 236);
            // Every other tile plays faster: its speed badge is drawn too.
            if (i % 2)
                tile->onClipPropertyChanged(ClipProperties::Speed, 1.5);
            tile->installEventFilter(&counter);
            tiles.push_back(tile);
        }
        // Drops the undo history of the 500 additions.
        doc->undoStack()->clear();
        viewport.show();
        QCoreApplication::processEvents();
    }
    ~Storyboard()
    {
        // Deletes the row and the tiles made on it while counter, the last member and so the first
        // destroyed, still exists.
        delete row;
        Application::instance()->setCurrentDocument(nullptr);
    }

    // One frame: the row moves by a few pixels and the view is painted at once.
    void scroll(int frame)
    {
        // The offset wraps at (500 - 8) * 169 = 83,148 px, so the row's right edge never comes
        // closer than 84,500 - 83,147 = 1,353 px and the viewport stays covered. Frame 1 sits at
        // -37 and frame 2 at -74.
        row->move(-((frame * 37) % ((kTiles - 8) * kStep)), 0);
        // repaint() paints at once rather than scheduling, so the painting falls inside the timed
        // part.
        viewport.repaint();
    }
};

void runScroll(benchmark::State &state, bool rebuild)
{
    paintLikeTheGui();
    Storyboard board;
    int frame = 0;
    // Paints made while showing the board are left out of the count.
    const qint64 before = board.counter.paints;
    for (auto _ : state) {
        if (rebuild) {
            state.PauseTiming();
            for (SimpleTimelineClipWidget *tile : board.tiles) {
                // Only tiles with a visible region in the last frame are reset. Off-screen tiles
                // keep their pictures.
                if (tile->visibleRegion().isEmpty())
                    continue;
                // An empty duration clears the duration picture, and flipping the speed between
                // 1.0 and 1.5 changes the speed picture. The next frame therefore has to draw both
                // anew.
                tile->onClipPropertyChanged(ClipProperties::ClipDuration, QVariant());
                tile->onClipPropertyChanged(ClipProperties::Speed,
                                            tile->speed() == 1.0 ? 1.5 : 1.0);
            }
            state.ResumeTiming();
        }
        board.scroll(++frame);
    }
    // Tile paint events divided by frames drawn: for example, 2,400 paints over 300 frames reads
    // as 8 per frame.
    state.counters["tiles_painted_per_frame"] =
        double(board.counter.paints - before) / double(state.iterations());
}

void BM_ScrollStoryboard500(benchmark::State &state)
{
    runScroll(state, false);
}
BENCHMARK(BM_ScrollStoryboard500)->Unit(benchmark::kMillisecond);

void BM_ScrollStoryboard500PicturesRebuilt(benchmark::State &state)
{
    runScroll(state, true);
}
BENCHMARK(BM_ScrollStoryboard500PicturesRebuilt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform, test-mode standard paths and a temporary HOME and config folder keep
    // the run away from the user's own settings. home is declared before app, so it outlives it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    Application app(argc, argv);
    app.ui();
    // Every Qt message is dropped, so none is printed during the runs.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
