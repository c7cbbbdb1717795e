#pragma once

#include <QMenu>

class VorMenuStyle;

// The QMenu of the places that use Qt's action menus (context menus, the tray icon), with the
// toolkit's small-icon size.
class VorMenu : public QMenu
{
public:
    explicit VorMenu(QWidget *parent = nullptr);

    void setIconSize(int size);
    int iconSize() const;

private:
    VorMenuStyle *m_style = nullptr;
};
