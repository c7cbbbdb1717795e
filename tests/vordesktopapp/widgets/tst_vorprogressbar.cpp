/*
 * Qt Test cases for VorProgressBar, checking the default bar, the range and value left after a run
 * of setState calls, which state changes write a debug message, and that taskbar progress stays
 * off. Each case builds its own bar. The logging case swaps in a handler that gathers messages
 * into a file-local list, then puts the previous handler back before any comparison runs.
 */
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/widgets/vorprogressbar.h"

#include <QtTest>

class TstVorProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void transitions_data();
    void transitions();
    void sameStateLogsNothing();
    void taskbarStaysOff();
};

void TstVorProgressBar::construction()
{
    VorProgressBar bar;
    QCOMPARE(bar.state(), VorProgressBar::Normal);
    QCOMPARE(bar.alignment(), Qt::AlignCenter);
}

void TstVorProgressBar::transitions_data()
{
    // States visited from a bar at 50 of 0..200; the range and value at the end.
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    // A bar set busy ends on the empty range 0..0 with value -1, so the 0..200 range and the value
    // 50 set beforehand do not survive.
    QTest::newRow("busy") << QList<int>{VorProgressBar::Indeterminate} << 0 << 0 << -1;
    QTest::newRow("busy, normal") << QList<int>{VorProgressBar::Indeterminate,
                                                VorProgressBar::Normal}
                                  << 0 << 200 << 50;
    QTest::newRow("paused keeps value") << QList<int>{VorProgressBar::Paused} << 0 << 200 << 50;
    QTest::newRow("paused, normal")
        << QList<int>{VorProgressBar::Paused, VorProgressBar::Normal} << 0 << 200 << 50;
    // Only leaving the busy state for Normal gives the range back.
    QTest::newRow("busy, paused, normal")
        << QList<int>{VorProgressBar::Indeterminate, VorProgressBar::Paused, VorProgressBar::Normal}
        << 0 << 0 << -1;
}

void TstVorProgressBar::transitions()
{
    QFETCH(QList<int>, states);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    VorProgressBar bar;
    bar.setRange(0, 200);
    bar.setValue(50);
    for (int state : states)
        bar.setState(VorProgressBar::State(state));
    // The bar must report the last state of the row. The range and value are compared separately
    // because a state can leave them different from what was set before it.
    QCOMPARE(int(bar.state()), states.last());
    QCOMPARE(bar.minimum(), minimum);
    QCOMPARE(bar.maximum(), maximum);
    QCOMPARE(bar.value(), value);
}

namespace {
// Filled by collect while it is the installed handler and cleared at the start of the logging
// case, so its size counts only that case's messages.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}
} // namespace

void TstVorProgressBar::sameStateLogsNothing()
{
    // Turns on debug output for the vor.progress category so the state message reaches collect
    // rather than being filtered out first.
    QLoggingCategory::setFilterRules("vor.progress.debug=true");
    g_messages.clear();
    // The previous handler is kept and restored before the QCOMPARE calls, because a failing
    // comparison leaves the function early.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    VorProgressBar bar;
    bar.setState(VorProgressBar::Normal);
    // A new bar is already Normal, so setting Normal again must add nothing; quiet records that
    // count before the real change.
    const int quiet = g_messages.size();
    bar.setState(VorProgressBar::Indeterminate);
    qInstallMessageHandler(previous);
    QCOMPARE(quiet, 0);
    QCOMPARE(g_messages.size(), 1);
    QVERIFY(g_messages.first().contains("Set state to Indeterminate"));
}

void TstVorProgressBar::taskbarStaysOff()
{
    VorProgressBar bar;
    bar.setTaskbarProgressEnabled(true);
    // The setter is called with true, yet the getter still reads false.
    QVERIFY(!bar.isTaskbarProgressEnabled());
}

QTEST_MAIN(TstVorProgressBar)
#include "tst_vorprogressbar.moc"
