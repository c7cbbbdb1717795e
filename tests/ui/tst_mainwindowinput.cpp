/*
 * Sends key, mouse, drag and dialog input straight to the main window and checks the result: the
 * maintenance access code and its menu, Escape and player keys, keys ignored while a mouse button
 * is held, drag indication and deferred import of dropped media, and dimming under the program's
 * own dialogs. makeWindow makes the current project, through the project storage when one exists,
 * then the window, and waits until the window shows that project. A file address handler set once
 * in initTestCase sends every folder the shell is asked to open to m_catcher. cleanup turns
 * maintenance off, closes the window and empties the catcher.
 */
#include "../document/common/doctestsupport.h"
#include "document/document.h"
#include "mainwindowtestsupport.h"
#include "project/documentsstorage.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "testfixtures.h"
#include "topleveldriver.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/player/player.h"
#include "ui/properties/pippage.h"
#include "ui/servicemodewindow.h"
#include "ui/settingsdialog.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/dndvisualizer.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace MainWindowTest;
using Page = UiEnums::Page;

// Each slot makes its own window through makeWindow, and a slot with a _data twin runs once per
// row of its table.
class TstMainWindowInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void accessCodeTogglesMaintenance_data();
    void accessCodeTogglesMaintenance();
    void otherModifiersMakeOrdinaryKeys_data();
    void otherModifiersMakeOrdinaryKeys();
    void keysWaitWhileAMouseButtonIsHeld_data();
    void keysWaitWhileAMouseButtonIsHeld();
    void escapeReturnsToTheLibrary_data();
    void escapeReturnsToTheLibrary();
    void escapeClosesTheShownLibrarySearchFirst();
    void playerKeys();

    void dragShowsTheIndicatorForMedia_data();
    void dragShowsTheIndicatorForMedia();
    void dropImportsAfterTheEventReturned_data();
    void dropImportsAfterTheEventReturned();
    void inHouseDialogsDimTheWindow_data();
    void inHouseDialogsDimTheWindow();

    void maintenanceMenuItems_data();
    void maintenanceMenuItems();
    void turningMaintenanceOffHidesTheMenu();

    void screenshots();

private:
    void makeWindow();
    void key(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void typeCode(const QString &letters, Qt::KeyboardModifiers modifiers, bool controlText);
    VorPopupMenuButton *maintenanceButton() const;
    // Its drop indicator is what the tests read, both for drags and for the dimming under dialogs.
    DndVisualizer *dnd() const { return programUi()->dndVisualizer(); }
    // Drag events reach the window as from the platform's drag, without a drag running.
    void deliver(QEvent *event) { static_cast<QObject *>(m_window.data())->event(event); }
    // Files dragged into the window; whether the window takes them.
    bool enter(const QList<QUrl> &urls, QMimeData *data);
    // Copies the media fixtures into m_media and writes a text file beside them; returns the media
    // paths, or an empty list if any step fails.
    QStringList fixtureFolder();

    // Guarded, so cleanup can wait for the closed window to be deleted.
    QPointer<MainWindow> m_window;
    // A project made without the storage; cleanup deletes it, and a null guard makes that do
    // nothing.
    QPointer<Document> m_doc;
    // A project of the storage, which the storage keeps.
    QPointer<Document> m_stored;
    // Temporary folder holding the fixture copies and the notes file, removed together with the
    // test object.
    QTemporaryDir m_media;
    // Receives every file address opened through the desktop services from initTestCase on.
    UrlCatcher m_catcher;
};

void TstMainWindowInput::initTestCase()
{
    // Every test that drags or drops media needs this folder.
    QVERIFY(m_media.isValid());
    // Without a file manager on a session bus the shell opens folders, which the catcher sees.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Made before any main window, the drop feedback follows every window the tests make.
    QVERIFY(!programUi()->mainWindow());
    QVERIFY(dnd());
    // Folder-opening menu items and any other file opens land in m_catcher.urls instead of a file
    // manager.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
}

