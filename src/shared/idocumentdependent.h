#pragma once

#include "core/time.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class DocClip;
class Document;
class QObject;
struct ClipShift;

// Mixed into a QObject that follows the application's current document: keeps it connected to
// the signal groups it asked for and turns those signals into calls of its hooks.
class IDocumentDependent
{
public:
    enum SignalGroup {
        Durations = 0x01,
        AspectRatio = 0x02,
        TrackStructure = 0x04,
        TrackProperties = 0x08,
        ClipStructure = 0x10,
        ClipProperties = 0x20,
        AllGroups = 0xFF
    };

    IDocumentDependent(int groups, QObject *owner);
    virtual ~IDocumentDependent();

    virtual void onDocumentChanged(Document *document) = 0;
    virtual void onDocGraphicalDurationChanged(const Time &duration);
    virtual void onDocTotalDurationChanged(const Time &duration);
    virtual void onDocAspectRatioChanged(double aspectRatio);
    virtual void onDocTrackAdded(const QString &trackUuid);
    virtual void onDocTrackDeleted(const QString &trackUuid);
    virtual void onDocTrackIndexChanged(const QString &trackUuid, int oldIndex, int newIndex);
    virtual void onDocTrackPropertyChanged(const QString &trackUuid, const QString &property,
                                           const QVariant &value);
    virtual void onDocClipAdded(const QString &clipUuid, const QString &newTrackUuid);
    virtual void onDocClipDeleted(const QString &clipUuid, const QString &oldTrackUuid);
    virtual void onDocClipMovedToAnotherTrack(const QString &clipUuid, const QString &oldTrackUuid,
                                              const QString &newTrackUuid);
    // Every property change but the positions a shift moves: those come at once, in
    // onDocClipsShifted, so that a shift of a long row is one call and not one per clip.
    virtual void onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                          const QVariant &value);
    virtual void onDocClipsShifted(const ClipShift &shift);

    Document *document() const;
    bool hasDocument() const;
    void addConnection(const QMetaObject::Connection &connection);
    void disconnectAll();

    // Reached through the application's signal and the start-up timer.
    void onAppDocumentChanged(Document *document);

private:
    void onFollowedDocumentDestroyed();

    const int m_groups;
    bool m_firstChange = true;
    QPointer<Document> m_document;
    QList<QMetaObject::Connection> m_connections;
    QObject *m_owner;
};

// Observer of the property changes of one clip.
class IDocClipDependent : public IDocumentDependent
{
public:
    explicit IDocClipDependent(QObject *owner);
    ~IDocClipDependent() override;

    void onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                  const QVariant &value) override;
    // A shift that moved the watched clip reaches onWatchedClipPropertyChanged as its "ClipPos".
    void onDocClipsShifted(const ClipShift &shift) override;
    virtual void onWatchedClipChanged(QSharedPointer<DocClip> clip) = 0;
    virtual void onWatchedClipPropertyChanged(const QString &property, const QVariant &value) = 0;

    QSharedPointer<DocClip> clip() const { return m_clip; }
    void setClip(QSharedPointer<DocClip> clip);
    void setWatchEnabled(bool enabled) { m_watchEnabled = enabled; }
    bool isWatchEnabled() const { return m_watchEnabled; }

private:
    QSharedPointer<DocClip> m_clip;
    // Where the watched clip was last announced: a shift says which clips it moves by a rule on
    // their earlier positions.
    Time m_watchedPosition;
    bool m_watchEnabled = true;
};
