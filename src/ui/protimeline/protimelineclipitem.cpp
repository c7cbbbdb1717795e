/*
 * Mirrors a document clip as a timeline item: the constructor copies position, duration, trims,
 * transitions and title from the clip's properties into the item's own fields. The clip itself is
 * fetched by uuid from the scene when the scene is a ProTimelineClipSource, otherwise through a
 * weak pointer. Trim drags convert timeline frames to media frames through mediaMapping, and
 * hitZone tells which part of the clip lies under a point at the view's scale. paint works in
 * device pixels and draws fill, audio strip, label, transition curves, outline and selection frame
 * in that order.
 */
#include "ui/protimeline/protimelineclipitem.h"

#include "document/docclip.h"
#include "document/properties.h"
#include "style.h"
#include "ui/protimeline/protimelineclipsource.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelinetrackitem.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorpainting.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <cmath>
#include <limits>

namespace {

const QColor OutlineColor(0x3C, 0x3B, 0x3A);
const QColor AudioStripColor(0x1B, 0xA3, 0x6E);
const QColor CurveColor(0xFF, 0xCE, 0x0C);
constexpr int HandleWidth = 8;
constexpr int EdgeWidth = 5;

const char *const FadeInIcon = ":/old_icons/FadeTriangleLeft.png";
const char *const FadeOutIcon = ":/old_icons/FadeTriangleRight.png";

bool isPictureType(Enums::ClipType type)
{
    return type == Enums::VideoClip || type == Enums::PhotoClip || type == Enums::ColorClip;
}

// Reads a Time out of a property variant and converts it to frames; used for the trim properties.
double framesOf(const QVariant &value)
{
    return ProTimelineFrames::timeToFrames(value.value<Time>());
}

// The curve of a transition over its rectangle: rising from the bottom left to the top right,
// or falling from the bottom right to the top left.
QPainterPath transitionCurvePath(const QRect &rect, bool falling, int rightOffset)
{
    // Starting one pixel in leaves the clip's left outline column uncovered; rightOffset lets the
    // caller pull the far end in.
    const double x0 = rect.left() + 1;
    const double x1 = rect.left() + rect.width() + rightOffset;
    const double top = rect.top();
    const double bottom = rect.top() + rect.height();
    // The control point sits a quarter of the width from the start, at the top. For a rect at x 0
    // and width 40, a rising curve runs from (1, bottom) through control (11, top) to (40, top).
    const double k = rect.width() / 4.0;
    QPainterPath path;
    if (falling) {
        path.moveTo(x1, bottom);
        path.quadTo(x1 - k, top, x0, top);
    } else {
        path.moveTo(x0, bottom);
        path.quadTo(x0 + k, top, x1, top);
    }
    return path;
}

} // namespace

ProTimelineClipItem::ProTimelineClipItem(ProTimelineAbstractItem *trackRow,
                                         const QSharedPointer<DocClip> &clip)
    : ProTimelineAbstractItem(trackRow), m_clip(clip)
{
    setFlags(ItemIsSelectable | ItemUsesExtendedStyleOption | ItemSendsGeometryChanges);
    // Z value 5 matches what itemChange gives a clip that is not the sole selection.
    setZValue(5);
    // A null clip leaves an item of zero size, UndefinedClip type and empty uuid, for which clip()
    // returns null and paint draws nothing.
    if (!clip)
        return;
    m_clipUuid = clip->uuid();
    m_libraryUuid = clip->libraryUuid();
    m_clipType = clip->type();

    using namespace ClipProperties;
    const QHash<QString, QVariant> properties = clip->properties();
    // Colour clips keep the brush stored in their properties; every other type uses the fixed
    // brush of its type.
    setBrush(m_clipType == Enums::ColorClip ? properties.value(Brush).value<QBrush>()
                                            : defaultBrush(m_clipType));
    setSize(ProTimelineFrames::timeToFrames(clip->duration()), defaultHeight(m_clipType));
    setPos(ProTimelineFrames::timeToFrames(clip->position()), 0);
    m_leftTrim = framesOf(properties.value(LeftTrimSize));
    m_rightTrim = framesOf(properties.value(RightTrimSize));
    m_leftTransition = properties.value(LeftTransition).value<TransitionInfo>();
    m_rightTransition = properties.value(RightTransition).value<TransitionInfo>();
    // The previous transitions start equal to the current ones, so a restore before any change
    // leaves them as they are.
    m_previousLeftTransition = m_leftTransition;
    m_previousRightTransition = m_rightTransition;
    m_customTitle = properties.value(CustomTitle).toString();
}

