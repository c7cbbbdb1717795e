#include "servicemodewindow.h"

ServiceModeWindow::ServiceModeWindow(QWidget *parent)
    : VorWindow(Movable | Resizable | HasTitleBar, parent)
{
    setObjectName(QStringLiteral("ServiceModeWindow"));
}

ServiceModeWindow::~ServiceModeWindow() = default;
