/*
 * Builds a frameless top-level window with an optional title bar and side column around a
 * replaceable central widget, and gives it its own border, shadow, moving, resizing, fading and
 * placement. The constructor picks a shadow renderer from compositor availability, which decides
 * whether a separate resizer, a shadow container or the window's own edges handle resizing. The
 * window filters its own events: mouse presses and moves drive edge resizing and dragging through
 * the private helpers, paint events draw the border, and state changes recompute the layout
 * margins. Static helpers place, centre and fade windows, and read and write their geometry under
 * a per-object-name key in the application settings.
 */
#include "vordesktopapp/widgets/vorwindow.h"

#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/animators/voropacityanimator.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/platform/win/dwmadapter.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/resizer.h"
#include "vordesktopapp/widgets/shadowcontainer.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

// The window buttons' pictures and the splash picture live in this static library.
static void initWindowResources()
{
    // Registers the library's embedded resources; the constructor calls this for every window,
    // before the title bar loads any pictures.
    Q_INIT_RESOURCE(windows);
}

namespace {

// Cleared after the first window's renderer is applied, so the one-time compositor and frame
// information is logged only once per process.
bool firstWindow = true;

// The application's settings object is its child (set at start-up).
VorSettings *appSettings()
{
    QObject *app = QCoreApplication::instance();
    // Only direct children of the application object are searched, so a settings object nested
    // deeper is not found; with no application instance this gives null.
    return app ? app->findChild<VorSettings *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A run of 84 hyphens that brackets each show-and-activate sequence in the geometry log.
const QString hyphens(84, QLatin1Char('-'));

} // namespace

// Holds all per-window state behind the public class; it watches the window through a guarded
// pointer, so its helpers check for a destroyed window only where they do so explicitly.
class VorWindow::Private
{
public:
    explicit Private(VorWindow *owner) : window(owner) {}

    void applyShadowRenderer(ShadowRendererType type);
    void updateMargins();
    bool handleMouseMove(QMouseEvent *event);
    bool pressEdge(QMouseEvent *event);
    bool moveEdge(QMouseEvent *event);
    void paintBorder();
    void logEvent(QEvent *event) const;

