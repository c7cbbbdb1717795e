/*
 * Times the Time value type's hot paths: text in minutes and in hours, the debug string, addition
 * and subtraction, and scaling by a speed. Ticks run at 10,000 per millisecond, as 754321 * 10000
 * = 12:34.321 in the first case shows.
 */
#include "core/time.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

void BM_TimeToStringMinutes(benchmark::State &state)
{
    const Time time(754321 * 10000LL); // 12:34.321
    for (auto _ : state) {
        QString text = time.toString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_TimeToStringMinutes);

void BM_TimeToStringHours(benchmark::State &state)
{
    // 3 h 25 min plus 59,600 ms is 3:25:59.6.
    const Time time(3 * Time::TicksPerHour + 25 * Time::TicksPerMinute + 59600 * 10000LL);
    for (auto _ : state) {
        QString text = time.toString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_TimeToStringHours);

void BM_TimeToDebugString(benchmark::State &state)
{
    // One tick past 1:02:03, so the smallest unit must appear in the string.
    const Time time(Time::TicksPerHour + 2 * Time::TicksPerMinute + 3 * Time::TicksPerSecond + 1);
    for (auto _ : state) {
        QString text = time.toDebugString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_TimeToDebugString);

void BM_TimeAddSubtract(benchmark::State &state)
{
    Time position(123456789);
    const Time step(333667);
    for (auto _ : state) {
        position = position + step;
        // The net step is +1 tick per iteration, so position keeps changing.
        position = position - Time(333666);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_TimeAddSubtract);

void BM_TimeScale(benchmark::State &state)
{
    Time duration(10 * Time::TicksPerSecond);
    double speed = 1.5;
    for (auto _ : state) {
        // Hiding speed from the optimiser keeps duration / speed * speed from being folded back to
        // duration.
        benchmark::DoNotOptimize(speed);
        Time scaled = duration / speed * speed;
        benchmark::DoNotOptimize(scaled);
    }
}
BENCHMARK(BM_TimeScale);

} // namespace

BENCHMARK_MAIN();
