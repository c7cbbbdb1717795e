/*
 * Builds documents for playback tests directly through Document's load calls, without undo
 * commands. PlaybackDoc owns a heap Document and deletes it on destruction. Tracks are numbered in
 * the order they are added, and durations are recomputed after each clip so later positions and
 * compositions see current lengths. Times are in units of 100 ns, so Sec is ten million of them.
 */
#pragma once

#include "core/time.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/types.h"
#include "repositories/medialibraryitem.h"

#include <QBrush>
#include <QFileInfo>
#include <QSharedPointer>
#include <QSize>
#include <QVariant>

// A document built clip by clip for playback tests, without undo commands.
class PlaybackDoc
{
public:
    static constexpr qint64 Sec = 10000000;

    PlaybackDoc() : doc(new Document()) {}
    ~PlaybackDoc() { delete doc; }

    QString addTrack(Enums::TrackType type, const QHash<QString, QVariant> &props = {})
    {
        // The same counter names and orders tracks: {track-0} gets index 0, {track-1} index 1, and
        // so on.
        const QString uuid = QStringLiteral("{track-%1}").arg(m_tracks);
        doc->loadTrack(type, uuid, m_tracks++, props);
        return uuid;
    }

    // A clip of a media item; `mediaDuration` 0 makes a clip of its own duration.
    QSharedPointer<DocClip> addClip(const QString &track, Enums::ClipType type, const QString &uuid,
                                    qint64 position, qint64 duration, const QString &file = {},
                                    qint64 mediaDuration = 0, const QString &libraryUuid = {},
                                    QSize imageSize = QSize(), bool hasAudio = false)
    {
        MediaLibraryItem item;
        item.type = type;
        // Without a library uuid the item takes the clip's uuid plus "-item".
        item.uuid = libraryUuid.isEmpty() ? uuid + QStringLiteral("-item") : libraryUuid;
        if (!file.isEmpty())
            item.fileInfo = QFileInfo(file);
        if (mediaDuration)
            item.properties.insert(QStringLiteral("Duration"),
                                   QVariant::fromValue(Time(mediaDuration)));
        if (imageSize.isValid())
            item.properties.insert(QStringLiteral("ImageSize"), imageSize);
        if (hasAudio)
            item.properties.insert(QStringLiteral("HasAudioSubtrack"), true);
        if (type == Enums::ColorClip)
            item.brush = QBrush(Qt::red);
        auto clip = QSharedPointer<DocClip>::create(type, track, item, Time(position),
                                                    Time(duration), uuid);
        // A clip shorter than its media gets the rest as a right trim: 2 s of media in a 1.5 s
        // clip trims 0.5 s. Clips for which hasOwnMediaLength is false are left untrimmed.
        if (mediaDuration && mediaDuration > duration && clip->hasOwnMediaLength())
            clip->setProperty(QStringLiteral("RightTrimSize"),
                              QVariant::fromValue(Time(mediaDuration - duration)));
        doc->loadClip(clip, track);
        // Recomputing after each load keeps the document's durations current for the next clip.
        doc->updateDurations();
        return clip;
    }

    // The frame-numbered fixture cut by half a frame, so that the frame of timeline position
    // n x 333333 is fixture frame n, away from any frame boundary.
    QSharedPointer<DocClip> addFrameCountClip(const QString &track, const QString &file)
    {
        // Half a frame is 166666 units. Timeline position n x 333333 then maps to media n x 333333
        // + 166666, the middle of frame n.
        constexpr qint64 half = 333333 / 2;
        auto v =
            addClip(track, Enums::VideoClip, QStringLiteral("v"), 0, 2 * Sec - half, file, 2 * Sec);
        v->setProperty(QStringLiteral("LeftTrimSize"), QVariant::fromValue(Time(half)));
        // addClip gave the clip a right trim of half a frame, because the media was longer than
        // the clip; resetting it to 0 moves that half frame to the left side.
        v->setProperty(QStringLiteral("RightTrimSize"), QVariant::fromValue(Time(0)));
        doc->updateDurations();
        return v;
    }

    // Stores a TransitionInfo under the property named by side, holding the length, the overlapped
    // clip and the library uuid.
    static void setTransition(const QSharedPointer<DocClip> &clip, const QString &side,
                              qint64 duration, const QString &other, const QString &third)
    {
        TransitionInfo info;
        info.duration = Time(duration);
        info.overlappedClipUuid = other;
        info.libraryUuid = third;
        clip->setProperty(side, QVariant::fromValue(info));
    }

    Document *doc;

private:
    int m_tracks = 0;
};
