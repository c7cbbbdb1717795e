/*
 * Drives the shared progress dialog through its life cycle and checks what the bar, the two
 * buttons, the override cursor and the signals show at each step. init takes the dialog from
 * progressDialog(), and cleanup finishes it at once and waits until it hides, so no run carries
 * into the next test. start() is the common opening: reset, range, title, startProgress, then a
 * wait for the show. Worker runs a lambda on a thread of its own, so the thread-safe setters and
 * the blocking queries are exercised from off the GUI thread. screenshots saves PNGs beside the
 * test binary.
 */
#include "../common/programuitestapp.h"
#include "style.h"
#include "ui.h"
#include "ui/progressdialog.h"
#include "ui/widgets/metroprogressbar.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>
#include <functional>

namespace {

// Runs calls on a thread of its own, as the importer and the export do.
class Worker : public QThread
{
public:
    // Moves the callable in; QThread::start() runs run() on the new thread, which calls it once.
    explicit Worker(std::function<void()> work) : m_work(std::move(work)) {}

protected:
    void run() override { m_work(); }

private:
    // Called on the worker thread, so whatever the lambda captures must outlive the thread; each
    // test waits for isFinished() before its locals go.
    std::function<void()> m_work;
};

} // namespace

class tst_ProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneDialog();
    void states_data();
    void states();
    void cancelKeepsTheDialogUntilFinished_data();
    void cancelKeepsTheDialogUntilFinished();
    void pauseAndResume();
    void cancelButtonOnlyComesBackWithReset();
    void workerCallsArriveInOrder();
    void delayedFinishFromAWorker();
    void staleFinishLeavesTheNewRunOpen();
    void pollingWorkerNeverDeadlocks();
    void screenshots();

private:
    // findChild returns the first MetroProgressBar under the dialog, or null if there is none.
    MetroProgressBar *bar() const { return m_dialog->findChild<MetroProgressBar *>(); }
    void start(int minimum, int maximum);
    void clickButton(int index);

    // Set in init; oneDialog shows it is one object for every call, so each test must leave it
    // hidden for the next.
    ProgressDialog *m_dialog = nullptr;
};

// Checks that the UI registry and the style exist before any test touches the dialog.
void tst_ProgressDialog::initTestCase()
{
    QVERIFY(qobject_cast<Ui *>(VorUi::instance()) || VorApplication::instance()->ui());
    QVERIFY(qobject_cast<Ui *>(VorUi::instance()));
    QVERIFY(Style::instance());
}

void tst_ProgressDialog::init()
{
    m_dialog = progressDialog();
    QVERIFY(m_dialog);
}

void tst_ProgressDialog::cleanup()
{
    // A delay of 0 asks for an immediate finish; QTRY_VERIFY is still used because the hide may
    // arrive through the event loop.
    m_dialog->finishProgress(0);
    QTRY_VERIFY(!m_dialog->isVisible());
    // A cancel leaves a wait cursor pushed; popping one level here keeps a test that stopped early
    // from leaking it.
    QGuiApplication::restoreOverrideCursor();
}

void tst_ProgressDialog::start(int minimum, int maximum)
{
    // Reset comes first so a cancel or pause from the previous test does not carry over;
    // cancelButtonOnlyComesBackWithReset shows reset is what enables Cancel again.
    m_dialog->reset();
    m_dialog->setRange(minimum, maximum);
    m_dialog->threadSafeSetWindowTitle(QStringLiteral("Importing media"));
    m_dialog->startProgress();
    QTRY_VERIFY(m_dialog->isVisible());
}

void tst_ProgressDialog::clickButton(int index)
{
    // Index 0 is Cancel and index 1 is Pause, as oneDialog checks.
    QTest::mouseClick(m_dialog->button(index), Qt::LeftButton);
    // A button reports its click on the next turn of the event loop.
    QCoreApplication::processEvents();
}

void tst_ProgressDialog::oneDialog()
{
    // A second call hands back the same pointer, so all tests share one dialog.
    QCOMPARE(progressDialog(), m_dialog);
    QCOMPARE(m_dialog->objectName(), QStringLiteral("Dialog_Progress"));
    QCOMPARE(m_dialog->button(0)->text(), QStringLiteral("Cancel"));
    QCOMPARE(m_dialog->button(1)->text(), QStringLiteral("Pause"));
    // Size and colour are compared with the style's own values, so the test follows the style.
    QCOMPARE(bar()->height(), Style::instance()->metric(1040));
    QCOMPARE(bar()->color(), QColor("#0078D7"));
    QVERIFY(m_dialog->minimumWidth() >= 364);
    m_dialog->setMessage(QStringLiteral("ignored"));
}

