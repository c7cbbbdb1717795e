/*
 * Installs the process crash handler and keeps its report sections (application, attached files,
 * properties) formatted ahead of time. Each section is formatted again whenever its input changes,
 * so a crash only has to write what is ready. On a later start collectReports turns each raw
 * report into a folder holding report.txt and copies of the files it named. offerReports then
 * passes each folder to the consent and send callbacks, deleting sent folders and marking refused
 * ones. Until installation succeeds in the constructor, every setter only stores its value.
 */
#include "crashinstaller/crashinstaller.h"

#include "platform/crash/crashhandler.h"
#include "platform/crash/crashreport.h"
#include "platform/files/atomicfile.h"
#include "shared/logger.h"
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// QPointer clears this when the installer is destroyed, so instance() and propertiesChanged() then
// see null instead of a dangling object.
QPointer<CrashInstaller> g_instance;

// The two names that mark a report folder: the report text itself, and an empty file that records
// a refused consent.
const QString kReportName = QStringLiteral("report.txt");
const QString kDeclinedName = QStringLiteral("declined");

// Copies of attachments keep their own name; a second file of the same name gets a number.
QString uniqueTarget(const QDir &dir, const QString &fileName)
{
    QString name = fileName.isEmpty() ? QStringLiteral("file") : fileName;
    // An attachment named like a marker gets a leading underscore, so a copied "declined" becomes
    // "_declined" and cannot hide its folder from collectReports().
    if (name == kReportName || name == kDeclinedName)
        name.prepend(QLatin1Char('_'));
    QString candidate = name;
    // Numbering starts at 2: with "app.log" taken the copy becomes "app.log.2", then "app.log.3".
    for (int n = 2; dir.exists(candidate); ++n)
        candidate = QStringLiteral("%1.%2").arg(name).arg(n);
    return dir.filePath(candidate);
}

QString summaryOf(const plat::crash::Report &report)
{
    QString version;
    // The last "version" entry of the application section wins; without one the summary ends with
    // an empty version.
    for (const auto &pair : report.app) {
        if (pair.first == QLatin1String("version"))
            version = pair.second;
    }
    const QString when =
        QDateTime::fromSecsSinceEpoch(report.time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Gives "<signal name> (<signal number>) at <local time>, version <version>", with "unknown"
    // when the signal name is empty.
    return QStringLiteral("%1 (%2) at %3, version %4")
        .arg(report.signalName.isEmpty() ? QStringLiteral("unknown") : report.signalName)
        .arg(report.signal)
        .arg(when, version);
}

CrashInstaller::PendingReport readFolder(const QString &folder)
{
    CrashInstaller::PendingReport pending;
    pending.folder = folder;
    QFile file(QDir(folder).filePath(kReportName));
    // At most 4 MiB is read, as in collectReports(); an unreadable report leaves the summary empty
    // but is still listed.
    if (file.open(QIODevice::ReadOnly))
        pending.summary = summaryOf(plat::crash::parseReport(file.read(4 * 1024 * 1024)));
    // Only regular files directly in the folder, sorted by name; hidden files are included,
    // symbolic links are not.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    // report.txt always comes first, because the sender posts the first readable file under the
    // field "report" and the rest as numbered attachments.
    pending.files.append(file.fileName());
    for (const QFileInfo &entry : entries) {
        // The markers are skipped, so report.txt is not listed twice and the empty declined file
        // is never sent.
        if (entry.fileName() != kReportName && entry.fileName() != kDeclinedName)
            pending.files.append(entry.absoluteFilePath());
    }
    return pending;
}

} // namespace

