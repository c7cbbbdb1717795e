/*
 * Reads library items and folders from a definitions folder. readItems parses every "*.json"
 * definition through DefinitionFiles and keys the results by untranslated title. It then hands
 * them, with the names from "#order.json", to DefinitionFiles::appendOrdered. readFolders turns
 * the "#folders.json" array into MediaFolder values.
 */
#include "repositories/repositoryreader.h"

#include "repositories/definitionfiles.h"
#include "repositories/repositorieslog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

namespace {

QJsonArray arrayOf(const QByteArray &bytes)
{
    // Unparseable or missing content yields an empty array, so callers simply read no entries.
    return QJsonDocument::fromJson(bytes).array();
}

} // namespace

RepositoryReader::RepositoryReader(const QString &folderPath) : m_dir(folderPath) {}

QByteArray RepositoryReader::readFile(const QString &fileName) const
{
    return DefinitionFiles::readFile(m_dir.filePath(fileName));
}

QVector<MediaLibraryItem> RepositoryReader::readItems(int featureLevel) const
{
    QMap<QString, MediaLibraryItem> byName;
    const QStringList names = m_dir.entryList({QStringLiteral("*.json")});
    for (const QString &name : names) {
        // Names starting with '#' are the order and folder files, which are read separately and
        // are not definitions.
        if (name.startsWith(QLatin1Char('#')))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(readFile(name)).object();
        MediaLibraryItem item;
        // parseItem also fails when DefinitionFiles::acceptsBody rejects the body for the given
        // feature level.
        if (!parseItem(object, item, featureLevel)) {
            qCCritical(lcRepositories) << "Can't parse" << name << object;
            continue;
        }
        // When two definitions share an untranslated title, only the one read last is kept.
        byName.insert(item.untranslatedTitle, item);
    }
    QVector<MediaLibraryItem> items;
    DefinitionFiles::appendOrdered(byName, readOrder(), items);
    return items;
}

bool RepositoryReader::parseItem(const QJsonObject &object, MediaLibraryItem &item,
                                 int featureLevel)
{
    Enums::ClipType type = Enums::UndefinedClip;
    const QJsonObject body = DefinitionFiles::definitionBody(object, false, &type);
    if (!DefinitionFiles::acceptsBody(body, featureLevel))
        return false;
    item.type = type;
    item.translationContext = body.value(QLatin1String("translation_context")).toString();
    DefinitionFiles::readMembers(body, item, false);
    return true;
}

QStringList RepositoryReader::readOrder() const
{
    QStringList order;
    const QJsonArray array = arrayOf(readFile(QStringLiteral("#order.json")));
    for (const QJsonValue &value : array) {
        const QString name = value.toString();
        // Non-string entries become empty names and are skipped.
        if (!name.isEmpty())
            order.append(name);
    }
    return order;
}

QVector<MediaFolder> RepositoryReader::readFolders() const
{
    QVector<MediaFolder> folders;
    const QJsonArray array = arrayOf(readFile(QStringLiteral("#folders.json")));
    for (const QJsonValue &value : array) {
        const QJsonObject o = value.toObject();
        MediaFolder folder;
        folder.uuid = o.value(QLatin1String("uid")).toString();
        folder.title = o.value(QLatin1String("name")).toString();
        folder.translationContext = o.value(QLatin1String("translation_context")).toString();
        // A folder lacking a uid or a name is dropped.
        if (folder.uuid.isEmpty() || folder.title.isEmpty())
            continue;
        folders.append(folder);
    }
    return folders;
}
