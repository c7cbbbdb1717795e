#pragma once

#include <QString>

// Writes string values into the current user's store (platform registry layer).
class RegHelper
{
public:
    // An empty value name writes the key's default value.
    static bool write(const QString &path, const QString &valueName, const QString &value);
    // The system's text for an error number, or "Unknown Error %1".
    static QString errorText(int code);
};

// The calling thread's last error (errno) as "<text> (<number>)"; empty when there is none.
QString winErrorString();
