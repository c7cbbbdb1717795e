#include "vordesktopapp/widgets/vorsplash.h"

#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// How long the splash waits for the main window to be on the screen before it goes anyway.
constexpr qint64 kExposeWaitMs = 1000;

// The application object decides whether a main window follows the splash; an application
// that does not say so gets one.
bool isMainWindowNeeded()
{
    QObject *app = QCoreApplication::instance();
    if (!app || app->metaObject()->indexOfMethod("isMainWindowNeeded()") < 0)
        return true;
    bool needed = true;
    QMetaObject::invokeMethod(app, "isMainWindowNeeded", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, needed));
    return needed;
}

} // namespace

class VorSplash::Private
{
public:
    explicit Private(VorSplash *owner) : splash(owner) {}

    void animate();
    void onMinDurationReached();
    void finishWith(VorWindow *window);
    void dismiss();

    QPointer<VorSplash> splash;
    QString text;
    QColor textColor;
    QRect textRect;
    QString versionText;
    QColor versionColor;
    QRect versionRect;
    QTimer timer;
    QElapsedTimer elapsed;
    int interval = 0;
    int minDuration = 0;
    int minDots = 0;
    int maxDots = 0;
    int dots = 0;
    bool minDurationSignalled = false;
    // The minimum time passed before the application made its UI registry: the hand-over is
    // retried on the animation ticks until the registry is there.
    bool waitingForUi = false;
};

VorSplash::VorSplash(QRect screenRect, const QPixmap &pixmap, const QString &version,
                     int minDuration, int interval, int minDots, int maxDots,
                     const QPoint &textOffset, const QPoint &versionOffset, const QColor &textColor,
                     const QColor &versionColor)
    : QSplashScreen(pixmap), d(new Private(this))
{
    QScreen *screen = nullptr;
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->availableGeometry().contains(screenRect.center())) {
            screen = candidate;
            break;
        }
    }
    double ratio = 1.0;
    if (screen) {
        ratio = screen->devicePixelRatio();
    } else if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screenRect = primary->availableGeometry();
        ratio = primary->devicePixelRatio();
    }
    const QRect picture =
        QRectF(0, 0, pixmap.width() / ratio, pixmap.height() / ratio).toAlignedRect();

    d->textColor = textColor.isValid() ? textColor : QColor(Qt::white);
    d->versionColor = versionColor.isValid() ? versionColor : QColor(Qt::white);
    const QPoint text = textOffset.isNull() ? QPoint(105, 46) : textOffset;
    const QPoint ver = versionOffset.isNull() ? QPoint(20, 20) : versionOffset;
    d->textRect = picture.adjusted(text.x(), 0, 0, -text.y());
    d->versionRect = picture.adjusted(0, 0, -ver.x(), -ver.y());

    d->versionText = QStringLiteral("v%1").arg(version, 0, QLatin1Char(' '));
    d->interval = interval;
    d->minDuration = minDuration;
    d->minDots = minDots;
    d->maxDots = maxDots;
    d->dots = minDots;
    d->elapsed.start();
    d->timer.setSingleShot(true);
    d->timer.start(0);

    setAttribute(Qt::WA_DeleteOnClose);
    if (screenRect.isValid()) {
        QRect frame = geometry();
        frame.moveCenter(screenRect.center());
        setGeometry(frame);
    }
    connect(&d->timer, &QTimer::timeout, this, [this] { d->animate(); });
    connect(
        this, &VorSplash::minDurationReached, this, [this] { d->onMinDurationReached(); },
        Qt::QueuedConnection);
    qCDebug(lcSplash) << "Instance created" << this;
}

VorSplash::~VorSplash()
{
    qCDebug(lcSplash) << "Instance destroyed" << this;
}

QRect VorSplash::textRect() const
{
    return d->textRect;
}

QRect VorSplash::versionRect() const
{
    return d->versionRect;
}

