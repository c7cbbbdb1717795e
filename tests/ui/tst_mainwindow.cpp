/*
 * Builds the program's main window through its UI root and checks what a user would meet:
 * construction steps logged in order, widgets in their grid cells and toolbar rows, default and
 * saved geometry, placement at a screen edge, buttons that follow the current project, and
 * deferred settings and help actions. createMainWindow keeps the window in a guarded pointer, and
 * makeProject records each project it makes. init removes the saved geometry so each window starts
 * at its default size. cleanup closes the window, waits for its deletion, detaches the current
 * project and deletes the projects, so each test begins without a window or project.
 */
#include "../document/common/doctestsupport.h"
#include "application.h"
#include "document/document.h"
#include "mainwindowtestsupport.h"
#include "messagecapture.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/mainwindow.h"
#include "ui/player/player.h"
#include "ui/settingsdialog.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/aspectratiobutton.h"
#include "ui/widgets/pagetoolbar.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopup.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorstackedwidget.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// What a row of a toolbar shows a reader: a button's text, else the object name, else the class.
QString describe(QWidget *w)
{
    // The aspect button is checked first and named by its class, so its entry in a row does not
    // change with the ratio text it currently shows.
    if (qobject_cast<AspectRatioButton *>(w))
        return QStringLiteral("AspectRatioButton");
    if (auto *button = qobject_cast<VorButton *>(w)) {
        if (!button->text().isEmpty())
            return button->text();
    }
    // Buttons without text, and other widgets, fall back to the object name; a widget with
    // neither, such as a plain QLabel, gives its class name, which is why the expected rows below
    // contain "QLabel" and "VorButton".
    if (!w->objectName().isEmpty())
        return w->objectName();
    return QString::fromLatin1(w->metaObject()->className());
}

// Lists the widgets of one layout in layout order, skipping spacers and nested layouts, which have
// no widget; a null layout gives an empty list.
QStringList rowOf(QLayout *layout)
{
    QStringList row;
    for (int i = 0; layout && i < layout->count(); ++i) {
        if (QWidget *w = layout->itemAt(i)->widget())
            row << describe(w);
    }
    return row;
}

} // namespace

// Each slot gets a fresh main window, and a slot with a _data twin runs once per row of its table.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionLogsItsStepsInOrder();
    void objectNamesAtTheirGridCells_data();
    void objectNamesAtTheirGridCells();
    void titleBarWidgetsInOrder();
    void toolbarWidgetsInOrder();
    void aspectListIsAtLeastAsWideAsItsButton();
    void generalAndAudioShareTheirIcon();
    void defaultGeometryFollowsTheScreen();
    void savedGeometryBypassesTheDefaultSize();
    void closingSavesGeometryBeforeClosed();
    void windowPushedToTheEdgeStaysInside_data();
    void windowPushedToTheEdgeStaysInside();
    void exportFollowsGraphicalDuration();
    void oldProjectNoLongerReachesTheWindow();
    void settingsRunsAfterTheClick();
    void helpOpensOnlyWebAddressesAfterTheClick_data();
    void helpOpensOnlyWebAddressesAfterTheClick();
    void firstRunOnAnEmptyProject();
    void screenshots();

private:
    MainWindow *createMainWindow();
    void makeProject(bool withClips);

    // Guarded so that cleanup and the tests can wait for the window to be deleted after close: the
    // pointer turns null once it is gone.
    QPointer<MainWindow> m_window;
    // Every project made by makeProject, deleted in cleanup; a project already destroyed elsewhere
    // leaves a null guard, and deleting null does nothing.
    QList<QPointer<Document>> m_documents;
};

void TstMainWindow::init()
{
    // Without a saved geometry and screen a new window takes its default size, which
    // defaultGeometryFollowsTheScreen relies on, and closingSavesGeometryBeforeClosed relies on
    // the keys being absent before the close.
    SettingsProvider::instance()->remove(QStringLiteral("MainWindow_Geometry"));
    SettingsProvider::instance()->remove(QStringLiteral("lastScreen"));
}

