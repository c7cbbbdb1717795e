/*
 * Helpers that let journeys find the program's widgets and drive them the way a user would.
 * Screen::find fills its widget pointers in a fixed order and returns a description of the first
 * one it cannot find, or an empty string when it finds them all. Plain clicks go through QTest
 * events. Right clicks, double clicks and drags go through XTestInput, so widgets receive them
 * from the X server as real pointer input. Some helpers wait in the event loop, for at most
 * kWaitMs, before they read positions or type keys, and screenPicture draws translucent and modal
 * windows over a grab of the screen.
 */
#include "journeysupport.h"

#include "application.h"
#include "document/document.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/mainwindow.h"
#include "ui/player/player.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"
#include "xtestinput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScroller>
#include <QTest>
#include <algorithm>

namespace JourneyUi {

MainWindow *mainWindow()
{
    VorUi *ui = VorUi::instance();
    // Null when there is no VorUi instance or when its main window is not a MainWindow.
    return ui ? qobject_cast<MainWindow *>(ui->mainWindow()) : nullptr;
}

Document *currentDocument()
{
    return Application::instance() ? Application::instance()->currentDocument() : nullptr;
}

// Each lookup needs the pointers set before it, so the first missing piece ends the search and is
// named in the result. Fields found before that point keep their new values, and later fields are
// left as they were.
QString Screen::find()
{
    window = mainWindow();
    if (!window)
        return QStringLiteral("the main window");
    doc = currentDocument();
    if (!doc)
        return QStringLiteral("the current project");
    library = window->findChild<MediaLibraryWidget *>();
    storyboard = window->findChild<SimpleTimelineWidget *>();
    if (!library || !storyboard)
        return QStringLiteral("the media library or the storyboard");
    view = library->view();
    model = library->model();
    graphicRow = storyboard->findChild<SimpleTimelineTrackWidget *>(QStringLiteral("GraphicTrack"));
    audioRow = storyboard->findChild<SimpleTimelineTrackWidget *>(QStringLiteral("AudioTrack"));
    if (!graphicRow || !audioRow)
        return QStringLiteral("the storyboard's rows");
    player = window->player();
    return player ? QString() : QStringLiteral("the player");
}

VorButton *buttonWithText(QWidget *root, const QString &text)
{
    // Searches all descendants, not only direct children, and returns the first exact match in
    // findChildren order.
    for (VorButton *button : root->findChildren<VorButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QList<VorButton *> toolbarButtonsInOrder(QWidget *toolbar)
{
    QList<VorButton *> buttons = toolbar->findChildren<VorButton *>();
    // Sorting by x puts one row of buttons in left-to-right order whatever order findChildren
    // gives: buttons at x 110, 10 and 60 come back as 10, 60, 110.
    std::sort(buttons.begin(), buttons.end(),
              [](VorButton *a, VorButton *b) { return a->x() < b->x(); });
    return buttons;
}

int mediaCount(const MediaLibraryModel *model)
{
    return model->itemCountInFolder(MediaFolderUuid);
}

bool anyVisibleTextContains(const QString &part)
{
    // Only the titles of visible top-level windows and the text of their visible labels are
    // searched, not buttons or other widgets.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->windowTitle().contains(part))
            return true;
        for (QLabel *label : top->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(part))
                return true;
        }
    }
    return false;
}

void click(QWidget *widget, const QPoint &at)
{
    // A null point, (0,0), clicks the widget's center instead.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      at.isNull() ? widget->rect().center() : at);
    // Lets queued events from the click be handled before the caller checks the result.
    QTest::qWait(0);
}

void rightClick(QWidget *widget, const QPoint &at)
{
    // Moving the pointer first and waiting 20 ms lets the widget see where the pointer is before
    // the press. Button 3 is X's right button.
    XTestInput::moveTo(widget->mapToGlobal(at));
    QTest::qWait(20);
    XTestInput::fake(XCB_BUTTON_PRESS, 3);
    XTestInput::fake(XCB_BUTTON_RELEASE, 3);
}

void movePointerAway(QWidget *window)
{
    // A point centered across the window and 5 pixels below its top edge.
    XTestInput::moveTo(window->mapToGlobal(QPoint(window->width() / 2, 5)));
}

QRect settledRect(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    QRect last;
    QElapsedTimer clock;
    clock.start();
    // Polls every 30 ms until the rect is unchanged since the last poll, no scroller is active and
    // the tile's center is inside the viewport. Once kWaitMs has passed, it returns the last rect
    // seen, even if that rect never settled.
    while (clock.elapsed() < kWaitMs) {
        QTest::qWait(30);
        const QRect now = view->visualRect(index);
        // The smooth scrolling may end a pixel short of the tile's edge: settled is when it
        // has stopped with the tile in sight.
        const bool scrolling =
            QScroller::hasScroller(view->viewport()) &&
            QScroller::scroller(view->viewport())->state() != QScroller::Inactive;
        if (now == last && !scrolling && view->viewport()->rect().contains(now.center()))
            return now;

        last = now;
    }
    return last;
}

QPersistentModelIndex indexOfFile(const QAbstractItemModel *shown, const QString &name)
{
    for (int row = 0; row < shown->rowCount(); ++row) {
        // This is a suffix match on the path in column 0, so "a.png" also matches ".../data.png".
        // The first matching row wins.
        if (shown->index(row, 0).data(MediaLibraryModel::FilePathRole).toString().endsWith(name))
            return QPersistentModelIndex(shown->index(row, 0));
    }
    return QPersistentModelIndex();
}

QPair<VorButton *, VorButton *> undoRedoButtons(QWidget *window)
{
    VorButton *clearAll = buttonWithText(window, QStringLiteral("Clear all"));
    if (!clearAll)
        return {nullptr, nullptr};
    // Undo and redo are found by position: they are the third and second buttons from the right in
    // the row that ends with Clear all. If that row has fewer than three buttons or Clear all is
    // not rightmost, both results are null.
    const QList<VorButton *> toolbar = toolbarButtonsInOrder(clearAll->parentWidget());
    if (toolbar.size() < 3 || toolbar.last() != clearAll)
        return {nullptr, nullptr};
    return {toolbar.at(toolbar.size() - 3), toolbar.at(toolbar.size() - 2)};
}

VorPopupMenu *shownMenu()
{
    return shownTopLevel<VorPopupMenu>();
}

VorButton *menuEntry(const QString &prefix)
{
    VorPopupMenu *menu = shownMenu();
    if (!menu)
        return nullptr;
    for (VorButton *button : menu->findChildren<VorButton *>()) {
        // The first button in findChildren order whose text begins with the prefix wins.
        if (button->text().startsWith(prefix))
            return button;
    }
    return nullptr;
}

VorPopupMenuButton *maintenanceButton(QWidget *window)
{
    for (VorPopupMenuButton *button : window->findChildren<VorPopupMenuButton *>()) {
        if (button->text() == QLatin1String("Maintenance mode"))
            return button;
    }
    return nullptr;
}

void typeMaintenanceCode(QWidget *window)
{
    // The modifiers are held down once, for the whole code: a modifier pressed again between
    // two letters starts the code over, as for a user.
    // Keys pressed while a button is still held do nothing: the release of a click just made
    // may not have arrived yet.
    if (!QTest::qWaitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }, kWaitMs))
        return;
    Application *app = Application::instance();
    const Qt::KeyboardModifiers held = app->maintenanceModeModifiers();
    QTest::keyPress(window, Qt::Key_Control);
    QTest::keyPress(window, Qt::Key_Alt, Qt::ControlModifier);
    for (QChar letter : app->maintenanceModeCode()) {
        // The lowercase letter's offset from 'a' gives the key: 'C' becomes Qt::Key_A + 2, which
        // is Qt::Key_C.
        const int key = Qt::Key_A + (letter.toLower().unicode() - 'a');
        // Raw events carry the program's own modifier set and the letter's text, with no new
        // modifier press between letters.
        QKeyEvent press(QEvent::KeyPress, key, held, QString(letter));
        QApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, held, QString(letter));
        QApplication::sendEvent(window, &release);
    }
    QTest::keyRelease(window, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(window, Qt::Key_Control);
}

