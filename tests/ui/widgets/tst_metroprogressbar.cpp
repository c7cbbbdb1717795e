/*
 * Tests MetroProgressBar: its default colour and dot radius, that the busy animation runs only
 * while the range is empty, and where the busy dots stand at fixed clock times. frame renders the
 * bar into an image; dotCentres groups the lit pixels of the middle row into runs; and the
 * rightmost centre is checked against a position worked out with easing, a separate solver that
 * does not use the widget's own curve. setClock supplies a fixed time, so each rendered frame can
 * be predicted.
 */
#include "ui/widgets/metroprogressbar.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {

// The busy bar's easing, solved from its two Bezier segments independently of QEasingCurve.
double easing(double progress)
{
    // Each half is a cubic Bezier whose two middle control points are equal. Its x grows steadily
    // with s, so bisection finds the s where x equals progress, and the y at that s is returned;
    // progress 0.5 ends on p3 = (0.5, 0.5) and gives 0.5.
    progress = std::clamp(progress, 0.0, 1.0);
    // Exactly 0.5 uses the first segment; both segments give 0.5 there.
    const bool first = progress <= 0.5;
    const QPointF p0 = first ? QPointF(0, 0) : QPointF(0.5, 0.5);
    const QPointF c = first ? QPointF(0.05, 0.47) : QPointF(0.95, 0.53);
    const QPointF p3 = first ? QPointF(0.5, 0.5) : QPointF(1, 1);
    const auto at = [&](double s) {
        const double u = 1 - s;
        return p0 * (u * u * u) + c * (3 * u * u * s) + c * (3 * u * s * s) + p3 * (s * s * s);
    };
    double lo = 0, hi = 1;
    // Sixty halvings make the bracket narrower than a double can tell apart over [0, 1], far finer
    // than a pixel.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (at(mid).x() < progress ? lo : hi) = mid;
    }
    return at((lo + hi) / 2).y();
}

// Centres of the runs of dot-coloured pixels along the bar's middle row.
QVector<double> dotCentres(const QImage &image)
{
    QVector<double> centres;
    const int y = image.height() / 2;
    int start = -1;
    // The loop runs one column past the edge, where on is forced to false, so a run that touches
    // the right edge is still closed and recorded.
    for (int x = 0; x <= image.width(); ++x) {
        // Only pixels with alpha above 128 count, so faint anti-aliased edges do not stretch a
        // run.
        const bool on = x < image.width() && qAlpha(image.pixel(x, y)) > 128;
        if (on && start < 0)
            start = x;
        if (!on && start >= 0) {
            // The centre is the midpoint between the first lit pixel and the first unlit one: lit
            // columns 10 to 15 give (10 + 16) / 2 = 13.
            centres.append((start + x) / 2.0);
            start = -1;
        }
    }
    return centres;
}

QImage frame(MetroProgressBar &bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    // A transparent fill means the only pixels with alpha are the ones the bar paints.
    image.fill(Qt::transparent);
    // render runs the paint at once, and busyOnlyWithAnEmptyRange depends on this because
    // isAnimating changes during painting.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_MetroProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void busyOnlyWithAnEmptyRange();
    void dotsAtTime_data();
    void dotsAtTime();
    void largeDotsStayOutOfSight();
};

void tst_MetroProgressBar::defaults()
{
    MetroProgressBar bar;
    QCOMPARE(bar.color(), QColor("#0078D7"));
    QCOMPARE(bar.dotRadius(), 2.0);
    bar.setDotRadius(4.25);
    bar.setColor(QColor("#FDD400"));
    QCOMPARE(bar.dotRadius(), 4.25);
    QCOMPARE(bar.color(), QColor("#FDD400"));
}

void tst_MetroProgressBar::busyOnlyWithAnEmptyRange()
{
    MetroProgressBar bar;
    bar.resize(300, 10);
    bar.setRange(0, 100);
    bar.setValue(40);
    frame(bar);
    QVERIFY(!bar.isAnimating());

    // A range of 0 to 0 makes the bar busy, but the animation only starts at the next paint.
    bar.setRange(0, 0);
    QVERIFY(!bar.isAnimating()); // from the next paint on
    frame(bar);
    QVERIFY(bar.isAnimating());

    bar.setRange(0, 100);
    bar.setValue(40);
    frame(bar);
    QVERIFY(!bar.isAnimating());
}

void tst_MetroProgressBar::dotsAtTime_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("visible");
    QTest::addColumn<double>("firstProgress"); // -1: the first dot is out of sight
    QTest::newRow("start: all left of the bar") << qint64(0) << 0 << -1.0;
    // The rows imply the first dot's progress is time / 1750 (1000 / 1750 = 4/7) and that the
    // cycle repeats every 3500 ms.
    QTest::newRow("1000 ms: four in, the fifth waits") << qint64(1000) << 4 << 4.0 / 7.0;
    QTest::newRow("1200 ms: all five in") << qint64(1200) << 5 << 1200.0 / 1750.0;
    QTest::newRow("pause: all right of the bar") << qint64(3400) << 0 << -1.0;
    QTest::newRow("next cycle starts over") << qint64(3500 + 1000) << 4 << 4.0 / 7.0;
}

void tst_MetroProgressBar::dotsAtTime()
{
    QFETCH(qint64, time);
    QFETCH(int, visible);
    QFETCH(double, firstProgress);

    MetroProgressBar bar;
    bar.resize(400, 20);
    bar.setRange(0, 0);
    bar.setDotRadius(3);
    bar.setColor(Qt::red);
    bar.setClock([&time] { return time; });
    const QVector<double> centres = dotCentres(frame(bar));
    QCOMPARE(centres.size(), visible);
    if (firstProgress >= 0) {
        // The lead is 5 dots x 10 px; the first dot is the rightmost one.
        const double expected = -50 + easing(firstProgress) * (400 + 100);
        // One pixel of slack covers rounding in the painted position and in dotCentres.
        QVERIFY2(std::abs(centres.last() - expected) <= 1.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(centres.last()).arg(expected)));
    }
}

void tst_MetroProgressBar::largeDotsStayOutOfSight()
{
    // With a radius above the 50 px lead the lead grows to the radius, so the dots still
    // start out of sight.
    MetroProgressBar bar;
    bar.resize(400, 200);
    bar.setRange(0, 0);
    bar.setDotRadius(60);
    bar.setColor(Qt::red);
    qint64 time = 0;
    bar.setClock([&time] { return time; });
    const QImage image = frame(bar);
    int lit = 0;
    // Every pixel is checked, since a 60 px dot could show anywhere in the 200 px height.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qAlpha(image.pixel(x, y)) > 128;
    QCOMPARE(lit, 0);
    // Once running, the first dot shows.
    time = 1000;
    QVERIFY(!dotCentres(frame(bar)).isEmpty());
}

QTEST_MAIN(tst_MetroProgressBar)
#include "tst_metroprogressbar.moc"
