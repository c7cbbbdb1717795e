#pragma once

#include "ui/protimeline/protimelineabstractitem.h"

#include <QString>

// Where a dragged library item would land: an outline one device pixel wide. An empty track
// uuid means the drop would make a new track.
class ProTimelineDropTarget : public ProTimelineAbstractItem
{
public:
    explicit ProTimelineDropTarget(QGraphicsItem *parent = nullptr);
    ~ProTimelineDropTarget() override;

    QString trackUuid() const { return m_trackUuid; }
    void setTrackUuid(const QString &trackUuid) { m_trackUuid = trackUuid; }
    int clipType() const { return m_clipType; }
    void setClipType(int clipType) { m_clipType = clipType; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

private:
    QString m_trackUuid;
    int m_clipType = 0;
};