void TstMainWindow::cleanup()
{
    // Closing deletes the window, as the wait for the guarded pointer to clear shows, so the next
    // test's createMainWindow builds a new one.
    if (m_window) {
        m_window->close();
        QTRY_VERIFY(!m_window);
    }
    // The current project is detached before the projects are deleted, so the application never
    // points at a deleted one.
    Application::instance()->setCurrentDocument(nullptr);
    for (const QPointer<Document> &doc : qAsConst(m_documents))
        delete doc.data();
    m_documents.clear();
}

MainWindow *TstMainWindow::createMainWindow()
{
    // Made as the program makes it: the UI root's one main window.
    Ui *ui = programUi();
    // Makes a window only when the UI root has none, which is why every test relies on cleanup
    // having closed the previous one.
    ui->createMainWindowIfNotExists();
    m_window = qobject_cast<MainWindow *>(ui->mainWindow());
    return m_window;
}

void TstMainWindow::makeProject(bool withClips)
{
    // Recorded for cleanup; the project made last is the one tests read back through
    // m_documents.last().
    Document *doc = DocTest::newProject(nullptr, Enums::Simple);
    m_documents << doc;
    if (!withClips)
        return;
    // Three four-second clips laid end to end on the main video track: each starts at the previous
    // clip's end, so they cover 0 to 4, 4 to 8 and 8 to 12 seconds.
    const QString row = doc->mainVideoTrack(true);
    Time pos;
    for (const char *library : {"{video}", "{photo}", "{color}"}) {
        // The type is picked by the second character of the library string: "{video}" gives 'v'
        // and a video clip, "{photo}" gives 'p' and a photo clip, anything else a color clip.
        const Enums::ClipType type = library[1] == 'v'   ? Enums::VideoClip
                                     : library[1] == 'p' ? Enums::PhotoClip
                                                         : Enums::ColorClip;
        const QString uuid =
            doc->addClip(type, row, QString::fromLatin1(library), pos, DocTest::sec(4));
        QVERIFY(!uuid.isEmpty());
        pos = doc->clip(uuid)->end();
    }
    doc->setTitle(QStringLiteral("Summer trip"));
}

void TstMainWindow::constructionLogsItsStepsInOrder()
{
    QStringList steps;
    bool created = false;
    {
        // Messages are captured only while this object lives, so the block holds both the
        // construction and the scan of what it logged.
        MessageCapture capture;
        QVERIFY(createMainWindow());
        // A step line reads like " - Player init done, elapsed time 12"; group 1 takes the text
        // before the comma, here "Player init done".
        const QRegularExpression step(QStringLiteral("^ - (.+), elapsed time \\d+$"));
        for (const QString &line : qAsConst(capture.debugs)) {
            const QRegularExpressionMatch m = step.match(line);
            if (m.hasMatch()) {
                // Every step must come before the line reporting the window created; a step logged
                // after it fails at once.
                QVERIFY2(!created, "a step logged after the window was reported created");
                steps << m.captured(1);
            } else if (line.startsWith(QLatin1String("Main window instance created"))) {
                created = true;
            }
        }
    }
    const QStringList expected = {"Basic init done",          "Titlebar init done",
                                  "Main layout prepare done", "Player init done",
                                  "Timeline init done",       "Media library init done",
                                  "My videos init done",      "Clip properties init done",
                                  "Player toolbar init done", "Timeline toolbar init done",
                                  "Connections init done",    "Object names init done",
                                  "Initial set page done",    "Initial sel change done",
                                  "Styling change done",      "Restore state done"};
    // Comparing whole lists checks that every step appears, in this order, with none extra.
    QCOMPARE(steps, expected);
    QVERIFY(created);
}

void TstMainWindow::objectNamesAtTheirGridCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("cell"); // column, row, column span, row span
    QTest::newRow("title bar line") << "TitlebarDelimiter" << QRect(0, 0, 3, 1);
    QTest::newRow("pages") << "PagesStack" << QRect(0, 1, 1, 1);
    QTest::newRow("player") << "PlayerWidget" << QRect(2, 1, 1, 1);
    QTest::newRow("timeline line") << "TimelineDelimiter" << QRect(0, 2, 3, 1);
    QTest::newRow("timeline") << "TimelineWidget" << QRect(0, 3, 3, 1);
}

