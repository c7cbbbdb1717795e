#include "compositiontestsupport.h"
#include "core/audiorender.h"
#include "core/mediaprocessor.h"
#include "core/videorender.h"
#include "playbacktestdoc.h"
#include "testfixtures.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QtTest>
#include <atomic>

namespace {
constexpr qint64 S = PlaybackDoc::Sec;
constexpr qint64 F = 333333;

// A real window on an X server when there is one; the widget's own rendering otherwise.
QImage screenshot(QWidget &w)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QCoreApplication::processEvents();
        return w.screen()->grabWindow(w.winId()).toImage();
    }
    return w.grab().toImage();
}

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xf0f0f0);
    return colours.size();
}
// The picture fixture playing in a video widget of `size` on an injected clock; check `ready`.
struct PlayingRender
{
    PlayingRender(const QString &picture, QSize size)
    {
        d.addFrameCountClip(d.addTrack(Enums::VideoTrack), picture);
        clock.setMsecSource([this] { return clockMs.load(); });
        mp.setMsecSource([this] { return now.fetch_add(20); });
        mp.init(context.get(), QSize(128, 128), 30, false);
        mp.setClock(&clock);
        mp.setDocument(d.doc);
        if (!comptest::waitFor([&] { return mp.cachedFrameCount() == 30; }))
            return;
        w.setMediaProcessor(&mp);
        w.resize(size);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w, TestWaits::kCeilingMs))
            return;
        mp.play();
        ready = comptest::waitFor([&] { return clock.isRunning(); });
    }
    ~PlayingRender() { mp.shutdown(); }

    PlaybackDoc d;
    std::unique_ptr<VideoProcessorContext> context = comptest::makeContext(QSize(128, 128));
    vormedia::Clock clock;
    std::atomic<qint64> clockMs{0};
    std::atomic<qint64> now{0};
    mediaprocessor mp;
    videorender w;
    bool ready = false;
};

} // namespace

class TstVideoRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_framecount = comptest::framecountFixture();
        QVERIFY(!m_framecount.isEmpty());
        m_picture = TestFixtures::path(QStringLiteral("framecount_picture.mp4"));
        QVERIFY(!m_picture.isEmpty());
    }

    void blackWithoutProjectAndWithEmptyProject()
    {
        videorender w;
        w.resize(80, 60);
        w.setShowStatistics(true);
        QImage shot = w.grab().toImage();
        QCOMPARE(shot.pixel(40, 30), qRgb(0, 0, 0));
        auto context = comptest::makeContext();
        mediaprocessor mp;
        mp.init(context.get(), QSize(64, 64), 6, false);
        PlaybackDoc empty;
        empty.addTrack(Enums::VideoTrack);
        mp.setDocument(empty.doc);
        w.setMediaProcessor(&mp);
        shot = w.grab().toImage();
        QCOMPARE(shot.pixel(5, 5), qRgb(0, 0, 0)); // no overlay text either
        QCOMPARE(shot.pixel(40, 30), qRgb(0, 0, 0));
        mp.shutdown();
    }

    void showsAPlayingProject()
    {
        PlayingRender playing(m_picture, QSize(128, 128));
        QVERIFY(playing.ready);
        std::atomic<qint64> &clockMs = playing.clockMs;
        videorender &w = playing.w;
        // A screenshot every 4 frames of the injected clock; the frame code counts up.
        struct Shot
        {
            QImage image;
            qint64 clock;
            int frame;
        };
        QVector<Shot> shots;
        int last = -1;
        for (int i = 0; i < 5; ++i) {
            clockMs = qint64(i) * 4 * 33 + 5;
            const int expected = int((qint64(i) * 4 * 33 + 5) * 10000 / F);
            QImage shot;
            int frame = -1;
            // Each paint presents the frame due at the clock (or the next cached one); it is
            // repeated only while the cache refills after a late reader arrival.
            QVERIFY(comptest::waitFor([&] {
                w.repaint();
                shot = screenshot(w);
                frame = comptest::frameNumber(shot.pixel(16, 112));
                return frame >= expected;
            }));
            QVERIFY2(frame <= expected + 1, qPrintable(QString::number(frame)));
            // The picture itself is shown, not only its code: the top is the readable part.
            QVERIFY(distinctColours(shot.copy(0, 0, 128, 64)) > 8);
            shots.append({shot, clockMs.load(), frame});
            QVERIFY(expected > last);
            last = expected;
        }
        // The sequence as one sheet, at twice the size, each picture under the clock time it was
        // taken at and the frame it shows.
        constexpr int kCell = 272, kLabel = 22;
        QImage sheet(shots.size() * kCell, kCell + kLabel, QImage::Format_RGB32);
        sheet.fill(QColor(40, 40, 40));
        QPainter p(&sheet);
        p.setPen(Qt::white);
        for (int i = 0; i < shots.size(); ++i) {
            p.drawText(QRect(i * kCell, 0, kCell, kLabel), Qt::AlignCenter,
                       QStringLiteral("clock %1 ms: frame %2")
                           .arg(shots.at(i).clock)
                           .arg(shots.at(i).frame));
            p.drawImage(QRect(i * kCell + 8, kLabel + 8, 256, 256), shots.at(i).image);
        }
        p.end();
        QVERIFY(sheet.save(QDir::currentPath() + QStringLiteral("/videorender_sequence.png")));
        w.setShowStatistics(true);
        w.repaint();
        QVERIFY(w.lastPaintTime() >= 0);
    }

    // Once the widget has painted on its window, the frames come drawn ahead for its area and
    // it only copies them: the picture stays the one it paints when it scales a frame itself.
    void framesDrawnAheadLookTheSame()
    {
        PlayingRender playing(m_picture, QSize(200, 150));
        QVERIFY(playing.ready);
        std::atomic<qint64> &clockMs = playing.clockMs;
        mediaprocessor &mp = playing.mp;
        QImage sheet(3 * 200, 2 * 150, QImage::Format_RGB32);
        sheet.fill(Qt::darkGray);
        QPainter p(&sheet);
        for (int step = 1; step <= 8; ++step) {
            clockMs = step * 34;
            const QImage shot = paintedPicture(playing.w).convertToFormat(QImage::Format_RGB32);
            QImage expected;
            bool drawn = false;
            {
                const mediaprocessor::CurrentFrame frame = mp.lockCurrentFrame();
                QVERIFY(frame.image());
                QCOMPARE(comptest::frameNumber(frame.image()->pixel(16, 112)), step);
                drawn = !frame.display().isNull();
                expected = QImage(shot.size(), QImage::Format_RGB32);
                QPainter scaled(&expected);
                mediaprocessor::drawScaledFrame(&scaled, expected.rect(), *frame.image());
            }
            // The first paints teach the processor the area; from then on it draws ahead.
            QVERIFY2(drawn || step <= 2, qPrintable(QString::number(step)));
            QCOMPARE(shot, expected);
            if (step >= 3 && step <= 5) {
                p.drawImage((step - 3) * 200, 0, expected);
                p.drawImage((step - 3) * 200, 150, shot);
            }
            // The video thread's pass after a presentation draws ahead, then refills the cache.
            QVERIFY(comptest::waitFor([&] { return mp.cachedFrameCount() == 30; }));
        }
        p.end();
        // Scaled on the spot (top) and drawn ahead (bottom), three frames.
        QVERIFY(sheet.save(QDir::currentPath() + QStringLiteral("/videorender_drawn_ahead.png")));

        // Paused: each still picture is scaled by the widget, and its repaints show it again,
        // never the picture before it.
        mp.pause();
        for (const int still : {20, 24}) {
            mp.setCurrentPosition(still * F + F / 2);
            QVERIFY(comptest::waitFor([&] {
                const mediaprocessor::CurrentFrame frame = mp.lockCurrentFrame();
                return comptest::frameNumber(frame.image()->pixel(16, 112)) == still;
            }));
            for (int repaint = 0; repaint < 2; ++repaint) {
                const QImage shot = paintedPicture(playing.w).convertToFormat(QImage::Format_RGB32);
                QImage expected(shot.size(), QImage::Format_RGB32);
                QPainter scaled(&expected);
                {
                    const mediaprocessor::CurrentFrame frame = mp.lockCurrentFrame();
                    QVERIFY(frame.display().isNull());
                    mediaprocessor::drawScaledFrame(&scaled, expected.rect(), *frame.image());
                }
                scaled.end();
                QCOMPARE(shot, expected);
            }
        }
    }

private:
    // What the widget paints on its window now: a real window's pixels on an X server.
    static QImage paintedPicture(QWidget &w)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return w.grab().toImage();
        w.repaint();
        return screenshot(w);
    }

    QString m_framecount;
    QString m_picture; // a readable picture with the frame code in its bottom-left square
};

QTEST_MAIN(TstVideoRender)
#include "tst_videorender.moc"
