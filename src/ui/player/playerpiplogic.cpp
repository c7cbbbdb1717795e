/*
 * Ties one picture-in-picture clip of a document to a resizer overlay drawn over the preview, a
 * shape toolbar above it and the trim handles of the position slider. setPipClip cuts the old
 * per-clip connections and then wires the slider's trim moves to writePipPosDuration and the
 * overlay's selection changes to writeGeometry. It also starts two property watchers that feed
 * stored values back: the position watcher asks the owner for a slider refresh, and the geometry
 * watcher re-applies the rectangle and shape. Every write is an undoable document change made with
 * the matching watcher blocked, and writes made while a mouse button stays held merge into one
 * undo step. updateVisibility shows the overlay only while the slider stands inside the clip's
 * trim range.
 */
#include "ui/player/playerpiplogic.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "shared/logger.h"
#include "ui/player/piptoolbar.h"
#include "ui/player/player.h"
#include "ui/player/rendercontainer.h"
#include "ui/properties/clippropertywatcher.h"
#include "ui/widgets/resizeroverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/vorstyle.h"

#include <QGuiApplication>
#include <QPointer>
#include <cmath>

using ClipProperties::PiPGeometryStruct;

namespace {

// The upper trim handle stands this much before the clip's end.
constexpr Time kPipLogicEndOffset = Time::fromMsec(100);
constexpr int kPipToolbarGap = 8;

// True only when position, size and angle are all finite; any NaN or infinity fails.
bool pipLogicFinite(const PiPGeometryStruct &g)
{
    return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.width) &&
           std::isfinite(g.height) && std::isfinite(g.angle);
}

// A held button means a drag is still running, so the next write should merge into the same undo
// step.
bool pipLogicMouseHeld()
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

} // namespace

class PlayerPipLogic::Private
{
public:
    explicit Private(PlayerPipLogic *owner) : q(owner) {}

    void cutConnections();
    void updateVisibility();
    void applyGeometry();
    void placeToolbar();
    void writeGeometry();
    void writePipPosDuration();
    // The rectangle the picture fills in the overlay.
    QRectF work() const { return overlay ? overlay->workingRect() : QRectF(); }

    // Back pointer used to reach trimRange.
    PlayerPipLogic *q;
    Player *player = nullptr;
    QPointer<Document> document;
    QSharedPointer<const DocClip> pipClip;
    QPointer<TimeSlider> slider;
    // Per-clip connections made by setPipClip, including the position watcher's; cut on every
    // rebinding and in the destructor.
    QList<QMetaObject::Connection> sliderConnections;
    ClipPropertyWatcher *positionWatcher = nullptr;
    // Set after a trim write made with the mouse held, so later writes merge; cleared on handle
    // release and on each new binding.
    bool mergeTrimWrites = false;
    // Gap kept between the upper trim handle and the clip's end; writePipPosDuration adds it back.
    Time endOffset = kPipLogicEndOffset;
    QPointer<ResizerOverlay> overlay;
    QPointer<PipToolbar> toolbar;
    // Its valueChanged connection is made once in the constructor and is never cut, unlike the
    // per-clip ones.
    ClipPropertyWatcher *geometryWatcher = nullptr;
    QList<QMetaObject::Connection> overlayConnections;
    // Same merging rule as mergeTrimWrites, for rectangle and shape writes; cleared when the
    // overlay finishes a change.
    bool mergeGeometryWrites = false;
    bool showToolbar = false;
};

