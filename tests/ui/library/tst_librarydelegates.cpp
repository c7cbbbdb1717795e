/*
 * Tests the media and simple library delegates by painting tiles into images and checking sizes,
 * where marks and badges appear, and border colours. Each test first builds a QStandardItemModel
 * whose rows carry MediaLibraryModel roles, through mediaItem. initTestCase sets up the state the
 * tests share: settings stored in a temporary folder, the thumb cache fed by a fake producer, and
 * one list view that parents each delegate. init resets the icon size before every test.
 * deliverPhoto answers the pending thumbnail request so that a tile shows a picture. The last test
 * paints a sheet of tiles and saves it at ratios 1 and 2.
 */
#include "../../common/programuitestapp.h"
#include "../thumbs/fakethumbproducer.h"
#include "repositories/medialibrarymodel.h"
#include "shared/settingsprovider.h"
#include "tilepictures.h"
#include "ui/library/medialibrarydelegate.h"
#include "ui/library/simplelibrarydelegate.h"
#include "ui/thumbs/thumbcache.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorstatecolors.h"

#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace tilepictures;

namespace {

const QString kUsedIcon = QStringLiteral(":/svg/library-item-is-used.svg");
const QString kNoAudioIcon = QStringLiteral(":/svg/library-item-no-audio.svg");
const QColor kOutline(0x7E, 0x7E, 0x7E);
const QColor kPressedBorder(0xFD, 0xD4, 0x00);
const QString kLongTitle = QStringLiteral("Our long summer holiday by the sea, day three.mp4");

// Turns physical pixmap pixels back into logical ones, so that badge sizes compare with rects in
// painted images at any ratio.
QSize logicalSize(const QPixmap &pixmap)
{
    return QSize(qRound(pixmap.width() / pixmap.devicePixelRatio()),
                 qRound(pixmap.height() / pixmap.devicePixelRatio()));
}

} // namespace

class tst_LibraryDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void mediaTileSizes_data();
    void mediaTileSizes();
    void sizeIsComputedOncePerInvalidation();
    void iconSizeSettingResizes();
    void usedAndNoAudioMarks_data();
    void usedAndNoAudioMarks();
    void titleOnlyOverPlaceholders();
    void titleKeepsClearOfTheDeleteButton();
    void pressedOnlyWithAttention_data();
    void pressedOnlyWithAttention();
    void simpleTileOrderBadge_data();
    void simpleTileOrderBadge();
    void simpleTileSizes();
    void colorForStateLookup_data();
    void colorForStateLookup();
    void sheet();

private:
    // The caller takes ownership of the returned item, normally by appending it to a model.
    QStandardItem *mediaItem(int type, const QString &title);
    // Maps a tile size to the inner rect where the picture goes. Marks and badges are placed
    // relative to this rect.
    QRect contentRect(const QSize &item) const;
    void deliverPhoto(const QModelIndex &index, MediaLibraryDelegate *delegate, const QSize &size,
                      double ratio = 1.0);

    // Stands in for thumbnail production. The thumb cache asks it for pictures, and deliverPhoto
    // answers them.
    FakeThumbProducer m_producer;
    QTemporaryDir m_dir;
    QListView *m_view = nullptr;
    // Incremented for every mediaItem, so each item gets a distinct uuid.
    int m_serial = 0;
};

