// Every library program draws the same bytes in its eight-pixel form as in its one-pixel form,
// on a picture of the same size and on a scaled one with odd sizes (row tails, edge taps).

#include "platform/gfx/lanes.h"
#include "programcases.h"
#include "programharness.h"

#include <QImage>
#include <QtTest>

// For every program case, compares the image drawn with the eight-pixel lane code against the
// image drawn with lanes switched off, and requires them to be identical. initTestCase skips the
// whole class when lanes are not built in or the CPU lacks them. cleanup turns lanes back on after
// each row, because sameBytes switches them off halfway through. Each case runs twice: at progress
// 0.4 into 97x61, and at 0.7 scaled to 131x77.
class TstProgramLanes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if defined(GFX_HAS_LANES)
        if (!gfx::lanesAvailable())
            QSKIP("this CPU runs the one-pixel forms only");
#else
        QSKIP("no eight-pixel forms on this platform");
#endif
    }
    void cleanup()
    {
#if defined(GFX_HAS_LANES)
        gfx::setLanesEnabled(true);
#endif
    }

    void sameBytes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<float>("progress");
        QTest::addColumn<QSize>("output");
        const QVector<fxtest::ProgramCase> &cases = fxtest::programCases();
        for (int i = 0; i < cases.size(); ++i) {
            const QByteArray name = cases[i].name.toUtf8();
            // The empty QSize is invalid, so sameBytes uses 97x61 for the constants and passes the
            // null size on to draw.
            QTest::addRow("%s 0.4 97x61", name.constData()) << i << 0.4f << QSize();
            QTest::addRow("%s 0.7 97x61->131x77", name.constData()) << i << 0.7f << QSize(131, 77);
        }
    }
    void sameBytes()
    {
#if defined(GFX_HAS_LANES)
        QFETCH(int, index);
        QFETCH(float, progress);
        QFETCH(QSize, output);
        // A single static harness is created on first use and shared by every row.
        static fxtest::Harness harness(3);
        const fxtest::ProgramCase &c = fxtest::programCases().at(index);
        const QSize size = output.isValid() ? output : QSize(97, 61);
        const QByteArray k =
            c.constants ? c.constants(progress, size.width(), size.height()) : QByteArray();
        const QImage a = fxtest::scene(97, 61);
        const QImage b = c.inputs > 1 ? fxtest::ramp2(97, 61) : QImage();
        const QImage eight = harness.draw(c.guid, a, b, k, output);
        // The eight-pixel draw has to come first, because lanes come back on only in cleanup.
        gfx::setLanesEnabled(false);
        const QImage one = harness.draw(c.guid, a, b, k, output);
        QVERIFY(!one.isNull());
        QCOMPARE(eight, one);
#endif
    }
};

QTEST_GUILESS_MAIN(TstProgramLanes)
#include "tst_programlanes.moc"
