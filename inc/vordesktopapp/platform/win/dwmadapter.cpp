/*
 * Gives a frameless top-level widget resize and move handling on X11 by running its own hit test
 * and passing the result to the window manager. The adapter becomes a QObject child of the widget
 * it serves. hitTest builds a Frame in physical pixels from the window's frame geometry and checks
 * the resize bands through resizeHitTest. It then checks the title bar set by setTitleBar, where
 * widgets registered with addClickableWidget stay client area. startSystemMoveOrResize turns the
 * resulting code into a system move or an edge resize. Widgets are held through QPointer, so
 * destroyed ones drop out of the checks.
 */
#include "vordesktopapp/platform/win/dwmadapter.h"

#include "platform/x11/x11compositor.h"
#include "vordesktopapp/eventfilters/vorglobalmousewatcher.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cmath>

class DwmAdapter::Private
{
public:
    QPointer<QWidget> window;
    QPointer<QWidget> titleBar;
    bool blurBehind = false;
    // The starting margins; the constructor applies them only when a compositor runs.
    QMargins frameExtension{1, 0, 1, 1};
    // These are guarded pointers: a widget destroyed after registration reads as null, so
    // clickableWidgets skips it and hitTest never matches it against a title-bar child.
    QList<QPointer<QWidget>> clickableWidgets;
};

DwmAdapter::DwmAdapter(QWidget *window) : QObject(window), d(new Private)
{
    d->window = window;
    // winId() makes Qt create the native window now, so a window handle exists before the first
    // hit test or system move.
    if (window)
        window->winId();
    if (isCompositionEnabled())
        setExtendFrameIntoClientArea(d->frameExtension);
}

DwmAdapter::~DwmAdapter() = default;

bool DwmAdapter::isCompositionEnabled()
{
    return plat::x11::isCompositorRunning();
}

void DwmAdapter::setEnableBlurBehind(bool)
{
    // No blur behind windows exists here; the state stays as it was.
}

bool DwmAdapter::isBlurBehindEnabled() const
{
    return d->blurBehind;
}

void DwmAdapter::setExtendFrameIntoClientArea(const QMargins &margins)
{
    if (!isCompositionEnabled())
        return;
    // Without a compositor the early return leaves the old margins in place. Otherwise the margins
    // are always stored, but only a change is logged.
    const bool changed = margins != d->frameExtension;
    d->frameExtension = margins;
    if (d->window)
        d->window->winId();
    if (changed)
        qCInfo(lcShadowRenderer) << "DWM extend frame into client area changed to:" << margins;
}

QMargins DwmAdapter::frameExtension() const
{
    return d->frameExtension;
}

void DwmAdapter::setTitleBar(QWidget *titleBar)
{
    d->titleBar = titleBar;
}

void DwmAdapter::addClickableWidget(QWidget *widget)
{
    if (widget && !d->clickableWidgets.contains(widget))
        d->clickableWidgets.append(widget);
}

void DwmAdapter::addClickableWidgets(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets)
        addClickableWidget(widget);
}

QList<QWidget *> DwmAdapter::clickableWidgets() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &widget : d->clickableWidgets)
        if (widget)
            result.append(widget);
    return result;
}

int DwmAdapter::borderThickness(double devicePixelRatio)
{
    // Only the frame thickness scales with the ratio, not the padding: at ratio 1.5 the result is
    // 4*1.5+4 = 10, and at 1.0 it is 8.
    return int(std::lround(kFrameThickness * devicePixelRatio + kPaddedBorder));
}

// Later checks overwrite earlier ones, so top beats bottom, right beats left, and corners beat
// single edges. A fixed width disables the left and right bands and every corner; a fixed height
// disables top, bottom and every corner. Example: frame 0..800 x 0..600 with border 8 and point
// (3,595): left and bottom both hold, so the result is HtBottomLeft.
int DwmAdapter::resizeHitTest(const Frame &f, int x, int y)
{
    if (!f.resizable)
        return HtNowhere;
    const bool left = x >= f.left && x < f.left + f.border;
    const bool right = x < f.right && x >= f.right - f.border;
    const bool top = y >= f.top && y < f.top + f.border;
    const bool bottom = y < f.bottom && y >= f.bottom - f.border;
    int result = HtNowhere;
    if (!f.fixedWidth) {
        if (left)
            result = HtLeft;
        if (right)
            result = HtRight;
    }
    if (!f.fixedHeight) {
        if (bottom)
            result = HtBottom;
        if (top)
            result = HtTop;
    }
    if (!f.fixedWidth && !f.fixedHeight) {
        if (left && bottom)
            result = HtBottomLeft;
        if (right && bottom)
            result = HtBottomRight;
        if (left && top)
            result = HtTopLeft;
        if (right && top)
            return HtTopRight;
    }
    return result;
}