void tst_LibraryDelegates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Parented to qApp, so the settings live for the whole run and write into the temporary
    // folder.
    new SettingsProvider(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         qApp);
    QVERIFY(SettingsProvider::instance());
    ThumbCache *cache = ThumbCache::instance();
    QVERIFY(cache);
    cache->setProducerSource([this] { return &m_producer; });
    cache->setFolderSource([] { return QString(); });
    // Creates an empty photo.jpg that every mediaItem uses as its decode path.
    QFile photo(m_dir.filePath(QStringLiteral("photo.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    // Parents the delegates. Its 600 x 400 size is never used as a viewport width, because the
    // tests set that width themselves.
    m_view = new QListView;
    m_view->resize(600, 400);
}

void tst_LibraryDelegates::init()
{
    // mediaTileSizes and iconSizeSettingResizes change this setting, so each test starts again
    // from Large.
    SettingsProvider::instance()->set_libraryIconSize(UiEnums::LibraryIconSize::Large);
}

QStandardItem *tst_LibraryDelegates::mediaItem(int type, const QString &title)
{
    auto *item = new QStandardItem;
    item->setData(type, MediaLibraryModel::ClipTypeRole);
    // Pads the serial to 12 decimal digits, for example serial 7 gives 000000000007 as the last
    // group.
    item->setData(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(++m_serial, 12, 10,
                                                                      QLatin1Char('0')),
                  MediaLibraryModel::UuidRole);
    item->setData(title, MediaLibraryModel::TitleRole);
    item->setData(m_dir.filePath(QStringLiteral("photo.jpg")), MediaLibraryModel::DecodePathRole);
    // Only video and audio tiles get a duration of 75 seconds.
    if (type == Enums::VideoClip || type == Enums::AudioClip)
        item->setData(QVariant::fromValue(Time::fromMsec(75000)), MediaLibraryModel::DurationRole);
    return item;
}

QRect tst_LibraryDelegates::contentRect(const QSize &item) const
{
    // Frame margins (1, 1, 2, 2) and 6-pixel borders.
    return QRect(QPoint(0, 0), item).adjusted(7, 7, -8, -8);
}

void tst_LibraryDelegates::mediaTileSizes_data()
{
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("content");

    // A hint of 134 plus the 15-pixel frame gives 149 per tile, and four columns take 596 of the
    // 600 pixels.
    QTest::newRow("large, 10 items, 600: four columns") << 0 << 10 << 600 << 134;
    QTest::newRow("large, 3 items, 1000: base size") << 0 << 3 << 1000 << 179;
    QTest::newRow("small, 50: one column below the minimum") << 1 << 10 << 50 << 32;
    // Small tiles: 104 + 15 = 119, and five columns take 595 of the 600 pixels.
    QTest::newRow("small, 10 items, 600: five columns") << 1 << 10 << 600 << 104;
    QTest::newRow("empty model counts as one item") << 0 << 0 << 600 << 179;
    QTest::newRow("empty model, narrow view") << 0 << 0 << 100 << 82;
    QTest::newRow("one column never grows past the base") << 0 << 2 << 270 << 179;
    QTest::newRow("view narrower than a frame") << 0 << 4 << 10 << 1;
    // A viewport of -1 means setViewportWidth is never called.
    QTest::newRow("before the viewport is known") << 0 << 10 << -1 << 179;
}

void tst_LibraryDelegates::mediaTileSizes()
{
    QFETCH(int, iconSize);
    QFETCH(int, count);
    QFETCH(int, viewport);
    QFETCH(int, content);
    // The int column maps 0 to Large and 1 to Small.
    SettingsProvider::instance()->set_libraryIconSize(UiEnums::LibraryIconSize(iconSize));
    auto *delegate = new MediaLibraryDelegate(m_view);
    delegate->setItemCount(count);
    if (viewport >= 0)
        delegate->setViewportWidth(viewport);
    // The 15 pixels are the margins plus borders that contentRect takes off: 7 on one side and 8
    // on the other.
    QCOMPARE(delegate->frameExtra(), QSize(15, 15));
    const QSize hint = delegate->sizeHint(QStyleOptionViewItem(), QModelIndex());
    QCOMPARE(hint, QSize(content, content) + QSize(15, 15));
    delete delegate;
}

void tst_LibraryDelegates::sizeIsComputedOncePerInvalidation()
{
    auto *delegate = new MediaLibraryDelegate(m_view);
    delegate->setItemCount(10000);
    delegate->setViewportWidth(600);
    // Counts from the current total, because the constructor or the setters may already have
    // computed a size.
    const int before = delegate->sizeComputations();
    for (int i = 0; i < 1000; ++i)
        delegate->sizeHint(QStyleOptionViewItem(), QModelIndex());
    // A thousand hints after one invalidation must cost exactly one computation.
    QCOMPARE(delegate->sizeComputations(), before + 1);
    delegate->setViewportWidth(900);
    delegate->sizeHint(QStyleOptionViewItem(), QModelIndex());
    delegate->sizeHint(QStyleOptionViewItem(), QModelIndex());
    QCOMPARE(delegate->sizeComputations(), before + 2);
    // The test expects the stored width to be 3 less than the 900 that was set.
    QCOMPARE(delegate->viewportWidth(), 897);
    delete delegate;
}

void tst_LibraryDelegates::iconSizeSettingResizes()
{
    auto *delegate = new MediaLibraryDelegate(m_view);
    delegate->setItemCount(3);
    delegate->setViewportWidth(1000);
    // Large base size: 179 + 15 = 194.
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(194, 194));
    QSignalSpy spy(delegate, &QAbstractItemDelegate::sizeHintChanged);
    SettingsProvider::instance()->set_libraryIconSize(UiEnums::LibraryIconSize::Small);
    // Changing the setting must emit exactly one sizeHintChanged, with an invalid index that
    // stands for all items.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!spy.first().first().toModelIndex().isValid());
    // Small base size: 112 content + 15 frame = 127.
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(127, 127));
    delete delegate;
}