void TstMainWindow::objectNamesAtTheirGridCells()
{
    QFETCH(QString, name);
    QFETCH(QRect, cell);
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    auto *grid = qobject_cast<QGridLayout *>(window->centralWidget()->layout());
    QVERIFY(grid);
    // The central grid has no margins and no spacing, so its cells touch.
    QCOMPARE(grid->contentsMargins(), QMargins());
    QCOMPARE(grid->spacing(), 0);
    auto *widget = window->centralWidget()->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // indexOf gives -1 for a widget placed outside the grid, which fails here.
    const int index = grid->indexOf(widget);
    QVERIFY(index >= 0);
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The table packs a cell into a QRect as column, row, column span, row span, so the grid's
    // values are packed the same way; for example the timeline spans all three columns of row 3.
    QCOMPARE(QRect(column, row, columnSpan, rowSpan), cell);

    // The spacer beside the stack keeps the row when the stack is hidden.
    grid->getItemPosition(grid->indexOf(window->findChild<QWidget *>("PagesStack")) + 1, &row,
                          &column, &rowSpan, &columnSpan);
    // The item right after the stack in the grid's order must be a spacer, not a widget, and it
    // sits at column 1 of row 1, between the stack and the player.
    QVERIFY(
        grid->itemAt(grid->indexOf(window->findChild<QWidget *>("PagesStack")) + 1)->spacerItem());
    QCOMPARE(QPoint(column, row), QPoint(1, 1));

    // The clip selector floats over the grid, hidden; the pages live in the stack.
    auto *selector = window->findChild<QWidget *>("ClipSelectorToolbar");
    QVERIFY(selector);
    QCOMPARE(selector->parentWidget(), window->centralWidget());
    QCOMPARE(grid->indexOf(selector), -1);
    QVERIFY(selector->isHidden());
    auto *stack = window->findChild<VorStackedWidget *>("PagesStack");
    QStringList pages;
    for (int i = 0; i < stack->count(); ++i)
        pages << stack->widget(i)->objectName();
    QCOMPARE(pages, QStringList({"MediaLibrary", "MyVideosLibrary", "ClipPropertiesPage"}));
}

void TstMainWindow::titleBarWidgetsInOrder()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    VorTitleBar *bar = window->titleBar();
    // The left side of the title bar holds only the back button.
    QCOMPARE(rowOf(bar->leftWidgetsLayout()), QStringList({"BackButton"}));
    QCOMPARE(rowOf(bar->rightWidgetsLayout()),
             QStringList({"UpdateLabel", "DocTitleLineEdit", "Maintenance mode", "SettingsButton",
                          "HelpButton"}));
    // The right row ends with an 8-pixel spacer rather than a widget, which rowOf skips, so it is
    // checked here on its own.
    QHBoxLayout *right = bar->rightWidgetsLayout();
    QLayoutItem *last = right->itemAt(right->count() - 1);
    QVERIFY(last->spacerItem());
    QCOMPARE(last->sizeHint().width(), 8);
    // An expanding horizontal policy lets the right container grow into the width the left side
    // leaves.
    QCOMPARE(bar->rightWidgetsContainer()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    auto *settings = window->findChild<VorButton *>("SettingsButton");
    auto *help = window->findChild<VorButton *>("HelpButton");
    QCOMPARE(settings->icon().path(), QStringLiteral(":/svg/settings-18.svg"));
    QCOMPARE(help->icon().path(), QStringLiteral(":/svg/help.svg"));
    QCOMPARE(settings->toolTip(), QStringLiteral("Application settings"));
    QCOMPARE(help->toolTip(), QStringLiteral("Show online help"));
}

// A button wider than its list's texts need (a longer translation of the current item) still
// opens a list at least as wide as itself.
void TstMainWindow::aspectListIsAtLeastAsWideAsItsButton()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *aspect = window->findChild<AspectRatioButton *>();
    QVERIFY(aspect);
    QWidget *list = aspect->popup()->centralWidget();
    QVERIFY(list);
    // Widening the button 80 pixels beyond the list's own size hint makes the button, not the
    // list's texts, the wider of the two, which is the case under test.
    aspect->setFixedWidth(list->sizeHint().width() + 80);
    aspect->showPopupNow();
    // The popup may show only after a delay, so this waits up to 30 seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(aspect->popup()->isVisible(), 30000);
    // The width is read while the popup is up; all popups are then closed so none is left open for
    // the next test.
    const int listWidth = list->width();
    VorPopup::closeAllPopups();
    QVERIFY2(listWidth >= aspect->width(),
             qPrintable(QStringLiteral("list %1, button %2").arg(listWidth).arg(aspect->width())));
}