// Both watchers are owned by the logic; the overlay is a child of the render container and stays
// hidden until a clip lies under the slider; the toolbar has no parent until setToolbarParent
// gives it one.
PlayerPipLogic::PlayerPipLogic(Player *player, TimeSlider *slider, RenderContainer *renderContainer)
    : QObject(player), d(new Private(this))
{
    d->player = player;
    d->slider = slider;
    d->positionWatcher = new ClipPropertyWatcher(this);
    d->geometryWatcher = new ClipPropertyWatcher(this);
    connect(d->geometryWatcher, &ClipPropertyWatcher::valueChanged, this,
            [this] { d->applyGeometry(); });

    auto *overlay = new ResizerOverlay(renderContainer);
    overlay->setObjectName(QStringLiteral("PipResizerOverlay"));
    overlay->hide();
    d->overlay = overlay;
    // The converters are stored inside the overlay and read it through this guard, so once it is
    // gone they work on an empty rect.
    QPointer<ResizerOverlay> guard(overlay);
    // (x, y) is the rectangle's centre as a fraction of the picture's width and height; the
    // size is a fraction of the picture's shorter side.
    overlay->setToScreenConverter([guard](const QRectF &rel) {
        const QRectF w = guard ? guard->workingRect() : QRectF();
        const double m = std::min(w.width(), w.height());
        // Worked example: picture 1600x900 at (0,0) gives m = 900; relative (0.5, 0.5, 0.2, 0.2)
        // becomes a 180x180 square at (710, 360), centred on (800, 450).
        return QRectF(rel.x() * w.width() - rel.width() * m * 0.5,
                      rel.y() * w.height() - rel.height() * m * 0.5, rel.width() * m,
                      rel.height() * m)
            .translated(w.topLeft());
    });
    overlay->setFromScreenConverter([guard](const QRectF &screen) {
        const QRectF w = guard ? guard->workingRect() : QRectF();
        const double m = std::min(w.width(), w.height());
        // Without a picture there is no place on it.
        if (!(m > 0.0))
            return QRectF();
        const QPointF centre = screen.center();
        // Inverse of the above, and the result's x and y are the centre, not the corner: (710,
        // 360, 180, 180) maps back to (0.5, 0.5, 0.2, 0.2).
        return QRectF((centre.x() - w.left()) / w.width(), (centre.y() - w.top()) / w.height(),
                      screen.width() / m, screen.height() / m);
    });
    // Only corner drags and moves; no edge handles.
    overlay->setAllowedOperations(ResizerOverlay::Corners | ResizerOverlay::Move);
    // Corner drags keep the shape's proportions; the write corrects whatever still differs.
    overlay->setKeepAspect(true);
    overlay->resize(renderContainer->size());
    // Initial size and picture rect, set before any clip is bound so the first applyGeometry has a
    // place to draw.
    overlay->setWorkingRectSilently(QRectF(renderContainer->stack()->geometry()));

    d->toolbar = new PipToolbar;
    d->toolbar->hide();
    d->toolbar->adjustSize();
    // Picking another shape writes the geometry again, and writeGeometry may reshape the rectangle
    // to the new proportions.
    connect(d->toolbar->group(), &VorExclusiveButtonGroup::toggled, this,
            [this] { d->writeGeometry(); });

    // Every slider move re-checks whether the playhead is inside the clip's range.
    connect(player, &Player::sliderPosChanged, this, [this] { d->updateVisibility(); });
    connect(renderContainer, &VorWidget::resized, this, [this](const QSize &size) {
        if (d->overlay)
            d->overlay->resize(size);
    });
    // The geometry comes from RenderContainer::layoutStack each time the picture is re-placed.
    connect(renderContainer, &RenderContainer::renderGeometryChanged, this,
            [this](const QRect &geometry) {
                if (!d->overlay)
                    return;
                d->overlay->setWorkingRect(QRectF(geometry));
                // A picture that had no room lost the rectangle's place on it.
                if (d->overlay->relativeSelection().isEmpty())
                    d->applyGeometry();
                d->placeToolbar();
            });
}

PlayerPipLogic::~PlayerPipLogic()
{
    // Per-clip connections are cut before d is destroyed.
    d->cutConnections();
    // Until a parent takes it, the bar is the logic's own.
    if (d->toolbar && !d->toolbar->parent())
        delete d->toolbar.data();
}

void PlayerPipLogic::Private::cutConnections()
{
    // Only per-clip connections; those made in the constructor stay.
    for (const QMetaObject::Connection &c : qAsConst(sliderConnections))
        QObject::disconnect(c);
    sliderConnections.clear();
    for (const QMetaObject::Connection &c : qAsConst(overlayConnections))
        QObject::disconnect(c);
    overlayConnections.clear();
}

