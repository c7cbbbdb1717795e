/*
 * Renders storyboard clip tiles into images and checks their pixels: speed and reverse badges, the
 * duration button on photo and colour tiles, the title strip while a video thumbnail is
 * generating, captions, audio title eliding, the silence tile, audio column lines and an
 * off-screen tile. Each test builds a TileBoard, fills its media library with addItems, adds clips
 * and shows the board. It then grabs tiles over a known colour and compares them, with diffBox,
 * against a plain twin or a computed rectangle. Thumbnails come from a fake producer that
 * initTestCase installs in the shared ThumbCache, and a test releases pictures by delivering to
 * the producer's recorded requests. sheet() lays many tiles out on one page and saves it as a PNG.
 */
#include "../thumbs/fakethumbproducer.h"
#include "tilefixture.h"
#include "ui/properties/durationpopupbutton.h"
#include "ui/thumbs/thumbcache.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>
#include <QtTest>

namespace {

// The background grab() fills before rendering; hiddenTilePaintsNothing checks that it still shows
// through where nothing was drawn.
const QColor Under(0x20, 0x60, 0x20);
// One flat colour for delivered thumbnails, so two ready video tiles paint identically and diffBox
// can compare them.
const QColor ThumbColor(0x30, 0x50, 0x90);
// audioTitleElided expects this title to be cut at 300 px but still partly drawn.
const QString LongTitle =
    QStringLiteral("A rather long title of a song that goes on and on and on.mp3");

// The tile as the screen shows it, over a known colour.
QImage grab(QWidget *tile, const QColor &under = Under)
{
    const double ratio = tile->devicePixelRatioF();
    // The image is sized in device pixels and carries the ratio, so render() keeps working in
    // logical coordinates.
    QImage image(tile->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Filling first makes transparent parts of the tile show a known colour.
    image.fill(under);
    // With only DrawChildren set, Qt leaves out the window background, so only what the tile
    // paints and its children, such as the duration button, land on the fill.
    tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The bounding box, in logical pixels, of the pixels that differ.
QRect diffBox(const QImage &a, const QImage &b)
{
    // A null QRect united with another gives the other, so the first differing pixel starts the
    // box and an empty result means the images matched.
    QRect box;
    const double ratio = a.devicePixelRatio();
    // Both images must be at least as large as a, since only a's size bounds the loops.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(int(x / ratio), int(y / ratio), 1, 1);
    return box;
}

bool hasLightPixel(const QImage &image, const QRect &logical)
{
    const double ratio = image.devicePixelRatio();
    // The logical rectangle is scaled to device pixels and clipped to the image; at ratio 2,
    // QRect(8, 8, 150, 24) becomes (16, 16, 300, 48), and any part beyond the tile is dropped.
    const QRect area(QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio)
                         .toRect()
                         .intersected(image.rect()));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                return true;
    return false;
}

QSize logicalSize(const QPixmap &pixmap)
{
    const double r = pixmap.devicePixelRatio();
    // Rounds device size over ratio; a 41 px pixmap at ratio 2 gives 20.5, which qRound makes 21.
    return QSize(qRound(pixmap.width() / r), qRound(pixmap.height() / r));
}

} // namespace

class tst_SimpleTimelineTilePainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void speedAndReverseBadges_data();
    void speedAndReverseBadges();
    void photoAndColourHaveDurationButton_data();
    void photoAndColourHaveDurationButton();
    void generatingVideoShowsTitleUntilReady();
    void captionIsClickable();
    void captionLookedUpOnceMore();
    void audioTitleElided_data();
    void audioTitleElided();
    void silenceTileHasStripesAndTitleOnly();
    void audioColumnLinesFollowGraphicColumns();
    void hiddenTilePaintsNothing();
    void sheet();

private:
    void addItems(TileBoard &board);
    QString readyVideo(TileBoard &board, const QString &library = QStringLiteral("{videoU}"));
    // Lives for the whole run and is given to ThumbCache in initTestCase, so requests from every
    // test collect in it.
    FakeThumbProducer m_producer;
    // Holds the empty media files addItems creates, named after the item titles.
    QTemporaryDir m_media;
};

