/*
 * Maps the program's own metric ids to fixed numbers from one table, indexed by id minus 1000. The
 * table has 58 entries, so ids 1000 to 1057 are defined: metric(1012) reads index 12 and gives 10,
 * while metric(1058) or metric(999) gives 0.
 */
#include "stylemetrics.h"

#include <iterator>

namespace {

constexpr int kFirstId = 1000;

// Ids 1000-1057, in id order.
constexpr int kMetrics[] = {
    5,    4,   6,    3,    5,    14,   4,    11,  8,     8,      // 1000
    500,  6,   10,   19,   48,   1400, 6,    2,   16,    4,      // 1010
    5,    1,   50,   35,   15,   47,   5000, 100, 1000,  100,    // 1020
    14,   23,  16,   8,    8,    7,    778,  13,  10000, 400,    // 1030
    4,    2,   7,    20,   1,    1000, 1000, 500, 1000,  300000, // 1040
    0,    2,   22,   10,   6,    43,   750,  2000,                // 1050
};

} // namespace

namespace stylemetrics {

bool isProgramMetric(int id)
{
    return id >= kFirstId && id < kFirstId + int(std::size(kMetrics));
}

int metric(int id)
{
    return isProgramMetric(id) ? kMetrics[id - kFirstId] : 0;
}

} // namespace stylemetrics
