/*
 * Brackets the document's undoable commands with UI snapshots passed through the document's
 * signals. On the first redo, beforeRedo and afterRedo request that the before and after snapshots
 * be saved; on later redos and on undos the stored snapshots are applied instead, undo applying
 * the after snapshot first and then the before one. Every hook does nothing once the document is
 * gone.
 */
#include "document/abstractundocommand.h"

#include "document/document.h"

AbstractUndoCommand::AbstractUndoCommand(Document *document, Enums::CommandType commandType)
    : QUndoCommand(nullptr), m_document(document), m_commandType(commandType)
{}

AbstractUndoCommand::~AbstractUndoCommand() = default;

void AbstractUndoCommand::beforeRedo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    // m_firstRedo is cleared only in afterRedo, so a first redo must call beforeRedo and then
    // afterRedo for both snapshots to be requested.
    if (m_firstRedo)
        emit doc->saveUiSnapshotRequest(m_beforeSnapshot, m_commandType,
                                        Enums::CommandState::BeforeRedo);
    else
        emit doc->applyUiSnapshot(m_beforeSnapshot, m_commandType, Enums::CommandState::BeforeRedo);
}

void AbstractUndoCommand::afterRedo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    if (m_firstRedo) {
        m_firstRedo = false;
        emit doc->saveUiSnapshotRequest(m_afterSnapshot, m_commandType,
                                        Enums::CommandState::AfterRedo);
    } else {
        emit doc->applyUiSnapshot(m_afterSnapshot, m_commandType, Enums::CommandState::AfterRedo);
    }
}

void AbstractUndoCommand::beforeUndo()
{
    if (Document *doc = m_document.data())
        emit doc->applyUiSnapshot(m_afterSnapshot, m_commandType, Enums::CommandState::BeforeUndo);
}

void AbstractUndoCommand::afterUndo()
{
    if (Document *doc = m_document.data())
        emit doc->applyUiSnapshot(m_beforeSnapshot, m_commandType, Enums::CommandState::AfterUndo);
}

QString undoTrackKindName(Enums::TrackType type)
{
    switch (type) {
    case Enums::VideoTrack:
        return QStringLiteral("video");
    case Enums::AudioTrack:
        return QStringLiteral("audio");
    case Enums::EffectTrack:
        return QStringLiteral("effect");
    case Enums::TextTrack:
        return QStringLiteral("text");
    case Enums::TransitionsTrack:
        return QStringLiteral("transition");
    // Any other track type reads as "undefined".
    default:
        return QStringLiteral("undefined");
    }
}
