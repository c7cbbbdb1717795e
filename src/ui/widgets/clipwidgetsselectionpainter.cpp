/*
 * A transparent child of the content widget that lets clicks through and draws a frame around the
 * selected tile, in the pressed state colour at the style's width. It watches its parent's
 * geometry to stay sized to it. It also watches the selected tile's geometry and visibility to
 * move the frame, recomputing both in syncGeometry(), which also emits invalidated. Until
 * applyStyle() runs, the frame colour is transparent and its width is zero.
 */
#include "ui/widgets/clipwidgetsselectionpainter.h"

#include "style.h"
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/painting/vorstatecolors.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {
// Style key used for both the frame colours and the frame width.
constexpr int kFrameStyleId = 1002;
} // namespace

class ClipWidgetsSelectionPainter::Private
{
public:
    // Guarded because each watcher is a child of the widget it watches and can die with that
    // widget.
    QPointer<VorGeometryWatcher> contentWatcher;
    VorStateColors frameColors{QColor(Qt::transparent)};
    int frameWidth = 0;
    // When true, paintEvent draws the selected tile itself at the frame's corner, on top of
    // anything between it and this layer.
    bool renderSelection = false;
    QRect frameRect;
    AbstractClipWidgetPtr selection;
    QPointer<VorGeometryWatcher> selectionWatcher;
};

ClipWidgetsSelectionPainter::ClipWidgetsSelectionPainter(QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to the tiles below, so the layer does not take clicks meant for
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = this->palette();
    palette.setColor(backgroundRole(), Qt::transparent);
    setPalette(palette);
    // Also sizes the layer to the parent at once, so it covers the content from the start.
    watchParent();
    setObjectName(QStringLiteral("ClipWidgetsSelectionPainter"));
}

ClipWidgetsSelectionPainter::~ClipWidgetsSelectionPainter()
{
    // The watchers are children of the watched widgets, which may outlive the painter.
    delete d->selectionWatcher.data();
    delete d->contentWatcher.data();
}

void ClipWidgetsSelectionPainter::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    d->frameColors = style->stateColors(kFrameStyleId);
    d->frameWidth = style->metric(kFrameStyleId);
    update();
}

void ClipWidgetsSelectionPainter::setRenderSelection(bool render)
{
    if (render == d->renderSelection)
        return;
    d->renderSelection = render;
    update();
}

void ClipWidgetsSelectionPainter::setSelection(AbstractClipWidgetPtr selection)
{
    if (selection == d->selection)
        return;
    // The old tile's watcher and connections go before new ones are made, so only the current tile
    // can move or repaint the frame.
    delete d->selectionWatcher.data();
    // Removes every connection from the old tile to this layer, the focus ones included.
    if (d->selection)
        d->selection->disconnect(this);
    d->selection = selection;
    if (selection) {
        auto *watcher = new VorGeometryWatcher(selection.data());
        watcher->setObjectName(QStringLiteral("SelectedClipWatcher"));
        d->selectionWatcher = watcher;
        connect(watcher, &VorGeometryWatcher::visibilityChanged, this,
                &ClipWidgetsSelectionPainter::syncGeometry);
        connect(watcher, &VorGeometryWatcher::geometryChanged, this,
                &ClipWidgetsSelectionPainter::syncGeometry);
        // Focus changes only repaint; they do not move the frame.
        connect(selection.data(), &AbstractClipWidget::focused, this,
                QOverload<>::of(&QWidget::update));
        connect(selection.data(), &AbstractClipWidget::focusLost, this,
                QOverload<>::of(&QWidget::update));
    }
    // Runs for a null selection too, which empties the frame rect.
    syncGeometry();
}

void ClipWidgetsSelectionPainter::syncGeometry()
{
    // Keeps the layer covering the whole content widget, so a frame anywhere in it can be drawn.
    if (QWidget *parent = parentWidget())
        setFixedSize(parent->size());
    QRect frame;
    if (d->selection) {
        const QRect global = VorWidget::globalRect(d->selection.data());
        // Mapped through global coordinates, so the tile may sit at any depth below the content;
        // the two corners give a rect of the same size as the tile.
        frame = QRect(mapFromGlobal(global.topLeft()), mapFromGlobal(global.bottomRight()));
    }
    if (frame != d->frameRect) {
        d->frameRect = frame;
        update();
    }
    // Emitted on every call, even when the frame is unchanged.
    emit invalidated();
}

bool ClipWidgetsSelectionPainter::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QWidget::event(event);
}

void ClipWidgetsSelectionPainter::paintEvent(QPaintEvent *)
{
    AbstractClipWidget *tile = d->selection.data();
    // Visible as soon as its window is: the layer may be painted into an image off screen.
    if (!tile || !tile->isVisibleTo(tile->window()))
        return;
    QPainter painter(this);
    if (d->renderSelection)
        tile->render(&painter, d->frameRect.topLeft(), QRegion(), QWidget::DrawWindowBackground);
    // Only the outline is drawn, with no fill: the pressed colour at the style's width.
    QPen pen(QBrush(d->frameColors.pressed), d->frameWidth, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    VorPainting::drawInnerRect(&painter, d->frameRect, true);
}

void ClipWidgetsSelectionPainter::watchParent()
{
    QWidget *parent = parentWidget();
    // A parent that is already watched is kept, so repeated ParentChange events do not rebuild the
    // watcher.
    if (d->contentWatcher && d->contentWatcher->widget() == parent)
        return;
    delete d->contentWatcher.data();
    // With no parent, the layer keeps no watcher and its size stays as it was.
    if (!parent)
        return;
    auto *watcher = new VorGeometryWatcher(parent);
    watcher->setObjectName(QStringLiteral("TimelineContentWatcher"));
    d->contentWatcher = watcher;
    connect(watcher, &VorGeometryWatcher::geometryChanged, this,
            &ClipWidgetsSelectionPainter::syncGeometry);
    syncGeometry();
}
