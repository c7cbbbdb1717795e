// Fitting one 4:2:0 picture into another: against the bilinear fit and colour conversion in double
// precision, bands against the whole, the AVX2 form against the plain one byte for byte.
#include "platform/media/yuvfit.h"

#include <QRandomGenerator>
#include <QRectF>
#include <QSize>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace plat::media;

namespace {

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> plane[3];

    Picture(int w, int h, std::uint8_t fill = 0xAA) : width(w), height(h)
    {
        for (int p = 0; p < 3; ++p)
            plane[p].assign(std::size_t(planeWidth(p)) * planeHeight(p), fill);
    }
    int planeWidth(int p) const { return p ? (width + 1) / 2 : width; }
    int planeHeight(int p) const { return p ? (height + 1) / 2 : height; }
    std::uint8_t &at(int p, int x, int y) { return plane[p][std::size_t(y) * planeWidth(p) + x]; }
    std::uint8_t at(int p, int x, int y) const
    {
        return plane[p][std::size_t(y) * planeWidth(p) + x];
    }
    YuvPlanes planes()
    {
        YuvPlanes out;
        for (int p = 0; p < 3; ++p) {
            out.data[p] = plane[p].data();
            out.stride[p] = planeWidth(p);
        }
        return out;
    }
    YuvSource source(YuvColour colour) const
    {
        YuvSource s{};
        for (int p = 0; p < 3; ++p) {
            s.data[p] = plane[p].data();
            s.stride[p] = planeWidth(p);
        }
        s.width = width;
        s.height = height;
        s.colour = colour;
        return s;
    }
    bool operator==(const Picture &o) const
    {
        return plane[0] == o.plane[0] && plane[1] == o.plane[1] && plane[2] == o.plane[2];
    }
};

// Colours as table values: 0 BT.601 limited, 1 BT.601 full, 2 BT.709 limited, 3 BT.709 full.
YuvColour colourOf(int code)
{
    return {code < 2 ? YuvMatrix::Bt601 : YuvMatrix::Bt709, (code & 1) != 0};
}

const char *colourName(int code)
{
    static const char *names[] = {"601L", "601F", "709L", "709F"};
    return names[code];
}

// A gradient (a different direction per plane) plus noise; noise alone with gradient false.
Picture synthetic(int w, int h, quint32 seed, bool gradient = true)
{
    Picture pic(w, h);
    QRandomGenerator rng(seed);
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < pic.planeHeight(p); ++y)
            for (int x = 0; x < pic.planeWidth(p); ++x) {
                const double fx = double(x) / std::max(1, pic.planeWidth(p) - 1);
                const double fy = double(y) / std::max(1, pic.planeHeight(p) - 1);
                const double g = p == 0   ? 16 + 219 * (fx + fy) / 2
                                 : p == 1 ? 16 + 224 * fx
                                          : 240 - 224 * fy;
                const int value = gradient ? int(g) + rng.bounded(-24, 25) : rng.bounded(256);
                pic.at(p, x, y) = std::uint8_t(std::clamp(value, 0, 255));
            }
    return pic;
}

Picture fit(const Picture &src, YuvColour from, QSize outSize, YuvColour to, const QRectF &place)
{
    Picture out(outSize.width(), outSize.height());
    fitYuv420(src.source(from), out.planes(), out.width, out.height, to,
              {place.x(), place.y(), place.width(), place.height()}, 0, out.height);
    return out;
}

// --- The definition in double precision.

// Texel index and 1/256 weight of output sample i of n on a source axis of m texels.
void tap(int i, int n, int m, double start, double size, int &index, double &weight)
{
    const double t = ((i + 0.5) / n - start) / size * m - 0.5;
    const long q = std::lround(t * 256.0);
    index = int(std::floor(q / 256.0));
    weight = double(q - 256L * index) / 256.0;
}

