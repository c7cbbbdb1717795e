#include "../upload/uploadtestsupport.h"
#include "httpsserver.h"
#include "metrics/metricsender.h"
#include "metrics/runmetrics.h"

#include <QSettings>
#include <QTimer>
#include <QtTest>

// The sender against a loopback HTTPS collection server.
class tst_MetricSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requestsCarryTheCommonQueryAndOnePartEach();
    void failedRequestIsRepeatedOnTheNextTick_data();
    void failedRequestIsRepeatedOnTheNextTick();
    void waitReturnsWhenTheQueueIsSent();
    void waitEndsAtTheLimit();
    void nothingIsSentWhileSendingIsOff();
    void switchingOffDiscardsTheQueueAtOnce();
    void nothingIsSentWithoutAnHttpsAddress_data();
    void nothingIsSentWithoutAnHttpsAddress();
    void untrustedServerGetsNoRequest();
    void versionWithSpaceIsEncodedTwice();

private:
    static QSettings *settings() { return FakeServicesFixture::settings(); }
    // Lines of the log since the test began.
    QStringList newLogLines() const { return LogRecorder::lines().mid(m_logStart); }
    bool logHas(const QString &text) const
    {
        for (const QString &line : newLogLines())
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList targets() const
    {
        QStringList result;
        for (const HttpRequest &request : m_server.requests)
            result << QString::fromLatin1(request.target);
        return result;
    }
    QString expectedTarget(const QString &part) const
    {
        return QStringLiteral("/?") + MetricSender::commonQuery() + part;
    }

    QTemporaryDir m_certDir;
    HttpsServer m_server;
    QTimer m_tick;
    QList<HttpResponse> m_script;
    // While set, every request gets this answer.
    bool m_failing = false;
    HttpResponse m_failure;
    QList<int> m_queuedAtArrival;
    int m_logStart = 0;
};

void tst_MetricSender::initTestCase()
{
    LogRecorder::install();
    QString error;
    QVERIFY2(m_server.start(m_certDir.path(), &error), qPrintable(error));
    m_server.setHandler([this](const HttpRequest &) {
        m_queuedAtArrival << MetricSender::queuedParts().size();
        if (m_failing)
            return m_failure;
        return m_script.isEmpty() ? HttpResponse::text("ok", "text/plain") : m_script.takeFirst();
    });
    // Retries follow this timer, which runs only when a test starts it.
    m_tick.setSingleShot(true);
    MetricSender::setRetryTimer(&m_tick);
    MetricSender::init(QStringLiteral("9"), QStringLiteral("2.4.5"));
}

void tst_MetricSender::init()
{
    MetricSender::setEnabled(false);
    MetricSender::setEnabled(true);
    settings()->setValue(MetricSender::addressKey(), m_server.baseUrl().toString());
    settings()->setValue(QStringLiteral("services/extraCaBundle"), m_server.caBundlePath());
    m_server.requests.clear();
    m_script.clear();
    m_failing = false;
    m_queuedAtArrival.clear();
    m_logStart = LogRecorder::lines().size();
}

void tst_MetricSender::requestsCarryTheCommonQueryAndOnePartEach()
{
    QVERIFY(QRegularExpression(QStringLiteral("^pid=9&ver=2\\.4\\.5&dev=[0-9a-f]{32}$"))
                .match(MetricSender::commonQuery())
                .hasMatch());
    MetricSender::sendMetric(QStringLiteral("a"), 1);
    MetricSender::sendMetric(QStringLiteral("b"), 2);
    MetricSender::sendMetric(QStringLiteral("c"), 3);
    QTRY_COMPARE(m_server.requests.size(), 3);
    QTRY_VERIFY(MetricSender::queuedParts().isEmpty());
    QCOMPARE(targets(), (QStringList{expectedTarget("&m1=a:1"), expectedTarget("&m1=b:2"),
                                     expectedTarget("&m1=c:3")}));
    // Each request went out only after the one before had been answered and dropped.
    QCOMPARE(m_queuedAtArrival, (QList<int>{3, 2, 1}));
    for (const HttpRequest &request : qAsConst(m_server.requests))
        QCOMPARE(request.method, QByteArray("GET"));
}

