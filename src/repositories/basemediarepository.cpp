#include "repositories/basemediarepository.h"

#include "platform/files/atomicfile.h"
#include "platform/files/regularfile.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/repositorieslog.h"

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
    // A FIFO or a link to a device here must not stall the start or fill the memory.
    QByteArray bytes;
    if (!plat::files::readRegularFile(favoritesFilePath(name), kMaxFavoritesFileSize, &bytes))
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

    // Written beside and renamed over the old file once whole on disk, so neither a crash nor a
    // full disk leaves half a file.
    QString error;
    if (plat::files::AtomicFile::writeAll(path, bytes, &error))
        return true;
    qCWarning(lcRepositories).noquote() << "Cant write favorites file" << path << error;
    return false;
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
