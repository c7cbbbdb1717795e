#pragma once

#include "core/time.h"
#include "document/abstractundocommand.h"

#include <QString>

// Creates a clip from a library item; undo parks it, later redos bring the same clip back.
class CreateClipCommand : public AbstractUndoCommand
{
public:
    CreateClipCommand(Document *document, Enums::ClipType type, const QString &trackUuid,
                      const QString &libraryUuid, Time position, Time duration);
    ~CreateClipCommand() override;

    void undo() override;
    void redo() override;

    QString clipUuid() const { return m_clipUuid; }

private:
    QString m_clipUuid;
    QString m_trackUuid;
    QString m_libraryUuid;
    Time m_position;
    Time m_duration;
};
