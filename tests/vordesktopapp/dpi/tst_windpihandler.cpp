/*
 * Drives WinDpiHandler through a scripted DpiSource, so the Windows DPI decisions can be checked
 * without real monitors or system calls. Each test fills FakeDpiSource with monitors and call
 * outcomes and hands it to a handler through a unique_ptr. It then calls init with a mode and
 * reads back one of these: the three Qt scale variables, the AA_EnableHighDpiScaling attribute,
 * isPerMonitor, the collected init log, or the per-point DPI answers. The environment and the
 * attribute belong to the whole process, so init and cleanup clear them around every test
 * function; otherwise one test's values would carry over into the next.
 */
#include "vordesktopapp/platform/win/windpihandler.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

// One scripted monitor, filled in field order dpi, primary, attached, mirroring by the brace lists
// in the data rows; for example {144, false, true, true} is an attached, mirroring, non-primary
// monitor at 144 DPI.
struct FakeMonitor
{
    int dpi = 96; // 0: the DPI query fails
    bool primary = false;
    bool attached = true;
    bool mirroring = false;
};

class FakeDpiSource : public WinDpiHandler::DpiSource
{
public:
    // Each flag is the answer to one step of the per-monitor path; failureLogLines turns them off
    // one at a time to reach each failure line.
    bool library = true;
    bool setAwareness = true;
    bool getDpi = true;
    plat::Result awarenessResult = plat::kOk;
    QVector<FakeMonitor> fakeMonitors;
    // Result of setProcessDpiAware, which the handler calls only after giving up the per-monitor
    // path, as failure code 5 in failureLogLines shows.
    bool processAware = true;
    // DPI of the whole system, which decides the scale whenever the per-monitor path is not taken;
    // for example, 120 gives 120/96 = 1.25.
    int system = 96;

    bool loadLibrary() override { return library; }
    bool hasSetProcessDpiAwareness() override { return setAwareness; }
    bool hasGetDpiForMonitor() override { return getDpi; }
    plat::Result setProcessDpiAwareness() override { return awarenessResult; }
    // Lays the monitors side by side, each 1920x1080 and starting at x = 0, so monitor i spans x
    // from 1920*i to 1920*(i+1) - 1. The handle is the index, which dpiForMonitor uses to find the
    // monitor again; device ids and names count from 1 while the index counts from 0.
    QVector<WinDpiHandler::MonitorInfo> monitors() override
    {
        QVector<WinDpiHandler::MonitorInfo> result;
        int left = 0;
        for (int i = 0; i < fakeMonitors.size(); ++i) {
            WinDpiHandler::MonitorInfo m;
            m.handle = quintptr(i);
            m.deviceId = QStringLiteral("ID%1").arg(i + 1);
            m.deviceName = QStringLiteral("DISPLAY%1").arg(i + 1);
            m.deviceString = QStringLiteral("Maker Model");
            m.monitorRect = QRect(left, 0, 1920, 1080);
            m.workRect = QRect(left, 0, 1920, 1040);
            m.primary = fakeMonitors.at(i).primary;
            m.attachedToDesktop = fakeMonitors.at(i).attached;
            m.mirroring = fakeMonitors.at(i).mirroring;
            left += 1920;
            result << m;
        }
        return result;
    }
    // Finds the monitor again by its handle; QVector::value yields a default FakeMonitor, which
    // has dpi 96, for a handle past the end. A dpi of 0 is still written out but reported as a
    // failed query.
    bool dpiForMonitor(const WinDpiHandler::MonitorInfo &monitor, int *dpi) override
    {
        *dpi = fakeMonitors.value(int(monitor.handle)).dpi;
        return *dpi != 0;
    }
    bool setProcessDpiAware() override { return processAware; }
    int systemDpi() override { return system; }
};

using Monitors = QVector<FakeMonitor>;

