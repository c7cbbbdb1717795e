/*
 * Tests the drag-and-drop visualizer, which shows a floating drag icon and a drop indicator as
 * overlays of the program's main window. Most tests build a Fixture, whose visualizer reads a
 * QPoint that the test moves. They find the overlays with newestOverlay and check signals,
 * geometry, animated values and painted pixels after setDragParams, setDragIconEnabled or
 * showDropIndicator. One test runs a real drag between two widgets: ServerInput feeds pointer
 * events through the X server's test extension, while timed steps record state and screenshots
 * inside the drag's own loop. initTestCase creates and places the main window, and some tests
 * delete and recreate it to check how the overlays follow.
 */
#include "platform/x11/x11compositor.h"
#include "programuitestapp.h"
#include "ui.h"
#include "ui/widgets/dndvisualizer.h"
#include "ui/widgets/dragicon.h"
#include "ui/widgets/dropindicator.h"
#include "vordesktopapp/animators/voropacityeffectbase.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// Lets QMargins serve as a column type in the QTest data tables below.
Q_DECLARE_METATYPE(QMargins)

namespace {

VorWindow *mainWindow()
{
    // Returns null once the window has been deleted, which several tests do on purpose.
    return VorUi::instance()->mainWindow();
}

// The overlays of the newest visualizer: the program's own (which the storyboard makes with the
// window) comes first, a test's fixture after it.
template <typename Overlay> Overlay *newestOverlay()
{
    // With no main window, or no overlay of this type in it, the result is null, so callers that
    // dereference it need a main window holding one.
    const QList<Overlay *> all =
        mainWindow() ? mainWindow()->findChildren<Overlay *>() : QList<Overlay *>();
    return all.isEmpty() ? nullptr : all.last();
}

DragIcon *dragIcon()
{
    return newestOverlay<DragIcon>();
}

DropIndicator *dropIndicator()
{
    return newestOverlay<DropIndicator>();
}

// A small landscape standing in for a clip's thumbnail.
QPixmap clipPicture(const QSize &size, double ratio = 1.0,
                    const QColor &sky = QColor(0x4A, 0x90, 0xD9))
{
    // The pixmap holds size * ratio physical pixels, and the ratio makes it draw at the logical
    // size. For example, 160x90 at ratio 2 is a 320x180 buffer, while the painter below works in
    // logical units.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, sky.lighter(130));
    gradient.setColorAt(1, sky.darker(110));
    painter.fillRect(r, gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xE0, 0x80));
    // The sun sits three quarters across and 30% down, with a radius of 14% of the height; for
    // 120x80 that is a centre of (90, 24) and a radius of 11.2.
    painter.drawEllipse(QPointF(r.width() * 0.75, r.height() * 0.3), r.height() * 0.14,
                        r.height() * 0.14);
    // The hills start at 70% of the height on the left and end at 60% on the right edge; the path
    // is then closed along the bottom corners.
    QPainterPath hills(QPointF(0, r.height() * 0.7));
    hills.cubicTo(QPointF(r.width() * 0.3, r.height() * 0.45),
                  QPointF(r.width() * 0.55, r.height() * 0.9),
                  QPointF(r.width(), r.height() * 0.6));
    hills.lineTo(r.bottomRight());
    hills.lineTo(r.bottomLeft());
    hills.closeSubpath();
    painter.setBrush(QColor(0x3D, 0x8B, 0x4F));
    painter.drawPath(hills);
    return pixmap;
}

DragParams params(DndVisualizer::DragType type, bool audio, const QPixmap &pixmap,
                  const QPoint &hotSpot = QPoint(), const QMargins &margins = QMargins())
{
    DragParams p;
    p.dragType = type;
    p.hasAudio = audio;
    // Audio and graphic are always set as opposites, so each call picks exactly one kind.
    p.hasGraphic = !audio;
    p.pixmap = pixmap;
    p.hotSpot = hotSpot;
    p.iconMargins = margins;
    return p;
}

// One visualiser over the test's main window, reading a cursor the test moves.
struct Fixture
{
    Fixture()
    {
        // The lambda captures this, so the visualizer reads this fixture's cursor on every poll,
        // and a test moves the icon just by changing f.cursor.
        visualizer.setCursorSource([this] { return cursor; });
    }

    // The icon's first geometry in endOfShrinkPutsTheCursorAtTheAnchor is computed from this
    // starting point.
    QPoint cursor = QPoint(400, 300);
    DndVisualizer visualizer;
};

bool fuzzy(double a, double b)
{
    // Scale and shade are doubles reached by animation, so they are compared within 1e-9 instead
    // of with ==.
    return qAbs(a - b) < 1e-9;
}

// The fade-in is over.
bool indicatorFullyShown()
{
    // With no opacity effect the visible widget counts as fully shown; with one, its opacity must
    // have reached 1.0. dropIndicator must not be null here.
    const auto *effect = dynamic_cast<VorOpacityEffectBase *>(dropIndicator()->graphicsEffect());
    return dropIndicator()->isVisible() && (!effect || effect->opacity() >= 1.0);
}

QImage indicatorImage()
{
    return dropIndicator()->grab().toImage();
}

QColor pixelAt(const QImage &image, const QPoint &logical)
{
    // A logical point is scaled by the image's pixel ratio to find its physical pixel: at ratio 2,
    // (40, 40) reads pixel (80, 80).
    return image.pixelColor(logical * image.devicePixelRatio());
}

