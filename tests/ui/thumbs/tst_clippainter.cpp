/*
 * Tests ClipPainter's small pixmaps (labels, badges, durations, titles and missed-file shades),
 * its media tiles and its stacked drag images, and renders a sheet of all of them. Every test
 * shares one TestPainter and one FakeThumbProducer. initTestCase points the ThumbCache singleton
 * at that producer with an empty folder, so thumbnails appear only when a test calls deliver.
 * Expected sizes are derived from the style font's metrics and from the frame delegate's hint,
 * margins and borders. A test that changes the device pixel ratio sets it back to 1.0, because the
 * other tests assume 1.0.
 */
#include "../../common/programuitestapp.h"
#include "fakethumbproducer.h"
#include "repositories/medialibrarymodel.h"
#include "ui/thumbs/clippainter.h"
#include "ui/thumbs/thumbcache.h"
#include "vordesktopapp/painting/vorframepainter.h"

#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QtTest>
#include <cmath>

namespace {

const QString kPhotoUuid = QStringLiteral("{11111111-2222-4333-8444-555555555555}");
// The item size FrameDelegate reports. dragImage derives the tile from it by taking off the
// margins and the borders.
const QSize kDelegateHint(176, 112);
const QMargins kFrameMargins(4, 4, 4, 4);
const QMargins kFrameBorders(2, 2, 2, 2);
// dragImage expects this colour in the corner pixel of a single dragged tile.
const QColor kPressedBorder(0xFD, 0xD4, 0x00);

// The library's delegates are also frame painters: the drag image reads their frame.
class FrameDelegate : public QStyledItemDelegate, public VorFramePainter
{
public:
    // Only the third state colour differs from gray, so a corner pixel of kPressedBorder shows
    // that the drag image painted its frame in that state.
    FrameDelegate() : VorFramePainter(nullptr)
    {
        setMargins(kFrameMargins);
        setBorderWidths(kFrameBorders);
        setBorderColor(VorStateColors(Qt::gray, Qt::gray, kPressedBorder, Qt::gray));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return kDelegateHint;
    }
};

// Makes the protected transparentPixmap public, so mediaTiles can compare a tile against an empty
// one.
class TestPainter : public ClipPainter
{
public:
    using ClipPainter::transparentPixmap;
};

// Pixmaps are compared as images in one fixed format, so QCOMPARE checks pixels and not how each
// pixmap happens to be stored.
QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A colour-clip library item. The colour's name doubles as its uuid, so each colour gets its own
// id.
QStandardItem *colourItem(const QColor &colour)
{
    auto *item = new QStandardItem;
    item->setData(Enums::ColorClip, MediaLibraryModel::ClipTypeRole);
    item->setData(colour.name(), MediaLibraryModel::UuidRole);
    item->setData(QBrush(colour), MediaLibraryModel::BrushRole);
    return item;
}

QStandardItem *typedItem(int type, const QString &icon, const QString &title)
{
    auto *item = new QStandardItem;
    item->setData(type, MediaLibraryModel::ClipTypeRole);
    item->setData(icon, Qt::DecorationRole);
    item->setData(title, MediaLibraryModel::TitleRole);
    return item;
}

// The size in device-independent pixels: a 112 x 60 pixmap at ratio 2 gives 56 x 30.
QSize logicalSize(const QPixmap &pixmap)
{
    return QSize(qRound(pixmap.width() / pixmap.devicePixelRatio()),
                 qRound(pixmap.height() / pixmap.devicePixelRatio()));
}

} // namespace

class tst_ClipPainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void labelIsSixteenPixelsWiderThanItsText_data();
    void labelIsSixteenPixelsWiderThanItsText();
    void labelCornersAndBorder_data();
    void labelCornersAndBorder();
    void emptyMaxSizeNeverElides_data();
    void emptyMaxSizeNeverElides();
    void durationIsABadge();
    void titleReportsItsTextRect();
    void missedFileShade_data();
    void missedFileShade();
    void mediaTiles();
    void dragImage_data();
    void dragImage();
    void dragImageNeedsAFrameDelegate();
    void sheet();

private:
    QStandardItem *photoItem();
    TestPainter m_painter;
    FakeThumbProducer m_producer;
    QTemporaryDir m_media;
};

