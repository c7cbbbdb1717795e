/*
 * Builds a service-mode tab of buttons that open sample message boxes, text input boxes,
 * notifications and two emulated progress runs, to show how these dialogs lay out short, long and
 * very long text. Each form row is a flow layout, and addButton connects each button's action in a
 * given context object. Both progress runs drive the dialog from progressDialog() with timers
 * parented to the window. One adds a step each second up to 100; the other first waits out a
 * preparing phase, then steps and honours pause and cancel. The dialog is watched through
 * QPointer, so a destroyed dialog ends a run at its next tick.
 */
#include "ui/servicemodedialogtests.h"

#include "ui/progressdialog.h"
#include "ui/servicemodewindow.h"
#include "ui/widgets/flowlayout.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vornotificationmanager.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVector>

namespace {

const QString kLorem = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed "
                                      "do eiusmod tempor incididunt ut labore et dolore magna "
                                      "aliqua.");
const QString kSingleLineTitle = QStringLiteral("Single line title.");
const QString kSingleLineMessage = QStringLiteral("Single line message.");
const QString kLongTitle = QStringLiteral("Long title. Maybe this should be placed in multiple lines.");
// The long message is its own sentence, then a space, then kLorem.
const QString kLongMessage =
    QStringLiteral("Long message. This always should be placed in multiple lines.") +
    QLatin1Char(' ') + kLorem;
const QString kExtraLongTitle =
    QStringLiteral("Extra long title. This should be placed in multiple lines.") +
    QLatin1Char(' ') + kLorem;
const QString kExtraLongMessage = QStringLiteral(
    "Extra long message (~900 symbols). This always should be placed in multiple lines. Sed ut "
    "perspiciatis unde omnis iste natus error sit voluptatem accusantium doloremque laudantium, "
    "totam rem aperiam, eaque ipsa quae ab illo inventore veritatis et quasi architecto beatae "
    "vitae dicta sunt explicabo. Nemo enim ipsam voluptatem quia voluptas sit aspernatur aut odit "
    "aut fugit, sed quia consequuntur magni dolores eos qui ratione voluptatem sequi nesciunt. "
    "Neque porro quisquam est, qui dolorem ipsum quia dolor sit amet, consectetur, adipisci "
    "velit, sed quia non numquam eius modi tempora incidunt ut labore et dolore magnam aliquam "
    "quaerat voluptatem. Ut enim ad minima veniam, quis nostrum exercitationem ullam corporis "
    "suscipit laboriosam, nisi ut aliquid ex ea commodi consequatur? Quis autem vel eum iure "
    "reprehenderit qui in ea voluptate velit esse quam nihil molestiae consequatur, vel illum qui "
    "dolorem eum fugiat quo voluptas nulla pariatur?");
const QString kLongButton1 = QStringLiteral("123 456 789 123 456 789 123 456 789");
const QString kLongButton2 = QStringLiteral("321 654 321 654 ");

// The four public sites the notification links point at.
struct TestLink
{
    const char *label;
    const char *url;
};
const TestLink kTestLinks[] = {
    {"Qt", "https://www.qt.io"},
    {"FFmpeg", "https://ffmpeg.org"},
    {"Debian", "https://www.debian.org"},
    {"Wikipedia", "https://www.wikipedia.org"},
};

// The number is 1-based, so link(1) is the first entry. Without a UI instance it returns an empty
// string, and the notification simply lacks the link.
QString link(int number)
{
    const TestLink &l = kTestLinks[number - 1];
    VorUi *ui = VorUi::instance();
    return ui ? ui->linkHtml(QLatin1String(l.url), QLatin1String(l.label), true) : QString();
}

// Body of the box that asks the user before the prepared run starts.
const QString kPreparedIntro = QStringLiteral(
    "1. Первые 5 секунд эмулятор имитирует подготовку: количество шагов ещё неизвестно, на панели "
    "задач горит жёлтый индикатор, а прошедшее время уже идёт.<br><br>"
    "2. После подготовки эмулятор каждую секунду добавляет прогресс, а на панели задач виден "
    "процент.<br><br>"
    "3. Оставшееся время пересчитывается каждую секунду независимо от эмулятора.<br><br>"
    "4. «Остановить» действительно останавливает, но с задержкой, пока движок это обрабатывает: "
    "ввод заблокирован, а курсор мыши занят, пока движок не сообщит о завершении.");

