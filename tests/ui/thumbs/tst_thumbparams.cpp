/*
 * Unit tests for how thumbnail requests are turned into text and back. ThumbParams::key joins the
 * fields with line feeds, and fromKey reads them back, including shorter keys that lack the
 * trailing flag and angle fields. ThumbDiskCache::fileName builds a cache file name from a uuid, a
 * pixel size and a position, and parseFileName reads such a name back. fitsName decides whether a
 * decoded image suits the size written in its name. Each test slot reads one row at a time from
 * its _data table.
 */
#include "ui/thumbs/thumbdiskcache.h"
#include "ui/thumbs/thumbparams.h"

#include <QtTest>

namespace {

// Lower-case and wrapped in braces, the only form the fileNames rows expect fileName to accept;
// they reuse it upper-cased and without braces to show both variants are refused.
const QString kUuid = QStringLiteral("{0b9f3c1e-5a4d-4e2b-9c7a-1d2e3f405162}");

// Sets every ThumbParams field directly, so each data row can state a whole request in one
// expression.
ThumbParams params(const QString &uuid, const QString &path, int type, QSize size, double ratio,
                   qint64 position, bool vFlip, bool hFlip, int angle)
{
    ThumbParams p;
    p.uuid = uuid;
    p.filePath = path;
    p.clipType = type;
    p.size = size;
    p.devicePixelRatio = ratio;
    p.position = position;
    p.vFlip = vFlip;
    p.hFlip = hFlip;
    p.angle = angle;
    return p;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry ThumbParams values in the data tables.
Q_DECLARE_METATYPE(ThumbParams)

class tst_ThumbParams : public QObject
{
    Q_OBJECT

private slots:
    void keyRoundTrip_data();
    void keyRoundTrip();
    void olderKeys_data();
    void olderKeys();
    void fileNames_data();
    void fileNames();
    void parseFileName_data();
    void parseFileName();
    void fitsName_data();
    void fitsName();
};

void tst_ThumbParams::keyRoundTrip_data()
{
    QTest::addColumn<ThumbParams>("request");
    QTest::addColumn<QString>("key");
    // Position expected after fromKey, which can differ from the request's own position because
    // the key for clip type 32 stores 0.
    QTest::addColumn<qint64>("readPosition");

    QTest::newRow("video")
        << params(kUuid, QStringLiteral("/m/a.mp4"), 2, QSize(168, 94), 1.0, 12345, false, true, 90)
        << kUuid + QStringLiteral("\n/m/a.mp4\n2\n168\n94\n1.00\n12345\n0\n1\n90") << qint64(12345);
    // Clip type 32 writes 0 for the position whatever the request holds (777 here), and the ratio
    // 1.25 is written with two decimals.
    QTest::newRow("photo drops the position")
        << params(kUuid, QStringLiteral("/m/b.jpg"), 32, QSize(196, 236), 1.25, 777, true, false, 0)
        << kUuid + QStringLiteral("\n/m/b.jpg\n32\n196\n236\n1.25\n0\n1\n0\n0") << qint64(0);
    QTest::newRow("placeholder key")
        << params(QString(), QStringLiteral("Generating"), 8, QSize(10, 20), 2.0, 0, false, false, 0)
        << QStringLiteral("\nGenerating\n8\n10\n20\n2.00\n0\n0\n0\n0") << qint64(0);
    // An unset QSize is written as -1 for both width and height, and the angle keeps its minus
    // sign.
    QTest::newRow("unset size, negative angle")
        << params(QStringLiteral("#ff0000"), QStringLiteral("#ff0000"), 64, QSize(), 1.5, 0, true,
                  true, -270)
        << QStringLiteral("#ff0000\n#ff0000\n64\n-1\n-1\n1.50\n0\n1\n1\n-270") << qint64(0);
    // The path holds a line feed yet must read back whole, so fromKey cannot treat every line feed
    // as a field boundary.
    QTest::newRow("line feed in the path")
        << params(kUuid, QStringLiteral("/m/two\nlines.mp4"), 2, QSize(20, 30), 1.0, 5, false,
                  false, 180)
        << kUuid + QStringLiteral("\n/m/two\nlines.mp4\n2\n20\n30\n1.00\n5\n0\n0\n180") << qint64(5);
}

void tst_ThumbParams::keyRoundTrip()
{
    QFETCH(ThumbParams, request);
    QFETCH(QString, key);
    QFETCH(qint64, readPosition);
    // Checks the exact text first, then that parsing gives each field back, and finally that
    // writing the parsed value again yields the same key.
    QCOMPARE(request.key(), key);
    const ThumbParams read = ThumbParams::fromKey(key);
    QCOMPARE(read.uuid, request.uuid);
    QCOMPARE(read.filePath, request.filePath);
    QCOMPARE(read.clipType, request.clipType);
    QCOMPARE(read.size, request.size);
    QCOMPARE(read.devicePixelRatio, request.devicePixelRatio);
    QCOMPARE(read.position, readPosition);
    QCOMPARE(read.vFlip, request.vFlip);
    QCOMPARE(read.hFlip, request.hFlip);
    QCOMPARE(read.angle, request.angle);
    QCOMPARE(read.key(), key);
}

void tst_ThumbParams::olderKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("vFlip");
    QTest::addColumn<bool>("hFlip");
    QTest::addColumn<int>("angle");

    // Keys without the trailing flag and angle fields still parse, and each missing field falls
    // back to false or 0.
    QTest::newRow("seven fields") << kUuid + QStringLiteral("\n/m/a.mp4\n2\n168\n94\n1.00\n42")
                                  << false << false << 0;
    QTest::newRow("eight fields") << kUuid + QStringLiteral("\n/m/a.mp4\n2\n168\n94\n1.00\n42\n1")
                                  << true << false << 0;
    QTest::newRow("nine fields")
        << kUuid + QStringLiteral("\n/m/a.mp4\n2\n168\n94\n1.00\n42\n0\n1") << false << true << 0;
    // Any non-zero integer counts as set, so 7 and -1 both read as true.
    QTest::newRow("flags as any non-zero number")
        << kUuid + QStringLiteral("\n/m/a.mp4\n2\n168\n94\n1.00\n42\n7\n-1\n45") << true << true
        << 45;
    // Text that is not a number, including an empty field, reads as false without spoiling the
    // angle that follows it.
    QTest::newRow("flags that are not numbers")
        << kUuid + QStringLiteral("\n/m/a.mp4\n2\n168\n94\n1.00\n42\nyes\n\n45") << false << false
        << 45;
}

void tst_ThumbParams::olderKeys()
{
    QFETCH(QString, key);
    const ThumbParams read = ThumbParams::fromKey(key);
    QCOMPARE(read.uuid, kUuid);
    QCOMPARE(read.filePath, QStringLiteral("/m/a.mp4"));
    QCOMPARE(read.clipType, 2);
    QCOMPARE(read.size, QSize(168, 94));
    QCOMPARE(read.position, qint64(42));
    QTEST(read.vFlip, "vFlip");
    QTEST(read.hFlip, "hFlip");
    QTEST(read.angle, "angle");
}

void tst_ThumbParams::fileNames_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QSize>("pixelSize");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("name");