void tst_LibraryDelegates::usedAndNoAudioMarks_data()
{
    QTest::addColumn<int>("type");
    // Only video tiles draw the no-audio mark. For photo and audio tiles a missing audio track
    // must leave the picture unchanged.
    QTest::addColumn<bool>("noAudioMark");
    QTest::newRow("video") << int(Enums::VideoClip) << true;
    QTest::newRow("photo") << int(Enums::PhotoClip) << false;
    QTest::newRow("audio") << int(Enums::AudioClip) << false;
}

void tst_LibraryDelegates::usedAndNoAudioMarks()
{
    QFETCH(int, type);
    QFETCH(bool, noAudioMark);
    auto *delegate = new MediaLibraryDelegate(m_view);
    QStandardItemModel model;
    // Plain, used, used without audio, without audio only.
    for (int i = 0; i < 4; ++i) {
        QStandardItem *item = mediaItem(type, QString());
        // Row 0 is plain, row 1 is used with audio, row 2 is used without audio, row 3 is not used
        // and without audio.
        item->setData(i == 1 || i == 2, MediaLibraryModel::IsUsedRole);
        item->setData(i < 2, MediaLibraryModel::HasAudioRole);
        model.appendRow(item);
    }
    const QSize size(194, 194);
    const QImage plain = paint(delegate, model.index(0, 0), size);
    const QImage used = paint(delegate, model.index(1, 0), size);
    const QImage both = paint(delegate, model.index(2, 0), size);
    const QImage silent = paint(delegate, model.index(3, 0), size);

    const QSize usedSize = VorIconsProvider::instance()->icon(kUsedIcon).size();
    const QSize noAudioSize = VorIconsProvider::instance()->icon(kNoAudioIcon).size();
    QVERIFY(!usedSize.isEmpty());
    QVERIFY(!noAudioSize.isEmpty());
    // With 194 tiles, the used mark's left edge is at 7 + 10 = 17 and its bottom row at 185 - 8 =
    // 177.
    const QRect content = contentRect(size);
    // Bottom-left, 10 pixels in and 8 up.
    const QRect usedRect(QPoint(content.left() + 10, content.bottom() - 8 - usedSize.height() + 1),
                         usedSize);
    // Exact equality means that the mark is the only change and that its changed pixels span the
    // icon's full size.
    QCOMPARE(difference(plain, used), usedRect);
    if (noAudioMark) {
        // Four pixels right of the used mark, or in its place without it.
        const QRect beside(QPoint(usedRect.right() + 1 + 4,
                                  content.bottom() - 8 - noAudioSize.height() + 1),
                           noAudioSize);
        // The no-audio mark starts 4 pixels past the used mark's right edge, and the two marks
        // share the same bottom row.
        QCOMPARE(difference(used, both), beside);
        // Without the used mark, the no-audio mark moves left to where the used mark would be.
        QCOMPARE(difference(plain, silent),
                 QRect(QPoint(usedRect.left(), beside.top()), noAudioSize));
    } else {
        QCOMPARE(difference(used, both), QRect());
        QCOMPARE(difference(plain, silent), QRect());
    }
    delete delegate;
}

