/*
 * Tests scrubbingservice, which opens video readers per clip id and positions clips for scrubbing.
 * In the tested case a file gets two readers, and a third clip of it takes over the one opened
 * first. Readers are pruned either by age, measured on an injectable clock, or by the set of clips
 * still in use. All readers are released when a different document is set. setPosition maps a
 * timeline position through the clip's trim to a media frame, announced by currentFrameChanged and
 * read with currentFrame. init() gives each test a fresh Document holding one video track.
 */
#include "core/mfhelper.h"
#include "core/mfreadervideo.h"
#include "core/scrubbingservice.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/medialibraryitem.h"
#include "testfixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int frameNumber(const QImage &image)
{
    // The fixture stores frame N as luma Y = 16 + 3N; the green channel is taken back to that
    // range and inverted. For example, green 73 gives Y 78.7 and qRound(20.9) = 21.
    const double y =
        qGreen(image.pixel(image.width() / 2, image.height() / 2)) * 219.0 / 255.0 + 16.0;
    return qRound((y - 16.0) / 3.0);
}

} // namespace

class TstScrubbingService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_framecount = TestFixtures::path("framecount.mp4");
        m_files = QStringList{m_framecount, TestFixtures::path("clip_h264_aac.mp4"),
                              TestFixtures::path("rotated90.mp4"),
                              TestFixtures::path("clip_vp8_vorbis.webm"),
                              TestFixtures::path("ntsc_720p.mp4")};
        for (const QString &f : qAsConst(m_files))
            QVERIFY(!f.isEmpty());
    }

    void init()
    {
        m_doc = std::make_unique<Document>();
        m_track = QStringLiteral("{00000000-0000-0000-0000-0000000000a1}");
        // addVideoClip loads clips into this track, so it must exist before any test adds one.
        m_doc->loadTrack(Enums::VideoTrack, m_track, 0, {});
    }

    void thirdClipOfAFileTakesOverTheOldestReader()
    {
        scrubbingservice s;
        mfreadervideo *a = s.getReader(nullptr, "a", m_framecount);
        mfreadervideo *b = s.getReader(nullptr, "b", m_framecount);
        QVERIFY(a && b && a != b);
        QCOMPARE(s.getReader(nullptr, "a", m_framecount), a); // registered: no new reader
        mfreadervideo *c = s.getReader(nullptr, "c", m_framecount);
        // c takes over a, the reader opened first, so the same pointer comes back and a loses its
        // reader.
        QCOMPARE(c, a);
        QCOMPARE(s.readerCount(), 2);
        QCOMPARE(s.reader("a"), nullptr);
        QCOMPARE(s.clipsOfFile(m_framecount), (QStringList{"b", "c"}));
        QVERIFY(s.hasLastUse("a")); // until the next pruning
    }

    void pruning_data()
    {
        // The rows show the rule. Readers used recently stay whatever their number, and old ones
        // stay only to make up three, newest first. In the first row r1 and r3 are recent, so r4,
        // the newest old reader at 3000, becomes the third.
        QTest::addColumn<QList<qint64>>("lastUses");
        QTest::addColumn<QStringList>("kept");
        // Readers r0.. opened at the given milliseconds; pruning runs at 12000.
        QTest::newRow("5 readers, 2 recent")
            << QList<qint64>{1000, 9000, 2000, 10000, 3000} << QStringList{"r1", "r3", "r4"};
        QTest::newRow("3 old readers stay")
            << QList<qint64>{1, 2, 3} << QStringList{"r0", "r1", "r2"};
        QTest::newRow("4 all recent")
            << QList<qint64>{8000, 9000, 10000, 11000} << QStringList{"r0", "r1", "r2", "r3"};
        // All five are old, so the three used last stay: r0 at 5 down to r2 at 3.
        QTest::newRow("5 all old") << QList<qint64>{5, 4, 3, 2, 1} << QStringList{"r0", "r1", "r2"};
    }

    void pruning()
    {
        QFETCH(QList<qint64>, lastUses);
        QFETCH(QStringList, kept);
        scrubbingservice s;
        qint64 now = 0;
        // The injected clock makes both the open times and the pruning time exact, whatever the
        // real time is.
        s.setClock([&now] { return now; });
        for (int i = 0; i < lastUses.size(); ++i) {
            now = lastUses.at(i);
            // Each reader opens a different file, so no take-over mixes readers between ids.
            QVERIFY(s.getReader(nullptr, QString("r%1").arg(i), m_files.at(i)));
        }
        now = 12000;
        s.purgeUnused();
        QCOMPARE(s.readerCount(), kept.size());
        for (int i = 0; i < lastUses.size(); ++i) {
            const QString id = QString("r%1").arg(i);
            QCOMPARE(s.reader(id) != nullptr, kept.contains(id));
            // The last-use record goes with the reader: pruning removes both or neither.
            QCOMPARE(s.hasLastUse(id), kept.contains(id));
        }
    }

    void positionsClipsAndClampsToDuration_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("frame");
        // The clip starts at 1 s on the timeline with 0.5 s cut from its start.
        QTest::newRow("inside") << qint64(10000000 + 2000000) << 15 + 6;
        // At 2.5 s the 1.5 s clip ends. Its media time, 2 s, would be frame 60, so the result
        // clamps to the last frame, 59.
        QTest::newRow("at the end") << qint64(10000000 + 15000000) << 59;
        // Far beyond the clip, the frame clamps the same way.
        QTest::newRow("far past the end") << qint64(90000000) << 59;
    }

    void positionsClipsAndClampsToDuration()
    {
        QFETCH(qint64, position);
        QFETCH(int, frame);
        addVideoClip("v1", m_framecount, 10000000, 5000000);
        scrubbingservice s;
        s.setDocument(m_doc.get());
        QSignalSpy changed(&s, &scrubbingservice::currentFrameChanged);
        s.setPosition(nullptr, position, false, {"v1"}, false);
        QCOMPARE(s.lastPosition(), position);
        // The frame arrives asynchronously, so the test waits for the signal before reading it.
        QVERIFY(changed.wait(TestWaits::kCeilingMs));
        plat::media::VideoSamplePtr sample;
        QSize size;
        int rotation = -1;
        QVERIFY(s.currentFrame("v1", &sample, &size, &rotation, true));
        QCOMPARE(frameNumber(sample->image()), frame);
        // The frame-numbered fixture reports 64 x 64 and no rotation.
        QCOMPARE(size, QSize(64, 64));
        QCOMPARE(rotation, 0);
        // An id that was never positioned has no frame; null size and rotation pointers are
        // accepted.
        QVERIFY(!s.currentFrame("other", &sample, nullptr, nullptr, false));
    }

    void readerSetupComesFromTheContext()
    {
        scrubbingservice s;
        int calls = 0;
        // The setup callback runs once for the reader opened. Its maxOutputSize bounds the decoded
        // frame, so this 4:3 clip comes out 100 x 75.
        s.setReaderSetup([&calls](VideoProcessorContext *) {
            ++calls;
            scrubbingservice::ReaderSetup setup;
            mfhelper::CreateDXGIManager(&setup.manager);
            setup.maxOutputSize = 100;
            return setup;
        });
        mfreadervideo *r = s.getReader(nullptr, "a", TestFixtures::path("clip_h264_aac.mp4"));
        QVERIFY(r);
        QCOMPARE(calls, 1);
        QCOMPARE(r->frameSize(), QSize(100, 75));
        QVERIFY(r->openFlag());
    }

    void skipsMissingAndOtherClips()
    {
        addVideoClip("v1", m_framecount, 0, 0);
        MediaLibraryItem photo;
        photo.type = Enums::PhotoClip;
        photo.fileInfo = QFileInfo(m_framecount);
        auto clip = QSharedPointer<DocClip>::create(Enums::PhotoClip, m_track, photo,
                                                    Time(30000000), Time(10000000), QString("p1"));
        m_doc->loadClip(clip, m_track);
        scrubbingservice s;
        s.setDocument(m_doc.get());
        QTest::ignoreMessage(QtWarningMsg, "Can't find clip in document: \"gone\"");
        // The missing id only warns and the photo clip gets no video reader, so no reader opens at
        // all.
        s.setPosition(nullptr, 0, false, {"gone", "p1"}, false);
        QCOMPARE(s.readerCount(), 0);
    }

    void failedOpenIsRetried()
    {
        scrubbingservice s;
        const QString missing = m_tmp.filePath("missing.mp4");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^MF video reader open FAILED! Thread Id: .*"
                                                "Context: scrubbing Info:  createReader"));
        // A failed open leaves neither a reader nor a file entry behind.
        QCOMPARE(s.getReader(nullptr, "a", missing), nullptr);
        QCOMPARE(s.readerCount(), 0);
        QVERIFY(s.clipsOfFile(missing).isEmpty());
        // The repeated request opens the file afresh instead of returning a stored failure, as the
        // second expected warning shows.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MF video reader open FAILED!"));
        QCOMPARE(s.getReader(nullptr, "a", missing), nullptr);
    }

    void documentChangeReleasesReaders()
    {
        scrubbingservice s;
        s.setDocument(m_doc.get());
        QVERIFY(s.getReader(nullptr, "a", m_framecount));
        // Setting the same document again keeps the readers; only a different document releases
        // them.
        s.setDocument(m_doc.get());
        QCOMPARE(s.readerCount(), 1);
        Document other;
        s.setDocument(&other);
        QCOMPARE(s.readerCount(), 0);
        QVERIFY(s.clipsOfFile(m_framecount).isEmpty());
    }

    void pruningBySetOfUsedClips()
    {
        addVideoClip("u1", m_framecount, 0, 0);
        addVideoClip("u2", m_framecount, 20000000, 0);
        scrubbingservice s;
        s.setDocument(m_doc.get());
        QVERIFY(s.getReader(nullptr, "x", m_framecount));
        QVERIFY(s.getReader(nullptr, "y", m_files.at(1)));
        // "x" serves the file that u1 and u2 still use; "y" is of no use.
        s.purgeUnused({"u1", "u2"});
        QVERIFY(s.reader("x"));
        QVERIFY(!s.reader("y"));
    }

    void interpolation()
    {
        // interpolate is linear: 2 + (4 - 2) x 0.25 = 2.5. Point coordinates interpolate each on
        // its own.
        QCOMPARE(scrubbingservice::interpolate(2.f, 4.f, 0.25f), 2.5f);
        QCOMPARE(scrubbingservice::interpolate(QPointF(0, 10), QPointF(10, 20), 0.5f),
                 QPointF(5, 15));
    }