QString VorSplash::text() const
{
    return d->text;
}

QString VorSplash::versionText() const
{
    return d->versionText;
}

void VorSplash::drawContents(QPainter *painter)
{
    painter->setPen(d->textColor);
    painter->drawText(d->textRect, Qt::AlignLeft | Qt::AlignBottom, d->text);
    painter->setPen(d->versionColor);
    painter->drawText(d->versionRect, Qt::AlignRight | Qt::AlignBottom, d->versionText);
}

void VorSplash::Private::animate()
{
    text = QCoreApplication::translate("Application", "Loading%1")
               .arg(QString(qMax(0, dots), QLatin1Char('.')));
    if (++dots > maxDots)
        dots = minDots;
    qCDebug(lcSplash) << "Animate dots:" << text;
    // Repainting at once also processes pending events, so the dots move during start-up
    // work that blocks the event loop.
    // Held outside this object: the splash, and this with it, may go during those events.
    const QPointer<VorSplash> alive(splash);
    splash->repaint();
    if (!alive)
        return;
    if (elapsed.elapsed() >= minDuration && !minDurationSignalled) {
        minDurationSignalled = true;
        emit splash->minDurationReached();
    } else if (waitingForUi && VorUi::instance()) {
        waitingForUi = false;
        QMetaObject::invokeMethod(
            splash.data(), [this] { onMinDurationReached(); }, Qt::QueuedConnection);
    }
    timer.start(interval);
}

void VorSplash::Private::onMinDurationReached()
{
    if (!isMainWindowNeeded()) {
        qCInfo(lcSplash) << "Splash min wait time is reached and app is ready. No need to show "
                            "mainwindow, simply close splash";
        dismiss();
        return;
    }
    qCInfo(lcSplash) << "Splash min wait time is reached and app is ready. Show existing "
                        "mainWindow or create it";
    VorUi *ui = VorUi::instance();
    if (ui && ui->mainWindow()) {
        qCInfo(lcSplash) << "Main window already exists. Finish splash using" << ui->mainWindow();
        finishWith(ui->mainWindow());
        return;
    }
    if (!ui) {
        qCInfo(lcSplash) << "UI registry still not exists, wait for it";
        waitingForUi = true;
        return;
    }
    qCInfo(lcSplash) << "Main window still not exists, connect to vorUi->mainWindowCreated()";
    QObject::connect(
        ui, &VorUi::mainWindowCreated, splash,
        [this](VorWindow *window) {
            qCInfo(lcSplash) << "Main window was created. Finish splash using" << window;
            finishWith(window);
        },
        Qt::QueuedConnection);
}

void VorSplash::Private::finishWith(VorWindow *window)
{
    timer.stop();
    if (!window) {
        dismiss();
        return;
    }
    window->showAndActivate(VorWindow::NoChange, false);
    // The splash stays until the window is on the screen, but waits for that from the event loop
    // rather than in a loop of its own: a box raised meanwhile (a timer's warning, say) would hold
    // such a loop, and the splash on the screen with it until the user answers.
    const QPointer<VorWindow> target(window);
    QElapsedTimer waited;
    waited.start();
    auto *poll = new QTimer(splash);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, splash, [this, target, waited, poll] {
        const QWindow *handle = target ? target->windowHandle() : nullptr;
        if (handle && !handle->isExposed() && waited.elapsed() < kExposeWaitMs)
            return;
        poll->stop();
        dismiss();
    });
    poll->start();
}

void VorSplash::Private::dismiss()
{
    timer.stop();
    splash->setAttribute(Qt::WA_DeleteOnClose, false);
    splash->close();
    // Deleted here, not by a deferred delete: a box that opens in the same turn of the event loop
    // (the sound warning, say) runs a loop of its own that holds deferred deletes back until the
    // user answers, and start-up counts as finished only when the splash is gone. Every caller
    // returns straight after, touching neither the splash nor this.
    delete splash.data();
}
