/*
 * Drives a live ResizerOverlay over a Catcher parent with real and synthetic mouse and key events.
 * The overlay keeps three rectangles in step: a working rectangle and a screen selection in widget
 * coordinates, and a relative selection in the owner's coordinates. To-screen and from-screen
 * converters join them, and by default they shift by the working rectangle's top-left. Recorder
 * logs every signal as a string, so order and counts can be compared, and Catcher shows which
 * presses and keys the overlay left for its parent. Painting is checked pixel by pixel on an
 * offscreen render, and maintenance mode on Application adds a diagnostic checkbox.
 */
#include "application.h"
#include "loggerhome.h"
#include "ui/widgets/resizergeometry.h"
#include "ui/widgets/resizeroverlay.h"

#include <QCheckBox>
#include <QLinearGradient>
#include <QMetaEnum>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <limits>

using O = ResizerOverlay;

// Lets Appearance values be stored in test table columns and read back with QFETCH.
Q_DECLARE_METATYPE(ResizerOverlay::Appearance)

// A parent that sees what the overlay passes on.
class Catcher : public QWidget
{
public:
    // Buttons of the presses that reached the parent, that is, the ones the overlay did not
    // accept.
    QList<int> presses;
    // Keys that reached the parent, without the modifier keys themselves.
    QList<int> keys;

protected:
    void mousePressEvent(QMouseEvent *event) override { presses.append(int(event->button())); }
    void keyPressEvent(QKeyEvent *event) override
    {
        // The modifiers' own presses that a key click sends first do not matter here.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift &&
            event->key() != Qt::Key_Alt)
            keys.append(event->key());
    }
};

namespace {

// Offset from the origin, so the default converters visibly shift by (40, 30); its right side is
// at 680 and its bottom at 390.
const QRectF kWork(40, 30, 640, 360);
const QRectF kSelection(100, 100, 200, 150);

// Everything the overlay says, in order.
class Recorder : public QObject
{
public:
    explicit Recorder(ResizerOverlay *overlay)
    {
        // Each lambda has the recorder as its context, so the connections end when a test's
        // Recorder goes out of scope. Entries carry the Operation's value: "started 512" is Move,
        // 16 is TopLeft and 8 is Right.
        connect(overlay, &O::changeStarted, this,
                [this](O::Operation op) { log << QStringLiteral("started %1").arg(int(op)); });
        connect(overlay, &O::changeFinished, this,
                [this](O::Operation op) { log << QStringLiteral("finished %1").arg(int(op)); });
        connect(overlay, &O::workingRectChanged, this, [this] { log << QStringLiteral("work"); });
        connect(overlay, &O::screenSelectionChanged, this,
                [this] { log << QStringLiteral("screen"); });
        connect(overlay, &O::relativeSelectionChanged, this,
                [this] { log << QStringLiteral("relative"); });
        connect(overlay, &O::needFlashKeepAspectCheck, this,
                [this] { log << QStringLiteral("flash"); });
    }
    int count(const QString &entry) const { return log.count(entry); }
    QStringList log;
};

QImage renderOverlay(ResizerOverlay *overlay, double ratio = 1.0)
{
    // The image is sized in device pixels and tagged with the ratio, so the overlay paints in
    // logical coordinates; the transparent fill makes every pixel it leaves unpainted read back
    // with alpha 0.
    QImage image(overlay->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the widget's own background out of the
    // image.
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The global position is mapped from the widget; sendEvent delivers the event synchronously,
    // so the overlay has handled it when this returns, and the result tells whether it was
    // accepted.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A hover move delivered at once (a warped X pointer would arrive whenever the server sends it).
void hover(QWidget *widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// Channels of a premultiplied pixel read back may differ by one from the colour painted.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 &&
           qAbs(a.blue() - b.blue()) <= 1 && qAbs(a.alpha() - b.alpha()) <= 1;
}

} // namespace

class tst_ResizerOverlay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void operationValues_data();
    void operationValues();
    void newOverlay();
    void defaultConverters();
    void emptyConverterGivesTheDefault();
    void nullWorkingRectPassesThroughFromScreen_data();
    void nullWorkingRectPassesThroughFromScreen();
    void equalValuesEmitNothing();
    void setterSignalOrder();
    void silentSetters();
    void convertersThatAreNotInverse();
    void nonFiniteValuesRefused_data();
    void nonFiniteValuesRefused();
    void nonFiniteConverterResultNeverReachesTheOwner();
    void appearanceRebuildsZones();

    void hoverCursor_data();
    void hoverCursor();
    void pressAtTheScreenOrigin();
    void pressesPassedOn_data();
    void pressesPassedOn();
    void dragSignalOrder();
    void freeMoveAgainstTheBorder_data();
    void freeMoveAgainstTheBorder();
    void keepAspectDragAndFlash();
    void arrowKeys_data();
    void arrowKeys();
    void otherKeysGoToTheParent();
    void keysIgnoredDuringADrag();

    void painting_data();
    void painting();
    void diagnosticsFollowMaintenanceMode();
    void sheet();

private:
    ResizerOverlay *makeOverlay(QWidget *parent);

    Catcher *m_parent = nullptr;
    ResizerOverlay *m_overlay = nullptr;
};

ResizerOverlay *tst_ResizerOverlay::makeOverlay(QWidget *parent)
{
    // Covers the whole 720 x 420 parent, which contains kWork's x range 40..680 and y range
    // 30..390.
    auto *overlay = new ResizerOverlay(parent);
    overlay->setGeometry(0, 0, 720, 420);
    return overlay;
}

void tst_ResizerOverlay::init()
{
    m_parent = new Catcher;
    m_parent->resize(720, 420);
    m_overlay = makeOverlay(m_parent);
}

void tst_ResizerOverlay::cleanup()
{
    // Deleting the parent also deletes the overlay and any checkbox inside it.
    delete m_parent;
    m_parent = nullptr;
    m_overlay = nullptr;
    // Maintenance mode belongs to the application, so it is switched off here in case a test
    // stopped while it was on.
    Application::instance()->setMaintenanceMode(false);
}

void tst_ResizerOverlay::operationValues_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("value");
    // Edges is 1 + 2 + 4 + 8 = 15, and Corners is 16 + 32 + 64 + 128 = 240.
    const QPair<const char *, int> values[] = {
        {"Top", 1},       {"Left", 2},        {"Bottom", 4},        {"Right", 8},  {"TopLeft", 16},
        {"TopRight", 32}, {"BottomLeft", 64}, {"BottomRight", 128}, {"Noop", 256}, {"Move", 512},
        {"Edges", 15},    {"Corners", 240},   {"All", 4095}};
    for (const auto &v : values)
        QTest::newRow(v.first) << QByteArray(v.first) << v.second;
}

