/*
 * Binds the current document's undo stack to the main window's undo and redo buttons, hint label,
 * popup bubble and keyboard. A private QObject holds the widgets through QPointers, filters the
 * window's and buttons' events, and receives the signals of the stack and document that
 * onDocumentChanged connects. Button enablement is recomputed from the window's page whenever the
 * page, the fullscreen state or the stack's ability changes. Each command's page and selected clip
 * are saved through a direct connection and brought back on undo or redo through the window's
 * invokable methods.
 */
#include "ui/util/undohandler.h"

#include "document/document.h"
#include "ui/widgets/popupoverlay.h"
#include "uienums.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QUndoStack>

// Repeated registration under the same name returns the same id, so the constructor may call this
// for every handler it makes.
int registerUiSnapshotType()
{
    return qRegisterMetaType<UiSnapshot>("UiSnapshot");
}

// Private is a QObject so that it can be the event filter and the context of the stack and
// document connections; those connections end when it is destroyed with the handler.
class UndoHandler::Private : public QObject
{
    Q_OBJECT

public:
    explicit Private(QObject *window) : window(window) {}

    UiEnums::Page currentPage() const;
    UiSnapshot currentUiSnapshot(int command) const;
    void refreshTooltip(VorButton *button, const QString &commandText, const char *pattern);
    void refreshUndoTooltip();
    void refreshRedoTooltip();
    void onTextChanged(VorButton *button, void (Private::*refresh)());
    void saveUiSnapshot(QVariant &snapshot, Enums::CommandType command);
    void applyUiSnapshot(const QVariant &snapshot, Enums::CommandType command,
                         Enums::CommandState state);
    bool takeKey(QKeyEvent *event, QKeySequence::StandardKey key, VorButton *button);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void updateUndoRedoAbility();

public:
    // The window is a plain pointer reached only by name through its meta-object; the other
    // widgets and the stack are QPointers, which turn null when their object is deleted, and every
    // method checks them before use.
    QObject *window;
    QPointer<QUndoStack> stack;
    QPointer<VorButton> undoButton;
    QPointer<VorButton> redoButton;
    QPointer<QLabel> hintLabel;
    QPointer<PopupOverlay> popupOverlay;
    // While true, updateUndoRedoAbility disables both buttons on every page.
    bool fullscreen = false;
};

// If the call fails, page stays None, which updateUndoRedoAbility treats as a locked page.
UiEnums::Page UndoHandler::Private::currentPage() const
{
    UiEnums::Page page = UiEnums::Page::None;
    QMetaObject::invokeMethod(window, "currentPage", Qt::DirectConnection,
                              Q_RETURN_ARG(UiEnums::Page, page));
    return page;
}

// The clip stays empty if the window cannot answer; when the document connection is direct this
// runs on the thread that emitted the request.
UiSnapshot UndoHandler::Private::currentUiSnapshot(int command) const
{
    QString clip;
    QMetaObject::invokeMethod(window, "selectedClipName", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, clip));
    return UiSnapshot{command, int(currentPage()), clip};
}

// Both buttons start disabled and are enabled only on the media library or a panel page, outside
// fullscreen, when the stack allows it. Example: on MediaLibrary with canUndo true and canRedo
// false, undo is enabled and redo disabled. A page that is neither allowed nor locked logs a
// warning and leaves both disabled.
void UndoHandler::Private::updateUndoRedoAbility()
{
    if (!undoButton || !redoButton)
        return;
    bool undo = false;
    bool redo = false;
    if (stack) {
        const UiEnums::Page page = currentPage();
        // Pages where undoing has no meaning, or would undo behind a gesture in progress.
        const bool locked = page == UiEnums::Page::None || page == UiEnums::Page::MyVideos ||
                            page == UiEnums::Page::AddColor || page == UiEnums::Page::Prop_Trim ||
                            page == UiEnums::Page::Prop_Duration;
        if (page == UiEnums::Page::MediaLibrary || UiEnums::isPanelPage(page)) {
            undo = !fullscreen && stack->canUndo();
            redo = !fullscreen && stack->canRedo();
        } else if (!locked) {
            qWarning().noquote() << "Page"
                                 << QMetaEnum::fromType<UiEnums::Page>().valueToKey(int(page))
                                 << "is unregistered in undo handler";
        }
    }
    undoButton->setEnabled(undo);
    redoButton->setEnabled(redo);
}

