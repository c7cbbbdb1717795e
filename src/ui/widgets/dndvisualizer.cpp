#include "ui/widgets/dndvisualizer.h"

#include "platform/x11/x11compositor.h"
#include "ui/widgets/dragicon.h"
#include "ui/widgets/dropindicator.h"
#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

// The animator keeps the names as views: they must outlive it.
const char highlightName[] = "indicatorHighlight";
const char shadeName[] = "iconShade";
const char scaleName[] = "iconScale";

} // namespace

bool DragParams::operator==(const DragParams &other) const
{
    return dragType == other.dragType && hasGraphic == other.hasGraphic &&
           hasAudio == other.hasAudio && hotSpot == other.hotSpot &&
           iconMargins == other.iconMargins && extra == other.extra;
}

class DndVisualizer::Private
{
public:
    explicit Private(DndVisualizer *owner) : q(owner) {}

    // Moves a named animation to the end of the requested state. A jump moves only the
    // animation's time, so the value of that end is written here as well: the next frame must
    // not show a value left over from the previous run.
    void setState(const char *name, bool on, bool animated);
    void followCursor();

    DndVisualizer *q;
    QPointer<DropIndicator> indicator;
    QPointer<DragIcon> icon;
    QPointer<CursorPoller> poller;
    QPointer<VorPropertyAnimator> animator;
    DragParams params;
    bool iconEnabled = false;
    CursorPoller::Source cursorSource;
};

void DndVisualizer::Private::setState(const char *name, bool on, bool animated)
{
    animator->setState(name, on, animated);
    if (animated)
        return;
    const VorAnimationParams params = animator->animationParams(name);
    q->setProperty(name, on ? params.endValue : params.startValue);
}

void DndVisualizer::Private::followCursor()
{
    if (!poller) {
        poller = new CursorPoller(q);
        poller->setSource(cursorSource);
        QObject::connect(poller, &CursorPoller::moved, q, [this](const QPoint &globalPos) {
            if (icon)
                icon->setCursorPos(globalPos);
        });
    }
    if (poller->isRunning())
        poller->poll();
    else
        poller->start();
    // The first reading may equal the last one of an earlier drag, which reports nothing.
    icon->setCursorPos(poller->position());
}

DndVisualizer::DndVisualizer(QObject *parent) : QObject(parent), d(new Private(this))
{
    qRegisterMetaType<DragParams>("DragParams");
    VorUi *ui = VorUi::instance();
    if (ui && ui->mainWindow())
        createOverlays(ui->mainWindow());
    // A main window made later (the first one closed and a new one opened) gets the overlays
    // too: the old ones went with their window.
    if (ui) {
        connect(ui, &VorUi::mainWindowCreated, this, [this](VorWindow *mainWindow) {
            createOverlays(mainWindow);
            setupAnimations();
        });
    }
    d->animator = new VorPropertyAnimator(this);
    setupAnimations();
}

DndVisualizer::~DndVisualizer()
{
    delete d->indicator;
    delete d->poller;
    delete d->animator;
    delete d->icon;
}

void DndVisualizer::createOverlays(VorWindow *mainWindow)
{
    if (!mainWindow)
        return;
    if (!d->indicator) {
        auto *indicator = new DropIndicator(mainWindow);
        indicator->setGeometry(QRect(QPoint(0, 0), mainWindow->size()));
        // The indicator covers the whole window whatever its size.
        auto *watcher = new VorGeometryWatcher(mainWindow);
        watcher->setParent(indicator);
        connect(watcher, &VorGeometryWatcher::geometryChanged, indicator, [indicator, mainWindow] {
            indicator->setGeometry(QRect(QPoint(0, 0), mainWindow->size()));
        });
        d->indicator = indicator;
    }
    if (!d->icon)
        d->icon = new DragIcon(mainWindow);
}

void DndVisualizer::setupAnimations()
{
    if (!d->animator)
        return;
    VorStyle *style = VorStyle::instance();
    const auto params = [style](int id) {
        return style ? style->animationParams(id) : VorAnimationParams();
    };
    d->animator->addAnimation(this, highlightName, params(1002));
    d->animator->addAnimation(this, shadeName, params(1003));
    const VorAnimationParams scale = params(1004);
    d->animator->addAnimation(this, scaleName, scale);
    if (d->indicator)
        d->indicator->applyStyle();
    if (d->icon) {
        d->icon->applyStyle();
        d->icon->setScaleRange(scale.startValue.toDouble(), scale.endValue.toDouble());
        // A new icon is shaded until a drop target enables it.
        d->iconEnabled = false;
        d->animator->setState(shadeName, true, false);
        d->icon->setShade(d->animator->animationParams(shadeName).endValue.toDouble());
    }
}

