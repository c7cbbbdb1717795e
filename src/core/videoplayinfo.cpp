#include "core/videoplayinfo.h"

#include "document/docclip.h"
#include "document/document.h"
#include "repositories/basemediarepository.h"

#include <QVariant>
#include <algorithm>

namespace {

// The interval a clip is active over; the untrimmed form only for the selected clip's mode.
bool isActive(const DocClip &clip, qint64 position, bool useUntrimmed)
{
    qint64 start;
    qint64 end;
    if (useUntrimmed) {
        start = clip.mediaStartPosition().ticks();
        end = clip.mediaEndPosition().ticks();
    } else {
        start = clip.position().ticks();
        end = start + clip.duration().ticks();
    }
    return position >= start && position < end;
}

} // namespace

TransitionInfo transitionInfoFromVariant(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<TransitionInfo>())
        return value.value<TransitionInfo>();
    QVariant converted = value;
    if (value.isValid() && converted.convert(qMetaTypeId<TransitionInfo>()))
        return converted.value<TransitionInfo>();
    return TransitionInfo();
}

VideoPlayInfo::VideoPlayInfo() = default;
VideoPlayInfo::VideoPlayInfo(const VideoPlayInfo &other) = default;
VideoPlayInfo &VideoPlayInfo::operator=(const VideoPlayInfo &other) = default;
VideoPlayInfo::~VideoPlayInfo() = default;

void VideoPlayInfo::clear()
{
    clips.clear();
    duration = -1;
    mainUuid.clear();
    transitionTo.clear();
    effects.clear();
    texts.clear();
    audio.clear();
    transitionInfo = TransitionInfo();
    transitionProgress = -1.0f;
}

void VideoPlayInfo::putClip(const QSharedPointer<const DocClip> &clip)
{
    if (!clips.contains(clip->uuid()))
        clips.insert(clip->uuid(), clip);
}

void VideoPlayInfo::walkTracks(const Document &document,
                               std::initializer_list<Enums::TrackType> types,
                               const TrackVisitor &visit)
{
    for (const QString &track : document.trackUuidsByIndex()) {
        const Enums::TrackType type = document.trackType(track);
        if (std::find(types.begin(), types.end(), type) == types.end())
            continue;
        if (document.trackProperty(track, QStringLiteral("Muted")).toBool())
            continue;
        visit(track, type, clipsOfTrack(document, track));
    }
}

QVector<QSharedPointer<DocClip>> VideoPlayInfo::clipsOfTrack(const Document &document,
                                                             const QString &track)
{
    QVector<QSharedPointer<DocClip>> clips;
    for (const QString &uuid : document.clipsOfTrack(track)) {
        if (QSharedPointer<DocClip> clip = document.clip(uuid))
            clips.append(clip);
    }
    return clips;
}

bool VideoPlayInfo::beginBuild(const Document *document)
{
    clear();
    if (!document)
        return false;
    duration = document->graphicalDuration().ticks();
    return true;
}

bool VideoPlayInfo::buildForVideo(const Document *document, const QString *selectedClipUuid,
                                  bool untrimmed)
{
    if (!beginBuild(document))
        return true;
    const bool selected = selectedClipUuid != nullptr;
    const auto visit = [&](const QString &, Enums::TrackType type,
                           const QVector<QSharedPointer<DocClip>> &trackClips) {
        const DocClip *first = nullptr;
        for (const QSharedPointer<DocClip> &clip : trackClips) {
            if (clip->duration().isZero() || !isActive(*clip, position, selected && untrimmed))
                continue;
            if (selected && clip->isVisualType() && clip->uuid() != *selectedClipUuid)
                continue;
            if (!first)
                first = clip.data();
            switch (clip->type()) {
            case Enums::EffectClip:
            case Enums::TransitionClip:
                effects.append(clip->uuid());
                putClip(clip);
                break;
            case Enums::TextClip:
                texts.append(clip->uuid());
                putClip(clip);
                break;
            default:
                break;
            }
        }
        if (first && mainUuid.isEmpty() && type == Enums::VideoTrack) {
            mainUuid = first->uuid();
            if (!selected)
                evaluateTransitions(*first);
        }
    };
    walkTracks(*document, {Enums::VideoTrack, Enums::TextTrack, Enums::TransitionsTrack}, visit);
    addWithAttachments(document, mainUuid, selectedClipUuid, untrimmed);
    addWithAttachments(document, transitionTo, selectedClipUuid, untrimmed);
    return true;
}

