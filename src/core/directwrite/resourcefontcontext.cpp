/*
 * Gathers the families of every .ttf file under a folder into one font collection. Each path is
 * registered with Qt's font database at most once per process, through a mutex-guarded cache keyed
 * by path. The list of found paths is rebuilt on every call.
 */
#include "core/directwrite/resourcefontcontext.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Families of each font file by path, for the whole process: a file is registered once however
// many engines ask for it.
QStringList familiesOf(const QString &path)
{
    // A failed read or registration is cached as an empty list, so the same path is never tried
    // again in this process.
    static QMutex mutex;
    static QHash<QString, QStringList> registered;
    QMutexLocker locker(&mutex);
    const auto it = registered.constFind(path);
    if (it != registered.constEnd())
        return it.value();
    QStringList families;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        if (!data.isEmpty()) {
            const int id = QFontDatabase::addApplicationFontFromData(data);
            if (id != -1)
                families = QFontDatabase::applicationFontFamilies(id);
        }
    }
    registered.insert(path, families);
    return families;
}
} // namespace

ResourceFontContext::ResourceFontContext() = default;
ResourceFontContext::~ResourceFontContext() = default;

plat::Result ResourceFontContext::createFontCollection(const QString &folder,
                                                       textlayer::FontCollection *out)
{
    if (!out)
        return plat::kPointer;
    *out = textlayer::FontCollection();
    // The first call turns the untried state into success, so the failure check below passes.
    if (m_registration == plat::kFalse)
        m_registration = plat::kOk; // nothing to register with Qt's font database up front
    if (plat::failed(m_registration))
        return m_registration;
    m_fontPaths.clear();
    // The paths are replaced on every call, so fontPaths reflects only the folder scanned last.
    QDirIterator it(folder, {QStringLiteral("*.ttf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        m_fontPaths.append(it.next());
    QStringList families;
    // Families are merged without duplicates, in the order their files were found.
    for (const QString &path : qAsConst(m_fontPaths))
        for (const QString &family : familiesOf(path))
            if (!families.contains(family))
                families.append(family);
    *out = textlayer::FontCollection(families, false);
    return plat::kOk;
}
