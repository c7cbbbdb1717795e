#pragma once

#include "document/types.h"

#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

class Document;

// Lower-case kind of a track as the undo texts show it.
QString undoTrackKindName(Enums::TrackType type);

// Base of the document's undo commands. Holds only uuids and values; takes the UI snapshots on
// the first redo and hands them back on later undos and redos.
class AbstractUndoCommand : public QUndoCommand
{
public:
    ~AbstractUndoCommand() override;

    Document *document() const { return m_document.data(); }
    Enums::ClipType subjectClipType() const { return m_subjectClipType; }
    Enums::TrackType subjectTrackType() const { return m_subjectTrackType; }
    Enums::CommandType commandType() const { return m_commandType; }
    QVariant beforeSnapshot() const { return m_beforeSnapshot; }
    QVariant afterSnapshot() const { return m_afterSnapshot; }

protected:
    AbstractUndoCommand(Document *document, Enums::CommandType commandType);

    void beforeRedo();
    void afterRedo();
    void beforeUndo();
    void afterUndo();

    QPointer<Document> m_document;
    Enums::ClipType m_subjectClipType = Enums::UndefinedClip;
    Enums::TrackType m_subjectTrackType = Enums::UndefinedTrack;
    Enums::CommandType m_commandType;
    bool m_firstRedo = true;
    QVariant m_beforeSnapshot;
    QVariant m_afterSnapshot;
};
