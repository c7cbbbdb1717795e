// The self-check of Document: the invariants its views rely on.
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"

#include <QDebug>
#include <QSet>

bool Document::checkIsValid()
{
    bool valid = true;
    // Each failure logs a warning and clears valid without stopping, so one call reports every
    // broken invariant it finds.
    auto fail = [&valid](const QString &what, const QString &uuid) {
        qWarning().noquote() << "Document check:" << what << uuid;
        valid = false;
    };
    const QString mainVideo = mainVideoTrack(false);
    for (const QString &track : trackUuidsByIndex()) {
        const QStringList order = sortedClipsOfTrack(track);
        const QStringList members = clipsOfTrack(track);
        // A track's kept order must name exactly the clips the track holds; compared as sets, this
        // checks membership only, and positions are checked below.
        if (QSet<QString>(order.begin(), order.end()) !=
            QSet<QString>(members.begin(), members.end()))
            fail(QStringLiteral("the kept order does not name the clips of track"), track);
        // Only in Simple documents do the main video track and the audio tracks form rows whose
        // clips must not overlap.
        const bool storyboardRow = docType() == Enums::Simple &&
                                   (track == mainVideo || trackType(track) == Enums::AudioTrack);
        QSharedPointer<DocClip> previous;
        for (const QString &uuid : order) {
            const QSharedPointer<DocClip> current = clip(uuid);
            if (!current) {
                fail(QStringLiteral("no clip for"), uuid);
                continue;
            }
            if (previous && current->position() < previous->position())
                fail(QStringLiteral("clips out of order at"), uuid);
            if (previous && storyboardRow) {
                // On the main video track the previous clip's right transition may overlap the
                // next clip; audio rows allow no overlap at all.
                const Time overlap = track == mainVideo
                                         ? previous->property(ClipProperties::RightTransition)
                                               .value<TransitionInfo>()
                                               .duration
                                         : Time();
                // Example: a previous clip ending at 100 with a 20-tick right transition lets the
                // current clip start at 80, but not at 79.
                if (current->position() < previous->end() - overlap)
                    fail(QStringLiteral("clips overlap at"), uuid);
            }
            previous = current;
        }
    }
    // Every transition record with a positive duration, on either side of any clip, must name a
    // clip that still exists.
    for (const QString &uuid : clipUuids()) {
        const QSharedPointer<DocClip> current = clip(uuid);
        if (!current)
            continue;
        for (const auto &key : {ClipProperties::LeftTransition, ClipProperties::RightTransition}) {
            if (!current->hasProperty(key))
                continue;
            const auto info = current->property(key).value<TransitionInfo>();
            if (info.duration > Time() && !clip(info.overlappedClipUuid))
                fail(QStringLiteral("a transition record names no clip:"), uuid);
        }
    }
    return valid;
}
