#include "document/shiftclipscommand.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"

#include <QHash>
#include <QSet>

namespace {

// With `simulate`, a clip that an earlier step of the walk already moved (as another clip's
// linked clip) is tested at the position it then has, as a walk of single moves would.
ShiftClipsCommand::Moves collectMoves(Document *doc, const QString &trackUuid,
                                      const TimePair &range, const Time &offset,
                                      const QStringList &excluded, const QStringList &kept,
                                      bool simulate)
{
    ShiftClipsCommand::Moves moves;
    if (!doc || trackUuid.isEmpty() || offset.isZero())
        return moves;
    // The clips of the track come once each in the walk; only what rides along (owned, linked
    // and transition clips) can come again, so only that is counted in a table.
    QHash<QString, int> along;
    const auto touch = [&](const QString &uuid) { ++along[uuid]; };
    QSet<QString> movedTransitions;
    QHash<QString, QString> pathIndex;
    bool pathIndexBuilt = false;
    const QStringList order = doc->sortedClipsOfTrack(trackUuid);
    QStringList owned;
    TransitionInfo sides[2];
    for (int i = order.size() - 1; i >= 0; --i) {
        const QString &uuid = order.at(i);
        if (excluded.contains(uuid) || kept.contains(uuid))
            continue;
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        if (!clip)
            continue;
        owned.clear();
        sides[0] = sides[1] = TransitionInfo();
        Time pos = clip->positionAndLinks(owned, sides[0], sides[1]);
        if (simulate && !along.isEmpty())
            pos += Time(offset.ticks() * along.value(uuid));
        if (pos < range.first || !(pos < range.second))
            continue;
        moves.append({uuid, 1});
        for (const QString &other : qAsConst(owned)) {
            if (doc->clip(other))
                touch(other);
        }
        if (!clip->isVisualType())
            continue;
        for (int side = 0; side < 2; ++side) {
            const TransitionInfo &info = sides[side];
            if (info.duration.isZero() || info.libraryUuid.isEmpty())
                continue;
            QString t = doc->clip(info.libraryUuid) ? info.libraryUuid : QString();
            if (t.isEmpty()) {
                if (!pathIndexBuilt) {
                    pathIndex = doc->transitionClipsByPath();
                    pathIndexBuilt = true;
                }
                t = pathIndex.value(Document::transitionPath(*clip, info, side == 1));
            }
            if (t.isEmpty() || excluded.contains(t) || movedTransitions.contains(t))
                continue;
            touch(t);
            movedTransitions.insert(t);
        }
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
    for (auto it = along.constBegin(); it != along.constEnd(); ++it)
        moves.append({it.key(), it.value()});
    return moves;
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
                                     const QStringList &excluded, const Moves &moves)
    : AbstractUndoCommand(document, Enums::CommandType::ClipProperty), m_trackUuid(trackUuid),
      m_range(range), m_offset(offset), m_excluded(excluded), m_firstMoves(moves)
{
    if (document)
        m_subjectTrackType = document->trackType(trackUuid);
    setText(ClipProperties::undoCommandText(ClipProperties::ClipPos));
}

ShiftClipsCommand::~ShiftClipsCommand() = default;

ShiftClipsCommand::Moves ShiftClipsCommand::collect(Document *document, const QString &trackUuid,
                                                    const TimePair &range, const Time &offset,
                                                    const QStringList &excluded)
{
    return collectMoves(document, trackUuid, range, offset, excluded, QStringList(), true);
}

ShiftClipsCommand::Moves ShiftClipsCommand::collectAfter(const QStringList &kept) const
{
    const TimePair shifted{m_range.first + m_offset, m_range.second + m_offset};
    return collectMoves(m_document.data(), m_trackUuid, shifted, m_offset, m_excluded, kept, false);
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
    Moves moves;
    if (first)
        moves = m_firstMoves.isEmpty() ? collect(doc, m_trackUuid, m_range, m_offset, m_excluded)
                                       : m_firstMoves;
    else if (!m_moves.isEmpty())
        moves = m_moves;
    else
        moves = collect(doc, m_trackUuid, m_range, m_offset, m_excluded);
    if (!first && (moves.size() != m_count || digest(moves) != m_digest))
        qCritical() << "Shift of clips finds other clips than on its first run";
    const TimePair range = m_range;
    doc->applyClipShift(m_trackUuid, range, m_excluded, moves, m_offset);
    if (first) {
        m_count = moves.size();
        m_digest = digest(moves);
        learnUndo(moves);
        m_firstMoves.clear();
        m_firstMoves.squeeze();
    }
    afterRedo();
}

void ShiftClipsCommand::learnUndo(const Moves &moves)
{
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
    const Moves moves = m_moves.isEmpty() ? collectAfter(m_kept) : m_moves;
    if (m_moves.isEmpty() && (moves.size() != m_count || digest(moves) != m_digest))
        qCritical() << "Shift of clips finds other clips to undo than it moved";
    const TimePair shifted{m_range.first + m_offset, m_range.second + m_offset};
    doc->applyClipShift(m_trackUuid, shifted, m_excluded, moves, Time() - m_offset);
    afterUndo();
}
