#pragma once

#include "vordesktopapp/widgets/vorlineedit.h"

#include <memory>

// A line edit for editing in place: Escape puts back the text it had when it got the focus, and
// the end of an edit or a press elsewhere asks the owner to take the focus away.
class EditableLabel : public VorLineEdit
{
    Q_OBJECT

public:
    explicit EditableLabel(QWidget *parent = nullptr);
    ~EditableLabel() override;

    // The text at the moment the edit last got the focus.
    QString savedText() const;

signals:
    void focused();
    // The owner clears the focus; the label itself never drops it.
    void clearFocusRequest();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onEditingFinished();
    void onGlobalMousePressed(const QPoint &rawGlobalPos);
    void dropMouseWatcher();

    class Private;
    std::unique_ptr<Private> d;
};
