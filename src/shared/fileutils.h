#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Folder helpers of the projects folder and the file-size texts of the dialogs.
class FileUtils
{
public:
    // Copies the folder's sub-folders and files recursively; a relative target is taken relative
    // to the source. Symbolic links are recreated as links, never followed. Existing target files
    // are not overwritten (the copy then fails). Partial copies stay. The callback, when given,
    // hears the size of every file copied and stops the copy (a failure) by returning false.
    static bool copyFolder(const QString &sourceDir, const QString &targetDir,
                           const std::function<bool(qint64)> &fileCopied = {});
    // Creates the folder with all missing parents; whether it exists afterwards.
    static bool ensureFolder(const QString &path);
    // "1.5KB", "512.0B", ... with the unit translated in the context "Application".
    static QString humanReadableSize(qint64 bytes);
    // Removes the folder and everything in it; a symbolic link inside is removed as a link, its
    // target is left alone. Whether the folder itself is gone (true when it never existed).
    static bool removeFolder(const QString &path);
};