void tst_ResizerOverlay::operationValues()
{
    QFETCH(QByteArray, name);
    QFETCH(int, value);
    const QMetaObject &mo = ResizerOverlay::staticMetaObject;
    // The enumerator named Operations must be registered as a flag type, so that combined values
    // resolve by key name.
    const QMetaEnum flags = mo.enumerator(mo.indexOfEnumerator("Operations"));
    QVERIFY(flags.isValid());
    QVERIFY(flags.isFlag());
    QCOMPARE(flags.keyToValue(name.constData()), value);
}

void tst_ResizerOverlay::newOverlay()
{
    // A fresh overlay holds the whole unit square as its relative selection, but its working and
    // screen rectangles are null.
    QCOMPARE(m_overlay->relativeSelection(), QRectF(0, 0, 1, 1));
    QVERIFY(m_overlay->workingRect().isNull());
    QVERIFY(m_overlay->screenSelection().isNull());
    QCOMPARE(m_overlay->currentOperation(), O::Noop);
    // All operations are allowed by default, and the aspect is free, with a ratio of 0.
    QCOMPARE(m_overlay->allowedOperations(), int(O::All));
    QVERIFY(!m_overlay->keepAspect());
    QCOMPARE(m_overlay->aspectRatio(), 0.0);
    // Mouse tracking delivers moves with no button held, and these set currentOperation and the
    // cursor.
    QVERIFY(m_overlay->hasMouseTracking());
    QCOMPARE(m_overlay->focusPolicy(), Qt::ClickFocus);

    const O::Appearance a = m_overlay->appearance();
    QCOMPARE(a.shadeColor, QColor(0, 0, 0, 127));
    QCOMPARE(a.gripMargin, 4);
    QCOMPARE(a.frameWidth, 1);
    QCOMPARE(a.frameInset, 0);
    QCOMPARE(a.frameColor, QColor(Qt::red));
    QCOMPARE(a.handleSize, 8);
    QCOMPARE(a.handleInset, -4);
    QCOMPARE(a.handleFrameWidth, 1);
    QCOMPARE(a.handleFrameColor, QColor(Qt::blue));
    QCOMPARE(a.handleColor, QColor(Qt::green));

    // No zone at all: a press anywhere is passed on.
    sendMouse(m_overlay, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_parent->presses, QList<int>{Qt::LeftButton});
}

void tst_ResizerOverlay::defaultConverters()
{
    m_overlay->setWorkingRect(kWork);
    m_overlay->setRelativeSelection(QRectF(10, 20, 100, 80));
    // With the default converters, 10 + 40 = 50 and 20 + 30 = 50 give the screen selection, and
    // 140 - 40 and 130 - 30 give back the relative one.
    QCOMPARE(m_overlay->screenSelection(), QRectF(50, 50, 100, 80));
    m_overlay->setScreenSelection(QRectF(140, 130, 60, 50));
    QCOMPARE(m_overlay->relativeSelection(), QRectF(100, 100, 60, 50));
    // The working rectangle moves: the owner's selection stays, its picture follows.
    m_overlay->setWorkingRect(kWork.translated(5, 7));
    QCOMPARE(m_overlay->relativeSelection(), QRectF(100, 100, 60, 50));
    QCOMPARE(m_overlay->screenSelection(), QRectF(145, 137, 60, 50));
}

