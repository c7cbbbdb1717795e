#include "loggerhome.h"
#include "metrics/metricsender.h"
#include "metrics/metricsmessagehandler.h"
#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_LOGGING_CATEGORY(lcTstOther, "test.other")

class TestMetricsHandler : public QObject
{
    Q_OBJECT

private:
    static QByteArray logText() { return LoggerHome::logText(); }

    LoggerHome m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_home.enter(QStringLiteral("MetricsTest"));
        VorLogger::instance()->setFileOutputEnabled(true);
        qInstallMessageHandler(metricsMessageHandler);
        qCInfo(lcTstOther) << "start";
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void metricLines_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one item") << QStringList{"\nrun\t1\t\r"} << QStringList{"&m1=run:1"};
        QTest::newRow("extra") << QStringList{"\nexp\tmp4\tH.264\r"}
                               << QStringList{"&m1=exp:mp4:H.264"};
        QTest::newRow("joined record") << QStringList{"\nexp\tmp4\t", "\nres\t1080\tx\r"}
                                       << QStringList{"&m1=exp:mp4&m2=res:1080:x"};
        QTest::newRow("encoded value") << QStringList{QStringLiteral("\nname\ta b:c/é\t\r")}
                                       << QStringList{"&m1=name:a%20b%3Ac%2F%C3%A9"};
        QTest::newRow("missing and extra fields") << QStringList{"\nonly\r", "\nn\tv\te\tignored\r"}
                                                  << QStringList{"&m1=only:", "&m1=n:v:e"};
        QTest::newRow("two records in one message")
            << QStringList{"\na\t1\t\r\nb\t2\t\r"} << QStringList{"&m1=a:1", "&m1=b:2"};
        QTest::newRow("empty record") << QStringList{"\r"} << QStringList();
    }

    void metricLines()
    {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, parts);
        const QStringList before = MetricSender::queuedParts();
        for (const QString &message : qAsConst(messages))
            qCInfo(metricsCore, "%s", qUtf8Printable(message));
        const QStringList after = MetricSender::queuedParts();
        QCOMPARE(after.mid(before.size()), parts);
        // Metric lines never reach the log.
        QVERIFY(!logText().contains("metrics.core"));
    }

    void otherMessagesReachTheLog_data()
    {
        QTest::addColumn<bool>("metricsCategory");
        QTest::addColumn<int>("type");
        QTest::newRow("metrics warning") << true << int(QtWarningMsg);
        QTest::newRow("metrics debug") << true << int(QtDebugMsg);
        QTest::newRow("other info") << false << int(QtInfoMsg);
    }

    void otherMessagesReachTheLog()
    {
        QFETCH(bool, metricsCategory);
        QFETCH(int, type);
        const QStringList before = MetricSender::queuedParts();
        const QString marker = QStringLiteral("\nkept%1%2\tv\t\r").arg(metricsCategory).arg(type);
        const char *category =
            metricsCategory ? metricsCore().categoryName() : lcTstOther().categoryName();
        QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, category);
        switch (type) {
        case QtWarningMsg:
            logger.warning("%s", qUtf8Printable(marker));
            break;
        case QtDebugMsg:
            logger.debug("%s", qUtf8Printable(marker));
            break;
        default:
            logger.info("%s", qUtf8Printable(marker));
            break;
        }
        QCOMPARE(MetricSender::queuedParts(), before);
        QVERIFY(
            logText().contains(QStringLiteral("kept%1%2").arg(metricsCategory).arg(type).toUtf8()));
    }

    void queueIsBounded()
    {
        for (int i = 0; i < 40; ++i)
            MetricSender::enqueueNumbered({MetricItem{QStringLiteral("n%1").arg(i), "1", ""}});
        const QStringList parts = MetricSender::queuedParts();
        QCOMPARE(parts.size(), 31);
        QCOMPARE(parts.last(), QStringLiteral("&m1=n39:1"));
        QCOMPARE(parts.first(), QStringLiteral("&m1=n9:1"));
        MetricSender::enqueueNumbered({});
        QCOMPARE(MetricSender::queuedParts(), parts);
    }
};

QTEST_MAIN(TestMetricsHandler)
#include "tst_metricshandler.moc"