void tst_ClipPainter::initTestCase()
{
    Q_INIT_RESOURCE(builtin);
    ThumbCache *cache = ThumbCache::instance();
    QVERIFY(cache);
    // Every ThumbCache request in these tests reaches m_producer, where it is only recorded until
    // a test delivers a picture for it.
    cache->setProducerSource([this] { return &m_producer; });
    cache->setFolderSource([] { return QString(); });
    m_painter.applyStyle();
    m_painter.retranslate();
    // retranslate must run first. With no translator installed, the caption reads back in its
    // source text.
    QCOMPARE(m_painter.missedFileText(), QStringLiteral("Missed file"));
    // Creates an empty photo.jpg so that the photo item's decode path exists. The file stays
    // empty, and its picture comes from deliver.
    QFile photo(m_media.filePath(QStringLiteral("photo.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
}

// A photo library item whose decode path is the empty file made in initTestCase. sheet supplies
// its picture through the fake producer.
QStandardItem *tst_ClipPainter::photoItem()
{
    auto *item = new QStandardItem;
    item->setData(Enums::PhotoClip, MediaLibraryModel::ClipTypeRole);
    item->setData(kPhotoUuid, MediaLibraryModel::UuidRole);
    item->setData(m_media.filePath(QStringLiteral("photo.jpg")), MediaLibraryModel::DecodePathRole);
    item->setData(QVariant::fromValue(Time::fromMsec(5000)), MediaLibraryModel::DurationRole);
    return item;
}

void tst_ClipPainter::labelIsSixteenPixelsWiderThanItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ratio");
    // Each text is tried at ratios 1 and 2, in rows named like "count 1x" or "words 2x".
    for (double ratio : {1.0, 2.0}) {
        const QByteArray suffix = ratio == 1.0 ? " 1x" : " 2x";
        QTest::newRow(QByteArray("count" + suffix).constData()) << QStringLiteral("5") << ratio;
        QTest::newRow(QByteArray("duration" + suffix).constData()) << QStringLiteral("01:15") << ratio;
        QTest::newRow(QByteArray("words" + suffix).constData())
            << QStringLiteral("Speed 2.0x, reversed") << ratio;
    }
}

void tst_ClipPainter::labelIsSixteenPixelsWiderThanItsText()
{
    QFETCH(QString, text);
    QFETCH(double, ratio);
    // The ratio is set back right after painting, before any QCOMPARE can end the test and leave
    // 2.0 in place for later tests.
    m_painter.setDevicePixelRatio(ratio);
    const QPixmap label = m_painter.labelPixmap(Qt::black, QColor(), Qt::white, 5, text, QSize());
    m_painter.setDevicePixelRatio(1.0);
    const QFontMetrics metrics(VorStyle::instance()->font(0, 1002));
    QCOMPARE(label.devicePixelRatio(), ratio);
    // The padding is 16 logical pixels in width and 5 in height at both ratios. A text 40 wide
    // gives a label 56 wide, whether the pixmap is 56 or 112 device pixels wide.
    QCOMPARE(logicalSize(label).width(), metrics.boundingRect(text).width() + 16);
    QCOMPARE(logicalSize(label).height(), metrics.boundingRect(text).height() + 5);
}

// cornerFilled: the top-left pixel is opaque for square corners and mostly transparent for rounded
// ones. edgeIsFill: the left pixel at mid-height is the fill colour unless a border is painted
// over it.
void tst_ClipPainter::labelCornersAndBorder_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<bool>("cornerFilled");
    QTest::addColumn<bool>("edgeIsFill");
    QTest::newRow("radius 0, no border") << 0 << QColor() << true << true;
    QTest::newRow("radius 5, no border") << 5 << QColor() << false << true;
    QTest::newRow("radius 0, green border") << 0 << QColor(Qt::green) << true << false;
}

void tst_ClipPainter::labelCornersAndBorder()
{
    QFETCH(int, radius);
    QFETCH(QColor, border);
    const QColor fill(200, 0, 0);
    const QImage label = imageOf(
        m_painter.labelPixmap(fill, border, Qt::white, radius, QStringLiteral("abc"), QSize()));
    // The top-left pixel is checked for its alpha only, so anti-aliasing at radius 5 can leave it
    // partly covered as long as it stays under 128.
    const QColor corner = QColor::fromRgba(label.pixel(0, 0));
    QFETCH(bool, cornerFilled);
    if (cornerFilled)
        QCOMPARE(corner.alpha(), 255);
    else
        QVERIFY(corner.alpha() < 128);
    QFETCH(bool, edgeIsFill);
    const QColor edge = QColor::fromRgba(label.pixel(0, label.height() / 2));
    QCOMPARE(edge == fill, edgeIsFill);
    // With the green border the edge pixel is not the fill. More green than red shows that the
    // border was painted over the red fill.
    if (!edgeIsFill)
        QVERIFY(edge.green() > edge.red());
}

// A max size with a zero side counts as no limit, the same as an invalid size. Only 80 x 20 forces
// eliding.
void tst_ClipPainter::emptyMaxSizeNeverElides_data()
{
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<bool>("elided");
    QTest::newRow("no size") << QSize() << false;
    QTest::newRow("zero width") << QSize(0, 30) << false;
    QTest::newRow("zero height") << QSize(80, 0) << false;
    QTest::newRow("80 x 20") << QSize(80, 20) << true;
}

void tst_ClipPainter::emptyMaxSizeNeverElides()
{
    QFETCH(QSize, maxSize);
    QFETCH(bool, elided);
    const QString text = QStringLiteral("A rather long title for a small badge");
    const QFontMetrics metrics(VorStyle::instance()->font(0, 1002));
    // The width without eliding, by the same text width plus 16 rule that labelPixmap follows.
    const int full = metrics.boundingRect(text).width() + 16;
    const QPixmap badge = m_painter.badgePixmap(text, maxSize);
    // An elided badge only has to fit the max width, because its exact width depends on where the
    // text is cut.
    if (elided)
        QVERIFY(badge.width() <= maxSize.width());
    else
        QCOMPARE(badge.width(), full);
}

// A duration pixmap must match a badge of the formatted time pixel for pixel. By default 75000 ms
// formats as "01:15", and with the "m:ss.z" format 75500 ms formats as "1:15.5".
void tst_ClipPainter::durationIsABadge()
{
    QCOMPARE(imageOf(m_painter.durationPixmap(Time::fromMsec(75000))),
             imageOf(m_painter.badgePixmap(QStringLiteral("01:15"))));
    QCOMPARE(imageOf(m_painter.durationPixmap(Time::fromMsec(75500), QStringLiteral("m:ss.z"))),
             imageOf(m_painter.badgePixmap(QStringLiteral("1:15.5"))));
}

void tst_ClipPainter::titleReportsItsTextRect()
{
    QRect rect;
    // With an empty max size, the text rectangle returned through the out parameter covers the
    // whole pixmap.
    const QPixmap title = m_painter.titlePixmap(QStringLiteral("Holiday"), QSize(), &rect);
    // Drawn from the left edge over the pixmap's height.
    QCOMPARE(rect.topLeft(), QPoint(0, 0));
    QCOMPARE(rect.size(), title.size());
    const QPixmap elided =
        m_painter.titlePixmap(QStringLiteral("Holiday by the sea, day three"), QSize(50, 10));
    // 50 x 10 forces eliding, and only the width bound is checked.
    QVERIFY(elided.width() <= 50);
}

void tst_ClipPainter::missedFileShade_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no text") << QString();
    QTest::newRow("text") << QStringLiteral("Missed file");
}

