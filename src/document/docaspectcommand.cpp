/*
 * Undoable aspect-ratio change: construction records the document's current ratio, redo sets the
 * new one and undo restores the recorded one.
 */
#include "document/docaspectcommand.h"

#include "document/document.h"

DocAspectCommand::DocAspectCommand(Document *document, double aspectRatio)
    : AbstractUndoCommand(document, Enums::CommandType::DocAspect), m_newAspectRatio(aspectRatio)
{
    // Without a document the old ratio stays 0.0.
    if (document)
        m_oldAspectRatio = document->aspectRatio();
    setText(QStringLiteral("Change aspect ratio"));
}

DocAspectCommand::~DocAspectCommand() = default;

void DocAspectCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeRedo();
    doc->setAspectRatio(m_newAspectRatio);
    afterRedo();
}

void DocAspectCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeUndo();
    doc->setAspectRatio(m_oldAspectRatio);
    afterUndo();
}
