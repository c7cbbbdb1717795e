#pragma once

#include <QString>

// Folder uuids the program knows by name. Compared as exact strings: the letter case of each is
// part of the value.
inline const QString AllFolderUuid = QString();
inline const QString MediaFolderUuid = QStringLiteral("{a776df7c-43aa-4ac1-9da8-f06e5a610763}");
inline const QString FavoritesFolderUuid = QStringLiteral("{ff696862-fbb2-4a0f-8895-0a4a590990ee}");
inline const QString RemovedItemsFolderUuid =
    QStringLiteral("{cbd34758-3145-11e9-8fb3-d663bd873d93}");
inline const QString SystemFolderUuid = QStringLiteral("{b896e96e-35bf-11e9-b210-d663bd873d93}");
inline const QString ColorSamplesFolderUuid =
    QStringLiteral("{019d6051-bb55-44ea-8555-f4fb1d0b466e}");
inline const QString EffectsGeneralFolderUuid =
    QStringLiteral("{86a14154-8e5a-49cc-bf29-d4d1844b1ce7}");
inline const QString MotionFolderUuid = QStringLiteral("{A3B445C3-868C-452E-8818-447A27B8DCF0}");
inline const QString TransitionsGeneralFolderUuid =
    QStringLiteral("{68c40725-f8a9-4a0b-8671-c866037bec45}");
inline const QString SlidesFolderUuid = QStringLiteral("{16C1C496-20BC-4B62-9E1F-392C3BA0376A}");
// The sticker folders come from the stickers' folder file; views that pick them name these.
inline const QString StickersFolderUuid = QStringLiteral("{a71080b2-3ca3-4063-949e-f83d21c9724b}");
inline const QString IconsFolderUuid = QStringLiteral("{8cbc9c7a-7e8a-42a4-808d-786983392b19}");