void PlayerPipLogic::setPipClip(Document *document, QSharedPointer<const DocClip> clip,
                                bool showToolbar)
{
    // Rebinding the same document, clip and bar setting is a no-op, so no merge flags or watchers
    // are reset.
    if (document == d->document.data() && clip.data() == d->pipClip.data() &&
        showToolbar == d->showToolbar)
        return;
    // Watchers stop first, so the old clip cannot notify while the new state is put in place.
    d->positionWatcher->unwatch();
    d->geometryWatcher->unwatch();
    d->cutConnections();
    d->document = document;
    d->pipClip = std::move(clip);
    d->showToolbar = showToolbar;
    // A new binding always starts a fresh undo step.
    d->mergeTrimWrites = false;
    d->mergeGeometryWrites = false;
    if (d->pipClip) {
        if (TimeSlider *slider = d->slider) {
            d->sliderConnections << connect(slider, &VorSlider::lowerTrimReleased, this, [this] {
                d->mergeTrimWrites = false;
            }) << connect(slider, &VorSlider::upperTrimReleased, this, [this] {
                d->mergeTrimWrites = false;
            }) << connect(slider, &TimeSlider::timeLowerTrimMoved, this, [this] {
                d->writePipPosDuration();
            }) << connect(slider, &TimeSlider::timeUpperTrimMoved, this, [this] {
                d->writePipPosDuration();
            });
        }
        // Position or duration changes from anywhere, including undo, ask the owner to rebuild the
        // slider.
        d->sliderConnections << connect(d->positionWatcher, &ClipPropertyWatcher::valueChanged,
                                        this, &PlayerPipLogic::updateSliderNeeded);
        d->positionWatcher->watch(
            document, d->pipClip,
            QStringList{ClipProperties::ClipPos, ClipProperties::ClipDuration});
        // The stored rectangle is loaded before the overlay's signals are connected, so loading it
        // is not written back.
        d->applyGeometry();
        if (ResizerOverlay *overlay = d->overlay) {
            // changeFinished is connected twice: once forwarded to the owner, once to end the
            // geometry merge.
            d->overlayConnections << connect(overlay, &ResizerOverlay::changeStarted, this,
                                             &PlayerPipLogic::resizerChangeStarted)
                                  << connect(overlay, &ResizerOverlay::changeFinished, this,
                                             &PlayerPipLogic::resizerChangeFinished)
                                  << connect(overlay, &ResizerOverlay::relativeSelectionChanged,
                                             this, [this] { d->writeGeometry(); })
                                  << connect(overlay, &ResizerOverlay::changeFinished, this,
                                             [this] { d->mergeGeometryWrites = false; })
                                  << connect(overlay, &ResizerOverlay::screenSelectionChanged, this,
                                             [this] { d->placeToolbar(); });
        }
        // Started last; writeGeometry drops writes until this watcher is active.
        d->geometryWatcher->watch(document, d->pipClip, ClipProperties::PiPGeometry);
    }
    d->updateVisibility();
}

QSharedPointer<const DocClip> PlayerPipLogic::pipClip() const
{
    return d->pipClip;
}

bool PlayerPipLogic::isLinkedTo(const QSharedPointer<const DocClip> &clip) const
{
    // False when either side is null; the uuid match is exact and case-sensitive.
    return d->pipClip && clip &&
           clip->property(ClipProperties::LinkedClips)
               .toStringList()
               .contains(d->pipClip->uuid(), Qt::CaseSensitive);
}

TimePair PlayerPipLogic::trimRange() const
{
    if (!d->pipClip)
        return TimePair{Time(0), Time(0)};
    const Time start = d->pipClip->position();
    // Example: a clip at 2 s ending at 5 s gives [2 s, 4.9 s]; a clip shorter than 100 ms gives
    // last < start and so [0, 0].
    const Time last = d->pipClip->end() - d->endOffset;
    return last < start ? TimePair{Time(0), Time(0)} : TimePair{start, last};
}

Time PlayerPipLogic::maxTrimDuration() const
{
    if (!d->pipClip)
        return Time(0);
    // Example: 10 s of media with a 3 s left trim allows 6.9 s; never below zero.
    return std::max(Time(0), d->pipClip->mediaDuration() - d->pipClip->leftTrim() - d->endOffset);
}