// One tick per second for both runs; the preparing phase lasts five seconds and fires once.
constexpr int kTickInterval = 1000;
constexpr int kPrepareDuration = 5000;

// Timers are parented to the window, so closing it deletes any still alive. The object name lets a
// timer be found by name among the window's children.
QTimer *emulationTimer(QWidget *window, const char *name, int interval, bool singleShot)
{
    auto *timer = new QTimer(window);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    return timer;
}

// The title is always kSingleLineTitle and the answer is dropped. A caption for the remember
// option is passed only when a remember pointer is given.
void messageBox(const QString &message, VorUi::IconType icon, const QString &b1 = QString(),
                const QString &b2 = QString(), const QString &b3 = QString(),
                bool *remember = nullptr)
{
    if (VorUi *ui = VorUi::instance())
        ui->messageBox(message, kSingleLineTitle, icon, b1, b2, b3, remember,
                       remember ? QStringLiteral("Custom text") : QString(), nullptr);
}

// The box opens with empty text, and whatever is typed is discarded when the call returns.
void textInputBox(const QString &message, VorUi::TextInputType type,
                  const QString &b1 = QString(), const QString &b2 = QString())
{
    QString text;
    if (VorUi *ui = VorUi::instance())
        ui->textInputBox(message, kSingleLineTitle, text, type, VorUi::TextInputIcon, b1, b2,
                         QString(), QString(), nullptr);
}

void notify(const QString &title, const QString &text, int seconds = 0)
{
    if (VorUi *ui = VorUi::instance())
        ui->notificationManager()->showNotification(title, text, seconds);
}

} // namespace

// The slot runs with context as its receiver, so destroying context drops the connection; the
// action is copied into the lambda.
void ServiceModeDialogTests::addButton(QWidget *window, QObject *context, QLayout *layout,
                                       const QString &text, std::function<void()> action)
{
    // "&" would make a shortcut letter of the next one instead of showing itself.
    auto *button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                   window);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, context, [action] { action(); });
}

