#include "document/shiftclipscommand.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// What a walk found besides its moves: how many clips of the walked track it moved, and whether
// anything that rides along lies on the walked track itself (then a clip can move twice, or a
// clip that stays can come into the range).
struct WalkFacts
{
    int onTrack = 0;
    bool alongOnTrack = false;
};

// What a moving clip takes along: its owned and linked clips, each every time, and the
// transition clips beside it, each once for the whole shift and never an excluded one.
class AlongFinder
{
public:
    AlongFinder(Document *doc, const QStringList &excluded) : m_doc(doc), m_excluded(excluded) {}

    // Calls `touch(uuid, clip)` for every clip the moving clip takes along.
    template <typename Touch>
    void take(const DocClip &clip, const QStringList &owned, const TransitionInfo (&sides)[2],
              const Touch &touch)
    {
        for (const QString &other : owned) {
            if (const QSharedPointer<DocClip> c = m_doc->clip(other))
                touch(other, c);
        }
        if (!clip.isVisualType())
            return;
        for (int side = 0; side < 2; ++side) {
            const TransitionInfo &info = sides[side];
            if (info.duration.isZero() || info.libraryUuid.isEmpty())
                continue;
            QSharedPointer<DocClip> transition = m_doc->clip(info.libraryUuid);
            QString t = transition ? info.libraryUuid : QString();
            if (t.isEmpty()) {
                if (!m_pathIndexBuilt) {
                    m_pathIndex = m_doc->transitionClipsByPath();
                    m_pathIndexBuilt = true;
                }
                t = m_pathIndex.value(Document::transitionPath(clip, info, side == 1));
                if (!t.isEmpty())
                    transition = m_doc->clip(t);
            }
            if (t.isEmpty() || !transition || m_excluded.contains(t) ||
                m_movedTransitions.contains(t))
                continue;
            touch(t, transition);
            m_movedTransitions.insert(t);
        }
    }

private:
    Document *m_doc;
    const QStringList &m_excluded;
    QSet<QString> m_movedTransitions;
    QHash<QString, QString> m_pathIndex;
    bool m_pathIndexBuilt = false;
};

// The moves of a shift by its rule, without a walk of the track: the clips of the track in the
// range but the passed-by ones move once each (`onTrack` of them), and what those of them that
// take others along take is listed in `along`, in the order a walk from the last clip finds it.
// False when something taken along lies on the track itself: then only a walk of single moves
// says what moves.
bool ruleMoves(Document *doc, const QString &trackUuid, const TimePair &range,
               const QStringList &excluded, const QStringList &passed, int *onTrack,
               ShiftClipsCommand::Moves *along)
{
    along->clear();
    *onTrack = 0;
    if (!doc || trackUuid.isEmpty())
        return false;
    QVector<QSharedPointer<DocClip>> taking;
    *onTrack = doc->clipsInRange(trackUuid, range, passed, &taking);
    QHash<QString, int> counts;
    bool onItsTrack = false;
    AlongFinder finder(doc, excluded);
    QStringList owned;
    TransitionInfo sides[2];
    for (int i = taking.size() - 1; i >= 0 && !onItsTrack; --i) {
        owned.clear();
        sides[0] = sides[1] = TransitionInfo();
        bool linked = false;
        taking.at(i)->positionAndLinks(owned, sides[0], sides[1], &linked);
        if (!linked)
            continue;
        finder.take(*taking.at(i), owned, sides, [&](const QString &uuid, const auto &) {
            if (++counts[uuid] != 1)
                return;
            along->append({uuid, 0});
            onItsTrack = onItsTrack || doc->trackOfClip(uuid) == trackUuid;
        });
    }
    if (onItsTrack)
        return false;
    for (auto &move : *along)
        move.second = counts.value(move.first);
    return true;
}

