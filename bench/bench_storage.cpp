// Save and load of a large project file, and the package export against a plain copy of the
// same bytes. The export size is VVE_BENCH_EXPORT_MB (default: 1024 when the temporary folder
// has room for four times that, else a quarter of its free space); the media bytes are made in
// the set-up and deleted afterwards.
#include "application.h"
#include "benchproject.h"
#include "document/docclip.h"
#include "document/document.h"
#include "platform/files/diskwriter.h"
#include "project/documentsstorage.h"
#include "project/projectserializer.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Benchmarks project storage: a full save timed up to its hand-off to the disk writer, the same
// save waited on until it lands, a two-step load, and a package export timed against a plain copy
// of its media bytes. The save and load files share one temporary folder, made on first call by a
// function-local static and removed at program exit. The export case makes its own media folder
// and a library of one video item per file, and saves the document before timing.
QTemporaryDir &benchStorageDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_storage-XXXXXX"));
    return dir;
}

// A project with the given number of clips on four video tracks, 50 library videos.
Document *benchStorageProject(int clips)
{
    auto *doc = new Document(Enums::Pro, 16.0 / 9.0);
    fillBenchProject(doc, clips);
    return doc;
}

void BM_SaveProject(benchmark::State &state)
{
    std::unique_ptr<Document> doc(benchStorageProject(int(state.range(0))));
    const QString path = benchStorageDir().filePath(QStringLiteral("save.json"));
    for (auto _ : state) {
        doc->setForcedFullSave(true);
        ProjectSerializer serializer;
        if (!serializer.writeDocument(doc.get(), path))
            state.SkipWithError("save failed");
    }
    // Runs outside the timed loop: the last save is flushed so the file is complete before its
    // size feeds the bytes counter.
    plat::files::DiskWriter::instance()->flush();
    state.counters["bytes"] = double(QFileInfo(path).size());
}
// What the caller of a save waits for: the file is handed over to the writer's thread.
BENCHMARK(BM_SaveProject)->Arg(5000)->Unit(benchmark::kMillisecond);

// A save until the file is on disk, the writer's work included.
void BM_SaveProjectLanded(benchmark::State &state)
{
    std::unique_ptr<Document> doc(benchStorageProject(int(state.range(0))));
    const QString path = benchStorageDir().filePath(QStringLiteral("landed.json"));
    for (auto _ : state) {
        doc->setForcedFullSave(true);
        ProjectSerializer serializer;
        // Calling waitFor inside the loop puts the writer's disk work in each timed iteration. If
        // either step fails, the case is marked with an error.
        if (!serializer.writeDocument(doc.get(), path) ||
            !plat::files::DiskWriter::instance()->waitFor(path))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_SaveProjectLanded)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State &state)
{
    const QString path = benchStorageDir().filePath(QStringLiteral("load.json"));
    {
        std::unique_ptr<Document> doc(benchStorageProject(int(state.range(0))));
        ProjectSerializer serializer;
        serializer.writeDocument(doc.get(), path);
        // The document is unset as current before the block ends and deletes it. The file written
        // here is then read back by every iteration.
        Application::instance()->setCurrentDocument(nullptr);
    }
    for (auto _ : state) {
        ProjectSerializer serializer;
        // The meta read makes the document and the file read fills it. The clip count must match
        // the argument, 5000 here, for the load to pass.
        std::unique_ptr<Document> doc(serializer.readDocumentMeta(path, nullptr));
        if (!doc || !serializer.readDocumentFile(doc.get(), path) ||
            doc->clipUuids().size() != state.range(0))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadProject)->Arg(5000)->Unit(benchmark::kMillisecond);

qint64 benchStorageExportBytes()
{
    const QByteArray env = qgetenv("VVE_BENCH_EXPORT_MB");
    if (!env.isEmpty())
        return env.toLongLong() * 1024 * 1024;
    const qint64 free = QStorageInfo(QDir::tempPath()).bytesAvailable();
    const qint64 wanted = 1024ll * 1024 * 1024;
    // With 3 GiB free, which is less than four times 1 GiB, a quarter is taken: 768 MiB. The mask
    // rounds down to whole MiB, so less than 4 MiB free gives 0.
    return free >= 4 * wanted ? wanted : (free / 4) & ~qint64(0xFFFFF);
}

// Media files of 64 MiB each (the last one shorter) that add up to the given size.
QStringList benchStorageMakeMedia(const QString &folder, qint64 total)
{
    QStringList files;
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 131) ^ (i >> 9));
    qint64 left = total;
    for (int n = 0; left > 0; ++n) {
        const QString path = folder + QStringLiteral("/media%1.mp4").arg(n);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // A total of 200 MiB makes four files of 64, 64, 64 and 8 MiB, each written 1 MiB of the
        // pattern at a time.
        for (qint64 size = qMin<qint64>(left, 64ll * 1024 * 1024); size > 0;) {
            const qint64 part = qMin<qint64>(size, chunk.size());
            file.write(chunk.constData(), part);
            size -= part;
            left -= part;
        }
        files.append(path);
    }
    return files;
}

