/*
 * Checks how the log viewer's widgets look and act: header alignment against cell alignment, the
 * Message heading fitting a 600-pixel table, thread id cells wide enough for the whole number,
 * check boxes drawn with the toolkit's icon and toggled by a click, and tool tips that show
 * message text literally. Rows are created by emitting the logger's messageReceived with a MsgInfo
 * built by record(). flushNow then forces the table's flush timer, so the row exists before the
 * model is read. The file has its own main so that a QApplication exists for the widgets.
 */
#include "../shownlabeltext.h"
#include "vordesktopapp/logviewer/vorloggersetupwidget.h"
#include "vordesktopapp/logviewer/vorloggertable.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorlogger.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolTip>

// Touched in checkBoxesInToolkitLook so that the setup widget lists this category; record() uses
// the same name.
Q_LOGGING_CATEGORY(lcLookApp, "app.looktest")

namespace {

// Time, type, category and function are fixed, so only the thread id and the message vary between
// rows.
VorLogger::MsgInfo record(quintptr thread, const QString &message)
{
    VorLogger::MsgInfo r;
    r.time = QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56, 789));
    r.type = VorLogger::Info;
    r.threadId = reinterpret_cast<Qt::HANDLE>(thread);
    r.category = QStringLiteral("app.looktest");
    r.function = QStringLiteral("void f()");
    r.message = message;
    return r;
}

QTableView *messagesView(VorLoggerTable &table)
{
    return table.findChild<QTableView *>(QStringLiteral("messagesView"));
}

// Posted signal deliveries run first, then the flush timer is restarted at interval 0 and
// QTRY_VERIFY waits until it has stopped, so the rows are in the model.
void flushNow(VorLoggerTable &table)
{
    QCoreApplication::sendPostedEvents();
    auto *timer = table.findChild<QTimer *>(QStringLiteral("flushTimer"));
    timer->setInterval(0);
    timer->start();
    QTRY_VERIFY(!timer->isActive());
}

} // namespace

// How the log viewer's tables look: headings, thread ids, check boxes and tool tips.
class TstLogViewerLook : public QObject
{
    Q_OBJECT

private slots:
    void headingsSitAsTheirCells_data();
    void headingsSitAsTheirCells();
    void messageHeadingWholeInNarrowTable();
    void threadIdsShownWhole_data();
    void threadIdsShownWhole();
    void checkBoxesInToolkitLook();
    void toolTipsShowTextAsWritten_data();
    void toolTipsShowTextAsWritten();
};

void TstLogViewerLook::headingsSitAsTheirCells_data()
{
    QTest::addColumn<int>("column");
    // One row for each column from 0 to 5 of the message table.
    for (int column = 0; column < 6; ++column)
        QTest::addRow("column %d", column) << column;
}

void TstLogViewerLook::headingsSitAsTheirCells()
{
    QFETCH(int, column);
    VorLoggerTable table;
    QAbstractItemModel *model = messagesView(table)->model();
    emit VorLogger::instance()->messageReceived(record(42, QStringLiteral("x")));
    flushNow(table);
    const QVariant heading = model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    QVERIFY(heading.isValid());
    // The header's alignment must be set and must equal the alignment of the first row's cell in
    // the same column.
    QCOMPARE(heading.toInt(), model->index(0, column).data(Qt::TextAlignmentRole).toInt());
}