void tst_SimpleTimelineTilePainting::initTestCase()
{
    // Registers the builtin resource set so that resource paths such as the reverse icon resolve
    // in this binary.
    Q_INIT_RESOURCE(builtin);
    // Lets QSignalSpy store the page argument of showPropertyPageRequest, which captionIsClickable
    // reads back with value<UiEnums::Page>().
    qRegisterMetaType<UiEnums::Page>();
    ThumbCache *cache = ThumbCache::instance();
    QVERIFY(cache);
    // The cache asks these functions for its producer and folder, so every thumbnail request
    // reaches m_producer.
    cache->setProducerSource([this] { return &m_producer; });
    cache->setFolderSource([] { return QString(); });
}

void tst_SimpleTimelineTilePainting::addItems(TileBoard &board)
{
    // Video files exist, so that their thumbnails are asked for.
    auto titled = [this](MediaLibraryItem it, const QString &title) {
        it.title = title;
        // An untitled item still needs a file, so it gets "untitled.mp4" in the temporary folder.
        const QString name = title.isEmpty() ? QStringLiteral("untitled.mp4") : title;
        it.aliasFilePath = m_media.filePath(name);
        QFile file(it.aliasFilePath);
        file.open(QIODevice::WriteOnly);
        return it;
    };
    using DocTest::item;
    using DocTest::sec;
    // Two videos, one titled and one untitled, and two audio items, one of them with the long
    // title; tests pick between them by library uuid.
    DocTest::addToLibrary(
        board.doc.data(),
        {titled(item(Enums::VideoClip, QStringLiteral("{videoT}"), sec(10), QSize(1920, 1080)),
                QStringLiteral("Holiday at the sea.mp4")),
         titled(item(Enums::VideoClip, QStringLiteral("{videoU}"), sec(10), QSize(1920, 1080)),
                QString()),
         titled(item(Enums::AudioClip, QStringLiteral("{audioT}"), sec(20)), LongTitle),
         titled(item(Enums::AudioClip, QStringLiteral("{audioS}"), sec(20)),
                QStringLiteral("Song.mp3"))});
}

// A video tile whose thumbnail has arrived, all in one colour.
QString tst_SimpleTimelineTilePainting::readyVideo(TileBoard &board, const QString &library)
{
    // Appends at the row's current end, so each call places a new video right after the previous
    // clip; the undo stack is then cleared.
    const QString uuid = board.doc->addClip(Enums::VideoClip, board.row, library,
                                            board.trackEnd(board.row), DocTest::sec(10));
    board.doc->undoStack()->clear();
    return uuid;
}

void tst_SimpleTimelineTilePainting::speedAndReverseBadges_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("expected"); // "none", "speed", "reverse-left", "reverse-above"
    QTest::newRow("speed exactly one") << 1.0 << false << "none";
    // A speed off by 1e-13 must still count as one and draw no badge.
    QTest::newRow("speed one within tolerance") << 1.0 + 1e-13 << false << "none";
    QTest::newRow("speed 1.5") << 1.5 << false << "speed";
    QTest::newRow("speed 0.5") << 0.5 << false << "speed";
    QTest::newRow("reverse with speed") << 1.5 << true << "reverse-left";
    QTest::newRow("reverse alone") << 1.0 << true << "reverse-above";
}