void tst_ClipPainter::missedFileShade()
{
    QFETCH(QString, text);
    const QImage shade = imageOf(m_painter.missedFilePixmap(QSize(168, 94), text));
    // (20, 20) lies inside the shade, clear of the frame, and away from any centred caption.
    const QColor inside = QColor::fromRgba(shade.pixel(20, 20));
    // The shade at 0.3.
    QVERIFY(qAbs(inside.alpha() - 77) <= 2);
    // (1, 47) is on the left frame at mid-height of 94, and (84, 47) is the centre of 168 x 94.
    // 0.3 of 255 is 76.5, so the inside pixel must have alpha 77 give or take 2.
    const QColor frame = QColor::fromRgba(shade.pixel(1, 47));
    const QColor centre = QColor::fromRgba(shade.pixel(84, 47));
    if (text.isEmpty()) {
        // The frame at the shade's opacity over the shade; nothing else.
        QVERIFY(qAbs(frame.alpha() - 130) <= 3);
        QCOMPARE(centre, inside);
        // Samples every 9th column and every 7th row inside a 4-pixel inset, which shows that the
        // whole interior is one flat colour.
        for (int y = 4; y < 90; y += 7)
            for (int x = 4; x < 164; x += 9)
                QCOMPARE(shade.pixel(x, y), shade.pixel(20, 20));
    } else {
        // The caption turns the frame opaque and covers the centre.
        QCOMPARE(frame.alpha(), 255);
        QVERIFY(centre != inside);
    }
}