void tst_ResizerOverlay::emptyConverterGivesTheDefault()
{
    m_overlay->setWorkingRect(kWork);
    m_overlay->setToScreenConverter([](const QRectF &r) { return r.translated(1000, 0); });
    m_overlay->setFromScreenConverter([](const QRectF &r) { return r.translated(-1000, 0); });
    // An empty function or nullptr restores the default converter rather than leaving none; the
    // shifts by 1000 would otherwise show in the compares below.
    m_overlay->setToScreenConverter(O::RectConverter());
    m_overlay->setFromScreenConverter(nullptr);
    QVERIFY(bool(m_overlay->toScreenConverter()));
    QVERIFY(bool(m_overlay->fromScreenConverter()));
    // The default follows the working rectangle: (1, 2) + (40, 30) = (41, 32).
    QCOMPARE(m_overlay->toScreenConverter()(QRectF(1, 2, 3, 4)), QRectF(41, 32, 3, 4));
    QCOMPARE(m_overlay->fromScreenConverter()(QRectF(41, 32, 3, 4)), QRectF(1, 2, 3, 4));
    // A copy kept past the overlay's life converts nothing instead of reaching a dead object.
    const O::RectConverter kept = m_overlay->toScreenConverter();
    delete m_overlay;
    m_overlay = nullptr;
    QCOMPARE(kept(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
}

void tst_ResizerOverlay::nullWorkingRectPassesThroughFromScreen_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QRectF>("relative");
    // The default converter turns the null screen rectangle into (0, 0, 0, 0); the owner's
    // converter adds (5, 6) to it.
    QTest::newRow("default converter") << false << QRectF(0, 0, 0, 0);
    QTest::newRow("owner's converter") << true << QRectF(5, 6, 0, 0);
}

void tst_ResizerOverlay::nullWorkingRectPassesThroughFromScreen()
{
    QFETCH(bool, custom);
    QFETCH(QRectF, relative);
    if (custom) {
        m_overlay->setToScreenConverter([](const QRectF &r) { return r.translated(-5, -6); });
        m_overlay->setFromScreenConverter([](const QRectF &r) { return r.translated(5, 6); });
    }
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    // Hovering inside the selection first makes Move the current operation, so the reset to Noop
    // below can be observed.
    sendMouse(m_overlay, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_overlay->currentOperation(), O::Move);
    Recorder rec(m_overlay);
    // A null working rectangle clears the screen selection and the current operation and emits the
    // working-rectangle signal once; the relative selection becomes the from-screen conversion of
    // the null rectangle.
    m_overlay->setWorkingRect(QRectF());
    QVERIFY(m_overlay->screenSelection().isNull());
    QCOMPARE(m_overlay->relativeSelection(), relative);
    QCOMPARE(m_overlay->currentOperation(), O::Noop);
    QCOMPARE(rec.count(QStringLiteral("work")), 1);
    // With no zones, the press goes to the parent and no drag starts.
    sendMouse(m_overlay, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(m_parent->presses, QList<int>{Qt::LeftButton});
    QCOMPARE(rec.count(QStringLiteral("started 512")), 0);
}

void tst_ResizerOverlay::equalValuesEmitNothing()
{
    m_overlay->setWorkingRect(kWork);
    m_overlay->setRelativeSelection(QRectF(10, 20, 100, 80));
    Recorder rec(m_overlay);
    m_overlay->setRelativeSelection(QRectF(10, 20, 100, 80));
    // A difference of 1e-14 of the value counts as equal here, so a change at rounding level is no
    // change.
    m_overlay->setRelativeSelection(QRectF(10 * (1 + 1e-14), 20, 100, 80));
    // (50, 50, 100, 80) is already the screen selection, given (10, 20) + (40, 30), so it is no
    // change either; nor is the same working rectangle, or a recomputation with nothing new.
    m_overlay->setScreenSelection(QRectF(50, 50, 100, 80));
    m_overlay->setWorkingRect(kWork);
    m_overlay->updateScreenSelection();
    QCOMPARE(rec.log, QStringList());
}

void tst_ResizerOverlay::setterSignalOrder()
{
    m_overlay->setWorkingRect(kWork);
    Recorder rec(m_overlay);
    // Setting one side emits the derived side first and the side that was set last; a new working
    // rectangle emits the moved screen selection before the working-rectangle signal.
    m_overlay->setRelativeSelection(QRectF(10, 20, 100, 80));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("screen"), QStringLiteral("relative")}));
    rec.log.clear();
    m_overlay->setScreenSelection(QRectF(60, 60, 100, 80));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("relative"), QStringLiteral("screen")}));
    rec.log.clear();
    m_overlay->setWorkingRect(kWork.translated(1, 0));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("screen"), QStringLiteral("work")}));
}

void tst_ResizerOverlay::silentSetters()
{
    m_overlay->setWorkingRect(kWork);
    Recorder rec(m_overlay);
    m_overlay->setRelativeSelectionSilently(QRectF(1, 2, 50, 60));
    // (1, 2) + (40, 30) = (41, 32).
    QCOMPARE(m_overlay->screenSelection(), QRectF(41, 32, 50, 60));
    m_overlay->setScreenSelectionSilently(QRectF(45, 35, 50, 60));
    // (45, 35) - (40, 30) = (5, 5).
    QCOMPARE(m_overlay->relativeSelection(), QRectF(5, 5, 50, 60));
    m_overlay->setWorkingRectSilently(kWork.translated(10, 10));
    // The relative (5, 5) is kept and shifted by the new origin (50, 40).
    QCOMPARE(m_overlay->screenSelection(), QRectF(55, 45, 50, 60));
    QCOMPARE(rec.log, QStringList());
    QVERIFY(!m_overlay->signalsBlocked());
    // A caller's own blocking survives the call.
    m_overlay->blockSignals(true);
    m_overlay->setRelativeSelectionSilently(QRectF(2, 2, 50, 60));
    QVERIFY(m_overlay->signalsBlocked());
    m_overlay->blockSignals(false);
    // After the silent calls, a normal setter signals as usual again.
    m_overlay->setRelativeSelection(QRectF(3, 3, 50, 60));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("screen"), QStringLiteral("relative")}));
}

