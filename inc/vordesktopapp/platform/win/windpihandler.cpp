/*
 * Works out screen scale factors at start-up and hands them to Qt through the scale environment
 * variables, unless the user already set one of them. init picks the mode. QtAutoScale only turns
 * on Qt's own high-DPI scaling. Integral and Float first try the per-monitor route through the
 * DpiSource, taking one DPI per usable monitor with the primary first, and fall back to a single
 * system DPI. Log lines are buffered in the private object until init finishes, then go straight
 * to qDebug. Later, dpiAt and the scale helpers answer for a point using the same source and the
 * mode init stored.
 */
#include "vordesktopapp/platform/win/windpihandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The screens Qt reports stand in for the monitors; there are none before the application
// object exists.
class QtScreenDpiSource : public WinDpiHandler::DpiSource
{
public:
    // Every capability check here passes, so the per-monitor attempt always gets as far as
    // measuring monitors.
    bool loadLibrary() override { return true; }
    bool hasSetProcessDpiAwareness() override { return true; }
    bool hasGetDpiForMonitor() override { return true; }
    plat::Result setProcessDpiAwareness() override { return plat::kOk; }

    QVector<WinDpiHandler::MonitorInfo> monitors() override
    {
        QVector<WinDpiHandler::MonitorInfo> result;
        // Screens exist only once a QGuiApplication does; before that, or under a plain
        // QCoreApplication, the list is empty.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return result;
        const QScreen *primary = QGuiApplication::primaryScreen();
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i) {
            const QScreen *screen = screens.at(i);
            WinDpiHandler::MonitorInfo info;
            // Handles are list positions plus one, so the MonitorInfo default of 0 never names a
            // screen.
            info.handle = quintptr(i + 1);
            info.deviceId = screen->serialNumber();
            info.deviceName = screen->name();
            info.deviceString =
                QString(screen->manufacturer() + QLatin1Char(' ') + screen->model()).trimmed();
            info.monitorRect = screen->geometry();
            info.workRect = screen->availableGeometry();
            info.primary = screen == primary;
            result << info;
        }
        return result;
    }

    bool dpiForMonitor(const WinDpiHandler::MonitorInfo &monitor, int *dpi) override
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Turns the handle back into a position in the current screen list; a handle of 0, or one
        // past the end, fails.
        const int index = int(monitor.handle) - 1;
        if (index < 0 || index >= screens.size())
            return false;
        *dpi = qRound(screens.at(index)->logicalDotsPerInchX());
        return true;
    }

    bool setProcessDpiAware() override { return true; }

    int systemDpi() override
    {
        // Without an application or a primary screen, the fallback of 96 gives a scale of 1.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
            !QGuiApplication::primaryScreen())
            return 96;
        return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    }
};

const char *const kDpiScaleVariables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                          "QT_AUTO_SCREEN_SCALE_FACTOR"};

// The values this process put into the scale variables, so a later init tells its own values
// from the user's.
QHash<QByteArray, QByteArray> &dpiOwnValues()
{
    // This is a function-local static, created on first use and shared by every handler in the
    // process.
    static QHash<QByteArray, QByteArray> values;
    return values;
}

// A scale variable that holds a value this handler did not put there was set by the user.
QByteArray dpiUserScaleVariable()
{
    for (const char *name : kDpiScaleVariables) {
        if (!qEnvironmentVariableIsSet(name))
            continue;
        const auto own = dpiOwnValues().constFind(name);
        // A variable counts as the user's when this process never wrote it or its value now
        // differs from what was written. The first such name in list order is returned, or an
        // empty one when there is none.
        if (own == dpiOwnValues().constEnd() || own.value() != qgetenv(name))
            return name;
    }
    return QByteArray();
}

void dpiPutEnv(const char *name, const QByteArray &value)
{
    qputenv(name, value);
    // Recording the value lets a later init replace its own earlier value instead of taking it for
    // the user's.
    dpiOwnValues().insert(name, value);
}

