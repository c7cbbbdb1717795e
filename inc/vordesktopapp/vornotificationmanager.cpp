/*
 * Shows small stay-on-top popup windows with a title, a linked text and a close button, stacked
 * upwards from the bottom-right corner of the primary screen's work area. showNotification builds
 * a window and a record keyed by a process-wide id, then animates the window in. The window's
 * shown signal starts its hide timer; a timeout, the close button, a link or a click hides it with
 * an animation, after which the window's hidden signal removes the record and schedules the
 * window's deletion. The manager filters each window's events to pause the timer while it is
 * hovered and to turn a left click into the program's callback. Each signal handler looks its
 * record up by id, so a handler that fires after removal does nothing.
 */
#include "vordesktopapp/vornotificationmanager.h"

#include "platform/registry/registry.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <atomic>

namespace {

// Shared by all managers and never reset, so ids start at 0 and are not reused within a process.
std::atomic<int> nextNotificationId{0};

} // namespace

class VorNotificationManager::Private
{
public:
    struct Notification
    {
        int id = 0;
        // These pointers turn null once the window and its children are deleted, and users of the
        // record check them before use.
        QPointer<VorWindow> window;
        QPointer<QLabel> titleLabel;
        QPointer<QLabel> textLabel;
        // A child of the window, so a test can find it; it ends with the record.
        QPointer<QTimer> hideTimer;
        // Where the left button went down; it is compared on release to tell a click from a drag.
        QPoint pressPos;
        std::function<void()> clickCallback;
    };

    explicit Private(VorNotificationManager *q) : q(q) {}

    int createNotification(const QString &title, const QString &text, int durationSeconds);
    void show(int id);
    void hide(int id);
    void remove(int id);
    Notification *find(int id);
    Notification *findByWindow(QObject *window);

    VorNotificationManager *q;
    // Records are owned here; only remove() and the destructor delete them.
    QList<Notification *> notifications;
};

VorNotificationManager::Private::Notification *VorNotificationManager::Private::find(int id)
{
    // A linear search; a removed or unknown id gives null, which each caller ignores.
    for (Notification *n : notifications) {
        if (n->id == id)
            return n;
    }
    return nullptr;
}

VorNotificationManager::Private::Notification *
VorNotificationManager::Private::findByWindow(QObject *window)
{
    for (Notification *n : notifications) {
        // A record whose window is already gone never matches.
        if (n->window && n->window == window)
            return n;
    }
    return nullptr;
}

