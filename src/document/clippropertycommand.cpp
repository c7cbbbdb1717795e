/*
 * Makes one clip-property change undoable, splitting the two pair keys into their member
 * properties and clamping trims to the clip's media. Before the first redo it records what
 * rounding or absence would lose: the exact right trim for a length change and the exact pair
 * members. Undo writes those records back in place of the old value. Merging with a later command
 * of the same clip and key keeps this command's old value and records.
 */
#include "document/clippropertycommand.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"

namespace {

TimePair clipPropertyToPair(const QVariant &value)
{
    // A value that cannot convert yields a default pair, so both members get default times.
    if (value.canConvert<TimePair>())
        return value.value<TimePair>();
    return TimePair();
}

bool changesOwnMediaLength(const QString &key)
{
    return key == ClipProperties::ClipDuration || key == ClipProperties::PosDurationPair;
}

bool isPairKey(const QString &key)
{
    return key == ClipProperties::LeftRightTrimSize || key == ClipProperties::PosDurationPair;
}

QPair<QString, QString> pairMembers(const QString &key)
{
    if (key == ClipProperties::LeftRightTrimSize)
        return {ClipProperties::LeftTrimSize, ClipProperties::RightTrimSize};
    // Any other key maps to position and duration; callers pass only the two pair keys.
    return {ClipProperties::ClipPos, ClipProperties::ClipDuration};
}

// Sets both trims of a clip, the pair taken within the media first: the left trim as far as the
// media reaches, the right one as far as the left one leaves.
void setClipTrims(Document *doc, const QString &clipUuid, QVariant left, QVariant right)
{
    // Clamping happens only for an existing clip with its own media length when both values
    // convert to Time; otherwise the values are set as given.
    if (const QSharedPointer<DocClip> clip = doc->clip(clipUuid);
        clip && clip->hasOwnMediaLength() && left.canConvert<Time>() && right.canConvert<Time>()) {
        const Time l = clip->clampedTrim(left.value<Time>(), Time());
        left = QVariant::fromValue(l);
        right = QVariant::fromValue(clip->clampedTrim(right.value<Time>(), l));
    }
    doc->setClipProperty(clipUuid, ClipProperties::LeftTrimSize, left);
    doc->setClipProperty(clipUuid, ClipProperties::RightTrimSize, right);
}

} // namespace

ClipPropertyCommand::ClipPropertyCommand(Document *document, const QString &clipUuid,
                                         const QString &key, const QVariant &oldValue,
                                         const QVariant &newValue, bool mergeable)
    : AbstractUndoCommand(document, Enums::CommandType::ClipProperty), m_mergeable(mergeable),
      m_clipUuid(clipUuid), m_key(key), m_oldValue(oldValue), m_newValue(newValue)
{
    // The clip type is looked up once; with no document it stays UndefinedClip.
    if (document)
        m_subjectClipType = document->clipTypeOf(clipUuid);
    refreshText();
}

ClipPropertyCommand::~ClipPropertyCommand() = default;

void ClipPropertyCommand::refreshText()
{
    setText(ClipProperties::undoCommandText(m_key));
}

void ClipPropertyCommand::redo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    // The records are taken only before the first redo, while the clip is still in the state that
    // every undo returns to.
    if (m_firstRedo) {
        const QSharedPointer<DocClip> clip = doc->clip(m_clipUuid);
        if (clip && changesOwnMediaLength(m_key) && clip->hasOwnMediaLength())
            m_exactRightTrim = QVariant::fromValue(clip->rightTrim());
        if (clip && isPairKey(m_key)) {
            const auto members = pairMembers(m_key);
            // A member the clip lacks comes back as an invalid QVariant; it is stored as is, so
            // undo makes the property absent again.
            m_exactMembers = {clip->property(members.first), clip->property(members.second)};
            m_hasExactMembers = true;
        }
    }
    beforeRedo();
    applyValue(m_newValue);
    afterRedo();
}

void ClipPropertyCommand::undo()
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    beforeUndo();
    // With recorded members the old value is not used; the trims are still clamped through
    // setClipTrims, while position and duration are set directly.
    if (m_hasExactMembers) {
        const auto members = pairMembers(m_key);
        if (m_key == ClipProperties::LeftRightTrimSize) {
            setClipTrims(doc, m_clipUuid, m_exactMembers.first, m_exactMembers.second);
        } else {
            doc->setClipProperty(m_clipUuid, members.first, m_exactMembers.first);
            doc->setClipProperty(m_clipUuid, members.second, m_exactMembers.second);
        }
    } else {
        applyValue(m_oldValue);
    }
    // The exact right trim is written after the restore and overrides the trim that resetting the
    // duration left; for a position and duration pair both restores apply, members first.
    if (m_exactRightTrim.isValid())
        doc->setClipProperty(m_clipUuid, ClipProperties::RightTrimSize, m_exactRightTrim);
    afterUndo();
}

void ClipPropertyCommand::applyValue(const QVariant &value)
{
    Document *doc = m_document.data();
    if (!doc)
        return;
    if (m_key == ClipProperties::LeftRightTrimSize) {
        // The first member of the pair is the left trim and the second the right trim.
        const TimePair pair = clipPropertyToPair(value);
        setClipTrims(doc, m_clipUuid, QVariant::fromValue(pair.first),
                     QVariant::fromValue(pair.second));
    } else if (m_key == ClipProperties::PosDurationPair) {
        const TimePair pair = clipPropertyToPair(value);
        doc->setClipProperty(m_clipUuid, ClipProperties::ClipPos, QVariant::fromValue(pair.first));
        doc->setClipProperty(m_clipUuid, ClipProperties::ClipDuration,
                             QVariant::fromValue(pair.second));
    } else {
        doc->setClipProperty(m_clipUuid, m_key, value);
    }
}

bool ClipPropertyCommand::mergeWith(const QUndoCommand *other)
{
    const auto *cmd = dynamic_cast<const ClipPropertyCommand *>(other);
    // Only commands of the same clip and the same key can merge.
    if (!cmd || cmd->m_clipUuid != m_clipUuid || cmd->m_key != m_key)
        return false;
    // A mergeable later command folds in: this one keeps its old value and records, takes the
    // newer value and refreshes its text.
    if (cmd->m_mergeable) {
        m_newValue = cmd->m_newValue;
        refreshText();
        return true;
    }
    // A non-mergeable later command is absorbed only when it sets the value this one already sets,
    // so an identical repeat leaves a single entry.
    return cmd->m_newValue == m_newValue;
}
