/*
 * Checks what the metrics code queues, reading the queue through MetricSender::queuedParts()
 * rather than sending anything. Each queued part is a string of items in the form
 * "&m<N>=<name>:<value>", numbered from 1. init turns sending off and on before every test, and
 * the tests expect the queue to be empty afterwards. newPart and names turn the newest part into a
 * list of item names, so tests can check which items were sent and in what order. The first-run
 * tests read and change the shared "first_run" setting, so each one sets that setting itself
 * before it queues anything.
 */
#include "../upload/uploadtestsupport.h"
#include "metrics/metricsender.h"
#include "metrics/runmetrics.h"
#include "metrics/sourceformats.h"

#include <QtTest>

// The run metrics, the hardware items and the shutdown group, read from the queue (no
// collection address is set, so nothing leaves the test).
class tst_RunMetrics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void shutdownWithNothingQueuesNothing();
    void firstStartThenRunGroup();
    void firstRunTrueQueuesFirstRunGroupEveryStart();
    void hardwareItems_data();
    void hardwareItems();
    void hardwareItemsOfThisMachine();
    void sourceFormatsAndValuesAtShutdown();
    void nothingIsQueuedWhileSendingIsOff();

private:
    static QSettings *settings() { return FakeServicesFixture::settings(); }
    // Returns the newest part only when exactly one part was added after `before` parts. If none
    // or several were added it returns an empty string, so the comparison that follows fails.
    static QString newPart(int before)
    {
        const QStringList parts = MetricSender::queuedParts();
        return parts.size() == before + 1 ? parts.last() : QString();
    }
    // Item names in order. SkipEmptyParts drops the empty piece before the leading '&'. For
    // example "&m1=run:0&m2=lang:en" gives "m1=run:0" and "m2=lang:en", then "run:0" and "lang:en"
    // after '=', then "run" and "lang" before ':'.
    static QStringList names(const QString &part)
    {
        QStringList result;
        for (const QString &entry : part.split(QLatin1Char('&'), Qt::SkipEmptyParts))
            result << entry.section(QLatin1Char('='), 1).section(QLatin1Char(':'), 0, 0);
        return result;
    }

    // Filled once in initTestCase and passed to every sendRunMetrics call, so the expected
    // "lang:en" and "vtex:1" values hold in every test.
    RunMetricsInfo m_info;
};

void tst_RunMetrics::initTestCase()
{
    m_info.lang = QStringLiteral("en");
    m_info.vtex = true;
}

void tst_RunMetrics::init()
{
    // Sending is turned off and on again so that each test starts from an empty queue, which every
    // newPart(0) below relies on.
    MetricSender::setEnabled(false);
    MetricSender::setEnabled(true);
}

void tst_RunMetrics::shutdownWithNothingQueuesNothing()
{
    sendSourceFormats();
    QVERIFY(MetricSender::queuedParts().isEmpty());
}

void tst_RunMetrics::firstStartThenRunGroup()
{
    // With the setting gone this counts as the first start, and the start is expected to write
    // first_run=false.
    settings()->remove(QStringLiteral("first_run"));
    sendRunMetrics(m_info);
    const QString first = newPart(0);
    QVERIFY(settings()->contains(QStringLiteral("first_run")));
    QCOMPARE(settings()->value(QStringLiteral("first_run")).toBool(), false);
    const QStringList firstNames = names(first);
    // The first-start group ends with these five items. The hardware items come before them,
    // starting with "osv".
    QCOMPARE(firstNames.mid(firstNames.size() - 5),
             (QStringList{"frun", "rinst", "vtex", "dx9dec", "dx11dec"}));
    QVERIFY2(first.contains(QStringLiteral("=frun:en:") + QLocale::system().name()),
             qPrintable(first));
    // The item numbers are worked out from the name count. With 12 names, vtex is m10, dx9dec is
    // m11 and dx11dec is m12.
    QVERIFY2(first.endsWith(QStringLiteral("=rinst:0&m%1=vtex:1&m%2=dx9dec:0&m%3=dx11dec:0")
                                .arg(firstNames.size() - 2)
                                .arg(firstNames.size() - 1)
                                .arg(firstNames.size())),
             qPrintable(first));
    QCOMPARE(firstNames.first(), QStringLiteral("osv"));

    // first_run is now false, so the second start queues only the short run group.
    sendRunMetrics(m_info);
    QCOMPARE(newPart(1), QStringLiteral("&m1=run:0&m2=lang:en&m3=rinst:0"));
}

