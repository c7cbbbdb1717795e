#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

Q_LOGGING_CATEGORY(lcBenchLogger, "bench.logger")

// Lines through the Qt handler into the log file, each flushed, as the program writes them.
void BM_LoggerFileOutput(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    VorLogger *logger = VorLogger::instance();
    logger->setFileOutputEnabled(true);
    logger->setSuppressedTypes(VorLogger::Debug);
    const QtMessageHandler previous = qInstallMessageHandler(VorLogger::messageHandler);
    const QString text = QStringLiteral("Clip added to track %1 at position %2");
    qint64 lines = 0;
    for (auto _ : state) {
        qCInfo(lcBenchLogger).noquote() << text.arg(lines).arg(lines * 40);
        ++lines;
    }
    qInstallMessageHandler(previous);
    state.counters["lines_per_second"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoggerFileOutput)->UseRealTime();

// Suppressed types are rejected before any formatting.
void BM_LoggerSuppressed(benchmark::State &state)
{
    VorLogger *logger = VorLogger::instance();
    logger->setSuppressedTypes(VorLogger::Debug);
    const QMessageLogContext context("bench", 1, "BM_LoggerSuppressed", "bench.logger");
    const QString text = QStringLiteral("dropped");
    for (auto _ : state)
        logger->writeMessage(VorLogger::Debug, text, context);
}
BENCHMARK(BM_LoggerSuppressed);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LoggerBench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
