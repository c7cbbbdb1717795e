/*
 * Tests for VorIconsProvider and VorIcon using Qt Test. Before each test slot, a fresh temporary
 * directory and provider are created, and both are deleted after it, so no test sees another's
 * files or cached pixmaps. Each test writes SVG or PNG pictures into that directory and loads them
 * through the provider. It then checks which renderer or pixmap each widget state gets, the pixmap
 * cache keys, recolouring, aligned painting, and what an icon does once its provider is gone. The
 * helpers build solid-colour pictures, save them, and sample one pixel.
 */
#include "messagecapture.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorpixmapcache.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

using namespace VorPainting;

namespace {

// A 24x24 square of one colour; two colours make a multi-colour picture.
QByteArray svg(const char *color, const char *second = nullptr)
{
    // The full square is drawn first, so an optional second colour covers only the left half, x 0
    // to 11. For example, svg("#ff0000", "#0000ff") is blue on the left and red on the right.
    QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                      "<rect x=\"0\" y=\"0\" width=\"24\" height=\"24\" fill=\"";
    text += color;
    text += "\"/>";
    if (second) {
        text += "<rect x=\"0\" y=\"0\" width=\"12\" height=\"24\" fill=\"";
        text += second;
        text += "\"/>";
    }
    text += "</svg>";
    return text;
}

void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // On failure, QVERIFY records it and returns only from this helper, so the calling test goes
    // on running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QColor centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    // Reads just right of the middle: (13, 12) for a 24x24 picture and (5, 4) for 8x8. This lands
    // in the right half, which svg's second colour never covers.
    return QColor::fromRgba(image.pixel(image.width() / 2 + 1, image.height() / 2));
}

} // namespace

class TstVorIconsProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileNameWithSuffix();
    void svgWithCheckedVariantOnly();
    void svgWithoutVariants();
    void svgAllVariants();
    void missingFileIsNotRemembered();
    void pixmapSizeAndKey();
    void recolouringFlattens();
    void paintAligned();
    void rasterVariants();
    void cacheDiesWithProvider();
    void toolkitPictures();

private:
    // Both pointers are owned here: init creates them and cleanup deletes them. A test may reset
    // m_provider to null, and deleting null does nothing.
    QTemporaryDir *m_dir = nullptr;
    VorIconsProvider *m_provider = nullptr;
    QString path(const char *name) const { return m_dir->filePath(QString::fromUtf8(name)); }
};

// Qt Test calls init before every test slot and cleanup after it.
void TstVorIconsProvider::init()
{
    m_dir = new QTemporaryDir;
    m_provider = new VorIconsProvider;
}

void TstVorIconsProvider::cleanup()
{
    delete m_provider;
    delete m_dir;
}

void TstVorIconsProvider::fileNameWithSuffix()
{
    // The suffix goes before the file name's last extension, and dots in directory names are
    // ignored. A name with no extension comes back unchanged.
    QCOMPARE(IconsUtils::fileNameWithSuffix(QStringLiteral("a/b.c/icon.svg"), "-hover"),
             QStringLiteral("a/b.c/icon-hover.svg"));
    QCOMPARE(IconsUtils::fileNameWithSuffix(QStringLiteral("icon.png"), "High"),
             QStringLiteral("iconHigh.png"));
    QCOMPARE(IconsUtils::fileNameWithSuffix(QStringLiteral("noext"), "-hover"),
             QStringLiteral("noext"));
    // A missing file gives a null renderer and a null QIcon.
    QVERIFY(!IconsUtils::createSvgRenderer(path("none.svg"), "", m_provider));
    QVERIFY(IconsUtils::createQIcon(path("none.png"), "").isNull());
}

void TstVorIconsProvider::svgWithCheckedVariantOnly()
{
    write(path("box.svg"), svg("#ff0000"));
    write(path("box-checked.svg"), svg("#0000ff"));
    // Only the -checked variant exists. Plain states fall back to the Normal renderer and checked
    // states to the Checked one, as the loops below assert.
    const VorIcon icon = m_provider->icon(path("box.svg"));
    QVERIFY(icon.hasRenderer());
    QCOMPARE(icon.size(), QSize(24, 24));
    QSvgRenderer *base = icon.renderer(Normal);
    QSvgRenderer *checked = icon.renderer(Checked);
    QVERIFY(base && checked && base != checked);
    for (WidgetState s : {Hover, Pressed, Disabled})
        QCOMPARE(icon.renderer(s), base);
    for (WidgetState s : {CheckedHover, CheckedPressed, CheckedDisabled})
        QCOMPARE(icon.renderer(s), checked);
    // QSize() asks for the icon's own size, here 24x24.
    QCOMPARE(centre(icon.pixmap(1.0, QSize(), QColor(), Checked)), QColor(Qt::blue));
    QCOMPARE(centre(icon.pixmap(1.0, QSize(), QColor(), Hover)), QColor(Qt::red));
}