// Counts the pixels of exactly this colour on one logical row of the image.
int countOnRow(const QImage &image, int y, const QColor &color)
{
    // The logical row is scaled and rounded, while x walks every physical column, so the count is
    // in physical pixels.
    const int row = qRound(y * image.devicePixelRatio());
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixelColor(x, row) == color;
    return n;
}

// Fake input from the X server, in physical pixels.
class ServerInput
{
public:
    // xcb_connect with null arguments opens the display named in DISPLAY, and the root window of
    // the first screen is kept.
    ServerInput() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (m_connection && !xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ServerInput()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    // A failed connection leaves m_root at 0, which is what isValid reports.
    bool isValid() const { return m_root != 0; }
    void move(const QPoint &native)
    {
        // Detail 0 makes the motion absolute, so the pointer lands on these root coordinates,
        // which the protocol carries as 16-bit values.
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            int16_t(native.x()), int16_t(native.y()), 0);
        sync();
    }
    void button(bool press)
    {
        // Detail 1 is the left button; a button event needs no window or position.
        xcb_test_fake_input(m_connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

private:
    void sync()
    {
        // Waiting for the reply to GetInputFocus makes sure the server has handled every fake
        // event sent before it. xcb allocates the reply, and it is freed here.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

// A library tile: pressing and moving it drags its picture.
class DragSource : public QWidget
{
public:
    DragSource(DndVisualizer *visualizer, QWidget *parent)
        : QWidget(parent), m_visualizer(visualizer)
    {
        setFixedSize(160, 90);
    }
    // Set by exec when the drag ends; until then it stays IgnoreAction.
    Qt::DropAction result = Qt::IgnoreAction;
    // Runs inside the drag, as soon as its loop turns.
    std::function<void()> onDragStarted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The tile paints the same picture that it drags, at its own device pixel ratio.
        QPainter(this).drawPixmap(rect(), clipPicture(size(), devicePixelRatioF()));
    }
    void mousePressEvent(QMouseEvent *event) override { m_pressPos = event->pos(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A drag starts only with the left button held and after the pointer has moved at least
        // the platform's start distance from the press. m_dragging keeps move events that arrive
        // during exec from starting a second drag.
        if (m_dragging || !(event->buttons() & Qt::LeftButton) ||
            (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        DragParams p =
            params(DndVisualizer::DragFromLibrary, false, clipPicture(size(), devicePixelRatioF()),
                   m_pressPos + QPoint(2, 2), QMargins(2, 2, 2, 2));
        m_visualizer->setDragParams(p);
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setText(QStringLiteral("clip"));
        drag->setMimeData(data);
        // The platform's own drag image stays out of sight: the program draws its own. Without
        // a compositor even a transparent pixel would show, so it is held far off the screen.
        QPixmap none(1, 1);
        none.fill(Qt::transparent);
        drag->setPixmap(none);
        drag->setHotSpot(QPoint(30000, 30000));
        if (onDragStarted)
            QTimer::singleShot(0, this, onDragStarted);
        // exec blocks until the drop or cancel; the parameters are reset afterwards so that the
        // visualizer stops showing the icon.
        result = drag->exec(Qt::CopyAction);
        m_visualizer->resetDragParams();
        m_dragging = false;
    }

private:
    DndVisualizer *m_visualizer;
    QPoint m_pressPos;
    bool m_dragging = false;
};

// A storyboard stand-in: it frames itself while a drag is over it.
class DropTarget : public QWidget
{
public:
    DropTarget(DndVisualizer *visualizer, QWidget *parent)
        : QWidget(parent), m_visualizer(visualizer)
    {
        setAcceptDrops(true);
        setMinimumSize(220, 150);
    }
    int drops = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x2B, 0x2B, 0x2B));
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        event->acceptProposedAction();
        DropIndicatorParams p;
        // The target rect is given in global coordinates: the widget's top-left mapped out, with
        // the widget's own size.
        p.targetRect = QRect(mapToGlobal(QPoint(0, 0)), size());
        p.margins = QMargins(8, 8, 8, 8);
        p.shadeOutside = true;
        p.text = QStringLiteral("Drop here");
        m_visualizer->showDropIndicator(p);
        // Entering both highlights the indicator and enables the icon; the over-target checks
        // later read the icon's shade as 0.
        m_visualizer->setIndicatorHighlighted(true);
        m_visualizer->setDragIconEnabled(true);
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dragLeaveEvent(QDragLeaveEvent *) override
    {
        // Leaving hides the indicator and disables the icon again, so the shade goes back toward 1
        // while nothing takes the drop.
        m_visualizer->hideDropIndicator();
        m_visualizer->setDragIconEnabled(false);
    }
    void dropEvent(QDropEvent *event) override
    {
        event->acceptProposedAction();
        // Counts each completed drop; the source resets the drag parameters after exec returns.
        ++drops;
        m_visualizer->hideDropIndicator();
    }

private:
    DndVisualizer *m_visualizer;
};

} // namespace

class tst_DndVisualizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nullPixmapStoresAndShowsNothing_data();
    void nullPixmapStoresAndShowsNothing();
    void newPixmapRestartsTheShrink();
    void resetOnDefaultsStillHides();
    void enablingEmitsOnChange_data();
    void enablingEmitsOnChange();
    void endOfShrinkPutsTheCursorAtTheAnchor_data();
    void endOfShrinkPutsTheCursorAtTheAnchor();
    void shadeDarkensOnlyThePicture();
    void indicatorPainting_data();
    void indicatorPainting();
    void backdropOnlyWithoutCompositor_data();
    void backdropOnlyWithoutCompositor();
    void indicatorCoversTheWindow();
    void containsOnlyWhileVisible();

    void dragBetweenWidgets();

    void overlaysWaitForTheMainWindow();
    void overlaysGoWithTheVisualizer();
    void overlaysFollowALaterMainWindow();
    void mixColors_data();
    void mixColors();
    void iconStaysOutOfTheWindowManager();
    void uiHandsOutOneVisualizer();
};

void tst_DndVisualizer::initTestCase()
{
    VorUi::instance()->createMainWindowIfNotExists();
    VorWindow *window = mainWindow();
    QVERIFY(window);
    // Clearing the minimum size lets the 600x380 geometry below take effect.
    window->setMinimumSize(0, 0);
    window->setGeometry(20, 20, 600, 380);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window, TestWaits::kCeilingMs));
}