double fitted(const Picture &src, int p, int outW, int outH, const QRectF &place, int x, int y)
{
    const int w = src.planeWidth(p), h = src.planeHeight(p);
    int ix, iy;
    double fx, fy;
    tap(x, outW, w, place.x(), place.width(), ix, fx);
    tap(y, outH, h, place.y(), place.height(), iy, fy);
    const auto texel = [&](int tx, int ty) {
        return double(src.at(p, std::clamp(tx, 0, w - 1), std::clamp(ty, 0, h - 1)));
    };
    const double top = texel(ix, iy) * (1 - fx) + texel(ix + 1, iy) * fx;
    const double bottom = texel(ix, iy + 1) * (1 - fx) + texel(ix + 1, iy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

void coefficients(YuvMatrix m, double &kr, double &kb)
{
    kr = m == YuvMatrix::Bt601 ? 0.299 : 0.2126;
    kb = m == YuvMatrix::Bt601 ? 0.114 : 0.0722;
}

// (Y, U, V) bytes of one colour in another, unclamped.
void convert(const double in[3], YuvColour from, YuvColour to, double out[3])
{
    const double yIn = from.fullRange ? 0 : 16, ySpanIn = from.fullRange ? 255 : 219;
    const double cSpanIn = from.fullRange ? 255 : 224;
    const double y = (in[0] - yIn) / ySpanIn, cb = (in[1] - 128) / cSpanIn,
                 cr = (in[2] - 128) / cSpanIn;
    double kr, kb;
    coefficients(from.matrix, kr, kb);
    const double r = y + 2 * (1 - kr) * cr, b = y + 2 * (1 - kb) * cb;
    const double g = (y - kr * r - kb * b) / (1 - kr - kb);
    coefficients(to.matrix, kr, kb);
    const double y2 = kr * r + (1 - kr - kb) * g + kb * b;
    const double cb2 = (b - y2) / (2 * (1 - kb)), cr2 = (r - y2) / (2 * (1 - kr));
    const double yOut = to.fullRange ? 0 : 16, ySpanOut = to.fullRange ? 255 : 219;
    const double cSpanOut = to.fullRange ? 255 : 224;
    out[0] = yOut + ySpanOut * y2;
    out[1] = 128 + cSpanOut * cb2;
    out[2] = 128 + cSpanOut * cr2;
}

// The whole output by the definition; unclamped values beyond the legal range are counted.
Picture reference(const Picture &src, YuvColour from, QSize outSize, YuvColour to,
                  const QRectF &place, int *outside = nullptr)
{
    Picture out(outSize.width(), outSize.height());
    const int w = out.width, h = out.height;
    const bool same = from == to;
    const int lo = to.fullRange ? 0 : 16;
    const int hi[3] = {to.fullRange ? 255 : 235, to.fullRange ? 255 : 240,
                       to.fullRange ? 255 : 240};
    const auto store = [&](int p, int x, int y, double value) {
        if (same) {
            out.at(p, x, y) = std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
            return;
        }
        const long v = std::lround(value);
        if (outside && (v < lo || v > hi[p]))
            ++*outside;
        out.at(p, x, y) = std::uint8_t(std::clamp(v, long(lo), long(hi[p])));
    };
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const double in[3] = {fitted(src, 0, w, h, place, 2 * x, 2 * y),
                                  fitted(src, 1, w / 2, h / 2, place, x, y),
                                  fitted(src, 2, w / 2, h / 2, place, x, y)};
            double c[3];
            convert(in, from, to, c);
            store(1, x, y, same ? in[1] : c[1]);
            store(2, x, y, same ? in[2] : c[2]);
            for (int k = 0; k < 4; ++k) {
                const int lx = 2 * x + (k & 1), ly = 2 * y + (k >> 1);
                const double luma[3] = {fitted(src, 0, w, h, place, lx, ly), in[1], in[2]};
                convert(luma, from, to, c);
                store(0, lx, ly, same ? luma[0] : c[0]);
            }
        }
    return out;
}

// Largest byte difference, with where it is.
int worstDifference(const Picture &a, const Picture &b, QString *where)
{
    int worst = 0;
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < a.planeHeight(p); ++y)
            for (int x = 0; x < a.planeWidth(p); ++x) {
                const int d = std::abs(a.at(p, x, y) - b.at(p, x, y));
                if (d > worst) {
                    worst = d;
                    *where = QStringLiteral("plane %1 (%2, %3): %4 against %5")
                                 .arg(p)
                                 .arg(x)
                                 .arg(y)
                                 .arg(a.at(p, x, y))
                                 .arg(b.at(p, x, y));
                }
            }
    return worst;
}

const QRectF kOverscan(-0.0025, -0.0025, 1.005, 1.005);