void TstMainWindowInput::cleanup()
{
    // Maintenance mode belongs to the application, not to the window, so it is reset here or it
    // would carry into the next test.
    Application::instance()->setMaintenanceMode(false);
    if (m_window) {
        m_window->close();
        QTRY_VERIFY(!m_window);
    }
    Application::instance()->setCurrentDocument(nullptr);
    // Only the project made without the storage is deleted here.
    delete m_doc.data();
    // Addresses opened in one test must not count in the next.
    m_catcher.urls.clear();
}

void TstMainWindowInput::makeWindow()
{
    Application *app = Application::instance();
    // Which branch runs depends on whether the application has a project storage at this point.
    if (DocumentsStorage *storage = app->documentsStorage()) {
        // Once the storage runs, a project is one it can load.
        Document *doc = storage->createDocument(Enums::Simple);
        QVERIFY(doc);
        app->setCurrentDocument(doc);
        // The new current project may take effect only later, so the check waits for it.
        QTRY_COMPARE(app->currentDocument(), doc);
        m_stored = doc;
    } else {
        m_doc = DocTest::newProject(nullptr, Enums::Simple);
    }
    m_window = createMainWindow();
    QVERIFY(m_window);
    // The window may pick up the current project after an event loop turn, so this waits until it
    // reports the same one before showActive shows and activates it.
    QTRY_COMPARE(m_window->document(), app->currentDocument());
    QVERIFY(showActive(m_window));
}

void TstMainWindowInput::key(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Press and release go straight to the window through sendEvent, not to a focus widget, each
    // carrying the given text as a keyboard would.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(m_window, &release);
}

void TstMainWindowInput::typeCode(const QString &letters, Qt::KeyboardModifiers modifiers,
                                  bool controlText)
{
    for (QChar c : letters) {
        // Letters map to key codes counted from Key_A, so 'D' and 'd' both give Key_D; only the
        // letters a to z give valid codes.
        const int k = Qt::Key_A + (c.toLower().unicode() - 'a');
        // With Ctrl held the X11 keyboard gives a letter's control character as its text.
        const QString text =
            controlText ? QString(QChar(c.toLower().unicode() - 'a' + 1)) : QString(c);
        // For example 'c' sends Key_C with the text "c", or with controlText the character of code
        // 3.
        key(k, modifiers, text);
    }
}

VorPopupMenuButton *TstMainWindowInput::maintenanceButton() const
{
    // Found by its visible text among the window's popup menu buttons; null when none has it.
    for (VorPopupMenuButton *b : m_window->findChildren<VorPopupMenuButton *>()) {
        if (b->text() == QLatin1String("Maintenance mode"))
            return b;
    }
    return nullptr;
}

QStringList TstMainWindowInput::fixtureFolder()
{
    // A folder of media beside a file of another kind.
    QStringList files;
    // Copies are made once per run: a later call finds the targets in place and reuses them.
    for (const char *name : {"clip_h264_aac.mp4", "photo.png"}) {
        const QString source = TestFixtures::path(QString::fromLatin1(name));
        // A fixture that cannot be found gives an empty path, and the empty return makes the
        // caller's check fail.
        if (source.isEmpty())
            return {};
        const QString target = m_media.filePath(QString::fromLatin1(name));
        if (!QFile::exists(target) && !QFile::copy(source, target))
            return {};
        files << target;
    }
    // The notes file is rewritten on every call and is left out of the returned list, which names
    // media only.
    QFile notes(m_media.filePath(QStringLiteral("notes.txt")));
    if (!notes.open(QIODevice::WriteOnly) || notes.write("not media") <= 0)
        return {};
    return files;
}

