/*
 * Keeps an undo group of the edit commands open for the life of a scope: the constructor begins
 * it, the destructor ends it, and fail in between calls failGroup first.
 */
#include "ui/simpletimeline/simpletimelinegroupguard.h"

#include "ui/simpletimeline/simpletimelinecommands.h"

SimpleTimelineGroupGuard::SimpleTimelineGroupGuard(SimpleTimelineCommands *commands,
                                                   const QString &text)
    : m_commands(commands)
{
    m_commands->beginGroup(text);
}

SimpleTimelineGroupGuard::~SimpleTimelineGroupGuard()
{
    m_commands->endGroup();
}

void SimpleTimelineGroupGuard::fail()
{
    m_commands->failGroup();
}