// The geometries and colours every comparison runs through.
void addCases()
{
    QTest::addColumn<QSize>("srcSize");
    QTest::addColumn<QSize>("outSize");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QRectF>("place");
    const int pairs[][2] = {{0, 3}, {2, 3}, {2, 2}, {3, 2}};
    for (const auto &c : pairs) {
        QTest::addRow("overscan 1080p %s to %s", colourName(c[0]), colourName(c[1]))
            << QSize(1920, 1080) << QSize(1920, 1080) << c[0] << c[1] << kOverscan;
        QTest::addRow("overscan 70x46 %s to %s", colourName(c[0]), colourName(c[1]))
            << QSize(70, 46) << QSize(70, 46) << c[0] << c[1] << kOverscan;
    }
    QTest::newRow("down 2x 1080p 601L to 709F")
        << QSize(3840, 2160) << QSize(1920, 1080) << 0 << 3 << QRectF(0, 0, 1, 1);
    QTest::newRow("down 2x 70x46 709L to 709L")
        << QSize(140, 92) << QSize(70, 46) << 2 << 2 << QRectF(0, 0, 1, 1);
    QTest::newRow("up 1080p 601L to 709F")
        << QSize(1280, 720) << QSize(1920, 1080) << 0 << 3 << QRectF(0, 0, 1, 1);
    QTest::newRow("up 70x46 709F to 709L")
        << QSize(48, 30) << QSize(70, 46) << 3 << 2 << QRectF(0, 0, 1, 1);
    // Part of the output lies beyond the source: edge texels repeat there.
    QTest::newRow("pillarbox 601L to 709L")
        << QSize(64, 48) << QSize(96, 54) << 0 << 2 << QRectF(0.125, -0.05, 0.75, 1.1);
}

struct LanesOff
{
    LanesOff() { setYuvLanesEnabled(false); }
    ~LanesOff() { setYuvLanesEnabled(true); }
};

} // namespace