void VideoPlayInfo::evaluateTransitions(const DocClip &clip)
{
    const qint64 clipPosition = clip.position().ticks();
    const TransitionInfo left =
        transitionInfoFromVariant(clip.property(QStringLiteral("LeftTransition")));
    if (!left.duration.isZero()) {
        const float d = float(left.duration.ticks());
        const float p = 1.0f - (d - float(position - clipPosition)) / d;
        if (p > 0.0f && p < 1.0f) {
            transitionInfo = left;
            transitionProgress = p;
            transitionTo = left.overlappedClipUuid;
        }
    }
    const TransitionInfo right =
        transitionInfoFromVariant(clip.property(QStringLiteral("RightTransition")));
    if (!right.duration.isZero()) {
        const qint64 end = clipPosition + clip.duration().ticks();
        const float d = float(right.duration.ticks());
        float p = (d - float(end - position)) / d;
        if (p > 1.0f)
            p = 1.0f;
        if (p > 0.0f) {
            transitionInfo = right;
            transitionProgress = p;
            transitionTo = right.overlappedClipUuid;
        }
    }
}

void VideoPlayInfo::addWithAttachments(const Document *document, const QString &uuid,
                                       const QString *selectedClipUuid, bool untrimmed)
{
    if (uuid.isEmpty())
        return;
    const QSharedPointer<const DocClip> clip = document->clip(uuid);
    if (!clip)
        return;
    putClip(clip);
    QStringList attached;
    const QStringList motion = clip->property(QStringLiteral("MotionEffects")).toStringList();
    if (!motion.isEmpty())
        attached << motion.first();
    attached << clip->property(QStringLiteral("VideoEffects")).toStringList();
    const QStringList text = clip->property(QStringLiteral("TextEffects")).toStringList();
    if (!text.isEmpty())
        attached << text.first();
    attached << clip->property(QStringLiteral("LinkedClips")).toStringList();
    const bool useUntrimmed = selectedClipUuid && untrimmed;
    for (const QString &a : qAsConst(attached)) {
        const QSharedPointer<const DocClip> c = document->clip(a);
        if (!c || c->duration().isZero())
            continue;
        if (isActive(*c, position, useUntrimmed))
            putClip(c);
    }
}

QStringList VideoPlayInfo::clipUuids() const
{
    QStringList result;
    if (!mainUuid.isEmpty())
        result << mainUuid;
    if (!transitionTo.isEmpty())
        result << transitionTo;
    for (auto it = clips.cbegin(); it != clips.cend(); ++it) {
        if (it.value() && it.value()->type() == Enums::VideoClip && !result.contains(it.key()))
            result << it.key();
    }
    return result;
}

