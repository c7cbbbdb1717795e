// Whole projects exported through the media processor: the outputs, probed and decoded, have
// the preset's codecs, size and rate, the project's duration and the source frames at their
// times.
#include "../playback/compositiontestsupport.h"
#include "../playback/playbacktestdoc.h"
#include "core/core.h"
#include "core/export/mediaencoder.h"
#include "core/text/textpresetids.h"
#include "exportfixtures.h"
#include "tests/core/text/textfixture.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExportFixtures;

// Each test builds a project with PlaybackDoc, exports it into m_dir, then probes or decodes the
// output and compares it with the fixture's frames.
class TstExportProject : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled in initTestCase. The index is the source frame number, 0 to 59.
    QVector<QImage> m_scaled; // the fixture's frames at the output size

    // Exports the project at the test size; an empty text when it completed.
    QString exportProject(Document *document, const QString &name, int quality)
    {
        mediaencoder encoder;
        encoder.setDocument(document);
        encoder.setOutputPath(m_dir.filePath(name));
        encoder.setSize(QSize(192, 192));
        encoder.setQuality(quality);
        QString error;
        // Appends " (not completed)" on any failure. A warning makes `run` fail too, so the text
        // begins "warning: ". A failure with neither an error nor a warning gives just " (not
        // completed)".
        return run(encoder, &error) ? QString() : error + QStringLiteral(" (not completed)");
    }

    // The source frame within three of `around` that the picture matches best (neighbours differ
    // by three luma steps, more than the codec's error), and its PSNR.
    int closestSource(const QImage &frame, int around, double *bestDb) const
    {
        // Stays -1 when the window is empty or no candidate has a PSNR above 0.
        int best = -1;
        *bestDb = 0.0;
        // The window is clamped to the fixture's frames. For example, around = 0 checks frames 0
        // to 3, and around = 59 checks frames 56 to 59.
        for (int j = qMax(0, around - 3); j <= qMin(int(m_scaled.size()) - 1, around + 3); ++j) {
            const double db = psnr(frame, m_scaled[j]);
            // The strict comparison keeps the lower frame when two frames score the same.
            if (db > *bestDb) {
                *bestDb = db;
                best = j;
            }
        }
        return best;
    }

    // True for a plain success: completed, with no error and no warning (either is `error`).
    static bool run(mediaencoder &encoder, QString *error)
    {
        // The spies are attached before `start`, so no signal is missed.
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy warnings(&encoder, &mediaencoder::warning);
        encoder.start();
        // Waits at most 12000 × 10 ms = 120 s.
        for (int i = 0; i < 12000 && encoder.isRunning(); ++i)
            QTest::qWait(10);
        // Gives queued signals from the export thread a last chance to be delivered after
        // `isRunning` turns false.
        QTest::qWait(20);
        // Only the first error is reported, and an error takes precedence over any warning.
        if (!errors.isEmpty())
            *error = errors.first().first().toString();
        else if (!warnings.isEmpty())
            *error = QStringLiteral("warning: ") + warnings.first().first().toString();
        return completed.size() == 1 && errors.isEmpty() && warnings.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        core::instance()->init();
        QVERIFY(texttest::registerCaptionResources());
        // `QImage::scaled(w, h)` ignores the aspect ratio by default, so every frame is stretched
        // to the 192x192 output square.
        for (const QImage &frame : decodeFrames(TestFixtures::path("framecount.mp4")))
            m_scaled.append(frame.scaled(192, 192));
        // The frame checks index into exactly 60 source frames.
        QCOMPARE(m_scaled.size(), 60);
    }

    void oneClip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::newRow("mp4") << "clip.mp4"
                             << "h264"
                             << "aac";
        QTest::newRow("webm") << "clip.webm"
                              << "vp9"
                              << "opus";
        // An mp3 output has no video stream, so an empty video codec name is expected.
        QTest::newRow("mp3") << "clip.mp3"
                             << ""
                             << "mp3";
    }
    void oneClip()
    {
        QFETCH(QString, name);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        PlaybackDoc doc;
        // A 2 s clip using 2 s of framecount.mp4.
        doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::VideoClip, "v", 0, 2 * kTicks,
                    TestFixtures::path("framecount.mp4"), 2 * kTicks);
        QCOMPARE(doc.doc->graphicalDuration().ticks(), 2 * kTicks);

        const QString path = m_dir.filePath(name);
        const QString error = exportProject(doc.doc, name, 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const Probe p = probe(path);
        QCOMPARE(p.stream(QStringLiteral("video")).value("codec_name").toString(), videoCodec);
        QCOMPARE(p.stream(QStringLiteral("audio")).value("codec_name").toString(), audioCodec);
        // Duration tolerance: 0.05 s for mp3, and one frame at 30 fps plus 1 ms (about 0.0343 s)
        // for the video formats.
        const double tolerance = videoCodec.isEmpty() ? 0.05 : 1.0 / 30 + 0.001;
        QVERIFY2(qAbs(p.duration - 2.0) <= tolerance, qPrintable(QString::number(p.duration)));
        // Each stream lasts as long as the project.
        const QString lengthFault = streamLengthFault(path, 2.0);
        QVERIFY2(lengthFault.isEmpty(), qPrintable(lengthFault));
        // Audio-only output has no frames to check.
        if (videoCodec.isEmpty())
            return;
        const QJsonObject v = p.stream(QStringLiteral("video"));
        QCOMPARE(v.value("width").toInt(), 192);
        QCOMPARE(v.value("height").toInt(), 192);
        QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("30/1"));
        const QVector<QImage> frames = decodeFrames(path);
        // 2 s × 30 fps = 60 frames.
        QCOMPARE(frames.size(), 60); // the last frame too
        // Each output frame is closest to the source frame of its time and matches it at 35 dB
        // or better.
        for (int k = 0; k < frames.size(); ++k) {
            double bestDb = 0.0;
            const int best = closestSource(frames[k], k, &bestDb);
            QVERIFY2(best == k, qPrintable(QStringLiteral("frame %1 shows %2").arg(k).arg(best)));
            QVERIFY2(bestDb >= 35.0,
                     qPrintable(QStringLiteral("frame %1: %2 dB").arg(k).arg(bestDb)));
        }
    }

    // Projects of other lengths: each stream of each format ends with the project.
    void streamLengths_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("duration");
        for (const char *format : {"mp4", "webm", "mp3"}) {
            // 3 s and 4.5 s in each format. Writing 45 × kTicks / 10 multiplies before dividing.
            QTest::addRow("%s, 3 s", format) << format << 3 * kTicks;
            QTest::addRow("%s, 4.5 s", format) << format << 45 * kTicks / 10;
        }
    }
    void streamLengths()
    {
        QFETCH(QString, format);
        QFETCH(qint64, duration);
        PlaybackDoc doc;
        // A colour clip needs no media file, so only the project's length matters here.
        doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::ColorClip, "c", 0, duration);
        const double seconds = double(duration) / kTicks;
        // `arg(double)` gives names such as "length-3.mp4" and "length-4.5.webm".
        const QString name = QStringLiteral("length-%1.%2").arg(seconds).arg(format);
        const QString error = exportProject(doc.doc, name, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString lengthFault = streamLengthFault(m_dir.filePath(name), seconds);
        QVERIFY2(lengthFault.isEmpty(), qPrintable(lengthFault));
    }

    // The project's sound: the clip's own audio, or music on an audio track under it.
    void sound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("music");
        QTest::addColumn<double>("frequency");
        QTest::newRow("clip sound, mp4") << "sound.mp4" << false << 440.0;
        QTest::newRow("clip sound, webm") << "sound.webm" << false << 440.0;
        QTest::newRow("music under a clip, mp4") << "music.mp4" << true << 1000.0;
        QTest::newRow("music under a clip, mp3") << "music.mp3" << true << 1000.0;
    }
    void sound()
    {
        QFETCH(QString, name);
        QFETCH(bool, music);
        QFETCH(double, frequency);
        PlaybackDoc doc;
        const QString video = doc.addTrack(Enums::VideoTrack);
        // The music case lays tone.wav under a framecount clip and expects 1000 Hz. The other case
        // keeps clip_h264_aac.mp4's own sound and expects 440 Hz.
        if (music) {
            doc.addClip(video, Enums::VideoClip, "v", 0, kTicks,
                        TestFixtures::path("framecount.mp4"), 2 * kTicks);
            doc.addClip(doc.addTrack(Enums::AudioTrack), Enums::AudioClip, "a", 0, kTicks,
                        TestFixtures::path("tone.wav"), kTicks);
        } else {
            doc.addClip(video, Enums::VideoClip, "v", 0, kTicks,
                        TestFixtures::path("clip_h264_aac.mp4"), 2 * kTicks, {}, QSize(320, 240),
                        true);
        }
        const QString path = m_dir.filePath(name);
        const QString error = exportProject(doc.doc, name, 2);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int channels = 0, rate = 0;
        const QVector<float> samples = decodeAudio(path, &channels, &rate);
        QVERIFY(channels > 0);
        // The middle of the project (away from fades and encoder priming) holds the tone.
        const int n = samples.size() / channels;
        const QVector<float> middle = samples.mid(channels * (n / 4), channels * (n / 2));
        const double share = toneShare(middle, channels, rate, frequency);
        QVERIFY2(share > 0.8, qPrintable(QString::number(share)));
    }

    // Which source picture each output frame shows: speed, a photo, a transition.
    void pictures_data()
    {
        QTest::addColumn<QString>("project");
        QTest::newRow("speed 2") << "speed";
        QTest::newRow("reversed") << "reversed";
        QTest::newRow("clip and photo with a transition") << "photo";
    }
    void pictures()
    {
        QFETCH(QString, project);
        PlaybackDoc doc;
        const QString video = doc.addTrack(Enums::VideoTrack);
        const QString framecount = TestFixtures::path("framecount.mp4");
        QImage photo;
        if (project == QLatin1String("speed")) {
            // Speed 2 with no right trim packs all 2 s of the source into the 1 s clip.
            auto v = doc.addClip(video, Enums::VideoClip, "v", 0, kTicks, framecount, 2 * kTicks);
            v->setProperty("Speed", 2.0);
            v->setProperty("RightTrimSize", QVariant::fromValue(Time(0))); // all 2 s in 1 s
        } else if (project == QLatin1String("reversed")) {
            auto v =
                doc.addClip(video, Enums::VideoClip, "v", 0, 2 * kTicks, framecount, 2 * kTicks);
            v->setProperty("Reverse", true);
        } else {
            const QString transitions = doc.addTrack(Enums::TransitionsTrack);
            auto a = doc.addClip(video, Enums::VideoClip, "a", 0, kTicks, framecount, 2 * kTicks);
            // The photo starts at 0.5 s, overlapping clip a for its last half second. The dissolve
            // clip covers that same half second on its own track.
            auto b = doc.addClip(video, Enums::PhotoClip, "b", kTicks / 2, kTicks,
                                 TestFixtures::path("photo.png"), 0, {}, QSize(640, 480));
            auto t = doc.addClip(transitions, Enums::TransitionClip, "t", kTicks / 2, kTicks / 2,
                                 {}, 0, "{dissolve}");
            t->setProperty("TransitionPath", QStringLiteral("a_b"));
            PlaybackDoc::setTransition(a, "RightTransition", kTicks / 2, "b", "t");
            PlaybackDoc::setTransition(b, "LeftTransition", kTicks / 2, "a", "t");
            // Recomputes the durations once the transitions are linked, before `graphicalDuration`
            // is read below.
            doc.doc->updateDurations();
            photo = QImage(TestFixtures::path("photo.png"))
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        const qint64 end = doc.doc->graphicalDuration().ticks();
        const QString path = m_dir.filePath(project + QStringLiteral(".mp4"));
        const QString error = exportProject(doc.doc, project + QStringLiteral(".mp4"), 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QVector<QImage> frames = decodeFrames(path);
        // Expects the project length in seconds × 30 frames, truncated.
        QCOMPARE(qint64(frames.size()), end * 30 / kTicks);
        if (project != QLatin1String("photo")) {
            // Speed 2: frame k shows source frame 2k. Reversed: media time 2 s - t, inside source
            // frame 59 - k (the first output frame at the very end shows the last one).
            const bool reversed = project == QLatin1String("reversed");
            for (int k = 0; k < frames.size(); ++k) {
                // Speed example: frame 10 shows source frame 20. Reversed example: frame 0 shows
                // 59 and frame 1 shows 58.
                const int source = reversed ? (k == 0 ? 59 : 59 - k) : 2 * k;
                double db = 0.0;
                const int best = closestSource(frames[k], source, &db);
                QVERIFY2(best == source && db >= 35.0,
                         qPrintable(QStringLiteral("frame %1 shows %2 (%3 dB), not %4")
                                        .arg(k)
                                        .arg(best)
                                        .arg(db)
                                        .arg(source)));
            }
            return;
        }
        // Before the transition the clip, at its end the photo (fitted into the square).
        for (int k = 0; k < 15; ++k)
            QVERIFY(psnr(frames[k], m_scaled[k]) >= 35.0);
        // The photo fitted into the square: 192 x 144 in the middle.
        const QImage fitted =
            photo.scaled(192, 144, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage shown = frames.last().copy(0, 24, 192, 144);
        // An 8-pixel border is cut from each side, leaving 176x128, so edge pixels from scaling do
        // not count.
        const double db = psnr(shown.copy(8, 8, 176, 128), fitted.copy(8, 8, 176, 128));
        QVERIFY2(db >= 25.0, qPrintable(QString::number(db)));
    }

    // A clip's file deleted, cut short or overwritten with garbage while the project exports:
    // the composition goes on without its pictures, and the export, complete at its target,
    // ends with a warning that names the file instead of a plain success.
    void unreadableMedia_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<qint64>("when");       // export position at which the file is damaged
        // At 0.2 s, long before clip b's pictures are needed.
        const qint64 early = kTicks / 5;        // before the clip begins (at 1 s)
        // At 1.2 s, 0.2 s into clip b.
        const qint64 inside = 12 * kTicks / 10; // while its pictures are read
        // Deleting the file is tried only before it is read. The while-read rows cut the file
        // short or overwrite it.
        for (const char *damage : {"deleted", "truncated", "garbage"}) {
            QTest::addRow("mp4, %s before it is read", damage)
                << "mp4"
                << "clip_h264_aac.mp4" << damage << early;
            QTest::addRow("webm, %s before it is read", damage)
                << "webm"
                << "clip_vp8_vorbis.webm" << damage << early;
        }
        for (const char *damage : {"truncated", "garbage"}) {
            QTest::addRow("mp4, %s while it is read", damage)
                << "mp4"
                << "clip_h264_aac.mp4" << damage << inside;
            QTest::addRow("webm, %s while it is read", damage)
                << "webm"
                << "clip_vp8_vorbis.webm" << damage << inside;
        }
    }
    void unreadableMedia()
    {
        QFETCH(QString, format);
        QFETCH(QString, fixture);
        QFETCH(QString, damage);
        QFETCH(qint64, when);
        // Commas and spaces become hyphens, so "mp4, deleted before it is read" gives
        // "mp4--deleted-before-it-is-read" for file names.
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QLatin1Char(','), QLatin1Char('-'))
                                .replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString media =
            m_dir.filePath(tag + QStringLiteral("-source.") + QFileInfo(fixture).suffix());
        // The damage is done to a copy, so the fixture itself stays intact.
        QVERIFY(QFile::copy(TestFixtures::path(fixture), media));
        PlaybackDoc doc;
        const QString video = doc.addTrack(Enums::VideoTrack);
        doc.addClip(video, Enums::VideoClip, "a", 0, kTicks, TestFixtures::path("framecount.mp4"),
                    2 * kTicks);
        // Clip b, from 1 s to 3 s, reads the copy. The project lasts 3 s.
        doc.addClip(video, Enums::VideoClip, "b", kTicks, 2 * kTicks, media, 2 * kTicks);
        QCOMPARE(doc.doc->graphicalDuration().ticks(), 3 * kTicks);

        mediaencoder encoder;
        const QString path = m_dir.filePath(tag + QLatin1Char('.') + format);
        encoder.setDocument(doc.doc);
        encoder.setOutputPath(path);
        encoder.setSize(QSize(192, 192));
        encoder.setQuality(1);
        std::atomic<bool> done{false};
        // With a direct connection the lambda runs on the export thread, at the very position
        // reported. `done.exchange` lets the damage happen only once, and being atomic it is safe
        // to read from the test thread afterwards.
        connect(
            &encoder, &mediaencoder::currentTime, &encoder,
            [&](qlonglong t) {
                if (t < when || done.exchange(true))
                    return;
                QFile file(media);
                const qint64 size = file.size();
                if (damage == QLatin1String("deleted")) {
                    file.remove();
                } else if (damage == QLatin1String("truncated")) {
                    // Cuts the file to a third of its size.
                    file.resize(size / 3);
                } else if (file.open(QIODevice::ReadWrite)) {
                    // Random bytes of the file's full length overwrite it from its start.
                    QByteArray garbage(int(size), '\0');
                    for (char &c : garbage)
                        c = char(QRandomGenerator::global()->generate());
                    file.write(garbage);
                }
            },
            Qt::DirectConnection);
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        QSignalSpy warnings(&encoder, &mediaencoder::warning);
        QString error;
        // The warning alone makes `run` fail, even though the export completed.
        QVERIFY(!run(encoder, &error));
        QVERIFY(done);
        QCOMPARE(completed.size(), 1);
        // Exactly one warning: it names the damaged copy and not the intact framecount clip.
        QCOMPARE(warnings.size(), 1);
        const QString text = warnings.first().first().toString();
        QVERIFY2(text.contains(media), qPrintable(text));
        QVERIFY2(!text.contains(TestFixtures::path("framecount.mp4")), qPrintable(text));
        // 3 s × 30 fps = 90 frames. The output keeps its full length even without clip b's
        // pictures.
        QCOMPARE(decodeFrames(path).size(), 90);
    }

    // A caption over a colour clip: each output frame is the frame the composition draws for its
    // time, the caption's entrance and the standing caption included.
    void caption()
    {
        PlaybackDoc doc;
        const QString video = doc.addTrack(Enums::VideoTrack);
        const QString text = doc.addTrack(Enums::TextTrack);
        // A blue colour clip lasting 1 s. The caption is attached to it through TextEffects below.
        auto main = doc.addClip(video, Enums::ColorClip, "m", 0, kTicks);
        main->setProperty("Brush", QVariant::fromValue(QBrush(Qt::blue)));
        auto caption = doc.addClip(text, Enums::TextClip, "{caption}", 0, kTicks);
        caption->setProperty("Html", QStringLiteral("Still caption"));
        caption->setProperty("TextPreset", QString(TextPresetIds::Classic));
        caption->setProperty("TextColor", QColor(255, 220, 40));
        caption->setProperty("TextSize", 0.5);
        main->setProperty("TextEffects", QStringList{QStringLiteral("{caption}")});

        const QString error = exportProject(doc.doc, QStringLiteral("caption.mp4"), 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QVector<QImage> frames = decodeFrames(m_dir.filePath(QStringLiteral("caption.mp4")));
        // 1 s × 30 fps = 30 frames.
        QCOMPARE(frames.size(), 30);

        // A separate composition context, in Encoding mode at the output size, draws the reference
        // frames.
        auto context = comptest::makeContext(QSize(192, 192), VideoProcessorContext::Encoding);
        QVERIFY(context);
        // Frame k is composed at k composition steps of 30 fps, so the reference and the output
        // frame share a time.
        for (int k : {0, 5, 15, 29}) {
            const QImage composed =
                comptest::compose(context.get(), doc.doc, k * mediaencoder::compositionStep(30));
            QVERIFY(!composed.isNull());
            // The caption is there: pixels away from the clip's blue.
            int captionPixels = 0;
            for (int y = 0; y < composed.height(); ++y)
                for (int x = 0; x < composed.width(); ++x)
                    captionPixels += qRed(composed.pixel(x, y)) > 64;
            // From frame 15 (0.5 s) on, the caption must be drawn. Earlier frames fall in its
            // entrance and are checked only by PSNR.
            if (k >= 15) // after the caption's entrance
                QVERIFY2(captionPixels > 50, qPrintable(QString::number(captionPixels)));
            // Every sampled frame, entrance frames included, must match the composition at 35 dB
            // or better.
            const double db = psnr(frames[k], composed);
            QVERIFY2(db >= 35.0, qPrintable(QStringLiteral("frame %1: %2 dB").arg(k).arg(db)));
        }
    }
};

QTEST_MAIN(TstExportProject)
#include "tst_exportproject.moc"
