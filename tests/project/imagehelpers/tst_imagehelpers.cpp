// The test registers its own image format, built in, to reach the loaders' fallback roads.
#define QT_STATICPLUGIN
#include "project/imagehelpers.h"
#include "testwaits.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QtPlugin>
#include <cstdlib>
#include <memory>

namespace {

// Red left half, blue right half; a green band across the lower quarter.
QImage halvesImage(int width, int height)
{
    // Columns split at width / 2, and the blue fill takes width - width / 2, so an odd width puts
    // the extra column in the blue half. The green band starts at row height * 3 / 4: rows 2250 to
    // 2999 of a 3000-row image, rows 225 to 299 of a 300-row one. The crop rows below sample
    // inside these areas.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    p.fillRect(0, height * 3 / 4, width, height - height * 3 / 4, Qt::green);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    // Encodes into memory at quality 95, so a fixture can be written under any file name whatever
    // its real format.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// A JPEG with an EXIF orientation tag (6: the stored picture must be turned 90 degrees
// clockwise for display).
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // Builds a minimal little-endian TIFF block by hand, 26 bytes in all: the "II" byte-order mark
    // with the value 42, the offset 8 of the first IFD, one IFD entry, and a zero next-IFD offset.
    // The entry has tag 0x0112, type SHORT and count 1.
    QByteArray tiff("II\x2a\x00", 4);
    char b[4];
    qToLittleEndian<quint32>(8, b);
    tiff.append(b, 4);
    qToLittleEndian<quint16>(1, b);
    tiff.append(b, 2); // one IFD entry
    qToLittleEndian<quint16>(0x0112, b);
    tiff.append(b, 2);
    qToLittleEndian<quint16>(3, b); // SHORT
    tiff.append(b, 2);
    qToLittleEndian<quint32>(1, b);
    tiff.append(b, 4);
    qToLittleEndian<quint16>(orientation, b);
    tiff.append(b, 2);
    // A SHORT value fills only two of the entry's four value bytes, so two zero bytes pad it.
    tiff.append("\0\0", 2);
    tiff.append("\0\0\0\0", 4); // no next IFD
    // The payload is 6 + 26 = 32 bytes. The APP1 length counts its own two bytes but not the
    // marker, which gives 34, written big-endian as JPEG segment lengths are.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    qToBigEndian<quint16>(quint16(payload.size() + 2), b);
    segment.append(b, 2);
    segment.append(payload);
    // Goes right after the two-byte start-of-image marker, so the APP1 segment comes before
    // everything the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure, so a fixture is never written partly without the test
    // noticing.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool near(QRgb a, QColor b)
{
    // The per-channel margin absorbs JPEG loss and the blending done by scaling. Pure red, blue
    // and green still differ from each other by far more than 48 in at least one channel.
    const int tolerance = 48;
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// "VVEIMG01", width and height (uint32 LE), then RGB32 pixels. Its handler cannot tell the
// size before decoding, which sends the loaders down their fallback roads.
const QByteArray kRawMagic("VVEIMG01");

QByteArray rawImage(const QImage &source)
{
    // Converted first so every row is exactly width * 4 bytes, the layout read() expects. A
    // 400x300 image gives 8 + 8 + 480000 bytes.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes = kRawMagic;
    char b[4];
    qToLittleEndian<quint32>(quint32(image.width()), b);
    bytes.append(b, 4);
    qToLittleEndian<quint32>(quint32(image.height()), b);
    bytes.append(b, 4);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    return bytes;
}

class RawImageHandler : public QImageIOHandler
{
public:
    static bool canReadDevice(QIODevice *device)
    {
        // peek leaves the device position where it was, so detection does not consume the magic
        // that read() checks again.
        return device && device->peek(kRawMagic.size()) == kRawMagic;
    }

    bool canRead() const override
    {
        if (!canReadDevice(device()))
            return false;
        // Reports the format name the plugin answers to, for readers that ask the handler which
        // format it found.
        setFormat("vvetest");
        return true;
    }

    bool read(QImage *image) override
    {
        // The header is the magic plus two 32-bit values: the width at byte offset 8 and the
        // height at 12.
        const QByteArray header = device()->read(kRawMagic.size() + 8);
        if (header.size() != kRawMagic.size() + 8 || !header.startsWith(kRawMagic))
            return false;
        const int width = int(qFromLittleEndian<quint32>(header.constData() + 8));
        const int height = int(qFromLittleEndian<quint32>(header.constData() + 12));
        // Each side is capped at 10000, so a damaged header cannot request a huge allocation.
        // Zero, and values turned negative by the int cast, are refused as well.
        if (width <= 0 || height <= 0 || width > 10000 || height > 10000)
            return false;
        QImage result(width, height, QImage::Format_RGB32);
        // Reads one scan line at a time straight into the image. Any short read fails and leaves
        // *image unchanged.
        for (int y = 0; y < height; ++y) {
            if (device()->read(reinterpret_cast<char *>(result.scanLine(y)), width * 4) !=
                width * 4)
                return false;
        }
        *image = result;
        return true;
    }

    // Only ImageFormat is supported, so QImageReader cannot learn this format's size before
    // decoding; initTestCase checks that.
    bool supportsOption(ImageOption option) const override { return option == ImageFormat; }
};

} // namespace

class VveRawImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "vverawimage.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        // Claims a device when asked for "vvetest" by name, or when no format is given and the
        // content starts with the magic. A request under any other format name gets no capability.
        if (format == "vvetest" || (format.isEmpty() && RawImageHandler::canReadDevice(device)))
            return CanRead;
        return {};
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        // The reader that asked for the handler takes ownership of it. The format is passed on as
        // given, possibly empty, and canRead() sets it once the magic is seen.
        auto *handler = new RawImageHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

// With QT_STATICPLUGIN defined before the includes, this registers the plugin inside the test
// binary. Every QImageReader here can then find the raw format without a plugin file on disk.
Q_IMPORT_PLUGIN(VveRawImagePlugin)

class TestImageHelpers : public QObject
{
    Q_OBJECT

private:
    // Every fixture name, and every missing one, resolves inside the temporary folder.
    QString file(const QString &name) const { return m_dir->filePath(name); }

    // Created in initTestCase and kept for the whole run, so the fixtures are written once and
    // shared by all rows of all tests.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Rows shared by every loader: the file, what to ask, what comes back.
    void addColumns()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QRectF>("rect");
        // An invalid expectedSize means the loader must return a null image. expectedFullSize is
        // what the loader must write through its full-size pointer.
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<QSize>("expectedFullSize");
        QTest::addColumn<QColor>("centre"); // invalid: not checked
    }

    void check(const QImage &image, const QSize &fullSize)
    {
        // QFETCH works in this helper because check is only called from test functions while a
        // data row is current.
        QFETCH(QSize, expectedSize);
        QFETCH(QSize, expectedFullSize);
        QFETCH(QColor, centre);
        // A null image is expected exactly when expectedSize is invalid, so failure rows need no
        // size.
        QCOMPARE(image.isNull(), !expectedSize.isValid());
        if (!image.isNull())
            QCOMPARE(image.size(), expectedSize);
        // The callers preset fullSize to (-5, -5), so this comparison also proves the loader wrote
        // it. Failure rows expect (0, 0), so the loaders must clear it on failure.
        QCOMPARE(fullSize, expectedFullSize);
        if (centre.isValid()) {
            // The centre pixel is sampled; each checked row picks its region so the centre lies
            // well inside one colour of halvesImage.
            const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
            QVERIFY2(near(pixel, centre), qPrintable(QColor(pixel).name()));
        }
    }

    void commonFailureRows()
    {
        // All three rows must give a null image and a (0, 0) full size. That includes "header
        // only", whose size initTestCase shows to be readable.
        QTest::newRow("missing file") << "missing.jpg" << QSize(400, 400) << QRectF(0, 0, 1, 1)
                                      << QSize() << QSize(0, 0) << QColor();
        QTest::newRow("garbage file") << "garbage.jpg" << QSize(400, 400) << QRectF(0, 0, 1, 1)
                                      << QSize() << QSize(0, 0) << QColor();
        QTest::newRow("header only") << "truncated.png" << QSize(400, 400) << QRectF(0, 0, 1, 1)
                                     << QSize() << QSize(0, 0) << QColor();
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The 4000x3000 JPEG takes the road where the reader knows the size before decoding.
        // small.raw and small-raw.png hold the custom format, the second under a misleading
        // suffix.
        const QImage big = halvesImage(4000, 3000);
        QVERIFY(big.save(file("big.jpg"), "JPEG", 95));
        const QImage small = halvesImage(400, 300);
        QVERIFY(writeBytes(file("small.raw"), rawImage(small)));
        QVERIFY(writeBytes(file("small-raw.png"), rawImage(small)));
        // BMP: the size is known, cutting and scaling are done by the reader itself.
        QVERIFY(small.save(file("small.bmp"), "BMP"));
        // The content, not the suffix, picks the decoder.
        QVERIFY(writeBytes(file("png-named.jpg"), encoded(small, "PNG")));
        // JPEG bytes under a png name, the mirror case of the line above.
        QVERIFY(writeBytes(file("jpeg-named.png"), encoded(small, "JPEG")));
        // 300 identical bytes that match no image format.
        QVERIFY(writeBytes(file("garbage.jpg"), QByteArray(300, 'x')));
        // The size is readable, the pixels are not.
        const QByteArray png = encoded(small, "PNG");
        // indexOf finds the IDAT chunk type. Keeping 12 bytes from there leaves the type and 8
        // bytes of compressed data, so the header before it still gives 400x300 but decoding
        // fails.
        QVERIFY(writeBytes(file("truncated.png"), png.left(png.indexOf("IDAT") + 12)));
        // Orientation 6 swaps width and height when applied; the last check below shows a plain
        // QImageReader with autoTransform does this.
        QVERIFY(writeBytes(file("oriented.jpg"), withExifOrientation(encoded(small, "JPEG"), 6)));

        // The fixtures take the roads they are meant for.
        QImageReader jpeg(file("big.jpg"));
        // These checks make a fixture that does not take its intended road fail here, instead of
        // as a puzzling row further down.
        QVERIFY(jpeg.supportsOption(QImageIOHandler::Size));
        QImageReader raw(file("small.raw"));
        // The suffix is ignored and the content picks the handler, so the custom plugin is the one
        // reached.
        raw.setDecideFormatFromContent(true);
        QVERIFY(raw.canRead());
        QVERIFY(!raw.supportsOption(QImageIOHandler::Size));
        QImageReader truncated(file("truncated.png"));
        QCOMPARE(truncated.size(), QSize(400, 300));
        QImageReader bmp(file("small.bmp"));
        QVERIFY(bmp.supportsOption(QImageIOHandler::Size));
        // BMP knows its size but cannot scale while decoding, so QImageReader does the scaling
        // itself.
        QVERIFY(!bmp.supportsOption(QImageIOHandler::ScaledSize));
        QImageReader turned(file("oriented.jpg"));
        turned.setAutoTransform(true);
        // The stored 400x300 picture comes out as 300x400 once the tag is applied.
        QCOMPARE(turned.read().size(), QSize(300, 400));
    }

    void cropScaled_data()
    {
        addColumns();
        QTest::newRow("whole photo") << "big.jpg" << QSize(400, 400) << QRectF(0, 0, 1, 1)
                                     << QSize(400, 300) << QSize(4000, 3000) << QColor();
        // The clip is 2000x3000. Fitting it into 400x400 keeps the height and gives a width of 400
        // * 2000 / 3000 = 266.67, which becomes 266.
        QTest::newRow("right half") << "big.jpg" << QSize(400, 400) << QRectF(0.5, 0, 0.5, 1)
                                    << QSize(266, 400) << QSize(4000, 3000) << QColor(Qt::blue);
        QTest::newRow("left top") << "big.jpg" << QSize(400, 400) << QRectF(0, 0, 0.5, 0.5)
                                  << QSize(400, 300) << QSize(4000, 3000) << QColor(Qt::red);
        // Rows 2400 to 2999 give a 4000x600 clip, which fits 100x100 as 100x15. Its centre row
        // lies in the green band that starts at 2250.
        QTest::newRow("bottom band") << "big.jpg" << QSize(100, 100) << QRectF(0, 0.8, 1, 0.2)
                                     << QSize(100, 15) << QSize(4000, 3000) << QColor(Qt::green);
        // Only this row runs with KeepAspectRatioByExpanding. The 4000x3000 image must cover
        // 400x400, so the height is 400 and the width 4000 * 400 / 3000 = 533.
        QTest::newRow("expanding") << "big.jpg" << QSize(400, 400) << QRectF(0, 0, 1, 1)
                                   << QSize(533, 400) << QSize(4000, 3000) << QColor();
        QTest::newRow("empty target: full size")
            << "big.jpg" << QSize() << QRectF(0, 0, 1, 1) << QSize(4000, 3000) << QSize(4000, 3000)
            << QColor();
        // The custom format: the clip of small.raw is 200x300 and fits 200x200 as 133x200.
        QTest::newRow("fallback right half")
            << "small.raw" << QSize(200, 200) << QRectF(0.5, 0, 0.5, 1) << QSize(133, 200)
            << QSize(400, 300) << QColor(Qt::blue);
        QTest::newRow("fallback, raw named png")
            << "small-raw.png" << QSize(200, 200) << QRectF(0, 0, 0.5, 0.5) << QSize(200, 150)
            << QSize(400, 300) << QColor(Qt::red);
        QTest::newRow("reader emulates scaling")
            << "small.bmp" << QSize(200, 200) << QRectF(0.5, 0, 0.5, 1) << QSize(133, 200)
            << QSize(400, 300) << QColor(Qt::blue);
        // Without a target, the fallback road returns no image but still reports the full size it
        // found by decoding.
        QTest::newRow("fallback empty target") << "small.raw" << QSize() << QRectF(0, 0, 1, 1)
                                               << QSize() << QSize(400, 300) << QColor();
        QTest::newRow("png named jpg") << "png-named.jpg" << QSize(200, 200) << QRectF(0, 0, 1, 1)
                                       << QSize(200, 150) << QSize(400, 300) << QColor();
        QTest::newRow("jpeg named png")
            << "jpeg-named.png" << QSize(200, 200) << QRectF(0, 0, 0.5, 0.5) << QSize(200, 150)
            << QSize(400, 300) << QColor(Qt::red);
        // The file carries orientation 6, yet the loaders return the stored 400x300 picture
        // unturned, scaled to 200x150.
        QTest::newRow("orientation tag not applied")
            << "oriented.jpg" << QSize(200, 200) << QRectF(0, 0, 1, 1) << QSize(200, 150)
            << QSize(400, 300) << QColor();
        commonFailureRows();
    }

    void cropScaled()
    {
        QFETCH(QString, name);
        QFETCH(QSize, target);
        QFETCH(QRectF, rect);
        // The mode is chosen by data tag, so all rows share one set of columns.
        const Qt::AspectRatioMode mode = QTest::currentDataTag() == QByteArray("expanding")
                                             ? Qt::KeepAspectRatioByExpanding
                                             : Qt::KeepAspectRatio;
        // A size no real image has, so check can tell whether the loader wrote fullSize.
        QSize fullSize(-5, -5);
        const QImage image = loadImageCropScaled(file(name), target, rect, mode, &fullSize);
        check(image, fullSize);
        // The full size is optional.
        QCOMPARE(loadImageCropScaled(file(name), target, rect, mode).size(), image.size());
    }

    void cropScaledFast_data()
    {
        addColumns();
        QTest::newRow("whole photo") << "big.jpg" << QSize(400, 400) << QRectF(0, 0, 1, 1)
                                     << QSize(400, 300) << QSize(4000, 3000) << QColor();
        QTest::newRow("right half") << "big.jpg" << QSize(400, 400) << QRectF(0.5, 0, 0.5, 1)
                                    << QSize(266, 400) << QSize(4000, 3000) << QColor(Qt::blue);
        QTest::newRow("bottom band") << "big.jpg" << QSize(100, 100) << QRectF(0, 0.8, 1, 0.2)
                                     << QSize(100, 15) << QSize(4000, 3000) << QColor(Qt::green);
        // Unlike cropScaled, an empty target here keeps the clip at full resolution: half of 4000
        // by half of 3000.
        QTest::newRow("empty target: the clip at full resolution")
            << "big.jpg" << QSize() << QRectF(0.5, 0, 0.5, 0.5) << QSize(2000, 1500)
            << QSize(4000, 3000) << QColor(Qt::blue);
        QTest::newRow("fallback right half")
            << "small.raw" << QSize(200, 200) << QRectF(0.5, 0, 0.5, 1) << QSize(133, 200)
            << QSize(400, 300) << QColor(Qt::blue);
        // The 200x300 left half, fitted into 100x100, is 100 * 200 / 300 = 66 wide.
        QTest::newRow("png named jpg") << "png-named.jpg" << QSize(100, 100) << QRectF(0, 0, 0.5, 1)
                                       << QSize(66, 100) << QSize(400, 300) << QColor(Qt::red);
        QTest::newRow("orientation tag not applied")
            << "oriented.jpg" << QSize(200, 200) << QRectF(0, 0, 1, 1) << QSize(200, 150)
            << QSize(400, 300) << QColor();
        commonFailureRows();
    }

    void cropScaledFast()
    {
        QFETCH(QString, name);
        QFETCH(QSize, target);
        QFETCH(QRectF, rect);
        QSize fullSize(-5, -5);
        check(loadImageCropScaledFast(file(name), target, rect, Qt::KeepAspectRatio, &fullSize),
              fullSize);
    }

    void cropped_data()
    {
        addColumns();
        // loadImageCropped has no target and reports no full size. Every row therefore expects (0,
        // 0), which check compares against the (0, 0) that cropped() passes.
        QTest::newRow("quarter") << "big.jpg" << QSize() << QRectF(0.5, 0, 0.5, 0.5)
                                 << QSize(2000, 1500) << QSize(0, 0) << QColor(Qt::blue);
        // 0.3333 of 4000 is 1333.2 columns and comes out as 1333. The red half covers columns 0 to
        // 1999.
        QTest::newRow("truncated pixels") << "big.jpg" << QSize() << QRectF(0, 0, 0.3333, 0.5)
                                          << QSize(1333, 1500) << QSize(0, 0) << QColor(Qt::red);
        // 0.2 of 300 rows, starting at row 240, gives 400x60. Its centre, row 270, lies inside the
        // green band that starts at 225.
        QTest::newRow("fallback") << "small.raw" << QSize() << QRectF(0, 0.8, 1, 0.2)
                                  << QSize(400, 60) << QSize(0, 0) << QColor(Qt::green);
        QTest::newRow("fallback, raw named png")
            << "small-raw.png" << QSize() << QRectF(0.5, 0, 0.5, 0.5) << QSize(200, 150)
            << QSize(0, 0) << QColor(Qt::blue);
        QTest::newRow("reader emulates clip") << "small.bmp" << QSize() << QRectF(0, 0.8, 1, 0.2)
                                              << QSize(400, 60) << QSize(0, 0) << QColor(Qt::green);
        QTest::newRow("jpeg named png") << "jpeg-named.png" << QSize() << QRectF(0.5, 0, 0.5, 0.5)
                                        << QSize(200, 150) << QSize(0, 0) << QColor(Qt::blue);
        QTest::newRow("orientation tag not applied")
            << "oriented.jpg" << QSize() << QRectF(0, 0, 1, 1) << QSize(400, 300) << QSize(0, 0)
            << QColor();
        QTest::newRow("missing file")
            << "missing.jpg" << QSize() << QRectF(0, 0, 1, 1) << QSize() << QSize(0, 0) << QColor();
        QTest::newRow("garbage file")
            << "garbage.jpg" << QSize() << QRectF(0, 0, 1, 1) << QSize() << QSize(0, 0) << QColor();
        QTest::newRow("header only") << "truncated.png" << QSize() << QRectF(0, 0, 1, 1) << QSize()
                                     << QSize(0, 0) << QColor();
    }

    void cropped()
    {
        QFETCH(QString, name);
        QFETCH(QRectF, rect);
        // The fixed (0, 0) matches every row's expectedFullSize, since this loader has no
        // full-size output.
        check(loadImageCropped(file(name), rect), QSize(0, 0));
    }

    void scaled_data()
    {
        addColumns();
        QTest::newRow("photo") << "big.jpg" << QSize(400, 400) << QRectF() << QSize(400, 300)
                               << QSize(4000, 3000) << QColor();
        // Only this row ignores the aspect ratio, so 100x100 comes back although the photo is 4:3.
        QTest::newRow("ignore aspect") << "big.jpg" << QSize(100, 100) << QRectF()
                                       << QSize(100, 100) << QSize(4000, 3000) << QColor();
        // An empty target returns the picture at its full 400x300.
        QTest::newRow("empty target: full size") << "jpeg-named.png" << QSize() << QRectF()
                                                 << QSize(400, 300) << QSize(400, 300) << QColor();
        QTest::newRow("fallback") << "small.raw" << QSize(200, 200) << QRectF() << QSize(200, 150)
                                  << QSize(400, 300) << QColor();
        QTest::newRow("fallback, raw named png") << "small-raw.png" << QSize(100, 100) << QRectF()
                                                 << QSize(100, 75) << QSize(400, 300) << QColor();
        // As in cropScaled, an empty target on the custom format gives a null image, with the full
        // size still reported.
        QTest::newRow("fallback empty target")
            << "small.raw" << QSize() << QRectF() << QSize() << QSize(400, 300) << QColor();
        QTest::newRow("reader emulates scaling") << "small.bmp" << QSize(200, 200) << QRectF()
                                                 << QSize(200, 150) << QSize(400, 300) << QColor();
        QTest::newRow("png named jpg") << "png-named.jpg" << QSize(40, 40) << QRectF()
                                       << QSize(40, 30) << QSize(400, 300) << QColor();
        QTest::newRow("orientation tag not applied")
            << "oriented.jpg" << QSize(200, 200) << QRectF() << QSize(200, 150) << QSize(400, 300)
            << QColor();
        commonFailureRows();
    }

    void scaled()
    {
        QFETCH(QString, name);
        QFETCH(QSize, target);
        // The mode is chosen by data tag here too.
        const Qt::AspectRatioMode mode = QTest::currentDataTag() == QByteArray("ignore aspect")
                                             ? Qt::IgnoreAspectRatio
                                             : Qt::KeepAspectRatio;
        QSize fullSize(-5, -5);
        check(loadImageScaled(file(name), target, mode, &fullSize), fullSize);
    }

    void rotate_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<QPoint>("markerAt"); // where the top-left marker lands
        // Positive angles turn clockwise in image coordinates, where y grows downward. After 90,
        // the top-left marker of a 400x300 image lands at the top right (299, 0). -90 and 270 are
        // the same turn and put it at (0, 399).
        QTest::newRow("0") << 0.0 << QSize(400, 300) << QPoint(0, 0);
        QTest::newRow("90") << 90.0 << QSize(300, 400) << QPoint(299, 0);
        QTest::newRow("180") << 180.0 << QSize(400, 300) << QPoint(399, 299);
        QTest::newRow("-90") << -90.0 << QSize(300, 400) << QPoint(0, 399);
        QTest::newRow("270") << 270.0 << QSize(300, 400) << QPoint(0, 399);
    }

