#pragma once

#include "document/types.h"

#include <QHash>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>

class DocClip;
class Document;

// What plays at one timeline position: the main video clip, the clip it is in a transition with,
// the effect, transition and text clips that apply and the clips whose sound is heard. Built
// afresh for every position; the builders only read the document.
class VideoPlayInfo
{
public:
    VideoPlayInfo();
    VideoPlayInfo(const VideoPlayInfo &other);
    VideoPlayInfo &operator=(const VideoPlayInfo &other);
    ~VideoPlayInfo();

    // Resets every field but the position.
    void clear();
    // The picture build; `position` must be set first. Always true.
    bool buildForVideo(const Document *document, const QString *selectedClipUuid, bool untrimmed);
    // The audio build. Always true.
    bool build(const Document *document, const QString *selectedClipUuid, bool untrimmed);
    // The clips to render: main clip, transition-to clip, then every other video clip.
    QStringList clipUuids() const;

    // The picture build restricted to the main video track's picture clips and their
    // attachments.
    bool buildForMainTrack(const Document *document);
    // A readable description for diagnostic dumps.
    QString toText() const;

    // Visits the unmuted tracks of the given types in index order, each with the clips of it
    // that the document knows, in the document's order.
    using TrackVisitor = std::function<void(const QString &track, Enums::TrackType type,
                                            const QVector<QSharedPointer<DocClip>> &clips)>;
    static void walkTracks(const Document &document, std::initializer_list<Enums::TrackType> types,
                           const TrackVisitor &visit);
    static QVector<QSharedPointer<DocClip>> clipsOfTrack(const Document &document,
                                                         const QString &track);

    // The library uuid of the active transition's definition. The transition property names the
    // transition clip that carries it; a file of the older form names the library item directly.
    static QString transitionDefinitionUuid(const Document *document, const TransitionInfo &info);
    // The transition clip a transition property names, or null (older form, or no such clip).
    static QSharedPointer<const DocClip> transitionClip(const Document *document,
                                                        const TransitionInfo &info);

    QHash<QString, QSharedPointer<const DocClip>> clips;
    qint64 position = -1;
    qint64 duration = -1;
    QString mainUuid;
    QString transitionTo;
    QVector<QString> effects;
    QVector<QString> texts;
    QSet<QString> audio;
    TransitionInfo transitionInfo;
    float transitionProgress = -1.0f;

private:
    // Clears and takes the document's graphical duration; false without a document.
    bool beginBuild(const Document *document);
    void addWithAttachments(const Document *document, const QString &uuid,
                            const QString *selectedClipUuid, bool untrimmed);
    void evaluateTransitions(const DocClip &clip);
    void putClip(const QSharedPointer<const DocClip> &clip);
};

// Reads a transition property; anything that is not a transition reads as duration 0.
TransitionInfo transitionInfoFromVariant(const QVariant &value);
