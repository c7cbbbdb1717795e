/*
 * Implements the UI registry, with its state held in Private. Message boxes and input boxes are
 * built in three steps: createBox picks a parent and title, addButtons adds up to three numbered
 * buttons, and run executes the box. A call from another thread is rerun through onGuiThread on
 * the GUI thread while the caller blocks. File dialogs start in a folder remembered in the
 * application's VorSettings and update it afterwards. The style, tray icon, notification manager
 * and main window are created lazily; the main window is created under a mutex. lockUi and
 * unlockUi share one flag with run, which lifts the lock while a box is open.
 */
#include "vordesktopapp/vorui.h"

#include "platform/shell/shell.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vornotificationmanager.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vortrayicon.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorfiledialoglook.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegExpValidator>
#include <QScroller>
#include <QScrollerProperties>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace {

// A single static slot holding the most recently constructed VorUi; QPointer turns it null once
// that object is destroyed, so instance() never returns a dangling pointer.
QPointer<VorUi> &vorUiCurrent()
{
    static QPointer<VorUi> current;
    return current;
}

bool isGuiThread()
{
    // Compares against the thread the application object lives on; with no application object it
    // reports false.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The application's settings object, a child of the application.
VorSettings *uiSettings()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Searches only direct children; this returns null when there is no application or no such
    // child, and callers then skip reading or storing the folder.
    return app ? app->findChild<VorSettings *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The folder last chosen from, else the desktop; a dialog opened on a folder that is not there
// (a fresh home has no desktop folder, a remembered one may be gone) starts in the home folder.
QString rememberedFolder()
{
    // The candidates are tried in order: the remembered folder, then the first desktop location.
    // The first one that exists as a folder wins; for example, a remembered folder that was
    // deleted, with no desktop folder, gives the home path.
    QStringList candidates;
    if (const VorSettings *settings = uiSettings())
        candidates << settings->get_lastOpenFilePath();
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    if (!desktops.isEmpty())
        candidates << desktops.first();
    for (const QString &folder : qAsConst(candidates)) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void rememberFolder(const QString &chosenPath)
{
    if (VorSettings *settings = uiSettings())
        settings->set_lastOpenFilePath(QFileInfo(chosenPath).absolutePath());
}

QString startFolder(const QString &initialFolderPath)
{
    return initialFolderPath.isEmpty() ? rememberedFolder() : initialFolderPath;
}

// Translated filters may carry full-width parentheses; the dialog reads only ASCII ones.
QString asciiFilter(QString filter)
{
    // For example, "Images （*.png）" becomes "Images (*.png)".
    return filter.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
}

// Raises the main window when a second start of the program announces itself; a child of the
// window, so it ends with it.
class MainWindowActivator : public QObject
{
    Q_OBJECT

public:
    explicit MainWindowActivator(VorWindow *window) : QObject(window), m_window(window) {}

public slots:
    void activate()
    {
        // The window may already be destroyed; the QPointer then reads null and the message is
        // ignored.
        if (m_window)
            m_window->showAndActivate(VorWindow::NoChange, false);
    }

private:
    QPointer<VorWindow> m_window;
};

} // namespace

class VorUi::Private
{
public:
    explicit Private(VorUi *q) : q(q) {}

    // Runs fn on the GUI thread and returns its result; another thread waits for it. The
    // arguments stay the caller's own variables, so nothing needs registering.
    template <typename Fn> auto onGuiThread(Fn fn) -> decltype(fn())
    {
        if (isGuiThread())
            return fn();
        // The result type must be default-constructible. Capturing result and fn by reference is
        // sound because BlockingQueuedConnection keeps this thread waiting until the lambda has
        // run.
        decltype(fn()) result{};
        QMetaObject::invokeMethod(
            q, [&result, &fn]() { result = fn(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    QWidget *boxParent(QWidget *parent) const;
    VorMessageBox *createBox(const QString &title, const QString &message, QWidget *parent) const;
    const char *iconPath(IconType type, bool textInput) const;
    void addButtons(VorMessageBox *box, QString b1text, const QString &b2text,
                    const QString &b3text) const;
    int run(VorMessageBox *box);

    VorUi *q;
    bool locked = false;
    QPointer<VorWindow> mainWindow;
    QMutex mutex;
    QPointer<VorStyle> style;
    bool styleCreated = false;
    QPointer<VorNotificationManager> notificationManager;
    QPointer<VorTrayIcon> trayIcon;
};

QWidget *VorUi::Private::boxParent(QWidget *parent) const
{
    // Tried in order: the given widget's top-level window, then the active window unless it is a
    // splash screen, then the main window, which may be null.
    if (parent && parent->window())
        return parent->window();
    QWidget *active = QApplication::activeWindow();
    if (active && !qobject_cast<QSplashScreen *>(active))
        return active;
    return mainWindow;
}

VorMessageBox *VorUi::Private::createBox(const QString &title, const QString &message,
                                         QWidget *parent) const
{
    auto *box = new VorMessageBox(boxParent(parent));
    // An empty title falls back to the application name.
    box->setTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box->setText(message);
    return box;
}

const char *VorUi::Private::iconPath(IconType type, bool textInput) const
{
    switch (type) {
    case NoIcon:
        return nullptr;
    case Alert:
        return q->alertIconPath();
    case Question:
        return q->questionIconPath();
    case TextInputIcon:
        // Input boxes asked for TextInputIcon show no icon, while a message box given it shows the
        // info icon.
        return textInput ? nullptr : q->infoIconPath();
    default:
        // Covers Info and any value outside the enum.
        return q->infoIconPath();
    }
}

void VorUi::Private::addButtons(VorMessageBox *box, QString b1text, const QString &b2text,
                                const QString &b3text) const
{
    // With no texts at all, a single OK button takes the place of button 1.
    if (b1text.isEmpty() && b2text.isEmpty() && b3text.isEmpty())
        b1text = QCoreApplication::translate("Application", "OK");
    // The last button given becomes the default: texts "NO", "YES", "" give default 2, and b1
    // alone gives 1. The index is also what exec returns when that button is pressed.
    const int defaultIndex = !b3text.isEmpty() ? 3 : !b2text.isEmpty() ? 2 : 1;
    const QString texts[] = {b1text, b2text, b3text};
    VorStyle *style = q->style();
    for (int index = 1; index <= 3; ++index) {
        const QString &text = texts[index - 1];
        if (text.isEmpty())
            continue;
        const bool isDefault = index == defaultIndex;
        // The default button gets a different style argument from the others.
        VorButton *button = style->createButton(isDefault ? 3 : 1);
        box->addButton(index, button, isDefault);
        button->setText(text);
    }
}

int VorUi::Private::run(VorMessageBox *box)
{
    // A locked UI would keep the wait cursor over the box. So the lock is lifted while the box
    // runs and restored afterwards, and the caller's lock state survives the call.
    const bool wasLocked = locked;
    if (wasLocked)
        q->unlockUi();
    // Links in the message text go to the virtual openLink; the connection ends when the box and
    // its label are deleted.
    connect(box->textLabel(), &QLabel::linkActivated, q,
            [this](const QString &link) { q->openLink(link); });
    q->prepareMessageBox(box);
    // exec runs a nested event loop until a button or a close ends it.
    const int result = box->exec();
    if (wasLocked)
        q->lockUi();
    return result;
}

VorUi::VorUi(QObject *parent) : QObject(parent), d(new Private(this))
{
    // The newest registry replaces any earlier one as instance().
    vorUiCurrent() = this;
    qCDebug(lcUi) << "Create style";
    VorStyle *appStyle = style();
    qCDebug(lcUi) << "Apply style into qApp";
    // The application takes the style over: it must outlive every widget it styles.
    if (appStyle && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setStyle(appStyle);
    qCDebug(lcUi) << "Request for default app font";
    if (appStyle)
        QApplication::setFont(appStyle->font(0, 1, false));
    qCDebug(lcUi) << "Default app font was changed to" << QApplication::font();
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, true);
    // Overshoot is switched off in both directions for every QScroller created afterwards;
    // scrollers that already exist keep their properties.
    QScrollerProperties scroller = QScrollerProperties();
    scroller.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                             QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                             QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    QScrollerProperties::setDefaultScrollerProperties(scroller);
}

VorUi::~VorUi()
{
    // data() is null when the window was already destroyed, and deleting null does nothing.
    delete d->mainWindow.data();
}

VorUi *VorUi::instance()
{
    return vorUiCurrent();
}

VorStyle *VorUi::style()
{
    // The flag, not the pointer, guards creation. If createStyle returns null, that result is kept
    // and creation is not retried. Without a VorApplication, a plain VorStyle is made.
    if (!d->styleCreated) {
        d->styleCreated = true;
        auto *app = qobject_cast<VorApplication *>(QCoreApplication::instance());
        d->style = app ? app->createStyle() : new VorStyle();
        // Reparented to the registry so that it is deleted together with it.
        if (d->style)
            d->style->setParent(this);
    }
    return d->style;
}

VorTrayIcon *VorUi::trayIcon()
{
    // A new one is made if the earlier one was deleted, since the QPointer then reads null.
    if (!d->trayIcon)
        d->trayIcon = new VorTrayIcon(this);
    return d->trayIcon;
}

VorWindow *VorUi::mainWindow() const
{
    return d->mainWindow;
}

void VorUi::createMainWindowIfNotExists()
{
    VorWindow *created = nullptr;
    {
        // The mutex lets concurrent callers create at most one window. The signal is emitted after
        // the lock is released, so a slot may call back into this method without blocking on the
        // same mutex.
        QMutexLocker locker(&d->mutex);
        if (d->mainWindow)
            return;
        qCDebug(lcUi) << "Create main window";
        d->mainWindow = createMainWindow();
        created = d->mainWindow;
        // A null window from createMainWindow leaves nothing to connect and emits no signal.
        if (!created)
            return;
        // The single-instance signal belongs to the application base; applications without
        // one simply have nothing to connect.
        QCoreApplication *app = QCoreApplication::instance();
        // The signal is looked up by its normalized signature at run time, so the string-based
        // connect is made only when the signal exists.
        if (app && app->metaObject()->indexOfSignal("messageReceived(QString)") >= 0) {
            qCDebug(lcUi)
                << "Connect QtSingleApplication::messageReceived to mainwindow->showAndActivate()";
            // The activator is parented to the window, so this connection ends when the window is
            // destroyed.
            QObject::connect(app, SIGNAL(messageReceived(QString)),
                             new MainWindowActivator(created), SLOT(activate()));
        }
    }
    emit mainWindowCreated(created);
}

VorNotificationManager *VorUi::notificationManager()
{
    if (!d->notificationManager)
        d->notificationManager = new VorNotificationManager(this);
    return d->notificationManager;
}

bool VorUi::isUiLocked() const
{
    return d->locked;
}

namespace {

// The message box shows rich text: the path or address is the user's, never markup.
QString openErrorMessage(const QString &target)
{
    return QCoreApplication::translate("Application",
                                       "An error has occurred when trying to open: \"%1\"")
        .arg(VorLabel::plainToHtml(target));
}

} // namespace

bool VorUi::openLinkInSuitableApp(const QString &url)
{
    const QFileInfo info(url);
    // A local path becomes a file URL as a whole: "#" or "?" in a name stay part of the name.
    const QUrl address = !url.isEmpty() && info.exists()
                             ? QUrl::fromLocalFile(info.absoluteFilePath())
                             : QUrl(url, QUrl::TolerantMode);
    const bool opened = plat::shell::openUrl(address);
    if (!opened) {
        qCWarning(lcUi) << "Open link in suitable app failed: " << url;
        // messageBox itself moves to the GUI thread, so this works from any thread.
        messageBox(openErrorMessage(url), QString(), Alert);
    }
    return opened;
}

bool VorUi::openLinkInExplorer(const QString &path)
{
    if (path.isEmpty()) {
        qCWarning(lcUi) << "Request open link in explorer but the link is empty.";
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        qCWarning(lcUi) << "Request open link in explorer but the link is not exists." << path;
        return false;
    }
    // Folders are opened themselves; only files are shown selected in their folder.
    if (info.isDir())
        return openLinkInSuitableApp(path);
    const plat::Result result = plat::shell::showInFolder(info.absoluteFilePath());
    if (plat::failed(result)) {
        // The platform result code goes out with the signal before the user sees the box.
        emit shellExecuteFailed(path, int(result));
        messageBox(openErrorMessage(path), QString(), Alert);
        return false;
    }
    return true;
}

QString VorUi::linkHtml(const QString &url, const QString &text, bool underline) const
{
    // Style colour 23 is written as #rrggbb. The url and text are inserted as given, without
    // escaping.
    const QColor color = VorStyle::instance()->color(23);
    return QStringLiteral("<a href='%1' style='color: %2; text-decoration: %3;'>%4</a>")
        .arg(url, color.name(QColor::HexRgb),
             underline ? QStringLiteral("underline") : QStringLiteral("none"), text);
}

int VorUi::messageBox(const QString &message, const QString &title, IconType type,
                      const QString &b1text, const QString &b2text, const QString &b3text,
                      bool *remember, const QString &rememberText, QWidget *parent)
{
    // A call from another thread reruns this same method on the GUI thread. remember is written
    // there, and the caller's pointer stays valid because the caller is blocked until the box
    // closes.
    if (!isGuiThread()) {
        return d->onGuiThread([&]() {
            return messageBox(message, title, type, b1text, b2text, b3text, remember, rememberText,
                              parent);
        });
    }
    // QPointer is used because the box may be destroyed while exec's nested loop runs, for example
    // with its parent; the checkbox is then not read back.
    QPointer<VorMessageBox> box = d->createBox(title, message, parent);
    QPointer<VorButton> check;
    if (remember) {
        // The remember option is a button from the style, preset from *remember and read back only
        // if it still exists after the box closes.
        check = style()->createButton(6);
        check->setChecked(*remember);
        check->setText(rememberText);
        box->addContentWidget(check);
    }
    box->setIcon(d->iconPath(type, false));
    d->addButtons(box, b1text, b2text, b3text);
    const int result = d->run(box);
    if (remember && check)
        *remember = check->isChecked();
    // Deleting through data() does nothing if the box was already destroyed.
    delete box.data();
    return result;
}

int VorUi::textInputBox(const QString &message, const QString &title, QString &resultText,
                        TextInputType textInputType, IconType iconType, const QString &b1text,
                        const QString &b2text, const QString &b3text, const QString &regexp,
                        QWidget *parent)
{
    if (!isGuiThread()) {
        return d->onGuiThread([&]() {
            return textInputBox(message, title, resultText, textInputType, iconType, b1text, b2text,
                                b3text, regexp, parent);
        });
    }
    QPointer<VorMessageBox> box = d->createBox(title, message, parent);
    // Only AnyTextInput and PasswordTextInput accept an empty text; NotEmptyTextInput,
    // NotEmptyPasswordTextInput and ReadOnlyTextInput do not.
    const bool emptyAllowed = textInputType == AnyTextInput || textInputType == PasswordTextInput;
    const bool password =
        textInputType == PasswordTextInput || textInputType == NotEmptyPasswordTextInput;
    QPointer<QLineEdit> edit = style()->createLineEdit(password ? 24 : 20, 32767);
    edit->setText(resultText);
    edit->setReadOnly(textInputType == ReadOnlyTextInput);
    // A long address shown for copying is recognised by its beginning, not its end.
    if (textInputType == ReadOnlyTextInput)
        edit->setCursorPosition(0);
    // The pattern uses case-sensitive QRegExp syntax, and QRegExpValidator matches it against the
    // whole text, so "[0-9]+" admits digits only.
    if (!regexp.isEmpty())
        edit->setValidator(
            new QRegExpValidator(QRegExp(regexp, Qt::CaseSensitive, QRegExp::RegExp), edit));
    box->addContentWidget(edit, emptyAllowed);
    box->setIcon(d->iconPath(iconType, true));
    d->addButtons(box, b1text, b2text, b3text);
    // When empty text is not allowed, the default button starts enabled only if the initial text
    // is non-empty; NotEmptyTextInput with "" starts with it disabled.
    if (!emptyAllowed && box->defaultButton())
        box->defaultButton()->setEnabled(!resultText.isEmpty());
    const int result = d->run(box);
    // resultText receives the edit's text whichever button closed the box, a cancel included.
    if (edit)
        resultText = edit->text();
    delete box.data();
    return result;
}

QString VorUi::getExistingDirectory(const QString &title, const QString &initialFolderPath)
{
    if (!isGuiThread())
        return d->onGuiThread([&]() { return getExistingDirectory(title, initialFolderPath); });
    const VorFileDialogLook look;
    const QString result = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), title, startFolder(initialFolderPath),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Only dialogs started from the remembered folder update it; a folder given by the caller
    // leaves it unchanged. The chosen folder is cleaned, so its parent is stored: choosing "/a/b/"
    // stores "/a".
    if (!result.isEmpty() && initialFolderPath.isEmpty())
        rememberFolder(QDir::cleanPath(result));
    return result;
}

QString VorUi::getOpenFileName(const QString &title, const QString &filter,
                               const QString &initialFolderPath)
{
    if (!isGuiThread()) {
        return d->onGuiThread([&]() { return getOpenFileName(title, filter, initialFolderPath); });
    }
    const VorFileDialogLook look;
    const QString result = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), title, startFolder(initialFolderPath), asciiFilter(filter));
    // rememberFolder stores the folder containing the chosen file.
    if (!result.isEmpty() && initialFolderPath.isEmpty())
        rememberFolder(result);
    return result;
}

QStringList VorUi::getOpenFileNames(const QString &title, const QString &filter,
                                    const QString &initialFolderPath)
{
    if (!isGuiThread()) {
        return d->onGuiThread([&]() { return getOpenFileNames(title, filter, initialFolderPath); });
    }
    const VorFileDialogLook look;
    const QStringList result = QFileDialog::getOpenFileNames(
        QApplication::activeWindow(), title, startFolder(initialFolderPath), asciiFilter(filter));
    // Only the folder of the first chosen file is remembered.
    if (!result.isEmpty() && initialFolderPath.isEmpty())
        rememberFolder(result.first());
    return result;
}

QString VorUi::getSaveFileName(const QString &title, const QString &filter,
                               const QString &candidateName, const QString &initialFolderPath)
{
    if (!isGuiThread()) {
        return d->onGuiThread(
            [&]() { return getSaveFileName(title, filter, candidateName, initialFolderPath); });
    }
    QString start = startFolder(initialFolderPath);
    if (!candidateName.isEmpty())
        start += QDir::separator() + candidateName;
    const VorFileDialogLook look;
    const QString result = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start,
                                                        asciiFilter(filter));
    if (!result.isEmpty() && initialFolderPath.isEmpty())
        rememberFolder(result);
    return result;
}

void VorUi::lockUi()
{
    // Repeated locks are ignored, so a single unlockUi undoes any number of lockUi calls and the
    // override cursor is pushed at most once.
    if (d->locked)
        return;
    d->locked = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qCDebug(lcApplication) << "UI is locked";
}

void VorUi::unlockUi()
{
    if (!d->locked)
        return;
    d->locked = false;
    qCDebug(lcApplication) << "UI is unlocked";
    QApplication::restoreOverrideCursor();
}

void VorUi::translateUi()
{
    qCDebug(lcTranslator) << "Retranslate VorUi (call topLevelWidgets->translateUi)";
    // Only top-level widgets that are VorWindows are retranslated; all other widgets are left as
    // they are.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<VorWindow *>(widget))
            window->translateUi();
    }
}

