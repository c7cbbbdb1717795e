#pragma once

#include "platform/common/result.h"

#include <QString>

namespace plat::registry {

// Start at login: the user's XDG autostart entry "<config>/autostart/<id>.desktop", where the
// id is the application name in lower case with every other character than a letter or a
// digit made '-'.
QString autostartEntryPath(const QString &appName);

// True when the entry exists and is not switched off ("Hidden=true").
bool hasAutostartEntry(const QString &appName);

// Writes the entry that starts `executable` (quoted for the Exec key, so any path works).
Result writeAutostartEntry(const QString &appName, const QString &executable);

// Removes the entry; kOk when there was none.
Result removeAutostartEntry(const QString &appName);

// The Exec value that runs exactly this program path.
QString desktopExecQuoted(const QString &path);

} // namespace plat::registry
