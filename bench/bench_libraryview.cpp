// The library view over a library of 10,000 items, on the GUI thread:
//  - laying the tiles out after a resize: the tile size is computed once per invalidation
//    (counter size_computations per layout, 1);
//  - one frame of scrolling by a wheel step over tiles whose thumbnails are in memory, and over
//    tiles never seen before (placeholders, requests sent): each within one 16 ms frame;
//  - one tick of a hovered video's preview: only the hovered tile is repainted (counter
//    repainted_tiles, 1), 20 ticks a second (counter ticks_per_second).
#include "../tests/common/programuitestapp.h"
#include "instantthumbproducer.h"
#include "../tests/ui/library/libraryitems.h"
#include "guipaint.h"
#include "shared/settingsprovider.h"
#include "ui/library/medialibrarydelegate.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/previewanimationmanager.h"
#include "ui/thumbs/thumbcache.h"

#include <QFile>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kItems = 10000;
const QSize kViewSize(1000, 700);

QString g_media;
InstantThumbProducer *g_producer = nullptr;

// Counts the tiles a paint of the viewport covers.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(MediaLibraryView *view) : m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRect dirty = static_cast<QPaintEvent *>(event)->rect();
            const QRect tile = m_view->visualRect(m_view->indexAt(dirty.center()));
            tiles += tile.isValid() ? double(dirty.width() * dirty.height()) /
                                          double(tile.width() * tile.height())
                                    : 0.0;
            ++paints;
        }
        return false;
    }
    double tiles = 0;
    int paints = 0;

private:
    MediaLibraryView *m_view;
};

struct Library
{
    Library()
    {
        QVector<TestItem> items;
        items.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            items.append(video(QStringLiteral("Clip %1.mp4").arg(i)).atPath(g_media));
        fillModel(model, items);
        view.reset(new MediaLibraryView(MediaLibraryView::MediaDelegate));
        view->setModel(&model);
        view->updateStyle();
        view->resize(kViewSize);
        view->show();
        QCoreApplication::processEvents();
    }
    MediaLibraryModel model;
    std::unique_ptr<MediaLibraryView> view;
};

void BM_LayoutAfterResize(benchmark::State &state)
{
    Library library;
    auto *delegate = dynamic_cast<MediaLibraryDelegate *>(library.view->itemDelegate());
    int width = kViewSize.width();
    int layouts = 0;
    const int before = delegate->sizeComputations();
    for (auto _ : state) {
        width = width == kViewSize.width() ? kViewSize.width() - 40 : kViewSize.width();
        delegate->setViewportWidth(width);
        library.view->doItemsLayout();
        ++layouts;
    }
    state.counters["size_computations"] =
        double(delegate->sizeComputations() - before) / qMax(1, layouts);
}
BENCHMARK(BM_LayoutAfterResize)->Unit(benchmark::kMillisecond);

// A wheel step of 120 pixels and a repaint of the viewport.
void scrollFrame(Library &library, QImage &frame, int from, int span, int *at)
{
    QScrollBar *bar = library.view->verticalScrollBar();
    *at += 120;
    if (*at > from + span)
        *at = from;
    bar->setValue(*at);
    QPainter painter(&frame);
    library.view->viewport()->render(&painter);
}

void BM_ScrollFrameWarm(benchmark::State &state)
{
    Library library;
    QImage frame(library.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Every tile of the first 100 rows of pixels' worth of scrolling gets its thumbnail.
    const int span = 2000;
    int at = 0;
    for (int y = 0; y <= span + library.view->viewport()->height(); y += 120) {
        scrollFrame(library, frame, 0, span + 1000, &at);
        g_producer->flush();
        QCoreApplication::processEvents();
    }
    at = 0;
    for (auto _ : state)
        scrollFrame(library, frame, 0, span, &at);
}
BENCHMARK(BM_ScrollFrameWarm)->Unit(benchmark::kMillisecond);

void BM_ScrollFrameCold(benchmark::State &state)
{
    Library library;
    QImage frame(library.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int at = 0;
    const int span = library.view->verticalScrollBar()->maximum();
    for (auto _ : state)
        scrollFrame(library, frame, 0, span, &at);
    g_producer->m_announce.clear();
    g_producer->m_images.clear();
}
BENCHMARK(BM_ScrollFrameCold)->Unit(benchmark::kMillisecond);

void BM_HoverPreviewTick(benchmark::State &state)
{
    Library library;
    QImage frame(library.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&frame);
        library.view->viewport()->render(&painter);
    }
    g_producer->flush();
    QCoreApplication::processEvents();
    PreviewAnimationManager *preview = library.view->previewAnimationManager();
    const QModelIndex hovered = library.model.index(2, 0);
    preview->setHoveredIndex(hovered);
    QCoreApplication::processEvents();
    PaintCounter counter(library.view.get());
    for (auto _ : state) {
        // What the preview timer does on each tick, then the repaint it causes.
        emit library.model.dataChanged(hovered, hovered, {Qt::DecorationRole});
        library.view->viewport()->repaint(library.view->viewport()->rect() &
                                          library.view->visualRect(hovered));
    }
    state.counters["repainted_tiles"] = counter.paints ? counter.tiles / counter.paints : 0.0;
    state.counters["ticks_per_second"] = 1000.0 / preview->timer().interval();
    state.counters["timer_active"] = preview->timer().isActive() ? 1 : 0;
    preview->clearHover();
}
BENCHMARK(BM_HoverPreviewTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    paintLikeTheGui();
    QTemporaryDir home;
    ProgramUiTestApp::enterHome(home, QStringLiteral("bench_libraryview"));
    ProgramUiTestApp app(argc, argv);
    app.ui();
    new SettingsProvider(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat, &app);
    QTemporaryDir media;
    g_media = media.filePath(QStringLiteral("clip.mp4"));
    QFile file(g_media);
    file.open(QIODevice::WriteOnly);
    file.close();
    InstantThumbProducer producer;
    QImage picture(854, 480, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    producer.m_frame = picture;
    g_producer = &producer;
    ThumbCache::instance()->setProducerSource([] { return g_producer; });
    QTemporaryDir cacheFolder;
    const QString folder = cacheFolder.path();
    ThumbCache::instance()->setFolderSource([folder] { return folder; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