// The tooltip stays empty without a stack, with an empty command text, or with an empty
// translation; otherwise the translated text fills the translated pattern, so a command "Delete
// clip" gives "Undo: Delete clip".
void UndoHandler::Private::refreshTooltip(VorButton *button, const QString &commandText,
                                          const char *pattern)
{
    if (!button)
        return;
    QString tooltip;
    if (stack && !commandText.isEmpty()) {
        // Command texts are translation sources of the same context.
        const QString translated =
            QCoreApplication::translate("MainWindow_Undo", commandText.toUtf8().constData());
        if (!translated.isEmpty())
            tooltip = QCoreApplication::translate("MainWindow_Undo", pattern).arg(translated);
    }
    button->setToolTip(tooltip);
}

void UndoHandler::Private::refreshUndoTooltip()
{
    refreshTooltip(undoButton, stack ? stack->undoText() : QString(), "Undo: %1");
}

void UndoHandler::Private::refreshRedoTooltip()
{
    refreshTooltip(redoButton, stack ? stack->redoText() : QString(), "Redo: %1");
}

// Whether the label mirrors this button is read before the refresh, because afterwards the old
// tooltip is gone; an empty label never counts as mirroring.
void UndoHandler::Private::onTextChanged(VorButton *button, void (Private::*refresh)())
{
    if (!hintLabel || !button)
        return;
    // The label mirrors the tooltip of the button under the pointer: it follows the new text.
    const bool mirrored = !hintLabel->text().isEmpty() && hintLabel->text() == button->toolTip();
    (this->*refresh)();
    if (mirrored)
        hintLabel->setText(button->toolTip());
}

// Overwrites whatever the variant held; the caller sees the new value only because the document
// connection is direct.
void UndoHandler::Private::saveUiSnapshot(QVariant &snapshot, Enums::CommandType command)
{
    snapshot = QVariant::fromValue(currentUiSnapshot(int(command)));
}

// A variant of any other type is rejected with a warning. When the stored page and clip already
// match the window's, nothing is requested; otherwise the clip selection is set before the page is
// requested.
void UndoHandler::Private::applyUiSnapshot(const QVariant &snapshot, Enums::CommandType command,
                                           Enums::CommandState state)
{
    if (snapshot.userType() != qMetaTypeId<UiSnapshot>()) {
        qWarning() << "Invalid use, variant has incomplete type";
        return;
    }
    // A changed aspect belongs to no page; a clip created again or brought back by undo is
    // left where the storyboard puts the selection.
    if (command == Enums::CommandType::DocAspect ||
        (command == Enums::CommandType::CreateClip && state == Enums::CommandState::AfterRedo) ||
        (command == Enums::CommandType::DeleteClip && state == Enums::CommandState::AfterUndo))
        return;
    const UiSnapshot stored = snapshot.value<UiSnapshot>();
    const UiSnapshot current = currentUiSnapshot(int(command));
    // Only page and clip are compared; the command field does not take part.
    if (stored.page == current.page && stored.selectedClip == current.selectedClip)
        return;
    // The trim page belongs to a gesture in progress; its edits are shown from the library.
    const UiEnums::Page page = stored.page == int(UiEnums::Page::Prop_Trim)
                                   ? UiEnums::Page::MediaLibrary
                                   : UiEnums::Page(stored.page);
    QMetaObject::invokeMethod(window, "setSelectedClipName", Qt::DirectConnection,
                              Q_ARG(QString, stored.selectedClip));
    QMetaObject::invokeMethod(window, "requestPage", Qt::DirectConnection,
                              Q_ARG(UiEnums::Page, page));
}

// Returns false and leaves the event to others when the key does not match or the button is
// missing or disabled, so a disabled button also blocks its shortcut. Otherwise the click is
// emitted, which onDocumentChanged connected to the stack's undo or redo.
bool UndoHandler::Private::takeKey(QKeyEvent *event, QKeySequence::StandardKey key,
                                   VorButton *button)
{
    if (!event->matches(key) || !button || !button->isEnabled())
        return false;
    // The bubble tells a keyboard user what happened; over a button the hint label does.
    if (hintLabel && popupOverlay && !button->toolTip().isEmpty() && hintLabel->text().isEmpty())
        popupOverlay->setText(button->toolTip());
    emit button->clicked();
    return true;
}

