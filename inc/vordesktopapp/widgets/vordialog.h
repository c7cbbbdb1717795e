#pragma once

#include "vordesktopapp/widgets/vorwindow.h"

#include <QMargins>
#include <QSizePolicy>
#include <memory>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class VorButton;
class VorDelimiter;

// A modal frameless dialog: content area, footer buttons bound to result indexes and a local
// event loop. Index 0 is the conventional Cancel (Escape); Enter picks the default index.
class VorDialog : public VorWindow
{
public:
    explicit VorDialog(int flags = 0, QWidget *parent = nullptr);
    ~VorDialog() override;

    VorButton *addButton(int index, VorButton *button, bool isDefault = false,
                         bool prepend = false);
    VorButton *button(int index) const;
    VorButton *defaultButton() const;

    QWidget *contentWidget() const;
    void setContentLayout(QLayout *layout);
    QHBoxLayout *footerLayout() const;
    VorDelimiter *titleDelimiter() const;
    VorDelimiter *footerDelimiter() const;

    QMargins contentMargins() const;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    QGridLayout *createGridLayout() const;
    QHBoxLayout *createHBoxLayout() const;
    QVBoxLayout *createVBoxLayout() const;
    VorDelimiter *createDelimiter() const;
    // The content margins as spacers in the grid's first and (new) last cells.
    void addGridMarginSpacers(QGridLayout *grid, QSizePolicy::Policy horizontal,
                              QSizePolicy::Policy vertical) const;
    void addGridMarginSpacers(QGridLayout *grid, QSizePolicy::Policy vertical) const;
    // A spacer fixing a column's width (0: expanding; negative: the vertical spacing).
    void addColumnSpacer(QGridLayout *grid, int column, int width) const;

    // Runs the dialog until a button, Enter, Escape or closing ends it; 0 at once when it is
    // already running.
    virtual int exec();
    // Shows centred on the parent, or once the parent window is shown again.
    virtual void showForExec();
    // Stores the result and closes the dialog.
    virtual void done(int result);

    bool isWaitingForParent() const;
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;

private:
    void dropPendingShow();

    class Private;
    std::unique_ptr<Private> d;
};
