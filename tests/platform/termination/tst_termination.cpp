#include "platform/termination/termination.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

namespace {
volatile sig_atomic_t g_previousCalls = 0;
void previousHandler(int)
{
    g_previousCalls = g_previousCalls + 1;
}
} // namespace

class tst_Termination : public QObject
{
    Q_OBJECT

private slots:
    void endRequestsArriveOnTheEventLoop_data();
    void endRequestsArriveOnTheEventLoop();
    void previousHandlersComeBack();
    void secondWatcherStaysInactive();
};

void tst_Termination::endRequestsArriveOnTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_Termination::endRequestsArriveOnTheEventLoop()
{
    QFETCH(int, signalNumber);
    plat::TerminationWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy spy(&watcher, &plat::TerminationWatcher::terminationRequested);
    QCOMPARE(raise(signalNumber), 0);
    QVERIFY(spy.wait(TestWaits::kCeilingMs));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
}

void tst_Termination::previousHandlersComeBack()
{
    struct sigaction action
    {
    };
    action.sa_handler = previousHandler;
    sigemptyset(&action.sa_mask);
    struct sigaction saved
    {
    };
    QCOMPARE(sigaction(SIGTERM, &action, &saved), 0);
    {
        plat::TerminationWatcher watcher;
        QVERIFY(watcher.isActive());
    }
    QCOMPARE(raise(SIGTERM), 0);
    QCOMPARE(int(g_previousCalls), 1);
    sigaction(SIGTERM, &saved, nullptr);
}

void tst_Termination::secondWatcherStaysInactive()
{
    plat::TerminationWatcher first;
    plat::TerminationWatcher second;
    QVERIFY(first.isActive());
    QVERIFY(!second.isActive());
    QSignalSpy spy(&first, &plat::TerminationWatcher::terminationRequested);
    QCOMPARE(raise(SIGTERM), 0);
    QVERIFY(spy.wait(TestWaits::kCeilingMs));
}

QTEST_MAIN(tst_Termination)
#include "tst_termination.moc"
