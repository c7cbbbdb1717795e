#pragma once

#include "platform/common/result.h"
#include "platform/files/guardedsettings.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace plat::registry {

// The current user's store: settings in native format under the organisation and application
// names (on Linux an INI file in the user's configuration folder), saved whole or not at all.
std::unique_ptr<plat::files::GuardedSettings> openUserStore();

// The store key of a value under a registry-style path: "Software\\Classes\\.mp4\\" with an
// empty value name gives "Software/Classes/.mp4/Default" (the key's default value).
QString storeKey(const QString &path, const QString &valueName);

// The steps of writing one string value (opening the key's folder, writing the value, closing
// the store); each failure names the step it happened in.
enum class WriteStep { Open, SetValue, Close };

// Writes one string value into the user's store and flushes it to disk. On failure *failedStep
// tells which step failed.
Result writeString(const QString &path, const QString &valueName, const QString &value,
                   WriteStep *failedStep = nullptr);

// The OS text of an error number, surrounding white space removed; "Unknown Error %1" when the
// system has no text for it.
QString errorText(int code);

} // namespace plat::registry
