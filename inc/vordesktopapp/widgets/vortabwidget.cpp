/*
 * A tab widget made of checkable, auto-exclusive buttons in a bar beside a VorStackedWidget. Each
 * button maps to an int key that is also used as its page's index in the stack. A click goes
 * through onTabButtonToggled and setCurrentIndex to switchTo, which asks tabToggleRequest
 * listeners first and can be refused. The current key and the button-to-key hash are the state
 * that these paths share.
 */
#include "vordesktopapp/widgets/vortabwidget.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorstackedwidget.h"

#include <QBoxLayout>
#include <QHash>
#include <QPointer>

class VorTabWidget::Private
{
public:
    int tabPosition = Qt::TopEdge;
    int defaultButtonType = -1;
    // Stays -1 until the first tab is inserted.
    int currentKey = -1;
    QPointer<QWidget> tabBar;
    QPointer<QBoxLayout> tabBarLayout;
    // Maps buttons to keys; lookup by key is a linear scan in tabButton.
    QHash<VorButton *, int> buttons;
    QPointer<VorStackedWidget> stack;
};

VorTabWidget::VorTabWidget(int tabPosition, int buttonType, QWidget *parent)
    : VorWidget(parent), d(new Private)
{
    d->tabPosition = tabPosition;
    d->defaultButtonType = buttonType;
    // Left or right tabs give a horizontal main layout with a vertical column of buttons.
    const bool sideways = tabPosition == Qt::LeftEdge || tabPosition == Qt::RightEdge;
    QBoxLayout *layout;
    if (sideways) {
        layout = new QHBoxLayout(this);
        d->tabBar = new QWidget(this);
        d->tabBarLayout = new QVBoxLayout(d->tabBar);
    } else {
        layout = new QVBoxLayout(this);
        d->tabBar = new QWidget(this);
        d->tabBarLayout = new QHBoxLayout(d->tabBar);
    }
    for (QBoxLayout *l : {layout, d->tabBarLayout.data()}) {
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    d->stack = new VorStackedWidget(this);
    // Top and left bars come before the stack; right and bottom bars come after it.
    if (tabPosition == Qt::TopEdge || tabPosition == Qt::LeftEdge) {
        layout->addWidget(d->tabBar);
        layout->addWidget(d->stack);
    } else {
        layout->addWidget(d->stack);
        layout->addWidget(d->tabBar);
    }
}

VorTabWidget::VorTabWidget(int tabPosition, const QMetaEnum &tabs, int buttonType, QWidget *parent)
    : VorTabWidget(tabPosition, -1, parent)
{
    for (int i = 0; i < tabs.keyCount(); ++i)
        addTab(tabs.value(i), buttonType, nullptr);
    d->tabBarLayout->addStretch();
}

VorTabWidget::~VorTabWidget() = default;

bool VorTabWidget::insertTab(int key, QWidget *page, int buttonType, const char *iconName)
{
    // A duplicate key creates no button and leaves the page unused.
    if (tabButton(key))
        return false;
    VorButton *button = VorStyle::instance()->createButton(buttonType, iconName);
    button->setAutoExclusive(true);
    button->setCheckable(true);
    d->buttons.insert(button, key);
    d->tabBarLayout->addWidget(button);
    // QStackedWidget appends when the index is out of range, so key and position match only when
    // keys are inserted in range from 0.
    d->stack->insertWidget(key, page);
    // The first tab becomes current and is checked without a signal.
    if (d->stack->count() == 1) {
        d->stack->setCurrentWidget(page);
        button->setCheckedNoSignal(true);
        d->currentKey = 0;
    }
    // Connected after that silent check, so the initial check reaches no handler.
    connect(button, &VorButton::toggled, this, &VorTabWidget::onTabButtonToggled);
    return true;
}

bool VorTabWidget::insertTab(int key, QWidget *page)
{
    return insertTab(key, page, d->defaultButtonType, nullptr);
}

QWidget *VorTabWidget::addTab(int key, int buttonType, const char *iconName)
{
    // Parented to this, so the page is owned even when insertTab refuses it and it is scheduled
    // for deletion.
    auto *page = new QWidget(this);
    if (insertTab(key, page, buttonType, iconName))
        return page;
    page->deleteLater();
    return nullptr;
}

QWidget *VorTabWidget::addTab(int key)
{
    return addTab(key, d->defaultButtonType, nullptr);
}

void VorTabWidget::switchTo(int key, bool notify)
{
    // -1 is what onTabButtonToggled passes for a button missing from the hash.
    if (key == -1 || key == d->currentKey)
        return;
    VorButton *next = tabButton(key);
    VorButton *current = tabButton(d->currentKey);
    if (!next || !current)
        return;
    // Listeners get accept set to true and may clear it; on refusal the requested button is
    // unchecked silently and the current key stays.
    if (notify) {
        bool accept = true;
        emit tabToggleRequest(d->currentKey, key, accept);
        if (!accept) {
            next->setCheckedNoSignal(false);
            return;
        }
    }
    // Both changes are silent, so no toggled signal comes back into switchTo.
    current->setCheckedNoSignal(false);
    next->setCheckedNoSignal(true);
    d->stack->setCurrentIndex(key);
    d->currentKey = key;
    if (notify)
        emit currentChanged(key);
}

void VorTabWidget::setCurrentIndex(int key)
{
    switchTo(key, true);
}

void VorTabWidget::setCurrentIndexSilently(int key)
{
    switchTo(key, false);
}

void VorTabWidget::onTabButtonToggled(bool on)
{
    // Each switch also unchecks a button; those off toggles are ignored.
    if (!on)
        return;
    auto *button = qobject_cast<VorButton *>(sender());
    setCurrentIndex(d->buttons.value(button, -1));
    d->stack->setFocus();
}

bool VorTabWidget::isTabEnabled(int key) const
{
    VorButton *button = tabButton(key);
    return button && button->isEnabled();
}

void VorTabWidget::setTabEnabled(int key, bool enabled)
{
    if (VorButton *button = tabButton(key))
        button->setEnabled(enabled);
    // The page at position key is enabled or disabled together with its button.
    if (QWidget *page = d->stack->widget(key))
        page->setEnabled(enabled);
}

void VorTabWidget::setTabText(int key, const QString &text)
{
    if (VorButton *button = tabButton(key))
        button->setText(text);
}

QString VorTabWidget::tabText(int key) const
{
    VorButton *button = tabButton(key);
    return button ? button->text() : QString();
}

VorButton *VorTabWidget::tabButton(int key) const
{
    // Returns the first button with this key, or null when none has it.
    for (auto it = d->buttons.cbegin(); it != d->buttons.cend(); ++it) {
        if (it.value() == key)
            return it.key();
    }
    return nullptr;
}

QWidget *VorTabWidget::widget(int position) const
{
    return d->stack->widget(position);
}

int VorTabWidget::count() const
{
    return d->stack->count();
}

int VorTabWidget::indexOf(QWidget *page) const
{
    return d->stack->indexOf(page);
}

int VorTabWidget::currentIndex() const
{
    return d->currentKey;
}

QWidget *VorTabWidget::currentWidget() const
{
    return d->stack->widget(d->currentKey);
}

VorStackedWidget *VorTabWidget::stackedWidget() const
{
    return d->stack;
}

QWidget *VorTabWidget::tabBar() const
{
    return d->tabBar;
}

QBoxLayout *VorTabWidget::tabBarLayout() const
{
    return d->tabBarLayout;
}