QString dpiRectText(const QRect &r)
{
    return QStringLiteral("RECT(%1,%2 %3x%4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

class WinDpiHandler::Private
{
public:
    void writeLog(const QString &line);
    // False, with a log line, when the user set a scale variable: theirs wins over ours.
    bool mayPutEnv();
    bool tryInitWin81DpiAwareness();
    void initWin7DpiAwareness();
    QVector<float> perMonitorScales();
    int systemDpi();
    QVector<MonitorInfo> orderedMonitors();

    std::unique_ptr<DpiSource> source;
    bool initialized = false;
    // Holds the ScaleMode given to init; it decides the rounding in every roundedScale call here
    // and in scaleAt.
    int mode = 0;
    bool perMonitor = false;
    // The scale from the system-DPI fallback; on the per-monitor route it stays 1.
    float scale = 1.0f;
    // Records whether the source offers per-monitor DPI queries; dpiAt needs this to look up a
    // monitor.
    bool getDpiForMonitor = false;
    // Per-monitor awareness was granted, though no monitor could be measured yet.
    bool awareWithoutMonitors = false;
    // Holds one factor per measured monitor, primary first. Monitors whose DPI could not be read
    // are skipped, so positions can differ from orderedMonitors.
    QVector<float> scales;
    QString log;
};

void WinDpiHandler::Private::writeLog(const QString &line)
{
    // Before init completes, lines are buffered for initLog; afterwards they go straight to debug
    // output.
    if (initialized)
        qDebug().noquote() << line;
    else
        log += line + QLatin1Char('\n');
}

bool WinDpiHandler::Private::mayPutEnv()
{
    const QByteArray user = dpiUserScaleVariable();
    if (user.isEmpty())
        return true;
    writeLog(
        QStringLiteral("  Keep the scale set by the user: %1 = %2")
            .arg(QString::fromLatin1(user), QString::fromLocal8Bit(qgetenv(user.constData()))));
    return false;
}

QVector<WinDpiHandler::MonitorInfo> WinDpiHandler::Private::orderedMonitors()
{
    QVector<MonitorInfo> ordered;
    const QVector<MonitorInfo> all = source->monitors();
    for (const MonitorInfo &m : all) {
        // Unreadable, detached and mirroring monitors are dropped. The primary goes first and the
        // rest keep enumeration order.
        if (!m.readable || !m.attachedToDesktop || m.mirroring)
            continue;
        if (m.primary)
            ordered.prepend(m);
        else
            ordered.append(m);
    }
    return ordered;
}

QVector<float> WinDpiHandler::Private::perMonitorScales()
{
    QVector<float> result;
    const QVector<MonitorInfo> monitors = orderedMonitors();
    int n = 0;
    for (const MonitorInfo &m : monitors) {
        int dpi = 0;
        if (!source->dpiForMonitor(m, &dpi))
            continue;
        // In Integral mode, 144 DPI gives 1.5, which rounds down to 1, and 168 DPI gives 1.75,
        // which rounds up to 2. Float keeps 1.5.
        const float factor = float(roundedScale(float(dpi) / 96.0f, mode));
        result << factor;
        writeLog(QStringLiteral("  Monitor %1:              \"%2\" (%3)")
                     .arg(n)
                     .arg(m.deviceString, m.deviceName));
        writeLog(QStringLiteral("    - Device Id:          %1").arg(m.deviceId));
        writeLog(QStringLiteral("    - Monitor/Work rects: %1, %2")
                     .arg(dpiRectText(m.monitorRect), dpiRectText(m.workRect)));
        writeLog(QStringLiteral("    - Metrics:            Scale: %1, Windows Effective DPI: %2")
                     .arg(QString::number(double(factor)))
                     .arg(dpi));
        // n counts only logged monitors, so the numbers stay consecutive when a DPI read fails.
        ++n;
    }
    return result;
}

int WinDpiHandler::Private::systemDpi()
{
    const int dpi = source->systemDpi();
    writeLog(QStringLiteral("  - Metrics: Scale: %1, LOGPIXELSX: %2")
                 .arg(QString::number(roundedScale(float(dpi) / 96.0f, mode)))
                 .arg(dpi));
    return dpi;
}

bool WinDpiHandler::Private::tryInitWin81DpiAwareness()
{
    if (!source->loadLibrary()) {
        writeLog(QStringLiteral("  TryInitWin81: LoadLibrary(L\"shcore.dll\") FAILED!"));
        return false;
    }
    if (!source->hasSetProcessDpiAwareness()) {
        writeLog(
            QStringLiteral("  TryInitWin81: GetProcAddress(\"SetProcessDpiAwareness\") FAILED!"));
        return false;
    }
    getDpiForMonitor = source->hasGetDpiForMonitor();
    if (!getDpiForMonitor) {
        writeLog(QStringLiteral("  TryInitWin81: GetProcAddress(\"GetDpiForMonitor\") FAILED!"));
        return false;
    }
    const plat::Result hr = source->setProcessDpiAwareness();
    // Access denied: the awareness was already set (by the manifest, for example).
    if (hr != plat::kOk && hr != plat::kAccessDenied) {
        writeLog(QStringLiteral("  TryInitWin81: SetProcessDpiAwareness("
                                "PROCESS_PER_MONITOR_DPI_AWARE) returned %1, FAILED!")
                     .arg(hr));
        return false;
    }
    scales = perMonitorScales();
    // This is set before the empty check, so when awareness was granted but no monitor answered,
    // dpiAt can still try the monitors later.
    awareWithoutMonitors = scales.isEmpty();
    if (scales.isEmpty()) {
        writeLog(QStringLiteral(
            "  TryInitWin81: initialPerMonitorScales is empty, stop initCustomDpiAwareness()"));
        return false;
    }
    QStringList texts;
    for (float s : qAsConst(scales))
        texts << scaleText(double(s));
    const QString joined = texts.join(QLatin1Char(';'));
    // When the user's variable wins, the per-monitor route still reports success, so init marks
    // the handler per-monitor without writing anything.
    if (!mayPutEnv())
        return true;
    // With one monitor a single global factor is written. With several, a semicolon list such as
    // "2;1.50" is written, one entry per monitor in scales order. In both cases
    // QT_AUTO_SCREEN_SCALE_FACTOR is set to 0.
    if (scales.size() == 1) {
        writeLog(QStringLiteral("  TryInitWin81: Set QT_SCALE_FACTOR = %1").arg(joined));
        dpiPutEnv("QT_SCALE_FACTOR", joined.toLatin1());
    } else {
        writeLog(QStringLiteral(" - TryInitWin81: Set QT_SCREEN_SCALE_FACTORS = %1").arg(joined));
        dpiPutEnv("QT_SCREEN_SCALE_FACTORS", joined.toLatin1());
    }
    dpiPutEnv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    return true;
}

void WinDpiHandler::Private::initWin7DpiAwareness()
{
    if (!source->setProcessDpiAware())
        writeLog(QStringLiteral("  InitWin7: SetProcessDPIAware() FAILED"));
    // The system DPI is logged and turned into one factor for all screens. Both variables get the
    // same text, for example "1.25" at 120 DPI in Float mode, or "1" in Integral mode.
    scale = float(roundedScale(float(systemDpi()) / 96.0f, mode));
    const QString text = scaleText(double(scale));
    if (!mayPutEnv())
        return;
    writeLog(QStringLiteral("Set QT_SCALE_FACTOR = %1").arg(text));
    writeLog(QStringLiteral("Set QT_SCREEN_SCALE_FACTORS = %1").arg(text));
    dpiPutEnv("QT_SCALE_FACTOR", text.toLatin1());
    dpiPutEnv("QT_SCREEN_SCALE_FACTORS", text.toLatin1());
}

std::unique_ptr<WinDpiHandler::DpiSource> WinDpiHandler::createDefaultSource()
{
    return std::make_unique<QtScreenDpiSource>();
}

WinDpiHandler::WinDpiHandler(std::unique_ptr<DpiSource> source, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    // A null source argument falls back to the Qt screen source, so d->source is never null
    // afterwards.
    d->source = source ? std::move(source) : createDefaultSource();
}

WinDpiHandler::~WinDpiHandler() = default;

WinDpiHandler *WinDpiHandler::instance()
{
    // Built with the default source on the first call; later calls return the same object.
    static WinDpiHandler handler;
    return &handler;
}

void WinDpiHandler::init(int mode)
{
    d->mode = mode;
    // Cleared on each init; tryInitWin81DpiAwareness sets it again when it runs.
    d->awareWithoutMonitors = false;
    // QtAutoScale writes no variables and measures nothing. A mode outside the three values only
    // marks the handler initialised.
    if (mode == QtAutoScale) {
        d->writeLog(QStringLiteral("Init: Use QtAutoScale"));
        d->writeLog(QStringLiteral("Init: set AA_EnableHighDpiScaling ti true"));
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    } else if (mode == Integral || mode == Float) {
        const QString name =
            mode == Integral ? QStringLiteral("Integral") : QStringLiteral("Float");
        d->writeLog(QStringLiteral("Init: \"%1\" mode requested").arg(name));
        if (d->tryInitWin81DpiAwareness()) {
            d->perMonitor = true;
            QStringList texts;
            for (float s : qAsConst(d->scales))
                texts << scaleText(double(s));
            d->writeLog(
                QStringLiteral(
                    "Init: tryInitWin81DpiAwareness DONE: use per monitor scale factors: %1")
                    .arg(texts.join(QLatin1Char(';'))));
        } else {
            d->writeLog(QStringLiteral(
                "Init: tryInitWin81DpiAwareness() failed, fallback to win7 behavoir"));
            d->initWin7DpiAwareness();
            d->perMonitor = false;
            d->writeLog(
                QStringLiteral("Init: initWin7DpiAwareness DONE: use %1 as main scale factor")
                    .arg(QString::number(double(d->scale))));
        }
        d->writeLog(QStringLiteral("Init: Set \"%1\" mode DONE").arg(name));
    }
    // From here on, writeLog prints directly; lines logged earlier stay in initLog.
    d->initialized = true;
}

bool WinDpiHandler::isInitialized() const
{
    return d->initialized;
}

QString WinDpiHandler::initLog() const
{
    return d->log;
}

bool WinDpiHandler::isPerMonitor() const
{
    return d->perMonitor;
}

QVector<float> WinDpiHandler::scales() const
{
    return d->scales;
}

int WinDpiHandler::dpiAt(const QPoint &point)
{
    // Without per-monitor awareness, or without the per-monitor DPI query, the answer is the
    // system DPI whatever the point.
    if ((!d->perMonitor && !d->awareWithoutMonitors) || !d->getDpiForMonitor)
        return d->systemDpi();
    const QVector<MonitorInfo> monitors = d->source->monitors();
    // Initialised before any monitor could be seen (before the application object existed):
    // the real screens count as soon as there are some.
    if (!d->perMonitor && monitors.isEmpty())
        return d->systemDpi();
    const MonitorInfo *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    // Measures the distance from the point to each monitor rectangle, zero inside it. Squared
    // values are compared, so no square root is needed, and qint64 holds the squares. Example:
    // point (2000,100) against a rectangle 1920 wide starting at 0 gives dx 81. On equal distances
    // the first monitor in source order wins.
    for (const MonitorInfo &m : monitors) {
        const QRect &r = m.monitorRect;
        const qint64 dx = point.x() < r.left()    ? r.left() - point.x()
                          : point.x() > r.right() ? point.x() - r.right()
                                                  : 0;
        const qint64 dy = point.y() < r.top()      ? r.top() - point.y()
                          : point.y() > r.bottom() ? point.y() - r.bottom()
                                                   : 0;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = &m;
        }
    }
    int dpi = 0;
    if (!nearest || !d->source->dpiForMonitor(*nearest, &dpi))
        return 0;
    return dpi;
}

double WinDpiHandler::scaleAt(const QPoint &point)
{
    return roundedScale(double(dpiAt(point)) / 96.0, d->mode);
}

int WinDpiHandler::scalePercentAt(const QPoint &point)
{
    // Uses floor, not rounding: 1.25 gives 125, and a scale just under a whole percent drops to
    // the lower one.
    return int(std::floor(scaleAt(point) * 100.0));
}

double WinDpiHandler::roundedScale(double scale, int mode)
{
    if (mode != Integral)
        return scale;
    const double whole = std::floor(scale);
    // Exactly .5 rounds down: 1.5 gives 1, 1.51 gives 2, and 2.4 gives 2.
    return scale - whole > 0.5 ? whole + 1.0 : whole;
}

QString WinDpiHandler::scaleText(double scale)
{
    const double whole = std::round(scale);
    // Qt's fuzzy comparison of floats: a relative tolerance of 1/100000.
    if (qFuzzyCompare(float(scale), float(whole)))
        return QString::number(qint64(whole));
    return QString::number(scale, 'f', 2);
}
