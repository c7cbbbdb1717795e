#include <QImage>
#include <QSize>
#include <QTest>

class TstCursorCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
};

void TstCursorCache::initTestCase()
{
    Q_INIT_RESOURCE(cursors);
}

void TstCursorCache::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("closedHand") << "closedHand" << QSize(16, 16) << QPoint(3, 3);
    QTest::newRow("openHand") << "openHand" << QSize(16, 16) << QPoint(3, 3);
    QTest::newRow("cropLeft") << "cropLeft" << QSize(26, 20) << QPoint(11, 10);
    QTest::newRow("cropRight") << "cropRight" << QSize(26, 20) << QPoint(15, 10);
    QTest::newRow("cornerLeft") << "cornerLeft" << QSize(26, 17) << QPoint(15, 12);
    QTest::newRow("cornerRight") << "cornerRight" << QSize(26, 17) << QPoint(11, 12);
    QTest::newRow("stretchLeft") << "stretchLeft" << QSize(26, 27) << QPoint(11, 10);
    QTest::newRow("stretchRight") << "stretchRight" << QSize(26, 27) << QPoint(15, 10);
}

void TstCursorCache::pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    const QImage single(":/mouse/" + name + ".png");
    const QImage twice(":/mouse/" + name + "@2x.png");
    QCOMPARE(single.size(), size);
    QCOMPARE(twice.size(), size * 2);
    QVERIFY(single.hasAlphaChannel());
    // Corners are see-through; something is drawn.
    QCOMPARE(qAlpha(single.pixel(0, 0)), 0);
    int opaque = 0;
    for (int y = 0; y < single.height(); ++y)
        for (int x = 0; x < single.width(); ++x)
            opaque += qAlpha(single.pixel(x, y)) > 128 ? 1 : 0;
    QVERIFY(opaque > 10);
    QVERIFY(QRect(QPoint(0, 0), size).contains(hotSpot));
}

QTEST_GUILESS_MAIN(TstCursorCache)
#include "tst_cursorcache.moc"
