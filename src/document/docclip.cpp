/*
 * Holds one timeline clip: its type, its library source and a table of named properties, with some
 * values mirrored in members for quick reads. Video and most audio clips take their length from
 * the media, the two trims and the speed; the rest take it from a stored ClipDuration. A
 * read-write lock guards properties and trims. The position lives in atomic ticks, possibly
 * relative to a shared block whose offset moves many clips at once, so it can be read without the
 * lock. Clips that own effects, linked clips or transitions are counted in their block.
 */
#include "document/docclip.h"

#include "application.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"

#include <QBrush>
#include <QColor>
#include <QMutexLocker>
#include <QRectF>
#include <QUuid>

namespace {

// Takes a stored Time, anything convertible to Time, or a plain integer read as ticks; anything
// else gives a zero Time.
Time docClipToTime(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Time>())
        return value.value<Time>();
    if (value.canConvert<Time>())
        return value.value<Time>();
    bool ok = false;
    const qlonglong ticks = value.toLongLong(&ok);
    return ok ? Time(ticks) : Time();
}

// An absent value reads as zero without trying any conversion.
Time docClipTimeOr0(const QVariant &value)
{
    if (!value.isValid())
        return Time();
    return docClipToTime(value);
}

// A transition only counts when it has a length and names the clip it overlaps.
Time docClipTransitionLength(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<TransitionInfo>())
        return Time();
    const TransitionInfo info = value.value<TransitionInfo>();
    if (info.duration.isZero() || info.overlappedClipUuid.isEmpty())
        return Time();
    return info.duration;
}

} // namespace

// An empty uuid makes a fresh one. A clip built with no properties is new and takes its position,
// length and defaults from the arguments; otherwise the table is restored from the given
// properties.
DocClip::DocClip(Enums::ClipType type, const QString &trackUuid, const MediaLibraryItem &item,
                 Time position, Time duration, const QString &uuid,
                 const QHash<QString, QVariant> &properties)
    : QObject(nullptr), m_type(type),
      m_uuid(uuid.isEmpty() ? QUuid::createUuid().toString() : uuid), m_libraryUuid(item.uuid),
      m_trackUuid(trackUuid)
{
    // An alias path, when set, wins over the library file's own path.
    m_filePath =
        item.aliasFilePath.isEmpty() ? item.fileInfo.absoluteFilePath() : item.aliasFilePath;
    m_mediaDuration = docClipTimeOr0(item.properties.value(QStringLiteral("Duration")));
    const QVariant size = item.properties.value(QStringLiteral("ImageSize"));
    if (size.canConvert<QSize>())
        m_imageSize = size.toSize();
    m_rotation = item.properties.value(QStringLiteral("Rotation")).toInt();
    m_hasAudio = item.properties.value(QStringLiteral("HasAudioSubtrack")).toBool();
    m_fileMissing = item.isFileMissing;

    if (properties.isEmpty()) {
        setPositionNow(position);
        m_properties.insert(ClipProperties::ClipPos, QVariant::fromValue(position));
        // Media-backed clips store trims and speed. The others store a duration: the media's own
        // when it is known, and the given one when the media duration is zero.
        if (hasOwnMediaLength()) {
            m_properties.insert(ClipProperties::LeftTrimSize, QVariant::fromValue(m_leftTrim));
            m_properties.insert(ClipProperties::RightTrimSize, QVariant::fromValue(m_rightTrim));
            m_properties.insert(ClipProperties::Speed, m_speed);
        } else {
            const Time d = m_mediaDuration.isZero() ? duration : m_mediaDuration;
            m_properties.insert(ClipProperties::ClipDuration, QVariant::fromValue(d));
        }
        if (m_type == Enums::ColorClip)
            m_properties.insert(ClipProperties::Brush, QVariant::fromValue(item.brush));
        // The defaults touch none of the keys just written, so this order loses nothing.
        initDefaultProperties();
    } else {
        // Defaults go in first, so that each stored value overwrites its default and keys missing
        // from the file keep one.
        initDefaultProperties();
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
            m_properties.insert(it.key(), it.value());
        m_reversed = m_properties.value(ClipProperties::Reverse).toBool();
        setPositionNow(docClipTimeOr0(m_properties.value(ClipProperties::ClipPos)));
        if (hasOwnMediaLength()) {
            // A file written with trims beyond the media would play a negative length: the
            // trims are taken as far as the media reaches, and stored so.
            m_leftTrim = clampedTrimLocked(
                docClipTimeOr0(m_properties.value(ClipProperties::LeftTrimSize)), Time());
            // The right trim is held against the left: with 10 s of media, a left trim of 4 s and
            // a stored right trim of 8 s, the right trim becomes 6 s.
            m_rightTrim = clampedTrimLocked(
                docClipTimeOr0(m_properties.value(ClipProperties::RightTrimSize)), m_leftTrim);
            m_properties.insert(ClipProperties::LeftTrimSize, QVariant::fromValue(m_leftTrim));
            m_properties.insert(ClipProperties::RightTrimSize, QVariant::fromValue(m_rightTrim));
            // A clip stored without a speed plays at speed 1, and says so.
            if (m_properties.contains(ClipProperties::Speed))
                m_speed = m_properties.value(ClipProperties::Speed).toReal();
        }
    }
    // Their length is worked out from the media, trims and speed, so a stored duration would only
    // go stale.
    if (hasOwnMediaLength())
        m_properties.remove(ClipProperties::ClipDuration);
    refreshLinksLocked();
}

