// A whole project exported again and again on a machine loaded far beyond its cores, its frames
// and sound blocks held back longer than any fixed wait: every file is the quiet export's, byte
// for byte. VVE_EXPORT_LOAD_RUNS sets how many loaded exports run (3 by default, 10 for the
// full stress).
#include "../playback/playbacktestdoc.h"
#include "core/core.h"
#include "core/export/encodingsource.h"
#include "core/export/mediaencoder.h"
#include "core/export/mediaprocessorsource.h"
#include "core/text/textpresetids.h"
#include "exportcompare.h"
#include "exportfixtures.h"
#include "tests/core/text/textfixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace ExportFixtures;

namespace {

// Longer than the 10 s a frame or a sound block used to be waited for before it counted as
// missing.
constexpr int kInjectedDelayMs = 10500;

// The media processor of a real export, with one frame and one sound block that come only
// after the delay, as from a producer starved by the machine.
class LateSource : public EncodingSource
{
public:
    LateSource(qint64 lateFrameTime, int lateBlock, int delayMs)
        : m_lateFrameTime(lateFrameTime), m_lateBlock(lateBlock), m_delayMs(delayMs)
    {
    }

    bool createContext(const QSize &size, int engine) override
    {
        return m_real.createContext(size, engine);
    }
    bool init(const QSize &size, int cacheFrames, const AudioFormat &format,
              Document *document) override
    {
        return m_real.init(size, cacheFrames, format, document);
    }
    void setFrameDuration(qint64 ticks) override { m_real.setFrameDuration(ticks); }
    void setI420Frames(bool fullRange) override { m_real.setI420Frames(fullRange); }
    void setPosition(qint64 ticks) override { m_real.setPosition(ticks); }
    std::shared_ptr<QImage> readFrameForEncoder(qint64 ticks) override
    {
        if (ticks == m_lateFrameTime && held(&m_frameSince))
            return {};
        return m_real.readFrameForEncoder(ticks);
    }
    void waitForFrame(int ms) override { m_real.waitForFrame(ms); }
    bool isEndOfDocument() override { return m_real.isEndOfDocument(); }
    bool popSample(MixedAudioPacket *packet) override
    {
        if (m_popped == m_lateBlock && held(&m_blockSince))
            return false;
        if (!m_real.popSample(packet))
            return false;
        ++m_popped;
        return true;
    }
    bool isAudioEndOfDocument() override
    {
        return m_popped <= m_lateBlock ? false : m_real.isAudioEndOfDocument();
    }
    bool isComposing() const override { return m_real.isComposing(); }
    bool isMixing() const override { return m_real.isMixing(); }
    QStringList unreadableFiles() const override { return m_real.unreadableFiles(); }
    void shutdown() override { m_real.shutdown(); }

private:
    // True while the delay, counted from the first ask, has not passed.
    bool held(qint64 *since) const
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (*since == 0)
            *since = now;
        return now - *since < m_delayMs;
    }

    MediaProcessorSource m_real;
    qint64 m_lateFrameTime;
    int m_lateBlock;
    int m_delayMs;
    int m_popped = 0;
    qint64 m_frameSince = 0;
    qint64 m_blockSince = 0;
};

