/*
 * Registers fifty library videos, each 600 seconds long at 1920x1080. Then lays the requested
 * clips round-robin over the main video track and three added video tracks, each clip one second
 * long.
 */
#pragma once

#include "application.h"
#include "document/document.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"

#include <QFileInfo>
#include <QSize>
#include <QVector>

// Makes the document current and fills it with the given number of clips on four video tracks,
// over 50 library videos.
inline void fillBenchProject(Document *doc, int clips)
{
    // Clips find their library through the current project.
    Application::instance()->setCurrentDocument(doc);
    QVector<MediaLibraryItem> items;
    for (int i = 0; i < 50; ++i) {
        MediaLibraryItem it = MediaLibraryItem::create();
        it.type = Enums::VideoClip;
        it.folders = QStringList{MediaFolderUuid};
        it.fileInfo = QFileInfo(QStringLiteral("/media/video%1.mp4").arg(i));
        it.properties.insert(QStringLiteral("Duration"),
                             QVariant::fromValue(Time(600 * Time::TicksPerSecond)));
        it.properties.insert(QStringLiteral("ImageSize"), QSize(1920, 1080));
        items.append(it);
    }
    doc->mediaLibraryModel()->mergeItems(items);
    QStringList tracks{doc->mainVideoTrack(true)};
    for (int t = 1; t < 4; ++t)
        tracks.append(doc->addTrackAt(Enums::VideoTrack, t));
    // Clip i goes on track i % 4 and uses video i % 50, starting at (i / 4) * 2 seconds. Clip 9,
    // for example, lands on track 1 at 4 s with video 9, so each track holds a clip every two
    // seconds with one-second gaps between them.
    for (int i = 0; i < clips; ++i) {
        const QString clip = doc->createClip(
            Enums::VideoClip, tracks.at(i % 4), items.at(i % 50).uuid,
            Time(qint64(i / 4) * 2 * Time::TicksPerSecond), Time(Time::TicksPerSecond));
        // Volume runs from 40 to 89 as i cycles.
        doc->setClipProperty(clip, QStringLiteral("Volume"), 40 + i % 50);
    }
}