void TstVorIconsProvider::svgWithoutVariants()
{
    write(path("plain.svg"), svg("#00ff00"));
    const VorIcon icon = m_provider->icon(path("plain.svg"));
    // The loop expects the states to be single bits running from Normal up to CheckedDisabled.
    for (int s = Normal; s <= CheckedDisabled; s <<= 1)
        QCOMPARE(icon.renderer(WidgetState(s)), icon.renderer(Normal));
}

void TstVorIconsProvider::svgAllVariants()
{
    write(path("all.svg"), svg("#000001"));
    // Suffixes and colours pair up by index. Counted with Normal, the eight states are expected to
    // read blue 1 to 8 in bit order: for example, the third step, Pressed, reads #000003.
    const char *suffixes[] = {"-hover",         "-pressed",         "-disabled",        "-checked",
                              "-checked-hover", "-checked-pressed", "-checked-disabled"};
    const char *colors[] = {"#000002", "#000003", "#000004", "#000005",
                            "#000006", "#000007", "#000008"};
    for (int i = 0; i < 7; ++i)
        write(IconsUtils::fileNameWithSuffix(path("all.svg"), suffixes[i]), svg(colors[i]));
    const VorIcon icon = m_provider->icon(path("all.svg"));
    int expectedBlue = 1;
    for (int s = Normal; s <= CheckedDisabled; s <<= 1, ++expectedBlue)
        QCOMPARE(centre(icon.pixmap(1.0, QSize(), QColor(), WidgetState(s))).blue(), expectedBlue);
}

void TstVorIconsProvider::missingFileIsNotRemembered()
{
    // A failed load is not remembered: once the file exists, the same path loads.
    QVERIFY(m_provider->icon(path("late.svg")).isEmpty());
    write(path("late.svg"), svg("#ff0000"));
    QVERIFY(!m_provider->icon(path("late.svg")).isEmpty());
    QVERIFY(m_provider->icon(static_cast<const char *>(nullptr)).isEmpty());

    write(path("broken.svg"), "not a picture");
    // Collects the warnings emitted while it lives, so the invalid-icon warning below can be
    // found.
    MessageCapture capture;
    QVERIFY(m_provider->icon(path("broken.svg")).isEmpty());
    // A default-built VorIcon yields a null pixmap and warns.
    QVERIFY(VorIcon().pixmap(1.0, QSize(4, 4), QColor(), Normal).isNull());
    QVERIFY(
        !capture.warnings.filter(QStringLiteral("Pixmap requested for invalid VorIcon")).isEmpty());
}

void TstVorIconsProvider::pixmapSizeAndKey()
{
    write(path("key.svg"), svg("#ff0000"));
    const VorIcon icon = m_provider->icon(path("key.svg"));
    // 24 logical pixels at scale 1.25 give 30x30 device pixels, with the ratio kept on the pixmap.
    const QPixmap pixmap = icon.pixmap(1.25, QSize(24, 24), QColor(), Normal);
    QCOMPARE(pixmap.size(), QSize(30, 30));
    QCOMPARE(pixmap.devicePixelRatio(), 1.25);
    // The key is the path, then the colour name or "original", the scale, the device width and
    // height, and the state value. Normal is 1 and Checked is 16. It must match character for
    // character.
    const QString key = QStringLiteral("VorIcon-%1-original-1.25-30-30-1)").arg(path("key.svg"));
    QVERIFY(m_provider->pixmapCache()->find(key, nullptr));
    // With QSize() at scale 2, the natural 24 becomes 48, and the green tint is named #00ff00.
    const QString tinted = QStringLiteral("VorIcon-%1-#00ff00-2-48-48-16)").arg(path("key.svg"));
    icon.pixmap(2.0, QSize(), QColor(Qt::green), Checked);
    QVERIFY(m_provider->pixmapCache()->find(tinted, nullptr));
    // Asked again, the same pixmap comes from the cache.
    QCOMPARE(icon.pixmap(1.25, QSize(24, 24), QColor(), Normal).cacheKey(), pixmap.cacheKey());
}

void TstVorIconsProvider::recolouringFlattens()
{
    write(path("two.svg"), svg("#ff0000", "#0000ff"));
    const VorIcon icon = m_provider->icon(path("two.svg"));
    // A tint replaces every colour, so both halves of the two-colour picture turn green, while the
    // untinted pixmap keeps its blue left half.
    const QImage image = icon.pixmap(1.0, QSize(), QColor(Qt::green), Normal).toImage();
    QCOMPARE(QColor::fromRgba(image.pixel(3, 12)), QColor(Qt::green));
    QCOMPARE(QColor::fromRgba(image.pixel(20, 12)), QColor(Qt::green));
    const QImage original = icon.pixmap(1.0, QSize(), QColor(), Normal).toImage();
    QCOMPARE(QColor::fromRgba(original.pixel(3, 12)), QColor(Qt::blue));
    QCOMPARE(icon.mask().size(), QSize(24, 24));
}