void TstMainWindow::toolbarWidgetsInOrder()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    QStringList player = rowOf(window->player()->toolbar()->layout());
    // Only the ends of the player toolbar are fixed: its first widget and its last four.
    QCOMPARE(player.first(), QStringLiteral("CentralTopToolbarDelimiter"));
    QCOMPARE(player.mid(player.size() - 4),
             QStringList({"AspectRatioButton", "PlayerTopToolbarDelimiter", "My projects",
                          "Export video"}));

    auto *timeline = window->findChild<AbstractTimelineWidget *>("TimelineWidget");
    // Untitled widgets appear by class name: the QLabel hint, then two text-less VorButtons
    // between the split button and the last delimiter.
    QCOMPARE(rowOf(timeline->toolbar()->layout()),
             QStringList({"General", "Audio", "Trim", "Duration", "Motion", "Offset", "Crop",
                          "Text", "Filters", "TimelineToolarSplitDelimiter", "Split", "QLabel",
                          "VorButton", "VorButton", "TimelineToolarDelimiter", "Clear all"}));
    auto *toolbar = qobject_cast<QBoxLayout *>(timeline->toolbar()->layout());
    int hint = -1;
    // The loop keeps the index of the last QLabel; the row compared above shows there is only one.
    for (int i = 0; i < toolbar->count(); ++i) {
        if (qobject_cast<QLabel *>(toolbar->itemAt(i)->widget()))
            hint = i;
    }
    // A stretch of 1 gives the label the spare width, which keeps the buttons after it at the
    // right end.
    QCOMPARE(toolbar->stretch(hint), 1);
    auto *label = qobject_cast<QLabel *>(toolbar->itemAt(hint)->widget());
    QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(label->wordWrap());
    // Equal minimum and maximum heights fix the toolbar's height to the style's metric.
    QCOMPARE(timeline->toolbar()->minimumHeight(), VorStyle::instance()->metric(1055));
    QCOMPARE(timeline->toolbar()->maximumHeight(), VorStyle::instance()->metric(1055));
}

void TstMainWindow::generalAndAudioShareTheirIcon()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    // Both buttons are found by their visible text, so a renamed button fails here rather than at
    // the icon check.
    VorButton *general = buttonWithText(window, QStringLiteral("General"));
    VorButton *audio = buttonWithText(window, QStringLiteral("Audio"));
    QVERIFY(general && audio);
    QVERIFY(general->hasIcon());
    QCOMPARE(general->icon().path(), QStringLiteral(":/svg/settings-20.svg"));
    QCOMPARE(audio->icon().path(), general->icon().path());
}

void TstMainWindow::defaultGeometryFollowsTheScreen()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The default window width; a work area narrower than this gets a maximized window instead.
    const int width = VorStyle::instance()->metric(1015);
    const bool narrow = area.width() < width;
    // The runs under Xvfb name the screen they were given, so both branches really run.
    const QByteArray expected = qgetenv("VVE_EXPECT_NARROW_SCREEN");
    // When the variable is unset, the branch depends only on the screen the run happens to get.
    if (!expected.isEmpty())
        QCOMPARE(narrow, expected == "1");
    if (narrow) {
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QCOMPARE(window->pos(), QPoint(10, 10));
        return;
    }
    QVERIFY(!(window->windowState() & Qt::WindowMaximized));
    // Height follows the golden ratio of the width, capped 10 pixels under the work area and never
    // below the minimum hint: with a width of 1200 and a work area 1000 high, 1200 / 1.618 rounds
    // to 742, min(990, 742) is 742, and that stands unless the minimum hint is taller.
    const int height =
        qMax(window->minimumSizeHint().height(), qMin(area.height() - 10, qRound(width / 1.618)));
    QCOMPARE(window->size(), QSize(width, height));
    // Centred on the available work area, not on the whole screen.
    QCOMPARE(window->geometry().center(), area.center());
}