// Gives a null QByteArray when the variable is not set at all, which is the "unset" value the data
// rows compare against.
QByteArray envOrNull(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

// Brings the process back to the state every test expects before init: none of the three scale
// variables set and Qt's own high-DPI scaling attribute off.
void clearDpiEnvironment()
{
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
}

} // namespace

// Lets addColumn and QFETCH carry a whole monitor list as a single data column.
Q_DECLARE_METATYPE(Monitors)

class TstWinDpiHandler : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearDpiEnvironment(); }
    void cleanup() { clearDpiEnvironment(); }
    void roundedScale_data();
    void roundedScale();
    void scaleText_data();
    void scaleText();
    void initSetsEnvironment_data();
    void initSetsEnvironment();
    void qtAutoScale();
    void collectedLog();
    void failureLogLines_data();
    void failureLogLines();
    void dpiAt_data();
    void dpiAt();
    void defaultSourceBeforeApplication();
    void userScaleIsKept_data();
    void userScaleIsKept();
    void ownValuesAreRenewed();
    void realScreensOnceTheyExist();
};

// In the rows named integral (mode 1) the scale is rounded to a whole number with halves going
// down, so 1.5 gives 1 and 2.5 gives 2, while 1.75 goes up to 2 and 0.75 up to 1; modes 2 and 0
// return the scale unchanged.
void TstWinDpiHandler::roundedScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("expected");
    QTest::newRow("1.5 integral rounds down") << 1.5 << 1 << 1.0;
    QTest::newRow("1.75 integral") << 1.75 << 1 << 2.0;
    QTest::newRow("2.5 integral rounds down") << 2.5 << 1 << 2.0;
    QTest::newRow("1.25 integral") << 1.25 << 1 << 1.0;
    QTest::newRow("0.75 integral") << 0.75 << 1 << 1.0;
    QTest::newRow("2 integral") << 2.0 << 1 << 2.0;
    QTest::newRow("1.25 float") << 1.25 << 2 << 1.25;
    QTest::newRow("1.75 auto") << 1.75 << 0 << 1.75;
}

void TstWinDpiHandler::roundedScale()
{
    QFETCH(double, scale);
    QFETCH(int, mode);
    QFETCH(double, expected);
    QCOMPARE(WinDpiHandler::roundedScale(scale, mode), expected);
}

// A whole number prints without decimals and any other scale with exactly two, so 1.5 gives 1.50.
// The value 1.000001 is close enough to 1 to print as 1; 1.001 is not, and prints as 1.00.
void TstWinDpiHandler::scaleText_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "2";
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("quarter") << 1.25 << "1.25";
    QTest::newRow("half keeps two decimals") << 1.5 << "1.50";
    QTest::newRow("within tolerance") << 1.000001 << "1";
    QTest::newRow("outside tolerance") << 1.001 << "1.00";
}

void TstWinDpiHandler::scaleText()
{
    QFETCH(double, scale);
    QFETCH(QString, text);
    QCOMPARE(WinDpiHandler::scaleText(scale), text);
}