// Threads that only burn processor time, twice as many as the machine has cores, while alive.
class BusyLoad
{
public:
    BusyLoad()
    {
        const int count = 2 * std::max(1, QThread::idealThreadCount());
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile quint64 sink = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    sink = sink * 6364136223846793005ULL + 1442695040888963407ULL;
            });
    }
    ~BusyLoad()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    int threads() const { return int(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

int loadedRuns()
{
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("VVE_EXPORT_LOAD_RUNS", &ok);
    return ok && runs > 0 ? runs : 3;
}

} // namespace

class TstExportLoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Video, photo, caption, a transition between them and music under both.
    static void buildProject(PlaybackDoc &doc)
    {
        const QString video = doc.addTrack(Enums::VideoTrack);
        const QString transitions = doc.addTrack(Enums::TransitionsTrack);
        const QString text = doc.addTrack(Enums::TextTrack);
        auto a = doc.addClip(video, Enums::VideoClip, "a", 0, kTicks,
                             TestFixtures::path("clip_h264_aac.mp4"), 2 * kTicks, {},
                             QSize(320, 240), true);
        auto b = doc.addClip(video, Enums::PhotoClip, "b", kTicks / 2, kTicks,
                             TestFixtures::path("photo.png"), 0, {}, QSize(640, 480));
        auto t = doc.addClip(transitions, Enums::TransitionClip, "t", kTicks / 2, kTicks / 2, {},
                             0, "{dissolve}");
        t->setProperty("TransitionPath", QStringLiteral("a_b"));
        PlaybackDoc::setTransition(a, "RightTransition", kTicks / 2, "b", "t");
        PlaybackDoc::setTransition(b, "LeftTransition", kTicks / 2, "a", "t");
        auto caption = doc.addClip(text, Enums::TextClip, "{caption}", 0, kTicks);
        caption->setProperty("Html", QStringLiteral("Loaded"));
        caption->setProperty("TextPreset", QString(TextPresetIds::Classic));
        a->setProperty("TextEffects", QStringList{QStringLiteral("{caption}")});
        doc.addClip(doc.addTrack(Enums::AudioTrack), Enums::AudioClip, "m", 0, kTicks,
                    TestFixtures::path("tone.wav"), kTicks);
        doc.doc->updateDurations();
    }

    // Exports the project; an empty text when it completed without error or warning.
    static QString exportTo(Document *document, const QString &path,
                            mediaencoder::SourceFactory factory)
    {
        mediaencoder encoder;
        encoder.setDocument(document);
        encoder.setOutputPath(path);
        encoder.setSize(QSize(192, 192));
        encoder.setQuality(2);
        if (factory)
            encoder.setSourceFactory(std::move(factory));
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        QSignalSpy errors(&encoder, &mediaencoder::error);
        QSignalSpy warnings(&encoder, &mediaencoder::warning);
        encoder.start();
        // A safety net only: a loaded export with its injected delays takes well under it. The
        // thread's reports come queued, in order: once its end (completed or an error) is
        // delivered, so is every warning before it.
        QDeadlineTimer ceiling(300000);
        while ((encoder.isRunning() || (completed.isEmpty() && errors.isEmpty())) &&
               !ceiling.hasExpired())
            QTest::qWait(20);
        if (encoder.isRunning())
            return QStringLiteral("the export did not end within 300 s");
        if (completed.isEmpty() && errors.isEmpty())
            return QStringLiteral("the export ended without reporting completion or an error "
                                  "within 300 s");
        if (!errors.isEmpty())
            return QStringLiteral("error: ") + errors.first().first().toString();
        if (!warnings.isEmpty())
            return QStringLiteral("warning: ") + warnings.first().first().toString();
        if (completed.size() != 1)
            return QStringLiteral("not completed");
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        core::instance()->init();
        QVERIFY(texttest::registerCaptionResources());
    }

    void sameFileUnderLoad_data()
    {
        QTest::addColumn<QString>("suffix");
        // A WebM file carries a random segment id: there its packets must be the same.
        QTest::newRow("mp4") << "mp4";
        QTest::newRow("webm") << "webm";
    }
    void sameFileUnderLoad()
    {
        QFETCH(QString, suffix);
        PlaybackDoc doc;
        buildProject(doc);
        const QString quiet = m_dir.filePath(QStringLiteral("quiet.") + suffix);
        const QString quietError = exportTo(doc.doc, quiet, {});
        QVERIFY2(quietError.isEmpty(), qPrintable(quietError));
        QVERIFY(!contents(quiet).isEmpty());

        const int runs = loadedRuns();
        BusyLoad load;
        qInfo("%d loaded exports beside %d busy threads", runs, load.threads());
        for (int run = 0; run < runs; ++run) {
            // A different frame and block each time, all inside the project's 1.5 s.
            const qint64 lateFrame = (3 + 4 * run % 40) * mediaencoder::compositionStep(30);
            const int lateBlock = 5 + 6 * run % 60;
            const QString path =
                m_dir.filePath(QStringLiteral("loaded-%1.").arg(run) + suffix);
            const QString error = exportTo(doc.doc, path, [=] {
                return std::make_unique<LateSource>(lateFrame, lateBlock, kInjectedDelayMs);
            });
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(error)));
            if (!sameExport(quiet, path))
                QFAIL(qPrintable(QStringLiteral("run %1 (frame at %2, block %3) differs from the "
                                                "quiet export: %4")
                                     .arg(run)
                                     .arg(lateFrame)
                                     .arg(lateBlock)
                                     .arg(describeDifference(quiet, path))));
        }
    }
};

int main(int argc, char *argv[])
{
    // Ten loaded runs per format, each with a frame held back past 10 s, outlast QtTest's five
    // minutes per test function; the ctest timeout stays the ceiling.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QTEST_MAIN_IMPL(TstExportLoad)
}

#include "tst_exportload.moc"
