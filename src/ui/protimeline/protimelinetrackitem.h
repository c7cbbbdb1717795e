#pragma once

#include "document/types.h"
#include "ui/protimeline/protimelineabstractitem.h"

#include <QPointer>
#include <QString>

class DocTrack;
class ProTimelineTrackHeader;
class QWidget;

// One track's row of the multi-track timeline, with its header in the column left of the
// view. A row without a track is the scene's placeholder for a new track during drags.
class ProTimelineTrackItem : public ProTimelineAbstractItem
{
public:
    static constexpr int HeaderWidth = 70;

    ProTimelineTrackItem(ProTimelineAbstractItem *parent, DocTrack *track, QWidget *headerParent);
    ~ProTimelineTrackItem() override;

    ProTimelineTrackHeader *header() const;
    QString trackUuid() const;
    Enums::TrackType trackType() const;
    bool isMuted() const;
    bool isSubtrackMuted() const;

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    void setHeaderMuted(bool muted);
    void setHeaderSubtrackMuted(bool muted);
    void setHeaderSelected(bool selected);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

protected:
    void aboutToResize(qreal &width, qreal &height) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QPointer<DocTrack> m_track;
    QPointer<ProTimelineTrackHeader> m_header;
    bool m_highlighted = false;
};
