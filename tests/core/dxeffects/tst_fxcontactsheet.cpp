// Renders every library effect and transition on one frame into fx_contactsheet.png in the build
// folder, so a person can look at them all at once; every tile must render.

#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/dxcore/effects/motion.h"
#include "core/dxcore/effects/tiltshift.h"
#include "core/dxcore/effects/transitionfactory.h"
#include "enginefixture.h"
#include "programcases.h"
#include "programharness.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QVariantHash>
#include <QtTest>
#include <functional>
#include <vector>

namespace {

// Builds one PNG that shows each library program case, a set of coded transitions and the blur,
// tilt-shift, motion and directional effects, all drawn from the same pair of source pictures as
// labelled tiles. Program cases are drawn through the Harness, and the coded effects are drawn
// through drawEffect on one EngineFixture. Tiles are collected in order and laid out row by row,
// kColumns to a row. Each cell is kTileH pixels tall with a kLabel strip above it for the caption.
// A tile with a null image gets a red "(failed)" caption, and the test fails with a list of those
// labels only after the sheet has been saved.
constexpr int kTileW = 240, kTileH = 135, kLabel = 16, kColumns = 6;

struct Tile
{
    QString label;
    QImage image;
};

// Mirrors the outgoing scene left to right and multiplies it by a light blue, so the second input
// differs from the first in both layout and colour.
QImage incoming(int w, int h)
{
    QImage b = fxtest::scene(w, h).mirrored(true, false);
    QPainter p(&b);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(b.rect(), QColor(120, 200, 255));
    return b;
}

// Uploads both pictures and renders into a new target the size of a, returning a null image when
// apply fails so the sheet marks that tile as failed. A null b sets the input count to 1, so a
// single-input effect is handed only the first slot.
QImage drawEffect(fxtest::EngineFixture &fx, dxeffect &effect, const QImage &a, const QImage &b)
{
    const fxtest::Picture ta = fx.texture(a), tb = fx.texture(b);
    const fxtest::Picture out = fx.texture(a.width(), a.height());
    gfx::ShaderResourceView *inputs[2] = {ta.srv.get(), tb.srv.get()};
    const int count = b.isNull() ? 1 : 2;
    if (plat::failed(effect.apply(fx.engine.get(), inputs, count, out.rtv.get(), true, QRectF())))
        return {};
    return out.image();
}

} // namespace

class TestFxContactSheet : public QObject
{
    Q_OBJECT

private slots:
    void sheet();
};

