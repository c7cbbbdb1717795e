/*
 * Checks how metric records reach the sender's queue: messages logged at info level in the metrics
 * category are parsed into URL-encoded parts, and other messages go to the log file. The test runs
 * in a temporary logger home with file output on and the metrics message handler installed. No
 * collection address is set, so parts stay queued across cases and each case reads what it added.
 * Further cases cover the on/off switch, concurrent logging and the queue bound.
 */
#include "loggerhome.h"
#include "metrics/metricsender.h"
#include "metrics/metricsmessagehandler.h"
#include "platform/registry/registry.h"
#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

// Lets QVector<MetricItem> serve as a data-driven test column.
Q_DECLARE_METATYPE(QVector<MetricItem>)

Q_LOGGING_CATEGORY(lcTstOther, "test.other")

class TestMetricsHandler : public QObject
{
    Q_OBJECT

private:
    static QByteArray logText() { return LoggerHome::logText(); }

    LoggerHome m_home;

private slots:
    // The logger home must be valid and entered before file output is switched on and the handler
    // installed, so that logText() reads this test's file.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_home.enter(QStringLiteral("MetricsTest"));
        VorLogger::instance()->setFileOutputEnabled(true);
        qInstallMessageHandler(metricsMessageHandler);
        qCInfo(lcTstOther) << "start";
        // The user's choice lives in the user's store: a temporary one here. No collection
        // address is set, so the parts stay queued for the test to read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        MetricSender::setEnabled(true);
    }

    // Restores Qt's default handler so nothing logged after the cases reaches the metrics handler.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // A record is "\n" name "\t" value "\t" extra "\r". A message without "\r" stays open, so the
    // next message's record is joined to it as m2. Missing fields come out empty, fields past the
    // third are ignored, and a lone "\r" adds nothing.
    void metricLines_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one item") << QStringList{"\nrun\t1\t\r"} << QStringList{"&m1=run:1"};
        QTest::newRow("extra") << QStringList{"\nexp\tmp4\tH.264\r"}
                               << QStringList{"&m1=exp:mp4:H.264"};
        QTest::newRow("joined record") << QStringList{"\nexp\tmp4\t", "\nres\t1080\tx\r"}
                                       << QStringList{"&m1=exp:mp4&m2=res:1080:x"};
        // Space, colon, slash and non-ASCII text are percent-encoded as UTF-8, so é becomes
        // %C3%A9.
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
        // The queue keeps parts from earlier cases, so only the tail past this snapshot is
        // compared.
        const QStringList before = MetricSender::queuedParts();
        for (const QString &message : qAsConst(messages))
            qCInfo(metricsCore, "%s", qUtf8Printable(message));
        const QStringList after = MetricSender::queuedParts();
        QCOMPARE(after.mid(before.size()), parts);
        // Metric lines never reach the log.
        QVERIFY(!logText().contains("metrics.core"));
    }

    // Numbered items share one part as m1, m2, and so on. Unreserved characters such as ~-._ stay
    // as they are, while & in the extra field becomes %26.
    void directParts_data()
    {
        QTest::addColumn<QVector<MetricItem>>("items");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << QVector<MetricItem>{{"a", "1", ""}} << "&m1=a:1";
        QTest::newRow("space and colon")
            << QVector<MetricItem>{{"a", "x y:z", ""}} << "&m1=a:x%20y%3Az";
        QTest::newRow("space and colon with extra")
            << QVector<MetricItem>{{"a", "x y:z", "1"}} << "&m1=a:x%20y%3Az:1";
        QTest::newRow("numbered") << QVector<MetricItem>{{"a", "1", ""}, {"b", "~-._", "q&r"}}
                                  << "&m1=a:1&m2=b:~-._:q%26r";
    }

    void directParts()
    {
        QFETCH(QVector<MetricItem>, items);
        QFETCH(QString, part);
        MetricSender::enqueueNumbered(items);
        QCOMPARE(MetricSender::queuedParts().last(), part);
    }

    // A plain integer becomes the value with no extra field, and a negative one keeps its minus
    // sign.
    void sendMetric_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("part");
        QTest::newRow("cache clean-up") << "pr_cache_cln" << 125 << "&m1=pr_cache_cln:125";
        QTest::newRow("negative") << "err" << -3 << "&m1=err:-3";
    }

    void sendMetric()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(QString, part);
        MetricSender::sendMetric(name, value);
        QCOMPARE(MetricSender::queuedParts().last(), part);
    }

    // Records whose lines arrive from several threads at once still give whole items.
    void linesFromSeveralThreads()
    {
        // 800 records from 4 threads overflow the 31-part bound. Each surviving part must match
        // its thread and record numbers in both name and value, so no part mixes lines from two
        // threads.
        const int threads = 4;
        const int records = 200;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back(QThread::create([t] {
                for (int r = 0; r < records; ++r)
                    qCInfo(metricsCore, "\nt%d_%d\tv%d_%d\t\r", t, r, t, r);
            }));
        }
        for (auto &worker : workers)
            worker->start();
        for (auto &worker : workers)
            QVERIFY(worker->wait(60000));
        const QStringList parts = MetricSender::queuedParts();
        QCOMPARE(parts.size(), 31);
        const QRegularExpression entry(QStringLiteral("^&m1=t(\\d+)_(\\d+):v(\\d+)_(\\d+)$"));
        for (const QString &part : parts) {
            const QRegularExpressionMatch match = entry.match(part);
            QVERIFY2(match.hasMatch(), qPrintable(part));
            QCOMPARE(match.captured(1), match.captured(3));
            QCOMPARE(match.captured(2), match.captured(4));
        }
    }

    // Switching off empties the queue at once and stores SendData=0 in the user store. While off,
    // both direct sends and metric lines are dropped. Switching on again stores 1.
    void sendingOffDropsParts()
    {
        MetricSender::enqueueNumbered({MetricItem{"kept", "1", ""}});
        QVERIFY(!MetricSender::queuedParts().isEmpty());
        MetricSender::setEnabled(false);
        QVERIFY(!MetricSender::isEnabled());
        QVERIFY(MetricSender::queuedParts().isEmpty());
        QCOMPARE(plat::registry::openUserStore()->value(QStringLiteral("SendData")).toInt(), 0);
        MetricSender::sendMetric(QStringLiteral("dropped"), 1);
        qCInfo(metricsCore, "\ndropped\t1\t\r");
        QVERIFY(MetricSender::queuedParts().isEmpty());
        MetricSender::setEnabled(true);
        QCOMPARE(plat::registry::openUserStore()->value(QStringLiteral("SendData")).toInt(), 1);
    }

    // Only info messages in the metrics category are metrics. A warning or debug message in that
    // category, or an info message in another category, must leave the queue unchanged and appear
    // in the log.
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
        // The marker embeds the row's values so each row finds its own line in the log.
        const QString marker = QStringLiteral("\nkept%1%2\tv\t\r").arg(metricsCategory).arg(type);
        const char *category =
            metricsCategory ? metricsCore().categoryName() : lcTstOther().categoryName();
        // A logger built by hand lets each row pick both the category and the message type at run
        // time.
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

    // The queue holds at most 31 parts and drops the oldest. After 40 enqueues, the first 9 are
    // gone (40 - 31), leaving n9 through n39. An empty item list adds no part.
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

// QTEST_MAIN builds the application object before the cases run, and initTestCase then sets up
// logging.
QTEST_MAIN(TestMetricsHandler)
#include "tst_metricshandler.moc"