bool TstMainWindowInput::enter(const QList<QUrl> &urls, QMimeData *data)
{
    // The caller keeps the data alive, since the move and drop events that follow reuse it; the
    // enter lands at the window's centre.
    data->setUrls(urls);
    const QPoint pos = m_window->rect().center();
    QDragEnterEvent event(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    // Cleared first, so acceptance afterwards means the window took the drag.
    event.setAccepted(false);
    deliver(&event);
    return event.isAccepted();
}

void TstMainWindowInput::accessCodeTogglesMaintenance_data()
{
    QTest::addColumn<bool>("controlText");
    QTest::newRow("letters as text") << false;
    QTest::newRow("control characters as text") << true;
}

void TstMainWindowInput::accessCodeTogglesMaintenance()
{
    QFETCH(bool, controlText);
    makeWindow();
    Application *app = Application::instance();
    const QString code = app->maintenanceModeCode();
    // The code has five letters, each typed as its own key with the modifiers held.
    QCOMPARE(code.size(), 5);
    const Qt::KeyboardModifiers mods = app->maintenanceModeModifiers();
    // Ctrl+Alt is held on every letter.
    QCOMPARE(mods, Qt::ControlModifier | Qt::AltModifier);
    VorPopupMenuButton *menu = maintenanceButton();
    QVERIFY(menu);
    QVERIFY(menu->isHidden());

    QSignalSpy changes(app, &Application::maintenanceModeStateChanged);
    // Four letters of five leave the mode off; the fifth completes the code.
    typeCode(code.left(4), mods, controlText);
    QVERIFY(!app->maintenanceMode());
    typeCode(code.right(1), mods, controlText);
    QVERIFY(app->maintenanceMode());
    // The maintenance menu button follows the mode and is shown while it is on.
    QVERIFY(menu->isVisible());
    // Typed again, the mode goes off.
    typeCode(code, mods, controlText);
    QVERIFY(!app->maintenanceMode());
    QVERIFY(menu->isHidden());
    // Two changes in all, on then off; the partial typing emitted none.
    QCOMPARE(changes.count(), 2);
}

void TstMainWindowInput::otherModifiersMakeOrdinaryKeys_data()
{
    QTest::addColumn<int>("extra");     // a modifier held with Ctrl+Alt on the third letter
    QTest::addColumn<QString>("wrong"); // or a wrong letter there
    QTest::newRow("shift") << int(Qt::ShiftModifier) << QString();
    QTest::newRow("keypad") << int(Qt::KeypadModifier) << QString();
    QTest::newRow("wrong letter") << 0 << "x";
}

void TstMainWindowInput::otherModifiersMakeOrdinaryKeys()
{
    QFETCH(int, extra);
    QFETCH(QString, wrong);
    makeWindow();
    Application *app = Application::instance();
    const QString code = app->maintenanceModeCode();
    const Qt::KeyboardModifiers mods = app->maintenanceModeModifiers();
    // The first two letters go in correctly, then the third is spoiled by an extra modifier or
    // replaced by 'x'.
    typeCode(code.left(2), mods, false);
    if (wrong.isEmpty())
        typeCode(code.mid(2, 1), mods | Qt::KeyboardModifiers(extra), false);
    else
        typeCode(wrong, mods, false);
    // What was typed is gone: the rest of the code alone does nothing.
    typeCode(code.mid(2), mods, false);
    QVERIFY(!app->maintenanceMode());
    // A whole code typed afterwards still works, so the spoiled attempt left nothing behind.
    typeCode(code, mods, false);
    QVERIFY(app->maintenanceMode());
}

void TstMainWindowInput::keysWaitWhileAMouseButtonIsHeld_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("escape") << "escape";
    QTest::newRow("space") << "space";
    QTest::newRow("code") << "code";
}

void TstMainWindowInput::keysWaitWhileAMouseButtonIsHeld()
{
    QFETCH(QString, what);
    makeWindow();
    // Starting on a property page, from which Escape would otherwise return to the library.
    m_window->requestPage(Page::Prop_General);
    Application *app = Application::instance();
    // Five pixels inside the central widget, mapped to window coordinates, since the press is
    // given relative to the window.
    const QPoint at = m_window->centralWidget()->mapTo(m_window, QPoint(5, 5));
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // The press must register as a held left button, or the keys below would not test the held
    // case.
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::LeftButton);
    if (what == "escape")
        key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    else if (what == "space")
        key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    else
        typeCode(app->maintenanceModeCode(), app->maintenanceModeModifiers(), false);
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // After the release nothing the keys asked for has happened: the same page, the player still
    // paused, the mode still off.
    QCOMPARE(m_window->currentPage(), Page::Prop_General);
    QCOMPARE(m_window->player()->state(), Player::Paused);
    QVERIFY(!app->maintenanceMode());
    // Released, the same key acts.
    if (what == "escape") {
        key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        // Only the Escape row checks that the key acts once the button is up.
        QCOMPARE(m_window->currentPage(), Page::MediaLibrary);
    }
}

