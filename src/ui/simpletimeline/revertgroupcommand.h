#pragma once

#include <QUndoCommand>

// Takes back a group of commands that has to stay where it is: a failed group of the edit
// commands inside a macro that someone else opened cannot leave that macro, so this command,
// pushed right after it, undoes it on redo and redoes it on undo. The two together change
// nothing, and the steps before them are never touched.
class RevertGroupCommand : public QUndoCommand
{
public:
    explicit RevertGroupCommand(QUndoCommand *group);

    void redo() override;
    void undo() override;

private:
    QUndoCommand *m_group;
};
