// The program style's widget set-ups by type id: buttons, labels, line edits, sliders, popup
// bubbles, scroll bars and tool tips.
#include "style.h"
#include "ui/widgets/badgeshadow.h"
#include "ui/widgets/popupoverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"

#include "../common/messagecapture.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QStyleHints>
#include <QToolTip>
#include <QWindow>

namespace {

// Colours shared by the tables. T is transparent black, so dim(T) becomes black at alpha 0.9, not
// a transparent colour.
const QColor Y(0xFD, 0xD4, 0x00);
const QColor B(0x00, 0x78, 0xD7);
const QColor W(Qt::white);
const QColor K(Qt::black);
const QColor T(Qt::transparent);
const QColor Text20(0x2C, 0x2B, 0x30); // the toolkit's dark text colour

// Replaces the alpha rather than scaling it. For example, dim(W15) is white at alpha 0.9, not at
// 0.15 × 0.9.
QColor dim(const QColor &c)
{
    QColor result = c;
    result.setAlphaF(0.9);
    return result;
}

// The colours a row names: normal, hover, pressed, disabled, checked.
using Five = QVector<QColor>;

// The order must match the rows' Five literals, because QVector comparison goes element by element
// and QColor equality includes alpha.
Five five(const VorStateColors &set)
{
    return {set.normal, set.hover, set.pressed, set.disabled, set.checked};
}

// A slider that counts its orientation changes.
class CountingSlider : public VorSlider
{
public:
    // No parent, so each case owns the slider on its stack. Orientation changes made inside
    // VorSlider's constructor are not counted, since virtual calls during base construction never
    // reach this override.
    CountingSlider(Qt::Orientation orientation) : VorSlider(-1, orientation, nullptr, true) {}
    int orientationChanges = 0;

protected:
    // Counts before forwarding, so the base class still handles every change.
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange)
            ++orientationChanges;
        VorSlider::sliderChange(change);
    }
};

// A dark surface under round badges; it paints their shadows when asked to.
class ShadowHost : public QWidget
{
public:
    // 160 × 90 leaves room around a badge for its shadow at either of the positions the tests use.
    explicit ShadowHost(bool paintsShadows) : m_paintsShadows(paintsShadows) { resize(160, 90); }

protected:
    // Each paint adds its region to repainted. The gradient gives a ground that changes across the
    // width, so a shadow is compared on more than one shade. Shadows are painted after the ground
    // so they lie on top of it.
    void paintEvent(QPaintEvent *event) override
    {
        repainted += event->region();
        QPainter painter(this);
        QLinearGradient ground(0, 0, width(), 0);
        ground.setColorAt(0, QColor(0x20, 0x30, 0x48));
        ground.setColorAt(1, QColor(0x70, 0x60, 0x50));
        painter.fillRect(rect(), ground);
        if (m_paintsShadows)
            BadgeShadow::paintChildren(&painter, this);
    }

public:
    // The union of all painted regions since a test last reset it to empty.
    QRegion repainted;

private:
    bool m_paintsShadows = false;
};

// The largest difference of one colour channel between two pixels.
int channelDifference(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q))});
}

// The same for two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Assumes b is at least as large as a; the callers compare sizes first.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    }
    return largest;
}

} // namespace

// Needed for QFETCH of the QMargins and Five columns.
Q_DECLARE_METATYPE(QMargins)
Q_DECLARE_METATYPE(Five)

class tst_WidgetSetups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttons_data();
    void buttons();
    void derivedButtons_data();
    void derivedButtons();
    void roundButtonsTakeClicksInsideTheCircle_data();
    void roundButtonsTakeClicksInsideTheCircle();
    void maskedOnlyAtRatioOne();
    void setUpTwiceKeepsOneShadow();
    void badgeShadowLooksAsTheEffectDid_data();
    void badgeShadowLooksAsTheEffectDid();
    void badgeShadowFollowsTheBadge();
    void missingPictureWarnsOnce();
    void labels_data();
    void labels();
    void lineEdits();
    void plainSliders_data();
    void plainSliders();
    void timeSliders_data();
    void timeSliders();
    void trimHandleShape();
    void popupOverlays_data();
    void popupOverlays();
    void scrollBarStylerOnce();
    void scrollBarSheets_data();
    void scrollBarSheets();
    void toolTipShowsPlainText_data();
    void toolTipShowsPlainText();

private:
    // Owned by the application once setStyle has run.
    Style *m_style = nullptr;
};

