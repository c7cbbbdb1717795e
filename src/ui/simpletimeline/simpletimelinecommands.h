#pragma once

#include "core/time.h"
#include "document/types.h"
#include "ui/simpletimeline/preparedclip.h"

#include <QHash>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <functional>

class DocClip;
class Document;
class MediaLibraryItem;
class SimpleTimelineNavigator;
class QUndoCommand;

// The storyboard's edit commands. Every public operation checks its inputs, then runs as one
// undo group of primitive document edits; a refusal logs "<op>() FAILED! <reason>" and changes
// nothing. A failure after the first change undoes the whole outermost group, and a group that
// changed nothing leaves nothing on the undo stack.
class SimpleTimelineCommands
{
public:
    SimpleTimelineCommands();
    SimpleTimelineCommands(const SimpleTimelineCommands &) = delete;
    SimpleTimelineCommands &operator=(const SimpleTimelineCommands &) = delete;

    // Group control and state.
    void setDocument(Document *document);
    void setNavigator(SimpleTimelineNavigator *navigator);
    void beginGroup(const QString &text);
    void endGroup();
    bool isGroupActive() const;
    bool isAudioSilenceChangeActive() const;

    // Picks the look of the "Random" transition; without one the look is left unset.
    void setRandomTransitionPicker(std::function<QString()> picker);
    // Picks the item whose look the "Random" motion effect takes.
    void setRandomMotionPicker(std::function<QString()> picker);

    // Placing, removing and reordering.
    void createClip(QString trackUuid, Enums::ClipType type, const QString &libUuid,
                    const Time &duration, int index);
    void createClip(QString trackUuid, const PreparedClip &prepared, int index);
    // Reads what a clip of the item needs from the item (a copy taken on the GUI thread) and
    // its media; changes nothing, so any thread may call it.
    static PreparedClip prepareClip(const MediaLibraryItem &item, Enums::ClipType type,
                                    const Time &duration);
    void deleteClip(const QString &clipUuid);
    void moveClip(const QString &clipUuid, int oldIndex, int newIndex);

    // Split and duplicate.
    void splitClip(const QString &clipUuid, Time time);
    void duplicateClip(const QString &clipUuid);

    // Trim, speed, duration and loop.
    void applyTrim(const QString &clipUuid, const TimePair &trims);
    void applySpeed(const QString &clipUuid, double speed);
    void applyDurationToClip(const QString &clipUuid, Time duration);
    void applyDurationToAll(const QString &trackUuid, Time duration);
    void applyLoop(const QString &clipUuid, bool loop);

    // Motion effects.
    void applyMotionToClip(const QString &clipUuid, const QString &motionLibUuid);
    void applyMotionToAll(const QString &trackUuid, const QString &motionLibUuid);

    // Audio row silence.
    void changeAudioSilence(const QString &clipUuid, Time silence);
    void closeAudioSilenceChange();

    // Transitions.
    void applyTransitionToClip(const QString &clipUuid, const QString &transitionLibUuid);
    void applyTransitionToAll(const QString &trackUuid, const QString &transitionLibUuid);
    QVariantHash transitionParameters(const QString &libUuid);
    Time defaultTransitionDuration(const QString &libUuid);
    Time transitionDuration(const QString &libUuid, Time leftDuration, Time rightDuration);
    Time transitionDurationForClips(const QString &libUuid, QSharedPointer<const DocClip> left,
                                    QSharedPointer<const DocClip> right);

    // Helpers; each needs an open group.
    void moveClip_helper(QSharedPointer<const DocClip> clip, const Time &offset);
    void moveClips_helper(const QString &trackUuid, const TimePair &range, const Time &offset,
                          const QStringList &excluded);
    void moveClips_helper(const QString &trackUuid, const Time &from, const Time &offset,
                          const QStringList &excluded);
    void alignEffectClips_helper(QSharedPointer<const DocClip> clip);
    void fitLinkedClips_helper(QSharedPointer<const DocClip> clip, const Time &shift);
    Time resizeTransition_helper(QSharedPointer<const DocClip> leftClip,
                                 QSharedPointer<const DocClip> rightClip,
                                 QSharedPointer<const DocClip> transitionClip, Time newDuration);
    void removeTransitions_helper(QSharedPointer<const DocClip> clip, bool left, bool right);
    void adjustTransitionsDuration_helper(QSharedPointer<const DocClip> clip, Time newDuration);
    void normalizeAudioSilence_helper(const QString &trackUuid);
    void normalizeAudioFades_helper(QSharedPointer<const DocClip> clip);
    QSharedPointer<const DocClip> duplicateClip_helper(QSharedPointer<const DocClip> source,
                                                       const Time &position,
                                                       QStringList skippedKeys);
    // Returns false when a copy of an owned clip could not be made.
    bool splitClip_helper(QSharedPointer<const DocClip> source, QSharedPointer<const DocClip> copy,
                          Time time);

    static const QString NoneTransitionUuid;
    static const QString RandomTransitionUuid;
    static const QString DefaultLengthKey;
    static const QString NoMotionUuid;
    static const QString RandomMotionUuid;

private:
    friend class SimpleTimelineGroupGuard;
    // Marks the open group as failed: it is undone when the outermost group closes.
    void failGroup();
    bool canRun(const char *op) const;
    // The clip and its track, or null after logging why there is none.
    QSharedPointer<DocClip> sourceClip(const char *op, const QString &clipUuid, QString &track,
                                       const char *missingReason = "Null source") const;
    bool checkHelper(const char *op) const;
    // Clears a transition's two records that have no transition clip (records of older
    // projects); returns the length the neighbours overlapped by, 0 when the records disagree.
    Time dropTransitionRecords(QSharedPointer<const DocClip> leftClip,
                               QSharedPointer<const DocClip> rightClip);
    QString addTransitionClip(const QString &libUuid, const Time &position, const Time &duration,
                              const QString &leftUuid, const QString &rightUuid);

    QHash<QString, QVariantHash> m_transitionParameters;
    QHash<QString, Time> m_defaultTransitionDurations;
    QPointer<Document> m_document;
    SimpleTimelineNavigator *m_navigator = nullptr;
    int m_groupDepth = 0;
    // The macro of the outermost open group, and whether it sits inside a macro that someone
    // else opened on the document.
    const QUndoCommand *m_groupCommand = nullptr;
    bool m_groupNested = false;
    bool m_audioSilenceChangeActive = false;
    bool m_groupFailed = false;
    std::function<QString()> m_randomTransitionPicker;
    std::function<QString()> m_randomMotionPicker;
};
