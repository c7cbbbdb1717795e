/*
 * Answers position questions about a track's clips by reading the document again on every call.
 * Each lookup fetches the track's clip uuids in position order and indexes into that list. The
 * uuid-based neighbour lookup does the work: the clip overloads and the prev and next helpers
 * forward to it with offsets of -1 and +1. The document is held through a QPointer, so once it is
 * destroyed every method gives its empty answer. Transition lookups read the clip's
 * right-transition record from its properties and leave finding the transition clip to the
 * document.
 */
#include "ui/simpletimeline/simpletimelinenavigator.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"

SimpleTimelineNavigator::SimpleTimelineNavigator(Document *document) : m_document(document) {}

Document *SimpleTimelineNavigator::document() const
{
    return m_document.data();
}

void SimpleTimelineNavigator::setDocument(Document *document)
{
    m_document = document;
}

QSharedPointer<DocClip> SimpleTimelineNavigator::clipAt(const QString &trackUuid, int index) const
{
    // A negative index is refused before the list is fetched; an index at or past the count is
    // refused after.
    if (!m_document || index < 0)
        return {};
    const QStringList clips = m_document->sortedClipsOfTrack(trackUuid);
    if (index >= clips.size())
        return {};
    return m_document->clip(clips.at(index));
}

Time SimpleTimelineNavigator::insertionTime(const QString &trackUuid, int index) const
{
    // Index 0 is the track's start, so it needs no lookup and gives zero even on an empty track.
    if (!m_document || index == 0)
        return Time();
    const QStringList clips = m_document->sortedClipsOfTrack(trackUuid);
    // On an empty track every index gives zero.
    if (clips.isEmpty())
        return Time();
    // An index outside the list, negative included, means appending: on a track of three clips,
    // index 3 or -1 gives the end of the third clip.
    if (index < 0 || index >= clips.size())
        return trackEnd(trackUuid);
    const QSharedPointer<DocClip> clip = m_document->clip(clips.at(index));
    // Otherwise the new clip goes where clip index now starts; a uuid the document no longer
    // resolves gives zero.
    return clip ? clip->position() : Time();
}

Time SimpleTimelineNavigator::trackEnd(const QString &trackUuid) const
{
    if (!m_document)
        return Time();
    const QStringList clips = m_document->sortedClipsOfTrack(trackUuid);
    if (clips.isEmpty())
        return Time();
    const QSharedPointer<DocClip> last = m_document->clip(clips.last());
    // The end of the last clip in position order.
    return last ? last->end() : Time();
}

QSharedPointer<DocClip> SimpleTimelineNavigator::neighbourClip(const QString &clipUuid,
                                                               int offset) const
{
    if (!m_document)
        return {};
    // The index and the list both come from the clip's own track as the document reports it. For
    // offset -1 on index 0 the wanted index is -1, and null comes back.
    const int index = m_document->indexInTrack(clipUuid);
    if (index < 0)
        return {};
    const QStringList clips = m_document->sortedClipsOfTrack(m_document->trackOfClip(clipUuid));
    const int wanted = index + offset;
    if (wanted < 0 || wanted >= clips.size())
        return {};
    return m_document->clip(clips.at(wanted));
}

QSharedPointer<DocClip> SimpleTimelineNavigator::neighbourClip(QSharedPointer<const DocClip> clip,
                                                               int offset) const
{
    return clip ? neighbourClip(clip->uuid(), offset) : QSharedPointer<DocClip>();
}

QSharedPointer<DocClip> SimpleTimelineNavigator::prevClip(QSharedPointer<const DocClip> clip) const
{
    return neighbourClip(clip, -1);
}

QSharedPointer<DocClip> SimpleTimelineNavigator::prevClip(const QString &clipUuid) const
{
    return neighbourClip(clipUuid, -1);
}

QSharedPointer<DocClip> SimpleTimelineNavigator::nextClip(QSharedPointer<const DocClip> clip) const
{
    return neighbourClip(clip, 1);
}

QSharedPointer<DocClip> SimpleTimelineNavigator::nextClip(const QString &clipUuid) const
{
    return neighbourClip(clipUuid, 1);
}

TransitionInfo SimpleTimelineNavigator::rightTransition(QSharedPointer<const DocClip> clip)
{
    if (!clip)
        return {};
    // A missing property is an invalid QVariant, which converts to a default-constructed record.
    return clip->properties().value(ClipProperties::RightTransition).value<TransitionInfo>();
}

QSharedPointer<DocClip>
SimpleTimelineNavigator::rightTransitionClip(QSharedPointer<const DocClip> clip) const
{
    if (!clip || !m_document)
        return {};
    // A record with zero duration or with no uuid in that member means there is no transition, and
    // null comes back.
    const TransitionInfo info = rightTransition(clip);
    // The record's third member names the transition clip between the two neighbours (in
    // records of older projects its library item, see Document::transitionClipOf).
    if (info.duration > Time() && !info.overlappedClipUuid.isEmpty())
        return m_document->clip(m_document->transitionClipOf(*clip, true));
    return {};
}

QSharedPointer<DocClip> SimpleTimelineNavigator::rightTransitionClip(const QString &clipUuid) const
{
    return m_document ? rightTransitionClip(m_document->clip(clipUuid)) : QSharedPointer<DocClip>();
}

bool SimpleTimelineNavigator::isPhotoOrColorClip(QSharedPointer<const DocClip> clip)
{
    return clip && isPhotoOrColorType(clip->type());
}

bool SimpleTimelineNavigator::isPhotoOrColorType(Enums::ClipType type)
{
    return type == Enums::PhotoClip || type == Enums::ColorClip;
}

bool SimpleTimelineNavigator::isSilenceClip(QSharedPointer<const DocClip> clip)
{
    // A silence clip is recognised by its library item being the shared silence item, not by its
    // clip type.
    return clip && clip->libraryUuid() == SilenceItemUuid;
}

bool SimpleTimelineNavigator::isSilenceClip(const QString &clipUuid) const
{
    return m_document && isSilenceClip(m_document->clip(clipUuid));
}
