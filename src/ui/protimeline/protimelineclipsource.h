#pragma once

#include <QSharedPointer>
#include <QString>

class DocClip;

// What a multi-track scene offers its clip items: the document's clip of a uuid, null once the
// clip is gone. Items hold only the uuid, so a clip deleted under them is never painted.
class ProTimelineClipSource
{
public:
    virtual ~ProTimelineClipSource() = default;
    virtual QSharedPointer<DocClip> timelineClip(const QString &clipUuid) const = 0;
};
