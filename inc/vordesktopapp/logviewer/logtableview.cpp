#include "vordesktopapp/logviewer/logtableview.h"

#include "vordesktopapp/logviewer/logitemdelegate.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>

void vorSetupLogTableView(QTableView *view)
{
    QFont font(QStringLiteral("Consolas"), 8);
    // Where that face is missing, another fixed-pitch one stands in.
    font.setStyleHint(QFont::TypeWriter);
    view->setFont(font);
    view->horizontalHeader()->setFont(font);
    // The minimum first: the default one follows the font and would hold the rows taller.
    view->verticalHeader()->setMinimumSectionSize(17);
    view->verticalHeader()->setDefaultSectionSize(17);
    view->verticalHeader()->hide();
    view->setFrameShape(QFrame::NoFrame);
    view->setShowGrid(false);
    view->setItemDelegate(new LogItemDelegate(view));
}