void tst_DndVisualizer::nullPixmapStoresAndShowsNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("audio");
    QTest::newRow("library") << int(DndVisualizer::DragFromLibrary) << false;
    QTest::newRow("timeline audio") << int(DndVisualizer::DragFromTimeline) << true;
}

void tst_DndVisualizer::nullPixmapStoresAndShowsNothing()
{
    QFETCH(int, type);
    QFETCH(bool, audio);
    Fixture f;
    QSignalSpy changed(&f.visualizer, &DndVisualizer::dragParamsChanged);
    const DragParams p = params(DndVisualizer::DragType(type), audio, QPixmap(), QPoint(3, 4));
    f.visualizer.setDragParams(p);
    QCOMPARE(changed.count(), 1);
    // The signal carries the stored parameters, which must compare equal to those passed in.
    QVERIFY(changed.at(0).at(0).value<DragParams>() == p);
    // With a null pixmap the parameters are still stored, but the icon stays hidden.
    QVERIFY(dragIcon()->isHidden());
    // Stored: the same parameters again announce nothing.
    f.visualizer.setDragParams(p);
    QCOMPARE(changed.count(), 1);
    // The wait gives any deferred show a chance to run; the icon is still hidden afterwards.
    QTest::qWait(50);
    QVERIFY(dragIcon()->isHidden());
}

void tst_DndVisualizer::newPixmapRestartsTheShrink()
{
    Fixture f;
    QSignalSpy changed(&f.visualizer, &DndVisualizer::dragParamsChanged);
    DragParams p = params(DndVisualizer::DragFromTimeline, false, clipPicture(QSize(120, 80)),
                          QPoint(10, 10), QMargins(2, 2, 2, 2));
    f.visualizer.setDragParams(p);
    QVERIFY(dragIcon()->isVisible());
    // The icon shrinks from full size toward 0.7 of its base size.
    QTRY_VERIFY(fuzzy(f.visualizer.iconScale(), 0.7));

    // Only the pixmap changes, which emits nothing (the count stays 1), yet the scale goes back to
    // 1.0 and the shrink starts again.
    p.pixmap = clipPicture(QSize(200, 100));
    f.visualizer.setDragParams(p);
    QCOMPARE(changed.count(), 1);
    QVERIFY(fuzzy(f.visualizer.iconScale(), 1.0));
    // Base size is the picture plus 2-pixel margins on each side: 200x100 becomes 204x104.
    QCOMPARE(dragIcon()->baseSize(), QSize(204, 104));
    QCOMPARE(dragIcon()->size(), QSize(204, 104));
    QTRY_VERIFY(fuzzy(f.visualizer.iconScale(), 0.7));
    // 204 * 0.7 = 142.8 and 104 * 0.7 = 72.8, which round to 143x73.
    QCOMPARE(dragIcon()->size(), QSize(143, 73));
}

void tst_DndVisualizer::resetOnDefaultsStillHides()
{
    Fixture f;
    QSignalSpy changed(&f.visualizer, &DndVisualizer::dragParamsChanged);
    // Equal to the defaults but for the picture, which takes no part in the comparison.
    DragParams p;
    p.pixmap = clipPicture(QSize(64, 36));
    f.visualizer.setDragParams(p);
    // No signal is emitted because the parameters equal the defaults, yet the picture alone is
    // enough to show the icon.
    QCOMPARE(changed.count(), 0);
    QVERIFY(dragIcon()->isVisible());
    f.visualizer.resetDragParams();
    // Resetting to the defaults also emits nothing, but it still hides the icon.
    QCOMPARE(changed.count(), 0);
    QVERIFY(dragIcon()->isHidden());
    // No longer following: a cursor move leaves it hidden, and it does not take the new place.
    const QPoint before = dragIcon()->cursorPos();
    f.cursor += QPoint(40, 40);
    QTest::qWait(60);
    QVERIFY(dragIcon()->isHidden());
    QCOMPARE(dragIcon()->cursorPos(), before);
}

void tst_DndVisualizer::enablingEmitsOnChange_data()
{
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<QList<bool>>("emitted");
    QTest::addColumn<double>("shade");
    // false on a fresh visualizer is no change, so nothing is emitted and the shade stays at 1.
    QTest::newRow("false after construction")
        << false << QList<bool>{false} << QList<bool>{} << 1.0;
    // The second true repeats the first and emits nothing; an enabled icon settles at shade 0.
    QTest::newRow("true twice") << false << QList<bool>{true, true} << QList<bool>{true} << 0.0;
    QTest::newRow("true then false")
        << false << QList<bool>{true, false} << QList<bool>{true, false} << 1.0;
    QTest::newRow("true while dragging") << true << QList<bool>{true} << QList<bool>{true} << 0.0;
    // The repeated false after switching off is dropped like any other repeat.
    QTest::newRow("on and off while dragging")
        << true << QList<bool>{true, false, false} << QList<bool>{true, false} << 1.0;
}

