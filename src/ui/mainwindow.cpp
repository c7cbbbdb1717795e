/*
 * Builds and runs the editor's main window: a title bar, a grid with the page stack, a spacer and
 * the player in one row, and the timeline with its toolbar below. The private object owns every
 * child pointer and holds the window's state. The current page is the central state: setPage
 * chooses the stack widget, updates buttons and the title bar, emits currentPageChanged and shows,
 * hides, or resizes the stack, possibly through nested event loops that switchStackPage
 * serialises. Timeline selection drives the page buttons and the popup buttons. Dropped files are
 * imported into the video clip library. A typed code toggles maintenance mode. The page and the
 * selected clip's uuid are mirrored under a mutex for readers on other threads, and the document
 * hooks stay idle until construction sets built.
 */
#include "mainwindow.h"

#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/mimedata.h"
#include "project/documentsstorage.h"
#include "repositories/medialibrarymodel.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "style.h"
#include "ui.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/myvideos/myvideoslibrary.h"
#include "ui/player/player.h"
#include "ui/properties/audiosilencepopupbutton.h"
#include "ui/properties/clippropertieswidget.h"
#include "ui/properties/doctitlelineedit.h"
#include "ui/properties/durationpopupbutton.h"
#include "ui/properties/motionpopupbutton.h"
#include "ui/util/undohandler.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/aspectratiobutton.h"
#include "ui/widgets/clipselectortoolbar.h"
#include "ui/widgets/dndvisualizer.h"
#include "ui/widgets/pagetoolbar.h"
#include "ui/widgets/popupoverlay.h"
#include "vordesktopapp/animators/vorprogressanimator.h"
#include "vordesktopapp/painting/vorarrowparams.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorupdatechecker.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"
#include "vordesktopapp/widgets/vorstackedwidget.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>
#include <QtMath>

namespace {

// Page values are bit flags. A page is a property page when it is non-zero and has no bit outside
// kPropertyMask. It is narrow when all its bits lie in kNarrowMask, which holds the Prop_Pip and
// Prop_Stickers pages.
constexpr int kPropertyMask = int(UiEnums::Page::Prop_Mask);
constexpr int kNarrowMask = int(UiEnums::Page::Prop_Pip) | int(UiEnums::Page::Prop_Stickers);
// One frame at 30 fps in the document's ticks: a cut closer to a clip's edge makes no clip.
constexpr qint64 kSplitEdgeTicks = 333333;

// None (zero) is never a property page. A value with even one bit outside the mask isn't one
// either, so mixing in a non-property flag excludes the page.
bool isPropertyPage(UiEnums::Page page)
{
    const int v = int(page);
    return v != 0 && (v & kPropertyMask) == v;
}

bool isNarrowPage(UiEnums::Page page)
{
    const int v = int(page);
    return v != 0 && (v & kNarrowMask) == v;
}

// Null when the installed style is not the program's Style subclass; applyStyle then skips the
// popup overlay setup.
Style *programStyle()
{
    return dynamic_cast<Style *>(VorStyle::instance());
}

// Null without a UI root or when the root is not the program's Ui, so every caller checks it.
Ui *programUi()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// Addresses from outside (the update server's change log) open only as web pages.
bool isChangelogAddress(const QString &address)
{
    // StrictMode makes an address with characters that tolerant parsing would repair count as
    // invalid. An address without a host or with any scheme other than http or https is refused as
    // well.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// The character a key adds to the maintenance code. With Ctrl held the X11 keyboard reports
// letters as control characters; the letter itself is meant.
QString typedCharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    // Example: Ctrl+C arrives as one character below 0x20 with key Qt::Key_C and becomes "c". Any
    // other text, including the empty text of a bare modifier, passes through unchanged.
    if (text.size() == 1 && text.at(0).unicode() < 0x20 && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return QString(QChar(event->key() - Qt::Key_A + 'a'));
    return text;
}

} // namespace

// Holds every child widget and the window's state. As a QObject it serves as the context of most
// connections, so they end when the window destroys it in its destructor, before the base class
// removes the child widgets.
class MainWindow::Private : public QObject
{
public:
    // The timer starts here, so the first logStep measures from construction.
    explicit Private(MainWindow *window) : q(window) { timer.start(); }

    // Construction.
    void logStep(const char *step);
    void initTitleBar();
    void initUpdateLabel();
    void initLayout();
    void initFloatingParts();
    void addPage(PageWithToolbar *page);
    void initPlayerToolbar();
    void initTimelineToolbar();
    void initConnections();
    void initObjectNames();
    void placeClipSelectorToolbar();
    VorDelimiter *verticalDelimiter(QWidget *parent) const;

    // Pages and selection.
    void setPage(UiEnums::Page page);
    void showLibraryPage();
    void switchStackPage(bool shown, QWidget *widget);
    void runStackSwitch(bool shown, QWidget *widget);
    void updateStackColumn();
    void onStackProgressChanged(double progress);
    void updatePageButtons();
    void updateExpandCollapseButtons();
    void updateCentralTopDelimiter();
    void updateSplitButton(const Time &time);
    void updateClearAllButton();
    void updateTitleBar();
    void onTimelineSelectionChanged(DocClipPtr clip);
    void splitSelectedClip();
    void clearAll();
    void pausePlayer();
    void onPageButtonToggled(UiEnums::Page page);
    void setSelectedClip(DocClipPtr clip);

    void updateWindowTitle();
    void updateUpdateLabel();
    void setUpdateLabelText();
    void openChangelog();

    // Keys, drops and the maintenance menu.
    void initMaintenanceMenu();
    void openInFileManager(const QString &path);
    bool handleMaintenanceCode(QKeyEvent *event);
    void onDragEnter(QDragEnterEvent *event);
    void onDragMove(QDragMoveEvent *event);
    void onDragLeave();
    void onDrop(QDropEvent *event);
    void onWindowBlocked();
    void importDroppedFiles();
    DndVisualizer *dndVisualizer() const;

    // The owning window; it resets this object in its destructor, so q is valid for this object's
    // whole life.
    MainWindow *q;
    // The wanted stack visibility. pagesStack's real visibility can lag behind it during an
    // animation, and runStackSwitch compares the two to decide whether to animate.
    bool stackShown = true;
    // The timeline's current clip on the GUI thread; null when nothing is selected.
    DocClipPtr selectedClip;
    // Files decoded when the drag entered. A drop is refused while the list is empty, and the list
    // is cleared on leave and after import.
    QStringList droppedFiles;
    VorButton *backButton = nullptr;
    QLabel *updateLabel = nullptr;
    DocTitleLineEdit *titleEdit = nullptr;
    VorButton *settingsButton = nullptr;
    VorButton *helpButton = nullptr;
    VorDelimiter *titlebarDelimiter = nullptr;
    ClipSelectorToolbar *clipSelectorToolbar = nullptr;
    VorStackedWidget *pagesStack = nullptr;
    QSpacerItem *pagesSpacer = nullptr;
    // Starts as None so the constructor's first setPage, to the library, runs in full.
    UiEnums::Page page = UiEnums::Page::None;
    // The stack's pages in insertion order. makeCurrent switches only to widgets listed here.
    QList<QWidget *> pages;
    MyVideosLibrary *myVideos = nullptr;
    MediaLibraryWidget *mediaLibrary = nullptr;
    ClipPropertiesWidget *clipProperties = nullptr;
    VorProgressAnimator *stackAnimator = nullptr;
    Player *player = nullptr;
    VorDelimiter *centralTopDelimiter = nullptr;
    AspectRatioButton *aspectButton = nullptr;
    VorDelimiter *playerTopDelimiter = nullptr;
    VorButton *myProjectsButton = nullptr;
    VorButton *exportButton = nullptr;
    VorDelimiter *timelineDelimiter = nullptr;
    VorButton *generalButton = nullptr;
    VorButton *audioButton = nullptr;
    VorButton *trimButton = nullptr;
    DurationPopupButton *durationButton = nullptr;
    MotionPopupButton *motionButton = nullptr;
    AudioSilencePopupButton *offsetButton = nullptr;
    VorButton *cropButton = nullptr;
    VorButton *textButton = nullptr;
    VorButton *filtersButton = nullptr;
    VorButton *splitButton = nullptr;
    VorButton *undoButton = nullptr;
    VorButton *redoButton = nullptr;
    VorDelimiter *toolbarDelimiter = nullptr;
    VorDelimiter *splitDelimiter = nullptr;
    VorButton *clearAllButton = nullptr;
    QLabel *hintLabel = nullptr;
    AbstractTimelineWidget *timeline = nullptr;
    PopupOverlay *popupOverlay = nullptr;
    UndoHandler *undoHandler = nullptr;
    // The maintenance code typed so far. keyPressEvent clears it on any key that does not continue
    // the code.
    QString typedCode;