// With one usable monitor only QT_SCALE_FACTOR is set; for example, 120 DPI gives 1.25. With
// several monitors, QT_SCREEN_SCALE_FACTORS lists them primary first, so 144 DPI followed by a 96
// DPI primary gives 1;1.50, and the auto variable is 0. When the per-monitor path is given up (no
// library, awareness refused, no monitors), the system DPI sets both factor variables alike and
// the auto variable stays unset.
void TstWinDpiHandler::initSetsEnvironment_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Monitors>("monitors");
    QTest::addColumn<bool>("library");
    QTest::addColumn<int>("awareness");
    QTest::addColumn<int>("systemDpi");
    QTest::addColumn<QByteArray>("scaleFactor"); // null: unset
    QTest::addColumn<QByteArray>("screenFactors");
    QTest::addColumn<QByteArray>("autoFactor");
    QTest::addColumn<bool>("perMonitor");
    const int ok = plat::kOk;
    const QByteArray unset;
    QTest::newRow("integral 144 dpi") << 1 << Monitors{{144, true}} << true << ok << 96
                                      << QByteArray("1") << unset << QByteArray("0") << true;
    QTest::newRow("integral 168 dpi") << 1 << Monitors{{168, true}} << true << ok << 96
                                      << QByteArray("2") << unset << QByteArray("0") << true;
    QTest::newRow("float 120 dpi") << 2 << Monitors{{120, true}} << true << ok << 96
                                   << QByteArray("1.25") << unset << QByteArray("0") << true;
    QTest::newRow("float two monitors, primary first")
        << 2 << Monitors{{144, false}, {96, true}} << true << ok << 96 << unset
        << QByteArray("1;1.50") << QByteArray("0") << true;
    // An access-denied awareness result still counts as success here: the 192 DPI monitor keeps
    // the per-monitor path and gives 2.
    QTest::newRow("awareness already set")
        << 1 << Monitors{{192, true}} << true << int(plat::kAccessDenied) << 96 << QByteArray("2")
        << unset << QByteArray("0") << true;
    // Only the primary survives: the second monitor is mirroring and the third is detached, so one
    // factor is left and it goes to QT_SCALE_FACTOR.
    QTest::newRow("mirror and detached monitors skipped")
        << 2 << Monitors{{96, true}, {144, false, true, true}, {120, false, false, false}} << true
        << ok << 96 << QByteArray("1") << unset << QByteArray("0") << true;
    // The monitor whose query fails is dropped, not the whole path; the remaining 120 DPI monitor
    // gives 1.25.
    QTest::newRow("monitor whose DPI query fails left out")
        << 2 << Monitors{{120, true}, {0, false}} << true << ok << 96 << QByteArray("1.25") << unset
        << QByteArray("0") << true;
    // Without the library the system DPI of 144 decides: 144/96 = 1.5, printed as 1.50 in both
    // variables.
    QTest::newRow("no per-monitor library")
        << 2 << Monitors{{120, true}} << false << ok << 144 << QByteArray("1.50")
        << QByteArray("1.50") << unset << false;
    // A refused awareness call falls back to the system DPI of 168, that is 1.75, which integral
    // mode rounds to 2.
    QTest::newRow("awareness refused")
        << 1 << Monitors{{120, true}} << true << int(plat::kFail) << 168 << QByteArray("2")
        << QByteArray("2") << unset << false;
    QTest::newRow("no monitors") << 1 << Monitors{} << true << ok << 96 << QByteArray("1")
                                 << QByteArray("1") << unset << false;
}

void TstWinDpiHandler::initSetsEnvironment()
{
    QFETCH(int, mode);
    QFETCH(Monitors, monitors);
    QFETCH(bool, library);
    QFETCH(int, awareness);
    QFETCH(int, systemDpi);
    QFETCH(QByteArray, scaleFactor);
    QFETCH(QByteArray, screenFactors);
    QFETCH(QByteArray, autoFactor);
    QFETCH(bool, perMonitor);
    auto source = std::make_unique<FakeDpiSource>();
    source->fakeMonitors = monitors;
    source->library = library;
    source->awarenessResult = awareness;
    source->system = systemDpi;
    // The handler takes ownership of the source, so all setup of the fake happens before this
    // move.
    WinDpiHandler handler(std::move(source));
    // Construction alone does not mark the handler initialised; only init does.
    QVERIFY(!handler.isInitialized());
    handler.init(mode);
    QVERIFY(handler.isInitialized());
    QCOMPARE(envOrNull("QT_SCALE_FACTOR"), scaleFactor);
    QCOMPARE(envOrNull("QT_SCREEN_SCALE_FACTORS"), screenFactors);
    QCOMPARE(envOrNull("QT_AUTO_SCREEN_SCALE_FACTOR"), autoFactor);
    QCOMPARE(handler.isPerMonitor(), perMonitor);
    // Outside the auto mode the handler scales through the environment and leaves Qt's high-DPI
    // attribute off.
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
}

