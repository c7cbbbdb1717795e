/*
 * Checks that `VorButton` caches one picture per state and blends them when it repaints.
 * `CountingButton` records each call to `paint`, which draws one state picture. A test clears that
 * record after a look change, renders, and counts the new calls. Look changes (text, background,
 * size, checkable) must redraw the pictures, while repeated renders must not. Colour checks sample
 * the centre pixel of `renderToPixmap`.
 */
#include "vordesktopapp/widgets/vorbutton.h"
#include "widgetmouse.h"

#include <QPainter>
#include <QtTest>

namespace {

// Counts the full paints of the painter, one per state picture drawn.
class CountingButton : public VorButton
{
public:
    // The states drawn, in call order; tests clear the list to count fresh paints.
    QList<VorPainting::WidgetState> painted;
    void paint(QPainter *painter, VorPainting::WidgetState state) override
    {
        painted << state;
        VorButton::paint(painter, state);
    }
};

// Shown, so size changes reach the painter as resize events.
bool showAt(QWidget *widget, const QSize &size)
{
    widget->resize(size);
    widget->show();
    return QTest::qWaitForWindowExposed(widget, TestWaits::kCeilingMs);
}

QColor centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    // The middle pixel, e.g. (20, 10) for a 40x20 image at ratio 1.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TstVorButtonPixmaps : public QObject
{
    Q_OBJECT

private slots:
    void statesDrawnOnce_data();
    void statesDrawnOnce();
    void lookChangesRedraw_data();
    void lookChangesRedraw();
    void disabledFades();
    void pressedLayerOverNormal();
};

void TstVorButtonPixmaps::statesDrawnOnce_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<int>("pictures");
    // Three pictures are drawn for a plain button and six for a checkable one, since the checked
    // states get their own.
    QTest::newRow("plain") << false << 3;
    QTest::newRow("checkable") << true << 6;
}

void TstVorButtonPixmaps::statesDrawnOnce()
{
    QFETCH(bool, checkable);
    QFETCH(int, pictures);
    CountingButton button;
    button.setCheckable(checkable);
    QVERIFY(showAt(&button, QSize(40, 20)));
    button.setText("Go"); // the next paint redraws every state once
    // Cleared after `setText`, so only the paints of the next render are counted.
    button.painted.clear();
    button.renderToPixmap();
    QCOMPARE(button.painted.size(), pictures);
    button.renderToPixmap();
    button.renderToPixmap();
    // Later renders reuse the cache, so the count does not grow.
    QCOMPARE(button.painted.size(), pictures); // repaints blend the cached pictures
}

void TstVorButtonPixmaps::lookChangesRedraw_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << "text";
    QTest::newRow("background") << "background";
    QTest::newRow("size") << "size";
    QTest::newRow("checkable") << "checkable";
}

void TstVorButtonPixmaps::lookChangesRedraw()
{
    QFETCH(QString, change);
    CountingButton button;
    QVERIFY(showAt(&button, QSize(40, 20)));
    // Fills the cache first, so `first` is the baseline the change must add to.
    button.renderToPixmap();
    const int first = button.painted.size();
    if (change == "text")
        button.setText("Open");
    else if (change == "background")
        button.setBackgroundColor(VorStateColors(Qt::red));
    else if (change == "size")
        QVERIFY(showAt(&button, QSize(60, 20)));
    else
        button.setCheckable(true);
    button.renderToPixmap();
    QVERIFY(button.painted.size() > first);
}

void TstVorButtonPixmaps::disabledFades()
{
    VorButton button;
    button.setBackgroundColor(VorStateColors(Qt::red));
    // Red background, shown and drawn fully opaque first.
    QVERIFY(showAt(&button, QSize(40, 20)));
    QCOMPARE(centre(button.renderToPixmap()).alpha(), 255);
    button.setEnabled(false);
    // The fade is polled until it reaches 0.6 rather than read at once.
    QTRY_VERIFY(qAbs(button.disableOpacity() - 0.6) < 1e-9);
    const QColor faded = centre(button.renderToPixmap());
    // 255 × 0.6 = 153, with one step allowed for rounding.
    QVERIFY(qAbs(faded.alpha() - 153) <= 1);
    QCOMPARE(faded.red(), 255); // the Normal picture, faded: not the disabled colours
}

void TstVorButtonPixmaps::pressedLayerOverNormal()
{
    VorButton button;
    button.setBackgroundColor(
        VorStateColors(QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::gray)));
    QVERIFY(showAt(&button, QSize(40, 20)));
    WidgetMouse::press(&button, button.rect().center());
    QVERIFY(button.isDown());
    // The pressed picture is drawn over the normal one and fully covers it at the centre, so pure
    // blue shows rather than a blend with red.
    QCOMPARE(centre(button.renderToPixmap()), QColor(Qt::blue));
    WidgetMouse::release(&button, button.rect().center());
}

QTEST_MAIN(TstVorButtonPixmaps)
#include "tst_vorbuttonpixmaps.moc"
