/*
 * Tests drag-and-drop encoding for the media library. MediaLibraryModel::mimeData writes the
 * selected items into a binary library item list, and MimeData decodes it back, maps format ids to
 * MIME names, rejects malformed payloads and expands dropped local paths into media files. The
 * round-trip test also reads the raw stream by hand to fix its layout.
 */
#include "../common/doctestsupport.h"
#include "document/mimedata.h"

#include <QDataStream>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using DocTest::sec;

class TestMimeData : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        MediaLibraryModel model;
        model.mergeItems({DocTest::item(Enums::VideoClip, "{v}", sec(10)),
                          DocTest::item(Enums::PhotoClip, "{p}")});
        // The order of the selection sets the entry order, so the video at row 0 is read first.
        QScopedPointer<QMimeData> mime(model.mimeData({model.index(0, 0), model.index(1, 0)}));
        QVERIFY(MimeData::hasFormat(mime.data(), 1));
        const QByteArray bytes = mime->data("vorvideoeditor/medialibraryitemlist");
        QDataStream in(bytes);
        qint32 count = 0, type = 0;
        QString uuid;
        qint64 ticks = 0;
        in >> count >> type >> uuid >> ticks;
        QCOMPARE(count, 2);
        QCOMPARE(type, 2);
        QCOMPARE(uuid, QStringLiteral("{v}"));
        QCOMPARE(ticks, qint64(100000000));
        in >> type >> uuid >> ticks;
        QCOMPARE(type, 32);
        QCOMPARE(ticks, qint64(0));

        const QList<LibraryItemRef> refs = MimeData::decodeLibraryItems(mime.data());
        QCOMPARE(refs.size(), 2);
        QCOMPARE(refs[0].uuid, QStringLiteral("{v}"));
        QCOMPARE(refs[0].duration, sec(10));
        QCOMPARE(refs[1].type, 32);
        // An empty selection gives a null QMimeData rather than an empty payload.
        QVERIFY(!model.mimeData({}));
    }

    void formats()
    {
        // Only format id 1 yields a format list; id 2 has a name but no formats of its own, and id
        // 3 has an empty name.
        QCOMPARE(MimeData::formats(1), QStringList{"vorvideoeditor/medialibraryitemlist"});
        QVERIFY(MimeData::formats(2).isEmpty());
        QVERIFY(MimeData::formats(0).isEmpty());
        QVERIFY(!MimeData::hasFormat(nullptr, 1));
        QCOMPARE(QString(MimeData::formatName(2)), QStringLiteral("text/uri-list"));
        QCOMPARE(QString(MimeData::formatName(3)), QString());
    }

    void hostilePayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("entries");
        // make writes a count that may disagree with the data, then that many full well-formed
        // entries, then optionally a type followed by a string length prefix far beyond the
        // remaining bytes.
        auto make = [](qint32 count, int full, bool truncateString) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << count;
            for (int i = 0; i < full; ++i)
                out << qint32(2) << QStringLiteral("{x}") << qint64(5);
            if (truncateString)
                out << qint32(2) << quint32(0x7FFFFFF0);
            return bytes;
        };
        // Decoding must stop at the real end of the data: a huge count still gives only the 2
        // complete entries, a negative count gives none, and a truncated string drops that partial
        // entry.
        QTest::newRow("count too big") << make(1000000000, 2, false) << 2;
        QTest::newRow("negative count") << make(-5, 1, false) << 0;
        QTest::newRow("string length past end") << make(3, 1, true) << 1;
        QTest::newRow("empty") << QByteArray() << 0;
        // Two bytes cannot hold the four-byte count, so nothing is decoded.
        QTest::newRow("half a count") << QByteArray("\x00\x01", 2) << 0;
    }
    void hostilePayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, entries);
        QMimeData mime;
        mime.setData("vorvideoeditor/medialibraryitemlist", payload);
        QCOMPARE(MimeData::decodeLibraryItems(&mime).size(), entries);
    }

    void fileUrls()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath("sub"));
        // A folder named like a media file is a folder: only its files count.
        QVERIFY(root.mkpath("holiday.mp4"));
        for (const char *name : {"a.MP4", "b.txt", "sub/c.wav", "holiday.mp4/d.mp3"}) {
            QFile f(root.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.path())});
        // A dropped folder is searched recursively; the upper-case "a.MP4" is found, so the
        // extension check ignores case, while "b.txt" is left out.
        QStringList found = MimeData::decodeFileUrls(&mime);
        found.sort();
        QCOMPARE(found, (QStringList{root.filePath("a.MP4"), root.filePath("holiday.mp4/d.mp3"),
                                     root.filePath("sub/c.wav")}));

        QMimeData single;
        single.setUrls({QUrl::fromLocalFile(root.filePath("b.txt")),
                        QUrl("https://example.com/x.mp4"),
                        QUrl::fromLocalFile(root.filePath("missing.mp4"))});
        // A non-media local file, a remote https URL and a path that does not exist each give
        // nothing.
        QVERIFY(MimeData::decodeFileUrls(&single).isEmpty());
    }
};

VVE_DOCUMENT_TEST_MAIN(TestMimeData)
#include "tst_mimedata.moc"