void tst_SimpleTimelineTilePainting::speedAndReverseBadges()
{
    QFETCH(double, speed);
    QFETCH(bool, reverse);
    QFETCH(QString, expected);
    TileBoard board;
    addItems(board);
    const QString uuid = readyVideo(board);
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    // A second, unchanged video tile shown beside the first.
    SimpleTimelineClipWidget *plain = board.tile(readyVideo(board));
    plain->move(200, 0);
    QVERIFY(board.show());
    // Taken after show, so only what the property changes add can differ from it.
    const QImage before = grab(tile);
    // Reverse is written to the document as well as announced, while speed is only announced to
    // the tile.
    if (reverse)
        board.doc->setClipProperty(uuid, ClipProperties::Reverse, true);
    tile->onClipPropertyChanged(ClipProperties::Speed, speed);
    if (reverse)
        tile->onClipPropertyChanged(ClipProperties::Reverse, true);
    const QImage after = grab(tile);
    const QRect box = diffBox(before, after);

    // Where the label sits: bottom right inside the 8 px margins.
    const QSize label = logicalSize(tile->durationPixmap(board.doc->clip(uuid)->duration()));
    const QRect labelRect(
        QPoint(tile->width() - 8 - label.width(), tile->height() - 8 - label.height()), label);
    // Formatting with 'g' and precision -1 gives the shortest form, so 1.5 becomes "x1.5" and 0.5
    // "x0.5", the text whose pixmap gives the badge size.
    const QSize badge =
        logicalSize(tile->badgePixmap(QStringLiteral("x%1").arg(speed, 0, 'g', -1)));
    // The speed badge is right-aligned with the label and sits 4 px above it; right() is x + width
    // - 1, hence the + 1.
    const QRect speedRect(
        QPoint(labelRect.right() - badge.width() + 1, labelRect.y() - 4 - badge.height()), badge);
    const QSize icon = VorIconsProvider::instance()->icon(":/svg/reverse-20.svg").size();
    if (expected == QLatin1String("none")) {
        QVERIFY2(box.isEmpty(), qPrintable(QStringLiteral("changed %1,%2 %3x%4")
                                               .arg(box.x())
                                               .arg(box.y())
                                               .arg(box.width())
                                               .arg(box.height())));
    } else if (expected == QLatin1String("speed")) {
        QVERIFY(!box.isEmpty());
        QVERIFY2(speedRect.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(box.x())
                                                         .arg(box.y())
                                                         .arg(box.width())
                                                         .arg(box.height())));
        // The changed area must reach exactly the badge's right edge and end above the label.
        QCOMPARE(box.right(), speedRect.right());
        QVERIFY(box.bottom() < labelRect.top());
    } else if (expected == QLatin1String("reverse-left")) {
        // With both, the reverse icon sits 4 px left of the speed badge at the same top, and the
        // changed area must start at the icon's left edge.
        const QRect reverseRect(QPoint(speedRect.x() - 4 - icon.width(), speedRect.y()), icon);
        QVERIFY(box.intersects(reverseRect));
        QVERIFY((speedRect | reverseRect).contains(box));
        QCOMPARE(box.left(), reverseRect.left());
    } else {
        // Reverse alone puts the icon where the speed badge would be, so the changed area must
        // equal that rectangle exactly.
        const QRect reverseRect(
            QPoint(labelRect.right() - icon.width() + 1, labelRect.y() - 4 - icon.height()), icon);
        QCOMPARE(box, reverseRect);
    }
}

void tst_SimpleTimelineTilePainting::photoAndColourHaveDurationButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("photo") << "P";
    QTest::newRow("colour") << "C";
}

void tst_SimpleTimelineTilePainting::photoAndColourHaveDurationButton()
{
    QFETCH(QString, kind);
    TileBoard board;
    addItems(board);
    const QString uuid = board.add(kind);
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    QVERIFY(board.show());
    auto *button = tile->findChild<DurationPopupButton *>();
    QVERIFY(button);
    const QImage plain = grab(tile);
    QCOMPARE(button->text(), board.doc->clip(uuid)->duration().toString());
    // The button takes the label's place at the bottom right.
    QCOMPARE(button->geometry().right(), tile->width() - 8 - 1);
    QCOMPARE(button->geometry().bottom(), tile->height() - 8 - 1);
    // A speed change on a photo or colour tile must change no pixel at all.
    tile->onClipPropertyChanged(ClipProperties::Speed, 2.0);
    QVERIFY(diffBox(plain, grab(tile)).isEmpty());
    board.doc->setClipProperty(uuid, ClipProperties::Reverse, true);
    tile->onClipPropertyChanged(ClipProperties::Reverse, true);
    const QSize icon = VorIconsProvider::instance()->icon(":/svg/reverse-20.svg").size();
    const QRect durationRect = button->geometry();
    // The reverse icon sits 4 px above the duration button and is right-aligned with it.
    const QRect reverseRect(
        QPoint(durationRect.right() - icon.width() + 1, durationRect.y() - 4 - icon.height()),
        icon);
    QCOMPARE(diffBox(plain, grab(tile)), reverseRect);
}

