/*
 * Shows the logger's messages live. Each record arrives through a queued connection, waits in a
 * pending list and reaches the model in blocks once the stream pauses. Construction makes the
 * logger emit messages, suppress no type, show function names and stop file output, saving the old
 * settings in Private. Destruction disconnects and puts those settings back. The view scrolls to
 * the bottom after every inserted block, and text renders the held records as log file lines.
 */
#include "vordesktopapp/logviewer/vorloggertable.h"

#include "vordesktopapp/logviewer/logtableview.h"
#include "vordesktopapp/logviewer/messagesmodel.h"
#include "vordesktopapp/vorlogger.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Records are shown in blocks, after this pause in the stream.
constexpr int kFlushDelayMs = 400;
// Starting widths in pixels, one per column in model order; all sections are fixed, and only the
// thread column grows later.
constexpr int kColumnWidths[] = {90, 30, 50, 120, 200, 1000};
constexpr int kThreadColumn = 2;
// Room for the cell's margins on both sides of a thread id.
constexpr int kThreadPadding = 12;
} // namespace

// A QObject child of the table, so it goes with the widget and takes the model and timer it
// parents along. It is also the context of the logger connection, which ends with it.
class VorLoggerTable::Private : public QObject
{
public:
    explicit Private(VorLoggerTable *q) : QObject(q) {}

    void received(const VorLogger::MsgInfo &record)
    {
        pending.append(record);
        // Each record restarts the single-shot timer, so records less than 400 ms apart keep
        // postponing the flush, and a long burst lands as one block.
        flushTimer->start();
    }
    void flush()
    {
        const QVector<VorLogger::MsgInfo> block = std::move(pending);
        // Cleared so the next record starts a new block.
        pending.clear();
        fitThreadColumn(block);
        model->append(block);
    }
    // Thread ids are pointer-sized numbers on some systems: the column grows to show them whole.
    void fitThreadColumn(const QVector<VorLogger::MsgInfo> &block)
    {
        const QFontMetrics metrics(view->font());
        int widest = 0;
        for (const VorLogger::MsgInfo &record : block)
            widest =
                qMax(widest, metrics.horizontalAdvance(MessagesModel::threadText(record.threadId)));
        QHeaderView *header = view->horizontalHeader();
        const int wanted = widest + kThreadPadding;
        // The column only widens: a widest id of 70 pixels wants 82, which replaces the starting
        // 50, and a later block of shorter ids leaves it at 82.
        if (wanted > header->sectionSize(kThreadColumn))
            header->resizeSection(kThreadColumn, wanted);
    }
    void applyDetail()
    {
        // Columns 1 to 4 (type, thread, category, function) toggle together; time and message
        // always show.
        for (int column = 1; column <= 4; ++column)
            view->setColumnHidden(column, !detailed);
    }

    MessagesModel *model = nullptr;
    QTableView *view = nullptr;
    bool detailed = false;
    // Used only when a logger instance exists; otherwise the destructor restores nothing.
    int savedSuppressed = 0;
    bool savedFunctionShown = true;
    bool savedFileOutput = false;
    QVector<VorLogger::MsgInfo> pending;
    QTimer *flushTimer = nullptr;
};

VorLoggerTable::VorLoggerTable(QWidget *parent) : QWidget(parent), d(new Private(this))
{
    d->model = new MessagesModel(d);
    d->view = new QTableView(this);
    d->view->setObjectName(QStringLiteral("messagesView"));
    vorSetupLogTableView(d->view);
    d->view->setModel(d->model);
    d->view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = d->view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < 6; ++column)
        header->resizeSection(column, kColumnWidths[column]);
    // Runs with detailed still false, so a new table starts with only time and message showing.
    d->applyDetail();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);

    d->flushTimer = new QTimer(d);
    d->flushTimer->setObjectName(QStringLiteral("flushTimer"));
    d->flushTimer->setSingleShot(true);
    d->flushTimer->setInterval(kFlushDelayMs);
    connect(d->flushTimer, &QTimer::timeout, d, [this] { d->flush(); });
    connect(d->model, &QAbstractItemModel::rowsInserted, d->view, &QTableView::scrollToBottom);

    // Without a logger instance the table is set up but never receives a record.
    if (VorLogger *logger = VorLogger::instance()) {
        logger->setMessageSignalEnabled(true);
        d->savedSuppressed = logger->suppressedTypes();
        d->savedFunctionShown = logger->isFunctionNameShown();
        d->savedFileOutput = logger->isFileOutputEnabled();
        logger->setSuppressedTypes(0);
        logger->setFunctionNameShown(true);
        logger->setFileOutputEnabled(false);
        // Queued, so received runs in the thread of Private through its event loop, whatever
        // thread logged the message.
        connect(
            logger, &VorLogger::messageReceived, d,
            [this](const VorLogger::MsgInfo &record) { d->received(record); },
            Qt::QueuedConnection);
    }
}

VorLoggerTable::~VorLoggerTable()
{
    if (VorLogger *logger = VorLogger::instance()) {
        // Disconnected before the settings are restored, so messages logged during the restore no
        // longer reach the table; the message signal goes off last.
        disconnect(logger, &VorLogger::messageReceived, d, nullptr);
        logger->setSuppressedTypes(d->savedSuppressed);
        logger->setFunctionNameShown(d->savedFunctionShown);
        logger->setFileOutputEnabled(d->savedFileOutput);
        logger->setMessageSignalEnabled(false);
    }
}

void VorLoggerTable::setDetailed(bool detailed)
{
    d->detailed = detailed;
    d->applyDetail();
}

bool VorLoggerTable::isDetailed() const
{
    return d->detailed;
}

void VorLoggerTable::clear()
{
    d->model->clear();
}

QString VorLoggerTable::text() const
{
    const VorLogger *logger = VorLogger::instance();
    // Without a logger the columns fall back to 20 and 40 characters.
    const int categoryWidth = logger ? logger->categoryWidth() : 20;
    const int functionWidth = logger ? logger->functionWidth() : 40;
    const QLatin1String separator(": ");
    QString out;
    for (const VorLogger::MsgInfo &r : d->model->records()) {
        out += r.time.toString(QStringLiteral("hh:mm:ss.zzz"));
        out += QLatin1Char(' ');
        out += MessagesModel::typeLetter(r.type);
        out += QLatin1Char(' ');
        out += MessagesModel::threadText(r.threadId);
        out += separator;
        // Padded or cut to exactly the width so columns line up: with width 5, "net" becomes "net
        // " and "network" becomes "netwo". Each line reads time, type letter, thread, then
        // category, function and message after ": " separators.
        out += r.category.leftJustified(categoryWidth, QLatin1Char(' '), true);
        out += separator;
        out += r.function.leftJustified(functionWidth, QLatin1Char(' '), true);
        out += separator;
        out += r.message;
        out += QLatin1Char('\n');
    }
    return out;
}