void tst_LibraryDelegates::deliverPhoto(const QModelIndex &index, MediaLibraryDelegate *delegate,
                                        const QSize &size, double ratio)
{
    // This paint only triggers a thumbnail request; its image is discarded.
    paint(delegate, index, size, QStyle::State_Enabled, ratio);
    const QVector<FakeThumbProducer::Request> requests = m_producer.requests();
    QString key;
    // Searches newest first for a photo request that is still pending, and stops at the first
    // match.
    for (int i = requests.size() - 1; i >= 0 && key.isEmpty(); --i) {
        if (requests.at(i).kind == QLatin1String("photo") && m_producer.isPending(requests.at(i).key))
            key = requests.at(i).key;
    }
    QVERIFY(!key.isEmpty());
    // A gradient sky with a polygon hill, so the delivered thumbnail differs clearly from a
    // placeholder.
    QImage picture(320, 200, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient sky(0, 0, 0, 200);
        sky.setColorAt(0, QColor(80, 140, 220));
        sky.setColorAt(1, QColor(250, 200, 120));
        p.fillRect(picture.rect(), sky);
        p.setBrush(QColor(40, 90, 50));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(0, 200), QPoint(100, 90), QPoint(180, 150), QPoint(240, 100),
                                QPoint(320, 200)}));
    }
    const int forgotten = m_producer.forgotten();
    m_producer.deliver(key, picture);
    // Waits until the producer's forgotten counter rises by one after the delivery. A test fails
    // if that does not happen within the QTRY timeout.
    QTRY_COMPARE(m_producer.forgotten(), forgotten + 1);
}

void tst_LibraryDelegates::titleOnlyOverPlaceholders()
{
    auto *delegate = new MediaLibraryDelegate(m_view);
    QStandardItemModel model;
    model.appendRow(mediaItem(Enums::PhotoClip, QStringLiteral("Harbour")));
    const QSize size(194, 194);
    const QModelIndex index = model.index(0, 0);

    // A placeholder: the title as a badge at the top left, 8 pixels in.
    const QImage titled = paint(delegate, index, size);
    // Clearing the title shows what the title alone adds to the placeholder.
    model.item(0)->setData(QString(), MediaLibraryModel::TitleRole);
    const QImage untitled = paint(delegate, index, size);
    // The title area is 8 pixels inside the content rect: from (15, 15), 163 x 163 for a 194 tile.
    const QRect inner = contentRect(size).adjusted(8, 8, -8, -8);
    const QPixmap badge = delegate->badgePixmap(QStringLiteral("Harbour"), inner.size());
    QCOMPARE(difference(titled, untitled), QRect(inner.topLeft(), logicalSize(badge)));

    // The thumbnail arrives: no title any more.
    model.item(0)->setData(QStringLiteral("Harbour"), MediaLibraryModel::TitleRole);
    deliverPhoto(index, delegate, size);
    const QImage ready = paint(delegate, index, size);
    model.item(0)->setData(QString(), MediaLibraryModel::TitleRole);
    // Once the thumbnail is shown, clearing the title changes nothing.
    QCOMPARE(difference(ready, paint(delegate, index, size)), QRect());
    // The delivered picture must differ from the untitled placeholder, which shows the thumbnail
    // is actually drawn.
    QVERIFY(difference(ready, untitled).isValid());
    delete delegate;
}

