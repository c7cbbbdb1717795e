/*
 * Tests the frame index cache: idxvideosource builds an index file of JPEG pictures keyed by time
 * plus a separate completion marker, and idxvideoreader reads pictures back from that file.
 * Helpers write index files by hand as 12-byte record headers followed by JPEG payloads, so
 * parsing, lookup and damage handling can be checked without a build. Build tests decode real
 * fixtures through a gfx::Device created once in initTestCase, then check the indexed count, the
 * marker and the stored pictures. Every index and marker file is named by cacheFilePath from a
 * fresh uuid inside a previewcache directory under the temporary directory.
 */
#include "core/idxvideoreader.h"
#include "core/idxvideosource.h"
#include "core/mfreadervideo.h"
#include "testfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray jpegOf(const QImage &image)
{
    // JPEG at quality 95, so a solid grey comes back within a level or two, which the pixel checks
    // allow for.
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG", 95);
    return bytes;
}

// A record header is an 8-byte little-endian time then a 4-byte little-endian length; the default
// -2 means the payload's real size, while other values forge a wrong length.
QByteArray record(qint64 ts, const QByteArray &payload, qint32 length = -2)
{
    char head[12];
    qToLittleEndian<qint64>(ts, head);
    qToLittleEndian<qint32>(length == -2 ? payload.size() : length, head + 8);
    return QByteArray(head, 12) + payload;
}

QImage solid(int grey, QSize size = QSize(96, 54))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(grey, grey, grey));
    return img;
}

// A completion marker is two little-endian 64-bit values, the start and end of the range, so a
// full marker is 16 bytes.
QByteArray marker(qint64 s, qint64 e)
{
    char b[16];
    qToLittleEndian<qint64>(s, b);
    qToLittleEndian<qint64>(e, b + 8);
    return QByteArray(b, 16);
}

// Converts the centre pixel's green from full range to limited-range luma (0 to 16, 255 to 235),
// then reads frame n as luma 16 + 3n.
int frameNumber(const QImage &image)
{
    const double y =
        qGreen(image.pixel(image.width() / 2, image.height() / 2)) * 219.0 / 255.0 + 16.0;
    return qRound((y - 16.0) / 3.0);
}

QString newUuid()
{
    return QUuid::createUuid().toString();
}

} // namespace

class TstFrameIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_cache = m_tmp.filePath("previewcache");
        QVERIFY(QDir().mkpath(m_cache));
        // The device is shared by every build test and is released with the test object.
        m_device = gfx::Device::create(2);
    }

    void cacheFileNames_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("valid");
        // Upper- and mixed-case spellings give the same lower-case file name, and the name must be
        // a braced uuid, which rejects paths such as "../".
        QTest::newRow("canonical") << "{0f8fad5b-d9cb-469f-a165-70867728950e}" << true;
        QTest::newRow("upper case") << "{0F8FAD5B-D9CB-469F-A165-70867728950E}" << true;
        QTest::newRow("mixed case") << "{0f8fad5b-D9CB-469f-a165-70867728950E}" << true;
        QTest::newRow("no braces") << "0f8fad5b-d9cb-469f-a165-70867728950e" << false;
        QTest::newRow("path") << "../../etc/passwd" << false;
        QTest::newRow("uuid and path") << "{0f8fad5b-d9cb-469f-a165-70867728950e}/../x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void cacheFileNames()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, valid);
        const QString path = idxvideosource::cacheFilePath(m_cache, uuid);
        QCOMPARE(!path.isEmpty(), valid);
        if (valid) {
            // One name for the uuid in every spelling.
            QCOMPARE(path, m_cache + "/{0f8fad5b-d9cb-469f-a165-70867728950e}.dat");
            QVERIFY(idxvideosource::isCacheFileName(path));
        }
        // isCacheFileName must agree with cacheFilePath on every input, including the names it
        // rejects.
        QCOMPARE(idxvideosource::isCacheFileName(m_cache + "/" + uuid + ".dat"), valid);
    }

    // Records are indexed while they lie inside the file; a cut or damaged one ends the index.
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint64>>("timestamps");
        const QByteArray a(100, 'a');
        QTest::newRow("empty") << QByteArray() << QList<qint64>{};
        // Keys come back in time order whatever the order of the records in the file.
        QTest::newRow("two") << record(5, a) + record(3, a) << QList<qint64>{3, 5};
        // Two records with one time give a single index entry.
        QTest::newRow("same time twice")
            << record(5, a) + record(5, a.left(10)) << QList<qint64>{5};
        // A record whose payload or header runs past the end of the data ends the index, so only
        // the earlier records are kept.
        QTest::newRow("cut record") << record(1, a) + record(2, a).left(60) << QList<qint64>{1};
        QTest::newRow("cut header") << record(1, a) + record(2, a).left(10) << QList<qint64>{1};
        // A negative length ends parsing too, so the valid record after it is never reached.
        QTest::newRow("negative length")
            << record(1, a) + record(2, a, -50) + record(3, a) << QList<qint64>{1};
        QTest::newRow("huge length") << record(1, a) + record(2, a, 0x7fffffff) << QList<qint64>{1};
        // A negative time makes parseRecords log "bad pointer" at info level, yet both records
        // stay in the index.
        QTest::newRow("bad pointer") << record(-7, a) + record(9, a) << QList<qint64>{-7, 9};
    }

    void parsing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint64>, timestamps);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        idxvideosource::Index index;
        if (timestamps.contains(-7))
            QTest::ignoreMessage(QtInfoMsg, "bad pointer");
        idxvideosource::parseRecords(&buffer, &index);
        QCOMPARE(index.keys(), timestamps);
        // Every entry must lie wholly inside the data, so a lookup can never read past the end.
        for (const auto &r : qAsConst(index))
            QVERIFY(r.position + r.length <= bytes.size());
    }

    void frameAt_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<int>("grey");
        QTest::addColumn<QSize>("size");
        const QRectF whole(0, 0, 1, 1);
        QTest::newRow("before the first") << qint64(-100) << whole << 40 << QSize(960, 540);
        QTest::newRow("exact") << qint64(2000) << whole << 120 << QSize(960, 540);
        // Records at 0, 2000 and 3000: times before the first take frame 0, past the last take
        // frame 3000, and 1001 takes the 2000 picture, not the one at 0.
        QTest::newRow("between") << qint64(1001) << whole << 120 << QSize(960, 540);
        QTest::newRow("after the last") << qint64(99999) << whole << 200 << QSize(960, 540);
        // The crop is in fractions of the picture, so the right half of a 960x540 frame is
        // 480x540.
        QTest::newRow("right half") << qint64(0) << QRectF(0.5, 0, 0.5, 1) << 40 << QSize(480, 540);
    }

    void frameAt()
    {
        QFETCH(qint64, time);
        QFETCH(QRectF, crop);
        QFETCH(int, grey);
        QFETCH(QSize, size);
        const QString path = idxvideosource::cacheFilePath(m_cache, newUuid());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Out of order, as parallel encodes append them.
        f.write(record(2000, jpegOf(solid(120, QSize(960, 540)))));
        f.write(record(0, jpegOf(solid(40, QSize(960, 540)))));
        f.write(record(3000, jpegOf(solid(200, QSize(960, 540)))));
        f.close();
        idxvideoreader r(path);
        const QImage img = r.frameAt(time, crop);
        QCOMPARE(img.size(), size);
        // A tolerance of 2 grey levels covers JPEG rounding.
        QVERIFY(qAbs(qGreen(img.pixel(size.width() / 2, size.height() / 2)) - grey) <= 2);
    }

    void damagedRecordGivesNullImage()
    {
        const QString path = idxvideosource::cacheFilePath(m_cache, newUuid());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(record(0, jpegOf(solid(40))));
        f.write(record(10, QByteArray(500, 'x'))); // not a picture
        f.close();
        idxvideoreader r(path);
        QVERIFY(!r.frameAt(0, QRectF(0, 0, 1, 1)).isNull());
        // A payload that does not decode as an image yields a null image rather than an error,
        // while the valid record in the same file still decodes.
        QVERIFY(r.frameAt(10, QRectF(0, 0, 1, 1)).isNull());
        // A missing index file also gives null images rather than failing to construct.
        idxvideoreader none(m_cache + "/missing.dat");
        QVERIFY(none.frameAt(0, QRectF(0, 0, 1, 1)).isNull());
    }

    void growingFileIsReadAgain()
    {
        const QString path = idxvideosource::cacheFilePath(m_cache, newUuid());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(record(0, jpegOf(solid(40))));
        f.flush();
        // The modification time is set back and then forward, so the reader sees the file change
        // even within the file system's time resolution.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime);
        idxvideoreader r(path);
        // Only frame 0 exists yet, so time 5000 falls back to its grey of 40.
        QVERIFY(qAbs(qGreen(r.frameAt(5000, QRectF(0, 0, 1, 1)).pixel(1, 1)) - 40) <= 2);
        f.write(record(5000, jpegOf(solid(160))));
        f.flush();
        f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        // The same reader now finds the record appended at 5000, so it reads the file again once
        // its time has changed.
        QVERIFY(qAbs(qGreen(r.frameAt(5000, QRectF(0, 0, 1, 1)).pixel(1, 1)) - 160) <= 2);
    }

    void isComplete_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("complete");
        QTest::newRow("same range") << marker(100, -1) << true;
        QTest::newRow("other start") << marker(101, -1) << false;
        QTest::newRow("other end") << marker(100, 5) << false;
        QTest::newRow("short") << marker(100, -1).left(12) << false;
        // "-" means no marker file is written at all.
        QTest::newRow("missing") << QByteArray("-") << false;
    }

    void isComplete()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, complete);
        const QString path = idxvideosource::cacheFilePath(m_cache, newUuid());
        if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // A marker is complete only if it holds exactly the asked start and end; a 12-byte file
        // fails even though its start matches.
        QCOMPARE(idxvideosource::isComplete(path, 100, -1), complete);
    }

    void openRefusesOtherNames()
    {
        idxvideosource s;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("frame index file name is not a uuid"));
        // open refuses an index path that is not a uuid name, logs a warning and creates no file
        // there.
        QVERIFY(!s.open(TestFixtures::path("framecount.mp4"), m_tmp.filePath("notes.txt")));
        QVERIFY(!QFile::exists(m_tmp.filePath("notes.txt")));
    }

    // A whole build: every frame once, in the reader's times, pictures bottom-up.
    void buildIndexesEveryFrame()
    {
        const QString source = TestFixtures::path("framecount.mp4");
        const QString data = idxvideosource::cacheFilePath(m_cache, newUuid());
        const QString mark = idxvideosource::cacheFilePath(m_cache, newUuid());
        idxvideosource s;
        // open returns false for an index that did not exist yet, but it still sets the index
        // path, so build can write there.
        QVERIFY(!s.open(source, data)); // a new, empty file
        QCOMPARE(s.indexPath(), data);
        QFuture<void> f = s.build(m_device.get(), 11, mark, 0, -1);
        f.waitForFinished();
        QVERIFY(!s.isBuilding());
        // framecount.mp4 yields 60 pictures, one per frame; the marker must match the 0 to -1
        // range that was asked.
        QCOMPARE(s.indexedCount(), 60);
        QVERIFY(idxvideosource::isComplete(mark, 0, -1));
        QVERIFY(s.progress() >= 95);

        idxvideoreader r(data);
        for (int n : {0, 7, 31, 59}) {
            // Frame n of a 30 fps clip starts at n/30 s in 100 ns ticks; adding 15 before the
            // division rounds to the nearest tick, e.g. n=7 gives 2333333.
            const qint64 t = (n * 10000000LL + 15) / 30;
            const QImage img = r.frameAt(t, QRectF(0, 0, 1, 1));
            // Pictures are stored at 64x64 for this clip.
            QCOMPARE(img.size(), QSize(64, 64));
            QCOMPARE(frameNumber(img), n);
        }

        // Everything is there already: nothing is written again, the marker is renewed.
        const qint64 size = QFileInfo(data).size();
        QFile::remove(mark);
        s.close();
        // Reopening an existing index returns true and loads the 60 records that were already
        // written.
        QVERIFY(s.open(source, data));
        QCOMPARE(s.indexedCount(), 60);
        s.build(m_device.get(), 11, mark, 0, -1).waitForFinished();
        // An unchanged file size shows the second build wrote no records again, yet it still
        // writes a new marker.
        QCOMPARE(QFileInfo(data).size(), size);
        QVERIFY(idxvideosource::isComplete(mark, 0, -1));
    }

    void picturesAreStoredBottomUp()
    {
        const QString source = TestFixtures::path("clip_h264_aac.mp4");
        const QString data = idxvideosource::cacheFilePath(m_cache, newUuid());
        const QString mark = idxvideosource::cacheFilePath(m_cache, newUuid());
        idxvideosource s;
        s.open(source, data);
        // The range is 1.0 s to 1.2 s in ticks, and the marker must record exactly those bounds.
        s.build(m_device.get(), 11, mark, 10000000, 12000000).waitForFinished();
        QVERIFY(idxvideosource::isComplete(mark, 10000000, 12000000));
        mfreadervideo reader;
        QCOMPARE(reader.open(source, false, false, -1), plat::kOk);
        mfreadervideo::Sample sample;
        // The reference picture comes from the media-layer video reader at 1.1 s, and the lookup
        // then uses that sample's own time.
        QCOMPARE(reader.getVideoFrame3(11000000, &sample), plat::kOk);
        const QImage upright = sample->image();
        idxvideoreader r(data);
        const QImage stored = r.frameAt(sample->time(), QRectF(0, 0, 1, 1));
        QCOMPARE(stored.size(), upright.size());
        // Mean absolute green difference over every fourth pixel in each direction.
        auto difference = [](const QImage &a, const QImage &b) {
            qint64 sum = 0;
            for (int y = 0; y < a.height(); y += 4)
                for (int x = 0; x < a.width(); x += 4)
                    sum += qAbs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
            return sum / ((a.height() / 4) * (a.width() / 4));
        };
        // The stored picture must match the upright frame flipped vertically and clearly differ
        // from it unflipped.
        QVERIFY(difference(stored, upright.mirrored(false, true)) < 6);
        QVERIFY(difference(stored, upright) > 20);
        // Decoding starts at the key frame before the range (time 0 here) and stops after the
        // frame at its end: frames 0 to 36.
        QCOMPARE(s.indexedCount(), 37);
    }

    void emptyRangeWritesNoMarker()
    {
        const QString data = idxvideosource::cacheFilePath(m_cache, newUuid());
        const QString mark = idxvideosource::cacheFilePath(m_cache, newUuid());
        idxvideosource s;
        s.open(TestFixtures::path("framecount.mp4"), data);
        // A start past the media is clamped to its end: nothing to do.
        s.build(m_device.get(), 11, mark, 90000000, -1).waitForFinished();
        QVERIFY(!s.isBuilding());
        QVERIFY(!QFile::exists(mark));
        QCOMPARE(s.indexedCount(), 0);
    }

    void failedBuildLeavesNoMarker_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("source missing") << "source";
        QTest::newRow("index not open") << "index";
        QTest::newRow("cancelled") << "cancel";
    }

    void failedBuildLeavesNoMarker()
    {
        QFETCH(QString, what);
        const QString data = idxvideosource::cacheFilePath(m_cache, newUuid());
        const QString mark = idxvideosource::cacheFilePath(m_cache, newUuid());
        {
            // An earlier marker of the clip.
            QFile m(mark);
            QVERIFY(m.open(QIODevice::WriteOnly));
            // A marker for the same range exists before the build; a failed build must remove it,
            // not just leave it unwritten.
            m.write(marker(0, -1));
        }
        idxvideosource s;
        if (what == "source")
            s.open(m_tmp.filePath("missing.mp4"), data);
        else if (what == "index")
            s.open(TestFixtures::path("framecount.mp4"),
                   m_tmp.filePath("nodir/") + QUuid::createUuid().toString() + ".dat");
        else
            s.open(TestFixtures::path("framecount.mp4"), data);
        if (what == "cancel")
            s.cancel(); // consumed by the next build at its first step
        s.build(m_device.get(), 11, mark, 0, -1).waitForFinished();
        QVERIFY(!s.isBuilding());
        QVERIFY(!QFile::exists(mark));
        QVERIFY(!idxvideosource::isComplete(mark, 0, -1));
        // A later build that runs to the end marks the range again.
        if (what == "cancel") {
            // The cancel was consumed, so this build runs to the end and writes the marker.
            s.build(m_device.get(), 11, mark, 0, -1).waitForFinished();
            QVERIFY(idxvideosource::isComplete(mark, 0, -1));
        }
    }

    // Every decoding engine builds at the index size: a larger picture is scaled down to it.
    void largeSourceIsIndexed_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("software") << 0;
        QTest::newRow("engine 9") << 9;
        QTest::newRow("engine 11") << 11;
    }

    void largeSourceIsIndexed()
    {
        QFETCH(int, engine);
        const QString source = m_tmp.filePath("hd.mp4");
        if (!QFile::exists(source)) {
            QString error;
            // 0.2 s at 30 fps gives the 6 frames checked below, each 1920x1080.
            QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i",
                                              "testsrc2=size=1920x1080:rate=30:duration=0.2",
                                              "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                              "yuv420p", source},
                                             &error),
                     qPrintable(error));
        }
        const QString data = idxvideosource::cacheFilePath(m_cache, newUuid());
        const QString mark = idxvideosource::cacheFilePath(m_cache, newUuid());
        idxvideosource s;
        s.open(source, data);
        s.build(m_device.get(), engine, mark, 0, -1).waitForFinished();
        QCOMPARE(s.indexedCount(), 6);
        QVERIFY(idxvideosource::isComplete(mark, 0, -1));
        idxvideoreader r(data);
        // Each engine number, including 0, must store a 1920x1080 source at 960x540.
        QCOMPARE(r.frameAt(0, QRectF(0, 0, 1, 1)).size(), QSize(960, 540));
    }

    void markerOnlyUnderUuidName()
    {
        const QString data = idxvideosource::cacheFilePath(m_cache, newUuid());
        const QString bad = m_tmp.filePath("marker.txt");
        idxvideosource s;
        s.open(TestFixtures::path("framecount.mp4"), data);
        // The range ends at 0.5 s; frames are indexed, but a marker path that is not a uuid name
        // is never written.
        s.build(m_device.get(), 11, bad, 0, 5000000).waitForFinished();
        QVERIFY(!QFile::exists(bad));
        QVERIFY(s.indexedCount() > 0);
    }

private:
    QTemporaryDir m_tmp;
    QString m_cache;
    // Created in initTestCase and passed to every build along with an engine number.
    gfx::Ref<gfx::Device> m_device;
};

QTEST_GUILESS_MAIN(TstFrameIndex)
#include "tst_frameindex.moc"