void tst_SimpleTimelineTilePainting::generatingVideoShowsTitleUntilReady()
{
    TileBoard board;
    addItems(board);
    // The titled and untitled videos differ only in the title, so diffing their generating tiles
    // locates the title strip.
    const QString titled = readyVideo(board, QStringLiteral("{videoT}"));
    const QString untitled = readyVideo(board);
    SimpleTimelineClipWidget *tile = board.tile(titled);
    SimpleTimelineClipWidget *other = board.tile(untitled);
    other->move(200, 0);
    QSignalSpy done(tile, &SimpleTimelineClipWidget::thumbGeneratingDone);
    QVERIFY(board.show());
    const QImage generating = grab(tile);
    const QImage generatingOther = grab(other);
    // The strip: the top 40 px shaded and the title in it, nothing below.
    const QRect strip = diffBox(generating, generatingOther);
    QVERIFY(!strip.isEmpty());
    QCOMPARE(strip.top(), 0);
    QVERIFY(strip.bottom() < 40);
    QVERIFY(hasLightPixel(generating, QRect(8, 8, 150, 24)));
    QCOMPARE(done.count(), 0);

    QImage picture(32, 18, QImage::Format_ARGB32);
    picture.fill(ThumbColor);
    // Delivers to every request recorded so far, not only to this test's.
    for (const FakeThumbProducer::Request &r : m_producer.requests())
        m_producer.deliver(r.key, picture);
    // Delivery may finish later, so the count is polled while events are processed.
    QTRY_COMPARE(done.count(), 1);
    const QImage ready = grab(tile);
    QCOMPARE(done.count(), 1);
    QVERIFY(!hasLightPixel(ready, QRect(8, 8, 150, 24)));
    // Once the picture is there, the titled tile must look like the untitled one, so the title is
    // no longer drawn.
    QVERIFY(diffBox(ready, grab(other)).isEmpty());
    grab(tile);
    QCOMPARE(done.count(), 1);
}

void tst_SimpleTimelineTilePainting::captionIsClickable()
{
    TileBoard board;
    addItems(board);
    const QString uuid = readyVideo(board);
    // The caption lies on the text track above the row, covers 0–3 s, and its HTML holds a tab, a
    // newline and an unclosed tag.
    const QString textTrack = board.doc->textTrackAbove(board.row);
    const QString caption = board.doc->addClip(Enums::TextClip, textTrack,
                                               QStringLiteral("{preset}"), Time(), DocTest::sec(3));
    QVERIFY(!caption.isEmpty());
    board.doc->setClipProperty(caption, ClipProperties::Html,
                               QStringLiteral("Hello\tthere\nfriends <b>"));
    // The video lists the caption's uuid among its text effects, which is what links the two.
    board.doc->setClipProperty(uuid, ClipProperties::TextEffects, QStringList{caption});
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    QVERIFY(board.show());
    QImage picture(32, 18, QImage::Format_ARGB32);
    picture.fill(ThumbColor);
    // A paint first, so the tile has asked for its thumbnail before the deliveries below.
    grab(tile);
    for (const FakeThumbProducer::Request &r : m_producer.requests())
        m_producer.deliver(r.key, picture);
    // Clickable once the picture is there (before, the strip could be the title's).
    QTRY_COMPARE((grab(tile), tile->toolTipText(QPoint(12, 14))), QStringLiteral("Change text"));
    QVERIFY(hasLightPixel(grab(tile), QRect(8, 8, 150, 24)));
    // A point below the strip gives no tooltip.
    QCOMPARE(tile->toolTipText(QPoint(12, 150)), QString());
    QSignalSpy pages(tile, &SimpleTimelineClipWidget::showPropertyPageRequest);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(12, 14));
    QCOMPARE(pages.count(), 1);
    // The second signal argument is the page asked for, which must be the text page.
    QCOMPARE(pages.at(0).at(1).value<UiEnums::Page>(), UiEnums::Page::Prop_Text);
}