    QPointer<VorWindow> window;
    // The frame flags given to the constructor, tested later for Movable, Resizable and
    // MaximizeButton.
    int flags = 0;
    ShadowRendererType shadowRendererType = ShadowRendererType::Not_Set;
    QPointer<Resizer> resizer;
    QPointer<ShadowContainer> shadowContainer;
    QPointer<DwmAdapter> dwmAdapter;
    QPointer<VorTitleBar> titleBar;
    QPointer<QWidget> sideContainer;
    QPointer<QWidget> centralWidget;
    QPointer<QVBoxLayout> columnLayout;
    QBrush background;
    QColor borderColor;
    bool borderHighlight = true;
    // Border width as set; the effective width drops to zero while maximized or full screen.
    int borderWidth = 0;
    // Set when there is no compositor, so dragging follows the custom-shadow rules even though no
    // shadow is drawn.
    bool ownDrag = false;
    // Without a compositor a resize window would show as a dark band: the window's own edges
    // resize it instead.
    bool edgeResize = false;
    // Records that an edge cursor was set, so it is unset once the pointer leaves the edge band
    // and no sooner.
    bool edgeCursor = false;
    // Non-None only between a press on an edge and the release, while this window resizes itself
    // manually.
    Resizer::Area edgeArea = Resizer::None;
    QPoint edgePressPos;
    QRect edgeStartGeometry;
    // Set once a press has moved more than the drag threshold; from then on moves reposition the
    // window.
    bool dragging = false;
    // Null when no move-press is pending; the mouse-move handler ignores moves while it is null.
    QPoint pressGlobalPos;
    QPoint pressWindowPos;
    bool hovered = false;
    // Opacity the window rests at while the pointer is outside it; 1.0 turns off the hover fade.
    double idleOpacity = 1.0;
    QPointer<VorOpacityAnimator> opacityAnimator;
    QPointer<VorGeometryAnimator> geometryAnimator;
};

VorWindow::VorWindow(int frameFlags, QWidget *parent, ShadowRendererType renderer)
    : VorWidget(parent), d(new Private(this))
{
    initWindowResources();
    d->flags = frameFlags;
    // The vertical column holds the title bar and the central widget, with no spacing between
    // them.
    d->columnLayout = new QVBoxLayout;
    d->columnLayout->setSpacing(0);
    // Asks for a native window, which the renderer setup, native-event handling and system
    // move/resize requests work with.
    setAttribute(Qt::WA_NativeWindow, true);
    // Closing only hides the window; it is not deleted on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window filters its own events, so eventFilter sees them before the widget's own
    // handlers.
    installEventFilter(this);

    if (frameFlags & HasTitleBar) {
        d->titleBar = new VorTitleBar(this);
        d->columnLayout->addWidget(d->titleBar, 0);
        // Close is always present; minimize and maximize are added only when their frame flags are
        // set.
        int buttons = VorTitleBar::Close;
        if (frameFlags & MinimizeButton)
            buttons |= VorTitleBar::Minimize;
        if (frameFlags & MaximizeButton)
            buttons |= VorTitleBar::Maximize;
        d->titleBar->setButtons(buttons);
    }
    auto *central = new VorWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    d->centralWidget = central;
    // Added with stretch 0; a widget given later through setCentralWidget takes stretch 1.
    d->columnLayout->addWidget(central, 0);

    QBoxLayout *top = d->columnLayout;
    if (frameFlags & HasSideContainer) {
        // The row becomes the window's layout by being constructed with it, and the column nests
        // to the right of the side container.
        auto *row = new QHBoxLayout(this);
        row->setSpacing(0);
        // Created without a parent; adding it to the row, which is already installed on the
        // window, reparents it to the window.
        d->sideContainer = new VorWidget;
        row->addWidget(d->sideContainer);
        row->addLayout(d->columnLayout);
        top = row;
    } else {
        setLayout(d->columnLayout);
    }
    // A resizable window keeps both the layout's minimum and maximum sizes; otherwise only the
    // maximum is enforced.
    top->setSizeConstraint((frameFlags & Resizable) ? QLayout::SetMinAndMaxSize
                                                    : QLayout::SetMaximumSize);

    // Must run before the style colours are applied, because the shadow container it may create
    // receives the background brush and shadow settings.
    d->applyShadowRenderer(renderer);

    const VorStyle *style = VorStyle::instance();
    setBackground(QBrush(style->color(2)));
    setBorderColor(style->color(3));
    setBorderWidth(style->metric(0));
    // Shadow colour and size only matter when the custom renderer actually made a shadow
    // container.
    if (d->shadowRendererType == ShadowRendererType::Custom_D2D_Compatible && d->shadowContainer) {
        setShadowColor(style->color(4));
        setShadowSize(style->metric(1));
    }
    // Applied explicitly at the end; a border width equal to the stored zero would skip it in
    // setBorderWidth.
    d->updateMargins();
}

VorWindow::~VorWindow()
{
    // The shadow container is a separate widget, so it is scheduled for deletion rather than left
    // behind.
    if (d->shadowContainer)
        d->shadowContainer->deleteLater();
}

void VorWindow::Private::applyShadowRenderer(ShadowRendererType type)
{
    const bool composition = DwmAdapter::isCompositionEnabled();
    if (firstWindow)
        qCInfo(lcShadowRenderer) << "DWM is available:" << composition;
    if (type == ShadowRendererType::Default) {
        // The registry's answer; without one, the system frame's road.
        const VorUi *ui = VorUi::instance();
        // Without a UI singleton the choice falls back to the system-frame renderer, and so does a
        // UI that also answers Default.
        type = ui ? ui->shadowRendererType() : ShadowRendererType::DWM_API;
        if (type == ShadowRendererType::Default)
            type = ShadowRendererType::DWM_API;
    }
    // So after these steps, a request for the system-frame renderer without a compositor becomes
    // the custom one, and then, below, no shadow at all.
    if (type == ShadowRendererType::DWM_API && !composition) {
        qCWarning(lcShadowRenderer)
            << "DWM is not available, use ShadowRendererType::Custom_D2D_Compatible";
        type = ShadowRendererType::Custom_D2D_Compatible;
    }
    // X11 has no system frame to extend: with a compositor the library's shadow stands in for
    // it; without one a translucent shadow window would show as a black band, so there is none.
    if (type == ShadowRendererType::DWM_API)
        type = ShadowRendererType::Custom_D2D_Compatible;
    if (type == ShadowRendererType::Custom_D2D_Compatible && !composition) {
        // Example: no compositor and a Default request goes Default to DWM_API to
        // Custom_D2D_Compatible to Not_Set, with ownDrag on.
        type = ShadowRendererType::Not_Set;
        // Still a window that moves itself; only the shadow is left out.
        ownDrag = true;
    }
    shadowRendererType = type;

    qCDebug(lcShadowRenderer) << "Apply" << type << "shadow renderer";
    qCDebug(lcShadowRenderer) << "Current window flags" << window->windowFlags();
    qCDebug(lcShadowRenderer)
        << "We need to add 'Qt::Window' flags to get proper behavior even if there is a parent";
    // Qt::Window keeps the window top-level even when it has a parent, and the frameless hint
    // removes the system title bar and borders.
    window->setWindowFlags(window->windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    qCDebug(lcShadowRenderer) << "New window flags:" << window->windowFlags();

    if (type == ShadowRendererType::DWM_API) {
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        window->setAttribute(Qt::WA_DontCreateNativeAncestors);
        qCDebug(lcShadowRenderer) << "Create DwmAdapter";
        dwmAdapter = new DwmAdapter(window);
        if (titleBar) {
            dwmAdapter->setTitleBar(titleBar);
            for (VorButton *button : titleBar->findChildren<VorButton *>())
                dwmAdapter->addClickableWidget(button);
        }
        if (firstWindow) {
            qCInfo(lcShadowRenderer)
                << "DWM enable BlurBehind:" << dwmAdapter->isBlurBehindEnabled();
            qCInfo(lcShadowRenderer)
                << "DWM extend frame into client area:" << dwmAdapter->frameExtension();
        }
    } else if ((flags & Resizable) && composition) {
        qCDebug(lcShadowRenderer) << "Create custom resizer";
        resizer = new Resizer(window);
    } else if (flags & Resizable) {
        qCDebug(lcShadowRenderer) << "Resize by the window's own edges";
        edgeResize = true;
        // Mouse tracking is needed so moves without a pressed button arrive and the edge cursor
        // can follow the pointer.
        window->setMouseTracking(true);
    }
    if (type == ShadowRendererType::Custom_D2D_Compatible) {
        qCDebug(lcShadowRenderer) << "Create custom shadow";
        // Every custom renderer window gets a shadow container, resizable or not.
        shadowContainer = new ShadowContainer(window);
    }
    firstWindow = false;
}

void VorWindow::Private::updateMargins()
{
    if (!window)
        return;
    const bool maximized = window->isMaximized();
    // Maximized and full-screen windows have no border, so the margins collapse to zero.
    const int m = maximized || window->isFullScreen() ? 0 : borderWidth;
    QMargins margins(m, m, m, m);
    if (maximized && dwmAdapter) {
        // Example: at a device pixel ratio of 1, k is 8 and a maximized window with border 0 gets
        // margins 8, 7, 8, 8; at a ratio of 2, k is 4 and the margins are 4, 3, 4, 4.
        const int k = int(8 / window->devicePixelRatioF());
        margins = QMargins(m + k, m + k - 1, m + k, m + k);
    }
    if (QLayout *layout = window->layout())
        layout->setContentsMargins(margins);
    // Repaints because the border is drawn inside these margins and depends on the same state.
    window->update();
}

QWidget *VorWindow::centralWidget() const
{
    return d->centralWidget;
}

VorTitleBar *VorWindow::titleBar() const
{
    return d->titleBar;
}

DwmAdapter *VorWindow::dwmAdapter() const
{
    return d->dwmAdapter;
}

QWidget *VorWindow::sideWidget() const
{
    return d->sideContainer;
}

int VorWindow::frameFlags() const
{
    return d->flags;
}

VorWindow::ShadowRendererType VorWindow::shadowRendererType() const
{
    return d->shadowRendererType;
}

QBrush VorWindow::background() const
{
    return d->background;
}

QColor VorWindow::borderColor() const
{
    return d->borderColor;
}

bool VorWindow::borderHighlight() const
{
    return d->borderHighlight;
}

int VorWindow::borderWidthSetting() const
{
    return d->borderWidth;
}

int VorWindow::borderWidth() const
{
    // Zero while maximized or full screen, matching the margins updateMargins applies;
    // borderWidthSetting gives the stored value.
    return isMaximized() || isFullScreen() ? 0 : d->borderWidth;
}

int VorWindow::shadowSize() const
{
    // Zero unless the custom renderer owns a shadow container.
    return d->shadowRendererType == ShadowRendererType::Custom_D2D_Compatible && d->shadowContainer
               ? d->shadowContainer->shadowSize()
               : 0;
}

int VorWindow::visibleShadowSize() const
{
    // Also zero while the shadow container is hidden, for example after the window was minimized.
    return d->shadowContainer && d->shadowContainer->isVisible() ? shadowSize() : 0;
}

QColor VorWindow::shadowColor() const
{
    return d->shadowContainer ? d->shadowContainer->shadowColor() : QColor();
}

double VorWindow::idleOpacity() const
{
    return d->idleOpacity;
}

bool VorWindow::isHovered() const
{
    return d->hovered;
}

VorOpacityAnimator *VorWindow::opacityAnimator()
{
    // Created on first use; the guarded pointer lets a destroyed animator be replaced by a fresh
    // one on the next call.
    if (!d->opacityAnimator)
        d->opacityAnimator = new VorOpacityAnimator(this);
    return d->opacityAnimator;
}

VorGeometryAnimator *VorWindow::geometryAnimator()
{
    if (!d->geometryAnimator)
        d->geometryAnimator = new VorGeometryAnimator(this);
    return d->geometryAnimator;
}

void VorWindow::setTitle(const QString &title)
{
    // Sets both the system window title and the title bar's label, when the title bar has one.
    setWindowTitle(title);
    if (d->titleBar && d->titleBar->titleLabel())
        d->titleBar->titleLabel()->setText(title);
}

void VorWindow::setAppIcon(const QString &iconName)
{
    if (d->titleBar && d->titleBar->appIconLabel())
        d->titleBar->appIconLabel()->setIcon(iconName);
}

void VorWindow::setBackground(const QBrush &brush)
{
    // Unchanged brushes return early, so no repaint or shadow update happens.
    if (d->background == brush)
        return;
    d->background = brush;
    VorWidget::setBackgroundBrush(this, brush);
    // The shadow container takes the same background so its area matches the window.
    if (d->shadowContainer)
        d->shadowContainer->setBackground(brush);
    update();
}

void VorWindow::setBorderColor(const QColor &color)
{
    if (d->borderColor == color)
        return;
    d->borderColor = color;
    update();
}

void VorWindow::setBorderWidth(int width)
{
    if (d->borderWidth == width)
        return;
    d->borderWidth = width;
    // A width change reaches the layout margins as well as the painted border.
    d->updateMargins();
}

void VorWindow::setBorderHighlight(bool on)
{
    if (d->borderHighlight == on)
        return;
    d->borderHighlight = on;
    update();
}

void VorWindow::setShadowColor(const QColor &color)
{
    if (d->shadowRendererType == ShadowRendererType::Custom_D2D_Compatible && d->shadowContainer)
        d->shadowContainer->setShadowColor(color);
}

void VorWindow::setShadowSize(int size)
{
    if (d->shadowRendererType == ShadowRendererType::Custom_D2D_Compatible && d->shadowContainer)
        d->shadowContainer->setShadowSize(size);
}

void VorWindow::setIdleOpacity(double opacity)
{
    d->idleOpacity = opacity;
}

void VorWindow::setMinimizeButtonVisible(bool visible)
{
    if (!d->titleBar)
        return;
    const int buttons = d->titleBar->buttons();
    // Toggles the minimize bit only when its current state differs from the requested one, leaving
    // the other buttons as they are.
    if (bool(buttons & VorTitleBar::Minimize) != visible)
        d->titleBar->setButtons(buttons ^ VorTitleBar::Minimize);
}

void VorWindow::setNoActivate(bool on)
{
    // Only affects how the window is shown later; showAndActivate also skips activation while this
    // is set.
    setAttribute(Qt::WA_ShowWithoutActivating, on);
}

void VorWindow::setCentralWidget(QWidget *widget)
{
    if (!widget || !d->centralWidget || !d->columnLayout)
        return;
    // The new widget takes the old one's place in the column with stretch 1; the old one is
    // deleted later, so callers must not keep using it.
    const int index = d->columnLayout->indexOf(d->centralWidget);
    d->columnLayout->insertWidget(index, widget, 1);
    d->centralWidget->deleteLater();
    d->centralWidget = widget;
}

void VorWindow::setSideWidget(QWidget *widget, int stretch, Qt::Alignment alignment)
{
    auto *box = qobject_cast<QBoxLayout *>(layout());
    // The side container exists only with HasSideContainer, in which case the window's layout is
    // the row; otherwise nothing happens.
    if (!widget || !d->sideContainer || !box)
        return;
    box->insertWidget(box->indexOf(d->sideContainer), widget, stretch, alignment);
    d->sideContainer->deleteLater();
    d->sideContainer = widget;
}

void VorWindow::setStayOnTop(QWidget *window, bool on)
{
    if (!window)
        return;
    // Visibility is read before the flag change so the window is shown again only if it was
    // visible.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show(); // changing flags hides a window
}

void VorWindow::setShowInTaskbar(QWidget *window, bool show)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    Qt::WindowFlags flags = window->windowFlags();
    // Showing clears these bits except Qt::Window, so the window stays top-level; hiding sets all
    // of them.
    flags = show ? flags & ~Qt::WindowFlags(0xB & ~Qt::Window) : flags | Qt::WindowFlags(0xB);
    window->setWindowFlags(flags);
    if (visible)
        window->show();
}

bool VorWindow::isUnderCursor(QWidget *widget)
{
    // Compares the widget's geometry with the global cursor position, so the answer is meaningful
    // for top-level windows, whose geometry is in screen coordinates.
    return widget && widget->isVisible() && widget->geometry().contains(QCursor::pos());
}

bool VorWindow::isTranslucentWindow(QWidget *widget)
{
    // Only windows that have been created count, and either the translucent-background attribute
    // or an opacity below 1 makes them translucent.
    return widget && widget->testAttribute(Qt::WA_WState_Created) &&
           (widget->testAttribute(Qt::WA_TranslucentBackground) || widget->windowOpacity() < 1.0);
}

QList<QWidget *> VorWindow::ownedWindows(QWidget *window)
{
    QList<QWidget *> result;
    if (!window)
        return result;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window)
            continue;
        // Walks from the top-level's parent window up through each ancestor window, so windows
        // owned indirectly through another owned window are found too.
        for (QWidget *owner = top->parentWidget() ? top->parentWidget()->window() : nullptr; owner;
             owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr) {
            if (owner == window) {
                result.append(top);
                break;
            }
        }
    }
    return result;
}

