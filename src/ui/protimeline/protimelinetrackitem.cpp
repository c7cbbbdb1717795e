/*
 * Paints a track row and keeps its header widget in step with it. For a real track the row creates
 * the header, moves it with the row's y, sizes it to the row's height and deletes it on
 * destruction. A row without a track has no header and is stacked below the track rows. A
 * highlighted row is filled with diagonal stripes that keep their device size at any zoom.
 */
#include "ui/protimeline/protimelinetrackitem.h"

#include "document/doctrack.h"
#include "ui/protimeline/protimelinetrackheader.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

namespace {

const QColor RowColor(0x2F, 0x2F, 0x2F);
const QColor StripeColor(0x2C, 0x3D, 0x36);

} // namespace

ProTimelineTrackItem::ProTimelineTrackItem(ProTimelineAbstractItem *parent, DocTrack *track,
                                           QWidget *headerParent)
    : ProTimelineAbstractItem(parent), m_track(track)
{
    // ItemSendsGeometryChanges makes itemChange receive position changes.
    // ItemUsesExtendedStyleOption fills in the exposedRect that paint uses.
    setFlags(ItemSendsGeometryChanges | ItemUsesExtendedStyleOption);
    if (track) {
        m_header = new ProTimelineTrackHeader(track->type(), track->uuid(), headerParent);
        m_header->setMuted(track->isMuted());
        if (track->isVideoTrack())
            m_header->setSubtrackMuted(track->isSubtrackMuted());
        m_header->show();
        setZValue(1);
    } else {
        // The track-less placeholder row is stacked under the track rows.
        setZValue(-1);
    }
    // Starts as wide as the parent area.
    if (parent)
        setWidth(parent->width());
}

ProTimelineTrackItem::~ProTimelineTrackItem()
{
    // If the header is already gone, data() returns null and the delete does nothing.
    delete m_header.data();
}

ProTimelineTrackHeader *ProTimelineTrackItem::header() const
{
    return m_header;
}

QString ProTimelineTrackItem::trackUuid() const
{
    return m_track ? m_track->uuid() : QString();
}

Enums::TrackType ProTimelineTrackItem::trackType() const
{
    return m_track ? m_track->type() : Enums::UndefinedTrack;
}

bool ProTimelineTrackItem::isMuted() const
{
    return m_track && m_track->isMuted();
}

bool ProTimelineTrackItem::isSubtrackMuted() const
{
    return m_track && m_track->isSubtrackMuted();
}

void ProTimelineTrackItem::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void ProTimelineTrackItem::setHeaderMuted(bool muted)
{
    if (m_header)
        m_header->setMuted(muted);
}

void ProTimelineTrackItem::setHeaderSubtrackMuted(bool muted)
{
    if (m_header)
        m_header->setSubtrackMuted(muted);
}

void ProTimelineTrackItem::setHeaderSelected(bool selected)
{
    if (m_header)
        m_header->setSelected(selected);
}

void ProTimelineTrackItem::aboutToResize(qreal &, qreal &height)
{
    if (m_header)
        m_header->setFixedSize(HeaderWidth, int(height + 0.5));
}

QVariant ProTimelineTrackItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The header column follows the rows.
    if (change == ItemPositionHasChanged && m_header)
        m_header->move(0, qRound(value.toPointF().y()));
    return ProTimelineAbstractItem::itemChange(change, value);
}

void ProTimelineTrackItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                                 QWidget *)
{
    // When highlighted, only the exposed part is filled and striped, which limits the stripe loop
    // to the area being repainted.
    const QRectF rect = m_highlighted && option ? option->exposedRect : boundingRect();
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, RowColor);
    if (m_highlighted) {
        // Stripes 13 device pixels wide, leaning 56 pixels over 69, 24 pixels apart, whatever
        // the zoom: k is one device pixel in scene units.
        const double scale = painter->worldTransform().m11();
        // k is one device pixel in scene units. At scale 0.5, k is 2, and a period of 69 device
        // pixels spans 138 scene units.
        const double k = scale > 0 ? 1.0 / scale : 1.0;
        const double period = 69 * k;
        const QPolygonF stripe(
            {QPointF(0, 69), QPointF(56 * k, 0), QPointF(69 * k, 0), QPointF(13 * k, 69)});
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(StripeColor);
        const double end = rect.right() + period;
        // Starts one period left of the period boundary at or before the exposed left edge, so
        // stripes leaning in from the left are drawn. For rect.x = 300 and period 69: int(4.34) *
        // 69 - 69 = 207. It stops one period past the right edge and steps 24k each time.
        for (double x = int(rect.x() / period) * period - period; x <= end; x += 24 * k)
            painter->drawPolygon(stripe.translated(x, 0));
    }
    painter->restore();
}