void PlayerPipLogic::setToolbarParent(QWidget *parent)
{
    PipToolbar *toolbar = d->toolbar;
    if (!toolbar || toolbar->parentWidget() == parent)
        return;
    // setParent hides a widget in Qt, so the shown state is saved and restored around it.
    const bool shown = !toolbar->isHidden();
    toolbar->setParent(parent);
    toolbar->setVisible(shown);
    if (shown)
        toolbar->raise();
    // Coordinates depend on the parent, so the bar is placed again.
    d->placeToolbar();
}

void PlayerPipLogic::applyStyle()
{
    if (ResizerOverlay *overlay = d->overlay) {
        const QColor frame = VorStyle::instance()->color(0);
        ResizerOverlay::Appearance look;
        look.shadeColor = Qt::transparent;
        look.gripMargin = 4;
        look.frameWidth = 2;
        look.frameInset = -2;
        look.frameColor = frame;
        look.handleSize = 8;
        look.handleInset = -5;
        look.handleFrameWidth = 1;
        look.handleFrameColor = frame;
        look.handleColor = Qt::white;
        overlay->setAppearance(look);
    }
    if (d->toolbar)
        d->toolbar->applyStyle();
}

ResizerOverlay *PlayerPipLogic::overlay() const
{
    return d->overlay;
}

PipToolbar *PlayerPipLogic::toolbar() const
{
    return d->toolbar;
}

// Example: a 1920x1080 clip rotated 90 degrees counts as 1080x1920, giving 0.5625; an empty image
// size falls back to 1.0.
double PlayerPipLogic::shapeAspect(const DocClip &clip, Enums::PiPShapeType shape)
{
    if (shape != Enums::PiPShapeType::SourceAspect)
        return 1.0;
    QSize size = clip.imageSize();
    if (clip.rotation() % 180 != 0)
        size.transpose();
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0;
    return double(size.width()) / double(size.height());
}

void PlayerPipLogic::Private::updateVisibility()
{
    if (!overlay || !toolbar)
        return;
    bool shown = false;
    if (pipClip && slider) {
        const Time position = slider->timeSliderPosition();
        const TimePair range = q->trimRange();
        // Both ends are inclusive, so the overlay is still shown on the last trimmed instant.
        shown = range.first <= position && position <= range.second;
    }
    overlay->setVisible(shown);
    if (shown)
        overlay->raise();
    // The bar shows only with the overlay and only when the page asked for it.
    const bool bar = shown && showToolbar;
    toolbar->setVisible(bar);
    if (bar) {
        toolbar->raise();
        placeToolbar();
    }
}

void PlayerPipLogic::Private::applyGeometry()
{
    if (!document || !pipClip || !overlay)
        return;
    const PiPGeometryStruct g =
        pipClip->property(ClipProperties::PiPGeometry).value<PiPGeometryStruct>();
    // Sets the aspect lock, the rectangle and the checked shape, the last two silently, so none of
    // them is written back.
    overlay->setAspectRatio(shapeAspect(*pipClip, g.shape));
    overlay->setRelativeSelectionSilently(QRectF(g.x, g.y, g.width, g.height));
    if (toolbar)
        toolbar->setCheckedShapeSilently(g.shape);
    placeToolbar();
}

void PlayerPipLogic::Private::placeToolbar()
{
    if (!overlay || !toolbar || !toolbar->parentWidget())
        return;
    // Places the bar kPipToolbarGap pixels above the rectangle's top-left corner, going through
    // global coordinates because the bar's parent need not be the overlay.
    const QPoint corner = overlay->screenSelection().topLeft().toPoint();
    QPoint global = overlay->mapToGlobal(corner);
    global.ry() -= toolbar->height() + kPipToolbarGap;
    toolbar->move(toolbar->parentWidget()->mapFromGlobal(global));
}