void tst_DndVisualizer::enablingEmitsOnChange()
{
    QFETCH(bool, dragging);
    QFETCH(QList<bool>, calls);
    QFETCH(QList<bool>, emitted);
    QFETCH(double, shade);
    Fixture f;
    // A fresh icon is fully shaded until a target enables it.
    QVERIFY(fuzzy(f.visualizer.iconShade(), 1.0));
    // Rows with dragging set parameters first, showing that an active drag does not change which
    // calls emit.
    if (dragging)
        f.visualizer.setDragParams(
            params(DndVisualizer::DragFromLibrary, false, clipPicture(QSize(80, 45))));
    QList<bool> seen;
    connect(&f.visualizer, &DndVisualizer::dragIconEnabledChanged, this,
            [&seen](bool on) { seen << on; });
    for (bool call : calls)
        f.visualizer.setDragIconEnabled(call);
    QCOMPARE(seen, emitted);
    // The shade reaches its end value by animation, so it is polled until it settles.
    QTRY_VERIFY(fuzzy(f.visualizer.iconShade(), shade));
}

void tst_DndVisualizer::endOfShrinkPutsTheCursorAtTheAnchor_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<int>("anchorY");
    // anchorY follows the audio flag alone: 16 for pictures and 2 for audio, whether the drag
    // comes from the library or the timeline.
    QTest::newRow("library video") << false << int(DndVisualizer::DragFromLibrary) << QSize(160, 90)
                                   << QPoint(30, 70) << QMargins() << 16;
    QTest::newRow("library audio") << true << int(DndVisualizer::DragFromLibrary) << QSize(160, 90)
                                   << QPoint(150, 5) << QMargins() << 2;
    QTest::newRow("tile with frame")
        << false << int(DndVisualizer::DragFromTimeline) << QSize(168, 120) << QPoint(84, 60)
        << QMargins(3, 3, 3, 3) << 16;
    QTest::newRow("audio tile with frame")
        << true << int(DndVisualizer::DragFromTimeline) << QSize(101, 31) << QPoint(0, 0)
        << QMargins(2, 2, 2, 2) << 2;
}

void tst_DndVisualizer::endOfShrinkPutsTheCursorAtTheAnchor()
{
    QFETCH(bool, audio);
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    QFETCH(QMargins, margins);
    QFETCH(int, anchorY);
    Fixture f;
    f.visualizer.setDragParams(
        params(DndVisualizer::DragType(type), audio, clipPicture(size), hotSpot, margins));
    DragIcon *icon = dragIcon();
    QCOMPARE(icon->anchorY(), anchorY);
    // At first the picture lies where the item was, held at the grabbed point.
    const QSize base =
        size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // Before the shrink the top-left is the cursor minus the hot spot: for library video, (400,
    // 300) - (30, 70) = (370, 230), with size 160x90.
    QCOMPARE(icon->geometry(), QRect(f.cursor - hotSpot, base));

    QTRY_VERIFY(fuzzy(f.visualizer.iconScale(), 0.7));
    QRect g = icon->geometry();
    // At scale 0.7 the 168x120 tile with 3-pixel margins (base 174x126) becomes 122x88, rounded
    // from 121.8 and 88.2.
    QCOMPARE(g.size(), QSize(qRound(base.width() * 0.7), qRound(base.height() * 0.7)));
    // Once shrunk, the icon is centred horizontally on the cursor and its top lies anchorY above
    // the cursor.
    QCOMPARE(f.cursor.x() - g.x(), g.width() / 2);
    QCOMPARE(f.cursor.y() - g.y(), anchorY);

    // And it keeps following the cursor.
    f.cursor += QPoint(-57, 33);
    // The cursor moves to (343, 333), and the icon is polled until its top-left follows with the
    // same offsets.
    QTRY_COMPARE(icon->geometry().topLeft(), f.cursor - QPoint(g.width() / 2, anchorY));
    QVERIFY(icon->isVisible());
}

void tst_DndVisualizer::shadeDarkensOnlyThePicture()
{
    Fixture f;
    // A picture with a transparent half: the shade must leave that half transparent.
    QPixmap picture(80, 40);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 40, 40, QColor(200, 200, 200));
    }
    f.visualizer.setDragParams(params(DndVisualizer::DragFromLibrary, false, picture));
    DragIcon *icon = dragIcon();
    // render paints the icon into an image of the icon's own size, away from the screen.
    QImage image(icon->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    icon->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QColor shaded = image.pixelColor(image.width() / 4, image.height() / 2);
    // With the default shade of 1.0, the opaque grey-200 half must come out with red below 120
    // while staying fully opaque.
    QVERIFY2(shaded.red() < 120 && shaded.alpha() == 255, qPrintable(shaded.name(QColor::HexArgb)));
    QCOMPARE(image.pixelColor(image.width() * 3 / 4, image.height() / 2).alpha(), 0);

    // Enabling the icon takes the shade to 0, after which the grey shows unchanged.
    f.visualizer.setDragIconEnabled(true);
    QTRY_VERIFY(fuzzy(f.visualizer.iconShade(), 0.0));
    image.fill(Qt::transparent);
    icon->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(image.pixelColor(image.width() / 4, image.height() / 2), QColor(200, 200, 200));
}

