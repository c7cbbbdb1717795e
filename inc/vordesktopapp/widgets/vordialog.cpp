/*
 * Builds a modal window whose central widget stacks a title delimiter, a content widget, a footer
 * delimiter and a footer row of buttons, and runs it in a local event loop. Each footer button
 * carries its result index as a dynamic property. Clicking a button, pressing Enter (the default
 * index) or a cancel key (index 0) calls done, which stores the result and closes the window. The
 * Hide event that follows stops the loop, and exec returns the stored result. When the parent
 * window is hidden or minimized, showing waits on the parent's showed signal through one pending
 * connection, which hiding, closing and destruction drop.
 */
#include "vordesktopapp/widgets/vordialog.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Property name under which addButton stores each button's index; the click handler reads it back
// from the button, so done gets the index stored on that button.
const char *const buttonIndexProperty = "VORPROP_ButtonIndex";
}

class VorDialog::Private
{
public:
    // Set only while exec runs its stack-local loop; as a QPointer it reads null once that loop
    // object is gone, so the destructor and the Hide handler never exit a dead loop.
    QPointer<QEventLoop> eventLoop;
    // Index that Enter picks; 0 means no default, so index 0 can never be the default and the
    // first button added with isDefault keeps it.
    int defaultIndex = 0;
    // Reset to 0 by exec and overwritten by done; exec returns whatever it holds when the loop
    // ends.
    int result = 0;
    // Buttons by index; adding a second button with the same index replaces the map entry, while
    // the earlier button stays in the footer and still ends the dialog with its own index.
    QMap<int, VorButton *> buttons;
    QPointer<VorDelimiter> titleDelimiter;
    QPointer<VorWidget> content;
    QPointer<VorDelimiter> footerDelimiter;
    QPointer<VorWidget> footer;
    QPointer<QHBoxLayout> footerLayout;
    // Style values copied at construction; the layout factories and spacer helpers below read
    // these copies.
    QMargins contentMargins;
    int horizontalSpacing = 0;
    int verticalSpacing = 0;
    // Connection that shows the dialog once its parent window shows; an empty connection means
    // nothing is waiting.
    QMetaObject::Connection pendingShow;
};

