#pragma once

#include "core/time.h"
#include "document/types.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>

class DocClip;
class Document;

// Finds neighbours and insertion points on the storyboard's rows. Neighbours are always taken
// in the position order of the clip's own track.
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
    QSharedPointer<DocClip> rightTransitionClip(QSharedPointer<const DocClip> clip) const;
    QSharedPointer<DocClip> rightTransitionClip(const QString &clipUuid) const;

    static bool isPhotoOrColorClip(QSharedPointer<const DocClip> clip);
    static bool isPhotoOrColorType(Enums::ClipType type);
    static bool isSilenceClip(QSharedPointer<const DocClip> clip);
    bool isSilenceClip(const QString &clipUuid) const;

private:
    QSharedPointer<DocClip> neighbour(QSharedPointer<const DocClip> clip, int step) const;

    QPointer<Document> m_document;
};
