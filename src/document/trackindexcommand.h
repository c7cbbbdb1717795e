#pragma once

#include "document/abstractundocommand.h"

#include <QMap>
#include <QString>

// Moves a track to another index; reads the current index on every redo and undo.
class TrackIndexCommand : public AbstractUndoCommand
{
public:
    TrackIndexCommand(Document *document, const QString &trackUuid, int oldIndex, int newIndex);
    ~TrackIndexCommand() override;

    void undo() override;
    void redo() override;

private:
    QString m_trackUuid;
    int m_oldIndex;
    int m_newIndex;
    // The whole order before and after the first redo: while nothing else reorders the tracks,
    // undo and redo restore it exactly, shifted neighbours included.
    QMap<int, QString> m_layoutBefore;
    QMap<int, QString> m_layoutAfter;
};
