#include "vordesktopapp/widgets/vorpopupmenu.h"

#include "vordesktopapp/animators/vorwheelanimator.h"
#include "vordesktopapp/eventfilters/vorchildwatcher.h"
#include "vordesktopapp/eventfilters/vorscrollareawatcher.h"
#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QBoxLayout>
#include <QCursor>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// The watcher connects item clicks to closing popups. connections holds each item's links, so they
// can be cut when the item leaves. subMenuButtons lets hover and hiding close open submenus.
// hoverTimer delays opening a submenu.
class VorPopupMenu::Private
{
public:
    VorChildWatcher *childWatcher = nullptr;
    bool closeOnItemClick = true;
    QBoxLayout *layout = nullptr;
    QHash<QWidget *, QList<QMetaObject::Connection>> connections;
    QPointer<QWidget> pendingVisible;
    QList<QPointer<VorPopupMenuButton>> subMenuButtons;
    QPointer<QWidget> hoveredChild;
    QTimer *hoverTimer = nullptr;
    QScrollArea *scrollArea = nullptr;
    VorWidget *scrollContent = nullptr;
};

// Any orientation other than Qt::Horizontal gives a vertical menu.
VorPopupMenu::VorPopupMenu(int orientation, QWidget *parent) : VorPopup(0, parent), d(new Private)
{
    if (orientation == Qt::Horizontal)
        d->layout = new QHBoxLayout(centralWidget());
    else
        d->layout = new QVBoxLayout(centralWidget());
    d->layout->setSpacing(0);
    d->layout->setContentsMargins(0, 0, 0, 0);
    const VorStyle *style = VorStyle::instance();
    setBackground(QBrush(style->color(9)));
    setBorderColor(style->color(10));
    setBorderWidth(style->metric(8));
    setShadowColor(style->color(11));
    setShadowSize(style->metric(9));
    setMinimumWidth(style->metric(12));
    watchChildren(centralWidget());
    d->hoverTimer = new QTimer(this);
    d->hoverTimer->setSingleShot(true);
    d->hoverTimer->setInterval(style->metric(11));
    connect(d->hoverTimer, &QTimer::timeout, this, &VorPopupMenu::onHoverTimeout);
    // Hiding the menu closes every submenu popup it opened.
    connect(this, &VorWidget::hided, this, &VorPopupMenu::onHidden);
}

VorPopupMenu::~VorPopupMenu() = default;

// Sets up the stored watcher without deleting the one it replaces; setScrollable deletes the old
// one itself.
void VorPopupMenu::watchChildren(QWidget *container)
{
    d->childWatcher = new VorChildWatcher(
        VorChildWatcher::WatchAdded | VorChildWatcher::WatchRemoved | VorChildWatcher::WatchEnter,
        container, this);
    connect(d->childWatcher, &VorChildWatcher::childWidgetAdded, this, &VorPopupMenu::onChildAdded);
    connect(d->childWatcher, &VorChildWatcher::childWidgetRemoved, this,
            &VorPopupMenu::onChildRemoved);
    connect(d->childWatcher, &VorChildWatcher::childWidgetEntered, this,
            &VorPopupMenu::onChildEntered);
}

// Runs once per menu; later calls do nothing. In directions, bit 1 allows a horizontal scroll bar
// and bit 2 a vertical one.
void VorPopupMenu::setScrollable(int directions)
{
    if (d->scrollArea)
        return;
    d->scrollContent = new VorWidget(this);
    d->scrollContent->setFocusPolicy(Qt::NoFocus);
    VorChildWatcher *oldWatcher = d->childWatcher;
    // The new watcher exists before the items move, so it can see them arrive on the content
    // widget.
    watchChildren(d->scrollContent);
    // The items move onto the content widget in their order; the old watcher sees them leave.
    QBoxLayout *oldLayout = d->layout;
    auto *layout = new QBoxLayout(oldLayout->direction(), d->scrollContent);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Spacers and other non-widget items move as they are. A widget's old layout item is deleted
    // because addWidget makes a new one.
    while (QLayoutItem *item = oldLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            delete item;
            layout->addWidget(widget);
        } else {
            layout->addItem(item);
        }
    }
    d->layout = layout;
    delete oldWatcher;
    // The emptied layout must go before the frame layout is installed, since a widget holds only
    // one layout. Pointers taken earlier from contentLayout are now invalid.
    delete oldLayout;

    d->scrollArea = new QScrollArea(centralWidget());
    d->scrollArea->setFocusPolicy(Qt::NoFocus);
    d->scrollArea->setFrameStyle(0);
    d->scrollArea->setWidget(d->scrollContent);
    d->scrollArea->setWidgetResizable(true);
    auto *frameLayout = new QVBoxLayout(centralWidget());
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(d->scrollArea);
    if (!(directions & 1))
        d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!(directions & 2))
        d->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QScrollBar *bar :
         {d->scrollArea->horizontalScrollBar(), d->scrollArea->verticalScrollBar()}) {
        new VorQMenuStyler(bar, 31);
        connect(bar, &QScrollBar::valueChanged, this, [this]() { emit contentScrolled(); });
    }
    new VorScrollAreaWatcher(d->scrollArea);
    auto *wheel = new VorWheelAnimator(d->scrollArea);
    // With only the horizontal direction allowed, the wheel animator's orientation is swapped.
    if (directions == 1)
        wheel->setOrientationSwapped(true);
}

