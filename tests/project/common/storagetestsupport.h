#pragma once

#include "application.h"
#include "core/time.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/document.h"
#include "platform/files/diskwriter.h"
#include "project/convert.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"
#include "shared/settingsprovider.h"
#include "vordesktopapp/vorapplication.h"

#include <QBrush>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

// Storage tests run inside the program's application object (it serves the built-in libraries
// and the current document) with the data and configuration folders in a temporary folder.
#define VVE_STORAGE_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));                        \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));                    \
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));                      \
        Application app(argc, argv);                                                               \
        app.setBuildVersion(QStringLiteral("9.8.7"));                                              \
        new SettingsProvider(VorApplication::appConfigDir() + "/vorvideoeditor.ini",               \
                             QSettings::IniFormat, &app);                                          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

namespace StorageTest {

inline Time sec(double s)
{
    return Time(qint64(s * Time::TicksPerSecond));
}

inline MediaLibraryItem mediaItem(Enums::ClipType type, const QString &uuid,
                                  const QString &filePath = QString(), Time duration = Time())
{
    MediaLibraryItem it;
    it.type = type;
    it.uuid = uuid;
    it.folders = QStringList{MediaFolderUuid};
    it.title = QStringLiteral("Item ") + uuid;
    it.timeAdded = QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::UTC);
    it.permission.Play = true;
    it.permission.Rename = true;
    if (!filePath.isEmpty())
        it.fileInfo = QFileInfo(filePath);
    if (!duration.isZero())
        it.properties.insert(QStringLiteral("Duration"), QVariant::fromValue(duration));
    return it;
}

// The built-in libraries that text, effect and transition clips bind to.
inline void ensureBuiltInLibraries()
{
    Application *app = Application::instance();
    MediaLibraryModel *texts = app->libraryModel(Enums::TextClip);
    if (texts->indexOfUuid(QStringLiteral("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}")).isValid())
        return;
    MediaLibraryItem noPreset;
    noPreset.type = Enums::TextClip;
    noPreset.uuid = QStringLiteral("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}");
    MediaLibraryItem preset = noPreset;
    preset.uuid = QStringLiteral("{preset}");
    texts->mergeItems({noPreset, preset});
    MediaLibraryItem effect;
    effect.type = Enums::EffectClip;
    effect.uuid = QStringLiteral("{effect}");
    effect.properties.insert(QStringLiteral("{487F6BE5-FD33-4B94-9488-753DD498CF25}"), 3);
    app->libraryModel(Enums::EffectClip)->mergeItems({effect});
    MediaLibraryItem transition;
    transition.type = Enums::TransitionClip;
    transition.uuid = QStringLiteral("{transition}");
    app->libraryModel(Enums::TransitionClip)->mergeItems({transition});
}

// A variant's type and file form, for comparing values whatever their comparators.
inline QString describe(const QVariant &v)
{
    const QJsonValue json = convert::clipPropertyToJsonValue(v);
    return QString::number(v.userType()) + QLatin1Char(':') +
           QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), json}})
                                 .toJson(QJsonDocument::Compact));
}

inline QStringList describe(const QHash<QString, QVariant> &hash)
{
    QStringList out;
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it) {
        if (it.key() == QLatin1String("EffectProperties")) {
            const QVariantHash inner = it.value().toHash();
            for (auto e = inner.constBegin(); e != inner.constEnd(); ++e)
                out.append(it.key() + "/" + e.key() + "=" + describe(e.value()));
        } else {
            out.append(it.key() + QLatin1Char('=') + describe(it.value()));
        }
    }
    out.sort();
    return out;
}

// Everything of a document that the project file carries, as text lines.
inline QStringList snapshot(Document *doc)
{
    QStringList out;
    out << "type=" + QString::number(doc->docType()) << "uuid=" + doc->uuid()
        << "title=" + doc->title()
        << "created=" + QString::number(doc->createdTime().toMSecsSinceEpoch())
        << "modified=" + QString::number(doc->modifiedTime().toMSecsSinceEpoch())
        << "export=" + doc->lastExportedPath() << "size=" + describe(doc->size())
        << "aspect=" + QString::number(doc->aspectRatio(), 'g', 17);
    const QMap<int, QString> indexes = doc->trackIndexMap();
    for (auto it = indexes.constBegin(); it != indexes.constEnd(); ++it) {
        DocTrack *t = doc->track(it.value());
        out << QStringLiteral("track %1 %2 %3")
                   .arg(it.key())
                   .arg(it.value())
                   .arg(t ? t->type() : 0);
        if (t) {
            const QStringList props = describe(t->properties());
            for (const QString &p : props)
                out << "  " + p;
        }
    }
    QStringList clips = doc->clipUuids();
    clips.sort();
    for (const QString &c : qAsConst(clips)) {
        const QSharedPointer<DocClip> clip = doc->clip(c);
        out << QStringLiteral("clip %1 %2 %3 %4")
                   .arg(c)
                   .arg(clip->type())
                   .arg(clip->libraryUuid())
                   .arg(doc->trackOfClip(c));
        const QStringList props = describe(clip->properties());
        for (const QString &p : props)
            out << "  " + p;
    }
    for (const MediaLibraryItem &it : doc->mediaLibraryModel()->items()) {
        if (!it.folders.contains(MediaFolderUuid) && !it.folders.contains(RemovedItemsFolderUuid))
            continue;
        out << QStringLiteral("item %1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(it.uuid)
                   .arg(it.type)
                   .arg(it.folders.join('|'))
                   .arg(it.title)
                   .arg(it.fileInfo.filePath())
                   .arg(it.aliasFilePath)
                   .arg(it.timeAdded.toMSecsSinceEpoch())
                   .arg(describe(QVariant::fromValue(it.brush)));
        out << QStringLiteral("  perm %1%2%3%4%5")
                   .arg(it.permission.Play)
                   .arg(it.permission.PlaceOnTimeline)
                   .arg(it.permission.Rename)
                   .arg(it.permission.Remove)
                   .arg(it.permission.ShowInShell);
        const QStringList props = describe(it.properties);
        for (const QString &p : props)
            out << "  " + p;
    }
    return out;
}

// Waits until the project files handed over to the writer are on disk, so that the test reads
// or replaces what the program saved; false when they were not within a minute.
inline bool writesLanded()
{
    return plat::files::DiskWriter::instance()->flush(60000);
}

inline QJsonObject readJson(const QString &path)
{
    if (!writesLanded())
        QTest::qFail("the project files did not reach the disk within a minute", __FILE__,
                     __LINE__);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline bool writeJson(const QString &path, const QJsonObject &root)
{
    // A save of the file still on its way would land over this one.
    if (!writesLanded())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(QJsonDocument(root).toJson()) > 0;
}

} // namespace StorageTest
