#include "compositiontestsupport.h"
#include "core/audiorender.h"
#include "core/mediaprocessor.h"
#include "platform/media/bgratoyuv.h"
#include "platform/process/processmemory.h"
#include "playbacktestdoc.h"
#include "testfixtures.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {
constexpr qint64 S = PlaybackDoc::Sec;
constexpr qint64 F = 333333;     // one frame of the 30 fps fixture
constexpr qint64 NtscF = 333667; // one frame of a 29.97 fps project
constexpr int NtscClipFrames = 60;

int frameOf(const QImage &image)
{
    return comptest::frameNumber(image.pixel(image.width() / 2, image.height() / 2));
}

QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The frame on screen, -1 before the first.
int shownFrame(mediaprocessor &mp)
{
    const mediaprocessor::CurrentFrame frame = mp.lockCurrentFrame();
    return frame.image() ? frameOf(*frame.image()) : -1;
}

QImage shownPicture(mediaprocessor &mp)
{
    const mediaprocessor::CurrentFrame frame = mp.lockCurrentFrame();
    return frame.image() ? frame.image()->copy() : QImage();
}

// The frame as the video widget scales it into an area of `size` itself.
QImage scaledAsShown(const QImage &frame, QSize size, QImage::Format format)
{
    QImage image(size, format);
    QPainter painter(&image);
    mediaprocessor::drawScaledFrame(&painter, image.rect(), frame);
    return image;
}

