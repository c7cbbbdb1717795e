#pragma once

#include <QMetaType>
#include <QString>

// The page and selected clip at the moment an undo command ran, kept by the command and handed
// back on undo and redo.
struct UiSnapshot
{
    int command = 7; // Enums::CommandType::Undefined
    int page = 0;    // UiEnums::Page
    QString selectedClip;

    bool operator==(const UiSnapshot &other) const
    {
        return command == other.command && page == other.page && selectedClip == other.selectedClip;
    }
};
Q_DECLARE_METATYPE(UiSnapshot)

// Registers "UiSnapshot" with the meta-type system; returns its id.
int registerUiSnapshotType();
