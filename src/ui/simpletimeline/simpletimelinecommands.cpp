/*
 * Turns storyboard edits into undoable document changes: adding, removing, moving, duplicating and
 * splitting clips, trims, speed, lengths, loops, transitions, motion effects and the silence
 * between audio clips. Each public operation checks canRun, opens a SimpleTimelineGroupGuard macro
 * and calls _helper methods, which refuse to run unless a group is open, so every property command
 * of one edit lands in one undo step. Groups nest by depth; when the outermost one closes, a
 * failed or empty group is taken off the stack. Neighbours and transition clips come from the
 * navigator set with setNavigator. A transition is kept as two records, RightTransition on the
 * left clip and LeftTransition on the right one, which must agree with each other and with the
 * transition clip between them.
 */
#include "ui/simpletimeline/simpletimelinecommands.h"

#include "application.h"
#include "document/croplogic.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"
#include "repositories/medialibrarymodel.h"
#include "shared/settingsprovider.h"
#include "stylemetrics.h"
#include "ui/simpletimeline/revertgroupcommand.h"
#include "ui/simpletimeline/simpletimelinegroupguard.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"
#include "ui/simpletimeline/transitionrestorer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QUndoCommand>
#include <QUndoStack>
#include <typeinfo>

using namespace ClipProperties;

// Compared case-insensitively through sameUuid; this uuid or an empty one makes
// applyTransitionToClip remove the transition on the clip's right.
const QString SimpleTimelineCommands::NoneTransitionUuid =
    QStringLiteral("{70bf0ef1-45c0-400d-a8d8-e9a6f69cd34b}");
// With a random picker set, a transition clip added with this item also takes the effect
// properties of the item the picker returns.
const QString SimpleTimelineCommands::RandomTransitionUuid =
    QStringLiteral("{12376f4e-d17e-4626-b074-02953fb16341}");
// Key looked up in a transition item's library properties; its value is read as a raw Time value
// and bounded to 0..MaxTransitionTicks.
const QString SimpleTimelineCommands::DefaultLengthKey =
    QStringLiteral("{A0DA64FD-B006-4121-9FEE-01951E42D97B}");

// Makes applyMotionToClip delete the clip's motion clips and write an empty motion list.
const QString SimpleTimelineCommands::NoMotionUuid =
    QStringLiteral("{248bb39a-17aa-11e9-ab14-d663bd873d93}");
// With a random picker set, the effect clip added for this item takes the properties of the item
// the picker returns.
const QString SimpleTimelineCommands::RandomMotionUuid =
    QStringLiteral("{4809C2DA-E18D-44F5-8F25-F8298C3D3EEB}");

