#pragma once

#include "core/time.h"
#include "document/clipshift.h"
#include "document/types.h"

#include <QBrush>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <memory>
#include <vector>

class DocClip;
class DocClipBlockPool;
class DocTrack;
struct DocClipBlock;
class MediaLibraryModel;
class PlayInfoIndex;
class QDebug;
class QTimer;
class QUndoStack;

// What a project's thumbnail shows.
struct ThumbnailParams
{
    QString filePath;
    Time mediaDuration;
    Time point;
    QString libraryUuid;
    int clipType = Enums::UndefinedClip;
    QBrush brush;
    QString title;
};
Q_DECLARE_METATYPE(ThumbnailParams)

// One project in memory: descriptive data, tracks, clips, its own media library and its undo
// stack. Lock order: mainLock, clipsLock, parkedLock, a clip's own lock; durationMutex is only
// ever taken last; tracksLock is never held together with another lock. No signal is emitted
// while a lock is held.
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);
    Document(Enums::DocType type, double aspectRatio, QObject *parent = nullptr);
    ~Document() override;

    // Descriptive data.
    QString uuid() const { return m_uuid; }
    QString title() const { return m_title; }
    Enums::DocType docType() const { return m_docType; }
    QDateTime createdTime() const { return m_createdTime; }
    QDateTime modifiedTime() const { return m_modifiedTime; }
    QString lastExportedPath() const { return m_lastExportedPath; }
    QSize size() const { return m_size; }
    double aspectRatio() const { return m_aspectRatio; }
    Time totalDuration() const;
    Time graphicalDuration() const;
    const QString &filePath() const { return m_filePath; }
    MediaLibraryModel *mediaLibraryModel() const { return m_libraryModel; }
    QUndoStack *undoStack() const { return m_undoStack; }
    // The document's own index of play informations, made with it and gone with it.
    PlayInfoIndex *playInfoIndex() const { return m_playInfoIndex.get(); }
    bool isEditable() const { return true; }

    void setTitle(const QString &title);
    void setLastExportedPath(const QString &path);
    void setSize(const QSize &size);
    void setAspectRatio(double aspectRatio);

    // Written by project storage when it reads or writes the project.
    void setUuid(const QString &uuid) { m_uuid = uuid; }
    void setDocType(Enums::DocType type) { m_docType = type; }
    void setCreatedTime(const QDateTime &time) { m_createdTime = time; }
    void setModifiedTime(const QDateTime &time) { m_modifiedTime = time; }
    void setFilePath(const QString &path) { m_filePath = path; }
    void setDurations(Time graphical, Time total);
    void setThumbnailParams(const ThumbnailParams &params);
    bool isMetaLoaded() const { return m_metaLoaded; }
    void setMetaLoaded(bool on) { m_metaLoaded = on; }
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    bool isLibraryLoaded() const { return m_libraryLoaded; }
    void setLibraryLoaded(bool on) { m_libraryLoaded = on; }
    bool isLibraryChanged() const { return m_libraryChanged; }
    void setLibraryChanged(bool on) { m_libraryChanged = on; }
    bool isTimelineLoaded() const { return m_timelineLoaded; }
    void setTimelineLoaded(bool on) { m_timelineLoaded = on; }
    bool isForcedFullSave() const { return m_forcedFullSave; }
    void setForcedFullSave(bool on) { m_forcedFullSave = on; }

    // Filling and emptying the timeline by the project reader (no undo command).
    void loadTrack(Enums::TrackType type, const QString &trackUuid, int index,
                   const QHash<QString, QVariant> &properties);
    void loadClip(const QSharedPointer<DocClip> &clip, const QString &trackUuid);
    void unloadContent();
    QStringList clipUuids() const;
    QHash<QString, QString> clipTracks() const;

    // Apply operations, run by the undo commands.
    QString createClip(Enums::ClipType type, const QString &trackUuid, const QString &libraryUuid,
                       Time position, Time duration);
    void applyRemoveClip(const QString &clipUuid);
    void applyAddClip(const QString &clipUuid, const QString &trackUuid);
    void releaseParkedClip(const QString &clipUuid);
    void applyMoveClipToTrack(const QString &clipUuid, const QString &fromTrackUuid,
                              const QString &toTrackUuid);
    void setClipProperty(const QString &clipUuid, const QString &key, const QVariant &value);
    // Adds each move's count times the offset to the clip's "ClipPos", announcing every clip as
    // setClipProperty does. `range` is where the moved clips of `trackUuid` start before the
    // shift, `excluded` the clips of that range that stay: the track's order is kept when the
    // shift cannot have changed it. `movedClips`, when it has one clip per move, spares the
    // look-ups, and then the first `onTrack` moves are known to be clips of `trackUuid`.
    void applyClipShift(const QString &trackUuid, const TimePair &range,
                        const QStringList &excluded, const QVector<QPair<QString, int>> &moves,
                        const Time &offset, const QVector<QSharedPointer<DocClip>> &movedClips = {},
                        int onTrack = 0);
    // The clips of a track that start in `range`, but the passed-by ones: how many they are, and
    // those of them that take other clips along (owned, linked or transition clips), in the
    // track's order. Found without a look at the others.
    int clipsInRange(const QString &trackUuid, const TimePair &range, const QStringList &passedBy,
                     QVector<QSharedPointer<DocClip>> *takingAlong);
    // Moves those clips by the offset, in a time that does not grow with their number, and each
    // clip of `along` (on other tracks) by its count times the offset; the shift is announced in
    // clipsShifted, and each moved clip in clipPropertyChanged only where that has a receiver.
    // False, and nothing changed, when a clip of `along` lies on the track itself.
    bool applyRangeShift(const QString &trackUuid, const TimePair &range,
                         const QStringList &passedBy, const QVector<QPair<QString, int>> &along,
                         const Time &offset);
    void setTrackIndex(const QString &trackUuid, int index);
    void setTrackProperty(const QString &trackUuid, const QString &key, const QVariant &value);
    // The whole vertical order at once; each track whose index changes is announced.
    QMap<int, QString> trackIndexMap() const;
    // Replaces the whole index table. With a track given, only that track's trackIndexChanged is
    // emitted (as a move of that one track would); otherwise one for every track that moved.
    void restoreTrackIndexes(const QMap<int, QString> &indexes,
                             const QString &signalledTrack = QString());

    // Track creation and lookup (not undoable).
    QString addTrackAt(Enums::TrackType type, int index);
    QString ensureTrack(Enums::TrackType type, const QString &trackUuid, int index = -1);
    QString mainVideoTrack(bool create = false);
    QString mainAudioTrack(bool create = false);
    QString videoTrackAbove(const QString &trackUuid);
    QString effectTrackAbove(const QString &trackUuid);
    QString textTrackAbove(const QString &trackUuid);
    QString transitionsTrackAbove(const QString &trackUuid);
    void removeTrack(const QString &trackUuid);
    QString addTrack(Enums::TrackType type);
    QString trackOfTypeAboveClip(const QString &clipUuid, Enums::TrackType type);
    void clearMainTrackCaches();

    // Queries, callable from any thread.
    QSharedPointer<DocClip> clip(const QString &clipUuid) const;
    // The clips of the uuids, in their order (null for a uuid without clip), at one look-up.
    QVector<QSharedPointer<DocClip>> clips(const QStringList &clipUuids) const;
    QVariant clipProperty(const QString &clipUuid, const QString &key) const;
    Enums::ClipType clipTypeOf(const QString &clipUuid) const;
    QString trackOfClip(const QString &clipUuid) const;
    QStringList clipsOfTrack(const QString &trackUuid) const;
    QStringList sortedClipsOfTrack(const QString &trackUuid);
    // The place of a clip in its track's sorted order, or -1 for a clip not on a track.
    int indexInTrack(const QString &clipUuid);
    // The same order as the clips themselves (no clip is null), from the same cached table.
    QVector<QSharedPointer<DocClip>> sortedClipObjectsOfTrack(const QString &trackUuid);
    DocTrack *track(const QString &trackUuid) const;
    Enums::TrackType trackType(const QString &trackUuid) const;
    int trackIndex(const QString &trackUuid) const;
    QVariant trackProperty(const QString &trackUuid, const QString &key) const;
    QStringList tracksOfType(Enums::TrackType type) const;
    QStringList trackUuidsByIndex() const;
    static Enums::TrackType trackTypeFor(Enums::ClipType type);
    // The transition clip that a clip's "LeftTransition" (rightSide false) or "RightTransition"
    // record names, or empty. Records of older projects name the transition's library item
    // instead of its clip: the transition clip that joins the same two clips is meant.
    QString transitionClipOf(const DocClip &clip, bool rightSide) const;
    // Every transition clip by its "TransitionPath" ("<left uuid>_<right uuid>").
    QHash<QString, QString> transitionClipsByPath() const;
    static QString transitionPath(const DocClip &clip, const TransitionInfo &info, bool rightSide);

    // Undoable edits.
    QString addClip(Enums::ClipType type, const QString &trackUuid, const QString &libraryUuid,
                    Time position, Time duration);
    void deleteClip(const QString &clipUuid);
    void setClipPropertyUndoable(const QString &clipUuid, const QString &key, const QVariant &value,
                                 bool merge = false);
    // The property of the clip takes the value inside the last undo step, when that step (or
    // one command of that macro) changed the same property of the same clip, nothing is undone,
    // no macro is open and the step is not the saved state: undo then takes back the whole
    // step at once. False, with nothing changed, otherwise.
    bool mergeIntoLastStep(const QString &clipUuid, const QString &key, const QVariant &value);
    // Moves the clips of a track that start in [range.first, range.second), except the excluded
    // ones, by the offset with their owned, linked and transition clips: one undo command.
    void shiftClips(const QString &trackUuid, const TimePair &range, const Time &offset,
                    const QStringList &excluded);
    void moveClipToTrack(const QString &clipUuid, const QString &toTrackUuid);
    void setTrackIndexUndoable(const QString &trackUuid, int index);
    void setTrackPropertyUndoable(const QString &trackUuid, const QString &key,
                                  const QVariant &value);
    void changeAspectRatio(double aspectRatio);
    void beginMacro(const QString &text);
    void endMacro();

    // Derived data.
    void updateDurations();
    void refreshThumbnail();
    ThumbnailParams thumbnailParams();
    QVariantHash usageStatistics() const;
    bool repairLinkedClips();
    // The invariants the storyboard relies on: every track's kept order names its clips sorted
    // by position; on a Simple project's main video track neighbours overlap by no more than the
    // transition recorded between them and audio clips of one track do not overlap; every
    // transition record names a clip of the document. Each finding is logged.
    bool checkIsValid();
    // mode: 0 every media file of the library, 1 only those a clip uses.
    qint64 mediaFilesSize(int mode) const;

