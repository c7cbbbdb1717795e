#include "vordesktopapp/widgets/vormenu.h"

#include "vordesktopapp/widgets/vormenustyle.h"

VorMenu::VorMenu(QWidget *parent) : QMenu(parent)
{
    m_style = new VorMenuStyle(this);
    setStyle(m_style);
}

void VorMenu::setIconSize(int size)
{
    m_style->setIconSize(size);
}

int VorMenu::iconSize() const
{
    return m_style->iconSize();
}
