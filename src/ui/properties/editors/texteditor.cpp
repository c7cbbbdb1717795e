#include "ui/properties/editors/texteditor.h"

#include "style.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int kTextBackgroundColors = 5;
constexpr int kTextBorderColors = 6;
constexpr int kTextBorderWidthMetric = 20;

// The Normal colour everywhere, translucent in the disabled states.
VorStateColors flatColors(const VorStateColors &colors)
{
    return VorStateColors(colors.normal);
}

} // namespace

TextEditor::TextEditor(QWidget *parent) : VorPlainTextEdit(parent)
{
    VorStyle *style = VorStyle::instance();
    setBackgroundColor(flatColors(style->stateColors(kTextBackgroundColors)));
    setBorderColor(flatColors(style->stateColors(kTextBorderColors)));
    const int border = style->metric(kTextBorderWidthMetric);
    setBorderWidths(QMargins(border, border, border, border));
    setPadding(QMargins(6, 2, 6, 2));
    if (Style *programStyle = Style::instance())
        programStyle->setupScrollBars(this, false, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    connect(this, &QPlainTextEdit::undoAvailable, this,
            [this](bool available) { m_undoAvailable = available; });
    connect(this, &QPlainTextEdit::redoAvailable, this,
            [this](bool available) { m_redoAvailable = available; });
    connect(this, &VorPlainTextEdit::plainTextChanged, this, &TextEditor::valueChanged);
}

TextEditor::~TextEditor() = default;

void TextEditor::setText(const QString &text)
{
    if (toPlainText() == text)
        return;
    VorPlainTextEdit::setText(text);
    moveCursor(QTextCursor::Start);
    clearUndoRedo();
}

void TextEditor::clearUndoRedo()
{
    document()->clearUndoRedoStacks();
}

namespace {

bool isUndoOrRedo(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

} // namespace

bool TextEditor::event(QEvent *event)
{
    // Every change of the text is a step of the project's own undo, which the buttons show: the
    // field's private history would undo letters the project has already recorded, and leave
    // the project's steps out of reach of the keys.
    if (event->type() == QEvent::ShortcutOverride &&
        isUndoOrRedo(static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return false;
    }
    return VorPlainTextEdit::event(event);
}

void TextEditor::keyPressEvent(QKeyEvent *event)
{
    if (isUndoOrRedo(event)) {
        // On to the window, whose undo handler takes the keys everywhere else too.
        event->ignore();
        return;
    }
    VorPlainTextEdit::keyPressEvent(event);
}