void TstMainWindow::savedGeometryBypassesTheDefaultSize()
{
    MainWindow *first = createMainWindow();
    QVERIFY(first);
    // The state is cleared so that setGeometry gives a normal window of exactly the saved size.
    first->setWindowState(Qt::WindowNoState);
    const QRect saved(60, 70, 1000, 640);
    first->setGeometry(saved);
    // Closing writes the geometry; waiting for the deletion lets the next call build a new window
    // that reads it back.
    QVERIFY(first->close());
    QTRY_VERIFY(!m_window);

    MainWindow *second = createMainWindow();
    QVERIFY(second);
    // Only the size is compared, and the restored window must not come up maximized as the default
    // path does on a narrow screen.
    QCOMPARE(second->size(), saved.size());
    QVERIFY(!(second->windowState() & Qt::WindowMaximized));
}

void TstMainWindow::closingSavesGeometryBeforeClosed()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    SettingsProvider *settings = SettingsProvider::instance();
    // init removed the key, so finding it later proves that this close wrote it.
    QVERIFY(!settings->contains(QStringLiteral("MainWindow_Geometry")));
    bool geometry = false, screen = false;
    // The lambda runs during the emission of closed, so it records the settings exactly as they
    // stood when the signal went out.
    connect(window, &MainWindow::closed, this, [&] {
        geometry = settings->contains(QStringLiteral("MainWindow_Geometry"));
        screen = settings->contains(QStringLiteral("lastScreen"));
    });
    QSignalSpy closed(window, &MainWindow::closed);
    QVERIFY(window->close());
    // Exactly one emission; the window's deletion is awaited only after the checks.
    QCOMPARE(closed.count(), 1);
    QVERIFY(geometry);
    QVERIFY(screen);
    QTRY_VERIFY(!m_window);
}

void TstMainWindow::windowPushedToTheEdgeStaysInside_data()
{
    // Offsets of the pointer from the work area's bottom-right pixel: on it, 40 and 30 pixels
    // inside, and one pixel inside.
    QTest::addColumn<QPoint>("cursorFromBottomRight");
    QTest::newRow("at the corner") << QPoint(0, 0);
    QTest::newRow("a little inside") << QPoint(-40, -30);
    QTest::newRow("a pixel inside") << QPoint(-1, -1);
}

void TstMainWindow::windowPushedToTheEdgeStaysInside()
{
    QFETCH(QPoint, cursorFromBottomRight);
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    window->setWindowState(Qt::WindowNoState);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Half the work area each way, so a window placed at a pointer near the corner would overrun
    // the right and bottom edges unless pushed back.
    window->resize(area.width() / 2, area.height() / 2);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // Skipped when even the least size cannot fit, since the window could then not end inside the
    // work area.
    if (least.width() > area.width() || least.height() > area.height())
        QSKIP("The screen is smaller than the window's least size");
    QCursor::setPos(area.bottomRight() + cursorFromBottomRight);
    // Some platforms ignore setPos; the test then has no pointer position to place the window at.
    if (QCursor::pos() != area.bottomRight() + cursorFromBottomRight)
        QSKIP("The platform does not move the pointer");
    window->showAndActivate(VorWindow::CursorPos, false);
    // Pushed back from the right and bottom edges, the window ends on the work area's last
    // pixel: not one beyond it.
    QCOMPARE(window->geometry().right(), area.right());
    QCOMPARE(window->geometry().bottom(), area.bottom());
    // right() and bottom() count the last pixel inside, left + width - 1, so the two equalities
    // put the window's last column and row on the work area's; contains then checks the top and
    // left edges too.
    QVERIFY(area.contains(window->geometry()));
}