ProTimelineClipItem::~ProTimelineClipItem() = default;

int ProTimelineClipItem::defaultHeight(Enums::ClipType type)
{
    switch (type) {
    case Enums::VideoClip:
        // A video clip stacks its picture part and an audio strip: 47 + 22 = 69 pixels.
        return VideoPartHeight + AudioStripHeight;
    case Enums::PhotoClip:
    case Enums::ColorClip:
        return VideoPartHeight;
    default:
        return AudioStripHeight;
    }
}

QBrush ProTimelineClipItem::defaultBrush(Enums::ClipType type)
{
    switch (type) {
    case Enums::VideoClip:
    case Enums::PhotoClip:
        return QBrush(QColor(0xAF, 0xAF, 0xAF));
    case Enums::AudioClip:
        return QBrush(AudioStripColor);
    case Enums::EffectClip:
        return QBrush(QColor(0xB3, 0x43, 0x7A));
    case Enums::TextClip:
        return QBrush(QColor(0x15, 0x73, 0xA2));
    case Enums::TransitionClip:
        return QBrush(CurveColor);
    default:
        return QBrush(Qt::NoBrush);
    }
}

QSharedPointer<DocClip> ProTimelineClipItem::clip() const
{
    // An empty uuid marks an item made without a clip.
    if (m_clipUuid.isEmpty())
        return {};
    // A scene that serves clips is asked first; the weak pointer is used only outside such a
    // scene.
    if (const auto *source = dynamic_cast<const ProTimelineClipSource *>(scene()))
        return source->timelineClip(m_clipUuid);
    return m_clip.toStrongRef();
}

bool ProTimelineClipItem::isMediaClip() const
{
    return DocClip::isKnownType(m_clipType) && !clip().isNull();
}

ProTimelineTrackItem *ProTimelineClipItem::trackRow() const
{
    return dynamic_cast<ProTimelineTrackItem *>(parentItem());
}

bool ProTimelineClipItem::isTrackMuted() const
{
    const ProTimelineTrackItem *row = trackRow();
    return row && row->isMuted();
}

// Only items with a live clip and points inside the bounding rectangle get a zone other than
// Outside.
ProTimelineClipItem::HitZone
ProTimelineClipItem::hitZone(const QPointF &scenePos, const QTransform &viewTransform, bool) const
{
    const QSharedPointer<DocClip> docClip = clip();
    if (!docClip)
        return Outside;
    const QPointF local = mapFromScene(scenePos);
    if (!boundingRect().contains(local))
        return Outside;
    // Only the view's scale factors turn item coordinates into view pixels, so HandleWidth and
    // EdgeWidth stay the same on screen at any zoom. a is where the left transition ends and b
    // where the right one begins, both in these pixels.
    const double sx = viewTransform.m11();
    const double sy = viewTransform.m22();
    const double px = local.x() * sx;
    const double py = local.y() * sy;
    const double w = width() * sx;
    const double a = ProTimelineFrames::timeToFrames(m_leftTransition.duration) * sx;
    const double b = w - ProTimelineFrames::timeToFrames(m_rightTransition.duration) * sx;
    const bool media = docClip->isMediaType();

    // Checks run in order and the first match wins: fade handles in the top HandleWidth rows, then
    // edges, then fade areas, so an edge overlapping a fade area reports the edge.
    if (media && py < HandleWidth) {
        if (m_leftTransition.isEmpty() && a <= px && px <= a + HandleWidth)
            return FadeInHandle;
        if (m_rightTransition.isEmpty() && b - HandleWidth <= px && px <= b)
            return FadeOutHandle;
    }
    // With several clips selected the edges cannot be grabbed: a drag of many clips is a move.
    if (!scene() || scene()->selectedItems().size() <= 1) {
        // Example: width 50 frames at scale 2 gives w 100, so LeftEdge covers px 0 to 5 and
        // RightEdge px 95 to 100; a 10-frame left transition gives a 20, leaving FadeInArea for px
        // above 5 up to 20.
        if (0 <= px && px <= EdgeWidth)
            return LeftEdge;
        if (w - EdgeWidth <= px && px <= w)
            return RightEdge;
    }
    // Clips that are not media have no fade areas.
    if (!media)
        return Body;
    if (0 <= px && px <= a)
        return FadeInArea;
    if (b <= px && px <= w)
        return FadeOutArea;
    return Body;
}

