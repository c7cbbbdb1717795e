/*
 * Checks the mask helpers, the styleable base and the menu styler. Each mask test sets a mask on a
 * bare widget through one `VorUtils::setMask` overload and probes points of `widget.mask()`.
 * `MessageCapture` collects the warnings the helpers print for null targets. The `VorQMenuStyler`
 * tests attach a styler to a watched widget and then check the window flags and style sheets of
 * the children added after it.
 */
#include "messagecapture.h"
#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/utils/vorstyleable.h"
#include "vordesktopapp/utils/vorwindowmaskutils.h"
#include "vordesktopapp/vorstyle.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

// Counts `applyStyle` calls, so a test can see when `setStyleType` really restyles and when it
// returns early.
class Styled : public VorStyleable
{
public:
    using VorStyleable::VorStyleable;
    void applyStyle() override { ++applied; }
    int applied = 0;
};

} // namespace

class TstVorUtils : public QObject
{
    Q_OBJECT

private slots:
    void scaledRegion();
    void regionMask();
    void roundedMask();
    void invertedRoundedMask();
    void pathMask();
    void clearMask();
    void nullTargets();
    void styleable();
    void menuStylerStylesMenus();
    void menuStylerIgnoresOtherChildren();
    void menuStylerKeepsExistingHint();
    void menuDeletedAtOnce();
};

void TstVorUtils::scaledRegion()
{
    // Worked numbers: 1 to 3 by 1/1.5 gives about 0.67 to 2, and the expected result is the rect
    // (0, 0, 2, 2); (2, 4, 10, 10) by 0.5 gives (1, 2, 5, 5) exactly.
    QCOMPARE(VorUtils::scaledRegion(QRegion(1, 1, 3, 3), 1 / 1.5), QRegion(0, 0, 2, 2));
    QCOMPARE(VorUtils::scaledRegion(QRegion(2, 4, 10, 10), 0.5), QRegion(1, 2, 5, 5));
    // An empty region scales to an empty one, whatever the factor.
    QCOMPARE(VorUtils::scaledRegion(QRegion(), 2.0), QRegion());
}

void TstVorUtils::regionMask()
{
    QWidget widget;
    widget.resize(50, 50);
    // The region is given in device pixels and the widget's mask is in logical pixels. At ratio 2
    // the region is 20x40, and it must come back as 10x20.
    const double r = widget.devicePixelRatioF();
    VorUtils::setMask(&widget, QRegion(0, 0, qRound(10 * r), qRound(20 * r)));
    QCOMPARE(widget.mask().boundingRect(), QRect(0, 0, 10, 20));
}

void TstVorUtils::roundedMask()
{
    QWidget widget;
    widget.resize(40, 40);
    // The mask is the 40x40 rect with corners rounded by radius 10, not inverted.
    VorUtils::setMask(&widget, QSize(40, 40), QRect(0, 0, 40, 40), 10, false);
    const QRegion mask = widget.mask();
    QVERIFY(mask.contains(QPoint(20, 20)));
    QVERIFY(mask.contains(QPoint(20, 0)));
    // The corner pixels fall outside the rounding, while the middle of an edge such as (20, 0)
    // stays inside.
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(39, 39)));
}

void TstVorUtils::invertedRoundedMask()
{
    QWidget widget;
    widget.resize(40, 40);
    // Inverted: the rect (10, 10, 20, 20) is cut out of the 40x40 area, leaving a 10-pixel frame.
    VorUtils::setMask(&widget, QSize(40, 40), QRect(10, 10, 20, 20), 0, true);
    const QRegion mask = widget.mask();
    QVERIFY(!mask.contains(QPoint(20, 20)));
    QVERIFY(mask.contains(QPoint(2, 2)));
    QVERIFY(mask.contains(QPoint(35, 20)));
}

void TstVorUtils::pathMask()
{
    QWidget widget;
    widget.resize(40, 40);
    QPainterPath path;
    path.addRect(0, 0, 20, 20);
    // The path's 20x20 rect is placed at offset (10, 10), so it covers 10 to 30. (20, 20) is
    // inside it, while (5, 5) and (35, 35) are outside.
    VorUtils::setMask(&widget, QSize(40, 40), QPoint(10, 10), path, 0, false, true);
    QRegion mask = widget.mask();
    QVERIFY(mask.contains(QPoint(20, 20)));
    QVERIFY(!mask.contains(QPoint(5, 5)));
    QVERIFY(!mask.contains(QPoint(35, 35)));
    // The same call inverted swaps inside and outside.
    VorUtils::setMask(&widget, QSize(40, 40), QPoint(10, 10), path, 0, true, true);
    mask = widget.mask();
    QVERIFY(!mask.contains(QPoint(20, 20)));
    QVERIFY(mask.contains(QPoint(5, 5)));
}

