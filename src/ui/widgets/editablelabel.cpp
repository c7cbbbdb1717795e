/*
 * Turns a line edit into an in-place editor. On focus in it saves the text and starts a global
 * mouse watcher. Finishing the edit, Enter, Escape or a press outside then emits
 * clearFocusRequest, and focus out stops the watcher.
 */
#include "ui/widgets/editablelabel.h"

#include "vordesktopapp/eventfilters/vorglobalmousewatcher.h"

#include <QKeyEvent>
#include <QPointer>

class EditableLabel::Private
{
public:
    QString savedText;
    // Lives only while the label has the focus.
    QPointer<VorGlobalMouseWatcher> mouseWatcher;
};

EditableLabel::EditableLabel(QWidget *parent) : VorLineEdit(parent), d(new Private)
{
    connect(this, &QLineEdit::editingFinished, this, &EditableLabel::onEditingFinished);
}

EditableLabel::~EditableLabel() = default;

QString EditableLabel::savedText() const
{
    return d->savedText;
}

void EditableLabel::onEditingFinished()
{
    emit clearFocusRequest();
    // Puts the caret at the start, so the beginning of a long text shows after editing.
    setCursorPosition(0);
}

void EditableLabel::onGlobalMousePressed(const QPoint &rawGlobalPos)
{
    // The raw position is mapped into widget coordinates first; a press inside the label keeps the
    // edit going.
    if (!rect().contains(mapFromNativeScreen(this, rawGlobalPos)))
        emit clearFocusRequest();
}

// The press that ends an edit may reach here from inside the watcher's own signal, so the
// watcher goes later rather than under its own feet.
void EditableLabel::dropMouseWatcher()
{
    if (!d->mouseWatcher)
        return;
    // Disconnected first, so no press arrives before the deferred delete.
    d->mouseWatcher->disconnect(this);
    d->mouseWatcher->deleteLater();
    d->mouseWatcher = nullptr;
}

void EditableLabel::focusInEvent(QFocusEvent *event)
{
    d->savedText = text();
    VorLineEdit::focusInEvent(event);
    emit focused();
    // A watcher left from an earlier focus is dropped before the new one is made, so only one
    // reports presses.
    dropMouseWatcher();
    d->mouseWatcher = new VorGlobalMouseWatcher(this);
    connect(d->mouseWatcher, &VorGlobalMouseWatcher::mousePressed, this,
            [this](QPoint position, Qt::MouseButton) { onGlobalMousePressed(position); });
}

void EditableLabel::focusOutEvent(QFocusEvent *event)
{
    dropMouseWatcher();
    VorLineEdit::focusOutEvent(event);
}

void EditableLabel::keyPressEvent(QKeyEvent *event)
{
    // Cancel and Enter are accepted here and never reach the base class.
    if (event->matches(QKeySequence::Cancel)) {
        setTextSilently(d->savedText);
        emit clearFocusRequest();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clearFocusRequest();
        event->accept();
        return;
    }
    VorLineEdit::keyPressEvent(event);
}
