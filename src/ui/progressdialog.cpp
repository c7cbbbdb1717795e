/*
 * Runs the progress dialog: a bar with Pause and Cancel buttons whose state worker threads can
 * drive. Off the GUI thread, each setter re-invokes itself there by name through the meta-object
 * system; queries do the same but block for the result. Cancel and Pause never close the dialog.
 * Instead, done turns them into flags and signals for the worker. A run counter, bumped by reset
 * and startProgress, ties each finish to the run that asked for it. closeEvent accepts a close
 * only once a finish has marked the run finished.
 */
#include "ui/progressdialog.h"

#include "style.h"
#include "ui.h"
#include "ui/widgets/metroprogressbar.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

namespace {

void polish(QWidget *dialog)
{
    if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
        ui->polishDialog(dialog);
}

// Prefers the application's own main-thread test. Without a VorApplication it compares against the
// thread that owns the application object. With no application at all it answers false, so every
// call gets marshalled.
bool onGuiThread()
{
    if (auto *app = qobject_cast<VorApplication *>(QCoreApplication::instance()))
        return app->isMainThread();
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Off the GUI thread: queues the call there, in order with the caller's other calls, and
// answers true; the caller then returns at once.
bool queuedOnGuiThread(QObject *dialog, const char *method,
                       QGenericArgument a0 = QGenericArgument(nullptr),
                       QGenericArgument a1 = QGenericArgument(nullptr))
{
    // The method is looked up by name at run time, so the string must match a Q_INVOKABLE member
    // and its argument types. On a mismatch invokeMethod fails and the call is dropped without
    // notice.
    if (onGuiThread())
        return false;
    QMetaObject::invokeMethod(dialog, method, Qt::QueuedConnection, a0, a1);
    return true;
}

// Off the GUI thread: asks the GUI thread and waits for its answer.
template<typename T>
bool answeredByGuiThread(QObject *dialog, const char *method, const char *type, T &result)
{
    if (onGuiThread())
        return false;
    // If the call cannot be made, result keeps its default-constructed value, which is 0 or false
    // for the callers here.
    QMetaObject::invokeMethod(dialog, method, Qt::BlockingQueuedConnection,
                              QReturnArgument<T>(type, result));
    return true;
}

} // namespace

class ProgressDialog::Private
{
public:
    VorLabel *messageLabel = nullptr;
    MetroProgressBar *progressBar = nullptr;
    VorButton *cancelButton = nullptr;
    VorButton *pauseButton = nullptr;
    // Atomic because workers read these flags directly while the GUI thread writes them.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> paused{false};
    // Touched only on the GUI thread. True means a close is allowed; it starts true so the dialog
    // can close before any run.
    bool finished = true;
    // Each reset or start begins a run; a delayed finish closes only the run that asked.
    std::atomic<int> run{0};