void TstMainWindowInput::escapeReturnsToTheLibrary_data()
{
    QTest::addColumn<Page>("page");
    // Modifiers are stored as an int in the table and turned back into flags by the test.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Page>("after");
    QTest::newRow("general") << Page::Prop_General << 0 << Page::MediaLibrary;
    QTest::newRow("trim") << Page::Prop_Trim << 0 << Page::MediaLibrary;
    QTest::newRow("projects") << Page::MyVideos << 0 << Page::MediaLibrary;
    QTest::newRow("colours") << Page::AddColor << 0 << Page::MediaLibrary;
    // Shift+Escape does not return: the page stays.
    QTest::newRow("with shift") << Page::Prop_General << int(Qt::ShiftModifier)
                                << Page::Prop_General;
}

void TstMainWindowInput::escapeReturnsToTheLibrary()
{
    QFETCH(Page, page);
    QFETCH(int, modifiers);
    QFETCH(Page, after);
    makeWindow();
    m_window->requestPage(page);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers),
                    QStringLiteral("\x1b"));
    // Cleared first, so acceptance shows whether the window used the key.
    press.setAccepted(false);
    QApplication::sendEvent(m_window, &press);
    QCOMPARE(m_window->currentPage(), after);
    // The key counts as accepted exactly when the page changed.
    QCOMPARE(press.isAccepted(), after != page);
}

void TstMainWindowInput::escapeClosesTheShownLibrarySearchFirst()
{
    makeWindow();
    auto *library = m_window->findChild<MediaLibraryWidget *>();
    QVERIFY(library);
    m_window->requestPage(Page::MediaLibrary);
    QTRY_VERIFY(library->isVisible());
    const auto send = [this](const QKeySequence &sequence) {
        // Only the sequence's first key is sent; its combined value is split into the key code and
        // the modifier bits.
        const int combined = sequence[0];
        QKeyEvent press(QEvent::KeyPress, combined & ~Qt::KeyboardModifierMask,
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        press.setAccepted(false);
        QApplication::sendEvent(m_window, &press);
        return press.isAccepted();
    };
    // The platform's standard Find shortcut opens the library search.
    const QKeySequence find = QKeySequence(QKeySequence::Find);
    const QKeySequence escape(Qt::Key_Escape);
    QVERIFY(send(find));
    // The search is fully shown at progress 1.0 and fully hidden at 0.0, both reached over time,
    // hence the waits.
    QTRY_COMPARE(library->searchGeomProgress(), 1.0);
    // Shown: the library takes Escape and the page stays.
    QVERIFY(send(escape));
    QCOMPARE(m_window->currentPage(), Page::MediaLibrary);
    QTRY_COMPARE(library->searchGeomProgress(), 0.0);
    // Hidden with its search still open: Escape returns to the library.
    QVERIFY(send(find));
    QTRY_COMPARE(library->searchGeomProgress(), 1.0);
    m_window->requestPage(Page::Prop_General);
    QTRY_VERIFY(!library->isVisible());
    QVERIFY(send(escape));
    // Escape then acts as on any other page and returns to the library, instead of closing the
    // search.
    QCOMPARE(m_window->currentPage(), Page::MediaLibrary);
}

void TstMainWindowInput::playerKeys()
{
    makeWindow();
    Player *player = m_window->player();
    // Space goes to the player, not to the window's parent (an empty project stays paused).
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    space.setAccepted(false);
    QApplication::sendEvent(m_window, &space);
    QVERIFY(space.isAccepted());
    QCOMPARE(player->state(), Player::Paused);
    // Ctrl+Return turns fullscreen on, and Alt with the keypad's Enter turns it off.
    key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    QVERIFY(player->isFullscreen());
    key(Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, QStringLiteral("\r"));
    QVERIFY(!player->isFullscreen());
    // Other keys are left to the window's parent.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    other.setAccepted(false);
    QApplication::sendEvent(m_window, &other);
    // An unhandled key stays unaccepted, so it can travel on to the parent.
    QVERIFY(!other.isAccepted());
}

void TstMainWindowInput::dragShowsTheIndicatorForMedia_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("folder of media") << "folder" << true;
    QTest::newRow("one video") << "video" << true;
    QTest::newRow("unsupported suffix") << "notes" << false;
    QTest::newRow("web address") << "web" << false;
}