void tst_MetricSender::failedRequestIsRepeatedOnTheNextTick_data()
{
    QTest::addColumn<HttpResponse>("failure");
    QTest::newRow("server error") << HttpResponse::text("no", "text/plain", 500);
    QTest::newRow("refused") << HttpResponse::text("no", "text/plain", 401);
    QTest::newRow("dropped connection") << HttpResponse::drop();
}

void tst_MetricSender::failedRequestIsRepeatedOnTheNextTick()
{
    QFETCH(HttpResponse, failure);
    m_failure = failure;
    m_failing = true;
    MetricSender::sendMetric(QStringLiteral("first"), 1);
    MetricSender::sendMetric(QStringLiteral("second"), 2);
    QTRY_VERIFY(logHas(QStringLiteral("Send analitics failed:")));
    // No tick, no retry: the failed part stays first and the next one waits behind it. (The
    // network layer itself may try a dropped GET again before it reports the failure.) A retry
    // of its own, at once or later, would show as one "first" too many in the requests below.
    const int attempts = m_server.requests.size();
    QCOMPARE(MetricSender::queuedParts(),
             (QStringList{QStringLiteral("&m1=first:1"), QStringLiteral("&m1=second:2")}));
    m_failing = false;
    m_tick.start(0);
    QTRY_COMPARE(m_server.requests.size(), attempts + 2);
    QStringList expected;
    for (int i = 0; i <= attempts; ++i)
        expected << expectedTarget("&m1=first:1");
    expected << expectedTarget("&m1=second:2");
    QCOMPARE(targets(), expected);
    QTRY_VERIFY(MetricSender::queuedParts().isEmpty());
}

void tst_MetricSender::waitReturnsWhenTheQueueIsSent()
{
    MetricSender::sendMetric(QStringLiteral("a"), 1);
    MetricSender::sendMetric(QStringLiteral("b"), 2);
    MetricSender::waitForSendAll(10000);
    QVERIFY(MetricSender::queuedParts().isEmpty());
    QCOMPARE(m_server.requests.size(), 2);
    QVERIFY(logHas(QStringLiteral("Begin wait for send unsent metrics. Count: 2 timeout: 10000")));
    QVERIFY(logHas(QStringLiteral("Metrics was sent in")));
}

void tst_MetricSender::waitEndsAtTheLimit()
{
    for (int i = 0; i < 5; ++i)
        m_script << HttpResponse::text("busy", "text/plain", 503);
    MetricSender::sendMetric(QStringLiteral("a"), 1);
    MetricSender::waitForSendAll(300);
    QCOMPARE(MetricSender::queuedParts().size(), 1);
    QVERIFY(logHas(QStringLiteral("Wait send metrics timeout reached. Unprocessed itemds: 1")));
}

void tst_MetricSender::nothingIsSentWhileSendingIsOff()
{
    MetricSender::setEnabled(false);
    MetricSender::sendMetric(QStringLiteral("whileoff"), 1);
    MetricSender::enqueueNumbered({MetricItem{"whileoffnumbered", "2", ""}});
    QVERIFY(MetricSender::queuedParts().isEmpty());
    MetricSender::waitForSendAll(10000);
    QVERIFY(!logHas(QStringLiteral("Begin wait")));
    QSignalSpy ticked(&m_tick, &QTimer::timeout);
    m_tick.start(0);
    QTRY_VERIFY2(ticked.count() > 0, "the retry tick");
    // Requests go out one after another: once a part sent after switching on again has arrived,
    // anything sent before it has too. A request of an earlier case that was on its way may
    // still arrive on a loaded machine; none carries what was given while sending was off.
    MetricSender::setEnabled(true);
    MetricSender::sendMetric(QStringLiteral("afteron"), 3);
    QTRY_VERIFY2(targets().contains(expectedTarget("&m1=afteron:3")),
                 "the part sent after switching on again");
    for (const QString &target : targets())
        QVERIFY2(!target.contains(QLatin1String("whileoff")), qPrintable(target));
}

