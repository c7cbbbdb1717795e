#pragma once

#include "repositories/medialibraryitem.h"

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader of a definitions folder with a "#folders.json" and an order file that is a plain array
// (the stickers). Definitions that cannot be parsed are logged and left out.
class RepositoryReader
{
public:
    explicit RepositoryReader(const QString &folderPath);

    QVector<MediaLibraryItem> readItems(int featureLevel) const;
    static bool parseItem(const QJsonObject &object, MediaLibraryItem &item, int featureLevel);
    QStringList readOrder() const;
    QVector<MediaFolder> readFolders() const;
    QByteArray readFile(const QString &fileName) const;

private:
    QDir m_dir;
};
