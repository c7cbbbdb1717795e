/*
 * Gives the toolkit's QMenu its own background and frame, painted from an event filter the menu
 * installs on itself, plus a soft shadow. The shadow is a separate translucent top-level window
 * holding one body widget with a drop-shadow effect. That window follows the menu's Show and Hide
 * events and is sized so its body lies exactly under the menu.
 */
#include "vordesktopapp/widgets/vormenu.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vormenustyle.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

class VorMenu::Private
{
public:
    VorMenuStyle *style = nullptr;
    QPointer<QWidget> shadowWindow;
    QWidget *shadowBody = nullptr;
    int blurRadius = 0;
};

// The proxy style is parented to the menu, so it lives exactly as long as the menu does.
VorMenu::VorMenu(QWidget *parent) : QMenu(parent), d(new Private)
{
    d->style = new VorMenuStyle(this);
    setStyle(d->style);
    // NoDropShadowWindowHint turns off the platform shadow, so only the toolkit's own shadow
    // window shows one.
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint | Qt::FramelessWindowHint);
    const VorStyle *style = VorStyle::instance();
    // One radius is used for both the blur and the shadow window's margins, so the blur always has
    // room to fade out inside that window.
    d->blurRadius = style->metric(9);
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setOffset(0, 2);
    effect->setColor(style->color(11));
    effect->setBlurRadius(d->blurRadius);

    // The window has no parent, so the menu does not own it; the destructor deletes it, and the
    // QPointer becomes null if it is destroyed elsewhere first.
    d->shadowWindow =
        new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    d->shadowWindow->setAttribute(Qt::WA_TranslucentBackground);
    d->shadowWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    // The shadow never takes clicks or focus away from the menu or the windows beneath it.
    d->shadowWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->shadowWindow->setAutoFillBackground(false);
    d->shadowBody = new QWidget(d->shadowWindow);
    // The body is filled with the menu's own background colour, so what shows around the menu is
    // only the blurred edge.
    QPalette palette(Qt::white, style->color(9));
    d->shadowBody->setPalette(palette);
    d->shadowBody->setAutoFillBackground(true);
    d->shadowBody->setGraphicsEffect(effect);
    auto *layout = new QVBoxLayout(d->shadowWindow);
    layout->setContentsMargins(d->blurRadius, d->blurRadius, d->blurRadius, d->blurRadius);
    layout->addWidget(d->shadowBody);
    installEventFilter(this);
}

VorMenu::~VorMenu()
{
    delete d->shadowWindow.data();
}

void VorMenu::setIconSize(int size)
{
    d->style->setIconSize(size);
}

int VorMenu::iconSize() const
{
    return d->style->iconSize();
}

QWidget *VorMenu::shadowWindow() const
{
    return d->shadowWindow;
}

bool VorMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Events for other objects, and every event once the shadow window is gone, go straight to
    // QMenu.
    if (watched != this || !d->shadowWindow)
        return QMenu::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        const VorStyle *style = VorStyle::instance();
        // The filter runs before QMenu's own painting, so background and frame are drawn first and
        // the items are painted over them.
        QPainter painter(this);
        painter.setBrush(style->color(9));
        painter.setPen(style->color(10));
        VorPainting::drawInnerRect(&painter, rect());
        break;
    }
    case QEvent::Show: {
        const int r = d->blurRadius;
        // The window grows by r on every side, which the layout margins take back, so the body
        // matches the menu. Example: a menu at (100,100), 200 x 300, with r = 8 gives a window at
        // (92,92), 216 x 316, and a body at (8,8), 200 x 300.
        d->shadowWindow->setGeometry(geometry().marginsAdded(QMargins(r, r, r, r)));
        d->shadowWindow->show();
        d->shadowWindow->raise();
        // raise then stackUnder leaves the shadow directly below the menu.
        d->shadowWindow->stackUnder(this);
        break;
    }
    case QEvent::Hide:
        d->shadowWindow->hide();
        break;
    default:
        break;
    }
    // The event is never consumed here; QMenu still handles every one.
    return QMenu::eventFilter(watched, event);
}