void VorWindow::hideTranslucentOwnedWindows(QWidget *window, bool all)
{
    for (QWidget *owned : ownedWindows(window)) {
        if (!isTranslucentWindow(owned))
            continue;
        // With all set every translucent owned window is hidden; otherwise only resizers and
        // shadow containers are.
        if (all || qobject_cast<Resizer *>(owned) || qobject_cast<ShadowContainer *>(owned))
            owned->hide();
        clearLayeredStyle(owned);
    }
    if (isTranslucentWindow(window))
        clearLayeredStyle(window);
}

void VorWindow::clearLayeredStyle(QWidget *) {}

void VorWindow::translateUi()
{
    qCDebug(lcTranslator) << "Retranslate" << this;
    // Only the title bar's texts are retranslated here.
    if (d->titleBar)
        d->titleBar->translateUi();
}

void VorWindow::afterPaint() {}

bool VorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this)
        return VorWidget::eventFilter(watched, event);
    // Logs every event this filter sees, before handling it.
    d->logEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // An edge press takes priority over starting a drag.
        if (d->pressEdge(mouse))
            return true;
        if (!(d->flags & Movable) || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Records where the press happened and where the window was, as the base for computing
        // drag positions.
        d->pressGlobalPos = mouse->globalPos();
        d->pressWindowPos = pos();
        // The press is consumed, so child widgets under the cursor do not see it.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Releasing ends any manual edge resize or drag; the release still goes on to the widgets.
        d->edgeArea = Resizer::None;
        d->dragging = false;
        d->pressGlobalPos = QPoint();
        return false;
    case QEvent::MouseMove:
        // An active edge resize or edge-cursor update comes first; dragging is checked only
        // otherwise.
        if (d->moveEdge(static_cast<QMouseEvent *>(event)))
            return true;
        return d->handleMouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left double-click above the central widget, in the title area, of a window with a
        // maximize button toggles maximizing.
        if (!d->centralWidget || mouse->button() != Qt::LeftButton ||
            !(d->flags & MaximizeButton) || mouse->pos().y() >= d->centralWidget->y())
            return false;
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return true;
    }
    case QEvent::Enter:
        // With an idle opacity of 1 there is nothing to fade, so the animator is not even created.
        if (!qFuzzyCompare(d->idleOpacity, 1.0))
            opacityAnimator()->setOpacity(1.0, true, VorStyle::instance()->metric(13), false);
        // A disabled window does not count as hovered, but leaving it still emits leaved.
        if (isEnabled()) {
            d->hovered = true;
            emit hovered();
        }
        return false;
    case QEvent::Leave:
        if (!qFuzzyCompare(d->idleOpacity, 1.0))
            opacityAnimator()->setOpacity(d->idleOpacity, true, VorStyle::instance()->metric(13),
                                          false);
        d->hovered = false;
        emit leaved();
        return false;
    case QEvent::Paint:
        // The paint event is consumed after the border and the afterPaint hook run, so the
        // widget's own paintEvent never runs for this window.
        d->paintBorder();
        afterPaint();
        return true;
    case QEvent::Close:
        // Closing hides every translucent owned window, shadows and resizers included.
        hideTranslucentOwnedWindows(this, true);
        return false;
    case QEvent::WindowStateChange:
        // When minimized only the resizer and shadow windows are hidden; other owned windows keep
        // their state.
        if (isMinimized())
            hideTranslucentOwnedWindows(this, false);
        // Margins are recomputed on the next event loop pass, after the state change has been
        // handled.
        QTimer::singleShot(0, this, [this] { d->updateMargins(); });
        return false;
    default:
        return false;
    }
}