// HasTitleBar and Movable are added to whatever flags the caller passes. Qt::WindowModal blocks
// input only to the parent window, not to the whole application.
VorDialog::VorDialog(int flags, QWidget *parent)
    : VorWindow(flags | HasTitleBar | Movable, parent), d(new Private)
{
    const VorStyle *style = VorStyle::instance();
    setBackground(QBrush(style->color(5)));
    setBorderColor(style->color(6));
    setBorderWidth(style->metric(2));
    setMinimumSize(style->size(0));
    setWindowModality(Qt::WindowModal);
    d->contentMargins = style->margins(4);
    d->horizontalSpacing = style->metric(4);
    d->verticalSpacing = style->metric(5);

    // Zero margins and spacing let the delimiters run edge to edge, with the four parts touching.
    auto *layout = new QVBoxLayout(centralWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->titleDelimiter = new VorDelimiter(style->color(8), 1, 1, 0, Qt::Horizontal);
    d->content = new VorWidget;
    d->footerDelimiter = new VorDelimiter(style->color(8), 1, 1, 0, Qt::Horizontal);
    d->footer = new VorWidget;
    layout->addWidget(d->titleDelimiter);
    layout->addWidget(d->content);
    layout->addWidget(d->footerDelimiter);
    layout->addWidget(d->footer);
    d->footer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    d->footerLayout = new QHBoxLayout(d->footer);
    d->footerLayout->setContentsMargins(style->margins(5));
    d->footerLayout->setSpacing(style->metric(6));
    // The leading stretch pushes appended buttons to the right; prepend inserts at position 0,
    // before the stretch, so those buttons sit on the left.
    d->footerLayout->addStretch();

    d->titleDelimiter->setObjectName(QStringLiteral("TitleDelimiter"));
    d->content->setObjectName(QStringLiteral("DialogContent"));
    d->footerDelimiter->setObjectName(QStringLiteral("FooterDelimiter"));
    d->footer->setObjectName(QStringLiteral("Footer"));
}

VorDialog::~VorDialog()
{
    // A running exec returns 0.
    if (d->eventLoop)
        d->eventLoop->exit(0);
    // Disconnects a deferred show before the private state is destroyed.
    dropPendingShow();
}

// Returns null and does nothing when the footer layout is gone or the button is null. Otherwise
// the button gets the style's button minimum size, its index as a property and a place in the
// footer, and its clicked signal ends the dialog with that index. Example: addButton(1, ok, true)
// followed by addButton(2, other, true) leaves the default at 1.
VorButton *VorDialog::addButton(int index, VorButton *button, bool isDefault, bool prepend)
{
    if (!d->footerLayout || !button)
        return nullptr;
    button->setMinimumSize(VorStyle::instance()->size(1));
    button->setProperty(buttonIndexProperty, index);
    if (prepend)
        d->footerLayout->insertWidget(0, button);
    else
        d->footerLayout->addWidget(button);
    d->buttons[index] = button;
    if (isDefault && d->defaultIndex == 0)
        d->defaultIndex = index;
    connect(button, &VorButton::clicked, this,
            [this, button]() { done(button->property(buttonIndexProperty).toInt()); });
    return button;
}

VorButton *VorDialog::button(int index) const
{
    // QMap::value yields null for an index that was never added.
    return d->buttons.value(index);
}

VorButton *VorDialog::defaultButton() const
{
    // A defaultIndex of 0 stands for no default.
    return d->defaultIndex ? button(d->defaultIndex) : nullptr;
}

QWidget *VorDialog::contentWidget() const
{
    return d->content;
}

void VorDialog::setContentLayout(QLayout *layout)
{
    if (d->content)
        d->content->setLayout(layout);
}

QHBoxLayout *VorDialog::footerLayout() const
{
    return d->footerLayout;
}

VorDelimiter *VorDialog::titleDelimiter() const
{
    return d->titleDelimiter;
}

VorDelimiter *VorDialog::footerDelimiter() const
{
    return d->footerDelimiter;
}

QMargins VorDialog::contentMargins() const
{
    return d->contentMargins;
}

int VorDialog::horizontalSpacing() const
{
    return d->horizontalSpacing;
}

int VorDialog::verticalSpacing() const
{
    return d->verticalSpacing;
}

QGridLayout *VorDialog::createGridLayout() const
{
    // Each factory layout has zero outer margins and takes its spacing from the stored style
    // metrics; the caller owns it until it is installed on a widget.
    auto *layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(d->horizontalSpacing);
    layout->setVerticalSpacing(d->verticalSpacing);
    return layout;
}

QHBoxLayout *VorDialog::createHBoxLayout() const
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(d->horizontalSpacing);
    return layout;
}

QVBoxLayout *VorDialog::createVBoxLayout() const
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(d->verticalSpacing);
    return layout;
}

VorDelimiter *VorDialog::createDelimiter() const
{
    // Thickness follows the top content margin and the fourth argument gets half of it, so a top
    // margin of 12 gives 12 and 6.
    const int thickness = d->contentMargins.top();
    return new VorDelimiter(VorStyle::instance()->color(8), thickness, 1, thickness / 2,
                            Qt::Horizontal);
}