// With `simulate`, a clip that an earlier step of the walk already moved (as another clip's
// linked clip) is tested at the position it then has, as a walk of single moves would. `found`
// receives the clip of each move, its first `onTrack` moves being clips of the walked track.
ShiftClipsCommand::Moves collectMoves(Document *doc, const QString &trackUuid,
                                      const TimePair &range, const Time &offset,
                                      const QStringList &excluded, const QStringList &kept,
                                      bool simulate, WalkFacts *facts = nullptr,
                                      QVector<QSharedPointer<DocClip>> *found = nullptr)
{
    ShiftClipsCommand::Moves moves;
    if (found)
        found->clear();
    if (!doc || trackUuid.isEmpty() || offset.isZero())
        return moves;
    // The clips of the track come once each in the walk; only what rides along (owned, linked
    // and transition clips) can come again, so only that is counted in a table.
    QHash<QString, int> along;
    QHash<QString, QSharedPointer<DocClip>> alongClips;
    // Whether something that rides along lies on the walked track: only then can a clip of the
    // walk have been moved already. Each clip that rides along is looked at once.
    bool alongOnTrack = false;
    const auto touch = [&](const QString &uuid, const QSharedPointer<DocClip> &clip) {
        if (++along[uuid] != 1)
            return;
        if (found)
            alongClips.insert(uuid, clip);
        if (!alongOnTrack && doc->trackOfClip(uuid) == trackUuid) {
            alongOnTrack = true;
            if (facts)
                facts->alongOnTrack = true;
        }
    };
    AlongFinder finder(doc, excluded);
    const QStringList order = doc->sortedClipsOfTrack(trackUuid);
    const QVector<QSharedPointer<DocClip>> clips = doc->sortedClipObjectsOfTrack(trackUuid);
    if (clips.size() != order.size())
        return moves;
    // The clips passed by, by identity: a few clips against every clip of the track.
    QVector<const DocClip *> passed;
    for (const QSharedPointer<DocClip> &c : doc->clips(excluded + kept)) {
        if (c)
            passed.append(c.data());
    }
    QStringList owned;
    TransitionInfo sides[2];
    // Whether the last read filled the lists; a clip without links leaves them alone.
    bool linked = false;
    // The order is by position: the walk starts at the last clip that starts before the range
    // ends. Until something that rides along lies on the track, every position read is the
    // clip's own, so the first one before the range ends the walk.
    int top = clips.size();
    for (int lo = 0; lo < top;) {
        const int mid = (lo + top) / 2;
        if (clips.at(mid) && clips.at(mid)->position() < range.second)
            lo = mid + 1;
        else
            top = mid;
    }
    for (int i = top - 1; i >= 0; --i) {
        const QString &uuid = order.at(i);
        const QSharedPointer<DocClip> &clip = clips.at(i);
        if (!clip || passed.contains(clip.data()))
            continue;
        if (linked) {
            owned.clear();
            sides[0] = sides[1] = TransitionInfo();
        }
        Time pos = clip->positionAndLinks(owned, sides[0], sides[1], &linked);
        const bool simulated = simulate && alongOnTrack;
        if (simulated)
            pos += Time(offset.ticks() * along.value(uuid));
        if (pos < range.first && !simulated)
            break;
        if (pos < range.first || !(pos < range.second))
            continue;
        moves.append({uuid, 1});
        if (found)
            found->append(clip);
        if (facts)
            ++facts->onTrack;
        if (linked)
            finder.take(*clip, owned, sides, touch);
    }
    if (along.isEmpty())
        return moves;
    for (auto &move : moves) {
        const auto extra = along.find(move.first);
        if (extra != along.end()) {
            move.second += extra.value();
            along.erase(extra);
        }
    }
    for (auto it = along.constBegin(); it != along.constEnd(); ++it) {
        moves.append({it.key(), it.value()});
        if (found)
            found->append(alongClips.value(it.key()));
    }
    return moves;
}

