// Importing files into a library: the paths are sorted on the GUI thread, the new files are
// tested on a pool thread, and a future watcher carries on when the test has ended, so the
// event loop is never spun here and user input is never let through mid-import.
#include "core/core.h"
#include "core/import/mediaimporter.h"
#include "repositories/libraryui.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

namespace {

// The progress dialog appears only if testing is still running this long after it starts, so quick
// imports show no dialog.
constexpr int kDialogDelayMs = 500;
constexpr int kDialogFinishDelayMs = 100;
// Message lists name at most this many files; any further files are shown as a single "..." line.
constexpr int kListedNames = 10;

// count selects the translation's plural form; the default -1 asks for none.
QString trImport(const char *text, int count = -1)
{
    return QCoreApplication::translate("MainWindow_MediaLibrary", text, nullptr, count);
}

QString trProgress(const char *text)
{
    return QCoreApplication::translate("Dialog_Progress", text);
}

} // namespace

// With zero or one name, the name itself (empty when there is none) fills %1. With more, %1 gets a
// newline and then numbered lines: 12 names give "1. " to "10. " followed by "...".
QString numberedListMessage(const QString &templateText, const QStringList &names)
{
    if (names.size() < 2)
        return templateText.arg(names.value(0));
    QStringList lines;
    for (int i = 0; i < names.size() && i < kListedNames; ++i)
        lines << QString::number(i + 1) + QStringLiteral(". ") + names.at(i);
    QString list = QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    if (names.size() > kListedNames)
        list += QStringLiteral("\n...");
    return templateText.arg(list);
}

// One import: what the GUI thread sorted, and what the task produced. The task writes only
// newItems, failures and restrictions; the GUI thread reads them after the task has ended.
struct MediaLibraryModel::ImportRun
{
    QStringList newFiles;
    QStringList alreadyAdded;
    // Restored items first, then new rows added by finishImport; existing is selected only when
    // this stays empty.
    QVector<QPersistentModelIndex> selection;
    QVector<QPersistentModelIndex> existing;

    QVector<MediaLibraryItem> newItems;
    QStringList failures;
    QStringList restrictions;
    // Set on the GUI thread by abandonImport and read by the task before each file.
    std::atomic<bool> abandoned{false};

    // Both are children of the model and are released with deleteLater in finishImport.
    QFutureWatcher<bool> *watcher = nullptr;
    QTimer *dialogTimer = nullptr;
    bool dialogShown = false;
    // Lets the dialog timer's lambda, which holds the run, see whether the model still exists.
    QPointer<MediaLibraryModel> model;
};

namespace {

// Tests each new file in order on a pool thread and stops early when abandoned or when the visible
// dialog is cancelled; results for files already tested are kept. Every tested item gets the users
// folder, but only accepted items are kept, while error and warning texts are kept either way. The
// result is always true and only marks that the task has ended.
bool importTask(const std::shared_ptr<MediaLibraryModel::ImportRun> &run)
{
    LibraryUi *ui = LibraryUi::instance();
    mediaimporter *importer = core::instance()->mediaImporter();
    const int n = run->newFiles.size();
    for (int i = 0; i < n; ++i) {
        if (run->abandoned)
            break;
        if (ui->isProgressVisible()) {
            if (ui->isProgressCanceled())
                break;
            // Testing file 3 of 5 shows "3 of 5 done" with the bar value at 2.
            ui->setProgressTitle(trProgress("Importing files: %1 of %2 done...").arg(i + 1).arg(n));
            ui->setProgressValue(i);
        }
        MediaLibraryItem item = MediaLibraryItem::create();
        QString errorText;
        QString warningText;
        const bool accepted =
            importer->importFile(run->newFiles.at(i), item, errorText, warningText);
        item.folders.append(MediaFolderUuid);
        if (!errorText.isEmpty())
            run->failures.append(errorText);
        if (!warningText.isEmpty())
            run->restrictions.append(warningText);
        if (accepted)
            run->newItems.append(item);
    }
    return true;
}

} // namespace

bool MediaLibraryModel::isImporting() const
{
    return m_import != nullptr;
}

void MediaLibraryModel::importFiles(const QStringList &paths)
{
    // Queued path lists run in arrival order, one after each finished import.
    if (m_import) {
        // One import at a time; the next starts when this one has been reported.
        m_queuedImports.append(paths);
        return;
    }
    startImport(paths);
}

