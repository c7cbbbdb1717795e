#pragma once

#include "core/time.h"
#include "document/docclipblock.h"
#include "document/types.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>

class DocClipBlockPool;
class MediaLibraryItem;

// One clip on a timeline. Playback and export threads read it while the GUI thread edits it,
// so the timing fields and the property hash are guarded by the clip's own lock.
class DocClip : public QObject
{
public:
    DocClip(Enums::ClipType type, const QString &trackUuid, const MediaLibraryItem &item,
            Time position, Time duration, const QString &uuid = QString(),
            const QHash<QString, QVariant> &properties = {});
    ~DocClip() override;

    // Identity and media facts.
    Enums::ClipType type() const { return m_type; }
    QString uuid() const { return m_uuid; }
    QString libraryUuid() const { return m_libraryUuid; }
    QString trackUuid() const;
    void setTrackUuid(const QString &trackUuid);
    QString filePath() const { return m_filePath; }
    Time mediaDuration() const { return m_mediaDuration; }
    QSize imageSize() const { return m_imageSize; }
    int rotation() const { return m_rotation; }
    bool hasAudio() const { return m_hasAudio; }
    bool isFileMissing() const { return m_fileMissing; }

    // Type tests.
    static bool isKnownType(Enums::ClipType type);
    bool isMediaType() const { return isKnownType(m_type); }
    bool isVideoAudioOrEffect() const;
    bool isVisualType() const;
    bool hasOwnMediaLength() const;

    // Timing.
    Time position() const;
    Time leftTrim() const;
    Time rightTrim() const;
    bool isReversed() const;
    Time duration() const;
    Time end() const;
    Time mediaStartPosition() const;
    Time mediaEndPosition() const;
    qint64 mediaTimeAt(qint64 ticks) const;
    float textAnimationTimeFactor() const;

    // Part not covered by the clip's own transitions.
    Time contentStart() const;
    Time contentEnd() const;
    Time contentDuration() const;
    Time visibleStart() const { return contentStart(); }
    Time visibleEnd() const { return contentEnd(); }

    // The position, and what a shift of the clip takes along: its owned and linked clips (the
    // "VideoEffects", "MotionEffects", "TextEffects" and "LinkedClips" lists, in this order) and
    // its two transition records. One read of the clip, cheap for a clip that has none of them:
    // then the lists and records are left as they are and `linked`, if given, is set to false.
    Time positionAndLinks(QStringList &owned, TransitionInfo &left, TransitionInfo &right,
                          bool *linked = nullptr) const;

    // Properties.
    QVariant property(const QString &key) const;
    QHash<QString, QVariant> properties() const;
    bool hasProperty(const QString &key) const;
    void setProperty(const QString &key, const QVariant &value);
    // A trim as far as the media reaches beside the other trim: 0 at least, at most the media
    // duration less the other trim. Clips without a media length of their own take any trim.
    Time clampedTrim(const Time &trim, const Time &otherTrim) const;
    // Moves the clip by `ticks`, as setting "ClipPos" to its position plus them would; returns
    // the new position. Only the document calls it, from the thread that edits.
    Time shiftPosition(qint64 ticks);
    QVariant cachedValue(const QString &key) const;
    void setCachedValue(const QString &key, const QVariant &value) const;

    QString toDebugString() const;

private:
    // The document keeps its table of clip ends in the clips themselves.
    friend class Document;

    void initDefaultProperties();
    void refreshLinksLocked();
    Time durationLocked() const;
    // The base plus the offset of the clip's block, read again when the clip changed its block
    // or base meanwhile.
    Time positionNow() const
    {
        for (;;) {
            const quint32 seq = m_positionSeq.load(std::memory_order_acquire);
            qint64 ticks = m_positionTicks.load(std::memory_order_relaxed);
            if (const DocClipBlock *block = m_block.load(std::memory_order_relaxed))
                ticks += block->offset.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (!(seq & 1) && m_positionSeq.load(std::memory_order_relaxed) == seq)
                return Time(ticks);
        }
    }
    void setPositionNow(const Time &position)
    {
        const DocClipBlock *block = m_block.load(std::memory_order_relaxed);
        m_positionTicks.store(position.ticks() -
                                  (block ? block->offset.load(std::memory_order_relaxed) : 0),
                              std::memory_order_relaxed);
    }
    // The block the clip's position counts from, or none; the position stays. Only the document
    // calls it, from the thread that edits.
    DocClipBlock *block() const { return m_block.load(std::memory_order_relaxed); }
    void setBlock(DocClipBlock *block, const std::shared_ptr<DocClipBlockPool> &pool);
    double effectiveSpeedLocked() const;
    Time clampedTrimLocked(const Time &trim, const Time &otherTrim) const;
    Time startSideTrimLocked() const;

    const Enums::ClipType m_type;
    const QString m_uuid;
    const QString m_libraryUuid;
    QString m_trackUuid;
    QString m_filePath;
    Time m_mediaDuration;
    QSize m_imageSize;
    int m_rotation = 0;
    bool m_fileMissing = false;
    // Read without the lock where the position is all that is wanted; a shift writes it alone
    // and leaves the "ClipPos" entry of the table behind (`m_positionUnsaved`), which whole reads
    // of the table make up for.
    // The position less the offset of the clip's block, if any.
    std::atomic<qint64> m_positionTicks{0};
    std::atomic<bool> m_positionUnsaved{false};
    // Odd while the clip changes its block and base together.
    std::atomic<quint32> m_positionSeq{0};
    std::atomic<DocClipBlock *> m_block{nullptr};
    // Keeps the blocks alive as long as a clip may read one.
    std::shared_ptr<DocClipBlockPool> m_blockPool;
    Time m_leftTrim;
    Time m_rightTrim;
    double m_speed = 1.0;
    bool m_reversed = false;
    // Whether any owned or linked clip or a transition with a length is recorded.
    std::atomic<bool> m_hasLinks{false};
    // The owned and linked clips and the two transition records, as the table has them.
    QStringList m_ownedLinks;
    TransitionInfo m_leftLink;
    TransitionInfo m_rightLink;
    QHash<QString, QVariant> m_properties;
    mutable QMutex m_cacheMutex;
    mutable QHash<QString, QVariant> m_cachedValues;
    bool m_hasAudio = false;
    mutable QReadWriteLock m_lock;
    mutable QMutex m_trackMutex;
    // The document's record of the end it counts for the clip on a track, and whether the clip
    // changed since; only the document reads or writes it, under its lock of durations.
    struct EndRecord
    {
        QString track;
        qint64 end = 0;
        bool counted = false;
        bool dirty = false;
    };
    EndRecord m_endRecord;
};

QDebug operator<<(QDebug debug, const DocClip *clip);
QDebug operator<<(QDebug debug, const QSharedPointer<const DocClip> &clip);