void tst_WidgetSetups::initTestCase()
{
    // Built on Fusion, so the base style under Style is the same on every platform the test runs
    // on.
    m_style = new Style(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(m_style);
    // All the setup calls below go through m_style, which must be the application's style.
    QCOMPARE(Style::instance(), m_style);
}

void tst_WidgetSetups::buttons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Five>("background");
    QTest::addColumn<Five>("text");
    QTest::addColumn<Five>("border");
    QTest::addColumn<QMargins>("padding");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QSize>("fixedSize"); // an invalid side is not fixed
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("colorized");
    QTest::addColumn<bool>("hand");

    // lighter(125) scales the HSV value by 1.25 and darker(125) divides it by 1.25; darker(150)
    // divides it by 1.5.
    const QColor Yl = Y.lighter(125), Yd = Y.darker(125), Yd150 = Y.darker(150);
    QColor W15 = W, W25 = W;
    W15.setAlphaF(0.15);
    W25.setAlphaF(0.25);
    // none is transparent in all five states, while clear has the near-opaque dim(T) as its
    // disabled colour.
    const Five none{T, T, T, T, T};
    const Five clear{T, T, T, dim(T), T};
    const Five sideText{W, Y, Yd, dim(W), Yd};
    const Five round{W, Yl, Yd, dim(W), Yd};
    const Five roundText{K, K, K, dim(K), K};
    const Five roundBorder{QColor(0x52, 0x52, 0x52), K, K, dim(QColor(0x52, 0x52, 0x52)), K};
    const Five titleText{W, W, W, dim(W), W};
    const QMargins zero, five(5, 5, 5, 5);
    // A negative side means no fixed size on that side, so buttons() skips that side's checks.
    const QSize free(-1, -1);

    const QColor DA(0xDA, 0xDA, 0xDA);
    // Backgrounds of the toolkit's list items come from the toolkit's sets of the program's
    // colours 13 and 14.
    QTest::newRow("8 list item") << 8 << Five{T, Y, DA, T, DA}
                                 << Five{Text20, Text20, Text20, dim(Text20), Text20} << none
                                 << QMargins(11, 4, 11, 4) << 0 << QSize(-1, 40) << false << false << false;
    QTest::newRow("12 minimize") << 12 << Five{T, W25, W15, dim(T), T} << titleText << none << zero << 0
                                 << QSize(47, 32) << false << true << false;
    QTest::newRow("15 close") << 15 << Five{T, QColor(0xE8, 0x11, 0x23), QColor(0xA9, 0x28, 0x31), dim(T), T}
                              << titleText << none << zero << 0 << QSize(47, 32) << false << true << false;
    // 1000 and 1001 share their colours; 1001 adds radius 5 and has no fixed size.
    QTest::newRow("1000 close") << 1000 << Five{K, K, K, dim(K), K}
                                << Five{W, QColor(0xFF, 0x61, 0x61), QColor(0xE4, 0x39, 0x39), dim(W), W}
                                << none << zero << 0 << QSize(25, 25) << false << true << true;
    QTest::newRow("1001 small close") << 1001 << Five{K, K, K, dim(K), K}
                                      << Five{W, QColor(0xFF, 0x61, 0x61), QColor(0xE4, 0x39, 0x39), dim(W), W}
                                      << none << zero << 5 << free << false << true << true;
    // The only row that is checkable, not colorized and shows the hand cursor.
    QTest::newRow("1002 tag") << 1002 << Five{K, K, K, dim(K), K} << Five{W, Y, Yd, dim(W), W} << none
                              << QMargins(8, 2, 8, 3) << 5 << free << true << false << true;
    QTest::newRow("1004 yellow") << 1004 << Five{Y, Yl, Yd, dim(Y), Y}
                                 << Five{Text20, Text20, Text20, dim(Text20), Text20} << none
                                 << QMargins(7, 0, 7, 0) << 0 << QSize(-1, 26) << false << true << false;
    QTest::newRow("1006 side text") << 1006 << clear << sideText << none << five << 0 << free << false << true << false;
    QTest::newRow("1007 tab") << 1007 << clear << Five{W, Yl, Y, dim(W), Y} << Five{T, Yl, Y, dim(T), Y}
                              << five << 0 << free << true << true << false;
    QTest::newRow("1008 expand") << 1008 << clear << sideText << none << QMargins(16, 0, 16, 0) << 0
                                 << free << false << true << false;
    QTest::newRow("1010 aspect") << 1010 << clear << sideText << none << five << 0 << free << true << true << false;
    const QColor g29(0x29, 0x29, 0x29), g30(0x30, 0x30, 0x30), g3c(0x3C, 0x3C, 0x3C);
    const QColor light(0xF9, 0xFA, 0xF3);
    QColor lightDisabled = light;
    lightDisabled.setAlphaF(0.5);
    // Its disabled text uses alpha 0.5 instead of dim()'s 0.9.
    QTest::newRow("1011 menu item") << 1011 << Five{g29, g30, g3c, dim(g29), g3c}
                                    << Five{light, light, light, lightDisabled, light} << none
                                    << QMargins(7, 1, 7, 1) << 0 << free << true << true << false;
    QTest::newRow("1012 grey tab") << 1012 << clear << Five{QColor(0x9D, 0x9D, 0x9D), Yl, Y, dim(QColor(0x9D, 0x9D, 0x9D)), Y}
                                   << Five{T, Yl, Y, dim(T), Y} << QMargins(6, 11, 6, 7) << 0 << free << true
                                   << true << false;
    const QColor shade(0, 0, 0, 16);
    QTest::newRow("1015 burger") << 1015 << Five{T, shade, shade, dim(T), T} << Five{W, Y, Yd, dim(W), W} << none
                                 << zero << 0 << QSize(35, 35) << false << true << false;
    QTest::newRow("1016 player") << 1016 << clear << sideText << none << zero << 0 << QSize(32, -1) << false
                                 << true << false;
    QTest::newRow("1019 player toggle") << 1019 << clear << Five{W, Y, Yd, dim(W), W} << none
                                        << QMargins(2, 0, 0, 0) << 0 << QSize(60, -1) << true << true << false;
    QTest::newRow("1021 volume") << 1021 << clear << Five{W, Y, Yd, dim(W), Y} << none << zero << 0 << free
                                 << true << true << false;
    const QColor g32(0x32, 0x32, 0x32);
    // 1024 and 1026 differ only in being checkable.
    QTest::newRow("1024 rotate toggle") << 1024 << Five{g32, g29, g29, dim(g32), g32}
                                        << Five{W, B, B.darker(130), dim(W), B} << none << zero << 0
                                        << QSize(32, 32) << true << true << false;
    QTest::newRow("1026 rotate") << 1026 << Five{g32, g29, g29, dim(g32), g32} << Five{W, B, B.darker(130), dim(W), B}
                                 << none << zero << 0 << QSize(32, 32) << false << true << false;
    QTest::newRow("1027 selector") << 1027 << Five{T, Yl, Yd, dim(T), Y} << Five{Y, Text20, Text20, dim(Y), Text20}
                                   << Five{Y, Yl, Yd, dim(Y), Y} << QMargins(7, 0, 7, 0) << 0 << QSize(-1, 24)
                                   << false << true << false;
    const QColor s22(0x22, 0x22, 0x22), red(0xFF, 0x37, 0x3A);
    QTest::newRow("1028 remove") << 1028 << Five{T, s22, s22.darker(110), dim(T), T}
                                 << Five{T, red, red.darker(110), dim(T), T} << none << QMargins(3, 3, 3, 3) << 0
                                 << free << false << true << true;
    QTest::newRow("1029 text close") << 1029 << Five{W15, W25, W15, dim(W15), W15} << Five{W, W, W, dim(W), W}
                                     << none << zero << 0 << QSize(20, 16) << false << true
                                     << true;
    const QColor g48(0x48, 0x48, 0x48);
    QTest::newRow("1030 square") << 1030 << Five{g48, g48.lighter(125), g48.darker(125), dim(g48), g48}
                                 << Five{W, W, W, dim(W), W} << Five{T, Yl, Y, dim(T), Y} << zero << 4
                                 << QSize(28, 28) << false << false << false;
    // In this family the radius is the integer half of the width: 27/2 = 13, 47/2 = 23 and 33/2 =
    // 16. 1035 is 27 × 33, so it also gets 13.
    QTest::newRow("1031 round") << 1031 << round << roundText << none << zero << 13
                                << QSize(27, 27) << false << true << true;
    QTest::newRow("1032 handle") << 1032 << none << Five{W, Y, Yd, dim(W), W} << none << zero << 0
                                 << free << false << true << false;
    QTest::newRow("1034 round toggle") << 1034 << round << roundText << roundBorder << zero << 23
                                       << QSize(47, 47) << true << false << true;
    QTest::newRow("1035 round tall") << 1035 << round << roundText << roundBorder << zero << 13
                                     << QSize(27, 33) << false << false << true;
    const QColor G = QColor(0xDA, 0xDA, 0xDA).lighter(110);
    QTest::newRow("1036 menu arrow item") << 1036 << Five{T, G, G, dim(T), G}
                                          << Five{Text20, Text20, Text20, dim(Text20), Text20} << none
                                          << QMargins(11, 4, 11, 4) << 0 << free << false << false << false;
    QTest::newRow("1037 round shadow") << 1037 << round << roundText << none << zero << 16
                                       << QSize(33, 33) << false << true << true;
    QTest::newRow("1038 back") << 1038 << Five{Y, Yd, Yd150, dim(Y), Y} << Five{Text20, Text20, Text20, dim(Text20), Text20}
                               << none << zero << 0 << QSize(52, -1) << false << false << false;
    QTest::newRow("1039 title tool") << 1039 << Five{T, W25, W15, dim(T), T} << titleText << none
                                     << zero << 0 << QSize(28, 32) << false << true << false;
    QTest::newRow("1040 title text") << 1040 << Five{T, W25, W15, dim(T), T} << titleText << none
                                     << QMargins(10, 0, 10, 0) << 0 << free << false << true << false;
}

