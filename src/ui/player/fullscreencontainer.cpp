/*
 * Moves the player's render and toolbar widgets into a frameless top-level window shown full
 * screen on the player's screen, and puts them back into the player's layout on leave. A
 * fixed-size placeholder keeps the player's layout from collapsing meanwhile. Both widgets must be
 * set before toggle, or enter does nothing. In full screen the toolbar overlays the bottom of the
 * picture; a global mouse watcher shows it on each move and restarts a single-shot timer that
 * fades it out once idle.
 */
#include "ui/player/fullscreencontainer.h"

#include "style.h"
#include "ui/player/player.h"
#include "ui/widgets/popupoverlay.h"
#include "vordesktopapp/animators/voropacityanimator.h"
#include "vordesktopapp/eventfilters/vorglobalmousewatcher.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

class FullscreenContainer::Private : public QObject
{
public:
    // Parented to the container, so it goes with it; the mouse watcher is in turn a child of
    // Private.
    explicit Private(FullscreenContainer *owner) : QObject(owner), container(owner) {}

    void enter();
    void leave();
    void layoutChildren();
    QScreen *screenOfPlayer() const;

    FullscreenContainer *container;
    PopupOverlay *hint = nullptr;
    Player *player = nullptr;
    QWidget *renderWidget = nullptr;
    QWidget *toolbarWidget = nullptr;
    // QPointers, so leave can delete them even after they were destroyed elsewhere; deleting null
    // does nothing.
    QPointer<QWidget> placeholder;
    QPointer<VorGlobalMouseWatcher> mouseWatcher;
    QTimer hideTimer;
    VorOpacityAnimator *toolbarAnimator = nullptr;
};

// The player is the parent, but Qt::Window makes this a separate top-level window.
FullscreenContainer::FullscreenContainer(Player *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), d(new Private(this))
{
    // A drop shadow hint has no meaning for a full-screen window here.
    setObjectName(QStringLiteral("FullscreenContainer"));
    d->player = parent;
    d->hint = new PopupOverlay(this);
    if (Style *style = Style::instance())
        style->setupPopupOverlay(d->hint, 1017);
    // Each mouse move restarts this 2500 ms countdown, so the toolbar fades only after that long
    // without movement.
    d->hideTimer.setSingleShot(true);
    d->hideTimer.setInterval(2500);
    connect(&d->hideTimer, &QTimer::timeout, this, &FullscreenContainer::hideToolbarIfIdle);
}

FullscreenContainer::~FullscreenContainer() = default;

void FullscreenContainer::setRenderWidget(QWidget *widget)
{
    d->renderWidget = widget;
}

void FullscreenContainer::setToolbarWidget(QWidget *widget)
{
    d->toolbarWidget = widget;
}

void FullscreenContainer::toggle()
{
    if (isVisible())
        d->leave();
    else
        d->enter();
}

bool FullscreenContainer::isHideTimerActive() const
{
    return d->hideTimer.isActive();
}

QScreen *FullscreenContainer::Private::screenOfPlayer() const
{
    // The screen the player's window is on, as the window system placed it.
    QWidget *window = player->window();
    // Falls back to the screen under the player's centre, then to the primary screen.
    if (window->windowHandle() && window->windowHandle()->screen())
        return window->windowHandle()->screen();
    if (QScreen *at = QGuiApplication::screenAt(player->mapToGlobal(player->rect().center())))
        return at;
    return QGuiApplication::primaryScreen();
}

