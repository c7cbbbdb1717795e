/*
 * Ties a checkable button to a vertical popup menu it owns and places beside itself.
 * Private::showPopup is the one gate for every showing: it refuses while the popup is already up
 * or the button is hidden or disabled, asks aboutToShowPopup for a veto, then places the popup on
 * the set edge and alignment with the stored offset. The popup's showed and hided signals set the
 * checked state without emitting toggled, so in open mode 0 a click's toggle opens or closes the
 * popup without looping. In other modes event() swallows mouse presses, and mode 1 opens on Enter.
 */
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QEvent>

class VorPopupMenuButton::Private
{
public:
    void showPopup(bool animated);

    VorPopupMenuButton *q = nullptr;
    VorPopupMenu *popup = nullptr;
    int openMode = 0;
    int edge = Qt::BottomEdge;
    int alignment = Qt::AlignLeft;
    bool offsetSet = false;
    QPoint offset;
};

void VorPopupMenuButton::Private::showPopup(bool animated)
{
    // Both isHidden and isVisible are checked because a button that is not hidden itself is still
    // invisible under a hidden ancestor.
    if (popup->isVisible() || q->isHidden() || !q->isVisible() || !q->isEnabled())
        return;
    bool allow = true;
    q->aboutToShowPopup(&allow);
    if (!allow)
        return;
    // The button rect is given in global coordinates, so the popup lands beside the button
    // whatever widget it sits in.
    popup->placeNearRect(q->window(), VorWidget::globalRect(q), Qt::Edge(edge),
                         Qt::AlignmentFlag(alignment), animated, offset, 1);
}

VorPopupMenuButton::VorPopupMenuButton(int buttonType, int openMode, int edge, int alignment,
                                       QWidget *parent, bool deferOffset)
    : VorButton(parent), d(new Private)
{
    d->q = this;
    d->openMode = openMode;
    d->edge = edge;
    d->alignment = alignment;
    VorStyle::instance()->setupButton(this, buttonType, nullptr);
    setCheckable(true);
    // Parented to the button, so Qt deletes the popup with it.
    d->popup = new VorPopupMenu(Qt::Vertical, this);
    d->popup->addPassThroughWidget(this);
    d->popup->setObjectName(QStringLiteral("VorPopupButtonPopup"));
    // Only click mode follows toggled; in the other modes event() keeps mouse clicks from reaching
    // the button at all.
    if (openMode == 0) {
        connect(this, &VorButton::toggled, this, [this](bool on) {
            if (on)
                d->showPopup(true);
            else
                closePopup();
        });
    }
    // setCheckedNoSignal keeps toggled quiet; otherwise hiding the popup would uncheck, emit
    // toggled(false) and call closePopup again.
    connect(d->popup, &VorWidget::showed, this, [this]() { setCheckedNoSignal(true); });
    connect(d->popup, &VorWidget::hided, this, [this]() {
        setCheckedNoSignal(false);
        popupHidden();
    });
    // Keeps the popup's name derived from the button's: a button named Sort gets a popup named
    // "Sort Popup".
    connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
        d->popup->setObjectName(name + QStringLiteral(" Popup"));
    });
    // A popup must not stay open beside a button that has been hidden.
    connect(this, &VorWidget::hided, this, &VorPopupMenuButton::closePopup);
    // deferOffset lets a subclass call updatePopupOffset once it is fully built; from this
    // constructor only this class's version runs and inherits() sees only this class, so the
    // combo-box branch cannot match here.
    if (!deferOffset)
        updatePopupOffset();
}

VorPopupMenuButton::~VorPopupMenuButton() = default;

VorPopupMenu *VorPopupMenuButton::popup() const
{
    return d->popup;
}

bool VorPopupMenuButton::isPopupVisible() const
{
    return d->popup->isVisible();
}

void VorPopupMenuButton::closePopup()
{
    if (d->popup->isVisible())
        d->popup->close();
}

void VorPopupMenuButton::showPopup()
{
    d->showPopup(true);
}

void VorPopupMenuButton::showPopupNow()
{
    d->showPopup(false);
}

void VorPopupMenuButton::setPopupOffset(int x, int y)
{
    d->offset = QPoint(x, y);
    d->offsetSet = true;
}

QPoint VorPopupMenuButton::popupOffset() const
{
    return d->offset;
}

void VorPopupMenuButton::setPopupEdge(int edge)
{
    d->edge = edge;
}

void VorPopupMenuButton::setPopupAlignment(int alignment)
{
    d->alignment = alignment;
}

int VorPopupMenuButton::openMode() const
{
    return d->openMode;
}

void VorPopupMenuButton::updatePopupOffset()
{
    // An offset set by hand wins over the style default.
    if (d->offsetSet)
        return;
    const VorStyle *style = VorStyle::instance();
    // Combo boxes take both components from a style size; other buttons shift left and down by one
    // style metric, so a metric of 4 gives (-4, 4).
    if (inherits("VorComboBox")) {
        const QSize size = style->size(3);
        d->offset = QPoint(size.width(), size.height());
    } else {
        const int m = style->metric(10);
        d->offset = QPoint(-m, m);
    }
}

void VorPopupMenuButton::aboutToShowPopup(bool *) {}

void VorPopupMenuButton::popupHidden() {}

bool VorPopupMenuButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Accepting and returning true keeps VorButton from seeing the event, so hover and
        // code-driven buttons never toggle from the mouse.
        if (d->openMode != 0) {
            event->accept();
            return true;
        }
        break;
    case QEvent::Enter:
        // Enter reaches every mode but opens only in hover mode; showPopup ignores it while the
        // popup is already visible.
        if (d->openMode == 1)
            d->showPopup(true);
        break;
    default:
        break;
    }
    return VorButton::event(event);
}
