// Durations, thumbnail description, usage statistics and the linked-clip repair of Document.
#include "application.h"
#include "document/clippropertycommand.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/textpresetsrepository.h"
#include "repositories/transitionsrepository.h"

#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <limits>

namespace {

// The statistics hash uses these fixed identifier strings as keys; kShaderKey is looked up in a
// transition clip's effect properties.
const QString kStatVisualClips = QStringLiteral("{39EFDB88-C575-4FDF-AEA9-F5F6217A12F7}");
const QString kStatDuration = QStringLiteral("{0FD3A69A-A9A4-44AA-ABF8-760FED841DE2}");
const QString kStatAudioClips = QStringLiteral("{3CCE19D6-4CC0-4753-88D6-30BDEA132105}");
const QString kStatLoopUsed = QStringLiteral("{A0682558-CC23-433F-82F9-B5F5F55989E2}");
const QString kStatTextCount = QStringLiteral("{2A25393A-08C3-4678-AFCD-70C2A22BAA6C}");
const QString kStatTextTitle = QStringLiteral("{E1907EFD-EBDB-459A-AAF7-87C9246EADD6}");
const QString kStatAudioEffectCount = QStringLiteral("{E9853FA6-CE72-4036-A9FE-162083DD8BB4}");
const QString kStatAudioEffectName = QStringLiteral("{70755B54-1576-4D94-B84C-DF284AEF4451}");
const QString kStatEffectCount = QStringLiteral("{D4BBF29F-A757-4EF4-868D-19A806E7A5E8}");
const QString kStatEffectTitle = QStringLiteral("{B55C1F14-2F64-4AAB-8B76-6DF72F22094E}");
const QString kStatTransitionCount = QStringLiteral("{1BC52335-C26A-4F6C-B024-0446978FEDB2}");
const QString kStatTransitionTitle = QStringLiteral("{764F34E9-AD02-4E88-B27A-BD1EB64788BF}");
const QString kShaderKey = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");

// Most used key of a tally; the first reached wins among equal counts.
QString statMostUsed(const QHash<QString, int> &tally)
{
    // An empty tally returns an empty string, and a count must exceed zero to win, so callers test
    // the result for emptiness.
    QString best;
    int bestCount = 0;
    for (auto it = tally.constBegin(); it != tally.constEnd(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// Loads the repository's whole item list and returns the untranslated title of the first item with
// the uuid, or an empty string when none matches.
QString statUntranslatedTitle(BaseMediaRepository &repository, const QString &uuid)
{
    QVector<MediaLibraryItem> items;
    repository.load(items);
    for (const MediaLibraryItem &item : qAsConst(items)) {
        if (item.uuid == uuid)
            return item.untranslatedTitle;
    }
    return QString();
}

bool thumbnailDiffers(const ThumbnailParams &a, const ThumbnailParams &b)
{
    // Any differing field except the brush counts; the brush counts only for color clips, so a
    // leftover brush on other clip types never causes a new thumbnail.
    if (a.filePath != b.filePath || a.mediaDuration != b.mediaDuration || a.point != b.point ||
        a.libraryUuid != b.libraryUuid || a.clipType != b.clipType || a.title != b.title)
        return true;
    return a.clipType == Enums::ColorClip && a.brush != b.brush;
}

} // namespace

void Document::updateDurations()
{
    QVector<QSharedPointer<DocClip>> dirty;
    bool all = false;
    {
        // The dirty list and the all-dirty flag are taken in one locked step, so marks set by
        // other threads after this point wait for the next call.
        QMutexLocker locker(&m_durationMutex);
        all = m_durationAllDirty;
        m_durationAllDirty = false;
        dirty.swap(m_durationDirty);
        // A clip that changed again from here on is marked again.
        for (const QSharedPointer<DocClip> &c : qAsConst(dirty))
            c->m_endRecord.dirty = false;
    }
    // With `sorted` false the end is appended, and the caller sorts the ends afterwards. A clip
    // that has left the timeline counts no more.
    const auto countEnd = [this](const QSharedPointer<DocClip> &c, bool sorted) {
        const QString uuid = c->uuid();
        const QString trackUuid = trackOfClip(uuid);
        // A clip that is on no track, or whose uuid now maps to a different object, is not
        // counted.
        if (trackUuid.isEmpty() || clip(uuid) != c)
            return;
        // A clip in a block of its track's order counts in the block.
        if (DocClipBlock *block = c->block()) {
            // A block's ends are gathered later through blockEnds(); here the block is only marked
            // stale.
            block->endsStale = true;
            m_blockEndsChanged = true;
            return;
        }
        const qint64 end = (c->position() + c->duration()).ticks();
        QMutexLocker locker(&m_durationMutex);
        DocClip::EndRecord &record = c->m_endRecord;
        // A clip already counted is skipped, so a clip listed twice adds its end only once.
        if (record.counted)
            return;
        // The record keeps the track and end it was counted with, so a later update removes
        // exactly that entry even after the clip moved; the dirty mark is carried over.
        record = DocClip::EndRecord{trackUuid, end, true, record.dirty};
        if (sorted)
            insertTrackEndLocked(trackUuid, end);
        else
            m_trackEnds[trackUuid].push_back(end);
    };
    // Full rebuild: snapshot the clips under the read lock, clear every track's ends and every
    // counted flag, then count all clips unsorted and sort each list once.
    if (all) {
        QVector<QSharedPointer<DocClip>> live;
        {
            QReadLocker locker(&m_clipsLock);
            live.reserve(m_clips.size());
            for (const QSharedPointer<DocClip> &c : qAsConst(m_clips))
                live.append(c);
        }
        {
            QMutexLocker locker(&m_durationMutex);
            m_trackEnds.clear();
            for (const QSharedPointer<DocClip> &c : qAsConst(live))
                c->m_endRecord.counted = false;
        }
        // countEnd locks m_durationMutex itself, so this loop runs with that mutex released.
        for (const QSharedPointer<DocClip> &c : qAsConst(live))
            countEnd(c, false);
        QMutexLocker locker(&m_durationMutex);
        // Each track's end list is kept ascending, so back() is its latest end.
        for (auto it = m_trackEnds.begin(); it != m_trackEnds.end(); ++it)
            std::sort(it->begin(), it->end());
    } else {
        // Incremental update: each dirty clip's old end is removed from the track it was counted
        // on before its current end is inserted in sorted position.
        for (const QSharedPointer<DocClip> &c : qAsConst(dirty)) {
            {
                QMutexLocker locker(&m_durationMutex);
                DocClip::EndRecord &record = c->m_endRecord;
                if (record.counted)
                    removeTrackEndLocked(record.track, record.end);
                record.counted = false;
            }
            countEnd(c, true);
        }
    }

    const QString main = mainVideoTrack(false);
    QStringList tracks;
    {
        QReadLocker locker(&m_tracksLock);
        tracks = m_tracks.keys();
    }
    Time graphical;
    Time total;
    const QHash<QString, qint64> inBlocks = blockEnds();
    {
        QMutexLocker locker(&m_durationMutex);
        for (const QString &trackUuid : qAsConst(tracks)) {
            const auto ends = m_trackEnds.constFind(trackUuid);
            const auto blocked = inBlocks.constFind(trackUuid);
            const bool counted = ends != m_trackEnds.constEnd() && !ends->empty();
            // A track with neither counted ends nor a block end adds nothing.
            if (!counted && blocked == inBlocks.constEnd())
                continue;
            // The track's end is the larger of its latest clip end and its block end; the minimum
            // qint64 makes an absent side lose the comparison.
            const Time end(std::max(counted ? ends->back() : std::numeric_limits<qint64>::min(),
                                    blocked == inBlocks.constEnd()
                                        ? std::numeric_limits<qint64>::min()
                                        : blocked.value()));
            // Example: main video clips end at 25 and 40 ticks and an audio track ends at 30;
            // graphical becomes 40, total 30 and then 40 after the max with graphical.
            if (trackUuid == main)
                graphical = std::max(graphical, end);
            else
                total = std::max(total, end);
        }
    }
    // The total never falls below the graphical duration.
    total = std::max(total, graphical);
    bool graphicalChanged;
    bool totalChanged;
    {
        QMutexLocker locker(&m_durationMutex);
        graphicalChanged = graphical != m_graphicalDuration;
        totalChanged = total != m_totalDuration;
        m_graphicalDuration = graphical;
        m_totalDuration = total;
    }
    // The document is marked modified and a signal sent only when that value actually changed.
    if (graphicalChanged) {
        m_modified = true;
        emit graphicalDurationChanged(graphical);
    }
    if (totalChanged) {
        m_modified = true;
        emit totalDurationChanged(total);
    }
}

void Document::refreshThumbnail()
{
    // Nothing is rebuilt until both library and timeline are loaded; the previous parameters stay
    // meanwhile.
    if (!m_libraryLoaded || !m_timelineLoaded)
        return;
    ThumbnailParams params;
    const QString main = mainVideoTrack(false);
    // The first visual clip in the main video track's kept order supplies the thumbnail; with
    // none, default parameters are compared and stored.
    const QStringList clips = main.isEmpty() ? QStringList() : sortedClipsOfTrack(main);
    for (const QString &clipUuid : clips) {
        const QSharedPointer<DocClip> c = clip(clipUuid);
        if (!c || !c->isVisualType())
            continue;
        params.filePath = c->filePath();
        params.mediaDuration = c->mediaDuration();
        params.point = c->leftTrim();
        params.libraryUuid = c->libraryUuid();
        params.clipType = c->type();
        if (c->type() == Enums::ColorClip)
            params.brush = c->property(ClipProperties::Brush).value<QBrush>();
        // Only the first linked text clip's HTML becomes the title.
        const QStringList texts = c->property(ClipProperties::TextEffects).toStringList();
        if (!texts.isEmpty()) {
            if (const QSharedPointer<DocClip> text = clip(texts.first()))
                params.title = text->property(ClipProperties::Html).toString();
        }
        break;
    }
    {
        QMutexLocker locker(&m_thumbnailMutex);
        // Unchanged parameters emit nothing, and the signal is sent after the mutex is released.
        if (!thumbnailDiffers(params, m_thumbnail))
            return;
        m_thumbnail = params;
    }
    emit thumbnailChanged(params);
}

ThumbnailParams Document::thumbnailParams()
{
    // Also called on worker threads: the timer is only ever stopped on its own thread.
    if (m_thumbnailPending.exchange(false)) {
        // exchange lets only one caller take a pending refresh, which then runs at once on the
        // calling thread instead of waiting for the timer.
        QMetaObject::invokeMethod(m_thumbnailTimer, "stop", Qt::AutoConnection);
        refreshThumbnail();
    }
    QMutexLocker locker(&m_thumbnailMutex);
    return m_thumbnail;
}

void Document::setThumbnailParams(const ThumbnailParams &params)
{
    // Replaces the parameters without comparing them or emitting thumbnailChanged.
    QMutexLocker locker(&m_thumbnailMutex);
    m_thumbnail = params;
}

Time Document::graphicalDuration() const
{
    // Both duration getters read under m_durationMutex, the lock updateDurations writes them
    // under.
    QMutexLocker locker(&m_durationMutex);
    return m_graphicalDuration;
}

Time Document::totalDuration() const
{
    QMutexLocker locker(&m_durationMutex);
    return m_totalDuration;
}

QVariantHash Document::usageStatistics() const
{
    int visualClips = 0;
    int audioClips = 0;
    bool loopUsed = false;
    QHash<QString, int> textPresets;
    QHash<QString, int> effects;
    QHash<QString, int> audioEffects;
    QHash<QString, int> transitions;

    const QStringList tracks = trackUuidsByIndex();
    for (const QString &trackUuid : tracks) {
        // Muted tracks are skipped entirely, and each clip is classified by its track's type
        // before its own type is checked.
        if (trackProperty(trackUuid, ClipProperties::Muted).toBool())
            continue;
        const Enums::TrackType kind = trackType(trackUuid);
        const QStringList clips = clipsOfTrack(trackUuid);
        for (const QString &clipUuid : clips) {
            const QSharedPointer<DocClip> c = clip(clipUuid);
            if (!c)
                continue;
            switch (kind) {
            case Enums::TransitionsTrack:
                if (c->type() == Enums::TransitionClip) {
                    const QVariantHash props =
                        c->property(ClipProperties::EffectProperties).toHash();
                    // A transition counts only if its effect properties hold the shader key; it is
                    // tallied per library uuid.
                    if (!props.isEmpty() && props.contains(kShaderKey))
                        ++transitions[c->libraryUuid()];
                }
                break;
            case Enums::AudioTrack:
                if (c->type() == Enums::AudioClip) {
                    ++audioClips;
                    if (c->property(ClipProperties::Loop).toBool())
                        loopUsed = true;
                }
                break;
            case Enums::VideoTrack: {
                // Non-visual clips on a video track add nothing, not even to visualClips.
                if (!c->isVisualType())
                    break;
                const QStringList texts = c->property(ClipProperties::TextEffects).toStringList();
                for (const QString &t : texts) {
                    if (const QSharedPointer<DocClip> text = clip(t))
                        ++textPresets[text->property(ClipProperties::TextPreset).toString()];
                }
                const QStringList filters =
                    c->property(ClipProperties::VideoEffects).toStringList();
                for (const QString &f : filters) {
                    if (const QSharedPointer<DocClip> filter = clip(f))
                        ++effects[filter->libraryUuid()];
                }
                const QStringList voices = c->property(ClipProperties::AudioEffect).toStringList();
                for (const QString &v : voices) {
                    if (v != NoAudioEffectUuid)
                        ++audioEffects[v];
                }
                ++visualClips;
                break;
            }
            default:
                break;
            }
        }
    }

    QVariantHash result;
    // The visual clip count and graphical duration are always reported; the audio keys only when
    // an audio clip was found.
    result.insert(kStatVisualClips, visualClips);
    result.insert(kStatDuration, qint64(graphicalDuration().ticks()));
    if (audioClips > 0) {
        result.insert(kStatAudioClips, audioClips);
        result.insert(kStatLoopUsed, loopUsed);
    }
    // The reported counts are distinct keys, not uses: two clips with preset A and one with B give
    // a count of 2 and the title of A.
    const QString topText = statMostUsed(textPresets);
    if (!textPresets.isEmpty() && !topText.isEmpty()) {
        TextPresetsRepository repository;
        result.insert(kStatTextCount, textPresets.size());
        result.insert(kStatTextTitle, statUntranslatedTitle(repository, topText));
    }
    const QString topVoice = statMostUsed(audioEffects);
    if (!audioEffects.isEmpty() && !topVoice.isEmpty()) {
        // The audio effect entry is added only if the most used uuid appears in the repository's
        // list of pairs, whose second member is reported as the name.
        const auto voices = BaseMediaRepository::audioEffects();
        for (const auto &voice : voices) {
            if (voice.first == topVoice) {
                result.insert(kStatAudioEffectCount, audioEffects.size());
                result.insert(kStatAudioEffectName, voice.second);
                break;
            }
        }
    }
    const QString topEffect = statMostUsed(effects);
    if (!effects.isEmpty() && !topEffect.isEmpty()) {
        QString title;
        // Without an application instance or an effect library model the title stays empty, but
        // the count is still reported.
        if (Application *app = Application::instance()) {
            if (MediaLibraryModel *model = app->libraryModel(Enums::EffectClip))
                title = model->itemByUuid(topEffect).title;
        }
        result.insert(kStatEffectCount, effects.size());
        result.insert(kStatEffectTitle, title);
    }
    const QString topTransition = statMostUsed(transitions);
    if (!transitions.isEmpty() && !topTransition.isEmpty()) {
        TransitionsRepository repository;
        result.insert(kStatTransitionCount, transitions.size());
        result.insert(kStatTransitionTitle, statUntranslatedTitle(repository, topTransition));
    }
    return result;
}

bool Document::repairLinkedClips()
{
    bool result = false;
    QStringList tracks;
    {
        QReadLocker locker(&m_tracksLock);
        tracks = m_tracks.keys();
    }
    for (const QString &trackUuid : qAsConst(tracks)) {
        const QStringList clips = clipsOfTrack(trackUuid);
        for (const QString &ownerUuid : clips) {
            const QSharedPointer<DocClip> owner = clip(ownerUuid);
            if (!owner)
                continue;
            // Motion, text and video effect clips linked to an owner are repaired only when both
            // their position and duration are zero.
            QStringList linked = owner->property(ClipProperties::MotionEffects).toStringList();
            linked += owner->property(ClipProperties::TextEffects).toStringList();
            linked += owner->property(ClipProperties::VideoEffects).toStringList();
            for (const QString &linkedUuid : qAsConst(linked)) {
                const QSharedPointer<DocClip> l = clip(linkedUuid);
                if (!l || !l->position().isZero() || !l->duration().isZero())
                    continue;
                // Each repair pushes two undo commands, position then duration, both copied from
                // the owner; the result tells whether any repair was pushed.
                m_undoStack->push(new ClipPropertyCommand(
                    this, linkedUuid, ClipProperties::ClipPos, l->property(ClipProperties::ClipPos),
                    QVariant::fromValue(owner->position()), false));
                m_undoStack->push(
                    new ClipPropertyCommand(this, linkedUuid, ClipProperties::ClipDuration,
                                            l->property(ClipProperties::ClipDuration),
                                            QVariant::fromValue(owner->duration()), false));
                result = true;
            }
        }
    }
    return result;
}

qint64 Document::mediaFilesSize(int mode) const
{
    // Modes 0 and 1 pass false and true to the library model; any other mode gives 0.
    switch (mode) {
    case 0:
        return m_libraryModel->mediaFilesSize(false);
    case 1:
        return m_libraryModel->mediaFilesSize(true);
    default:
        return 0;
    }
}