namespace {

// The first four keys hold lists of uuids the clip owns; the last two hold transitions. Callers
// pass 0 to 5.
const QString &docClipLinkKey(int i)
{
    static const QString keys[] = {ClipProperties::VideoEffects,   ClipProperties::MotionEffects,
                                   ClipProperties::TextEffects,    ClipProperties::LinkedClips,
                                   ClipProperties::LeftTransition, ClipProperties::RightTransition};
    return keys[i];
}

constexpr int DocClipOwnedKeys = 4;
constexpr int DocClipLinkKeys = 6;

} // namespace

// Rebuilds the link mirrors from the table; setProperty calls it under its write lock whenever one
// of the six link keys changes.
void DocClip::refreshLinksLocked()
{
    // Kept apart from the table, so that a shift's walk reads them without a look-up.
    m_ownedLinks.clear();
    for (int i = 0; i < DocClipOwnedKeys; ++i) {
        const auto it = m_properties.constFind(docClipLinkKey(i));
        if (it != m_properties.constEnd())
            m_ownedLinks += it.value().toStringList();
    }
    // An absent or wrongly typed transition reads as an empty TransitionInfo.
    const auto transition = [this](int i) {
        const auto it = m_properties.constFind(docClipLinkKey(i));
        return it == m_properties.constEnd() ||
                       it.value().userType() != qMetaTypeId<TransitionInfo>()
                   ? TransitionInfo()
                   : it.value().value<TransitionInfo>();
    };
    m_leftLink = transition(4);
    m_rightLink = transition(5);
    // A transition counts when it has a length and names the clip it overlaps, or when it names a
    // library item.
    const auto counts = [](const TransitionInfo &info) {
        return (!info.duration.isZero() && !info.overlappedClipUuid.isEmpty()) ||
               !info.libraryUuid.isEmpty();
    };
    const bool had = m_hasLinks.load();
    m_hasLinks = !m_ownedLinks.isEmpty() || counts(m_leftLink) || counts(m_rightLink);
    // The block counts its clips that take others along, so that a shift looks at those alone.
    if (had != m_hasLinks.load()) {
        // For example, the first video effect added to a clip in a block raises that block's count
        // by one, and removing the last one takes it back.
        if (DocClipBlock *b = m_block.load(std::memory_order_relaxed))
            b->linked.fetch_add(had ? -1 : 1);
    }
}

// Moves the clip into a block, or out of any block with nullptr, under the write lock. The pool is
// replaced only when a block is given and differs, so leaving a block keeps the old pool.
void DocClip::setBlock(DocClipBlock *block, const std::shared_ptr<DocClipBlockPool> &pool)
{
    QWriteLocker locker(&m_lock);
    DocClipBlock *old = m_block.load(std::memory_order_relaxed);
    if (old == block)
        return;
    if (block && m_blockPool != pool)
        m_blockPool = pool;
    // A clip with links moves its count from the old block to the new one.
    if (m_hasLinks.load()) {
        if (old)
            old->linked.fetch_sub(1);
        if (block)
            block->linked.fetch_add(1);
    }
    // The position is read through the old block before anything changes.
    const qint64 ticks = positionNow().ticks();
    // Odd sequence numbers mark a write under way: with seq at 4, it is 5 while ticks and block
    // are replaced and 6 after. The fence and the release store order the two writes between them.
    const quint32 seq = m_positionSeq.load(std::memory_order_relaxed);
    m_positionSeq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // The stored ticks become relative to the new block's offset, or absolute without a block.
    m_positionTicks.store(ticks - (block ? block->offset.load(std::memory_order_relaxed) : 0),
                          std::memory_order_relaxed);
    m_block.store(block, std::memory_order_relaxed);
    m_positionSeq.store(seq + 2, std::memory_order_release);
    // A shift of the block moves the clip without a word to it: the table's "ClipPos" is made
    // up on whole reads from then on.
    if (block)
        m_positionUnsaved.store(true);
}

