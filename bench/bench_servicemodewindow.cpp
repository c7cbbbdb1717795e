// The cost of one mouse move for the whole program while the diagnostics window watches every
// event, against the same move with no such window: its filter is gone with it.
#include "benchapplication.h"
#include "ui/servicemodewindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

QWidget *target()
{
    static QPointer<QWidget> widget;
    if (!widget) {
        widget = new QWidget;
        widget->resize(400, 300);
        new QPushButton(QStringLiteral("Under the cursor"), widget);
        widget->show();
    }
    return widget;
}

void moveOnce(QWidget *widget, int i)
{
    const QPointF local(10 + i % 50, 10);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local.toPoint()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void BM_MouseMoveWithoutDiagnosticsWindow(benchmark::State &state)
{
    QWidget *widget = target();
    int i = 0;
    for (auto _ : state)
        moveOnce(widget, i++);
}
BENCHMARK(BM_MouseMoveWithoutDiagnosticsWindow);

void BM_MouseMoveWithDiagnosticsWindowOpen(benchmark::State &state)
{
    QWidget *widget = target();
    auto *window = new ServiceModeWindow;
    window->show();
    int i = 0;
    for (auto _ : state)
        moveOnce(widget, i++);
    delete window;
}
BENCHMARK(BM_MouseMoveWithDiagnosticsWindowOpen);

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(argc, argv, "*.debug=false", [](Application &app) {
        app.ui();
        return true;
    });
}
