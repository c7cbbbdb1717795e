// Feeds arbitrary bytes to the project-file reader as "document.json": the meta reader and the
// full loader must not crash, and a document that loads must save, with every clip of its tracks
// in the file, and load again. Run with -detect_leaks=0: Qt 5.15's JSON parser itself leaks on
// some inputs with repeated keys, e.g. {"a":[{}],"a":[]}.
#include "application.h"
#include "document/document.h"
#include "platform/files/diskwriter.h"
#include "project/projectserializer.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void projectFileCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The clips that sit on a track of the document.
QSet<QString> projectFileClips(Document *doc)
{
    QSet<QString> result;
    const QStringList clips = doc->clipUuids();
    for (const QString &clip : clips) {
        if (doc->track(doc->trackOfClip(clip)))
            result.insert(clip);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    // Kept for the whole run: the sanitizer would report the screens of a destroyed one.
    static Application *app = new Application(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QByteArray json(reinterpret_cast<const char *>(data), int(size));

    ProjectSerializer meta;
    delete meta.readDocumentMetaFromJson(json, nullptr);

    ProjectSerializer reader;
    Document *doc = reader.readDocumentFromJson(json);
    if (!doc)
        return 0;
    const QString path = dir.filePath(QStringLiteral("document.json"));
    QFile::remove(path);
    ProjectSerializer writer;
    projectFileCheck(writer.writeDocument(doc, path));
    // The file is written on the writer's thread.
    projectFileCheck(plat::files::DiskWriter::instance()->waitFor(path));

    // Every clip that sat on a track is in the written file, loaded again or kept as it was.
    QSet<QString> written;
    QFile file(path);
    projectFileCheck(file.open(QIODevice::ReadOnly));
    const QJsonArray tracks = QJsonDocument::fromJson(file.readAll())
                                  .object()
                                  .value(QLatin1String("Timeline"))
                                  .toObject()
                                  .value(QLatin1String("Tracks"))
                                  .toArray();
    for (const QJsonValue &track : tracks) {
        const QJsonArray clips = track.toObject().value(QLatin1String("Clips")).toArray();
        for (const QJsonValue &clip : clips)
            written.insert(clip.toObject().value(QLatin1String("Uuid")).toString());
    }
    for (const QString &clip : projectFileClips(doc))
        projectFileCheck(written.contains(clip));

    ProjectSerializer again;
    Document *back = again.readDocumentMeta(path, nullptr);
    projectFileCheck(back != nullptr);
    projectFileCheck(again.readDocumentFile(back, path));
    for (const QString &clip : projectFileClips(back))
        projectFileCheck(written.contains(clip));
    delete back;
    delete doc;
    return 0;
}