void tst_ClipPainter::mediaTiles()
{
    ThumbCache *cache = ThumbCache::instance();
    QStandardItemModel model;
    // Row 0 is an effect without an icon. Row 1 is a video with a file and a duration but no
    // delivered picture. Rows 2 to 4 have icons, and the last of them has no title.
    model.appendRow(typedItem(Enums::EffectClip, QString(), QStringLiteral("Sepia")));
    model.appendRow(typedItem(Enums::VideoClip, QString(), QStringLiteral("Clip")));
    model.item(1)->setData(m_media.filePath(QStringLiteral("photo.jpg")),
                           MediaLibraryModel::DecodePathRole);
    model.item(1)->setData(QVariant::fromValue(Time::fromMsec(5000)), MediaLibraryModel::DurationRole);
    model.appendRow(typedItem(Enums::TransitionClip, QStringLiteral(":/svg/transition-icon-random.svg"),
                              QStringLiteral("Random")));
    model.appendRow(typedItem(Enums::EffectClip, QStringLiteral(":/png/filter-grayscale.png"),
                              QStringLiteral("Grayscale")));
    model.appendRow(typedItem(Enums::EffectClip, QStringLiteral(":/png/filter-grayscale.png"),
                              QString()));
    const QSize size(168, 94);

    // ready is set to the opposite of the expected value before each call, so the check proves
    // that paintMediaTile wrote it.
    bool ready = true;
    const QPixmap noIcon = m_painter.paintMediaTile(size, model.index(0, 0), &ready);
    QVERIFY(!ready);
    // With no icon, the tile is exactly the cache's no-media placeholder for the clip type.
    QCOMPARE(imageOf(noIcon), imageOf(cache->noMediaThumb(Enums::EffectClip, size, 1.0)));

    ready = true;
    const QPixmap generating = m_painter.paintMediaTile(size, model.index(1, 0), &ready);
    QVERIFY(!ready);
    // The video's request stays pending in the fake producer, so the tile is the generating
    // placeholder.
    QCOMPARE(imageOf(generating), imageOf(cache->generatingThumb(Enums::VideoClip, size, 1.0)));

    ready = false;
    const QImage transition = imageOf(m_painter.paintMediaTile(size, model.index(2, 0), &ready));
    QVERIFY(ready);
    // Anything painted differs from a fully transparent tile of the same size.
    QVERIFY(transition != imageOf(m_painter.transparentPixmap(size)));

    const QImage captioned = imageOf(m_painter.paintMediaTile(size, model.index(3, 0), &ready));
    QVERIFY(ready);
    const QImage plain = imageOf(m_painter.paintMediaTile(size, model.index(4, 0), &ready));
    QVERIFY(captioned != plain);
    // The caption sits at the bottom: the top rows are the icon's alone.
    QCOMPARE(captioned.copy(0, 0, 168, 30), plain.copy(0, 0, 168, 30));
}

void tst_ClipPainter::dragImage_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("five") << 5;
}

