#include "vordesktopapp/widgets/vorpopupmenu.h"

#include "vordesktopapp/eventfilters/vorchildwatcher.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"

#include <QBoxLayout>
#include <QHash>
#include <QListView>
#include <QPointer>

class VorPopupMenu::Private
{
public:
    VorChildWatcher *childWatcher = nullptr;
    bool closeOnItemClick = true;
    QBoxLayout *layout = nullptr;
    QHash<QWidget *, QList<QMetaObject::Connection>> connections;
    QPointer<QWidget> pendingVisible;
};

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
    setMinimumWidth(style->metric(12));
    d->childWatcher = new VorChildWatcher(
        VorChildWatcher::WatchAdded | VorChildWatcher::WatchRemoved | VorChildWatcher::WatchEnter,
        centralWidget(), this);
    connect(d->childWatcher, &VorChildWatcher::childWidgetAdded, this, &VorPopupMenu::onChildAdded);
    connect(d->childWatcher, &VorChildWatcher::childWidgetRemoved, this,
            &VorPopupMenu::onChildRemoved);
}

VorPopupMenu::~VorPopupMenu() = default;

void VorPopupMenu::onChildAdded(QWidget *child)
{
    const auto closeOnClick = [this]() {
        if (d->closeOnItemClick)
            VorPopup::closeAllPopups();
    };
    QList<QMetaObject::Connection> &list = d->connections[child];
    if (auto *button = qobject_cast<VorButton *>(child)) {
        list << connect(button, &VorButton::clicked, this, closeOnClick);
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
    for (const QMetaObject::Connection &connection : d->connections.take(child))
        disconnect(connection);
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