    void updatePauseButtonText()
    {
        pauseButton->setText(paused ? QCoreApplication::translate("Dialog_Progress", "Start")
                                    : QCoreApplication::translate("Dialog_Progress", "Pause"));
    }
};

ProgressDialog::ProgressDialog(QWidget *parent) : VorDialog(0, parent), d(new Private)
{
    setObjectName(QStringLiteral("Dialog_Progress"));
    VorStyle *style = VorStyle::instance();

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(style->margins(1018));
    layout->addStretch();
    d->progressBar = new MetroProgressBar;
    layout->addWidget(d->progressBar);
    layout->addStretch();

    installEventFilter(this);

    // Pause is added with 1 and Cancel with 0, the two results that done intercepts instead of
    // closing.
    d->pauseButton = addButton(1, style->createButton(1));
    d->cancelButton = addButton(0, style->createButton(1));
    d->updatePauseButtonText();

    d->progressBar->setColor(style->color(1000));
    d->progressBar->setFixedHeight(style->metric(1040));
    if (auto *programStyle = dynamic_cast<Style *>(style))
        d->progressBar->setStyleSheet(programStyle->progressBarStyleSheet());
    d->progressBar->setTextVisible(false);

    translateUi();
    polish(this);

    connect(this, &VorWidget::showed, this,
            [this] { d->progressBar->setTaskbarProgressEnabled(true); });
    // Balances the wait cursor that done sets on cancel. done sets it at most once per run, so one
    // restore matches it.
    connect(this, &VorWidget::hided, this, [this] {
        d->progressBar->setTaskbarProgressEnabled(false);
        if (d->cancelled)
            QGuiApplication::restoreOverrideCursor();
    });
    qCDebug(lcProgress) << "Instance created:" << this;
}

ProgressDialog::~ProgressDialog()
{
    qCDebug(lcProgress) << "Instance destroyed:" << this;
}

void ProgressDialog::reset()
{
    // The new run begins now, so a delayed finish queued by the previous one is void even
    // while this call still waits in the queue.
    ++d->run;
    if (queuedOnGuiThread(this, "reset"))
        return;
    qCDebug(lcProgress) << "Reset";
    // Returns to idle: both flags clear, both buttons usable, and a 0..0 range shown as
    // indeterminate until setRange or setValue gives real numbers. With finished set to true, a
    // close between reset and startProgress is not taken as a cancel.
    d->cancelled = false;
    d->paused = false;
    d->finished = true;
    d->pauseButton->setEnabled(true);
    d->cancelButton->setEnabled(true);
    d->progressBar->setEnabled(true);
    d->progressBar->setValue(0);
    d->progressBar->setRange(0, 0);
    d->progressBar->setState(VorProgressBar::Indeterminate);
    d->progressBar->update();
    d->updatePauseButtonText();
}

int ProgressDialog::minimum()
{
    int result = {};
    if (answeredByGuiThread(this, "minimum", "int", result))
        return result;
    return d->progressBar->minimum();
}

void ProgressDialog::setMinimum(int minimum)
{
    if (queuedOnGuiThread(this, "setMinimum", Q_ARG(int, minimum)))
        return;
    qCDebug(lcProgress) << "Set minimum:" << minimum;
    // Keeps minimum ≤ maximum by raising the maximum when needed. With range 0..10, setMinimum(20)
    // gives 20..20, which setRange shows as indeterminate.
    setRange(minimum, std::max(minimum, maximum()));
}

int ProgressDialog::maximum()
{
    int result = {};
    if (answeredByGuiThread(this, "maximum", "int", result))
        return result;
    return d->progressBar->maximum();
}

void ProgressDialog::setMaximum(int maximum)
{
    if (queuedOnGuiThread(this, "setMaximum", Q_ARG(int, maximum)))
        return;
    qCDebug(lcProgress) << "Set maximum:" << maximum;
    // Lowers the minimum when needed. With range 5..10, setMaximum(3) gives 3..3.
    setRange(std::min(minimum(), maximum), maximum);
}

void ProgressDialog::setRange(int minimum, int maximum)
{
    if (queuedOnGuiThread(this, "setRange", Q_ARG(int, minimum), Q_ARG(int, maximum)))
        return;
    qCDebug(lcProgress).nospace() << "Set range: (" << minimum << "," << maximum << ")";
    // Equal ends have no fraction to show, so 0..0 or 20..20 turn the bar indeterminate.
    d->progressBar->setState(minimum == maximum ? VorProgressBar::Indeterminate
                                                : VorProgressBar::Normal);
    d->progressBar->setRange(minimum, maximum);
}

void ProgressDialog::setMessage(const QString &message)
{
    if (!d->messageLabel)
        return;
    d->messageLabel->setText(message);
}

void ProgressDialog::setPauseButtonVisible(bool visible)
{
    if (queuedOnGuiThread(this, "setPauseButtonVisible", Q_ARG(bool, visible)))
        return;
    d->pauseButton->setVisible(visible);
    polish(this);
}

void ProgressDialog::setCancelButtonEnabled(bool enabled)
{
    if (queuedOnGuiThread(this, "setCancelButtonEnabled", Q_ARG(bool, enabled)))
        return;
    if (d->cancelButton->isEnabled())
        d->cancelButton->setEnabled(enabled);
}

void ProgressDialog::startProgress()
{
    // Bumped on the caller's thread before queuing, like reset, so a delayed finish from an
    // earlier run is void from this call on.
    ++d->run;
    if (queuedOnGuiThread(this, "startProgress"))
        return;
    // From here until a finish, closing the window counts as Cancel.
    d->finished = false;
    showForExec();
}

int ProgressDialog::value()
{
    int result = {};
    if (answeredByGuiThread(this, "value", "int", result))
        return result;
    return d->progressBar->value();
}

void ProgressDialog::setValue(int value)
{
    if (queuedOnGuiThread(this, "setValue", Q_ARG(int, value)))
        return;
    qCDebug(lcProgress) << "Set value:" << value;
    // Any value switches the bar to Normal, ending an indeterminate or Paused look set earlier.
    d->progressBar->setState(VorProgressBar::Normal);
    d->progressBar->setValue(value);
}

void ProgressDialog::finishProgress(int msecDelay)
{
    // The run is captured now, on the caller's thread. A reset or startProgress issued after this
    // call therefore voids the finish, even when the finish runs later.
    const int run = d->run;
    if (msecDelay > 0) {
        // The timer belongs to the dialog's thread, whichever thread asked.
        QTimer::singleShot(msecDelay, this, [this, run] { finishRun(run); });
        return;
    }
    // With no delay, the finish is still tied to the captured run and is queued in order behind
    // the caller's earlier calls.
    if (queuedOnGuiThread(this, "finishRun", Q_ARG(int, run)))
        return;
    finishRun(run);
}

void ProgressDialog::finishProgress()
{
    finishProgress(0);
}

// Ignores a stale run. A finishProgress(500) during run 3, followed by startProgress (run 4),
// makes the timer's finishRun(3) do nothing.
void ProgressDialog::finishRun(int run)
{
    if (run != d->run)
        return;
    // Set before close so that closeEvent accepts rather than treating the close as a cancel.
    d->finished = true;
    close();
}

bool ProgressDialog::wasCanceled()
{
    return d->cancelled;
}

bool ProgressDialog::wasPaused()
{
    return d->paused;
}

bool ProgressDialog::threadSafeIsVisible()
{
    bool result = {};
    if (answeredByGuiThread(this, "threadSafeIsVisible", "bool", result))
        return result;
    return isVisible();
}

void ProgressDialog::threadSafeSetWindowTitle(QString title)
{
    if (queuedOnGuiThread(this, "threadSafeSetWindowTitle", Q_ARG(QString, title)))
        return;
    qCDebug(lcProgress) << "Set window title:" << title;
    setTitle(title);
}

void ProgressDialog::translateUi()
{
    VorDialog::translateUi();
    d->updatePauseButtonText();
    d->cancelButton->setText(QCoreApplication::translate("Dialog_Progress", "Cancel"));
}

// Results 0 (Cancel) and 1 (Pause) keep the dialog open; any other result goes to VorDialog.
void ProgressDialog::done(int result)
{
    switch (result) {
    case 0:
        // A repeated cancel does nothing, so the cursor is pushed once and cancelClicked fires
        // once per run.
        if (d->cancelled)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        d->cancelled = true;
        d->cancelButton->setEnabled(false);
        d->pauseButton->setEnabled(false);
        d->progressBar->setState(VorProgressBar::Indeterminate);
        emit cancelClicked();
        return;
    case 1:
        // Toggles the pause flag. Pausing marks the bar Paused and disables it; resuming only
        // re-enables it, and the Paused look stays until setValue or setRange sets another state.
        if (d->paused) {
            d->paused = false;
            emit resumeClicked();
        } else {
            d->paused = true;
            d->progressBar->setState(VorProgressBar::Paused);
            emit pauseClicked();
        }
        d->progressBar->setEnabled(!d->paused);
        d->updatePauseButtonText();
        return;
    default:
        VorDialog::done(result);
    }
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    // While a run is unfinished, a close request (such as the window's close button) becomes
    // Cancel and the window stays open until finishRun.
    if (d->finished) {
        event->accept();
        return;
    }
    qCDebug(lcProgress) << "Ignore close event and set cancelled flag";
    done(0);
    event->ignore();
}

ProgressDialog *progressDialog()
{
    // Null when the UI instance is not a Ui.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->progressDialog() : nullptr;
}