void FullscreenContainer::Private::enter()
{
    if (!renderWidget || !toolbarWidget)
        return;
    const VorStyle *style = VorStyle::instance();
    // The placeholder takes the render and toolbar heights together: a 640×360 picture with a
    // 40-pixel toolbar gives 640×400.
    QSize size = renderWidget->size();
    size.rheight() += toolbarWidget->height();

    renderWidget->setParent(container);
    renderWidget->setContentsMargins(style->margins(1014));
    VorWidget::setBackgroundColor(renderWidget, Qt::black);
    renderWidget->show();
    toolbarWidget->setParent(container);
    if (QLayout *layout = toolbarWidget->layout())
        layout->setContentsMargins(style->margins(1016));
    VorWidget::setBackgroundColor(toolbarWidget, style->color(1015));
    toolbarWidget->show();

    placeholder = new QWidget(player);
    placeholder->setObjectName(QStringLiteral("FullscreenPlaceholder"));
    placeholder->setFixedSize(size);
    player->contentLayout()->addWidget(placeholder);

    QScreen *target = screenOfPlayer();
    // winId creates the native window, so windowHandle exists before the screen is set.
    container->winId();
    if (target && container->windowHandle())
        container->windowHandle()->setScreen(target);
    const QRect screen = target ? target->geometry() : QRect();
    // When the geometry already matches, setGeometry brings no resize event, so the children are
    // laid out directly; otherwise resizeEvent lays them out.
    if (container->geometry() == screen)
        layoutChildren();
    else
        container->setGeometry(screen);
    container->showFullScreen();
    emit player->fullscreenToggled(true);

    mouseWatcher = new VorGlobalMouseWatcher(this);
    connect(mouseWatcher.data(), &VorGlobalMouseWatcher::mouseMoved, this, [this]() {
        hideTimer.start();
        if (toolbarAnimator)
            toolbarAnimator->showAnimated();
    });
    hideTimer.start();
    // The animator is created once and kept across later enters.
    if (!toolbarAnimator)
        toolbarAnimator = new VorOpacityAnimator(toolbarWidget);
}

void FullscreenContainer::Private::leave()
{
    // This close is not spontaneous, so closeEvent accepts it.
    container->close();
    const VorStyle *style = VorStyle::instance();
    renderWidget->setContentsMargins(style->margins(1013));
    renderWidget->setAutoFillBackground(false);
    if (QLayout *layout = toolbarWidget->layout())
        layout->setContentsMargins(style->margins(1015));
    toolbarWidget->setAutoFillBackground(false);

    QBoxLayout *layout = player->contentLayout();
    if (placeholder)
        layout->removeWidget(placeholder);
    // Both widgets are appended to the end of the layout, render first, toolbar after it.
    layout->addWidget(renderWidget);
    layout->addWidget(toolbarWidget);
    renderWidget->show();
    toolbarWidget->show();
    delete placeholder.data();

    hideTimer.stop();
    if (toolbarAnimator)
        toolbarAnimator->showAnimated();
    delete mouseWatcher.data();
    emit player->fullscreenToggled(false);
}

void FullscreenContainer::Private::layoutChildren()
{
    if (!renderWidget || !toolbarWidget || renderWidget->parentWidget() != container ||
        toolbarWidget->parentWidget() != container)
        return;
    const int w = container->width();
    const int h = container->height();
    const int bar = VorStyle::instance()->metric(1025);
    renderWidget->setGeometry(0, 0, w, h);
    toolbarWidget->setGeometry(0, h - bar, w, bar);
    toolbarWidget->raise();
}

void FullscreenContainer::hideToolbarIfIdle()
{
    // Hides only when the toolbar is not under the mouse, no button is held, the player's slider
    // trim is free and no popup is open; otherwise it restarts the timer and checks again later.
    const bool held = QApplication::mouseButtons() != Qt::NoButton;
    const bool underMouse = d->toolbarWidget && d->toolbarWidget->underMouse();
    if (!underMouse && !held && d->player->isSliderTrimFree() &&
        !QApplication::activePopupWidget()) {
        if (d->toolbarAnimator)
            d->toolbarAnimator->hideAnimated();
    } else {
        d->hideTimer.start();
    }
}

void FullscreenContainer::keyPressEvent(QKeyEvent *event)
{
    // Keys start ignored so unhandled ones propagate, and none is handled while a mouse button is
    // down.
    event->ignore();
    if (QApplication::mouseButtons() != Qt::NoButton)
        return;
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Enter ||
        Player::isFullscreenKey(event)) {
        toggle();
        event->accept();
    } else if (Player::isPlayPauseKey(event)) {
        d->player->togglePlayPause();
        event->accept();
    }
}

void FullscreenContainer::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4, a close button) would strand the picture here.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

void FullscreenContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fills the window with the picture and lays the toolbar strip over its bottom: at 1920×1080
    // with a 60-pixel bar the toolbar sits at y 1020.
    d->layoutChildren();
}

void FullscreenContainer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The hint text is set on each show, so it is translated at the time it is shown.
    d->hint->setText(
        QCoreApplication::translate("MainWindow_Player", "Press ESC to exit from fullscreen mode"));
}