void TstVorUtils::clearMask()
{
    QWidget widget;
    widget.resize(40, 40);
    VorUtils::setMask(&widget, QSize(40, 40), QRect(0, 0, 40, 40), 10, false);
    // The rounded mask must be non-empty first, or the check after `clearMask` would prove
    // nothing.
    QVERIFY(!widget.mask().isEmpty());
    VorUtils::clearMask(&widget);
    QVERIFY(widget.mask().isEmpty());
}

void TstVorUtils::nullTargets()
{
    // Captures the warnings from the calls below, so they can be counted by their wording.
    MessageCapture capture;
    VorUtils::clearMask(nullptr);
    VorUtils::setMask(nullptr, QRegion(0, 0, 1, 1));
    VorUtils::setMask(nullptr, QSize(1, 1), QRect(0, 0, 1, 1), 0, false);
    VorUtils::setMask(nullptr, QSize(1, 1), QPoint(), QPainterPath(), 0, false, false);
    VorUtils::maybeFixMaskScaling();
    // One null `clearMask` call and three null `setMask` calls are expected to warn once each.
    // These checks count the two wordings separately.
    QCOMPARE(
        capture.warnings.filter(QStringLiteral("Trying to set mast to null target, ignore")).size(),
        1);
    QCOMPARE(
        capture.warnings.filter(QStringLiteral("Trying to set mask to null target, ignore")).size(),
        3);
    // `maybeFixMaskScaling` is expected to print its build-setting hint exactly once here.
    QCOMPARE(capture.warnings
                 .filter(QStringLiteral("Add to pro file: CONFIG *= "
                                        "vor_fix_qApp_widgetAt"))
                 .size(),
             1);
}

void TstVorUtils::styleable()
{
    Styled styled;
    QVERIFY(!styled.hasStyleType());
    // A default-built object has no style type and reports -1.
    QCOMPARE(styled.styleType(), -1);
    styled.setStyleType(3);
    QCOMPARE(styled.applied, 1);
    styled.setStyleType(3);
    // Setting the same type again does not call `applyStyle` a second time.
    QCOMPARE(styled.applied, 1);
    QVERIFY(styled.hasStyleType());
    Styled zero(0);
    // Zero counts as a real style type when passed to the constructor.
    QVERIFY(zero.hasStyleType());
}

void TstVorUtils::menuStylerStylesMenus()
{
    QLineEdit edit;
    auto *styler = new VorQMenuStyler(&edit, 31);
    // The styler is owned by the widget it watches.
    QCOMPARE(styler->parent(), &edit);
    auto *menu = new QMenu(&edit);
    // The no-shadow flag is set at once when the child arrives, but the style sheet is still
    // empty. The sheet is applied in a later event-loop turn, so `QTRY_COMPARE` waits for it.
    QVERIFY(menu->windowFlags() & Qt::NoDropShadowWindowHint);
    QVERIFY(menu->styleSheet().isEmpty());
    QTRY_COMPARE(menu->styleSheet(), VorStyle::instance()->menuStyleSheet(31));
}

void TstVorUtils::menuStylerIgnoresOtherChildren()
{
    QWidget watched;
    new VorQMenuStyler(&watched, 31);
    auto *timer = new QTimer(&watched);
    auto *plain = new QWidget(&watched);
    // Plain widget children get the no-shadow flag too, yet even after the event loop runs, only
    // menus get a style sheet.
    QVERIFY(plain->windowFlags() & Qt::NoDropShadowWindowHint);
    QCoreApplication::processEvents();
    QVERIFY(plain->styleSheet().isEmpty());
    // The timer exists only as a non-widget child that the styler must pass over.
    Q_UNUSED(timer);
}

void TstVorUtils::menuStylerKeepsExistingHint()
{
    QWidget watched;
    new VorQMenuStyler(&watched, 31);
    auto *child = new QWidget(nullptr, Qt::NoDropShadowWindowHint);
    const Qt::WindowFlags before = child->windowFlags();
    // Reparenting a widget that already carries the hint must leave its flags exactly as they
    // were.
    child->setParent(&watched, before);
    QCOMPARE(child->windowFlags(), before);
}

void TstVorUtils::menuDeletedAtOnce()
{
    QWidget watched;
    new VorQMenuStyler(&watched, 31);
    QPointer<QMenu> menu = new QMenu(&watched);
    // The menu is deleted before the styler's deferred step can run. Processing events afterwards
    // must not touch it, and the `QPointer` confirms the menu is gone.
    delete menu;
    QCoreApplication::processEvents();
    QVERIFY(!menu);
}

QTEST_MAIN(TstVorUtils)
#include "tst_vorutils.moc"
