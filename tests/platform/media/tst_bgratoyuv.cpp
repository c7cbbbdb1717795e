// BGRA to 4:2:0 BT.709: values against the matrix in double precision and against FFmpeg's own
// BT.709 conversion, the AVX2 form against the plain one byte for byte.
#include "platform/media/bgratoyuv.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

using namespace plat::media;

namespace {

// Holds three tightly packed planes for a w x h picture: luma w*h and each chroma plane
// (w/2)*(h/2), so 38x4 gives 152 luma bytes and 38 bytes per chroma plane. Every byte starts as
// 0xAA, so a byte the converter never writes stands out in the checks and in the comparisons
// between two Yuv values.
struct Yuv
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> y, u, v;
    Yuv(int w, int h)
        : width(w), height(h), y(std::size_t(w) * h, 0xAA), u(std::size_t(w / 2) * (h / 2), 0xAA),
          v(std::size_t(w / 2) * (h / 2), 0xAA)
    {}
    // Strides equal the plane widths, with no padding between rows. The pointers stay valid only
    // while this Yuv lives and its vectors are not resized.
    YuvPlanes planes()
    {
        YuvPlanes p;
        p.data[0] = y.data();
        p.data[1] = u.data();
        p.data[2] = v.data();
        p.stride[0] = width;
        p.stride[1] = p.stride[2] = width / 2;
        return p;
    }
    // Compares plane contents only; width and height are not part of equality.
    bool operator==(const Yuv &o) const { return y == o.y && u == o.u && v == o.v; }
};

// Converts into `into` when it is given, otherwise into a fresh buffer sized from the image.
// Either way the result is returned as a copy of the target.
Yuv convert(const QImage &image, bool fullRange, Yuv *into = nullptr)
{
    Yuv out(image.width(), image.height());
    Yuv &target = into ? *into : out;
    bgraToYuv420(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(),
                 target.planes(), fullRange);
    return target;
}

// Every 32-bit pixel word is random, alpha included, and the fixed seed makes the same image on
// every run, so a failing row can be reproduced.
QImage randomImage(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = rng.generate(); // alpha too: it must not matter
    }
    return image;
}

// Y, U, V of one colour by the BT.709 matrix in double precision.
void reference(QRgb c, bool fullRange, double out[3])
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Luma weights of BT.709: Kr 0.2126 and Kb 0.0722, with green taking the remaining 0.7152.
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // The divisors are 2(1-Kb) and 2(1-Kr), which scale full-range chroma to ±127.5. For pure red,
    // v = (255 - 54.213) / 1.5748 = 127.5.
    const double u = (b - y) / 1.8556, v = (r - y) / 1.5748;
    // Limited range squeezes luma into 219 steps above 16 and chroma into 224 steps around 128, so
    // white gives 16 + 255*219/255 = 235.
    const double ys = fullRange ? 1.0 : 219.0 / 255.0, cs = fullRange ? 1.0 : 224.0 / 255.0;
    out[0] = (fullRange ? 0.0 : 16.0) + y * ys;
    out[1] = 128.0 + u * cs;
    out[2] = 128.0 + v * cs;
}

// Turns the AVX2 form off for one scope and on again when the scope ends, even when a failed
// QVERIFY returns early. It always restores to on, not to the earlier setting.
struct LanesOff
{
    LanesOff() { setYuvLanesEnabled(false); }
    ~LanesOff() { setYuvLanesEnabled(true); }
};

} // namespace

