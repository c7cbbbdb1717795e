/*
 * Exercises the media importer, which turns a path into a MediaLibraryItem by filling its type,
 * title and a property map of size, duration, audio and codec facts, or refuses it with an error
 * or restriction text. Test files are fixtures copied under new names or damaged first: cut short,
 * or with the audio codec in an MP4 or WAV header overwritten. Beyond the table-driven importFile
 * test it checks photo format detection, rotation taken from the video reader, calls from eight
 * threads at once, metric lines written for a refused file, reuse of a remuxed copy in the app
 * data folder, the static probe, and the asynchronous batch importer with its progress and
 * finished signals.
 */
#include "core/core.h"
#include "core/import/mediaimporter.h"
#include "core/mfreadervideo.h"
#include "core/time.h"
#include "messagecapture.h"
#include "metrics/sourceformats.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "testfixtures.h"
#include "vordesktopapp/vorapplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>
#include <QtTest>
#include <functional>

namespace {

// An unreadable file gives an empty array, which makeFile treats as failure.
QByteArray tstReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written; an empty array counts as written, which is how the
// "empty" source makes a zero-byte file.
bool tstWrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads an MPEG-4 descriptor length (up to four 7-bit groups); moves pos past it.
int tstDescriptorLength(const QByteArray &d, int &pos)
{
    // Each byte adds its low seven bits, and a set top bit asks for another byte: 0x81 0x05 gives
    // (1 << 7) | 5 = 133 and moves pos by two, while 0x80 0x80 0x80 0x22 gives 34 and moves it by
    // four.
    int n = 0;
    for (int k = 0; k < 4 && pos < d.size(); ++k) {
        const quint8 b = quint8(d.at(pos++));
        n = (n << 7) | (b & 0x7f);
        if (!(b & 0x80))
            break;
    }
    return n;
}

// The AAC track of an MP4 turned into one no decoder knows: an unknown sample entry and an
// unknown object type in its elementary stream descriptor.
QByteArray tstUndecodableMp4Audio(QByteArray d)
{
    // The first "mp4a" and "esds" byte strings are taken as the audio sample entry and its
    // descriptor box; if either is missing the result is empty and the row fails in makeFile.
    const int entry = d.indexOf("mp4a");
    const int esds = d.indexOf("esds");
    if (entry < 0 || esds < 0)
        return {};
    d.replace(entry, 4, "zzzz");
    int pos = esds + 8; // box type, version and flags
    // 0x03 is the MPEG-4 elementary stream descriptor tag; any other byte here means an unexpected
    // layout, and an empty result is returned.
    if (pos >= d.size() || d.at(pos) != 0x03)
        return {};
    ++pos;
    tstDescriptorLength(d, pos);
    pos += 3; // stream id and flags
    // 0x04 is the decoder configuration descriptor tag; the first byte after its length is the
    // object type overwritten below.
    if (pos >= d.size() || d.at(pos) != 0x04)
        return {};
    ++pos;
    tstDescriptorLength(d, pos);
    if (pos >= d.size())
        return {};
    d[pos] = char(0xEE);
    return d;
}

// A WAV whose format tag names no codec.
QByteArray tstUndecodableWav(QByteArray d)
{
    // fmt + 8 is where the chunk data starts, after the four-byte id and four-byte size; its first
    // two bytes are the little-endian format tag. The bound check requires those two bytes, up to
    // fmt + 9, to exist.
    const int fmt = d.indexOf("fmt ");
    if (fmt < 0 || fmt + 10 > d.size())
        return {};
    d[fmt + 8] = char(0x77);
    d[fmt + 9] = char(0x77);
    return d;
}

} // namespace