void tst_WidgetSetups::buttons()
{
    QFETCH(int, type);
    QFETCH(Five, background);
    QFETCH(Five, text);
    QFETCH(Five, border);
    QFETCH(QMargins, padding);
    QFETCH(int, radius);
    QFETCH(QSize, fixedSize);
    QFETCH(bool, checkable);
    QFETCH(bool, colorized);
    QFETCH(bool, hand);

    VorButton button;
    // A null icon name leaves the type's own picture.
    m_style->setupButton(&button, type, nullptr);
    QCOMPARE(five(button.backgroundColor()), background);
    QCOMPARE(five(button.textColor()), text);
    QCOMPARE(five(button.borderColor()), border);
    QCOMPARE(button.padding(), padding);
    // Only two opposite corners are compared; every row expects the same radius on both.
    QCOMPARE(button.borderRadius().topLeft, radius);
    QCOMPARE(button.borderRadius().bottomRight, radius);
    if (fixedSize.width() >= 0) {
        QCOMPARE(button.minimumWidth(), fixedSize.width());
        QCOMPARE(button.maximumWidth(), fixedSize.width());
    }
    if (fixedSize.height() >= 0) {
        QCOMPARE(button.minimumHeight(), fixedSize.height());
        QCOMPARE(button.maximumHeight(), fixedSize.height());
    }

    QCOMPARE(button.isCheckable(), checkable);
    QCOMPARE(button.isIconColorized(), colorized);
    // True only if a cursor was set explicitly and it is the pointing hand. An unset widget
    // reports the arrow cursor, with the attribute off.
    QCOMPARE(button.testAttribute(Qt::WA_SetCursor) && button.cursor().shape() == Qt::PointingHandCursor,
             hand);
}