int DwmAdapter::hitTest(int x, int y) const
{
    QWidget *window = d->window;
    if (!window)
        return HtError;
    const double ratio = window->devicePixelRatioF();
    const QRect g = window->frameGeometry();
    Frame frame;
    // Logical geometry times the device pixel ratio gives physical pixels, the same unit as x and
    // y. right and bottom add the scaled size, so they lie one past the last pixel.
    frame.left = int(std::lround(g.x() * ratio));
    frame.top = int(std::lround(g.y() * ratio));
    frame.right = frame.left + int(std::lround(g.width() * ratio));
    frame.bottom = frame.top + int(std::lround(g.height() * ratio));
    const auto *vorWindow = qobject_cast<const VorWindow *>(window);
    // Only a VorWindow with the Resizable flag gets resize bands and a caption; any other widget
    // goes straight to the client-area test.
    frame.resizable = vorWindow && (vorWindow->frameFlags() & VorWindow::Resizable);
    if (frame.resizable) {
        frame.border = borderThickness(ratio);
        frame.fixedWidth = window->minimumWidth() == window->maximumWidth();
        frame.fixedHeight = window->minimumHeight() == window->maximumHeight();
        // HtNowhere is zero, so any nonzero resize code returns at once.
        if (const int code = resizeHitTest(frame, x, y))
            return code;
        if (QWidget *titleBar = d->titleBar) {
            const QPoint local = mapFromNativeScreen(titleBar, QPoint(x, y));
            // A point on empty title bar, or on a child that was not registered, counts as caption
            // and drags the window.
            if (titleBar->rect().contains(local)) {
                QWidget *child = titleBar->childAt(local);
                if (!child)
                    return HtCaption;
                // The widget childAt returns must equal a registered widget for the point to stay
                // client area.
                for (const QPointer<QWidget> &clickable : d->clickableWidgets)
                    if (clickable == child)
                        return HtClient;
                return HtCaption;
            }
        }
    }
    // The comparisons are strict, so a point exactly on the left or top edge is not client.
    if (frame.left < x && x < frame.right && frame.top < y && y < frame.bottom)
        return HtClient;
    return HtNowhere;
}

bool DwmAdapter::handleNativeEvent(const QByteArray &, void *, long *)
{
    return false;
}

bool DwmAdapter::startSystemMoveOrResize(const QPoint &globalPos)
{
    QWidget *window = d->window;
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return false;
    const double ratio = window->devicePixelRatioF();
    // globalPos is in logical pixels while hitTest expects physical ones, so it is scaled by the
    // same ratio. Caption starts a move and each edge or corner code starts a resize of those
    // edges. Client, nowhere and error return false.
    const int code =
        hitTest(int(std::lround(globalPos.x() * ratio)), int(std::lround(globalPos.y() * ratio)));
    switch (code) {
    case HtCaption:
        return handle->startSystemMove();
    case HtLeft:
        return handle->startSystemResize(Qt::LeftEdge);
    case HtRight:
        return handle->startSystemResize(Qt::RightEdge);
    case HtTop:
        return handle->startSystemResize(Qt::TopEdge);
    case HtBottom:
        return handle->startSystemResize(Qt::BottomEdge);
    case HtTopLeft:
        return handle->startSystemResize(Qt::TopEdge | Qt::LeftEdge);
    case HtTopRight:
        return handle->startSystemResize(Qt::TopEdge | Qt::RightEdge);
    case HtBottomLeft:
        return handle->startSystemResize(Qt::BottomEdge | Qt::LeftEdge);
    case HtBottomRight:
        return handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    default:
        return false;
    }
}
