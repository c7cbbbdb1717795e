// Draws the caption texture pictures (grunge, dirt, paper, clouds and a displacement map) from
// seeded value noise into <out>/textures/*.jpg and writes <out>/textures.qrc listing them under
// the prefix /textures. Run at build time; the same pictures on every run.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Every texture is 1280 by 720 pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Mixes a lattice point and a seed into 32 bits. Unsigned arithmetic wraps by the language's
// rules, so the same inputs give the same value on every run and platform.
std::uint32_t hash(int x, int y, std::uint32_t seed)
{
    std::uint32_t h =
        std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double lattice(int x, int y, std::uint32_t seed)
{
    // Keeps the low 24 bits of the hash and divides by their largest value, giving a lattice value
    // from 0 to 1 inclusive.
    return double(hash(x, y, seed) & 0xffffff) / double(0xffffff);
}

double smooth(double t)
{
    // Smoothstep: maps 0..1 onto 0..1 with zero slope at both ends, so neighbouring cells meet
    // without a crease; t 0.25 gives 0.15625, t 0.5 gives 0.5.
    return t * t * (3 - 2 * t);
}

// Value noise in 0..1 with a feature size of `cell` pixels.
double noise(double x, double y, double cell, std::uint32_t seed)
{
    // Position in cell units: x 250 with cell 100 is fx 2.5, lying between lattice columns 2 and
    // 3.
    const double fx = x / cell, fy = y / cell;
    // floor, unlike a cast, keeps a negative position in the cell to its left.
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = smooth(fx - ix), ty = smooth(fy - iy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners: the top pair and the bottom pair are each mixed by tx,
    // and the two results by ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal noise: octaves halving in size and weight.
double fbm(double x, double y, double cell, int octaves, std::uint32_t seed)
{
    // Weights run 0.5, 0.25, 0.125...; dividing by their total keeps the result in 0..1 whatever
    // the octave count, so two octaves divide by 0.75.
    double sum = 0, weight = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, 101 apart, so the finer layers are not scaled copies of
        // the coarse one.
        sum += noise(x, y, cell, seed + std::uint32_t(o) * 101u) * weight;
        total += weight;
        cell /= 2;
        weight /= 2;
    }
    return sum / total;
}

int channel(double v)
{
    // Rounds to the nearest step and clamps, so shaders may overshoot 0..1 (the blue texture's g *
    // 1.1) without wrapping to dark or bright.
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

using Shader = std::function<QRgb(double x, double y)>;

QImage paint(const Shader &shader)
{
    // No alpha channel: the pictures are saved as JPEG.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        // Writes whole pixels straight into each row; RGB32 rows hold one QRgb per pixel.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = shader(x, y);
    }
    return image;
}

QRgb rgb(double r, double g, double b)
{
    return qRgb(channel(r), channel(g), channel(b));
}

double vignette(double x, double y)
{
    // 1 at the centre, falling with squared distance: a side's midpoint (dx 0.5) gives 1 - 0.4 =
    // 0.6 and a corner gives 1 - 0.8 = 0.2.
    const double dx = x / kWidth - 0.5, dy = y / kHeight - 0.5;
    return 1.0 - std::min(1.0, (dx * dx + dy * dy) * 1.6);
}

// Dark specks where fine noise peaks.
double specks(double x, double y, std::uint32_t seed, double threshold)
{
    // Fine noise with 6-pixel cells and two octaves; only values above the threshold count,
    // rescaled to 0..1, so threshold 0.72 and n 0.86 give 0.5.
    const double n = fbm(x, y, 6, 2, seed);
    return n > threshold ? (n - threshold) / (1 - threshold) : 0.0;
}

// Thin horizontal-ish scratches.
double scratches(double x, double y, std::uint32_t seed)
{
    // x is shrunk 20 times and y stretched 3 times, so the features are long and thin across the
    // picture; only the top 7 percent of values, rescaled to 0..1, make a scratch.
    const double n = noise(x * 0.05, y * 3.0, 8, seed);
    return n > 0.93 ? (n - 0.93) / 0.07 : 0.0;
}

// One texture: name is both the file name under textures/ and its resource alias; shader gives
// each pixel's colour.
struct Texture
{
    const char *name;
    Shader shader;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + QStringLiteral("/textures"))) {
        std::fprintf(stderr, "cannot create %s/textures\n", argv[1]);
        return 1;
    }
    // Each shader uses its own fixed seeds, so no two textures share a pattern and every run draws
    // the same pictures.
    const Texture textures[] = {
        {"displacementmap.jpg",
         [](double x, double y) {
             return rgb(fbm(x, y, 160, 4, 11), fbm(x, y, 120, 4, 12), fbm(x, y, 200, 3, 13));
         }},
        {"rango-dirty.jpg",
         [](double x, double y) {
             // Warm base between 0.3 and 0.9 with specks darkening it by up to 0.5.
             const double g = fbm(x, y, 220, 5, 21) * 0.6 + 0.3 - specks(x, y, 22, 0.72) * 0.5;
             return rgb(g * 0.95, g * 0.8, g * 0.6);
         }},
        {"bluetexture.jpg",
         [](double x, double y) {
             const double g = fbm(x, y, 90, 5, 31) * 0.5 + 0.35;
             return rgb(g * 0.35, g * 0.55, g * 1.1);
         }},
        {"hateful-background.jpg",
         [](double x, double y) {
             const double g =
                 (fbm(x, y, 260, 5, 41) * 0.55 + 0.35) * (0.45 + 0.55 * vignette(x, y)) -
                 scratches(x, y, 42) * 0.3;
             return rgb(g * 1.05, g * 0.78, g * 0.5);
         }},
        {"top-dirt-background.jpg",
         [](double x, double y) {
             const double dirt =
                 std::max(specks(x, y, 51, 0.68), fbm(x, y, 140, 4, 52) > 0.66 ? 0.8 : 0.0);
             const double g = 1.0 - dirt * 0.9;
             return rgb(g, g, g);
         }},
        {"survivor-background.jpg",
         [](double x, double y) {
             // Noise squeezed in x and stretched in y gives horizontal streaks, darkened further
             // by scratches and specks.
             const double g = fbm(x * 0.3, y * 2.0, 80, 4, 61) * 0.5 + 0.4 -
                              scratches(x, y, 62) * 0.4 - specks(x, y, 63, 0.75) * 0.4;
             return rgb(g, g * 0.97, g * 0.92);
         }},
        // Bright, soft fog: a caption textured with it and toned by its lightness stays dark
        // and even.
        {"incredible-title-background.jpg",
         [](double x, double y) {
             const double g = 0.8 + fbm(x, y, 120, 4, 71) * 0.2;
             return rgb(g, g, g * 0.98 + 0.02);
         }},
        {"dirtyglass-backgroud.jpg",
         [](double x, double y) {
             const double smudge = fbm(x, y, 180, 5, 81);
             const double g = 0.75 + smudge * 0.25 - specks(x, y, 82, 0.8) * 0.6;
             return rgb(g, g, g);
         }},
        // Pale drifting mist, laid over the frame by a linear burn (frame + mist - 1): it only
        // shades the picture a little where the mist thins.
        {"incredible-background.jpg",
         [](double x, double y) {
             const double c = fbm(x * 0.5, y, 260, 5, 91);
             const double g = 0.84 + c * 0.16;
             return rgb(g * 0.98 + 0.02, g * 0.99 + 0.01, g);
         }},
    };
    // The list is streamed while the pictures are written; a failed picture returns 1 at once.
    QFile qrc(out + QStringLiteral("/textures.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write textures.qrc\n");
        return 1;
    }
    QTextStream list(&qrc);
    list << "<RCC>\n  <qresource prefix=\"/textures\">\n";
    for (const Texture &t : textures) {
        const QString file = QStringLiteral("textures/") + QLatin1String(t.name);
        // Saved as JPEG at quality 90 under <out>/textures.
        if (!paint(t.shader).save(out + QLatin1Char('/') + file, "JPG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", t.name);
            return 1;
        }
        // Each entry's alias is the bare file name, so a texture is reached as
        // ":/textures/<name>".
        list << "    <file alias=\"" << t.name << "\">" << file << "</file>\n";
    }
    list << "  </qresource>\n</RCC>\n";
    // The text stream flushes and the file closes when they leave scope on return.
    return 0;
}
