/*
 * Defines the logging categories declared in the header, sets logging up at start and forwards
 * strings to Qt's message logger at a level chosen at run time. Each category name starts with its
 * area (app, core, ui, texts, upload, stat, metrics), so one wildcard filter rule can reach a
 * whole area. setupLogging uses the application object's logger set-up when that object exists;
 * tools without it repeat the same steps on the library logger.
 */
#include "shared/logger.h"

#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApp, "app.app")
Q_LOGGING_CATEGORY(lcDocument, "app.document")
Q_LOGGING_CATEGORY(lcDocumentsStorage, "app.documentsstorage")
Q_LOGGING_CATEGORY(lcExport, "app.export")
Q_LOGGING_CATEGORY(lcProjectSerializer, "app.porjectserializer")
Q_LOGGING_CATEGORY(lcTraceLogger, "app.tracelogger")
Q_LOGGING_CATEGORY(lcAudioProcessor, "core.audioprocessor")
Q_LOGGING_CATEGORY(lcAudioRender, "core.audiorender")
Q_LOGGING_CATEGORY(lcMediaProcessor, "core.mediaprocessor")
Q_LOGGING_CATEGORY(lcMfReader, "core.mfreader")
Q_LOGGING_CATEGORY(lcPhotoCache, "core.photocache")
Q_LOGGING_CATEGORY(lcSimpleImageCache, "core.simpleimagecache")
Q_LOGGING_CATEGORY(lcVideoRender, "core.videorender")
Q_LOGGING_CATEGORY(lcVideoRenderPaintStat, "stat.videorender.paint")
Q_LOGGING_CATEGORY(lcCropWidget, "ui.cropwidget")
Q_LOGGING_CATEGORY(lcMainWindow, "ui.mainwindow")
Q_LOGGING_CATEGORY(lcPlayer, "ui.player")
Q_LOGGING_CATEGORY(lcProperties, "ui.proprerties")
Q_LOGGING_CATEGORY(lcProTimelineScene, "ui.protimeline.scene")
Q_LOGGING_CATEGORY(lcSimpleTimeline, "ui.simpletimeline")
Q_LOGGING_CATEGORY(lcSimpleTimelineDnd, "ui.simpletimeline.dnd")
Q_LOGGING_CATEGORY(lcThumbCache, "ui.thumbcache")
Q_LOGGING_CATEGORY(lcTextProcessor, "texts.textprocessor")
Q_LOGGING_CATEGORY(lcTextRender, "texts.textrender")
Q_LOGGING_CATEGORY(lcTextRenderFactory, "texts.textrenderfactory")
Q_LOGGING_CATEGORY(lcUploadBase, "upload.base")
Q_LOGGING_CATEGORY(lcUploadBaseOAuth2, "upload.baseouath2")
Q_LOGGING_CATEGORY(lcUploadController, "upload.controller")
Q_LOGGING_CATEGORY(lcUploadDropbox, "upload.dropbox")
Q_LOGGING_CATEGORY(lcUploadGoogleDrive, "upload.googledrive")
Q_LOGGING_CATEGORY(lcUploadYoutube, "upload.youtube")
Q_LOGGING_CATEGORY(lcMetricsSender, "metrics.sender")

void setupLogging()
{
    // The rule matches every category, the default one included, so Logger::write at Debug level
    // is dropped as well. It replaces any rules an earlier call set.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The early return keeps the logger from being set up a second time by the lines below.
    if (VorApplication *app = VorApplication::instance()) {
        app->initLogger(true, VorLogger::Debug);
        return;
    }
    // Tools without the application object: the same logger set-up.
    VorLogger *logger = VorLogger::instance();
    logger->setFileOutputEnabled(true);
    logger->setSuppressedTypes(VorLogger::Debug);
    // The session is tagged with whatever version is set on QCoreApplication when this runs, so
    // the version must be set before setupLogging is called.
    logger->beginLogSession(QCoreApplication::applicationVersion());
}

Logger &Logger::instance()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static Logger logger;
    return logger;
}

void Logger::write(const QString &text, Logger::LogLevel level) const
{
    // Every message gets this fixed file, line and function as its context, not the caller's. It
    // also goes to Qt's default category, so the lc* category rules never apply to it.
    const QMessageLogger logger("logger", __LINE__, "Logger::write");
    // The text is passed as the argument of "%s" and not as the format itself, so a '%' in it is
    // printed as it stands.
    const QByteArray utf8 = text.toUtf8();
    // A value outside the four enumerators matches no case and writes nothing.
    switch (level) {
    case Debug:
        logger.debug("%s", utf8.constData());
        break;
    case Critical:
        logger.critical("%s", utf8.constData());
        break;
    case Warning:
        logger.warning("%s", utf8.constData());
        break;
    case Info:
        logger.info("%s", utf8.constData());
        break;
    }
}