void tst_ProgressDialog::states_data()
{
    // Calls separated by ';': range a b, min m, max m, value v.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");
    // Each row runs its calls after start(0, 0). "minimum meets maximum": range 0..100, value 5,
    // then min 100 makes minimum equal maximum, so the bar goes busy again; "minimum apart": range
    // 0..0, then min -5 gives -5..0, and value -2 leaves it measured at -2.
    QTest::newRow("reset is busy") << "" << int(VorProgressBar::Indeterminate) << 0;
    QTest::newRow("empty range is busy") << "range 0 0" << int(VorProgressBar::Indeterminate)
                                         << 0;
    QTest::newRow("a value ends busy") << "range 0 0;value 40" << int(VorProgressBar::Normal)
                                       << 40;
    QTest::newRow("measured") << "range 0 100;value 7" << int(VorProgressBar::Normal) << 7;
    QTest::newRow("minimum meets maximum") << "range 0 100;value 5;min 100"
                                           << int(VorProgressBar::Indeterminate) << 0;
    QTest::newRow("maximum meets minimum") << "range 10 100;max 10"
                                           << int(VorProgressBar::Indeterminate) << 0;
    QTest::newRow("minimum apart") << "range 0 0;min -5;value -2" << int(VorProgressBar::Normal)
                                   << -2;
}

void tst_ProgressDialog::states()
{
    QFETCH(QString, calls);
    QFETCH(int, state);
    QFETCH(int, value);
    start(0, 0);
    // SkipEmptyParts turns the empty string into no calls at all, so the first row checks only the
    // state start(0, 0) leaves.
    for (const QString &call : calls.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Rows must give every number their call names, since parts is indexed directly.
        const QStringList parts = call.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("range"))
            m_dialog->setRange(parts[1].toInt(), parts[2].toInt());
        else if (parts[0] == QLatin1String("min"))
            m_dialog->setMinimum(parts[1].toInt());
        else if (parts[0] == QLatin1String("max"))
            m_dialog->setMaximum(parts[1].toInt());
        else if (parts[0] == QLatin1String("value"))
            m_dialog->setValue(parts[1].toInt());
    }
    QCOMPARE(int(bar()->state()), state);
    if (state == VorProgressBar::Indeterminate) {
        QCOMPARE(bar()->minimum(), bar()->maximum());
        // grab() forces one paint; the test expects the busy animation to be running after it.
        m_dialog->grab();
        QVERIFY(bar()->isAnimating());
    } else {
        QCOMPARE(m_dialog->value(), value);
    }
}

void tst_ProgressDialog::cancelKeepsTheDialogUntilFinished_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("title bar close") << "close";
    QTest::newRow("Escape") << "escape";
}

// All three ways of cancelling take the same path: one cancelClicked, the dialog stays up with
// both buttons off, a busy bar and a wait cursor, until finishProgress hides it and pops the
// cursor.
void tst_ProgressDialog::cancelKeepsTheDialogUntilFinished()
{
    QFETCH(QString, how);
    start(0, 100);
    QSignalSpy cancelled(m_dialog, &ProgressDialog::cancelClicked);
    if (how == QLatin1String("button"))
        clickButton(0);
    else if (how == QLatin1String("close"))
        QVERIFY(!m_dialog->close());
    else
        QTest::keyClick(m_dialog, Qt::Key_Escape);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(m_dialog->wasCanceled());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->button(0)->isEnabled());
    QVERIFY(!m_dialog->button(1)->isEnabled());
    QCOMPARE(int(bar()->state()), int(VorProgressBar::Indeterminate));
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A second cancel does nothing.
    QVERIFY(!m_dialog->close());
    QCOMPARE(cancelled.count(), 1);

    // With no argument, as the caller of a finished cancel would call it; the cursor must be gone
    // afterwards.
    m_dialog->finishProgress();
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_ProgressDialog::pauseAndResume()
{
    start(0, 100);
    m_dialog->setValue(30);
    QSignalSpy paused(m_dialog, &ProgressDialog::pauseClicked);
    QSignalSpy resumed(m_dialog, &ProgressDialog::resumeClicked);
    // The Pause button toggles: its text becomes "Start", the bar goes Paused and disabled, and a
    // second click resumes with pauseClicked and resumeClicked counted separately.
    clickButton(1);
    QCOMPARE(paused.count(), 1);
    QVERIFY(m_dialog->wasPaused());
    QCOMPARE(int(bar()->state()), int(VorProgressBar::Paused));
    QVERIFY(!bar()->isEnabled());
    QCOMPARE(m_dialog->button(1)->text(), QStringLiteral("Start"));

    clickButton(1);
    QCOMPARE(resumed.count(), 1);
    QVERIFY(!m_dialog->wasPaused());
    QVERIFY(bar()->isEnabled());
    QCOMPARE(m_dialog->button(1)->text(), QStringLiteral("Pause"));
    // The Normal state is checked only after a fresh value.
    m_dialog->setValue(31);
    QCOMPARE(int(bar()->state()), int(VorProgressBar::Normal));

    m_dialog->setPauseButtonVisible(false);
    QVERIFY(!m_dialog->button(1)->isVisibleTo(m_dialog));
    // Shown again because the dialog is shared with the tests that follow.
    m_dialog->setPauseButtonVisible(true);
}