private:
    void addVideoClip(const QString &uuid, const QString &path, qint64 position, qint64 leftTrim)
    {
        // Builds a clip over 2 s of media at `position`, with `leftTrim` cut from its start and
        // its length shortened by the same amount, so it still ends where the media ends.
        MediaLibraryItem item;
        item.type = Enums::VideoClip;
        item.uuid = uuid + "-item";
        item.fileInfo = QFileInfo(path);
        item.properties.insert("Duration", QVariant::fromValue(Time(20000000)));
        QHash<QString, QVariant> props;
        auto clip = QSharedPointer<DocClip>::create(Enums::VideoClip, m_track, item, Time(position),
                                                    Time(20000000 - leftTrim), uuid);
        if (leftTrim)
            clip->setProperty("LeftTrimSize", QVariant::fromValue(Time(leftTrim)));
        m_doc->loadClip(clip, m_track);
        // The clip's first timeline position must map to media time leftTrim, which proves the
        // trim took effect.
        QCOMPARE(m_doc->clip(uuid)->mediaTimeAt(position), leftTrim);
    }

    QTemporaryDir m_tmp;
    QString m_framecount;
    QStringList m_files;
    // Recreated by init() for each test, so clips from one test never reach the next.
    std::unique_ptr<Document> m_doc;
    QString m_track;
};

QTEST_GUILESS_MAIN(TstScrubbingService)
#include "tst_scrubbingservice.moc"
