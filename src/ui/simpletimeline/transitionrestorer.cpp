/*
 * Looks up, from a clip, the transition library item at the boundary between it and the clip
 * before it, and reapplies that item to another clip through the storyboard commands. The
 * navigator supplies the previous clip and its right transition clip; a project record on the
 * previous clip is the second source.
 */
#include "ui/simpletimeline/transitionrestorer.h"

#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/medialibrarymodel.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"

TransitionRestorer::TransitionRestorer(SimpleTimelineCommands *commands,
                                       SimpleTimelineNavigator *navigator,
                                       QSharedPointer<const DocClip> clip)
    : m_commands(commands), m_navigator(navigator)
{
    // Without a clip, a navigator or a previous clip nothing is remembered, and reapplyTo then
    // does nothing.
    if (!clip || !navigator)
        return;
    m_previousClip = navigator->prevClip(clip);
    if (!m_previousClip)
        return;
    m_transitionClip = navigator->rightTransitionClip(m_previousClip);
    if (m_transitionClip) {
        m_item = m_transitionClip->libraryUuid();
        return;
    }
    // The record counts only with a positive duration, an overlap of this very clip and an item
    // the transitions library knows.
    const TransitionInfo info =
        m_previousClip->property(ClipProperties::RightTransition).value<TransitionInfo>();
    Application *app = Application::instance();
    MediaLibraryModel *library = app ? app->libraryModel(Enums::TransitionClip) : nullptr;
    if (info.duration > Time() && info.overlappedClipUuid == clip->uuid() && library &&
        library->itemByUuid(info.libraryUuid).type != Enums::UndefinedClip)
        m_item = info.libraryUuid;
}

TransitionRestorer::~TransitionRestorer()
{
    m_previousClip.reset();
    m_transitionClip.reset();
}

void TransitionRestorer::reapplyTo(QSharedPointer<const DocClip> clip, bool keepRandomLook)
{
    if (!clip || m_item.isEmpty())
        return;
    const QString item = m_item;
    m_commands->applyTransitionToClip(clip->uuid(), item);
    // Only a Random item that had a transition clip, compared without case, gets the old clip's
    // effect properties copied onto the new transition, so the fresh draw keeps the old look.
    if (!keepRandomLook || !m_transitionClip ||
        item.compare(SimpleTimelineCommands::RandomTransitionUuid, Qt::CaseInsensitive) != 0)
        return;
    const QSharedPointer<DocClip> now = m_navigator->rightTransitionClip(clip);
    if (now && m_navigator->document()) {
        m_navigator->document()->setClipPropertyUndoable(
            now->uuid(), ClipProperties::EffectProperties,
            m_transitionClip->property(ClipProperties::EffectProperties), false);
    }
}
