#include "repositories/basemediarepository.h"

#include "platform/files/diskwriter.h"
#include "platform/files/regularfile.h"
#include "repositories/mediafolderuuids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

static void initBuiltinResources()
{
    Q_INIT_RESOURCE(builtin);
}

BaseMediaRepository::BaseMediaRepository(QObject *parent) : QObject(parent)
{
    ensureResources();
}

BaseMediaRepository::~BaseMediaRepository() = default;

void BaseMediaRepository::ensureResources()
{
    static const bool registered = [] {
        initBuiltinResources();
        return true;
    }();
    Q_UNUSED(registered);
}

void BaseMediaRepository::saveFavorites(const QVector<MediaLibraryItem> &) {}

void BaseMediaRepository::saveCategories(const QVector<MediaFolder> &) {}

QStringList BaseMediaRepository::favoriteUuids(const QVector<MediaLibraryItem> &items)
{
    QStringList uuids;
    for (const MediaLibraryItem &item : items) {
        if (item.folders.contains(FavoritesFolderUuid))
            uuids.append(item.uuid);
    }
    return uuids;
}

QString BaseMediaRepository::favoritesFilePath(const QString &name)
{
    return QStringLiteral("%1/favorites/%2.json")
        .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), name);
}

QStringList BaseMediaRepository::readFavorites(const QString &name) const
{
    // What was last handed to the disk writer is what the file is about to hold.
    const QString path = favoritesFilePath(name);
    QByteArray bytes;
    // A FIFO or a link to a device here must not stall the start or fill the memory.
    if (!plat::files::DiskWriter::instance()->pendingContent(path, &bytes) &&
        !plat::files::readRegularFile(path, kMaxFavoritesFileSize, &bytes))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    QStringList uuids;
    const QJsonArray array = document.object().value(QLatin1String("uuids")).toArray();
    for (const QJsonValue &element : array)
        uuids.append(element.toObject().value(QLatin1String("uuid")).toString());
    return uuids;
}

bool BaseMediaRepository::writeFavorites(const QStringList &uuids, const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/favorites");
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/%2.json").arg(folder, name);
    // An empty list must not leave old favourites behind even if the write below fails.
    if (uuids.isEmpty())
        QFile::remove(path);

    QJsonArray array;
    for (const QString &uuid : uuids)
        array.append(QJsonObject{{QStringLiteral("uuid"), uuid}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("uuids"), array}})
                                 .toJson(QJsonDocument::Indented);
    if (bytes.isEmpty())
        return false;

    // Written on the disk writer's thread, so that a busy disk never holds the window: beside
    // the old file and renamed over it once whole on disk, so neither a crash nor a full disk
    // leaves half a file. The writer logs a write that fails.
    plat::files::DiskWriter::instance()->write(path, bytes);
    return true;
}

QList<QPair<QString, QString>> BaseMediaRepository::audioEffects()
{
    static const char *const ctx = "Repositories_AudioEffects";
    return {
        {NoAudioEffectUuid, QCoreApplication::translate(ctx, "No effect")},
        {QStringLiteral("{bc4a0f5e-0266-4335-af7d-731b9c8c0206}"),
         QCoreApplication::translate(ctx, "Chipmunk")},
        {QStringLiteral("{a87ff3ee-8620-41ef-8760-3c289cd524de}"),
         QCoreApplication::translate(ctx, "Echo")},
        {QStringLiteral("{f8a70558-e098-4a28-9d0f-f27f1534d141}"),
         QCoreApplication::translate(ctx, "Chorus")},
        {QStringLiteral("{36932752-AA94-4BF6-B2A1-26DFEAFFF74B}"),
         QCoreApplication::translate(ctx, "Robot voice")},
    };
}

QList<int> effectLevels()
{
    return {20, 40, 60, 80, 100, 120, 140};
}
