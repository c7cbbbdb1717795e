/*
 * Checks VorApplication::getFontFromResource with a bundled font file and with a path that does
 * not exist, reading its log output through MessageCapture. A path is registered only on the first
 * call and a point size is applied only when it is above zero. A path that gives no font falls
 * back to the application's default family.
 */
#include "messagecapture.h"
#include "vordesktopapp/vorapplication.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

namespace {
// Searches all non-critical messages captured so far as one text joined by newlines.
bool logged(const MessageCapture &capture, const char *text)
{
    return capture.nonCriticals().join(QLatin1Char('\n')).contains(QLatin1String(text));
}
} // namespace

class TstFontResource : public QObject
{
    Q_OBJECT
private slots:
    void registersOnceAndNamesFirstFamily();
    void pointSizeOnlyWhenPositive_data();
    void pointSizeOnlyWhenPositive();
    void missingFileGivesDefaultFamily();
};

void TstFontResource::registersOnceAndNamesFirstFamily()
{
    const QString path = QStringLiteral(VVE_DEJAVU_FONT);
    MessageCapture capture;
    const QFont first = VorApplication::getFontFromResource(path, 0);
    QCOMPARE(first.family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(logged(capture, "Try to load font from resource"));
    QVERIFY(logged(capture, "Register font"));
    // A fresh capture sees only the second call, which must not try to load the font again.
    MessageCapture again;
    const QFont second = VorApplication::getFontFromResource(path, 0);
    QCOMPARE(second.family(), first.family());
    QVERIFY(!logged(again, "Try to load font from resource"));
}

void TstFontResource::pointSizeOnlyWhenPositive_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("set");
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("negative") << -3.0 << false;
    QTest::newRow("positive") << 14.5 << true;
}

void TstFontResource::pointSizeOnlyWhenPositive()
{
    QFETCH(double, pointSize);
    QFETCH(bool, set);
    const QFont font =
        VorApplication::getFontFromResource(QStringLiteral(VVE_DEJAVU_FONT), pointSize);
    // For zero or negative sizes the font keeps the size a plain QFont of the same family gets.
    if (set)
        QCOMPARE(font.pointSizeF(), pointSize);
    else
        QCOMPARE(font.pointSizeF(), QFont(font.family(), -1, -1, false).pointSizeF());
}

void TstFontResource::missingFileGivesDefaultFamily()
{
    MessageCapture capture;
    const QFont font =
        VorApplication::getFontFromResource(QStringLiteral(":/customFonts/fonts/none.ttf"), 0);
    // Nothing could be registered, so the family is the application's default.
    QCOMPARE(font.family(), QGuiApplication::font().family());
    QVERIFY(logged(capture, "Font registration failed"));
    QVERIFY(logged(capture, "No families found"));
}

QTEST_MAIN(TstFontResource)
#include "tst_fontresource.moc"
