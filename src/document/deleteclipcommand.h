#pragma once

#include "document/abstractundocommand.h"

#include <QString>

// Takes a clip off the timeline; undo brings the same clip back to its track.
class DeleteClipCommand : public AbstractUndoCommand
{
public:
    DeleteClipCommand(Document *document, const QString &clipUuid, const QString &trackUuid);
    ~DeleteClipCommand() override;

    void undo() override;
    void redo() override;

private:
    QString m_clipUuid;
    QString m_trackUuid;
};