bool VorWindow::Private::pressEdge(QMouseEvent *event)
{
    // Manual edge resizing applies only to a left press on a window that is neither maximized nor
    // full screen.
    if (!edgeResize || !(event->buttons() & Qt::LeftButton) || window->isMaximized() ||
        window->isFullScreen())
        return false;
    const Resizer::Area area = Resizer::edgeAreaAt(window->size(), event->pos());
    if (area == Resizer::None)
        return false;
    // The window manager resizes where it can; otherwise the moves below do.
    QWindow *handle = window->windowHandle();
    // When the platform accepts a system resize, nothing is recorded and the release ends it;
    // otherwise later moves apply the offset to the recorded start geometry.
    if (handle && handle->startSystemResize(Resizer::edgesFor(area)))
        return true;
    edgeArea = area;
    edgePressPos = event->globalPos();
    edgeStartGeometry = window->geometry();
    return true;
}

bool VorWindow::Private::moveEdge(QMouseEvent *event)
{
    if (edgeArea != Resizer::None) {
        // The new geometry is always computed from the start geometry and the total cursor offset
        // since the press, not from the previous move.
        window->setGeometry(Resizer::resizedGeometry(window, edgeArea, edgeStartGeometry,
                                                     event->globalPos() - edgePressPos));
        return true;
    }
    // Edge cursors are updated only while no button is pressed, so a drag in progress keeps its
    // cursor.
    if (!edgeResize || event->buttons() != Qt::NoButton)
        return false;
    const Resizer::Area area = window->isMaximized() || window->isFullScreen()
                                   ? Resizer::None
                                   : Resizer::edgeAreaAt(window->size(), event->pos());
    if (area != Resizer::None) {
        window->setCursor(Resizer::cursorFor(area));
        edgeCursor = true;
    } else if (edgeCursor) {
        window->unsetCursor();
        edgeCursor = false;
    }
    return false;
}