void tst_ResizerOverlay::convertersThatAreNotInverse()
{
    // From screen loses a little on every trip: a back-and-forth update would never settle.
    m_overlay->setToScreenConverter([](const QRectF &r) {
        return QRectF(r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2);
    });
    m_overlay->setFromScreenConverter([](const QRectF &r) {
        return QRectF(r.x() / 2 + 0.25, r.y() / 2, r.width() / 2, r.height() / 2);
    });
    m_overlay->setWorkingRect(kWork);
    Recorder rec(m_overlay);
    // The screen side doubles to (20, 20, 200, 200), and the relative value stays as given instead
    // of coming back through from-screen as 10.25.
    m_overlay->setRelativeSelection(QRectF(10, 10, 100, 100));
    QCOMPARE(m_overlay->relativeSelection(), QRectF(10, 10, 100, 100));
    QCOMPARE(m_overlay->screenSelection(), QRectF(20, 20, 200, 200));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("screen"), QStringLiteral("relative")}));
    rec.log.clear();
    // From-screen gives x = 50.25; the screen value stays as given rather than becoming 100.5
    // through to-screen, and each side signals only once.
    m_overlay->setScreenSelection(QRectF(100, 100, 200, 200));
    QCOMPARE(m_overlay->screenSelection(), QRectF(100, 100, 200, 200));
    QCOMPARE(m_overlay->relativeSelection(), QRectF(50.25, 50, 100, 100));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("relative"), QStringLiteral("screen")}));
    // Moving the working rectangle leaves the relative value at 50.25 instead of passing it
    // through the converters again.
    m_overlay->setWorkingRect(kWork.translated(3, 3));
    QCOMPARE(m_overlay->relativeSelection(), QRectF(50.25, 50, 100, 100));
}

void tst_ResizerOverlay::nonFiniteValuesRefused_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QRectF>("value");
    QTest::newRow("relative NaN") << QStringLiteral("relative") << QRectF(nan, 0, 10, 10);
    QTest::newRow("relative infinite") << QStringLiteral("relative") << QRectF(0, 0, inf, 10);
    QTest::newRow("screen NaN") << QStringLiteral("screen") << QRectF(0, nan, 10, 10);
    QTest::newRow("screen infinite") << QStringLiteral("screen") << QRectF(0, 0, 10, -inf);
    QTest::newRow("working NaN") << QStringLiteral("working") << QRectF(0, 0, nan, nan);
    QTest::newRow("silent relative") << QStringLiteral("silent") << QRectF(inf, inf, 1, 1);
}

void tst_ResizerOverlay::nonFiniteValuesRefused()
{
    QFETCH(QString, setter);
    QFETCH(QRectF, value);
    m_overlay->setWorkingRect(kWork);
    m_overlay->setRelativeSelection(QRectF(10, 20, 100, 80));
    Recorder rec(m_overlay);
    // QTest::ignoreMessage also fails the test if this warning never comes, so each row proves
    // that the refusal was reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused a non-finite")));
    if (setter == QLatin1String("relative"))
        m_overlay->setRelativeSelection(value);
    else if (setter == QLatin1String("screen"))
        m_overlay->setScreenSelection(value);
    else if (setter == QLatin1String("working"))
        m_overlay->setWorkingRect(value);
    else
        m_overlay->setRelativeSelectionSilently(value);
    // None of the earlier state changes: relative (10, 20) still maps to screen (50, 50) under
    // kWork.
    QCOMPARE(m_overlay->relativeSelection(), QRectF(10, 20, 100, 80));
    QCOMPARE(m_overlay->screenSelection(), QRectF(50, 50, 100, 80));
    QCOMPARE(m_overlay->workingRect(), kWork);
    QCOMPARE(rec.log, QStringList());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused a non-finite")));
    // A NaN ratio is refused too, and the ratio stays at its default of 0.
    m_overlay->setAspectRatio(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(m_overlay->aspectRatio(), 0.0);
}

void tst_ResizerOverlay::nonFiniteConverterResultNeverReachesTheOwner()
{
    // The owner's picture has no size yet: its conversion divides by zero.
    const double pictureWidth = 0;
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    // Dividing x and width by zero gives infinity for any positive input.
    m_overlay->setFromScreenConverter([pictureWidth](const QRectF &r) {
        return QRectF(r.x() / pictureWidth, r.y(), r.width() / pictureWidth, r.height());
    });
    Recorder rec(m_overlay);
    const QRectF relative = m_overlay->relativeSelection();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused a non-finite")));
    // Both the direct screen setter and the arrow-key move go through this converter, and each is
    // refused with its own warning.
    m_overlay->setScreenSelection(QRectF(110, 110, 100, 100));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused a non-finite")));
    QTest::keyClick(m_overlay, Qt::Key_Right);
    // Neither side has moved, and no signal reached the owner.
    QCOMPARE(m_overlay->relativeSelection(), relative);
    QCOMPARE(m_overlay->screenSelection(), kSelection);
    QCOMPARE(rec.log, QStringList());
}

void tst_ResizerOverlay::appearanceRebuildsZones()
{
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    // (95, 95) lies in the default top-left zone, 94..105.
    sendMouse(m_overlay, QEvent::MouseMove, QPoint(95, 95), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_overlay->currentOperation(), O::TopLeft);
    O::Appearance small;
    small.gripMargin = 0;
    // With no grip margin the corner zone shrinks, and (95, 95) falls outside every zone.
    m_overlay->setAppearance(small);
    QCOMPARE(m_overlay->appearance(), small);
    sendMouse(m_overlay, QEvent::MouseMove, QPoint(95, 95), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_overlay->currentOperation(), O::Noop);
    m_overlay->setAllowedOperations(O::Move);
    // With only Move allowed, the corner point (100, 100) belongs to the move zone.
    sendMouse(m_overlay, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_overlay->currentOperation(), O::Move);
}

void tst_ResizerOverlay::hoverCursor_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("shape");
    QTest::newRow("top") << QPoint(200, 100) << int(O::Top) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(200, 250) << int(O::Bottom) << int(Qt::SizeVerCursor);
    QTest::newRow("left") << QPoint(100, 175) << int(O::Left) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(300, 175) << int(O::Right) << int(Qt::SizeHorCursor);
    QTest::newRow("top-left") << QPoint(100, 100) << int(O::TopLeft) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << QPoint(300, 250) << int(O::BottomRight)
                                  << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(300, 100) << int(O::TopRight) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(100, 250) << int(O::BottomLeft)
                                 << int(Qt::SizeBDiagCursor);
    // (20, 20) is outside the working rectangle, so there is no zone there and the arrow cursor
    // comes back.
    QTest::newRow("nothing") << QPoint(20, 20) << int(O::Noop) << int(Qt::ArrowCursor);
}