void tst_WidgetSetups::derivedButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("base");
    QTest::addColumn<QMargins>("padding");
    // Each derived type must equal its base in everything the test reads except padding.
    QTest::newRow("1005 is 1006 open at the bottom") << 1005 << 1006 << QMargins(5, 5, 5, 0);
    QTest::newRow("1013 is a wider 1004") << 1013 << 1004 << QMargins(24, 5, 24, 5);
}

void tst_WidgetSetups::derivedButtons()
{
    QFETCH(int, type);
    QFETCH(int, base);
    QFETCH(QMargins, padding);
    VorButton derived, original;
    m_style->setupButton(&derived, type, nullptr);
    m_style->setupButton(&original, base, nullptr);
    QCOMPARE(derived.padding(), padding);
    // Guards against the padding check passing merely because the base already has that padding.
    QVERIFY(original.padding() != padding);
    QCOMPARE(derived.backgroundColor(), original.backgroundColor());
    QCOMPARE(derived.textColor(), original.textColor());
    QCOMPARE(derived.borderColor(), original.borderColor());
    QCOMPARE(derived.margins(), original.margins());
    // Qualified to read the painter's font rather than QWidget::font.
    QCOMPARE(derived.VorButtonPainter::font(), original.VorButtonPainter::font());
    QCOMPARE(derived.sizePolicy(), original.sizePolicy());
    QCOMPARE(derived.minimumSize(), original.minimumSize());
    QCOMPARE(derived.maximumSize(), original.maximumSize());
    QCOMPARE(derived.isIconColorized(), original.isIconColorized());
}

void tst_WidgetSetups::roundButtonsTakeClicksInsideTheCircle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cornerClicks");
    QTest::newRow("1031") << 1031 << false;
    QTest::newRow("1034") << 1034 << false;
    // Unmasked, so a click in its bounding box corner still counts.
    QTest::newRow("1035 is not masked") << 1035 << true;
}

void tst_WidgetSetups::roundButtonsTakeClicksInsideTheCircle()
{
    QFETCH(int, type);
    QFETCH(bool, cornerClicks);
    QWidget window;
    window.resize(120, 120);
    // A child of the window, so clicks sent to the window's handle are routed to it by position.
    auto *button = new VorButton(&window);
    m_style->setupButton(button, type, nullptr);
    button->move(30, 30);
    // A fading button (1031) starts hidden until its owner shows it.
    button->setVisibleAnimated(true, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    QSignalSpy clicks(button, &VorButton::clicked);
    QSignalSpy toggles(button, &VorButton::toggled); // 1034 is checkable

    // The clicks go to the window as the server's do: the window decides which widget takes
    // them.
    QWindow *handle = window.windowHandle();
    // One pixel inside the button's top-left corner in window coordinates, which lies outside the
    // inscribed circle.
    const QPoint corner = button->geometry().topLeft() + QPoint(1, 1);
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, corner);
    // Long enough that the next click is not taken for the second half of a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // Clicked and toggled are summed so either signal counts. 1031 expects 0 after the corner
    // click and 1 after the centre click; 1035 expects 1 and then 2.
    QCOMPARE(clicks.count() + toggles.count(), cornerClicks ? 1 : 0);

    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, button->geometry().center());
    // Polled, because the delivered click may be handled after mouseClick returns.
    QTRY_COMPARE(clicks.count() + toggles.count(), cornerClicks ? 2 : 1);
}

void tst_WidgetSetups::maskedOnlyAtRatioOne()
{
    // Run twice by ctest: plain, and with QT_SCALE_FACTOR=2.
    const bool scaled = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    VorButton button;
    m_style->setupButton(&button, 1037, nullptr);
    // At ratio 1 the badge gets a mask; under a scale factor it gets none.
    QCOMPARE(qFuzzyCompare(button.devicePixelRatioF(), 1.0), !scaled);
    QCOMPARE(!button.mask().isEmpty(), !scaled);
    if (!scaled)
        QVERIFY(!button.mask().contains(QPoint(1, 1)) && button.mask().contains(QPoint(16, 16)));
}

void tst_WidgetSetups::setUpTwiceKeepsOneShadow()
{
    VorButton button;
    m_style->setupButton(&button, 1037, nullptr);
    // The widget under the badge paints the shadow: the badge carries no effect.
    QVERIFY(!button.graphicsEffect());
    BadgeShadow *shadow = BadgeShadow::of(&button);
    QVERIFY(shadow);
    // The same blur and colour as the drop shadow effect used in badgeShadowLooksAsTheEffectDid.
    QCOMPARE(shadow->blurRadius(), 20.0);
    QCOMPARE(shadow->color(), QColor(Qt::darkGray));
    // A second setup must reuse the shadow object and add no child at all.
    const int children = button.children().count();
    m_style->setupButton(&button, 1037, nullptr);
    QCOMPARE(BadgeShadow::of(&button), shadow);
    QCOMPARE(button.children().count(), children);
}

void tst_WidgetSetups::badgeShadowLooksAsTheEffectDid_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QString>("icon");
    // "-" is a marker, not a path. The badge is created without an icon and then given an empty
    // one, unlike the empty row, which only skips the icon.
    const QString filters = QStringLiteral(":/svg/filters-12x20.svg");
    QTest::newRow("resting") << true << 1.0 << false << filters;
    QTest::newRow("disabled") << false << 1.0 << false << filters;
    QTest::newRow("half faded") << true << 0.5 << false << filters;
    QTest::newRow("toggle without icon") << true << 1.0 << true << QString();
    QTest::newRow("toggle, icon cleared") << true << 1.0 << true << QStringLiteral("-");
}