bool VideoPlayInfo::build(const Document *document, const QString *selectedClipUuid, bool untrimmed)
{
    if (!beginBuild(document))
        return true;
    const bool selected = selectedClipUuid != nullptr;
    const auto visit = [&](const QString &track, Enums::TrackType,
                           const QVector<QSharedPointer<DocClip>> &trackClips) {
        const bool subtrackMuted =
            document->trackProperty(track, QStringLiteral("SubtrackMuted")).toBool();
        QSet<QString> audible;
        QVector<QSharedPointer<const DocClip>> visual;
        bool looped = false;
        for (const QSharedPointer<DocClip> &clip : trackClips) {
            const QString uuid = clip->uuid();
            if (clip->property(QStringLiteral("Reverse")).toBool())
                continue;
            if (selected && uuid != *selectedClipUuid)
                continue;
            if (clip->type() == Enums::AudioClip &&
                clip->property(QStringLiteral("Loop")).toBool()) {
                audio.subtract(audible);
                audible.insert(uuid);
                audio.insert(uuid);
                putClip(clip);
                looped = true;
                continue;
            }
            if (!isActive(*clip, position, selected && untrimmed))
                continue;
            switch (clip->type()) {
            case Enums::VideoClip:
                if (clip->property(QStringLiteral("DetachedAudio")).toBool()) {
                    visual.append(clip);
                    break;
                }
                if (mainUuid.isEmpty())
                    mainUuid = uuid;
                if (!subtrackMuted && clip->hasAudio()) {
                    audio.insert(uuid);
                    putClip(clip);
                }
                visual.append(clip);
                break;
            case Enums::AudioClip:
                if (subtrackMuted) {
                    visual.append(clip);
                } else if (clip->libraryUuid() != SilenceItemUuid && !looped) {
                    audible.insert(uuid);
                    audio.insert(uuid);
                    putClip(clip);
                }
                break;
            default:
                visual.append(clip);
                break;
            }
        }
        if (visual.size() == 1) {
            mainUuid = visual.first()->uuid();
        } else if (visual.size() > 1) {
            mainUuid = visual.first()->uuid();
            qint64 earliest = document->totalDuration().ticks();
            for (const auto &v : qAsConst(visual)) {
                const qint64 start = v->position().ticks();
                if (start < earliest && v->end().ticks() != position) {
                    mainUuid = v->uuid();
                    earliest = start;
                }
            }
        }
    };
    walkTracks(*document, {Enums::VideoTrack, Enums::AudioTrack}, visit);
    if (!mainUuid.isEmpty()) {
        if (const QSharedPointer<const DocClip> main = document->clip(mainUuid))
            putClip(main);
    }
    return true;
}

bool VideoPlayInfo::buildForMainTrack(const Document *document)
{
    if (!beginBuild(document))
        return true;
    QString track;
    for (const QString &t : document->trackUuidsByIndex()) {
        if (document->trackType(t) == Enums::VideoTrack) {
            track = t;
            break;
        }
    }
    if (track.isEmpty())
        return true;
    for (const QSharedPointer<DocClip> &clip : clipsOfTrack(*document, track)) {
        if (clip->duration().isZero() || !clip->isVisualType() || !isActive(*clip, position, false))
            continue;
        mainUuid = clip->uuid();
        evaluateTransitions(*clip);
        break;
    }
    addWithAttachments(document, mainUuid, nullptr, false);
    addWithAttachments(document, transitionTo, nullptr, false);
    return true;
}

QString VideoPlayInfo::toText() const
{
    QStringList lines;
    lines << QStringLiteral("position: %1").arg(position);
    const auto main = clips.value(mainUuid);
    lines << QStringLiteral("main video: %1").arg(main ? main->filePath() : QString());
    for (const QString &a : audio) {
        const auto c = clips.value(a);
        lines << QStringLiteral("audio: %1").arg(c ? c->filePath() : a);
    }
    lines << QStringLiteral("transition progress: %1").arg(transitionProgress);
    if (const auto to = clips.value(transitionTo)) {
        lines << QStringLiteral("transition to: %1").arg(to->filePath());
        lines << QStringLiteral("transition progress: %1").arg(transitionProgress);
    }
    for (const QString &e : effects) {
        const auto c = clips.value(e);
        lines << QStringLiteral("effect: %1").arg(c ? c->filePath() : e);
    }
    return lines.join(QLatin1Char('\n'));
}

QSharedPointer<const DocClip> VideoPlayInfo::transitionClip(const Document *document,
                                                            const TransitionInfo &info)
{
    if (!document || info.libraryUuid.isEmpty())
        return {};
    const QSharedPointer<const DocClip> clip = document->clip(info.libraryUuid);
    if (clip && clip->type() == Enums::TransitionClip)
        return clip;
    return {};
}

QString VideoPlayInfo::transitionDefinitionUuid(const Document *document,
                                                const TransitionInfo &info)
{
    if (const auto clip = transitionClip(document, info))
        return clip->libraryUuid();
    return info.libraryUuid;
}
