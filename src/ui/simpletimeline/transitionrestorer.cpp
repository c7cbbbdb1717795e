#include "ui/simpletimeline/transitionrestorer.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"

TransitionRestorer::TransitionRestorer(SimpleTimelineCommands *commands,
                                       SimpleTimelineNavigator *navigator,
                                       QSharedPointer<const DocClip> clip)
    : m_commands(commands), m_navigator(navigator)
{
    if (!clip || !navigator)
        return;
    m_previousClip = navigator->prevClip(clip);
    if (m_previousClip)
        m_transitionClip = navigator->rightTransitionClip(m_previousClip);
}

TransitionRestorer::~TransitionRestorer()
{
    m_previousClip.reset();
    m_transitionClip.reset();
}

void TransitionRestorer::reapplyTo(QSharedPointer<const DocClip> clip, bool keepRandomLook)
{
    if (!clip || !m_transitionClip)
        return;
    const QString item = m_transitionClip->libraryUuid();
    m_commands->applyTransitionToClip(clip->uuid(), item);
    if (!keepRandomLook ||
        item.compare(SimpleTimelineCommands::RandomTransitionUuid, Qt::CaseInsensitive) != 0)
        return;
    const QSharedPointer<DocClip> now = m_navigator->rightTransitionClip(clip);
    if (now && m_navigator->document()) {
        m_navigator->document()->setClipPropertyUndoable(
            now->uuid(), ClipProperties::EffectProperties,
            m_transitionClip->property(ClipProperties::EffectProperties), false);
    }
}
