/*
 * Keeps a timeline's tracks and clips and applies each change: undoable edits push commands on the
 * undo stack, while the apply and set methods change the data and emit its signals. The tracks
 * lock guards tracks and indexes, the clips lock the clip table, the parked lock clips removed but
 * kept for undo, and the main lock clip-to-track assignment and each track's cached order; where
 * they nest, main comes before clips and clips before parked. A cached order groups its clips into
 * blocks that share an offset, so a range shift moves whole blocks at once. A clip's end counts
 * either in its track's sorted end table, under the duration mutex, or through its block.
 */
#include "document/document.h"

#include "application.h"
#include "core/playinfoindex.h"
#include "document/clippropertycommand.h"
#include "document/createclipcommand.h"
#include "document/croplogic.h"
#include "document/deleteclipcommand.h"
#include "document/docaspectcommand.h"
#include "document/docclip.h"
#include "document/docclipblockpool.h"
#include "document/doctrack.h"
#include "document/movecliptotrackcommand.h"
#include "document/properties.h"
#include "document/shiftclipscommand.h"
#include "document/trackindexcommand.h"
#include "document/trackpropertycommand.h"
#include "repositories/mediafilerepository.h"
#include "repositories/medialibrarymodel.h"
#include "shared/logger.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>
#include <vector>

namespace {

// The thumbnail is remade this long after the last request: starting the running single-shot timer
// begins its wait again, so a burst of edits leads to one refresh.
constexpr int kThumbnailDelayMs = 5000;

QString docNewUuid()
{
    return QUuid::createUuid().toString();
}

// Where a clip starting at `ticks` belongs in a track's order by position, then uuid; the clip
// itself, when listed, counts as starting there whatever its position is now.
int placeInOrder(const QStringList &order, const QVector<QSharedPointer<DocClip>> &clips,
                 qint64 ticks, const QString &clipUuid)
{
    // Binary search for the first place whose clip sorts at or after (ticks, clipUuid). It reads
    // the clips' live positions, so it holds only while the order is sorted by them, apart from
    // the clip named by clipUuid. Example: positions 0, 10 and 20 with ticks 15 give place 2.
    int lo = 0;
    int hi = order.size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QString &other = order.at(mid);
        // Treating the named clip as if it were at ticks lets a caller find it by the position it
        // had when the order placed it, even after its position changed, as setClipProperty does
        // with the old ticks.
        const qint64 t = other == clipUuid ? ticks : clips.at(mid)->position().ticks();
        // Equal positions fall back to uuid order, the same tie-break sortedOrderLocked sorts
        // with, so clips that share a position each have one fixed place.
        if (t < ticks || (t == ticks && other < clipUuid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Built once and reused, so the isSignalConnected tests made before announcements need no new
// lookup each time.
const QMetaMethod &clipPropertyChangedSignal()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&Document::clipPropertyChanged);
    return signal;
}

const QMetaMethod &clipEditedSignal()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&Document::clipEdited);
    return signal;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and descriptive data

Document::Document(QObject *parent)
    : QObject(parent), m_playInfoIndex(std::make_unique<PlayInfoIndex>()),
      m_blockPool(std::make_shared<DocClipBlockPool>())
{
    // The timer lives in the document's thread; the pending flag, not the timer alone, decides
    // whether a timeout refreshes.
    m_thumbnailTimer = new QTimer(this);
    m_thumbnailTimer->setInterval(kThumbnailDelayMs);
    m_thumbnailTimer->setSingleShot(true);
    connect(m_thumbnailTimer, &QTimer::timeout, this, [this] {
        // exchange clears the flag as it reads it, so one refresh answers every request made
        // before the timeout.
        if (m_thumbnailPending.exchange(false))
            refreshThumbnail();
    });

    MediaFileRepository repository;
    m_libraryModel = new MediaLibraryModel(this);
    m_libraryModel->setRepository(&repository);
    // Any row insert, move or removal in the library model, or a change of an item's folder, marks
    // the library as changed.
    const auto markLibraryChanged = [this] { m_libraryChanged = true; };
    connect(m_libraryModel, &QAbstractItemModel::rowsInserted, this, markLibraryChanged);
    connect(m_libraryModel, &QAbstractItemModel::rowsMoved, this, markLibraryChanged);
    connect(m_libraryModel, &QAbstractItemModel::rowsRemoved, this, markLibraryChanged);
    connect(m_libraryModel, &MediaLibraryModel::itemFolderChanged, this, markLibraryChanged);

    m_undoStack = new QUndoStack(this);
    // Each push, undo or redo moves the index: durations are brought up to date first, then the
    // modified time, in the order of these connections.
    connect(m_undoStack, &QUndoStack::indexChanged, this, &Document::updateDurations);
    connect(m_undoStack, &QUndoStack::indexChanged, this, &Document::onUndoIndexChanged);

    qCDebug(lcDocument) << "Instance created" << this;
}

Document::Document(Enums::DocType type, double aspectRatio, QObject *parent) : Document(parent)
{
    // A new document gets its own uuid and creation time and a main video track made at once; the
    // flags set after that call count it as fully loaded and unmodified.
    m_docType = type;
    m_uuid = docNewUuid();
    m_aspectRatio = aspectRatio;
    m_createdTime = QDateTime::currentDateTime().toUTC();
    m_modifiedTime = m_createdTime;
    mainVideoTrack(true);
    m_metaLoaded = true;
    m_modified = false;
    m_libraryLoaded = true;
    m_libraryChanged = false;
    m_timelineLoaded = true;
}

Document::~Document()
{
    qCDebug(lcDocument) << "Instance destroyed" << this;
    // Commands release parked clips while they are deleted: empty the stack first, without
    // announcing index changes of a document that is going away.
    m_undoStack->blockSignals(true);
    m_undoStack->clear();
    // Tracks are made without a parent, so the document deletes them itself; a QPointer whose
    // track is already gone yields null, and deleting null does nothing.
    const QList<QPointer<DocTrack>> tracks = m_tracks.values();
    m_tracks.clear();
    for (const QPointer<DocTrack> &t : tracks)
        delete t.data();
}

void Document::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    m_modified = true;
    qCDebug(lcDocument) << "Change title:" << this << "New title:" << title;
    emit titleChanged(title);
}

void Document::setLastExportedPath(const QString &path)
{
    if (path == m_lastExportedPath)
        return;
    m_lastExportedPath = path;
    m_modified = true;
    emit lastExportedPathChanged(path);
}

void Document::setSize(const QSize &size)
{
    if (size == m_size)
        return;
    // Unlike the title, path and aspect ratio, the size emits no signal when it changes.
    m_size = size;
    m_modified = true;
}

void Document::setAspectRatio(double aspectRatio)
{
    if (aspectRatio == m_aspectRatio)
        return;
    m_aspectRatio = aspectRatio;
    m_modified = true;
    emit aspectRatioChanged(aspectRatio);
}

void Document::setDurations(Time graphical, Time total)
{
    // Both durations are written under the duration mutex, so a reader holding it sees them as one
    // pair.
    QMutexLocker locker(&m_durationMutex);
    m_graphicalDuration = graphical;
    m_totalDuration = total;
}

void Document::onUndoIndexChanged()
{
    // The comparison is at the clock's millisecond resolution: a second index change in the same
    // millisecond leaves time and signal alone.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (now == m_modifiedTime)
        return;
    m_modifiedTime = now;
    m_modified = true;
    emit modifiedTimeChanged(now);
}

void Document::startThumbnailTimer()
{
    // The flag is set before the start so the timeout sees it; invokeMethod lets any thread call
    // this, as a call from another thread is queued to the timer's thread.
    m_thumbnailPending = true;
    QMetaObject::invokeMethod(m_thumbnailTimer, "start", Qt::AutoConnection);
}

QDebug operator<<(QDebug debug, const Document *document)
{
    // The saver restores the stream's quoting and spacing afterwards. Without title or uuid the
    // address is printed, zero-padded to 16 hex digits.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace();
    if (!document)
        return debug << "Doc(null)";
    const QString title = document->title();
    const QString uuid = document->uuid();
    if (!title.isEmpty() && !uuid.isEmpty())
        debug << "Doc(" << title << ", " << uuid.left(12) << "...)";
    else if (!title.isEmpty())
        debug << "Doc(" << title << ")";
    else if (!uuid.isEmpty())
        debug << "Doc(" << uuid.left(12) << ")";
    else
        debug << "Doc(" << QStringLiteral("0x%1").arg(quintptr(document), 16, 16, QLatin1Char('0'))
              << ")";
    return debug;
}

// ---------------------------------------------------------------------------------------------
// Loading and unloading

void Document::loadTrack(Enums::TrackType type, const QString &trackUuid, int index,
                         const QHash<QString, QVariant> &properties)
{
    // A track with the same uuid is replaced: the new one takes its map entry, its old index
    // entries are removed, and the old object is deleted once the lock is left.
    auto *track = new DocTrack(type, trackUuid);
    if (!properties.isEmpty())
        track->setProperties(properties);
    DocTrack *old = nullptr;
    {
        QWriteLocker locker(&m_tracksLock);
        old = m_tracks.value(track->uuid()).data();
        m_tracks.insert(track->uuid(), track);
        // Every index the uuid held is dropped, so after the insert below it holds exactly one; a
        // different track that held `index` loses that entry, as QMap::insert replaces it.
        for (auto it = m_trackIndexes.begin(); it != m_trackIndexes.end();) {
            if (it.value() == track->uuid())
                it = m_trackIndexes.erase(it);
            else
                ++it;
        }
        m_trackIndexes.insert(index, track->uuid());
        // The main-track caches may name a track whose place just changed, so they are found again
        // on the next question.
        m_mainVideoTrackCache.clear();
        m_mainAudioTrackCache.clear();
    }
    delete old;
    emit trackAdded(track->uuid());
}