QRectF ProTimelineClipItem::videoRect() const
{
    // Picture types own a VideoPartHeight top part; the rest are a single AudioStripHeight strip.
    // Intersecting with the bounding rectangle cuts the part down when the item is shorter.
    const double h = isPictureType(m_clipType) ? VideoPartHeight : AudioStripHeight;
    return QRectF(0, 0, width(), h).intersected(boundingRect());
}

QRectF ProTimelineClipItem::audioRect() const
{
    const double top = isPictureType(m_clipType) ? VideoPartHeight : AudioStripHeight;
    // Only video clips have an audio strip below the picture; for the others the rectangle has
    // zero height and paint treats it as empty.
    const double h = m_clipType == Enums::VideoClip ? AudioStripHeight : 0;
    return QRectF(0, top, width(), h).intersected(boundingRect());
}

QRectF ProTimelineClipItem::leftTransitionRect() const
{
    return QRectF(0, 0, ProTimelineFrames::timeToFrames(m_leftTransition.duration), height());
}

QRectF ProTimelineClipItem::rightTransitionRect() const
{
    const double length = ProTimelineFrames::timeToFrames(m_rightTransition.duration);
    // Anchored to the right edge, so the rectangle grows leftward with the transition's length.
    return QRectF(width() - length, 0, length, height());
}

void ProTimelineClipItem::setLeftTransition(const TransitionInfo &info)
{
    if (info == m_leftTransition)
        return;
    m_leftTransition = info;
    update();
}

void ProTimelineClipItem::setRightTransition(const TransitionInfo &info)
{
    if (info == m_rightTransition)
        return;
    m_rightTransition = info;
    update();
}

void ProTimelineClipItem::changeLeftTransition(const TransitionInfo &info)
{
    // Saves the current transition so restoreLeftTransition can return to it; only one step back
    // is kept.
    m_previousLeftTransition = m_leftTransition;
    setLeftTransition(info);
}

void ProTimelineClipItem::changeRightTransition(const TransitionInfo &info)
{
    m_previousRightTransition = m_rightTransition;
    setRightTransition(info);
}

void ProTimelineClipItem::restoreLeftTransition()
{
    // Goes through setLeftTransition, so nothing repaints when the saved value equals the current
    // one.
    setLeftTransition(m_previousLeftTransition);
}

void ProTimelineClipItem::restoreRightTransition()
{
    setRightTransition(m_previousRightTransition);
}

void ProTimelineClipItem::setLeftTransitionLength(double frames)
{
    const Time duration = ProTimelineFrames::framesToTime(frames);
    // Compared after conversion to Time, so a length that converts to the stored duration causes
    // no repaint.
    if (duration == m_leftTransition.duration)
        return;
    m_leftTransition.duration = duration;
    update();
}

void ProTimelineClipItem::setRightTransitionLength(double frames)
{
    const Time duration = ProTimelineFrames::framesToTime(frames);
    if (duration == m_rightTransition.duration)
        return;
    m_rightTransition.duration = duration;
    update();
}

void ProTimelineClipItem::setLeftTrim(double frames)
{
    // Trims are kept in media frames and are not painted, so no update is needed.
    m_leftTrim = frames;
}

void ProTimelineClipItem::setRightTrim(double frames)
{
    m_rightTrim = frames;
}

ProTimelineClipItem::MediaMapping ProTimelineClipItem::mediaMapping() const
{
    MediaMapping mapping;
    const QSharedPointer<DocClip> clip = this->clip();
    // The default mapping (unbounded, speed 1, not reversed) applies to an item with no live clip,
    // a clip without a media length of its own, or a media duration that is not positive; the edge
    // limits then become infinite.
    if (!clip || !clip->hasOwnMediaLength() || !(clip->mediaDuration() > Time()))
        return mapping;
    mapping.bounded = true;
    const double speed = clip->property(ClipProperties::Speed).toDouble();
    // A speed the clip cannot play at plays as speed 1.
    mapping.speed = speed > 0.0 && std::isfinite(speed) ? speed : 1.0;
    // In a reversed clip the right trim governs the left edge and the left trim the right edge, as
    // leftEdgeLimit and rightEdgeLimit show.
    mapping.reversed = clip->isReversed();
    return mapping;
}

