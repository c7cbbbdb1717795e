/*
 * Tests the log viewer widgets and their models against the shared VorLogger and live
 * QLoggingCategory objects. VorLoggerSetupWidget lists every category in a sorted, checkable table
 * and switches all four levels of a category at once, while VorLoggerTable takes over some logger
 * settings for its lifetime and gathers incoming records in a MessagesModel behind a single-shot
 * timer. The helpers find the inner views and the timer by object name, so those names must stay
 * as they are. Categories are process-wide, so each test relies on init() having created the four
 * test categories first.
 */
#include "vordesktopapp/logviewer/categoriesmodel.h"
#include "vordesktopapp/logviewer/messagesmodel.h"
#include "vordesktopapp/logviewer/vorloggersetupwidget.h"
#include "vordesktopapp/logviewer/vorloggertable.h"
#include "vordesktopapp/vorlogger.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

Q_LOGGING_CATEGORY(lcViewApp, "app.viewertest")
Q_LOGGING_CATEGORY(lcViewStat, "stat.viewertest")
Q_LOGGING_CATEGORY(lcViewVor, "vor.viewertest")
Q_LOGGING_CATEGORY(lcViewQt, "qt.viewertest")

namespace {

// True only when debug, info, warning and critical are all enabled; allOff below needs all four
// disabled, so a category with mixed levels passes neither.
bool allOn(const QLoggingCategory &c)
{
    return c.isDebugEnabled() && c.isInfoEnabled() && c.isWarningEnabled() && c.isCriticalEnabled();
}

bool allOff(const QLoggingCategory &c)
{
    return !c.isDebugEnabled() && !c.isInfoEnabled() && !c.isWarningEnabled() &&
           !c.isCriticalEnabled();
}

// The category table is reached through its view's object name; a renamed view makes findChild
// return null and the test crash.
QAbstractItemModel *categories(VorLoggerSetupWidget &w)
{
    return w.findChild<QTableView *>("categoriesView")->model();
}

// The row of a category name in the shown (sorted) table, or -1.
int rowOf(QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data().toString() == name)
            return row;
    }
    return -1;
}

// Builds a record with a fixed time and a thread handle of 42, so the time and thread cells have
// known text ("12:34:56.789" and "42").
VorLogger::MsgInfo record(int type, const QString &category, const QString &message)
{
    VorLogger::MsgInfo r;
    // The milliseconds are set so the tests can check that the time text keeps them.
    r.time = QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56, 789));
    r.type = type;
    r.threadId = reinterpret_cast<Qt::HANDLE>(quintptr(42));
    r.category = category;
    r.function = QStringLiteral("fn");
    r.message = message;
    return r;
}

QAbstractItemModel *messages(VorLoggerTable &t)
{
    return t.findChild<QTableView *>("messagesView")->model();
}

// Hands the pending records over now, without waiting for the pause.
void flushNow(VorLoggerTable &t)
{
    QCoreApplication::sendPostedEvents();
    auto *timer = t.findChild<QTimer *>("flushTimer");
    timer->setInterval(0);
    timer->start();
    QTRY_VERIFY(!timer->isActive());
}

} // namespace

class tst_VorLogViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void setupTurnsCategoriesOff();
    void checkingSwitchesAllLevels();
    void enableAllLeavesQtAndVor();
    void laterCategoriesAreListed();
    void categoryRowLooks_data();
    void categoryRowLooks();
    void tableTakesOverLoggerSettings();
    void recordsArriveInBlocks();
    void recordsFromOtherThreads();
    void textOfTheTable();
    void detailColumns();
    void messageCells_data();
    void messageCells();
};

// init() runs before every test function, so the four categories exist even in a test that never
// logs to them.
void tst_VorLogViewer::init()
{
    // Categories exist once first used: every test function finds the ones it names, also when
    // it runs alone.
    lcViewApp();
    lcViewStat();
    lcViewVor();
    lcViewQt();
}