void tst_DndVisualizer::indicatorPainting_data()
{
    QTest::addColumn<bool>("emptyTarget");
    QTest::addColumn<bool>("shadeOutside");
    QTest::addColumn<bool>("fillInside");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QColor>("outside");
    QTest::addColumn<QColor>("inside");
    QTest::addColumn<QColor>("frame");

    // dim is half-transparent black, drawn outside the frame or everywhere when the target is
    // empty; filled is the denser black inside when fillInside is set. idle and accent are the
    // frame colours when not highlighted and when highlighted.
    const QColor clear(0, 0, 0, 0);
    const QColor dim(0, 0, 0, 128);
    const QColor filled(0, 0, 0, 224);
    const QColor idle(0x80, 0x80, 0x80);
    const QColor accent(0xFD, 0xD4, 0x00);
    const QColor none;
    // An empty target rect dims the whole window and draws no frame; the second row shows that the
    // other flags and the text do not change this.
    QTest::newRow("empty target dims everything")
        << true << false << false << QString() << false << dim << dim << none;
    QTest::newRow("empty target whatever the flags")
        << true << true << true << QStringLiteral("Drop") << true << dim << dim << none;
    QTest::newRow("frame only") << false << false << false << QString() << false << clear << clear
                                << idle;
    QTest::newRow("shade outside")
        << false << true << false << QStringLiteral("Drop here") << false << dim << clear << idle;
    QTest::newRow("fill inside") << false << false << true << QString() << false << clear << filled
                                 << idle;
    QTest::newRow("highlighted") << false << true << true << QString() << true << dim << filled
                                 << accent;
}

void tst_DndVisualizer::backdropOnlyWithoutCompositor_data()
{
    QTest::addColumn<bool>("emptyTarget");
    QTest::newRow("whole window dimmed") << true;
    QTest::newRow("drop target") << false;
}

// A translucent layer needs nothing of a compositing manager, but the window's dim is drawn
// opaquely over a picture of the window where none runs; a drop target keeps the live view.
void tst_DndVisualizer::backdropOnlyWithoutCompositor()
{
    QFETCH(bool, emptyTarget);
    Fixture f;
    DropIndicatorParams p;
    if (!emptyTarget)
        p.targetRect = QRect(mainWindow()->mapToGlobal(QPoint(200, 120)), QSize(300, 180));
    p.shadeOutside = true;
    f.visualizer.showDropIndicator(p);
    QTRY_VERIFY(f.visualizer.isDropIndicatorVisible());
    // The expected backdrop is computed from the platform name and the compositor check, so the
    // test holds on any platform.
    const bool opaque = emptyTarget && QGuiApplication::platformName() == QLatin1String("xcb") &&
                        !plat::x11::isCompositorRunning();
    const QPixmap backdrop = dropIndicator()->backdrop();
    QCOMPARE(!backdrop.isNull(), opaque);
    QCOMPARE(dropIndicator()->testAttribute(Qt::WA_OpaquePaintEvent), opaque);
    if (opaque)
        QCOMPARE(backdrop.size(), mainWindow()->size() * backdrop.devicePixelRatio());
    f.visualizer.hideDropIndicator();
    QTRY_VERIFY(!f.visualizer.isDropIndicatorVisible());
}

void tst_DndVisualizer::indicatorPainting()
{
    QFETCH(bool, emptyTarget);
    QFETCH(bool, shadeOutside);
    QFETCH(bool, fillInside);
    QFETCH(QString, text);
    QFETCH(bool, highlighted);
    QFETCH(QColor, outside);
    QFETCH(QColor, inside);
    QFETCH(QColor, frame);
    Fixture f;
    // A 300x180 target placed at (200, 120) in the window; framed shrinks it by the 10-pixel
    // margins to (210, 130, 280, 160).
    const QRect local(200, 120, 300, 180);
    const QMargins margins(10, 10, 10, 10);
    DropIndicatorParams p;
    if (!emptyTarget)
        p.targetRect = QRect(mainWindow()->mapToGlobal(local.topLeft()), local.size());
    p.margins = margins;
    p.shadeOutside = shadeOutside;
    p.fillInside = fillInside;
    p.text = text;
    f.visualizer.showDropIndicator(p);
    // The fade-in shows the widget from its first frame on.
    QTRY_VERIFY(f.visualizer.isDropIndicatorVisible());
    if (highlighted) {
        f.visualizer.setIndicatorHighlighted(true);
        QTRY_VERIFY(fuzzy(f.visualizer.indicatorHighlight(), 1.0));
    }
    // Sampled well away from the frame and the centred text.
    const QRect framed = local - margins;
    // (40, 40) lies left of and above the target, and insidePoint (230, 150) lies 20 pixels inside
    // the frame's corner.
    const QPoint outsidePoint(40, 40);
    const QPoint insidePoint = framed.topLeft() + QPoint(20, 20);
    QTRY_VERIFY(indicatorFullyShown());
    // The dim alone: the window's picture under it (on an X server without a compositing
    // manager) is checked by backdropOnlyWithoutCompositor.
    dropIndicator()->setBackdrop(QPixmap());
    const QImage image = indicatorImage();
    QCOMPARE(pixelAt(image, outsidePoint), outside);
    // The indicator covers the whole window, so its grab has the window's size in physical pixels.
    QCOMPARE(image.size(), mainWindow()->size() * image.devicePixelRatio());
    QCOMPARE(pixelAt(image, insidePoint), inside);
    // Row 130 is the frame's top edge, and the frame's idle or accent colour should fill more than
    // 20 pixels of it.
    const int frameRow = framed.top();
    if (frame.isValid()) {
        QVERIFY(countOnRow(image, frameRow, frame) > 20);
    } else {
        // Nothing but the dim colour, anywhere.
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7)
                QCOMPARE(image.pixelColor(x, y), outside);
        }
    }
    f.visualizer.hideDropIndicator();
    QTRY_VERIFY(!f.visualizer.isDropIndicatorVisible());
}