void tst_LibraryDelegates::titleKeepsClearOfTheDeleteButton()
{
    auto *delegate = new MediaLibraryDelegate(m_view);
    QStandardItemModel model;
    model.appendRow(mediaItem(Enums::VideoClip, kLongTitle));
    model.appendRow(mediaItem(Enums::VideoClip, QString()));
    // Giving the untitled row the same uuid leaves the title as the only difference between the
    // two rows.
    model.item(1)->setData(model.item(0)->data(MediaLibraryModel::UuidRole),
                           MediaLibraryModel::UuidRole);
    const QSize size(194, 194);
    const QImage untitled = paint(delegate, model.index(1, 0), size);
    // The title's extent with no delete button on this tile.
    const QRect free = difference(paint(delegate, model.index(0, 0), size), untitled);
    // Marks the titled row as showing a delete button. The repaints that follow compare against
    // the same untitled picture.
    delegate->setDeleteButtonUuids({model.index(0, 0).data(MediaLibraryModel::UuidRole).toString()});
    const QRect beside = difference(paint(delegate, model.index(0, 0), size), untitled);

    const QRect inner = contentRect(size).adjusted(8, 8, -8, -8);
    // The delete button takes 25 pixels off the width available to the title badge.
    const QSize narrow = inner.size() - QSize(25, 0);
    QCOMPARE(beside.size(), logicalSize(delegate->badgePixmap(kLongTitle, narrow)));
    QCOMPARE(free.size(), logicalSize(delegate->badgePixmap(kLongTitle, inner.size())));
    QVERIFY(beside.right() <= inner.right() - 25);
    QVERIFY(beside.width() < free.width());
    delete delegate;
}

void tst_LibraryDelegates::pressedOnlyWithAttention_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("attention");
    QTest::addColumn<int>("state");
    // The pressed look needs both the selected state and the view's attention, either focus or an
    // open popup. Disabled wins over selection.
    QTest::newRow("selected, view focused") << true << true << "focus" << int(VorPainting::Pressed);
    QTest::newRow("selected, no focus") << true << true << "none" << int(VorPainting::Normal);
    QTest::newRow("selected, popup open") << true << true << "popup" << int(VorPainting::Pressed);
    QTest::newRow("not selected, focused") << false << true << "focus" << int(VorPainting::Normal);
    QTest::newRow("disabled") << true << false << "focus" << int(VorPainting::Disabled);
}

void tst_LibraryDelegates::pressedOnlyWithAttention()
{
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QString, attention);
    QFETCH(int, state);
    QWidget window;
    auto *view = new QListView(&window);
    // A second focusable widget lets the no-focus and popup rows take focus away from the view.
    view->setFocusPolicy(Qt::StrongFocus);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->move(0, 300);
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    // Focus checks are only meaningful once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs));
    auto *delegate = new MediaLibraryDelegate(view);
    QStandardItemModel model;
    model.appendRow(mediaItem(Enums::AudioClip, QString()));
    QMenu popup;
    if (attention == QLatin1String("focus")) {
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
    } else {
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }
    if (attention == QLatin1String("popup")) {
        popup.addAction(QStringLiteral("Item"));
        popup.popup(window.mapToGlobal(QPoint(10, 10)));
        // Waits until the menu is the application's active popup, because that is what stands in
        // for attention.
        QTRY_VERIFY(QApplication::activePopupWidget());
    }
    // Starts with no flags, so the disabled row has neither State_Enabled nor anything else unless
    // set.
    QStyle::State flags;
    if (enabled)
        flags |= QStyle::State_Enabled;
    if (selected)
        flags |= QStyle::State_Selected;
    const QSize size(194, 194);
    const QImage image = paint(delegate, model.index(0, 0), size, flags);
    // The tile has already been painted, so closing the popup here does not change the image.
    popup.close();
    const QRect content = contentRect(size);
    // On the border, halfway down its left side; and the ring just outside the picture.
    const QColor border = pixel(image, 4, 97);
    // x = 6 is the last border column, next to the picture.
    const QColor ring = pixel(image, content.left() - 1, 97);
    switch (state) {
    case VorPainting::Pressed:
        QCOMPARE(border, kPressedBorder);
        QCOMPARE(ring, kPressedBorder);
        break;
    case VorPainting::Normal:
        QVERIFY(border != kPressedBorder);
        QCOMPARE(ring, kOutline);
        break;
    // Disabled: neither the pressed colour on the border nor the normal outline on the ring.
    default:
        QVERIFY(border != kPressedBorder);
        QVERIFY(ring != kOutline);
        break;
    }
}

