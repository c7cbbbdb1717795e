#pragma once

#include <QHash>
#include <QString>

// Counts one imported file of the format (its suffix, in any letter case) in a process-wide
// hash; the counts are sent at shutdown.
void registerSourceFormat(const QString &suffix);
// The counts so far, by lower-case format.
QHash<QString, int> sourceFormatCounts();
// Keeps one value under a metric key for the shutdown group; a later value replaces it.
void setMetricValue(const QString &key, const QString &value);
// The values kept so far.
QHash<QString, QString> metricValues();
// Queues the counts of the run as "sfmt" items followed by the stored values, as one group;
// nothing when there is neither.
void sendSourceFormats();
