/*
 * Tests the application log that setupLogging starts through VorLogger's message handler, with
 * LoggerHome keeping the log file in a temporary home. initTestCase must run first: it enters the
 * LoggerTest home, clears QT_LOGGING_RULES, sets the version and installs the handler, all before
 * setupLogging. The later tests read the whole log back through logText. They check which messages
 * reached it and the layout of a written line.
 */
#include "loggerhome.h"
#include "shared/logger.h"
#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestLogger : public QObject
{
    Q_OBJECT

private:
    static QByteArray logText() { return LoggerHome::logText(); }

    LoggerHome m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_home.enter(QStringLiteral("LoggerTest"));
        // Unsetting the environment rules leaves filtering to the logger's own defaults, which
        // startsTheLogSession checks through loggingRulesSet.
        qunsetenv("QT_LOGGING_RULES");
        // startsTheLogSession expects this version in the log's BuildVersion line.
        QCoreApplication::setApplicationVersion(QStringLiteral("3.2.1"));
        qInstallMessageHandler(VorLogger::messageHandler);
        setupLogging();
    }

    // Restores Qt's default handler.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void startsTheLogSession()
    {
        VorLogger *logger = VorLogger::instance();
        QVERIFY(logger->isFileOutputEnabled());
        // Debug is the only suppressed type, and log lines end in CRLF.
        QCOMPARE(logger->suppressedTypes(), int(VorLogger::Debug));
        QVERIFY(!logger->loggingRulesSet);
        QCOMPARE(QFileInfo(logger->logFileName()).absolutePath(),
                 m_home.path() + QStringLiteral("/.LoggerTest/log"));
        const QByteArray text = logText();
        QVERIFY(text.contains("\r\nApplication started\r\n"));
        QVERIFY(text.contains(": BuildVersion: \"3.2.1\"\r\n"));
    }

    void debugIsOff_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("written");
        QTest::newRow("document debug") << true << "app.document" << false;
        QTest::newRow("app debug") << true << "app.app" << false;
        QTest::newRow("library debug") << true << "vor.settings" << false;
        QTest::newRow("app info") << false << "app.app" << true;
        QTest::newRow("document info") << false << "app.document" << true;
    }

    void debugIsOff()
    {
        QFETCH(bool, debug);
        QFETCH(QString, category);
        QFETCH(bool, written);
        using CategoryFn = const QLoggingCategory &(*)();
        const CategoryFn cats[] = {&lcDocument, &lcApp, &lcSettings};
        CategoryFn cat = nullptr;
        for (CategoryFn c : cats) {
            if (category == QLatin1String(c().categoryName()))
                cat = c;
        }
        QVERIFY(cat);
        // The category and the flag in the marker keep each row's text distinct, so a match cannot
        // come from another row.
        const QString marker = QStringLiteral("probe %1 %2").arg(category).arg(debug);
        if (debug)
            qCDebug(cat).noquote() << marker;
        else
            qCInfo(cat).noquote() << marker;
        // Debug output is dropped for every listed category, while info still reaches the file.
        QCOMPARE(logText().contains(marker.toUtf8()), written);
        QCOMPARE(cat().isDebugEnabled(), false);
        QVERIFY(cat().isInfoEnabled());
    }

    void write_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("tag");
        // Levels 0 to 3 give debug, critical, warning and info; level 0 is filtered like debug,
        // and levels outside 0 to 3 write nothing.
        QTest::newRow("debug is filtered") << 0 << QByteArray();
        QTest::newRow("critical") << 1 << QByteArray(" (!) ");
        QTest::newRow("warning") << 2 << QByteArray(" (W) ");
        QTest::newRow("info") << 3 << QByteArray(" (I) ");
        QTest::newRow("above the range") << 4 << QByteArray();
        QTest::newRow("negative") << -1 << QByteArray();
    }

    void write()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, tag);
        // The é checks that the message is written as UTF-8.
        const QString text = QStringLiteral("writer level %1 é").arg(level);
        Logger::instance().write(text, Logger::LogLevel(level));
        const QByteArray log = logText();
        const int at = log.indexOf(text.toUtf8());
        if (tag.isEmpty()) {
            QCOMPARE(at, -1);
            return;
        }
        QVERIFY(at > 0);
        // The compared prefix runs from the start of the message's line up to the message.
        const int lineStart = log.lastIndexOf('\n', at) + 1;
        const QByteArray line = log.mid(lineStart, at - lineStart);
        // Default category, and the writer rather than the caller as the function.
        const QByteArray expected =
            tag +
            QByteArray::number(qint64(reinterpret_cast<qintptr>(QThread::currentThreadId())))
                .rightJustified(5, ' ') +
            ": " + QByteArray(20, ' ') + ": " + QByteArray("Logger::write").leftJustified(40, ' ') +
            ": ";
        // The first 13 bytes of the line are left out; after them come the thread id right-aligned
        // in 5 columns, a 20-space category field and the function name padded to 40.
        QCOMPARE(line.mid(13), expected);
    }

    // instance() always returns one shared Logger.
    void sameInstance() { QCOMPARE(&Logger::instance(), &Logger::instance()); }
};

QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