void BM_PackageExport(benchmark::State &state)
{
    const qint64 total = benchStorageExportBytes();
    if (total <= 0) {
        state.SkipWithError("no room in the temporary folder");
        return;
    }
    // This folder is removed with all its files, package and copy included, when the case returns.
    QTemporaryDir media(QDir::tempPath() + QStringLiteral("/bench_media-XXXXXX"));
    const QStringList files = benchStorageMakeMedia(media.path(), total);

    DocumentsStorage storage;
    Document *doc = storage.createDocument(Enums::Pro);
    Application::instance()->setCurrentDocument(doc);
    QVector<MediaLibraryItem> items;
    for (const QString &file : files) {
        MediaLibraryItem it = MediaLibraryItem::create();
        it.type = Enums::VideoClip;
        it.folders = QStringList{MediaFolderUuid};
        it.fileInfo = QFileInfo(file);
        items.append(it);
    }
    doc->mediaLibraryModel()->mergeItems(items);
    doc->setLibraryChanged(true);
    storage.saveDocument(doc);
    const QString package = media.filePath(QStringLiteral("out.qpk"));
    const QString copyTarget = media.filePath(QStringLiteral("copy.bin"));

    double exportSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        exportSeconds += timer.nsecsElapsed() / 1e9;
        // The removal falls in the library's time but not in exportSeconds, and only exportSeconds
        // feeds the counters.
        QFile::remove(package);

        // The plain copy: the same bytes through a 1 MiB buffer into one file.
        state.PauseTiming();
        // The copy is timed only by its own timer, while the library's clock is paused.
        timer.restart();
        QFile out(copyTarget);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray buffer(1024 * 1024, Qt::Uninitialized);
        for (const QString &file : files) {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            qint64 got;
            // read gives 0 at end of file and -1 on error; either one ends the loop for this file.
            while ((got = in.read(buffer.data(), buffer.size())) > 0)
                out.write(buffer.constData(), got);
        }
        out.close();
        copySeconds += timer.nsecsElapsed() / 1e9;
        QFile::remove(copyTarget);
        state.ResumeTiming();
    }
    const double mb = double(total) / (1024 * 1024);
    const double runs = double(state.iterations());
    state.counters["MB"] = mb;
    state.counters["export_MBps"] = mb * runs / exportSeconds;
    state.counters["copy_MBps"] = mb * runs / copySeconds;
    // Both rates use the full size times the number of runs: 1024 MB over 3 runs in 6 s of export
    // gives 512 MB/s. A ratio below 1 means the export took longer than the copy.
    state.counters["ratio"] = copySeconds / exportSeconds;
    Application::instance()->setCurrentDocument(nullptr);
}
BENCHMARK(BM_PackageExport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // These are set before the Application is made, so it starts offscreen and quiet, with its
    // data and settings under the temporary home, which outlives it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
