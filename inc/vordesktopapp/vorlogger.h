#pragma once

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <atomic>

// Logging categories of the desktop-application library ("vor.*").
Q_DECLARE_LOGGING_CATEGORY(lcApplication)
Q_DECLARE_LOGGING_CATEGORY(lcMachineId)
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)
Q_DECLARE_LOGGING_CATEGORY(lcProgress)
Q_DECLARE_LOGGING_CATEGORY(lcResources)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcShadowRenderer)
Q_DECLARE_LOGGING_CATEGORY(lcSplash)
Q_DECLARE_LOGGING_CATEGORY(lcSystemInfo)
Q_DECLARE_LOGGING_CATEGORY(lcTranslator)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
Q_DECLARE_LOGGING_CATEGORY(lcWindowGeometry)

// Process-wide sink of every Qt log message: formats one line per message, appends it to the
// rotating log files of the log folder and hands it to the diagnostic output and to viewers.
class VorLogger : public QObject
{
    Q_OBJECT

public:
    enum MsgType {
        Debug = 1,
        Info = 2,
        Warning = 4,
        Critical = 8,
        Fatal = 16,
    };
    Q_ENUM(MsgType)

    // One formatted message, as shown by the log viewers.
    struct MsgInfo
    {
        QDateTime time;
        int type = 0;
        Qt::HANDLE threadId = nullptr;
        QString category;
        QString function;
        QString message;
    };

    static VorLogger *instance();
    static void messageHandler(QtMsgType type, const QMessageLogContext &context,
                               const QString &text);

    void writeMessage(int type, const QString &text, const QMessageLogContext &context);
    void beginLogSession(const QString &buildVersion);

    static QString logDirPath();
    QString logFileName() const;
    // The logger's own files among files (as logFileNamesChanged lists them) that belong to the
    // newest `sessions` runs, oldest first. A run begins with the file that holds its session
    // banner and goes on through the files rotation opened after it.
    static QStringList lastSessionsLogFiles(const QStringList &files, int sessions);

    int suppressedTypes() const { return m_suppressedTypes; }
    void setSuppressedTypes(int mask) { m_suppressedTypes = mask; }
    int categoryWidth() const { return m_categoryWidth; }
    void setCategoryWidth(int width) { m_categoryWidth = width; }
    int functionWidth() const { return m_functionWidth; }
    void setFunctionWidth(int width) { m_functionWidth = width; }
    int indent() const { return m_indent; }
    void setIndent(int indent) { m_indent = qMax(0, indent); }
    void increaseIndent();
    void decreaseIndent();
    void setIndentWidth(int width) { m_indentWidth = width; }
    bool isFileOutputEnabled() const { return m_fileOutput; }
    void setFileOutputEnabled(bool on) { m_fileOutput = on; }
    bool isFunctionNameShown() const { return m_functionNameShown; }
    void setFunctionNameShown(bool on) { m_functionNameShown = on; }
    void setMessageSignalEnabled(bool on) { m_messageSignal = on; }

    // When "QT_LOGGING_RULES" was set at creation the suppression mask is ignored: the rules
    // decide.
    bool loggingRulesSet = false;
    int maxLogFiles = 10;
    int maxLogFileSize = 524288;

signals:
    void logFileNameChanged(const QString &logFileName);
    void logFileNamesChanged(const QStringList &logFileNames);
    void messageReceived(const VorLogger::MsgInfo &msgInfo);

protected:
    VorLogger();
    ~VorLogger() override;

private:
    void writeToFile(const QString &line);
    void removeOldFiles();
    void logSystemInfo(const QString &buildVersion);

    std::atomic<int> m_indent{0};
    std::atomic<int> m_indentWidth{2};
    std::atomic<int> m_suppressedTypes{0};
    std::atomic<int> m_categoryWidth{20};
    std::atomic<int> m_functionWidth{40};
    std::atomic<bool> m_fileOutput{false};
    std::atomic<bool> m_functionNameShown{true};
    std::atomic<bool> m_messageSignal{false};
    QFile m_file;
    QTextStream m_stream;
    QString m_logFileName;
    qint64 m_fileSize = 0;
};

Q_DECLARE_METATYPE(VorLogger::MsgInfo)

#include "vordesktopapp/tracelogger.h"
