#pragma once

#include "vordesktopapp/vortranslator.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Tests give the translator a folder of their own (a temporary one), never the build's.
namespace TranslationFiles {

// Leaves exactly these built .qm files of qmDir in folder and makes translators read there.
inline bool use(const QString &qmDir, const QString &folder, const QStringList &names)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        return false;
    if (!QDir().mkpath(dir.path()))
        return false;
    for (const QString &name : names) {
        if (!QFile::copy(qmDir + QLatin1Char('/') + name, dir.filePath(name)))
            return false;
    }
    VorTranslator::setTranslationsFolder(dir.path());
    return true;
}

} // namespace TranslationFiles
