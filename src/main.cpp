#include "metrics/metricsmessagehandler.h"
#include "shared/logger.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(metricsMessageHandler);
    // The log folder is named after the application: set the names before anything logs.
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.5"));

    QApplication app(argc, argv);
    setupLogging();
    return 0;
}
