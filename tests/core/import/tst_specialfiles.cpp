/*
 * Opens special files through each of the program's readers and requires a quick refusal. opener()
 * maps a reader name to a small function that opens a path the way that reader does, from the
 * importer and the video and audio readers to the cover picture reader, the photo cache and the
 * project package. The data table pairs each reader with both a FIFO and a link to /dev/zero; the
 * test creates the file, runs the opener under SpecialFiles::returnsWithoutBlocking and expects
 * false.
 */
#include "core/ffreaderaudio.h"
#include "core/import/mediaimporter.h"
#include "core/mfreaderaudio.h"
#include "core/mfreadervideo.h"
#include "core/photocache.h"
#include "messagecapture.h"
#include "platform/media/coverpicture.h"
#include "platform/media/sourcereader.h"
#include "project/projectpackage.h"
#include "repositories/medialibraryitem.h"
#include "specialfiles.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// Opens the path the way one of the program's readers does; true when it took the file.
using Opener = std::function<bool(const QString &path)>;

// An unknown name yields an empty function, which the test's QVERIFY(open) catches.
Opener opener(const QString &name)
{
    if (name == "importer") {
        return [](const QString &path) {
            mediaimporter importer;
            MediaLibraryItem item;
            QString error;
            QString restriction;
            return importer.importFile(path, item, error, restriction);
        };
    }
    if (name == "video reader") {
        return [](const QString &path) {
            mfreadervideo reader(nullptr);
            return plat::succeeded(reader.open(path, false, true, -1));
        };
    }
    if (name == "source reader") {
        return [](const QString &path) {
            plat::media::SourceReader reader;
            return plat::succeeded(reader.open(path));
        };
    }
    if (name == "audio reader") {
        return [](const QString &path) {
            ffreaderaudio reader;
            return plat::succeeded(reader.open(path));
        };
    }
    if (name == "second audio reader") {
        return [](const QString &path) {
            mfreaderaudio reader;
            return plat::succeeded(reader.open(path));
        };
    }
    if (name == "cover picture") {
        return [](const QString &path) {
            QByteArray data;
            return plat::succeeded(plat::media::readCoverPicture(path, 1 << 20, &data));
        };
    }
    if (name == "photo reader") {
        return [](const QString &path) {
            photocache cache(4);
            // A null image from getImage counts as a refusal.
            return !cache.getImage(QStringLiteral("k"), path, QRectF(0, 0, 1, 1), false).isNull();
        };
    }
    if (name == "picture check")
        return [](const QString &path) { return photocache::isImageFile(path); };
    if (name == "project package") {
        return [](const QString &path) {
            ProjectPackage package;
            return package.open(path, false);
        };
    }
    return {};
}

} // namespace

// A FIFO or a link to /dev/zero named like a video, a picture or a sound is refused at once by
// every reader: none waits in open() for a writer that never comes or reads without end.
class TstSpecialFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void refusedWithoutBlocking_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("name");
        // Eleven reader and name pairs, each turned into two rows below, for 22 rows in all.
        const struct
        {
            const char *reader;
            const char *name;
        } cases[] = {{"importer", "clip.mp4"},
                     {"importer", "photo.png"},
                     {"importer", "song.mp3"},
                     {"video reader", "clip.mp4"},
                     {"source reader", "clip.mp4"},
                     {"audio reader", "song.mp3"},
                     {"second audio reader", "song.mp3"},
                     {"cover picture", "song.mp3"},
                     {"photo reader", "photo.png"},
                     {"picture check", "photo.png"},
                     {"project package", "project.pkg"}};
        for (const auto &c : cases) {
            QTest::addRow("%s, %s FIFO", c.reader, c.name)
                << c.reader << QStringLiteral("fifo-") + c.name;
            QTest::addRow("%s, %s link to /dev/zero", c.reader, c.name)
                << c.reader << QStringLiteral("zero-") + c.name;
        }
    }
    void refusedWithoutBlocking()
    {
        QFETCH(QString, reader);
        QFETCH(QString, name);
        // The data tag names the file, with the '/' of "/dev/zero" turned into '_' so the path
        // stays inside the temporary folder, and the suffix of the row's name is kept so each
        // reader sees .mp4, .png, .mp3 or .pkg.
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()).replace('/', '_') +
                                            QLatin1Char('.') + QFileInfo(name).suffix());
        // The "fifo-" or "zero-" prefix of the name picks the kind of special file.
        QVERIFY(SpecialFiles::make(
            name.startsWith("fifo") ? SpecialFiles::Fifo : SpecialFiles::DevZeroLink, path));
        const Opener open = opener(reader);
        QVERIFY(open);
        // Starts true, so an opener whose call never returns a value cannot pass the refusal
        // check.
        bool accepted = true;
        // Collects the messages logged during the attempt.
        MessageCapture capture;
        QVERIFY2(SpecialFiles::returnsWithoutBlocking([&] { accepted = open(path); }, {path}),
                 "the reader blocked in open()");
        QVERIFY(!accepted);
    }
};

QTEST_GUILESS_MAIN(TstSpecialFiles)
#include "tst_specialfiles.moc"
