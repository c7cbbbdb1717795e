#pragma once

#include <QHash>
#include <QString>

// Counts one imported file of the format (lower-case suffix) in a process-wide hash; the counts
// are sent at shutdown.
void registerSourceFormat(const QString &suffix);
// The counts so far.
QHash<QString, int> sourceFormatCounts();
// Queues the counts of the run as one group of "sfmt" items; nothing when none was counted.
void sendSourceFormats();