void TstWinDpiHandler::qtAutoScale()
{
    WinDpiHandler handler(std::make_unique<FakeDpiSource>());
    // In the auto mode Qt's attribute does the scaling, none of the three variables is written,
    // and the log holds only the two lines for the mode and the attribute.
    handler.init(WinDpiHandler::QtAutoScale);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_AUTO_SCREEN_SCALE_FACTOR"));
    QCOMPARE(handler.initLog(),
             QStringLiteral("Init: Use QtAutoScale\nInit: set AA_EnableHighDpiScaling ti true\n"));
}

void TstWinDpiHandler::collectedLog()
{
    auto source = std::make_unique<FakeDpiSource>();
    source->fakeMonitors = {{120, true}};
    WinDpiHandler handler(std::move(source));
    // Nothing is collected before init runs.
    QCOMPARE(handler.initLog(), QString());
    handler.init(WinDpiHandler::Float);
    // The monitor block shows the fake's first monitor with the rects from monitors() and the 120
    // DPI scale of 1.25; a single monitor leads to QT_SCALE_FACTOR only.
    const QString expected =
        QStringLiteral("Init: \"Float\" mode requested\n"
                       "  Monitor 0:              \"Maker Model\" (DISPLAY1)\n"
                       "    - Device Id:          ID1\n"
                       "    - Monitor/Work rects: RECT(0,0 1920x1080), RECT(0,0 1920x1040)\n"
                       "    - Metrics:            Scale: 1.25, Windows Effective DPI: 120\n"
                       "  TryInitWin81: Set QT_SCALE_FACTOR = 1.25\n"
                       "Init: tryInitWin81DpiAwareness DONE: use per monitor scale factors: 1.25\n"
                       "Init: Set \"Float\" mode DONE\n");
    QCOMPARE(handler.initLog(), expected);

    // Once initialised, lines go to debug output instead.
    QTest::ignoreMessage(QtDebugMsg, "Init: \"Integral\" mode requested");
    // Swallows the remaining debug lines of the second init whatever their text, so only the first
    // one is matched exactly.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    handler.init(WinDpiHandler::Integral);
    // The second init leaves the collected log exactly as the first init wrote it.
    QCOMPARE(handler.initLog(), expected);
}

// Each failure code stops the per-monitor path at a different step, and the row holds the log line
// written at that step.
void TstWinDpiHandler::failureLogLines_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("line");
    QTest::newRow("library") << 0 << "  TryInitWin81: LoadLibrary(L\"shcore.dll\") FAILED!\n";
    QTest::newRow("SetProcessDpiAwareness")
        << 1 << "  TryInitWin81: GetProcAddress(\"SetProcessDpiAwareness\") FAILED!\n";
    QTest::newRow("GetDpiForMonitor")
        << 2 << "  TryInitWin81: GetProcAddress(\"GetDpiForMonitor\") FAILED!\n";
    QTest::newRow("awareness result")
        << 3
        << "  TryInitWin81: SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE) returned "
           "-2147467259, FAILED!\n";
    QTest::newRow("no monitors")
        << 4 << "  TryInitWin81: initialPerMonitorScales is empty, stop initCustomDpiAwareness()\n";
    QTest::newRow("process aware") << 5 << "  InitWin7: SetProcessDPIAware() FAILED\n";
}

