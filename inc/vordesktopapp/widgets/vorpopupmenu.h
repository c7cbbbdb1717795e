#pragma once

#include "vordesktopapp/widgets/vorpopup.h"

#include <functional>
#include <memory>

class QBoxLayout;
class VorButton;
class VorDelimiter;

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
    QBoxLayout *contentLayout() const;

    // Scrolls the widget into view with a margin, or remembers it for the next showing.
    void ensureWidgetVisible(QWidget *widget);

    void setCloseOnItemClick(bool close);
    bool closeOnItemClick() const;

signals:
    void contentScrolled();

private:
    void onChildAdded(QWidget *child);
    void onChildRemoved(QWidget *child);

    class Private;
    std::unique_ptr<Private> d;
};