// Appends to owned rather than replacing it, and leaves left and right untouched when the clip has
// no links. linked, when given, receives whether the clip has any.
Time DocClip::positionAndLinks(QStringList &owned, TransitionInfo &left, TransitionInfo &right,
                               bool *linked) const
{
    // Most clips of a row have nothing that rides along: their position needs no lock.
    const bool links = m_hasLinks.load(std::memory_order_relaxed);
    if (linked)
        *linked = links;
    if (!links)
        return positionNow();
    QReadLocker locker(&m_lock);
    owned += m_ownedLinks;
    left = m_leftLink;
    right = m_rightLink;
    return positionNow();
}

DocClip::~DocClip() = default;

QString DocClip::trackUuid() const
{
    // The track uuid has a mutex of its own, apart from the property lock.
    QMutexLocker locker(&m_trackMutex);
    return m_trackUuid;
}

void DocClip::setTrackUuid(const QString &trackUuid)
{
    QMutexLocker locker(&m_trackMutex);
    m_trackUuid = trackUuid;
}

// Writes the per-type defaults under the write lock. A type may take keys from several groups: a
// video clip takes the video group, the audio-and-video group and the visual group.
void DocClip::initDefaultProperties()
{
    QWriteLocker locker(&m_lock);
    using namespace ClipProperties;
    const auto rangeDefault = [](QLatin1String k) { return valueRange(k).defaultValue; };
    const QVariant emptyList = QVariant(QStringList());
    const Enums::ClipType t = m_type;
    if (t == Enums::VideoClip) {
        m_properties.insert(DetachedAudio, false);
        m_properties.insert(SmartAudioFade, false);
        m_properties.insert(Reverse, false);
    }
    if (t == Enums::VideoClip || t == Enums::AudioClip) {
        m_properties.insert(FadeIn, QVariant::fromValue(Time()));
        m_properties.insert(FadeOut, QVariant::fromValue(Time()));
        m_properties.insert(Volume, rangeDefault(Volume));
        m_properties.insert(AudioEffect, NoAudioEffectUuid);
    }
    if (t == Enums::VideoClip || t == Enums::PhotoClip) {
        m_properties.insert(Contrast, rangeDefault(Contrast));
        m_properties.insert(Brightness, rangeDefault(Brightness));
        m_properties.insert(Hue, rangeDefault(Hue));
        m_properties.insert(Saturation, rangeDefault(Saturation));
        m_properties.insert(RotateFlip, QVariant::fromValue(RotateFlipStruct()));
        m_properties.insert(CropRect, QRectF(0, 0, 0, 0));
        m_properties.insert(FrameScaleStrategy, QVariant::fromValue(Enums::Fit));
        m_properties.insert(BlurBackground, true);
        m_properties.insert(PiP, false);
        m_properties.insert(MotionEffects, emptyList);
        m_properties.insert(VideoEffects, emptyList);
        m_properties.insert(TextEffects, emptyList);
        m_properties.insert(LinkedClips, emptyList);
    }
    if (t == Enums::PhotoClip)
        m_properties.insert(Autolevels, false);
    if (t == Enums::ColorClip) {
        m_properties.insert(VideoEffects, emptyList);
        m_properties.insert(TextEffects, emptyList);
    }
    if (t == Enums::AudioClip)
        m_properties.insert(Loop, false);

    if (t == Enums::EffectClip || t == Enums::TransitionClip || t == Enums::TextClip) {
        QVariantHash itemProperties;
        // Effect, transition and text clips read properties from their library item; with no
        // application instance they get an empty hash.
        if (Application *app = Application::instance()) {
            itemProperties =
                app->libraryItemData(t, m_libraryUuid, MediaLibraryModel::PropertiesRole).toHash();
        }
        if (t == Enums::TextClip) {
            m_properties.insert(Html, QString());
            m_properties.insert(TextPreset, NoTextPresetUuid);
            m_properties.insert(TextPosition, QVariant::fromValue(Center));
            m_properties.insert(TextAnimationSpeed, 1.0);
            m_properties.insert(TextSize, 1.0);
            const QVariant color = itemProperties.value(TextColor);
            // A library colour is taken as a QColor; without one the text colour is an invalid
            // QColor.
            m_properties.insert(TextColor, color.isValid() ? QVariant(color.value<QColor>())
                                                           : QVariant(QColor()));
        } else {
            // Effect and transition clips keep the library's property hash whole.
            m_properties.insert(EffectProperties, itemProperties);
        }
    }
}