void Document::loadClip(const QSharedPointer<DocClip> &clip, const QString &trackUuid)
{
    if (!clip)
        return;
    const QString uuid = clip->uuid();
    clip->setTrackUuid(trackUuid);
    QSharedPointer<DocClip> replaced;
    {
        QWriteLocker locker(&m_clipsLock);
        // A clip already loaded under the uuid is replaced; its end is forgotten below only when
        // it is another object, so reloading the same clip keeps its count.
        replaced = m_clips.value(uuid);
        m_clips.insert(uuid, clip);
    }
    {
        QWriteLocker locker(&m_mainLock);
        const QString old = assignClipTrackLocked(uuid, trackUuid);
        // Both orders are dropped rather than patched; the next question about either track builds
        // its order anew with the clip in place.
        dropOrderLocked(old);
        dropOrderLocked(trackUuid);
    }
    if (replaced && replaced != clip)
        forgetClipEnd(replaced);
    markDurationDirty(clip);
    emit clipAdded(uuid, trackUuid);
}

void Document::unloadContent()
{
    // Deleting a create command releases its parked clip under parkedLock: no lock held here.
    // Dropping the history is no edit: the modified mark and time stay as they are.
    disconnect(m_undoStack, &QUndoStack::indexChanged, this, nullptr);
    // Clearing while the index connections are cut keeps updateDurations and onUndoIndexChanged
    // from running; both are connected again in the constructor's order.
    m_undoStack->clear();
    connect(m_undoStack, &QUndoStack::indexChanged, this, &Document::updateDurations);
    connect(m_undoStack, &QUndoStack::indexChanged, this, &Document::onUndoIndexChanged);
    QList<QPointer<DocTrack>> tracks;
    {
        // Main, clips, parked: the same order as elsewhere where these locks nest.
        QWriteLocker mainLocker(&m_mainLock);
        QWriteLocker clipsLocker(&m_clipsLock);
        QWriteLocker parkedLocker(&m_parkedLock);
        m_clipTracks.clear();
        m_trackClips.clear();
        // keys() returns a copy, so dropOrderLocked may erase entries while the loop runs; each
        // drop detaches the track's clips from their blocks and hands the blocks back to the pool.
        for (const QString &track : m_sortedClipsCache.keys())
            dropOrderLocked(track);
        m_clips.clear();
        // Dropping the parked pointers destroys, still under the locks, each clip no one else
        // holds.
        m_parkedClips.clear();
    }
    {
        QWriteLocker locker(&m_tracksLock);
        tracks = m_tracks.values();
        m_tracks.clear();
        m_trackIndexes.clear();
        m_removedTrackIndexes.clear();
        m_mainVideoTrackCache.clear();
        m_mainAudioTrackCache.clear();
    }
    // Deleted after the lock is left, as elsewhere.
    for (const QPointer<DocTrack> &t : qAsConst(tracks))
        delete t.data();
    {
        QMutexLocker locker(&m_durationMutex);
        // With everything dirty the durations are counted afresh, so the list of single dirty
        // clips, filled meanwhile by the drops above, is emptied and their flags reset.
        m_durationAllDirty = true;
        for (const QSharedPointer<DocClip> &c : qAsConst(m_durationDirty))
            c->m_endRecord.dirty = false;
        m_durationDirty.clear();
    }
    m_libraryLoaded = false;
    m_timelineLoaded = false;
}

void Document::markDurationDirty(const QSharedPointer<DocClip> &clip)
{
    QMutexLocker locker(&m_durationMutex);
    // While a full recount is due, or the clip is listed already, there is nothing to add; the
    // dirty flag keeps each clip in the list at most once.
    if (m_durationAllDirty || clip->m_endRecord.dirty)
        return;
    clip->m_endRecord.dirty = true;
    m_durationDirty.append(clip);
}

void Document::forgetClipEnd(const QSharedPointer<DocClip> &clip)
{
    QMutexLocker locker(&m_durationMutex);
    DocClip::EndRecord &record = clip->m_endRecord;
    // Only a counted end sits in the track's table; during a full recount the table is rebuilt
    // anyway.
    if (record.counted && !m_durationAllDirty)
        removeTrackEndLocked(record.track, record.end);
    record.counted = false;
}

QStringList Document::clipUuids() const
{
    QReadLocker locker(&m_clipsLock);
    return m_clips.keys();
}

QHash<QString, QString> Document::clipTracks() const
{
    QReadLocker locker(&m_mainLock);
    return m_clipTracks;
}

// ---------------------------------------------------------------------------------------------
// Clip apply operations

void Document::cacheInsertLocked(const QString &trackUuid, const QSharedPointer<DocClip> &clip,
                                 qint64 ticks)
{
    // A clip that comes or moves keeps the cached order of its track: a place found by halving
    // costs far less than sorting the track again on the next question.
    const auto cached = m_sortedClipsCache.find(trackUuid);
    // Without a cached order there is nothing to keep; the next question builds it with the clip
    // in place.
    if (cached == m_sortedClipsCache.end())
        return;
    const QString uuid = clip->uuid();
    // ticks is passed in rather than read, so the caller names the position the clip is to sort
    // by.
    const int place = placeInOrder(cached->uuids, cached->clips, ticks, uuid);
    orderInsertLocked(cached.value(), place, uuid, clip);
}

void Document::cacheRemoveLocked(const QString &trackUuid, const QString &clipUuid, qint64 ticks)
{
    const auto cached = m_sortedClipsCache.find(trackUuid);
    if (cached == m_sortedClipsCache.end())
        return;
    // ticks must be the position the order placed the clip by; if the clip is not found there, the
    // whole order is dropped rather than searched.
    const int place = placeInOrder(cached->uuids, cached->clips, ticks, clipUuid);
    if (place < cached->uuids.size() && cached->uuids.at(place) == clipUuid)
        orderRemoveLocked(cached.value(), place);
    else
        dropOrderLocked(trackUuid);
}

namespace {

// Clips per block: a shift moves the blocks it covers whole and the clips of the two it cuts one
// by one, so a block is split once it holds twice as many.
constexpr int kBlockClips = 64;

} // namespace

// Finds the block holding `place` by walking the block counts; a place past the end falls into the
// last block, and -1, with start 0, means the order has no blocks. Example: counts 64 and 10 put
// place 70 in block 1, starting at 64.
int Document::blockAt(const TrackOrder &order, int place, int *start)
{
    int first = 0;
    const int blocks = int(order.blocks.size());
    for (int k = 0; k < blocks; ++k) {
        const int count = order.blocks[size_t(k)]->count;
        if (place < first + count || k == blocks - 1) {
            *start = first;
            return k;
        }
        first += count;
    }
    *start = 0;
    return -1;
}

void Document::orderInsertLocked(TrackOrder &order, int place, const QString &uuid,
                                 const QSharedPointer<DocClip> &clip)
{
    // Any change to the blocks marks the cached block ends for blockEnds to compute again.
    m_blockEndsChanged = true;
    // A clip at a block's end joins that block rather than the next: appending to a row grows
    // its last block.
    int start = 0;
    // Example: with blocks of 64 and 10 clips, an insert at place 64 looks up place 63 and joins
    // the first block, which grows to 65.
    int k = blockAt(order, place > 0 ? place - 1 : 0, &start);
    if (k < 0) {
        // Only an order with no blocks yet gets here; the new block starts at offset 0.
        order.blocks.push_back(m_blockPool->take());
        k = 0;
    }
    DocClipBlock *block = order.blocks[size_t(k)];
    order.uuids.insert(place, uuid);
    order.clips.insert(place, clip);
    ++block->count;
    // setBlock keeps the clip's position, storing it less the block's offset; the pool is passed
    // so the clip keeps it alive.
    clip->setBlock(block, m_blockPool);
    // A clip that comes can only push the block's last end further.
    if (!block->endsStale.load())
        block->lastEnd = std::max(block->lastEnd, clip->end().ticks() - block->offset.load());
    {
        // Its end counts in the block from now on.
        QMutexLocker locker(&m_durationMutex);
        // Removing the counted entry keeps the end from being counted twice, once in the track
        // table and once through the block.
        DocClip::EndRecord &record = clip->m_endRecord;
        if (record.counted && !m_durationAllDirty)
            removeTrackEndLocked(record.track, record.end);
        record.counted = false;
    }
    // Example: the 128th clip of a block splits it into 64 and 64; a smaller block never splits.
    if (block->count < 2 * kBlockClips)
        return;
    // The second half goes into a block of its own, at the same offset.
    DocClipBlock *next = m_blockPool->take();
    // The new block takes the old one's offset, so moving clips to it leaves their positions
    // unchanged; its ends are stale from take(), and the old block is marked stale as its last end
    // may have left with them.
    next->offset.store(block->offset.load());
    next->count = block->count - kBlockClips;
    block->count = kBlockClips;
    block->endsStale = true;
    // start is the old block's first place in the order, so this walks exactly the clips now
    // counted by the new block.
    for (int i = start + kBlockClips; i < start + kBlockClips + next->count; ++i)
        order.clips.at(i)->setBlock(next, m_blockPool);
    order.blocks.insert(order.blocks.begin() + k + 1, next);
}

void Document::orderRemoveLocked(TrackOrder &order, int place)
{
    m_blockEndsChanged = true;
    int start = 0;
    // The block is looked up before the removal, while the place still counts in it.
    const int k = blockAt(order, place, &start);
    // Held by copy, so the clip stays alive after the order lets go of it.
    const QSharedPointer<DocClip> clip = order.clips.at(place);
    order.uuids.removeAt(place);
    order.clips.remove(place);
    if (k >= 0) {
        // Only the clip that made the block's last end leaves it to be found again.
        DocClipBlock *block = order.blocks[size_t(k)];
        // A leaving clip whose end lay below the block's last end cannot change it, so the block
        // stays fresh.
        if (!block->endsStale.load() &&
            clip->end().ticks() - block->offset.load() >= block->lastEnd)
            block->endsStale = true;
    }
    clip->setBlock(nullptr, m_blockPool);
    if (k >= 0) {
        DocClipBlock *block = order.blocks[size_t(k)];
        // An emptied block is taken out of the order and handed back to the pool for reuse, never
        // freed.
        if (--block->count == 0) {
            order.blocks.erase(order.blocks.begin() + k);
            m_blockPool->giveBack(block);
        }
    }
    // Its end counts for the track again, if it stays on one.
    QMutexLocker locker(&m_durationMutex);
    // Listing the clip dirty lets the next duration update count its end in the track table again.
    if (!m_durationAllDirty && !clip->m_endRecord.dirty) {
        clip->m_endRecord.dirty = true;
        m_durationDirty.append(clip);
    }
}

