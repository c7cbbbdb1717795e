/*
 * Indexes a document's timeline by time boundaries, so the clips active at a position are found
 * with one map lookup. build walks the video, audio, text and transition tracks once and records
 * each kept clip's start and end as map keys. It then lists, under every boundary, the clips whose
 * span covers it. fill turns the list at the last boundary at or before a position into a
 * VideoPlayInfo. Its range overload caches that result for every position up to the next boundary,
 * and all access goes through one mutex.
 */
#include "core/playinfoindex.h"

#include "document/docclip.h"
#include "document/document.h"
#include "repositories/basemediarepository.h"

PlayInfoIndex::PlayInfoIndex() = default;
PlayInfoIndex::~PlayInfoIndex() = default;

void PlayInfoIndex::build(const Document *document)
{
    if (!document)
        return;
    QMutexLocker locker(&m_mutex);
    // Built once: later calls do nothing until clear empties the map.
    if (!m_boundaries.isEmpty())
        return;
    QList<QSharedPointer<DocClip>> clips;
    QList<QPair<Time, Time>> spans;
    const auto visit = [&](const QString &track, Enums::TrackType,
                           const QVector<QSharedPointer<DocClip>> &trackClips) {
        const bool subtrackMuted =
            document->trackProperty(track, QStringLiteral("SubtrackMuted")).toBool();
        for (const QSharedPointer<DocClip> &clip : trackClips) {
            // Skipped clips add no boundary: zero-length clips, audio on a muted subtrack, and
            // silence items.
            if (clip->duration().isZero())
                continue;
            if (clip->type() == Enums::AudioClip &&
                (subtrackMuted || clip->libraryUuid() == SilenceItemUuid))
                continue;
            Time end = clip->end();
            // A looping audio clip stays active until the document's graphical duration.
            if (clip->type() == Enums::AudioClip && clip->property(QStringLiteral("Loop")).toBool())
                end = document->graphicalDuration();
            clips.append(clip);
            spans.append({clip->position(), end});
            // operator[] only creates the key with an empty list; the lists are filled below, once
            // all boundaries are known.
            m_boundaries[clip->position()];
            m_boundaries[end];
        }
    };
    VideoPlayInfo::walkTracks(
        *document,
        {Enums::VideoTrack, Enums::AudioTrack, Enums::TextTrack, Enums::TransitionsTrack}, visit);
    // Each clip goes into every boundary of [start, end). Clips spanning 0–10 and 5–15 give: 0,
    // the first; 5, both; 10, the second; 15, none.
    for (int i = 0; i < clips.size(); ++i) {
        for (auto it = m_boundaries.lowerBound(spans.at(i).first);
             it != m_boundaries.end() && it.key() < spans.at(i).second; ++it)
            it.value().append(clips.at(i));
    }
}

bool PlayInfoIndex::fill(VideoPlayInfo &info) const
{
    QMutexLocker locker(&m_mutex);
    return fillLocked(info);
}

bool PlayInfoIndex::fillLocked(VideoPlayInfo &info) const
{
    info.clear();
    // upperBound followed by one step back finds the last boundary at or before the position. For
    // position 7 with boundaries 0, 5 and 10, it lands on 5.
    auto it = m_boundaries.upperBound(Time(info.position));
    if (it == m_boundaries.begin())
        return false;
    --it;
    for (const QSharedPointer<DocClip> &clip : it.value()) {
        const QString uuid = clip->uuid();
        switch (clip->type()) {
        case Enums::VideoClip:
        case Enums::PhotoClip:
        case Enums::ColorClip: {
            bool rightActive = false;
            const TransitionInfo right =
                transitionInfoFromVariant(clip->property(QStringLiteral("RightTransition")));
            if (!right.duration.isZero()) {
                const float d = float(right.duration.ticks());
                // p is positive only within the last d ticks of the clip: d 20, end 100 and
                // position 90 give 0.5.
                const float p = (d - float(clip->end().ticks() - info.position)) / d;
                rightActive = p > 0.0f;
            }
            // The first visual clip becomes the main one, unless a later clip is inside its right
            // transition, which then takes over.
            if (info.mainUuid.isEmpty() || rightActive)
                info.mainUuid = uuid;
            if (clip->hasAudio())
                info.audio.insert(uuid);
            break;
        }
        case Enums::AudioClip:
            if (clip->libraryUuid() != SilenceItemUuid)
                info.audio.insert(uuid);
            break;
        case Enums::EffectClip:
        case Enums::TransitionClip:
            // Prepending reverses the boundary's list order.
            info.effects.prepend(uuid);
            break;
        case Enums::TextClip:
            info.texts.prepend(uuid);
            break;
        default:
            break;
        }
        info.clips.insert(uuid, clip);
    }
    return true;
}

bool PlayInfoIndex::fill(VideoPlayInfo &info, PlayInfoRange &range) const
{
    QMutexLocker locker(&m_mutex);
    // A hit reuses the cached info and only sets its position.
    if (range.start >= 0 && info.position >= range.start && info.position < range.end) {
        const qint64 position = info.position;
        info = range.info;
        info.position = position;
        return true;
    }
    if (!fillLocked(info))
        return false;
    // fillLocked succeeded, so a boundary at or before the position exists and the step back is
    // valid. The range runs from that boundary to the next one, or to the largest qint64 after the
    // last boundary.
    auto it = m_boundaries.upperBound(Time(info.position));
    range.end = it == m_boundaries.end() ? std::numeric_limits<qint64>::max() : it.key().ticks();
    --it;
    range.start = it.key().ticks();
    range.info = info;
    return true;
}

PlayInfoRange &PlayInfoIndex::appendRange()
{
    QMutexLocker locker(&m_mutex);
    m_ranges.append(PlayInfoRange());
    return m_ranges.last();
}

void PlayInfoIndex::clear()
{
    QMutexLocker locker(&m_mutex);
    m_boundaries.clear();
    // Cached ranges are dropped along with the boundaries.
    m_ranges.clear();
}

bool PlayInfoIndex::isEmpty() const
{
    QMutexLocker locker(&m_mutex);
    return m_boundaries.isEmpty();
}
