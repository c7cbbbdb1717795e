/*
 * Checks the mouse cursors that CursorCache builds from the ":/mouse" resources, the icon
 * provider's handling of missing, broken, scaled and tinted icons, and how VorUi creates its main
 * window. A CursorTestUi with a main window is made once in initTestCase and deleted in
 * cleanupTestCase. The cursor tests rely on that window existing before CursorCache is first
 * asked, since the cache is built once per process. cursors reuses the pictures table, so each
 * row's last column is the id of that cursor.
 */
#include "messagecapture.h"
#include "shared/cursorcache.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// Minimal VorUi that counts createMainWindow calls, so mainWindowOnce can tell a freshly built
// window from a reused one.
class CursorTestUi : public VorUi
{
public:
    using VorUi::VorUi;
    // Number of windows this UI has built; initTestCase accounts for the first.
    int created = 0;

    VorWindow::ShadowRendererType shadowRendererType() const override
    {
        return VorWindow::ShadowRendererType::Custom_D2D_Compatible;
    }
    void showNewVersionAvailable(const QString &, const QString &, const QString &) override {}

protected:
    VorWindow *createMainWindow() override
    {
        ++created;
        return new VorWindow;
    }
};

namespace {} // namespace

class TstCursorCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void cursors_data();
    void cursors();
    void unknownIds_data();
    void unknownIds();
    void makeCursor();
    void missingIcon();
    void mainWindowOnce();
    void cleanupTestCase();

private:
    CursorTestUi *m_ui = nullptr;
};

// Q_INIT_RESOURCE registers the cursor images before anything reads them. The new UI becomes
// VorUi::instance(), and its main window exists before any test calls CursorCache::cursor.
void TstCursorCache::initTestCase()
{
    Q_INIT_RESOURCE(cursors);
    m_ui = new CursorTestUi(qApp);
    m_ui->createMainWindowIfNotExists();
    QVERIFY(VorUi::instance() == m_ui);
    QVERIFY(m_ui->mainWindow());
}

// Deleting the UI must also clear the VorUi::instance() pointer.
void TstCursorCache::cleanupTestCase()
{
    delete m_ui;
    QVERIFY(!VorUi::instance());
}

void TstCursorCache::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<int>("id");
    // The last column is the id that the cursors test passes to CursorCache::cursor.
    QTest::newRow("closedHand") << "closedHand" << QSize(16, 16) << QPoint(3, 3) << 0;
    QTest::newRow("openHand") << "openHand" << QSize(16, 16) << QPoint(3, 3) << 1;
    QTest::newRow("cropLeft") << "cropLeft" << QSize(26, 20) << QPoint(11, 10) << 2;
    QTest::newRow("cropRight") << "cropRight" << QSize(26, 20) << QPoint(15, 10) << 3;
    QTest::newRow("cornerLeft") << "cornerLeft" << QSize(26, 17) << QPoint(15, 12) << 4;
    QTest::newRow("cornerRight") << "cornerRight" << QSize(26, 17) << QPoint(11, 12) << 5;
    QTest::newRow("stretchLeft") << "stretchLeft" << QSize(26, 27) << QPoint(11, 10) << 6;
    QTest::newRow("stretchRight") << "stretchRight" << QSize(26, 27) << QPoint(15, 10) << 7;
}

void TstCursorCache::pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    // Each picture comes as a 1x and an @2x resource, the latter twice as large in each direction.
    const QImage single(":/mouse/" + name + ".png");
    const QImage twice(":/mouse/" + name + "@2x.png");
    QCOMPARE(single.size(), size);
    QCOMPARE(twice.size(), size * 2);
    QVERIFY(single.hasAlphaChannel());
    // Corners are see-through; something is drawn.
    QCOMPARE(qAlpha(single.pixel(0, 0)), 0);
    // Counts pixels with alpha above 128 as drawn; a picture with 10 or fewer of them fails.
    int opaque = 0;
    for (int y = 0; y < single.height(); ++y)
        for (int x = 0; x < single.width(); ++x)
            opaque += qAlpha(single.pixel(x, y)) > 128 ? 1 : 0;
    QVERIFY(opaque > 10);
    // The hot spot must lie inside the 1x picture.
    QVERIFY(QRect(QPoint(0, 0), size).contains(hotSpot));
}

void TstCursorCache::cursors_data()
{
    pictures_data();
}