// Lists six types; any other, TransitionClip and UndefinedClip included, gives false.
bool DocClip::isKnownType(Enums::ClipType type)
{
    switch (type) {
    case Enums::VideoClip:
    case Enums::AudioClip:
    case Enums::EffectClip:
    case Enums::TextClip:
    case Enums::PhotoClip:
    case Enums::ColorClip:
        return true;
    default:
        return false;
    }
}

bool DocClip::isVideoAudioOrEffect() const
{
    return m_type == Enums::VideoClip || m_type == Enums::AudioClip || m_type == Enums::EffectClip;
}

bool DocClip::isVisualType() const
{
    return Enums::isVisualClipType(m_type);
}

// Video clips and every audio clip except the silence item have media whose length, trims and
// speed give the clip's length; the rest store ClipDuration.
bool DocClip::hasOwnMediaLength() const
{
    return m_type == Enums::VideoClip ||
           (m_type == Enums::AudioClip && m_libraryUuid != SilenceItemUuid);
}

Time DocClip::position() const
{
    return positionNow();
}

Time DocClip::leftTrim() const
{
    QReadLocker locker(&m_lock);
    return m_leftTrim;
}

Time DocClip::rightTrim() const
{
    QReadLocker locker(&m_lock);
    return m_rightTrim;
}

bool DocClip::isReversed() const
{
    QReadLocker locker(&m_lock);
    return m_reversed;
}

// A speed of zero or below (or not a number) never reaches a division: the clip then plays
// at its natural length, as if at speed 1.
double DocClip::effectiveSpeedLocked() const
{
    if (!(m_speed > 0.0) || !qIsFinite(m_speed))
        return 1.0;
    return m_speed;
}

// A reversed clip plays from the media's end, so its right trim is the one at its start.
Time DocClip::startSideTrimLocked() const
{
    return m_reversed ? m_rightTrim : m_leftTrim;
}

// Example: 10 s of media with trims of 2 s and 3 s at speed 2 gives (10 - 2 - 3) / 2 = 2.5 s.
Time DocClip::durationLocked() const
{
    if (hasOwnMediaLength())
        return (m_mediaDuration - m_leftTrim - m_rightTrim) / effectiveSpeedLocked();
    return docClipTimeOr0(m_properties.value(ClipProperties::ClipDuration));
}

Time DocClip::duration() const
{
    QReadLocker locker(&m_lock);
    return durationLocked();
}

Time DocClip::end() const
{
    QReadLocker locker(&m_lock);
    return positionNow() + durationLocked();
}

// The timeline point where the media's first frame would sit: at position 20 s with a 4 s
// start-side trim and speed 2, it is 20 - 4 / 2 = 18 s.
Time DocClip::mediaStartPosition() const
{
    QReadLocker locker(&m_lock);
    return positionNow() - (startSideTrimLocked() / effectiveSpeedLocked());
}

// The timeline point where the media's last frame would sit: the same clip with 10 s of media
// gives 20 + (10 - 4) / 2 = 23 s.
Time DocClip::mediaEndPosition() const
{
    QReadLocker locker(&m_lock);
    return positionNow() - ((startSideTrimLocked() - m_mediaDuration) / effectiveSpeedLocked());
}

// Maps timeline ticks to media ticks, cutting the scaled part toward zero. At 110 with position
// 100, speed 2 and start-side trim 5 it gives 10 * 2 + 5 = 25; a reversed clip with 200 ticks of
// media gives 200 - 25 = 175.
qint64 DocClip::mediaTimeAt(qint64 ticks) const
{
    QReadLocker locker(&m_lock);
    const double scaled = double(ticks - positionNow().ticks()) * effectiveSpeedLocked();
    const qint64 m = qint64(scaled) + startSideTrimLocked().ticks();
    return m_reversed ? m_mediaDuration.ticks() - m : m;
}

