/*
 * Implements the selection overlay widget. A private object holds the working rectangle, both
 * selections, the converters, the cached hit zones and the drag state. A press picks the zone
 * under the pointer and records the start selection. Each move then passes the whole offset since
 * the press to ResizerGeometry::dragged, converts the result with fromScreen, and hands both
 * rectangles to store, which rebuilds the zones, emits the changed signals and repaints. Arrow
 * keys take the same path as one-step Move drags. Painting shades the working rectangle outside
 * the selection, then draws the frame, the handles and, in maintenance mode, the diagnostics.
 */
#include "ui/widgets/resizeroverlay.h"

#include "application.h"
#include "shared/cursorcache.h"
#include "ui/widgets/resizergeometry.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcResizer, "ui.resizer")

Qt::CursorShape cursorShape(int operation)
{
    // Move is not mapped here because callers give it the hand cursors; Noop and every other value
    // get the arrow.
    switch (operation) {
    case ResizerOverlay::Top:
    case ResizerOverlay::Bottom:
        return Qt::SizeVerCursor;
    case ResizerOverlay::Left:
    case ResizerOverlay::Right:
        return Qt::SizeHorCursor;
    case ResizerOverlay::TopLeft:
    case ResizerOverlay::BottomRight:
        return Qt::SizeFDiagCursor;
    case ResizerOverlay::TopRight:
    case ResizerOverlay::BottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QString diagnosticNumber(double value)
{
    // Two decimals in the shortest field, so 0.5 becomes 0.50 and the fill character never
    // applies.
    return QStringLiteral("%1").arg(value, 0, 'f', 2, QLatin1Char(' '));
}

} // namespace

bool ResizerOverlay::Appearance::operator==(const Appearance &other) const
{
    // Compares all ten fields; setAppearance does not use this and checks only the fields that
    // shape the hit zones.
    return shadeColor == other.shadeColor && gripMargin == other.gripMargin &&
           frameWidth == other.frameWidth && frameInset == other.frameInset &&
           frameColor == other.frameColor && handleSize == other.handleSize &&
           handleInset == other.handleInset && handleFrameWidth == other.handleFrameWidth &&
           handleFrameColor == other.handleFrameColor && handleColor == other.handleColor;
}

// As a QObject child of the overlay, the private object is deleted along with it and serves as the
// context for connections that must end then.
class ResizerOverlay::Private : public QObject
{
public:
    explicit Private(ResizerOverlay *owner);

    void rebuildHitZones();
    int hitTest(const QPoint &pos) const;
    void applyDrag(const QPoint &offset, const QPoint &globalPointer);
    // Stores both selections, rebuilds the zones and emits what changed, in the given order.
    void store(const QRectF &screen, const QRectF &relative, bool relativeFirst);
    // Refuses (with a warning) the non-finite rectangles a degenerate converter can make.
    bool isAcceptable(const QRectF &rect, const char *what) const;
    void setHoverOperation(const QPoint &pos);
    void setDiagnosticsShown(bool on);
    void paintDiagnostics(QPainter &painter, const QRect &work, const QRect &selection);
    RectConverter defaultToScreen();
    RectConverter defaultFromScreen();

    ResizerOverlay *overlay;
    // The global pointer position of the press. Whether a drag runs is kept apart from it, as
    // a press at the screen's origin is a real press.
    QPoint pressPos;
    bool dragging = false;
    // The screen selection at the press or key press; every drag offset is applied to it, not to
    // the current selection.
    QRectF startSelection;
    // The zone under the pointer while hovering and the dragged one while dragging; Noop when
    // there is none.
    int operation = Noop;
    int allowedOperations = All;
    // Cached from screenSelection and rebuilt whenever the selection, the allowed operations or a
    // zone-shaping appearance field changes.
    QMap<int, QRect> hitZones;
    QRectF workingRect;
    QRectF screenSelection;
    QRectF relativeSelection = QRectF(0, 0, 1, 1);
    RectConverter toScreen;
    RectConverter fromScreen;
    bool keepAspect = false;
    // Set once a flash was asked for, so a push against the border asks only once, until the
    // pointer comes back into the working rectangle or a new press starts.
    bool flashRequested = false;
    // 0 means no ratio: applyDrag keeps the aspect only when this is above 0 and keepAspect is on.
    double aspectRatio = 0;
    Appearance appearance;
    // Through the QPointer this reads null once the box is deleted.
    QPointer<QCheckBox> diagnosticBox;
};

ResizerOverlay::Private::Private(ResizerOverlay *owner)
    : QObject(owner), overlay(owner), toScreen(defaultToScreen()), fromScreen(defaultFromScreen())
{}

ResizerOverlay::RectConverter ResizerOverlay::Private::defaultToScreen()
{
    // A copy handed out may outlive the overlay; it then converts nothing.
    QPointer<ResizerOverlay> guard(overlay);
    // The corner is read at each call, so the default follows later working-rectangle changes.
    // Example: a working rectangle at (20,30) turns relative (0,0,10,10) into screen
    // (20,30,10,10).
    return [guard](const QRectF &rect) {
        return guard ? rect.translated(guard->workingRect().topLeft()) : rect;
    };
}

ResizerOverlay::RectConverter ResizerOverlay::Private::defaultFromScreen()
{
    QPointer<ResizerOverlay> guard(overlay);
    // The inverse shift of defaultToScreen.
    return [guard](const QRectF &rect) {
        return guard ? rect.translated(-guard->workingRect().topLeft()) : rect;
    };
}

void ResizerOverlay::Private::rebuildHitZones()
{
    hitZones = ResizerGeometry::hitZones(screenSelection, appearance, allowedOperations);
}

int ResizerOverlay::Private::hitTest(const QPoint &pos) const
{
    return ResizerGeometry::hitTest(hitZones, pos);
}

bool ResizerOverlay::Private::isAcceptable(const QRectF &rect, const char *what) const
{
    if (ResizerGeometry::isFinite(rect))
        return true;
    qCWarning(lcResizer) << "Refused a non-finite" << what << rect;
    return false;
}

void ResizerOverlay::Private::store(const QRectF &screen, const QRectF &relative,
                                    bool relativeFirst)
{
    // Both comparisons run before the members change, and the zones are rebuilt before any signal,
    // so slots see the new selection and the new zones together.
    const bool screenChanged = screen != screenSelection;
    const bool relativeChanged = relative != relativeSelection;
    screenSelection = screen;
    relativeSelection = relative;
    if (screenChanged)
        rebuildHitZones();
    // relativeFirst puts relativeSelectionChanged before screenSelectionChanged; drags and
    // setScreenSelection pass true, while the relative setters emit the screen change first.
    if (relativeFirst && relativeChanged)
        emit overlay->relativeSelectionChanged(relative);
    if (screenChanged)
        emit overlay->screenSelectionChanged(screen);
    if (!relativeFirst && relativeChanged)
        emit overlay->relativeSelectionChanged(relative);
    // Repaints even when neither selection changed.
    overlay->update();
}

void ResizerOverlay::Private::applyDrag(const QPoint &offset, const QPoint &globalPointer)
{
    // No drag without a working rectangle and a start selection.
    if (workingRect.isNull() || startSelection.isNull())
        return;
    // A ratio of 0 or below leaves the drag free even with keepAspect on.
    const bool aspect = keepAspect && aspectRatio > 0;
    const QRectF rect = ResizerGeometry::dragged(operation, startSelection, workingRect, offset,
                                                 aspect ? aspectRatio : 0.0,
                                                 ResizerGeometry::minimumSize(appearance));
    if (aspect) {
        const QPointF pointer = overlay->mapFromGlobal(globalPointer);
        if (workingRect.contains(pointer)) {
            // Back inside the working rectangle, a later push may ask for a flash again.
            flashRequested = false;
        } else if (rect == screenSelection &&
                   !ResizerGeometry::isStrictlyInside(rect, workingRect) && !flashRequested) {
            // With the aspect kept, a pointer outside the working rectangle and a drag that left a
            // border-touching selection unchanged make needFlashKeepAspectCheck fire, only once.
            flashRequested = true;
            emit overlay->needFlashKeepAspectCheck();
        }
    }
    // An unchanged or non-finite result stores nothing and emits nothing.
    if (rect == screenSelection || !isAcceptable(rect, "screen selection"))
        return;
    // Only the screen rectangle comes from the geometry; the relative one is derived from it, so
    // it is converted and checked as well.
    const QRectF relative = fromScreen(rect);
    if (!isAcceptable(relative, "relative selection"))
        return;
    store(rect, relative, true);
}

void ResizerOverlay::Private::setHoverOperation(const QPoint &pos)
{
    // Noop gets the arrow cursor and Move the open hand.
    operation = hitTest(pos);
    if (operation == Move)
        overlay->setCursor(CursorCache::cursor(CursorCache::OpenHand));
    else
        overlay->setCursor(cursorShape(operation));
}

void ResizerOverlay::Private::setDiagnosticsShown(bool on)
{
    if (on && !diagnosticBox) {
        // Created on first need as a child at the overlay's top-left corner; toggling it only
        // repaints.
        diagnosticBox = new QCheckBox(QStringLiteral("Resizer diagnostic drawing"), overlay);
        diagnosticBox->move(0, 0);
        diagnosticBox->show();
        connect(diagnosticBox.data(), &QCheckBox::toggled, overlay, [this] { overlay->update(); });
    } else if (!on && diagnosticBox) {
        // Deleting through the QPointer leaves it null, so turning diagnostics on again creates a
        // new box.
        delete diagnosticBox.data();
    }
    overlay->update();
}

void ResizerOverlay::Private::paintDiagnostics(QPainter &painter, const QRect &work,
                                               const QRect &selection)
{
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(0.3);
    // One colour per zone; QVector::value yields a default colour if fewer come back.
    const QVector<QColor> colors = distinctColors(hitZones.count());
    int index = 0;
    // Reverse map order paints Move first and the edges last, so the zone that wins hitTest shows
    // on top.
    for (auto it = hitZones.cend(); it != hitZones.cbegin();) {
        --it;
        painter.fillRect(it.value(), colors.value(index++));
    }
    painter.setPen(Qt::blue);
    // Nine blue lines each way mark tenths of the working rectangle.
    for (int i = 1; i <= 9; ++i) {
        const int x = work.x() + qRound(work.width() * i * 0.1);
        const int y = work.y() + qRound(work.height() * i * 0.1);
        painter.drawLine(x, work.top(), x, work.bottom());
        painter.drawLine(work.x(), y, work.right(), y);
    }
    painter.setOpacity(1.0);

    const QPoint pointer = overlay->mapFromGlobal(QCursor::pos());
    if (work.contains(pointer)) {
        painter.drawLine(pointer.x(), work.top(), pointer.x(), work.bottom());
        painter.drawLine(work.left(), pointer.y(), work.right(), pointer.y());
        // The pointer as a fraction of the working rectangle: a quarter of the way across reads
        // 0.25.
        const QString xText = diagnosticNumber(double(pointer.x() - work.x()) / work.width());
        const QString yText = diagnosticNumber(double(pointer.y() - work.y()) / work.height());
        QRect xBox(work.topLeft(), overlay->fontMetrics().size(0, xText) + QSize(3, 3));
        QRect yBox(work.topLeft(), overlay->fontMetrics().size(0, yText) + QSize(3, 3));
        // The x label sits at the top of the working rectangle, centred on the pointer's column;
        // the y label sits at its left, centred on the pointer's row.
        xBox.moveLeft(pointer.x() - xBox.width() / 2);
        yBox.moveTop(pointer.y() - yBox.height() / 2);
        for (const auto &label : {qMakePair(xBox, xText), qMakePair(yBox, yText)}) {
            painter.fillRect(label.first, Qt::white);
            painter.drawText(label.first, Qt::AlignCenter, label.second);
        }
    }

    painter.setPen(Qt::red);
    painter.drawRect(selection);
    painter.drawLine(selection.topLeft(), selection.bottomRight());
    painter.drawLine(selection.topRight(), selection.bottomLeft());

    const QRectF &rel = relativeSelection;
    // The relative selection, in the owner's coordinates, is printed in the overlay's bottom-right
    // corner.
    const QString text = QStringLiteral("X: %1, Y %2\nW: %3, H:%4")
                             .arg(diagnosticNumber(rel.x()), diagnosticNumber(rel.y()),
                                  diagnosticNumber(rel.width()), diagnosticNumber(rel.height()));
    QRect box(QPoint(), overlay->fontMetrics().size(0, text) + QSize(3, 3));
    box.moveBottomRight(overlay->rect().bottomRight());
    painter.fillRect(box, Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

ResizerOverlay::ResizerOverlay(QWidget *parent) : QWidget(parent), d(new Private(this))
{
    // Mouse tracking delivers moves with no button held, so hovering updates the cursor; click
    // focus lets arrow keys reach keyPressEvent after a click.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    if (Application *app = Application::instance()) {
        if (app->maintenanceMode())
            d->setDiagnosticsShown(true);
        // With d as context, the connection ends when the private object is destroyed.
        connect(app, &Application::maintenanceModeStateChanged, d,
                [this](bool on) { d->setDiagnosticsShown(on); });
    }
}

// The private object is deleted as a QObject child, not through d.
ResizerOverlay::~ResizerOverlay() = default;

void ResizerOverlay::setToScreenConverter(RectConverter converter)
{
    // The emptiness test runs before the move; an empty function restores the default.
    d->toScreen = converter ? std::move(converter) : d->defaultToScreen();
}

void ResizerOverlay::setFromScreenConverter(RectConverter converter)
{
    d->fromScreen = converter ? std::move(converter) : d->defaultFromScreen();
}

ResizerOverlay::RectConverter ResizerOverlay::toScreenConverter() const
{
    return d->toScreen;
}

ResizerOverlay::RectConverter ResizerOverlay::fromScreenConverter() const
{
    return d->fromScreen;
}

void ResizerOverlay::setAllowedOperations(int operations)
{
    // Same mask: nothing to rebuild.
    if (operations == d->allowedOperations)
        return;
    d->allowedOperations = operations;
    d->rebuildHitZones();
}

int ResizerOverlay::allowedOperations() const
{
    return d->allowedOperations;
}

void ResizerOverlay::setKeepAspect(bool keep)
{
    // Read at each drag step, so switching it during a drag takes effect on the next move.
    d->keepAspect = keep;
}

bool ResizerOverlay::keepAspect() const
{
    return d->keepAspect;
}

void ResizerOverlay::setAspectRatio(double ratio)
{
    if (!std::isfinite(ratio)) {
        qCWarning(lcResizer) << "Refused a non-finite aspect ratio" << ratio;
        return;
    }
    // A value fuzzy-equal to the current one keeps the old value; zero or negative values are
    // stored but leave drags free.
    if (!qFuzzyCompare(ratio, d->aspectRatio))
        d->aspectRatio = ratio;
}

double ResizerOverlay::aspectRatio() const
{
    return d->aspectRatio;
}

void ResizerOverlay::setAppearance(const Appearance &appearance)
{
    // Only these three fields enter ResizerGeometry::hitZones; colours and frame settings only
    // need a repaint.
    const bool zonesChanged = appearance.gripMargin != d->appearance.gripMargin ||
                              appearance.handleSize != d->appearance.handleSize ||
                              appearance.handleInset != d->appearance.handleInset;
    d->appearance = appearance;
    if (zonesChanged)
        d->rebuildHitZones();
    update();
}

ResizerOverlay::Appearance ResizerOverlay::appearance() const
{
    return d->appearance;
}

void ResizerOverlay::setWorkingRect(const QRectF &workRect)
{
    if (workRect == d->workingRect || !d->isAcceptable(workRect, "working rectangle"))
        return;
    d->workingRect = workRect;
    // A null working rectangle clears the selection and any hover operation.
    if (workRect.isNull()) {
        d->operation = Noop;
        setScreenSelection(QRectF());
    } else {
        // The relative selection is the owner's; only its picture on screen follows.
        updateScreenSelection();
    }
    // Emitted after any selection signals the change caused.
    emit workingRectChanged(workRect);
    update();
}

QRectF ResizerOverlay::workingRect() const
{
    return d->workingRect;
}

void ResizerOverlay::setRelativeSelection(const QRectF &relSelection)
{
    if (relSelection == d->relativeSelection ||
        !d->isAcceptable(relSelection, "relative selection"))
        return;
    // One conversion, no way back: converters that are not exact inverses cannot make the two
    // selections chase each other, and the relative selection stays what the owner set.
    const QRectF screen = d->toScreen(relSelection);
    if (!d->isAcceptable(screen, "screen selection"))
        return;
    d->store(screen, relSelection, false);
}

void ResizerOverlay::setScreenSelection(const QRectF &scrSelection)
{
    if (scrSelection == d->screenSelection || !d->isAcceptable(scrSelection, "screen selection"))
        return;
    // relativeFirst is true here, so the relative signal comes before the screen one, as in a
    // drag.
    const QRectF relative = d->fromScreen(scrSelection);
    if (!d->isAcceptable(relative, "relative selection"))
        return;
    d->store(scrSelection, relative, true);
}

void ResizerOverlay::updateScreenSelection()
{
    // relativeSelection is passed unchanged, so only screenSelectionChanged can be emitted.
    const QRectF screen = d->toScreen(d->relativeSelection);
    if (screen == d->screenSelection || !d->isAcceptable(screen, "screen selection"))
        return;
    d->store(screen, d->relativeSelection, false);
}

void ResizerOverlay::setRelativeSelectionSilently(const QRectF &relSelection)
{
    // Blocks only this overlay's signals; zones, state and the repaint still update.
    const QSignalBlocker blocker(this);
    setRelativeSelection(relSelection);
}

void ResizerOverlay::setScreenSelectionSilently(const QRectF &scrSelection)
{
    const QSignalBlocker blocker(this);
    setScreenSelection(scrSelection);
}

void ResizerOverlay::setWorkingRectSilently(const QRectF &workRect)
{
    const QSignalBlocker blocker(this);
    setWorkingRect(workRect);
}

QRectF ResizerOverlay::relativeSelection() const
{
    return d->relativeSelection;
}

QRectF ResizerOverlay::screenSelection() const
{
    return d->screenSelection;
}

ResizerOverlay::Operation ResizerOverlay::currentOperation() const
{
    return Operation(d->operation);
}

void ResizerOverlay::mousePressEvent(QMouseEvent *event)
{
    // Only a lone left-button press on an existing selection starts a drag, and never during one;
    // ignored events go on to the parent.
    if (d->dragging || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton ||
        d->screenSelection.isNull()) {
        event->ignore();
        return;
    }
    // The zone under the press itself, also when no hover move came before it.
    d->operation = d->hitTest(event->pos());
    if (d->operation == Noop) {
        event->ignore();
        return;
    }
    event->accept();
    d->dragging = true;
    // Offsets are taken between global positions, so they do not depend on where the overlay is.
    d->pressPos = event->globalPos();
    d->startSelection = d->screenSelection;
    // Each drag may ask for one flash.
    d->flashRequested = false;
    if (d->operation == Move)
        setCursor(CursorCache::cursor(CursorCache::ClosedHand));
    emit changeStarted(Operation(d->operation));
}

void ResizerOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (d->dragging) {
        // Example: press at (100,100), move to (130,90): offset (30,-10) is applied to
        // startSelection, not to the previous step's result.
        d->applyDrag(event->globalPos() - d->pressPos, event->globalPos());
        update();
    } else {
        d->setHoverOperation(event->pos());
    }
    // The diagnostic crosshair follows the pointer, so it repaints on every move.
    if (d->diagnosticBox && d->diagnosticBox->isChecked())
        update();
}

void ResizerOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends the drag; the button is not checked.
    if (!d->dragging) {
        event->ignore();
        return;
    }
    if (d->operation == Move)
        setCursor(CursorCache::cursor(CursorCache::OpenHand));
    d->dragging = false;
    d->pressPos = QPoint();
    // operation is kept, so changeFinished and currentOperation report the finished drag.
    emit changeFinished(Operation(d->operation));
}