void tst_LibraryDelegates::simpleTileOrderBadge_data()
{
    QTest::addColumn<QVariant>("order");
    QTest::addColumn<QString>("text");
    // No value, zero and negative orders must draw no badge. Positive orders draw their number as
    // text.
    QTest::newRow("no order") << QVariant() << QString();
    QTest::newRow("-1") << QVariant(-1) << QString();
    QTest::newRow("0") << QVariant(0) << QString();
    QTest::newRow("3") << QVariant(3) << QStringLiteral("3");
    QTest::newRow("12") << QVariant(12) << QStringLiteral("12");
}

void tst_LibraryDelegates::simpleTileOrderBadge()
{
    QFETCH(QVariant, order);
    QFETCH(QString, text);
    auto *delegate = new SimpleLibraryDelegate(m_view);
    QStandardItemModel model;
    QStandardItem *item = mediaItem(Enums::EffectClip, QStringLiteral("Sepia"));
    // A decoration icon gives the simple tile its size from that icon.
    item->setData(QStringLiteral(":/svg/thumb-no-photo.svg"), Qt::DecorationRole);
    model.appendRow(item);
    const QModelIndex index = model.index(0, 0);
    // The tile is painted at exactly its own size hint.
    const QSize size = delegate->sizeHint(QStyleOptionViewItem(), index);
    const QStyle::State selected = QStyle::State_Enabled | QStyle::State_Selected;
    const QImage plain = paint(delegate, index, size, selected);
    item->setData(order, MediaLibraryModel::EffectOrderRole);
    const QImage ordered = paint(delegate, index, size, selected);
    if (text.isEmpty()) {
        QCOMPARE(difference(plain, ordered), QRect());
    } else {
        // Frame margins (0, 0, 6, 6) and 2-pixel borders: the badge sits in the content's
        // top-right corner, filled with the pressed border colour.
        const QRect content = QRect(QPoint(0, 0), size).adjusted(2, 2, -8, -8);
        const QSize badge = logicalSize(delegate->labelPixmap(
            kPressedBorder, QColor(), Qt::black, 0, text, QSize()));
        // Right-aligned: the badge's right edge is on the content's last column, and its top is on
        // the content's first row.
        const QRect expected(QPoint(content.right() - badge.width() + 1, content.top()), badge);
        QCOMPARE(difference(plain, ordered), expected);
        QCOMPARE(pixel(ordered, expected.left(), expected.top()), kPressedBorder);
    }
    delete delegate;
}

void tst_LibraryDelegates::simpleTileSizes()
{
    auto *delegate = new SimpleLibraryDelegate(m_view);
    QStandardItemModel model;
    model.appendRow(mediaItem(Enums::EffectClip, QString()));
    QStandardItem *withIcon = mediaItem(Enums::EffectClip, QString());
    withIcon->setData(QStringLiteral(":/svg/thumb-no-photo.svg"), Qt::DecorationRole);
    model.appendRow(withIcon);
    // Borders 2 and margins (0, 0, 6, 6): 10 x 10 around the content.
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(148, 91));
    const QSize icon = VorIconsProvider::instance()->icon(QStringLiteral(":/svg/thumb-no-photo.svg")).size();
    QVERIFY(!icon.isEmpty());
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), model.index(1, 0)), icon + QSize(10, 10));
    // A set item size overrides the icon's size: 60 x 40 + 10 x 10 = 70 x 50.
    delegate->setItemSize(QSize(60, 40));
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), model.index(1, 0)), QSize(70, 50));
    delete delegate;
}

