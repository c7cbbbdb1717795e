/*
 * Tests ThumbGenerator end to end against real media fixtures, using one graphics device made in
 * initTestCase and handed to every generator. Each test makes requests keyed by a uuid string. It
 * waits for the imageReady or failed signal through the answer and batchFrames helpers, reads the
 * picture with image() and drops it with forget(). Frame-numbered video lets a batch check which
 * frame each thumbnail shows. ffmpeg, run through TestFixtures, builds reference frames and
 * covered audio files in a temporary directory. Further tests cover destruction with queued jobs,
 * freeing resources, and preview segments with their scheduled clean-up.
 */
#include "../../common/messagecapture.h"
#include "../../common/testfixtures.h"
#include "core/core.h"
#include "core/thumbgenerator.h"

#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <memory>

namespace {

QString fixture(const QString &name)
{
    // An empty path means the fixture is not available; qFatal stops the whole run rather than
    // letting each test fail later on a missing file.
    const QString path = TestFixtures::path(name);
    if (path.isEmpty())
        qFatal("fixture %s missing", qPrintable(name));
    return path;
}

// Makes one request and waits for its answer: the picture, or a null image on failure. The
// spies exist before the request, so a quick answer is not missed.
template <typename Request>
QImage answer(ThumbGenerator &generator, const QString &uuid, Request request,
              bool *failedOut = nullptr)
{
    QSignalSpy ready(&generator, &ThumbGenerator::imageReady);
    QSignalSpy failed(&generator, &ThumbGenerator::failed);
    request();
    // Waits up to 60 s for either signal. On a timeout the null image is returned and failedOut is
    // left as the caller set it, so callers start it at false.
    if (!QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 60000))
        return QImage();
    if (failedOut)
        *failedOut = failed.count() > 0;
    if (failed.count() > 0) {
        // The uuid is the first argument of the first failed emission; a mismatch only warns, and
        // the answer still counts as a failure.
        if (failed.first().first().toString() != uuid)
            qWarning("failure for another uuid");
        return QImage();
    }
    // On success the picture is fetched from the generator, which keeps holding it until forget is
    // called.
    return generator.image(uuid);
}

// The frame number of the frame-numbered fixture shown in the middle of a picture (luma
// 16 + 3N, read back full-range).
int frameNumberOf(const QImage &image)
{
    // Reads the centre pixel. Scaling green by 219/255 undoes the full-range stretch, giving luma
    // above 16, and dividing by 3 gives N: for frame 10, luma 46 reads back as about 35, and 35 ×
    // 219 / 255 / 3 ≈ 10.02 rounds to 10.
    const QRgb c = image.pixel(image.width() / 2, image.height() / 2);
    return qRound((qGreen(c) * 219.0 / 255.0) / 3.0);
}

// Requests the thumbnails all at once, as a page does, and waits for every answer: the frame
// number of each picture, -1 for a failure.
QVector<int> batchFrames(ThumbGenerator &generator, const QVector<QPair<QString, qint64>> &asks)
{
    QSignalSpy ready(&generator, &ThumbGenerator::imageReady);
    QSignalSpy failed(&generator, &ThumbGenerator::failed);
    // Each request's uuid is its index as text, so answers can be matched to asks afterwards; the
    // requested size is empty.
    for (int i = 0; i < asks.size(); ++i)
        generator.requestVideoThumb(asks.at(i).first, asks.at(i).second, QString::number(i),
                                    QSize(), Qt::KeepAspectRatio);
    // -2 marks an ask that got no answer; every entry keeps it if the two minutes run out.
    QVector<int> frames(asks.size(), -2);
    // Counts answers of both kinds, so each ask must yield exactly one signal for the sum to reach
    // asks.size().
    if (!QTest::qWaitFor([&] { return ready.count() + failed.count() == asks.size(); }, 120000))
        return frames;
    for (int i = 0; i < asks.size(); ++i) {
        const QString uuid = QString::number(i);
        // A uuid without an image counts as failed (-1); forget then drops every answer, so the
        // generator holds nothing after the batch.
        frames[i] = generator.hasImage(uuid) ? frameNumberOf(generator.image(uuid)) : -1;
        generator.forget(uuid);
    }
    return frames;
}