void tst_ResizerOverlay::hoverCursor()
{
    QFETCH(QPoint, pos);
    QFETCH(int, operation);
    QFETCH(int, shape);
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    // Hovering the centre first gives each row a known starting operation, Move, so that the row's
    // own hover is a real change.
    hover(m_overlay, QPoint(200, 175));
    QCOMPARE(m_overlay->currentOperation(), O::Move);
    hover(m_overlay, pos);
    QCOMPARE(int(m_overlay->currentOperation()), operation);
    QCOMPARE(int(m_overlay->cursor().shape()), shape);
}

void tst_ResizerOverlay::pressAtTheScreenOrigin()
{
    // A press at the screen's very corner is a press like any other.
    m_overlay->setWorkingRect(QRectF(0, 0, 640, 360));
    m_overlay->setScreenSelection(QRectF(0, 0, 100, 100));
    Recorder rec(m_overlay);
    const auto send = [this](QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
        // The global position equals the local one here, so the press lands at the screen's (0, 0)
        // as well.
        QMouseEvent event(type, pos, pos, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(20, 30), Qt::LeftButton, Qt::NoButton);
    // The top-left corner moved from (0, 0) to (20, 30) while the bottom-right (100, 100) stayed,
    // leaving 80 x 70.
    QCOMPARE(m_overlay->screenSelection(), QRectF(20, 30, 80, 70));
    // 16 is TopLeft: the press at (0, 0) falls in the zone around the selection's corner.
    QCOMPARE(rec.log.first(), QStringLiteral("started 16"));
    QCOMPARE(rec.log.last(), QStringLiteral("finished 16"));
}

void tst_ResizerOverlay::pressesPassedOn_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("nullSelection");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("left on a zone")
        << int(Qt::LeftButton) << int(Qt::LeftButton) << QPoint(150, 150) << false << true;
    QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::RightButton)
                                  << QPoint(150, 150) << false << false;
    QTest::newRow("both buttons") << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton)
                                  << QPoint(150, 150) << false << false;
    QTest::newRow("no zone") << int(Qt::LeftButton) << int(Qt::LeftButton) << QPoint(20, 20)
                             << false << false;
    QTest::newRow("null selection")
        << int(Qt::LeftButton) << int(Qt::LeftButton) << QPoint(150, 150) << true << false;
}

void tst_ResizerOverlay::pressesPassedOn()
{
    QFETCH(int, button);
    QFETCH(int, buttons);
    QFETCH(QPoint, pos);
    QFETCH(bool, nullSelection);
    QFETCH(bool, accepted);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    m_overlay->setWorkingRect(kWork);
    if (!nullSelection)
        m_overlay->setScreenSelection(kSelection);
    Recorder rec(m_overlay);
    // The hover picks the operation under pos before the press.
    hover(m_overlay, pos);
    // Rows with a single button press and release it through QTest; the two-button row sends one
    // press with both buttons held.
    if (buttons == button) {
        QTest::mousePress(m_overlay, Qt::MouseButton(button), Qt::NoModifier, pos);
        QTest::mouseRelease(m_overlay, Qt::MouseButton(button), Qt::NoModifier, pos);
    } else {
        // Two buttons at once: the second press arrives while the first is held.
        QMouseEvent press(QEvent::MouseButtonPress, pos, m_overlay->mapToGlobal(pos),
                          Qt::MouseButton(button), Qt::MouseButtons(buttons), Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &press);
    }
    // Only a lone left press on a zone starts a drag, here Move at (150, 150); in the other rows
    // the press is left to the parent, which records it exactly once.
    QCOMPARE(rec.count(QStringLiteral("started 512")), accepted ? 1 : 0);
    QCOMPARE(m_parent->presses.count(), accepted ? 0 : 1);
}

void tst_ResizerOverlay::dragSignalOrder()
{
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    Recorder rec(m_overlay);
    const QPoint start(200, 175);
    hover(m_overlay, start);
    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, start);
    // Three moves of (10, 5) each, with the left button held, add up to (30, 15).
    for (int step = 1; step <= 3; ++step)
        sendMouse(m_overlay, QEvent::MouseMove, start + QPoint(10 * step, 5 * step), Qt::NoButton,
                  Qt::LeftButton);
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 15));
    const QString started = QStringLiteral("started 512");
    const QString finished = QStringLiteral("finished 512");
    QCOMPARE(rec.log.first(), started);
    QCOMPARE(rec.log.last(), finished);
    QCOMPARE(rec.count(started), 1);
    QCOMPARE(rec.count(finished), 1);
    // Each move emits one relative and one screen signal, three of each in all.
    QCOMPARE(rec.count(QStringLiteral("relative")), 3);
    QCOMPARE(rec.count(QStringLiteral("screen")), 3);
    // During a drag the owner's coordinates come first.
    for (int i = 1; i + 1 < rec.log.size(); i += 2)
        QCOMPARE(rec.log.mid(i, 2),
                 (QStringList{QStringLiteral("relative"), QStringLiteral("screen")}));
    // A free move with room keeps the size, so the selection is shifted by the whole pointer
    // offset.
    QCOMPARE(m_overlay->screenSelection(), kSelection.translated(30, 15));
    // The relative selection is the screen selection minus kWork's (40, 30).
    QCOMPARE(m_overlay->relativeSelection(), kSelection.translated(30 - 40, 15 - 30));
    // A second release is not a second finish.
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(rec.count(finished), 1);
}