void tst_ProgressDialog::cancelButtonOnlyComesBackWithReset()
{
    start(0, 100);
    m_dialog->setCancelButtonEnabled(false);
    // Enabling again after a disable does not bring Cancel back; only reset does.
    m_dialog->setCancelButtonEnabled(true);
    QVERIFY(!m_dialog->button(0)->isEnabled());
    m_dialog->reset();
    QVERIFY(m_dialog->button(0)->isEnabled());
}

void tst_ProgressDialog::workerCallsArriveInOrder()
{
    QVector<int> seen;
    // The spy is made on the GUI thread and records each value the bar actually takes, in the
    // order the queued calls land.
    QSignalSpy spy(bar(), &QProgressBar::valueChanged);
    Worker worker([this] {
        m_dialog->reset();
        m_dialog->setRange(0, 1000);
        m_dialog->threadSafeSetWindowTitle(QStringLiteral("Placing files"));
        m_dialog->startProgress();
        // Fifty calls, 20 to 1000 in steps of 20.
        for (int v = 1; v <= 50; ++v)
            m_dialog->setValue(v * 20);
        // A query waits for the GUI thread, so everything queued before it has happened.
        QCOMPARE(m_dialog->value(), 1000);
        QCOMPARE(m_dialog->maximum(), 1000);
        QVERIFY(m_dialog->threadSafeIsVisible());
    });
    worker.start();
    // QTRY_VERIFY spins the event loop while it waits; the worker's queries wait on the GUI
    // thread, so a blocking join here would never see them answered.
    QTRY_VERIFY(worker.isFinished());
    for (const QList<QVariant> &args : spy)
        seen.append(args.at(0).toInt());
    // Non-decreasing values show the queued setValue calls were not reordered.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), 1000);
}

void tst_ProgressDialog::delayedFinishFromAWorker()
{
    start(0, 0);
    // The delay is handed over from the worker thread; the worker must return without waiting for
    // it.
    Worker worker([this] { m_dialog->finishProgress(1500); });
    worker.start();
    // The call came back while the dialog still shows: it did not wait for the delay.
    QTRY_VERIFY(worker.isFinished());
    QVERIFY(m_dialog->isVisible());
    // Waits up to the shared ceiling for the delayed hide.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), TestWaits::kCeilingMs);
}

void tst_ProgressDialog::staleFinishLeavesTheNewRunOpen()
{
    start(0, 100);
    m_dialog->finishProgress(300);
    // The restart comes within the 300 delay; the wait of 600 ms below runs past it, and the
    // dialog must stay open, so the new run cancels the pending finish.
    start(0, 0); // a second run within the delay
    QTest::qWait(600);
    QVERIFY(m_dialog->isVisible());
    m_dialog->finishProgress(100);
    QTRY_VERIFY(!m_dialog->isVisible());
}

void tst_ProgressDialog::pollingWorkerNeverDeadlocks()
{
    start(0, 100);
    clickButton(0);
    // The GUI thread blocks on a worker that polls the flags; a poll that needed the GUI
    // thread would never return.
    QFuture<bool> work = QtConcurrent::run([this] {
        bool paused = false;
        for (int i = 0; i < 100; ++i)
            paused |= m_dialog->wasPaused();
        return m_dialog->wasCanceled() && !paused;
    });
    work.waitForFinished();
    QVERIFY(work.result());
}

void tst_ProgressDialog::screenshots()
{
    const QString folder = QCoreApplication::applicationDirPath();
    start(0, 0);
    // A moment of the busy cycle with every dot in sight.
    bar()->setClock([] { return qint64(1200); });
    m_dialog->grab().save(folder + QStringLiteral("/progressdialog_busy.png"));
    // Clears the fixed clock set above before the bar leaves the busy state.
    bar()->setClock(nullptr);
    m_dialog->setRange(0, 100);
    m_dialog->setValue(62);
    m_dialog->grab().save(folder + QStringLiteral("/progressdialog_normal.png"));
    // Clicking Pause leaves the dialog paused; cleanup finishes it as usual.
    clickButton(1);
    m_dialog->grab().save(folder + QStringLiteral("/progressdialog_paused.png"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/progressdialog_paused.png")));
}

int main(int argc, char **argv)
{
    // Hands the test class and its name to the shared UI test runner.
    return ProgramUiTestApp::exec<tst_ProgressDialog>(argc, argv, QStringLiteral("tst_progressdialog"));
}

#include "tst_progressdialog.moc"