void TstCursorCache::cursors()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    QFETCH(int, id);
    const QCursor cursor = CursorCache::cursor(id);
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), hotSpot);
    QCOMPARE(cursor.pixmap().size(), size);
    // The cursor must carry the 1x picture pixel for pixel; both sides are converted to ARGB32 so
    // only pixel values are compared, not storage formats.
    QCOMPARE(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(":/mouse/" + name + ".png").convertToFormat(QImage::Format_ARGB32));
}

void TstCursorCache::unknownIds_data()
{
    QTest::addColumn<int>("id");
    // 8 is one past the last known id, 100 is far outside and -1 is below; each must fall back to
    // the plain arrow.
    QTest::newRow("8") << 8;
    QTest::newRow("100") << 100;
    QTest::newRow("-1") << -1;
}

void TstCursorCache::unknownIds()
{
    QFETCH(int, id);
    QCOMPARE(CursorCache::cursor(id).shape(), Qt::ArrowCursor);
}

void TstCursorCache::makeCursor()
{
    QPixmap pixmap(20, 10);
    pixmap.fill(Qt::red);
    // A solid 20×10 pixmap with hot spot (4, 7) must come back unchanged as a bitmap cursor.
    const QCursor cursor = CursorCache::makeCursor(pixmap, QPoint(4, 7));
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(4, 7));
    QCOMPARE(cursor.pixmap().size(), QSize(20, 10));
}

void TstCursorCache::missingIcon()
{
    // instance() must hand out the same provider on every call.
    VorIconsProvider *provider = VorIconsProvider::instance();
    QVERIFY(provider);
    QCOMPARE(VorIconsProvider::instance(), provider);
    // A resource path that does not exist gives an icon without a valid size.
    QVERIFY(!provider->icon(":/mouse/none.png").size().isValid());

    QTemporaryDir tmp;
    QFile broken(tmp.filePath("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Bytes that are not an image make loading fail with a warning, which MessageCapture collects.
    broken.write("not a picture");
    broken.close();
    MessageCapture capture;
    const VorIcon icon = provider->icon(broken.fileName());
    QVERIFY(icon.size().isNull() || !icon.size().isValid());
    QVERIFY(!capture.warnings.filter("Can't load icon file:").isEmpty());
    // An icon that could not be loaded paints nothing.
    QVERIFY(icon.pixmap(1.0, QSize(), QColor(), VorPainting::Normal).isNull());

    const VorIcon hand = provider->icon(":/mouse/openHand.png");
    QCOMPARE(hand.size(), QSize(16, 16));
    // Scale 2 with no size requested gives a 32×32 pixmap tagged with device pixel ratio 2, twice
    // the icon's 16×16.
    const QPixmap twice = hand.pixmap(2.0, QSize(), QColor(), VorPainting::Normal);
    QCOMPARE(twice.size(), QSize(32, 32));
    QCOMPARE(twice.devicePixelRatio(), 2.0);
    const QImage tinted =
        hand.pixmap(1.0, QSize(8, 8), QColor(Qt::green), VorPainting::Normal).toImage();
    QCOMPARE(tinted.size(), QSize(8, 8));
    // With a tint colour, every fully opaque pixel of the 8×8 result must be exactly that colour;
    // partly transparent pixels are not checked.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (qAlpha(tinted.pixel(x, y)) == 255)
                QCOMPARE(QColor(tinted.pixel(x, y)), QColor(Qt::green));
}

void TstCursorCache::mainWindowOnce()
{
    // The spy starts after initTestCase built the first window, so it only counts windows built
    // here.
    QSignalSpy created(m_ui, &VorUi::mainWindowCreated);
    VorWindow *window = m_ui->mainWindow();
    // A second request while a window is alive must neither build nor signal.
    m_ui->createMainWindowIfNotExists();
    QCOMPARE(m_ui->mainWindow(), window);
    QCOMPARE(m_ui->created, 1);
    QCOMPARE(created.count(), 0);
    // Deleting the window from outside must leave mainWindow() returning null. The next request
    // then builds a new window and emits mainWindowCreated once.
    delete window;
    QVERIFY(!m_ui->mainWindow());
    m_ui->createMainWindowIfNotExists();
    QCOMPARE(m_ui->created, 2);
    QCOMPARE(created.count(), 1);
    // Built once per process: the cursors stay as they were.
    QCOMPARE(CursorCache::cursor(CursorCache::CropRight).hotSpot(), QPoint(15, 10));
}

QTEST_MAIN(TstCursorCache)
#include "tst_cursorcache.moc"
