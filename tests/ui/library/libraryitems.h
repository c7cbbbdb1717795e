/*
 * Builds MediaLibraryItem values for tests from a small description with defaults: a video clip,
 * five seconds long, with audio, every permission granted and no flags set. The chainable setters
 * change one field each. item() turns the description into an item, and fillModel converts a list
 * of them and merges it into a MediaLibraryModel. The video(), photo(), audio() and effect()
 * helpers start a description of one clip type.
 */
#pragma once

#include "core/time.h"
#include "document/types.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"

#include <QFileInfo>
#include <QString>
#include <QUuid>

// Library items as the tests need them: a type, a title, the permissions and the flags the
// views read, without an import.
struct TestItem
{
    // Decides which type-dependent properties item() adds: duration, audio subtrack or brush.
    Enums::ClipType type = Enums::VideoClip;
    QString title;
    bool removable = true;
    bool placeable = true;
    bool showInShell = true;
    bool missing = false;
    bool used = false;
    bool hasAudio = true;
    QString path;
    // Used only for video and audio clips, through Time::fromMsec.
    qint64 durationMs = 5000;

    TestItem &withType(Enums::ClipType t) { type = t; return *this; }
    TestItem &notRemovable() { removable = false; return *this; }
    TestItem &fileMissing() { missing = true; return *this; }
    TestItem &usedOnTimeline() { used = true; return *this; }
    TestItem &withoutAudio() { hasAudio = false; return *this; }
    TestItem &atPath(const QString &p) { path = p; return *this; }

    // Each call makes a new uuid, so calling it twice on one description gives two distinct items.
    MediaLibraryItem item() const
    {
        MediaLibraryItem it;
        it.type = type;
        it.uuid = QUuid::createUuid().toString();
        // An empty title falls back to the uuid, which keeps titles distinct.
        it.title = title.isEmpty() ? it.uuid : title;
        it.permission.Play = true;
        it.permission.PlaceOnTimeline = placeable;
        it.permission.Remove = removable;
        it.permission.ShowInShell = showInShell;
        it.permission.Rename = true;
        it.isFileMissing = missing;
        it.isUsed = used;
        // Without a path the item keeps a default-constructed fileInfo.
        if (!path.isEmpty())
            it.fileInfo = QFileInfo(path);
        if (type == Enums::VideoClip || type == Enums::AudioClip)
            it.properties.insert(MediaLibraryItemProperties::Duration,
                                 QVariant::fromValue(Time::fromMsec(durationMs)));
        if (type == Enums::VideoClip)
            it.properties.insert(MediaLibraryItemProperties::HasAudioSubtrack, hasAudio);
        if (type == Enums::ColorClip)
            it.brush = QBrush(QColor(0x00, 0x78, 0xD7));
        return it;
    }
};

// Every other field keeps its default from the struct.
inline TestItem itemOfType(Enums::ClipType type, const QString &title)
{
    TestItem t;
    t.type = type;
    t.title = title;
    return t;
}

inline TestItem video(const QString &title = QString())
{
    return itemOfType(Enums::VideoClip, title);
}

inline TestItem photo(const QString &title = QString())
{
    return itemOfType(Enums::PhotoClip, title);
}

inline TestItem audio(const QString &title = QString())
{
    return itemOfType(Enums::AudioClip, title);
}

inline TestItem effect(const QString &title = QString())
{
    return itemOfType(Enums::EffectClip, title);
}

// Converts all descriptions first, then makes a single mergeItems call on the model.
inline void fillModel(MediaLibraryModel &model, const QVector<TestItem> &items)
{
    QVector<MediaLibraryItem> list;
    for (const TestItem &t : items)
        list.append(t.item());
    model.mergeItems(list);
}
