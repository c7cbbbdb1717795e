/*
 * Shared scaffolding for the document tests: a main() macro that runs a QTest object inside the
 * program's Application, and helpers that build library items, fill libraries and create a ready
 * project. Tests usually start with newProject, which makes the new document current and stocks
 * its libraries with items under fixed uuids such as {video}, {audio} and {photo}. Clips added
 * later refer to those uuids. undoSnapshotOf turns a document's clips and tracks into text, so two
 * states of a document can be checked for equality with one QMap comparison.
 */
#pragma once

#include "application.h"
#include "core/time.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"

#include <QBrush>
#include <QDebug>
#include <QMap>
#include <QSize>
#include <QStandardPaths>
#include <QTest>
#include <QVector>

// Tests of the document model run inside the program's application object, which serves the
// libraries that clips are made from.
#define VVE_DOCUMENT_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        Application app(argc, argv);                                                               \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

namespace DocTest {

inline Time sec(double s)
{
    // Converts seconds to ticks by truncating the product, so sec(1.5) is 1.5 × TicksPerSecond
    // ticks and any fraction of a tick is dropped.
    return Time(qint64(s * Time::TicksPerSecond));
}

inline MediaLibraryItem item(Enums::ClipType type, const QString &uuid, Time duration = Time(),
                             QSize imageSize = QSize(), int rotation = 0)
{
    MediaLibraryItem it;
    it.type = type;
    it.uuid = uuid;
    // Only non-default values become properties: a zero duration, an invalid size or a zero
    // rotation leave the key out, so a photo built with Time() has no Duration entry at all.
    if (!duration.isZero())
        it.properties.insert(QStringLiteral("Duration"), QVariant::fromValue(duration));
    if (imageSize.isValid())
        it.properties.insert(QStringLiteral("ImageSize"), imageSize);
    if (rotation != 0)
        it.properties.insert(QStringLiteral("Rotation"), rotation);
    return it;
}

// Puts items into the library that serves their type.
inline void addToLibrary(Document *doc, const QVector<MediaLibraryItem> &items)
{
    for (const MediaLibraryItem &it : items) {
        // Visual and audio items go to the document's own library; every other type goes to the
        // application-wide library for that type. Each item is merged by its own call.
        MediaLibraryModel *model = Enums::isVisualClipType(it.type) || it.type == Enums::AudioClip
                                       ? doc->mediaLibraryModel()
                                       : Application::instance()->libraryModel(it.type);
        model->mergeItems({it});
    }
}

// A document made current, with a 10 s 1920x1080 video, a 20 s audio, a photo, a colour,
// a text preset, an effect and a transition in its libraries.
inline Document *newProject(QObject *parent, Enums::DocType type = Enums::Pro,
                            double aspect = 16.0 / 9.0)
{
    auto *doc = new Document(type, aspect, parent);
    Application::instance()->setCurrentDocument(doc);
    MediaLibraryItem color = item(Enums::ColorClip, QStringLiteral("{color}"));
    color.brush = QBrush(Qt::red);
    MediaLibraryItem text = item(Enums::TextClip, QStringLiteral("{preset}"));
    text.properties.insert(QStringLiteral("TextColor"), QColor(Qt::green));
    MediaLibraryItem effect = item(Enums::EffectClip, QStringLiteral("{effect}"));
    effect.properties.insert(QStringLiteral("Strength"), 0.5);
    effect.title = QStringLiteral("Blur");
    MediaLibraryItem transition = item(Enums::TransitionClip, QStringLiteral("{transition}"));
    transition.properties.insert(QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}"),
                                 QStringLiteral("{shader}"));
    // The video is 10 s at 1920x1080 and the audio 20 s; the tests derive their expected durations
    // and crop rects from these numbers.
    addToLibrary(doc,
                 {item(Enums::VideoClip, QStringLiteral("{video}"), sec(10), QSize(1920, 1080)),
                  item(Enums::AudioClip, QStringLiteral("{audio}"), sec(20)),
                  item(Enums::PhotoClip, QStringLiteral("{photo}"), Time(), QSize(800, 600)), color,
                  text, effect, transition});
    return doc;
}

// Every clip's uuid, track and properties, as the invariant compares them.
inline QMap<QString, QString> undoSnapshotOf(Document *doc)
{
    QMap<QString, QString> result;
    for (const QString &uuid : doc->clipUuids()) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        QString text;
        QDebug dbg(&text);
        // Both the document's clip-to-track map and the clip's own track uuid are written, so a
        // snapshot differs if either one goes out of step with the other.
        dbg << doc->trackOfClip(uuid) << clip->trackUuid();
        const auto props = clip->properties();
        QStringList keys = props.keys();
        // Keys are sorted so the text does not depend on the iteration order of the property map.
        keys.sort();
        for (const QString &k : keys)
            dbg << k << props.value(k);
        dbg << clip->duration() << clip->position();
        result.insert(uuid, text);
    }
    QString tracks;
    // Track order and aspect ratio go under one extra key, so a changed track order shows up even
    // when no clip moved.
    QDebug(&tracks) << doc->trackUuidsByIndex() << doc->aspectRatio();
    result.insert(QStringLiteral("~tracks"), tracks);
    return result;
}

} // namespace DocTest