    VorPopupMenuButton *maintenanceButton = nullptr;
    QElapsedTimer timer;
    // Set after the last construction step: until then the hooks leave the children alone.
    bool built = false;
    // The window's first selection report counts as a change even for the same (null) clip.
    bool firstSelection = true;
    // The timeline's allowed pages the page buttons were last set from.
    UiEnums::Pages buttonPages;

    // The page and the selected clip's uuid as other threads read them; written on the GUI
    // thread together with page and selectedClip.
    mutable QMutex sharedLock;
    UiEnums::Page sharedPage = UiEnums::Page::None;
    QString sharedClipUuid;

    // Stack switches run nested event loops while they animate: one arriving meanwhile is
    // kept (the last one wins) and run once the running one has finished.
    bool switchingStack = false;
    bool switchPending = false;
    bool pendingShown = false;
    QPointer<QWidget> pendingWidget;
};

void MainWindow::Private::logStep(const char *step)
{
    // restart() returns the milliseconds since the previous step and starts counting again, so
    // each line shows the cost of one step.
    qCDebug(lcMainWindow).noquote()
        << QStringLiteral(" - %1, elapsed time %2").arg(QLatin1String(step)).arg(timer.restart());
    // Painting and queued events may run between the steps; the user's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

VorDelimiter *MainWindow::Private::verticalDelimiter(QWidget *parent) const
{
    // The colour is left invalid here; applyStyle sets the delimiters' colours.
    return new VorDelimiter(QColor(), 1, 1, 0, Qt::Vertical, parent);
}

// Fills the title bar. The back button goes on the left. The right side holds the update notice,
// the document title field, a stretch, the maintenance button, and the settings and help buttons.
// initUpdateLabel runs last because it needs updateLabel and sets the label's first state.
void MainWindow::Private::initTitleBar()
{
    VorStyle *style = VorStyle::instance();
    VorTitleBar *bar = q->titleBar();

    backButton = style->createButton(1038, nullptr, bar->leftWidgetsContainer());
    bar->leftWidgetsLayout()->addWidget(backButton);

    QWidget *right = bar->rightWidgetsContainer();
    QHBoxLayout *rightLayout = bar->rightWidgetsLayout();
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    updateLabel = new QLabel(right);
    rightLayout->addWidget(updateLabel);

    // Created with the window as parent; adding it to the right layout places it in that
    // container.
    titleEdit = new DocTitleLineEdit(q);
    style->setupLineEdit(titleEdit, 1014, 255);
    titleEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    titleEdit->setCharCountWidth(false);
    titleEdit->setFocusPolicy(Qt::ClickFocus);
    titleEdit->VorFramePainter::setMargins(QMargins(0, 3, 0, 3));
    titleEdit->setTextMargins(1, 0, 1, 0);
    connect(titleEdit, &EditableLabel::clearFocusRequest, titleEdit,
            [this] { titleEdit->clearFocus(); });
    rightLayout->addWidget(titleEdit);
    rightLayout->addStretch();

    maintenanceButton = new VorPopupMenuButton(1040, 0, 8, 1, q);
    maintenanceButton->setText(QStringLiteral("Maintenance mode"));
    maintenanceButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    initMaintenanceMenu();
    Application *app = Application::instance();
    // Hidden unless maintenance mode is on at start. From then on it follows the application's
    // state signal, so turning the mode on or off shows or hides the button.
    maintenanceButton->setVisible(app && app->maintenanceMode());
    if (app) {
        connect(app, &Application::maintenanceModeStateChanged, maintenanceButton,
                &QWidget::setVisible);
    }
    rightLayout->addWidget(maintenanceButton);

    settingsButton = style->createButton(1039, ":/svg/settings-18.svg", right);
    rightLayout->addWidget(settingsButton);
    helpButton = style->createButton(1039, ":/svg/help.svg", right);
    rightLayout->addWidget(helpButton);
    rightLayout->addSpacing(8);
    initUpdateLabel();
}

void MainWindow::Private::initMaintenanceMenu()
{
    VorArrowParams arrow;
    arrow.size = QSize(6, 4);
    arrow.margins = QMargins(6, 2, 0, 0);
    arrow.arrowType = 2;
    maintenanceButton->setArrow(arrow);
    maintenanceButton->setArrowColor(maintenanceButton->textColor());

    // Program state only: nothing here shows a token, a protected setting or a key.
    VorPopupMenu *menu = maintenanceButton->popup();
    const QColor delimiter(0xEB, 0xEB, 0xEB);
    // Each folder action opens the location through openInFileManager. The document actions save
    // and wait first, so the folder shows what is on disk.
    menu->addTextAction(
        QStringLiteral("Open 'Logs' folder..."),
        [this] { openInFileManager(VorLogger::logDirPath()); }, 8);
    menu->addTextAction(
        QStringLiteral("Open 'Settings' folder..."),
        [this] { openInFileManager(VorApplication::appConfigDir()); }, 8);
    menu->addTextAction(
        QStringLiteral("Open 'Current document' folder..."),
        [this] {
            Application *app = Application::instance();
            DocumentsStorage *storage = app ? app->documentsStorage() : nullptr;
            Document *doc = app ? app->currentDocument() : nullptr;
            if (app)
                app->saveCurrentDocument();
            // The folder shows the files on disk: the save lands first.
            if (storage && doc)
                storage->waitForSaves(doc);
            // Without storage or a current document the path is empty, which the shell layer only
            // logs.
            openInFileManager(storage && doc ? storage->documentFilePath(doc) : QString());
        },
        8);
    menu->addTextAction(
        QStringLiteral("Open 'Documents' folder..."),
        [this] {
            Application *app = Application::instance();
            DocumentsStorage *storage = app ? app->documentsStorage() : nullptr;
            if (app)
                app->saveCurrentDocument();
            if (storage)
                storage->waitForSaves();
            openInFileManager(storage ? storage->rootFolderPath() : QString());
        },
        8);
    menu->addDelimiter(delimiter, 5, 2);
    menu->addTextAction(
        QStringLiteral("Service window..."),
        [] {
            if (Ui *ui = programUi())
                ui->showServiceModeWindow();
        },
        8);
    menu->addDelimiter(delimiter, 5, 2);
    menu->addTextAction(
        QStringLiteral("Turn OFF maintenance mode"),
        [] {
            if (Application *app = Application::instance())
                app->setMaintenanceMode(false);
        },
        8);
}

void MainWindow::Private::openInFileManager(const QString &path)
{
    // The shell layer opens a folder, or shows a file selected in its folder; an empty or
    // missing path is only logged.
    if (VorUi *ui = VorUi::instance())
        ui->openLinkInExplorer(path);
}

void MainWindow::Private::initUpdateLabel()
{
    // Sets the label's first state, then checks it again whenever the checker is switched on or
    // off or the announced version changes.
    updateUpdateLabel();
    if (VorApplication *app = VorApplication::instance()) {
        if (VorSettings *settings = app->settings()) {
            connect(settings, &VorSettings::updateCheckerEnabledChanged, this,
                    [this] { updateUpdateLabel(); });
            connect(settings, &VorSettings::updateCheckerShowedVersionChanged, this,
                    [this] { updateUpdateLabel(); });
        }
    }
    connect(updateLabel, &QLabel::linkActivated, this, [this] { openChangelog(); });
}

void MainWindow::Private::updateUpdateLabel()
{
    // Stays hidden when the checker is off, or when the running version equals or is newer than
    // the announced one, as after updating.
    bool shown = false;
    VorApplication *app = VorApplication::instance();
    VorSettings *settings = app ? app->settings() : nullptr;
    if (settings && settings->updateCheckerEnabled()) {
        // Compared by segments: 1.2.10 is newer than 1.2.9. An empty version is never newer,
        // and trailing zeros do not count (1.2.0 is the running 1.2, as the checker sees it).
        const QVersionNumber running =
            QVersionNumber::fromString(QCoreApplication::applicationVersion()).normalized();
        const QVersionNumber announced =
            QVersionNumber::fromString(settings->get_updateCheckerShowedVersion()).normalized();
        shown = QVersionNumber::compare(running, announced) < 0;
        // The text is set only when the label is shown. translateUi sets it again on a language
        // change.
        if (shown)
            setUpdateLabelText();
    }
    updateLabel->setVisible(shown);
}

void MainWindow::Private::setUpdateLabelText()
{
    // Only the translated notice goes into the rich text, never text from the network.
    updateLabel->setText(
        QStringLiteral("&nbsp;&nbsp;<a href='link' style='color: %1; text-decoration: "
                       "underline;'>%2</a>&nbsp;&nbsp;&nbsp;-")
            .arg(VorStyle::instance()->color(22).name(QColor::HexRgb),
                 QCoreApplication::translate("MainWindow_Titlebar", "Update available")
                     .toHtmlEscaped()));
}

void MainWindow::Private::openChangelog()
{
    // Without an application or checker the address is empty. An empty address fails
    // isChangelogAddress, so it is logged and nothing opens.
    VorApplication *app = VorApplication::instance();
    VorUpdateChecker *checker = app ? app->updateChecker() : nullptr;
    const QString address = checker ? checker->changelogUrl() : QString();
    if (!isChangelogAddress(address)) {
        qCWarning(lcMainWindow) << "Change log address is not a web address, not opened:"
                                << address;
        return;
    }
    if (VorUi *ui = VorUi::instance())
        ui->openLinkInSuitableApp(address);
}

DndVisualizer *MainWindow::Private::dndVisualizer() const
{
    Ui *ui = programUi();
    return ui ? ui->dndVisualizer() : nullptr;
}

// Example with code "abc": "a" and then "ab" are prefixes and are swallowed. "abc" matches, so the
// mode flips and the buffer empties. After "ab", an "x" gives "abx", which is no prefix, so this
// returns false and keyPressEvent clears the buffer.
bool MainWindow::Private::handleMaintenanceCode(QKeyEvent *event)
{
    Application *app = Application::instance();
    const QString typed = typedCharacter(event);
    // Exactly the code's modifiers: with Shift or from the keypad the keys are ordinary ones.
    if (!app || !app->isMaintenanceModeAvailable() ||
        event->modifiers() != app->maintenanceModeModifiers() || typed.isEmpty())
        return false;
    // The character is appended before the prefix check, so a wrong character stays in typedCode
    // until the caller clears it.
    typedCode += typed;
    const QString code = app->maintenanceModeCode();
    if (!code.startsWith(typedCode, Qt::CaseSensitive))
        return false;
    if (typedCode == code) {
        // The full code flips the mode each time, so typing it again turns maintenance mode back
        // off.
        app->setMaintenanceMode(!app->maintenanceMode());
        typedCode.clear();
    }
    return true;
}

void MainWindow::Private::onDragEnter(QDragEnterEvent *event)
{
    // While any modal widget is up, the drag is refused and nothing is decoded.
    if (QApplication::activeModalWidget()) {
        event->ignore();
        return;
    }
    const QMimeData *data = event->mimeData();
    // Folders are walked and only files of supported kinds are kept.
    droppedFiles = MimeData::hasFormat(data, MimeData::UriList) ? MimeData::decodeFileUrls(data)
                                                                : QStringList();
    if (droppedFiles.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The indicator covers the media library's content area in global coordinates with 20 px
    // margins. It shades everything outside that area, fills the inside and shows the drop prompt.
    DropIndicatorParams params;
    params.targetRect = VorWidget::globalRect(mediaLibrary->contentWidget());
    params.margins = QMargins(20, 20, 20, 20);
    params.shadeOutside = true;
    params.fillInside = true;
    params.text = QCoreApplication::translate("MainWindow_MediaLibrary", "Drop files here...");
    if (DndVisualizer *dnd = dndVisualizer())
        dnd->showDropIndicator(params);
}

void MainWindow::Private::onDragMove(QDragMoveEvent *event)
{
    DndVisualizer *dnd = dndVisualizer();
    // Moves are judged only while the indicator from onDragEnter is visible. The drop is allowed
    // only over the indicator's area, which is highlighted while the cursor is inside it.
    if (!dnd || !dnd->isDropIndicatorVisible())
        return;
    const bool inside = dnd->dropIndicatorContains(q->mapToGlobal(event->pos()));
    if (inside)
        event->acceptProposedAction();
    else
        event->ignore();
    dnd->setIndicatorHighlighted(inside);
}

void MainWindow::Private::onDragLeave()
{
    // Clearing the list makes a later drop without a new enter be refused.
    droppedFiles.clear();
    if (DndVisualizer *dnd = dndVisualizer())
        dnd->hideDropIndicator();
}

void MainWindow::Private::onDrop(QDropEvent *event)
{
    // Reached when the entered drag carried no usable files or the drag left before the drop; the
    // indicator is hidden either way.
    if (droppedFiles.isEmpty()) {
        event->ignore();
        if (DndVisualizer *dnd = dndVisualizer())
            dnd->hideDropIndicator();
        return;
    }
    // A copy action, so the drag source keeps its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drag source is released before the import shows its progress.
    QTimer::singleShot(0, q, [this] { importDroppedFiles(); });
}

void MainWindow::Private::onWindowBlocked()
{
    // The program's own dialogs dim the window; a plain dialog (a file dialog) does not.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || qobject_cast<QDialog *>(modal))
        return;
    if (DndVisualizer *dnd = dndVisualizer())
        dnd->showDropIndicator(DropIndicatorParams{QRect(), QMargins(), true, false, QString()});
}

void MainWindow::Private::importDroppedFiles()
{
    // On the library page the files go straight to the library. On any other page the properties
    // page may take them itself; only when it refuses does the window switch to the library.
    if (page != UiEnums::Page::MediaLibrary && !clipProperties->acceptDroppedFiles(droppedFiles))
        showLibraryPage();
    q->activateWindow();
    if (mediaLibrary->isVisible())
        mediaLibrary->setFocus();
    // The importer only reads the files; it reports duplicates and unreadable ones itself.
    Application *app = Application::instance();
    // The application's video clip library model receives the list. Without an application or
    // model nothing is imported, but the state below is still reset.
    if (MediaLibraryModel *model = app ? app->libraryModel(Enums::VideoClip) : nullptr)
        model->importFiles(droppedFiles);
    q->activateWindow();
    // Cleared only after the model has received the full list; the indicator shown on enter is
    // hidden as well.
    droppedFiles.clear();
    if (DndVisualizer *dnd = dndVisualizer())
        dnd->hideDropIndicator();
}

void MainWindow::Private::initLayout()
{
    // Grid rows: 0 is the title bar delimiter across all three columns, 1 holds the stack, the
    // spacer and the player, 2 is a delimiter and 3 is the timeline across all columns.
    auto *grid = new QGridLayout(q->centralWidget());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    titlebarDelimiter = new VorDelimiter(QColor(), 1, 1, 0, Qt::Horizontal, q);
    grid->addWidget(titlebarDelimiter, 0, 0, 1, 3);
    pagesStack = new VorStackedWidget(q);
    grid->addWidget(pagesStack, 1, 0, 1, 1);
    pagesSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Column 1 sits between stack and player. applyStyle gives it the stack's hinted height with a
    // fixed vertical policy.
    grid->addItem(pagesSpacer, 1, 1, 1, 1);
    logStep("Main layout prepare done");

    player = new Player(q);
    grid->addWidget(player, 1, 2, 1, 1);
    logStep("Player init done");

    timelineDelimiter = new VorDelimiter(QColor(), 1, 1, 0, Qt::Horizontal, q);
    grid->addWidget(timelineDelimiter, 2, 0, 1, 3);
    // Created through the timeline factory with the window as parent; its toolbar is filled later
    // by initTimelineToolbar.
    timeline = AbstractTimelineWidget::create(0, q);
    grid->addWidget(timeline, 3, 0, 1, 3);
    // The stack and the player share the width equally unless a page fixes the stack's width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    logStep("Timeline init done");
}

void MainWindow::Private::initFloatingParts()
{
    // A child of the timeline so it lies over it; the undo handler receives it in initConnections.
    popupOverlay = new PopupOverlay(timeline);
    popupOverlay->setObjectName(QStringLiteral("UndoPopupOverlay"));
    // The clip selector floats over the central widget rather than sitting in the grid. It starts
    // hidden, and whenever the window resizes or the toolbar is shown it is placed across the full
    // width at the player's top.
    clipSelectorToolbar = new ClipSelectorToolbar(q->centralWidget());
    clipSelectorToolbar->hide();
    connect(q, &VorWidget::resized, this, [this] { placeClipSelectorToolbar(); });
    connect(clipSelectorToolbar, &VorWidget::showed, this, [this] { placeClipSelectorToolbar(); });

    // The animator's progress drives the stack's width between half the window and the narrow
    // width; see onStackProgressChanged.
    stackAnimator = new VorProgressAnimator(q, VorStyle::instance()->animationParams(1006));
    connect(stackAnimator, &VorProgressAnimator::progressChanged, this,
            [this](double progress) { onStackProgressChanged(progress); });
}

void MainWindow::Private::placeClipSelectorToolbar()
{
    // Needed because the window can emit resized before the player exists.
    if (!clipSelectorToolbar || !player)
        return;
    clipSelectorToolbar->setGeometry(0, player->y(), q->centralWidget()->width(),
                                     clipSelectorToolbar->height());
}

void MainWindow::Private::addPage(PageWithToolbar *page)
{
    // Every page goes into the stack and into pages. A page whose toolbar has a collapse button
    // hides the stack with it and keeps the current page.
    pagesStack->addWidget(page);
    pages.append(page);
    if (VorButton *collapse = page->toolbar() ? page->toolbar()->collapseButton() : nullptr) {
        connect(collapse, &VorButton::clicked, this,
                [this] { switchStackPage(false, pagesStack->currentWidget()); });
    }
}

void MainWindow::Private::initPlayerToolbar()
{
    VorStyle *style = VorStyle::instance();
    PageToolbar *toolbar = player->toolbar();
    centralTopDelimiter = verticalDelimiter(toolbar);
    // Inserted at index 0, so it separates the stack from the player's toolbar items;
    // updateCentralTopDelimiter decides when it shows.
    toolbar->insertWidget(0, centralTopDelimiter);
    aspectButton = new AspectRatioButton(1010, 1011, QSizePolicy::Fixed, 1);
    toolbar->addWidget(aspectButton);
    playerTopDelimiter = verticalDelimiter(toolbar);
    toolbar->addWidget(playerTopDelimiter);
    myProjectsButton = style->createButton(1006, ":/svg/myvideos.svg", toolbar);
    toolbar->addWidget(myProjectsButton);
    exportButton = style->createButton(1004, ":/svg/export-video.svg", toolbar);
    // Nothing to export until a project with a picture is current.
    exportButton->setEnabled(false);
    toolbar->addWidget(exportButton);
}

// The buttons are created first and added afterwards, so the two lists below set the toolbar
// order. The hint label gets stretch 1, which pushes undo, redo and clear all to the right end.
void MainWindow::Private::initTimelineToolbar()
{
    VorStyle *style = VorStyle::instance();
    PageToolbar *toolbar = timeline->toolbar();
    generalButton = style->createButton(1007, ":/svg/settings-20.svg", toolbar);
    audioButton = style->createButton(1007, ":/svg/settings-20.svg", toolbar);
    trimButton = style->createButton(1007, ":/svg/trim-20.svg", toolbar);
    durationButton = new DurationPopupButton(1007, ":/svg/duration.svg", toolbar);
    motionButton = new MotionPopupButton(1007, ":/svg/motion-toolbar-20.svg", toolbar);
    offsetButton = new AudioSilencePopupButton(1007, ":/svg/offset.svg", toolbar);
    cropButton = style->createButton(1007, ":/svg/crop.svg", toolbar);
    textButton = style->createButton(1007, ":/svg/text-20.svg", toolbar);
    filtersButton = style->createButton(1007, ":/svg/filters-20.svg", toolbar);
    splitDelimiter = verticalDelimiter(toolbar);
    splitButton = style->createButton(1006, ":/svg/split.svg", toolbar);
    hintLabel = new QLabel(toolbar);
    undoButton = style->createButton(1006, ":/svg/undo.svg", toolbar);
    redoButton = style->createButton(1006, ":/svg/redo.svg", toolbar);
    toolbarDelimiter = verticalDelimiter(toolbar);
    clearAllButton = style->createButton(1006, ":/svg/cross-12.svg", toolbar);

    for (QWidget *w : QList<QWidget *>{generalButton, audioButton, trimButton, durationButton,
                                       motionButton, offsetButton, cropButton, textButton,
                                       filtersButton, splitDelimiter, splitButton})
        toolbar->addWidget(w);
    toolbar->addWidget(hintLabel, 1);
    for (QWidget *w : QList<QWidget *>{undoButton, redoButton, toolbarDelimiter, clearAllButton})
        toolbar->addWidget(w);

    style->applyFontSize(hintLabel, 2);
    hintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hintLabel->setWordWrap(true);
    VorWidget::setPaletteColor(hintLabel, QPalette::WindowText, style->color(21));
}

// Needs every child to exist. It also creates the undo handler, whose existence translateUi and
// applyStyle take as the sign that construction got this far.
void MainWindow::Private::initConnections()
{
    connect(backButton, &VorButton::clicked, this, [this] { showLibraryPage(); });
    // The dialog and the browser start after the click has been handled, not inside it.
    connect(
        settingsButton, &VorButton::clicked, this,
        [] {
            if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
                ui->execSettingsDialog();
        },
        Qt::QueuedConnection);
    connect(
        helpButton, &VorButton::clicked, this,
        [] {
            if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
                ui->showOnlineHelp();
        },
        Qt::QueuedConnection);

    // The library's add colour request opens the colour page; its other signals go straight to the
    // timeline.
    connect(mediaLibrary, &MediaLibraryWidget::addColorClicked, this,
            [this] { setPage(UiEnums::Page::AddColor); });
    connect(mediaLibrary, &MediaLibraryWidget::placeOnTimelineClicked, timeline,
            &AbstractTimelineWidget::placeOnTimeline);
    connect(mediaLibrary, &MediaLibraryWidget::isEmptyChanged, timeline,
            &AbstractTimelineWidget::setLibraryEmpty);
    // A finished signal from any of the four pages returns to the library.
    for (PageWithToolbar *page :
         QList<PageWithToolbar *>{mediaLibrary, myVideos, clipProperties, player})
        connect(page, &PageWithToolbar::finished, this, [this] { showLibraryPage(); });
    connect(clipProperties, &ClipPropertiesWidget::changeClipPropertyRequest, timeline,
            &AbstractTimelineWidget::changeClipProperty);
    if (VorButton *expand = player->toolbar()->expandButton()) {
        // The player's expand button shows the stack again with its current page.
        connect(expand, &VorButton::clicked, this,
                [this] { switchStackPage(true, pagesStack->currentWidget()); });
    }
    // A clicked ratio is stored in the settings here. onDocumentChanged also connects the same
    // signal to the current document.
    connect(aspectButton, &AspectRatioButton::aspectRatioClicked, this, [](double ratio) {
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->set_aspectRatioV2(ratio);
    });
    connect(myProjectsButton, &VorButton::clicked, this,
            [this] { setPage(UiEnums::Page::MyVideos); });
    connect(exportButton, &VorButton::clicked, this, [] {
        if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
            ui->exportCurrentDocument();
    });
    connect(player, &Player::sliderPosChanged, clipProperties,
            &ClipPropertiesWidget::onPlayerPosChanged);
    connect(player, &Player::changeClipPropertyRequest, timeline,
            &AbstractTimelineWidget::changeClipProperty);
    // toggled fires for both checking and unchecking; onPageButtonToggled changes the page only
    // when the target differs from the current one.
    const QList<QPair<VorButton *, UiEnums::Page>> pageButtons = {
        {generalButton, UiEnums::Page::Prop_General}, {audioButton, UiEnums::Page::Prop_Audio},
        {trimButton, UiEnums::Page::Prop_Trim},       {cropButton, UiEnums::Page::Prop_Crop},
        {textButton, UiEnums::Page::Prop_Text},       {filtersButton, UiEnums::Page::Prop_Filters}};
    for (const auto &entry : pageButtons) {
        const UiEnums::Page page = entry.second;
        connect(entry.first, &VorButton::toggled, this,
                [this, page] { onPageButtonToggled(page); });
    }
    connect(splitButton, &VorButton::clicked, this, [this] { splitSelectedClip(); });
    // The split button's enabled state follows every playhead move.
    connect(player, &Player::sliderPosChanged, this,
            [this](const Time &time) { updateSplitButton(time); });
    // Any toggle of these popup buttons first returns to the library page.
    for (VorButton *popup : QList<VorButton *>{motionButton, durationButton, offsetButton})
        connect(popup, &VorButton::toggled, this, [this] { showLibraryPage(); });
    connect(motionButton, &MotionPopupButton::changeClipPropertyRequest, timeline,
            &AbstractTimelineWidget::changeClipProperty);
    connect(durationButton, &DurationPopupButton::changeClipPropertyRequest, timeline,
            &AbstractTimelineWidget::changeClipProperty);
    connect(offsetButton, &AudioSilencePopupButton::changeClipPropertyRequest, timeline,
            &AbstractTimelineWidget::changeClipProperty);
    connect(timeline, &AbstractTimelineWidget::selectionChanged, this,
            [this](DocClipPtr clip) { onTimelineSelectionChanged(clip); });
    connect(timeline, &AbstractTimelineWidget::showPropertyPageRequest, q,
            &MainWindow::showPropertyPage);
    connect(timeline, &AbstractTimelineWidget::closePropertyEditorRequest, this,
            [this] { showLibraryPage(); });
    // Timeline and player learn of every page change through currentPageChanged, which setPage
    // emits.
    connect(q, &MainWindow::currentPageChanged, timeline,
            &AbstractTimelineWidget::onCurrentPageChanged);
    connect(q, &MainWindow::currentPageChanged, player, &Player::onMainWindowPageChanged);

    // Created after all the widgets it is handed; the fullscreen toggle is forwarded to it as
    // well.
    undoHandler = new UndoHandler(q);
    undoHandler->setUndoButton(undoButton);
    undoHandler->setRedoButton(redoButton);
    undoHandler->setHintLabel(hintLabel);
    undoHandler->setPopupOverlay(popupOverlay);
    connect(player, &Player::fullscreenToggled, undoHandler, &UndoHandler::onFullscreenToggled);
}

void MainWindow::Private::initObjectNames()
{
    backButton->setObjectName(QStringLiteral("BackButton"));
    updateLabel->setObjectName(QStringLiteral("UpdateLabel"));
    settingsButton->setObjectName(QStringLiteral("SettingsButton"));
    helpButton->setObjectName(QStringLiteral("HelpButton"));
    titlebarDelimiter->setObjectName(QStringLiteral("TitlebarDelimiter"));
    clipSelectorToolbar->setObjectName(QStringLiteral("ClipSelectorToolbar"));
    pagesStack->setObjectName(QStringLiteral("PagesStack"));
    myVideos->setObjectName(QStringLiteral("MyVideosLibrary"));
    mediaLibrary->setObjectName(QStringLiteral("MediaLibrary"));
    clipProperties->setObjectName(QStringLiteral("ClipPropertiesPage"));
    centralTopDelimiter->setObjectName(QStringLiteral("CentralTopToolbarDelimiter"));
    playerTopDelimiter->setObjectName(QStringLiteral("PlayerTopToolbarDelimiter"));
    player->setObjectName(QStringLiteral("PlayerWidget"));
    timelineDelimiter->setObjectName(QStringLiteral("TimelineDelimiter"));
    splitDelimiter->setObjectName(QStringLiteral("TimelineToolarSplitDelimiter"));
    toolbarDelimiter->setObjectName(QStringLiteral("TimelineToolarDelimiter"));
    timeline->setObjectName(QStringLiteral("TimelineWidget"));
}

void MainWindow::Private::pausePlayer()
{
    // Does nothing before initLayout has created the player.
    if (player)
        player->setState(Player::Paused);
}

void MainWindow::Private::onPageButtonToggled(UiEnums::Page target)
{
    // Pauses even when the page stays the same.
    pausePlayer();
    if (target != page)
        setPage(target);
}

void MainWindow::Private::setPage(UiEnums::Page target)
{
    // An equal page does nothing: no signal, no button update and no stack switch.
    if (target == page)
        return;
    QWidget *widget = nullptr;
    // Picks the stack widget for the page and prepares it. Prop_Trim uses the player itself, so
    // the stack hides and the player fills the row.
    switch (target) {
    case UiEnums::Page::MyVideos:
        widget = myVideos;
        pausePlayer();
        break;
    case UiEnums::Page::MediaLibrary:
        widget = mediaLibrary;
        mediaLibrary->showMedia();
        break;
    case UiEnums::Page::AddColor:
        widget = mediaLibrary;
        mediaLibrary->showColors();
        break;
    case UiEnums::Page::Prop_Trim:
        widget = player;
        break;
    default:
        // Panel pages share the properties widget, which switches its own inner page. A page that
        // is no panel page leaves widget null, and the stack keeps its current page but is still
        // shown.
        if (UiEnums::isPanelPage(target)) {
            widget = clipProperties;
            clipProperties->setPage(target);
        }
        break;
    }
    page = target;
    {
        // Written under the lock because currentPage() may be read from other threads.
        QMutexLocker locker(&sharedLock);
        sharedPage = target;
    }

    const bool library = page == UiEnums::Page::MediaLibrary;
    // The player toolbar's project controls appear only on the library page.
    for (QWidget *w :
         QList<QWidget *>{aspectButton, myProjectsButton, exportButton, playerTopDelimiter})
        w->setVisible(library);
    const bool projects = page == UiEnums::Page::MyVideos;
    // The project list takes the whole window: player and timeline hide, and updateStackColumn
    // then gives the width to the stack column.
    player->setVisible(!projects);
    timeline->setVisible(!projects);

    updatePageButtons();
    // An invalid time makes updateSplitButton fall back to the player's current time.
    updateSplitButton(Time::invalid());
    updateClearAllButton();
    updateTitleBar();
    emit q->currentPageChanged(page);
    // Runs last, so the stack switch sees the new page when it checks for a narrow page and sets
    // the buttons.
    switchStackPage(widget != player, widget);
}

void MainWindow::Private::showLibraryPage()
{
    setPage(UiEnums::Page::MediaLibrary);
}

void MainWindow::Private::switchStackPage(bool shown, QWidget *widget)
{
    // Example: while the stack is being shown, a click handled in the nested loop asks for another
    // page. It is stored, and once the first switch ends the loop below runs it. If three requests
    // arrive, only the last one runs.
    if (switchingStack) {
        switchPending = true;
        pendingShown = shown;
        pendingWidget = widget;
        return;
    }
    switchingStack = true;
    runStackSwitch(shown, widget);
    while (switchPending) {
        switchPending = false;
        // pendingWidget is a QPointer, so a page destroyed meanwhile arrives as null and
        // makeCurrent ignores it.
        runStackSwitch(pendingShown, pendingWidget.data());
    }
    switchingStack = false;
}

void MainWindow::Private::runStackSwitch(bool shown, QWidget *widget)
{
    const auto makeCurrent = [this](QWidget *w) {
        if (w && pages.contains(w) && pagesStack->currentWidget() != w)
            pagesStack->setCurrentWidget(w);
    };
    // With no change in visibility the page switches at once. Otherwise only the wanted state
    // changes here, and the page switches after any animation starts.
    if (shown == stackShown)
        makeCurrent(widget);
    else
        stackShown = shown;
    updateExpandCollapseButtons();
    updateCentralTopDelimiter();

    const bool narrow = isNarrowPage(page);
    bool animated = false;
    // Animates only when the stack's real visibility differs from the wanted one and the window is
    // on screen. Before the window is shown, the change is applied directly below.
    if (pagesStack->isVisible() != stackShown && q->isVisible()) {
        animated = true;
        constexpr int kLeftEdge = Qt::LeftEdge;
        if (stackShown) {
            const int width = q->centralWidget()->contentsRect().width();
            // Example: with a content width of 1200, a normal page keeps 600 for the player, so
            // the stack expands to 600. A narrow page expands to the narrow metric, and the player
            // keeps the rest.
            const int keep = narrow ? width - VorStyle::instance()->metric(1039) : width / 2;
            const int height = player->height();
            QWidget *shownPage = widget && pages.contains(widget) ? widget : nullptr;
            updateStackColumn();
            pagesStack->expandAnimated(kLeftEdge, QSize(0, height), shownPage,
                                       QSize(width - keep, height));
            // Releases the height the player was pinned to when the stack last collapsed.
            player->setMinimumHeight(0);
            // Narrow pages fix the stack's width so the grid's equal stretch does not widen it.
            if (narrow)
                pagesStack->setFixedWidth(width - keep);
        } else {
            // The player keeps its height while the stack goes.
            player->setMinimumHeight(pagesStack->height());
            pagesStack->collapseAnimated(kLeftEdge);
            updateStackColumn();
        }
        // The width animator is set to the narrow state immediately, with no progress animation of
        // its own.
        stackAnimator->setStateImmediately(narrow);
    }
    // A page asked for while the stack was hidden is the one it shows again.
    makeCurrent(widget);
    // After an animated switch, the stack's visibility is left to its expand and collapse calls.
    if (animated)
        return;
    pagesStack->setVisible(stackShown);
    updateStackColumn();
    // Already at the wanted width, so nothing is left to animate.
    if (stackAnimator->state() == narrow)
        return;
    stackAnimator->setState(narrow);
    // Waits in a nested loop that skips user input until the width animation ends; switches asked
    // for meanwhile queue in switchStackPage.
    while (stackAnimator->isRunning())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
}

void MainWindow::Private::updateStackColumn()
{
    // The grid's stretch would keep a hidden widget's half of the width empty: the player takes
    // the whole width while the stack is hidden, the project list while the player is.
    if (auto *grid = qobject_cast<QGridLayout *>(q->centralWidget()->layout())) {
        grid->setColumnStretch(0, stackShown ? 1 : 0);
        grid->setColumnStretch(2, player->isHidden() ? 0 : 1);
    }
}

void MainWindow::Private::onStackProgressChanged(double progress)
{
    // Progress 0 is the normal, non-narrow state.
    if (qFuzzyIsNull(progress)) {
        // Back to the normal width: the stack may take any width the grid gives it. Only the
        // maximum is the largest size; a minimum that large would push the window off every
        // screen.
        pagesStack->setMinimumWidth(0);
        pagesStack->setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    const int width = q->centralWidget()->contentsRect().width();
    const int narrowWidth = VorStyle::instance()->metric(1039);
    // Moves from half the content width down to the narrow width. Example: width 1200 and narrow
    // width 300 give 450 at progress 0.5 and 300 at progress 1.
    pagesStack->setFixedWidth(int((width / 2 - narrowWidth) * (1.0 - progress) + narrowWidth));
}

void MainWindow::Private::updatePageButtons()
{
    // Set without signals, so checking a button cannot start onPageButtonToggled and another page
    // change.
    generalButton->setCheckedNoSignal(page == UiEnums::Page::Prop_General);
    audioButton->setCheckedNoSignal(page == UiEnums::Page::Prop_Audio);
    trimButton->setCheckedNoSignal(page == UiEnums::Page::Prop_Trim);
    cropButton->setCheckedNoSignal(page == UiEnums::Page::Prop_Crop);
    textButton->setCheckedNoSignal(page == UiEnums::Page::Prop_Text);
    filtersButton->setCheckedNoSignal(page == UiEnums::Page::Prop_Filters);
}

void MainWindow::Private::updateExpandCollapseButtons()
{
    // The expand button shows only on the library page with the stack hidden; collapse buttons
    // show only on the library page with the stack shown.
    const bool library = page == UiEnums::Page::MediaLibrary;
    if (VorButton *expand = player->toolbar()->expandButton())
        expand->setVisible(library && !stackShown);
    for (QWidget *w : qAsConst(pages)) {
        auto *pageWidget = qobject_cast<PageWithToolbar *>(w);
        VorButton *collapse =
            pageWidget && pageWidget->toolbar() ? pageWidget->toolbar()->collapseButton() : nullptr;
        if (collapse)
            collapse->setVisible(library && stackShown);
    }
}

void MainWindow::Private::updateCentralTopDelimiter()
{
    auto *current = qobject_cast<PageWithToolbar *>(pagesStack->currentWidget());
    // Shown only with the stack visible and a current page whose toolbar shows more than one item.
    centralTopDelimiter->setVisible(stackShown && current && current->toolbar() &&
                                    current->toolbar()->visibleItemCount() > 1);
}

void MainWindow::Private::updateSplitButton(const Time &time)
{
    Time t = time;
    if (!t.isValid())
        t = player ? player->currentTime() : Time();
    // A clip whose media file is missing offers no editing.
    const bool visible = page == UiEnums::Page::MediaLibrary && selectedClip &&
                         selectedClip->isVideoAudioOrEffect() && !selectedClip->isFileMissing();
    // Example: with a visible range from 2 s to 7 s, the button is enabled only for playhead times
    // strictly between 2 s plus kSplitEdgeTicks and 7 s minus it. A time exactly at either bound
    // stays disabled.
    const bool enabled = visible && t > selectedClip->visibleStart() + Time(kSplitEdgeTicks) &&
                         t < selectedClip->visibleEnd() - Time(kSplitEdgeTicks);
    splitButton->setVisible(visible);
    splitDelimiter->setVisible(visible);
    splitButton->setEnabled(enabled);
}

void MainWindow::Private::updateClearAllButton()
{
    Document *doc = q->document();
    // Enabled only on the library page with a document whose total duration is not zero.
    clearAllButton->setEnabled(doc && page == UiEnums::Page::MediaLibrary &&
                               !doc->totalDuration().isZero());
}

void MainWindow::Private::updateTitleBar()
{
    const bool library = page == UiEnums::Page::MediaLibrary;
    backButton->setVisible(!library);
    // The back button takes the icon's place on every other page.
    q->setAppIcon(library ? QStringLiteral(":/appicon.png") : QString());
    VorTitleBar *bar = q->titleBar();
    // The library page indents the bar and title by 8; other pages leave room for the back button
    // with 0 and 17.
    bar->mainLayout()->setContentsMargins(library ? 8 : 0, 0, 0, 0);
    bar->titleLabel()->setContentsMargins(library ? 8 : 17, 0, 0, 0);
}

void MainWindow::Private::onTimelineSelectionChanged(DocClipPtr clip)
{
    // The timeline announces the same clip again when its pages changed (a reversed video
    // loses its sound): the buttons follow; a report that changes nothing is ignored.
    if (clip == selectedClip && !firstSelection && timeline->allowedPages() == buttonPages)
        return;
    // Cleared here, so later reports of the same clip go through the comparison above.
    firstSelection = false;
    TraceLogger trace(QStringLiteral("Selected clip changed"),
                      "MainWindow::Private::onTimelineSelectionChanged",
                      *QLoggingCategory::defaultCategory(), QtInfoMsg);
    qInfo() << "New" << clip.data() << "Prev:" << selectedClip.data();
    setSelectedClip(clip);

    PageToolbar *toolbar = timeline->toolbar();
    // Updates are held while many buttons change, so the toolbar redraws once when they are
    // enabled again.
    toolbar->setUpdatesEnabled(false);
    const UiEnums::Pages mask = timeline->allowedPages();
    // Stored for the comparison that skips reports which change nothing.
    buttonPages = mask;
    qCDebug(lcMainWindow) << "Update pages buttons visibility" << mask;
    generalButton->setVisible(mask.testFlag(UiEnums::Page::Prop_General));
    audioButton->setVisible(mask.testFlag(UiEnums::Page::Prop_Audio));
    trimButton->setVisible(mask.testFlag(UiEnums::Page::Prop_Trim));
    cropButton->setVisible(mask.testFlag(UiEnums::Page::Prop_Crop));
    textButton->setVisible(mask.testFlag(UiEnums::Page::Prop_Text));
    filtersButton->setVisible(mask.testFlag(UiEnums::Page::Prop_Filters));
    updateSplitButton(Time::invalid());

    const bool duration = mask.testFlag(UiEnums::Page::Prop_Duration);
    durationButton->setVisible(duration);
    // Popup buttons receive the clip only when their page is allowed, otherwise a null clip, so a
    // hidden button holds no clip.
    durationButton->setDocClip(duration ? clip : DocClipPtr());
    Application *app = Application::instance();
    Document *current = app ? app->currentDocument() : nullptr;
    const bool motion = mask.testFlag(UiEnums::Page::Prop_Motion);
    motionButton->setDocClip(current, motion ? clip : DocClipPtr());
    motionButton->setVisible(motion);
    const bool offset = mask.testFlag(UiEnums::Page::Prop_AudioSilence);
    offsetButton->setVisible(offset);
    offsetButton->setDocClip(current, offset ? clip : DocClipPtr());
    toolbar->setUpdatesEnabled(true);

    clipProperties->setDocClip(clip);
    player->setSelectedDocClip(clip);
    // A property page that the new clip does not allow gives way to the library; other pages stay.
    if (isPropertyPage(page) && !mask.testFlag(page))
        showLibraryPage();
}

void MainWindow::Private::setSelectedClip(DocClipPtr clip)
{
    selectedClip = std::move(clip);
    QMutexLocker locker(&sharedLock);
    // An empty uuid means no clip; other threads read it through selectedClipName().
    sharedClipUuid = selectedClip ? selectedClip->uuid() : QString();
}

void MainWindow::Private::splitSelectedClip()
{
    if (!selectedClip)
        return;
    // The split goes through the timeline as a SplitHelper property change carrying the playhead
    // time.
    timeline->changeClipProperty(selectedClip->uuid(), QStringLiteral("SplitHelper"),
                                 QVariant::fromValue(player->currentTime()));
}

// Goes to the library first, then deletes every clip of every track, grouped in one macro named
// Clear all.
void MainWindow::Private::clearAll()
{
    showLibraryPage();
    Document *doc = q->document();
    if (!doc)
        return;
    doc->beginMacro(QStringLiteral("Clear all"));
    for (const QString &track : doc->trackUuidsByIndex()) {
        for (const QString &clip : doc->clipsOfTrack(track))
            doc->deleteClip(clip);
    }
    doc->endMacro();
}

void MainWindow::Private::updateWindowTitle()
{
    // The translated program name and running version. With a non-empty document title a dash
    // trails them, so the title field reads as their continuation.
    QString title = QCoreApplication::translate("MainWindow_Titlebar", "Vornaxa Video Editor") +
                    QLatin1Char(' ') + QCoreApplication::applicationVersion();
    // The project's title follows in its own field of the title bar.
    Document *doc = q->document();
    if (doc && !doc->title().isEmpty())
        title += QStringLiteral("  -");
    q->setTitle(title);
}

// Order matters. The layout comes before the floating parts, since the overlay sits on the
// timeline. The clip selector comes before the properties page, which takes it. Player and
// timeline come before their toolbars, and every widget exists before the connections. The
// document reaches the children only after built is set.
MainWindow::MainWindow(QWidget *parent)
    : VorWindow(0x1F, parent, ShadowRendererType::Default),
      IDocumentDependent(Durations | AspectRatio, this), d(std::make_unique<Private>(this))
{
    TraceLogger trace(QStringLiteral("Create main window"), "MainWindow::MainWindow",
                      lcMainWindow(), QtInfoMsg);
    Q_INIT_RESOURCE(mainwindow);
    // The page travels through queued connections and signal spies.
    qRegisterMetaType<UiEnums::Page>("UiEnums::Page");
    setAcceptDrops(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MainWindow"));
    VorTitleBar *bar = titleBar();
    bar->titleLabel()->setAlignment(Qt::AlignLeft);
    bar->setFont(VorStyle::instance()->font(0, 0, false));
    d->logStep("Basic init done");

    if (!dwmAdapter()) {
        // The shadow is drawn by the window itself: native children would punch holes in it.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    }

    d->initTitleBar();
    d->logStep("Titlebar init done");

    d->initLayout();
    d->initFloatingParts();

    // Created without a parent; addPage hands each one to the stack.
    d->mediaLibrary = new MediaLibraryWidget(nullptr, nullptr);
    d->addPage(d->mediaLibrary);
    d->logStep("Media library init done");
    d->myVideos = new MyVideosLibrary(nullptr);
    d->addPage(d->myVideos);
    d->logStep("My videos init done");
    // Takes the clip selector toolbar, so initFloatingParts must already have run.
    d->clipProperties = new ClipPropertiesWidget(d->clipSelectorToolbar, d->pagesStack);
    d->addPage(d->clipProperties);
    d->logStep("Clip properties init done");

    d->initPlayerToolbar();
    d->logStep("Player toolbar init done");
    d->initTimelineToolbar();
    d->logStep("Timeline toolbar init done");
    d->initConnections();
    d->logStep("Connections init done");
    d->initObjectNames();
    d->logStep("Object names init done");

    // page is still None, so setPage runs in full. The window is not visible yet, so the stack is
    // shown without animation.
    d->showLibraryPage();
    d->logStep("Initial set page done");
    // firstSelection lets this null selection through, so the toolbar buttons get their first
    // state.
    d->onTimelineSelectionChanged(DocClipPtr());
    d->logStep("Initial sel change done");
    // The guards in translateUi and applyStyle pass now that initConnections has created the undo
    // handler.
    translateUi();
    applyStyle();
    d->logStep("Styling change done");
    readState();
    d->logStep("Restore state done");

    // Only now may the current project reach the children.
    d->built = true;
    Application *app = Application::instance();
    // The document hooks returned early until built was set. Either the application's current
    // document is adopted, or the present document and its durations and aspect ratio are pushed
    // to the hooks directly.
    if (!hasDocument() && app && app->currentDocument()) {
        onAppDocumentChanged(app->currentDocument());
    } else {
        Document *doc = document();
        onDocumentChanged(doc);
        if (doc) {
            onDocGraphicalDurationChanged(doc->graphicalDuration());
            onDocTotalDurationChanged(doc->totalDuration());
            onDocAspectRatioChanged(doc->aspectRatio());
        }
    }
    qCDebug(lcMainWindow) << "Main window instance created" << this;
}

MainWindow::~MainWindow()
{
    TraceLogger trace(QStringLiteral("Delete main window"), "MainWindow::~MainWindow",
                      lcMainWindow(), QtInfoMsg);
    // Private and its connections are destroyed inside the trace's scope, before the base class
    // destroys the child widgets.
    d.reset();
}

Player *MainWindow::player() const
{
    return d->player;
}

UiEnums::Page MainWindow::currentPage() const
{
    // Reads the mirrored page, so any thread may call this.
    QMutexLocker locker(&d->sharedLock);
    return d->sharedPage;
}

void MainWindow::requestPage(UiEnums::Page page)
{
    // Behaves like a page button press: pauses first, then changes the page only if it differs.
    d->pausePlayer();
    if (page != d->page)
        d->setPage(page);
}

QString MainWindow::selectedClipName() const
{
    QMutexLocker locker(&d->sharedLock);
    return d->sharedClipUuid;
}

void MainWindow::setSelectedClipName(const QString &clipUuid)
{
    // Only a uuid that differs from the published one is passed to the timeline, and nothing
    // happens before the timeline exists.
    if (clipUuid != selectedClipName() && d->timeline)
        d->timeline->selectClip(clipUuid);
}

void MainWindow::showPropertyPage(const QString &clipUuid, UiEnums::Page page)
{
    // Selects the clip first, so the page opens for the requested clip.
    setSelectedClipName(clipUuid);
    d->pausePlayer();
    if (page != d->page)
        d->setPage(page);
}

void MainWindow::translateUi()
{
    VorWindow::translateUi();
    // The handler is made after every widget it and this reach.
    if (!d->undoHandler)
        return;
    d->undoHandler->refreshTooltips();
    d->setUpdateLabelText();
    d->updateWindowTitle();
    // A local tr, so the calls below read like the usual translate calls with an explicit context.
    const auto tr = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };
    d->backButton->setToolTip(tr("MainWindow_Titlebar", "Back"));
    d->settingsButton->setToolTip(tr("MainWindow_Titlebar", "Application settings"));
    d->helpButton->setToolTip(tr("MainWindow_Titlebar", "Show online help"));
    // Each page translates its own toolbar and contents.
    for (QWidget *page : qAsConst(d->pages)) {
        if (auto *p = qobject_cast<PageWithToolbar *>(page))
            p->retranslate();
    }
    d->player->retranslate();
    d->aspectButton->retranslate();
    d->myProjectsButton->setText(tr("MainWindow_Player", "My projects"));
    d->exportButton->setText(tr("MainWindow_Player", "Export video"));
    const char *toolbar = "MainWindow_SimpleTimeline_Toolbar";
    d->generalButton->setText(tr(toolbar, "General"));
    d->audioButton->setText(tr(toolbar, "Audio"));
    d->trimButton->setText(tr(toolbar, "Trim"));
    d->durationButton->setText(tr(toolbar, "Duration"));
    d->motionButton->setText(tr(toolbar, "Motion"));
    d->offsetButton->setText(tr(toolbar, "Offset"));
    d->cropButton->setText(tr(toolbar, "Crop"));
    d->textButton->setText(tr(toolbar, "Text"));
    d->filtersButton->setText(tr(toolbar, "Filters"));
    d->splitButton->setText(tr(toolbar, "Split"));
    d->clearAllButton->setText(tr(toolbar, "Clear all"));
    d->timeline->retranslate();
}

// Styles every page and sets its content and footer backgrounds, sizes the spacer, then styles the
// player, the toolbars, the delimiters, the timeline and, with the program's style, the undo
// overlay.
void MainWindow::applyStyle()
{
    if (!d->undoHandler)
        return;
    VorStyle *style = VorStyle::instance();
    const QColor pageBackground = style->color(1011);
    for (QWidget *page : qAsConst(d->pages)) {
        auto *p = qobject_cast<PageWithToolbar *>(page);
        if (!p)
            continue;
        p->applyStyle();
        if (QWidget *content = p->contentWidget())
            VorWidget::setBackgroundColor(content, pageBackground);
        if (QWidget *footer = p->footerContainer())
            VorWidget::setBackgroundColor(footer, pageBackground);
    }
    // The spacer takes the stack's hinted height with a fixed vertical policy.
    d->pagesSpacer->changeSize(0, d->pagesStack->sizeHint().height(), QSizePolicy::Fixed,
                               QSizePolicy::MinimumExpanding);
    d->player->applyStyle();
    if (QWidget *content = d->player->contentWidget())
        VorWidget::setBackgroundColor(content, style->color(1015));
    d->centralTopDelimiter->setColor(QColor(0x48, 0x48, 0x48));
    d->playerTopDelimiter->setColor(QColor(0xC4, 0xC4, 0xC4));
    d->playerTopDelimiter->setFixedHeight(22);
    PageToolbar *toolbar = d->timeline->toolbar();
    toolbar->setFixedHeight(style->metric(1055));
    VorWidget::setBackgroundColor(toolbar, style->color(1017));
    d->timelineDelimiter->setColor(style->color(1019));
    for (VorDelimiter *delimiter : {d->toolbarDelimiter, d->splitDelimiter}) {
        delimiter->setColor(style->color(1018));
        delimiter->setFixedHeight(22);
    }
    d->timeline->applyStyle();
    if (Style *program = programStyle())
        program->setupPopupOverlay(d->popupOverlay, 1041);
}

void MainWindow::resizeToDefaultSize()
{
    VorSettings *settings =
        VorApplication::instance() ? VorApplication::instance()->settings() : nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int number = settings ? settings->get_lastScreen() : 0;
    // A stored screen number that is out of range, or the absence of settings, falls back to the
    // primary screen.
    QScreen *screen = number >= 0 && number < screens.size() ? screens.at(number)
                                                             : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    const int width = VorStyle::instance()->metric(1015);
    // A screen narrower than the default width gets a window inset 10 px from each edge, then
    // maximized.
    if (available.width() < width) {
        move(10, 10);
        resize(available - QSize(20, 20));
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const int limit = available.height() - 10;
    // Example: a default width of 1600 gives a height of 989 (1600 / 1.618 rounded), capped at 10
    // px under the available height and never below the minimum size hint.
    const int golden = qRound(width / 1.618);
    resize(width, qMax(minimumSizeHint().height(), qMin(limit, golden)));
    centerOnScreen(this);
}

void MainWindow::onDocumentChanged(Document *doc)
{
    // Ignored until construction sets built, because the children it touches may not exist yet.
    if (!d->built)
        return;
    d->titleEdit->setDocument(doc);
    if (!doc) {
        // Without a document the library has no model, and the title carries no dash.
        d->mediaLibrary->setModel(nullptr);
        d->updateWindowTitle();
        return;
    }
    d->mediaLibrary->setModel(doc->mediaLibraryModel());
    // Each connection here goes through addConnection, whose document-dependent base owns it.
    addConnection(
        connect(doc, &Document::titleChanged, d.get(), [this] { d->updateWindowTitle(); }));
    d->updateWindowTitle();
    // The second receiver of aspectRatioClicked: the document's own ratio changes along with the
    // stored setting.
    addConnection(connect(d->aspectButton, &AspectRatioButton::aspectRatioClicked, doc,
                          &Document::changeAspectRatio));
    addConnection(
        connect(d->clearAllButton, &VorButton::clicked, d.get(), [this] { d->clearAll(); }));
}

void MainWindow::onDocGraphicalDurationChanged(const Time &duration)
{
    if (d->built)
        d->exportButton->setEnabled(!duration.isZero());
}

void MainWindow::onDocTotalDurationChanged(const Time &)
{
    if (d->built)
        d->updateClearAllButton();
}

void MainWindow::onDocAspectRatioChanged(double aspectRatio)
{
    if (d->built)
        d->aspectButton->setAspectRatio(aspectRatio);
}

bool MainWindow::event(QEvent *event)
{
    // Drag events are handled here and always reported as handled. Blocking events pass on to the
    // base class, but false is returned.
    switch (event->type()) {
    case QEvent::DragEnter:
        d->onDragEnter(static_cast<QDragEnterEvent *>(event));
        return true;
    case QEvent::DragMove:
        d->onDragMove(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::DragLeave:
        d->onDragLeave();
        return true;
    case QEvent::Drop:
        d->onDrop(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::WindowBlocked:
        d->onWindowBlocked();
        VorWindow::event(event);
        return false;
    case QEvent::WindowUnblocked:
        if (DndVisualizer *dnd = d->dndVisualizer())
            dnd->hideDropIndicator();
        VorWindow::event(event);
        return false;
    default:
        return VorWindow::event(event);
    }
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Ignored up front, so a key that nothing below handles stays ignored unless the base handler
    // accepts it.
    event->ignore();
    // A key pressed while dragging or clicking does nothing.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    if (d->handleMaintenanceCode(event)) {
        event->accept();
        return;
    }
    // A wrong character restarts the code and is an ordinary key itself.
    d->typedCode.clear();
    // The library's search keys count only while its page is shown: an open search left behind
    // on a hidden page must not swallow the Escape that returns to the library.
    if (d->mediaLibrary->isVisible() && d->mediaLibrary->handleKeyPress(event)) {
        event->accept();
    } else if (Player::isFullscreenKey(event)) {
        d->player->toggleFullscreen();
        event->accept();
    } else if (Player::isPlayPauseKey(event)) {
        d->player->togglePlayPause();
        event->accept();
    } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        d->showLibraryPage();
        event->accept();
    } else {
        VorWindow::keyPressEvent(event);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // State is written first. With WA_DeleteOnClose set, the accepted close deletes the window
    // after closed is emitted.
    writeState();
    event->accept();
    emit closed();
}