void ResizerOverlay::keyPressEvent(QKeyEvent *event)
{
    // Ignored unless handled, so other keys reach the parent.
    event->ignore();
    QPoint offset;
    if (d->dragging || d->screenSelection.isNull() ||
        !ResizerGeometry::arrowKeyOffset(event->key(), event->modifiers(), &offset))
        return;
    event->accept();
    // Each arrow press is a one-step Move from the current selection, with the same clamping as a
    // drag but without changeStarted or changeFinished.
    d->operation = Move;
    d->startSelection = d->screenSelection;
    d->applyDrag(offset, QCursor::pos());
    // applyDrag left operation at Move, so the hover operation is recomputed for the real pointer
    // position.
    d->setHoverOperation(mapFromGlobal(QCursor::pos()));
}

void ResizerOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect work = d->workingRect.toAlignedRect();
    const QRect selection = d->screenSelection.toAlignedRect();
    const bool hasSelection = !d->screenSelection.isNull();
    const Appearance &look = d->appearance;
    if (!d->workingRect.isNull()) {
        QPainterPath shade;
        // The odd-even fill turns the selection into a hole, so only the working area outside it
        // is shaded.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(work);
        if (hasSelection)
            shade.addRect(selection);
        painter.fillPath(shade, look.shadeColor);
    }
    if (hasSelection) {
        painter.setPen(
            QPen(look.frameColor, look.frameWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        VorPainting::drawInnerRect(&painter, ResizerGeometry::frameRect(d->screenSelection, look));

        // A handle frame under 1 pixel gets no outline.
        if (look.handleFrameWidth >= 1)
            painter.setPen(QPen(look.handleFrameColor, look.handleFrameWidth, Qt::SolidLine,
                                Qt::SquareCap, Qt::BevelJoin));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(look.handleColor);
        const auto handles =
            ResizerGeometry::handles(d->screenSelection, look, d->allowedOperations);
        for (const auto &handle : handles)
            VorPainting::drawInnerRect(&painter, handle.second);
    }
    // Diagnostics paint last, over the frame and the handles.
    if (d->diagnosticBox && d->diagnosticBox->isChecked())
        d->paintDiagnostics(painter, work, selection);
}
