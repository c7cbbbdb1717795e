/*
 * Makes adding one clip undoable. The first redo asks the document to create the clip and keeps
 * its uuid; later redos re-add that same clip by uuid and undo removes it, so the clip keeps its
 * identity across undo and redo. Destroying the command asks the document to release the parked
 * clip.
 */
#include "document/createclipcommand.h"

#include "document/document.h"

CreateClipCommand::CreateClipCommand(Document *document, Enums::ClipType type,
                                     const QString &trackUuid, const QString &libraryUuid,
                                     Time position, Time duration)
    : AbstractUndoCommand(document, Enums::CommandType::CreateClip), m_trackUuid(trackUuid),
      m_libraryUuid(libraryUuid), m_position(position), m_duration(duration)
{
    m_subjectClipType = type;
    setText(QStringLiteral("Add clip"));
}

CreateClipCommand::~CreateClipCommand()
{
    if (Document *doc = m_document.data())
        doc->releaseParkedClip(m_clipUuid);
}

void CreateClipCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeRedo();
    if (m_clipUuid.isEmpty())
        m_clipUuid =
            doc->createClip(m_subjectClipType, m_trackUuid, m_libraryUuid, m_position, m_duration);
    else
        doc->applyAddClip(m_clipUuid, m_trackUuid);
    afterRedo();
}

void CreateClipCommand::undo()
{
    Document *doc = m_document.data();
    // Undo before any redo has no uuid and does nothing.
    if (!doc || m_clipUuid.isEmpty())
        return;
    beforeUndo();
    doc->applyRemoveClip(m_clipUuid);
    afterUndo();
}