namespace {

// The style metric of the length of a transition whose item names none.
constexpr int DefaultTransitionMetric = 1045;
// Upper bound, in Time ticks, for a default transition length read from library data.
constexpr qint64 MaxTransitionTicks = 1000000000;
// Default photo and colour length when no settings exist or they hold 0 or less.
constexpr qint64 FallbackPhotoMsec = 3000;

// Glues the operation name to "() FAILED! " by literal concatenation, so ST_FAILED("x") "reason"
// is one string literal.
#define ST_FAILED(op) op "() FAILED! "

// A missing property gives an invalid QVariant, which converts to an empty list.
QStringList listProperty(QSharedPointer<const DocClip> clip, QLatin1String key)
{
    return clip->property(key).toStringList();
}

// A missing or other-typed property gives a default TransitionInfo, which isNoTransition accepts.
TransitionInfo transitionOf(QSharedPointer<const DocClip> clip, QLatin1String side)
{
    return clip->property(side).value<TransitionInfo>();
}

// True only when both records name the same non-empty transition, have equal lengths, and each
// names the other clip as the one it overlaps.
bool consistent(const TransitionInfo &l, const TransitionInfo &r, const QString &leftUuid,
                const QString &rightUuid)
{
    return !l.libraryUuid.isEmpty() && l.libraryUuid == r.libraryUuid && l.duration == r.duration &&
           l.overlappedClipUuid == rightUuid && r.overlappedClipUuid == leftUuid;
}

// The state a clip side has after its records are cleared with TransitionInfo().
bool isNoTransition(const TransitionInfo &info)
{
    return info.duration.isZero() && info.overlappedClipUuid.isEmpty() &&
           info.libraryUuid.isEmpty();
}

// Nested groups are plain commands; every change the document makes is a command of its own.
bool changesSomething(const QUndoCommand *command)
{
    // Any subclass anywhere in the tree is a real change; a tree of plain macro nodes only, or an
    // empty macro, changes nothing and returns false.
    if (typeid(*command) != typeid(QUndoCommand))
        return true;
    for (int i = 0; i < command->childCount(); ++i) {
        if (changesSomething(command->child(i)))
            return true;
    }
    return false;
}

// Case-insensitive, so an upper-case uuid such as RandomMotionUuid matches its lower-case
// spelling.
bool sameUuid(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SimpleTimelineCommands::SimpleTimelineCommands() = default;

// The group bookkeeping is reset on every call, so the next beginGroup counts from depth 1 again.
void SimpleTimelineCommands::setDocument(Document *document)
{
    // A silence drag still open belongs to the document being left.
    if (document != m_document)
        closeAudioSilenceChange();
    // Cleared even when the document stays the same, since the silence drag's group count is reset
    // with the rest below.
    m_audioSilenceChangeActive = false;
    m_document = document;
    m_groupDepth = 0;
    m_groupFailed = false;
    m_groupCommand = nullptr;
    m_groupNested = false;
}

void SimpleTimelineCommands::setNavigator(SimpleTimelineNavigator *navigator)
{
    m_navigator = navigator;
}

// Called only when RandomTransitionUuid is used; an empty result leaves the added transition
// clip's properties as they are.
void SimpleTimelineCommands::setRandomTransitionPicker(std::function<QString()> picker)
{
    m_randomTransitionPicker = std::move(picker);
}

void SimpleTimelineCommands::setRandomMotionPicker(std::function<QString()> picker)
{
    m_randomMotionPicker = std::move(picker);
}

// Every call opens one document macro; only the outermost call (depth 1) records which command it
// is, so endGroup can find and judge it later.
void SimpleTimelineCommands::beginGroup(const QString &text)
{
    if (!m_document)
        return;
    // Any other command ends an open silence drag first, so the drag stays one step of its own.
    if (m_audioSilenceChangeActive)
        closeAudioSilenceChange();
    ++m_groupDepth;
    m_document->beginMacro(text);
    if (m_groupDepth != 1)
        return;
    // The macro just opened is the newest open one: the last of the chain of newest children
    // from the open macro on top of the stack. It is that macro itself unless another macro was
    // open already.
    QUndoStack *stack = m_document->undoStack();
    // While a macro is open, QUndoStack keeps the outermost one at index(); the outermost endMacro
    // moves the index past it.
    const QUndoCommand *top = stack->command(stack->index());
    const QUndoCommand *newest = top;
    while (newest && newest->childCount() > 0)
        newest = newest->child(newest->childCount() - 1);
    m_groupCommand = newest;
    // True when the outermost group here opened inside a macro someone else began; endGroup then
    // cannot remove it from the stack.
    m_groupNested = newest != top;
}

// Each call closes one macro; only the call that brings the depth back to 0 decides whether the
// group stays.
void SimpleTimelineCommands::endGroup()
{
    if (!m_document)
        return;
    if (m_groupDepth <= 0) {
        // Closing a macro nobody opened here would close someone else's: leave the stack alone.
        qCritical() << "Group depth is negative!" << m_groupDepth - 1;
        return;
    }
    m_document->endMacro();
    --m_groupDepth;
    if (m_groupDepth > 0)
        return;
    QUndoStack *stack = m_document->undoStack();
    // The failure flag is read and cleared only when the outermost group closes, so a failGroup at
    // any depth fails the whole step.
    const bool failed = m_groupFailed;
    m_groupFailed = false;
    const QUndoCommand *group = m_groupCommand;
    m_groupCommand = nullptr;
    if (!group)
        return;
    if (m_groupNested) {
        // The group cannot leave the other macro: a command right after it takes it back, and
        // nothing before it is touched.
        if (failed)
            stack->push(new RevertGroupCommand(const_cast<QUndoCommand *>(group)));
        return;
    }
    // After the outermost endMacro the closed group sits just below index(); if another command
    // took that place, the group is left alone.
    if (stack->index() <= 0 || stack->command(stack->index() - 1) != group)
        return;
    auto *macro = const_cast<QUndoCommand *>(group);
    // A group that did not fail and changed something stays as one undo step.
    if (!failed && changesSomething(macro))
        return;
    // A failed or empty group leaves no step behind: roll it back, then let the stack drop it.
    if (failed)
        macro->undo();
    // QUndoStack::undo removes an obsolete command without running its undo, so a failed group is
    // undone by hand just above; an empty one has nothing to take back.
    macro->setObsolete(true);
    stack->undo();
}

// Outside a group the call is ignored; inside, it marks the outermost group for rollback when it
// closes.
void SimpleTimelineCommands::failGroup()
{
    if (m_groupDepth > 0)
        m_groupFailed = true;
}

bool SimpleTimelineCommands::isGroupActive() const
{
    return m_groupDepth > 0;
}

bool SimpleTimelineCommands::isAudioSilenceChangeActive() const
{
    return m_audioSilenceChangeActive;
}

// Every public operation starts here: no document, or a call from a thread other than the
// application's, stops it before any macro opens.
bool SimpleTimelineCommands::canRun(const char *op) const
{
    if (!m_document) {
        qWarning().noquote() << QString::fromLatin1(op) + QLatin1String(" FAILED! Null doc");
        return false;
    }
    // Undo commands belong to the GUI thread; workers only prepare what a command needs.
    if (QCoreApplication::instance() &&
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        qCritical().noquote() << QString::fromLatin1(op) +
                                     QLatin1String(" FAILED! Called outside the GUI thread");
        return false;
    }
    return true;
}

// Looks the clip's track up first and returns it through track; an empty track gives null, and a
// track without a matching clip logs missingReason and returns null.
QSharedPointer<DocClip> SimpleTimelineCommands::sourceClip(const char *op, const QString &clipUuid,
                                                           QString &track,
                                                           const char *missingReason) const
{
    track = m_document->trackOfClip(clipUuid);
    if (track.isEmpty()) {
        qWarning().noquote() << QString::fromLatin1(op) + QLatin1String(" FAILED! Empty trackUuid");
        return {};
    }
    const QSharedPointer<DocClip> clip = m_document->clip(clipUuid);
    if (!clip)
        qWarning().noquote() << QString::fromLatin1(op) + QLatin1String(" FAILED! ") +
                                    QLatin1String(missingReason);
    return clip;
}

// Helpers only append commands to an open group; called without one they do nothing and log.
bool SimpleTimelineCommands::checkHelper(const char *op) const
{
    if (!m_document) {
        qWarning().noquote() << QString::fromLatin1(op) + QLatin1String(" FAILED! Null doc");
        return false;
    }
    if (m_groupDepth <= 0) {
        qWarning().noquote() << QString::fromLatin1(op) +
                                    QLatin1String(" FAILED! Need active undo group started");
        return false;
    }
    return true;
}

// ---- moving and fitting -------------------------------------------------------------------

void SimpleTimelineCommands::moveClip_helper(QSharedPointer<const DocClip> clip, const Time &offset)
{
    // Moves the clip and each clip it owns (video, motion and text effects and linked clips) by
    // offset, one position command per clip; clips beside it on the track are not touched.
    if (!checkHelper("moveClip_helper()"))
        return;
    if (!clip) {
        qWarning() << ST_FAILED("moveClip_helper") "Null source";
        return;
    }
    // A zero offset adds no commands at all.
    if (offset.isZero())
        return;
    QStringList uuids{clip->uuid()};
    uuids << listProperty(clip, VideoEffects) << listProperty(clip, MotionEffects)
          << listProperty(clip, TextEffects) << listProperty(clip, LinkedClips);
    // Owned uuids that no longer name a clip are skipped.
    for (const QString &uuid : qAsConst(uuids)) {
        const QSharedPointer<DocClip> c = m_document->clip(uuid);
        if (c)
            m_document->setClipPropertyUndoable(uuid, ClipPos,
                                                QVariant::fromValue(c->position() + offset), false);
    }
}

void SimpleTimelineCommands::moveClips_helper(const QString &trackUuid, const TimePair &range,
                                              const Time &offset, const QStringList &excluded)
{
    if (!checkHelper("moveClips_helper(range)"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << "moveClips_helper(range) FAILED! Empty trackUuid";
        return;
    }
    // One command for the whole shift: an edit early in a long row costs one undo command, not
    // one per later clip.
    m_document->shiftClips(trackUuid, range, offset, excluded);
}

void SimpleTimelineCommands::moveClips_helper(const QString &trackUuid, const Time &from,
                                              const Time &offset, const QStringList &excluded)
{
    if (!checkHelper("moveClips_helper(from)"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << "moveClips_helper(from) FAILED! Empty trackUuid";
        return;
    }
    // Covers from to the track's end as the navigator reports it; needs a navigator set through
    // setNavigator.
    moveClips_helper(trackUuid, TimePair{from, m_navigator->trackEnd(trackUuid)}, offset, excluded);
}

// Snaps each effect, motion and text clip to the owner's position and length; only values that
// differ get a command. Linked clips are fitted by fitLinkedClips_helper instead.
void SimpleTimelineCommands::alignEffectClips_helper(QSharedPointer<const DocClip> clip)
{
    if (!m_document || !clip)
        return;
    const Time pos = clip->position();
    const Time duration = clip->duration();
    const QStringList uuids = listProperty(clip, VideoEffects) + listProperty(clip, MotionEffects) +
                              listProperty(clip, TextEffects);
    for (const QString &uuid : uuids) {
        const QSharedPointer<DocClip> e = m_document->clip(uuid);
        if (!e)
            continue;
        if (e->position() != pos)
            m_document->setClipPropertyUndoable(uuid, ClipPos, QVariant::fromValue(pos), false);
        if (e->duration() != duration)
            m_document->setClipPropertyUndoable(uuid, ClipDuration, QVariant::fromValue(duration),
                                                false);
    }
}

// Shifts each linked clip by shift, then cuts it to the owner's span. Example: owner 10s..20s,
// linked clip 8s..14s gives startCut 2s; a media clip gets 2s more left trim, any other moves to
// 10s with length 4s.
void SimpleTimelineCommands::fitLinkedClips_helper(QSharedPointer<const DocClip> clip,
                                                   const Time &shift)
{
    if (!m_document || !clip)
        return;
    QStringList linked = listProperty(clip, LinkedClips);
    if (linked.isEmpty())
        return;
    const Time ownerStart = clip->position();
    const Time ownerEnd = clip->end();
    QStringList removal;
    for (const QString &uuid : qAsConst(linked)) {
        const QSharedPointer<DocClip> k = m_document->clip(uuid);
        if (!k)
            continue;
        if (!shift.isZero())
            m_document->setClipPropertyUndoable(uuid, ClipPos,
                                                QVariant::fromValue(k->position() + shift), false);
        const Time p = k->position();
        const Time e = k->end();
        // No overlap, with touching edges counted as outside: such a clip is deleted and dropped
        // from the list below.
        if (!(p < ownerEnd) || !(ownerStart < e)) {
            removal << uuid;
            continue;
        }
        const Time startCut = p < ownerStart ? ownerStart - p : Time();
        const Time endCut = ownerEnd < e ? e - ownerEnd : Time();
        if (startCut.isZero() && endCut.isZero())
            continue;
        // A clip with its own media is cut by growing its trims rather than by setting its
        // position and length.
        if (k->hasOwnMediaLength()) {
            if (!startCut.isZero())
                m_document->setClipPropertyUndoable(
                    uuid, LeftTrimSize, QVariant::fromValue(k->leftTrim() + startCut), false);
            if (!endCut.isZero())
                m_document->setClipPropertyUndoable(
                    uuid, RightTrimSize, QVariant::fromValue(k->rightTrim() + endCut), false);
        } else {
            const Time newPos = p + startCut;
            const Time newDuration = k->duration() - startCut - endCut;
            if (newPos != p)
                m_document->setClipPropertyUndoable(uuid, ClipPos, QVariant::fromValue(newPos),
                                                    false);
            if (newDuration != k->duration())
                m_document->setClipPropertyUndoable(uuid, ClipDuration,
                                                    QVariant::fromValue(newDuration), false);
        }
    }
    // The list is written back once, after all removals, and only when something was removed.
    if (removal.isEmpty())
        return;
    for (const QString &uuid : qAsConst(removal)) {
        linked.removeOne(uuid);
        m_document->deleteClip(uuid);
    }
    m_document->setClipPropertyUndoable(clip->uuid(), LinkedClips, linked, false);
}

// ---- transitions --------------------------------------------------------------------------

QVariantHash SimpleTimelineCommands::transitionParameters(const QString &libUuid)
{
    // Cached per library uuid, an empty hash included, so each uuid is asked for once whether or
    // not an Application or library item exists.
    const auto cached = m_transitionParameters.constFind(libUuid);
    if (cached != m_transitionParameters.constEnd())
        return cached.value();
    QVariantHash parameters;
    if (Application *app = Application::instance())
        parameters =
            app->libraryItemData(Enums::TransitionClip, libUuid, MediaLibraryModel::PropertiesRole)
                .toHash();
    m_transitionParameters.insert(libUuid, parameters);
    return parameters;
}

// Starts from the style metric in milliseconds; a DefaultLengthKey value in the item's properties
// replaces it. The result is cached per uuid.
Time SimpleTimelineCommands::defaultTransitionDuration(const QString &libUuid)
{
    const auto cached = m_defaultTransitionDurations.constFind(libUuid);
    if (cached != m_defaultTransitionDurations.constEnd())
        return cached.value();
    Time length = Time::fromMsec(stylemetrics::metric(DefaultTransitionMetric));
    const QVariantHash parameters = transitionParameters(libUuid);
    const QVariant value = parameters.value(DefaultLengthKey);
    if (value.isValid())
        length = Time(qBound<qint64>(0, value.toLongLong(), MaxTransitionTicks));
    m_defaultTransitionDurations.insert(libUuid, length);
    return length;
}

// A third (0.33) of the shorter neighbour, capped at the item's default, cut to whole
// milliseconds. Example: 6s and 3s neighbours with a 1s default give 1.98s and 0.99s, so 990 ms. A
// left length of zero or less gives zero; a zero right length also gives zero through the minimum.
Time SimpleTimelineCommands::transitionDuration(const QString &libUuid, Time leftDuration,
                                                Time rightDuration)
{
    if (!(Time() < leftDuration))
        return Time();
    const Time left = leftDuration * 0.33;
    const Time right = rightDuration * 0.33;
    Time length = left < right ? left : right;
    const Time def = defaultTransitionDuration(libUuid);
    if (!(length < def))
        length = def;
    return Time::fromMsec(length.toMsec());
}

Time SimpleTimelineCommands::transitionDurationForClips(const QString &libUuid,
                                                        QSharedPointer<const DocClip> left,
                                                        QSharedPointer<const DocClip> right)
{
    // A missing clip counts as zero length, which gives a zero transition.
    return transitionDuration(libUuid, left ? left->duration() : Time(),
                              right ? right->duration() : Time());
}

// Adds the transition clip on the transitions track above the main video track and gives it a path
// made of the two clip uuids joined by '_'. Returns an empty string when the document adds no
// clip.
QString SimpleTimelineCommands::addTransitionClip(const QString &libUuid, const Time &position,
                                                  const Time &duration, const QString &leftUuid,
                                                  const QString &rightUuid)
{
    const QString track = m_document->transitionsTrackAbove(m_document->mainVideoTrack(false));
    const QString uuid =
        m_document->addClip(Enums::TransitionClip, track, libUuid, position, duration);
    if (uuid.isEmpty() || !m_document->clip(uuid))
        return QString();
    m_document->setClipPropertyUndoable(uuid, TransitionPath,
                                        QString(leftUuid + QLatin1Char('_') + rightUuid), false);
    if (sameUuid(libUuid, RandomTransitionUuid) && m_randomTransitionPicker) {
        const QString look = m_randomTransitionPicker();
        if (!look.isEmpty())
            m_document->setClipPropertyUndoable(uuid, EffectProperties, transitionParameters(look),
                                                false);
    }
    return uuid;
}

// Sets a consistent transition pair to newDuration and returns old minus new: the time the clips
// after the overlap must move by to stay joined. Example: 1s shrunk to 0.4s returns 0.6s. A new
// length of zero clears both records, deletes the transition clip and returns the whole old
// length.
Time SimpleTimelineCommands::resizeTransition_helper(QSharedPointer<const DocClip> leftClip,
                                                     QSharedPointer<const DocClip> rightClip,
                                                     QSharedPointer<const DocClip> transitionClip,
                                                     Time newDuration)
{
    if (!checkHelper("resizeTransition_helper()"))
        return Time();
    if (!leftClip) {
        qWarning() << ST_FAILED("resizeTransition_helper") "Null leftClip";
        return Time();
    }
    if (!rightClip) {
        qWarning() << ST_FAILED("resizeTransition_helper") "Null rightClip";
        return Time();
    }
    if (!transitionClip) {
        qWarning() << ST_FAILED("resizeTransition_helper") "Null transitionClip";
        return Time();
    }
    if (newDuration < Time()) {
        qWarning() << ST_FAILED("resizeTransition_helper") "Negative transitionDuration";
        return Time();
    }
    TransitionInfo l = transitionOf(leftClip, RightTransition);
    TransitionInfo r = transitionOf(rightClip, LeftTransition);
    // Records that disagree change nothing and return zero.
    if (!consistent(l, r, leftClip->uuid(), rightClip->uuid())) {
        qCritical() << ST_FAILED("resizeTransition_helper") "Invalid transitoin info:";
        qCritical() << " - leftClipTi:" << l;
        qCritical() << " - rightClipTi:" << r;
        return Time();
    }
    const Time old = transitionClip->duration();
    if (newDuration.isZero()) {
        m_document->setClipPropertyUndoable(leftClip->uuid(), RightTransition,
                                            QVariant::fromValue(TransitionInfo()), false);
        m_document->setClipPropertyUndoable(rightClip->uuid(), LeftTransition,
                                            QVariant::fromValue(TransitionInfo()), false);
        m_document->deleteClip(transitionClip->uuid());
        return old;
    }
    l.duration = newDuration;
    r.duration = newDuration;
    m_document->setClipPropertyUndoable(leftClip->uuid(), RightTransition, QVariant::fromValue(l),
                                        false);
    m_document->setClipPropertyUndoable(rightClip->uuid(), LeftTransition, QVariant::fromValue(r),
                                        false);
    m_document->setClipPropertyUndoable(transitionClip->uuid(), ClipDuration,
                                        QVariant::fromValue(newDuration), false);
    return old - newDuration;
}

// For a consistent pair with no transition clip: clears both records and returns the length they
// held; anything else returns zero and changes nothing.
Time SimpleTimelineCommands::dropTransitionRecords(QSharedPointer<const DocClip> leftClip,
                                                   QSharedPointer<const DocClip> rightClip)
{
    if (!leftClip || !rightClip)
        return Time();
    const TransitionInfo l = transitionOf(leftClip, RightTransition);
    const TransitionInfo r = transitionOf(rightClip, LeftTransition);
    if (l.duration.isZero() || !consistent(l, r, leftClip->uuid(), rightClip->uuid()))
        return Time();
    m_document->setClipPropertyUndoable(leftClip->uuid(), RightTransition,
                                        QVariant::fromValue(TransitionInfo()), false);
    m_document->setClipPropertyUndoable(rightClip->uuid(), LeftTransition,
                                        QVariant::fromValue(TransitionInfo()), false);
    return l.duration;
}

// Removes the left and/or right transition of a visual clip and gives back their overlap. Example:
// left 1s and right 0.5s give total 1.5s; every clip from the clip's position on, except the clip,
// moves 1.5s later and the clip itself 1s, so both overlaps become plain joins.
void SimpleTimelineCommands::removeTransitions_helper(QSharedPointer<const DocClip> clip, bool left,
                                                      bool right)
{
    if (!left && !right)
        return;
    if (!checkHelper("removeTransitions_helper()"))
        return;
    if (!clip || !clip->isVisualType())
        return;
    const QString track = m_document->trackOfClip(clip->uuid());
    if (track.isEmpty()) {
        qWarning() << ST_FAILED("removeTransitions_helper") "Empty trackUuid";
        return;
    }
    Time total;
    Time leftShift;
    if (left) {
        // Without a previous clip, dropTransitionRecords returns zero and nothing changes on that
        // side.
        const QSharedPointer<DocClip> prev = m_navigator->prevClip(clip);
        const QSharedPointer<DocClip> t = m_navigator->rightTransitionClip(prev);
        if (prev && t)
            leftShift = resizeTransition_helper(prev, clip, t, Time());
        else
            leftShift = dropTransitionRecords(prev, clip);
        total += leftShift;
    }
    if (right) {
        const QSharedPointer<DocClip> t = m_navigator->rightTransitionClip(clip);
        if (t)
            total += resizeTransition_helper(clip, m_navigator->nextClip(clip), t, Time());
        else
            total += dropTransitionRecords(clip, m_navigator->nextClip(clip));
    }
    if (!total.isZero())
        moveClips_helper(track, clip->position(), total, QStringList{clip->uuid()});
    if (!leftShift.isZero())
        moveClip_helper(clip, leftShift);
}

// Refits both transitions of the clip for newDuration, passed apart from the clip so callers can
// run this before the clip shrinks or after it grows. The left refit's returned shift moves the
// clip and its left transition clip as well as the clips after.
void SimpleTimelineCommands::adjustTransitionsDuration_helper(QSharedPointer<const DocClip> clip,
                                                              Time newDuration)
{
    if (!checkHelper("adjustTransitionsDuration_helper()"))
        return;
    if (!clip) {
        qWarning() << ST_FAILED("adjustTransitionsDuration_helper") "Null source";
        return;
    }
    const QString track = m_document->trackOfClip(clip->uuid());
    if (track.isEmpty()) {
        qWarning() << ST_FAILED("adjustTransitionsDuration_helper") "Empty trackUuid";
        return;
    }
    const QSharedPointer<DocClip> prev = m_navigator->prevClip(clip);
    const QSharedPointer<DocClip> tl = m_navigator->rightTransitionClip(prev);
    const QSharedPointer<DocClip> tr = m_navigator->rightTransitionClip(clip);
    // The next clip is looked up only when a right transition clip exists.
    const QSharedPointer<DocClip> next =
        tr ? m_navigator->nextClip(clip) : QSharedPointer<DocClip>();
    Time leftShift;
    Time total;
    if (tl && prev) {
        const Time d = transitionDuration(tl->libraryUuid(), prev->duration(), newDuration);
        if (d != tl->duration()) {
            leftShift = resizeTransition_helper(prev, clip, tl, d);
            total += leftShift;
        }
    }
    if (tr && next) {
        const Time d = transitionDuration(tr->libraryUuid(), newDuration, next->duration());
        if (d != tr->duration())
            total += resizeTransition_helper(clip, next, tr, d);
    }
    if (!total.isZero()) {
        // The clip and its left transition clip, which starts where the clip starts, are left out
        // here and moved by leftShift alone below.
        QStringList excluded{clip->uuid()};
        if (tl)
            excluded << tl->uuid();
        moveClips_helper(track, clip->position(), total, excluded);
    }
    if (!leftShift.isZero()) {
        moveClip_helper(clip, leftShift);
        if (tl)
            moveClip_helper(tl, leftShift);
    }
}

// Empty or NoneTransitionUuid removes the right transition; without records a new overlap is made;
// with consistent records the transition clip is swapped for a new one of the same place and
// length.
void SimpleTimelineCommands::applyTransitionToClip(const QString &clipUuid,
                                                   const QString &transitionLibUuid)
{
    if (!canRun("applyTransitionToClip()"))
        return;
    QString track;
    const QSharedPointer<DocClip> clip =
        sourceClip("applyTransitionToClip()", clipUuid, track, "Null source");
    if (!clip)
        return;
    if (!clip->isVisualType()) {
        qWarning() << ST_FAILED(
                          "applyTransitionToClip") "Trying to apply transition to non'graphic clip"
                   << clip->type();
        return;
    }
    if (transitionLibUuid.isEmpty() || sameUuid(transitionLibUuid, NoneTransitionUuid)) {
        SimpleTimelineGroupGuard group(this, QStringLiteral("Change transition"));
        removeTransitions_helper(clip, false, true);
        return;
    }
    const QSharedPointer<DocClip> right = m_navigator->nextClip(clip);
    if (!right) {
        qWarning() << ST_FAILED("applyTransitionToClip") "Can't apply transtion to last clip "
                                                         "(there is no transition destination)";
        return;
    }
    if (!right->isVisualType()) {
        qWarning() << ST_FAILED("applyTransitionToClip") "Right clip is non'graphic"
                   << right->type();
        return;
    }
    const TransitionInfo lt = transitionOf(clip, RightTransition);
    const TransitionInfo rt = transitionOf(right, LeftTransition);
    // No transition yet: the left record must be fully empty and the right one cleared too.
    if (lt.duration.isZero()) {
        if (!lt.overlappedClipUuid.isEmpty() || !lt.libraryUuid.isEmpty()) {
            qCritical() << ST_FAILED("applyTransitionToClip") "Invalid leftClipTi" << lt;
            return;
        }
        if (!isNoTransition(rt)) {
            qCritical() << ST_FAILED("applyTransitionToClip") "Invalid rightClipTi" << rt;
            return;
        }
        const Time d = transitionDurationForClips(transitionLibUuid, clip, right);
        if (!(Time() < d)) {
            // A transition without length would leave records that claim an overlap.
            qWarning() << ST_FAILED("applyTransitionToClip") "Transition duration is not positive"
                       << d;
            return;
        }
        // The new transition ends where the clip ends. Example: clip 0s..5s, right clip 5s..8s, 1s
        // default: d is 990 ms, so the right clip and those after move 990 ms earlier and the
        // transition sits at 4.01s..5s.
        const Time start = clip->end() - d;
        SimpleTimelineGroupGuard group(this, QStringLiteral("Change transition"));
        moveClips_helper(track, clip->end(), -d, QStringList{clipUuid});
        const QString t = addTransitionClip(transitionLibUuid, start, d, clipUuid, right->uuid());
        if (t.isEmpty()) {
            qCritical() << ST_FAILED("applyTransitionToClip") "Cant create transition clip while "
                                                              "creating new transition";
            group.fail();
            return;
        }
        // Each record keeps the length, the other clip's uuid and the new transition clip's uuid
        // as its libraryUuid.
        m_document->setClipPropertyUndoable(
            clipUuid, RightTransition, QVariant::fromValue(TransitionInfo{d, right->uuid(), t}),
            false);
        m_document->setClipPropertyUndoable(right->uuid(), LeftTransition,
                                            QVariant::fromValue(TransitionInfo{d, clipUuid, t}),
                                            false);
        return;
    }
    // Records exist: they must be complete and agree with each other before anything is replaced.
    if (lt.libraryUuid.isEmpty()) {
        qCritical() << ST_FAILED("applyTransitionToClip") "leftClipTi.transitionClipUuid.isEmpty()";
        return;
    }
    if (rt.libraryUuid.isEmpty()) {
        qCritical() << ST_FAILED(
            "applyTransitionToClip") "rightClipTi.transitionClipUuid.isEmpty()";
        return;
    }
    if (lt.libraryUuid != rt.libraryUuid) {
        qCritical() << ST_FAILED("applyTransitionToClip") "leftClipTi.transitionClipUuid != "
                                                          "rightClipTi.transitionClipUuid"
                    << lt.libraryUuid << rt.libraryUuid;
        return;
    }
    if (lt.overlappedClipUuid != right->uuid()) {
        qCritical()
            << ST_FAILED(
                   "applyTransitionToClip") "leftClipTi.overlappedClipUuid != rightClip->clipUuid()"
            << lt.overlappedClipUuid << right->uuid();
        return;
    }
    if (rt.overlappedClipUuid != clipUuid) {
        qCritical() << ST_FAILED(
                           "applyTransitionToClip") "rightClipTi.overlappedClipUuid != leftClipUuid"
                    << rt.overlappedClipUuid << clipUuid;
        return;
    }
    if (lt.duration != rt.duration) {
        qCritical() << ST_FAILED("applyTransitionToClip") "leftClipTi.size != rightClipTi.size"
                    << lt.duration << rt.duration;
        return;
    }
    // Records of older projects name the transition's library item: the navigator finds the
    // transition clip between the two clips either way. Where such records have no transition
    // clip of their own, the new clip takes the place the records give the transition.
    const QSharedPointer<DocClip> old = m_navigator->rightTransitionClip(clip);
    // True when the records' uuid names no clip in the document and the navigator finds no
    // transition clip either.
    const bool recordsOnly = !old && !m_document->clip(lt.libraryUuid);
    if (!old && !recordsOnly) {
        qCritical() << ST_FAILED(
                           "applyTransitionToClip") "Existing transition is nullptr while "
                                                    "replacing existing transition, leftClipTi:"
                    << lt << "rightClipTi:" << rt;
        return;
    }
    SimpleTimelineGroupGuard group(this, QStringLiteral("Change transition"));
    // The new clip takes the old transition clip's place and length, or, with records only, the
    // right clip's position and the records' length.
    const QString t =
        addTransitionClip(transitionLibUuid, old ? old->position() : right->position(),
                          old ? old->duration() : lt.duration, clipUuid, right->uuid());
    if (t.isEmpty()) {
        qCritical() << ST_FAILED("applyTransitionToClip") "Cant create transition clip while "
                                                          "replacing existing transition";
        group.fail();
        return;
    }
    TransitionInfo newLeft = lt;
    newLeft.libraryUuid = t;
    TransitionInfo newRight = rt;
    newRight.libraryUuid = t;
    m_document->setClipPropertyUndoable(clipUuid, RightTransition, QVariant::fromValue(newLeft),
                                        false);
    m_document->setClipPropertyUndoable(right->uuid(), LeftTransition,
                                        QVariant::fromValue(newRight), false);
    // The old clip goes last, after the records already point at the new one.
    if (old)
        m_document->deleteClip(old->uuid());
}

// Applies the transition after every clip but the last, in track order; each call's own group
// nests in this one, so the whole run is one undo step. A clip that fails only logs and the loop
// goes on.
void SimpleTimelineCommands::applyTransitionToAll(const QString &trackUuid,
                                                  const QString &transitionLibUuid)
{
    if (!canRun("applyTransitionToAll()"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << ST_FAILED("applyTransitionToAll") "Track uuid is empty";
        return;
    }
    if (m_document->trackType(trackUuid) != Enums::VideoTrack) {
        qWarning() << ST_FAILED(
            "applyTransitionToAll") "Trying to apply transition to non'graphic track";
        return;
    }
    if (transitionLibUuid.isEmpty()) {
        qWarning() << ST_FAILED("applyTransitionToAll") "Empty transition uuid";
        return;
    }
    QStringList order = m_document->sortedClipsOfTrack(trackUuid);
    // The last clip has no right neighbour to overlap.
    if (!order.isEmpty())
        order.removeLast();
    SimpleTimelineGroupGuard group(this, QStringLiteral("Apply transition to all"));
    for (const QString &uuid : qAsConst(order))
        applyTransitionToClip(uuid, transitionLibUuid);
}

// ---- placing, removing and reordering -----------------------------------------------------

PreparedClip SimpleTimelineCommands::prepareClip(const MediaLibraryItem &item, Enums::ClipType type,
                                                 const Time &duration)
{
    // Reads only the library item and, for a photo of unknown size, the file header; it touches
    // neither the document nor the undo stack.
    PreparedClip prepared;
    prepared.type = type;
    prepared.libraryUuid = item.uuid;
    prepared.duration = duration;
    // Only video and audio carry a media length of their own.
    const bool ownLength = type == Enums::VideoClip || type == Enums::AudioClip;
    if (ownLength)
        prepared.mediaDuration = item.properties.value(QStringLiteral("Duration")).value<Time>();
    if (type != Enums::VideoClip && type != Enums::PhotoClip)
        return prepared;
    QSize size = item.properties.value(QStringLiteral("ImageSize")).toSize();
    const QString path =
        item.aliasFilePath.isEmpty() ? item.fileInfo.absoluteFilePath() : item.aliasFilePath;
    // A picture whose size the library never learnt is read from its header; a missing file
    // is not touched.
    if (!size.isValid() && type == Enums::PhotoClip && !path.isEmpty() &&
        QFileInfo(path).isFile()) {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        size = reader.size();
    }
    if (!size.isValid() || size.isEmpty())
        return prepared;
    // Rotation normalised to 0..359, negatives included: -90 gives (-90 + 360) % 360 = 270, so the
    // size is transposed.
    const int turn =
        ((item.properties.value(QStringLiteral("Rotation")).toInt() % 360) + 360) % 360;
    if (turn == 90 || turn == 270)
        size.transpose();
    // Width over height after turning. Example: a 1080x1920 picture turned 90 degrees gives
    // 1920/1080, about 1.78.
    prepared.sourceAspect = double(size.width()) / size.height();
    return prepared;
}

// Without prepared data there is no media length or aspect, so the length and the crop aspect fall
// back to the later steps of the other overload.
void SimpleTimelineCommands::createClip(QString trackUuid, Enums::ClipType type,
                                        const QString &libUuid, const Time &duration, int index)
{
    PreparedClip prepared;
    prepared.type = type;
    prepared.libraryUuid = libUuid;
    prepared.duration = duration;
    createClip(std::move(trackUuid), prepared, index);
}

// Inserts at index: the clip there loses its left transition, clips from the insertion time move
// later by the new length, the clip is added, and the TransitionRestorer puts transitions back
// around it. Video and photo clips also get a crop preset.
void SimpleTimelineCommands::createClip(QString trackUuid, const PreparedClip &prepared, int index)
{
    const Enums::ClipType type = prepared.type;
    const QString &libUuid = prepared.libraryUuid;
    if (!canRun("createClip()"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << ST_FAILED("createClip") "Empty trackUuid";
        return;
    }
    const Enums::TrackType trackType = m_document->trackType(trackUuid);
    if (trackType != Enums::VideoTrack && trackType != Enums::AudioTrack) {
        qWarning() << ST_FAILED("createClip") "Invalid trackType" << trackType;
        return;
    }
    if (type != Enums::VideoClip && type != Enums::AudioClip && type != Enums::PhotoClip &&
        type != Enums::ColorClip) {
        qWarning() << ST_FAILED("createClip") "Invalid type" << type;
        return;
    }
    if (libUuid.isEmpty()) {
        qWarning() << ST_FAILED("createClip") "Empty libUuid";
        return;
    }
    SimpleTimelineGroupGuard group(this, QStringLiteral("Add clip"));
    // The clip now at index is pushed right, so its left transition would cross the new clip and
    // is taken off first.
    const QSharedPointer<DocClip> atIndex = m_navigator->clipAt(trackUuid, index);
    TransitionRestorer restorer(this, m_navigator, atIndex);
    removeTransitions_helper(atIndex, true, false);
    const Time position = m_navigator->insertionTime(trackUuid, index);
    Time length = prepared.duration;
    // Known ahead, the media's length moves the clips behind in one step.
    if (!prepared.mediaDuration.isZero() && !SimpleTimelineNavigator::isPhotoOrColorType(type))
        length = prepared.mediaDuration;
    // Photos and colours always use the default photo length, and any clip without a known length
    // does too; a setting of 0 or less is replaced by 3000 ms and written back.
    if (length.isZero() || SimpleTimelineNavigator::isPhotoOrColorType(type)) {
        SettingsProvider *settings = SettingsProvider::instance();
        qint64 msec = settings ? settings->get_defPhotoDurationMsec() : FallbackPhotoMsec;
        if (msec <= 0) {
            msec = FallbackPhotoMsec;
            if (settings)
                settings->set_defPhotoDurationMsec(msec);
        }
        length = Time::fromMsec(msec);
    }
    moveClips_helper(trackUuid, position, length, QStringList());
    const QString uuid = m_document->addClip(type, trackUuid, libUuid, position, length);
    const QSharedPointer<DocClip> created = uuid.isEmpty() ? nullptr : m_document->clip(uuid);
    if (!created) {
        qCritical() << ST_FAILED("createClip") "Cant create new clip" << type << trackUuid
                    << libUuid << position << length;
        // The whole group is rolled back, so the transitions removed above come back too.
        group.fail();
        return;
    }
    // A media clip takes the length of its media whatever was asked: the row follows it.
    const Time actual = created->duration();
    // Example: 5s asked, 7s media: clips from position + 5s, except the new one, move 2s later.
    if (actual != length)
        moveClips_helper(trackUuid, position + length, actual - length, QStringList{uuid});
    restorer.reapplyTo(restorer.previousClip(), true);
    restorer.reapplyTo(created, false);
    if (Enums::isVideoOrPhotoClipType(type)) {
        // The prepared aspect wins when known; otherwise it is read back from the new clip through
        // CropLogic.
        const double aspect = prepared.sourceAspect > 0.0
                                  ? prepared.sourceAspect
                                  : CropLogic::readInfo(m_document.data(), uuid).sourceAspect;
        SettingsProvider *settings = SettingsProvider::instance();
        // Within 0.03 of the project's aspect the clip gets RemoveBlackBars. Example: 1.777
        // against 1.778 matches, while 4:3 (1.333) takes the default preset from settings, or
        // BlurredBars without settings.
        const CropLogic::CropPreset preset =
            qAbs(aspect - m_document->aspectRatio()) < 0.03
                ? CropLogic::CropPreset::RemoveBlackBars
                : (settings ? settings->get_defCropPreset() : CropLogic::CropPreset::BlurredBars);
        CropLogic::writePreset(m_document.data(), uuid, preset);
    }
}

// Removes a clip with its transitions and owned clips, closes its gap, and restores a transition
// between the neighbours that now meet.
void SimpleTimelineCommands::deleteClip(const QString &clipUuid)
{
    if (!canRun("deleteClip()"))
        return;
    QString track;
    const QSharedPointer<DocClip> clip = sourceClip("deleteClip()", clipUuid, track, "Null source");
    if (!clip)
        return;
    SimpleTimelineGroupGuard group(this, QStringLiteral("Remove clip"));
    TransitionRestorer restorer(this, m_navigator, clip);
    const QSharedPointer<const DocClip> before = m_navigator->prevClip(clip);
    const QSharedPointer<const DocClip> after = m_navigator->nextClip(clip);
    removeTransitions_helper(clip, true, true);
    // Collected before the clip goes, since the lists are read from it.
    const QStringList owned = listProperty(clip, TextEffects) + listProperty(clip, VideoEffects) +
                              listProperty(clip, MotionEffects) + listProperty(clip, LinkedClips);
    const Time position = clip->position();
    const Time duration = clip->duration();
    m_document->deleteClip(clipUuid);
    // Deleted in reverse order; owned clips already gone are skipped.
    for (int i = owned.size() - 1; i >= 0; --i) {
        if (m_document->clip(owned.at(i)))
            m_document->deleteClip(owned.at(i));
    }
    // Closes the gap: every clip from the old position moves earlier by the removed length.
    moveClips_helper(track, position, -duration, QStringList());
    // Records the removal above could not take back (they did not agree with each other) must
    // not go on naming a clip that is gone.
    for (const QSharedPointer<const DocClip> &neighbour : {before, after}) {
        if (!neighbour)
            continue;
        for (QLatin1String side : {LeftTransition, RightTransition}) {
            if (transitionOf(neighbour, side).overlappedClipUuid == clipUuid)
                m_document->setClipPropertyUndoable(neighbour->uuid(), side,
                                                    QVariant::fromValue(TransitionInfo()), false);
        }
    }
    // On an audio track, silences that now meet are merged and a trailing one removed.
    if (m_document->trackType(track) == Enums::AudioTrack)
        normalizeAudioSilence_helper(track);
    const QSharedPointer<const DocClip> prev = restorer.previousClip();
    restorer.reapplyTo(prev, true);
}

// Moves a clip between indices of its track. Example, A B C D E, B from 1 to 3: C and D move
// earlier by B's length, B lands before E, and E loses its left transition because B now sits
// between D and E.
void SimpleTimelineCommands::moveClip(const QString &clipUuid, int oldIndex, int newIndex)
{
    if (!canRun("moveClip()"))
        return;
    if (oldIndex == newIndex) {
        qWarning() << ST_FAILED("moveClip") "oldIndex == newIndex ==" << oldIndex;
        return;
    }
    if (oldIndex < 0) {
        qWarning() << ST_FAILED("moveClip") "invalid oldIndex" << oldIndex;
        return;
    }
    if (newIndex < 0) {
        qWarning() << ST_FAILED("moveClip") "invalid newIndex" << newIndex;
        return;
    }
    QString track;
    const QSharedPointer<DocClip> clip = sourceClip("moveClip()", clipUuid, track, "Null source");
    if (!clip)
        return;
    // The index arithmetic below assumes the clip sits at oldIndex; a stale index would move
    // the wrong neighbours.
    const int realIndex = m_document->indexInTrack(clipUuid);
    if (realIndex != oldIndex) {
        qWarning() << ST_FAILED("moveClip") "oldIndex does not match the clip's index" << oldIndex
                   << realIndex;
        return;
    }
    SimpleTimelineGroupGuard group(this, QStringLiteral("Move clip"));
    // Restorer a holds the moved clip's own transitions, b those of its old next clip, c those of
    // the clip at the landing place.
    const bool movingRight = oldIndex < newIndex;
    TransitionRestorer a(this, m_navigator, clip);
    TransitionRestorer b(this, m_navigator, m_navigator->nextClip(clip));
    // Moving right, the landing clip is the one after newIndex, since the clips between slide left
    // into the gap.
    const QSharedPointer<DocClip> atNew =
        m_navigator->clipAt(track, movingRight ? newIndex + 1 : newIndex);
    TransitionRestorer c(this, m_navigator, atNew);
    removeTransitions_helper(clip, true, true);
    removeTransitions_helper(atNew, true, false);
    const int lo = qMin(oldIndex, newIndex);
    const int hi = qMax(oldIndex, newIndex);
    // Read after the transitions are removed, so the times match the layout without overlaps.
    const Time tLo = m_navigator->insertionTime(track, lo);
    const Time tHi = m_navigator->insertionTime(track, hi + 1);
    const Time p = clip->position();
    const Time d = clip->duration();
    // Moving right, the clip ends where the shifted range ends; moving left, it starts where the
    // range started.
    const Time newPos = movingRight ? tHi - d : tLo;
    moveClips_helper(track, TimePair{tLo, tHi}, movingRight ? -d : d, QStringList{clipUuid});
    moveClip_helper(clip, newPos - p);
    if (clip->type() == Enums::AudioClip)
        normalizeAudioSilence_helper(track);
    // Transitions are restored around the old place first, then the new place, then between the
    // clip and its old next clip.
    a.reapplyTo(a.previousClip(), true);
    c.reapplyTo(c.previousClip(), true);
    b.reapplyTo(clip, true);
}

// Merges each run of adjacent silence clips into its first clip, summing their lengths, then
// deletes a silence clip left at the end of the track. Example: silences of 2s and 1s next to each
// other become one of 3s.
void SimpleTimelineCommands::normalizeAudioSilence_helper(const QString &trackUuid)
{
    if (!checkHelper("normalizeAudioSilence_helper()"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << ST_FAILED("normalizeAudioSilence_helper") "Empty trackUuid";
        return;
    }
    QStringList order = m_document->sortedClipsOfTrack(trackUuid);
    QSharedPointer<DocClip> kept;
    bool merged = false;
    for (const QString &uuid : qAsConst(order)) {
        const QSharedPointer<DocClip> c = m_document->clip(uuid);
        if (!c)
            continue;
        if (kept && SimpleTimelineNavigator::isSilenceClip(kept) &&
            SimpleTimelineNavigator::isSilenceClip(c)) {
            const Time sum = kept->duration() + c->duration();
            m_document->deleteClip(uuid);
            m_document->setClipPropertyUndoable(kept->uuid(), ClipDuration,
                                                QVariant::fromValue(sum), false);
            merged = true;
            continue;
        }
        kept = c;
    }
    // The order is read again only when clips were deleted, so the last entry is a clip that still
    // exists.
    if (merged)
        order = m_document->sortedClipsOfTrack(trackUuid);
    if (!order.isEmpty() && m_navigator->isSilenceClip(order.last()))
        m_document->deleteClip(order.last());
}

// Caps fade-in and fade-out at half the clip's length. Example: a 4s clip with a 3s fade-in gets
// 2s. A fade not stored as Time counts as zero and is left alone.
void SimpleTimelineCommands::normalizeAudioFades_helper(QSharedPointer<const DocClip> clip)
{
    if (!checkHelper("normalizeAudioFades_helper()"))
        return;
    if (!clip) {
        qWarning() << ST_FAILED("normalizeAudioFades_helper") "Null source";
        return;
    }
    if (clip->type() != Enums::AudioClip) {
        qDebug()
            << ST_FAILED(
                   "normalizeAudioFades_helper") "Trying to change fadeIn/fadeut for non'audio clip"
            << clip->type();
        return;
    }
    const Time half = clip->duration() / 2.0;
    for (QLatin1String key : {FadeIn, FadeOut}) {
        const QVariant value = clip->property(key);
        const Time fade = value.userType() == qMetaTypeId<Time>() ? value.value<Time>() : Time();
        if (half < fade)
            m_document->setClipPropertyUndoable(clip->uuid(), key, QVariant::fromValue(half),
                                                false);
    }
}

// ---- split and duplicate ------------------------------------------------------------------

QSharedPointer<const DocClip>
SimpleTimelineCommands::duplicateClip_helper(QSharedPointer<const DocClip> source,
                                             const Time &position, QStringList skippedKeys)
{
    // Adds a clip of the same type and library item at position with the source's length, then
    // copies each property not skipped and not already equal. Owned effect, motion and text clips
    // are copied too, each placed at its own position plus the source's length.
    if (!checkHelper("duplicateClip_helper()"))
        return {};
    if (!source) {
        qWarning() << ST_FAILED("duplicateClip_helper") "Null source";
        return {};
    }
    const QString track = m_document->trackOfClip(source->uuid());
    if (track.isEmpty()) {
        qWarning() << ST_FAILED("duplicateClip_helper") "Empty trackUuid";
        return {};
    }
    const Time duration = source->duration();
    const QString uuid =
        m_document->addClip(source->type(), track, source->libraryUuid(), position, duration);
    const QSharedPointer<DocClip> copy = uuid.isEmpty() ? nullptr : m_document->clip(uuid);
    if (!copy) {
        qCritical() << ST_FAILED("duplicateClip_helper") "createClipCommand returned null for"
                    << source->type() << track << source->libraryUuid() << position << duration;
        return {};
    }
    // Position, transitions and linked clips are never copied; a media clip's duration is not
    // copied either, only its speed and trims.
    skippedKeys << ClipPos << LeftTransition << RightTransition << LinkedClips;
    if (source->hasOwnMediaLength())
        skippedKeys << ClipDuration;
    QStringList keys = source->properties().keys();
    // The timing of a media clip lives beside its hash until it was first set.
    if (source->hasOwnMediaLength()) {
        // Speed and trims may be missing from the hash before they were first set, so they are
        // added by name to be read through property().
        for (const QString &key : {QString(Speed), QString(LeftTrimSize), QString(RightTrimSize)}) {
            if (!keys.contains(key))
                keys << key;
        }
    }
    for (const QString &key : qAsConst(keys)) {
        if (skippedKeys.contains(key))
            continue;
        QVariant value = source->property(key);
        // Values the new clip already holds add no command.
        if (value == copy->property(key))
            continue;
        if (key == TextEffects || key == VideoEffects || key == MotionEffects) {
            QStringList copies;
            for (const QString &owned : value.toStringList()) {
                const QSharedPointer<DocClip> e = m_document->clip(owned);
                if (!e)
                    continue;
                const QSharedPointer<const DocClip> c =
                    duplicateClip_helper(e, e->position() + duration, QStringList());
                if (c)
                    copies << c->uuid();
            }
            value = copies;
        }
        m_document->setClipPropertyUndoable(uuid, key, value, false);
    }
    return copy;
}

// Inserts a copy right after the clip. Its right transition is taken off first, then put back
// twice: between the clip and the copy, and between the copy and the old next clip.
void SimpleTimelineCommands::duplicateClip(const QString &clipUuid)
{
    if (!canRun("duplicateClip()"))
        return;
    QString track;
    const QSharedPointer<DocClip> clip =
        sourceClip("duplicateClip()", clipUuid, track, "Null source");
    if (!clip)
        return;
    SimpleTimelineGroupGuard group(this, QStringLiteral("Duplicate clip"));
    const QSharedPointer<DocClip> transition = m_navigator->rightTransitionClip(clip);
    const QString transitionItem = transition ? transition->libraryUuid() : QString();
    removeTransitions_helper(clip, false, true);
    // Opens a gap the clip's length wide at its end, which the copy fills.
    moveClips_helper(track, clip->end(), clip->duration(), QStringList());
    const QSharedPointer<const DocClip> copy =
        duplicateClip_helper(clip, clip->end(), QStringList());
    if (!copy) {
        qWarning() << ST_FAILED("duplicateClip") "Can't create new clip!";
        group.fail();
        return;
    }
    if (!transitionItem.isEmpty()) {
        applyTransitionToClip(clipUuid, transitionItem);
        applyTransitionToClip(copy->uuid(), transitionItem);
    }
}

void SimpleTimelineCommands::splitClip(const QString &clipUuid, Time time)
{
    if (!canRun("splitClip()"))
        return;
    // Splits a video, audio or effect clip at time. Example: clip at 10s, 6s long, speed 2, split
    // at 12s: the left piece's right trim grows by 4s x 2 = 8s of media, the copy's left trim by
    // 2s x 2 = 4s.
    const QSharedPointer<DocClip> clip = m_document->clip(clipUuid);
    if (!clip) {
        qWarning() << ST_FAILED("splitClip") "Null source";
        return;
    }
    const Enums::ClipType type = clip->type();
    if (type != Enums::VideoClip && type != Enums::AudioClip && type != Enums::EffectClip) {
        qWarning() << ST_FAILED("splitClip") "Trying to split non'splittable clip" << type;
        return;
    }
    // Whole milliseconds first, so the edge check sees the time really used and no piece is
    // left without length.
    time = Time::fromMsec(time.toMsec());
    // The split must fall strictly inside the content; time is first cut to whole milliseconds.
    if (!(clip->contentStart() < time) || !(time < clip->contentEnd())) {
        qWarning() << ST_FAILED("splitClip") "Trying to split at clip edge";
        return;
    }
    SimpleTimelineGroupGuard group(this, QStringLiteral("Split clip"));
    const QSharedPointer<DocClip> transition = m_navigator->rightTransitionClip(clip);
    const QString transitionItem = transition ? transition->libraryUuid() : QString();
    if (transition)
        removeTransitions_helper(clip, false, true);
    const bool ownLength = clip->hasOwnMediaLength();
    const Time leftPart = time - clip->position();
    const Time rightPart = clip->duration() - leftPart;
    // A missing or zero speed counts as normal speed.
    double speed = clip->property(Speed).toDouble();
    if (qFuzzyIsNull(speed))
        speed = 1.0;
    const Time newRightTrim = clip->rightTrim() + rightPart * speed;
    const Time newLeftTrim = clip->leftTrim() + leftPart * speed;
    // The copy takes no owned lists; splitClip_helper gives it its own pieces of the video
    // effects.
    const QSharedPointer<const DocClip> copy = duplicateClip_helper(
        clip, time,
        QStringList{TextEffects, VideoEffects, MotionEffects, LinkedClips, AudioEffects});
    if (!copy) {
        qWarning() << ST_FAILED("splitClip") "Can't create new clip";
        group.fail();
        return;
    }
    // A media clip is split by trims; other clips by setting both lengths.
    if (ownLength) {
        m_document->setClipPropertyUndoable(clipUuid, RightTrimSize,
                                            QVariant::fromValue(newRightTrim), false);
        m_document->setClipPropertyUndoable(copy->uuid(), LeftTrimSize,
                                            QVariant::fromValue(newLeftTrim), false);
    } else {
        // Without media of their own both parts are lengths: give each its part, no overlap.
        m_document->setClipPropertyUndoable(clipUuid, ClipDuration, QVariant::fromValue(leftPart),
                                            false);
        m_document->setClipPropertyUndoable(copy->uuid(), ClipDuration,
                                            QVariant::fromValue(rightPart), false);
    }
    if (type == Enums::AudioClip) {
        normalizeAudioFades_helper(clip);
        normalizeAudioFades_helper(copy);
    }
    // The left piece's transitions are refitted to its shorter length, and the old right
    // transition is put after the copy.
    if (type == Enums::VideoClip) {
        adjustTransitionsDuration_helper(clip, clip->duration());
        if (!transitionItem.isEmpty())
            applyTransitionToClip(copy->uuid(), transitionItem);
    }
    if (!splitClip_helper(clip, copy, time)) {
        group.fail();
        return;
    }
    // Linked clips that now reach past the shorter left piece are cut or deleted.
    fitLinkedClips_helper(clip, Time());
}

// Cuts every effect, motion and text clip at time. Video-only effect clips also get a copy for the
// part after time, collected for the right piece. Example: an effect at 10s lasting 6s split at
// 12s leaves 2s on the left and a 4s copy at 12s.
bool SimpleTimelineCommands::splitClip_helper(QSharedPointer<const DocClip> source,
                                              QSharedPointer<const DocClip> copy, Time time)
{
    const QStringList v = listProperty(source, VideoEffects);
    const QStringList m = listProperty(source, MotionEffects) + listProperty(source, TextEffects);
    QStringList collected;
    for (const QString &uuid : v + m) {
        const QSharedPointer<DocClip> e = m_document->clip(uuid);
        if (!e)
            continue;
        const Time after = e->duration() - (time - e->position());
        if (v.contains(uuid) && !m.contains(uuid)) {
            const QSharedPointer<const DocClip> c = duplicateClip_helper(e, time, QStringList());
            if (!c) {
                qWarning() << ST_FAILED("splitClip") "Can't create new clip";
                return false;
            }
            m_document->setClipPropertyUndoable(c->uuid(), ClipDuration, QVariant::fromValue(after),
                                                false);
            collected << c->uuid();
        }
        m_document->setClipPropertyUndoable(uuid, ClipDuration,
                                            QVariant::fromValue(e->duration() - after), false);
    }
    // The copy's video effect list names the new pieces only.
    if (!collected.isEmpty())
        m_document->setClipPropertyUndoable(copy->uuid(), VideoEffects, collected, false);
    return true;
}

// ---- trim, speed, duration and loop -------------------------------------------------------

void SimpleTimelineCommands::applyTrim(const QString &clipUuid, const TimePair &trims)
{
    // Sets left and right media trims. Example: 10s of media with trims 1s and 2s leaves 7s; at
    // speed 2 a video clip lasts 3.5s, while audio ignores speed.
    if (!canRun("applyTrim()"))
        return;
    QString track;
    const QSharedPointer<DocClip> clip = sourceClip("applyTrim()", clipUuid, track, "Null source");
    if (!clip)
        return;
    if (!clip->hasOwnMediaLength()) {
        qWarning() << ST_FAILED("applyTrim") "Trying to trim clip without own media length"
                   << clip->type();
        return;
    }
    // A trim must leave some media to play.
    if (!trims.isValid() || trims.first < Time() || trims.second < Time() ||
        !(trims.first + trims.second < clip->mediaDuration())) {
        qWarning() << ST_FAILED("applyTrim") "Invalid trims" << trims;
        return;
    }
    const Time oldLeft = clip->leftTrim();
    if (trims.first == oldLeft && trims.second == clip->rightTrim())
        return;
    const Time d0 = clip->duration();
    Time boundary = clip->end();
    SimpleTimelineGroupGuard group(this, QStringLiteral("Change trim"));
    const bool audio = clip->type() == Enums::AudioClip;
    const Time media = clip->mediaDuration() - trims.first - trims.second;
    Time d1 = media;
    // Shortening: transitions are refitted to d1 before the trims change; lengthening: after they
    // change, below.
    if (!audio) {
        d1 = media / clip->property(Speed).toDouble();
        if (d1 < d0)
            adjustTransitionsDuration_helper(clip, d1);
        // For a visual clip the boundary is its content end, read after any refit and before the
        // trims change.
        boundary = clip->contentEnd();
    }
    // The clip keeps its trims as two values; the pair is only their read-out.
    m_document->setClipPropertyUndoable(clipUuid, LeftTrimSize, QVariant::fromValue(trims.first),
                                        false);
    m_document->setClipPropertyUndoable(clipUuid, RightTrimSize, QVariant::fromValue(trims.second),
                                        false);
    alignEffectClips_helper(clip);
    // Linked clips follow the left trim. Example: left trim 1s to 3s moves them 2s earlier before
    // they are fitted.
    fitLinkedClips_helper(clip, oldLeft - trims.first);
    // Clips from the old end on, except this one, move by the change in length.
    moveClips_helper(track, boundary, clip->duration() - d0, QStringList{clipUuid});
    if (audio)
        normalizeAudioFades_helper(clip);
    else if (d0 < d1)
        adjustTransitionsDuration_helper(clip, d1);
}

// Sets a video clip's speed and resizes it to the trimmed media over the speed. Example: 10s of
// media without trims at speed 2 becomes 5s, and the clips after it move 5s earlier.
void SimpleTimelineCommands::applySpeed(const QString &clipUuid, double speed)
{
    if (!canRun("applySpeed()"))
        return;
    QString track;
    const QSharedPointer<DocClip> clip = sourceClip("applySpeed()", clipUuid, track, "Null source");
    if (!clip)
        return;
    if (clip->type() != Enums::VideoClip) {
        qWarning() << ST_FAILED("applySpeed") "Trying to apply speed to non'video clip"
                   << clip->type();
        return;
    }
    // A speed of 0 or less has no length to give the clip.
    if (!(speed > 0.0) || !qIsFinite(speed)) {
        qWarning() << ST_FAILED("applySpeed") "Invalid speed" << speed;
        return;
    }
    const Time d0 = clip->duration();
    const Time d1 = (clip->mediaDuration() - clip->leftTrim() - clip->rightTrim()) / speed;
    if (d1 == d0)
        return;
    SimpleTimelineGroupGuard group(this, QStringLiteral("Change speed"));
    if (d1 < d0)
        adjustTransitionsDuration_helper(clip, d1);
    const Time boundary = clip->contentEnd();
    m_document->setClipPropertyUndoable(clipUuid, Speed, speed, false);
    alignEffectClips_helper(clip);
    fitLinkedClips_helper(clip, Time());
    moveClips_helper(track, boundary, clip->duration() - d0, QStringList{clipUuid});
    if (d0 < d1)
        adjustTransitionsDuration_helper(clip, d1);
}

// Sets the length of a clip without media of its own; media clips change length only through
// applyTrim. Transitions are refitted before shrinking and after growing.
void SimpleTimelineCommands::applyDurationToClip(const QString &clipUuid, Time duration)
{
    if (!canRun("applyDurationToClip()"))
        return;
    QString track;
    const QSharedPointer<DocClip> clip =
        sourceClip("applyDurationToClip()", clipUuid, track, "Null source");
    if (!clip)
        return;
    if (!(Time() < duration)) {
        qWarning() << ST_FAILED("applyDurationToClip") "Can't apply" << duration;
        return;
    }
    const Time d0 = clip->duration();
    if (duration == d0)
        return;
    if (clip->hasOwnMediaLength()) {
        qWarning() << ST_FAILED("applyDurationToClip") "Can't change duration of trimmable clip, "
                                                       "use applyTrim() instead";
        return;
    }
    SimpleTimelineGroupGuard group(this, QStringLiteral("Change duration"));
    if (duration < d0)
        adjustTransitionsDuration_helper(clip, duration);
    const Time boundary = clip->contentEnd();
    m_document->setClipPropertyUndoable(clipUuid, ClipDuration, QVariant::fromValue(duration),
                                        false);
    alignEffectClips_helper(clip);
    fitLinkedClips_helper(clip, Time());
    moveClips_helper(track, boundary, duration - d0, QStringList{clipUuid});
    if (d0 < duration)
        adjustTransitionsDuration_helper(clip, duration);
}

// Gives every photo and colour clip of the track the same length, as one undo step; clips that
// already have it are skipped.
void SimpleTimelineCommands::applyDurationToAll(const QString &trackUuid, Time duration)
{
    if (!canRun("applyDurationToAll()"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << ST_FAILED("applyDurationToAll") "Track uuid is empty";
        return;
    }
    if (!(Time() < duration)) {
        qWarning() << ST_FAILED("applyDurationToAll") "Can't apply" << duration;
        return;
    }
    QStringList changed;
    // Collected before any change, since each resize moves the clips after it.
    for (const QString &uuid : m_document->sortedClipsOfTrack(trackUuid)) {
        const QSharedPointer<DocClip> clip = m_document->clip(uuid);
        if (SimpleTimelineNavigator::isPhotoOrColorClip(clip) && clip->duration() != duration)
            changed << uuid;
    }
    if (changed.isEmpty())
        return;
    SimpleTimelineGroupGuard group(this, QStringLiteral("Apply duration to all"));
    for (const QString &uuid : qAsConst(changed))
        applyDurationToClip(uuid, duration);
}

// Sets an audio clip's loop flag; silence clips and clips without a Loop property are refused.
void SimpleTimelineCommands::applyLoop(const QString &clipUuid, bool loop)
{
    if (!canRun("applyLoop()"))
        return;
    const QSharedPointer<DocClip> clip = m_document->clip(clipUuid);
    if (!clip) {
        qWarning() << ST_FAILED("applyLoop") "Null audio clip";
        return;
    }
    if (clip->type() != Enums::AudioClip) {
        qWarning() << ST_FAILED("applyLoop") "Trying to loop non'audio clip" << clip->type();
        return;
    }
    if (SimpleTimelineNavigator::isSilenceClip(clip)) {
        qWarning() << ST_FAILED("applyLoop") "Trying to loop silence clip";
        return;
    }
    // An open silence drag is closed first, so the loop change is an undo step of its own.
    if (m_audioSilenceChangeActive)
        closeAudioSilenceChange();
    const QVariant current = clip->property(Loop);
    if (!current.isValid()) {
        qWarning() << ST_FAILED("applyLoop") "Loop property was not found";
        return;
    }
    if (current.toBool() != loop)
        m_document->setClipPropertyUndoable(clipUuid, Loop, loop, false);
}

// ---- motion effects -----------------------------------------------------------------------

void SimpleTimelineCommands::applyMotionToClip(const QString &clipUuid,
                                               const QString &motionLibUuid)
{
    // Replaces the clip's motion clips with one effect clip on the effect track above the main
    // video track, spanning the clip; NoMotionUuid just empties the list.
    if (!canRun("applyMotionToClip()"))
        return;
    const QSharedPointer<DocClip> clip = m_document->clip(clipUuid);
    if (!clip) {
        qWarning() << ST_FAILED("applyMotionToClip") "Null source";
        return;
    }
    if (!clip->hasProperty(MotionEffects)) {
        qWarning() << ST_FAILED("applyMotionToClip") "Trying to apply moution to clip which can't "
                                                     "have motion effets:"
                   << clip->type();
        return;
    }
    SimpleTimelineGroupGuard group(this, QStringLiteral("Change motion"));
    // The old effect clips go first; a failure below rolls them back with the group.
    for (const QString &uuid : listProperty(clip, MotionEffects)) {
        if (m_document->clip(uuid))
            m_document->deleteClip(uuid);
    }
    if (sameUuid(motionLibUuid, NoMotionUuid)) {
        m_document->setClipPropertyUndoable(clipUuid, MotionEffects, QStringList(), false);
        return;
    }
    const QString track = m_document->effectTrackAbove(m_document->mainVideoTrack(false));
    if (track.isEmpty()) {
        qWarning() << ST_FAILED("applyMotionToClip") "Cant find motions track";
        group.fail();
        return;
    }
    const QString effect = m_document->addClip(Enums::EffectClip, track, motionLibUuid,
                                               clip->position(), clip->duration());
    if (effect.isEmpty() || !m_document->clip(effect)) {
        qCritical() << ST_FAILED("applyMotionToClip") "Cant create effect clip";
        // The old effect clips come back with the rest of the group.
        group.fail();
        return;
    }
    if (sameUuid(motionLibUuid, RandomMotionUuid) && m_randomMotionPicker) {
        const QString look = m_randomMotionPicker();
        if (!look.isEmpty() && Application::instance()) {
            m_document->setClipPropertyUndoable(
                effect, EffectProperties,
                Application::instance()
                    ->libraryItemData(Enums::EffectClip, look, MediaLibraryModel::PropertiesRole)
                    .toHash(),
                false);
        }
    }
    m_document->setClipPropertyUndoable(clipUuid, MotionEffects, QStringList{effect}, false);
}

// Applies the motion to photo clips only, and only where something differs: always for random, for
// an empty list unless the choice is none, for more than one effect, or for a single effect that
// is missing or of another item.
void SimpleTimelineCommands::applyMotionToAll(const QString &trackUuid,
                                              const QString &motionLibUuid)
{
    if (!canRun("applyMotionToAll()"))
        return;
    if (trackUuid.isEmpty()) {
        qWarning() << ST_FAILED("applyMotionToAll") "Track uuid is empty";
        return;
    }
    if (motionLibUuid.isEmpty()) {
        qWarning() << ST_FAILED("applyMotionToAll") "MotionLibUuid is empty";
        return;
    }
    const bool random = sameUuid(motionLibUuid, RandomMotionUuid);
    const bool none = sameUuid(motionLibUuid, NoMotionUuid);
    QStringList changed;
    for (const QString &uuid : m_document->sortedClipsOfTrack(trackUuid)) {
        const QSharedPointer<DocClip> clip = m_document->clip(uuid);
        if (!clip || clip->type() != Enums::PhotoClip || !clip->hasProperty(MotionEffects))
            continue;
        const QStringList list = listProperty(clip, MotionEffects);
        bool change = random || (list.isEmpty() && !none) || list.size() > 1;
        if (list.size() == 1) {
            const QSharedPointer<DocClip> effect = m_document->clip(list.first());
            change = change || !effect || !sameUuid(effect->libraryUuid(), motionLibUuid);
        }
        if (change)
            changed << uuid;
    }
    if (changed.isEmpty())
        return;
    SimpleTimelineGroupGuard group(this, QStringLiteral("Apply motion to all"));
    for (const QString &uuid : qAsConst(changed))
        applyMotionToClip(uuid, motionLibUuid);
}

// ---- audio row silence --------------------------------------------------------------------

void SimpleTimelineCommands::changeAudioSilence(const QString &clipUuid, Time silence)
{
    // Sets the silence before an audio clip during a drag. The first call opens a "Move clip"
    // group and leaves it open; later calls add to it until closeAudioSilenceChange ends it.
    // Example: previous clip ends at 4s and silence is 1.5s: clips from 4s move 1.5s later and a
    // 1.5s silence clip is added at 4s.
    if (!canRun("changeAudioSilence()"))
        return;
    // A drag must not start inside another group, and a running drag must still have its group.
    if (!m_audioSilenceChangeActive && m_groupDepth > 0) {
        qWarning() << ST_FAILED("changeAudioSilence") "When audio silence change is started there "
                                                      "must be no active commands";
        return;
    }
    if (m_audioSilenceChangeActive && m_groupDepth <= 0) {
        qWarning() << ST_FAILED("changeAudioSilence") "Need active undo group started";
        return;
    }
    QString track;
    const QSharedPointer<DocClip> clip =
        sourceClip("changeAudioSilence()", clipUuid, track, "Null audio clip");
    if (!clip)
        return;
    if (clip->type() != Enums::AudioClip) {
        qWarning() << ST_FAILED("changeAudioSilence") "Trying to add silence to non'audio clip";
        return;
    }
    if (SimpleTimelineNavigator::isSilenceClip(clip)) {
        qWarning() << ST_FAILED(
            "changeAudioSilence") "Trying to change silence of existing silence clip";
        return;
    }
    if (silence < Time()) {
        qWarning() << ST_FAILED("changeAudioSilence") "Trying to apply silence with negative size:"
                   << silence;
        return;
    }
    QSharedPointer<DocClip> prev = m_navigator->prevClip(clip);
    QSharedPointer<DocClip> s;
    Time base;
    // A silence clip before the clip is measured from its start, so its own length is replaced;
    // otherwise from the previous clip's end, or from Time() with no previous clip.
    if (prev && SimpleTimelineNavigator::isSilenceClip(prev)) {
        s = prev;
        base = prev->position();
    } else if (prev) {
        base = prev->end();
    }
    const Time target = base + silence;
    const Time position = clip->position();
    if (target == position)
        return;
    if (!m_audioSilenceChangeActive) {
        beginGroup(QStringLiteral("Move clip"));
        m_audioSilenceChangeActive = true;
    }
    // A silence set to zero deletes the silence clip. Example: silence at 3s lasting 1s before a
    // clip at 4s: the clips from 4s move 1s earlier.
    if (s && silence.isZero()) {
        m_document->deleteClip(s->uuid());
        s.reset();
    }
    if (s)
        m_document->setClipPropertyUndoable(s->uuid(), ClipDuration, QVariant::fromValue(silence),
                                            false);
    // Clips from the clip's position on move to the target; the silence clip itself is left out.
    moveClips_helper(track, position, target - position, QStringList{s ? s->uuid() : QString()});
    // A new silence clip fills the gap from base when none was there.
    if (!s && Time() < silence) {
        const QString added =
            m_document->addClip(Enums::AudioClip, track, SilenceItemUuid, base, silence);
        if (added.isEmpty() || !m_document->clip(added)) {
            qCritical() << ST_FAILED("changeAudioSilence") "Can't create silence clip";
            // The shift would leave a gap nothing fills: the drag is rolled back when it ends.
            failGroup();
        }
    }
}

// Ends a drag's group; endGroup drops it when it failed or changed nothing.
void SimpleTimelineCommands::closeAudioSilenceChange()
{
    if (!m_audioSilenceChangeActive)
        return;
    m_audioSilenceChangeActive = false;
    endGroup();
}
