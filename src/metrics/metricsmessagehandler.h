#pragma once

#include <QLoggingCategory>
#include <QString>

// Usage metrics are info messages of this category ("metrics.core").
Q_DECLARE_LOGGING_CATEGORY(metricsCore)

// The program's Qt message handler: metric lines become queued metric items, every other
// message goes unchanged to the library logger.
void metricsMessageHandler(QtMsgType type, const QMessageLogContext &context,
                           const QString &message);
