/*
 * Undoable removal of a clip: redo takes the clip off through the document, and undo adds the same
 * uuid back to the track recorded at construction. Each step does nothing without a live document
 * or a clip uuid.
 */
#include "document/deleteclipcommand.h"

#include "document/document.h"

DeleteClipCommand::DeleteClipCommand(Document *document, const QString &clipUuid,
                                     const QString &trackUuid)
    : AbstractUndoCommand(document, Enums::CommandType::DeleteClip), m_clipUuid(clipUuid),
      m_trackUuid(trackUuid)
{
    // Read at construction, while the clip is still present.
    if (document)
        m_subjectClipType = document->clipTypeOf(clipUuid);
    setText(QStringLiteral("Remove clip"));
}

DeleteClipCommand::~DeleteClipCommand() = default;

void DeleteClipCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc || m_clipUuid.isEmpty())
        return;
    beforeRedo();
    doc->applyRemoveClip(m_clipUuid);
    afterRedo();
}

void DeleteClipCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc || m_clipUuid.isEmpty())
        return;
    beforeUndo();
    doc->applyAddClip(m_clipUuid, m_trackUuid);
    afterUndo();
}