CrashInstaller::CrashInstaller(const QString &version)
{
    qCDebug(lcApp) << "CrashInstaller::CrashInstaller(const QString&) [BEGIN]";
    // Set before installation, so instance() returns this object even when installation fails and
    // isInstalled() is false.
    g_instance = this;
    // Default salt for the m_id property, set before the first updateProperties() so that section
    // already uses it; setIdSalt() replaces it.
    m_salt = QStringLiteral("marigold5dune");
    const plat::Result result = plat::crash::install(reportFolder());
    // On failure m_installed stays false, so updateFiles(), updateProperties() and the destructor
    // leave the handler alone.
    if (plat::failed(result)) {
        qCDebug(lcApp).noquote()
            << QStringLiteral("Could not start crash reporter. %1").arg(plat::resultText(result));
        return;
    }
    m_installed = true;
    // Filled once here, before other threads run: property changes from any thread only read it.
    m_deviceId = CpuInfo::deviceId();
    plat::crash::setSection(
        plat::crash::AppSection,
        plat::crash::formatApp({{QStringLiteral("application"), QStringLiteral("Video Editor")},
                                {QStringLiteral("version"), version}}));
    // Both sections are formatted at once, so a crash before any setter call still has them; the
    // properties section then holds only m_id.
    updateFiles();
    updateProperties({});
    qCDebug(lcApp) << "CrashInstaller::CrashInstaller(const QString&) [END]";
}

CrashInstaller::~CrashInstaller()
{
    if (m_installed)
        plat::crash::uninstall();
}

CrashInstaller *CrashInstaller::instance()
{
    return g_instance.data();
}

QString CrashInstaller::reportFolder()
{
    return VorApplication::appDataDir() + QStringLiteral("/crashreports");
}

bool CrashInstaller::isInstalled() const
{
    return m_installed;
}

void CrashInstaller::setConfigFile(const QString &path)
{
    // Each setter stores its value and rebuilds the whole files section, so a crash report names
    // what the last calls set.
    m_configFile = path;
    updateFiles();
}

void CrashInstaller::setDxDiagFile(const QString &path)
{
    m_dxDiagFile = path;
    updateFiles();
}

void CrashInstaller::setLogFiles(const QStringList &paths)
{
    m_logFiles = paths;
    updateFiles();
}

void CrashInstaller::setProjectFile(const QString &path)
{
    m_projectFile = path;
    updateFiles();
}

void CrashInstaller::setPropertiesSource(const QHash<QString, QString> *properties)
{
    // Keeps the pointer, not a copy: setIdSalt() reads the table again later, so it must stay
    // alive until the source is replaced or reset with null. A null source leaves only m_id in the
    // section.
    m_properties = properties;
    updateProperties(properties ? *properties : QHash<QString, QString>());
}

void CrashInstaller::setIdSalt(const QString &salt)
{
    m_salt = salt;
    updateProperties(m_properties ? *m_properties : QHash<QString, QString>());
}

QString CrashInstaller::machineId() const
{
    // MD5 of the device id followed by the salt, as 32 lowercase hex digits; the same device with
    // another salt gives another id.
    return QString::fromLatin1(
        QCryptographicHash::hash((m_deviceId + m_salt).toUtf8(), QCryptographicHash::Md5).toHex());
}

void CrashInstaller::propertiesChanged(const QHash<QString, QString> &properties)
{
    // Static so callers need no installer at hand; with none alive the change is dropped.
    if (CrashInstaller *installer = instance())
        installer->updateProperties(properties);
}

void CrashInstaller::updateFiles()
{
    if (!m_installed)
        return;
    QVector<plat::crash::ReportFile> files;
    // The crashed run's logs and those of the run before, which may show how it got there; the
    // older runs' logs tell nothing about this crash and would only make the report larger. The
    // logger's list also holds the system report, which is attached below under its own name.
    for (const QString &log : VorLogger::lastSessionsLogFiles(m_logFiles, 2))
        files.append({QStringLiteral("Log file"), log});
    // Empty paths are left out. The section lists logs first, then the configuration, diagnostic
    // and project files.
    if (!m_configFile.isEmpty())
        files.append({QStringLiteral("Configuration File"), m_configFile});
    if (!m_dxDiagFile.isEmpty())
        files.append({QStringLiteral("DirectX diagnostic File"), m_dxDiagFile});
    if (!m_projectFile.isEmpty())
        files.append({QStringLiteral("Current project File"), m_projectFile});
    plat::crash::setSection(plat::crash::FilesSection, plat::crash::formatFiles(files));
}