    void rotate()
    {
        QFETCH(double, angle);
        QFETCH(QSize, expectedSize);
        QFETCH(QPoint, markerAt);
        // A white image with one red pixel, so a single pixel shows where the corner goes.
        // FastTransformation leaves it unblended, so its exact colour can be compared.
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        const QImage rotated = rotateImage(image, angle, Qt::FastTransformation);
        QCOMPARE(rotated.size(), expectedSize);
        QCOMPARE(QColor(rotated.pixel(markerAt)), QColor(Qt::red));
    }

    void rotateByOddAngleFitsBoundingBox()
    {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // At 45 degrees each side of the bounding box is (400 + 300) * cos 45, the same for width
        // and height.
        const QImage rotated = rotateImage(image, 45.0, Qt::SmoothTransformation);
        // 700 / sqrt(2) = 494.97: the bounding box of the turned rectangle.
        QVERIFY(qAbs(rotated.width() - 495) <= 1);
        QVERIFY(qAbs(rotated.height() - 495) <= 1);
        // Corners outside the turned picture stay transparent.
        QCOMPARE(qAlpha(rotated.pixel(0, 0)), 0);
        // A null image in gives a null image out.
        QVERIFY(rotateImage(QImage(), 90.0, Qt::FastTransformation).isNull());
    }
};

// Runs without a GUI application object; all painting in this test goes to QImage.
QTEST_GUILESS_MAIN(TestImageHelpers)
#include "tst_imagehelpers.moc"
