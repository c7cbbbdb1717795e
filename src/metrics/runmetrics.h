#pragma once

#include <QString>

// What main knows of the run when it queues the start-of-run metrics.
struct RunMetricsInfo
{
    bool run = false;
    QString lang; // two letters
    bool rinst = false;
    bool vtex = false;
    bool dx9dec = false;
    bool dx11dec = false;
};

// Queues the first-run group when the settings file has no "first_run" yet (or holds true),
// else the run group of three entries.
void sendRunMetrics(const RunMetricsInfo &info);