void tst_DndVisualizer::indicatorCoversTheWindow()
{
    Fixture f;
    // The indicator takes the main window's rect from the start and follows resizes in both
    // directions.
    QCOMPARE(dropIndicator()->geometry(), mainWindow()->rect());
    const QSize before = mainWindow()->size();
    mainWindow()->resize(before + QSize(30, 20));
    QTRY_COMPARE(dropIndicator()->geometry(), mainWindow()->rect());
    mainWindow()->resize(before);
    QTRY_COMPARE(dropIndicator()->geometry(), mainWindow()->rect());
}

void tst_DndVisualizer::containsOnlyWhileVisible()
{
    Fixture f;
    const QRect target(mainWindow()->mapToGlobal(QPoint(100, 100)), QSize(200, 100));
    QVERIFY(!f.visualizer.dropIndicatorContains(target.center()));
    DropIndicatorParams p;
    p.targetRect = target;
    f.visualizer.showDropIndicator(p);
    QTRY_VERIFY(f.visualizer.isDropIndicatorVisible());
    QVERIFY(f.visualizer.dropIndicatorContains(target.center()));
    QVERIFY(f.visualizer.dropIndicatorContains(target.topLeft()));
    QVERIFY(f.visualizer.dropIndicatorContains(target.bottomRight()));
    // QRect's bottomRight is inclusive, so one pixel to the right is the first point outside.
    QVERIFY(!f.visualizer.dropIndicatorContains(target.bottomRight() + QPoint(1, 0)));
    f.visualizer.hideDropIndicator();
    QTRY_VERIFY(!f.visualizer.isDropIndicatorVisible());
    // Hidden, the indicator contains no point, even inside its last target.
    QVERIFY(!f.visualizer.dropIndicatorContains(target.center()));
}