// Events on the two buttons fill, clear or swallow the hint; key presses on the window become
// button clicks while no mouse button is held, Undo tried before Redo. All other events pass on
// untouched.
bool UndoHandler::Private::eventFilter(QObject *watched, QEvent *event)
{
    if (watched && (watched == undoButton || watched == redoButton)) {
        if (!hintLabel)
            return false;
        auto *button = static_cast<VorButton *>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            hintLabel->setText(button->toolTip());
            return false;
        case QEvent::Leave:
            hintLabel->clear();
            return false;
        case QEvent::ToolTip:
            // The hint label shows the text; no tooltip window.
            event->accept();
            return true;
        default:
            return false;
        }
    }
    if (watched == window && event->type() == QEvent::KeyPress &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        bool consumed = takeKey(keyEvent, QKeySequence::Undo, undoButton);
        if (!consumed)
            consumed = takeKey(keyEvent, QKeySequence::Redo, redoButton);
        if (consumed) {
            keyEvent->accept();
            return true;
        }
    }
    return false;
}

// With a null window the handler still exists but neither takes keys nor hears page changes. The
// page signal uses a string connect because the window is known only as a QObject.
UndoHandler::UndoHandler(QObject *mainWindow)
    : QObject(mainWindow), IDocumentDependent(0, this), d(std::make_unique<Private>(mainWindow))
{
    registerUiSnapshotType();
    if (!mainWindow)
        return;
    mainWindow->installEventFilter(d.get());
    connect(mainWindow, SIGNAL(currentPageChanged(UiEnums::Page)), d.get(),
            SLOT(updateUndoRedoAbility()));
}

UndoHandler::~UndoHandler()
{
    if (d->window)
        d->window->removeEventFilter(d.get());
}

// Set it before onDocumentChanged: the click that runs undo is connected only there, for the
// button held at that moment.
void UndoHandler::setUndoButton(VorButton *button)
{
    d->undoButton = button;
    if (button)
        button->installEventFilter(d.get());
}

void UndoHandler::setRedoButton(VorButton *button)
{
    d->redoButton = button;
    if (button)
        button->installEventFilter(d.get());
}

void UndoHandler::setHintLabel(QLabel *label)
{
    d->hintLabel = label;
}

void UndoHandler::setPopupOverlay(PopupOverlay *overlay)
{
    d->popupOverlay = overlay;
}

// The tooltips hold text translated when it was set, so they go stale when the language changes.
void UndoHandler::refreshTooltips()
{
    d->refreshUndoTooltip();
    d->refreshRedoTooltip();
}

bool UndoHandler::isFullscreen() const
{
    return d->fullscreen;
}

// No stack or page signal fires on this change, so the buttons are recomputed at once.
void UndoHandler::onFullscreenToggled(bool isFullscreen)
{
    d->fullscreen = isFullscreen;
    d->updateUndoRedoAbility();
}

// A null document or one without a stack leaves the stack null; the three calls at the end then
// disable both buttons and clear both tooltips, and they run in every case to match the new stack.
void UndoHandler::onDocumentChanged(Document *document)
{
    d->stack = document ? document->undoStack() : nullptr;
    if (QUndoStack *stack = d->stack.data()) {
        Private *p = d.get();
        if (p->undoButton)
            addConnection(connect(p->undoButton, &VorButton::clicked, stack, &QUndoStack::undo));
        if (p->redoButton)
            addConnection(connect(p->redoButton, &VorButton::clicked, stack, &QUndoStack::redo));
        // Each lambda has Private as its context object, so it is disconnected when Private is
        // destroyed and never runs on a deleted p.
        addConnection(connect(stack, &QUndoStack::undoTextChanged, p, [p] {
            p->onTextChanged(p->undoButton, &Private::refreshUndoTooltip);
        }));
        addConnection(connect(stack, &QUndoStack::redoTextChanged, p, [p] {
            p->onTextChanged(p->redoButton, &Private::refreshRedoTooltip);
        }));
        addConnection(
            connect(stack, &QUndoStack::canUndoChanged, p, [p] { p->updateUndoRedoAbility(); }));
        addConnection(
            connect(stack, &QUndoStack::canRedoChanged, p, [p] { p->updateUndoRedoAbility(); }));
        // The command hands its snapshot by reference and reads it when emit returns.
        addConnection(connect(
            document, &Document::saveUiSnapshotRequest, p,
            [p](QVariant &snapshot, Enums::CommandType command, Enums::CommandState) {
                p->saveUiSnapshot(snapshot, command);
            },
            Qt::DirectConnection));
        addConnection(connect(
            document, &Document::applyUiSnapshot, p,
            [p](const QVariant &snapshot, Enums::CommandType command, Enums::CommandState state) {
                p->applyUiSnapshot(snapshot, command, state);
            }));
    }
    d->updateUndoRedoAbility();
    d->refreshUndoTooltip();
    d->refreshRedoTooltip();
}

#include "undohandler.moc"