void tst_LibraryDelegates::colorForStateLookup_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("entry");
    // Each single-bit state picks its own entry, in bit order. Combined bits, zero and bits past
    // the eighth all fall back to entry 0.
    QTest::newRow("Normal") << 1 << 0;
    QTest::newRow("Hover") << 2 << 1;
    QTest::newRow("Pressed") << 4 << 2;
    QTest::newRow("Disabled") << 8 << 3;
    QTest::newRow("Checked") << 16 << 4;
    QTest::newRow("CheckedHover") << 32 << 5;
    QTest::newRow("CheckedPressed") << 64 << 6;
    QTest::newRow("CheckedDisabled") << 128 << 7;
    QTest::newRow("two bits") << 6 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("beyond") << 256 << 0;
}

void tst_LibraryDelegates::colorForStateLookup()
{
    QFETCH(int, state);
    QFETCH(int, entry);
    // Eight distinct colours, so the colour found identifies which entry was chosen.
    const QVector<QColor> colours = {Qt::red,  Qt::green,  Qt::blue,     Qt::cyan,
                                     Qt::gray, Qt::yellow, Qt::darkBlue, Qt::magenta};
    const VorStateColors set(colours[0], colours[1], colours[2], colours[3], colours[4],
                             colours[5], colours[6], colours[7]);
    QCOMPARE(colorForState(set, VorPainting::WidgetState(state)), colours.at(entry));
}