void TstWinDpiHandler::failureLogLines()
{
    QFETCH(int, failure);
    QFETCH(QString, line);
    auto source = std::make_unique<FakeDpiSource>();
    // The monitor at 96 DPI and the system DPI of 120 give different scales, so an expected 1.25
    // proves that the fallback path decided.
    source->fakeMonitors = {{96, true}};
    source->system = 120;
    source->library = failure != 0;
    source->setAwareness = failure != 1;
    source->getDpi = failure != 2;
    source->awarenessResult = failure == 3 ? plat::kFail : plat::kOk;
    if (failure == 4)
        source->fakeMonitors.clear();
    // Code 5 takes the fallback path by turning the library off, then also fails the fallback's
    // own awareness call.
    if (failure == 5) {
        source->library = false;
        source->processAware = false;
    }
    WinDpiHandler handler(std::move(source));
    handler.init(WinDpiHandler::Float);
    const QString log = handler.initLog();
    QVERIFY2(log.contains(line), qPrintable(log));
    QVERIFY(log.contains(
        QStringLiteral("Init: tryInitWin81DpiAwareness() failed, fallback to win7 behavoir\n")));
    // Every row, code 5 included, ends on the fallback path with the system 120 DPI written as
    // 1.25 to both variables.
    QVERIFY(log.contains(QStringLiteral("  - Metrics: Scale: 1.25, LOGPIXELSX: 120\n")));
    QVERIFY(log.contains(QStringLiteral("Set QT_SCALE_FACTOR = 1.25\n")));
    QVERIFY(log.contains(QStringLiteral("Set QT_SCREEN_SCALE_FACTORS = 1.25\n")));
    QVERIFY(log.endsWith(
        QStringLiteral("Init: initWin7DpiAwareness DONE: use 1.25 as main scale factor\n"
                       "Init: Set \"Float\" mode DONE\n")));
    QVERIFY(!handler.isPerMonitor());
}

// The three fake monitors lie side by side: a 96 DPI primary at x 0 to 1919, a 144 DPI monitor at
// 1920 to 3839, and one whose query fails from 3840. A point outside every monitor, such as (2500,
// 5000), takes the nearest one, here the second. The failing monitor gives 0 for DPI, scale and
// percent, and integral mode turns 1.5 into 1.0 and 100 percent. Without the library every point
// gets the system 120 DPI, that is 1.25 and 125 percent.
void TstWinDpiHandler::dpiAt_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("perMonitorRoad");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("percent");
    QTest::newRow("first monitor") << 2 << true << QPoint(100, 100) << 96 << 1.0 << 100;
    QTest::newRow("second monitor") << 2 << true << QPoint(2000, 10) << 144 << 1.5 << 150;
    QTest::newRow("outside: nearest") << 2 << true << QPoint(2500, 5000) << 144 << 1.5 << 150;
    QTest::newRow("third: query fails") << 2 << true << QPoint(4000, 10) << 0 << 0.0 << 0;
    QTest::newRow("integral rounds") << 1 << true << QPoint(2000, 10) << 144 << 1.0 << 100;
    QTest::newRow("system road") << 2 << false << QPoint(2000, 10) << 120 << 1.25 << 125;
}

void TstWinDpiHandler::dpiAt()
{
    QFETCH(int, mode);
    QFETCH(bool, perMonitorRoad);
    QFETCH(QPoint, point);
    QFETCH(int, dpi);
    QFETCH(double, scale);
    QFETCH(int, percent);
    auto source = std::make_unique<FakeDpiSource>();
    source->fakeMonitors = {{96, true}, {144, false}, {0, false}};
    source->library = perMonitorRoad;
    source->system = 120;
    WinDpiHandler handler(std::move(source));
    handler.init(mode);
    QCOMPARE(handler.dpiAt(point), dpi);
    QCOMPARE(handler.scaleAt(point), scale);
    QCOMPARE(handler.scalePercentAt(point), percent);
}

void TstWinDpiHandler::defaultSourceBeforeApplication()
{
    // QTEST_APPLESS_MAIN creates no application object, so the handler here uses its default
    // source before any application exists.
    QVERIFY(!QCoreApplication::instance());
    // instance() hands out the same object on each call.
    QCOMPARE(WinDpiHandler::instance(), WinDpiHandler::instance());
    WinDpiHandler handler;
    handler.init(WinDpiHandler::Integral);
    // The default-constructed handler is expected to end up off the per-monitor path, with 1 in
    // both factor variables.
    QVERIFY(!handler.isPerMonitor());
    QCOMPARE(envOrNull("QT_SCALE_FACTOR"), QByteArray("1"));
    QCOMPARE(envOrNull("QT_SCREEN_SCALE_FACTORS"), QByteArray("1"));
}