void TstMainWindow::exportFollowsGraphicalDuration()
{
    // An empty project, made before the window so that the window follows it from the start.
    makeProject(false);
    Document *doc = m_documents.last();
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    VorButton *exportButton = buttonWithText(window, QStringLiteral("Export video"));
    QVERIFY(exportButton);
    QVERIFY(doc->graphicalDuration().isZero());
    // With no clips the graphical duration is zero and export is off.
    QVERIFY(!exportButton->isEnabled());

    const QString uuid = doc->addClip(Enums::ColorClip, doc->mainVideoTrack(true),
                                      QStringLiteral("{color}"), Time(), DocTest::sec(3));
    QVERIFY(!uuid.isEmpty());
    // The button follows the duration at once, with no event loop turn between the edit and the
    // check; deleting the clip turns it off again.
    QVERIFY(!doc->graphicalDuration().isZero());
    QVERIFY(exportButton->isEnabled());
    doc->deleteClip(uuid);
    QVERIFY(doc->graphicalDuration().isZero());
    QVERIFY(!exportButton->isEnabled());
}

void TstMainWindow::oldProjectNoLongerReachesTheWindow()
{
    // A fixed version makes the expected title text exact.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.5"));
    makeProject(false);
    Document *old = m_documents.last();
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    QLabel *title = window->titleBar()->titleLabel();
    const QString product = QStringLiteral("Vornaxa Video Editor 2.4.5");
    old->setTitle(QStringLiteral("Holiday"));
    QCOMPARE(title->text(), product + QStringLiteral("  -"));

    makeProject(false);
    Document *current = m_documents.last();
    // A project made later becomes the current one, and the title label drops back to the
    // program's name alone.
    QCOMPARE(Application::instance()->currentDocument(), current);
    QCOMPARE(title->text(), product);
    // Renaming the old project changes neither the label nor the title line edit, which stays
    // empty: the window no longer follows that project.
    old->setTitle(QStringLiteral("Holiday again"));
    QCOMPARE(title->text(), product);
    auto *edit = window->titleBar()->findChild<QLineEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString());

    // The aspect chooser reaches only the current project.
    const double oldRatio = old->aspectRatio();
    auto *aspect = window->findChild<AspectRatioButton *>();
    QVERIFY(aspect);
    // Emitting the button's signal directly stands for a user's pick of ratio 1.0.
    emit aspect->aspectRatioClicked(1.0);
    QCOMPARE(current->aspectRatio(), 1.0);
    QCOMPARE(old->aspectRatio(), oldRatio);
}

void TstMainWindow::settingsRunsAfterTheClick()
{
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    // The window is shown and activated first, and qWaitForWindowActive waits up to the shared
    // ceiling for it.
    window->showAndActivate(VorWindow::NoChange, false);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
    auto *settings = window->findChild<VorButton *>("SettingsButton");
    QVERIFY(settings);
    // Returns the first settings dialog among the top-level widgets only while it is visible, else
    // null; the cast on the last return gives both returns one type.
    const auto openDialog = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<SettingsDialog *>(w))
                return dialog->isVisible() ? dialog : nullptr;
        }
        return static_cast<SettingsDialog *>(nullptr);
    };
    bool sawDialog = false;
    QTimer closer;
    // Every 20 ms the timer closes any visible settings dialog and records the sighting; done(0)
    // ends the dialog's run, so the call that showed it can return.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (SettingsDialog *dialog = openDialog()) {
            sawDialog = true;
            dialog->done(0);
        }
    });
    closer.start(20);
    // The click has returned before the dialog runs: a dialog run inside it would have been
    // seen and closed by the time the click returned.
    emit settings->clicked();
    // Nothing was seen while the click ran, and no dialog is up right after it.
    QVERIFY(!sawDialog);
    QVERIFY(!openDialog());
    // The dialog appears later, from the event loop, and the timer then closes it.
    QTRY_VERIFY(sawDialog);
    QTRY_VERIFY(!openDialog());
    // A real click reaches the dialog the same way.
    sawDialog = false;
    QTest::mouseClick(settings, Qt::LeftButton);
    QVERIFY(!sawDialog);
    QTRY_VERIFY(sawDialog);
}

void TstMainWindow::helpOpensOnlyWebAddressesAfterTheClick_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://help.example.org/editor" << true;
    QTest::newRow("http") << "http://help.example.org/editor" << true;
    QTest::newRow("file") << "file:///etc/hostname" << false;
    QTest::newRow("empty") << "" << false;
}