double ProTimelineClipItem::leftEdgeLimit() const
{
    const MediaMapping mapping = mediaMapping();
    if (!mapping.bounded)
        return -std::numeric_limits<double>::infinity();
    const double startTrim = mapping.reversed ? m_rightTrim : m_leftTrim;
    // Remaining media on the start side, in timeline frames, is the trim divided by speed.
    // Example: x 100 with a start trim of 20 media frames at speed 2 gives a limit of 100 − 20 / 2
    // = 90. A negative trim counts as zero, so the limit never lies right of x.
    return x() - qMax(0.0, startTrim) / mapping.speed;
}

double ProTimelineClipItem::rightEdgeLimit() const
{
    const MediaMapping mapping = mediaMapping();
    if (!mapping.bounded)
        return std::numeric_limits<double>::infinity();
    const double endTrim = mapping.reversed ? m_leftTrim : m_rightTrim;
    // Mirrors leftEdgeLimit: with right 150, end trim 10 and speed 2, the edge can go to 155.
    return right() + qMax(0.0, endTrim) / mapping.speed;
}

void ProTimelineClipItem::trimLeftTo(double x)
{
    // The right edge stays where it is, so the left one cannot pass it; nor can it reach out
    // further than the media has.
    const MediaMapping mapping = mediaMapping();
    // Clamps x between the media limit and the right edge. Example: x 100, width 50, left trim 20,
    // speed 2, drag to 80: the limit 90 wins, delta is −10, the trim drops by 20 to 0, and the
    // clip moves to 90 with width 60.
    const double delta = qMin(qMax(x, leftEdgeLimit()), right()) - this->x();
    if (delta == 0.0)
        return;
    // The trims are in media time: a clip at speed 2 cuts two frames of media per frame.
    (mapping.reversed ? m_rightTrim : m_leftTrim) += delta * mapping.speed;
    // Moving by delta and shrinking by delta keeps x + width, the right edge, where it started.
    setPos(this->x() + delta, y());
    setWidth(width() - delta);
}

void ProTimelineClipItem::trimRightTo(double x)
{
    const MediaMapping mapping = mediaMapping();
    // Clamps x between the left edge and the media limit. Example: x 100, width 50, right trim 10,
    // speed 2, drag to 170: the limit 155 wins, delta is 5, the trim drops by 10 to 0 and the
    // width becomes 55.
    const double delta = qMax(qMin(x, rightEdgeLimit()), this->x()) - right();
    if (delta == 0.0)
        return;
    (mapping.reversed ? m_leftTrim : m_rightTrim) -= delta * mapping.speed;
    setWidth(width() + delta);
}

void ProTimelineClipItem::setCustomTitle(const QString &title)
{
    if (title == m_customTitle)
        return;
    m_customTitle = title;
    update();
}

void ProTimelineClipItem::setDropZone(int zone)
{
    // paintTransitionCurves brightens the fill for zone 2 over a rising curve and zone 3 over a
    // falling one, and paint gives any nonzero zone the editable look.
    if (zone == m_dropZone)
        return;
    m_dropZone = zone;
    update();
}

// Shows the tool tip that paintLabel last stored, which holds the full title only when the label
// was elided. Zones other than Outside and Body leave the tip as it is.
bool ProTimelineClipItem::updateToolTip(const QPointF &scenePos, const QTransform &viewTransform)
{
    if (!clip())
        return true;
    const HitZone zone = hitZone(scenePos, viewTransform);
    if (zone == Outside) {
        Style::hideToolTip();
    } else if (zone == Body) {
        if (toolTip().isEmpty())
            Style::hideToolTip();
        else
            Style::showToolTip(toolTip());
    }
    return true;
}

