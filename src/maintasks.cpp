#include "maintasks.h"

#include "platform/files/atomicfile.h"
#include "shared/logger.h"
#include "vordesktopapp/vorlogger.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace MainTasks {

QString dxDiagFilePath()
{
    return VorLogger::logDirPath() + QStringLiteral("/dxdiag.txt");
}

bool isDxDiagDue(const QString &path, const QDateTime &now)
{
    const QFileInfo info(path);
    return !info.exists() || info.lastModified().daysTo(now) >= 30;
}

plat::sysinfo::ReportSources reportSources()
{
    plat::sysinfo::ReportSources sources;
    sources.display = qEnvironmentVariable("DISPLAY");
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens) {
            const QRect g = screen->geometry();
            sources.screens.append(QStringLiteral("%1 %2x%3 at %4,%5, %6 bit, %7 Hz, %8 dpi")
                                       .arg(screen->name())
                                       .arg(g.width())
                                       .arg(g.height())
                                       .arg(g.x())
                                       .arg(g.y())
                                       .arg(screen->depth())
                                       .arg(screen->refreshRate(), 0, 'f', 1)
                                       .arg(screen->logicalDotsPerInch(), 0, 'f', 0));
        }
    }
    return sources;
}

void runDxDiag(const plat::sysinfo::ReportSources &sources, const QString &path)
{
    if (!isDxDiagDue(path))
        return;
    plat::files::AtomicFile file(path);
    if (!file.open()) {
        qCInfo(lcApp) << "Can't start Dxdiag tool";
        return;
    }
    const bool ok = file.write(plat::sysinfo::systemReport(sources).toUtf8()) && file.commit();
    qCInfo(lcApp).nospace() << "Dxdiag tool completed with status :" << (ok ? 0 : 1)
                            << ". Exit code: " << (ok ? 0 : 1)
                            << ". Error code: " << file.errorString();
}

bool isPreviewCacheCheckDue(const QString &configDir, const QDate &today)
{
    const QFileInfo info(configDir);
    return info.exists() && info.lastModified().date() != today;
}

void checkPreviewCache(const Application::PreviewCacheSnapshot &snapshot, const QString &configDir)
{
    if (!isPreviewCacheCheckDue(configDir))
        return;
    qCInfo(lcApp) << "run preview cache storage check...";
    Application::cleanupPreviewCache(snapshot);
    qCInfo(lcApp) << "preview cache storage check done";
}

} // namespace MainTasks