QWidget *ServiceModeDialogTests::createTab(VorWindow *window, QObject *context)
{
    auto *page = new QWidget(window);
    auto *form = new QFormLayout(page);
    // Each caption gets its own flow layout, and the buttons wrap inside that row.
    const auto row = [form](const QString &caption) {
        auto *flow = new FlowLayout(-1, -1, -1);
        form->addRow(caption, flow);
        return flow;
    };
    const auto add = [window, context](QLayout *layout, const QString &text,
                                       std::function<void()> action) {
        addButton(window, context, layout, text, std::move(action));
    };

    FlowLayout *progress = row(QStringLiteral("Progress:"));
    add(progress, QStringLiteral("Simple progress"), [window] { runSimpleProgress(window); });
    add(progress, QStringLiteral("Progress with pause and preparing"),
        [window] { runPreparedProgress(window); });

    FlowLayout *boxes = row(QStringLiteral("Message boxes:"));
    add(boxes, QStringLiteral("Normal info"), [] { messageBox(kSingleLineMessage, VorUi::Info); });
    add(boxes, QStringLiteral("Long alert"), [] { messageBox(kLongMessage, VorUi::Alert); });
    add(boxes, QStringLiteral("Extra long"), [] { messageBox(kExtraLongMessage, VorUi::Info); });
    add(boxes, QStringLiteral("2 buttons (question)"), [] {
        messageBox(kLongMessage, VorUi::Question, QStringLiteral("NO"), QStringLiteral("YES"));
    });
    add(boxes, QStringLiteral("3 buttons"), [] {
        messageBox(kLongMessage, VorUi::Question, QStringLiteral("FIRST"),
                   QStringLiteral("SECOND"), QStringLiteral("THRID"));
    });
    add(boxes, QStringLiteral("Long text on buttons"),
        [] { messageBox(kLongMessage, VorUi::Question, kLongButton1, kLongButton2); });
    add(boxes, QStringLiteral("Remember choice"), [] {
        // The remembered choice lives in a static of ServiceModeWindow, so it lasts across
        // openings of this box.
        messageBox(kLongMessage, VorUi::Question, QStringLiteral("OK"), QString(), QString(),
                   &ServiceModeWindow::rememberChoiceState);
    });

    FlowLayout *inputs = row(QStringLiteral("Text input:"));
    add(inputs, QStringLiteral("Normal + any text"),
        [] { textInputBox(kSingleLineMessage, VorUi::AnyTextInput); });
    add(inputs, QStringLiteral("Long + not empty"),
        [] { textInputBox(kLongMessage, VorUi::NotEmptyTextInput); });
    add(inputs, QStringLiteral("Extra long"),
        [] { textInputBox(kExtraLongMessage, VorUi::AnyTextInput); });
    add(inputs, QStringLiteral("Password (any)"),
        [] { textInputBox(kLongMessage, VorUi::PasswordTextInput); });
    add(inputs, QStringLiteral("Password (not empty)"),
        [] { textInputBox(kLongMessage, VorUi::NotEmptyPasswordTextInput); });
    add(inputs, QStringLiteral("Long text on buttons"),
        [] { textInputBox(kLongMessage, VorUi::AnyTextInput, kLongButton1, kLongButton2); });

    FlowLayout *notifications = row(QStringLiteral("Notifications:"));
    add(notifications, QStringLiteral("Short"), [] { notify(kSingleLineTitle, kSingleLineMessage); });
    add(notifications, QStringLiteral("Long title"), [] { notify(kLongTitle, kSingleLineMessage); });
    add(notifications, QStringLiteral("Long message"), [] { notify(kSingleLineTitle, kLongMessage); });
    add(notifications, QStringLiteral("Long title & message"),
        [] { notify(kLongTitle, kLongMessage); });
    add(notifications, QStringLiteral("Extra title & message"),
        [] { notify(kExtraLongTitle, kExtraLongMessage); });
    add(notifications, QStringLiteral("Custom duration: 3 sec"),
        [] { notify(kSingleLineTitle, QStringLiteral("Custom duration: 3 sec"), 3); });
    add(notifications, QStringLiteral("Link (single line)"), [] {
        notify(QStringLiteral("Single line link"), QStringLiteral("Some text ") + link(1));
    });
    add(notifications, QStringLiteral("Link (multiple lines)"), [] {
        notify(QStringLiteral("Multiple lines link"), kLongMessage + QLatin1Char(' ') + link(1));
    });
    // Four links are used in order: one at each end of the title and one at each end of the
    // message.
    add(notifications, QStringLiteral("Extra long message + links"), [] {
        const QChar space(QLatin1Char(' '));
        notify(link(1) + space + kExtraLongTitle + space + link(2),
               link(3) + space + kExtraLongMessage + space + link(4));
    });
    return page;
}