void PlayerPipLogic::Private::writeGeometry()
{
    Document *doc = document;
    if (!doc || !pipClip || !overlay || !toolbar || !geometryWatcher->isWatching())
        return;
    // Starts from the stored value so fields the overlay does not edit, such as the angle, are
    // kept.
    const QRectF selection = overlay->relativeSelection();
    if (selection.isEmpty())
        return;
    const QVariant storedValue = pipClip->property(ClipProperties::PiPGeometry);
    const PiPGeometryStruct stored = storedValue.value<PiPGeometryStruct>();
    PiPGeometryStruct next = stored;
    next.x = selection.x();
    next.y = selection.y();
    next.width = selection.width();
    next.height = selection.height();
    next.shape = toolbar->checkedShape();
    const double aspect = shapeAspect(*pipClip, next.shape);
    bool corrected = false;
    // Width and height are both fractions of the picture's shorter side, so their ratio is the
    // on-screen ratio.
    if (!qFuzzyCompare(aspect, next.width / next.height)) {
        // The shape decides the proportions: the rectangle is redrawn from its top-left corner.
        const QRectF r = overlay->screenSelection();
        const double m = std::min(r.width(), r.height());
        QRectF fixed;
        if (qFuzzyCompare(aspect, 1.0)) {
            fixed = QRectF(r.topLeft(), QSizeF(m, m));
        } else {
            // Example: a 300x200 selection with aspect 0.5625 becomes 200x355.6 from its top-left;
            // if only 250 pixels of height lie inside the picture, it is scaled to about
            // 140.6x250.
            QSizeF size = aspect > 1.0 ? QSizeF(m * aspect, m) : QSizeF(m, m / aspect);
            fixed = QRectF(r.topLeft(), size);
            const QRectF inside = fixed.intersected(work());
            if (!inside.isEmpty()) {
                size.scale(inside.size(), Qt::KeepAspectRatio);
                fixed.setSize(size);
            }
        }
        // The converter returns centre-based x and y, matching what the overlay reads.
        const QRectF rel = overlay->fromScreenConverter()(fixed);
        next.x = rel.x();
        next.y = rel.y();
        next.width = rel.width();
        next.height = rel.height();
        corrected = true;
    }
    if (!pipLogicFinite(next) || !(next.width > 0.0) || !(next.height > 0.0)) {
        qCWarning(lcPlayer) << "PiP geometry not written, not finite:" << next.x << next.y
                            << next.width << next.height;
        return;
    }
    // An unchanged value is not written, so no empty undo step is made; an invalid stored value
    // always gets written.
    if (storedValue.isValid() && next == stored)
        return;
    {
        // Blocked so the write does not come back through applyGeometry mid-drag.
        const QSignalBlocker blocker(geometryWatcher);
        doc->setClipPropertyUndoable(pipClip->uuid(), ClipProperties::PiPGeometry,
                                     QVariant::fromValue(next), mergeGeometryWrites);
    }
    // The first write of a drag opens a new undo step; later ones with the button still held merge
    // into it.
    if (pipLogicMouseHeld())
        mergeGeometryWrites = true;
    if (corrected)
        applyGeometry();
}

void PlayerPipLogic::Private::writePipPosDuration()
{
    Document *doc = document;
    if (!doc || !pipClip || !slider || !positionWatcher->isWatching())
        return;
    const TimePair trims = slider->timeTrim();
    const Time lower = trims.first;
    // Example: handles at 2 s and 4.9 s give lower 2 s and upper 5 s, so (2 s, 3 s) is written as
    // position and duration.
    const Time upper = trims.second + endOffset;
    const Time duration = upper - lower;
    if (duration <= Time(0)) {
        qCWarning(lcPlayer) << "Trying to write negative pip duration." << lower << upper;
        return;
    }
    const TimePair current = pipClip->property(ClipProperties::PosDurationPair).value<TimePair>();
    // Skips the write when position and duration already match.
    if (current.first == lower && current.second == duration)
        return;
    {
        const QSignalBlocker blocker(positionWatcher);
        doc->setClipPropertyUndoable(pipClip->uuid(), ClipProperties::PosDurationPair,
                                     QVariant::fromValue(TimePair{lower, duration}),
                                     mergeTrimWrites);
    }
    if (pipLogicMouseHeld())
        mergeTrimWrites = true;
}
