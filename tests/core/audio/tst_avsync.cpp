#include "core/audioprocessor.h"
#include "core/audiorender.h"
#include "core/mediaprocessor.h"
#include "platform/audio/fakebackend.h"
#include "testfixtures.h"
#include "tests/core/playback/compositiontestsupport.h"
#include "tests/core/playback/playbacktestdoc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>

namespace {

constexpr qint64 S = PlaybackDoc::Sec;
constexpr int kSeconds = 30;
constexpr qint64 kStep = 100000; // 10 ms of play per step of the injected device clock

// Waits on events, never on time: the condition is polled while events are processed.
template <class Pred> bool waitFor(Pred pred, int ceilingMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

int frameOf(const QImage &image)
{
    return comptest::frameNumber(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

// Picture and sound played together against the audio clock: a clip whose frames are numbered
// within each second (luma 16 + 3 × frame) and that beeps for 50 ms at the start of every
// second, with the beep's pitch numbering the second.
class tst_AvSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<TransitionInfo>("TransitionInfo");
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath("avsync.mkv");
        const QString video = QStringLiteral("color=c=black:s=64x64:r=30:d=%1,format=yuv420p,geq="
                                             "lum='16+3*mod(N,30)':cb=128:cr=128")
                                  .arg(kSeconds);
        const QString audio =
            QStringLiteral(
                "aevalsrc='if(lt(mod(t,1),0.05),0.5*sin(2*PI*(400+40*mod(floor(t),10))*t),0)'"
                ":s=48000:d=%1")
                .arg(kSeconds);
        QString error;
        QVERIFY2(TestFixtures::runFfmpeg({"-v",      "error",   "-y",        "-f",  "lavfi", "-i",
                                          video,     "-f",      "lavfi",     "-i",  audio,   "-c:v",
                                          "libx264", "-preset", "ultrafast", "-qp", "0",     "-g",
                                          "30",      "-c:a",    "pcm_s16le", m_clip},
                                         &error),
                 qPrintable(error));
    }

    void pictureAndSoundStayTogether();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void tst_AvSync::pictureAndSoundStayTogether()
{
    auto fake = std::make_shared<plat::audio::FakeBackend>();
    fake->addDevice("d", "Speakers");
    plat::audio::setBackend(fake);

    PlaybackDoc doc;
    doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::VideoClip, "v", 0, kSeconds * S, m_clip,
                kSeconds * S, {}, QSize(64, 64), true);

    auto context = comptest::makeContext();
    QVERIFY(context);
    std::atomic<qint64> now{0};
    mediaprocessor mp;
    mp.setMsecSource([&now] { return now.load(); });
    mp.init(context.get(), QSize(64, 64), 30, false);
    audiorender output(mp.audioProcessor());
    audiorender::DeviceInitState state;
    QCOMPARE(output.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &state),
             plat::kOk);
    mp.audioProcessor()->setAudioFormat(output.audioFormat());
    mp.setClock(&output);
    output.startThread();
    mp.setDocument(doc.doc);
    mp.setCurrentPosition(0);
    mp.play();
    // The clock starts once the frame cache is two thirds full.
    QVERIFY(waitFor([&] {
        now += 50;
        mp.updateFrame();
        return output.isRunning();
    }));

    const int block = int(output.audioFormat().block_size);
    const int stepBytes = int(kStep * 48000 / S) * block;
    constexpr qint64 kFrame = 333333; // the player's timer: one repaint per frame duration
    qint64 nextPaint = 0;
    QVector<QPair<qint64, int>> shown; // clock time, frame within the second
    for (qint64 played = 0; played < kSeconds * S - 3 * kStep; played += kStep) {
        // The output thread keeps the device fed and the video thread keeps frames ahead.
        QVERIFY(waitFor([&] {
            output.wake();
            return fake->queued("d") >= stepBytes;
        }));
        QVERIFY(waitFor([&] {
            now += 5;
            const QVector<qint64> cached = mp.cachedTimestamps();
            return (!cached.isEmpty() && cached.last() > played + 2 * kFrame) ||
                   played + 2 * kFrame >= kSeconds * S;
        }));
        fake->advance(kStep);
        output.wake();
        const qint64 clock = output.time();
        if (clock < nextPaint)
            continue;
        nextPaint += kFrame;
        mp.updateFrame();
        const auto frame = mp.lockCurrentFrame();
        if (frame.image())
            shown.append({clock, frameOf(*frame.image())});
    }
    output.stop();

    // When each beep was heard: what the device played, from the clock's 0.
    const QByteArray played = fake->played("d");
    const auto *f = reinterpret_cast<const float *>(played.constData());
    const int frames = played.size() / block;
    const int channels = block / 4;
    QVector<qint64> beeps;
    int quiet = 48000;
    for (int i = 0; i < frames; ++i) {
        const float x = std::fabs(f[i * channels]);
        if (x > 0.05f && quiet > 24000)
            beeps.append(qint64(i) * S / 48000);
        quiet = x > 0.05f ? 0 : quiet + 1;
    }
    QVERIFY2(beeps.size() >= kSeconds - 1, qPrintable(QString::number(beeps.size())));
    // Beep k starts second k of the clip: the sound is on the clock.
    for (qint64 heard : qAsConst(beeps)) {
        const qint64 second = (heard + S / 2) / S * S;
        QVERIFY2(std::abs(heard - second) <= 400000,
                 qPrintable(QString("beep at %1 ms").arg(heard / 10000.0)));
    }
    // Every repaint showed a frame whose display interval lies within 40 ms of the sound
    // heard at that moment (the clip position the clock and the heard beeps agree on).
    QVERIFY(shown.size() > kSeconds * 25);
    qint64 worst = 0;
    for (const auto &paint : qAsConst(shown)) {
        const qint64 heardAt = paint.first;
        const qint64 inSecond = paint.second * kFrame;
        const qint64 second = (heardAt - inSecond + S / 2) / S * S;
        const qint64 start = second + inSecond;
        const qint64 end = start + kFrame;
        const qint64 off = heardAt < start ? start - heardAt : (heardAt >= end ? heardAt - end : 0);
        worst = std::max(worst, off);
    }
    QVERIFY2(worst <= 400000, qPrintable(QString("worst %1 ms").arg(worst / 10000.0)));
    mp.shutdown();
    plat::audio::setBackend(nullptr);
}

QTEST_MAIN(tst_AvSync)
#include "tst_avsync.moc"