void tst_LibraryDelegates::sheet()
{
    QStandardItemModel model;
    QStandardItem *ready = mediaItem(Enums::PhotoClip, QStringLiteral("Harbour at dawn.jpg"));
    model.appendRow(ready);
    QStandardItem *video = mediaItem(Enums::VideoClip, QStringLiteral("Birthday party, part two.mp4"));
    video->setData(true, MediaLibraryModel::IsUsedRole);
    video->setData(false, MediaLibraryModel::HasAudioRole);
    model.appendRow(video);
    QStandardItem *music = mediaItem(Enums::AudioClip, QStringLiteral("Morning birds.mp3"));
    music->setData(true, MediaLibraryModel::IsUsedRole);
    model.appendRow(music);
    QStandardItem *missing = mediaItem(Enums::PhotoClip, QStringLiteral("Lost picture.png"));
    missing->setData(true, MediaLibraryModel::FileMissingRole);
    model.appendRow(missing);
    QStandardItem *button = mediaItem(Enums::VideoClip, kLongTitle);
    model.appendRow(button);
    QStandardItem *colour = mediaItem(Enums::ColorClip, QString());
    colour->setData(QBrush(QColor(0x00, 0x78, 0xD7)), MediaLibraryModel::BrushRole);
    model.appendRow(colour);

    const VorStyle *style = VorStyle::instance();
    // Paints and saves the whole sheet once at each device pixel ratio.
    for (double ratio : {1.0, 2.0}) {
        auto *media = new MediaLibraryDelegate(m_view);
        auto *simple = new SimpleLibraryDelegate(m_view);
        media->setDevicePixelRatio(ratio);
        media->retranslate();
        simple->retranslate();
        // The first row becomes a ready photo; the other photo rows keep their placeholders.
        deliverPhoto(model.index(0, 0), media, QSize(194, 194), ratio);
        // Matches the fifth row, so its long title is laid out beside a delete button.
        media->setDeleteButtonUuids({button->data(MediaLibraryModel::UuidRole).toString()});

        const QSize pageSize(1260, 640);
        QImage page(pageSize * ratio, QImage::Format_ARGB32_Premultiplied);
        page.setDevicePixelRatio(ratio);
        page.fill(style->color(1020));
        QPainter p(&page);
        int y = 10;
        // Draws a section heading at the current y and moves y down 30 pixels.
        const auto title = [&](const QString &text) {
            p.setPen(style->textColor());
            p.setFont(style->font(2, 1005));
            p.drawText(12, y + 18, text);
            y += 30;
        };
        // Paints one tile at x on the current line. Unlike paint, it draws straight onto the
        // shared page.
        const auto tile = [&](QAbstractItemDelegate *delegate, const QModelIndex &index,
                              const QSize &size, QStyle::State state, int x) {
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(x, y), size);
            option.state = state;
            delegate->paint(&p, option, index);
        };
        const QStyle::State normal = QStyle::State_Enabled;
        const QStyle::State selected = normal | QStyle::State_Selected;

        title(QStringLiteral("Media tiles: ready photo, used video without audio, used audio, "
                             "missing file, title beside a delete button, colour"));
        for (int row = 0; row < model.rowCount(); ++row)
            tile(media, model.index(row, 0), QSize(194, 194), normal, 12 + row * 204);
        y += 210;
        // A delete button where the view would put it.
        {
            // The fifth tile (row 4), at x = 828, on the line that y has just left.
            const QRect tileRect(12 + 4 * 204, y - 210, 194, 194);
            // A 25-pixel square, 13 pixels in from the right edge and 12 down from the top.
            const QRect buttonRect(tileRect.right() - 13 - 25, tileRect.top() + 12, 25, 25);
            p.fillRect(buttonRect, Qt::black);
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(buttonRect.topLeft() + QPoint(8, 8), buttonRect.bottomRight() - QPoint(8, 8));
            p.drawLine(buttonRect.topRight() + QPoint(-8, 8), buttonRect.bottomLeft() + QPoint(8, -8));
        }
        title(QStringLiteral("Selected (the view has focus: pressed), disabled; small tiles"));
        // Painting on the page stops before the popup opens and starts again once it is active.
        p.end();
        // The pressed look needs the view's attention: a popup stands in for it.
        QMenu popup;
        popup.addAction(QStringLiteral("Item"));
        popup.popup(QPoint(0, 0));
        QTRY_VERIFY(QApplication::activePopupWidget());
        p.begin(&page);
        tile(media, model.index(0, 0), QSize(194, 194), selected, 12);
        tile(media, model.index(1, 0), QSize(194, 194), selected, 216);
        // Only the two selected tiles are painted while the popup is open. The tiles after them
        // get no attention.
        popup.close();
        // State_None lacks State_Enabled, so this tile is painted disabled.
        tile(media, model.index(2, 0), QSize(194, 194), QStyle::State_None, 420);
        // The first four rows again, at the small 127 size with 137-pixel steps.
        for (int row = 0; row < 4; ++row)
            tile(media, model.index(row, 0), QSize(127, 127), normal, 640 + row * 137);
        y += 210;

        title(QStringLiteral("Simple tiles: order badges 3 and 12 (normal, selected), none"));
        QStandardItemModel effects;
        // An order of -1 gives the tile with no badge.
        for (int order : {3, 12, -1}) {
            QStandardItem *item = mediaItem(Enums::EffectClip, QStringLiteral("Effect"));
            item->setData(QStringLiteral(":/svg/thumb-no-photo.svg"), Qt::DecorationRole);
            item->setData(order, MediaLibraryModel::EffectOrderRole);
            effects.appendRow(item);
        }
        int x = 12;
        for (int row = 0; row < effects.rowCount(); ++row) {
            for (QStyle::State state : {normal, selected}) {
                const QSize size = simple->sizeHint(QStyleOptionViewItem(), effects.index(row, 0));
                tile(simple, effects.index(row, 0), size, state, x);
                // Each tile is sized by its own hint, followed by a 16-pixel gap.
                x += size.width() + 16;
            }
        }
        p.end();
        // The ratio 2 sheet gets the @2x name; both files go into the folder set by VVE_SHEET_DIR.
        const QString path = QStringLiteral(VVE_SHEET_DIR) +
                             (ratio == 1.0 ? QStringLiteral("/library_tiles_sheet.png")
                                           : QStringLiteral("/library_tiles_sheet@2x.png"));
        QVERIFY(page.save(path));
        delete media;
        delete simple;
    }
}

int main(int argc, char **argv)
{
    // The test name is passed as a string along with the test class.
    return ProgramUiTestApp::exec<tst_LibraryDelegates>(argc, argv,
                                                        QStringLiteral("tst_librarydelegates"));
}

#include "tst_librarydelegates.moc"