// Reciprocal of the text animation speed, so speed 2 gives 0.5; a missing, non-numeric, zero,
// negative or NaN speed gives 1.
float DocClip::textAnimationTimeFactor() const
{
    QReadLocker locker(&m_lock);
    const auto it = m_properties.constFind(ClipProperties::TextAnimationSpeed);
    if (it == m_properties.constEnd())
        return 1.0f;
    bool ok = false;
    const double speed = it.value().toDouble(&ok);
    if (!ok || !(speed > 0.0))
        return 1.0f;
    return float(1.0 / speed);
}

// Content starts after a left transition that counts: position 10 s with a 1 s left transition
// gives 11 s.
Time DocClip::contentStart() const
{
    Time start = position();
    start += docClipTransitionLength(property(ClipProperties::LeftTransition));
    return start;
}

// With an end of 20 s and a 2 s right transition, content ends at 18 s, so contentDuration is 7 s
// for the clip above.
Time DocClip::contentEnd() const
{
    Time e = end();
    e -= docClipTransitionLength(property(ClipProperties::RightTransition));
    return e;
}

Time DocClip::contentDuration() const
{
    return contentEnd() - contentStart();
}

// Position and duration are always answered from the live values, and media-backed clips answer
// trims and speed from the members; every other key comes from the table.
QVariant DocClip::property(const QString &key) const
{
    QReadLocker locker(&m_lock);
    if (key == ClipProperties::ClipPos)
        return QVariant::fromValue(positionNow());
    if (key == ClipProperties::ClipDuration)
        return QVariant::fromValue(durationLocked());
    if (key == ClipProperties::PosDurationPair)
        return QVariant::fromValue(TimePair{positionNow(), durationLocked()});
    if (hasOwnMediaLength()) {
        if (key == ClipProperties::LeftTrimSize)
            return QVariant::fromValue(m_leftTrim);
        if (key == ClipProperties::RightTrimSize)
            return QVariant::fromValue(m_rightTrim);
        if (key == ClipProperties::Speed)
            return m_speed;
        if (key == ClipProperties::LeftRightTrimSize)
            return QVariant::fromValue(TimePair{m_leftTrim, m_rightTrim});
    }
    return m_properties.value(key);
}

// Hands back a copy. Once the position may have moved without the table knowing, the copy's
// ClipPos is replaced with the live position.
QHash<QString, QVariant> DocClip::properties() const
{
    QReadLocker locker(&m_lock);
    if (!m_positionUnsaved.load())
        return m_properties;
    QHash<QString, QVariant> all = m_properties;
    all.insert(ClipProperties::ClipPos, QVariant::fromValue(positionNow()));
    return all;
}

// ClipPos also counts as present when the live position is not yet in the table.
bool DocClip::hasProperty(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_properties.contains(key) ||
           (key == ClipProperties::ClipPos && m_positionUnsaved.load());
}

void DocClip::setProperty(const QString &key, const QVariant &value)
{
    QWriteLocker locker(&m_lock);
    // A duration on a media-backed clip becomes a right trim. With 10 s of media, a 2 s left trim
    // and speed 1, a wanted 5 s gives a right trim of 3 s, while a wanted 20 s gives a negative
    // result that is floored to 0. No ClipDuration is stored.
    if (key == ClipProperties::ClipDuration && hasOwnMediaLength()) {
        const Time wanted = docClipTimeOr0(value);
        Time r = (m_mediaDuration - m_leftTrim) - wanted * effectiveSpeedLocked();
        if (r < Time())
            r = Time();
        r = clampedTrimLocked(r, m_leftTrim);
        m_rightTrim = r;
        m_properties.insert(ClipProperties::RightTrimSize, QVariant::fromValue(r));
        return;
    }
    if (hasOwnMediaLength() &&
        (key == ClipProperties::LeftTrimSize || key == ClipProperties::RightTrimSize)) {
        // A trim cuts away media the clip has: never less than none, never more than the media.
        // Held against the media alone, so that two trims written one after the other end the
        // same in either order; writers of both take the pair within the media first.
        const bool left = key == ClipProperties::LeftTrimSize;
        const Time trim = clampedTrimLocked(docClipTimeOr0(value), Time());
        (left ? m_leftTrim : m_rightTrim) = trim;
        m_properties.insert(key, QVariant::fromValue(trim));
        return;
    }
    // An invalid value is the absent key: undoing the first setting of a key removes it again.
    if (value.isValid())
        m_properties.insert(key, value);
    else
        m_properties.remove(key);
    // A position written while the clip is in a block stays marked unsaved, since later block
    // shifts move it without touching the table.
    if (key == ClipProperties::ClipPos) {
        setPositionNow(docClipTimeOr0(value));
        m_positionUnsaved.store(m_block.load(std::memory_order_relaxed) != nullptr);
    } else if (key == ClipProperties::LeftTrimSize)
        m_leftTrim = docClipTimeOr0(value);
    else if (key == ClipProperties::RightTrimSize)
        m_rightTrim = docClipTimeOr0(value);
    else if (key == ClipProperties::Speed)
        m_speed = value.toReal();
    else if (key == ClipProperties::Reverse)
        m_reversed = value.toBool();
    for (int i = 0; i < DocClipLinkKeys; ++i) {
        if (key == docClipLinkKey(i)) {
            refreshLinksLocked();
            break;
        }
    }
}

