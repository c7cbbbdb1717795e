#include "../../common/filesizelimit.h"
#include "../../common/testfixtures.h"
#include "../common/storagetestsupport.h"
#include "core/core.h"
#include "core/import/mediaimporter.h"
#include "platform/files/diskwriter.h"
#include "project/documentsstorage.h"
#include "project/projectpackage.h"
#include "project/storageui.h"
#include "shared/fileutils.h"
#include "vordesktopapp/vorapplication.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <QtEndian>
#include <functional>
#include <memory>

using namespace StorageTest;

// Outside the anonymous namespace: the test class holds one as a member.
class PackageIoRecordingUi : public StorageUi
{
public:
    bool isProgressCanceled() override
    {
        const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (gui && shown && whenAsked) {
            const std::function<void()> once = whenAsked;
            whenAsked = nullptr;
            once();
        }
        return canceled && (gui || !guiOnlyCancel);
    }
    void startProgress(const QString &title) override
    {
        shown = true;
        titles.append(title);
    }
    void setProgressValue(int value) override { values.append(value); }
    void finishProgress() override
    {
        shown = false;
        ++finished;
    }
    int messageBox(const QString &text, const QString &, Icon icon,
                   const QStringList &buttons) override
    {
        boxes.append(text);
        icons.append(icon);
        lastButtons = buttons;
        return pressButton;
    }
    void openLinkInExplorer(const QString &path) override { opened = path; }
    void setAutosaveSuspended(bool s) override { suspended.append(s); }

    bool canceled = false;
    // The dialog's cancel as the GUI thread sees it; the project reader then never sees it.
    bool guiOnlyCancel = false;
    // Called once, on the GUI thread, when the shown dialog is first asked for a cancel.
    std::function<void()> whenAsked;
    bool shown = false;
    QStringList titles;
    QList<int> values;
    int finished = 0;
    int pressButton = 0;
    QStringList boxes;
    QList<int> icons;
    QStringList lastButtons;
    QString opened;
    QList<bool> suspended;
};

namespace {

QByteArray sha(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One package entry as the format lays it out, with a correct checksum unless told otherwise.
QByteArray entryBytes(const QByteArray &name, qint64 size, const QByteArray &data = QByteArray())
{
    QByteArray header;
    const auto put64 = [&header](qint64 v) {
        char b[8];
        qToLittleEndian<qint64>(v, b);
        header.append(b, 8);
    };
    put64(size);
    put64(0);
    put64(0);
    put64(0);
    header.append(name);
    header.append(char(0));
    char x = 0;
    for (char c : qAsConst(header))
        x ^= c;
    header.append(x);
    QByteArray out;
    char word[8];
    qToLittleEndian<quint32>(quint32(header.size()), word);
    qToLittleEndian<quint32>(0x55AA, word + 4);
    out.append(word, 8);
    out.append(header);
    out.append(data);
    return out;
}

QByteArray packageHeader()
{
    return QByteArray("QPK     ") + QByteArray(8, char(0));
}

QStringList entryNames(const QString &path)
{
    QStringList names;
    ProjectPackage package;
    if (!package.open(path, false))
        return names;
    do
        names << package.entryName();
    while (package.nextEntry());
    return names;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList withoutIdentity(QStringList lines)
{
    QStringList out;
    for (const QString &l : qAsConst(lines)) {
        if (l.startsWith("uuid=") || l.startsWith("modified=") || l.startsWith("item "))
            continue;
        out << l;
    }
    return out;
}

// Keeps the global pool's only thread busy until let go, so that a task started meanwhile waits
// (and the progress dialog comes up) however fast the machine is.
class PoolHold
{
public:
    PoolHold() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] {
            m_started.release();
            m_release.acquire();
        });
        m_started.acquire();
    }
    ~PoolHold()
    {
        letGo();
        QThreadPool::globalInstance()->waitForDone();
    }
    void letGo()
    {
        if (m_released)
            return;
        m_released = true;
        m_release.release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }

private:
    int m_threads;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_release;
};

bool progressValuesSound(const QList<int> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) < 0 || values.at(i) > 1000 || (i > 0 && values.at(i) < values.at(i - 1)))
            return false;
    }
    return true;
}

} // namespace