// The pixels of a frame drawn for the display, whatever its device pixel ratio.
QImage pixelsOf(const QImage &display)
{
    QImage image = display;
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

class TstMediaProcessor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_framecount = comptest::framecountFixture();
        QVERIFY(!m_framecount.isEmpty());
        // A frame-numbered file of 61 frames at 29.97 fps, made here for the clock test.
        QVERIFY(m_dir.isValid());
        const QString ntsc = m_dir.filePath(QStringLiteral("framecount_2997.mp4"));
        QString error;
        QVERIFY2(TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i",
                                          "color=c=black:s=64x64:r=30000/1001,format=yuv420p,"
                                          "geq=lum='16+N*3':cb=128:cr=128",
                                          "-frames:v", QString::number(NtscClipFrames + 1), "-c:v",
                                          "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "10",
                                          ntsc},
                                         &error),
                 qPrintable(error));
        m_ntscFramecount = ntsc;
    }

    void init()
    {
        m_doc = std::make_unique<PlaybackDoc>();
        const QString track = m_doc->addTrack(Enums::VideoTrack);
        // Frames 0..59 of the fixture from 0 s to 2 s.
        m_doc->addClip(track, Enums::VideoClip, "v", 0, 2 * S, m_framecount, 2 * S);
        m_now = 0;
        m_clockNow = 0;
    }

    void seekPlayPauseScrub()
    {
        auto context = comptest::makeContext();
        QVERIFY(context);
        vormedia::Clock clock;
        mediaprocessor mp;
        attach(mp, clock, context.get());
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        QSignalSpy ready(&mp, &mediaprocessor::cacheReady);
        QSignalSpy states(&mp, &mediaprocessor::cacheStateChanged);
        // A new document starts at 0 with its still frame.
        mp.setDocument(m_doc->doc);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > 0; }));
        QCOMPARE(frameOf(*mp.lockCurrentFrame().image()), 0);

        // Seek while paused: the still frame of the position is shown.
        // (The scrubbing reader's arrival for 0 may still show frame 0 once more.)
        mp.setCurrentPosition(10 * F + F / 3);
        QVERIFY(comptest::waitFor([&] { return frameOf(*mp.lockCurrentFrame().image()) == 10; }));
        QCOMPARE(mp.cachedFrameCount(), 0); // nothing produced within 200 ms of a reset

        // Once 200 ms (injected) pass without another reset (the scrubbing reader's arrival
        // resets too), the cache fills ahead of the position, up to its capacity.
        // (The clock stands: the updates wake the video thread.)
        QVERIFY(pumpUntil(mp, [&] { return mp.cachedFrameCount() == 30; }));
        QCOMPARE(ready.count(), 1);
        const QVector<qint64> stamps = mp.cachedTimestamps();
        QCOMPARE(stamps.first(), 10 * F + F / 3);
        QCOMPARE(stamps.at(5), 15 * F + F / 3);
        QVERIFY(states.count() >= 1);
        QCOMPARE(states.last().first().value<CacheState>(), CacheState::Full);
        QVERIFY(!clock.isRunning());

        // Play: the clock starts once more than two thirds are cached.
        mp.play();
        QVERIFY(comptest::waitFor([&] { return clock.isRunning(); }));
        m_clockNow = 167; // a little over 5 frames of play on the injected clock
        QCOMPARE(clock.time(), 10 * F + F / 3 + 1670000);
        mp.updateFrame();
        QCOMPARE(frameOf(*mp.lockCurrentFrame().image()), 15);
        QCOMPARE(mp.lastPresentedTimestamp(), 15 * F + F / 3);
        mp.play(); // already playing: nothing happens
        QVERIFY(mp.isPlaying());

        // Pause: the clock stops at the presented frame.
        mp.pause();
        QVERIFY(!clock.isRunning());
        QCOMPARE(clock.time(), 15 * F + F / 3);
        mp.pause(); // paused already
        QCOMPARE(clock.time(), 15 * F + F / 3);

        // Scrubbing moves only the still frame: the cache is kept.
        const qint64 front = mp.cachedTimestamps().first();
        mp.beginScrubbing();
        const int before = newFrame.count();
        clock.setTime(40 * F + F / 2);
        mp.setPosition(40 * F + F / 2);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > before; }));
        QVERIFY(comptest::waitFor([&] { return frameOf(*mp.lockCurrentFrame().image()) == 40; }));
        QCOMPARE(mp.cachedTimestamps().first(), front);
        // The end of scrubbing seeks: the cache is reset and refilled from there.
        const int beforeEnd = newFrame.count();
        mp.endScrubbing(40 * F + F / 2);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > beforeEnd; }));
        QVERIFY(pumpUntil(mp, [&] {
            const QVector<qint64> s = mp.cachedTimestamps();
            return !s.isEmpty() && s.first() == 40 * F + F / 2;
        }));
        mp.shutdown();
    }

    // A clock its owner stops while play goes on (the sound output whose device went away) stays
    // stopped however the cache fills: only play, a seek or scrubbing makes the processor start
    // it once enough frames are made.
    void clockStoppedByItsOwnerStaysStopped()
    {
        auto context = comptest::makeContext();
        QVERIFY(context);
        vormedia::Clock clock;
        mediaprocessor mp;
        attach(mp, clock, context.get());
        mp.setDocument(m_doc->doc);
        mp.play();
        QVERIFY(pumpUntil(mp, [&] { return clock.isRunning(); }));

        clock.pause();
        // The cache is made anew from another position, far past the share that starts a clock
        // held for it.
        mp.setPosition(20 * F);
        QVERIFY(pumpUntil(mp, [&] {
            const QVector<qint64> s = mp.cachedTimestamps();
            return s.size() == 30 && s.first() == 20 * F;
        }));
        QVERIFY(!clock.isRunning());

        // A seek holds the clock for the cache, which then starts it.
        mp.setCurrentPosition(30 * F);
        QVERIFY(pumpUntil(mp, [&] { return clock.isRunning(); }));
        mp.shutdown();
    }

    // The picture follows the master clock (here the base clock that the audio output drives
    // while sound plays, read from an injected millisecond count): a frame is shown once its time
    // has come and stays until the next one's has, however often the view asks. 60 s of a
    // 29.97 fps project, made of 2.002 s clips of a frame-numbered 29.97 fps file, so that project
    // frame n shows file frame n % 60.
    void presentationFollowsClock_data()
    {
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("callsPerStep");
        QTest::newRow("timer of 33 ms") << 33 << 1;
        QTest::newRow("timer and two extra repaints") << 33 << 3;
        QTest::newRow("repaint every 11 ms") << 11 << 1;
    }
    void presentationFollowsClock()
    {
        QFETCH(int, stepMs);
        QFETCH(int, callsPerStep);
        QVERIFY(!m_ntscFramecount.isEmpty());
        PlaybackDoc project;
        const QString track = project.addTrack(Enums::VideoTrack);
        const qint64 clipLength = NtscClipFrames * NtscF;
        const int clips = 30;
        for (int k = 0; k < clips; ++k) {
            // Half a frame trimmed: project frame n lies in the middle of file frame n % 60.
            auto clip = project.addClip(track, Enums::VideoClip, QStringLiteral("v%1").arg(k),
                                        k * clipLength, clipLength, m_ntscFramecount,
                                        (NtscClipFrames + 1) * NtscF);
            clip->setProperty(QStringLiteral("LeftTrimSize"), QVariant::fromValue(Time(NtscF / 2)));
            clip->setProperty(QStringLiteral("RightTrimSize"),
                              QVariant::fromValue(Time(NtscF - NtscF / 2)));
        }
        project.doc->updateDurations();
        const int frames = clips * NtscClipFrames;

        auto context = comptest::makeContext();
        QVERIFY(context);
        vormedia::Clock clock;
        clock.setMsecSource([this] { return m_clockNow.load(); });
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.load(); });
        mp.setFrameDuration(NtscF);
        mp.init(context.get(), QSize(64, 64), 30, false);
        mp.setClock(&clock);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        mp.setDocument(project.doc);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > 0; }));
        QVERIFY(comptest::waitFor([&] {
            m_now += 50;
            mp.updateFrame();
            return mp.cachedFrameCount() == 30;
        }));
        mp.play();
        QVERIFY(comptest::waitFor([&] { return clock.isRunning(); }));

        // The machine keeps up: half a second of frames past the one due is made before the
        // clock gets there.
        auto frameDueIsReady = [&](int due) {
            const QVector<qint64> stamps = mp.cachedTimestamps();
            return !stamps.isEmpty() && stamps.last() >= qMin(due + 15, frames - 1) * NtscF;
        };
        int shown = -1; // project frame on screen, followed from the file's frame numbers
        int worstLead = -frames;
        for (int step = 1;; ++step) {
            const qint64 ms = qint64(step) * stepMs;
            const qint64 t = ms * 10000;
            const int due = int(t / NtscF);
            if (due >= frames - 1)
                break;
            QVERIFY2(comptest::waitFor([&] { return frameDueIsReady(due); }),
                     qPrintable(QStringLiteral("frame %1 never made").arg(due)));
            m_clockNow = ms;
            QCOMPARE(clock.time(), t);
            for (int call = 0; call < callsPerStep; ++call)
                mp.updateFrame();
            const int number = frameOf(*mp.lockCurrentFrame().image());
            if (shown < 0 || number != shown % NtscClipFrames) {
                QVERIFY2(number == (shown + 1) % NtscClipFrames,
                         qPrintable(QStringLiteral("at %1 ms file frame %2 follows project "
                                                   "frame %3: a frame was skipped")
                                        .arg(ms)
                                        .arg(number)
                                        .arg(shown)));
                ++shown;
            }
            worstLead = qMax(worstLead, shown - due);
            QVERIFY2(shown <= due + 1,
                     qPrintable(QStringLiteral("at %1 ms frame %2 is shown, %3 frames ahead")
                                    .arg(ms)
                                    .arg(shown)
                                    .arg(shown - due)));
            QVERIFY2(shown >= due - 1, qPrintable(QStringLiteral("at %1 ms frame %2 is shown, "
                                                                 "%3 frames behind")
                                                      .arg(ms)
                                                      .arg(shown)
                                                      .arg(due - shown)));
        }
        QVERIFY(shown >= frames - 3);
        QCOMPARE(worstLead, 0); // never ahead of the clock at all
        mp.shutdown();
    }

    void stillFrameWithoutClock()
    {
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context.get(), QSize(64, 64), 30, false);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        mp.setDocument(m_doc->doc);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > 0; }));
        mp.setPosition(25 * F + F / 2);
        // No clock: the seek position stands in for the clock's time.
        QVERIFY(comptest::waitFor([&] { return frameOf(*mp.lockCurrentFrame().image()) == 25; }));
    }

    void selectedClipMissingFromDocument()
    {
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.fetch_add(20); });
        mp.init(context.get(), QSize(64, 64), 6, false);
        mp.setDocument(m_doc->doc);
        // A clip uuid the document does not hold: the whole document gives the range.
        mp.setClipMode(0, QStringLiteral("{gone}"));
        mp.setPosition(0);
        QVERIFY(comptest::waitFor([&] {
            mp.updateFrame();
            return mp.cachedFrameCount() == 6;
        }));
        QVERIFY(!mp.isStopped());
        mp.shutdown();
    }

    void encoderReadsFramesInOrder()
    {
        auto context = comptest::makeContext(QSize(64, 64), VideoProcessorContext::Encoding);
        mediaprocessor mp(nullptr, 1);
        mp.setMsecSource([this] { return m_now.fetch_add(20); }); // time moves with each reading
        mp.init(context.get(), QSize(64, 64), 3, true);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        // Half a frame trimmed: timeline frame n shows media frame n, away from any boundary.
        PlaybackDoc trimmed;
        trimmed.addFrameCountClip(trimmed.addTrack(Enums::VideoTrack), m_framecount);
        mp.setDocument(trimmed.doc); // a new document starts at 0
        for (int n = 0; n < 8; ++n) {
            QSharedPointer<QImage> frame;
            QVERIFY(comptest::waitFor([&] { return bool(frame = mp.readFrameForEncoder(n * F)); }));
            QCOMPARE(frameOf(*frame), n);
        }
        QCOMPARE(newFrame.count(), 0); // no still frames for the encoder
        QVERIFY(!mp.isEndOfDocument());
        // Frozen, the thread leaves the pending seek alone.
        mp.freeze();
        QVERIFY(comptest::waitFor([&] { return mp.isFrozen(); }));
        mp.setPosition(2 * S);
        QVERIFY(mp.isEndOfDocument());
        mp.shutdown();
    }

    // An encoder that takes 4:2:0 gets the frames already converted, byte for byte what the
    // conversion makes of the composed picture, in the range it asked for; a frame that could
    // not be read back is black in that form, not zeroed bytes (green in YUV).
    void encoderFramesIn420_data()
    {
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<bool>("bottomUp");
        QTest::newRow("full range") << true << false << false;
        QTest::newRow("limited range") << false << false << false;
        QTest::newRow("read back bottom up") << true << false << true;
        QTest::newRow("failed read-back, full range") << true << true << false;
        QTest::newRow("failed read-back, limited range") << false << true << false;
    }
    void encoderFramesIn420()
    {
        QFETCH(bool, fullRange);
        QFETCH(bool, readBackFails);
        QFETCH(bool, bottomUp);
        // Rows of an odd count of pixel pairs and a height that splits into uneven bands.
        const QSize size(70, 46);
        PlaybackDoc doc;
        doc.addFrameCountClip(doc.addTrack(Enums::VideoTrack), m_framecount);
        auto argbContext = comptest::makeContext(size, VideoProcessorContext::Encoding);
        auto planarContext = comptest::makeContext(size, VideoProcessorContext::Encoding);
        argbContext->bottomUpReadBack = bottomUp;
        planarContext->bottomUpReadBack = bottomUp;
        mediaprocessor argb(nullptr, 1);
        mediaprocessor planar(nullptr, 1);
        openForEncoder(argb, argbContext.get(), size, doc.doc);
        planar.setI420Frames(fullRange);
        planar.setReadBackGate([readBackFails] { return !readBackFails; });
        openForEncoder(planar, planarContext.get(), size, doc.doc);

        const std::size_t lumaBytes = std::size_t(size.width()) * size.height();
        for (int n = 0; n < 4; ++n) {
            QSharedPointer<QImage> picture;
            QVERIFY2(comptest::waitFor(
                         [&] { return bool(picture = planar.readFrameForEncoder(n * F)); }),
                     "a 4:2:0 frame for the encoder");
            QCOMPARE(picture->format(), QImage::Format_Grayscale8);
            QCOMPARE(picture->size(), QSize(size.width(), size.height() * 3 / 2));
            QCOMPARE(picture->bytesPerLine(), size.width());
            const QByteArray got(reinterpret_cast<const char *>(picture->constBits()),
                                 int(plat::media::i420Size(size.width(), size.height())));
            QByteArray want(got.size(), '\0');
            auto *bytes = reinterpret_cast<std::uint8_t *>(want.data());
            if (readBackFails) {
                // Nothing before it to repeat: black.
                want.fill(char(128));
                std::memset(bytes, fullRange ? 0 : 16, lumaBytes);
                QCOMPARE(got, want);
                break;
            }
            QSharedPointer<QImage> composed;
            QVERIFY2(
                comptest::waitFor([&] { return bool(composed = argb.readFrameForEncoder(n * F)); }),
                "the same frame composed in ARGB");
            QCOMPARE(frameOf(composed->mirrored(false, bottomUp)), n);
            plat::media::bgraToYuv420(
                composed->constBits(), int(composed->bytesPerLine()), size.width(), size.height(),
                plat::media::i420Planes(bytes, size.width(), size.height()), fullRange);
            QCOMPARE(got, want);
        }
        planar.shutdown();
        argb.shutdown();
    }

    // Frames that are one clip as decoded go to the encoder straight from the decoder's planes,
    // without the picture in BGRA: they show what the composition shows (the same picture but
    // for the rounding of the two ways), in the range asked for and from either matrix.
    void encoderFramesStraightFromTheDecoder_data()
    {
        // The fixture's colour: the matrix and range it is made in (unmarked: BT.601), and the
        // range the encoder asks for.
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<bool>("fullSource");
        QTest::addColumn<bool>("fullRange");
        QTest::newRow("BT.709 to full range") << "bt709" << false << true;
        QTest::newRow("BT.709 to limited range") << "bt709" << false << false;
        QTest::newRow("unmarked (BT.601) to full range") << QString() << false << true;
        QTest::newRow("unmarked (BT.601) to limited range") << QString() << false << false;
        QTest::newRow("full-range BT.709 to limited range") << "bt709" << true << false;
    }
    void encoderFramesStraightFromTheDecoder()
    {
        QFETCH(QString, matrix);
        QFETCH(bool, fullSource);
        QFETCH(bool, fullRange);
        const QSize size(320, 180);
        const QString file = m_dir.filePath(
            QStringLiteral("straight_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
        QString filter = QStringLiteral("testsrc2=size=320x180:rate=30");
        QStringList tags;
        if (!matrix.isEmpty()) {
            filter += QStringLiteral(",scale=out_color_matrix=%1:out_range=%2")
                          .arg(matrix, fullSource ? "pc" : "tv");
            tags = QStringList{"-colorspace", matrix, "-color_range", fullSource ? "pc" : "tv"};
        }
        filter +=
            fullSource ? QStringLiteral(",format=yuvj420p") : QStringLiteral(",format=yuv420p");
        QString error;
        QVERIFY2(TestFixtures::runFfmpeg(QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                                     filter, "-frames:v", "8", "-c:v", "libx264",
                                                     "-preset", "ultrafast", "-qp", "0"} +
                                             tags + QStringList{file},
                                         &error),
                 qPrintable(error));
        PlaybackDoc doc;
        doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::VideoClip, "v", 0, 8 * F, file, 8 * F,
                    {}, size);
        auto argbContext = comptest::makeContext(size, VideoProcessorContext::Encoding);
        auto planarContext = comptest::makeContext(size, VideoProcessorContext::Encoding);
        mediaprocessor argb(nullptr, 1);
        mediaprocessor planar(nullptr, 1);
        openForEncoder(argb, argbContext.get(), size, doc.doc);
        planar.setI420Frames(fullRange);
        openForEncoder(planar, planarContext.get(), size, doc.doc);

        const int w = size.width(), h = size.height();
        const int planeBytes[3] = {w * h, w * h / 4, w * h / 4};
        for (int n = 0; n < 4; ++n) {
            QSharedPointer<QImage> picture, composed;
            QVERIFY2(comptest::waitFor(
                         [&] { return bool(picture = planar.readFrameForEncoder(n * F)); }),
                     "a 4:2:0 frame for the encoder");
            QVERIFY2(
                comptest::waitFor([&] { return bool(composed = argb.readFrameForEncoder(n * F)); }),
                "the same frame composed in ARGB");
            QByteArray want(int(plat::media::i420Size(w, h)), '\0');
            plat::media::bgraToYuv420(
                composed->constBits(), int(composed->bytesPerLine()), w, h,
                plat::media::i420Planes(reinterpret_cast<std::uint8_t *>(want.data()), w, h),
                fullRange);
            const auto *got = picture->constBits();
            const auto *ref = reinterpret_cast<const uchar *>(want.constData());
            // Made the other way, not by the composition.
            QVERIFY(std::memcmp(got, ref, std::size_t(want.size())) != 0);
            int offset = 0;
            for (int p = 0; p < 3; ++p) {
                double squares = 0;
                for (int i = offset; i < offset + planeBytes[p]; ++i) {
                    const double d = double(got[i]) - double(ref[i]);
                    squares += d * d;
                }
                const double psnr =
                    10.0 * std::log10(255.0 * 255.0 / std::max(squares / planeBytes[p], 1e-9));
                QVERIFY2(psnr >= 38.0, qPrintable(QStringLiteral("frame %1, plane %2: %3 dB")
                                                      .arg(n)
                                                      .arg(p)
                                                      .arg(psnr, 0, 'f', 1)));
                offset += planeBytes[p];
            }
        }
        planar.shutdown();
        argb.shutdown();
    }

    // Play pressed right after a seek: the cache fills at once, without the pause after a reset
    // (the time source stands still or runs from the processor's own readings here, so that
    // pause would end only by the reading), and the clock starts at two thirds, or at a third
    // when the frames came at least twice as fast as they play; the cache filling meanwhile is
    // not reported low, which would hold play back until it is full.
    void playRightAfterASeekStarts_data()
    {
        QTest::addColumn<int>("msecPerReading");
        QTest::addColumn<int>("lowestDepth");
        QTest::addColumn<int>("highestDepth");
        // The depth is the average share of the last five fills, in percent: 11 frames of 30
        // give 29, 21 give 63.
        QTest::newRow("frames faster than they play: a third") << 0 << 25 << 50;
        QTest::newRow("frames slower than that: two thirds") << 20 << 50 << 100;
    }
    void playRightAfterASeekStarts()
    {
        QFETCH(int, msecPerReading);
        QFETCH(int, lowestDepth);
        QFETCH(int, highestDepth);
        auto context = comptest::makeContext();
        QVERIFY(context);
        // The cache's depth at the moment the processor starts the clock; the clock outlives
        // the processor, whose thread reads it.
        struct StartClock : vormedia::Clock
        {
            void start() override
            {
                depthAtStart = processor->cacheDepth();
                vormedia::Clock::start();
            }
            mediaprocessor *processor = nullptr;
            std::atomic<int> depthAtStart{-1};
        } clock;
        mediaprocessor mp;
        clock.processor = &mp;
        clock.setMsecSource([this] { return m_clockNow.load(); });
        // Each reading of the processor's time source moves it on: a frame takes a few.
        mp.setMsecSource([this, msecPerReading] { return m_now += msecPerReading; });
        mp.init(context.get(), QSize(64, 64), 30, false);
        mp.setClock(&clock);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        QSignalSpy states(&mp, &mediaprocessor::cacheStateChanged);
        mp.setDocument(m_doc->doc);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > 0; }));
        mp.setCurrentPosition(10 * F);
        mp.play();
        QVERIFY2(
            comptest::waitFor([&] { return clock.isRunning(); }),
            qPrintable(
                QStringLiteral("the clock to start; %1 frames cached").arg(mp.cachedFrameCount())));
        QVERIFY2(clock.depthAtStart >= lowestDepth && clock.depthAtStart <= highestDepth,
                 qPrintable(QStringLiteral("started at a depth of %1 %").arg(clock.depthAtStart)));
        for (const QList<QVariant> &state : qAsConst(states))
            QVERIFY(state.first().value<CacheState>() != CacheState::Low);
        mp.pause();
        mp.shutdown();
    }

    // The player's processor waits 200 ms after a seek before it fills its cache; an export's
    // starts at once. The clock stands still here, so only the export's fills.
    void encoderFillsAtOnceAfterSeek_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("fills");
        QTest::newRow("playback") << int(VideoProcessorContext::Play) << false;
        QTest::newRow("encoding") << int(VideoProcessorContext::Encoding) << true;
    }
    void encoderFillsAtOnceAfterSeek()
    {
        QFETCH(int, type);
        QFETCH(bool, fills);
        auto context =
            comptest::makeContext(QSize(64, 64), VideoProcessorContext::ContextType(type));
        mediaprocessor mp(nullptr, 1);
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context.get(), QSize(64, 64), 3, type == VideoProcessorContext::Encoding);
        mp.setDocument(m_doc->doc);
        mp.setPosition(0);
        // Filling may take long on a loaded machine; not filling is seen within a few passes.
        const bool filled =
            comptest::waitFor([&] { return mp.cachedFrameCount() == 3; }, fills ? 60000 : 300);
        QCOMPARE(filled, fills);
        mp.shutdown();
    }

    void failedAllocationIsReportedAndRetried()
    {
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.fetch_add(20); });
        std::atomic<bool> fail{true};
        mp.setBufferAllocator([&fail](std::size_t bytes) -> void * {
            return fail ? nullptr : plat::process::alignedAlloc(bytes, 16);
        });
        mp.init(context.get(), QSize(64, 64), 6, false);
        QSignalSpy cant(&mp, &mediaprocessor::cantRenderFrame);
        mp.setDocument(m_doc->doc);
        QVERIFY(comptest::waitFor([&] { return cant.count() > 0; }));
        QVERIFY(!mp.isStopped());
        fail = false;
        mp.updateFrame();
        QVERIFY(comptest::waitFor([&] { return mp.cachedFrameCount() == 6; }));
        mp.shutdown();
    }

    void emptyDocumentProducesNothing()
    {
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context.get(), QSize(64, 64), 6, false);
        PlaybackDoc empty;
        empty.addTrack(Enums::VideoTrack);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        mp.setDocument(empty.doc);
        mp.setPosition(0);
        m_now = 1000;
        mp.updateFrame();
        QThread::msleep(50); // a few passes of the thread; nothing may appear
        QCoreApplication::processEvents();
        QCOMPARE(mp.cachedFrameCount(), 0);
        QCOMPARE(newFrame.count(), 0);
        QVERIFY(mp.isEndOfDocument());
        mp.shutdown();
    }

    // A project is deleted by its owner as soon as the processor has been switched away from
    // it (a closed project, a test's fixture): no pass of the video or sound thread may still
    // be reading it.
    void documentDeletedRightAfterSwitch()
    {
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context.get(), QSize(64, 64), 6, false);
        auto project = [] {
            auto doc = std::make_unique<PlaybackDoc>();
            const QString track = doc->addTrack(Enums::VideoTrack);
            for (int i = 0; i < 60; ++i)
                doc->addClip(track, Enums::ColorClip, QStringLiteral("c%1").arg(i), i * S,
                             (i + 1) * S);
            return doc;
        };
        std::unique_ptr<PlaybackDoc> current = project();
        mp.setDocument(current->doc);
        mp.setPosition(0);
        mp.play();
        for (int i = 0; i < 100; ++i) {
            std::unique_ptr<PlaybackDoc> next = project();
            mp.setDocument(next->doc);
            current = std::move(next); // the previous project is deleted here
            mp.setPosition((i % 50) * S);
            m_now = m_now + 40;
            mp.updateFrame();
        }
        QCOMPARE(mp.document(), current->doc);
        mp.shutdown();
    }

    // The video thread finishes a project switch on its next pass, which may come only after
    // the player was moved in the new project: that position is kept, for the picture and for
    // the frames made ahead.
    void seekDuringSwitchIsKept()
    {
        std::atomic<bool> hold{false};
        std::atomic<int> held{0};
        auto context = comptest::makeContext();
        QVERIFY(context);
        vormedia::Clock clock;
        clock.setMsecSource([this] { return m_clockNow.load(); });
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.load(); });
        // A read-back waits while held: the video thread stays in its pass of the old project.
        mp.setReadBackGate([&] {
            if (hold) {
                ++held;
                while (hold)
                    QThread::msleep(1);
            }
            return true;
        });
        mp.init(context.get(), QSize(64, 64), 30, false);
        mp.setClock(&clock);
        mp.setDocument(m_doc->doc);
        QVERIFY(comptest::waitFor([&] { return shownFrame(mp) == 0; }));

        PlaybackDoc next;
        next.addClip(next.addTrack(Enums::VideoTrack), Enums::VideoClip, "v", 0, 2 * S,
                     m_framecount, 2 * S);
        hold = true;
        mp.setCurrentPosition(5 * F + F / 3);
        QVERIFY2(comptest::waitFor([&] { return held.load() > 0; }),
                 "the video thread reads a frame back");
        // The switch waits for the pass to end; the player is moved in the new project meanwhile.
        QThread *switcher = QThread::create([&] { mp.setDocument(next.doc); });
        switcher->start();
        QVERIFY2(comptest::waitFor([&] { return mp.document() == next.doc; }),
                 "the switch is asked for");
        const qint64 position = 20 * F + F / 3;
        mp.setCurrentPosition(position);
        hold = false;
        QVERIFY2(switcher->wait(TestWaits::kCeilingMs), "the switch ends");
        delete switcher;

        QVERIFY2(comptest::waitFor([&] {
                     m_now += 50;
                     mp.updateFrame();
                     return mp.cachedFrameCount() == 30;
                 }),
                 "the frames ahead are made");
        QCOMPARE(clock.time(), position);
        QCOMPARE(mp.cachedTimestamps().first(), position);
        QCOMPARE(shownFrame(mp), 20);
        mp.shutdown();
    }

    // A read-back that fails after the output size changed leaves the last good picture on
    // screen: not a picture of the new size that was never written.
    void failedReadBackKeepsLastPicture()
    {
        std::atomic<bool> fail{false};
        std::atomic<int> failed{0};
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.setMsecSource([this] { return m_now.load(); });
        mp.setReadBackGate([&] {
            if (!fail)
                return true;
            ++failed;
            return false;
        });
        mp.init(context.get(), QSize(64, 64), 30, false);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        mp.setDocument(m_doc->doc);
        QVERIFY(comptest::waitFor([&] { return newFrame.count() > 0; }));
        mp.setPosition(12 * F + F / 3);
        QVERIFY(comptest::waitFor([&] { return shownFrame(mp) == 12; }));
        const QImage good = shownPicture(mp);

        fail = true;
        mp.setOutputSize(QSize(96, 96));
        QVERIFY(comptest::waitFor([&] { return failed.load() > 0; }));
        // A second still frame that fails too: the first one's pass is over once it is asked.
        const int shown = newFrame.count();
        mp.setPosition(20 * F + F / 3);
        QVERIFY(comptest::waitFor([&] { return failed.load() > 1; }));
        QCoreApplication::processEvents();
        QCOMPARE(newFrame.count(), shown);
        QCOMPARE(shownPicture(mp), good);

        // Read-back works again: the new size and position show.
        fail = false;
        mp.setPosition(25 * F + F / 3);
        QVERIFY(comptest::waitFor([&] { return shownFrame(mp) == 25; }));
        QCOMPARE(shownPicture(mp).size(), QSize(96, 96));
        mp.shutdown();
    }

    // While paused, an edit of a caption's text and of a picture's colour correction shows in
    // the next frame, as a context that never saw the old state composes it.
    void editWhilePausedShowsAtOnce()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString text = d.addTrack(Enums::TextTrack);
        auto m = d.addClip(video, Enums::ColorClip, QStringLiteral("m"), 0, 10 * S);
        m->setProperty("Brush", QVariant::fromValue(QBrush(QColor(40, 90, 160))));
        auto t = d.addClip(text, Enums::TextClip, QStringLiteral("t"), 0, 10 * S);
        t->setProperty("Html", QStringLiteral("<p>MMMM</p>"));
        t->setProperty("TextPreset", QStringLiteral("{443A2A1F-F836-4EE8-BF3D-85B0A264E1D8}"));
        t->setProperty("TextColor", QColor(Qt::white));
        m->setProperty("TextEffects", QStringList{QStringLiteral("t")});

        auto context = comptest::makeContext(QSize(160, 90));
        mediaprocessor mp;
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        QVERIFY(startSmall(mp, context.get(), d.doc, newFrame));
        mp.setPosition(2 * S);
        const auto expected = [&] { return composedSmall(d.doc, 2 * S); };
        const QImage before = expected();
        const QImage plain = filled(before.size(), QColor(40, 90, 160));
        QVERIFY(before != plain); // the caption shows
        QVERIFY(comptest::waitFor([&] { return shownPicture(mp) == before; }));
        // Played frames around the position are cached meanwhile.
        QVERIFY(comptest::waitFor([&] {
            m_now += 50;
            mp.updateFrame();
            return mp.cachedFrameCount() == 6;
        }));

        d.doc->setClipProperty(QStringLiteral("t"), QStringLiteral("Html"),
                               QStringLiteral("<p>WW</p>"));
        const QImage retitled = expected();
        QVERIFY(retitled != before);
        QVERIFY(comptest::waitFor([&] { return shownPicture(mp) == retitled; }));

        d.doc->setClipProperty(QStringLiteral("m"), QStringLiteral("Brightness"), 40);
        const QImage brighter = expected();
        QVERIFY(brighter != retitled);
        QVERIFY(comptest::waitFor([&] { return shownPicture(mp) == brighter; }));
        // The frames cached for the old picture went with the edit.
        const QVector<qint64> stamps = mp.cachedTimestamps();
        QVERIFY(stamps.isEmpty() || stamps.first() == 2 * S);
        mp.shutdown();
    }

    // An edit that changes many clips, one after the other on the GUI thread, resets the
    // player once, after the edit: one new picture, and that picture shows the whole edit.
    void editOfManyClipsResetsOnce()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        QStringList clips;
        for (int i = 0; i < 5; ++i) {
            clips << QStringLiteral("c%1").arg(i);
            auto c = d.addClip(video, Enums::ColorClip, clips.last(), i * 10 * S, 10 * S);
            c->setProperty("Brush", QVariant::fromValue(QBrush(QColor(40, 90, 160))));
        }
        auto context = comptest::makeContext(QSize(160, 90));
        mediaprocessor mp;
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        QVERIFY(startSmall(mp, context.get(), d.doc, newFrame));
        // Quiet first: the start's work done.
        QVERIFY2(settled(mp), "the cache filled after the first picture");
        newFrame.clear();

        // The edit takes its time: the player's thread has every chance to run in between.
        for (int i = 0; i < clips.size(); ++i) {
            d.doc->setClipProperty(clips.at(i), QStringLiteral("Brightness"), 40);
            QThread::msleep(40);
        }
        const QImage edited = composedSmall(d.doc, 0);
        QVERIFY(comptest::waitFor([&] { return shownPicture(mp) == edited; }));
        QVERIFY2(settled(mp), "the cache filled again after the edit");
        QCOMPARE(newFrame.count(), 1);
        mp.shutdown();
    }

    // A shift of a row, announced at once, shows while paused and resets the player once; its
    // undo does the same.
    void shiftOfARowShowsOnce()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        for (int i = 0; i < 4; ++i) {
            auto c = d.addClip(video, Enums::ColorClip, QStringLiteral("c%1").arg(i), i * 10 * S,
                               10 * S);
            c->setProperty("Brush", QVariant::fromValue(QBrush(QColor(60 * i, 90, 160))));
        }
        auto context = comptest::makeContext(QSize(160, 90));
        mediaprocessor mp;
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        QVERIFY(startSmall(mp, context.get(), d.doc, newFrame));
        mp.setPosition(12 * S);
        const QImage before = composedSmall(d.doc, 12 * S);
        QVERIFY(comptest::waitFor([&] { return shownPicture(mp) == before; }));
        QVERIFY2(settled(mp), "the cache filled at the position");
        for (int step = 0; step < 2; ++step) {
            newFrame.clear();
            if (step == 0)
                d.doc->shiftClips(video, TimePair{Time(0), Time(99 * S)}, Time(5 * S), {});
            else
                d.doc->undoStack()->undo();
            const QImage shown = composedSmall(d.doc, 12 * S);
            QCOMPARE(shown == before, step == 1);
            QVERIFY(comptest::waitFor([&] { return shownPicture(mp) == shown; }));
            QVERIFY2(settled(mp),
                     qPrintable(QStringLiteral("the cache filled after step %1").arg(step)));
            QCOMPARE(newFrame.count(), 1);
        }
        mp.shutdown();
    }

    // While playing, the frames due next are drawn ahead for the widget's area, pixel for pixel
    // as the widget would scale them itself, and each is handed out with the frame it shows.
    void framesDrawnAheadForTheDisplay_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("format");
        QTest::newRow("enlarged, window format")
            << QSize(150, 84) << 1.0 << int(QImage::Format_RGB32);
        QTest::newRow("reduced, premultiplied")
            << QSize(40, 30) << 1.0 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("double density") << QSize(256, 144) << 2.0 << int(QImage::Format_RGB32);
    }

    void framesDrawnAheadForTheDisplay()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(int, format);
        auto context = comptest::makeContext();
        QVERIFY(context);
        vormedia::Clock clock;
        mediaprocessor mp;
        QVERIFY(startPlaying(mp, context.get(), clock));
        mp.setDisplayTarget(size, ratio, QImage::Format(format));
        for (int step = 1; step <= 12; ++step) {
            QVERIFY(presentsDrawnFrame(mp, step, step > 1, size, QImage::Format(format)));
            if (step > 1)
                QCOMPARE(mp.lockCurrentFrame().display().devicePixelRatio(), ratio);
        }
        mp.shutdown();
    }

    // What was drawn for an area the widget has left, or before a seek, is never handed out.
    void drawnFramesFollowTargetAndSeek()
    {
        auto context = comptest::makeContext();
        QVERIFY(context);
        vormedia::Clock clock;
        mediaprocessor mp;
        QVERIFY(startPlaying(mp, context.get(), clock));
        const QSize large(150, 84), small(100, 56);
        mp.setDisplayTarget(large, 1.0, QImage::Format_RGB32);
        QVERIFY(presentsDrawnFrame(mp, 1, false, large, QImage::Format_RGB32));
        QVERIFY(presentsDrawnFrame(mp, 2, true, large, QImage::Format_RGB32));
        // Resized: what was drawn for the old size is not handed out.
        mp.setDisplayTarget(small, 1.0, QImage::Format_RGB32);
        QVERIFY(mp.lockCurrentFrame().display().isNull());
        QVERIFY(presentsDrawnFrame(mp, 3, false, small, QImage::Format_RGB32));
        QVERIFY(presentsDrawnFrame(mp, 4, true, small, QImage::Format_RGB32));
        QVERIFY(presentsDrawnFrame(mp, 5, true, small, QImage::Format_RGB32));
        // The window's format changed: nothing drawn in the old one is handed out.
        mp.setDisplayTarget(small, 1.0, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(mp.lockCurrentFrame().display().isNull());
        QVERIFY(presentsDrawnFrame(mp, 6, false, small, QImage::Format_ARGB32_Premultiplied));
        QVERIFY(presentsDrawnFrame(mp, 7, true, small, QImage::Format_ARGB32_Premultiplied));

        // Paused and moved: the still picture of the new position comes alone.
        mp.pause();
        mp.setCurrentPosition(40 * F + F / 3);
        QVERIFY(comptest::waitFor([&] { return shownFrame(mp) == 40; }));
        QVERIFY(mp.lockCurrentFrame().display().isNull());
        mp.shutdown();
    }

private:
    // The processor on a 64x64 picture, its own time and the clock's read from the injected
    // counts.
    void attach(mediaprocessor &mp, vormedia::Clock &clock, VideoProcessorContext *context)
    {
        clock.setMsecSource([this] { return m_clockNow.load(); });
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context, QSize(64, 64), 30, false);
        mp.setClock(&clock);
    }
    // Waits for `done` while the injected time moves on and the video thread is woken.
    template <class Done> bool pumpUntil(mediaprocessor &mp, Done done)
    {
        return comptest::waitFor([&] {
            m_now += 50;
            mp.updateFrame();
            return done();
        });
    }

    // Plays the document from 0 with the injected clocks once the cache is full; false when
    // the clock does not start.
    bool startPlaying(mediaprocessor &mp, VideoProcessorContext *context, vormedia::Clock &clock)
    {
        clock.setMsecSource([this] { return m_clockNow.load(); });
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context, QSize(64, 64), 30, false);
        mp.setClock(&clock);
        QSignalSpy newFrame(&mp, &mediaprocessor::hasNewFrame);
        mp.setDocument(m_doc->doc);
        if (!comptest::waitFor([&] { return newFrame.count() > 0; }))
            return false;
        // Past the pause after a reset (the scrubbing reader's arrival resets too).
        if (!comptest::waitFor([&] {
                m_now += 50;
                mp.updateFrame();
                return mp.cachedFrameCount() == 30;
            }))
            return false;
        mp.play();
        return comptest::waitFor([&] { return clock.isRunning(); });
    }

    // Moves the clock into frame `number` and presents it: it is that one and, when it comes
    // drawn for the display (which it must when `drawn`), drawn exactly as the widget scales it.
    // Then lets the video thread take its next pass, which draws ahead and refills the cache.
    bool presentsDrawnFrame(mediaprocessor &mp, int number, bool drawn, QSize size,
                            QImage::Format format)
    {
        m_clockNow = number * 34;
        mp.updateFrame();
        {
            const mediaprocessor::CurrentFrame frame = mp.lockCurrentFrame();
            if (!frame.image() || mp.lastPresentedTimestamp() != number * F) {
                qWarning() << "not frame" << number;
                return false;
            }
            if (drawn && frame.display().isNull()) {
                qWarning() << "frame" << number << "not drawn";
                return false;
            }
            if (!frame.display().isNull() &&
                pixelsOf(frame.display()) != scaledAsShown(*frame.image(), size, format)) {
                qWarning() << "frame" << number << "drawn differently";
                return false;
            }
        }
        return comptest::waitFor([&] { return mp.cachedFrameCount() == 30; });
    }

    // A paused player of 160x90 on the document; false when no first picture comes.
    bool startSmall(mediaprocessor &mp, VideoProcessorContext *context, Document *doc,
                    QSignalSpy &newFrame)
    {
        mp.setMsecSource([this] { return m_now.load(); });
        mp.init(context, QSize(160, 90), 6, false);
        mp.setDocument(doc);
        return comptest::waitFor([&] { return newFrame.count() > 0; });
    }

    // Waits until the video thread of a startSmall player has done what it was asked: past the
    // pause after its last reset, it filled its cache of 6 and rests. A reset composes its one
    // picture before it fills the cache again, so none is still to come from what came before.
    bool settled(mediaprocessor &mp)
    {
        return comptest::waitFor([&] {
            m_now += 50;
            return mp.cachedFrameCount() == 6;
        });
    }

    // The picture of the document at a time, as a fresh composition of 160x90 makes it.
    static QImage composedSmall(Document *doc, qint64 position)
    {
        auto fresh = comptest::makeContext(QSize(160, 90));
        return comptest::compose(fresh.get(), doc, position);
    }

    // An encoding processor on the document, its time moving on with each reading.
    void openForEncoder(mediaprocessor &mp, VideoProcessorContext *context, QSize size,
                        Document *doc)
    {
        mp.setMsecSource([this] { return m_now.fetch_add(20); });
        mp.init(context, size, 3, true);
        mp.setDocument(doc);
    }

    QTemporaryDir m_dir;
    QString m_framecount;
    QString m_ntscFramecount;
    std::unique_ptr<PlaybackDoc> m_doc;
    std::atomic<qint64> m_now{0};
    std::atomic<qint64> m_clockNow{0};
};

QTEST_MAIN(TstMediaProcessor)
#include "tst_mediaprocessor.moc"