void tst_DndVisualizer::dragBetweenWidgets()
{
    // ServerInput speaks X protocol directly, so any other platform skips the test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    ServerInput input;
    QVERIFY(input.isValid());

    VorWindow *window = mainWindow();
    DndVisualizer visualizer;
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    // Margins of 24 and spacing of 60 leave a gap between the tile and the target, where the drag
    // passes over nothing that accepts it.
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(60);
    auto *source = new DragSource(&visualizer, content);
    auto *target = new DropTarget(&visualizer, content);
    layout->addWidget(source, 0, Qt::AlignTop);
    layout->addWidget(target, 1);
    window->setCentralWidget(content);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
    QTest::qWait(100);

    // X input takes physical pixels, so native scales and rounds logical global points by the
    // window's ratio.
    const double ratio = window->devicePixelRatioF();
    const auto native = [ratio](const QPoint &logical) {
        return QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio));
    };
    const QPoint start = source->mapToGlobal(QPoint(40, 50));
    // The midpoint between the source's bottom-right and a point 60 pixels down the target's left
    // edge, moved 40 lower, lands in the gap below and between the widgets.
    const QPoint between =
        (source->mapToGlobal(source->rect().bottomRight()) + target->mapToGlobal(QPoint(0, 60))) /
            2 +
        QPoint(0, 40);
    const QPoint over = target->mapToGlobal(target->rect().center());
    // Screenshots take the window's frame plus 10 pixels on each side.
    const QRect area = window->frameGeometry().adjusted(-10, -10, 10, 10);

    struct Frame
    {
        QString name;
        QImage image;
        QPoint cursor;
    };
    QList<Frame> frames;
    const auto shoot = [&](const QString &name, const QPoint &cursor) {
        // grabWindow with window id 0 grabs this region of the whole screen, so the separate icon
        // window shows in the shots.
        QImage image = QGuiApplication::primaryScreen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        // With the ratio cleared, the sheet below places frames by physical size.
        image.setDevicePixelRatio(1.0);
        frames << Frame{name, image, cursor - area.topLeft()};
    };
    struct Seen
    {
        bool iconVisible = false;
        bool indicatorVisible = false;
        bool contains = false;
        // -1 marks a shade that was never recorded.
        double shade = -1;
        QRect icon;
    };
    Seen between0, overTarget;
    const auto record = [&](Seen &seen, const QPoint &cursor) {
        seen.iconVisible = dragIcon() && dragIcon()->isVisible();
        seen.indicatorVisible = visualizer.isDropIndicatorVisible();
        seen.contains = visualizer.dropIndicatorContains(cursor);
        seen.shade = visualizer.iconShade();
        seen.icon = dragIcon() ? dragIcon()->geometry() : QRect();
    };
    // Glides the pointer in small steps, as a hand would.
    const auto glide = [&](const QPoint &from, const QPoint &to) {
        // Eight 20 ms steps; at i = 4 the pointer is halfway between from and to.
        for (int i = 1; i <= 8; ++i) {
            input.move(native(from + (to - from) * i / 8));
            QTest::qWait(20);
        }
    };

    Seen atStart;
    source->onDragStarted = [&] {
        record(atStart, start + QPoint(12, 6));
        // The icon window needs its first paint before the screen shows it.
        if (dragIcon())
            atStart.iconVisible = QTest::qWaitForWindowExposed(dragIcon(), TestWaits::kCeilingMs);
        QTest::qWait(10);
        shoot(QStringLiteral("1_started"), start + QPoint(12, 6));
    };
    // The steps run from timers: while the drag runs, its own event loop is the one turning.
    bool done = false;
    // Steps run 350 ms apart, one per timer tick; the glides last 160 ms, so each one finishes
    // before the next tick.
    QList<std::function<void()>> steps{
        [&] {
            input.move(native(start));
            input.button(true);
        },
        // Only queued here: the drag starts, and blocks, once these moves are handled.
        [&] {
            input.move(native(start + QPoint(6, 3)));
            input.move(native(start + QPoint(12, 6)));
        },
        [&] { shoot(QStringLiteral("2_shrunk"), start + QPoint(12, 6)); },
        [&] { glide(start + QPoint(12, 6), between); },
        [&] {
            record(between0, between);
            shoot(QStringLiteral("3_between"), between);
        },
        [&] { glide(between, over); },
        [&] {},
        [&] {
            record(overTarget, over);
            shoot(QStringLiteral("4_over_target"), over);
        },
        [&] { input.button(false); },
        [&] {},
        [&] {
            shoot(QStringLiteral("5_dropped"), over);
            done = true;
        },
    };
    int next = 0;
    QTimer timer;
    timer.setInterval(350);
    connect(&timer, &QTimer::timeout, this, [&] {
        if (next < steps.size())
            steps.at(next++)();
    });
    timer.start();
    // done is set only by the last step, after the release and the final shot.
    QTRY_VERIFY_WITH_TIMEOUT(done, TestWaits::kCeilingMs);
    timer.stop();

    // Files are named by scale, so runs at 1x and 2x keep separate sheets.
    const QString suffix = ratio > 1.5 ? QStringLiteral("2x") : QStringLiteral("1x");
    QImage sheet;
    {
        const QSize one = frames.first().image.size();
        // Two frames per row; five frames give three rows.
        const int rows = (frames.size() + 1) / 2;
        // Width is two frames plus three 10-pixel gutters, and each row adds its frame height plus
        // 10.
        sheet = QImage(one.width() * 2 + 30, rows * (one.height() + 10) + 10, QImage::Format_RGB32);
        sheet.fill(QColor(0x60, 0x60, 0x60));
        QPainter painter(&sheet);
        for (int i = 0; i < frames.size(); ++i) {
            Frame &frame = frames[i];
            // Screenshots leave the cursor out: a small cross marks where it was.
            QPainter mark(&frame.image);
            mark.setPen(QPen(Qt::red, ratio));
            const QPoint c = native(frame.cursor);
            // The cross arms are 6 logical pixels, scaled to physical like the cursor point.
            const int arm = qRound(6 * ratio);
            mark.drawLine(c - QPoint(arm, 0), c + QPoint(arm, 0));
            mark.drawLine(c - QPoint(0, arm), c + QPoint(0, arm));
            mark.end();
            const QString path =
                QStringLiteral(VVE_SHEET_DIR "/dnd_%1_%2.png").arg(suffix, frame.name);
            QVERIFY(frame.image.save(path));
            painter.drawImage(10 + (i % 2) * (one.width() + 10), 10 + (i / 2) * (one.height() + 10),
                              frame.image);
        }
    }
    QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/dnd_%1_sequence.png").arg(suffix)));

    // Five shots: started, shrunk, between, over target and dropped.
    QCOMPARE(frames.size(), 5);
    QVERIFY(atStart.iconVisible);
    // Between the widgets: shrunk, following, shaded (nothing there takes the drop).
    QVERIFY(between0.iconVisible);
    QVERIFY(!between0.indicatorVisible);
    QVERIFY(fuzzy(between0.shade, 1.0));
    QCOMPARE(between.x() - between0.icon.x(), between0.icon.width() / 2);
    // 16 is the anchor for a picture drag, as in endOfShrinkPutsTheCursorAtTheAnchor.
    QCOMPARE(between.y() - between0.icon.y(), 16);
    // Over the target: the indicator frames it, the icon is plain.
    QVERIFY(overTarget.iconVisible);
    QVERIFY(overTarget.indicatorVisible);
    QVERIFY(overTarget.contains);
    QVERIFY(fuzzy(overTarget.shade, 0.0));
    QCOMPARE(over.x() - overTarget.icon.x(), overTarget.icon.width() / 2);
    // Dropped: both gone.
    QCOMPARE(target->drops, 1);
    QCOMPARE(source->result, Qt::CopyAction);
    // The source resets the parameters after exec, which hides the icon at once; the indicator
    // fades out, so it is polled.
    QVERIFY(dragIcon()->isHidden());
    QTRY_VERIFY(!visualizer.isDropIndicatorVisible());
    delete content;
}

