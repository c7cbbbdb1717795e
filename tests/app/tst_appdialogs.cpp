/*
 * Drives the program's own dialogs through its shell, storage and library UI classes. A
 * TopLevelDriver answers each message box as it opens, noting its text and visible buttons, and
 * the tests compare that record and the value the call returned. The shared progress dialog is
 * checked from the GUI thread and from a worker, and cleanup finishes it after every case so each
 * one starts with it hidden.
 */
#include "../common/programuitestapp.h"
#include "../common/topleveldriver.h"
#include "messagecapture.h"
#include "ui.h"
#include "ui/applibraryui.h"
#include "ui/appshellui.h"
#include "ui/appstorageui.h"
#include "ui/progressdialog.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Click values are the indices box->button takes; Escape lies outside them so it can never name a
// button.
enum Action { Click1 = 1, Click2 = 2, Click3 = 3, Escape = 11 };

void act(VorMessageBox *box, int action)
{
    // Escape closes the box without any button, which callers expect as their "closed" answer (-1
    // or false).
    if (action == Escape) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    VorButton *button = box->button(action);
    // A missing button fails the case, and since QVERIFY returns from act, nothing is clicked.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// What a box showed, answered by the action.
struct ShownBox
{
    // The label's text as shown, after the UI escaped it and turned line breaks into "<br>".
    QString text;
    // Only visible buttons, in index order 1 to 3, so hidden spare buttons do not count.
    QStringList buttons;
};

// The returned driver answers the box; shown must outlive it, and callers check done() to be sure
// a box appeared at all.
std::unique_ptr<TopLevelDriver<VorMessageBox>> answerBox(ShownBox *shown, int action)
{
    return std::make_unique<TopLevelDriver<VorMessageBox>>([shown, action](VorMessageBox *box) {
        shown->text = box->textLabel()->text();
        for (int index = 1; index <= 3; ++index) {
            if (box->button(index) && box->button(index)->isVisible())
                shown->buttons << box->button(index)->text();
        }
        // Recording comes before acting, as the click or Escape closes the box.
        act(box, action);
    });
}

} // namespace

// The program's answers to the shell, the storage and the library import: its progress dialog
// and message boxes.
class tst_AppDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void textsAreShownAsTyped_data();
    void textsAreShownAsTyped();
    void storageBoxIndex_data();
    void storageBoxIndex();
    void crashReportAnswer_data();
    void crashReportAnswer();
    void storageProgressAndCancel();
    void switchProgress();
    void libraryProgressFromAWorker();
    void noDialogMadeOnAWorker();
};

void tst_AppDialogs::cleanup()
{
    // The dialog is shared between cases; finishing it here keeps a case that failed midway from
    // leaving it open for the next.
    if (ProgressDialog *dialog = progressDialog()) {
        dialog->finishProgress(0);
        // QTRY lets the event loop run until the hide has happened.
        QTRY_VERIFY(!dialog->isVisible());
    }
}

void tst_AppDialogs::textsAreShownAsTyped_data()
{
    QTest::addColumn<QString>("who");
    QTest::newRow("shell error") << "shell";
    QTest::newRow("storage box") << "storage";
    QTest::newRow("library information") << "library";
}

// A project title or file name with markup in it reaches the box as the text it is.
void tst_AppDialogs::textsAreShownAsTyped()
{
    QFETCH(QString, who);
    // Quotes, angle brackets and the ampersand must come out as entities and the newline as
    // "<br>": "<b>Trip</b>" is expected as "&lt;b&gt;Trip&lt;/b&gt;".
    const QString text = QStringLiteral("The project \"<b>Trip</b> & co\" could not be opened.\n"
                                        "/home/u/<i>x</i>.mp4");
    ShownBox shown;
    // Escape closes each box; only the text matters here.
    auto driver = answerBox(&shown, Escape);
    if (who == QLatin1String("shell"))
        AppShellUi().showError(text);
    else if (who == QLatin1String("storage"))
        AppStorageUi().messageBox(text, QString(), StorageUi::Info, {});
    else
        AppLibraryUi().information(text);
    QVERIFY(driver->done());
    QCOMPARE(shown.text,
             QStringLiteral("The project &quot;&lt;b&gt;Trip&lt;/b&gt; &amp; co&quot; "
                            "could not be opened.<br>/home/u/&lt;i&gt;x&lt;/i&gt;.mp4"));
}

void tst_AppDialogs::storageBoxIndex_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("index");
    // Two custom buttons; the expected index is zero-based, so Click2 gives 1 and Escape gives -1.
    const QStringList two{QStringLiteral("OK"), QStringLiteral("Open folder")};
    QTest::newRow("first") << two << int(Click1) << 0;
    QTest::newRow("second") << two << int(Click2) << 1;
    QTest::newRow("closed") << two << int(Escape) << -1;
    // With no buttons asked for, the box offers a single "OK" at index 0.
    QTest::newRow("the default OK") << QStringList{} << int(Click1) << 0;
}

void tst_AppDialogs::storageBoxIndex()
{
    QFETCH(QStringList, buttons);
    QFETCH(int, action);
    QFETCH(int, index);
    ShownBox shown;
    auto driver = answerBox(&shown, action);
    const int pressed =
        AppStorageUi().messageBox(QStringLiteral("Done"), QString(), StorageUi::Question, buttons);
    QVERIFY(driver->done());
    QCOMPARE(pressed, index);
    // The shown buttons are the ones asked for, or the one default.
    QCOMPARE(shown.buttons, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons);
}

