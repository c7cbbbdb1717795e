#pragma once

#include "vordesktopapp/widgets/vordialog.h"

#include <memory>

class QCloseEvent;

// The program's one progress dialog. Every public call may come from any thread: off the GUI
// thread setters and actions are queued there in order, and queries wait for its answer.
// Only the cancel and pause flags are read directly, so a worker polling them never waits for
// a GUI thread that may itself be waiting for that worker.
class ProgressDialog : public VorDialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent = nullptr);
    ~ProgressDialog() override;

    Q_INVOKABLE void reset();
    Q_INVOKABLE int minimum();
    Q_INVOKABLE void setMinimum(int minimum);
    Q_INVOKABLE int maximum();
    Q_INVOKABLE void setMaximum(int maximum);
    Q_INVOKABLE void setRange(int minimum, int maximum);
    // Accepted and ignored: the dialog has no message line.
    Q_INVOKABLE void setMessage(const QString &message);
    Q_INVOKABLE void setPauseButtonVisible(bool visible);
    // Can only disable Cancel; reset() enables it again.
    Q_INVOKABLE void setCancelButtonEnabled(bool enabled);
    Q_INVOKABLE void startProgress();
    Q_INVOKABLE int value();
    Q_INVOKABLE void setValue(int value);
    // With a delay the dialog closes that much later, unless a new run has started meanwhile.
    Q_INVOKABLE void finishProgress(int msecDelay);
    Q_INVOKABLE void finishProgress();
    Q_INVOKABLE bool wasCanceled();
    Q_INVOKABLE bool wasPaused();
    // Blocking from another thread: not for a thread the GUI thread waits for without
    // pumping events.
    Q_INVOKABLE bool threadSafeIsVisible();
    Q_INVOKABLE void threadSafeSetWindowTitle(QString title);

    void translateUi() override;
    void done(int result) override;

signals:
    void cancelClicked();
    void pauseClicked();
    void resumeClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Q_INVOKABLE void finishRun(int run);

    class Private;
    std::unique_ptr<Private> d;
    friend class tst_ProgressDialog;
};

// The program's progress dialog, made on first use (that first call on the GUI thread).
ProgressDialog *progressDialog();