    // Names follow L<uuid>_W<width>_H<height>_P<position>.jpg, and the next row shows an unset
    // size written as -1.
    QTest::newRow("canonical") << kUuid << QSize(196, 236) << qint64(50000000)
                               << QStringLiteral("L") + kUuid +
                                      QStringLiteral("_W196_H236_P50000000.jpg");
    QTest::newRow("unset size") << kUuid << QSize() << qint64(0)
                                << QStringLiteral("L") + kUuid + QStringLiteral("_W-1_H-1_P0.jpg");
    // An empty expected name means fileName refuses the uuid, so upper case, missing braces, path
    // pieces, globs, separators and an empty id never become a file name.
    QTest::newRow("upper case") << kUuid.toUpper() << QSize(196, 236) << qint64(1) << QString();
    QTest::newRow("no braces") << kUuid.mid(1, 36) << QSize(196, 236) << qint64(1) << QString();
    QTest::newRow("parent folder") << QStringLiteral("../x") << QSize(196, 236) << qint64(1)
                                   << QString();
    QTest::newRow("glob") << QStringLiteral("*") << QSize(196, 236) << qint64(1) << QString();
    QTest::newRow("separator") << QStringLiteral("a/b") << QSize(196, 236) << qint64(1)
                               << QString();
    QTest::newRow("empty") << QString() << QSize(196, 236) << qint64(1) << QString();
}