bool VorUi::openLink(const QString &url)
{
    return openLinkInSuitableApp(url);
}

const char *VorUi::infoIconPath() const
{
    return ":/vorui/subcontrols/Message_Info.png";
}

const char *VorUi::questionIconPath() const
{
    return ":/vorui/subcontrols/Message_Question.png";
}

const char *VorUi::alertIconPath() const
{
    return ":/vorui/subcontrols/Message_Alert.png";
}

namespace {

QString shownExtension(const QString &extension)
{
    // Drops the leading dot and upper-cases the rest: ".pdf" is shown as "PDF".
    return extension.mid(1).toUpper();
}

} // namespace

bool VorUi::askMakeDefaultApp(const QString &extension, const QString &applicationName,
                              bool *remember)
{
    const char *context = "Dialog_RegisterAppAsDefault";
    const QString text =
        QCoreApplication::translate(context, "%1 is not currently your default app to process "
                                             "\"%2\" files. Would you like to make it default?")
            .arg(VorLabel::plainToHtml(applicationName),
                 VorLabel::plainToHtml(shownExtension(extension)));
    const int pressed = messageBox(
        text, QString(), Question, QCoreApplication::translate(context, "NO"),
        QCoreApplication::translate(context, "YES"), QString(), remember,
        QCoreApplication::translate(context, "Always perform this check when starting."));
    // Button 1 is NO and button 2 is YES, so only YES returns true; closing the box gives 0 and
    // false.
    return pressed == 2;
}

void VorUi::askMakeDefaultAppWin8(const QString &extension, const QString &applicationName,
                                  const QString &helpUrl, bool *remember)
{
    const char *context = "Dialog_RegisterAppAsDefault_Win8+";
    const QString text =
        QCoreApplication::translate(context,
                                    "%1 is not currently your default app to process \"%2\" files.")
            .arg(VorLabel::plainToHtml(applicationName),
                 VorLabel::plainToHtml(shownExtension(extension)));
    const int pressed =
        messageBox(text, QString(), Info, QCoreApplication::translate(context, "LEARN MORE"),
                   QCoreApplication::translate(context, "OK"), QString(), remember,
                   QCoreApplication::translate("Dialog_RegisterAppAsDefault",
                                               "Always perform this check when starting."));
    // Button 1 is LEARN MORE; button 2, OK, is the default because it is the last one given.
    if (pressed == 1)
        openLinkInSuitableApp(helpUrl);
}

// The default does nothing; subclasses adjust the box here before it runs.
void VorUi::prepareMessageBox(VorMessageBox *) {}

#include "vorui.moc"