// The first place of a track's order whose clip starts at or after `t`.
int placeInTrack(Document *doc, const QStringList &order, const Time &t)
{
    int lo = 0;
    int hi = order.size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QSharedPointer<DocClip> c = doc->clip(order.at(mid));
        if (c && c->position() < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

QHash<QString, int> movesTable(const ShiftClipsCommand::Moves &moves)
{
    QHash<QString, int> table;
    table.reserve(moves.size());
    for (const auto &move : moves)
        table[move.first] += move.second;
    return table;
}

} // namespace

ShiftClipsCommand::ShiftClipsCommand(Document *document, const QString &trackUuid,
                                     const TimePair &range, const Time &offset,
                                     const QStringList &excluded)
    : AbstractUndoCommand(document, Enums::CommandType::ClipProperty), m_trackUuid(trackUuid),
      m_range(range), m_offset(offset), m_excluded(excluded)
{
    if (document)
        m_subjectTrackType = document->trackType(trackUuid);
    setText(ClipProperties::undoCommandText(ClipProperties::ClipPos));
    // Where nothing taken along lies on the track, the rule finds the moves without a walk.
    int onTrack = 0;
    if (!offset.isZero() &&
        ruleMoves(document, trackUuid, range, excluded, excluded, &onTrack, &m_firstAlong)) {
        m_ruled = true;
        m_firstWalked = onTrack;
        m_firstOnTrack = onTrack;
    } else {
        WalkFacts facts;
        m_firstMoves = collectMoves(document, trackUuid, range, offset, excluded, QStringList(),
                                    true, &facts, &m_firstClips);
        m_firstWalked = facts.onTrack;
        m_firstOnTrack = facts.alongOnTrack ? -1 : facts.onTrack;
    }
    if (m_firstOnTrack < 0 || !document)
        return;
    // The clips that stay where the moved ones arrive: they start in the shifted range but not in
    // the range, so nothing moves them; undo has to pass them by.
    const TimePair shifted{range.first + offset, range.second + offset};
    const TimePair staying = offset < Time()
                                 ? TimePair{shifted.first, std::min(range.first, shifted.second)}
                                 : TimePair{std::max(range.second, shifted.first), shifted.second};
    if (!(staying.first < staying.second))
        return;
    const QStringList order = document->sortedClipsOfTrack(trackUuid);
    const int end = placeInTrack(document, order, staying.second);
    for (int i = placeInTrack(document, order, staying.first); i < end; ++i) {
        if (!excluded.contains(order.at(i)))
            m_firstKept.append(order.at(i));
    }
}

ShiftClipsCommand::~ShiftClipsCommand() = default;

ShiftClipsCommand::Moves ShiftClipsCommand::collect(Found *found) const
{
    WalkFacts facts;
    const Moves moves = collectMoves(m_document.data(), m_trackUuid, m_range, m_offset, m_excluded,
                                     QStringList(), true, &facts, found ? &found->clips : nullptr);
    if (found)
        found->onTrack = facts.onTrack;
    return moves;
}

ShiftClipsCommand::Moves ShiftClipsCommand::collectAfter(const QStringList &kept,
                                                         Found *found) const
{
    const TimePair shifted{m_range.first + m_offset, m_range.second + m_offset};
    WalkFacts facts;
    const Moves moves = collectMoves(m_document.data(), m_trackUuid, shifted, m_offset, m_excluded,
                                     kept, false, &facts, found ? &found->clips : nullptr);
    if (found)
        found->onTrack = facts.onTrack;
    return moves;
}

quint64 ShiftClipsCommand::digest(const Moves &moves)
{
    quint64 sum = 0;
    for (const auto &move : moves)
        sum += quint64(qHash(move.first, 0x9e3779b9u)) * quint64(move.second);
    return sum;
}

void ShiftClipsCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    const bool first = m_firstRedo;
    beforeRedo();
    if (m_ruled && m_moves.isEmpty()) {
        Moves along;
        int onTrack = 0;
        bool ruled = true;
        if (first) {
            along = m_firstAlong;
            onTrack = m_firstWalked;
        } else {
            ruled = ruleMoves(doc, m_trackUuid, m_range, m_excluded, m_excluded, &onTrack, &along);
            if (ruled && (onTrack + along.size() != m_count || digest(along) != m_digest))
                qCritical() << "Shift of clips finds other clips than on its first run";
        }
        if (ruled && doc->applyRangeShift(m_trackUuid, m_range, m_excluded, along, m_offset)) {
            if (first) {
                m_count = onTrack + along.size();
                m_digest = digest(along);
                m_firstAlong.clear();
                // Moved as one, the clips of the track are found again by the rule once the
                // clips that stayed where they arrived are named.
                if (!undoFindsMoves())
                    qCritical() << "Shift of clips cannot be found again to undo";
                m_kept = m_firstKept;
                m_firstKept.clear();
            }
            afterRedo();
            return;
        }
    }
    Moves moves;
    Found found;
    if (first) {
        moves = m_firstMoves;
        found.clips = m_firstClips;
        found.onTrack = m_firstWalked;
    } else if (!m_moves.isEmpty()) {
        moves = m_moves;
    } else {
        moves = collect(&found);
    }
    if (!first && (moves.size() != m_count || (!m_ruled && digest(moves) != m_digest)))
        qCritical() << "Shift of clips finds other clips than on its first run";
    const TimePair range = m_range;
    doc->applyClipShift(m_trackUuid, range, m_excluded, moves, m_offset, found.clips,
                        found.onTrack);
    if (first) {
        m_count = moves.size();
        m_digest = digest(moves);
        m_firstClips.clear();
        m_firstClips.squeeze();
        learnUndo(moves);
        m_firstMoves.clear();
        m_firstMoves.squeeze();
    }
    afterRedo();
}