void tst_ResizerOverlay::freeMoveAgainstTheBorder_data()
{
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<QRectF>("expected");
    // Right border of the working rectangle at 680.
    QTest::newRow("strictly inside: narrower")
        << QRectF(440, 100, 200, 100) << QRectF(580, 100, 100, 100);
    // The start's right side is already at 680, so the move is blocked and the size is kept.
    QTest::newRow("touching the border: same width")
        << QRectF(480, 100, 200, 100) << QRectF(480, 100, 200, 100);
}

void tst_ResizerOverlay::freeMoveAgainstTheBorder()
{
    QFETCH(QRectF, start);
    QFETCH(QRectF, expected);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(start);
    // Pressing at the centre hits the move zone.
    const QPoint from = start.center().toPoint();
    // 100 px past the border.
    const QPoint to = from + QPoint(int(kWork.right() - start.right()) + 100, 0);
    hover(m_overlay, from);
    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, from);
    sendMouse(m_overlay, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(m_overlay->screenSelection(), expected);
}

void tst_ResizerOverlay::keepAspectDragAndFlash()
{
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    const double ratio = 16.0 / 9.0;
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(QRectF(100, 100, 160, 90));
    m_overlay->setKeepAspect(true);
    m_overlay->setAspectRatio(ratio);
    Recorder rec(m_overlay);
    const QPoint grip(260, 145); // the right edge's zone
    hover(m_overlay, grip);
    QCOMPARE(m_overlay->currentOperation(), O::Right);
    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, grip);
    // The press alone emits only changeStarted with Right (8); no selection signal comes until the
    // pointer moves.
    QCOMPARE(rec.log, QStringList{QStringLiteral("started 8")});

    sendMouse(m_overlay, QEvent::MouseMove, grip + QPoint(32, 0), Qt::NoButton, Qt::LeftButton);
    // The right edge grows by 32 to a width of 192; 16:9 gives a height of 108 around the kept
    // centre y of 145, so the top is 91.
    QCOMPARE(m_overlay->screenSelection(), QRectF(100, 91, 192, 108));

    const auto moveTo = [this, grip](int x) {
        sendMouse(m_overlay, QEvent::MouseMove, QPoint(x, grip.y()), Qt::NoButton, Qt::LeftButton);
    };
    const QString flash = QStringLiteral("flash");
    moveTo(700); // outside: grows until the working rectangle stops it
    const QRectF stopped = m_overlay->screenSelection();
    QCOMPARE(stopped.left(), 100.0);
    QVERIFY(qFuzzyCompare(stopped.width() / stopped.height(), ratio));
    QVERIFY(qFuzzyCompare(stopped.bottom(), kWork.bottom()) ||
            qFuzzyCompare(stopped.right(), kWork.right()));
    // Further moves past the limit change nothing and do not flash again.
    moveTo(710);
    moveTo(715);
    QCOMPARE(m_overlay->screenSelection(), stopped);
    QCOMPARE(rec.count(flash), 1);
    // Back inside the limit, the selection follows the pointer again and shrinks.
    moveTo(400); // back inside
    QVERIFY(m_overlay->screenSelection().width() < stopped.width());
    moveTo(705);
    moveTo(712);
    // Reaching the limit again after leaving it flashes once more.
    QCOMPARE(rec.count(flash), 2);
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(712, grip.y()));
    QCOMPARE(rec.log.last(), QStringLiteral("finished 8"));
    // A new drag may flash again at once.
    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    moveTo(715);
    moveTo(716);
    // The first move of the new drag to the limit already gives the third flash, without any move
    // away first.
    QCOMPARE(rec.count(flash), 3);
}

void tst_ResizerOverlay::arrowKeys_data()
{
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("moved");
    QTest::newRow("ctrl right") << int(O::All) << int(Qt::Key_Right) << int(Qt::ControlModifier)
                                << QPointF(10, 0);
    QTest::newRow("shift up") << int(O::All) << int(Qt::Key_Up) << int(Qt::ShiftModifier)
                              << QPointF(0, -10);
    QTest::newRow("left") << int(O::All) << int(Qt::Key_Left) << 0 << QPointF(-1, 0);
    QTest::newRow("move and corners: down")
        << int(O::Move | O::Corners) << int(Qt::Key_Down) << 0 << QPointF(0, 1);
    QTest::newRow("nothing allowed: still moves")
        << 0 << int(Qt::Key_Right) << int(Qt::ControlModifier) << QPointF(10, 0);
}

void tst_ResizerOverlay::arrowKeys()
{
    QFETCH(int, allowed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPointF, moved);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    m_overlay->setAllowedOperations(allowed);
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    m_overlay->setFocus();
    Recorder rec(m_overlay);
    QTest::keyClick(m_overlay, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Arrow keys move the selection without resizing it, whatever operations are allowed, and the
    // signals come in the screen setter's order: relative, then screen.
    QCOMPARE(m_overlay->screenSelection(), kSelection.translated(moved));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("relative"), QStringLiteral("screen")}));
    // An arrow key the overlay used never reaches the parent.
    QVERIFY(m_parent->keys.isEmpty());
}

void tst_ResizerOverlay::otherKeysGoToTheParent()
{
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    m_overlay->setFocus();
    QTest::keyClick(m_overlay, Qt::Key_A);
    QTest::keyClick(m_overlay, Qt::Key_Space, Qt::ControlModifier);
    // Keys the overlay ignores propagate to the parent; Catcher leaves out the Ctrl press itself.
    QCOMPARE(m_parent->keys, (QList<int>{Qt::Key_A, Qt::Key_Space}));
    QCOMPARE(m_overlay->screenSelection(), kSelection);
}

