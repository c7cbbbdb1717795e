/*
 * Runs the two background tasks: a system report written to a text file in the log folder when the
 * old one is missing or stale, and the preview-cache clean-up on the days it is due. The report's
 * inputs are read on the GUI thread, and the report itself is made on a detached thread. The
 * result is written through an atomic file, and the outcome is logged.
 */
#include "maintasks.h"

#include "platform/crash/crashhandler.h"
#include "platform/files/atomicfile.h"
#include "shared/logger.h"
#include "vordesktopapp/vorlogger.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace MainTasks {

QString dxDiagFilePath()
{
    return VorLogger::logDirPath() + QStringLiteral("/dxdiag.txt");
}

bool isDxDiagDue(const QString &path, const QDateTime &now)
{
    const QFileInfo info(path);
    // daysTo counts calendar days, so a file from 29 days ago is kept. A file dated in the future
    // gives a negative count and is never due.
    return !info.exists() || info.lastModified().daysTo(now) >= 30;
}

plat::sysinfo::ReportSources reportSources()
{
    plat::sysinfo::ReportSources sources;
    sources.display = qEnvironmentVariable("DISPLAY");
    // Screens exist only under a GUI application; otherwise only DISPLAY is filled.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens) {
            const QRect g = screen->geometry();
            // E.g. "HDMI-1 1920x1080 at 0,0, 24 bit, 60.0 Hz, 96 dpi".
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

void runDxDiag(const plat::sysinfo::ReportSources &sources, const QString &path, int timeoutMs)
{
    if (!isDxDiagDue(path))
        return;
    // Both logged codes are 0 on success and 1 otherwise.
    const auto logEnd = [](bool ok, const QString &error) {
        qCInfo(lcApp).nospace() << "Dxdiag tool completed with status :" << (ok ? 0 : 1)
                                << ". Exit code: " << (ok ? 0 : 1) << ". Error code: " << error;
    };
    // Shared with the report thread, which may outlive this task when it hangs.
    auto report = std::make_shared<std::promise<QString>>();
    std::future<QString> ready = report->get_future();
    try {
        // The lambda holds its own share of the promise, so setting it after a timeout still has a
        // target.
        std::thread(plat::crash::prepared([report, sources] {
            report->set_value(plat::sysinfo::systemReport(sources));
        })).detach();
    } catch (const std::system_error &) {
        qCInfo(lcApp) << "Can't start Dxdiag tool";
        return;
    }
    // On timeout the thread stays detached, and its late report is dropped unread.
    if (ready.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        logEnd(false, QStringLiteral("no report after %1 ms").arg(timeoutMs));
        return;
    }
    plat::files::AtomicFile file(path);
    if (!file.open()) {
        qCInfo(lcApp) << "Can't start Dxdiag tool";
        return;
    }
    // commit is tried only after a successful write.
    const bool ok = file.write(ready.get().toUtf8()) && file.commit();
    logEnd(ok, file.errorString());
}

bool isPreviewCacheCheckDue(const QString &configDir, const QDate &today)
{
    const QFileInfo info(configDir);
    // A missing configuration folder, as on a first run, gives no clean-up.
    return info.exists() && info.lastModified().date() != today;
}

void checkPreviewCache(const Application::PreviewCacheSnapshot &snapshot, bool due)
{
    if (!due)
        return;
    qCInfo(lcApp) << "run preview cache storage check...";
    Application::cleanupPreviewCache(snapshot);
    qCInfo(lcApp) << "preview cache storage check done";
}

} // namespace MainTasks
