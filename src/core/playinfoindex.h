#pragma once

#include "core/time.h"
#include "core/videoplayinfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>

class DocClip;
class Document;

// A cached play information for the positions of [start, end).
struct PlayInfoRange
{
    qint64 start = -1;
    qint64 end = -1;
    VideoPlayInfo info;
};

// For each time at which a clip starts or ends, the clips active from then on, so that a play
// information can be looked up instead of walking every track.
class PlayInfoIndex
{
public:
    PlayInfoIndex();
    ~PlayInfoIndex();
    PlayInfoIndex(const PlayInfoIndex &) = delete;
    PlayInfoIndex &operator=(const PlayInfoIndex &) = delete;

    void build(const Document *document);
    // False when no boundary lies at or before the info's position.
    bool fill(VideoPlayInfo &info) const;
    // Consults the caller's range first; otherwise fills the info and stores it in the range.
    bool fill(VideoPlayInfo &info, PlayInfoRange &range) const;
    PlayInfoRange &appendRange();
    void clear();
    bool isEmpty() const;

private:
    bool fillLocked(VideoPlayInfo &info) const;

    mutable QMutex m_mutex;
    QMap<Time, QList<QSharedPointer<DocClip>>> m_boundaries;
    QList<PlayInfoRange> m_ranges;
};