bool VorPopupMenu::isScrollable() const
{
    return d->scrollArea;
}

QScrollArea *VorPopupMenu::scrollArea() const
{
    return d->scrollArea;
}

// A bar's thickness: a horizontal bar's hinted height or a vertical bar's hinted width; 0 when the
// menu does not scroll.
int VorPopupMenu::scrollBarExtent(Qt::Orientation orientation) const
{
    if (!d->scrollArea)
        return 0;
    if (orientation == Qt::Horizontal)
        return d->scrollArea->horizontalScrollBar()->sizeHint().height();
    return d->scrollArea->verticalScrollBar()->sizeHint().width();
}

// Only a direction whose bar is always off follows the content. Example: content 150 wide, bar
// hint 10, border width 1 give a hinted width of 150 + 10 + 2 = 162.
QSize VorPopupMenu::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (!d->scrollArea || !d->scrollContent)
        return hint;
    const QSize content = d->scrollContent->sizeHint();
    const int borders = 2 * borderWidth();
    if (d->scrollArea->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        hint.setWidth(content.width() + d->scrollArea->horizontalScrollBar()->sizeHint().height() +
                      borders);
    if (d->scrollArea->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        hint.setHeight(content.height() + d->scrollArea->verticalScrollBar()->sizeHint().width() +
                       borders);
    return hint;
}

// Runs on show and on a native window change, so a scroll requested while hidden takes effect once
// the window exists. It is done once, with 50 px margins.
void VorPopupMenu::showPendingWidget()
{
    if (!d->scrollArea || !d->pendingVisible)
        return;
    d->scrollArea->ensureWidgetVisible(d->pendingVisible, 50, 50);
    d->pendingVisible = nullptr;
}

void VorPopupMenu::showEvent(QShowEvent *event)
{
    showPendingWidget();
    VorPopup::showEvent(event);
}

bool VorPopupMenu::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange)
        showPendingWidget();
    return VorPopup::event(event);
}

void VorPopupMenu::onChildAdded(QWidget *child)
{
    // closeOnItemClick is read at click time, so changing it later also affects items added
    // earlier.
    const auto closeOnClick = [this]() {
        if (d->closeOnItemClick)
            VorPopup::closeAllPopups();
    };
    // Submenu buttons get no close links, so clicking one leaves the menu open.
    if (auto *submenu = qobject_cast<VorPopupMenuButton *>(child)) {
        d->subMenuButtons.append(submenu);
        return;
    }
    // operator[] makes an entry even for widgets that get no link; onChildRemoved takes it back
    // out.
    QList<QMetaObject::Connection> &list = d->connections[child];
    if (auto *button = qobject_cast<VorButton *>(child)) {
        list << connect(button, &VorButton::clicked, this, closeOnClick);
        // Only a toggle to on closes the popups.
        list << connect(button, &VorButton::toggled, this, [closeOnClick](bool on) {
            if (on)
                closeOnClick();
        });
    } else if (auto *view = qobject_cast<QListView *>(child)) {
        list << connect(view, &QListView::clicked, this, closeOnClick);
    }
}