void TestFxContactSheet::sheet()
{
    // VVE_SHEET_DIR sets the output folder. When it is unset or empty, the sheet goes to the
    // current working directory.
    const QByteArray dir = qgetenv("VVE_SHEET_DIR");
    const QString path = (dir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(dir)) +
                         QStringLiteral("/fx_contactsheet.png");
    setUpLibraryEffects();

    const QImage a = fxtest::scene(kTileW, kTileH), b = incoming(kTileW, kTileH);
    fxtest::Harness harness(0);
    fxtest::EngineFixture fx(QSize(kTileW, kTileH), 0);
    std::vector<Tile> tiles;
    // The two raw inputs come first as reference tiles.
    tiles.push_back({QStringLiteral("outgoing A"), a});
    tiles.push_back({QStringLiteral("incoming B"), b});

    for (const fxtest::ProgramCase &c : fxtest::programCases()) {
        // A transition case is drawn at three progress values and adds three tiles; any other case
        // is drawn once at 0.5. The second picture is passed only when the case takes more than
        // one input.
        const QList<float> steps =
            c.transition ? QList<float>{0.25f, 0.5f, 0.75f} : QList<float>{0.5f};
        for (float p : steps) {
            const QImage img = harness.draw(c.guid, a, c.inputs > 1 ? b : QImage(),
                                            c.constants(p, kTileW, kTileH));
            tiles.push_back(
                {c.transition ? QStringLiteral("%1 %2").arg(c.name).arg(p) : c.name, img});
        }
    }
    // Each coded transition gets a new transitionFactory per progress value. Its label skips the
    // id's first character and keeps the next eight.
    for (const char *id : {transitionFactory::kLayout, transitionFactory::kElasticFall,
                           transitionFactory::kElasticZoom, transitionFactory::kWarpSimple,
                           transitionFactory::kSpin180, transitionFactory::kEdgeSimple,
                           transitionFactory::kEdgeBounce}) {
        for (float p : {0.25f, 0.5f, 0.75f}) {
            transitionFactory t(QString::fromLatin1(id));
            t.setProgress(p);
            tiles.push_back(
                {QStringLiteral("coded %1 %2").arg(QString::fromLatin1(id).mid(1, 8)).arg(p),
                 drawEffect(fx, t, a, b)});
        }
    }
    {
        gaussianBlur blur;
        tiles.push_back({QStringLiteral("Gaussian blur"), drawEffect(fx, blur, a, QImage())});
        tiltshift tilt;
        tilt.setBand(102, 153);
        tiles.push_back({QStringLiteral("TiltShift"), drawEffect(fx, tilt, a, QImage())});
        // Each motion entry builds a fresh effect, so properties from one entry never carry into
        // the next. Progress 1 draws the end state named in the caption.
        const struct
        {
            const char *name;
            int mode, direction;
        } motions[] = {{"Zoom in center", 32, 4},
                       {"Zoom out left", 64, 8},
                       {"Pan right", 128, 8},
                       {"Tilt up", 128, 16}};
        for (const auto &m : motions) {
            motion effect(QStringLiteral("{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}"));
            QVariantHash props;
            props.insert(QLatin1String(MotionProperties::kMode), m.mode);
            props.insert(QLatin1String(MotionProperties::kDirection), m.direction);
            effect.setProperties(props);
            effect.setProgress(1.0f);
            tiles.push_back({QStringLiteral("%1 (end)").arg(QLatin1String(m.name)),
                             drawEffect(fx, effect, a, QImage())});
        }
        directional dir(QStringLiteral("{7347DF16-EB79-4A89-AECA-4F51AEC6215E}"));
        dir.setProgress(1.0f);
        tiles.push_back({QStringLiteral("Directional (end)"), drawEffect(fx, dir, a, QImage())});
    }

    // Ceiling division. For example, 50 tiles give (50 + 5) / 6 = 9 rows, each 135 + 16 = 151
    // pixels tall.
    const int rows = int((tiles.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kTileW, rows * (kTileH + kLabel), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(40, 40, 40));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (int i = 0; i < int(tiles.size()); ++i) {
        // Tile i sits in column i % 6 and row i / 6. For example, i = 7 lands at x = 240, y = 151,
        // and its picture is drawn kLabel pixels lower, under the caption.
        const int x = (i % kColumns) * kTileW, y = (i / kColumns) * (kTileH + kLabel);
        // Checkerboard under the tile so transparency shows.
        for (int cy = 0; cy < kTileH; cy += 8)
            for (int cx = 0; cx < kTileW; cx += 8)
                p.fillRect(x + cx, y + kLabel + cy, 8, 8,
                           ((cx + cy) / 8) % 2 ? QColor(90, 90, 90) : QColor(60, 60, 60));
        // A failed tile leaves the bare checkerboard showing under its red caption.
        if (!tiles[i].image.isNull())
            p.drawImage(x, y + kLabel, tiles[i].image);
        p.setPen(tiles[i].image.isNull() ? Qt::red : Qt::white);
        p.drawText(QRect(x + 3, y, kTileW - 6, kLabel), Qt::AlignVCenter | Qt::AlignLeft,
                   tiles[i].image.isNull() ? tiles[i].label + QStringLiteral(" (failed)")
                                           : tiles[i].label);
    }
    // Painting is ended before the image is saved.
    p.end();
    // The sheet is written before the failure check, so failed tiles are still visible in the file
    // when the test fails.
    QVERIFY(sheet.save(path));
    qInfo("sheet: %s (%d pictures)", qPrintable(path), int(tiles.size()));
    QStringList failed;
    for (const Tile &t : tiles)
        if (t.image.isNull())
            failed << t.label;
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral(", "))));
}

// QT_QPA_PLATFORM defaults to offscreen when it is not set, so QGuiApplication (needed for
// QPainter text) can start without a display. A value the caller sets is kept.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestFxContactSheet tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_fxcontactsheet.moc"
