#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's logging categories, one per area.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
Q_DECLARE_LOGGING_CATEGORY(lcDocumentsStorage)
Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcProjectSerializer)
Q_DECLARE_LOGGING_CATEGORY(lcTraceLogger)
Q_DECLARE_LOGGING_CATEGORY(lcAudioProcessor)
Q_DECLARE_LOGGING_CATEGORY(lcAudioRender)
Q_DECLARE_LOGGING_CATEGORY(lcMediaProcessor)
Q_DECLARE_LOGGING_CATEGORY(lcMfReader)
Q_DECLARE_LOGGING_CATEGORY(lcPhotoCache)
Q_DECLARE_LOGGING_CATEGORY(lcSimpleImageCache)
Q_DECLARE_LOGGING_CATEGORY(lcVideoRender)
Q_DECLARE_LOGGING_CATEGORY(lcVideoRenderPaintStat)
Q_DECLARE_LOGGING_CATEGORY(lcCropWidget)
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcProperties)
Q_DECLARE_LOGGING_CATEGORY(lcProTimelineScene)
Q_DECLARE_LOGGING_CATEGORY(lcSimpleTimeline)
Q_DECLARE_LOGGING_CATEGORY(lcSimpleTimelineDnd)
Q_DECLARE_LOGGING_CATEGORY(lcThumbCache)
Q_DECLARE_LOGGING_CATEGORY(lcTextProcessor)
Q_DECLARE_LOGGING_CATEGORY(lcTextRender)
Q_DECLARE_LOGGING_CATEGORY(lcTextRenderFactory)
Q_DECLARE_LOGGING_CATEGORY(lcUploadBase)
Q_DECLARE_LOGGING_CATEGORY(lcUploadBaseOAuth2)
Q_DECLARE_LOGGING_CATEGORY(lcUploadController)
Q_DECLARE_LOGGING_CATEGORY(lcUploadDropbox)
Q_DECLARE_LOGGING_CATEGORY(lcUploadGoogleDrive)
Q_DECLARE_LOGGING_CATEGORY(lcUploadYoutube)
Q_DECLARE_LOGGING_CATEGORY(lcMetricsSender)

// Switches debug output off in every category (Qt's own logging rules may enable it again) and
// starts the library logger with file output on and debug messages suppressed.
void setupLogging();

// Logs messages that are built as strings at a level chosen at run time.
class Logger
{
public:
    enum LogLevel {
        Debug = 0,
        Critical = 1,
        Warning = 2,
        Info = 3,
    };

    static Logger &instance();

    void write(const QString &text, Logger::LogLevel level) const;
};