void VorPopupMenu::onChildRemoved(QWidget *child)
{
    // The child may be half destroyed: compare addresses, never cast.
    for (int i = d->subMenuButtons.size() - 1; i >= 0; --i) {
        // The loop runs backwards so removeAt skips nothing; entries already destroyed are pruned
        // along the way.
        QWidget *entry = d->subMenuButtons.at(i).data();
        if (!entry || entry == child)
            d->subMenuButtons.removeAt(i);
    }
    // take removes the child's entry; an unknown child gives an empty list.
    for (const QMetaObject::Connection &connection : d->connections.take(child))
        disconnect(connection);
}

void VorPopupMenu::onChildEntered(QWidget *child)
{
    // Each enter restarts the delay, so only the last child entered is acted on.
    d->hoveredChild = child;
    d->hoverTimer->start();
}

void VorPopupMenu::onHoverTimeout()
{
    QWidget *child = d->hoveredChild;
    d->hoveredChild = nullptr;
    if (!child)
        return;
    // Nothing happens if the cursor has left the child by the time the delay ends.
    if (!child->rect().contains(child->mapFromGlobal(QCursor::pos())))
        return;
    // Hovering any item, not only a submenu button, closes the other open submenus.
    for (const QPointer<VorPopupMenuButton> &button : qAsConst(d->subMenuButtons)) {
        if (button && button != child && button->isPopupVisible())
            button->closePopup();
    }
    if (auto *submenu = qobject_cast<VorPopupMenuButton *>(child))
        submenu->showPopup();
}

void VorPopupMenu::onHidden()
{
    for (const QPointer<VorPopupMenuButton> &button : qAsConst(d->subMenuButtons)) {
        if (button && button->isPopupVisible())
            button->closePopup();
    }
}

VorPopupMenuButton *VorPopupMenu::addSubmenuButton(int buttonType, int edge, int alignment)
{
    auto *button = new VorPopupMenuButton(buttonType, 2, edge, alignment, this);
    addWidget(button);
    return button;
}

void VorPopupMenu::addWidget(QWidget *widget)
{
    d->layout->addWidget(widget);
}

VorButton *VorPopupMenu::addButton(int buttonType)
{
    VorButton *button = VorStyle::instance()->createButton(buttonType, nullptr, nullptr);
    addWidget(button);
    return button;
}

VorButton *VorPopupMenu::addItem(const QString &iconName, const QString &text, int buttonType)
{
    VorButton *button = addButton(buttonType);
    button->setIcon(iconName);
    button->setText(text);
    return button;
}

VorButton *VorPopupMenu::addTextItem(const QString &text, int buttonType)
{
    VorButton *button = addButton(buttonType);
    button->setText(text);
    return button;
}

VorButton *VorPopupMenu::addButtonWithCallback(const std::function<void()> &callback,
                                               int buttonType)
{
    VorButton *button = addButton(buttonType);
    // The callback is copied into the link; an empty one is ignored. The item's close-on-click
    // link is separate from it.
    connect(button, &VorButton::clicked, this, [callback]() {
        if (callback)
            callback();
    });
    return button;
}

VorButton *VorPopupMenu::addAction(const QString &iconName, const QString &text,
                                   const std::function<void()> &callback, int buttonType)
{
    VorButton *button = addButtonWithCallback(callback, buttonType);
    button->setIcon(iconName);
    button->setText(text);
    return button;
}

VorButton *VorPopupMenu::addTextAction(const QString &text, const std::function<void()> &callback,
                                       int buttonType)
{
    VorButton *button = addButtonWithCallback(callback, buttonType);
    button->setText(text);
    return button;
}

VorDelimiter *VorPopupMenu::addDelimiter(const QColor &color, int thickness, int offset)
{
    // The delimiter is always horizontal, whatever the menu's orientation.
    auto *delimiter = new VorDelimiter(color, thickness, 1, offset, Qt::Horizontal);
    addWidget(delimiter);
    return delimiter;
}

QBoxLayout *VorPopupMenu::contentLayout() const
{
    return d->layout;
}

void VorPopupMenu::ensureWidgetVisible(QWidget *widget)
{
    // Does nothing on a menu that does not scroll or for a null widget.
    if (!d->scrollArea || !widget)
        return;
    // While hidden, the request is kept for showPendingWidget; a later request replaces an earlier
    // one.
    if (isVisible())
        d->scrollArea->ensureWidgetVisible(widget, 50, 50);
    else
        d->pendingVisible = widget;
}

void VorPopupMenu::setCloseOnItemClick(bool close)
{
    d->closeOnItemClick = close;
}

bool VorPopupMenu::closeOnItemClick() const
{
    return d->closeOnItemClick;
}
