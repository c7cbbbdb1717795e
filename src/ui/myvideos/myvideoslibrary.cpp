#include "ui/myvideos/myvideoslibrary.h"

#include "ui/widgets/pagetoolbar.h"

#include <QCoreApplication>

MyVideosLibrary::MyVideosLibrary(QWidget *parent)
    : PageWithToolbar(PageToolbar::Title | PageToolbar::Collapse, parent)
{
    retranslate();
}

MyVideosLibrary::~MyVideosLibrary() = default;

void MyVideosLibrary::retranslate()
{
    PageWithToolbar::retranslate();
    toolbar()->setTitle(QCoreApplication::translate("MainWindow_MyVideos", "My projects"));
}