// Locking form of clampedTrimLocked for callers outside the clip.
Time DocClip::clampedTrim(const Time &trim, const Time &otherTrim) const
{
    QReadLocker locker(&m_lock);
    return clampedTrimLocked(trim, otherTrim);
}

// Example: 10 s of media and another trim of 4 s leave 6 s of room, so a trim of 8 s becomes 6 s.
// An invalid or negative trim gives zero, and an invalid or negative other trim counts as none.
Time DocClip::clampedTrimLocked(const Time &trim, const Time &otherTrim) const
{
    // Clips without a known media length keep what they are given.
    if (!hasOwnMediaLength() || !(m_mediaDuration > Time()))
        return trim;
    if (!trim.isValid() || trim < Time())
        return Time();
    Time room = m_mediaDuration - (otherTrim.isValid() && otherTrim > Time() ? otherTrim : Time());
    if (room < Time())
        room = Time();
    return trim > room ? room : trim;
}

// Adds ticks to the stored ticks, which are relative to the block when there is one, and marks the
// table's ClipPos stale.
Time DocClip::shiftPosition(qint64 ticks)
{
    // Edits come from one thread only, so nothing writes the position meanwhile; readers see
    // the old or the new position, never a mix.
    const qint64 base = m_positionTicks.load(std::memory_order_relaxed) + ticks;
    m_positionTicks.store(base, std::memory_order_relaxed);
    m_positionUnsaved.store(true);
    return positionNow();
}

// The cache has its own mutex, so const readers can fill it without the property lock.
QVariant DocClip::cachedValue(const QString &key) const
{
    QMutexLocker locker(&m_cacheMutex);
    return m_cachedValues.value(key);
}

void DocClip::setCachedValue(const QString &key, const QVariant &value) const
{
    QMutexLocker locker(&m_cacheMutex);
    m_cachedValues.insert(key, value);
}

// The short id skips the uuid's first character, the opening brace in QUuid::toString's form, and
// shows the next six.
QString DocClip::toDebugString() const
{
    QString word;
    switch (m_type) {
    case Enums::UndefinedClip:
        word = QStringLiteral("Undefined");
        break;
    case Enums::VideoClip:
        word = QStringLiteral("Video");
        break;
    case Enums::AudioClip:
        word = QStringLiteral("Audio");
        break;
    case Enums::EffectClip:
        word = QStringLiteral("Effect");
        break;
    case Enums::TextClip:
        word = QStringLiteral("Text");
        break;
    case Enums::PhotoClip:
        word = QStringLiteral("Photo");
        break;
    case Enums::ColorClip:
        word = QStringLiteral("Color");
        break;
    case Enums::TransitionClip:
        word = QStringLiteral("Transition");
        break;
    }
    return QStringLiteral("DocClip(") + word + QLatin1Char(' ') + m_uuid.mid(1, 6) +
           QStringLiteral(", pos: ") + position().toDebugString() + QStringLiteral(",  end: ") +
           end().toDebugString() + QLatin1Char(')');
}

// A null pointer prints as DocClip(nullptr); the saver restores the stream's quoting and spacing
// afterwards.
QDebug operator<<(QDebug debug, const DocClip *clip)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace();
    if (!clip)
        debug << "DocClip(nullptr)";
    else
        debug << clip->toDebugString();
    return debug;
}

QDebug operator<<(QDebug debug, const QSharedPointer<const DocClip> &clip)
{
    return operator<<(debug, clip.data());
}