class TstYuvFit : public QObject
{
    Q_OBJECT

private slots:
    void identityIsExact_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colour");
        for (const QSize &s : {QSize(2, 2), QSize(70, 46), QSize(34, 18), QSize(1920, 1080)})
            for (int c : {0, 3})
                QTest::addRow("%dx%d %s", s.width(), s.height(), colourName(c)) << s << c;
    }
    void identityIsExact()
    {
        QFETCH(QSize, size);
        QFETCH(int, colour);
        const Picture src = synthetic(size.width(), size.height(), 11);
        for (bool lanes : {true, false}) {
            setYuvLanesEnabled(lanes);
            const Picture out =
                fit(src, colourOf(colour), size, colourOf(colour), QRectF(0, 0, 1, 1));
            setYuvLanesEnabled(true);
            QVERIFY(out == src);
        }
    }

    void againstReference_data() { addCases(); }
    void againstReference()
    {
        QFETCH(QSize, srcSize);
        QFETCH(QSize, outSize);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QRectF, place);
        const Picture src = synthetic(srcSize.width(), srcSize.height(), 5);
        const Picture expected = reference(src, colourOf(from), outSize, colourOf(to), place);
        for (bool lanes : {true, false}) {
            setYuvLanesEnabled(lanes);
            const Picture out = fit(src, colourOf(from), outSize, colourOf(to), place);
            setYuvLanesEnabled(true);
            QString where;
            const int worst = worstDifference(out, expected, &where);
            QVERIFY2(worst <= 1, qPrintable(where));
        }
    }

    // Bands of uneven height, each run on its own, give the whole; a band writes only its rows.
    void bandsMakeTheWhole_data() { addCases(); }
    void bandsMakeTheWhole()
    {
        QFETCH(QSize, srcSize);
        QFETCH(QSize, outSize);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QRectF, place);
        const Picture src = synthetic(srcSize.width(), srcSize.height(), 9);
        const Picture whole = fit(src, colourOf(from), outSize, colourOf(to), place);
        const int h = outSize.height();
        const int cuts[] = {0, 2, 8, h / 2 & ~1, (h / 2 & ~1) + 6, h};
        Picture banded(outSize.width(), h);
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
            Picture one(outSize.width(), h);
            fitYuv420(src.source(colourOf(from)), one.planes(), one.width, h, colourOf(to),
                      {place.x(), place.y(), place.width(), place.height()}, cuts[i], cuts[i + 1]);
            fitYuv420(src.source(colourOf(from)), banded.planes(), banded.width, h, colourOf(to),
                      {place.x(), place.y(), place.width(), place.height()}, cuts[i], cuts[i + 1]);
            for (int p = 0; p < 3; ++p) {
                const int r0 = p ? cuts[i] / 2 : cuts[i], r1 = p ? cuts[i + 1] / 2 : cuts[i + 1];
                for (int y = 0; y < one.planeHeight(p); ++y)
                    for (int x = 0; x < one.planeWidth(p); ++x)
                        if (y < r0 || y >= r1)
                            QCOMPARE(int(one.at(p, x, y)), 0xAA);
            }
        }
        QVERIFY(banded == whole);
    }

    void lanesSameAsPlain_data() { addCases(); }
    void lanesSameAsPlain()
    {
        if (!yuvLanesAvailable())
            QSKIP("no AVX2 on this machine");
        QFETCH(QSize, srcSize);
        QFETCH(QSize, outSize);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QRectF, place);
        const Picture src = synthetic(srcSize.width(), srcSize.height(), 21, false);
        const Picture lanes = fit(src, colourOf(from), outSize, colourOf(to), place);
        Picture plain(0, 0);
        {
            LanesOff off;
            plain = fit(src, colourOf(from), outSize, colourOf(to), place);
        }
        QString where;
        const int worst = worstDifference(lanes, plain, &where);
        QVERIFY2(worst == 0, qPrintable(where));
    }

    // Saturated colours that leave the output's range after the conversion are held at its ends.
    void saturatedColoursStayLegal_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("601L to 709F") << 0 << 3;
        QTest::newRow("601F to 709L") << 1 << 2;
        QTest::newRow("601L to 709L") << 0 << 2;
        QTest::newRow("601F to 709F") << 1 << 3;
    }
    void saturatedColoursStayLegal()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        // Flat 4x4 tiles of every corner of the source's byte cube and its legal cube.
        const int values[] = {0, 16, 235, 240, 255};
        Picture src(4 * 125, 4);
        for (int i = 0; i < 125; ++i) {
            const int yv = values[i % 5], uv = values[i / 5 % 5], vv = values[i / 25];
            for (int k = 0; k < 16; ++k)
                src.at(0, 4 * i + k % 4, k / 4) = std::uint8_t(yv);
            for (int k = 0; k < 4; ++k) {
                src.at(1, 2 * i + k % 2, k / 2) = std::uint8_t(uv);
                src.at(2, 2 * i + k % 2, k / 2) = std::uint8_t(vv);
            }
        }
        const QSize size(src.width, src.height);
        int outside = 0;
        const Picture expected =
            reference(src, colourOf(from), size, colourOf(to), QRectF(0, 0, 1, 1), &outside);
        QVERIFY(outside > 0);
        const bool full = colourOf(to).fullRange;
        for (bool lanes : {true, false}) {
            setYuvLanesEnabled(lanes);
            const Picture out = fit(src, colourOf(from), size, colourOf(to), QRectF(0, 0, 1, 1));
            setYuvLanesEnabled(true);
            for (int p = 0; p < 3; ++p) {
                const int lo = full ? 0 : 16, hi = full ? 255 : (p ? 240 : 235);
                for (std::uint8_t v : out.plane[p])
                    QVERIFY2(v >= lo && v <= hi, qPrintable(QString::number(v)));
            }
            QString where;
            QVERIFY2(worstDifference(out, expected, &where) <= 1, qPrintable(where));
        }
    }

    // With the same matrix on both sides the luma does not take anything from the chroma.
    void rangeOnlyKeepsLumaFromLuma_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("709L to 709F") << 2 << 3;
        QTest::newRow("601F to 601L") << 1 << 0;
    }
    void rangeOnlyKeepsLumaFromLuma()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const Picture a = synthetic(70, 46, 3);
        Picture b = synthetic(70, 46, 4, false);
        b.plane[0] = a.plane[0];
        for (bool lanes : {true, false}) {
            setYuvLanesEnabled(lanes);
            const Picture fa = fit(a, colourOf(from), {70, 46}, colourOf(to), kOverscan);
            const Picture fb = fit(b, colourOf(from), {70, 46}, colourOf(to), kOverscan);
            setYuvLanesEnabled(true);
            QVERIFY(fa.plane[0] == fb.plane[0]);
        }
    }
};

QTEST_GUILESS_MAIN(TstYuvFit)
#include "tst_yuvfit.moc"