void tst_ResizerOverlay::keysIgnoredDuringADrag()
{
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent, TestWaits::kCeilingMs));
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    m_overlay->setFocus();
    hover(m_overlay, QPoint(150, 150));
    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    Recorder rec(m_overlay);
    // While the left button is held for a move, an arrow key neither moves the selection nor emits
    // anything.
    QTest::keyClick(m_overlay, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(m_overlay->screenSelection(), kSelection);
    QCOMPARE(rec.log, QStringList());
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
}

void tst_ResizerOverlay::painting_data()
{
    QTest::addColumn<O::Appearance>("appearance");
    QTest::addColumn<int>("allowed");
    QTest::addColumn<double>("ratio");
    QTest::newRow("default") << O::Appearance() << int(O::All) << 1.0;
    QTest::newRow("move and corners") << O::Appearance() << int(O::Move | O::Corners) << 1.0;
    // A look with a thick frame drawn 2 px inside the selection and handles without an outline.
    O::Appearance crop;
    crop.frameWidth = 3;
    crop.frameInset = 2;
    crop.frameColor = QColor(255, 255, 255);
    crop.handleFrameWidth = 0;
    crop.handleColor = QColor(255, 200, 0);
    crop.shadeColor = QColor(0, 0, 64, 200);
    QTest::newRow("thick inset frame, no outline") << crop << int(O::All) << 1.0;
    QTest::newRow("default at 2x") << O::Appearance() << int(O::All) << 2.0;
}

void tst_ResizerOverlay::painting()
{
    QFETCH(O::Appearance, appearance);
    QFETCH(int, allowed);
    QFETCH(double, ratio);
    // Appearance and allowed operations are set before the rectangles, then a single offscreen
    // render is sampled.
    m_overlay->setAppearance(appearance);
    m_overlay->setAllowedOperations(allowed);
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    const QImage image = renderOverlay(m_overlay, ratio);
    // Maps a logical point to the device pixel at its top-left, so the same coordinates work at 1x
    // and at 2x.
    const auto pixel = [&image, ratio](const QPoint &p) {
        return image.pixelColor(int(p.x() * ratio), int(p.y() * ratio));
    };

    // Each handle is painted at the centre of its hit zone; where an edge may not be dragged,
    // its zone shows no handle.
    const auto zones = ResizerGeometry::hitZones(kSelection, appearance, O::All);
    // Zones for all operations are built even when fewer are allowed, so the centre of a
    // disallowed edge's zone can be checked for the absence of a handle.
    for (auto it = zones.cbegin(); it != zones.cend(); ++it) {
        if (it.key() == O::Move)
            continue;
        const QByteArray what = QByteArray::number(it.key());
        if (allowed & it.key())
            QVERIFY2(pixel(it.value().center()) == appearance.handleColor, what.constData());
        else
            QVERIFY2(pixel(it.value().center()) != appearance.handleColor, what.constData());
    }
    // A handle's outline, when it has one, is its own colour.
    const QColor corner = pixel(QPoint(96, 96));
    // (96, 96) is the top-left pixel of the default corner handle, which lies on its outline when
    // it has one.
    QCOMPARE(corner, appearance.handleFrameWidth >= 1 ? appearance.handleFrameColor
                                                      : appearance.handleColor);

    // The frame lies inside the selection shrunk by the inset, away from the handles.
    const int inset = appearance.frameInset;
    // With the default 1 px frame and no inset this checks row 100 and columns 100 and 299, the
    // selection's last column; the crop look checks rows and columns 102 to 104 and columns 297
    // down to 295.
    for (int i = 0; i < appearance.frameWidth; ++i) {
        QCOMPARE(pixel(QPoint(150, 100 + inset + i)), appearance.frameColor);
        QCOMPARE(pixel(QPoint(100 + inset + i, 130)), appearance.frameColor);
        QCOMPARE(pixel(QPoint(299 - inset - i, 220)), appearance.frameColor);
    }
    // The first pixel past the frame, toward the inside, is unpainted.
    QCOMPARE(pixel(QPoint(150, 100 + inset + appearance.frameWidth)).alpha(), 0);
    // The picture outside the selection is dimmed, inside it and outside the working rectangle
    // nothing is painted.
    QVERIFY(near(pixel(QPoint(60, 50)), appearance.shadeColor));
    // (679, 389) is the working rectangle's last pixel: 40 + 640 - 1 and 30 + 360 - 1.
    QVERIFY(near(pixel(QPoint(679, 389)), appearance.shadeColor));
    // The inside of the selection is left transparent.
    QCOMPARE(pixel(QPoint(200, 175)).alpha(), 0);
    QCOMPARE(pixel(QPoint(20, 20)).alpha(), 0);
    // (20, 20) and (700, 400) lie outside the working rectangle.
    QCOMPARE(pixel(QPoint(700, 400)).alpha(), 0);
}