bool doubleClickTile(MediaLibraryView *view, const QString &fileName)
{
    const QPersistentModelIndex tile = indexOfFile(view->model(), fileName);
    // Returns false without clicking when no tile matches.
    if (!tile.isValid())
        return false;
    doubleClickAt(view->viewport()->mapToGlobal(settledRect(view, tile).center()));
    return true;
}

void doubleClickAt(const QPoint &global)
{
    // From the X server, so that the widget sees the two clicks of a real double click.
    XTestInput::moveTo(global);
    QTest::qWait(20);
    // Two press and release pairs are sent back to back, with no wait between them.
    for (int i = 0; i < 2; ++i) {
        XTestInput::fake(XCB_BUTTON_PRESS, 1);
        XTestInput::fake(XCB_BUTTON_RELEASE, 1);
    }
}

void pullWithPointer(const QPoint &start, const QPoint &end, const std::function<void()> &atEnd)
{
    XTestInput::moveTo(start);
    QTest::qWait(30);
    XTestInput::fake(XCB_BUTTON_PRESS, 1);
    // Twelve moves, 30 ms apart. From (0,0) to (120,60), step 6 lands on (60,30), and integer
    // division rounds each point down.
    for (int step = 1; step <= 12; ++step) {
        QTest::qWait(30);
        XTestInput::moveTo(start + (end - start) * step / 12);
    }
    QTest::qWait(100);
    // atEnd runs with the button still held at the end point, before the release.
    if (atEnd)
        atEnd();
    XTestInput::fake(XCB_BUTTON_RELEASE, 1);
}

QPixmap screenPicture()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Grabs the whole screen. The result is a null pixmap when there is no primary screen or the
    // grab fails.
    QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull())
        return shot;
    // The modal box the user answers comes last, over anything else.
    QWidget *modal = QApplication::activeModalWidget();
    QList<QWidget *> over;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Visible translucent top-level windows with nonzero opacity are painted again from their
        // own grab at their top-left corner.
        if (top != modal && top->isVisible() && top->testAttribute(Qt::WA_TranslucentBackground) &&
            top->windowOpacity() > 0.0)
            over << top;
    }
    if (modal && modal->isVisible())
        over << modal;
    QPainter painter(&shot);
    for (QWidget *top : qAsConst(over))
        painter.drawPixmap(top->geometry().topLeft(), top->grab());
    return shot;
}

} // namespace JourneyUi
