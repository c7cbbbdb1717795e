/*
 * Tests how a clip tile handles mouse, focus and hover, when its close button shows, and which
 * timeline the factory builds for a document type. init builds a host window holding a line edit
 * and a 200 × 150 tile, and cleanup deletes the host with its children. showHost shows and
 * activates the window and puts focus on the line edit, so a test can tell whether a click moved
 * focus to the tile. Recorder logs the tile's signals in order so a test compares the exact
 * sequence, while sendMouse and sendHover deliver events at once, wherever the real pointer is.
 */
#include "programuitestapp.h"
#include "ui/protimeline/protimelinewidget.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/widgets/abstractclipwidget.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {

// The close button's side; with closeButtonMargins it gives the smallest tile that holds the
// button, and the data rows grow or shrink from there.
constexpr int kSide = 25;

// Everything the tile says but its focus signals, in order.
class Recorder : public QObject
{
public:
    // The Recorder is the context of every connection, so they drop when it goes out of scope at
    // the end of a test.
    explicit Recorder(AbstractClipWidget *tile)
    {
        connect(tile, &AbstractClipWidget::checkedChanged, this, [this](bool checked) {
            log << QStringLiteral("checked %1")
                       .arg(checked ? QLatin1String("true") : QLatin1String("false"));
        });
        connect(tile, &AbstractClipWidget::clicked, this,
                [this] { log << QStringLiteral("clicked"); });
        connect(tile, &AbstractClipWidget::doubleClicked, this,
                [this] { log << QStringLiteral("doubleClicked"); });
        connect(tile, &AbstractClipWidget::closeClicked, this,
                [this] { log << QStringLiteral("closeClicked"); });
        connect(tile, &AbstractClipWidget::hovered, this,
                [this] { log << QStringLiteral("hovered"); });
        connect(tile, &AbstractClipWidget::leaved, this,
                [this] { log << QStringLiteral("leaved"); });
    }
    // Entries such as "checked true" or "clicked", in the order the signals came.
    QStringList log;
};

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Five pixels in from the bottom left corner; for the 200 × 150 tile that is (5, 145).
    const QPoint pos(5, widget->height() - 5);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Enter and leave delivered at once, wherever the X pointer happens to be.
void sendHover(QWidget *widget, bool enter)
{
    if (enter) {
        // Local centre; QEnterEvent also wants the point relative to the window and on the screen.
        const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
        QEnterEvent event(pos, widget->mapTo(widget->window(), pos.toPoint()),
                          widget->mapToGlobal(pos.toPoint()));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

} // namespace

class tst_AbstractClipWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstClickChecksAndClicks();
    void clickOnCheckedTileWithoutFocusOnlyTakesFocus();
    void pressesThatChangeNothing_data();
    void pressesThatChangeNothing();
    void doubleClickComesAfterThePress();
    void closeButtonShownOnlyWhenItFits_data();
    void closeButtonShownOnlyWhenItFits();
    void disablingHoveredTileHidesButton();
    void closeButtonClicksThenCloses();
    void timelineForDocType_data();
    void timelineForDocType();

private:
    // The first VorButton under the tile; tests compare the pointer to show the button is hidden,
    // not rebuilt.
    VorButton *closeButton() const { return m_tile->findChild<VorButton *>(); }
    void showHost();

    QWidget *m_host = nullptr;
    QLineEdit *m_other = nullptr;
    AbstractClipWidget *m_tile = nullptr;
};

void tst_AbstractClipWidget::init()
{
    // A new window per test, deleted in cleanup.
    m_host = new QWidget;
    // Away from the screen's centre, where Xvfb leaves its pointer.
    m_host->setGeometry(0, 0, 300, 200);
    m_other = new QLineEdit(m_host);
    m_other->setGeometry(0, 0, 100, 20);
    m_tile = new AbstractClipWidget(m_host);
    m_tile->setGeometry(20, 30, 200, 150);
    m_tile->applyStyle();
}

void tst_AbstractClipWidget::cleanup()
{
    delete m_host;
    m_host = nullptr;
}

void tst_AbstractClipWidget::showHost()
{
    m_host->show();
    // Without a window manager nobody activates the window but the test.
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host, TestWaits::kCeilingMs));
    // Focus starts on the line edit so a test can see the tile take it.
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
}

void tst_AbstractClipWidget::firstClickChecksAndClicks()
{
    showHost();
    Recorder rec(m_tile);
    // An unchecked tile refuses focus; the first click checks it, logs checked before clicked, and
    // turns on StrongFocus.
    QCOMPARE(m_tile->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(m_tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 140));
    QCOMPARE(rec.log, QStringList({QStringLiteral("checked true"), QStringLiteral("clicked")}));
    QVERIFY(m_tile->isChecked());
    QCOMPARE(m_tile->focusPolicy(), Qt::StrongFocus);
    QTRY_VERIFY(m_tile->hasFocus());
}