QVariant ProTimelineClipItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Returning false as the new value keeps the item unselected; clips outside a track row are
    // refused too.
    if (change == ItemSelectedChange && value.toBool()) {
        // Clips of a muted track stay out of every selection, by click or by rubber band.
        const ProTimelineTrackItem *row = trackRow();
        if (!row || row->isMuted())
            return false;
    } else if (change == ItemSelectedHasChanged) {
        // A change of one clip's selection can end or begin another's being the only one.
        QList<QGraphicsItem *> selected =
            scene() ? scene()->selectedItems() : QList<QGraphicsItem *>();
        // This clip is added even when it was just deselected, so its own flag and z value are
        // refreshed.
        if (!selected.contains(this))
            selected.append(this);
        const int count = scene() ? scene()->selectedItems().size() : 0;
        for (QGraphicsItem *graphicsItem : qAsConst(selected)) {
            auto *clip = dynamic_cast<ProTimelineClipItem *>(graphicsItem);
            if (!clip)
                continue;
            // Example: with two clips selected, count is 2 and neither is sole; deselecting one
            // leaves count 1, and the other becomes sole and rises to z 7 above the others' 5.
            const bool sole = clip->isSelected() && count == 1;
            // Other clips whose flag is unchanged skip the repaint.
            if (sole == clip->m_soleSelected && clip != this)
                continue;
            clip->m_soleSelected = sole;
            clip->setZValue(sole ? 7 : 5);
            clip->update();
        }
    }
    return ProTimelineAbstractItem::itemChange(change, value);
}

// Maps a rectangle in item coordinates to device pixels relative to the item's rounded device
// origin. Only the transform's scale is used, and edges are rounded from scene coordinates, so two
// clips meeting at one scene x round to the same column. Example: scene x 10.3, rect 0 to 5, scale
// 2: left rounds 20.6 to 21, right 30.6 to 31, width 10. Sizes under one pixel become zero, which
// makes the rectangle empty.
QRect ProTimelineClipItem::deviceRect(const QRectF &rect, const QTransform &transform,
                                      const QPoint &origin) const
{
    const QPointF at = scenePos();
    const double sx = transform.m11();
    const double sy = transform.m22();
    const int left = qRound((at.x() + rect.left()) * sx);
    const int right = qRound((at.x() + rect.left() + rect.width()) * sx);
    const int top = qRound((at.y() + rect.top()) * sy);
    const int bottom = qRound((at.y() + rect.top() + rect.height()) * sy);
    const int w = right - left < 1 ? 0 : right - left;
    const int h = bottom - top < 1 ? 0 : bottom - top;
    return QRect(left - origin.x(), top - origin.y(), w, h);
}

void ProTimelineClipItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const ProTimelineTrackItem *row = trackRow();
    const QSharedPointer<DocClip> docClip = clip();
    if (!row || !docClip)
        return;

    // Everything below is drawn in device pixels on whole-pixel edges, whatever the zoom.
    painter->save();
    const QTransform saved = painter->worldTransform();
    const QPointF at = scenePos();
    // The item's scene position in device pixels, which deviceRect subtracts so rectangles are
    // relative to the translated origin below.
    const QPoint sceneOrigin(qRound(at.x() * saved.m11()), qRound(at.y() * saved.m22()));
    // Dropping the scale and keeping only a whole-pixel translation lets later drawing use the
    // device rectangles as they are; restore() at each exit brings the transform back.
    painter->resetTransform();
    painter->translate(saved.map(QPointF(0, 0)).toPoint());

    const QRect picture = deviceRect(videoRect(), saved, sceneOrigin);
    const QRect audio = deviceRect(audioRect(), saved, sceneOrigin);
    const QRect whole = audio.isEmpty() ? picture : picture.united(audio);
    const QRect left = deviceRect(leftTransitionRect(), saved, sceneOrigin);
    const QRect right = deviceRect(rightTransitionRect(), saved, sceneOrigin);

    const bool muted = row->isMuted();
    const bool selected = isSelected();

    QBrush fill = brush();
    // A gradient brush is rebuilt as a vertical gradient over the picture part's device rows with
    // the same stops, so it spans the part at any zoom.
    if (const QGradient *gradient = fill.gradient()) {
        QLinearGradient vertical(0, picture.top(), 0, picture.top() + picture.height());
        QGradientStops stops = gradient->stops();
        if (muted) {
            for (QGradientStop &stop : stops)
                stop.second = stop.second.darker(250);
        }
        vertical.setStops(stops);
        fill = QBrush(vertical);
    } else if (muted) {
        fill.setColor(fill.color().darker(250));
    }
    // Selected video and photo clips are filled plain white, which replaces any muted darkening.
    if (selected && (m_clipType == Enums::VideoClip || m_clipType == Enums::PhotoClip))
        fill = QBrush(Qt::white);

    // One-pixel lines are filled columns: they cover whole device pixels at every pixel ratio.
    const auto column = [&](int x, const QColor &color) {
        painter->fillRect(QRect(x, whole.top(), 1, whole.height()), color);
    };
    // A clip narrower than three device pixels is drawn as just an outline column and a fill
    // column.
    if (whole.width() < 3) {
        column(whole.left(), selected ? QColor(Qt::white) : OutlineColor);
        column(whole.left() + 1, selected ? QColor(Qt::white) : fill.color());
        painter->restore();
        return;
    }

    // Clipping to the clip's rectangle keeps curves and the label inside it.
    painter->setClipRect(whole);
    painter->fillRect(picture, fill);
    if (!audio.isEmpty()) {
        // The strip is darkened for a muted row, a muted subtrack or audio detached from the clip.
        const bool silenced = muted || row->isSubtrackMuted() ||
                              docClip->property(ClipProperties::DetachedAudio).toBool();
        painter->fillRect(audio, silenced ? AudioStripColor.darker(200) : AudioStripColor);
    }

    paintLabel(painter, picture, muted);

    if (docClip->isMediaType() &&
        (!m_leftTransition.duration.isZero() || !m_rightTransition.duration.isZero())) {
        // The editable look (filled areas, no side lines) is used when the row is not muted and
        // the clip is the sole selection or a drop zone is set.
        const bool editableLook = !muted && (m_soleSelected || m_dropZone != 0);
        const QColor curve =
            selected ? QColor(Qt::white) : (muted ? CurveColor.darker(200) : CurveColor);
        const QColor second = selected ? QColor(Qt::black) : curve;
        // A transition that is set also draws its curves over the audio strip below the picture;
        // an unset one gets a null rectangle and stays in the picture part.
        const auto lowerOf = [&](const QRect &side, const TransitionInfo &info) {
            return info.isSet() ? QRect(side.left(), audio.top(), side.width(), audio.height())
                                : QRect();
        };
        // Transition areas three device pixels wide or less are not drawn. The area is cut to the
        // picture part; the audio part comes through lowerOf.
        if (left.width() > 3) {
            QRect area = left;
            area.setBottom(picture.bottom());
            // On the left the rising curve is always drawn and the falling one only when the
            // transition is set; the right side mirrors this. An invalid QColor tells
            // paintTransitionCurves to skip that curve.
            paintTransitionCurves(painter, area, lowerOf(left, m_leftTransition), editableLook,
                                  curve, m_leftTransition.isSet() ? second : QColor());
        }
        if (right.width() > 3) {
            QRect area = right;
            area.setBottom(picture.bottom());
            paintTransitionCurves(painter, area, lowerOf(right, m_rightTransition), editableLook,
                                  m_rightTransition.isSet() ? second : QColor(), curve);
        }
    }

    // The outline column is drawn after the curves so they never cover it.
    column(whole.left(), OutlineColor);

    if (selected) {
        painter->setPen(QPen(Qt::white, 1));
        // Frames start one pixel right to leave the outline column visible; the audio frame also
        // starts one row higher.
        VorPainting::drawInnerRect(painter, picture.adjusted(1, 0, 0, 0));
        if (audio.isValid())
            VorPainting::drawInnerRect(painter, audio.adjusted(1, -1, 0, 0));
        // Fade handles are drawn only on a sole selected media clip.
        if (m_soleSelected && docClip->isMediaType())
            paintFadeHandles(painter, whole, left, right);
    }
    painter->restore();
}