void tst_ResizerOverlay::diagnosticsFollowMaintenanceMode()
{
    m_overlay->setWorkingRect(kWork);
    m_overlay->setScreenSelection(kSelection);
    // No checkbox exists until maintenance mode is switched on.
    QVERIFY(!m_overlay->findChild<QCheckBox *>());
    Application::instance()->setMaintenanceMode(true);
    auto *box = m_overlay->findChild<QCheckBox *>();
    QVERIFY(box);
    // The checkbox sits at the overlay's top-left corner.
    QCOMPARE(box->pos(), QPoint(0, 0));
    QVERIFY(box->isVisibleTo(m_overlay));
    // An overlay made while maintenance mode is on shows it from the start.
    std::unique_ptr<ResizerOverlay> later(makeOverlay(nullptr));
    // A parentless overlay made now has the checkbox from its construction; the unique_ptr deletes
    // it at the end of the test.
    QVERIFY(later->findChild<QCheckBox *>());

    // The diagonals of the selection and the relative selection's text appear when it is on.
    // The diagonal from (100, 100) to (299, 249) crosses x = 200 near y = 175.
    const auto redOnDiagonal = [](const QImage &image) {
        // The diagonal crosses x = 200 at 100 + 100 x 149 / 199, about y = 174.9; a few rows on
        // either side allow for how the line is rasterised.
        for (int y = 172; y <= 178; ++y) {
            if (image.pixelColor(200, y) == QColor(Qt::red))
                return true;
        }
        return false;
    };
    // While the box is unchecked it adds no drawing: no red on the diagonal and nothing at the
    // bottom-right corner.
    QVERIFY(!redOnDiagonal(renderOverlay(m_overlay)));
    QVERIFY(renderOverlay(m_overlay).pixelColor(QPoint(719, 419)).alpha() == 0);
    box->setChecked(true);
    const QImage image = renderOverlay(m_overlay);
    QVERIFY(redOnDiagonal(image));
    // Once checked, the diagnostic drawing also turns the bottom-right pixel (719, 419) opaque
    // white.
    QCOMPARE(image.pixelColor(QPoint(719, 419)), QColor(Qt::white));

    Application::instance()->setMaintenanceMode(false);
    // Switching the mode off removes the checkbox from both overlays.
    QVERIFY(!m_overlay->findChild<QCheckBox *>());
    QVERIFY(!later->findChild<QCheckBox *>());
}

void tst_ResizerOverlay::sheet()
{
    // The overlay over a picture in a few states, at 1x and 2x, for a person to look at.
    struct State
    {
        QString title;
        int allowed;
        O::Appearance appearance;
        QRectF selection;
    };
    O::Appearance crop;
    crop.frameColor = QColor(255, 255, 255);
    crop.handleColor = QColor(255, 255, 255);
    crop.handleFrameColor = QColor(40, 40, 40);
    crop.frameWidth = 2;
    O::Appearance tiny;
    const QVector<State> states = {
        {QStringLiteral("default, all operations"), O::All, O::Appearance(), kSelection},
        {QStringLiteral("move and corners (752)"), O::Move | O::Corners, O::Appearance(),
         QRectF(300, 180, 240, 135)},
        {QStringLiteral("crop look, 2 px frame"), O::All, crop, QRectF(41, 31, 400, 300)},
        {QStringLiteral("minimum size 26 x 26"), O::All, tiny, QRectF(400, 200, 26, 26)},
        {QStringLiteral("fractional selection"), O::All, tiny, QRectF(120.5, 80.25, 300.5, 200.75)},
        {QStringLiteral("diagnostic drawing (maintenance mode)"), O::All, O::Appearance(),
         QRectF(200, 100, 320, 180)},
    };
    // Each 720 x 440 cell holds the 720 x 420 overlay plus a title line; the six states fill three
    // columns by two rows.
    const int cellW = 720, cellH = 440;
    for (double ratio : {1.0, 2.0}) {
        QImage sheet(QSize(cellW * 3, cellH * 2) * ratio, QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(ratio);
        sheet.fill(QColor(60, 60, 60));
        QPainter painter(&sheet);
        for (int i = 0; i < states.size(); ++i) {
            const State &s = states.at(i);
            // State i goes to column i % 3 and row i / 3.
            const QPoint cell((i % 3) * cellW, (i / 3) * cellH);
            const bool diagnostic = s.title.startsWith(QLatin1String("diagnostic"));
            // Only the diagnostic state, last in the list, turns maintenance mode on, and its
            // checkbox is then checked so that the diagnostics are drawn.
            Application::instance()->setMaintenanceMode(diagnostic);
            if (diagnostic)
                m_overlay->findChild<QCheckBox *>()->setChecked(true);
            const QRectF work = kWork.translated(cell);
            // A gradient fills this cell's copy of the working rectangle, so the shading and the
            // frame show against colour.
            QLinearGradient picture(work.topLeft(), work.bottomRight());
            picture.setColorAt(0, QColor(70, 130, 200));
            picture.setColorAt(1, QColor(230, 180, 90));
            painter.fillRect(work, picture);
            m_overlay->setAllowedOperations(s.allowed);
            m_overlay->setAppearance(s.appearance);
            // The overlay keeps the untranslated working rectangle; its rendered image is placed
            // at the cell offset instead.
            m_overlay->setWorkingRect(kWork);
            m_overlay->setScreenSelection(s.selection);
            // The image, tagged with the device pixel ratio, is drawn into the logical cell
            // rectangle, so the 2x sheet gets full resolution.
            painter.drawImage(QRectF(cell, m_overlay->size()), renderOverlay(m_overlay, ratio));
            painter.setPen(Qt::white);
            painter.drawText(QPoint(cell.x() + 40, cell.y() + 415), s.title);
        }
        painter.end();
        const QString path =
            QStringLiteral(VVE_SHEET_DIR "/resizer_overlay_sheet_%1x.png").arg(int(ratio));
        // A failed save fails the test and reports the path.
        QVERIFY2(sheet.save(path), qPrintable(path));
    }
}

int main(int argc, char **argv)
{
    // The application object reads its settings: keep them out of the real home.
    const LoggerHome home;
    home.enter(QStringLiteral("tst_resizeroverlay"));
    // A custom main is needed because the tests reach Application::instance() for maintenance
    // mode; QTest::qExec then runs each private slot, with init before it and cleanup after it.
    Application app(argc, argv);
    tst_ResizerOverlay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resizeroverlay.moc"
