#pragma once

#include "core/time.h"

#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

class QMimeData;

// One library entry decoded from a drag payload.
struct LibraryItemRef
{
    int type = 0;
    QString uuid;
    Time duration;
};

// Drag-and-drop formats of library entries and dropped files.
namespace MimeData {

enum Format { LibraryItemList = 1, UriList = 2 };

const char *formatName(int id);
bool hasFormat(const QMimeData *mimeData, int id);
QStringList formats(int flags);
QMimeData *encodeLibraryItems(const QModelIndexList &indexes);
QList<LibraryItemRef> decodeLibraryItems(const QMimeData *mimeData);
QStringList decodeFileUrls(const QMimeData *mimeData);

} // namespace MimeData