class TestPackageIo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PackageIoRecordingUi m_ui;
    QString m_video;
    QString m_video2;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A listed, saved project with two videos, one of them on the timeline.
    Document *project(DocumentsStorage &storage, const QString &title)
    {
        Document *doc = storage.createDocument(Enums::Pro);
        Application::instance()->setCurrentDocument(doc);
        doc->setTitle(title);
        doc->mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{11111111-0000-4000-8000-000000000001}", m_video, sec(2)),
             mediaItem(Enums::VideoClip, "{11111111-0000-4000-8000-000000000002}", m_video2,
                       sec(2))});
        doc->setLibraryChanged(true);
        const QString clip = doc->addClip(Enums::VideoClip, doc->mainVideoTrack(true),
                                          "{11111111-0000-4000-8000-000000000001}", sec(0), sec(2));
        doc->setClipPropertyUndoable(clip, "Volume", 61);
        if (!storage.saveDocument(doc))
            return nullptr;
        return doc;
    }

    void reset(QString *mediaFolder = nullptr)
    {
        m_ui = PackageIoRecordingUi();
        Application::instance()->setCurrentDocument(nullptr);
        for (const char *folder : {"documents_v3", "previewcache"})
            FileUtils::removeFolder(VorApplication::appDataDir() + "/" + folder);
        if (mediaFolder) {
            static int counter = 0;
            *mediaFolder = path("media") + QString::number(++counter);
            QDir().mkpath(*mediaFolder);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_video = TestFixtures::path("clip_h264_aac.mp4");
        QVERIFY(!m_video.isEmpty());
        m_video2 = path("second.mp4");
        QVERIFY(QFile::copy(m_video, m_video2));
        StorageUi::setInstance(&m_ui);
    }

    void cleanupTestCase() { StorageUi::setInstance(nullptr); }

    void exportUsedOnlyThenImport()
    {
        QString media;
        reset(&media);
        DocumentsStorage storage;
        Document *doc = project(storage, "Holiday");
        QVERIFY(doc);
        const QString package = path("used.qpk");
        m_ui.pressButton = 1;
        storage.exportDocument(doc, package, DocumentsStorage::UsedOnly);
        QCOMPARE(m_ui.boxes, QStringList{"Your project was successfully exported!"});
        QCOMPARE(m_ui.icons, QList<int>{StorageUi::Question});
        QCOMPARE(m_ui.lastButtons, QStringList({"OK", "Open folder"}));
        QCOMPARE(m_ui.opened, package);
        QCOMPARE(m_ui.suspended, QList<bool>({true, false}));
        QCOMPARE(entryNames(package),
                 QStringList({"document.json", "{11111111-0000-4000-8000-000000000001}"}));

        m_ui.boxes.clear();
        Document *imported = storage.importDocument(package, media);
        QVERIFY(imported);
        QVERIFY(m_ui.boxes.isEmpty());
        QVERIFY(imported->uuid() != doc->uuid());
        QVERIFY(DocumentsStorage::isCanonicalUuid(imported->uuid()));
        QCOMPARE(imported->title(), QString("Holiday (1)"));
        QVERIFY(storage.allDocuments().contains(imported));
        QCOMPARE(imported->parent(), &storage);
        QVERIFY(!imported->isTimelineLoaded());
        QVERIFY(storage.loadDocumentContent(imported));
        MediaLibraryModel *model = imported->mediaLibraryModel();
        QVERIFY(!model->indexOfUuid("{11111111-0000-4000-8000-000000000002}").isValid());
        const MediaLibraryItem item = model->itemByUuid("{11111111-0000-4000-8000-000000000001}");
        QCOMPARE(item.fileInfo.absoluteFilePath(), media + "/00001 clip_h264_aac.mp4");
        QCOMPARE(sha(item.fileInfo.absoluteFilePath()), sha(m_video));
        const QStringList clips = imported->clipUuids();
        QCOMPARE(clips.size(), 1);
        QCOMPARE(imported->clipProperty(clips.first(), "Volume").toInt(), 61);
    }

    void fullRoundTripKeepsEverything()
    {
        QString media;
        reset(&media);
        DocumentsStorage storage;
        Document *doc = project(storage, "Trip");
        QVERIFY(doc);
        const QStringList before = snapshot(doc);
        const QString package = path("full.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(entryNames(package).size(), 3);
        Document *imported = storage.importDocument(package, media);
        QVERIFY(imported);
        QCOMPARE(imported->title(), QString("Trip (1)"));
        QVERIFY(storage.loadDocumentContent(imported));
        QStringList after = snapshot(imported);
        after.replaceInStrings("title=Trip (1)", "title=Trip");
        QCOMPARE(withoutIdentity(after), withoutIdentity(before));
        QStringList targets;
        for (const MediaLibraryItem &it : imported->mediaLibraryModel()->items())
            if (it.type == Enums::VideoClip)
                targets << it.fileInfo.fileName();
        targets.sort();
        QCOMPARE(targets, QStringList({"00001 clip_h264_aac.mp4", "00002 second.mp4"}));
    }

    void titleClash_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two taken") << QStringList{"Holiday (1)"} << "Holiday (2)";
        QTest::newRow("other case") << QStringList{} << "Holiday";
    }
    void titleClash()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QString media;
        reset(&media);
        DocumentsStorage storage;
        Document *source = project(storage, "Holiday");
        const QString package = path("clash.qpk");
        storage.exportDocument(source, package, DocumentsStorage::UsedOnly);
        if (existing.isEmpty())
            source->setTitle("holiday");
        for (const QString &t : existing)
            storage.createDocument(Enums::Simple)->setTitle(t);
        Document *imported = storage.importDocument(package, media);
        QVERIFY(imported);
        QCOMPARE(imported->title(), expected);
    }

    void importNeverOverwritesFiles()
    {
        QString media;
        reset(&media);
        DocumentsStorage storage;
        Document *doc = project(storage, "Keep");
        const QString package = path("keep.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::UsedOnly);
        QVERIFY(writeFile(media + "/00001 clip_h264_aac.mp4", "user's own file"));
        Document *imported = storage.importDocument(package, media);
        QVERIFY(imported);
        QFile own(media + "/00001 clip_h264_aac.mp4");
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("user's own file"));
        QCOMPARE(sha(media + "/00002 clip_h264_aac.mp4"), sha(m_video));
    }

    void rejectedMediaIsMarked()
    {
        QString media;
        reset(&media);
        const QString fake = path("fake.mp4");
        QVERIFY(writeFile(fake, "this is not a video at all"));
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Pro);
        Application::instance()->setCurrentDocument(doc);
        doc->mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{22222222-0000-4000-8000-000000000001}", fake, sec(2))});
        doc->setLibraryChanged(true);
        QVERIFY(storage.saveDocument(doc));
        const QString package = path("fake.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        m_ui.boxes.clear();
        Document *imported = storage.importDocument(package, media);
        QVERIFY(imported);
        QCOMPARE(m_ui.boxes.size(), 1);
        QCOMPARE(m_ui.boxes.first(),
                 "Cant read these files:\n" + media + "/00001 fake.mp4 (Not supprted format)");
        QVERIFY(storage.loadDocumentContent(imported));
        const MediaLibraryItem item =
            imported->mediaLibraryModel()->itemByUuid("{22222222-0000-4000-8000-000000000001}");
        QCOMPARE(item.fileInfo.filePath(), media + "/00001 fake.mp4 [can't import]");
    }

    void hostilePackages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sparseHugeProject");
        const QByteArray json =
            QJsonDocument(
                QJsonObject{
                    {"Meta", QJsonObject{{"DocType", "Pro"}, {"Uuid", "{x}"}}},
                    {"Library",
                     QJsonObject{{"Clips", QJsonArray{QJsonObject{{"Type", "VideoClip"},
                                                                  {"Uuid", "{m}"},
                                                                  {"FilePath", "/x/a.mp4"}}}}}}})
                .toJson();
        const QByteArray project = entryBytes("document.json", json.size(), json);
        const QByteArray good = packageHeader() + project + entryBytes("{m}", 4, "abcd");
        QTest::newRow("valid control") << good << false;
        QTest::newRow("truncated last entry") << good.left(good.size() - 2) << false;
        QTest::newRow("size beyond the file")
            << packageHeader() + project + entryBytes("{m}", 1 << 30, "abcd") << false;
        QTest::newRow("dot-dot name")
            << packageHeader() + project + entryBytes("..", 4, "abcd") << false;
        QTest::newRow("absolute name")
            << packageHeader() + project + entryBytes("/etc/passwd", 4, "abcd") << false;
        QTest::newRow("path name")
            << packageHeader() + project + entryBytes("../../{m}", 4, "abcd") << false;
        QByteArray flipped = good;
        flipped[good.size() - 12] = char(flipped.at(good.size() - 12) ^ 0x10);
        QTest::newRow("damaged header") << flipped << false;
        QTest::newRow("not a project")
            << packageHeader() + entryBytes("document.json", 3, "abc") + entryBytes("{m}", 1, "x")
            << false;
        QTest::newRow("wrong magic") << QByteArray("QPX     ") + good.mid(8) << false;
        QTest::newRow("header only") << packageHeader() << false;
        QTest::newRow("huge project file") << QByteArray() << true;
    }
    void hostilePackages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sparseHugeProject);
        QString media;
        reset(&media);
        const QString package = path("hostile.qpk");
        if (sparseHugeProject) {
            const qint64 huge = 300ll * 1024 * 1024;
            QVERIFY(writeFile(package, packageHeader() + entryBytes("document.json", huge)));
            QFile f(package);
            QVERIFY(f.resize(f.size() + huge)); // sparse: takes no disk space
        } else {
            QVERIFY(writeFile(package, bytes));
        }
        DocumentsStorage storage;
        const bool control = QString(QTest::currentDataTag()) == "valid control";
        Document *imported = storage.importDocument(package, media);
        if (control) {
            QVERIFY(imported);
            return;
        }
        QVERIFY(!imported);
        QCOMPARE(m_ui.boxes,
                 QStringList{"Can't import project file. File format invalid or damaged."});
        QCOMPARE(m_ui.icons, QList<int>{StorageUi::Info});
        QVERIFY(storage.allDocuments().isEmpty());
        QVERIFY(!QFileInfo::exists(media));
        QVERIFY(QDir(storage.rootFolderPath())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
    }

    void cancelledImportShowsNoBox()
    {
        QString media;
        reset(&media);
        DocumentsStorage storage;
        Document *doc = project(storage, "Cancel");
        const QString package = path("cancel.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        m_ui.boxes.clear();
        m_ui.canceled = true;
        QVERIFY(!storage.importDocument(package, media));
        QVERIFY(m_ui.boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(media));
        QCOMPARE(storage.allDocuments().size(), 1);
    }

    void exportShowsProgress()
    {
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Slow");
        const QString package = path("slow.qpk");
        PoolHold hold;
        m_ui.whenAsked = [&hold] { hold.letGo(); };
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes, QStringList{"Your project was successfully exported!"});
        QCOMPARE(m_ui.titles, QStringList{"Exporting project..."});
        QCOMPARE(m_ui.finished, 1);
        QVERIFY(!m_ui.values.isEmpty());
        QVERIFY(progressValuesSound(m_ui.values));
        QCOMPARE(entryNames(package).size(), 3);
    }

    void cancelledExportKeepsWhatWasThere_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::newRow("nothing there") << QByteArray();
        QTest::newRow("an older package") << QByteArray("the user's older package");
    }

    void cancelledExportKeepsWhatWasThere()
    {
        QFETCH(QByteArray, older);
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Stop");
        const QString package = path("stopped.qpk");
        if (!older.isEmpty())
            QVERIFY(writeFile(package, older));
        const QStringList before = QDir(path(QString())).entryList(QDir::Files);
        PoolHold hold;
        m_ui.canceled = true;
        m_ui.guiOnlyCancel = true;
        m_ui.whenAsked = [&hold] { hold.letGo(); };
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        if (older.isEmpty()) {
            QVERIFY(!QFileInfo::exists(package));
        } else {
            QFile kept(package);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), older);
        }
        // No working file is left beside it.
        QCOMPARE(QDir(path(QString())).entryList(QDir::Files), before);
        QVERIFY(m_ui.boxes.isEmpty());
        QCOMPARE(m_ui.titles, QStringList{"Exporting project..."});
        QCOMPARE(m_ui.finished, 1);
        QVERIFY(progressValuesSound(m_ui.values));
        QCOMPARE(m_ui.suspended, QList<bool>({true, false}));
    }

    void exportOnFullDiskKeepsOlderPackage()
    {
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Full");
        const QString package = path("full.qpk");
        const QByteArray older("the user's older package");
        QVERIFY(writeFile(package, older));
        const QStringList before = QDir(path(QString())).entryList(QDir::Files);
        {
            FileSizeLimit limit(4096);
            QVERIFY(limit.isValid());
            storage.exportDocument(doc, package, DocumentsStorage::Full);
        }
        QFile kept(package);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), older);
        QCOMPARE(QDir(path(QString())).entryList(QDir::Files), before);
        QCOMPARE(m_ui.boxes,
                 QStringList{"Can't write project export file. Check available space on storage."});

        // With room, the new package replaces it.
        m_ui.boxes.clear();
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes, QStringList{"Your project was successfully exported!"});
        QCOMPARE(entryNames(package).size(), 3);
    }

    // The project's only save never reached the disk (full at the time): once there is room, an
    // export of the open project writes it again and packages it, instead of doing nothing.
    void exportAfterLostSaveWritesProjectAgain()
    {
        QString media;
        reset(&media);
        DocumentsStorage storage;
        auto *writer = plat::files::DiskWriter::instance();
        writer->setHeld(true);
        Document *doc = project(storage, "Lost");
        QVERIFY(doc);
        const QStringList before = snapshot(doc);
        const QString projectFile = storage.documentFilePath(doc);
        {
            FileSizeLimit limit(16);
            QVERIFY(limit.isValid());
            writer->setHeld(false);
            QVERIFY(writer->flush(60000));
        }
        QVERIFY(writer->lastWriteFailed(projectFile));
        QVERIFY(!QFileInfo::exists(projectFile));

        const QString package = path("lost.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes, QStringList{"Your project was successfully exported!"});
        QCOMPARE(entryNames(package).size(), 3);
        Document *imported = storage.importDocument(package, media);
        QVERIFY(imported);
        QVERIFY(storage.loadDocumentContent(imported));
        QStringList after = snapshot(imported);
        after.replaceInStrings("title=Lost (1)", "title=Lost");
        QCOMPARE(withoutIdentity(after), withoutIdentity(before));
    }

    // The extracted name carries a counter, and a temporary suffix while it is written: a media
    // name that fitted on the exporting machine is shortened to fit, never refused.
    void longMediaNamesAreShortened_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::newRow("one-byte letters") << QString(240, QLatin1Char('v'));
        QTest::newRow("two-byte letters") << QString(120, QChar(0xe9));
        QString clapper;
        for (int i = 0; i < 60; ++i)
            clapper += QString::fromUcs4(U"\U0001F3AC", 1);
        QTest::newRow("four-byte letters") << clapper;
        QTest::newRow("short name") << QStringLiteral("holiday");
    }

    void longMediaNamesAreShortened()
    {
        QFETCH(QString, stem);
        QString media;
        reset(&media);
        const QString source = path(stem + QStringLiteral(".mp4"));
        QFile::remove(source);
        QVERIFY(QFile::copy(m_video, source));
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Pro);
        Application::instance()->setCurrentDocument(doc);
        const QString uuid = QStringLiteral("{33333333-0000-4000-8000-000000000001}");
        doc->mediaLibraryModel()->mergeItems({mediaItem(Enums::VideoClip, uuid, source, sec(2))});
        doc->setLibraryChanged(true);
        QVERIFY(storage.saveDocument(doc));
        const QString package = path("long.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        m_ui.boxes.clear();
        Document *imported = storage.importDocument(package, media);
        QVERIFY2(imported, qPrintable(m_ui.boxes.join(QLatin1Char('\n'))));
        QVERIFY(m_ui.boxes.isEmpty());
        QVERIFY(storage.loadDocumentContent(imported));
        const QFileInfo file = imported->mediaLibraryModel()->itemByUuid(uuid).fileInfo;
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        QCOMPARE(file.absolutePath(), QFileInfo(media).absoluteFilePath());
        const QString name = file.fileName();
        QVERIFY(name.startsWith(QStringLiteral("00001 ")));
        QVERIFY(name.endsWith(QStringLiteral(".mp4")));
        // Room for the temporary suffix of a later save beside it, and whole letters only.
        QVERIFY2(QFile::encodeName(name).size() <= 255 - 7, qPrintable(name));
        QVERIFY(stem.startsWith(name.mid(6).chopped(4)));
        if (stem.size() < 100)
            QCOMPARE(name, QStringLiteral("00001 ") + stem + QStringLiteral(".mp4"));
        QCOMPARE(sha(file.filePath()), sha(m_video));
        QFile::remove(source);
    }

    // A project's folder is copied on a worker, with progress; a copy that fails leaves nothing
    // and says so.
    void duplicateShowsProgressAndFailures_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("copied") << false;
        QTest::newRow("full disk") << true;
    }

    void duplicateShowsProgressAndFailures()
    {
        QFETCH(bool, diskFull);
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Copy me");
        QVERIFY(doc);
        // A cache larger than the room the full disk has left.
        const QString cache = storage.imageCacheFolderPath(doc) + "/frames.bin";
        QVERIFY(writeFile(cache, QByteArray(256 * 1024, 'x')));
        const QDir root(storage.rootFolderPath());
        const QStringList before = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        m_ui.boxes.clear();
        Document *copy = nullptr;
        {
            PoolHold hold;
            m_ui.whenAsked = [&hold] { hold.letGo(); };
            std::unique_ptr<FileSizeLimit> limit;
            if (diskFull)
                limit = std::make_unique<FileSizeLimit>(64 * 1024);
            copy = storage.duplicateDocument(doc);
        }
        QCOMPARE(m_ui.titles, QStringList{"Duplicating project..."});
        QCOMPARE(m_ui.finished, 1);
        QVERIFY(progressValuesSound(m_ui.values));
        if (diskFull) {
            QVERIFY(!copy);
            QCOMPARE(m_ui.boxes, QStringList{"Can't duplicate the project \"Copy me\". Check the "
                                             "free space on the disk."});
            QCOMPARE(storage.allDocuments().size(), 1);
            QCOMPARE(storage.allDocuments().first(), doc);
            QCOMPARE(root.entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
        } else {
            QVERIFY(copy);
            QVERIFY(m_ui.boxes.isEmpty());
            QCOMPARE(copy->title(), QString("Copy me - Copy"));
            QCOMPARE(sha(storage.imageCacheFolderPath(copy) + "/frames.bin"), sha(cache));
            QVERIFY(storage.loadDocumentContent(copy));
            QCOMPARE(copy->clipUuids().size(), 1);
        }
    }

    // The longest name the folder takes works; a longer one says why it fails.
    void exportNameLengths_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("box");
        QTest::newRow("255 bytes") << 255 << "Your project was successfully exported!";
        QTest::newRow("256 bytes") << 256 << "The file name is too long.";
    }
    void exportNameLengths()
    {
        QFETCH(int, bytes);
        QFETCH(QString, box);
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Long");
        const QString name = QString(bytes - 4, QLatin1Char('p')) + QStringLiteral(".qpk");
        const QString package = path(name);
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes, QStringList{box});
        QCOMPARE(QFileInfo::exists(package), bytes <= 255);
    }

    void cancelledImportRemovesExtractedMedia()
    {
        QString media;
        reset(&media);
        DocumentsStorage storage;
        Document *doc = project(storage, "Halt");
        const QString package = path("halt.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        m_ui.boxes.clear();
        PoolHold hold;
        m_ui.canceled = true;
        m_ui.guiOnlyCancel = true;
        m_ui.whenAsked = [&hold] { hold.letGo(); };
        QVERIFY(!storage.importDocument(package, media));
        QVERIFY(m_ui.boxes.isEmpty());
        QCOMPARE(m_ui.titles, QStringList{"Importing project..."});
        QVERIFY(progressValuesSound(m_ui.values));
        // The partly extracted file went, and with it the folder it left empty.
        QVERIFY(!QFileInfo::exists(media));
        QCOMPARE(storage.allDocuments(), DocumentsStorage::DocumentsList{doc});
        QCOMPARE(QDir(storage.rootFolderPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{doc->uuid()});
    }

    // The save of a project listed from an older folder writes it into the root: that file, with
    // the unsaved edits, is the one packed.
    void exportOfAnOlderProjectPacksTheSavedFile()
    {
        reset();
        const QString uuid = QUuid::createUuid().toString();
        const QString older = VorApplication::appDataDir() + "/documents_v2/" + uuid;
        QVERIFY(FileUtils::removeFolder(VorApplication::appDataDir() + "/documents_v2"));
        QVERIFY(QDir().mkpath(older));
        const QJsonObject meta{{"DocType", "Pro"}, {"Uuid", uuid}, {"Title", "As stored"}};
        QVERIFY(writeJson(older + "/document.json",
                          QJsonObject{{"Meta", meta},
                                      {"Library", QJsonObject{{"Clips", QJsonArray()}}},
                                      {"Timeline", QJsonObject{{"Tracks", QJsonArray()}}}}));
        DocumentsStorage storage;
        storage.loadDocuments();
        QCOMPARE(storage.allDocuments().size(), 1);
        Document *doc = storage.allDocuments().first();
        QVERIFY(storage.loadDocumentContent(doc));
        Application::instance()->setCurrentDocument(doc);
        doc->setTitle("Edited");
        const QString package = path("older.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes, QStringList{"Your project was successfully exported!"});
        const QString saved = storage.rootFolderPath() + "/" + uuid + "/document.json";
        QCOMPARE(doc->filePath(), saved);
        ProjectPackage reader;
        QVERIFY(reader.open(package, false));
        const QByteArray packed = reader.read(int(reader.entrySize()));
        QCOMPARE(QJsonDocument::fromJson(packed)["Meta"]["Title"].toString(), QString("Edited"));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(packed, file.readAll());
        FileUtils::removeFolder(VorApplication::appDataDir() + "/documents_v2");
    }

    void exportFailures()
    {
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Fail");
        Application::instance()->setCurrentDocument(nullptr);
        storage.unloadDocumentContent(doc);
        const QString package = path("no/such/folder/out.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes,
                 QStringList{"Can't write project export file. Check available space on storage."});
        QVERIFY(!QFileInfo::exists(package));
        // A project that is not current is loaded for the export and unloaded afterwards.
        QVERIFY(!doc->isTimelineLoaded());
        QVERIFY(m_ui.suspended.isEmpty());

        // A project that has no file exports nothing and says nothing.
        m_ui.boxes.clear();
        Document unsaved(Enums::Simple, 1.0);
        unsaved.setUuid(QUuid::createUuid().toString());
        storage.exportDocument(&unsaved, path("nothing.qpk"), DocumentsStorage::Full);
        QVERIFY(m_ui.boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(path("nothing.qpk")));
    }

    void exportStopsWhenTheCurrentProjectCannotBeSaved()
    {
        reset();
        DocumentsStorage storage;
        Document *doc = project(storage, "Unsaved");
        QVERIFY(doc);
        const QString folder = storage.rootFolderPath() + "/" + doc->uuid();
        // The project file stays, but a new one cannot be written next to it.
        QVERIFY2(writesLanded(), "the new project to reach the disk");
        QVERIFY(QFile::rename(folder + "/document.json", path("moved.json")));
        QVERIFY(FileUtils::removeFolder(folder));
        QVERIFY(writeFile(folder, "a file where the folder was"));
        QVERIFY(QFile::copy(path("moved.json"), path("unsaved-copy.json")));
        doc->setFilePath(path("unsaved-copy.json"));
        doc->setTitle("Edited");
        const QString package = path("unsaved.qpk");
        storage.exportDocument(doc, package, DocumentsStorage::Full);
        QCOMPARE(m_ui.boxes,
                 QStringList{"Can't write project export file. Check available space on storage."});
        QVERIFY(!QFileInfo::exists(package));
        // The next save writes the whole project again.
        QVERIFY(plat::files::DiskWriter::instance()->lastWriteFailed(folder + "/document.json"));
        QFile::remove(folder);
    }

    void mediaCheck_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("type");
        QTest::newRow("video") << "clip_h264_aac.mp4" << true << int(Enums::VideoClip);
        QTest::newRow("audio") << "tone_stereo.mp3" << true << int(Enums::AudioClip);
        QTest::newRow("photo") << "photo.png" << true << int(Enums::PhotoClip);
    }
    void mediaCheck()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, accepted);
        QFETCH(int, type);
        MediaLibraryItem item = MediaLibraryItem::create();
        QString error, restriction;
        QCOMPARE(core::instance()->mediaImporter()->importFile(TestFixtures::path(fixture), item,
                                                               error, restriction),
                 accepted);
        QVERIFY(error.isEmpty());
        QVERIFY(restriction.isEmpty());
        QCOMPARE(int(item.type), type);
        if (type != Enums::AudioClip)
            QVERIFY(item.properties.value("ImageSize").toSize().isValid());
        if (type != Enums::PhotoClip)
            QVERIFY(item.properties.value("Duration").value<Time>() > Time(0));
    }
};

VVE_STORAGE_TEST_MAIN(TestPackageIo)
#include "tst_packageio.moc"