void DndVisualizer::setDragParams(const DragParams &params)
{
    if (!d->icon)
        return;
    if (params != d->params) {
        d->params = params;
        emit dragParamsChanged(params);
    }
    if (params.pixmap.isNull())
        return;
    // The cursor is read before the icon shows, so it never appears at a stale place.
    d->followCursor();
    d->setState(scaleName, false, false);
    VorStyle *style = VorStyle::instance();
    const int anchorId = params.hasAudio ? 1017 : 1018;
    const int anchorY = style ? style->metric(anchorId) : (params.hasAudio ? 2 : 16);
    d->icon->setup(params.pixmap, params.hotSpot, params.iconMargins, anchorY);
    if (d->icon->isHidden())
        d->icon->show();
    d->icon->raise();
    d->animator->setState(scaleName, true, true);
}

void DndVisualizer::resetDragParams()
{
    const DragParams defaults;
    const bool changed = defaults != d->params;
    d->params = defaults;
    if (changed)
        emit dragParamsChanged(defaults);
    if (d->icon && !d->icon->isHidden())
        d->icon->hide();
    delete d->poller;
}

void DndVisualizer::setDragIconEnabled(bool enabled)
{
    if (!d->icon || d->iconEnabled == enabled)
        return;
    d->iconEnabled = enabled;
    d->setState(shadeName, !enabled, d->icon->isVisible());
    emit dragIconEnabledChanged(enabled);
}

void DndVisualizer::showDropIndicator(const DropIndicatorParams &params)
{
    DropIndicator *indicator = d->indicator;
    if (!indicator)
        return;
    indicator->setTargetRect(params.targetRect);
    indicator->setMargins(params.margins);
    indicator->setShadeOutside(params.shadeOutside);
    indicator->setFillInside(params.fillInside);
    indicator->setText(params.text);
    d->animator->setState(highlightName, false, false);
    indicator->setHighlight(0.0);
    // Without a compositing manager the whole window's dim is drawn opaquely, over a picture of
    // the window taken before it shows: a translucent layer over live widgets there left boxes
    // of the window black or undimmed as the widgets beneath repainted.
    const bool opaque = params.targetRect.isEmpty() &&
                        QGuiApplication::platformName() == QLatin1String("xcb") &&
                        !plat::x11::isCompositorRunning();
    QWidget *window = indicator->parentWidget();
    if (!opaque)
        indicator->setBackdrop(QPixmap());
    else if (!indicator->isVisible() && window)
        indicator->setBackdrop(window->grab(indicator->geometry()));
    // A dim already shown keeps its picture: a new one would picture the dim itself.
    // Widgets made after the indicator would otherwise lie above it.
    indicator->raise();
    indicator->showAnimated();
}

void DndVisualizer::hideDropIndicator()
{
    if (d->indicator)
        d->indicator->hideAnimated();
}

bool DndVisualizer::isDropIndicatorVisible() const
{
    return d->indicator && d->indicator->isVisible();
}

bool DndVisualizer::dropIndicatorContains(const QPoint &globalPos) const
{
    return isDropIndicatorVisible() && d->indicator->targetRect().contains(globalPos);
}

void DndVisualizer::setIndicatorHighlighted(bool on)
{
    if (!d->indicator || d->animator->state(highlightName) == on)
        return;
    d->setState(highlightName, on, d->indicator->isVisible());
}

double DndVisualizer::indicatorHighlight() const
{
    return d->indicator ? d->indicator->highlight() : 0.0;
}

void DndVisualizer::setIndicatorHighlight(double value)
{
    if (!d->indicator || VorPainting::fuzzyEqual(value, d->indicator->highlight()))
        return;
    d->indicator->setHighlight(value);
}

double DndVisualizer::iconShade() const
{
    return d->icon ? d->icon->shade() : 1.0;
}

void DndVisualizer::setIconShade(double value)
{
    if (!d->icon || VorPainting::fuzzyEqual(value, d->icon->shade()))
        return;
    d->icon->setShade(value);
}

double DndVisualizer::iconScale() const
{
    return d->icon ? d->icon->scale() : 0.0;
}

void DndVisualizer::setIconScale(double value)
{
    if (!d->icon || VorPainting::fuzzyEqual(value, d->icon->scale()))
        return;
    d->icon->setScale(value);
    d->icon->updatePosition();
}

void DndVisualizer::setCursorSource(CursorPoller::Source source)
{
    d->cursorSource = source;
    if (d->poller)
        d->poller->setSource(std::move(source));
}
