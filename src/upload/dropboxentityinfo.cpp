/*
 * Built from metadata, an entity is never empty, even without path_display.
 */
#include "upload/dropboxentityinfo.h"

DropboxEntityInfo::DropboxEntityInfo(const QJsonObject &metadata)
    : m_empty(false), m_path(metadata.value(QStringLiteral("path_display")).toString())
{}