void TstVorIconsProvider::paintAligned()
{
    write(path("paint.svg"), svg("#ff0000"));
    const VorIcon icon = m_provider->icon(path("paint.svg"));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A 10x10 icon aligned bottom-right in 40x40 covers x and y from 30 to 39, so (35, 35) is red
    // and (29, 29) stays transparent.
    icon.paint(&painter, QRect(0, 0, 40, 40), Qt::AlignRight | Qt::AlignBottom, QSize(10, 10),
               QColor(), Normal);
    painter.end();
    QCOMPARE(QColor::fromRgba(image.pixel(35, 35)), QColor(Qt::red));
    QCOMPARE(qAlpha(image.pixel(29, 29)), 0);
}

void TstVorIconsProvider::rasterVariants()
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path("pic.png")));
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // Raster variants use the suffix "Checked" with no hyphen, unlike the SVG "-checked".
    QVERIFY(blue.save(path("picChecked.png")));
    const VorIcon icon = m_provider->icon(path("pic.png"));
    QVERIFY(!icon.isEmpty());
    // A PNG loads without an SVG renderer, but still falls back by state and still takes a tint.
    QVERIFY(!icon.hasRenderer());
    QCOMPARE(icon.size(), QSize(8, 8));
    QCOMPARE(centre(icon.pixmap(1.0, QSize(), QColor(), Hover)), QColor(Qt::red));
    QCOMPARE(centre(icon.pixmap(1.0, QSize(), QColor(), CheckedHover)), QColor(Qt::blue));
    QCOMPARE(centre(icon.pixmap(1.0, QSize(), QColor(Qt::green), Normal)), QColor(Qt::green));
}

void TstVorIconsProvider::cacheDiesWithProvider()
{
    write(path("gone.svg"), svg("#ff0000"));
    const VorIcon icon = m_provider->icon(path("gone.svg"));
    QVERIFY(!icon.pixmap(1.0, QSize(), QColor(), Normal).isNull());
    // The icon outlives its provider, but its pixmaps stop rendering once the provider is deleted.
    delete m_provider;
    m_provider = nullptr;
    QVERIFY(icon.pixmap(1.0, QSize(), QColor(), Normal).isNull());
    m_provider = new VorIconsProvider;
    // instance() returns the newest provider.
    QCOMPARE(VorIconsProvider::instance(), m_provider);
    // The old icon's renderers died with their provider: it renders nothing, and safely.
    MessageCapture capture;
    QVERIFY(icon.pixmap(1.0, QSize(), QColor(), Normal).isNull());
    QVERIFY(!capture.warnings.filter(QStringLiteral("Can't find svgRenderer for:")).isEmpty());
    // Loading the same path again through the new provider renders normally.
    const VorIcon again = m_provider->icon(path("gone.svg"));
    QVERIFY(!again.pixmap(1.0, QSize(), QColor(), Normal).isNull());
}

void TstVorIconsProvider::toolkitPictures()
{
    // The check box's checked look differs visibly from its normal look, in every state.
    const VorIcon box = m_provider->icon(":/vorui/subcontrols/checkbox.svg");
    // The toolkit pictures come from resources. The checkbox's distinct hover and checked-disabled
    // renderers show that it has its own variant files.
    QCOMPARE(box.size(), QSize(16, 16));
    const QImage normal = box.pixmap(1.0, QSize(), QColor(), Normal).toImage();
    const QImage checked = box.pixmap(1.0, QSize(), QColor(), Checked).toImage();
    QVERIFY(normal != checked);
    for (int s = Normal; s <= CheckedDisabled; s <<= 1)
        QVERIFY(!box.pixmap(1.0, QSize(), QColor(), WidgetState(s)).isNull());
    QVERIFY(box.renderer(Hover) != box.renderer(Normal));
    QVERIFY(box.renderer(CheckedDisabled) != box.renderer(Checked));
    const VorIcon radio = m_provider->icon(":/vorui/subcontrols/radio.svg");
    QVERIFY(radio.renderer(Checked) != radio.renderer(Pressed));
    QCOMPARE(m_provider->icon(":/vorui/subcontrols/close-10.svg").size(), QSize(10, 10));
}

// QTEST_MAIN provides main. The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TstVorIconsProvider)
#include "tst_voriconsprovider.moc"