void CrashInstaller::updateProperties(const QHash<QString, QString> &properties)
{
    if (!m_installed)
        return;
    QVector<QPair<QString, QString>> pairs;
    // QHash order is arbitrary, so properties come in no fixed order; m_id is always appended
    // last, and an "m_id" key in the table is kept beside it, not replaced.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        pairs.append({it.key(), it.value()});
    pairs.append({QStringLiteral("m_id"), machineId()});
    plat::crash::setSection(plat::crash::PropertiesSection, plat::crash::formatProperties(pairs));
}

QVector<CrashInstaller::PendingReport> CrashInstaller::collectReports(const QString &folder)
{
    QVector<PendingReport> result;
    const QDir root(folder);
    // Raw reports of the handler become folders with copies of what they name, so that later
    // log rotation or project edits cannot change what is sent.
    for (const QString &path : plat::crash::reportFiles(folder)) {
        QFile raw(path);
        if (!raw.open(QIODevice::ReadOnly))
            continue;
        // A report longer than 4 MiB is parsed from its first 4 MiB only.
        const QByteArray text = raw.read(4 * 1024 * 1024);
        raw.close();
        const plat::crash::Report report = plat::crash::parseReport(text);
        // The folder takes the raw file's name without its last suffix, e.g. "a.b.dmp" gives
        // "a.b".
        const QString name = QFileInfo(path).completeBaseName();
        // An existing folder is reused, such as one left by a run that copied the files but could
        // not rename the report.
        if (!root.mkdir(name) && !root.exists(name))
            continue;
        const QDir dir(root.filePath(name));
        for (const plat::crash::ReportFile &file : report.files) {
            const QFileInfo info(file.path);
            // Attachments that are gone or are not regular files are skipped, and copy failures
            // are ignored; the report is kept with what could be copied.
            if (file.path.isEmpty() || !info.isFile())
                continue;
            QFile::copy(info.absoluteFilePath(), uniqueTarget(dir, info.fileName()));
        }
        // If the rename fails, the raw report stays and is handled again on the next call; its
        // folder has no report.txt yet and is not listed below. The repeated copies then get
        // numbered names.
        if (!QFile::rename(path, dir.filePath(kReportName)))
            continue;
        qCInfo(lcApp) << "Crash report found:" << summaryOf(report)
                      << (report.complete ? "" : "(incomplete)");
    }
    // Lists every report folder, including those of earlier calls that were never answered or
    // whose send failed.
    const QFileInfoList folders =
        root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : folders) {
        const QDir dir(entry.absoluteFilePath());
        // A declined marker means consent was refused before, so the folder is not offered again.
        if (dir.exists(kReportName) && !dir.exists(kDeclinedName))
            result.append(readFolder(entry.absoluteFilePath()));
    }
    return result;
}

int CrashInstaller::offerReports(const QVector<PendingReport> &reports, const Consent &consent,
                                 const Send &send)
{
    int sent = 0;
    for (const PendingReport &report : reports) {
        // A missing consent callback counts as a refusal.
        if (!consent || !consent(report)) {
            // The empty declined file makes collectReports() skip this folder from now on.
            plat::files::AtomicFile::writeAll(QDir(report.folder).filePath(kDeclinedName), {});
            qCInfo(lcApp) << "Crash report kept, not sent:" << report.folder;
            continue;
        }
        // A missing or failed send leaves the folder unmarked, so it is offered again next time;
        // only successful sends are counted in the result.
        if (send && send(report)) {
            QDir(report.folder).removeRecursively();
            ++sent;
        }
    }
    return sent;
}