void tst_ThumbParams::fileNames()
{
    QFETCH(QString, uuid);
    QFETCH(QSize, pixelSize);
    QFETCH(qint64, position);
    QFETCH(QString, name);
    QCOMPARE(ThumbDiskCache::fileName(uuid, pixelSize, position), name);
    // A refused id yields no name to parse back.
    if (name.isEmpty())
        return;
    ThumbDiskCache::Entry entry;
    // Parsing the produced name must return the same uuid, size and position, so the two functions
    // stay inverse.
    QVERIFY(ThumbDiskCache::parseFileName(name, &entry));
    QCOMPARE(entry.uuid, uuid);
    QCOMPARE(entry.pixelSize, pixelSize);
    QCOMPARE(entry.position, position);
}

void tst_ThumbParams::parseFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("parsed");

    const QString l = QStringLiteral("L") + kUuid;
    QTest::newRow("ours") << l + QStringLiteral("_W10_H20_P30.jpg") << true;
    // Only the exact text fileName would write is accepted, so a leading zero, a plus sign, a
    // temporary suffix, another extension or a missing field all fail to parse.
    QTest::newRow("leading zero") << l + QStringLiteral("_W010_H20_P30.jpg") << false;
    QTest::newRow("plus sign") << l + QStringLiteral("_W+10_H20_P30.jpg") << false;
    QTest::newRow("temporary file") << l + QStringLiteral("_W10_H20_P30.jpg.Ab12Cd") << false;
    QTest::newRow("other suffix") << l + QStringLiteral("_W10_H20_P30.png") << false;
    QTest::newRow("upper-case uuid")
        << QStringLiteral("L") + kUuid.toUpper() + QStringLiteral("_W10_H20_P30.jpg") << false;
    QTest::newRow("glob id") << QStringLiteral("L*_W10_H20_P30.jpg") << false;
    QTest::newRow("path") << QStringLiteral("x/") + l + QStringLiteral("_W10_H20_P30.jpg")
                          << false;
    QTest::newRow("missing position") << l + QStringLiteral("_W10_H20.jpg") << false;
}

void tst_ThumbParams::parseFileName()
{
    QFETCH(QString, name);
    // A null entry pointer is allowed when only the yes-or-no answer is needed.
    QTEST(ThumbDiskCache::parseFileName(name, nullptr), "parsed");
}

void tst_ThumbParams::fitsName_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("named");
    QTest::addColumn<bool>("fits");

    // The rows expect an image to fit when it matches the named size on one side and is at least
    // as large on the other, whereas smaller on both sides or larger on both sides does not fit.
    QTest::newRow("exact") << QSize(196, 236) << QSize(196, 236) << true;
    QTest::newRow("wider, height equal") << QSize(420, 236) << QSize(196, 236) << true;
    QTest::newRow("taller, width equal") << QSize(196, 300) << QSize(196, 236) << true;
    QTest::newRow("smaller") << QSize(100, 100) << QSize(196, 236) << false;
    QTest::newRow("larger both ways") << QSize(854, 480) << QSize(196, 236) << false;
    // A name with an unset size accepts any non-empty image, but an empty image never fits.
    QTest::newRow("natural size name") << QSize(854, 480) << QSize() << true;
    QTest::newRow("empty picture") << QSize() << QSize() << false;
}

void tst_ThumbParams::fitsName()
{
    QFETCH(QSize, image);
    QFETCH(QSize, named);
    QTEST(ThumbDiskCache::fitsName(image, named), "fits");
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(tst_ThumbParams)
#include "tst_thumbparams.moc"