void ProTimelineClipItem::paintLabel(QPainter *painter, const QRect &picture, bool muted)
{
    const QFontMetrics metrics(painter->font());
    // No label is drawn when there is no title or the font is at least as tall as the picture
    // part.
    if (m_customTitle.isEmpty() || metrics.height() >= picture.height())
        return;
    const QRect labelRect = picture.adjusted(9, 0, -2, 0);
    const QString elided = metrics.elidedText(m_customTitle, Qt::ElideRight, labelRect.width());
    // The tool tip carries the whole title only where the label cannot.
    setToolTip(elided == m_customTitle ? QString() : m_customTitle);
    if (elided.isEmpty())
        return;

    painter->save();
    if (isPictureType(m_clipType)) {
        QPainterPath path;
        // Picture clips get outlined text centred in the picture part: the baseline leaves one
        // pixel above the text, the block adds two pixels for the outline, and rounding the offset
        // keeps the text on whole pixels.
        path.addText(1, metrics.height() - metrics.descent(), painter->font(), elided);
        const QSizeF block(metrics.horizontalAdvance(elided) + 2, metrics.height() + 2);
        const QPointF topLeft =
            QRectF(picture).center() - QPointF(block.width(), block.height()) / 2;
        painter->translate(QPointF(std::round(topLeft.x()), std::round(topLeft.y())));
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The 2-pixel stroke is drawn first so the fill covers its inner half.
        painter->strokePath(path, QPen(muted ? QColor(0x22, 0x22, 0x22) : QColor(Qt::black), 2,
                                       Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->fillPath(path, muted ? QColor(0xAF, 0xAF, 0xAF) : QColor(Qt::white));
    } else {
        painter->setPen(muted ? QColor(0x7F, 0x7F, 0x7F) : QColor(Qt::white));
        painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    }
    painter->restore();
}

void ProTimelineClipItem::paintTransitionCurves(QPainter *painter, const QRect &area,
                                                const QRect &lowerArea, bool editableLook,
                                                const QColor &rising, const QColor &falling) const
{
    if (area.isEmpty())
        return;
    const bool both = rising.isValid() && falling.isValid();
    // Two curves in the resting look end a pixel short so the side lines stay visible.
    const int rightOffset = both && !editableLook ? -1 : 0;

    painter->save();
    // The editable look fills the area with a translucent tint, stronger when a drop lands on a
    // drawn curve, and lightly tints the audio part; it draws no side lines.
    if (editableLook) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        const bool dropHere =
            (m_dropZone == 2 && rising.isValid()) || (m_dropZone == 3 && falling.isValid());
        painter->fillRect(area, QColor(255, 206, 12, dropHere ? 200 : 150));
        if (!lowerArea.isNull())
            painter->fillRect(lowerArea, QColor(255, 255, 255, 32));
    }
    // Clipping to the two areas keeps antialiased curves from spilling into the rest of the clip.
    painter->setClipRegion(QRegion(area).united(lowerArea), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const auto stroke = [&](const QColor &color, bool isFalling) {
        if (!color.isValid())
            return;
        painter->setPen(QPen(color, 1));
        painter->drawPath(transitionCurvePath(area, isFalling, rightOffset));
        if (!lowerArea.isEmpty())
            painter->drawPath(transitionCurvePath(lowerArea, isFalling, rightOffset));
    };
    stroke(rising, false);
    stroke(falling, true);
    // In the resting look with both curves, outline lines mark the two sides of the transition
    // over both parts.
    if (both && !editableLook) {
        const QRect united = lowerArea.isEmpty() ? area : area.united(lowerArea);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(OutlineColor);
        VorPainting::drawLine(painter, united.topLeft(), united.bottomLeft());
        VorPainting::drawLine(painter, united.topRight(), united.bottomRight());
    }
    painter->restore();
}

void ProTimelineClipItem::paintFadeHandles(QPainter *painter, const QRect &whole, const QRect &left,
                                           const QRect &right) const
{
    VorIconsProvider *icons = VorIconsProvider::instance();
    const VorIcon fadeIn = icons->icon(FadeInIcon);
    const VorIcon fadeOut = icons->icon(FadeOutIcon);
    const QSize size = fadeIn.size();
    // Handles need the clip to be at least two icons wide; the fade-in icon's size is taken for
    // this test.
    if (fadeIn.isEmpty() || whole.width() < 2 * size.width())
        return;
    if (m_leftTransition.isEmpty()) {
        // The fade-in handle sits just after the left transition area, but at least two pixels in
        // from the clip's left side.
        const int x = qMax(whole.left() + 2, left.left() + left.width());
        fadeIn.paint(painter, QRect(QPoint(x, 1), size), Qt::AlignLeft | Qt::AlignTop, QSize(),
                     QColor(), VorPainting::Normal);
    }
    if (m_rightTransition.isEmpty() && !fadeOut.isEmpty()) {
        // The fade-out handle ends where the right transition begins, or at the clip's right side
        // if that lies further left.
        const int x = qMin(right.left(), whole.left() + whole.width()) - fadeOut.size().width();
        fadeOut.paint(painter, QRect(QPoint(x, 1), fadeOut.size()), Qt::AlignRight | Qt::AlignTop,
                      QSize(), QColor(), VorPainting::Normal);
    }
}
