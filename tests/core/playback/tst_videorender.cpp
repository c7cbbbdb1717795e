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
} // namespace

class TstVideoRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_framecount = comptest::framecountFixture();
        QVERIFY(!m_framecount.isEmpty());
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
        PlaybackDoc d;
        d.addFrameCountClip(d.addTrack(Enums::VideoTrack), m_framecount);
        auto context = comptest::makeContext();
        vormedia::Clock clock;
        std::atomic<qint64> clockMs{0};
        clock.setMsecSource([&] { return clockMs.load(); });
        std::atomic<qint64> now{0};
        mediaprocessor mp;
        mp.setMsecSource([&] { return now.fetch_add(20); });
        mp.init(context.get(), QSize(64, 64), 30, false);
        mp.setClock(&clock);
        mp.setDocument(d.doc);
        QVERIFY(comptest::waitFor([&] { return mp.cachedFrameCount() == 30; }));

        videorender w;
        w.setMediaProcessor(&mp);
        w.resize(128, 128);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        mp.play();
        QVERIFY(comptest::waitFor([&] { return clock.isRunning(); }));
        // A screenshot every 4 frames of the injected clock; the fixture's frames count up.
        QVector<QImage> shots;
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
                frame = comptest::frameNumber(shot.pixel(64, 64));
                return frame >= expected;
            }));
            QVERIFY2(frame <= expected + 1, qPrintable(QString::number(frame)));
            shots.append(shot);
            QVERIFY(expected > last);
            last = expected;
        }
        // The sequence as one sheet in the build folder, for a look.
        QImage sheet(shots.size() * 132, 132, QImage::Format_RGB32);
        sheet.fill(Qt::darkGray);
        QPainter p(&sheet);
        for (int i = 0; i < shots.size(); ++i)
            p.drawImage(i * 132 + 2, 2, shots.at(i));
        p.end();
        sheet.save(QDir::currentPath() + QStringLiteral("/videorender_sequence.png"));
        w.setShowStatistics(true);
        w.repaint();
        QVERIFY(w.lastPaintTime() >= 0);
        mp.shutdown();
    }

private:
    QString m_framecount;
};

QTEST_MAIN(TstVideoRender)
#include "tst_videorender.moc"