// The painted shadow against the drop shadow effect the badges carried before, side by side on
// the same ground; both pictures and their difference go to a sheet under the build folder.
// Run plain and at pixel ratio 2.
void tst_WidgetSetups::badgeShadowLooksAsTheEffectDid()
{
    QFETCH(bool, enabled);
    QFETCH(double, opacity);
    QFETCH(bool, checkable);
    QFETCH(QString, icon);
    const QByteArray iconName = icon.toUtf8();
    // Both badges sit at the same place in hosts of the same size, so their pictures line up pixel
    // for pixel.
    const auto makeBadge = [&](QWidget *host) {
        const bool cleared = iconName == "-";
        VorButton *badge = m_style->createButton(
            1037, iconName.isEmpty() || cleared ? nullptr : iconName.constData(), host);
        badge->setCheckable(checkable);
        if (cleared)
            badge->setIcon(QString());
        badge->move(37, 29);
        badge->setEnabled(enabled);
        badge->setOpacity(opacity);
        return badge;
    };
    // The effect host paints no shadow of its own; only its badge carries the real effect.
    ShadowHost effectHost(false);
    ShadowHost paintedHost(true);
    QList<VorButton *> badges;
    for (ShadowHost *host : {&effectHost, &paintedHost}) {
        badges << makeBadge(host);
        badges.last()->show();
    }
    // Matches the shadow's values: no offset, dark grey and blur 20. setGraphicsEffect gives
    // ownership to the badge.
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setOffset(0, 0);
    effect->setColor(QColor(Qt::darkGray));
    effect->setBlurRadius(20);
    badges.first()->setGraphicsEffect(effect);

    // Compared and shown in device pixels.
    const auto picture = [](QWidget *host) {
        // RGB32 drops alpha. Setting the ratio to 1 makes pixel() index device pixels, so at ratio
        // 2 a 160 × 90 host gives 320 × 180.
        QImage image = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1.0);
        return image;
    };
    const QImage byEffect = picture(&effectHost);
    const QImage painted = picture(&paintedHost);
    // A third host without any shadow, so there is a baseline that proves a shadow was drawn at
    // all.
    const QImage bare = [&] {
        ShadowHost host(false);
        makeBadge(&host);
        return picture(&host);
    }();
    QCOMPARE(painted.size(), byEffect.size());

    // Three pictures with 10-pixel gaps on every side: 10 + w + 10 + w + 10 + w + 10 = 3w + 40
    // wide.
    QImage sheet(byEffect.width() * 3 + 40, byEffect.height() + 20, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    // The difference in red, strongly amplified; counted where it passes rounding.
    QImage difference(byEffect.size(), QImage::Format_RGB32);
    int off = 0;
    for (int y = 0; y < byEffect.height(); ++y) {
        for (int x = 0; x < byEffect.width(); ++x) {
            const int d = channelDifference(byEffect.pixel(x, y), painted.pixel(x, y));
            // Amplified and capped: d = 3 shows as 120 and d = 7 as 255.
            difference.setPixel(x, y, qRgb(std::min(255, d * 40), 0, 0));
            // Counts pixels that differ by more than 3 in any channel.
            off += d > 3;
        }
    }
    {
        QPainter p(&sheet);
        p.drawImage(10, 10, byEffect);
        p.drawImage(20 + byEffect.width(), 10, painted);
        p.drawImage(30 + 2 * byEffect.width(), 10, difference);
    }
    // The data tag with spaces turned to underscores, plus the rounded ratio; "half faded" at
    // ratio 2 becomes badge_shadow_half_faded_2x.png.
    const QString name = QStringLiteral(VVE_SHEET_DIR "/badge_shadow_%1_%2x.png")
                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'))
                             .arg(qRound(badges.first()->devicePixelRatioF()));
    QVERIFY(sheet.save(name));

    // There is a shadow to compare: beside the badge the ground is darkened...
    QVERIFY(largestDifference(painted, bare) > 8);
    // ...and it is the effect's: up to rounding at ratio 1; at 2 the effect's own picture of the
    // badge differs a little along the circle's smoothed edge.
    const bool scaled = !qFuzzyCompare(badges.first()->devicePixelRatioF(), 1.0);
    QVERIFY2(largestDifference(painted, byEffect) <= (scaled ? 16 : 2), qPrintable(name));
    // At ratio 1, no pixel may pass 3. At ratio 2, up to 4 % may: 320 × 180 × 4 / 100 = 2304
    // pixels.
    QVERIFY2(off <= painted.width() * painted.height() * (scaled ? 4 : 0) / 100, qPrintable(name));
}

// The area of the shadow is painted again wherever the badge goes, so none is left behind.
void tst_WidgetSetups::badgeShadowFollowsTheBadge()
{
    ShadowHost host(true);
    VorButton *badge = m_style->createButton(1037, ":/svg/filters-12x20.svg", &host);
    badge->move(10, 10);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, TestWaits::kCeilingMs));
    BadgeShadow *shadow = BadgeShadow::of(badge);
    QVERIFY(shadow);
    const QRect first = shadow->shadowRect();
    // The shadow area must enclose the badge and be strictly larger than it.
    QVERIFY(first.contains(badge->geometry()) && first != badge->geometry());

    // Reset before each step, so only repaints caused by that step count.
    host.repainted = QRegion();
    badge->move(100, 40);
    const QRect second = shadow->shadowRect();
    // Both the old and the new area must be repainted, or the old shadow would stay behind on the
    // ground.
    QTRY_VERIFY(host.repainted.contains(first) && host.repainted.contains(second));

    host.repainted = QRegion();
    badge->hide();
    QTRY_VERIFY(host.repainted.contains(second));

    host.repainted = QRegion();
    badge->show();
    QTRY_VERIFY(host.repainted.contains(second));

    // A new look (here a fade) makes its shadow again around the badge.
    QTest::qWait(50);
    // Reset after the wait, so repaints still pending from show are not counted for the fade.
    host.repainted = QRegion();
    badge->setOpacity(0.3);
    QTRY_VERIFY(host.repainted.contains(second));
}

