#pragma once

#include <QSharedPointer>
#include <QString>

class DocClip;
class SimpleTimelineCommands;
class SimpleTimelineNavigator;

// Remembers the transition on a clip's left side, so an edit that breaks that boundary can put
// a transition of the same item back where the boundary ends up.
class TransitionRestorer
{
public:
    TransitionRestorer(SimpleTimelineCommands *commands, SimpleTimelineNavigator *navigator,
                       QSharedPointer<const DocClip> clip);
    ~TransitionRestorer();

    QSharedPointer<const DocClip> previousClip() const { return m_previousClip; }
    void reapplyTo(QSharedPointer<const DocClip> clip, bool keepRandomLook);

private:
    SimpleTimelineCommands *m_commands;
    SimpleTimelineNavigator *m_navigator;
    QSharedPointer<const DocClip> m_previousClip;
    QSharedPointer<const DocClip> m_transitionClip;
    // The library item to put back: the transition clip's, or the one that records of an older
    // project without a transition clip name.
    QString m_item;
};
