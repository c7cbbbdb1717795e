#pragma once

#include <QJsonObject>
#include <QString>

// The description of a file stored in Dropbox, from the service's metadata answer.
class DropboxEntityInfo
{
public:
    DropboxEntityInfo() = default;
    explicit DropboxEntityInfo(const QJsonObject &metadata);

    bool isEmpty() const { return m_empty; }
    // "path_display": the stored path as the service shows it.
    QString path() const { return m_path; }

private:
    bool m_empty = true;
    QString m_path;
};
