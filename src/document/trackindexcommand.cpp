/*
 * Implements an undoable track reorder that records the whole index map before and after its first
 * redo. It replays that map while the document still matches it, and otherwise moves the single
 * track again.
 */
#include "document/trackindexcommand.h"

#include "document/document.h"

TrackIndexCommand::TrackIndexCommand(Document *document, const QString &trackUuid, int oldIndex,
                                     int newIndex)
    : AbstractUndoCommand(document, Enums::CommandType::TrackIndex), m_trackUuid(trackUuid),
      m_oldIndex(oldIndex), m_newIndex(newIndex)
{
    if (document)
        m_subjectTrackType = document->trackType(trackUuid);
    // The text keeps the indexes passed in here, even after redo or undo reread m_oldIndex or
    // m_newIndex.
    setText(QStringLiteral("Change %1 track index from %2 to %3")
                .arg(undoTrackKindName(m_subjectTrackType))
                .arg(oldIndex)
                .arg(newIndex));
}

TrackIndexCommand::~TrackIndexCommand() = default;

void TrackIndexCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeRedo();
    const QMap<int, QString> current = doc->trackIndexMap();
    // On a repeated redo from the recorded before-state, restoring the saved map also puts back
    // the neighbours that the move shifted.
    if (!m_firstRedo && current == m_layoutBefore) {
        doc->restoreTrackIndexes(m_layoutAfter, m_trackUuid);
    } else {
        m_oldIndex = doc->trackIndex(m_trackUuid);
        doc->setTrackIndex(m_trackUuid, m_newIndex);
        m_layoutBefore = current;
        m_layoutAfter = doc->trackIndexMap();
    }
    afterRedo();
}

void TrackIndexCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeUndo();
    if (doc->trackIndexMap() == m_layoutAfter) {
        doc->restoreTrackIndexes(m_layoutBefore, m_trackUuid);
    } else {
        m_newIndex = doc->trackIndex(m_trackUuid);
        doc->setTrackIndex(m_trackUuid, m_oldIndex);
        // Clearing both maps makes the next redo skip the replay branch and record fresh maps.
        m_layoutBefore.clear();
        m_layoutAfter.clear();
    }
    afterUndo();
}
