#pragma once

#include "core/time.h"
#include "document/abstractundocommand.h"

#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class DocClip;

// Shifts the clips of a track that start in a range, with everything that hangs on them: owned
// effect, motion and text clips, linked clips and the transition clips beside them. One command
// for the whole shift, however many clips follow the edit.
//
// The command keeps the rule, not the clips, so the undo history grows with the edits and not
// with the length of the row: redo finds the clips again from the state before it, undo from the
// state after it (the clips whose position less the offset lies in the range). The first redo
// checks that undo will find the very clips it moved; clips of the track that stayed where the
// moved ones arrived are named, and only a shift that the rule cannot undo otherwise (a clip moved
// twice, as its own and as another clip's linked clip) keeps its list of moves.
class ShiftClipsCommand : public AbstractUndoCommand
{
public:
    // A clip uuid and how many times the offset applies to it.
    using Moves = QVector<QPair<QString, int>>;

    // Finds the moves of the shift as the edit commands make it: the track's clips from the last
    // to the first, each taking its owned and linked clips along, every transition clip once.
    ShiftClipsCommand(Document *document, const QString &trackUuid, const TimePair &range,
                      const Time &offset, const QStringList &excluded);
    ~ShiftClipsCommand() override;

    void undo() override;
    void redo() override;

    // Whether the shift moves anything; a command that moves nothing is not pushed.
    bool isEmpty() const
    {
        return m_firstMoves.isEmpty() && m_firstAlong.isEmpty() &&
               (!m_ruled || m_firstWalked == 0) && m_count == 0;
    }

    // Whether the command holds its list of moves instead of its rule (for tests).
    bool keepsMoves() const { return !m_moves.isEmpty(); }

private:
    // The clips a walk found, one per move, the first `onTrack` of them on the walked track.
    struct Found
    {
        QVector<QSharedPointer<DocClip>> clips;
        int onTrack = 0;
    };
    Moves collect(Found *found = nullptr) const;
    Moves collectAfter(const QStringList &kept, Found *found = nullptr) const;
    bool undoFindsMoves() const;
    void learnUndo(const Moves &moves);
    static quint64 digest(const Moves &moves);

    QString m_trackUuid;
    TimePair m_range;
    Time m_offset;
    QStringList m_excluded;
    // Clips that the rule would take for moved ones on undo although they stayed.
    QStringList m_kept;
    // Whether the clips of the track move by the rule, as a run of the track's order, and what
    // the first run takes along (nothing taken along lies on the track itself).
    bool m_ruled = false;
    Moves m_firstAlong;
    // Empty once the rule is known to find the moves again.
    Moves m_moves;
    Moves m_firstMoves;
    QVector<QSharedPointer<DocClip>> m_firstClips;
    int m_firstWalked = 0;
    // The clips of the track that the first run moves, or -1 when something that rides along
    // lies on the track itself.
    int m_firstOnTrack = -1;
    // The clips that the first run leaves where the moved ones arrive.
    QStringList m_firstKept;
    // Count and order-free digest of the moves (by the rule: of what is taken along), to report
    // a state that drifted.
    int m_count = 0;
    quint64 m_digest = 0;
};