void tst_WidgetSetups::missingPictureWarnsOnce()
{
    MessageCapture capture;
    VorButton first, second, named;
    m_style->setupButton(&first, 1006, ":/svg/no-such-picture.svg");
    m_style->setupButton(&second, 1006, ":/svg/no-such-picture.svg");
    QVERIFY(!first.hasIcon());
    QVERIFY(!second.hasIcon());
    // Two setups with the same missing path give a single warning.
    QCOMPARE(capture.warnings.filter(QStringLiteral("no-such-picture")).count(), 1);
    // The pictures the types name are shipped.
    m_style->setupButton(&named, 1000, nullptr);
    // A null name takes the type's own picture, which must load without adding a warning.
    QVERIFY(named.hasIcon());
    QCOMPARE(capture.warnings.count(), 1);
}

void tst_WidgetSetups::labels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pixels");
    // Each pixel size is the named point size times 4/3: 10.5 × 4 / 3 = 14, 11.25 × 4 / 3 = 15 and
    // 9 × 4 / 3 = 12.
    QTest::newRow("1018: 10.5 pt") << 1018 << 14;
    QTest::newRow("1025: 11.25 pt") << 1025 << 15;
    QTest::newRow("16: the toolkit's 9 pt") << 16 << 12;
}

void tst_WidgetSetups::labels()
{
    QFETCH(int, type);
    QFETCH(int, pixels);
    VorLabel label;
    m_style->setupLabel(&label, type);
    QCOMPARE(label.font().pixelSize(), pixels);
}

void tst_WidgetSetups::lineEdits()
{
    VorLineEdit narrow, search, plain;
    // The third argument becomes the edit's maximum length, checked below as 10.
    m_style->setupLineEdit(&narrow, 1003, 10);
    QCOMPARE(narrow.maximumWidth(), 200);
    QCOMPARE(narrow.minimumHeight(), 32);
    QCOMPARE(narrow.maximumHeight(), 32);
    QCOMPARE(narrow.backgroundColor().normal, QColor(0x3C, 0x3C, 0x3C));
    QCOMPARE(narrow.maxLength(), 10);

    m_style->setupLineEdit(&search, 1014, 50);
    QCOMPARE(search.focusPolicy(), Qt::ClickFocus);
    QCOMPARE(search.minimumHeight(), 35);
    QCOMPARE(search.margins(), QMargins(3, 3, 0, 3));
    QCOMPARE(search.borderWidths(), QMargins(2, 2, 2, 2));
    QCOMPARE(five(search.backgroundColor()),
             (Five{T, QColor(0x6E, 0x6E, 0x6E), QColor(0x52, 0x52, 0x52), dim(T), T}));

    m_style->setupLineEdit(&plain, 20, 5);
    plain.setText(QStringLiteral("text")); // an empty edit shows its hint colour
    // textColor is static and takes the edit to inspect.
    QCOMPARE(VorLineEdit::textColor(&plain), QColor(0x66, 0x67, 0x66));
}

void tst_WidgetSetups::plainSliders_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("startOrientation");
    QTest::addColumn<int>("orientationChanges");
    QTest::addColumn<QSize>("handle");
    // Type 1022 ends up vertical and 30 horizontal whatever the start; the handle size swaps with
    // the orientation, 24 × 8 against 8 × 24.
    QTest::newRow("1022 already vertical") << 1022 << int(Qt::Vertical) << 0 << QSize(24, 8);
    QTest::newRow("1022 turned vertical") << 1022 << int(Qt::Horizontal) << 1 << QSize(24, 8);
    QTest::newRow("30 already horizontal") << 30 << int(Qt::Horizontal) << 0 << QSize(8, 24);
}

void tst_WidgetSetups::plainSliders()
{
    QFETCH(int, type);
    QFETCH(int, startOrientation);
    QFETCH(int, orientationChanges);
    QFETCH(QSize, handle);
    CountingSlider slider{Qt::Orientation(startOrientation)};
    m_style->setupSlider(&slider, type);
    // The rows expect a change only when the start differs from the orientation the type sets.
    QCOMPARE(slider.orientationChanges, orientationChanges);
    QCOMPARE(slider.orientation(), type == 1022 ? Qt::Vertical : Qt::Horizontal);
    QCOMPARE(slider.posHandle()->size(), handle);
    QCOMPARE(slider.clickMode(), 0);
    QCOMPARE(slider.posHandle()->backgroundColor().normal, B);
    QCOMPARE(slider.posHandle()->borderRadius().topLeft, 4);
    // Only the vertical type has a height limit.
    if (type == 1022)
        QCOMPARE(slider.maximumHeight(), 147);
}

void tst_WidgetSetups::timeSliders_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("trims");
    QTest::newRow("1020 player") << 1020 << true;
    QTest::newRow("1033 storyboard") << 1033 << false;
}

