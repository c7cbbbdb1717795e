#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The translator reads "translations" beside the executable; tests copy built .qm files there
// from their folder qmDir.
namespace TranslationFiles {

inline QString folder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

// Leaves exactly these files of qmDir in the folder.
inline bool use(const QString &qmDir, const QStringList &names)
{
    QDir dir(folder());
    if (dir.exists() && !dir.removeRecursively())
        return false;
    if (!QDir().mkpath(dir.path()))
        return false;
    for (const QString &name : names) {
        if (!QFile::copy(qmDir + QLatin1Char('/') + name, dir.filePath(name)))
            return false;
    }
    return true;
}

} // namespace TranslationFiles