void Document::blockOrderLocked(TrackOrder &order)
{
    m_blockEndsChanged = true;
    // Example: 150 clips give blocks of 64, 64 and 22, each at offset 0 and with stale ends.
    const int size = order.clips.size();
    for (int first = 0; first < size; first += kBlockClips) {
        DocClipBlock *block = m_blockPool->take();
        block->count = std::min(kBlockClips, size - first);
        order.blocks.push_back(block);
        for (int i = first; i < first + block->count; ++i)
            order.clips.at(i)->setBlock(block, m_blockPool);
    }
    QMutexLocker locker(&m_durationMutex);
    // Every clip now counts through its block, so any end it had in the track table is removed.
    for (const QSharedPointer<DocClip> &clip : qAsConst(order.clips)) {
        DocClip::EndRecord &record = clip->m_endRecord;
        if (record.counted && !m_durationAllDirty)
            removeTrackEndLocked(record.track, record.end);
        record.counted = false;
    }
}

void Document::dropOrderLocked(const QString &trackUuid)
{
    const auto cached = m_sortedClipsCache.find(trackUuid);
    if (cached == m_sortedClipsCache.end())
        return;
    m_blockEndsChanged = true;
    // Clips leave their blocks before the blocks go back to the pool, so none still counts from a
    // block that may be handed out again.
    for (const QSharedPointer<DocClip> &clip : qAsConst(cached->clips))
        clip->setBlock(nullptr, m_blockPool);
    for (DocClipBlock *block : cached->blocks)
        m_blockPool->giveBack(block);
    {
        // The clips count their ends for the track again.
        QMutexLocker locker(&m_durationMutex);
        // During a full recount the clips' ends are counted anyway.
        if (!m_durationAllDirty) {
            for (const QSharedPointer<DocClip> &clip : qAsConst(cached->clips)) {
                if (clip->m_endRecord.dirty)
                    continue;
                clip->m_endRecord.dirty = true;
                m_durationDirty.append(clip);
            }
        }
    }
    // Erased last, as `cached` is used until here.
    m_sortedClipsCache.erase(cached);
}

QHash<QString, qint64> Document::blockEnds()
{
    // A write lock, as stale blocks get their last end stored. The cached hash is returned as it
    // is when no order changed since the last call.
    QWriteLocker locker(&m_mainLock);
    if (!m_blockEndsChanged.exchange(false))
        return m_blockEnds;
    QHash<QString, qint64> &ends = m_blockEnds;
    ends.clear();
    for (auto it = m_sortedClipsCache.begin(); it != m_sortedClipsCache.end(); ++it) {
        const TrackOrder &order = it.value();
        if (order.clips.isEmpty())
            continue;
        qint64 last = std::numeric_limits<qint64>::min();
        int first = 0;
        // Offsets are added on reading, so a block moved whole by applyRangeShift keeps a valid
        // last end.
        for (DocClipBlock *block : order.blocks) {
            const qint64 offset = block->offset.load();
            if (block->endsStale.load()) {
                block->endsStale = false;
                qint64 blockLast = std::numeric_limits<qint64>::min();
                // A stale block's last end is the largest end of its clips less its offset.
                // Example: ends 40 and 90 at offset 30 store 60, read back as 90.
                for (int i = first; i < first + block->count; ++i)
                    blockLast = std::max(blockLast, order.clips.at(i)->end().ticks() - offset);
                block->lastEnd = blockLast;
            }
            // A track's entry is the largest last end over its blocks; tracks without a cached
            // order have no entry, and orders with no clips are skipped.
            if (block->count > 0)
                last = std::max(last, block->lastEnd + offset);
            first += block->count;
        }
        ends.insert(it.key(), last);
    }
    return ends;
}

QString Document::assignClipTrackLocked(const QString &clipUuid, const QString &trackUuid)
{
    // The clip-to-track map and the per-track sets change together under the lock; the previous
    // track, empty if none, is returned so the caller can drop its order.
    const QString previous = unassignClipLocked(clipUuid);
    m_clipTracks.insert(clipUuid, trackUuid);
    m_trackClips[trackUuid].insert(clipUuid);
    return previous;
}

QString Document::unassignClipLocked(const QString &clipUuid)
{
    const auto it = m_clipTracks.find(clipUuid);
    if (it == m_clipTracks.end())
        return QString();
    const QString previous = it.value();
    m_clipTracks.erase(it);
    const auto onTrack = m_trackClips.find(previous);
    if (onTrack != m_trackClips.end()) {
        onTrack->remove(clipUuid);
        // A track's set is removed once empty, so only tracks with clips keep one.
        if (onTrack->isEmpty())
            m_trackClips.erase(onTrack);
    }
    return previous;
}

QString Document::createClip(Enums::ClipType type, const QString &trackUuid,
                             const QString &libraryUuid, Time position, Time duration)
{
    // The item is looked up in the application's library model for this clip type; with no
    // application or model, or an unknown uuid, the item stays undefined and no clip is made.
    MediaLibraryItem item;
    if (Application *app = Application::instance()) {
        if (MediaLibraryModel *model = app->libraryModel(type))
            item = model->itemByUuid(libraryUuid);
    }
    if (item.type == Enums::UndefinedClip) {
        qWarning() << "Clip was not found in library";
        return QString();
    }
    QSharedPointer<DocClip> clip(new DocClip(type, trackUuid, item, position, duration));
    const QString uuid = clip->uuid();
    {
        QWriteLocker locker(&m_clipsLock);
        m_clips.insert(uuid, clip);
    }
    {
        QWriteLocker locker(&m_mainLock);
        assignClipTrackLocked(uuid, trackUuid);
        // The clip joins its track's cached order at once, if there is one.
        cacheInsertLocked(trackUuid, clip, clip->position().ticks());
    }
    markDurationDirty(clip);
    // A visual clip that starts at 0 asks for the thumbnail to be made again.
    if (clip->isVisualType() && clip->position().isZero())
        startThumbnailTimer();
    emit clipAdded(uuid, trackUuid);
    return uuid;
}

void Document::applyRemoveClip(const QString &clipUuid)
{
    QSharedPointer<DocClip> clip;
    {
        // Parking keeps the clip alive for an undo that adds it back; both locks are held, in the
        // clips-then-parked order that unloadContent also keeps.
        QWriteLocker locker(&m_clipsLock);
        clip = m_clips.value(clipUuid);
        if (!clip)
            return;
        QWriteLocker parkedLocker(&m_parkedLock);
        m_parkedClips.insert(clipUuid, clip);
        m_clips.remove(clipUuid);
    }
    QString oldTrack;
    {
        QWriteLocker locker(&m_mainLock);
        oldTrack = unassignClipLocked(clipUuid);
        // The clip's current position is the one its order placed it by, as removal changes no
        // position.
        cacheRemoveLocked(oldTrack, clipUuid, clip->position().ticks());
    }
    // Its counted end, if any, leaves the track's end table.
    forgetClipEnd(clip);
    if (clip->isVisualType() && clip->position().isZero())
        startThumbnailTimer();
    // oldTrack is empty when the clip had no track assigned.
    emit clipDeleted(clipUuid, oldTrack);
}

void Document::applyAddClip(const QString &clipUuid, const QString &trackUuid)
{
    QSharedPointer<DocClip> clip;
    {
        QReadLocker locker(&m_parkedLock);
        // The clip stays in the parked map; only releaseParkedClip takes it out.
        clip = m_parkedClips.value(clipUuid);
    }
    // An unknown uuid changes nothing and emits nothing.
    if (!clip)
        return;
    // A track removed since is made again, at the index it had when removed if one is remembered.
    ensureTrack(trackTypeFor(clip->type()), trackUuid, -1);
    clip->setTrackUuid(trackUuid);
    {
        QWriteLocker locker(&m_clipsLock);
        m_clips.insert(clipUuid, clip);
    }
    {
        QWriteLocker locker(&m_mainLock);
        const QString previous = assignClipTrackLocked(clipUuid, trackUuid);
        // A previous track still assigned has its order dropped, so it no longer lists the clip.
        if (!previous.isEmpty())
            dropOrderLocked(previous);
        cacheInsertLocked(trackUuid, clip, clip->position().ticks());
    }
    markDurationDirty(clip);
    if (clip->isVisualType() && clip->position().isZero())
        startThumbnailTimer();
    emit clipAdded(clipUuid, trackUuid);
}

void Document::releaseParkedClip(const QString &clipUuid)
{
    QSharedPointer<DocClip> released;
    {
        QWriteLocker locker(&m_parkedLock);
        released = m_parkedClips.take(clipUuid);
    }
    // The clip may be destroyed here, outside the lock.
}

void Document::applyMoveClipToTrack(const QString &clipUuid, const QString &fromTrackUuid,
                                    const QString &toTrackUuid)
{
    const QSharedPointer<DocClip> c = clip(clipUuid);
    if (!c)
        return;
    // The target track is made first if missing, before the main lock is taken.
    ensureTrack(trackTypeFor(c->type()), toTrackUuid, -1);
    {
        QWriteLocker locker(&m_mainLock);
        const QString previous = assignClipTrackLocked(clipUuid, toTrackUuid);
        // Both orders are dropped rather than patched; the position does not change, only the
        // track.
        dropOrderLocked(previous);
        dropOrderLocked(toTrackUuid);
    }
    c->setTrackUuid(toTrackUuid);
    markDurationDirty(c);
    emit clipMovedToAnotherTrack(clipUuid, fromTrackUuid, toTrackUuid);
}