int VorNotificationManager::Private::createNotification(const QString &title, const QString &text,
                                                        int durationSeconds)
{
    const VorStyle *style = VorStyle::instance();
    auto *n = new Notification;
    n->id = nextNotificationId++;
    const int id = n->id;

    // The window has no parent and deletes itself when closed, so its lifetime is separate from
    // the manager's; it takes neither focus nor activation.
    auto *window = new VorWindow(0, nullptr, VorWindow::ShadowRendererType::Default);
    n->window = window;
    VorWindow::setStayOnTop(window, true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setBorderWidth(style->metric(31));
    window->setFocusPolicy(Qt::NoFocus);
    window->setObjectName(QStringLiteral("NotificationWindow_%1").arg(id));
    window->setNoActivate(true);
    VorWindow::setShowInTaskbar(window, false);
    // Only the window itself is filtered, for hover and clicks.
    window->installEventFilter(q);

    // Captures the window and style by reference, so it is used only within this call.
    const auto makeLabel = [&](const QString &labelText, int sizeId, Qt::TextFormat format) {
        auto *label = new QLabel(window);
        label->setTextFormat(format);
        label->setText(labelText);
        label->setWordWrap(true);
        label->setFont(style->font(0, sizeId, false));
        VorWidget::setPaletteColor(label, QPalette::WindowText, style->textColor());
        return label;
    };
    // The title is shown as it is; the text is the program's markup (links), whatever it looks
    // like, so escaped names in it always show as written.
    n->titleLabel = makeLabel(title, 8, Qt::PlainText);
    n->textLabel = makeLabel(text, 9, Qt::RichText);

    // The timer starts when the window reports it is shown, so the show animation's length (metric
    // 28, the duration show() passes) is added: 3 seconds with a 250 ms animation gives 3250 ms.
    // Zero or negative seconds fall back to defaultDurationMs().
    const int interval =
        (durationSeconds > 0 ? durationSeconds * 1000 : defaultDurationMs()) + style->metric(28);
    n->hideTimer = new QTimer(window);
    n->hideTimer->setObjectName(QStringLiteral("HideTimer"));
    n->hideTimer->setSingleShot(true);
    n->hideTimer->setInterval(interval);

    // The layout below moves the button into the window's central widget.
    VorButton *close = style->createButton(5, ":/vorui/subcontrols/close-10.svg");
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setIconColorized(true);

    auto *layout = new QGridLayout(window->centralWidget());
    layout->setContentsMargins(style->margins(7));
    layout->setHorizontalSpacing(style->metric(32));
    layout->setVerticalSpacing(style->metric(33));
    layout->addWidget(n->titleLabel, 0, 0);
    layout->addWidget(close, 0, 1);
    layout->addWidget(n->textLabel, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // Each handler uses q as context, captures the id rather than the record, and looks the record
    // up again. A handler that fires after remove() therefore does nothing.
    connect(close, &VorButton::clicked, q, [this, id]() { hide(id); });
    connect(n->textLabel, &QLabel::linkActivated, q, [this, id](const QString &link) {
        qCDebug(lcNotifications) << "Notification id:" << id << "Link activated:" << link
                                 << "Emit linkActivated() and hide notification";
        // The link is opened only when a UI registry exists, but the notification hides either
        // way.
        if (VorUi *ui = VorUi::instance())
            ui->openLink(link);
        hide(id);
    });
    connect(window, &VorWidget::showed, q, [this, id]() {
        Notification *shown = find(id);
        if (!shown || !shown->hideTimer)
            return;
        qCDebug(lcNotifications) << "Notification id:" << id
                                 << "Timer start:" << shown->hideTimer->interval();
        shown->hideTimer->start();
    });
    connect(n->hideTimer, &QTimer::timeout, q, [this, id]() {
        qCDebug(lcNotifications) << "Notification id:" << id << "Timeout";
        hide(id);
    });
    // Hiding always ends in removal, so a hidden notification cannot be shown again by its id.
    connect(window, &VorWidget::hided, q, [this, id]() {
        qCDebug(lcNotifications) << "Notification id:" << id << "Window hided, remove notification";
        remove(id);
    });

    notifications.append(n);
    qCDebug(lcNotifications) << "Notification created. Id:" << id;
    return id;
}

void VorNotificationManager::Private::show(int id)
{
    Notification *n = find(id);
    // Showing twice, or showing a removed id, does nothing.
    if (!n || !n->window || n->window->isVisible())
        return;
    qCDebug(lcNotifications) << "Notification id:" << id << "Show";
    const VorStyle *style = VorStyle::instance();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    // New notifications stack above the others: bottom becomes the top edge of the highest visible
    // notification, or the work area's bottom when none is visible.
    int bottom = workArea.bottom();
    for (const Notification *other : notifications) {
        if (other->window && other->window->isVisible())
            bottom = qMin(bottom, other->window->y());
    }
    VorWindow *window = n->window;
    window->setMinimumWidth(style->metric(30));
    const QSize size = VorWindow::layoutSizeHint(window);
    const QMargins edge = style->margins(6);
    QRect target(QPoint(), size);
    // The right edge and the bottom keep the style's margin 6 gap from the work area and from the
    // notification below.
    target.moveBottomRight(QPoint(workArea.right() - edge.right(), bottom - edge.bottom()));
    // Placed 100 pixels below its target, then animated visible and slid up into place, both over
    // the metric 28 duration.
    window->setGeometry(target.translated(0, 100));
    const int duration = style->metric(28);
    VorWindow::setVisibleAnimated(window, true, true, duration, false);
    VorWindow::setGeometryAnimated(window, target, true, duration, false);
}

void VorNotificationManager::Private::hide(int id)
{
    Notification *n = find(id);
    // Only a visible window is hidden; the window's hidden signal then triggers remove().
    if (!n || !n->window || !n->window->isVisible())
        return;
    qCDebug(lcNotifications) << "Notification id:" << id << "hide";
    VorWindow::setVisibleAnimated(n->window, false, true, VorStyle::instance()->metric(29), false);
}

void VorNotificationManager::Private::remove(int id)
{
    Notification *n = find(id);
    if (!n)
        return;
    // Taken off the list first, so no later lookup by this id succeeds. The window gets
    // deleteLater rather than delete because remove() runs inside the window's own hidden signal.
    notifications.removeOne(n);
    // Nothing refers to a hidden window any more.
    if (n->window)
        n->window->deleteLater();
    delete n;
}

VorNotificationManager::VorNotificationManager(QObject *parent)
    : QObject(parent), d(new Private(this))
{
    qCDebug(lcNotifications) << "Instance created";
}

VorNotificationManager::~VorNotificationManager()
{
    // Records leave the list before their windows close, so any remove() triggered by closing
    // finds nothing. The filter is detached first so the closing window's events no longer reach
    // this manager.
    while (!d->notifications.isEmpty()) {
        Private::Notification *n = d->notifications.takeLast();
        if (n->window) {
            n->window->removeEventFilter(this);
            // The window deletes itself on close.
            n->window->close();
        }
        delete n;
    }
}

int VorNotificationManager::showNotification(const QString &title, const QString &text,
                                             int durationSeconds)
{
    // Creates the notification and shows it at once; the returned id is what setClickCallback
    // takes.
    const int id = d->createNotification(title, text, durationSeconds);
    d->show(id);
    return id;
}

void VorNotificationManager::setClickCallback(int id, std::function<void()> callback)
{
    // An unknown or already removed id is ignored; a second call replaces the earlier callback.
    if (Private::Notification *n = d->find(id))
        n->clickCallback = std::move(callback);
}

int VorNotificationManager::defaultDurationMs()
{
    // Read once per process from the user store: a stored 7 gives 7000 ms. A missing store, a
    // missing value or one that is not an integer gives 5000 ms.
    static const int duration = [] {
        const std::unique_ptr<QSettings> store = plat::registry::openUserStore();
        bool ok = false;
        const int seconds = store ? store
                                        ->value(plat::registry::storeKey(
                                            QStringLiteral("Control Panel\\Accessibility\\"),
                                            QStringLiteral("MessageDuration")))
                                        .toInt(&ok)
                                  : 0;
        return ok ? seconds * 1000 : 5000;
    }();
    return duration;
}

VorNotificationManager *VorNotificationManager::instance()
{
    VorUi *ui = VorUi::instance();
    // Null when no UI registry exists.
    return ui ? ui->notificationManager() : nullptr;
}

bool VorNotificationManager::eventFilter(QObject *object, QEvent *event)
{
    Private::Notification *n = d->findByWindow(object);
    if (!n)
        return QObject::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Hovering pauses the countdown; leaving restarts it with the full interval, not the time
        // left.
        if (n->hideTimer)
            n->hideTimer->stop();
        break;
    case QEvent::Leave:
        if (n->hideTimer)
            n->hideTimer->start();
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Recorded only when the left button is the only one down.
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton)
            n->pressPos = mouse->pos();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // A release within the drag distance of the press counts as a click: a press at (10,10)
        // and a release at (12,13) are 5 apart, which is a click when the drag distance is 10.
        const bool click =
            (mouse->pos() - n->pressPos).manhattanLength() < QApplication::startDragDistance();
        if (click && n->clickCallback) {
            // The id is copied first because the callback may end the record; hide() looks it up
            // again.
            const int id = n->id;
            n->clickCallback();
            d->hide(id);
        }
        break;
    }
    default:
        break;
    }
    // Events are never consumed, so the window still receives each of them.
    return QObject::eventFilter(object, event);
}