void tst_AppDialogs::crashReportAnswer_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("send");
    QTest::newRow("send") << int(Click2) << true;
    QTest::newRow("don't send") << int(Click1) << false;
    QTest::newRow("closed") << int(Escape) << false;
}

void tst_AppDialogs::crashReportAnswer()
{
    QFETCH(int, action);
    QFETCH(bool, send);
    ShownBox shown;
    auto driver = answerBox(&shown, action);
    // The summary is escaped like any text, and only the files' names appear, one per line: the
    // two paths give "log.txt<br>dxdiag.txt".
    const bool answer = AppShellUi().askSendCrashReport(
        QStringLiteral("SIGSEGV in <render>"),
        {QStringLiteral("/tmp/r/log.txt"), QStringLiteral("/tmp/r/dxdiag.txt")});
    QVERIFY(driver->done());
    QCOMPARE(answer, send);
    QVERIFY(shown.text.contains(QStringLiteral("SIGSEGV in &lt;render&gt;")));
    QVERIFY(shown.text.contains(QStringLiteral("log.txt<br>dxdiag.txt")));
    // The first button declines and the second sends, so Click2 is the only row that answers true.
    QCOMPARE(shown.buttons, (QStringList{QStringLiteral("DON'T SEND"), QStringLiteral("SEND")}));
}

void tst_AppDialogs::storageProgressAndCancel()
{
    AppStorageUi storage;
    ProgressDialog *dialog = progressDialog();
    QVERIFY(dialog);
    storage.startProgress(QStringLiteral("Export project"));
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export project"));
    // The storage's progress runs on a scale of 1000, and values pass to the dialog unchanged.
    QCOMPARE(dialog->maximum(), 1000);
    storage.setProgressValue(250);
    QCOMPARE(dialog->value(), 250);
    QVERIFY(!storage.isProgressCanceled());
    // Closing the running dialog is the user's cancel.
    dialog->close();
    QVERIFY(storage.isProgressCanceled());
    storage.finishProgress();
    QTRY_VERIFY(!dialog->isVisible());
    // The next run starts uncancelled.
    storage.startProgress(QStringLiteral("Import project"));
    // Starting again resets the cancel flag; the dialog is left open for cleanup to finish.
    QVERIFY(!storage.isProgressCanceled());
}

// The project switch's dialog: shown with its title and finished by the switch.
void tst_AppDialogs::switchProgress()
{
    AppShellUi shell;
    ProgressDialog *dialog = progressDialog();
    QVERIFY(dialog);
    // isProgressVisible answers at once after showProgress, while the hide after finishProgress(0)
    // is waited for.
    QVERIFY(!shell.isProgressVisible());
    shell.showProgress(QStringLiteral("Load project..."));
    QVERIFY(shell.isProgressVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Load project..."));
    shell.setProgressCancelEnabled(false);
    shell.finishProgress(0);
    QTRY_VERIFY(!shell.isProgressVisible());
}

// The import's worker drives the dialog as the import does; the GUI thread keeps serving.
void tst_AppDialogs::libraryProgressFromAWorker()
{
    AppLibraryUi library;
    ProgressDialog *dialog = progressDialog();
    QVERIFY(dialog);
    bool visibleSeen = false;
    // Starts true so that only the worker's own read can make it false.
    bool canceledSeen = true;
    QThread *worker = QThread::create([&] {
        // The worker makes every progress call itself, none from the GUI thread.
        library.startProgress(4, QStringLiteral("Importing files..."));
        visibleSeen = library.isProgressVisible();
        canceledSeen = library.isProgressCanceled();
        for (int i = 0; i < 4; ++i) {
            library.setProgressTitle(QStringLiteral("Importing files: %1 of 4 done...").arg(i + 1));
            library.setProgressValue(i + 1);
        }
    });
    worker->start();
    // Polling with QTRY keeps the GUI event loop running until the worker ends, where a blocking
    // wait would stop it.
    QTRY_VERIFY(worker->isFinished());
    delete worker;
    QVERIFY(visibleSeen);
    QVERIFY(!canceledSeen);
    // The worker's updates reach the dialog later, hence QTRY; the last ones set value 4 of
    // maximum 4 and the title "4 of 4".
    QTRY_COMPARE(dialog->value(), 4);
    QCOMPARE(dialog->maximum(), 4);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Importing files: 4 of 4 done..."));
    library.finishProgress(0);
    QTRY_VERIFY(!dialog->isVisible());
}

// Before the GUI thread made the dialog, a worker gets none rather than a widget of its own.
void tst_AppDialogs::noDialogMadeOnAWorker()
{
    // A fresh Ui has no dialog yet, unlike the shared one the other cases use.
    Ui other;
    // A non-null start value, so a null afterwards can only come from the worker's call.
    ProgressDialog *fromWorker = reinterpret_cast<ProgressDialog *>(1);
    MessageCapture capture;
    QThread *worker = QThread::create([&] { fromWorker = other.progressDialog(); });
    worker->start();
    // Bounded at ten seconds so a hang fails the case.
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(fromWorker, nullptr);
    // The refusal is logged as critical: a caller that gets null is a programming fault.
    QCOMPARE(capture.criticals.size(), 1);
    // The same Ui asked on the GUI thread makes the dialog, which then lives in that thread.
    ProgressDialog *made = other.progressDialog();
    QVERIFY(made);
    QCOMPARE(made->thread(), QThread::currentThread());
}

int main(int argc, char **argv)
{
    // ProgramUiTestApp runs the case class under the given application name.
    return ProgramUiTestApp::exec<tst_AppDialogs>(argc, argv, QStringLiteral("Vve App Dialogs Test"));
}

#include "tst_appdialogs.moc"
