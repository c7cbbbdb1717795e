#pragma once

#include <QHash>
#include <QString>

// Counts one imported file of the format (lower-case suffix) in a process-wide hash; the counts
// are sent at shutdown.
void registerSourceFormat(const QString &suffix);
// The counts so far.
QHash<QString, int> sourceFormatCounts();
// Keeps a value under a key until shutdown; a later value replaces an earlier one.
void setMetricValue(const QString &key, const QString &value);
// The values kept so far.
QHash<QString, QString> metricValues();
// Queues the counts of the run as one group of "sfmt" items, followed by the kept values; nothing
// when there is neither.
void sendSourceFormats();
