// The clip tiles' scroll area with 1,000 registered storyboard-sized tiles in one row:
//  - selecting a tile and bringing it into view: the group's call, the area's call and the
//    selection frame's catching up on the next turn (target within 2 ms);
//  - one sideways scroll step and the repaint that follows, counting the tiles painted: only
//    the tiles in the exposed strip should paint (target within one 16 ms frame); for
//    reference, the same step with the whole view repainted.
#include "../tests/common/programuitestapp.h"
#include "guipaint.h"
#include "ui/widgets/abstractclipwidget.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kTiles = 1000;
constexpr QSize kTile(168, 236);
constexpr int kSpacing = 4;
constexpr QSize kView(1280, 260);
constexpr int kStep = 40;

int g_painted = 0;

// A storyboard-like tile: a picture, a title over a shade, and a border.
class PictureTile : public AbstractClipWidget
{
public:
    PictureTile(const QPixmap &picture, int index, QWidget *parent)
        : AbstractClipWidget(parent), m_picture(picture),
          m_title(QStringLiteral("Clip %1").arg(index))
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++g_painted;
        QPainter p(this);
        p.drawPixmap(0, 0, m_picture);
        p.fillRect(QRect(0, height() - 28, width(), 28), QColor(0, 0, 0, 140));
        p.setPen(Qt::white);
        p.drawText(QRect(6, height() - 28, width() - 12, 28), Qt::AlignVCenter, m_title);
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QPixmap m_picture;
    QString m_title;
};

QPixmap picture()
{
    QImage image(kTile, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, kTile.width(), kTile.height());
    g.setColorAt(0, QColor(40, 90, 150));
    g.setColorAt(1, QColor(150, 80, 60));
    p.fillRect(image.rect(), g);
    p.end();
    return QPixmap::fromImage(image);
}

struct Row
{
    Row()
    {
        content = new QWidget;
        content->setFixedSize(kTiles * (kTile.width() + kSpacing) + kSpacing,
                              kTile.height() + 2 * kSpacing);
        area = std::make_unique<ClipsScrollArea>(content);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->resize(kView);
        area->applyStyle();
        const QPixmap pixmap = picture();
        for (int i = 0; i < kTiles; ++i) {
            auto *tile = new PictureTile(pixmap, i, content);
            tile->setGeometry(kSpacing + i * (kTile.width() + kSpacing), kSpacing, kTile.width(),
                              kTile.height());
            tiles.append(tile);
            area->group()->registerClipWidget(tile);
        }
        area->show();
        if (!QTest::qWaitForWindowExposed(area.get()))
            qFatal("the scroll area was never exposed");
        settle();
    }

    void settle()
    {
        QScroller::scroller(area.get())->stop();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QWidget *content = nullptr;
    std::unique_ptr<ClipsScrollArea> area;
    QList<AbstractClipWidget *> tiles;
};

void BM_SelectAndEnsureVisible(benchmark::State &state)
{
    paintLikeTheGui();
    Row row;
    ClipWidgetsGroup *group = row.area->group();
    int k = 0;
    for (auto _ : state) {
        // Jumps across the whole row, so nearly every call scrolls.
        AbstractClipWidget *tile = row.tiles.at((k++ * 379) % kTiles);
        group->setSelection(tile);
        row.area->ensureRectVisible(tile->geometry());
        // The frame follows on the next turn: its queued call is part of the selection's cost.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    row.settle();
}
BENCHMARK(BM_SelectAndEnsureVisible)->Unit(benchmark::kMicrosecond);

void scrollSteps(benchmark::State &state, bool wholeView)
{
    paintLikeTheGui();
    Row row;
    QScrollBar *bar = row.area->horizontalScrollBar();
    row.area->group()->setSelection(row.tiles.at(3));
    row.settle();
    long long painted = 0;
    long long steps = 0;
    for (auto _ : state) {
        const int next = bar->value() + kStep;
        bar->setValue(next > bar->maximum() ? 0 : next);
        if (wholeView)
            row.content->update(row.area->visibleRect());
        g_painted = 0;
        // The window's update request: the repaint of what the step exposed.
        QCoreApplication::sendPostedEvents(row.area->window()->windowHandle(),
                                           QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(row.area.get(), QEvent::UpdateRequest);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        painted += g_painted;
        ++steps;
    }
    state.counters["tilesPaintedPerStep"] = steps ? double(painted) / steps : 0.0;
    state.counters["tilesInView"] = double(kView.width()) / (kTile.width() + kSpacing);
}

void BM_ScrollStepExposedOnly(benchmark::State &state)
{
    scrollSteps(state, false);
}
BENCHMARK(BM_ScrollStepExposedOnly)->Unit(benchmark::kMillisecond);

void BM_ScrollStepWholeViewReference(benchmark::State &state)
{
    scrollSteps(state, true);
}
BENCHMARK(BM_ScrollStepWholeViewReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    ProgramUiTestApp::enterHome(home, QStringLiteral("bench_clipsscrollarea"));
    ProgramUiTestApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.ui();
    // The selection's diagnostic lines would be measured as terminal output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