// Mean difference of the colour channels of two pictures of one size, 0-255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both images are brought to 32-bit RGB so each pixel reads as one QRgb; only x's dimensions
    // bound the loops, so callers pass images of one size.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col])) +
                   qAbs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    // The sum covers three channels per pixel, so dividing by 3 × width × height gives the mean
    // absolute difference per channel: 2 means the average channel is off by 2 out of 255.
    return double(sum) / (3.0 * x.width() * x.height());
}

} // namespace

class TestThumbGenerator : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device;
    // Holds the references, covered audio files and oriented photos the tests write; it is removed
    // with the test object.
    QTemporaryDir m_dir;
    // Upper bound for meanDifference between a thumbnail and ffmpeg's scaled reference, on the
    // 0–255 scale.
    static constexpr double kMaxMeanDifference = 2.0;

    std::unique_ptr<ThumbGenerator> make()
    {
        // A null pool is passed, the case the "own pool" row of destructionWaitsForJobs exercises.
        return std::make_unique<ThumbGenerator>(m_device.get(), nullptr);
    }

    QString withCover(const QString &cover, const QString &name)
    {
        const QString out = m_dir.filePath(name);
        // Copies the audio of tone_stereo.mp3 and the given image unchanged into one file, with
        // the image marked as an attached picture and ID3v2.3 tags, so the result is an MP3 with a
        // cover; an empty string tells the caller ffmpeg failed.
        if (!TestFixtures::runFfmpeg({"-v", "error", "-y", "-i", fixture("tone_stereo.mp3"), "-i",
                                      cover, "-map", "0:a", "-map", "1:v", "-c", "copy",
                                      "-disposition:v:0", "attached_pic", "-id3v2_version", "3",
                                      out}))
            return QString();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Every generator in these tests uses this device, so it must exist before any test slot
        // runs.
        QVERIFY(plat::succeeded(core::createDevice(&m_device)));
    }

    void videoThumbs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("320x240") << "clip_h264_aac.mp4" << QSize(640, 480);
        QTest::newRow("turned by 90") << "rotated90.mp4" << QSize(480, 640);
        // Expected sizes put 480 on the shorter side: a 16:9 picture gives 480 × 16 / 9 ≈ 853.3,
        // hence 853×480, and the turned clip swaps width and height.
        QTest::newRow("720p") << "ntsc_720p.mp4" << QSize(853, 480);
    }
    void videoThumbs()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        auto generator = make();
        // The requested size plays no part for video: the picture is 480 on its shorter side.
        const QImage image = answer(*generator, "{v}", [&] {
            // 5000000 ticks is 0.5 s, the same time ffmpeg's -ss 0.5 takes below.
            QVERIFY(generator->requestVideoThumb(fixture(file), 5000000, "{v}", QSize(10, 10),
                                                 Qt::KeepAspectRatio));
            // Right after the call the uuid already counts as pending.
            QVERIFY(generator->isPending("{v}"));
        });
        QVERIFY(!image.isNull());
        // For a look by eye: build/tests/core/thumbs/thumb_<row>.png.
        image.save(
            QCoreApplication::applicationDirPath() +
            QStringLiteral("/thumb_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_')));
        // One pixel of slack per side allows for rounding when the long side is derived.
        QVERIFY(qAbs(image.width() - size.width()) <= 1 &&
                qAbs(image.height() - size.height()) <= 1);
        // The picture is the frame at that time, turned as it is shown: ffmpeg's own decode of
        // it, scaled alike, differs only by scaling and rounding.
        const QString reference = m_dir.filePath(
            QStringLiteral("reference_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(TestFixtures::runFfmpeg(
            {"-v", "error", "-y", "-ss", "0.5", "-i", fixture(file), "-frames:v", "1", reference}));
        // The reference is scaled to the thumbnail's exact size, ignoring aspect, so pixels line
        // up for meanDifference.
        const QImage expected =
            QImage(reference).scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = meanDifference(image, expected);
        QVERIFY2(difference < kMaxMeanDifference, qPrintable(QString::number(difference)));
        QVERIFY(generator->hasImage("{v}"));
        // After the answer the uuid is still pending and its image still held; only forget clears
        // both, after which image() returns a null picture.
        QVERIFY(generator->isPending("{v}"));
        generator->forget("{v}");
        QVERIFY(!generator->hasImage("{v}"));
        QVERIFY(!generator->isPending("{v}"));
        QVERIFY(generator->image("{v}").isNull());
    }

    // Each thumbnail shows the frame of its time, whether its reader is new or kept from the
    // thumbnail before (forward within a group of pictures, forward past key frames, backward).
    void thumbnailFramesOfABatch_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("workers");
        QTest::newRow("engine 9, one worker") << 9 << 1;
        QTest::newRow("engine 11, one worker") << 11 << 1;
        QTest::newRow("engine 9, three workers") << 9 << 3;
    }
    void thumbnailFramesOfABatch()
    {
        QFETCH(int, engine);
        QFETCH(int, workers);
        QThreadPool pool;
        // One worker runs every ask in order on one thread, so readers can be kept between
        // thumbnails; three workers run them side by side.
        pool.setMaxThreadCount(workers);
        ThumbGenerator generator(m_device.get(), &pool);
        // The engine number from the row goes to setDecoderDevice before any request.
        generator.setDecoderDevice(engine);
        const QString file = fixture("framecount.mp4");
        // Key frames every 10 frames; half a frame into each so no boundary is near.
        const QVector<int> wanted{0, 3, 4, 17, 59, 12, 12, 25, 1, 44};
        QVector<QPair<QString, qint64>> asks;
        for (int n : wanted)
            asks.append({file, n * 10000000LL / 30 + 10000000LL / 60});
        QCOMPARE(batchFrames(generator, asks), wanted);
        // Lets the pool's jobs end while the generator and pool are still alive.
        QVERIFY(pool.waitForDone(60000));
    }

    // A batch opens each file once on a single worker, its reader going on from thumbnail to
    // thumbnail; once the batch is over the readers are closed and the next thumbnail opens
    // its file again.
    void batchKeepsReadersOpen()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        ThumbGenerator generator(m_device.get(), &pool);
        const QString a = fixture("framecount.mp4");
        const QString b = fixture("clip_h264_aac.mp4");
        // Counts the generator's log lines for each reader it opens, as captured during one batch.
        auto opens = [](const MessageCapture &capture) {
            return capture.infos.filter("Reader succesfully opened").size();
        };
        QVector<QPair<QString, qint64>> asks;
        for (int i = 0; i < 6; ++i) {
            // Asks alternate between the files: even indexes ask a for frame i × 7 mod 50 (0, 7,
            // 14, 21, 28, 35), odd indexes ask b every 0.3 s.
            asks.append({a, (i * 7 % 50) * 10000000LL / 30 + 10000000LL / 60});
            asks.append({b, i * 3000000LL});
        }
        {
            MessageCapture capture;
            const QVector<int> frames = batchFrames(generator, asks);
            QVERIFY(!frames.contains(-1) && !frames.contains(-2));
            // Index 2 is a's ask for i = 1, frame 7; index 10 is i = 5, frame 35.
            QCOMPARE(frames.at(2), 7);
            QCOMPARE(frames.at(10), 35);
            // Twelve asks over two files open exactly two readers.
            QCOMPARE(opens(capture), 2);
        }
        // Once the pool is idle the batch is over, so the next single ask must open a again.
        QVERIFY(pool.waitForDone(60000));
        MessageCapture capture;
        QCOMPARE(batchFrames(generator, {{a, 10000000LL / 60}}), QVector<int>{0});
        QCOMPARE(opens(capture), 1);
    }

    void photoAndCoverThumbs()
    {
        auto generator = make();
        // A 4:3 picture fits the 160×160 box as 160×120.
        QCOMPARE(answer(*generator, "{p}",
                        [&] {
                            generator->requestPhotoThumb(fixture("photo.png"), "{p}",
                                                         QSize(160, 160), Qt::KeepAspectRatio);
                        })
                     .size(),
                 QSize(160, 120));
        const QString cover = withCover(fixture("photo.jpg"), "cover.mp3");
        QVERIFY(!cover.isEmpty());
        // The MP3's cover is scaled like a photo.
        QCOMPARE(answer(*generator, "{a}",
                        [&] {
                            generator->requestAudioThumb(cover, "{a}", QSize(160, 160),
                                                         Qt::KeepAspectRatio);
                        })
                     .size(),
                 QSize(160, 120));
        QCOMPARE(answer(*generator, "{b}",
                        [&] {
                            generator->requestAudioThumb(cover, "{b}", QSize(),
                                                         Qt::KeepAspectRatio);
                        })
                     .size(),
                 QSize(640, 480)); // no size: as it is
    }

    void photoOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("upright") << 1 << QSize(160, 120);
        QTest::newRow("turned by 90") << 6 << QSize(120, 160);
        QTest::newRow("turned by 180") << 3 << QSize(160, 120);
        QTest::newRow("mirrored stays unturned") << 2 << QSize(160, 120);
    }
    void photoOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        // The photo with an Exif block that holds only the orientation tag.
        QFile source(fixture("photo.jpg"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray jpeg = source.readAll();
        const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                             'M',    'M',    0, 42, 0,   0,   0,   8,   0, 1,
                             1,      18,     0, 3,  0,   0,   0,   1,   0, char(orientation),
                             0,      0,      0, 0,  0,   0};
        // Inserted at offset 2, right after the JPEG start-of-image marker, so the Exif segment is
        // the first one a reader meets; only the orientation byte varies between rows.
        jpeg.insert(2, exif, sizeof(exif));
        const QString path = m_dir.filePath(QStringLiteral("oriented%1.jpg").arg(orientation));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(jpeg);
        out.close();
        auto generator = make();
        const QImage image = answer(*generator, "{o}", [&] {
            generator->requestPhotoThumb(path, "{o}", QSize(160, 160), Qt::KeepAspectRatio);
        });
        // Orientation 6 turns the picture a quarter, swapping width and height; 3 turns it half
        // way and 2 only mirrors, so both keep 160×120.
        QCOMPARE(image.size(), size);
    }

    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("missing video") << 2 << "/nonexistent/x.mp4";
        QTest::newRow("audio without a cover") << 4 << "tone_stereo.mp3";
        QTest::newRow("missing photo") << 32 << "/nonexistent/x.png";
        QTest::newRow("text as photo") << 32 << "notapicture";
        QTest::newRow("photo asked at zero size") << 32 << "photo.jpg@0";
    }
    void failures()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        // The file column holds a nonexistent absolute path, a fixture name, the marker
        // notapicture, or a fixture name ending in @0.
        QString path = file;
        QSize size(100, 100);
        if (file == QLatin1String("notapicture")) {
            // A .png name over five bytes of text, which cannot be read as an image; f closes at
            // the end of the block, before the request.
            path = m_dir.filePath("notapicture.png");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("hello");
        } else if (file.endsWith(QLatin1String("@0"))) {
            // The @0 suffix is cut off to name the fixture, and the size becomes zero.
            path = fixture(file.chopped(2));
            size = QSize(0, 0);
        } else if (!file.startsWith('/')) {
            path = fixture(file);
        }
        auto generator = make();
        MessageCapture capture;
        bool failed = false;
        const QImage image = answer(
            *generator, "{x}",
            [&] {
                // The kind column only chooses the request: 2 asks for video, 4 for audio, any
                // other value for a photo.
                if (kind == 2)
                    generator->requestVideoThumb(path, 0, "{x}", size, Qt::KeepAspectRatio);
                else if (kind == 4)
                    generator->requestAudioThumb(path, "{x}", size, Qt::KeepAspectRatio);
                else
                    generator->requestPhotoThumb(path, "{x}", size, Qt::KeepAspectRatio);
            },
            &failed);
        if (file.endsWith(QLatin1String("@0"))) {
            // An empty size keeps the photo's own size.
            QVERIFY(!failed);
            QCOMPARE(image.size(), QSize(640, 480));
            return;
        }
        QVERIFY(failed); // never left pending without an answer
        QVERIFY(image.isNull());
        // After a failure the generator settles into idle, with nothing left running.
        QTRY_VERIFY(generator->isIdle());
    }

    void oversizedCoverFails()
    {
        // Random pixels barely compress, so the PNG stays larger than kMaxCoverBytes; the fixed
        // seed makes the same file on every run.
        QImage noise(2600, 2600, QImage::Format_RGB32);
        QRandomGenerator rng(42);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = rng.generate();
        }
        const QString png = m_dir.filePath("big.png");
        QVERIFY(noise.save(png, "PNG", 0));
        // Checks the test's own precondition, so the failure below can only come from the size
        // limit.
        QVERIFY(QFileInfo(png).size() > ThumbGenerator::kMaxCoverBytes);
        const QString cover = withCover(png, "bigcover.mp3");
        QVERIFY(!cover.isEmpty());
        auto generator = make();
        bool failed = false;
        // The image is not needed, only whether failed was emitted.
        answer(
            *generator, "{big}",
            [&] {
                generator->requestAudioThumb(cover, "{big}", QSize(100, 100), Qt::KeepAspectRatio);
            },
            &failed);
        QVERIFY(failed);
    }

    void destructionWaitsForJobs_data()
    {
        QTest::addColumn<bool>("sharedPool");
        QTest::newRow("own pool") << false;
        QTest::newRow("shared pool") << true;
    }
    void destructionWaitsForJobs()
    {
        // Many jobs, then the generator goes at once: the running ones finish first, the queued
        // ones never touch it, and no answer arrives afterwards. On a shared pool held busy
        // until the generator is gone, every job is a queued one: none may answer.
        QFETCH(bool, sharedPool);
        QThreadPool pool;
        // With a single worker, the blocking job in the shared case occupies the pool entirely.
        pool.setMaxThreadCount(1);
        QSemaphore busy;
        if (sharedPool)
            pool.start([&busy] { busy.acquire(); });
        auto generator =
            std::make_unique<ThumbGenerator>(m_device.get(), sharedPool ? &pool : nullptr);
        QMutex mutex;
        QStringList answered;
        // DirectConnection runs the slot in whichever thread emits, possibly a worker, so the list
        // is guarded by the mutex.
        connect(
            generator.get(), &ThumbGenerator::imageReady, generator.get(),
            [&](const QString &uuid) {
                QMutexLocker lock(&mutex);
                answered << uuid;
            },
            Qt::DirectConnection);
        // 24 video requests at 0.05 s steps, enough that some are still queued when the generator
        // is destroyed.
        for (int i = 0; i < 24; ++i)
            generator->requestVideoThumb(fixture("clip_h264_aac.mp4"), i * 500000,
                                         QString::number(i), QSize(), Qt::KeepAspectRatio);
        generator.reset();
        int atDestruction = 0;
        {
            QMutexLocker lock(&mutex);
            // Answers given before the destructor returned are the only ones allowed.
            atDestruction = answered.size();
        }
        // Frees the worker in the shared case; queued jobs may now run but must not answer.
        busy.release();
        QVERIFY(pool.waitForDone(60000));
        // Delivers any events still posted to this thread before the final count.
        QCoreApplication::processEvents();
        QMutexLocker lock(&mutex);
        QCOMPARE(answered.size(), atDestruction);
        // No uuid was answered twice.
        QCOMPARE(answered.size(), QSet<QString>(answered.begin(), answered.end()).size());
        if (sharedPool)
            QCOMPARE(answered, QStringList());
    }

    void sharedPoolIsLeftRunning()
    {
        QThreadPool pool;
        {
            ThumbGenerator generator(m_device.get(), &pool);
            // threadPool returns the pool passed in.
            QCOMPARE(generator.threadPool(), &pool);
            generator.requestPhotoThumb(fixture("photo.png"), "{p}", QSize(64, 64),
                                        Qt::KeepAspectRatio);
        }
        // The shared pool must still finish its work after the generator is gone; waitForDone
        // fails if a job hangs.
        QVERIFY(pool.waitForDone(60000));
    }

    void freeResources()
    {
        auto generator = make();
        QVERIFY(!answer(*generator, "{v}", [&] {
                     generator->requestVideoThumb(fixture("clip_h264_aac.mp4"), 0, "{v}", QSize(),
                                                  Qt::KeepAspectRatio);
                 }).isNull());
        // freeResources is called only once the generator is idle.
        QTRY_VERIFY(generator->isIdle());
        MessageCapture capture;
        generator->freeResources();
        // The log line is the only sign checked that resources were released.
        QVERIFY(capture.infos.join(' ').contains("Release thumbnail generator resources"));
        // Works again afterwards.
        QVERIFY(!answer(*generator, "{w}", [&] {
                     generator->requestVideoThumb(fixture("clip_h264_aac.mp4"), 0, "{w}", QSize(),
                                                  Qt::KeepAspectRatio);
                 }).isNull());
    }

    void previewPlan_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("offset");
        // For 10 s the plan gives one sixth of the duration as length and 0.5 s as offset.
        QTest::newRow("10 s") << qint64(100000000) << qint64(100000000 / 6) << qint64(5000000);
        // For 1 s, length is 12 × 666666 = 7999992 ticks and offset 0.05 s; in both rows the
        // offset is one twentieth of the duration.
        QTest::newRow("1 s") << qint64(10000000) << qint64(12 * 666666) << qint64(500000);
    }
    void previewPlan()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, length);
        QFETCH(qint64, offset);
        qint64 l = 0, o = 0;
        ThumbGenerator::previewPlan(duration, &l, &o);
        QCOMPARE(l, length);
        QCOMPARE(o, offset);
    }

    void preview()
    {
        auto generator = make();
        // Before any source is set there is no preview frame.
        QVERIFY(generator->nextPreviewImage().isNull());
        generator->setPreviewSource(fixture("clip_h264_aac.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(generator->isPreviewComplete(), 60000);
        // 2 s: segments start at 0.1 s and 0.9 s; the third would pass the end.
        const QVector<int> counts = generator->previewFrameCounts();
        // The first segment must hold more than 4 and at most 12 frames.
        QVERIFY(counts.at(0) > 4 && counts.at(0) <= 12);
        QVERIFY(counts.at(1) > 0);
        for (int k = 2; k < ThumbGenerator::kPreviewSegments; ++k)
            QCOMPARE(counts.at(k), 0);
        int frames = 0;
        int nulls = 0;
        // Walks once around all segments plus four extra calls; each empty segment yields one null
        // image in turn.
        for (int i = 0; i < counts.at(0) + counts.at(1) + 4; ++i)
            generator->nextPreviewImage().isNull() ? ++nulls : ++frames;
        QCOMPARE(frames, counts.at(0) + counts.at(1));
        QCOMPARE(nulls, 4);                                      // one per empty segment
        // The next call wraps to segment 0 and returns a frame again.
        QCOMPARE(generator->nextPreviewImage().isNull(), false); // back at segment 0
    }

    void previewSourceChanges()
    {
        auto generator = make();
        const QString a = fixture("clip_h264_aac.mp4");
        generator->setPreviewSource(a);
        // Setting the same source again while its task runs must not start another.
        generator->setPreviewSource(a); // the same source: no second task
        QTRY_VERIFY_WITH_TIMEOUT(generator->isPreviewComplete(), 60000);
        const QVector<int> made = generator->previewFrameCounts();
        // A clean-up asked for but not yet run keeps the frames when the source comes back.
        generator->schedulePreviewCleanup();
        QVERIFY(generator->isPreviewCleanupScheduled());
        // Setting the source again cancels the pending clean-up.
        generator->setPreviewSource(a);
        QVERIFY(!generator->isPreviewCleanupScheduled());
        QVERIFY(generator->isPreviewComplete());
        QCOMPARE(generator->previewFrameCounts(), made);
        // Another source empties the segments at once and makes its own frames.
        generator->setPreviewSource(fixture("clip_vp8_vorbis.webm"));
        // Completion drops at once, before the new frames exist.
        QVERIFY(!generator->isPreviewComplete());
        QTRY_VERIFY_WITH_TIMEOUT(generator->isPreviewComplete(), 60000);
        QVERIFY(generator->previewFrameCounts().at(0) > 4);
    }

    void cleanupRequestFromAnotherThread()
    {
        auto generator = make();
        MessageCapture capture;
        // Qt warns when a timer is started from a thread other than its own, so no "Timers"
        // warning below means the request reached the generator's thread.
        QThread *thread = QThread::create([&] { generator->schedulePreviewCleanup(); });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        // QTRY_VERIFY waits, since the request may take effect only once events are processed.
        QTRY_VERIFY(generator->isPreviewCleanupScheduled());
        QVERIFY(!capture.warnings.join(' ').contains("Timers"));
        // An empty source also cancels the scheduled clean-up.
        generator->setPreviewSource(QString());
        QVERIFY(!generator->isPreviewCleanupScheduled());
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object; qExec then runs each private slot,
    // feeding it the rows of its _data slot.
    QGuiApplication app(argc, argv);
    TestThumbGenerator tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_thumbgenerator.moc"