void tst_AbstractClipWidget::clickOnCheckedTileWithoutFocusOnlyTakesFocus()
{
    showHost();
    // Checked before the Recorder is attached, so nothing is logged; the first click only focuses
    // (one focused, empty log), the second only clicks.
    m_tile->setCheckedSilently(true);
    QCOMPARE(m_tile->focusPolicy(), Qt::StrongFocus);
    QSignalSpy focused(m_tile, &AbstractClipWidget::focused);
    Recorder rec(m_tile);
    QTest::mouseClick(m_tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 140));
    QVERIFY(m_tile->hasFocus());
    QCOMPARE(focused.count(), 1);
    QCOMPARE(rec.log, QStringList());
    QTest::mouseClick(m_tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 140));
    QCOMPARE(rec.log, QStringList({QStringLiteral("clicked")}));
    QCOMPARE(focused.count(), 1);
}

void tst_AbstractClipWidget::pressesThatChangeNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("enabled");

    // Enum values travel through int columns and are cast back in the test.
    const int press = QEvent::MouseButtonPress, dbl = QEvent::MouseButtonDblClick;
    const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
    QTest::newRow("right click") << press << right << right << true;
    // The left press comes with the right button still held in the buttons mask.
    QTest::newRow("left with right held") << press << left << (left | right) << true;
    QTest::newRow("left with middle held") << press << left << (left | middle) << true;
    QTest::newRow("press on disabled tile") << press << left << left << false;
    QTest::newRow("double click on disabled tile") << dbl << left << left << false;
    QTest::newRow("right double click") << dbl << right << right << true;
}

void tst_AbstractClipWidget::pressesThatChangeNothing()
{
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(int, buttons);
    QFETCH(bool, enabled);
    showHost();
    m_tile->setEnabled(enabled);
    Recorder rec(m_tile);
    sendMouse(m_tile, QEvent::Type(type), Qt::MouseButton(button), Qt::MouseButtons(buttons));
    // A short wait lets anything posted run, so a late signal would show in the log.
    QTest::qWait(20);
    QCOMPARE(rec.log, QStringList());
    QVERIFY(!m_tile->isChecked());
    // The tile stays unfocusable and the line edit keeps focus.
    QCOMPARE(m_tile->focusPolicy(), Qt::NoFocus);
    QVERIFY(m_other->hasFocus());
}

