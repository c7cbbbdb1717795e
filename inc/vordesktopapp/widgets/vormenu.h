#pragma once

#include <QMenu>
#include <memory>

class VorMenuStyle;

// The QMenu of the places that use Qt's action menus (context menus, the tray icon), with the
// toolkit's background, frame, small-icon size and a soft shadow drawn by a translucent
// window behind it.
class VorMenu : public QMenu
{
public:
    explicit VorMenu(QWidget *parent = nullptr);
    ~VorMenu() override;

    void setIconSize(int size);
    int iconSize() const;
    // The window that carries the shadow, for placement checks.
    QWidget *shadowWindow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
