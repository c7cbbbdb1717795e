#pragma once

#include "platform/common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QUrl;

namespace plat::shell {

// Runs a program with an argument list, never through a shell. kOk when it exited with 0;
// fromErrno(ENOENT) when it could not be started, kTimeout when it had to be killed, kFail for
// a crash or another exit code.
Result runProgram(const QString &program, const QStringList &arguments,
                  QByteArray *standardOutput = nullptr, int timeoutMs = 10000);

// The program that handles file associations ("xdg-mime"), found on PATH; empty when missing.
QString xdgMimeProgram();

// ".mp4" or "mp4" → "video/mp4"; empty when no MIME type claims the extension.
QString mimeTypeForExtension(const QString &extension);

// The user's default application (desktop file id) for a MIME type, through xdg-mime.
Result queryDefaultApplication(const QString &mimeType, QString *desktopId);
// Makes desktopId the user's default application for a MIME type, through xdg-mime.
Result setDefaultApplication(const QString &desktopId, const QString &mimeType);
// Takes desktopId out of the user's defaults for a MIME type ("mimeapps.list" in the user's
// configuration folder); other applications' entries stay. kOk when there was nothing to remove.
Result removeDefaultApplication(const QString &desktopId, const QString &mimeType);

// Opens a file or link with the user's preferred application. False when nothing handled it.
bool openUrl(const QUrl &url);

// Shows a file selected in the user's file manager: org.freedesktop.FileManager1.ShowItems on
// the session bus, else the folder that holds it is opened. The path travels only as a file URI
// argument. kInvalidArg for an empty path, fromErrno(ENOENT) when nothing exists there, kFail
// when neither road worked.
Result showInFolder(const QString &path);

} // namespace plat::shell