void Document::setClipProperty(const QString &clipUuid, const QString &key, const QVariant &value)
{
    const QSharedPointer<DocClip> c = clip(clipUuid);
    if (!c)
        return;
    // An equal value changes nothing and announces nothing.
    if (c->property(key) == value)
        return;
    // Read before the change, as the cached order still sorts the clip by it.
    const qint64 oldTicks = c->position().ticks();
    c->setProperty(key, value);
    markDurationDirty(c);
    // Only a position change can move the clip within its track's order.
    if (key == ClipProperties::ClipPos) {
        QWriteLocker locker(&m_mainLock);
        const QString track = m_clipTracks.value(clipUuid);
        // Out of the order at its old place, in at its new one.
        cacheRemoveLocked(track, clipUuid, oldTicks);
        cacheInsertLocked(track, c, c->position().ticks());
    }
    // The clip holds a trim within its media: the views follow the trim it took.
    const bool trim = key == ClipProperties::LeftTrimSize || key == ClipProperties::RightTrimSize;
    announceClipProperty(c, key, trim && c->hasOwnMediaLength() ? c->property(key) : value);
}

void Document::announceClipProperty(const QSharedPointer<DocClip> &c, const QString &key,
                                    const QVariant &value, int observed, bool shifted)
{
    // observed below 0 means test here; loops over many clips test once and pass 1 or 0. A shift
    // is announced only through clipPropertyChanged, so receivers of clipEdited do not count for
    // it.
    if (observed < 0)
        observed = isSignalConnected(clipPropertyChangedSignal()) ||
                           (!shifted && isSignalConnected(clipEditedSignal()))
                       ? 1
                       : 0;
    if (observed) {
        const QString clipUuid = c->uuid();
        const auto announce = [&](const QString &property, const QVariant &v) {
            emit clipPropertyChanged(clipUuid, property, v);
            if (!shifted)
                emit clipEdited(clipUuid, property, v);
        };
        const bool ownLength = c->hasOwnMediaLength();
        // For a clip with its own media length a duration change is announced as the right trim
        // the clip now has, and every timing change also announces the resulting duration.
        if (ownLength && key == ClipProperties::ClipDuration)
            announce(ClipProperties::RightTrimSize, QVariant::fromValue(c->rightTrim()));
        else
            announce(key, value);
        if (ownLength && ClipProperties::isTimingProperty(key)) {
            const Time d = c->duration();
            qCDebug(lcDocument) << "Setting" << key << "will change clip duration to" << d;
            announce(ClipProperties::ClipDuration, QVariant::fromValue(d));
        }
    }
    // The thumbnail is remade when a visual clip at 0 moves, changes its left trim or its text
    // effects, and whenever a text clip's HTML changes.
    if (c->isVisualType() && c->position().isZero() &&
        (key == ClipProperties::ClipPos || key == ClipProperties::LeftTrimSize ||
         key == ClipProperties::TextEffects))
        startThumbnailTimer();
    if (c->type() == Enums::TextClip && key == ClipProperties::Html)
        startThumbnailTimer();
}

void Document::moveClipEnds(const QVector<QSharedPointer<DocClip>> &changed,
                            const QVector<qint64> &deltas)
{
    // The end of a shifted clip moves with it: the table of ends follows here, so the duration
    // update after the edit only reads the last end of each track. The ends of a track are
    // merged once for the whole shift, not moved one by one.
    QMutexLocker locker(&m_durationMutex);
    // During a full recount the ends are rebuilt anyway.
    if (m_durationAllDirty)
        return;
    // The tables of what leaves and what comes are kept from one shift to the next, so that the
    // shift of a long row does not allocate them anew.
    size_t used = 0;
    // Points at the entry of the previous clip's track; moved clips of one track usually come
    // together, so the linear search over the used entries seldom runs.
    ShiftedEnds *last = nullptr;
    for (int i = 0; i < changed.size(); ++i) {
        DocClip::EndRecord &record = changed.at(i)->m_endRecord;
        if (record.dirty)
            continue;
        // An uncounted end is not in the table, so the clip is listed dirty for the next update to
        // count it at its new place.
        if (!record.counted) {
            record.dirty = true;
            m_durationDirty.append(changed.at(i));
            continue;
        }
        if (!last || record.track != last->track) {
            last = nullptr;
            for (size_t k = 0; k < used && !last; ++k) {
                if (m_shiftedEnds[k].track == record.track)
                    last = &m_shiftedEnds[k];
            }
            if (!last) {
                // Entries beyond `used` are left from earlier shifts and reused with their
                // vectors' capacity.
                if (used == m_shiftedEnds.size())
                    m_shiftedEnds.emplace_back();
                last = &m_shiftedEnds[used++];
                last->track = record.track;
                last->removed.clear();
                last->added.clear();
            }
        }
        // The old end leaves and the moved one comes; the record keeps the new end so a later
        // removal finds it.
        last->removed.push_back(record.end);
        record.end += deltas.at(i);
        last->added.push_back(record.end);
    }
    for (size_t k = 0; k < used; ++k) {
        ShiftedEnds &moved = m_shiftedEnds[k];
        std::vector<qint64> &ends = m_trackEnds[moved.track];
        // Both lists are sorted so that one set_difference and one merge rebuild the track's
        // sorted ends in one pass, rather than one erase and insert per clip. Example: ends 5, 12
        // and 30 with 12 and 30 moved by 4 keep 5 and merge to 5, 16, 34.
        std::sort(moved.removed.begin(), moved.removed.end());
        std::sort(moved.added.begin(), moved.added.end());
        m_endsKept.clear();
        // set_difference takes out one entry per removed end, so an end shared by two clips stays
        // once when only one of them moved.
        std::set_difference(ends.cbegin(), ends.cend(), moved.removed.cbegin(),
                            moved.removed.cend(), std::back_inserter(m_endsKept));
        m_endsMerged.clear();
        std::merge(m_endsKept.cbegin(), m_endsKept.cend(), moved.added.cbegin(), moved.added.cend(),
                   std::back_inserter(m_endsMerged));
        // swap leaves the old vector's storage in m_endsMerged for the next track.
        ends.swap(m_endsMerged);
    }
}

void Document::insertTrackEndLocked(const QString &trackUuid, qint64 end)
{
    // The table is a sorted multiset: upper_bound places a duplicate after its equals.
    std::vector<qint64> &ends = m_trackEnds[trackUuid];
    ends.insert(std::upper_bound(ends.begin(), ends.end(), end), end);
}

void Document::removeTrackEndLocked(const QString &trackUuid, qint64 end)
{
    const auto track = m_trackEnds.find(trackUuid);
    if (track == m_trackEnds.end())
        return;
    // One entry equal to `end` is removed, none if it is not there; a track whose last end goes is
    // erased from the table.
    const auto at = std::lower_bound(track->begin(), track->end(), end);
    if (at != track->end() && *at == end)
        track->erase(at);
    if (track->empty())
        m_trackEnds.erase(track);
}

bool Document::reorderShiftedRunLocked(TrackOrder &order, int runStart, int runEnd,
                                       const QStringList &excluded, int moved)
{
    // The run is [runStart, runEnd) of the order before the shift; every clip of it moved by
    // one offset but the excluded ones, and no other clip of the track moved. The excluded clips
    // come out of the run, so that the moved ones lie side by side and keep their order among
    // themselves; only the two places where they meet the clips that stayed need a look. Then
    // the excluded clips go back in at their places.
    QStringList stayedUuids;
    QVector<QSharedPointer<DocClip>> stayed;
    // Walking backwards keeps the places of the entries not yet looked at valid while excluded
    // clips are removed.
    for (int i = runEnd - 1; i >= runStart; --i) {
        if (!excluded.contains(order.uuids.at(i)))
            continue;
        stayedUuids.append(order.uuids.at(i));
        stayed.append(order.clips.at(i));
        orderRemoveLocked(order, i);
        --runEnd;
    }
    // If the run less the excluded clips is not exactly the clips moved on the track, a clip
    // outside the run moved, and the caller drops the order.
    if (runEnd - runStart != moved)
        return false;
    const auto inOrder = [&order](int a, int b) {
        const qint64 ta = order.clips.at(a)->position().ticks();
        const qint64 tb = order.clips.at(b)->position().ticks();
        return ta < tb || (ta == tb && order.uuids.at(a) < order.uuids.at(b));
    };
    // The moved clips are still in their old order, so the two seams decide: the clip before the
    // run against its first, its last against the clip after.
    if (runStart < runEnd) {
        if (runStart > 0 && !inOrder(runStart - 1, runStart))
            return false;
        if (runEnd < order.uuids.size() && !inOrder(runEnd - 1, runEnd))
            return false;
    }
    // Excluded clips did not move and go back by their own positions; a false return leaves them
    // out of the order, which the caller then drops in full.
    for (int i = 0; i < stayed.size(); ++i) {
        const int place = placeInOrder(order.uuids, order.clips, stayed.at(i)->position().ticks(),
                                       stayedUuids.at(i));
        orderInsertLocked(order, place, stayedUuids.at(i), stayed.at(i));
    }
    return true;
}