signals:
    void titleChanged(const QString &title);
    void modifiedTimeChanged(const QDateTime &dt);
    void totalDurationChanged(const Time &duration);
    void graphicalDurationChanged(const Time &duration);
    void aspectRatioChanged(double aspectRatio);
    void thumbnailChanged(const ThumbnailParams &thumbnailParams);
    void lastExportedPathChanged(const QString &path);
    void trackAdded(const QString &trackUuid);
    void trackDeleted(const QString &trackUuid);
    void trackPropertyChanged(const QString &trackUuid, const QString &property,
                              const QVariant &value);
    void trackIndexChanged(const QString &trackUuid, int oldIndex, int newIndex);
    void clipAdded(const QString &clipUuid, const QString &newTrackUuid);
    void clipDeleted(const QString &clipUuid, const QString &oldTrackUuid);
    // Every change of a clip's property, one signal per clip and property, the positions a
    // shift moves included. A shift of a long row announces each of its clips here: observers
    // that can take a shift at once follow clipEdited and clipsShifted instead.
    void clipPropertyChanged(const QString &clipUuid, const QString &property,
                             const QVariant &value);
    // The same changes as clipPropertyChanged but the positions a shift moves.
    void clipEdited(const QString &clipUuid, const QString &property, const QVariant &value);
    // The positions one shift moved, once for the whole shift, after its clipPropertyChanged.
    void clipsShifted(const ClipShift &shift);
    void clipMovedToAnotherTrack(const QString &clipUuid, const QString &oldTrackUuid,
                                 const QString &newTrackUuid);
    void saveUiSnapshotRequest(QVariant &snapshot, Enums::CommandType command,
                               Enums::CommandState state);
    void applyUiSnapshot(const QVariant &snapshot, Enums::CommandType command,
                         Enums::CommandState state);