void TstMainWindowInput::dragShowsTheIndicatorForMedia()
{
    QFETCH(QString, what);
    QFETCH(bool, accepted);
    // The fixtures are copied before the window is made; a failed copy stops the test.
    const QStringList files = fixtureFolder();
    QVERIFY(!files.isEmpty());
    makeWindow();
    QList<QUrl> urls;
    // A folder, a single video, a text file of an unsupported kind, or a web address.
    if (what == "folder")
        urls << QUrl::fromLocalFile(m_media.path());
    else if (what == "video")
        urls << QUrl::fromLocalFile(files.first());
    else if (what == "notes")
        urls << QUrl::fromLocalFile(m_media.filePath(QStringLiteral("notes.txt")));
    else
        urls << QUrl(QStringLiteral("https://example.org/clip.mp4"));
    QMimeData data;
    QCOMPARE(enter(urls, &data), accepted);
    if (accepted)
        QTRY_VERIFY(dnd()->isDropIndicatorVisible());
    else
        QVERIFY(!dnd()->isDropIndicatorVisible());

    // Over the library the drop is taken, elsewhere not.
    const QRect library = VorWidget::globalRect(
        m_window->findChild<PageWithToolbar *>(QStringLiteral("MediaLibrary"))->contentWidget());
    // Two global points: the centre of the library's content area, and 30 pixels up and left of
    // its top-left corner, outside it.
    for (const QPoint &global : {library.center(), library.topLeft() - QPoint(30, 30)}) {
        const QPoint local = m_window->mapFromGlobal(global);
        QDragMoveEvent move(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        deliver(&move);
        // A move is accepted only at the library's centre and only for URLs the enter accepted.
        const bool inside = accepted && global == library.center();
        QCOMPARE(move.isAccepted(), inside);
    }

    QDropEvent drop(m_window->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    drop.setAccepted(false);
    deliver(&drop);
    // The drop is taken, as a copy, exactly when the enter was.
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) {
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The test waits until the library model no longer imports.
        QTRY_VERIFY(
            !Application::instance()->currentDocument()->mediaLibraryModel()->isImporting());
    }
    // In every row the indicator goes away after the drop.
    QTRY_VERIFY(!dnd()->isDropIndicatorVisible());
}

void TstMainWindowInput::dropImportsAfterTheEventReturned_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<QString>("dropped");
    // Page shown before the drop, whether a clip with a library overlay is selected, what is
    // dropped, and the page expected once the import finishes.
    QTest::addColumn<Page>("after");
    QTest::newRow("library") << Page::MediaLibrary << false << "folder" << Page::MediaLibrary;
    QTest::newRow("general") << Page::Prop_General << false << "folder" << Page::MediaLibrary;
    QTest::newRow("trim") << Page::Prop_Trim << false << "folder" << Page::MediaLibrary;
    QTest::newRow("general with a video")
        << Page::Prop_General << true << "video" << Page::MediaLibrary;
    // The picture-in-picture page takes videos only while it lists the library.
    QTest::newRow("pip without overlay")
        << Page::Prop_Pip << false << "video" << Page::MediaLibrary;
    QTest::newRow("pip with a photo among")
        << Page::Prop_Pip << true << "folder" << Page::MediaLibrary;
    // Only this row keeps its page: the picture-in-picture page lists the library and the drop is
    // a single video.
    QTest::newRow("pip accepting") << Page::Prop_Pip << true << "video" << Page::Prop_Pip;
}