// Shifts each listed clip by offset times its count and keeps the track's cached order where it
// can. movedClips, when it has one clip per move and no null, saves the lookups, and then the
// first onTrack moves count as on the track without a look at the map. The shift is announced by
// its rule (track, range, passed-by) when the moves are exactly that rule's, and as a plain list
// otherwise.
void Document::applyClipShift(const QString &trackUuid, const TimePair &range,
                              const QStringList &excluded,
                              const QVector<QPair<QString, int>> &moves, const Time &offset,
                              const QVector<QSharedPointer<DocClip>> &movedClips, int onTrack)
{
    if (moves.isEmpty() || offset.isZero())
        return;
    static const QString positionKey = ClipProperties::ClipPos;
    // A hint with the wrong size or any null is ignored, and onTrack with it.
    const bool hinted =
        movedClips.size() == moves.size() && !movedClips.contains(QSharedPointer<DocClip>());
    if (!hinted)
        onTrack = 0;
    // The clips the caller found are the changed ones, in the order of the moves.
    QVector<QSharedPointer<DocClip>> changed =
        hinted ? movedClips : QVector<QSharedPointer<DocClip>>();
    QVector<qint64> deltas;
    QVector<Time> positions;
    ClipShift shift;
    shift.offset = offset;
    if (!hinted)
        changed.reserve(moves.size());
    deltas.reserve(moves.size());
    positions.reserve(moves.size());
    {
        QWriteLocker mainLocker(&m_mainLock);
        QReadLocker clipsLocker(&m_clipsLock);
        // The moved clips of the track start in the range: a run of the cached order, less the
        // excluded ones. Moved by one offset they keep their order among themselves, so only
        // the places where the run meets a clip that stays need a look.
        auto cached = m_sortedClipsCache.find(trackUuid);
        // The run is taken from the order as it stands, before any clip moves.
        bool keepOrder = cached != m_sortedClipsCache.end();
        int runStart = 0;
        int runEnd = 0;
        if (keepOrder) {
            // runStart and runEnd bound the clips that start within [range.first, range.second).
            runStart = placeInOrder(cached->uuids, cached->clips, range.first.ticks(), QString());
            runEnd = placeInOrder(cached->uuids, cached->clips, range.second.ticks(), QString());
        }
        // The excluded clips by identity: a few clips against every moved one. Those of the
        // run do not move by the rule that the shift is announced with.
        QVector<const DocClip *> stay;
        int stayInRun = 0;
        // stay holds each excluded clip once, by address; stayInRun counts those on this track
        // that start in the range, as the run includes them though they do not move.
        for (const QString &uuid : excluded) {
            const QSharedPointer<DocClip> c = m_clips.value(uuid);
            if (!c || stay.contains(c.data()))
                continue;
            stay.append(c.data());
            const qint64 was = c->position().ticks();
            if (m_clipTracks.value(uuid) == trackUuid && was >= range.first.ticks() &&
                was < range.second.ticks())
                ++stayInRun;
        }
        // The moves that the rule describes are counted, the others listed.
        bool ruled = keepOrder;
        // ruled starts from whether the order is cached: without one there is no run, and every
        // move is listed.
        int ruledMoves = 0;
        QSet<QString> otherTracks;
        int movedOnTrack = 0;
        for (int i = 0; i < moves.size(); ++i) {
            const auto &move = moves.at(i);
            QSharedPointer<DocClip> looked;
            if (!hinted)
                looked = m_clips.value(move.first);
            const QSharedPointer<DocClip> &c = hinted ? movedClips.at(i) : looked;
            if (!c)
                continue;
            const qint64 delta = offset.ticks() * move.second;
            // The position changes here, before the order is fixed; `was` below is recovered from
            // the new position.
            const Time now = c->shiftPosition(delta);
            bool inRun = false;
            // A clip on another track cannot keep that track's order as it stands, so its order is
            // dropped at the end.
            if (i < onTrack || m_clipTracks.value(move.first) == trackUuid) {
                ++movedOnTrack;
                // Only a clip moved once from inside the range, and not excluded, is one of the
                // run's.
                const qint64 was = now.ticks() - delta;
                inRun = was >= range.first.ticks() && was < range.second.ticks() &&
                        !stay.contains(c.data());
                // The order is kept only if every move on the track is a single offset from inside
                // the run; one clip moved twice, backwards or from outside the range breaks it.
                keepOrder = keepOrder && move.second == 1 && inRun;
            } else {
                otherTracks.insert(m_clipTracks.value(move.first));
            }
            // Single moves inside the run are what the rule covers; a move inside it by another
            // count spoils the rule, and every move outside the run is listed in along.
            if (inRun && move.second == 1)
                ++ruledMoves;
            else if (inRun)
                ruled = false;
            else
                shift.along.append(move);
            if (!hinted)
                changed.append(c);
            deltas.append(delta);
            positions.append(now);
        }
        // The rule holds when every clip of the run but the excluded ones moved once.
        if (!ruled || ruledMoves != runEnd - runStart - stayInRun) {
            shift.along.clear();
            for (int i = 0; i < moves.size(); ++i) {
                if (hinted || m_clips.contains(moves.at(i).first))
                    shift.along.append(moves.at(i));
            }
        } else {
            shift.trackUuid = trackUuid;
            shift.range = range;
            shift.passedBy = excluded;
        }
        // Reordering runs only when all on-track moves fit the run; if its checks fail, the order
        // is dropped and built again on the next question.
        if (keepOrder)
            keepOrder =
                reorderShiftedRunLocked(cached.value(), runStart, runEnd, excluded, movedOnTrack);
        if (!keepOrder && cached != m_sortedClipsCache.end())
            dropOrderLocked(trackUuid);
        // Last, as a removal may move the table's other entries.
        for (const QString &track : qAsConst(otherTracks))
            dropOrderLocked(track);
    }
    // Called after the main lock is left; it takes the duration mutex alone.
    moveClipEnds(changed, deltas);
    // Without a receiver the values are not made at all.
    const bool observed = isSignalConnected(clipPropertyChangedSignal());
    // Each moved clip is announced as shifted, so only clipPropertyChanged fires for it; the
    // thumbnail checks run even when no one listens.
    for (int i = 0; i < changed.size(); ++i)
        announceClipProperty(changed.at(i), positionKey,
                             observed ? QVariant::fromValue(positions.at(i)) : QVariant(),
                             observed ? 1 : 0, true);
    emit clipsShifted(shift);
}

// Counts the clips a rule shift of `range` on the track would move: those starting in it, less the
// passed-by ones among them. With takingAlong given it also lists the moved clips that take others
// along.
int Document::clipsInRange(const QString &trackUuid, const TimePair &range,
                           const QStringList &passedBy,
                           QVector<QSharedPointer<DocClip>> *takingAlong)
{
    if (takingAlong)
        takingAlong->clear();
    // Looked up before the main lock, as clips() takes the clips lock on its own.
    const QVector<QSharedPointer<DocClip>> passed = clips(passedBy);
    // A write lock, as the track's order is built here when it is not cached.
    QWriteLocker locker(&m_mainLock);
    const TrackOrder &order = sortedOrderLocked(trackUuid);
    const int runStart = placeInOrder(order.uuids, order.clips, range.first.ticks(), QString());
    const int runEnd = placeInOrder(order.uuids, order.clips, range.second.ticks(), QString());
    // An empty run moves nothing, and takingAlong stays empty.
    if (runStart >= runEnd)
        return 0;
    // Each passed-by clip counts once; one on another track or outside the range does not lower
    // the count.
    QVector<const DocClip *> stay;
    int stayInRun = 0;
    for (int i = 0; i < passed.size(); ++i) {
        const QSharedPointer<DocClip> &c = passed.at(i);
        if (!c || stay.contains(c.data()))
            continue;
        stay.append(c.data());
        const qint64 at = c->position().ticks();
        if (at >= range.first.ticks() && at < range.second.ticks() &&
            m_clipTracks.value(passedBy.at(i)) == trackUuid)
            ++stayInRun;
    }
    if (!takingAlong)
        return runEnd - runStart - stayInRun;
    // Only the blocks that count a clip taking others along are looked into.
    int first = 0;
    for (DocClipBlock *block : order.blocks) {
        const int lo = std::max(first, runStart);
        const int hi = std::min(first + block->count, runEnd);
        // A block whose linked count is 0 has no such clip and is skipped without a look at its
        // clips; reaching the run's end stops the walk.
        if (lo < hi && block->linked.load() > 0) {
            for (int i = lo; i < hi; ++i) {
                const QSharedPointer<DocClip> &c = order.clips.at(i);
                if (c->m_hasLinks.load() && !stay.contains(c.data()))
                    takingAlong->append(c);
            }
        }
        first += block->count;
        if (first >= runEnd)
            break;
    }
    return runEnd - runStart - stayInRun;
}

