#pragma once

#include "vordesktopapp/widgets/vorplaintextedit.h"

// The text of a text clip, as plain text. The Undo and Redo keys go on to the project's undo
// stack, as everywhere else in the window.
class TextEditor : public VorPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextEditor(QWidget *parent = nullptr);
    ~TextEditor() override;

    // A different text replaces the current one with the cursor at the start and an empty
    // undo history; the same text keeps both.
    void setText(const QString &text) override;
    void clearUndoRedo();

    bool isUndoAvailable() const { return m_undoAvailable; }
    bool isRedoAvailable() const { return m_redoAvailable; }

signals:
    void valueChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_undoAvailable = false;
    bool m_redoAvailable = false;
};
