/*
 * Builds a frameless window's title bar, laid out left to right as icon, left container, left
 * spacer, title, right spacer, right container and four window buttons. The buttons act on the
 * window through QPointer, so they do nothing once the window is gone. The bar filters the
 * window's state changes, which run updateButtons to swap maximise and restore, and the
 * containers' resizes, which run balanceTitle. balanceTitle widens one spacer so that a centred
 * title sits at the bar's centre. setButtons chooses which buttons may show.
 */
#include "vordesktopapp/widgets/vortitlebar.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorwidget.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

// Private state for VorTitleBar.
class VorTitleBar::Private
{
public:
    // Flags from the Button enum; 0 until setButtons, so all four buttons start hidden.
    int buttons = 0;
    QPointer<QWidget> window;
    QPointer<QHBoxLayout> mainLayout;
    QPointer<VorIconLabel> appIcon;
    QPointer<QLabel> title;
    QPointer<QWidget> leftWidgetsContainer;
    QPointer<QWidget> rightWidgetsContainer;
    QPointer<QHBoxLayout> leftWidgetsLayout;
    QPointer<QHBoxLayout> rightWidgetsLayout;
    QPointer<QWidget> leftSpacer;
    QPointer<QWidget> rightSpacer;
    QPointer<VorButton> minimizeButton;
    QPointer<VorButton> restoreButton;
    QPointer<VorButton> maximizeButton;
    QPointer<VorButton> closeButton;
};

namespace {

// Writes the new layout through the pointer it is given; the Maximum policy keeps the container no
// wider than its hint.
QWidget *container(QWidget *parent, const char *name, QPointer<QHBoxLayout> *layout)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    *layout = new QHBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

} // namespace

