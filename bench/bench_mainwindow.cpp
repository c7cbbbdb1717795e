// Building the editor window: every page is made at once, so the window's own step log is the
// measure. Each logged step becomes a counter (its longest run over the iterations, in ms) and
// the wall time of the whole construction is the benchmark's time.
#include "benchapplication.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/mainwindow.h"
#include "vordesktopapp/vorapplication.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QMutex stepsMutex;
QStringList stepOrder;
QHash<QString, double> longestStep;
double stepSum = 0;

void collectSteps(QtMsgType, const QMessageLogContext &, const QString &text)
{
    static const QRegularExpression step(QStringLiteral("^ - (.+), elapsed time (\\d+)$"));
    const QRegularExpressionMatch m = step.match(text);
    if (!m.hasMatch())
        return;
    QMutexLocker lock(&stepsMutex);
    const QString name = m.captured(1);
    const double ms = m.captured(2).toDouble();
    if (!stepOrder.contains(name))
        stepOrder << name;
    longestStep[name] = std::max(longestStep.value(name), ms);
    stepSum += ms;
}

void BM_MainWindowConstruction(benchmark::State &state)
{
    // Each repetition reports its own runs only.
    {
        QMutexLocker lock(&stepsMutex);
        stepOrder.clear();
        longestStep.clear();
        stepSum = 0;
    }
    const QtMessageHandler previous = qInstallMessageHandler(&collectSteps);
    int runs = 0;
    for (auto _ : state) {
        auto *window = new MainWindow;
        state.PauseTiming();
        delete window;
        ++runs;
        state.ResumeTiming();
    }
    qInstallMessageHandler(previous);
    double longest = 0;
    for (int i = 0; i < stepOrder.size(); ++i) {
        const double ms = longestStep.value(stepOrder.at(i));
        longest = std::max(longest, ms);
        state.counters[QStringLiteral("%1 %2")
                           .arg(i + 1, 2, 10, QLatin1Char('0'))
                           .arg(stepOrder.at(i))
                           .toStdString()] = ms;
    }
    state.counters["longest step ms"] = longest;
    state.counters["logged total ms"] = runs ? stepSum / runs : 0;
}

BENCHMARK(BM_MainWindowConstruction)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runApplicationBenchmarks(
        argc, argv, "*.debug=false;*.info=false;ui.mainwindow.debug=true", [](Application &app) {
            app.ui();
            return true;
        });
}