void VorDialog::addGridMarginSpacers(QGridLayout *grid, QSizePolicy::Policy horizontal,
                                     QSizePolicy::Policy vertical) const
{
    if (!grid)
        return;
    const QMargins m = d->contentMargins;
    // The counts are read before anything is added. For a grid with 3 columns and 4 rows, the
    // leading spacer goes to cell (0,0) and the trailing one to (4,2), a new row below the
    // content. qMax keeps the column non-negative.
    const int lastColumn = qMax(grid->columnCount() - 1, 0);
    const int nextRow = grid->rowCount();
    grid->addItem(new QSpacerItem(m.left(), m.top(), QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0);
    grid->addItem(new QSpacerItem(m.right(), m.bottom(), horizontal, vertical), nextRow,
                  lastColumn);
}

void VorDialog::addGridMarginSpacers(QGridLayout *grid, QSizePolicy::Policy vertical) const
{
    addGridMarginSpacers(grid, QSizePolicy::MinimumExpanding, vertical);
}

void VorDialog::addColumnSpacer(QGridLayout *grid, int column, int width) const
{
    if (!grid)
        return;
    const int w = width < 0 ? d->verticalSpacing : width;
    // The spacer sits in row 0 with zero height, so it shapes only the column's width.
    grid->addItem(new QSpacerItem(w, 0, w == 0 ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  0, column);
}

// A call made while the loop is running returns 0 at once. WA_DeleteOnClose is switched off for
// the run, so closing only ends the loop and the result can still be read from the private state;
// if the attribute was set, the dialog is deleted here afterwards. If the dialog is destroyed
// during the loop, the QPointer check returns 0 without touching freed state.
int VorDialog::exec()
{
    if (d->eventLoop)
        return 0;
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    d->result = 0;
    showForExec();
    QPointer<VorDialog> self(this);
    QEventLoop loop;
    d->eventLoop = &loop;
    // Returns when the Hide handler or the destructor exits the loop.
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    d->eventLoop = nullptr;
    const int result = d->result;
    if (deleteOnClose)
        delete this;
    return result;
}

// Waits only when the parent's top-level window is a VorWindow that is hidden or minimized; in
// every other case the dialog shows at once. A minimized parent is also flagged with
// QApplication::alert, where a duration of 0 keeps the alert until that window is activated.
void VorDialog::showForExec()
{
    dropPendingShow();
    auto *parentWindow =
        parentWidget() ? qobject_cast<VorWindow *>(parentWidget()->window()) : nullptr;
    if (parentWindow && (parentWindow->isHidden() || parentWindow->isMinimized())) {
        if (parentWindow->isMinimized())
            QApplication::alert(parentWindow, 0);
        d->pendingShow = connect(parentWindow, &VorWidget::showed, this, [this]() {
            // The lambda drops its own connection first, so a later showed signal does not show
            // the dialog a second time.
            dropPendingShow();
            showAndActivate(CenteredOnParent, false);
        });
        return;
    }
    showAndActivate(CenteredOnParent, false);
}

void VorDialog::done(int result)
{
    // The result is stored before close, because close hides the window and the Hide handler then
    // ends the loop that exec is waiting on.
    d->result = result;
    close();
}

bool VorDialog::isWaitingForParent() const
{
    return bool(d->pendingShow);
}

void VorDialog::dropPendingShow()
{
    if (d->pendingShow) {
        disconnect(d->pendingShow);
        d->pendingShow = QMetaObject::Connection();
    }
}

void VorDialog::setVisible(bool visible)
{
    // Hiding also cancels a show that is still waiting for the parent.
    if (!visible)
        dropPendingShow();
    // A dialog the user was answering hands the activation back to the window it belongs to
    // at once, as the window systems of the toolkit's origin do: on X11 the window manager
    // does it a moment later, or not at all, and meanwhile the program would count as
    // inactive (a notification would pop up over the next box).
    QWidget *owner =
        !visible && isActiveWindow() && parentWidget() ? parentWidget()->window() : nullptr;
    // The owner is captured before hiding, because isActiveWindow is only true while the dialog is
    // still shown.
    VorWindow::setVisible(visible);
    // Activation is handed back only when the owner is shown and not minimized, and no other
    // window took focus during the hide.
    if (owner && owner->isVisible() && !owner->isMinimized() && !QApplication::activeWindow()) {
        owner->activateWindow();
        QApplication::setActiveWindow(owner);
    }
}

bool VorDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return or Enter acts only when a default index is set; the cancel key sequence gives 0.
        // Both keys are consumed here, and other keys go on to VorWindow.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && d->defaultIndex) {
            done(d->defaultIndex);
            return true;
        }
        if (key->matches(QKeySequence::Cancel)) {
            done(0);
            return true;
        }
        break;
    }
    case QEvent::Hide:
        // A hide caused by minimizing a dialog that has a minimize button keeps exec running. Any
        // other hide ends exec with the result stored by done, or 0.
        if (d->eventLoop && d->eventLoop->isRunning() &&
            !((frameFlags() & MinimizeButton) && isMinimized()))
            d->eventLoop->exit(0);
        break;
    case QEvent::Close:
        // A close cancels any deferred show.
        dropPendingShow();
        break;
    default:
        break;
    }
    return VorWindow::event(event);
}