void MediaLibraryModel::startImport(const QStringList &paths)
{
    auto run = std::make_shared<ImportRun>();
    run->model = this;
    // Set before the scan, so isImporting is true and further calls queue from here on.
    m_import = run;

    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            run->failures.append(trImport("%1 (File not found)")
                                     .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
            continue;
        }
        const QModelIndex present = indexOfFile(info);
        if (present.isValid()) {
            MediaLibraryItem &item = m_items[present.row()];
            // A present file sitting in the removed-items folder is brought back: its time added
            // is reset, it is given the users folder and it is selected. Any other present file is
            // reported as already added.
            if (item.folders.contains(RemovedItemsFolderUuid)) {
                run->selection.append(QPersistentModelIndex(present));
                item.timeAdded = QDateTime::currentDateTime();
                setItemFolder(2, item.uuid, MediaFolderUuid, false);
            } else {
                run->alreadyAdded.append(QDir::toNativeSeparators(info.absoluteFilePath()));
                run->existing.append(QPersistentModelIndex(present));
            }
            continue;
        }
        // The path is kept as given, not made absolute.
        run->newFiles.append(path);
    }

    if (run->newFiles.isEmpty()) {
        // Nothing to test: report at once, still on a later turn so callers see one behaviour.
        QTimer::singleShot(0, this, [this] { finishImport(); });
        return;
    }

    run->watcher = new QFutureWatcher<bool>(this);
    connect(run->watcher, &QFutureWatcher<bool>::finished, this, [this] { finishImport(); });
    run->dialogTimer = new QTimer(this);
    run->dialogTimer->setSingleShot(true);
    // The lambda holds the run itself, so it stays valid after m_import is cleared. The dialog is
    // shown only if the model exists and the test is still running when the delay ends.
    connect(run->dialogTimer, &QTimer::timeout, this, [run] {
        if (!run->model || run->watcher->isFinished())
            return;
        LibraryUi::instance()->startProgress(run->newFiles.size(),
                                             trProgress("Importing files..."));
        run->dialogShown = true;
    });
    run->dialogTimer->start(kDialogDelayMs);
    // The task holds its own reference to the run, which keeps the run alive for as long as the
    // task runs.
    run->watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), importTask, run));
}

void MediaLibraryModel::finishImport()
{
    // Copied so the run and its lists outlive m_import.reset() while the reports still read them.
    const std::shared_ptr<ImportRun> run = m_import;
    if (!run)
        return;
    LibraryUi *ui = LibraryUi::instance();
    if (run->dialogTimer)
        run->dialogTimer->stop();
    if (run->dialogShown)
        ui->finishProgress(kDialogFinishDelayMs);

    // New rows go at the end: 40 items and 3 accepted files give rows 40 to 42.
    if (!run->newItems.isEmpty()) {
        const int first = m_items.size();
        const int count = run->newItems.size();
        beginInsertRows(QModelIndex(), first, first + count - 1);
        m_items.append(run->newItems);
        endInsertRows();
        for (int row = first; row < first + count; ++row)
            run->selection.append(QPersistentModelIndex(index(row, 0)));
    }

    if (!run->selection.isEmpty())
        emit selectRequest(run->selection);
    else if (!run->existing.isEmpty())
        emit selectRequest(run->existing);

    // The watcher and timer go before the boxes: a box may run a nested event loop.
    if (run->watcher)
        run->watcher->deleteLater();
    if (run->dialogTimer)
        run->dialogTimer->deleteLater();
    // Cleared before the boxes, so an import requested from a box's nested event loop starts at
    // once instead of queuing.
    m_import.reset();

    const struct
    {
        const QStringList &names;
        const char *text;
    } reports[] = {{run->alreadyAdded, "These files are already added:\n%1"},
                   {run->failures, "Cant read these files:\n%1"},
                   {run->restrictions, "Files added with some restrictions:\n%1"}};
    // A box may destroy the model from a nested event loop. In that case nothing more happens: no
    // further boxes, no finished signal and no queued start.
    QPointer<MediaLibraryModel> guard(this);
    for (const auto &report : reports) {
        if (report.names.isEmpty())
            continue;
        ui->information(
            numberedListMessage(trImport(report.text, report.names.size()), report.names));
        if (!guard)
            return;
    }
    emit importFinished();

    // If an import already began during the boxes, the queued lists wait until that one finishes.
    if (!m_queuedImports.isEmpty() && !m_import)
        startImport(m_queuedImports.takeFirst());
}

// Blocks the GUI thread until the current file's test returns; the task then stops before the next
// file.
void MediaLibraryModel::abandonImport()
{
    if (!m_import)
        return;
    m_import->abandoned = true;
    if (m_import->watcher)
        m_import->watcher->waitForFinished();
}
