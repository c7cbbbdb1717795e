#pragma once

#include "core/time.h"
#include "document/types.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>

class DocClip;
class Document;

// Finds neighbours and insertion points on the storyboard's rows. Neighbours are always taken
// in the position order of the clip's own track. Nothing is kept but the document: every answer
// is read from the document at the call, so the answers stay right between the steps of one
// edit, before any view has caught up. A missing document, a null clip, an unknown uuid or an
// index out of range give the empty answer (null, 0, false, an empty record). Used on the GUI
// thread; the document's accessors take its read lock for each query.
class SimpleTimelineNavigator
{
public:
    SimpleTimelineNavigator() = default;
    explicit SimpleTimelineNavigator(Document *document);

    Document *document() const;
    void setDocument(Document *document);

    QSharedPointer<DocClip> clipAt(const QString &trackUuid, int index) const;
    Time insertionTime(const QString &trackUuid, int index) const;
    Time trackEnd(const QString &trackUuid) const;

    QSharedPointer<DocClip> prevClip(QSharedPointer<const DocClip> clip) const;
    QSharedPointer<DocClip> prevClip(const QString &clipUuid) const;
    QSharedPointer<DocClip> nextClip(QSharedPointer<const DocClip> clip) const;
    QSharedPointer<DocClip> nextClip(const QString &clipUuid) const;
    // The clip that many places away in the clip's track (negative: earlier).
    QSharedPointer<DocClip> neighbourClip(QSharedPointer<const DocClip> clip, int offset) const;
    QSharedPointer<DocClip> neighbourClip(const QString &clipUuid, int offset) const;
    static TransitionInfo rightTransition(QSharedPointer<const DocClip> clip);
    QSharedPointer<DocClip> rightTransitionClip(QSharedPointer<const DocClip> clip) const;
    QSharedPointer<DocClip> rightTransitionClip(const QString &clipUuid) const;

    static bool isPhotoOrColorClip(QSharedPointer<const DocClip> clip);
    static bool isPhotoOrColorType(Enums::ClipType type);
    static bool isSilenceClip(QSharedPointer<const DocClip> clip);
    bool isSilenceClip(const QString &clipUuid) const;

private:
    QPointer<Document> m_document;
};