void tst_ClipPainter::dragImage()
{
    QFETCH(int, count);
    QStandardItemModel model;
    // Five distinct colours tell the stacked tiles apart. The first, darkCyan, is index 0 in every
    // row and so is always the top tile.
    const QColor colours[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkGreen, Qt::red, Qt::blue};
    for (const QColor &colour : colours)
        model.appendRow(colourItem(colour));
    QListView view;
    FrameDelegate delegate;
    // dragPixmap takes its frame from the view's delegate, so FrameDelegate must be set;
    // dragImageNeedsAFrameDelegate covers a view without it.
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    QModelIndexList indexes;
    for (int i = 0; i < count; ++i)
        indexes << model.index(i, 0);

    const QImage image = imageOf(m_painter.dragPixmap(&view, indexes));
    // The 176 x 112 hint less margins of 4 on each side and borders of 2 on each side leaves a 164
    // x 100 tile. The framed tile adds the borders back, giving 168 x 104.
    const QSize tile = kDelegateHint - QSize(8, 8) - QSize(4, 4);
    const QSize framed = tile + QSize(4, 4);
    const QImage single = imageOf(m_painter.dragPixmap(&view, {model.index(0, 0)}));
    QCOMPARE(single.size(), framed);
    // The corner pixel is the pressed border colour, and the centre pixel is the item's own
    // colour.
    QCOMPARE(QColor(single.pixel(0, 0)), kPressedBorder);
    QCOMPARE(QColor(single.pixel(framed.width() / 2, framed.height() / 2)), QColor(Qt::darkCyan));

    // Tiles behind the top one, turned by 1.5 and 2.25 degrees, 10 x 8 apart.
    QSize expected = framed;
    // At most two tiles show behind the top one, whatever the count: count 5 gives 2 and count 2
    // gives 1.
    const int behind = qMin(count, 3) - 1;
    for (int i = 1; i <= behind; ++i) {
        // Tile i behind is turned by (i + 1) * 0.75 degrees, so 1.5 for the first and 2.25 for the
        // second.
        const QPixmap turned = ClipPainter::rotatedPixmap(QPixmap(framed), (i + 1) * 0.75);
        const double radians = (i + 1) * 0.75 * M_PI / 180.0;
        // A w x h rectangle turned by a small angle is w cos + h sin wide: at 1.5 degrees, 168 *
        // 0.99966 + 104 * 0.02618 = 170.66, rounded up to 171. The 1e-9 stops ceil from lifting an
        // exact integer, and the check allows one pixel either way.
        const int width = int(std::ceil(framed.width() * std::cos(radians) +
                                        framed.height() * std::sin(radians) - 1e-9));
        QVERIFY(qAbs(turned.width() - width) <= 1);
        // The image grows to hold tile i turned and offset by (10i, 8i).
        expected = expected.expandedTo(QSize(10 * i, 8 * i) + turned.size());
    }
    QCOMPARE(image.size(), expected);

    // The top tile, with the count badge on its centre from two items on.
    QImage top = single;
    // From two items on, the reference has the count badge drawn centred on the top tile, the way
    // the drag image is expected to look.
    if (count > 1) {
        const QPixmap badge = m_painter.badgePixmap(QString::number(count));
        QPainter painter(&top);
        painter.drawPixmap(
            VorPainting::alignedRect(Qt::AlignCenter, top.rect(), badge.size()).topLeft(), badge);
    }
    // The framed area at the origin must equal this reference exactly, which also pins the top
    // tile to the top-left corner.
    QCOMPARE(image.copy(QRect(QPoint(0, 0), framed)), top);
    const QColor centre(image.pixel(framed.width() / 2, framed.height() / 2));
    // The centre stays darkCyan only with one item. With more, the badge covers it.
    QCOMPARE(centre == QColor(Qt::darkCyan), count == 1);
    if (count > 1) {
        // Something of the tiles behind shows below and right of the top one.
        QVERIFY(qAlpha(image.pixel(image.width() - 12, image.height() - 3)) > 0);
    }
}

// With only the view's default delegate there is no frame to read, and dragPixmap returns a null
// pixmap.
void tst_ClipPainter::dragImageNeedsAFrameDelegate()
{
    QStandardItemModel model;
    model.appendRow(colourItem(Qt::red));
    QListView view;
    view.setModel(&model);
    QVERIFY(m_painter.dragPixmap(&view, {model.index(0, 0)}).isNull());
}