void tst_AbstractClipWidget::doubleClickComesAfterThePress()
{
    showHost();
    Recorder rec(m_tile);
    sendMouse(m_tile, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    sendMouse(m_tile, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The double click follows a press and release, as real input orders them.
    sendMouse(m_tile, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    // Not from inside the event: whoever handles it may rebuild the tiles.
    QVERIFY(!rec.log.contains(QStringLiteral("doubleClicked")));
    sendMouse(m_tile, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // doubleClicked is posted, so the test waits for it; the extra wait below would catch a second
    // one.
    QTRY_VERIFY(rec.log.contains(QStringLiteral("doubleClicked")));
    QTest::qWait(20);
    QCOMPARE(rec.log, QStringList({QStringLiteral("checked true"), QStringLiteral("clicked"),
                                   QStringLiteral("doubleClicked")}));
}

void tst_AbstractClipWidget::closeButtonShownOnlyWhenItFits_data()
{
    QTest::addColumn<int>("growWidth");
    QTest::addColumn<int>("growHeight");
    QTest::addColumn<bool>("shown");

    // Growth beyond the smallest tile that holds the button: its margins to the top and right.
    QTest::newRow("large") << 100 << 80 << true;
    // Width kSide + right margin and height kSide + top margin, exactly; each one-pixel row takes
    // one pixel off one side.
    QTest::newRow("exact fit") << 0 << 0 << true;
    QTest::newRow("one pixel too narrow") << -1 << 0 << false;
    QTest::newRow("one pixel too low") << 0 << -1 << false;
    QTest::newRow("tiny") << -20 << -20 << false;
}

void tst_AbstractClipWidget::closeButtonShownOnlyWhenItFits()
{
    QFETCH(int, growWidth);
    QFETCH(int, growHeight);
    QFETCH(bool, shown);
    const QMargins m = m_tile->closeButtonMargins();
    // Sized before the show, so the button is laid out for this size.
    m_tile->resize(kSide + m.right() + growWidth, kSide + m.top() + growHeight);
    showHost();
    QVERIFY(m_tile->hasCloseButton());
    VorButton *button = closeButton();
    QVERIFY(button);
    QVERIFY(!button->isVisible());
    // The button already has its place while hidden.
    QCOMPARE(button->geometry(), m_tile->closeButtonRect());
    Recorder rec(m_tile);
    sendHover(m_tile, true);
    QCOMPARE(rec.log, QStringList({QStringLiteral("hovered")}));
    QCOMPARE(m_tile->isCloseButtonShown(), shown);
    if (shown) {
        QTRY_VERIFY(button->isVisible());
        // The button's top right corner sits on the tile's rectangle with the margins removed.
        QCOMPARE(button->geometry().topRight(), m_tile->rect().marginsRemoved(m).topRight());
        // Shrinking under the pointer hides it again, and it stays the tile's.
        m_tile->resize(kSide, kSide);
        QVERIFY(!m_tile->isCloseButtonShown());
        QTRY_VERIFY(!button->isVisible());
        QCOMPARE(closeButton(), button);
    } else {
        // Long enough for a delayed show to have appeared; the button must still be hidden.
        QTest::qWait(400);
        QVERIFY(!button->isVisible());
    }
}

void tst_AbstractClipWidget::disablingHoveredTileHidesButton()
{
    showHost();
    VorButton *button = closeButton();
    QVERIFY(button);
    sendHover(m_tile, true);
    QTRY_VERIFY(button->isVisible());
    Recorder rec(m_tile);
    m_tile->setEnabled(false);
    // Disabling sends leaved at once, not through the event loop.
    QCOMPARE(rec.log, QStringList({QStringLiteral("leaved")}));
    QVERIFY(!m_tile->isCloseButtonShown());
    QTRY_VERIFY(!button->isVisible());
    // Hidden, not deleted.
    QCOMPARE(closeButton(), button);
    // A disabled tile does not take the hover back.
    sendHover(m_tile, true);
    QCOMPARE(rec.log, QStringList({QStringLiteral("leaved")}));
    QVERIFY(!m_tile->isCloseButtonShown());
}

void tst_AbstractClipWidget::closeButtonClicksThenCloses()
{
    showHost();
    m_tile->setCheckedSilently(true);
    VorButton *button = closeButton();
    QVERIFY(button);
    sendHover(m_tile, true);
    QTRY_VERIFY(button->isVisible());
    Recorder rec(m_tile);
    // Clicked at its centre while the tile is checked and hovered.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // The button reports its click on the next turn of the event loop.
    QTRY_COMPARE(rec.log.count(QStringLiteral("closeClicked")), 1);
    // The log must end with the tile's clicked followed by closeClicked.
    QCOMPARE(rec.log.mid(rec.log.size() - 2),
             QStringList({QStringLiteral("clicked"), QStringLiteral("closeClicked")}));
}

void tst_AbstractClipWidget::timelineForDocType_data()
{
    QTest::addColumn<int>("docType");
    QTest::addColumn<QString>("className");

    // Type 0 builds a SimpleTimelineWidget and 1 a ProTimelineWidget; any other value gives null.
    QTest::newRow("storyboard") << 0 << QStringLiteral("SimpleTimelineWidget");
    QTest::newRow("multi-track") << 1 << QStringLiteral("ProTimelineWidget");
    QTest::newRow("unknown 2") << 2 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void tst_AbstractClipWidget::timelineForDocType()
{
    QFETCH(int, docType);
    QFETCH(QString, className);
    // No parent, so the scoped pointer alone deletes the timeline at the end of the test.
    QScopedPointer<AbstractTimelineWidget> timeline(
        AbstractTimelineWidget::create(docType, nullptr));
    if (className.isEmpty()) {
        QVERIFY(!timeline);
        return;
    }
    QVERIFY(timeline);
    QCOMPARE(QString::fromLatin1(timeline->metaObject()->className()), className);
    QCOMPARE(timeline->docType(), docType);
    QCOMPARE(timeline->allowedPages(), UiEnums::Pages(UiEnums::Page::None));
    // The least forms answer the operations as the base does.
    QSignalSpy selection(timeline.data(), &AbstractTimelineWidget::selectionChanged);
    // The test expects neither call to emit selectionChanged on a fresh timeline.
    timeline->selectClip(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    timeline->changeClipProperty(QStringLiteral("x"), QStringLiteral("SplitHelper"), QVariant());
    QCOMPARE(selection.count(), 0);
}

int main(int argc, char **argv)
{
    // Hands the test class and its name to the shared UI test runner.
    return ProgramUiTestApp::exec<tst_AbstractClipWidget>(argc, argv,
                                                          QStringLiteral("tst_abstractclipwidget"));
}

#include "tst_abstractclipwidget.moc"