class TstMediaImporter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Makes the row's file in the temporary folder: a fixture copied under a new name, or a
    // file made from one.
    QString makeFile(const QString &source, const QString &name)
    {
        const QString target = m_dir.filePath(name);
        QFile::remove(target);
        QByteArray bytes;
        // "text", "empty" and "missing" are special sources; "missing" returns the path without
        // creating anything, and the earlier remove ensures nothing is left there.
        if (source == QLatin1String("text")) {
            bytes = "This is a plain text file, not a movie.\n";
        } else if (source == QLatin1String("empty")) {
            bytes = QByteArray();
        } else if (source == QLatin1String("missing")) {
            return target;
        } else {
            // Any other source is "fixture" or "how:fixture": "head:clip_h264_aac.mp4" splits into
            // "head" and the fixture name and keeps the first 1024 bytes, and "half:" keeps the
            // first half.
            const QStringList parts = source.split(QLatin1Char(':'));
            const QString fixture = TestFixtures::path(parts.last());
            if (fixture.isEmpty())
                return {};
            bytes = tstReadAll(fixture);
            const QString how = parts.size() > 1 ? parts.first() : QString();
            if (how == QLatin1String("head"))
                bytes.truncate(1024);
            else if (how == QLatin1String("half"))
                bytes.truncate(bytes.size() / 2);
            else if (how == QLatin1String("badmp4audio"))
                bytes = tstUndecodableMp4Audio(bytes);
            else if (how == QLatin1String("badwav"))
                bytes = tstUndecodableWav(bytes);
            // Both header rewriters return an empty array when they cannot find their target, so
            // an empty result here means the damage could not be applied.
            if (bytes.isEmpty())
                return {};
        }
        return tstWrite(target, bytes) ? target : QString();
    }

    // Metric records arrive as info messages whose text starts with a newline; that newline is
    // stripped and all other info messages are dropped.
    static QStringList metricLines(const QStringList &infos)
    {
        QStringList lines;
        for (const QString &line : infos)
            if (line.startsWith(QLatin1Char('\n')))
                lines << line.mid(1);
        return lines;
    }

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so the importer's data files stay
        // apart from a user's.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void importFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");       // "" or the text's template
        QTest::addColumn<QString>("restriction"); // "" or the text's template
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("imageSize");    // invalid: no "ImageSize"
        QTest::addColumn<int>("durationMs");     // -1: no "Duration"
        QTest::addColumn<int>("hasAudio");       // -1: no "HasAudioSubtrack"
        QTest::addColumn<QString>("videoCodec"); // "-": no "VideoCodec"
        QTest::addColumn<QString>("audioCodec"); // "-": no "AudioCodec"

        // Each template's %1 is filled with the absolute path in importFile before the texts are
        // compared.
        const QString unsupported = QStringLiteral("%1 (Not supprted format)");
        const QString noAudio = QStringLiteral("%1 (Audio decoder not found)");
        const QString none;
        // Marks a codec property that must be absent.
        const QString absent = QStringLiteral("-");
        QTest::newRow("video with audio")
            << "clip_h264_aac.mp4"
            << "clip.mp4" << true << none << none << int(Enums::VideoClip) << QSize(320, 240)
            << 2000 << 1 << "h264"
            << "aac";
        QTest::newRow("webm video with audio")
            << "clip_vp8_vorbis.webm"
            << "clip.webm" << true << none << none << int(Enums::VideoClip) << QSize(320, 240)
            << 2000 << 1 << "vp8"
            << "vorbis";
        QTest::newRow("mp3") << "tone_stereo.mp3"
                             << "tone.mp3" << true << none << none << int(Enums::AudioClip)
                             << QSize() << 2000 << 1 << absent << "mp3";
        QTest::newRow("wav") << "tone.wav"
                             << "tone.wav" << true << none << none << int(Enums::AudioClip)
                             << QSize() << 1000 << 1 << absent << "pcm_s16le";
        QTest::newRow("png") << "photo.png"
                             << "photo.png" << true << none << none << int(Enums::PhotoClip)
                             << QSize(640, 480) << -1 << -1 << absent << absent;
        QTest::newRow("jpg in capitals")
            << "photo.jpg"
            << "PHOTO.JPG" << true << none << none << int(Enums::PhotoClip) << QSize(640, 480) << -1
            << -1 << absent << absent;
        // An unreadable file that is not named as a picture gets UndefinedClip and no properties.
        QTest::newRow("text named mp4")
            << "text"
            << "notes.mp4" << false << unsupported << none << int(Enums::UndefinedClip) << QSize()
            << -1 << -1 << absent << absent;
        QTest::newRow("empty mp4")
            << "empty"
            << "empty.mp4" << false << unsupported << none << int(Enums::UndefinedClip) << QSize()
            << -1 << -1 << absent << absent;
        QTest::newRow("missing file")
            << "missing"
            << "gone.mp4" << false << unsupported << none << int(Enums::UndefinedClip) << QSize()
            << -1 << -1 << absent << absent;
        QTest::newRow("truncated header")
            << "head:clip_h264_aac.mp4"
            << "cut.mp4" << false << unsupported << none << int(Enums::UndefinedClip) << QSize()
            << -1 << -1 << absent << absent;
        // The index is whole, so the file opens and probes like the original.
        QTest::newRow("truncated media")
            << "half:clip_h264_aac.mp4"
            << "half.mp4" << true << none << none << int(Enums::VideoClip) << QSize(320, 240)
            << 2000 << 1 << "h264"
            << "aac";
        // Pictures no reader knows are refused with the text of any unreadable file.
        QTest::newRow("text named png")
            << "text"
            << "notes.png" << false << unsupported << none << int(Enums::PhotoClip) << QSize() << -1
            << -1 << absent << absent;
        QTest::newRow("empty png")
            << "empty"
            << "empty.png" << false << unsupported << none << int(Enums::PhotoClip) << QSize() << -1
            << -1 << absent << absent;
        // Only the first 1024 bytes remain; the picture is refused, yet ImageSize 640x480 is still
        // expected to be recorded.
        QTest::newRow("truncated png")
            << "head:photo.png"
            << "cut.png" << false << unsupported << none << int(Enums::PhotoClip) << QSize(640, 480)
            << -1 << -1 << absent << absent;
        // Undecodable audio in a video is a restriction, not a refusal: the clip is accepted,
        // HasAudioSubtrack is false and no AudioCodec is stored.
        QTest::newRow("video with undecodable audio")
            << "badmp4audio:clip_h264_aac.mp4"
            << "mute.mp4" << true << none << noAudio << int(Enums::VideoClip) << QSize(320, 240)
            << 2000 << 0 << "h264" << absent;
        // For an audio-only file the same missing decoder means refusal, with the restriction text
        // set and the error text empty.
        QTest::newRow("audio with undecodable codec")
            << "badwav:tone.wav"
            << "odd.wav" << false << none << noAudio << int(Enums::AudioClip) << QSize() << -1 << 0
            << absent << absent;
    }

    void importFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        QFETCH(QString, restriction);
        QFETCH(int, type);
        QFETCH(QSize, imageSize);
        QFETCH(int, durationMs);
        QFETCH(int, hasAudio);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);

        const QString path = makeFile(source, name);
        QVERIFY(!path.isEmpty());
        // A relative path: the texts and the file information still name the absolute one.
        const QString relative = QDir::current().relativeFilePath(path);
        const QString absolute = QFileInfo(path).absoluteFilePath();

        MediaLibraryItem item = MediaLibraryItem::create();
        const QString uuid = item.uuid;
        QString errorText, restrictionText;
        QCOMPARE(core::instance()->mediaImporter()->importFile(relative, item, errorText,
                                                               restrictionText),
                 accepted);
        // error.arg(absolute) turns "%1 (...)" into the absolute path followed by the text; an
        // empty template means the text must stay empty.
        QCOMPARE(errorText, error.isEmpty() ? QString() : error.arg(absolute));
        QCOMPARE(restrictionText, restriction.isEmpty() ? QString() : restriction.arg(absolute));

        QCOMPARE(int(item.type), type);
        // The importer keeps the uuid given by create() and never sets an alias path here.
        QCOMPARE(item.uuid, uuid);
        QCOMPARE(item.fileInfo.absoluteFilePath(), absolute);
        // The title is the name without its last suffix: "PHOTO.JPG" gives "PHOTO".
        QCOMPARE(item.title, QFileInfo(name).completeBaseName());
        QVERIFY(item.aliasFilePath.isEmpty());

        const auto &props = item.properties;
        QCOMPARE(props.contains("ImageSize"), imageSize.isValid());
        if (imageSize.isValid())
            QCOMPARE(props.value("ImageSize").toSize(), imageSize);
        QCOMPARE(props.contains("Duration"), durationMs >= 0);
        if (durationMs >= 0) {
            const qint64 ticks = props.value("Duration").value<Time>().ticks();
            // One millisecond counts as 10000 ticks here, so 2000 ms expects 20000000 ticks, and
            // any value within 1000000 ticks, 100 ms on the same scale, passes.
            QVERIFY2(qAbs(ticks - qint64(durationMs) * 10000) <= 1000000,
                     qPrintable(QString::number(ticks)));
        }
        QCOMPARE(props.contains("HasAudioSubtrack"), hasAudio >= 0);
        if (hasAudio >= 0)
            QCOMPARE(props.value("HasAudioSubtrack").toBool(), hasAudio == 1);
        QCOMPARE(props.contains("VideoCodec"), videoCodec != QLatin1String("-"));
        if (videoCodec != QLatin1String("-"))
            QCOMPARE(props.value("VideoCodec").toString(), videoCodec);
        QCOMPARE(props.contains("AudioCodec"), audioCodec != QLatin1String("-"));
        if (audioCodec != QLatin1String("-"))
            QCOMPARE(props.value("AudioCodec").toString(), audioCodec);

        // Accepted videos also carry an int Rotation and an ActualDuration equal to Duration;
        // photos, accepted or not, carry ActualFormat as a byte array and never Rotation.
        if (type == Enums::VideoClip && accepted) {
            QCOMPARE(props.value("Rotation").userType(), int(QMetaType::Int));
            QCOMPARE(props.value("ActualDuration").value<Time>(),
                     props.value("Duration").value<Time>());
        }
        if (type == Enums::PhotoClip) {
            QCOMPARE(props.value("ActualFormat").userType(), int(QMetaType::QByteArray));
            QVERIFY(!props.contains("Rotation"));
        }
    }

    void photoFormatFromContent_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg in capitals") << "photo.jpg"
                                          << "UPPER.JPG" << QByteArray("jpeg");
        // The content decides, not the suffix.
        QTest::newRow("png named jpg") << "photo.png"
                                       << "named.jpg" << QByteArray("png");
    }
    void photoFormatFromContent()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QString path = makeFile(fixture, name);
        QVERIFY(!path.isEmpty());
        MediaLibraryItem item = MediaLibraryItem::create();
        QString errorText, restrictionText;
        QVERIFY(
            core::instance()->mediaImporter()->importFile(path, item, errorText, restrictionText));
        QCOMPARE(item.properties.value("ActualFormat").toByteArray(), format);
    }

    // The rotation is the video reader's, in the reader's own convention.
    void rotationFromTheStream()
    {
        const QString path = TestFixtures::path("rotated90.mp4");
        mfreadervideo reader;
        // The reader is opened directly to learn the expected values; a zero rotation would make
        // the comparison prove nothing, hence the check.
        QVERIFY(plat::succeeded(reader.open(path, false, false, -1)));
        QVERIFY(reader.rotation() != 0);
        MediaLibraryItem item = MediaLibraryItem::create();
        QString errorText, restrictionText;
        QVERIFY(
            core::instance()->mediaImporter()->importFile(path, item, errorText, restrictionText));
        QCOMPARE(item.properties.value("Rotation").toInt(), reader.rotation());
        QCOMPARE(item.properties.value("ImageSize").toSize(), reader.originalSize());
    }

    // Import tasks call the importer from several worker threads at once.
    void concurrentCalls()
    {
        const QStringList files{TestFixtures::path("clip_h264_aac.mp4"),
                                TestFixtures::path("tone_stereo.mp3"),
                                TestFixtures::path("photo.png"), TestFixtures::path("tone.wav")};
        const QVector<int> types{Enums::VideoClip, Enums::AudioClip, Enums::PhotoClip,
                                 Enums::AudioClip};
        // Eight items over four files: item i gets files[i % 4], so each file is imported by two
        // threads, and types uses the same index.
        QVector<MediaLibraryItem> items(8);
        // -1 marks a thread that never stored a result; a finished thread stores 1 only when the
        // import succeeded with both texts empty.
        QVector<int> results(8, -1);
        QVector<QThread *> threads;
        for (int i = 0; i < items.size(); ++i) {
            // Each thread writes only its own index of items and results, so the vectors shared by
            // reference need no lock; they are read only after every wait returns.
            threads.append(QThread::create([&, i] {
                MediaLibraryItem::create(items[i]);
                QString e, r;
                results[i] = core::instance()->mediaImporter()->importFile(files[i % files.size()],
                                                                           items[i], e, r) &&
                             e.isEmpty() && r.isEmpty();
            }));
        }
        // All threads start before any is waited on, so the importer calls overlap.
        for (QThread *t : qAsConst(threads))
            t->start();
        for (QThread *t : qAsConst(threads)) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(results[i], 1);
            QCOMPARE(int(items[i].type), types[i % types.size()]);
        }
    }

    // A refused file still tells the metrics which codecs it had (none here).
    void metricsOfARefusedFile()
    {
        const QString path = makeFile(QStringLiteral("text"), QStringLiteral("refused.mp4"));
        // The refused mp4 must still raise the "mp4" source format count by exactly one.
        const int before = sourceFormatCounts().value(QStringLiteral("mp4"));
        MessageCapture capture;
        MediaLibraryItem item = MediaLibraryItem::create();
        QString e, r;
        QVERIFY(!core::instance()->mediaImporter()->importFile(path, item, e, r));
        const QStringList lines = metricLines(capture.infos);
        // Each expected line has empty fields between the tabs, matching a file with no codecs.
        QVERIFY2(lines.contains(QStringLiteral("err5\t\t\r")), qPrintable(lines.join('|')));
        QVERIFY(lines.contains(QStringLiteral("err4\t\t\r")));
        QCOMPARE(sourceFormatCounts().value(QStringLiteral("mp4")), before + 1);
    }

    // The copy is made once in "vtemp" and reused by the next import of the same item.
    void remuxedCopyIsReused()
    {
        mediaimporter *importer = core::instance()->mediaImporter();
        MediaLibraryItem item = MediaLibraryItem::create();
        MessageCapture capture;
        QCOMPARE(importer->processRemux(TestFixtures::path("clip_h264_aac.mp4"), item),
                 int(mediaimporter::Done));
        // The copy is named after the item's uuid inside "vtemp", so the same item always maps to
        // the same file.
        const QString target =
            QDir(VorApplication::appDataDir())
                .filePath(QStringLiteral("vtemp/") + item.uuid + QStringLiteral(".mp4"));
        QCOMPARE(item.aliasFilePath, target);
        QVERIFY(QFileInfo(target).size() > 4096);
        // Exactly one "rmux\t1\t" metric line marks the single successful remux.
        QCOMPARE(metricLines(capture.infos).filter(QStringLiteral("rmux\t1\t")).size(), 1);
        const QDateTime written = QFileInfo(target).lastModified();

        // A copy of the item with its alias cleared must be pointed at the same file without a new
        // write: the modification time stays and the total count of rmux lines stays at one.
        MediaLibraryItem again = item;
        again.aliasFilePath.clear();
        QCOMPARE(importer->processRemux(TestFixtures::path("clip_h264_aac.mp4"), again),
                 int(mediaimporter::Done));
        QCOMPARE(again.aliasFilePath, target);
        QCOMPARE(QFileInfo(target).lastModified(), written);
        QCOMPARE(metricLines(capture.infos).filter(QStringLiteral("rmux")).size(), 1);

        // A file the program cannot copy leaves no partial copy to be reused.
        MediaLibraryItem bad = MediaLibraryItem::create();
        const QString text = makeFile(QStringLiteral("text"), QStringLiteral("bad.mts"));
        // A text file named .mts fails the remux, leaves nothing at the alias path and logs one
        // "rmux\t0\t" line.
        QCOMPARE(importer->processRemux(text, bad), int(mediaimporter::RemuxError));
        QVERIFY(!QFile::exists(bad.aliasFilePath));
        QCOMPARE(metricLines(capture.infos).filter(QStringLiteral("rmux\t0\t")).size(), 1);
    }

    void probeFile()
    {
        bool hasVideo = false;
        const QHash<QString, QString> meta =
            mediaimporter::probeFile(TestFixtures::path("clip_h264_aac.mp4"), &hasVideo);
        QVERIFY(hasVideo);
        QVERIFY(!meta.isEmpty());
        // hasVideo is preset to true so the next call must write false itself.
        hasVideo = true;
        // An audio-only file and an unreadable file both give an empty map.
        QVERIFY(mediaimporter::probeFile(TestFixtures::path("tone.wav"), &hasVideo).isEmpty());
        QVERIFY(!hasVideo);
        const QString text = makeFile(QStringLiteral("text"), QStringLiteral("probe.mp4"));
        QVERIFY(mediaimporter::probeFile(text, &hasVideo).isEmpty());
        QVERIFY(!hasVideo);
    }

    void batchImport()
    {
        // A fresh importer of its own, so its state starts idle and its lists start empty.
        mediaimporter importer;
        QVERIFY(importer.isIdle());
        const QString text = makeFile(QStringLiteral("text"), QStringLiteral("batch.mp4"));
        const QStringList files{TestFixtures::path("clip_h264_aac.mp4"), text,
                                TestFixtures::path("photo.png")};
        QSignalSpy progress(&importer, &mediaimporter::progress);
        QSignalSpy finished(&importer, &mediaimporter::finished);
        QVERIFY(importer.importFiles(files));
        // finished may fire before wait() starts, so one recorded emission also counts.
        QVERIFY(finished.wait(60000) || finished.size() == 1);
        // QTRY_VERIFY processes events and retries until the importer reports idle.
        QTRY_VERIFY(importer.isIdle());
        // One progress emission per file, the last carrying 3 as its first argument.
        QCOMPARE(progress.size(), 3);
        QCOMPARE(progress.last().first().toInt(), 3);
        const QVector<MediaLibraryItem> items = importer.importedItems();
        // Two of the three files are accepted, the text file gives the only error text, and each
        // accepted item is placed in the media folder.
        QCOMPARE(items.size(), 2);
        for (const MediaLibraryItem &item : items)
            QVERIFY(item.folders.contains(MediaFolderUuid));
        QCOMPARE(importer.errorTexts().size(), 1);
        importer.requestCancel(); // idle: nothing to cancel
        // A second batch on the same importer: its imported items hold only the new file, and
        // finished must reach a total of two emissions.
        QVERIFY(importer.importFiles({TestFixtures::path("tone.wav")}));
        QVERIFY(finished.wait(60000) || finished.size() == 2);
        QTRY_VERIFY(importer.isIdle());
        QCOMPARE(importer.importedItems().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstMediaImporter)
#include "tst_mediaimporter.moc"
