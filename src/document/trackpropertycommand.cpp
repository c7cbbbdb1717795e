/*
 * Records one track property change on a Document and applies it. The constructor looks up the
 * track's kind to build the undo text. Redo writes the new value and undo writes the old one, each
 * wrapped in the base class's before and after hooks.
 */
#include "document/trackpropertycommand.h"

#include "document/document.h"

TrackPropertyCommand::TrackPropertyCommand(Document *document, const QString &trackUuid,
                                           const QString &key, const QVariant &oldValue,
                                           const QVariant &newValue)
    : AbstractUndoCommand(document, Enums::CommandType::TrackProperty), m_trackUuid(trackUuid),
      m_key(key), m_oldValue(oldValue), m_newValue(newValue)
{
    if (document)
        m_subjectTrackType = document->trackType(trackUuid);
    setText(QStringLiteral("Set %1 track %2=%3")
                .arg(undoTrackKindName(m_subjectTrackType), key, newValue.toString()));
}

TrackPropertyCommand::~TrackPropertyCommand() = default;

void TrackPropertyCommand::redo()
{
    Document *doc = m_document.data();
    // With no document left, redo does nothing, hooks included.
    if (!doc)
        return;
    beforeRedo();
    doc->setTrackProperty(m_trackUuid, m_key, m_newValue);
    afterRedo();
}

void TrackPropertyCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeUndo();
    doc->setTrackProperty(m_trackUuid, m_key, m_oldValue);
    afterUndo();
}
