#pragma once

#include <QString>

class SimpleTimelineCommands;

// Opens an undo group of the edit commands and closes it on every way out of the scope.
class SimpleTimelineGroupGuard
{
public:
    SimpleTimelineGroupGuard(SimpleTimelineCommands *commands, const QString &text);
    ~SimpleTimelineGroupGuard();
    SimpleTimelineGroupGuard(const SimpleTimelineGroupGuard &) = delete;
    SimpleTimelineGroupGuard &operator=(const SimpleTimelineGroupGuard &) = delete;

    // The operation failed after it changed the document: the group is rolled back.
    void fail();

private:
    SimpleTimelineCommands *m_commands;
};