// Renders every pixmap kind into a page at ratios 1 and 2 and saves each page under VVE_SHEET_DIR
// to be looked at. Its only checks are the waits for deliveries and the save itself.
void tst_ClipPainter::sheet()
{
    ThumbCache *cache = ThumbCache::instance();
    QStandardItemModel model;
    model.appendRow(photoItem());
    bool ready = true;
    // The first ask for the photo records a request and returns the generating placeholder.
    m_painter.paintMediaTile(QSize(168, 94), model.index(0, 0), &ready);
    QVERIFY(!ready);
    // A photo arrives.
    QImage photo(640, 400, QImage::Format_RGB32);
    {
        // Paints a sky gradient, hills and a sun, so that the photo tile has recognisable content.
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, 400);
        sky.setColorAt(0, QColor(80, 140, 220));
        sky.setColorAt(1, QColor(250, 200, 120));
        p.fillRect(photo.rect(), sky);
        p.setBrush(QColor(40, 90, 50));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(0, 400), QPoint(200, 180), QPoint(360, 300),
                                QPoint(480, 200), QPoint(640, 400)}));
        p.setBrush(QColor(255, 240, 180));
        p.drawEllipse(QPoint(520, 90), 40, 40);
    }
    // Delivers to the latest request's key. The wait on forgotten() ends once the cache has
    // handled the picture and called forget.
    m_producer.deliver(m_producer.requests().last().key, photo);
    QTRY_COMPARE(m_producer.forgotten(), 1);

    auto *video = new QStandardItem;
    video->setData(Enums::VideoClip, MediaLibraryModel::ClipTypeRole);
    video->setData(m_media.filePath(QStringLiteral("photo.jpg")), MediaLibraryModel::DecodePathRole);
    // Row 1 is a video on the same empty file with no picture delivered, so its tile shows the
    // generating state.
    model.appendRow(video);
    // Row 2 is audio whose decode path names a file that is never created.
    auto *audio = typedItem(Enums::AudioClip, QString(), QStringLiteral("Morning birds, long take.mp3"));
    audio->setData(m_media.filePath(QStringLiteral("missing.mp3")), MediaLibraryModel::DecodePathRole);
    model.appendRow(audio);
    QStandardItem *gradient = colourItem(Qt::black);
    // A gradient of unit length. colorThumb fits it to the swatch, as colourSwatchFitsGradient
    // checks.
    QLinearGradient fill(0, 0, 1, 1);
    fill.setColorAt(0, QColor(0xFD, 0xD4, 0x00));
    fill.setColorAt(1, QColor(0x78, 0x48, 0xA8));
    // A fixed id, so the swatch row below can ask colorThumb for the same "gradient" entry.
    gradient->setData(QStringLiteral("gradient"), MediaLibraryModel::UuidRole);
    gradient->setData(QBrush(fill), MediaLibraryModel::BrushRole);
    model.appendRow(gradient);
    model.appendRow(colourItem(QColor(0x00, 0x78, 0xD7)));
    model.appendRow(typedItem(Enums::EffectClip, QStringLiteral(":/png/filter-grayscale.png"),
                              QStringLiteral("Grayscale and a long second line")));
    model.appendRow(typedItem(Enums::TransitionClip, QStringLiteral(":/svg/transition-icon-random.svg"),
                              QStringLiteral("Random")));
    model.appendRow(typedItem(Enums::EffectClip, QString(), QStringLiteral("No icon")));

    QListView view;
    FrameDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);

    const VorStyle *style = VorStyle::instance();
    for (double ratio : {1.0, 2.0}) {
        // Every pixmap in this pass is made at this ratio. It is set back to 1.0 after the loop.
        m_painter.setDevicePixelRatio(ratio);
        // The photo's source at this ratio.
        const int before = m_producer.requests().size();
        m_painter.paintMediaTile(QSize(168, 94), model.index(0, 0));
        // The source is requested at a size that scales with the ratio, so the 2x pass can record
        // a new request. That request is delivered and awaited, so the tiles below show the photo
        // and not the placeholder.
        if (m_producer.requests().size() > before) {
            const int forgotten = m_producer.forgotten();
            m_producer.deliver(m_producer.requests().last().key, photo);
            QTRY_COMPARE(m_producer.forgotten(), forgotten + 1);
        }
        const QSize pageSize(1000, 760);
        // The page is sized in device pixels, 2000 x 1520 at ratio 2. Its device pixel ratio keeps
        // all drawing coordinates logical.
        QImage page(pageSize * ratio, QImage::Format_ARGB32_Premultiplied);
        page.setDevicePixelRatio(ratio);
        page.fill(style->color(1020));
        QPainter p(&page);
        p.setRenderHint(QPainter::TextAntialiasing);
        int y = 10;
        // Draws a section heading at the current y and moves y 28 down past it.
        const auto title = [&](const QString &text) {
            p.setPen(style->textColor());
            p.setFont(style->font(2, 1005));
            p.drawText(12, y + 18, text);
            y += 28;
        };
        title(QStringLiteral("Labels, badges, durations, titles"));
        int x = 12;
        // Draws at the running x and advances by the logical width plus gap, so 2x pixmaps are not
        // spaced twice as far apart.
        const auto put = [&](const QPixmap &pixmap, int gap = 12) {
            p.drawPixmap(x, y, pixmap);
            x += logicalSize(pixmap).width() + gap;
        };
        put(m_painter.badgePixmap(QStringLiteral("5")));
        put(m_painter.badgePixmap(QStringLiteral("2.0x")));
        put(m_painter.durationPixmap(Time::fromMsec(75000)));
        put(m_painter.durationPixmap(Time::fromMsec(3725000)));
        put(m_painter.labelPixmap(QColor(0x00, 0x78, 0xD7), QColor(), Qt::white, 0,
                                  QStringLiteral("Radius 0"), QSize()));
        put(m_painter.labelPixmap(QColor(0x29, 0x29, 0x29), QColor(0xFD, 0xD4, 0x00), Qt::white, 5,
                                  QStringLiteral("Bordered"), QSize()));
        put(m_painter.badgePixmap(QStringLiteral("A very long label that is elided"), QSize(120, 20)));
        put(m_painter.titlePixmap(QStringLiteral("Holiday by the sea"), QSize()));
        put(m_painter.titlePixmap(QStringLiteral("Holiday by the sea, day three"), QSize(90, 20)));
        y += 40;

        title(QStringLiteral("Missed file shade (with and without text)"));
        x = 12;
        const QPixmap thumb = cache->mediaThumbForModelIndex(model.index(0, 0), QSize(168, 94), ratio);
        // The photo thumbnail is drawn under the first two shades so their translucency shows over
        // a picture. The third shade sits on the page colour alone.
        p.drawPixmap(x, y, thumb);
        put(m_painter.missedFilePixmap(QSize(168, 94), m_painter.missedFileText()));
        p.drawPixmap(x, y, thumb);
        put(m_painter.missedFilePixmap(QSize(168, 94), QString()));
        put(m_painter.missedFilePixmap(QSize(168, 94), QStringLiteral("A file with a much longer text that wraps")));
        y += 110;

        title(QStringLiteral("Tiles: photo, video (generating), audio (no file), gradient, "
                             "colour, effect, transition, no icon"));
        x = 12;
        for (int row = 0; row < model.rowCount(); ++row) {
            // A dark backing one pixel larger than each tile shows where transparent tiles end.
            p.fillRect(QRect(x - 1, y - 1, 110, 64), QColor(0x29, 0x29, 0x29));
            put(m_painter.paintMediaTile(QSize(108, 62), model.index(row, 0)), 10);
        }
        y += 80;

        title(QStringLiteral("Placeholders and swatches"));
        x = 12;
        // Each placeholder is drawn over a dark box of the same size, so its transparent parts
        // stay visible.
        for (int type : {int(Enums::VideoClip), int(Enums::AudioClip), int(Enums::PhotoClip)}) {
            p.fillRect(QRect(x, y, 120, 80), QColor(0x29, 0x29, 0x29));
            put(cache->generatingThumb(type, QSize(120, 80), ratio), 10);
        }
        for (int type : {int(Enums::VideoClip), int(Enums::AudioClip), int(Enums::PhotoClip),
                         int(Enums::TextClip)}) {
            p.fillRect(QRect(x, y, 120, 80), QColor(0x29, 0x29, 0x29));
            put(cache->noMediaThumb(type, QSize(120, 80), ratio), 10);
        }
        put(cache->colorThumb(QStringLiteral("gradient"), QBrush(fill), QSize(80, 80), ratio), 10);
        y += 100;

        title(QStringLiteral("Drag images: one, two, five items; audio"));
        x = 12;
        // Drag images of one, two and five items, then a pair led by the audio item whose file
        // does not exist.
        put(m_painter.dragPixmap(&view, {model.index(0, 0)}), 30);
        put(m_painter.dragPixmap(&view, {model.index(3, 0), model.index(4, 0)}), 30);
        QModelIndexList five;
        for (int row : {0, 3, 4, 5, 6})
            five << model.index(row, 0);
        put(m_painter.dragPixmap(&view, five), 30);
        put(m_painter.dragPixmap(&view, {model.index(2, 0), model.index(0, 0)}), 30);
        p.end();
        // One file per ratio; the 2x page gets the @2x suffix.
        const QString path = QStringLiteral(VVE_SHEET_DIR) +
                             (ratio == 1.0 ? QStringLiteral("/clip_painter_sheet.png")
                                           : QStringLiteral("/clip_painter_sheet@2x.png"));
        QVERIFY(page.save(path));
    }
    // Sets the ratio back to 1.0 for any test that runs after this one.
    m_painter.setDevicePixelRatio(1.0);
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_ClipPainter>(argc, argv, QStringLiteral("tst_clippainter"));
}

#include "tst_clippainter.moc"
