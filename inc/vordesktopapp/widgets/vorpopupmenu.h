#pragma once

#include "vordesktopapp/widgets/vorpopup.h"

#include <functional>
#include <memory>

class QBoxLayout;
class QScrollArea;
class VorButton;
class VorDelimiter;
class VorPopupMenuButton;

// The toolkit's own menu: a popup holding a row (orientation 1) or column of items, usually
// style-made buttons and delimiters. Clicking an item closes all popups unless told otherwise.
class VorPopupMenu : public VorPopup
{
    Q_OBJECT

public:
    explicit VorPopupMenu(int orientation = Qt::Vertical, QWidget *parent = nullptr);
    ~VorPopupMenu() override;

    void addWidget(QWidget *widget);
    VorButton *addButton(int buttonType);
    VorButton *addItem(const QString &iconName, const QString &text, int buttonType);
    VorButton *addTextItem(const QString &text, int buttonType);
    VorButton *addButtonWithCallback(const std::function<void()> &callback, int buttonType);
    VorButton *addAction(const QString &iconName, const QString &text,
                         const std::function<void()> &callback, int buttonType);
    VorButton *addTextAction(const QString &text, const std::function<void()> &callback,
                             int buttonType);
    VorDelimiter *addDelimiter(const QColor &color, int thickness, int offset);
    // An entry that opens its own popup after the cursor rests on it.
    VorPopupMenuButton *addSubmenuButton(int buttonType, int edge, int alignment);
    QBoxLayout *contentLayout() const;

    // Scrolls the widget into view with a margin, or remembers it for the next showing;
    // nothing without a scroll area.
    void ensureWidgetVisible(QWidget *widget);
    // Moves the items into a scroll area, the first time only. Bit 0: horizontal scrolling,
    // bit 1: vertical.
    void setScrollable(int directions);
    bool isScrollable() const;
    QScrollArea *scrollArea() const;
    int scrollBarExtent(Qt::Orientation orientation) const;

    QSize sizeHint() const override;

    void setCloseOnItemClick(bool close);
    bool closeOnItemClick() const;

signals:
    void contentScrolled();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showPendingWidget();
    void watchChildren(QWidget *container);
    void onChildAdded(QWidget *child);
    void onChildRemoved(QWidget *child);
    void onChildEntered(QWidget *child);
    void onHoverTimeout();
    void onHidden();

    class Private;
    std::unique_ptr<Private> d;
};
