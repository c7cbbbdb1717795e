#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace TestSound {

// libpulse finds the user's sound server through files under the home folder (its cookie and
// the link to its runtime folder). A test that points HOME at a temporary folder calls this
// first, so that the server, and the pactl it starts, stay reachable.
inline void keepServerReachable()
{
    const QString pulse = QDir::homePath() + QStringLiteral("/.config/pulse");
    if (qEnvironmentVariableIsEmpty("PULSE_COOKIE") && QFileInfo::exists(pulse + "/cookie"))
        qputenv("PULSE_COOKIE", QFile::encodeName(pulse + "/cookie"));
    for (const QFileInfo &link : QDir(pulse).entryInfoList({QStringLiteral("*-runtime")})) {
        if (qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH") && link.isSymLink())
            qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(link.symLinkTarget()));
    }
}

} // namespace TestSound
