/*
 * Undoable move of one clip between two tracks: redo asks the document to move it from source to
 * target, and undo moves it back by swapping the two. The clip's type is read once at construction
 * for the command text. If the document is gone, both directions return before the before and
 * after hooks.
 */
#include "document/movecliptotrackcommand.h"

#include "document/document.h"

MoveClipToTrackCommand::MoveClipToTrackCommand(Document *document, const QString &clipUuid,
                                               const QString &sourceTrackUuid,
                                               const QString &targetTrackUuid)
    : AbstractUndoCommand(document, Enums::CommandType::MoveClipToTrack), m_clipUuid(clipUuid),
      m_sourceTrackUuid(sourceTrackUuid), m_targetTrackUuid(targetTrackUuid)
{
    if (document)
        m_subjectClipType = document->clipTypeOf(clipUuid);
    setText(QStringLiteral("Move %1 clip between tracks").arg(ClipTypeName(m_subjectClipType)));
}

MoveClipToTrackCommand::~MoveClipToTrackCommand() = default;

void MoveClipToTrackCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeRedo();
    doc->applyMoveClipToTrack(m_clipUuid, m_sourceTrackUuid, m_targetTrackUuid);
    afterRedo();
}

void MoveClipToTrackCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeUndo();
    doc->applyMoveClipToTrack(m_clipUuid, m_targetTrackUuid, m_sourceTrackUuid);
    afterUndo();
}
