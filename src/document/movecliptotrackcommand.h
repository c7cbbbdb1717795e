/*
 * Declares an undoable command that holds the clip it moves and both of its tracks only as uuid
 * strings, and overrides undo and redo of AbstractUndoCommand.
 */
#pragma once

#include "document/abstractundocommand.h"

#include <QString>

// Moves a clip from one track to another.
class MoveClipToTrackCommand : public AbstractUndoCommand
{
public:
    MoveClipToTrackCommand(Document *document, const QString &clipUuid,
                           const QString &sourceTrackUuid, const QString &targetTrackUuid);
    ~MoveClipToTrackCommand() override;

    void undo() override;
    void redo() override;

private:
    QString m_clipUuid;
    QString m_sourceTrackUuid;
    QString m_targetTrackUuid;
};