void TstMainWindowInput::dropImportsAfterTheEventReturned()
{
    QFETCH(Page, page);
    QFETCH(bool, overlay);
    QFETCH(QString, dropped);
    QFETCH(Page, after);
    const QStringList files = fixtureFolder();
    QVERIFY(!files.isEmpty());
    makeWindow();
    Document *doc = Application::instance()->currentDocument();
    MediaLibraryModel *model = doc->mediaLibraryModel();
    if (overlay) {
        // A selected clip whose overlay comes from the library: the page then lists the library.
        MediaLibraryItem video = DocTest::item(Enums::VideoClip, QStringLiteral("{owner}"),
                                               DocTest::sec(10), QSize(640, 360));
        // A ten-second 640×360 video placed in the library's media folder.
        video.folders = QStringList{MediaFolderUuid};
        DocTest::addToLibrary(doc, {video});
        // Placed at time zero on the main video track for its full ten seconds, then selected so
        // the window's selected clip is this one.
        const QString owner = doc->addClip(Enums::VideoClip, doc->mainVideoTrack(true), video.uuid,
                                           Time(0), DocTest::sec(10));
        QVERIFY(!owner.isEmpty());
        auto *timeline = m_window->findChild<AbstractTimelineWidget *>("TimelineWidget");
        QVERIFY(timeline);
        timeline->selectClip(owner);
        QCOMPARE(m_window->selectedClipName(), owner);
    }
    m_window->requestPage(page);
    QCOMPARE(m_window->currentPage(), page);
    // On the pip page the library list is opened through its button, and the page must then link
    // the selected clip and show the list.
    if (overlay && page == Page::Prop_Pip) {
        auto *fromLibrary = m_window->findChild<VorButton *>(QStringLiteral("FromLibraryPipBtn"));
        QVERIFY(fromLibrary);
        QTRY_VERIFY(fromLibrary->isVisible());
        QTest::mouseClick(fromLibrary, Qt::LeftButton);
        auto *pip = m_window->findChild<PipPage *>();
        QVERIFY(pip);
        QTRY_VERIFY(pip->currentLinkedClip());
        QVERIFY(pip->libraryView()->isVisible());
    }
    // A dropped video yields that file alone; a dropped folder yields both media files and never
    // the notes file.
    const QStringList expected = dropped == "video" ? QStringList{files.first()} : files;
    QSignalSpy finished(model, &MediaLibraryModel::importFinished);
    QMimeData data;
    // The drag enters with either the single video or the whole folder.
    QVERIFY(enter({QUrl::fromLocalFile(dropped == "video" ? expected.first() : m_media.path())},
                  &data));
    QTRY_VERIFY(dnd()->isDropIndicatorVisible());
    QDropEvent drop(m_window->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    deliver(&drop);
    QVERIFY(drop.isAccepted());
    // Nothing has started while the drop event ran.
    QVERIFY(!model->isImporting());
    // The page and the indicator stay as they were until the import runs.
    QCOMPARE(m_window->currentPage(), page);
    QVERIFY(dnd()->isDropIndicatorVisible());

    // Import may take long, so this waits up to 30 seconds for one importFinished.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // After the import the page is the row's expected one: the library in every row but the
    // accepting pip one.
    QCOMPARE(m_window->currentPage(), after);
    // Every expected file is in the library model, and the notes file is not.
    for (const QString &file : expected)
        QVERIFY2(model->indexOfFile(QFileInfo(file)).isValid(), qPrintable(file));
    QVERIFY(
        !model->indexOfFile(QFileInfo(m_media.filePath(QStringLiteral("notes.txt")))).isValid());
    QTRY_VERIFY(!dnd()->isDropIndicatorVisible());
}

void TstMainWindowInput::inHouseDialogsDimTheWindow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("dimmed");
    QTest::newRow("message box") << "message" << true;
    QTest::newRow("settings") << "settings" << true;
    QTest::newRow("plain dialog") << "plain" << false;
}