void TstLogViewerLook::messageHeadingWholeInNarrowTable()
{
    // As the review sheet shows it: time and message only, 600 pixels wide.
    VorLoggerTable table;
    table.resize(600, 140);
    table.show();
    QTableView *view = messagesView(table);
    QHeaderView *header = view->horizontalHeader();
    QTRY_VERIFY(header->isVisible() && header->width() > 0);
    // Column 5 is the message column.
    const QString heading = view->model()->headerData(5, Qt::Horizontal).toString();
    QCOMPARE(heading, QStringLiteral("Message"));
    // Lays out the heading as the header style would: the style gives the label rect, and the
    // text's own rect is aligned inside it by the heading's alignment (centred if none), to find
    // where the text ends.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect =
        QRect(header->sectionViewportPosition(5), 0, header->sectionSize(5), header->height());
    option.text = heading;
    option.textAlignment =
        Qt::Alignment(view->model()->headerData(5, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    const QRect text = QStyle::alignedRect(
        header->layoutDirection(), option.textAlignment ? option.textAlignment : Qt::AlignCenter,
        QSize(header->fontMetrics().horizontalAdvance(heading), header->fontMetrics().height()),
        label);
    // The text's right edge must lie inside the viewport, or the heading would be cut off.
    QVERIFY2(text.right() < header->viewport()->width(),
             qPrintable(QStringLiteral("heading ends at %1 of %2")
                            .arg(text.right())
                            .arg(header->viewport()->width())));
}

void TstLogViewerLook::threadIdsShownWhole_data()
{
    QTest::addColumn<quintptr>("thread");
    // A short id, an id that needs a pointer-sized integer, and the test's real thread id.
    QTest::newRow("short id") << quintptr(14004);
    QTest::newRow("pointer-sized id") << quintptr(140045678901248ULL);
    QTest::newRow("this thread") << quintptr(
        reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

void TstLogViewerLook::threadIdsShownWhole()
{
    QFETCH(quintptr, thread);
    VorLoggerTable table;
    table.setDetailed(true);
    emit VorLogger::instance()->messageReceived(record(thread, QStringLiteral("x")));
    flushNow(table);
    QTableView *view = messagesView(table);
    const QString text = view->model()->index(0, 2).data().toString();
    // Column 2 shows the id as a signed decimal number.
    QCOMPARE(text, QString::number(qint64(thread)));
    // The cell's text is not elided: it fits between the cell's margins.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // The margin is the focus frame margin plus one, taken on both sides; with a margin of 3, for
    // example, an 80-pixel text needs a section of at least 86.
    QVERIFY2(view->fontMetrics().horizontalAdvance(text) + 2 * margin <=
                 view->horizontalHeader()->sectionSize(2),
             qPrintable(QStringLiteral("%1 in %2 pixels")
                            .arg(text)
                            .arg(view->horizontalHeader()->sectionSize(2))));
    // The thread column is also never narrower than 50 pixels.
    QVERIFY(view->horizontalHeader()->sectionSize(2) >= 50);
}

void TstLogViewerLook::checkBoxesInToolkitLook()
{
    // Touching the category registers it, so the setup widget lists app.looktest.
    lcLookApp().isDebugEnabled();
    VorLoggerSetupWidget widget;
    widget.resize(320, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestWaits::kCeilingMs));
    auto *view = widget.findChild<QTableView *>(QStringLiteral("categoriesView"));
    QVERIFY(view);
    QAbstractItemModel *model = view->model();
    int row = -1;
    // Finds the row whose column 1 names the category; column 0 of that row holds its check box.
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 1).data().toString() == QLatin1String("app.looktest"))
            row = r;
    }
    QVERIFY(row >= 0);
    // The toolkit's check box, with room on both sides of it.
    const VorIcon icon = VorIconsProvider::instance()->icon(":/vorui/subcontrols/checkbox.svg");
    QVERIFY(!icon.isEmpty());
    view->resizeColumnToContents(0);
    // Column 0 must fit the icon with at least 8 pixels to spare.
    QVERIFY(view->columnWidth(0) >= icon.size().width() + 8);
    for (const bool checked : {false, true}) {
        QVERIFY(model->setData(model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked,
                               Qt::CheckStateRole));
        // Cleared so the selection colour does not tint the captured cell.
        view->clearSelection();
        const QRect cell = view->visualRect(model->index(row, 0));
        const QImage shot = view->viewport()->grab(cell).toImage();
        // The expected cell is the base colour with the icon painted centred at its own size in
        // the Checked or Normal state; both images are compared in RGB32 so that alpha does not
        // count.
        QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(view->palette().color(QPalette::Base));
        QPainter painter(&expected);
        icon.paint(&painter, QRect(QPoint(), cell.size()), Qt::AlignCenter, icon.size(), QColor(),
                   checked ? VorPainting::Checked : VorPainting::Normal);
        painter.end();
        QCOMPARE(shot.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        // Clicking the cell switches it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // A click on an unchecked box checks it, and a click on a checked box unchecks it.
        QCOMPARE(model->index(row, 0).data(Qt::CheckStateRole).toInt(),
                 checked ? int(Qt::Unchecked) : int(Qt::Checked));
    }
}

void TstLogViewerLook::toolTipsShowTextAsWritten_data()
{
    QTest::addColumn<QString>("message");
    // Markup and entities that a rich-text label would interpret; the tool tip must show them as
    // typed.
    QTest::newRow("bold tag") << "Cannot open <b>holiday</b>.mp4";
    QTest::newRow("image tag") << "Cannot open <img src=x>.mp4";
    QTest::newRow("entity") << "a&lt;b &amp; c";
    QTest::newRow("plain") << "nothing special";
}

void TstLogViewerLook::toolTipsShowTextAsWritten()
{
    QFETCH(QString, message);
    VorLoggerTable table;
    table.resize(600, 140);
    table.show();
    emit VorLogger::instance()->messageReceived(record(42, message));
    flushNow(table);
    QTableView *view = messagesView(table);
    const QRect cell = view->visualRect(view->model()->index(0, 5));
    QVERIFY(cell.isValid());
    // A ToolTip help event at the centre of the message cell, sent straight to the viewport.
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // The tip's text is put into a label and read back with shownLabelText, so what a label
    // displays must equal the raw message.
    QLabel shown;
    shown.setText(QToolTip::text());
    QCOMPARE(shownLabelText(&shown), message);
    // Hidden so the next data row starts with no tip showing.
    QToolTip::hideText();
}

int main(int argc, char **argv)
{
    // The QApplication is built before qExec, because the tests create widgets.
    QApplication app(argc, argv);
    TstLogViewerLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logviewerlook.moc"