void tst_RunMetrics::firstRunTrueQueuesFirstRunGroupEveryStart()
{
    // A stored true is never turned to false here, so every start queues the first-run group
    // again.
    settings()->setValue(QStringLiteral("first_run"), true);
    for (int start = 0; start < 2; ++start) {
        sendRunMetrics(m_info);
        // Each start adds exactly one part, so after `start` parts the next one is checked.
        QVERIFY(names(newPart(start)).contains(QStringLiteral("frun")));
    }
    QCOMPARE(settings()->value(QStringLiteral("first_run")).toBool(), true);
}

void tst_RunMetrics::hardwareItems_data()
{
    QTest::addColumn<bool>("screen");
    QTest::addColumn<QString>("part");
    QTest::newRow("primary screen")
        << true
        << "&m1=osv:ubuntu22.04&m2=osk:6.5.0-1&m3=rs:1920x1080&m4=scl:144&m5=dpi:2&m6=dis:2"
           "&m7=prcn:8&m8=osb:1&m9=laptop:1&m10=sram:15931&m11=prv:Some%20CPU%20%40%203GHz"
           "&m12=vidv:i915%208086%3A9bc4";
    // Without a primary screen its two items are left out and the rest move up.
    QTest::newRow("no screen") << false
                               << "&m1=osv:ubuntu22.04&m2=osk:6.5.0-1&m3=dpi:2&m4=dis:2"
                                  "&m5=prcn:8&m6=osb:1&m7=laptop:1&m8=sram:15931"
                                  "&m9=prv:Some%20CPU%20%40%203GHz&m10=vidv:i915%208086%3A9bc4";
}

void tst_RunMetrics::hardwareItems()
{
    QFETCH(bool, screen);
    QFETCH(QString, part);
    HardwareFacts facts;
    facts.osType = QStringLiteral("ubuntu");
    facts.osVersion = QStringLiteral("22.04");
    facts.kernelVersion = QStringLiteral("6.5.0-1");
    facts.hasPrimaryScreen = screen;
    facts.primaryScreenSize = QSize(1920, 1080);
    facts.primaryScreenDpi = 144;
    facts.devicePixelRatio = 2;
    facts.screenCount = 2;
    facts.logicalProcessors = 8;
    facts.laptop = 1;
    facts.memoryMiB = 15931;
    facts.processorBrand = QStringLiteral("Some CPU @ 3GHz");
    facts.videoDevice = QStringLiteral("i915 8086:9bc4");
    // enqueueNumbered numbers the items from m1 in the order given. That is why "no screen" shifts
    // every later number down by two.
    MetricSender::enqueueNumbered(hardwareMetricItems(facts));
    QCOMPARE(newPart(0), part);
}

void tst_RunMetrics::hardwareItemsOfThisMachine()
{
    // Whatever this machine is, every item is there (the offscreen platform has a screen) and
    // nothing is guessed: the memory is the kernel's figure.
    const QVector<MetricItem> items = buildHardwareMetrics();
    QStringList itemNames;
    for (const MetricItem &item : items)
        itemNames << item.name;
    QCOMPARE(itemNames, (QStringList{"osv", "osk", "rs", "scl", "dpi", "dis", "prcn", "osb",
                                     "laptop", "sram", "prv", "vidv"}));
    // Index 9 is "sram" and index 6 is "prcn", following the order checked just above.
    QVERIFY(items.at(9).value.toLongLong() > 0);
    QCOMPARE(items.at(6).value.toInt(), QThread::idealThreadCount());
}

void tst_RunMetrics::sourceFormatsAndValuesAtShutdown()
{
    // The two spellings count as one format, as the expected "sfmt:mp4:2" shows.
    registerSourceFormat(QStringLiteral("MP4"));
    registerSourceFormat(QStringLiteral("mp4"));
    sendSourceFormats();
    QCOMPARE(newPart(0), QStringLiteral("&m1=sfmt:mp4:2"));
    // A second value under the same name replaces the first one. The space is sent percent-encoded
    // as "%20".
    setMetricValue(QStringLiteral("err8"), QStringLiteral("first"));
    setMetricValue(QStringLiteral("err8"), QStringLiteral("a b"));
    sendSourceFormats();
    // The collections stay: counts first, then the stored values.
    QCOMPARE(newPart(1), QStringLiteral("&m1=sfmt:mp4:2&m2=err8:a%20b"));
}

void tst_RunMetrics::nothingIsQueuedWhileSendingIsOff()
{
    // With sending off, neither the first-start group nor the shutdown group may reach the queue.
    MetricSender::setEnabled(false);
    settings()->remove(QStringLiteral("first_run"));
    sendRunMetrics(m_info);
    sendSourceFormats();
    QVERIFY(MetricSender::queuedParts().isEmpty());
}

int main(int argc, char **argv)
{
    return UploadTestApp::exec<tst_RunMetrics>(argc, argv);
}

#include "tst_runmetrics.moc"