// Moves every clip of the track that starts in `range` by offset, except the passed-by ones, plus
// each `along` clip by offset times its count. Returns false with nothing changed when an along
// clip sits on the shifted track itself, and true otherwise, a zero offset included.
bool Document::applyRangeShift(const QString &trackUuid, const TimePair &range,
                               const QStringList &passedBy,
                               const QVector<QPair<QString, int>> &along, const Time &offset)
{
    if (offset.isZero())
        return true;
    static const QString positionKey = ClipProperties::ClipPos;
    const qint64 delta = offset.ticks();
    // Clips are fetched before the main lock, as clips() takes the clips lock itself.
    const QVector<QSharedPointer<DocClip>> passed = clips(passedBy);
    QStringList alongUuids;
    alongUuids.reserve(along.size());
    for (const auto &move : along)
        alongUuids.append(move.first);
    const QVector<QSharedPointer<DocClip>> alongClips = clips(alongUuids);
    const bool observed = isSignalConnected(clipPropertyChangedSignal());
    // The moved clips of the track, for the receivers of clipPropertyChanged only.
    QVector<QSharedPointer<DocClip>> runClips;
    bool atStart = false;
    ClipShift shift;
    shift.trackUuid = trackUuid;
    shift.range = range;
    shift.offset = offset;
    shift.passedBy = passedBy;
    {
        QWriteLocker locker(&m_mainLock);
        for (int i = 0; i < along.size(); ++i) {
            if (alongClips.at(i) && m_clipTracks.value(along.at(i).first) == trackUuid)
                return false;
        }
        sortedOrderLocked(trackUuid);
        // The order exists now; a reference is taken so it can be changed in place.
        TrackOrder &order = m_sortedClipsCache[trackUuid];
        int runStart = placeInOrder(order.uuids, order.clips, range.first.ticks(), QString());
        int runEnd = placeInOrder(order.uuids, order.clips, range.second.ticks(), QString());
        // The passed-by clips of the run leave the order first, so that the others lie side by
        // side and move as one; they come back at their places after.
        QVector<QSharedPointer<DocClip>> stayed;
        QStringList stayedUuids;
        // Only a passed-by clip found in the run at its own place leaves the order; duplicates,
        // unknown clips and clips outside the run are skipped.
        for (int i = 0; i < passed.size(); ++i) {
            const QSharedPointer<DocClip> &c = passed.at(i);
            if (!c || stayed.contains(c))
                continue;
            const QString &uuid = passedBy.at(i);
            const int place = placeInOrder(order.uuids, order.clips, c->position().ticks(), uuid);
            if (place < runStart || place >= runEnd || order.uuids.at(place) != uuid)
                continue;
            orderRemoveLocked(order, place);
            --runEnd;
            stayed.append(c);
            stayedUuids.append(uuid);
        }
        // What rides along leaves its track's order at its place, and comes back at its new one.
        QStringList alongTracks;
        for (int i = 0; i < along.size(); ++i) {
            const QSharedPointer<DocClip> &c = alongClips.at(i);
            // alongTracks stays aligned with along, with an empty entry for an unknown clip.
            alongTracks.append(c ? m_clipTracks.value(along.at(i).first) : QString());
            if (c)
                cacheRemoveLocked(alongTracks.last(), along.at(i).first, c->position().ticks());
        }
        // Blocks that the run covers move whole; the clips of a block it cuts move one by one.
        m_blockEndsChanged = true;
        // Clips of a cached order have no counted end in the track table, so moving them needs no
        // end update; only their blocks' ends change. Example: with blocks of 64 and 64 clips and
        // a run from place 10 to 128, the first block's clips 10 to 63 move one by one and its
        // ends go stale, while the second block moves by one addition to its offset.
        int first = 0;
        for (DocClipBlock *block : order.blocks) {
            const int lo = std::max(first, runStart);
            const int hi = std::min(first + block->count, runEnd);
            if (lo < hi) {
                if (lo == first && hi == first + block->count) {
                    // A whole-block move changes no clip's stored base and leaves the block's last
                    // end valid, as blockEnds adds the offset on reading.
                    block->offset.fetch_add(delta);
                } else {
                    for (int i = lo; i < hi; ++i)
                        order.clips.at(i)->shiftPosition(delta);
                    block->endsStale = true;
                }
            }
            first += block->count;
            if (first >= runEnd)
                break;
        }
        for (int i = 0; i < along.size(); ++i) {
            const QSharedPointer<DocClip> &c = alongClips.at(i);
            if (!c)
                continue;
            // An along clip moves by its own count of offsets and rejoins its track's order at its
            // new position.
            const Time now = c->shiftPosition(delta * along.at(i).second);
            cacheInsertLocked(alongTracks.at(i), c, now.ticks());
            shift.along.append(along.at(i));
        }
        // The run kept its order among itself; only where it meets the clips around it needs a
        // look. A visual clip that arrives at the start asks for a new thumbnail.
        const auto inOrder = [&order](int a, int b) {
            const qint64 ta = order.clips.at(a)->position().ticks();
            const qint64 tb = order.clips.at(b)->position().ticks();
            return ta < tb || (ta == tb && order.uuids.at(a) < order.uuids.at(b));
        };
        bool keep = true;
        if (runStart < runEnd) {
            // The run moved as one and kept its inner order, so the two seams decide whether the
            // order still holds.
            keep = (runStart == 0 || inOrder(runStart - 1, runStart)) &&
                   (runEnd == order.uuids.size() || inOrder(runEnd - 1, runEnd));
        }
        // The run's clips are collected when someone listens or when the order is dropped below;
        // without listeners each announcement only runs the thumbnail checks.
        if (observed || !keep) {
            runClips.reserve(runEnd - runStart);
            for (int i = runStart; i < runEnd; ++i)
                runClips.append(order.clips.at(i));
        } else {
            // Otherwise only run clips now at position 0 are looked at, for a visual one: the scan
            // starts at the first place at or after 0 and stops at the first clip past it.
            for (int i = std::max(runStart, placeInOrder(order.uuids, order.clips, 0, QString()));
                 i < runEnd && order.clips.at(i)->position().isZero(); ++i)
                atStart = atStart || order.clips.at(i)->isVisualType();
        }
        // Passed-by clips return at their unchanged positions; when the order is dropped they are
        // already out of it.
        if (keep) {
            for (int i = 0; i < stayed.size(); ++i) {
                const int place = placeInOrder(order.uuids, order.clips,
                                               stayed.at(i)->position().ticks(), stayedUuids.at(i));
                orderInsertLocked(order, place, stayedUuids.at(i), stayed.at(i));
            }
        } else {
            dropOrderLocked(trackUuid);
        }
    }
    for (const QSharedPointer<DocClip> &c : qAsConst(alongClips)) {
        if (c) {
            // An along clip's end may sit in its track's end table, so it is listed dirty to be
            // counted again.
            markDurationDirty(c);
            announceClipProperty(c, positionKey,
                                 observed ? QVariant::fromValue(c->position()) : QVariant(),
                                 observed ? 1 : 0, true);
        }
    }
    for (const QSharedPointer<DocClip> &c : qAsConst(runClips))
        announceClipProperty(c, positionKey,
                             observed ? QVariant::fromValue(c->position()) : QVariant(),
                             observed ? 1 : 0, true);
    if (atStart)
        startThumbnailTimer();
    emit clipsShifted(shift);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tracks

QString Document::trackAtIndex(int index) const
{
    QReadLocker locker(&m_tracksLock);
    // An index with no track gives an empty uuid.
    return m_trackIndexes.value(index);
}

int Document::highestIndex() const
{
    QReadLocker locker(&m_tracksLock);
    // -1 when there are no tracks; indexes may have gaps, so this is not a count.
    return m_trackIndexes.isEmpty() ? -1 : m_trackIndexes.lastKey();
}

void Document::setTrackIndex(const QString &trackUuid, int index)
{
    int old = -1;
    {
        QWriteLocker locker(&m_tracksLock);
        // If the index is taken, the unbroken run of taken indexes from it upwards moves up by
        // one, top first so no entry is overwritten. Example: with 0, 1, 2 and 4 taken, inserting
        // at 1 moves 2 to 3 and 1 to 2, and 4 stays.
        if (m_trackIndexes.contains(index)) {
            int top = index;
            while (m_trackIndexes.contains(top + 1))
                ++top;
            for (int k = top; k >= index; --k)
                m_trackIndexes.insert(k + 1, m_trackIndexes.take(k));
        }
        // The old index is looked up after that move, so a track inside the moved run reports its
        // moved index; its entry is then removed, leaving a gap.
        for (auto it = m_trackIndexes.constBegin(); it != m_trackIndexes.constEnd(); ++it) {
            if (it.value() == trackUuid) {
                old = it.key();
                break;
            }
        }
        if (old != -1)
            m_trackIndexes.remove(old);
        m_trackIndexes.insert(index, trackUuid);
        m_mainVideoTrackCache.clear();
        m_mainAudioTrackCache.clear();
    }
    // Emitted after the lock is left; old is -1 for a track that had no index.
    emit trackIndexChanged(trackUuid, old, index);
}

QMap<int, QString> Document::trackIndexMap() const
{
    QReadLocker locker(&m_tracksLock);
    return m_trackIndexes;
}

void Document::restoreTrackIndexes(const QMap<int, QString> &indexes, const QString &signalledTrack)
{
    QList<std::tuple<QString, int, int>> changes;
    {
        QWriteLocker locker(&m_tracksLock);
        QHash<QString, int> oldIndexes;
        for (auto it = m_trackIndexes.constBegin(); it != m_trackIndexes.constEnd(); ++it)
            oldIndexes.insert(it.value(), it.key());
        // With a signalled track only that track's change is announced, even if its index stayed;
        // otherwise each track of the new map whose index differs from its old one, while tracks
        // only in the old map get no signal.
        if (!signalledTrack.isEmpty()) {
            changes.append(std::make_tuple(signalledTrack, oldIndexes.value(signalledTrack, -1),
                                           indexes.key(signalledTrack, -1)));
        }
        for (auto it = indexes.constBegin(); it != indexes.constEnd() && signalledTrack.isEmpty();
             ++it) {
            const int old = oldIndexes.value(it.value(), -1);
            if (old != it.key())
                changes.append(std::make_tuple(it.value(), old, it.key()));
        }
        // The whole map is replaced.
        m_trackIndexes = indexes;
        m_mainVideoTrackCache.clear();
        m_mainAudioTrackCache.clear();
    }
    for (const auto &change : qAsConst(changes))
        emit trackIndexChanged(std::get<0>(change), std::get<1>(change), std::get<2>(change));
}

void Document::setTrackProperty(const QString &trackUuid, const QString &key, const QVariant &value)
{
    {
        QWriteLocker locker(&m_tracksLock);
        // An unknown track changes nothing; a known one emits the change even when the value was
        // already set.
        DocTrack *t = m_tracks.value(trackUuid).data();
        if (!t)
            return;
        t->setProperty(key, value);
    }
    emit trackPropertyChanged(trackUuid, key, value);
}

QString Document::createTrackAt(Enums::TrackType type, const QString &uuid, int index)
{
    auto *t = new DocTrack(type, uuid);
    const QString trackUuid = t->uuid();
    {
        QWriteLocker locker(&m_tracksLock);
        m_tracks.insert(trackUuid, t);
    }
    // Placing the track emits trackIndexChanged with old index -1 before trackAdded is emitted.
    setTrackIndex(trackUuid, index);
    emit trackAdded(trackUuid);
    return trackUuid;
}

QString Document::addTrackAt(Enums::TrackType type, int index)
{
    return createTrackAt(type, QString(), index);
}

QString Document::ensureTrack(Enums::TrackType type, const QString &trackUuid, int index)
{
    {
        QWriteLocker locker(&m_tracksLock);
        // An existing track is returned as it is, whatever its type or index.
        if (m_tracks.contains(trackUuid))
            return trackUuid;
        // Index -1 takes the place the track had when removeTrack last took it out, or else the
        // one above the highest.
        if (index == -1) {
            int remembered = -1;
            for (auto it = m_removedTrackIndexes.begin(); it != m_removedTrackIndexes.end(); ++it) {
                if (it.value() == trackUuid) {
                    remembered = it.key();
                    m_removedTrackIndexes.erase(it);
                    break;
                }
            }
            if (remembered != -1)
                index = remembered;
            else
                index = m_trackIndexes.isEmpty() ? 0 : m_trackIndexes.lastKey() + 1;
        }
    }
    // The lock is left first, as createTrackAt takes it itself.
    return createTrackAt(type, trackUuid, index);
}

QString Document::findMainTrack(Enums::TrackType type, bool create, QString &cache)
{
    {
        QWriteLocker locker(&m_tracksLock);
        // The main track is the one of the type with the lowest index, found once and cached until
        // track indexes change.
        if (cache.isEmpty()) {
            for (auto it = m_trackIndexes.constBegin(); it != m_trackIndexes.constEnd(); ++it) {
                const DocTrack *t = m_tracks.value(it.value()).data();
                if (t && t->type() == type) {
                    cache = it.value();
                    break;
                }
            }
        }
        if (!cache.isEmpty() || !create)
            return cache;
    }
    // With none found and create set, a new one goes to index 0, pushing the others up; the lock
    // is not held across addTrackAt, which takes it itself.
    const QString created = addTrackAt(type, 0);
    QWriteLocker locker(&m_tracksLock);
    cache = created;
    return cache;
}

QString Document::mainVideoTrack(bool create)
{
    return findMainTrack(Enums::VideoTrack, create, m_mainVideoTrackCache);
}

QString Document::mainAudioTrack(bool create)
{
    return findMainTrack(Enums::AudioTrack, create, m_mainAudioTrackCache);
}

void Document::clearMainTrackCaches()
{
    QWriteLocker locker(&m_tracksLock);
    m_mainVideoTrackCache.clear();
    m_mainAudioTrackCache.clear();
}

// Finds the nearest track of the wanted type above the given one, making one when none fits. An
// empty uuid scans from index 0 upwards only if fromEmpty. Gaps are skipped; with stopAtOther, the
// first track that is neither wanted nor an effect track gets a new wanted track inserted at its
// index, below it. With none found a track goes above the highest.
QString Document::scanAbove(const QString &trackUuid, Enums::TrackType wanted, bool fromEmpty,
                            bool stopAtOther)
{
    int start;
    if (trackUuid.isEmpty()) {
        if (!fromEmpty)
            return QString();
        start = 0;
    } else {
        start = trackIndex(trackUuid);
        // An unknown track gives an empty result and creates nothing.
        if (start < 0)
            return QString();
    }
    const int highest = highestIndex();
    int candidate = start + 1;
    for (; candidate <= highest; ++candidate) {
        const QString uuid = trackAtIndex(candidate);
        if (uuid.isEmpty())
            continue;
        const Enums::TrackType type = trackType(uuid);
        if (type == wanted)
            return uuid;
        if (stopAtOther && type != Enums::EffectTrack)
            return addTrackAt(wanted, candidate);
    }
    // Example: with no tracks and an empty uuid, start is 0 and highest -1, so the new track goes
    // to index 1.
    return addTrackAt(wanted, std::max(candidate, highest + 1));
}

QString Document::videoTrackAbove(const QString &trackUuid)
{
    return scanAbove(trackUuid, Enums::VideoTrack, true, false);
}

QString Document::effectTrackAbove(const QString &trackUuid)
{
    return scanAbove(trackUuid, Enums::EffectTrack, false, false);
}

QString Document::transitionsTrackAbove(const QString &trackUuid)
{
    return scanAbove(trackUuid, Enums::TransitionsTrack, false, false);
}

QString Document::textTrackAbove(const QString &trackUuid)
{
    // A text track is not looked for past another non-effect track; one is made right below it
    // instead.
    return scanAbove(trackUuid, Enums::TextTrack, false, true);
}

void Document::removeTrack(const QString &trackUuid)
{
    DocTrack *removed = nullptr;
    {
        QWriteLocker locker(&m_tracksLock);
        DocTrack *t = m_tracks.value(trackUuid).data();
        if (!t)
            return;
        // The last video track is never removed.
        if (t->type() == Enums::VideoTrack) {
            int videoTracks = 0;
            for (const QPointer<DocTrack> &other : qAsConst(m_tracks)) {
                if (other && other->type() == Enums::VideoTrack)
                    ++videoTracks;
            }
            if (videoTracks <= 1)
                return;
        }
        m_tracks.remove(trackUuid);
        for (auto it = m_trackIndexes.begin(); it != m_trackIndexes.end(); ++it) {
            if (it.value() == trackUuid) {
                // The index is remembered so that ensureTrack can put the track back there; clips
                // on the track are left as they are.
                m_removedTrackIndexes.insert(it.key(), trackUuid);
                m_trackIndexes.erase(it);
                break;
            }
        }
        removed = t;
    }
    // Deleted after the lock is left, then announced.
    delete removed;
    emit trackDeleted(trackUuid);
}

QString Document::addTrack(Enums::TrackType type)
{
    return addTrackAt(type, highestIndex() + 1);
}

QString Document::trackOfTypeAboveClip(const QString &clipUuid, Enums::TrackType type)
{
    const QString own = trackOfClip(clipUuid);
    // Only a clip on a video track has tracks above it looked at; nothing is created.
    if (trackType(own) != Enums::VideoTrack)
        return QString();
    const int start = trackIndex(own);
    if (start < 0)
        return QString();
    const int highest = highestIndex();
    for (int candidate = start + 1; candidate <= highest; ++candidate) {
        const QString uuid = trackAtIndex(candidate);
        if (!uuid.isEmpty() && trackType(uuid) == type)
            return uuid;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Queries

QSharedPointer<DocClip> Document::clip(const QString &clipUuid) const
{
    QReadLocker locker(&m_clipsLock);
    // Null for an unknown uuid, a parked clip included.
    return m_clips.value(clipUuid);
}

QVector<QSharedPointer<DocClip>> Document::clips(const QStringList &clipUuids) const
{
    QVector<QSharedPointer<DocClip>> result;
    // One entry per uuid given, in that order, null where unknown.
    result.reserve(clipUuids.size());
    QReadLocker locker(&m_clipsLock);
    for (const QString &uuid : clipUuids)
        result.append(m_clips.value(uuid));
    return result;
}

QVariant Document::clipProperty(const QString &clipUuid, const QString &key) const
{
    const QSharedPointer<DocClip> c = clip(clipUuid);
    return c ? c->property(key) : QVariant();
}

Enums::ClipType Document::clipTypeOf(const QString &clipUuid) const
{
    const QSharedPointer<DocClip> c = clip(clipUuid);
    return c ? c->type() : Enums::UndefinedClip;
}

QString Document::trackOfClip(const QString &clipUuid) const
{
    QReadLocker locker(&m_mainLock);
    return m_clipTracks.value(clipUuid);
}

QStringList Document::clipsOfTrack(const QString &trackUuid) const
{
    QReadLocker locker(&m_mainLock);
    // The track's clips in no set order; sortedClipsOfTrack gives them by position.
    return m_trackClips.value(trackUuid).values();
}

const Document::TrackOrder &Document::sortedOrderLocked(const QString &trackUuid)
{
    // Callers hold the main lock for writing, as this may add to the cache; the reference stays
    // valid until the cache changes.
    const auto cached = m_sortedClipsCache.constFind(trackUuid);
    if (cached != m_sortedClipsCache.constEnd())
        return cached.value();
    // Order by position, then by uuid, so clips that share a position are all kept.
    struct Entry
    {
        qint64 ticks;
        QString uuid;
        QSharedPointer<DocClip> clip;
    };
    QVector<Entry> entries;
    {
        QReadLocker clipsLocker(&m_clipsLock);
        // A uuid on the track that the clip table lacks is left out.
        const QSet<QString> onTrack = m_trackClips.value(trackUuid);
        entries.reserve(onTrack.size());
        for (const QString &uuid : onTrack) {
            const QSharedPointer<DocClip> c = m_clips.value(uuid);
            if (c)
                entries.append({c->position().ticks(), uuid, c});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.ticks < b.ticks || (a.ticks == b.ticks && a.uuid < b.uuid);
    });
    TrackOrder order;
    order.uuids.reserve(entries.size());
    order.clips.reserve(entries.size());
    for (const Entry &entry : qAsConst(entries)) {
        order.uuids.append(entry.uuid);
        order.clips.append(entry.clip);
    }
    TrackOrder &made = m_sortedClipsCache.insert(trackUuid, order).value();
    // A fresh order is split into blocks at once, which takes its clips' ends out of the track
    // table.
    blockOrderLocked(made);
    return made;
}

QStringList Document::sortedClipsOfTrack(const QString &trackUuid)
{
    // A write lock, as the order may be built here.
    QWriteLocker locker(&m_mainLock);
    return sortedOrderLocked(trackUuid).uuids;
}

int Document::indexInTrack(const QString &clipUuid)
{
    // The clip is read before the main lock, as clip() takes the clips lock itself.
    const QSharedPointer<DocClip> c = clip(clipUuid);
    if (!c)
        return -1;
    QWriteLocker locker(&m_mainLock);
    const QString track = m_clipTracks.value(clipUuid);
    if (track.isEmpty())
        return -1;
    const TrackOrder &order = sortedOrderLocked(track);
    const int place = placeInOrder(order.uuids, order.clips, c->position().ticks(), clipUuid);
    // -1 when the clip has no track or the order does not hold it at its place.
    return place < order.uuids.size() && order.uuids.at(place) == clipUuid ? place : -1;
}

QVector<QSharedPointer<DocClip>> Document::sortedClipObjectsOfTrack(const QString &trackUuid)
{
    QWriteLocker locker(&m_mainLock);
    return sortedOrderLocked(trackUuid).clips;
}

DocTrack *Document::track(const QString &trackUuid) const
{
    QReadLocker locker(&m_tracksLock);
    return m_tracks.value(trackUuid).data();
}

Enums::TrackType Document::trackType(const QString &trackUuid) const
{
    QReadLocker locker(&m_tracksLock);
    const DocTrack *t = m_tracks.value(trackUuid).data();
    return t ? t->type() : Enums::UndefinedTrack;
}

int Document::trackIndex(const QString &trackUuid) const
{
    QReadLocker locker(&m_tracksLock);
    // A linear scan of the index map.
    for (auto it = m_trackIndexes.constBegin(); it != m_trackIndexes.constEnd(); ++it) {
        if (it.value() == trackUuid)
            return it.key();
    }
    return -1;
}

QVariant Document::trackProperty(const QString &trackUuid, const QString &key) const
{
    QReadLocker locker(&m_tracksLock);
    const DocTrack *t = m_tracks.value(trackUuid).data();
    return t ? t->property(key) : QVariant();
}

QStringList Document::tracksOfType(Enums::TrackType type) const
{
    QReadLocker locker(&m_tracksLock);
    QStringList result;
    // In index order, lowest first.
    for (auto it = m_trackIndexes.constBegin(); it != m_trackIndexes.constEnd(); ++it) {
        const DocTrack *t = m_tracks.value(it.value()).data();
        if (t && t->type() == type)
            result.append(it.value());
    }
    return result;
}

QStringList Document::trackUuidsByIndex() const
{
    QReadLocker locker(&m_tracksLock);
    return m_trackIndexes.values();
}

Enums::TrackType Document::trackTypeFor(Enums::ClipType type)
{
    return Enums::trackTypeForClipType(type);
}

QString Document::transitionPath(const DocClip &clip, const TransitionInfo &info, bool rightSide)
{
    // The two clips a transition joins make the same path, left clip then right clip. Example:
    // clip A's right transition over B and B's left transition over A both give A's uuid, an
    // underscore, then B's.
    return rightSide ? clip.uuid() + QLatin1Char('_') + info.overlappedClipUuid
                     : info.overlappedClipUuid + QLatin1Char('_') + clip.uuid();
}

QHash<QString, QString> Document::transitionClipsByPath() const
{
    QHash<QString, QString> paths;
    // Built afresh on each call from every transitions track, each lookup taking its own lock; a
    // path met twice keeps the clip found last.
    for (const QString &track : tracksOfType(Enums::TransitionsTrack)) {
        for (const QString &uuid : clipsOfTrack(track)) {
            const QSharedPointer<DocClip> c = clip(uuid);
            const QString path =
                c ? c->property(ClipProperties::TransitionPath).toString() : QString();
            if (!path.isEmpty())
                paths.insert(path, uuid);
        }
    }
    return paths;
}

QString Document::transitionClipOf(const DocClip &owner, bool rightSide) const
{
    const TransitionInfo info =
        owner.property(rightSide ? ClipProperties::RightTransition : ClipProperties::LeftTransition)
            .value<TransitionInfo>();
    // No transition recorded gives an empty result.
    if (info.libraryUuid.isEmpty())
        return QString();
    // The recorded uuid is tried as a clip first; failing that, the clip is found by the path its
    // two clips make.
    if (clip(info.libraryUuid))
        return info.libraryUuid;
    if (info.overlappedClipUuid.isEmpty())
        return QString();
    return transitionClipsByPath().value(transitionPath(owner, info, rightSide));
}

// ---------------------------------------------------------------------------------------------
// Undoable edits

QString Document::addClip(Enums::ClipType type, const QString &trackUuid,
                          const QString &libraryUuid, Time position, Time duration)
{
    // An unknown library item would leave a command that changes nothing.
    MediaLibraryModel *model = nullptr;
    if (Application *app = Application::instance())
        model = app->libraryModel(type);
    // With no application or model the edit is refused as well.
    if (!model || model->itemByUuid(libraryUuid).type == Enums::UndefinedClip) {
        qWarning() << "Clip was not found in library";
        return QString();
    }
    auto *command = new CreateClipCommand(this, type, trackUuid, libraryUuid, position, duration);
    // push runs the command's redo before it returns.
    m_undoStack->push(command);
    return command->clipUuid();
}

void Document::deleteClip(const QString &clipUuid)
{
    // The command is given the clip's current track.
    const QString trackUuid = trackOfClip(clipUuid);
    if (!clip(clipUuid))
        return;
    m_undoStack->push(new DeleteClipCommand(this, clipUuid, trackUuid));
}

void Document::setClipPropertyUndoable(const QString &clipUuid, const QString &key,
                                       const QVariant &value, bool merge)
{
    const QSharedPointer<DocClip> c = clip(clipUuid);
    if (!c)
        return;
    const QVariant old = c->property(key);
    if (old == value)
        return;
    m_undoStack->push(new ClipPropertyCommand(this, clipUuid, key, old, value, merge));
}

bool Document::mergeIntoLastStep(const QString &clipUuid, const QString &key, const QVariant &value)
{
    const int index = m_undoStack->index();
    // Only the top command at a modified state can take the change: the stack must sit at its end,
    // away from the clean index, with a step to undo.
    if (index == 0 || index != m_undoStack->count() || m_undoStack->isClean() ||
        !m_undoStack->canUndo())
        return false;
    const QSharedPointer<DocClip> c = clip(clipUuid);
    if (!c)
        return false;
    const auto changesProperty = [&](const QUndoCommand *command) {
        const auto *change = dynamic_cast<const ClipPropertyCommand *>(command);
        return change && change->clipUuid() == clipUuid && change->key() == key ? change : nullptr;
    };
    const QUndoCommand *step = m_undoStack->command(index - 1);
    const ClipPropertyCommand *target = changesProperty(step);
    // A macro step is searched from its last child back, so the latest change of the same clip and
    // key is the one updated.
    for (int i = step->childCount() - 1; !target && i >= 0; --i)
        target = changesProperty(step->child(i));
    if (!target)
        return false;
    // The stack lends out its commands read-only; only the end value of this one changes, as
    // the stack's own merge of the top command would change it.
    const ClipPropertyCommand update(this, clipUuid, key, c->property(key), value, true);
    const_cast<ClipPropertyCommand *>(target)->mergeWith(&update);
    // The value is applied directly, as no command is pushed to apply it; onUndoIndexChanged then
    // marks the change, since the index does not move.
    setClipProperty(clipUuid, key, value);
    onUndoIndexChanged();
    return true;
}

void Document::shiftClips(const QString &trackUuid, const TimePair &range, const Time &offset,
                          const QStringList &excluded)
{
    if (offset.isZero())
        return;
    // The command is built first so one that reports empty never reaches the stack; unique_ptr
    // deletes it on return.
    auto command = std::make_unique<ShiftClipsCommand>(this, trackUuid, range, offset, excluded);
    if (command->isEmpty())
        return;
    m_undoStack->push(command.release());
}

void Document::moveClipToTrack(const QString &clipUuid, const QString &toTrackUuid)
{
    if (!clip(clipUuid))
        return;
    const QString from = trackOfClip(clipUuid);
    // A move to the track the clip is on already records nothing.
    if (from == toTrackUuid)
        return;
    m_undoStack->push(new MoveClipToTrackCommand(this, clipUuid, from, toTrackUuid));
}

void Document::setTrackIndexUndoable(const QString &trackUuid, int index)
{
    if (!track(trackUuid))
        return;
    const int old = trackIndex(trackUuid);
    if (old == index)
        return;
    m_undoStack->push(new TrackIndexCommand(this, trackUuid, old, index));
}

void Document::setTrackPropertyUndoable(const QString &trackUuid, const QString &key,
                                        const QVariant &value)
{
    if (!track(trackUuid))
        return;
    const QVariant old = trackProperty(trackUuid, key);
    // An unchanged value pushes nothing.
    if (old == value)
        return;
    m_undoStack->push(new TrackPropertyCommand(this, trackUuid, key, old, value));
}

void Document::changeAspectRatio(double aspectRatio)
{
    if (aspectRatio == m_aspectRatio)
        return;
    // Pro documents, and those without a main video track, change only the aspect ratio.
    if (m_docType == Enums::Pro) {
        m_undoStack->push(new DocAspectCommand(this, aspectRatio));
        return;
    }
    const QString main = mainVideoTrack(false);
    if (main.isEmpty()) {
        m_undoStack->push(new DocAspectCommand(this, aspectRatio));
        return;
    }
    QMap<QString, CropLogic::CropPreset> presets;
    const QStringList clips = clipsOfTrack(main);
    for (const QString &uuid : clips) {
        // Main-track clips with a bar preset are noted before the change and have that preset
        // written again after it.
        const CropLogic::CropPreset preset = CropLogic::readInfo(this, uuid).preset;
        if (preset == CropLogic::CropPreset::BlackBars ||
            preset == CropLogic::CropPreset::BlurredBars ||
            preset == CropLogic::CropPreset::RemoveBlackBars)
            presets.insert(uuid, preset);
    }
    // With such clips, the aspect change and the preset writes form one macro, so a single undo
    // reverts them together.
    if (!presets.isEmpty())
        beginMacro(QStringLiteral("Change aspect ratio"));
    m_undoStack->push(new DocAspectCommand(this, aspectRatio));
    for (auto it = presets.constBegin(); it != presets.constEnd(); ++it)
        CropLogic::writePreset(this, it.key(), it.value());
    if (!presets.isEmpty())
        endMacro();
}

void Document::beginMacro(const QString &text)
{
    m_undoStack->beginMacro(text);
}

void Document::endMacro()
{
    m_undoStack->endMacro();
}
