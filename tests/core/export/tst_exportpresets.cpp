/*
 * Tests the export presets: the four quality levels, the size presets offered for a project
 * aspect, output format, screen size and system flag, the audio and video bitrates per quality,
 * and frame start times at common rates. Each size case is turned into one text by `describe` and
 * compared whole, so names, sizes, order and the default mark must all match. Each bitrate is
 * checked twice: against a fixed integer computed in float, and against the plain double formula
 * within 64.
 */
#include "core/export/exportpresets.h"
#include "core/export/mediaencoder.h"

#include <QtTest>

namespace {

// Writes each preset as "name WxH", adds "*" after the default, and joins the entries with ", ".
// An empty list gives an empty text, which the 2:1 row expects.
QString describe(const QList<ExportSizePreset> &list)
{
    QStringList parts;
    for (const ExportSizePreset &p : list)
        parts << QStringLiteral("%1 %2x%3%4")
                     .arg(p.name)
                     .arg(p.size.width())
                     .arg(p.size.height())
                     .arg(p.isDefault ? QStringLiteral("*") : QString());
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TstExportPresets : public QObject
{
    Q_OBJECT

private slots:
    void qualities()
    {
        const QList<ExportQualityPreset> list = exportQualities();
        // Exactly four levels. Their order matches their quality number 0 to 3, and only High (2)
        // is the default.
        QCOMPARE(list.size(), 4);
        const char *names[] = {"Low", "Medium", "High", "Ultra"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list[i].quality, i);
            QCOMPARE(list[i].name, QString::fromLatin1(names[i]));
            QCOMPARE(list[i].isDefault, i == 2);
        }
    }

    void sizes_data()
    {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("windows10");
        QTest::addColumn<QString>("expected");

        // A default QSize is invalid, which stands for "no screen size given".
        const QSize none;
        const QString wide =
            "WSVGA 1024x576, HD 1280x720, WXGA 1366x768, HD+ 1600x900, FullHD 1920x1080*";
        // With mp4 and the flag false, QuadHD and 4K are left out. With the flag true they are
        // listed.
        QTest::newRow("16:9 mp4 old system") << 16.0 / 9 << "mp4" << none << false << wide;
        QTest::newRow("16:9 mp4") << 16.0 / 9 << "mp4" << none << true
                                  << wide + ", QuadHD 2560x1440, 4K 3840x2160";
        // "WEBM" in capitals still lists the large sizes on an old system, so the format is
        // matched without regard to case.
        QTest::newRow("16:9 WEBM in capitals, old system")
            << 16.0 / 9 << "WEBM" << none << false << wide + ", QuadHD 2560x1440, 4K 3840x2160";
        // An empty format on an old system gets the three base 4:3 sizes, with XGA as the default.
        QTest::newRow("4:3") << 4.0 / 3 << "" << none << false
                             << "VGA 640x480, DVD 768x576, XGA 1024x768*";
        QTest::newRow("4:3 large") << 4.0 / 3 << "mp4" << none << true
                                   << "VGA 640x480, DVD 768x576, XGA 1024x768*, iPad 2048x1536";
        QTest::newRow("1:1") << 1.0 << "webm" << none << true
                             << "Instagram minimum 600x600, Instagram recommended 1080x1080*";
        // With a 1920x1080 screen, mp4 and the old-system flag, 9:16 offers only the WSVGA
        // portrait size, marked as default.
        QTest::newRow("9:16 mp4 old system")
            << 0.5625 << "mp4" << QSize(1920, 1080) << false << "WSVGA (Portrait) 576x1024*";
        QTest::newRow("9:16 webm old system")
            << 0.5625 << "webm" << none << false
            << "WSVGA (Portrait) 576x1024*, HD (Portrait) 720x1280, WXGA (Portrait) 768x1366, "
               "HD+ (Portrait) 900x1600, FullHD (Portrait) 1080x1920*, QuadHD (Portrait) "
               "1440x2560, 4K (Portrait) 2160x3840";
        QTest::newRow("9:16 mp4")
            << 0.5625 << "mp4" << none << true
            << "WSVGA (Portrait) 576x1024, HD (Portrait) 720x1280, WXGA (Portrait) 768x1366, "
               "HD+ (Portrait) 900x1600, FullHD (Portrait) 1080x1920*, QuadHD (Portrait) "
               "1440x2560, 4K (Portrait) 2160x3840";
        QTest::newRow("3:4")
            << 0.75 << "mp4" << none << false
            << "VGA (Portrait) 480x640, DVD (Portrait) 576x768, XGA (Portrait) 768x1024*";
        // No preset fits 2:1, so the list and its text are empty.
        QTest::newRow("2:1") << 2.0 << "mp4" << none << true << "";
        // When the screen has the project's aspect, its own size comes first as "Same as screen".
        QTest::newRow("2:1 on a 2:1 screen")
            << 2.0 << "mp4" << QSize(1600, 800) << false << "Same as screen 1600x800";
        // A FullHD screen is already in the list, and a 16:10 screen does not match 16:9, so
        // neither adds an entry.
        QTest::newRow("FullHD screen adds nothing")
            << 16.0 / 9 << "mp4" << QSize(1920, 1080) << false << wide;
        QTest::newRow("16:10 screen adds nothing") << 16.0 / 9 << "mp4" << QSize(2560, 1600) << true
                                                   << wide + ", QuadHD 2560x1440, 4K 3840x2160";
        // With mp4 on an old system, a 1600x1200 screen adds neither its own size nor iPad
        // 2048x1536. Row 428 with webm lists both.
        QTest::newRow("4:3 screen too tall before large sizes")
            << 4.0 / 3 << "mp4" << QSize(1600, 1200) << false
            << "VGA 640x480, DVD 768x576, XGA 1024x768*";
        QTest::newRow("4:3 screen with webm")
            << 4.0 / 3 << "webm" << QSize(1600, 1200) << false
            << "Same as screen 1600x1200, VGA 640x480, DVD 768x576, XGA 1024x768*, iPad 2048x1536";
        // For a portrait project, the landscape screen size 800x600 is offered turned, as 600x800.
        QTest::newRow("3:4 project on a 4:3 screen")
            << 0.75 << "mp4" << QSize(800, 600) << false
            << "Same as screen 600x800, VGA (Portrait) 480x640, DVD (Portrait) 576x768, XGA "
               "(Portrait) 768x1024*";
    }
    void sizes()
    {
        QFETCH(double, aspect);
        QFETCH(QString, format);
        QFETCH(QSize, screen);
        QFETCH(bool, windows10);
        QFETCH(QString, expected);
        QCOMPARE(describe(exportSizesFor(aspect, format, screen, windows10)), expected);
    }

    void bitrate_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("audio");
        // float(n) × 0.07 (0.06 above 1200 lines), truncated.
        QTest::newRow("FullHD low")
            << QSize(1920, 1080) << 0 << int(float(62208000) * 0.07f) << 96000;
        QTest::newRow("FullHD medium")
            << QSize(1920, 1080) << 1 << int(float(124416000) * 0.07f) << 128000;
        QTest::newRow("FullHD high")
            << QSize(1920, 1080) << 2 << int(float(248832000) * 0.07f) << 384000;
        QTest::newRow("FullHD ultra")
            << QSize(1920, 1080) << 3 << int(float(497664000) * 0.07f) << 384000;
        // 1080x1920 has 1920 lines, above 1200, so the factor is 0.06 instead of 0.07.
        QTest::newRow("portrait high")
            << QSize(1080, 1920) << 2 << int(float(248832000) * 0.06f) << 384000;
        // Quality 7 is unknown and is treated as medium, with factor 2 and 128 kbit/s audio.
        QTest::newRow("unknown quality as medium")
            << QSize(1920, 1080) << 7 << int(float(124416000) * 0.07f) << 128000;
    }
    void bitrate()
    {
        QFETCH(QSize, size);
        QFETCH(int, quality);
        QFETCH(int, expected);
        QFETCH(int, audio);
        // 30 is the frame rate passed to the bitrate formula.
        QCOMPARE(mediaencoder::videoBitrate(size, 30, mediaencoder::qualityFactor(quality)),
                 expected);
        QCOMPARE(mediaencoder::qualityAudioBitrate(quality), audio);
        // The float product and the double formula differ slightly. Near 3.5·10^7 neighbouring
        // floats lie 4 apart, so the results stay within a few units; 64 leaves room for that.
        QVERIFY(qAbs(expected - size.width() * size.height() * 30.0 *
                                    (size.height() > 1200 ? 0.06 : 0.07) *
                                    mediaencoder::qualityFactor(quality)) < 64);
    }

