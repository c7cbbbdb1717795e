/*
 * Shows the logging categories model through a sort filter proxy in a table with the log viewer's
 * look. The table is first sorted ascending by column 1, with column 0 fitted to its contents and
 * column 1 taking the remaining width. enableAll and disableAll pass straight to the model, and
 * the destructor takes the view, proxy and model down in a set order.
 */
#include "vordesktopapp/logviewer/vorloggersetupwidget.h"

#include "vordesktopapp/logviewer/categoriesmodel.h"
#include "vordesktopapp/logviewer/logtableview.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

class VorLoggerSetupWidget::Private
{
public:
    CategoriesModel *model = nullptr;
    QSortFilterProxyModel *proxy = nullptr;
    QTableView *view = nullptr;
};

VorLoggerSetupWidget::VorLoggerSetupWidget(QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->model = new CategoriesModel(this);
    d->proxy = new QSortFilterProxyModel(this);
    d->proxy->setSourceModel(d->model);
    d->view = new QTableView(this);
    d->view->setObjectName(QStringLiteral("categoriesView"));
    vorSetupLogTableView(d->view);
    d->view->setModel(d->proxy);
    d->view->setSortingEnabled(true);
    d->view->sortByColumn(1, Qt::AscendingOrder);
    d->view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    d->view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
}

VorLoggerSetupWidget::~VorLoggerSetupWidget()
{
    // The view lets go of the models before the filter is handed back.
    d->view->setModel(nullptr);
    // The proxy goes before its source model, so at no point does it hold a deleted source.
    delete d->proxy;
    delete d->model;
}

void VorLoggerSetupWidget::enableAll()
{
    d->model->setAllEnabled(true);
}

void VorLoggerSetupWidget::disableAll()
{
    d->model->setAllEnabled(false);
}
