#pragma once

#include <QString>

// Folder uuids the program knows by name.
inline const QString AllFolderUuid = QString();
inline const QString MediaFolderUuid = QStringLiteral("{a776df7c-43aa-4ac1-9da8-f06e5a610763}");
inline const QString FavoritesFolderUuid = QStringLiteral("{ff696862-fbb2-4a0f-8895-0a4a590990ee}");
inline const QString RemovedItemsFolderUuid =
    QStringLiteral("{cbd34758-3145-11e9-8fb3-d663bd873d93}");
inline const QString SystemFolderUuid = QStringLiteral("{b896e96e-35bf-11e9-b210-d663bd873d93}");
inline const QString ColorSamplesFolderUuid =
    QStringLiteral("{019d6051-bb55-44ea-8555-f4fb1d0b466e}");