void ServiceModeDialogTests::runSimpleProgress(QWidget *window)
{
    ProgressDialog *dialog = progressDialog();
    if (!dialog)
        return;
    // The dialog is reset before each run, so earlier values, titles and cancel state do not carry
    // over.
    dialog->reset();
    dialog->setPauseButtonVisible(false);
    dialog->setTitle(QStringLiteral("Эмуляция какого-то процесса"));
    dialog->setRange(0, 100);
    dialog->setValue(0);
    dialog->startProgress();

    QTimer *timer = emulationTimer(window, "SimpleProgressTimer", kTickInterval, false);
    // The tick adds 1 to the value. From 99 it sets 100, and the next tick sees 101 > 100 and
    // finishes, so a full run takes about 101 seconds.
    QPointer<ProgressDialog> guarded(dialog);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, guarded] {
        // If the dialog is gone, the timer deletes itself at the next tick.
        if (!guarded) {
            timer->deleteLater();
            return;
        }
        const int next = guarded->value() + 1;
        if (next > guarded->maximum()) {
            guarded->finishProgress(0);
            timer->stop();
            timer->deleteLater();
            return;
        }
        guarded->setValue(next);
        guarded->setTitle(QStringLiteral("Завершено: %1 из %2")
                              .arg(QString::number(next), QString::number(guarded->maximum())));
    });
    // Cancel ends the run at once. The timer is the context, so once the timer is deleted this
    // connection goes with it and a later run's cancel cannot reach it.
    QObject::connect(dialog, &ProgressDialog::cancelClicked, timer, [timer, guarded] {
        if (guarded)
            guarded->finishProgress(0);
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

void ServiceModeDialogTests::runPreparedProgress(QWidget *window)
{
    VorUi *ui = VorUi::instance();
    if (!ui)
        return;
    // The run goes on only when the box returns 2; any other answer returns here.
    const int answer = ui->messageBox(
        kPreparedIntro, QStringLiteral("Это эмуляция прогресса, длится 60 секунд."),
        VorUi::NoIcon, QStringLiteral("Нет, спасибо"), QStringLiteral("Все понятно"));
    if (answer != 2)
        return;
    ProgressDialog *dialog = progressDialog();
    if (!dialog)
        return;
    // The box ran an event loop: the window may be closing meanwhile.
    QPointer<QWidget> owner(window);
    if (!owner)
        return;
    dialog->reset();
    dialog->setPauseButtonVisible(true);
    // Until the prepare timer sets the maximum to 100, the tick treats a maximum of 0 or less as
    // the preparing phase and only logs.
    dialog->setTitle(QStringLiteral("Идет подсчет количества..."));
    dialog->startProgress();
    QPointer<ProgressDialog> guarded(dialog);

    QTimer *prepare = emulationTimer(window, "PrepareTimer", kPrepareDuration, true);
    // Fires once and deletes itself. It does nothing if the dialog is gone or was canceled while
    // preparing.
    QObject::connect(prepare, &QTimer::timeout, prepare, [prepare, guarded] {
        prepare->deleteLater();
        if (!guarded || guarded->wasCanceled())
            return;
        qCDebug(lcProgress) << "Message from emulator: prepare ok, set maximum to 100";
        guarded->setValue(0);
        guarded->setMaximum(100);
    });

    QTimer *timer = emulationTimer(window, "PreparedProgressTimer", kTickInterval, false);
    // Shared by every ending: it finishes the dialog only if it still exists, then stops and
    // deletes the timer.
    const auto finish = [timer, guarded] {
        if (guarded)
            guarded->finishProgress(0);
        timer->stop();
        timer->deleteLater();
    };
    // Cancel is checked before pause, so canceling during a pause still ends the run. A pause
    // while preparing returns without a title. After prepare the value goes 1, 2 up to 100, and
    // the tick that finds 100 finishes the run.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, guarded, finish] {
        qCDebug(lcProgress) << "Message from emulator: next iteration";
        if (!guarded) {
            finish();
            return;
        }
        if (guarded->wasCanceled()) {
            qCDebug(lcProgress) << "Message from emulator: cancel OK, finish process";
            finish();
        } else if (guarded->wasPaused()) {
            if (guarded->maximum() <= 0)
                return;
            qCDebug(lcProgress) << "Message from emulator: task paused, nothing to do";
            guarded->setTitle(QStringLiteral("Приостановлено"));
        } else if (guarded->maximum() <= 0) {
            qCDebug(lcProgress) << "Message from emulator: preparing, no changes";
        } else if (guarded->value() + 1 <= guarded->maximum()) {
            const int next = guarded->value() + 1;
            qCDebug(lcProgress) << "Message from emulator: next step, update progress" << next;
            guarded->setValue(next);
            guarded->setTitle(QStringLiteral("Готово: %1 из %2")
                                  .arg(QString::number(next), QString::number(guarded->maximum())));
        } else {
            qCDebug(lcProgress) << "Message from emulator: task end reached, finish process";
            finish();
        }
    });
    // A cancel click only changes the title. The run ends at the next tick that finds wasCanceled
    // true, up to a second later.
    QObject::connect(dialog, &ProgressDialog::cancelClicked, timer,
                     [guarded] {
                         if (guarded)
                             guarded->setTitle(QStringLiteral("Завершение операции..."));
                     });
    // Pausing changes only the title here; the tick then stops stepping while wasPaused is true.
    QObject::connect(dialog, &ProgressDialog::pauseClicked, timer, [guarded] {
        if (guarded)
            guarded->setTitle(QStringLiteral("Остановка..."));
    });
    // Both timers start together, so the tick already runs, logging only, during the five seconds
    // of preparing.
    prepare->start();
    timer->start();
}