// While the setup widget lives, the app and vor categories are switched fully off and stat stays
// fully on; once it is destroyed the earlier filter rules apply again.
void tst_VorLogViewer::setupTurnsCategoriesOff()
{
    // Checked before the widget exists, so the later check after its destruction shows the level
    // came back.
    QVERIFY(lcViewApp().isWarningEnabled());
    {
        VorLoggerSetupWidget w;
        QVERIFY(allOff(lcViewApp()));
        QVERIFY(allOff(lcViewVor()));
        QVERIFY(allOn(lcViewStat()));
        QAbstractItemModel *m = categories(w);
        QVERIFY(rowOf(m, "app.viewertest") >= 0);
        QVERIFY(rowOf(m, "stat.viewertest") >= 0);
        // The check state mirrors the category: off gives Unchecked and fully on gives Checked.
        QCOMPARE(m->index(rowOf(m, "app.viewertest"), 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        QCOMPARE(m->index(rowOf(m, "stat.viewertest"), 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        // Sorted by name.
        for (int row = 1; row < m->rowCount(); ++row)
            QVERIFY(m->index(row - 1, 1).data().toString() <= m->index(row, 1).data().toString());
    }
    // The rules apply again.
    QVERIFY(lcViewApp().isWarningEnabled());
    QVERIFY(lcViewApp().isCriticalEnabled());
    QVERIFY(!lcViewQt().isDebugEnabled());
}

// Checking a row turns every level of its category on, and unchecking turns every level off, each
// with one dataChanged.
void tst_VorLogViewer::checkingSwitchesAllLevels()
{
    VorLoggerSetupWidget w;
    QAbstractItemModel *m = categories(w);
    const QModelIndex check = m->index(rowOf(m, "app.viewertest"), 0);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QVERIFY(m->setData(check, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(allOn(lcViewApp()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(check.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The same state again changes nothing.
    QVERIFY(m->setData(check, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(changed.count(), 1);
    QVERIFY(m->setData(check, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(allOff(lcViewApp()));
    QCOMPARE(changed.count(), 2);
}

// enableAll switches on the app and stat categories but leaves the qt and vor ones off, and it
// resets the model rather than changing single rows.
void tst_VorLogViewer::enableAllLeavesQtAndVor()
{
    VorLoggerSetupWidget w;
    QAbstractItemModel *m = categories(w);
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    w.enableAll();
    QVERIFY(reset.count() >= 1);
    QVERIFY(allOn(lcViewApp()));
    QVERIFY(allOn(lcViewStat()));
    QVERIFY(allOff(lcViewVor()));
    QVERIFY(allOff(lcViewQt()));
    w.disableAll();
    QVERIFY(allOff(lcViewApp()));
    QVERIFY(allOff(lcViewStat()));
}

// A category created while the widget is open gets a row and is switched off at once, like those
// present at the start.
void tst_VorLogViewer::laterCategoriesAreListed()
{
    VorLoggerSetupWidget w;
    QAbstractItemModel *m = categories(w);
    {
        QLoggingCategory later("app.viewerlater");
        QVERIFY(allOff(later));
        QVERIFY(rowOf(m, "app.viewerlater") >= 0);
    }
    // A category made on a worker thread joins the list there.
    QThread *worker = QThread::create([] {
        static QLoggingCategory onWorker("stat.viewerworker");
        Q_UNUSED(onWorker);
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_VERIFY(rowOf(m, "stat.viewerworker") >= 0);
    // The stack category is gone: switching its row touches only living categories.
    QVERIFY(m->setData(m->index(rowOf(m, "app.viewerlater"), 0), Qt::Checked, Qt::CheckStateRole));
    QLoggingCategory again("app.viewerlater");
    QVERIFY(allOn(again));
}

// Rows give a category name, the text shown for it, and the foreground color expected from its
// name prefix; names with no known prefix are black.
void tst_VorLogViewer::categoryRowLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("color");
    // The default category is listed as "<empty>" and drawn gray, like the qt categories.
    QTest::addRow("default") << "default"
                             << "<empty>" << QColor(Qt::gray);
    QTest::addRow("qt") << "qt.viewertest"
                        << "qt.viewertest" << QColor(Qt::gray);
    QTest::addRow("vor") << "vor.viewertest"
                         << "vor.viewertest" << QColor(Qt::darkGray);
    QTest::addRow("app") << "app.viewertest"
                         << "app.viewertest" << QColor(Qt::darkCyan);
    QTest::addRow("core") << "core.x"
                          << "core.x" << QColor(Qt::blue);
    QTest::addRow("stat") << "stat.viewertest"
                          << "stat.viewertest" << QColor(Qt::darkMagenta);
    QTest::addRow("ui") << "ui.x"
                        << "ui.x" << QColor(Qt::darkGreen);
    QTest::addRow("other") << "test.x"
                           << "test.x" << QColor(Qt::black);
}

void tst_VorLogViewer::categoryRowLooks()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QColor, color);
    // These extra categories exist only during this test, so the core, ui and other rows can be
    // found while the widget is built.
    QLoggingCategory extraCore("core.x"), extraUi("ui.x"), extraOther("test.x");
    // The category of messages logged without one.
    QLoggingCategory::defaultCategory();
    VorLoggerSetupWidget w;
    QAbstractItemModel *m = categories(w);
    const int row = rowOf(m, shown);
    QVERIFY(row >= 0);
    QCOMPARE(m->index(row, 1).data(Qt::ForegroundRole).value<QColor>(), color);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Category"));
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString());
    // Only the check column is user-checkable; the name column is enabled but not editable or
    // selectable.
    QCOMPARE(m->flags(m->index(row, 0)), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QCOMPARE(m->flags(m->index(row, 1)), Qt::ItemIsEnabled);
}

// While a VorLoggerTable lives, the logger writes no file, suppresses no types and shows function
// names; the former values come back when the table is destroyed.
void tst_VorLogViewer::tableTakesOverLoggerSettings()
{
    VorLogger *logger = VorLogger::instance();
    logger->setFileOutputEnabled(true);
    logger->setSuppressedTypes(VorLogger::Debug | VorLogger::Info);
    logger->setFunctionNameShown(false);
    {
        VorLoggerTable table;
        QVERIFY(!logger->isFileOutputEnabled());
        QCOMPARE(logger->suppressedTypes(), 0);
        QVERIFY(logger->isFunctionNameShown());
    }
    QVERIFY(logger->isFileOutputEnabled());
    QCOMPARE(logger->suppressedTypes(), VorLogger::Debug | VorLogger::Info);
    QVERIFY(!logger->isFunctionNameShown());
    // The logger is a singleton shared by every test, so its settings are reset here.
    logger->setFileOutputEnabled(false);
    logger->setSuppressedTypes(0);
    logger->setFunctionNameShown(true);
}

// Records are held back while they keep coming and are inserted in one block when the 400 ms
// single-shot timer fires; three records give one rowsInserted with three rows.
void tst_VorLogViewer::recordsArriveInBlocks()
{
    VorLoggerTable table;
    QAbstractItemModel *m = messages(table);
    auto *timer = table.findChild<QTimer *>("flushTimer");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 400);
    QVERIFY(timer->isSingleShot());
    // A stream without a pause is held back.
    timer->setInterval(600000);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 3; ++i)
        emit VorLogger::instance()->messageReceived(record(2, "app.x", QString::number(i)));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m->rowCount(), 0);
    QVERIFY(timer->isActive());
    flushNow(table);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(inserted.count(), 1);
    // Column 5 is the message text; the third record carries "2".
    QCOMPARE(m->index(2, 5).data().toString(), QString("2"));
    table.clear();
    QCOMPARE(m->rowCount(), 0);
}

// A warning written on a worker thread reaches the table through the logger; the thread column
// then differs from the text of the test thread's id.
void tst_VorLogViewer::recordsFromOtherThreads()
{
    VorLoggerTable table;
    QThread *worker = QThread::create([] {
        VorLogger::instance()->writeMessage(
            VorLogger::Warning, "from the worker",
            QMessageLogContext("f.cpp", 1, "void work()", "core.x"));
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    flushNow(table);
    QAbstractItemModel *m = messages(table);
    QCOMPARE(m->rowCount(), 1);
    // Warnings show as "W" in the type column.
    QCOMPARE(m->index(0, 1).data().toString(), QString("W"));
    QCOMPARE(m->index(0, 3).data().toString(), QString("core.x"));
    QCOMPARE(m->index(0, 5).data().toString(), QString("from the worker"));
    QVERIFY(m->index(0, 2).data().toString() !=
            MessagesModel::threadText(QThread::currentThreadId()));
}

// text() joins the rows as lines of time, type letter, thread, category and function, with the
// category cut or padded to the category width and the function to the function width, each
// followed by ": ".
void tst_VorLogViewer::textOfTheTable()
{
    VorLogger *logger = VorLogger::instance();
    logger->setCategoryWidth(8);
    logger->setFunctionWidth(4);
    VorLoggerTable table;
    // With a category width of 8, "app.longcategory" is cut to "app.long" and "ui" is padded to
    // "ui      "; with a function width of 4, "fn" becomes "fn  ".
    emit logger->messageReceived(record(4, "app.longcategory", "hello"));
    VorLogger::MsgInfo second = record(8, "ui", "bye");
    second.function = "f";
    emit logger->messageReceived(second);
    flushNow(table);
    QCOMPARE(table.text(), QString("12:34:56.789 W 42: app.long: fn  : hello\n"
                                   "12:34:56.789 ! 42: ui      : f   : bye\n"));
    // The widths are shared logger state, so they are set back for the tests that follow.
    logger->setCategoryWidth(20);
    logger->setFunctionWidth(40);
}

// The compact view shows only time and message (columns 0 and 5); the detailed view shows all six
// columns with fixed widths.
void tst_VorLogViewer::detailColumns()
{
    VorLoggerTable table;
    auto *view = table.findChild<QTableView *>("messagesView");
    QVERIFY(!table.isDetailed());
    for (int column = 0; column < 6; ++column)
        QCOMPARE(view->isColumnHidden(column), column >= 1 && column <= 4);
    table.setDetailed(true);
    QVERIFY(table.isDetailed());
    const QVector<int> widths{90, 30, 50, 120, 200, 1000};
    for (int column = 0; column < 6; ++column) {
        QVERIFY(!view->isColumnHidden(column));
        QCOMPARE(view->columnWidth(column), widths[column]);
    }
    QVERIFY(view->verticalHeader()->isHidden());
    QVERIFY(!view->showGrid());
    QCOMPARE(view->verticalHeader()->defaultSectionSize(), 17);
}

// Types are flag values 1, 2, 4, 8 and 16 mapping to one letter and one message color; 3 is no
// single flag, so it gets an empty letter and an invalid color.
void tst_VorLogViewer::messageCells_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QColor>("color");
    QTest::addRow("debug") << 1 << "app.x"
                           << "D" << QColor("#222222");
    QTest::addRow("info") << 2 << "app.x"
                          << "I" << QColor(Qt::gray);
    QTest::addRow("warning") << 4 << "app.x"
                             << "W" << QColor(Qt::magenta);
    QTest::addRow("critical") << 8 << "app.x"
                              << "!" << QColor(Qt::red);
    QTest::addRow("fatal") << 16 << "app.x"
                           << "x" << QColor(Qt::red);
    // A stat category overrides the type's color for the message text, so a stat warning keeps the
    // letter "W" but gets its own color.
    QTest::addRow("statistics") << 4 << "stat.x"
                                << "W" << QColor("#1F94FF");
    QTest::addRow("unknown type") << 3 << "app.x"
                                  << "" << QColor();
}

void tst_VorLogViewer::messageCells()
{
    QFETCH(int, type);
    QFETCH(QString, category);
    QFETCH(QString, letter);
    QFETCH(QColor, color);
    MessagesModel m;
    m.append({record(type, category, "text")});
    QCOMPARE(m.index(0, 0).data().toString(), QString("12:34:56.789"));
    QCOMPARE(m.index(0, 1).data().toString(), letter);
    QCOMPARE(m.index(0, 2).data().toString(), QString("42"));
    QCOMPARE(m.index(0, 5).data(Qt::ForegroundRole).value<QColor>(), color);
    // Every column except the message, including the time, is drawn gray whatever the type.
    for (int column = 0; column < 5; ++column)
        QCOMPARE(m.index(0, column).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    // The thread cell has no tooltip, while the category and message cells show their full text as
    // a tooltip.
    QVERIFY(!m.index(0, 2).data(Qt::ToolTipRole).isValid());
    QCOMPARE(m.index(0, 3).data(Qt::ToolTipRole).toString(), category);
    QCOMPARE(m.index(0, 5).data(Qt::ToolTipRole).toString(), QString("text"));
    QCOMPARE(m.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(m.index(0, 4).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    const QStringList headers{"Time", "Type", "Thread", "Category", "Function", "Message"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(m.headerData(column, Qt::Horizontal).toString(), headers[column]);
}

QTEST_MAIN(tst_VorLogViewer)
#include "tst_vorlogviewer.moc"
