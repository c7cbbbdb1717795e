/*
 * Checks that logging rules from the environment let debug lines through for exactly the one
 * category they name. initTestCase enters a LoggerHome, installs the program's message handler and
 * sets up logging, in that order. Each data row then writes one debug line on a category and looks
 * for it in the log text. A written line must also carry the debug type mark.
 */
#include "loggerhome.h"
#include "shared/logger.h"
#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs with QT_LOGGING_RULES="app.document.debug=true" in the environment.
class TestLoggerRules : public QObject
{
    Q_OBJECT

private:
    static QByteArray logText() { return LoggerHome::logText(); }

    LoggerHome m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Every row's expected outcome rests on this exact rule being in the environment.
        QCOMPARE(qgetenv("QT_LOGGING_RULES"), QByteArray("app.document.debug=true"));
        m_home.enter(QStringLiteral("LoggerRulesTest"));
        qInstallMessageHandler(VorLogger::messageHandler);
        setupLogging();
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void rulesBringBackOneCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("written");
        QTest::newRow("enabled by the rules") << "app.document" << true;
        QTest::newRow("other program category") << "app.app" << false;
        QTest::newRow("library category") << "vor.settings" << false;
    }

    void rulesBringBackOneCategory()
    {
        QFETCH(QString, category);
        QFETCH(bool, written);
        QVERIFY(VorLogger::instance()->loggingRulesSet);
        // Debug stays among the suppressed types as a whole. The rows show that the rule still
        // lets its one category through.
        QCOMPARE(VorLogger::instance()->suppressedTypes(), int(VorLogger::Debug));
        using CategoryFn = const QLoggingCategory &(*)();
        // Maps the row's category name to its category function. A name that matches none leaves
        // cat null, and the next check fails.
        const CategoryFn cats[] = {&lcDocument, &lcApp, &lcSettings};
        CategoryFn cat = nullptr;
        for (CategoryFn c : cats) {
            if (category == QLatin1String(c().categoryName()))
                cat = c;
        }
        QVERIFY(cat);
        const QString marker = QStringLiteral("debug probe %1").arg(category);
        qCDebug(cat).noquote() << marker;
        const QByteArray log = logText();
        QCOMPARE(log.contains(marker.toUtf8()), written);
        if (written)
            QVERIFY(log.contains(" (D) "));
    }
};

QTEST_MAIN(TestLoggerRules)
#include "tst_loggerrules.moc"
