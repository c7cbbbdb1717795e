#pragma once

#include <QObject>

// Gives the menus that Qt creates on its own as children of the watched object (the standard
// context menus) the toolkit's menu look, once their constructor has finished.
class VorQMenuStyler : public QObject
{
public:
    VorQMenuStyler(QObject *watched, int menuTypeId);

    int menuTypeId() const { return m_menuTypeId; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_menuTypeId;
};
