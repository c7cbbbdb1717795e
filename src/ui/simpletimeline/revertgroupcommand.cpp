/*
 * Each method calls the opposite one of the wrapped group, whose text it copies for the undo
 * stack.
 */
#include "ui/simpletimeline/revertgroupcommand.h"

RevertGroupCommand::RevertGroupCommand(QUndoCommand *group) : m_group(group)
{
    setText(group->text());
}

void RevertGroupCommand::redo()
{
    m_group->undo();
}

void RevertGroupCommand::undo()
{
    m_group->redo();
}