void TstMainWindowInput::inHouseDialogsDimTheWindow()
{
    QFETCH(QString, dialog);
    QFETCH(bool, dimmed);
    makeWindow();
    QVERIFY(!dnd()->isDropIndicatorVisible());
    bool seen = false;
    bool dimmedWhileUp = false;
    // Records that the dialog was seen and whether the indicator was up while it was.
    const auto look = [&] {
        seen = true;
        dimmedWhileUp = dnd()->isDropIndicatorVisible();
    };
    if (dialog == "message") {
        // The driver's callback waits for the dimming when it is expected, records what it sees,
        // and closes the box so the blocking call returns.
        TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
            QTRY_VERIFY(dnd()->isDropIndicatorVisible() || !dimmed);
            look();
            box->done(0);
        });
        // Blocks until the box is closed.
        programUi()->messageBox(QStringLiteral("Saved."));
    } else if (dialog == "settings") {
        TopLevelDriver<SettingsDialog> driver([&](SettingsDialog *box) {
            QTRY_VERIFY(dnd()->isDropIndicatorVisible() || !dimmed);
            look();
            box->done(0);
        });
        programUi()->execSettingsDialog();
    } else {
        // A plain modal dialog of the window, closed by a timer 100 ms into its own event loop.
        QDialog plain(m_window);
        plain.setModal(true);
        QTimer::singleShot(100, &plain, [&] {
            look();
            plain.reject();
        });
        plain.exec();
    }
    QVERIFY(seen);
    // The program's message box and settings dialog dim the window; a plain modal dialog does not.
    QCOMPARE(dimmedWhileUp, dimmed);
    // The dimming is gone once the dialog closes.
    QTRY_VERIFY(!dnd()->isDropIndicatorVisible());
}

void TstMainWindowInput::maintenanceMenuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("folder"); // what the shell was asked to open
    QTest::newRow("logs") << "Open 'Logs' folder..."
                          << "logs";
    QTest::newRow("settings") << "Open 'Settings' folder..."
                              << "settings";
    QTest::newRow("current document") << "Open 'Current document' folder..."
                                      << "document";
    QTest::newRow("documents") << "Open 'Documents' folder..."
                               << "documents";
}

void TstMainWindowInput::maintenanceMenuItems()
{
    QFETCH(QString, item);
    QFETCH(QString, folder);
    Application *app = Application::instance();
    // The project storage comes with the application's start-up, which makes the window too.
    if (!app->documentsStorage())
        QVERIFY(app->init());
    QVERIFY(app->documentsStorage());
    makeWindow();
    app->setMaintenanceMode(true);
    VorPopupMenuButton *menu = maintenanceButton();
    QVERIFY(menu->isVisible());
    QStringList texts;
    VorButton *target = nullptr;
    // All item texts are gathered for the failure message, in case the wanted one is missing.
    for (VorButton *b : menu->popup()->findChildren<VorButton *>()) {
        texts << b->text();
        if (b->text() == item)
            target = b;
    }
    QVERIFY2(target, qPrintable(texts.join(", ")));

    QString expected;
    // The expected folder for each row; the document row's folder is set further down.
    if (folder == "logs")
        expected = VorLogger::logDirPath();
    else if (folder == "settings")
        expected = VorApplication::appConfigDir();
    else if (folder == "documents")
        expected = app->documentsStorage()->rootFolderPath();
    // The folders are made so that canonicalPath, which is empty for a missing path, yields a real
    // path to compare.
    if (!expected.isEmpty())
        QVERIFY(QDir().mkpath(expected));
    // The current project is saved first: its file then exists to be shown in its folder.
    const QString projectFile = app->documentsStorage()->documentFilePath(m_stored);
    // Removing the project file first makes its presence after the click prove that the click
    // saved it.
    if (folder == "document") {
        QFile::remove(projectFile);
        expected = QFileInfo(projectFile).absolutePath();
    }
    emit target->clicked();
    if (folder == "document")
        QVERIFY(QFile::exists(projectFile));
    // Exactly one address is opened, and its folder must match the expected one once links are
    // resolved.
    QTRY_COMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(QDir(m_catcher.urls.first().toLocalFile()).canonicalPath(),
             QDir(expected).canonicalPath());
}