bool VorWindow::Private::handleMouseMove(QMouseEvent *event)
{
    // Moves are ignored unless a move-press recorded a position.
    if (!centralWidget || pressGlobalPos.isNull())
        return false;
    const QPoint cursor = event->globalPos();
    const int distance = (cursor - pressGlobalPos).manhattanLength();
    // A window that moves itself without a shadow uses the custom renderer's drag rules.
    const ShadowRendererType rules =
        ownDrag ? ShadowRendererType::Custom_D2D_Compatible : shadowRendererType;
    switch (rules) {
    case ShadowRendererType::Custom_D2D_Compatible: {
        if (dragging) {
            window->move(pressWindowPos + (cursor - pressGlobalPos));
            return true;
        }
        const bool sideVisible = sideContainer && sideContainer->isVisible();
        const int side = sideVisible ? sideContainer->width() : 0;
        const int right = titleBar && titleBar->isVisible() ? titleBar->rightPartWidth() : 0;
        const bool maximized = window->isMaximized();
        const QPoint local = event->pos();
        double f = 1.0;
        bool counts = true;
        if (maximized) {
            // When maximized, a drag starts only between the side container and the title bar's
            // right part and above the central widget; f is the cursor's fraction across that
            // band.
            counts = side < local.x() && local.x() < window->width() - right &&
                     local.y() < centralWidget->y();
            f = double(local.x() - side) / double(window->width() - right - side);
        }
        // A drag starts only after more than 4 pixels of Manhattan distance from the press.
        if (!counts || distance <= 4)
            return false;
        dragging = true;
        if (!maximized) {
            // The window manager moves the window where it can.
            if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove()) {
                // When the window manager takes over the move, the local drag state is reset so
                // later moves are ignored until the next press.
                dragging = false;
                pressGlobalPos = QPoint();
            }
            return false;
        }
        // Restore under the cursor at the same fraction of the draggable width.
        const QSize s = window->sizeHint();
        // Example: width 1000, side 100, right part 200, cursor x 400 gives f = 300/700; a
        // restored width of 600 gives t = lround(300 * 3/7) = 129, so the window's left goes to
        // cursor x - 229.
        const int t = int(std::lround((s.width() - right - side) * f));
        pressWindowPos = QPoint(cursor.x() - side - t, 0);
        // Updates are suspended so restoring and moving appear as one step rather than a flash at
        // the old normal position.
        window->setUpdatesEnabled(false);
        window->showNormal();
        window->setGeometry(QRect(pressWindowPos, s));
        window->setUpdatesEnabled(true);
        return true;
    }
    case ShadowRendererType::DWM_API:
        // Here the first move past the threshold only marks dragging and passes the event on;
        // later moves reposition the window.
        if (!window->isMaximized() && !window->isFullScreen() && !dragging && distance > 4) {
            dragging = true;
            return false;
        }
        if (dragging) {
            window->move(pressWindowPos + (cursor - pressGlobalPos));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void VorWindow::Private::paintBorder()
{
    // No border is drawn when maximized, full screen or with zero width.
    if (window->isMaximized() || window->isFullScreen() || borderWidth == 0)
        return;
    QColor color = borderColor;
    // With highlighting on, the active window's border is 5 percent darker and an inactive one's
    // 15 percent lighter than the set colour.
    if (borderHighlight)
        color = window->isActiveWindow() ? color.darker(105) : color.lighter(115);
    QPainter painter(window);
    painter.setPen(
        QPen(QBrush(color), window->borderWidth(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    VorPainting::drawInnerRect(&painter, window->rect());
}

void VorWindow::Private::logEvent(QEvent *event) const
{
    // Logs only when both info and debug output are enabled for the geometry category.
    if (!lcWindowGeometry().isInfoEnabled() || !lcWindowGeometry().isDebugEnabled())
        return;
    switch (event->type()) {
    // Frequent or uninteresting event types are skipped so the log shows mostly window-level
    // changes.
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Paint:
    case QEvent::WindowIconChange:
    case QEvent::PaletteChange:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::Polish:
    case QEvent::LayoutRequest:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::EmbeddingControl:
    case QEvent::EnabledChange:
    case QEvent::ToolTip:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::CursorChange:
    case QEvent::InputMethodQuery:
        return;
    // Moves and resizes log their old and new values; all other events log only their type.
    case QEvent::Move: {
        auto *move = static_cast<QMoveEvent *>(event);
        qCDebug(lcWindowGeometry) << event->type() << "OldPos:" << move->oldPos()
                                  << "NewPos:" << move->pos();
        return;
    }
    case QEvent::Resize: {
        auto *resize = static_cast<QResizeEvent *>(event);
        qCDebug(lcWindowGeometry) << event->type() << "OldSize:" << resize->oldSize()
                                  << "NewSize:" << resize->size();
        return;
    }
    default:
        qCDebug(lcWindowGeometry) << event->type();
    }
}

bool VorWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // The DWM adapter gets the first chance at native messages and only with the system-frame
    // renderer; what it does not handle goes to the base class.
    if (d->shadowRendererType == ShadowRendererType::DWM_API && d->dwmAdapter &&
        d->dwmAdapter->handleNativeEvent(eventType, message, result))
        return true;
    return VorWidget::nativeEvent(eventType, message, result);
}

// ---- showing, placement and saved state ----

void VorWindow::showAndActivate(ShowStrategy strategy, bool forceActivation)
{
    qCDebug(lcWindowGeometry).noquote() << hyphens;
    qCDebug(lcWindowGeometry) << "Show and activate window" << this
                              << ", show strategy:" << strategy
                              << ", currently is visible:" << isVisible();
    // When centring on a parent, a minimized or hidden parent window is restored and shown first,
    // so there is something visible to centre on.
    QWidget *parent = parentWidget();
    if (parent && strategy == CenteredOnParent) {
        QWidget *parentWindow = parent->window();
        if (parentWindow->isMinimized()) {
            qCDebug(lcWindowGeometry)
                << "Parent is minimized, remove Qt::WindowMinimized flag in parent due to"
                << strategy;
            parentWindow->setWindowState(parentWindow->windowState() & ~Qt::WindowMinimized);
        }
        if (!parentWindow->isVisible()) {
            qCDebug(lcWindowGeometry)
                << "Parent is hidden, show and raiseparent window due to" << CenteredOnParent;
            parentWindow->show();
            parentWindow->raise();
        }
    }
    if (isMinimized()) {
        qCDebug(lcWindowGeometry) << "Target window is minimised, remove Qt::WindowMinimized flag.";
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    if (!isVisible()) {
        qCDebug(lcWindowGeometry) << "Window is hidden, show it";
        qCDebug(lcWindowGeometry) << "BEFORE QWidget::show()" << this << geometry();
        // A fixed-size window is resized to its laid-out hint before it is first shown.
        if (!(d->flags & Resizable))
            resize(layoutSizeHint(this));
        show();
        qCDebug(lcWindowGeometry) << "AFTER QWidget::show()" << this << geometry();
    }
    if (strategy != NoChange) {
        QRect r = geometry();
        // The target rectangle is never smaller than the minimum size.
        r.setWidth(qMax(r.width(), minimumWidth()));
        r.setHeight(qMax(r.height(), minimumHeight()));
        switch (strategy) {
        case CenteredOnParent:
            if (parent) {
                r.moveCenter(parent->window()->geometry().center());
            } else {
                const QList<QScreen *> screens = QGuiApplication::screens();
                const VorSettings *settings = appSettings();
                // An out-of-range saved screen number yields an empty rectangle, which falls back
                // to the primary screen.
                const int number = settings ? settings->get_lastScreen() : 0;
                QRect screen = number >= 0 && number < screens.size()
                                   ? screens.at(number)->geometry()
                                   : QRect();
                if (screen.isEmpty() && QGuiApplication::primaryScreen())
                    screen = QGuiApplication::primaryScreen()->geometry();
                r.moveCenter(screen.center());
            }
            break;
        case CursorPos:
            r.moveTopLeft(QCursor::pos());
            break;
        case CursorScreen:
            // The screen under the cursor is used when there is one, otherwise the primary screen.
            if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
                r.moveCenter(screen->geometry().center());
            else if (QGuiApplication::primaryScreen())
                r.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
            break;
        case NoChange:
            break;
        }
        if (r != geometry()) {
            // The rectangle is passed as its own anchor, with a step of 1 and no border, only to
            // keep it on screen.
            r = VorWidget::keepOnScreen(r, r, 1, 0);
            qCDebug(lcWindowGeometry) << "Update position due to" << strategy;
            qCDebug(lcWindowGeometry) << "Set geometry to" << r;
            setGeometry(r);
        }
    }
    qCDebug(lcWindowGeometry) << "Raise target window";
    raise();
    // Windows marked to show without activating are only raised.
    if (!testAttribute(Qt::WA_ShowWithoutActivating)) {
        if (forceActivation)
            qCDebug(lcWindowGeometry)
                << "Forced activation is requested (maybe from another app or from tray icon)";
        // Nothing system-wide is changed to take the foreground: raise and activate is all.
        if (forceActivation || !isActiveWindow())
            activateWindow();
    }
    qCDebug(lcWindowGeometry).noquote() << hyphens;
}

Qt::Edge VorWindow::placeNearRect(QWidget *, const QRect &anchor, Qt::Edge edge,
                                  Qt::AlignmentFlag alignment, bool animated, const QPoint &offset,
                                  int step)
{
    // Placement starts from the current position and the laid-out size hint, not the current size.
    const QRect start(pos(), layoutSizeHint(this));
    const int border = borderWidth();
    const auto place = [&](Qt::Edge e) {
        return VorWidget::keepOnScreen(
            anchor, VorWidget::rectAtEdge(anchor, start, e, alignment, offset), step, border);
    };
    QRect r = place(edge);
    // If the chosen edge overlaps the anchor, the opposite edge is tried and kept only if it does
    // not overlap; otherwise the first placement stays.
    if (r.intersects(anchor)) {
        // Starts as the top edge, which is the answer for a bottom edge, the only case that does
        // not set it.
        Qt::Edge opposite = Qt::TopEdge;
        switch (edge) {
        case Qt::TopEdge:
            opposite = Qt::BottomEdge;
            break;
        case Qt::LeftEdge:
            opposite = Qt::RightEdge;
            break;
        case Qt::RightEdge:
            opposite = Qt::LeftEdge;
            break;
        case Qt::BottomEdge:
            break;
        }
        const QRect other = place(opposite);
        if (!other.intersects(anchor)) {
            r = other;
            edge = opposite;
        }
    }
    const VorStyle *style = VorStyle::instance();
    if (isVisible()) {
        // A visible window slides to the new place; a hidden one jumps there, is shown nearly
        // transparent and then fades to its idle opacity.
        geometryAnimator()->setGeometry(r, true, style->metric(14), false);
    } else {
        setGeometry(r);
        if (!isVisible()) {
            setWindowOpacity(0.01);
            showAndActivate(NoChange, false);
        }
        opacityAnimator()->setOpacity(d->idleOpacity, animated, animated ? style->metric(13) : -1,
                                      false);
    }
    // The returned edge is the one actually used, which may be the opposite of the requested one.
    return edge;
}

void VorWindow::fadeIn()
{
    setVisibleAnimated(this, true, true, VorStyle::instance()->metric(13), false);
}

void VorWindow::fadeOut()
{
    // Fades to zero opacity only; this call does not hide the window.
    opacityAnimator()->setOpacity(0.0, true, VorStyle::instance()->metric(13), false);
}

void VorWindow::setGeometryAnimated(VorWindow *window, const QRect &target, bool animated,
                                    int duration, bool wait)
{
    if (!window)
        return;
    // A duration of -1 takes the style's geometry animation time, but only when animating.
    if (animated && duration == -1)
        duration = VorStyle::instance()->metric(14);
    window->geometryAnimator()->setGeometry(target, animated, duration, wait);
}

void VorWindow::setVisibleAnimated(VorWindow *window, bool visible, bool animated, int duration,
                                   bool wait)
{
    if (!window)
        return;
    if (visible && !window->isVisible()) {
        // A hidden window is shown nearly transparent first, so the fade starts from almost
        // invisible without a flash.
        window->setWindowOpacity(0.01);
        window->showAndActivate(NoChange, false);
    }
    if (animated && duration == -1)
        duration = VorStyle::instance()->metric(13);
    // Showing fades to the idle opacity rather than to 1.
    window->opacityAnimator()->setOpacity(visible ? window->d->idleOpacity : 0.0, animated,
                                          duration, wait);
}

void VorWindow::centerOnScreen(QWidget *widget)
{
    if (!widget)
        return;
    QRect r = widget->geometry();
    QScreen *screen = QGuiApplication::screenAt(r.center());
    // Centres on the work area of the screen under the widget's centre, or of the primary screen
    // when none is found.
    QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    r.moveCenter(area.center());
    widget->setGeometry(r);
}

QSize VorWindow::layoutSizeHint(QWidget *widget)
{
    // Every child's cached size hint is invalidated so the new hint reflects the current contents.
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->updateGeometry();
    widget->updateGeometry();
    // Rendering once polishes the tree and activates the layouts.
    widget->grab(QRect(QPoint(0, 0), QSize(-1, -1)));
    const QSize hint = widget->sizeHint();
    // Width is bounded first and, when the widget has height-for-width, the height is computed for
    // that bounded width, then bounded too.
    const int w = qBound(widget->minimumWidth(), hint.width(), widget->maximumWidth());
    const int h = qBound(widget->minimumHeight(),
                         widget->hasHeightForWidth() ? widget->heightForWidth(w) : hint.height(),
                         widget->maximumHeight());
    return QSize(w, h);
}

QString VorWindow::geometryKey(const QWidget *window)
{
    return window ? window->objectName() + QStringLiteral("_Geometry") : QString();
}

bool VorWindow::hasSavedGeometry(const QWidget *window)
{
    const VorSettings *settings = appSettings();
    // The key must exist exactly, compared case-sensitively; a missing settings object means there
    // is nothing saved.
    return window && settings &&
           settings->allKeys().contains(geometryKey(window), Qt::CaseSensitive);
}

QByteArray VorWindow::savedGeometry(const QWidget *window)
{
    const VorSettings *settings = appSettings();
    return window && settings ? settings->value(geometryKey(window)).toByteArray() : QByteArray();
}

void VorWindow::readState()
{
    const auto logState = [this](const char *what) {
        qCDebug(lcWindowGeometry) << what << geometry() << "sizeHint:" << sizeHint()
                                  << "minSizeHint:" << minimumSizeHint()
                                  << "minSize:" << minimumSize() << "maxSize:" << maximumSize();
    };
    logState("Begin read state. geom:");
    // A saved geometry that fails to restore is treated as no saved geometry.
    const bool restored = hasSavedGeometry(this) && restoreGeometry(savedGeometry(this));
    if (restored) {
        qCInfo(lcWindowGeometry) << "Restored previously saved geometry:" << geometry();
    } else if (!isVisible()) {
        resizeToDefaultSize();
        qCInfo(lcWindowGeometry) << "Loaded initial geometry:" << geometry();
    }
    logState("End read state. geom:");
}

void VorWindow::resizeToDefaultSize()
{
    // A maximized window keeps its state and size.
    if (windowState() & Qt::WindowMaximized)
        return;
    if (!testAttribute(Qt::WA_Resized)) {
        // The minimum size is used when both its dimensions are positive, else the size hint.
        const QSize size = minimumSize().isEmpty() ? sizeHint() : minimumSize();
        qCInfo(lcWindowGeometry) << "No saved geometry or screen configuration changed. Not yet "
                                    "resized explicitly. Resize to:"
                                 << size;
        resize(size);
    }
    // Only windows never moved explicitly are centred, so a position set by code is kept.
    if (!testAttribute(Qt::WA_Moved)) {
        qCInfo(lcWindowGeometry) << "No saved geometry or screen configuration changed. Not yet "
                                    "positioned explicitly. Move to screen center";
        centerOnScreen(this);
    }
}

void VorWindow::writeState()
{
    qCDebug(lcWindowGeometry) << "Write state. geom:" << geometry();
    VorSettings *settings = appSettings();
    if (!settings)
        return;
    settings->setValue(geometryKey(this), saveGeometry());
    const VorUi *ui = VorUi::instance();
    if (ui && ui->mainWindow() == this) {
        // Only the main window records its screen; the index is -1 if its screen is not in the
        // list, which showAndActivate then treats as out of range.
        const int number = QGuiApplication::screens().indexOf(screen());
        qCDebug(lcUi) << "Save main window last screen number:" << number;
        settings->set_lastScreen(number);
    }
}