void tst_DndVisualizer::overlaysWaitForTheMainWindow()
{
    // Deleting the main window takes the overlays with it; the visualizer built next has no window
    // to place them in.
    delete mainWindow();
    QVERIFY(!mainWindow());
    Fixture f;
    // Nothing at all happens without an icon.
    QSignalSpy changed(&f.visualizer, &DndVisualizer::dragParamsChanged);
    f.visualizer.setDragParams(
        params(DndVisualizer::DragFromLibrary, false, clipPicture({40, 20})));
    // With no icon, setDragParams emits nothing, the scale reads 0 and the shade keeps its
    // starting 1.
    QCOMPARE(changed.count(), 0);
    QVERIFY(!f.visualizer.isDropIndicatorVisible());
    QVERIFY(fuzzy(f.visualizer.iconShade(), 1.0));
    QVERIFY(fuzzy(f.visualizer.iconScale(), 0.0));

    // Creating the window afterwards gives the existing visualizer its overlays, styled as the
    // checks below expect.
    VorUi::instance()->createMainWindowIfNotExists();
    QVERIFY(dragIcon());
    QVERIFY(dropIndicator());
    // Styled and set up as at construction.
    QCOMPARE(dragIcon()->borderColor(), QColor(0xFD, 0xD4, 0x00));
    QVERIFY(fuzzy(dragIcon()->scaleEnd(), 0.7));
    QVERIFY(fuzzy(f.visualizer.iconShade(), 1.0));
    QCOMPARE(dropIndicator()->frameWidth(), 6);
    f.visualizer.setDragParams(
        params(DndVisualizer::DragFromLibrary, false, clipPicture({40, 20})));
    QCOMPARE(changed.count(), 1);
    QVERIFY(dragIcon()->isVisible());
}

// A visualizer made while a main window stands keeps serving the window opened after it.
void tst_DndVisualizer::overlaysFollowALaterMainWindow()
{
    VorUi::instance()->createMainWindowIfNotExists();
    QVERIFY(mainWindow());
    Fixture f;
    QVERIFY(dragIcon() && dropIndicator());
    delete mainWindow();
    QVERIFY(!mainWindow());
    VorUi::instance()->createMainWindowIfNotExists();
    QVERIFY(mainWindow());
    QVERIFY(dragIcon());
    QVERIFY(dropIndicator());
    // The indicator is reparented to the new window, not left with the deleted one.
    QCOMPARE(dropIndicator()->parentWidget(), static_cast<QWidget *>(mainWindow()));
    QSignalSpy changed(&f.visualizer, &DndVisualizer::dragParamsChanged);
    f.visualizer.setDragParams(
        params(DndVisualizer::DragFromLibrary, false, clipPicture({40, 20})));
    QCOMPARE(changed.count(), 1);
    QVERIFY(dragIcon()->isVisible());
}

void tst_DndVisualizer::overlaysGoWithTheVisualizer()
{
    QPointer<DragIcon> icon;
    QPointer<DropIndicator> indicator;
    {
        Fixture f;
        icon = dragIcon();
        indicator = dropIndicator();
        QVERIFY(icon && indicator);
    }
    // QPointer turns null when its object is destroyed, so both overlays go when the visualizer is
    // destroyed at the end of the block.
    QVERIFY(!icon);
    QVERIFY(!indicator);
}

void tst_DndVisualizer::mixColors_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("mixed");
    const QColor idle(0x80, 0x80, 0x80);
    const QColor accent(0xFD, 0xD4, 0x00);
    QTest::newRow("start") << idle << accent << 0.0 << idle;
    QTest::newRow("end") << idle << accent << 1.0 << accent;
    // Red: 128 + (253 - 128) / 2 = 190.5, truncated to 190.
    QTest::newRow("half, truncated") << idle << accent << 0.5 << QColor(190, 170, 64);
    // 255 * 0.25 = 63.75, truncated to 63.
    QTest::newRow("alpha too") << QColor(0, 0, 0, 0) << QColor(0, 0, 0, 255) << 0.25
                               << QColor(0, 0, 0, 63);
    // t = 3 would give red 265 and green -20; each channel is held within 0 to 255.
    QTest::newRow("overshoot bounded")
        << QColor(250, 10, 0) << QColor(255, 0, 0) << 3.0 << QColor(255, 0, 0);
}

void tst_DndVisualizer::mixColors()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(double, t);
    QFETCH(QColor, mixed);
    QCOMPARE(DropIndicator::mixColors(from, to, t), mixed);
}

void tst_DndVisualizer::iconStaysOutOfTheWindowManager()
{
    Fixture f;
    const Qt::WindowFlags flags = dragIcon()->windowFlags();
    // The icon is its own top-level window: it bypasses the window manager, lets input pass
    // through and has no frame, so it neither takes focus nor blocks the drop target below it.
    QVERIFY(flags & Qt::X11BypassWindowManagerHint);
    QVERIFY(flags & Qt::WindowTransparentForInput);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(dragIcon()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(dropIndicator()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_DndVisualizer::uiHandsOutOneVisualizer()
{
    // The instance is cast to Ui; a null result fails the test instead of crashing it.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    QVERIFY(ui);
    DndVisualizer *visualizer = ui->dndVisualizer();
    QVERIFY(visualizer);
    // Repeated calls return the same visualizer.
    QCOMPARE(ui->dndVisualizer(), visualizer);
    // Owned by the UI root without being its child.
    QVERIFY(!visualizer->parent());
    QVERIFY(dragIcon());
}

int main(int argc, char **argv)
{
    // The program's test application runs the test class with the given name.
    return ProgramUiTestApp::exec<tst_DndVisualizer>(argc, argv,
                                                     QStringLiteral("tst_dndvisualizer"));
}

#include "tst_dndvisualizer.moc"