    // Frame k starts inside source frame k of a clip of the same rate, and d seconds hold d·f
    // frames.
    void frameTimes_data()
    {
        QTest::addColumn<int>("fps");
        QTest::newRow("30") << 30;
        QTest::newRow("25") << 25;
        QTest::newRow("24") << 24;
        QTest::newRow("60") << 60;
    }
    void frameTimes()
    {
        QFETCH(int, fps);
        // Covers frames 0 to 10·fps inclusive, which is ten seconds of frames plus the first one
        // after them.
        for (qint64 k = 0; k <= 10 * fps; ++k) {
            const qint64 t = mediaencoder::frameTime(k, fps);
            // source frame k covers [k·10^7/fps, (k+1)·10^7/fps)
            QVERIFY(t * fps >= k * 10000000);
            QVERIFY(t * fps < (k + 1) * 10000000);
        }
        // Ten seconds, in ticks.
        const qint64 end = 10 * qint64(10000000);
        int frames = 0;
        // Counts the frames that start before ten seconds. At 30 fps that count must be exactly
        // 300.
        for (qint64 k = 0; mediaencoder::frameTime(k, fps) < end; ++k)
            ++frames;
        QCOMPARE(frames, 10 * fps);
    }
};

QTEST_MAIN(TstExportPresets)
#include "tst_exportpresets.moc"