void tst_WidgetSetups::timeSliders()
{
    QFETCH(int, type);
    QFETCH(bool, trims);
    // There is no setup call: construction from the type alone must give this look.
    TimeSlider slider(type);
    // With tracking off, valueChanged is emitted only when the handle is released.
    QVERIFY(!slider.hasTracking());
    QCOMPARE(slider.singleStep(), 100);
    QCOMPARE(slider.pageStep(), 5000);
    QCOMPARE(slider.clickMode(), 1);
    QCOMPARE(slider.posHandleMargin(), 1);
    SliderButton *handle = slider.posHandle();
    QCOMPARE(handle->size(), QSize(20, 20));
    // A radius of half the 20-pixel side gives a round handle.
    QCOMPARE(handle->borderRadius().topLeft, 10);
    QCOMPARE(handle->borderWidths(), QMargins(2, 2, 2, 2));
    QCOMPARE(five(handle->borderColor()), (Five{W, Y, Y.darker(130), dim(W), W}));
    QCOMPARE(handle->focusHighlightMode(), 1);
    // The handle must take the slider's focus policy, whichever one the type gives.
    QCOMPARE(handle->focusPolicy(), slider.focusPolicy());
    // The storyboard type has no trim handles, so its row ends here.
    if (!trims) {
        QCOMPARE(slider.maximumHeight(), 20);
        QCOMPARE(slider.focusPolicy(), Qt::ClickFocus);
        return;
    }
    QCOMPARE(slider.trimHandleSize(), QSize(2, 16));
    for (SliderButton *trim : {slider.lowerTrimHandle(), slider.upperTrimHandle()}) {
        QCOMPARE(trim->padding(), QMargins(4, 4, 4, 8));
        QCOMPARE(trim->backgroundColor().normal, Y);
        QVERIFY(bool(trim->pathBuilder()));
        QCOMPARE(trim->secondaryTextPosition(), 1);
        QCOMPARE(trim->secondaryTextOpacity(), 0.5);
        // Trim handles keep a real drop shadow effect, unlike badges, which get a BadgeShadow
        // painted by their host.
        QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(trim->graphicsEffect()));
    }
    // Set up again (a style change): still one shadow each, one path builder.
    QGraphicsEffect *shadow = slider.lowerTrimHandle()->graphicsEffect();
    slider.applyStyle();
    // applyStyle run again must reuse the existing effect object rather than stack a new one.
    QCOMPARE(slider.lowerTrimHandle()->graphicsEffect(), shadow);
}

void tst_WidgetSetups::trimHandleShape()
{
    TimeSlider slider(1020);
    for (SliderButton *handle : {slider.lowerTrimHandle(), slider.upperTrimHandle()}) {
        const bool lower = handle == slider.lowerTrimHandle();
        const QRect rect(0, 0, 40, 30);
        // pathBuilder is a callable that takes the handle and the rectangle to shape.
        const QPainterPath path = handle->pathBuilder()(handle, rect);
        // The tab's point sits on the inner lower corner; the hot spot is 9 px below it.
        const QPoint tip(lower ? 40 : 0, 30);
        QCOMPARE(handle->hotSpot(), tip + QPoint(0, 9));
        QVERIFY(path.boundingRect().contains(QPointF(20, 10)));
        // The lower handle is filled near its right lower corner and empty at the left one; the
        // upper handle mirrors this, e.g. (2, 27) inside and (38, 28) outside.
        QVERIFY(path.contains(QPointF(lower ? 38 : 2, 27)));
        QVERIFY(!path.contains(QPointF(lower ? 2 : 38, 28)));
    }
}

void tst_WidgetSetups::popupOverlays_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QMargins>("cover");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("minimumHeight");
    QTest::newRow("1017 full screen") << 1017 << int(Qt::AlignHCenter | Qt::AlignTop) << 3000
                                      << QMargins(37, 37, 37, 37) << 35 << 70;
    QTest::newRow("1023 volume") << 1023 << int(Qt::AlignHCenter | Qt::AlignVCenter) << 1500
                                 << QMargins(25, 25, 25, 25) << 25 << 50;
    QTest::newRow("1041 main window") << 1041 << int(Qt::AlignRight | Qt::AlignTop) << 2000
                                      << QMargins(0, 93, 30, 0) << 30 << 60;
    // The -1 values are never read: the 1000 row returns before the per-type checks.
    QTest::newRow("1000 only recolours") << 1000 << -1 << -1 << QMargins() << -1 << -1;
}