void TstMainWindowInput::turningMaintenanceOffHidesTheMenu()
{
    makeWindow();
    Application *app = Application::instance();
    app->setMaintenanceMode(true);
    VorPopupMenuButton *menu = maintenanceButton();
    QVERIFY(menu->isVisible());
    QStringList items;
    // The menu's content is read in layout order: buttons by their text, delimiters by their
    // colour name.
    QBoxLayout *content = menu->popup()->contentLayout();
    for (int i = 0; i < content->count(); ++i) {
        QWidget *w = content->itemAt(i)->widget();
        if (auto *b = qobject_cast<VorButton *>(w))
            items << b->text();
        else if (auto *line = dynamic_cast<VorDelimiter *>(w))
            items << line->color().name();
    }
    QCOMPARE(items,
             QStringList({"Open 'Logs' folder...", "Open 'Settings' folder...",
                          "Open 'Current document' folder...", "Open 'Documents' folder...",
                          "#ebebeb", "Service window...", "#ebebeb", "Turn OFF maintenance mode"}));

    VorButton *service = nullptr;
    VorButton *off = nullptr;
    // Both items are found by their text among the popup's buttons.
    for (VorButton *b : menu->popup()->findChildren<VorButton *>()) {
        if (b->text() == QLatin1String("Service window..."))
            service = b;
        if (b->text() == QLatin1String("Turn OFF maintenance mode"))
            off = b;
    }
    emit service->clicked();
    // The service window is a child of the main window and shows after the click, hence the wait.
    QTRY_VERIFY(m_window->findChild<ServiceModeWindow *>() &&
                m_window->findChild<ServiceModeWindow *>()->isVisible());
    m_window->findChild<ServiceModeWindow *>()->close();
    emit off->clicked();
    // Turning the mode off from the menu takes effect at once and hides the menu button.
    QVERIFY(!app->maintenanceMode());
    QVERIFY(menu->isHidden());
}

void TstMainWindowInput::screenshots()
{
    // The menu is a window of its own: only a real screen shows it beside the main window.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("Screenshots are taken under Xvfb");
    const QStringList files = fixtureFolder();
    QVERIFY(!files.isEmpty());
    makeWindow();
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    // Rounded pixel ratio, used both to crop the screen image and in the file names.
    const int ratio = qRound(m_window->devicePixelRatioF());
    const auto save = [&](const QString &name) {
        QTest::qWait(400);
        // The whole screen is grabbed, so the popup window shows too, then cropped to the window's
        // rectangle in device pixels: a window at (100, 50) of 800×600 at ratio 2 gives the region
        // (200, 100, 1600, 1200).
        const QImage shot = m_window->screen()->grabWindow(0).toImage().copy(
            QRect(m_window->geometry().topLeft() * ratio, m_window->size() * ratio));
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral("%1/mainwindow_%2_%3x.png").arg(folder, name).arg(ratio)));
    };

    // The maintenance menu, open.
    Application::instance()->setMaintenanceMode(true);
    // Opened at once and awaited until visible before the grab, then closed again before the drag
    // shot.
    maintenanceButton()->showPopupNow();
    QTRY_VERIFY(maintenanceButton()->isPopupVisible());
    save(QStringLiteral("maintenance_menu"));
    maintenanceButton()->closePopup();

    // Files dragged over the window.
    QMimeData data;
    QVERIFY(enter({QUrl::fromLocalFile(m_media.path())}, &data));
    QTRY_VERIFY(dnd()->isDropIndicatorVisible());
    save(QStringLiteral("drop_indicator"));
    // A drag leave ends the drag without a drop, and the indicator goes away.
    QDragLeaveEvent leave;
    deliver(&leave);
    QTRY_VERIFY(!dnd()->isDropIndicatorVisible());
}

VVE_MAINWINDOW_TEST_MAIN(TstMainWindowInput)
#include "tst_mainwindowinput.moc"