private:
    void onUndoIndexChanged();
    void startThumbnailTimer();
    QString findMainTrack(Enums::TrackType type, bool create, QString &cache);
    QString scanAbove(const QString &trackUuid, Enums::TrackType wanted, bool fromEmpty,
                      bool stopAtOther);
    int highestIndex() const;
    QString createTrackAt(Enums::TrackType type, const QString &uuid, int index);
    QString trackAtIndex(int index) const;
    void markDurationDirty(const QSharedPointer<DocClip> &clip);
    // A clip leaves the timeline: its end no longer counts.
    void forgetClipEnd(const QSharedPointer<DocClip> &clip);
    // durationMutex held.
    void insertTrackEndLocked(const QString &trackUuid, qint64 end);
    void removeTrackEndLocked(const QString &trackUuid, qint64 end);
    void moveClipEnds(const QVector<QSharedPointer<DocClip>> &changed,
                      const QVector<qint64> &deltas);
    // The signals and follow-ups of one changed clip property; no lock held. `observed` says
    // whether the signals that carry it have a receiver (1) or not (0), or asks to find out
    // (-1). A shift's positions go to clipPropertyChanged only, the shift to clipsShifted.
    void announceClipProperty(const QSharedPointer<DocClip> &clip, const QString &key,
                              const QVariant &value, int observed = -1, bool shifted = false);
    // mainLock held for writing.
    QString assignClipTrackLocked(const QString &clipUuid, const QString &trackUuid);
    QString unassignClipLocked(const QString &clipUuid);
    // A track's clips by position, then uuid, with the clips themselves, so that walking or
    // halving the order needs no look-up per clip.
    struct TrackOrder
    {
        QStringList uuids;
        QVector<QSharedPointer<DocClip>> clips;
        // The order cut into runs of neighbouring clips, each counting from its block's offset.
        std::vector<DocClipBlock *> blocks;
    };
    // The cached order of a track, made when missing; mainLock held for writing.
    const TrackOrder &sortedOrderLocked(const QString &trackUuid);
    // The cached order of a track follows a clip that comes, goes or moves.
    void cacheInsertLocked(const QString &trackUuid, const QSharedPointer<DocClip> &clip,
                           qint64 ticks);
    void cacheRemoveLocked(const QString &trackUuid, const QString &clipUuid, qint64 ticks);
    // Keeps the cached order of a shift's track; false when it has to be made again.
    bool reorderShiftedRunLocked(TrackOrder &order, int runStart, int runEnd,
                                 const QStringList &excluded, int moved);
    // A clip comes into or leaves an order at a place, with its block; mainLock held for
    // writing. A clip that leaves counts its end for the track again.
    void orderInsertLocked(TrackOrder &order, int place, const QString &uuid,
                           const QSharedPointer<DocClip> &clip);
    void orderRemoveLocked(TrackOrder &order, int place);
    // A fresh order cut into blocks, or an order dropped with its blocks; mainLock held.
    void blockOrderLocked(TrackOrder &order);
    void dropOrderLocked(const QString &trackUuid);
    // The block that holds a place of the order, and the place where that block starts.
    static int blockAt(const TrackOrder &order, int place, int *start);
    // The last end of each track with a cached order, from the blocks; mainLock not held.
    QHash<QString, qint64> blockEnds();

    std::atomic<bool> m_forcedFullSave{false};
    QString m_filePath;
    std::atomic<bool> m_metaLoaded{false};
    std::atomic<bool> m_modified{false};
    Enums::DocType m_docType = Enums::Pro;
    QString m_uuid;
    QString m_title;
    QDateTime m_createdTime;
    QDateTime m_modifiedTime;
    QString m_lastExportedPath;
    QSize m_size;
    // Guarded by durationMutex.
    Time m_totalDuration;
    Time m_graphicalDuration;
    // Guarded by thumbnailMutex, which is never held with another lock. A pending refresh is
    // consumed by whichever comes first: the timer on the GUI thread or thumbnailParams().
    ThumbnailParams m_thumbnail;
    mutable QMutex m_thumbnailMutex;
    std::atomic<bool> m_thumbnailPending{false};
    double m_aspectRatio = 16.0 / 9.0;
    std::atomic<bool> m_libraryLoaded{false};
    std::atomic<bool> m_libraryChanged{false};
    MediaLibraryModel *m_libraryModel = nullptr;
    std::atomic<bool> m_timelineLoaded{false};
    QUndoStack *m_undoStack = nullptr;
    std::unique_ptr<PlayInfoIndex> m_playInfoIndex;
    QTimer *m_thumbnailTimer = nullptr;

    // Guarded by tracksLock.
    QHash<QString, QPointer<DocTrack>> m_tracks;
    QMap<int, QString> m_trackIndexes;
    QMap<int, QString> m_removedTrackIndexes;
    QString m_mainVideoTrackCache;
    QString m_mainAudioTrackCache;
    // Guarded by clipsLock, parkedLock and mainLock.
    QHash<QString, QSharedPointer<DocClip>> m_clips;
    QHash<QString, QSharedPointer<DocClip>> m_parkedClips;
    QHash<QString, QString> m_clipTracks;
    QHash<QString, TrackOrder> m_sortedClipsCache;
    std::shared_ptr<DocClipBlockPool> m_blockPool;
    // The last ends that the blocks gave, until a block changes.
    QHash<QString, qint64> m_blockEnds;
    std::atomic<bool> m_blockEndsChanged{true};
    QHash<QString, QSet<QString>> m_trackClips; // the reverse of m_clipTracks

    // Ends of the clips per track, kept up to date from the clips marked as changed, so that a
    // duration update costs what changed, not the whole timeline. Each clip of the timeline
    // records the end it counts for (DocClip's end record); a clip in a block of a cached order
    // counts in its block instead. Guarded by durationMutex, which is taken after every other
    // lock and never held while another is taken.
    mutable QMutex m_durationMutex;
    QVector<QSharedPointer<DocClip>> m_durationDirty;
    bool m_durationAllDirty = true;
    // Per track, the ends of its clips in ascending order (an end shared by clips comes as often).
    QHash<QString, std::vector<qint64>> m_trackEnds;
    // What a shift takes out of and puts into the ends of a track; kept for the next shift.
    struct ShiftedEnds
    {
        QString track;
        std::vector<qint64> removed;
        std::vector<qint64> added;
    };
    std::vector<ShiftedEnds> m_shiftedEnds;
    std::vector<qint64> m_endsKept;
    std::vector<qint64> m_endsMerged;

    mutable QReadWriteLock m_mainLock;
    mutable QReadWriteLock m_clipsLock;
    mutable QReadWriteLock m_parkedLock;
    mutable QReadWriteLock m_tracksLock;
};

QDebug operator<<(QDebug debug, const Document *document);