void tst_MetricSender::switchingOffDiscardsTheQueueAtOnce()
{
    // A slow answer keeps the first part in flight while the user switches off.
    m_script << [] {
        HttpResponse slow = HttpResponse::text("ok", "text/plain");
        slow.delayMs = 2000;
        return slow;
    }();
    MetricSender::sendMetric(QStringLiteral("a"), 1);
    MetricSender::sendMetric(QStringLiteral("b"), 2);
    QTRY_COMPARE(m_server.requests.size(), 1);
    MetricSender::setEnabled(false);
    QVERIFY(MetricSender::queuedParts().isEmpty());
    QVERIFY(!MetricSender::isEnabled());
    // The part in flight is given up and nothing follows it.
    m_tick.start(0);
    QTest::qWait(2500);
    QCOMPARE(m_server.requests.size(), 1);
    // Switching on again sends new parts only.
    MetricSender::setEnabled(true);
    MetricSender::sendMetric(QStringLiteral("c"), 3);
    QTRY_COMPARE(m_server.requests.size(), 2);
    QCOMPARE(targets().last(), expectedTarget("&m1=c:3"));
}

void tst_MetricSender::nothingIsSentWithoutAnHttpsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:%1");
    QTest::newRow("user in address") << QStringLiteral("https://me@127.0.0.1:%1");
    QTest::newRow("not an address") << QStringLiteral("127.0.0.1:%1");
}

void tst_MetricSender::nothingIsSentWithoutAnHttpsAddress()
{
    QFETCH(QString, address);
    if (address.contains(QLatin1String("%1")))
        address = address.arg(m_server.serverPort());
    settings()->setValue(MetricSender::addressKey(), address);
    MetricSender::sendMetric(QStringLiteral("a"), 1);
    MetricSender::waitForSendAll(10000);
    QVERIFY(!logHas(QStringLiteral("Begin wait")));
    QCOMPARE(MetricSender::queuedParts().size(), 1);
    // With the collection server's address the part goes out, and it is the first request the
    // server ever sees: nothing went out before it.
    settings()->setValue(MetricSender::addressKey(), m_server.baseUrl().toString());
    m_tick.start(0);
    QTRY_VERIFY2(!m_server.requests.isEmpty(), "the part's request once the address is good");
    QCOMPARE(targets().first(), expectedTarget("&m1=a:1"));
}

void tst_MetricSender::untrustedServerGetsNoRequest()
{
    settings()->remove(QStringLiteral("services/extraCaBundle"));
    MetricSender::sendMetric(QStringLiteral("a"), 1);
    QTRY_VERIFY(logHas(QStringLiteral("Send analitics failed:")));
    QCOMPARE(m_server.requests.size(), 0);
    QCOMPARE(MetricSender::queuedParts().size(), 1);
}

void tst_MetricSender::versionWithSpaceIsEncodedTwice()
{
    HardwareFacts facts;
    facts.osType = QStringLiteral("debian");
    facts.osVersion = QStringLiteral("12 bookworm");
    facts.kernelVersion = QStringLiteral("6.1.0 x");
    MetricSender::enqueueNumbered(hardwareMetricItems(facts));
    QTRY_COMPARE(m_server.requests.size(), 1);
    const QByteArray target = m_server.requests.first().target;
    QVERIFY2(target.contains("&m1=osv:debian12%2520bookworm&m2=osk:6.1.0%2520x&"),
             target.constData());
    // The server's own decoding gives the once-encoded text back.
    QCOMPARE(
        m_server.requests.first().query.queryItemValue(QStringLiteral("m1"), QUrl::FullyDecoded),
        QStringLiteral("osv:debian12%20bookworm"));
}

int main(int argc, char **argv)
{
    return UploadTestApp::exec<tst_MetricSender>(argc, argv);
}

#include "tst_metricsender.moc"