void TstMainWindow::helpOpensOnlyWebAddressesAfterTheClick()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    UrlCatcher catcher;
    // Every http, https and file address opened through the desktop services goes to the catcher's
    // open slot instead of a browser or file manager.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    Application::instance()->setHelpUrl(address);
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    auto *help = window->findChild<VorButton *>("HelpButton");
    QVERIFY(help);
    emit help->clicked();
    // Nothing opens while the click itself runs.
    QVERIFY(catcher.urls.isEmpty());
    // A short wait and an event pass give a deferred open its chance to run; only the web
    // addresses reach the catcher, so the file and empty rows leave it empty.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(catcher.urls.first(), QUrl(address));
    // Handlers are removed so later tests open addresses normally once the catcher goes out of
    // scope.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TstMainWindow::firstRunOnAnEmptyProject()
{
    makeProject(false);
    MainWindow *window = createMainWindow();
    QVERIFY(window);
    // A window made over an empty project starts on the media library page.
    QCOMPARE(window->currentPage(), UiEnums::Page::MediaLibrary);
    auto *stack = window->findChild<VorStackedWidget *>("PagesStack");
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("MediaLibrary"));
    QVERIFY(!buttonWithText(window, QStringLiteral("Export video"))->isEnabled());
    QVERIFY(!buttonWithText(window, QStringLiteral("Clear all"))->isEnabled());
    // The storyboard's own buttons: the properties panel has a "Crop" choice of its own.
    auto *timeline = window->findChild<AbstractTimelineWidget *>("TimelineWidget");
    // Searching within the timeline keeps the properties panel's same-named buttons out; each of
    // these timeline buttons is hidden while the project has no clips.
    for (const char *page : {"General", "Audio", "Trim", "Duration", "Motion", "Offset", "Crop",
                             "Text", "Filters", "Split"}) {
        VorButton *button = buttonWithText(timeline, QString::fromLatin1(page));
        QVERIFY2(button, page);
        QVERIFY2(button->isHidden(), page);
    }
    QVERIFY(window->findChild<QWidget *>("TimelineToolarSplitDelimiter")->isHidden());
    auto *toolbar = timeline->toolbar()->layout();
    QList<VorButton *> untitled;
    // Text-less buttons are collected by scanning the timeline toolbar's layout in order.
    for (int i = 0; i < toolbar->count(); ++i) {
        auto *button = qobject_cast<VorButton *>(toolbar->itemAt(i)->widget());
        if (button && button->text().isEmpty())
            untitled << button;
    }
    QCOMPARE(untitled.size(), 2); // Undo and Redo
    for (VorButton *button : qAsConst(untitled))
        QVERIFY(!button->isEnabled());
    QVERIFY(window->findChild<QWidget *>("BackButton")->isHidden());
    // The project current before the window was built reached it once the window was done.
    QVERIFY(window->findChild<QWidget *>("MediaLibrary")->isEnabled());
    QVERIFY(window->titleBar()->findChild<QLineEdit *>()->isEnabled());
}

void TstMainWindow::screenshots()
{
    // The output folder is a string fixed when the test is built.
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    // One pass over an empty project and one over a project with three clips, each with its own
    // window.
    for (const bool withClips : {false, true}) {
        makeProject(withClips);
        MainWindow *window = createMainWindow();
        QVERIFY(window);
        window->showAndActivate(VorWindow::NoChange, false);
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWaits::kCeilingMs));
        QTest::qWait(100);
        const QImage shot = window->grab().toImage();
        QVERIFY(!shot.isNull());
        // The name carries the kind of project and the rounded pixel ratio, for example
        // mainwindow_clips_2x.png at a ratio of 2.
        const QString name =
            QStringLiteral("%1/mainwindow_%2_%3x.png")
                .arg(folder, withClips ? QStringLiteral("clips") : QStringLiteral("empty"))
                .arg(qRound(window->devicePixelRatioF()));
        QVERIFY(shot.save(name));
        // The window is closed and its deletion awaited, so the next pass builds a new window over
        // the next project.
        window->close();
        QTRY_VERIFY(!m_window);
    }
}

VVE_MAINWINDOW_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