void tst_SimpleTimelineTilePainting::captionLookedUpOnceMore()
{
    TileBoard board;
    addItems(board);
    const QString uuid = readyVideo(board);
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    QVERIFY(board.show());
    const QRect strip(8, 8, 150, 24);
    QVERIFY(!hasLightPixel(grab(tile), strip));
    // Announced before the caption is in the document; it arrives before the second look.
    tile->onClipPropertyChanged(ClipProperties::TextEffects, QStringList{"{later}"});
    QVERIFY(!hasLightPixel(grab(tile), strip));
    const QString textTrack = board.doc->textTrackAbove(board.row);
    QSharedPointer<DocClip> caption(new DocClip(Enums::TextClip, textTrack,
                                                DocTest::item(Enums::TextClip, "{preset}"), Time(),
                                                DocTest::sec(3), QStringLiteral("{later}")));
    caption->setProperty(ClipProperties::Html, QStringLiteral("Caption"));
    // Loading a clip with the announced uuid lets the tile's second lookup find it, and the light
    // strip must then appear.
    board.doc->loadClip(caption, textTrack);
    QTRY_VERIFY(hasLightPixel(grab(tile), strip));
    // One that never comes: looked up twice, then simply not shown.
    tile->onClipPropertyChanged(ClipProperties::TextEffects, QStringList{"{never}"});
    QCoreApplication::processEvents();
    // Gives the second lookup time to run; the strip must still be dark after it.
    QTest::qWait(5);
    QVERIFY(!hasLightPixel(grab(tile), strip));
}

void tst_SimpleTimelineTilePainting::audioTitleElided_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<bool>("text");
    QTest::newRow("wide, whole") << "{audioS}" << 600 << false << true;
    QTest::newRow("long title elided") << "{audioT}" << 300 << true << true;
    // At 18 px the title is reported as elided, yet no text pixels may be drawn.
    QTest::newRow("too narrow for more than the ellipsis") << "{audioT}" << 18 << true << false;
}

void tst_SimpleTimelineTilePainting::audioTitleElided()
{
    QFETCH(QString, library);
    QFETCH(int, width);
    TileBoard board;
    addItems(board);
    const QString uuid =
        board.doc->addClip(Enums::AudioClip, board.audioTrack, library, Time(), DocTest::sec(20));
    SimpleTimelineClipWidget *tile = board.tile(uuid, width);
    // An untitled audio tile of the same width, set off to the right, serves as the picture
    // without text.
    SimpleTimelineClipWidget *bare = board.tile(board.add(QStringLiteral("A")), width);
    bare->move(width + 20, 0);
    QVERIFY(board.show());
    const QImage image = grab(tile);
    QFETCH(bool, elided);
    const QString title =
        library == QLatin1String("{audioT}") ? LongTitle : QStringLiteral("Song.mp3");
    // The tooltip shows the full title only when it is elided, and is empty otherwise.
    QCOMPARE(tile->toolTipText(QPoint(5, 5)), elided ? title : QString());
    QFETCH(bool, text);
    // The untitled tile of the same width shows the same picture but the text.
    QCOMPARE(!diffBox(image, grab(bare)).isEmpty(), text);
}

void tst_SimpleTimelineTilePainting::silenceTileHasStripesAndTitleOnly()
{
    TileBoard board;
    addItems(board);
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("S")), 400);
    QVERIFY(board.show());
    const QImage image = grab(tile);
    const QColor fill = VorStyle::instance()->color(1004);
    QSet<QRgb> row;
    for (int x = 0; x < image.width(); ++x) {
        // No pixel on the middle row may equal this style colour, and the row must hold more than
        // two colours, which is how the stripes are detected.
        QVERIFY(QColor(image.pixel(x, image.height() / 2)) != fill);
        row.insert(image.pixel(x, image.height() / 2));
    }
    QVERIFY(row.size() > 2);
    // The title on the left, no label on the right.
    QVERIFY(hasLightPixel(image, QRect(5, 2, 100, 22)));
    // The right part of the tile must hold no light pixels, as no label is drawn there, and the
    // tile has no close button.
    QVERIFY(!hasLightPixel(image, QRect(300, 0, 100, 26)));
    QVERIFY(tile->closeButtonRect().isEmpty());
}

