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

bool TextEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->matches(QKeySequence::Undo) && !m_undoAvailable) ||
            (key->matches(QKeySequence::Redo) && !m_redoAvailable)) {
            // Not taken here: the application's own Undo and Redo shortcuts get the keys.
            event->ignore();
            return false;
        }
    }
    return VorPlainTextEdit::event(event);
}

void TextEditor::keyPressEvent(QKeyEvent *event)
{
    VorPlainTextEdit::keyPressEvent(event);
}