bool ShiftClipsCommand::undoFindsMoves() const
{
    // Nothing rode along on the track, so its moved clips moved once each and kept their order:
    // undo finds exactly them when the shifted range holds no other clip of the track than the
    // excluded ones and the ones named as staying. Counted from the cached order, without a walk.
    if (m_firstOnTrack < 0)
        return false;
    Document *doc = m_document.data();
    const QStringList order = doc->sortedClipsOfTrack(m_trackUuid);
    const Time from = m_range.first + m_offset;
    const Time to = m_range.second + m_offset;
    int inRange = placeInTrack(doc, order, to) - placeInTrack(doc, order, from);
    QSet<QString> seen;
    for (const QStringList *list : {&m_excluded, &m_firstKept}) {
        for (const QString &uuid : *list) {
            const QSharedPointer<DocClip> c = doc->clip(uuid);
            if (c && !seen.contains(uuid) && doc->trackOfClip(uuid) == m_trackUuid &&
                !(c->position() < from) && c->position() < to) {
                seen.insert(uuid);
                --inRange;
            }
        }
    }
    return inRange == m_firstOnTrack;
}

void ShiftClipsCommand::learnUndo(const Moves &moves)
{
    if (undoFindsMoves()) {
        m_kept = m_firstKept;
        m_firstKept.clear();
        return;
    }
    m_firstKept.clear();
    const QHash<QString, int> wanted = movesTable(moves);
    QHash<QString, int> found = movesTable(collectAfter(QStringList()));
    if (found == wanted)
        return;
    // Clips of the track that stayed where the moved ones arrived: name them, if that is all.
    Document *doc = m_document.data();
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (!wanted.contains(it.key()) && doc->trackOfClip(it.key()) == m_trackUuid)
            m_kept.append(it.key());
    }
    if (!m_kept.isEmpty())
        found = movesTable(collectAfter(m_kept));
    if (found == wanted)
        return;
    m_kept.clear();
    m_moves = moves;
}

void ShiftClipsCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeUndo();
    const TimePair shifted{m_range.first + m_offset, m_range.second + m_offset};
    if (m_ruled && m_moves.isEmpty()) {
        // The clips named as staying are passed by like the excluded ones.
        const QStringList passed = m_excluded + m_kept;
        Moves along;
        int onTrack = 0;
        if (ruleMoves(doc, m_trackUuid, shifted, m_excluded, passed, &onTrack, &along)) {
            if (onTrack + along.size() != m_count || digest(along) != m_digest)
                qCritical() << "Shift of clips finds other clips to undo than it moved";
            if (doc->applyRangeShift(m_trackUuid, shifted, passed, along, Time() - m_offset)) {
                afterUndo();
                return;
            }
        }
    }
    Found found;
    const Moves moves = m_moves.isEmpty() ? collectAfter(m_kept, &found) : m_moves;
    if (m_moves.isEmpty() && (moves.size() != m_count || (!m_ruled && digest(moves) != m_digest)))
        qCritical() << "Shift of clips finds other clips to undo than it moved";
    // The clips named as staying are passed by like the excluded ones.
    doc->applyClipShift(m_trackUuid, shifted, m_excluded + m_kept, moves, Time() - m_offset,
                        found.clips, found.onTrack);
    afterUndo();
}
