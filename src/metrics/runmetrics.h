#pragma once

#include "metrics/metricsender.h"

#include <QSize>
#include <QString>
#include <QVector>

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

// What the hardware items describe. Values the system does not tell stay empty (or -1 where the
// item is a number), never guessed.
struct HardwareFacts
{
    QString osType;
    QString osVersion;
    QString kernelVersion;
    bool hasPrimaryScreen = false;
    QSize primaryScreenSize; // device-independent pixels
    int primaryScreenDpi = 0;
    int devicePixelRatio = 1;
    int screenCount = 0;
    int logicalProcessors = 0;
    int laptop = -1; // 1 with a system battery, 0 without, -1 unknown
    qint64 memoryMiB = -1;
    QString processorBrand;
    QString videoDevice;
};

// Reads the facts of this machine; screens as the GUI sees them.
HardwareFacts readHardwareFacts();
// The hardware items of the first-run group, in their order.
QVector<MetricItem> hardwareMetricItems(const HardwareFacts &facts);
// The hardware items of this machine.
QVector<MetricItem> buildHardwareMetrics();

// Queues the first-run group when the settings file has no "first_run" yet (or holds true),
// else the run group of three entries.
void sendRunMetrics(const RunMetricsInfo &info);