VorTitleBar::VorTitleBar(QWidget *window) : QWidget(window), d(new Private)
{
    d->window = window;
    VorStyle *style = VorStyle::instance();
    setObjectName(QStringLiteral("TitleBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // setPaletteColor also turns on background auto-fill.
    VorWidget::setPaletteColor(this, QPalette::WindowText, style->textColor());

    d->mainLayout = new QHBoxLayout(this);
    d->mainLayout->setContentsMargins(style->margins(0));
    d->mainLayout->setSpacing(0);

    d->appIcon = new VorIconLabel(this);
    d->appIcon->setObjectName(QStringLiteral("AppIcon"));
    d->appIcon->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    d->appIcon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->leftWidgetsContainer = container(this, "LeftWidgetsContainer", &d->leftWidgetsLayout);
    d->leftSpacer = new QWidget(this);
    d->leftSpacer->setObjectName(QStringLiteral("LeftSpacer"));
    d->title = new QLabel(this);
    d->title->setObjectName(QStringLiteral("Title"));
    // Window titles carry project and file names: never markup.
    d->title->setTextFormat(Qt::PlainText);
    // Keeps the horizontal policy and fixes the title's height at its hint.
    d->title->setSizePolicy(d->title->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    d->title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    d->title->setContentsMargins(style->margins(1));
    d->rightSpacer = new QWidget(this);
    d->rightSpacer->setObjectName(QStringLiteral("RightSpacer"));
    d->rightWidgetsContainer = container(this, "RightWidgetsContainer", &d->rightWidgetsLayout);

    // Each button is parented to the bar; the type number is passed straight through to
    // createButton.
    const auto windowButton = [&](int type, const char *icon, const char *name) {
        VorButton *button = style->createButton(type, icon, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    d->minimizeButton =
        windowButton(12, ":/vorui/subcontrols/WindowMinimize.png", "MinimizeButton");
    d->maximizeButton =
        windowButton(13, ":/vorui/subcontrols/WindowMaximize.png", "MaximizeButton");
    d->restoreButton = windowButton(14, ":/vorui/subcontrols/WindowRestore.png", "RestoreButton");
    d->closeButton = windowButton(15, ":/vorui/subcontrols/WindowClose.png", "CloseButton");

    // The order added is the order on screen; only the two containers get stretch 1.
    d->mainLayout->addWidget(d->appIcon, 0);
    d->mainLayout->addWidget(d->leftWidgetsContainer, 1);
    d->mainLayout->addWidget(d->leftSpacer, 0);
    d->mainLayout->addWidget(d->title, 0);
    d->mainLayout->addWidget(d->rightSpacer, 0);
    d->mainLayout->addWidget(d->rightWidgetsContainer, 1);
    for (VorButton *button : {d->minimizeButton.data(), d->maximizeButton.data(),
                              d->restoreButton.data(), d->closeButton.data()})
        d->mainLayout->addWidget(button, 0, Qt::AlignTop);

    // Window state changes run updateButtons and container resizes run balanceTitle, both through
    // eventFilter.
    if (window)
        window->installEventFilter(this);
    d->leftWidgetsContainer->installEventFilter(this);
    d->rightWidgetsContainer->installEventFilter(this);

    // The window may already be gone, since it is held by QPointer.
    connect(d->minimizeButton, &VorButton::clicked, this, [this] {
        QWidget *w = d->window;
        if (!w)
            return;
        // A modal dialog takes its whole chain of owners down with it.
        if (w->isModal())
            w = topLevelAncestor(w);
        w->showMinimized();
    });
    connect(d->maximizeButton, &VorButton::clicked, this, [this] {
        if (d->window)
            d->window->showMaximized();
    });
    connect(d->restoreButton, &VorButton::clicked, this, [this] {
        if (d->window)
            d->window->showNormal();
        // The button hides under the cursor; without a Leave its hover look would stay.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(d->restoreButton, &leave);
    });
    connect(d->closeButton, &VorButton::clicked, this, [this] {
        if (d->window)
            d->window->close();
    });
    // With no flags set yet, this hides every button.
    updateButtons();
    translateUi();
}

VorTitleBar::~VorTitleBar() = default;

void VorTitleBar::setButtons(int flags)
{
    // For example, Minimize | Close (5) shows those two buttons and hides maximise and restore.
    d->buttons = flags;
    updateButtons();
}

int VorTitleBar::buttons() const
{
    return d->buttons;
}

QLabel *VorTitleBar::titleLabel() const
{
    return d->title;
}

VorIconLabel *VorTitleBar::appIconLabel() const
{
    return d->appIcon;
}

QWidget *VorTitleBar::leftWidgetsContainer() const
{
    return d->leftWidgetsContainer;
}

QHBoxLayout *VorTitleBar::leftWidgetsLayout() const
{
    return d->leftWidgetsLayout;
}

QWidget *VorTitleBar::rightWidgetsContainer() const
{
    return d->rightWidgetsContainer;
}

QHBoxLayout *VorTitleBar::rightWidgetsLayout() const
{
    return d->rightWidgetsLayout;
}

QHBoxLayout *VorTitleBar::mainLayout() const
{
    return d->mainLayout;
}

VorButton *VorTitleBar::button(int which) const
{
    // The restore button has no flag here; restoreButton returns it.
    switch (which) {
    case Minimize:
        return d->minimizeButton;
    case Maximize:
        return d->maximizeButton;
    case Close:
        return d->closeButton;
    default:
        return nullptr;
    }
}

VorButton *VorTitleBar::restoreButton() const
{
    return d->restoreButton;
}

QWidget *VorTitleBar::leftSpacer() const
{
    return d->leftSpacer;
}

QWidget *VorTitleBar::rightSpacer() const
{
    return d->rightSpacer;
}

// Sums the size hints of buttons that are not explicitly hidden, plus the right container's hint.
int VorTitleBar::rightPartWidth() const
{
    int width = 0;
    for (VorButton *button : {d->minimizeButton.data(), d->maximizeButton.data(),
                              d->restoreButton.data(), d->closeButton.data()})
        if (button && !button->isHidden())
            width += button->sizeHint().width();
    if (d->rightWidgetsContainer)
        width += d->rightWidgetsContainer->sizeHint().width();
    return qMax(0, width);
}

void VorTitleBar::translateUi()
{
    // Looked up in the "Application" context; calling this again refreshes the tips after a
    // language change.
    const auto tip = [](VorButton *button, const char *text) {
        if (button)
            button->setToolTip(QCoreApplication::translate("Application", text));
    };
    tip(d->minimizeButton, "Minimize");
    tip(d->maximizeButton, "Maximize");
    tip(d->restoreButton, "Restore");
    tip(d->closeButton, "Close");
}

// Climbs from window to the owner's window until one has no parent: a dialog owned by a dialog
// owned by the main window gives the main window. Null gives null.
QWidget *VorTitleBar::topLevelAncestor(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void VorTitleBar::updateButtons()
{
    // Maximise and restore appear only with the Maximize flag, and then exactly one of them,
    // chosen by the window's current state.
    const bool maximized = d->window && d->window->isMaximized();
    const bool resizeButtons = d->buttons & Maximize;
    if (d->minimizeButton)
        d->minimizeButton->setVisible(d->buttons & Minimize);
    if (d->maximizeButton)
        d->maximizeButton->setVisible(resizeButtons && !maximized);
    if (d->restoreButton)
        d->restoreButton->setVisible(resizeButtons && maximized);
    if (d->closeButton)
        d->closeButton->setVisible(d->buttons & Close);
    balanceTitle();
}

// Left width is the icon's x plus its hint plus the left container's hint, and right width is
// rightPartWidth. The difference goes into the spacer on the narrower side: left 40 and right 130
// give a left spacer of 90.
void VorTitleBar::balanceTitle()
{
    if (!d->title || !d->leftSpacer || !d->rightSpacer)
        return;
    // A title that is not centred needs no balancing, so both spacers collapse to 0.
    if (!(d->title->alignment() & Qt::AlignHCenter)) {
        d->leftSpacer->setFixedWidth(0);
        d->rightSpacer->setFixedWidth(0);
        return;
    }
    const int left = qMax(0, d->leftWidgetsContainer->sizeHint().width() +
                                 d->appIcon->sizeHint().width() + d->appIcon->x());
    const int right = rightPartWidth();
    d->leftSpacer->setFixedWidth(right > left ? right - left : 0);
    d->rightSpacer->setFixedWidth(left > right ? left - right : 0);
}

bool VorTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize &&
        (watched == d->leftWidgetsContainer || watched == d->rightWidgetsContainer))
        balanceTitle();
    else if (event->type() == QEvent::WindowStateChange && watched == d->window)
        updateButtons();
    // Returns false so the watched objects still get every event.
    return false;
}

void VorTitleBar::paintEvent(QPaintEvent *)
{
    // Nothing: the window's background shows through.
}

void VorTitleBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Rebalanced on show, when the icon's position and the hints reflect the shown layout.
    balanceTitle();
}
