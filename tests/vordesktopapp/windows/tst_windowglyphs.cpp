/*
 * Checks that the window buttons' glyphs draw crisply. It renders the minimize, maximize and
 * restore SVG sources at 1x and 2x, and takes the shown icons (these three plus close) from
 * VorIconsProvider in three widget states at four device pixel ratios. Every image must have no
 * partly covered pixels and exactly two colours. The two helpers scan each image pixel by pixel
 * after converting it to ARGB32. initTestCase registers the resource and requires a provider
 * instance before the data-driven rows run.
 */
#include "vordesktopapp/painting/voriconsprovider.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

using namespace VorPainting;

// The title bar's glyphs are hairlines: a pixel half covered by one shows as a grey smear.
class TstWindowGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sourcesOnWholePixels_data();
    void sourcesOnWholePixels();
    void shownGlyphsSharp_data();
    void shownGlyphsSharp();
};

namespace {

// Pixels neither empty nor fully covered.
int partialPixels(const QImage &image)
{
    // Converting to unpremultiplied ARGB32 lets qAlpha read the true coverage of each pixel,
    // whatever format the image came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(argb.pixel(x, y));
            // Alpha 0 is untouched and 255 is fully inked, so any value between them is an
            // antialiased edge.
            if (alpha != 0 && alpha != 255)
                ++count;
        }
    }
    return count;
}

// Distinct ARGB values in the image; the set collapses repeats, so a crisp two-tone glyph yields a
// size of 2 however large it is.
QSet<QRgb> colours(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> found;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            found.insert(argb.pixel(x, y));
    }
    return found;
}

} // namespace

void TstWindowGlyphs::initTestCase()
{
    Q_INIT_RESOURCE(windows);
    QVERIFY(VorIconsProvider::instance());
}

void TstWindowGlyphs::sourcesOnWholePixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    // The cross is diagonal: no drawing of it lies on whole pixels.
    for (const char *name : {"WindowMinimize", "WindowMaximize", "WindowRestore"}) {
        for (int scale : {1, 2})
            QTest::addRow("%s %dx", name, scale) << QString::fromLatin1(name) << scale;
    }
}

void TstWindowGlyphs::sourcesOnWholePixels()
{
    QFETCH(QString, name);
    QFETCH(int, scale);
    QSvgRenderer renderer(QStringLiteral(VVE_WINDOW_PICTURES_DIR "/%1.svg").arg(name));
    QVERIFY(renderer.isValid());
    // Only whole-number scales are used, so edges lying on whole pixels at 1x stay on whole
    // pixels.
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QCOMPARE(partialPixels(image), 0);
    // One value is the transparent fill and the other the glyph's single ink colour.
    QVERIFY(colours(image).size() == 2);
}

void TstWindowGlyphs::shownGlyphsSharp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("ratio");
    const struct
    {
        WidgetState state;
        const char *label;
    } states[] = {{Normal, "plain"}, {Hover, "hovered"}, {Pressed, "pressed"}};
    // Four names, three states and four ratios give 48 rows.
    for (const char *name : {"WindowMinimize", "WindowMaximize", "WindowRestore", "WindowClose"}) {
        for (const auto &state : states) {
            for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
                QTest::addRow("%s %s %gx", name, state.label, ratio)
                    << QString::fromLatin1(name) << int(state.state) << ratio;
            }
        }
    }
}

void TstWindowGlyphs::shownGlyphsSharp()
{
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(double, ratio);
    const VorIcon icon =
        VorIconsProvider::instance()->icon(QStringLiteral(":/vorui/subcontrols/%1.png").arg(name));
    QVERIFY(!icon.isEmpty());
    QCOMPARE(icon.size(), QSize(46, 30));
    const QImage image = icon.pixmap(ratio, QSize(), QColor(), WidgetState(state)).toImage();
    // The pixmap is the logical 46x30 times the ratio, rounded: at 1.25 that is qRound(57.5)=58 by
    // qRound(37.5)=38, and at 1.5 it is 69x45.
    QCOMPARE(image.size(), QSize(qRound(46 * ratio), qRound(30 * ratio)));
    // A plain glyph is ink on nothing; a hovered or pressed one ink on its button's colour.
    QCOMPARE(partialPixels(image), 0);
    // Any blended edge pixel would add a third value here.
    QCOMPARE(colours(image).size(), 2);
}

int main(int argc, char **argv)
{
    // As the program runs: pictures at the screen's scale.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The QtTest arguments reach qExec, so single functions or rows can be picked from the command
    // line.
    QApplication app(argc, argv);
    TstWindowGlyphs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowglyphs.moc"
