#pragma once

#include <QApplication>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class Document;
class MainWindow;
class MediaLibraryModel;
class MediaLibraryView;
class MediaLibraryWidget;
class Player;
class QAbstractItemModel;
class QAbstractItemView;
class QPixmap;
class QModelIndex;
class SimpleTimelineTrackWidget;
class SimpleTimelineWidget;
class VorButton;
class VorPopupMenu;
class VorPopupMenuButton;

// What the journeys do as a user does, and the look-ups they share.
namespace JourneyUi {

// Generous: a loaded machine runs eight tests at once.
constexpr int kWaitMs = 30000;

MainWindow *mainWindow();
Document *currentDocument();

// The windows most journeys work in, found once per journey.
struct Screen
{
    MainWindow *window = nullptr;
    Document *doc = nullptr;
    MediaLibraryWidget *library = nullptr;
    MediaLibraryView *view = nullptr;
    MediaLibraryModel *model = nullptr;
    SimpleTimelineWidget *storyboard = nullptr;
    SimpleTimelineTrackWidget *graphicRow = nullptr;
    SimpleTimelineTrackWidget *audioRow = nullptr;
    Player *player = nullptr;

    // Empty when everything was found; otherwise what is missing.
    QString find();
};

VorButton *buttonWithText(QWidget *root, const QString &text);
// Left to right.
QList<VorButton *> toolbarButtonsInOrder(QWidget *toolbar);
int mediaCount(const MediaLibraryModel *model);
bool anyVisibleTextContains(const QString &part);

// A user's click: press and release where the widget is, then a turn of the event loop, as
// the program's buttons report their clicks queued.
void click(QWidget *widget, const QPoint &at = QPoint());
// A real right click, so the window system's context menu event follows.
void rightClick(QWidget *widget, const QPoint &at);
// The pointer out of the way, over the window's title bar, so nothing stays hovered.
void movePointerAway(QWidget *window);

// The tile's place once the view's animated scrolling has brought it fully into sight.
QRect settledRect(QAbstractItemView *view, const QModelIndex &index);
// The library item of that file among the shown tiles.
QPersistentModelIndex indexOfFile(const QAbstractItemModel *shown, const QString &name);

// The storyboard toolbar's Undo and Redo buttons, which show icons only: left of "Clear all".
QPair<VorButton *, VorButton *> undoRedoButtons(QWidget *window);

// The shown top-level window of that type; null when none shows.
template <typename T> T *shownTopLevel()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = dynamic_cast<T *>(top)) {
            if (window->isVisible())
                return window;
        }
    }
    return nullptr;
}

VorPopupMenu *shownMenu();
// The shown menu's entry whose text starts so.
VorButton *menuEntry(const QString &prefix);

// The title bar's "Maintenance mode" menu button; null when there is none.
VorPopupMenuButton *maintenanceButton(QWidget *window);
// Types the program's maintenance code with its modifiers, as a user types it on the window.
void typeMaintenanceCode(QWidget *window);
// A double click on the library tile of that file, which places it on the storyboard; false
// when no tile shows the file.
bool doubleClickTile(MediaLibraryView *view, const QString &fileName);
// A double click of the real pointer at that place on the screen, as the X server sends it.
void doubleClickAt(const QPoint &global);

// The real pointer pressed at start and pulled to end in steps; atEnd runs there, before the
// button is let go.
void pullWithPointer(const QPoint &start, const QPoint &end, const std::function<void()> &atEnd);

// The screen as the user sees it. The X server's own picture leaves out the contents of windows
// of another depth, the translucent boxes and menus among them: those are painted over it as
// they paint themselves.
QPixmap screenPicture();

} // namespace JourneyUi
