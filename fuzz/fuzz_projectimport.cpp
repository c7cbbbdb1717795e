// Feeds arbitrary bytes to the projects folder as a package to import. A refused package must
// leave nothing behind: no project folder, no media file, no listed project. An imported one
// may only have written into the chosen media folder and its own project folder. Run with
// -detect_leaks=0 (Qt 5.15's JSON parser leaks on some inputs with repeated keys).
#include "application.h"
#include "document/document.h"
#include "project/documentsstorage.h"
#include "shared/fileutils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void projectImportCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}

QStringList projectImportEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

QTemporaryDir *g_projectImportHome = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    g_projectImportHome = new QTemporaryDir;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_projectImportHome->path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_projectImportHome->path() + "/config"));
    // Kept for the whole run: the sanitizer would report the screens of a destroyed one.
    static Application *app = new Application(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir work;
    if (!work.isValid())
        std::abort();
    const QString package = work.filePath(QStringLiteral("input.qpk"));
    {
        QFile file(package);
        projectImportCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        projectImportCheck(file.write(reinterpret_cast<const char *>(data), qint64(size)) ==
                           qint64(size));
    }
    const QString media = work.filePath(QStringLiteral("media"));
    QDir().mkpath(media);

    DocumentsStorage storage;
    const QStringList rootBefore = projectImportEntries(storage.rootFolderPath());
    Document *doc = storage.importDocument(package, media);
    const QStringList rootAfter = projectImportEntries(storage.rootFolderPath());
    const QStringList workAfter = projectImportEntries(work.path());
    if (!doc) {
        projectImportCheck(storage.allDocuments().isEmpty());
        projectImportCheck(rootAfter == rootBefore);
        projectImportCheck(!QFileInfo::exists(media) || projectImportEntries(media).isEmpty());
    } else {
        projectImportCheck(storage.allDocuments().size() == 1);
        projectImportCheck(DocumentsStorage::isCanonicalUuid(doc->uuid()));
        projectImportCheck(rootAfter.size() == rootBefore.size() + 1);
        projectImportCheck(rootAfter.contains(doc->uuid()));
        for (const QString &name : projectImportEntries(media))
            projectImportCheck(name.size() >= 6 && name.at(5) == QLatin1Char(' '));
        FileUtils::removeFolder(storage.rootFolderPath() + QLatin1Char('/') + doc->uuid());
    }
    // Nothing but the package and the media folder in the scratch folder.
    for (const QString &name : workAfter)
        projectImportCheck(name == QLatin1String("input.qpk") || name == QLatin1String("media"));
    FileUtils::removeFolder(media);
    return 0;
}
