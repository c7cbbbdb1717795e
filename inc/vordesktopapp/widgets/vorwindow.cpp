#include "vordesktopapp/widgets/vorwindow.h"

VorWindow::VorWindow(int frameFlags, QWidget *parent, ShadowRendererType)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_frameFlags(frameFlags)
{}

VorWindow::~VorWindow() = default;
