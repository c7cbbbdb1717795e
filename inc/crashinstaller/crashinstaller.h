#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// Installs the crash reporter for the run and keeps what a report must carry: the log files,
// the settings file, the system report, the current project file and the crash properties.
// Everything is formatted when it changes, because nothing may be formatted during a crash.
class CrashInstaller : public QObject
{
    Q_OBJECT
public:
    // One report of an earlier run, completed with copies of its attachments.
    struct PendingReport
    {
        QString folder;    // holds "report.txt" and the copied files
        QString summary;   // signal, time and version, for the consent question
        QStringList files; // full paths of everything that would be sent
    };

    explicit CrashInstaller(const QString &version);
    ~CrashInstaller() override;

    // The installer of the run, or null.
    static CrashInstaller *instance();
    // Where reports are written: "crashreports" in the application data folder.
    static QString reportFolder();

    bool isInstalled() const;

    void setConfigFile(const QString &path);
    void setDxDiagFile(const QString &path);
    void setPropertiesSource(const QHash<QString, QString> *properties);
    // The salt of the anonymous "m_id" property.
    void setIdSalt(const QString &salt);
    QString machineId() const;

    // Reformats the properties section; called whenever the application's table changes, with a
    // copy taken under its lock.
    static void propertiesChanged(const QHash<QString, QString> &properties);

    // Reports left by earlier runs, each moved into a folder of its own with copies of the files
    // it names. Incomplete reports are kept with what they hold.
    static QVector<PendingReport> collectReports(const QString &folder);
    static QVector<PendingReport> collectReports() { return collectReports(reportFolder()); }
    // Asks consent for each report not asked about before. A report is sent only when consent is
    // given and server is an https address; sent reports are removed, declined ones kept on disk
    // and not asked about again.
    using Consent = std::function<bool(const PendingReport &)>;
    using Send = std::function<bool(const PendingReport &)>;
    static int offerReports(const QVector<PendingReport> &reports, const Consent &consent,
                            const Send &send);

public slots:
    void setLogFiles(const QStringList &paths);
    void setProjectFile(const QString &path);

private:
    void updateFiles();
    void updateProperties(const QHash<QString, QString> &properties);

    QStringList m_logFiles;
    QString m_configFile;
    QString m_dxDiagFile;
    QString m_projectFile;
    const QHash<QString, QString> *m_properties = nullptr;
    QString m_salt;
    QString m_deviceId;
    bool m_installed = false;
};
