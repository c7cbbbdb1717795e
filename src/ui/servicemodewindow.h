#pragma once

#include "vordesktopapp/widgets/vorwindow.h"

// The maintenance-mode diagnostics window. Its pages are still to come: for now an empty window
// that the UI root opens and closes with the main window.
class ServiceModeWindow : public VorWindow
{
    Q_OBJECT

public:
    explicit ServiceModeWindow(QWidget *parent = nullptr);
    ~ServiceModeWindow() override;
};