void tst_WidgetSetups::popupOverlays()
{
    QFETCH(int, type);
    QFETCH(int, alignment);
    QFETCH(int, interval);
    QFETCH(QMargins, cover);
    QFETCH(int, radius);
    QFETCH(int, minimumHeight);
    QWidget window;
    auto *overlay = new PopupOverlay(&window);
    // Everything is read before setup, so the 1000 row can prove that only the text colour
    // changed.
    const int alignmentBefore = int(overlay->alignment());
    const int intervalBefore = overlay->hideInterval();
    const QMargins coverBefore = overlay->coverMargins();
    const VorStateColors backgroundBefore = overlay->backgroundColor();
    const QMargins paddingBefore = overlay->padding();
    const QFont fontBefore = overlay->VorButtonPainter::font();
    const int minimumHeightBefore = overlay->minimumHeight();
    const VorFramePainter::BorderRadius radiusBefore = overlay->borderRadius();

    m_style->setupPopupOverlay(overlay, type);
    // Every type, including 1000, sets the text colour to white's colour set.
    QCOMPARE(overlay->textColor(), Style::makeColorSet(W));
    if (type == 1000) {
        QCOMPARE(int(overlay->alignment()), alignmentBefore);
        QCOMPARE(overlay->hideInterval(), intervalBefore);
        QCOMPARE(overlay->coverMargins(), coverBefore);
        QCOMPARE(overlay->backgroundColor(), backgroundBefore);
        QCOMPARE(overlay->padding(), paddingBefore);
        QCOMPARE(overlay->VorButtonPainter::font(), fontBefore);
        QCOMPARE(overlay->minimumHeight(), minimumHeightBefore);
        QVERIFY(overlay->borderRadius() == radiusBefore);
        return;
    }
    QCOMPARE(int(overlay->alignment()), alignment);
    QCOMPARE(overlay->hideInterval(), interval);
    QCOMPARE(overlay->coverMargins(), cover);
    QCOMPARE(overlay->borderRadius().topLeft, radius);
    QCOMPARE(overlay->minimumHeight(), minimumHeight);
    // Type 1041 takes style colour 1024; every other row takes 1016.
    QCOMPARE(overlay->backgroundColor().normal, m_style->color(type == 1041 ? 1024 : 1016));
}

// The styler has no meta-object of its own, so it is told apart by its C++ type.
static int stylersOf(const QObject *object)
{
    // findChildren searches at any depth, so stylers on grandchildren count too.
    const QList<QObject *> children = object->findChildren<QObject *>();
    return int(std::count_if(children.begin(), children.end(), [](QObject *child) {
        return dynamic_cast<VorQMenuStyler *>(child) != nullptr;
    }));
}

void tst_WidgetSetups::scrollBarStylerOnce()
{
    QListWidget list;
    QScrollBar *bar = list.horizontalScrollBar();
    // The bar starts with no children, so the counts below come from the setup alone.
    QVERIFY(!bar->findChild<QObject *>());
    m_style->setupScrollBar(bar, true, false);
    const QString sheet = bar->styleSheet();
    // A second call must add no styler and leave the sheet unchanged.
    m_style->setupScrollBar(bar, true, false);
    QCOMPARE(stylersOf(bar), 1);
    QCOMPARE(bar->children().count(), 1);
    // The single child is the styler, made for menu type 31.
    QCOMPARE(dynamic_cast<VorQMenuStyler *>(bar->children().first())->menuTypeId(), 31);
    QCOMPARE(bar->styleSheet(), sheet);

    // A bar that already has a child of its owner's gets no styler.
    QScrollBar *other = list.verticalScrollBar();
    // A plain child already present keeps the bar from getting a styler, but it still gets the
    // sheet.
    new QObject(other);
    m_style->setupScrollBars(&list, false, true);
    QCOMPARE(stylersOf(other), 0);
    QCOMPARE(other->children().count(), 1);
    QCOMPARE(stylersOf(bar), 1);
    // The flag pair passed to setupScrollBars reaches the sheet unchanged.
    QCOMPARE(other->styleSheet(), m_style->scrollBarStyleSheet(false, true));
}

void tst_WidgetSetups::scrollBarSheets_data()
{
    QTest::addColumn<bool>("arrows");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QStringList>("parts");
    // Fragments are matched exactly, with their spacing, against the built sheet.
    QTest::newRow("arrows") << true << false
                            << QStringList{"height: 14px;    padding: 0px 20px;",
                                           "margin: 4px 4px;", "border-radius: 3px;    background: #7a7979;",
                                           "background: #3c3c3c;", "url(:svg/scrollbar-arrow-down.svg)"};
    QTest::newRow("wide") << false << true
                          << QStringList{"height: 17px;    padding: 0px 6px 6px 6px;",
                                         "border-radius: 5;}", "width: 17px;    padding: 6px 6px 6px 0px;"};
    QTest::newRow("narrow") << false << false
                            << QStringList{"height: 11px;    padding: 0px 0px 0px 0px;", "border-radius: 5;}"};
}

void tst_WidgetSetups::scrollBarSheets()
{
    QFETCH(bool, arrows);
    QFETCH(bool, wide);
    QFETCH(QStringList, parts);
    const QString sheet = m_style->scrollBarStyleSheet(arrows, wide);
    for (const QString &part : parts)
        QVERIFY2(sheet.contains(part), qPrintable(part));
    // No '%' may be left, so every placeholder in the sheet template was filled.
    QVERIFY(!sheet.contains(QLatin1Char('%')));
}

void tst_WidgetSetups::toolTipShowsPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The text is shown bold at font size 3, and any markup in it is escaped: "<i>A & B</i>"
    // becomes "&lt;i&gt;A &amp; B&lt;/i&gt;".
    QTest::newRow("plain") << "Clip 1" << "<font size='3'><b>Clip 1</b></font>";
    QTest::newRow("a title with markup") << "<i>A & B</i>"
                                         << "<font size='3'><b>&lt;i&gt;A &amp; B&lt;/i&gt;</b></font>";
}

void tst_WidgetSetups::toolTipShowsPlainText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    // Takes a global position, mapped here from the shown window's coordinates.
    Style::showToolTip(text, window.mapToGlobal(QPoint(10, 10)));
    // Polled, because the tool tip appears after the call returns.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), shown);
    // Hidden and waited for, so the next row starts with no tool tip showing.
    Style::hideToolTip();
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(tst_WidgetSetups)
#include "tst_widgetsetups.moc"