void tst_SimpleTimelineTilePainting::audioColumnLinesFollowGraphicColumns()
{
    TileBoard board;
    addItems(board);
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("A")), 600);
    tile->move(50, 0);
    QVERIFY(board.show());
    const QImage image = grab(tile);
    // lighter(110) gives the style colour at 110 % brightness, the colour the column lines are
    // expected to have.
    const QRgb line = VorStyle::instance()->color(1004).lighter(110).rgb();
    const double r = image.devicePixelRatio();
    // The row two logical pixels above the bottom edge, in device pixels.
    const int y = int(image.height() - 2 * r);
    // The columns of the graphic row fall every 169 px after its left margin of 16.
    const int first = 169 - ((50 - 16) % 169);
    QCOMPARE(image.pixel(int((first - 1) * r), y), line);
    QCOMPARE(image.pixel(int((first - 1 + 169) * r), y), line);
    QVERIFY(image.pixel(int((first + 20) * r), y) != line);
}

void tst_SimpleTimelineTilePainting::hiddenTilePaintsNothing()
{
    TileBoard board;
    addItems(board);
    SimpleTimelineClipWidget *tile = board.tile(readyVideo(board));
    // Far outside the board, so the test expects the tile to count as hidden.
    tile->move(5000, 0);
    QVERIFY(board.show());
    const int requests = m_producer.requests().size();
    const QImage image = grab(tile);
    // Nothing asked of the cache, nothing drawn.
    QCOMPARE(m_producer.requests().size(), requests);
    QCOMPARE(image.pixel(10, 10), Under.rgb());
}