class TstBgraToYuv : public QObject
{
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        const struct
        {
            const char *name;
            QRgb c;
        } colours[] = {{"black", 0xFF000000},  {"white", 0xFFFFFFFF}, {"grey", 0xFF808080},
                       {"red", 0xFFFF0000},    {"green", 0xFF00FF00}, {"blue", 0xFF0000FF},
                       {"yellow", 0xFFFFFF00}, {"skin", 0xFFE0AC90},  {"dark", 0xFF102030}};
        // One row per colour and range, holding the reference values rounded to the nearest
        // integer.
        for (bool full : {true, false}) {
            for (const auto &c : colours) {
                double ref[3];
                reference(c.c, full, ref);
                QTest::addRow("%s %s", c.name, full ? "full" : "limited")
                    << c.c << full << int(std::lround(ref[0])) << int(std::lround(ref[1]))
                    << int(std::lround(ref[2]));
            }
        }
        // The ends of each range come out exactly.
        QTest::newRow("black full exact") << QRgb(0xFF000000) << true << 0 << 128 << 128;
        QTest::newRow("white full exact") << QRgb(0xFFFFFFFF) << true << 255 << 128 << 128;
        QTest::newRow("black limited exact") << QRgb(0xFF000000) << false << 16 << 128 << 128;
        QTest::newRow("white limited exact") << QRgb(0xFFFFFFFF) << false << 235 << 128 << 128;
    }
    void colours()
    {
        QFETCH(QRgb, colour);
        QFETCH(bool, fullRange);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        // Wide enough for the AVX2 form and a tail of plain columns.
        QImage image(38, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        // Runs the same picture through the AVX2 form first and then the plain one.
        for (bool lanes : {true, false}) {
            setYuvLanesEnabled(lanes);
            const Yuv out = convert(image, fullRange);
            // The lanes are switched back on before any check, so a failing QVERIFY returns with
            // the default setting restored for later tests.
            setYuvLanesEnabled(true);
            // A tolerance of one step allows for rounding. Pure red in full range has reference v
            // = 255.5, which lround turns into 256, and a stored 255 still passes.
            for (std::uint8_t value : out.y)
                QVERIFY2(std::abs(value - y) <= 1, qPrintable(QString::number(value)));
            for (std::uint8_t value : out.u)
                QVERIFY2(std::abs(value - u) <= 1, qPrintable(QString::number(value)));
            for (std::uint8_t value : out.v)
                QVERIFY2(std::abs(value - v) <= 1, qPrintable(QString::number(value)));
        }
    }

    // Each chroma sample is the mean of its 2x2 block.
    void chromaIsBlockMean()
    {
        // A 2x2 picture has exactly one chroma sample, taken from these four distinct colours.
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, 0xFFFF0000);
        image.setPixel(1, 0, 0xFF0000FF);
        image.setPixel(0, 1, 0xFF00FF00);
        image.setPixel(1, 1, 0xFFFFFFFF);
        // For red, blue, green and white the chroma offsets cancel: red, green and blue add up to
        // white, which has none. So both means are exactly 128, and u[0] and v[0] must lie within
        // 1 of it.
        const Yuv out = convert(image, true);
        double mean[3] = {0, 0, 0};
        for (QRgb c : {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFFFFu}) {
            double one[3];
            reference(c, true, one);
            for (int i = 0; i < 3; ++i)
                mean[i] += one[i] / 4.0;
        }
        QVERIFY(std::abs(out.u[0] - mean[1]) <= 1.0);
        QVERIFY(std::abs(out.v[0] - mean[2]) <= 1.0);
    }

    // The tags of an exported file say BT.709: FFmpeg's own conversion with that matrix agrees.
    void agreesWithFfmpeg_data()
    {
        QTest::addColumn<bool>("fullRange");
        QTest::newRow("full") << true;
        QTest::newRow("limited") << false;
    }
    void agreesWithFfmpeg()
    {
        QFETCH(bool, fullRange);
        // 64 wide, so the AVX2 form covers whole rows.
        const int w = 64, h = 32;
        // Flat 2x2 blocks, so the chroma filter's shape does not matter.
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(7);
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                // 24 random colour bits with alpha forced opaque, written to all four pixels of
                // each 2x2 block.
                const QRgb c = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
                for (int k = 0; k < 4; ++k)
                    image.setPixel(x + (k & 1), y + (k >> 1), c);
            }
        const Yuv ours = convert(image, fullRange);

        Yuv theirs(w, h);
        // SWS_POINT takes nearest samples, and with flat blocks this gives the block colour.
        // SWS_ACCURATE_RND asks swscale for its exact rounding.
        SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P,
                                         SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        QVERIFY(sws);
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Source range 1 is full-range RGB, and the destination range follows the row. Brightness
        // 0 and contrast and saturation 1<<16, which is 1.0 in 16.16 fixed point, leave the matrix
        // as BT.709 gives it.
        sws_setColorspaceDetails(sws, bt709, 1, bt709, fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
        // ARGB32 stores each pixel as 0xAARRGGBB, which on a little-endian machine lies in memory
        // as B, G, R, A. That matches AV_PIX_FMT_BGRA as a single packed plane.
        const uint8_t *src[4] = {image.constBits(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
        YuvPlanes p = theirs.planes();
        uint8_t *dst[4] = {p.data[0], p.data[1], p.data[2], nullptr};
        const int dstStride[4] = {p.stride[0], p.stride[1], p.stride[2], 0};
        // sws_scale returns the number of output rows written, so it must be the full height.
        QCOMPARE(sws_scale(sws, src, srcStride, 0, h, dst, dstStride), h);
        sws_freeContext(sws);

        // The largest absolute difference over all three planes, which may be at most 2.
        int worst = 0;
        for (std::size_t i = 0; i < ours.y.size(); ++i)
            worst = std::max(worst, std::abs(ours.y[i] - theirs.y[i]));
        for (std::size_t i = 0; i < ours.u.size(); ++i) {
            worst = std::max(worst, std::abs(ours.u[i] - theirs.u[i]));
            worst = std::max(worst, std::abs(ours.v[i] - theirs.v[i]));
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    }

    void eightPixelFormSameAsPlain_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("fullRange");
        // Even widths from 2 to 1920, several of which are not multiples of 8 or 16 (14, 18, 46,
        // 1282), at heights from 2 to 10.
        const QSize sizes[] = {{2, 2}, {14, 2}, {16, 2}, {18, 4}, {46, 6}, {1920, 8}, {1282, 10}};
        for (const QSize &s : sizes)
            for (bool full : {true, false})
                QTest::addRow("%dx%d %s", s.width(), s.height(), full ? "full" : "limited")
                    << s.width() << s.height() << full;
    }
    void eightPixelFormSameAsPlain()
    {
        // Without AVX2 both paths would be the plain one, so the comparison would prove nothing.
        if (!yuvLanesAvailable())
            QSKIP("no AVX2 on this machine");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, fullRange);
        // The seed comes from the size, so each row has its own image and gets the same one every
        // run: 1920x8 uses 1920*31 + 8 = 59528.
        const QImage image = randomImage(width, height, quint32(width * 31 + height));
        // The lanes are on here by default; LanesOff and colours() both leave them on.
        const Yuv lanes = convert(image, fullRange);
        Yuv plain(width, height);
        {
            // The plain conversion is confined to this scope, so the lanes come back on before the
            // comparison.
            LanesOff off;
            convert(image, fullRange, &plain);
        }
        // Every byte of every plane must match, not just fall within a tolerance.
        QVERIFY(lanes == plain);
    }
};

QTEST_GUILESS_MAIN(TstBgraToYuv)
#include "tst_bgratoyuv.moc"