// Each row presets one scale variable; the library flag sends one row down the system path, so the
// rule is checked on both paths.
void TstWinDpiHandler::userScaleIsKept_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("library");
    QTest::newRow("scale factor, per-monitor road")
        << QByteArray("QT_SCALE_FACTOR") << QByteArray("1.75") << true;
    QTest::newRow("screen factors, system road")
        << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray("1;2") << false;
    QTest::newRow("automatic scaling, per-monitor road")
        << QByteArray("QT_AUTO_SCREEN_SCALE_FACTOR") << QByteArray("1") << true;
}

// A scale the user set in the environment is theirs: none of the scale variables is touched.
void TstWinDpiHandler::userScaleIsKept()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, library);
    qputenv(name.constData(), value);
    auto source = std::make_unique<FakeDpiSource>();
    source->fakeMonitors = {{144, true}};
    source->library = library;
    source->system = 144;
    WinDpiHandler handler(std::move(source));
    handler.init(WinDpiHandler::Integral);
    // Only the preset variable may hold a value afterwards, and that value is unchanged; the other
    // two must still be unset.
    for (const char *variable :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        QCOMPARE(envOrNull(variable), variable == name ? value : QByteArray());
    QVERIFY(handler.initLog().contains("Keep the scale set by the user: " + name + " = " + value));
}

// The values an earlier init set are the handler's own: a later init replaces them.
void TstWinDpiHandler::ownValuesAreRenewed()
{
    auto first = std::make_unique<FakeDpiSource>();
    first->fakeMonitors = {{120, true}};
    WinDpiHandler one(std::move(first));
    one.init(WinDpiHandler::Float);
    QCOMPARE(envOrNull("QT_SCALE_FACTOR"), QByteArray("1.25"));
    auto second = std::make_unique<FakeDpiSource>();
    second->fakeMonitors = {{192, true}};
    WinDpiHandler two(std::move(second));
    // The second handler finds QT_SCALE_FACTOR already at 1.25 from the first and still overwrites
    // it with 192/96 = 2.
    two.init(WinDpiHandler::Integral);
    QCOMPARE(envOrNull("QT_SCALE_FACTOR"), QByteArray("2"));
}

// Initialised before the application object, when no monitor can be seen yet: the monitors'
// own values count once they are there.
void TstWinDpiHandler::realScreensOnceTheyExist()
{
    auto source = std::make_unique<FakeDpiSource>();
    // The raw pointer stays usable after the move because the handler now owns the source; it lets
    // the test add monitors after init.
    FakeDpiSource *fake = source.get();
    fake->system = 120;
    WinDpiHandler handler(std::move(source));
    handler.init(WinDpiHandler::Float);
    // With no monitors at init the handler is off the per-monitor path, so any point gets the
    // system 120 DPI.
    QVERIFY(!handler.isPerMonitor());
    QCOMPARE(handler.dpiAt(QPoint(2000, 10)), 120);
    // Monitors that appear later are asked directly: (2000, 10) then lies on the 144 DPI monitor,
    // which is 150 percent.
    fake->fakeMonitors = {{96, true}, {144, false}};
    QCOMPARE(handler.dpiAt(QPoint(100, 100)), 96);
    QCOMPARE(handler.dpiAt(QPoint(2000, 10)), 144);
    QCOMPARE(handler.scalePercentAt(QPoint(2000, 10)), 150);
}

QTEST_APPLESS_MAIN(TstWinDpiHandler)

#include "tst_windpihandler.moc"