void tst_SimpleTimelineTilePainting::sheet()
{
    TileBoard board;
    addItems(board);
    struct Cell
    {
        QString caption;
        QString uuid;
        int width;
        // Runs on the tile after the board is shown; width 0 marks graphic cells, which take the
        // board's default width.
        std::function<void(SimpleTimelineClipWidget *)> prepare;
    };
    QVector<Cell> graphic;
    QVector<Cell> audio;
    const auto nothing = [](SimpleTimelineClipWidget *) {};
    graphic << Cell{"video, generating", readyVideo(board, QStringLiteral("{videoT}")), 0, nothing};
    const QString fast = readyVideo(board);
    // Captures board and fast by reference; it runs in the loop after show, while both still
    // exist.
    graphic << Cell{"video x1.5 reversed", fast, 0, [&](SimpleTimelineClipWidget *t) {
                        board.doc->setClipProperty(fast, ClipProperties::Reverse, true);
                        t->onClipPropertyChanged(ClipProperties::Speed, 1.5);
                    }};
    graphic << Cell{"photo", board.add(QStringLiteral("P")), 0, nothing};
    graphic << Cell{"colour", board.add(QStringLiteral("C")), 0, nothing};
    graphic << Cell{"missing video", board.add(QStringLiteral("V!")), 0, nothing};
    const QString withBadges = readyVideo(board);
    board.doc->setClipProperty(withBadges, ClipProperties::VideoEffects, QStringList{"{f}"});
    board.doc->setClipProperty(withBadges, ClipProperties::MotionEffects, QStringList{"{m}"});
    board.doc->setClipProperty(withBadges, ClipProperties::FrameScaleStrategy,
                               QVariant::fromValue(Enums::Crop));
    board.doc->setClipProperty(withBadges, ClipProperties::CropRect, QRectF(0.1, 0.1, 0.5, 0.5));
    graphic << Cell{"badges", withBadges, 0, nothing};
    const QString captioned = readyVideo(board);
    const QString caption =
        board.doc->addClip(Enums::TextClip, board.doc->textTrackAbove(board.row),
                           QStringLiteral("{preset}"), Time(), DocTest::sec(3));
    board.doc->setClipProperty(caption, ClipProperties::Html,
                               QStringLiteral("A caption long enough to be cut"));
    board.doc->setClipProperty(captioned, ClipProperties::TextEffects, QStringList{caption});
    graphic << Cell{"caption", captioned, 0, nothing};

    audio << Cell{"audio",
                  board.doc->addClip(Enums::AudioClip, board.audioTrack, QStringLiteral("{audioS}"),
                                     Time(), DocTest::sec(20)),
                  420, nothing};
    audio << Cell{"long title",
                  board.doc->addClip(Enums::AudioClip, board.audioTrack, QStringLiteral("{audioT}"),
                                     Time(), DocTest::sec(20)),
                  300, nothing};
    const QString looping = board.doc->addClip(
        Enums::AudioClip, board.audioTrack, QStringLiteral("{audioS}"), Time(), DocTest::sec(20));
    board.doc->setClipProperty(looping, ClipProperties::Loop, true);
    audio << Cell{"looping", looping, 420, nothing};
    audio << Cell{"narrow", board.add(QStringLiteral("A")), 60, nothing};
    audio << Cell{"silence", board.add(QStringLiteral("S")), 420, nothing};
    audio << Cell{"missing", board.add(QStringLiteral("A!")), 420, nothing};

    QList<SimpleTimelineClipWidget *> tiles;
    int x = 0;
    for (Cell &c : graphic) {
        SimpleTimelineClipWidget *t = board.tile(c.uuid);
        t->move(x, 0);
        x += t->width() + 1;
        tiles << t;
    }
    // The window is at least 1300 px wide, and both rows are stretched to its width.
    board.window.resize(qMax(x, 1300), 400);
    board.graphicRow->resize(board.window.width(), 240);
    board.audioRow->resize(board.window.width(), 30);
    QList<SimpleTimelineClipWidget *> audioTiles;
    for (Cell &c : audio)
        audioTiles << board.tile(c.uuid, c.width);
    QVERIFY(board.show());
    for (int i = 0; i < graphic.size(); ++i)
        graphic[i].prepare(tiles[i]);
    // A paint first, so thumbnail requests exist before delivery.
    grab(tiles[0]);
    QImage picture(64, 36, QImage::Format_ARGB32);
    QPainter pp(&picture);
    QLinearGradient g(0, 0, 64, 36);
    g.setColorAt(0, QColor(0x2E, 0x6B, 0xA8));
    g.setColorAt(1, QColor(0xE0, 0x9A, 0x3C));
    pp.fillRect(picture.rect(), g);
    pp.end();
    for (const FakeThumbProducer::Request &r : m_producer.requests())
        if (!r.path.endsWith(QStringLiteral("Holiday at the sea.mp4")))
            m_producer.deliver(r.key, picture);
    // A short wait lets the delivered pictures reach their tiles before the page is drawn.
    QTest::qWait(20);
    // Index 5 is the "badges" cell, drawn checked.
    tiles[5]->setChecked(true);

    const double ratio = board.window.devicePixelRatioF();
    const int width = x + 20;
    // 236 + 40 px for the graphic band and captions, 46 px per audio tile and a 20 px margin; six
    // audio cells give 572 px.
    const int height = 236 + 40 + audio.size() * 46 + 20;
    QImage page(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(ratio);
    page.fill(QColor(0x1D, 0x1D, 0x1D));
    QPainter p(&page);
    p.setPen(Qt::white);
    for (int i = 0; i < tiles.size(); ++i) {
        // Each tile is grabbed over the page colour so that its surroundings blend in, then drawn
        // at its row position plus a 10 px margin.
        p.drawImage(QPoint(10 + tiles[i]->x(), 10), grab(tiles[i], page.pixelColor(0, 0)));
        p.drawText(QPoint(10 + tiles[i]->x(), 262), graphic[i].caption);
    }
    int y = 280;
    for (int i = 0; i < audioTiles.size(); ++i) {
        p.drawImage(QPoint(10, y), grab(audioTiles[i], page.pixelColor(0, 0)));
        p.drawText(QPoint(440, y + 18), audio[i].caption);
        y += 46;
    }
    p.end();
    const QString path =
        QStringLiteral(VVE_SHEET_DIR "/storyboard_tiles_sheet_%1x.png").arg(qRound(ratio));
    QVERIFY2(page.save(path), qPrintable(path));
}

int main(int argc, char **argv)
{
    return runTileTest<tst_SimpleTimelineTilePainting>(
        argc, argv, QStringLiteral("tst_simpletimelinetilepainting"));
}

#include "tst_simpletimelinetilepainting.moc"
