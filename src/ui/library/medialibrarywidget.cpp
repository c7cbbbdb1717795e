#include "ui/library/medialibrarywidget.h"

#include "repositories/medialibrarymodel.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/vorstyle.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>

class MediaLibraryWidget::Private
{
public:
    QPointer<MediaLibraryModel> model;
    QList<QMetaObject::Connection> modelConnections;
    QLabel *placeholder = nullptr;
    bool colors = false;
    bool empty = true;
};

MediaLibraryWidget::MediaLibraryWidget(QWidget *parent, MediaLibraryModel *model)
    : PageWithToolbar(PageToolbar::Title | PageToolbar::Collapse, parent), d(new Private)
{
    d->placeholder = new QLabel(this);
    d->placeholder->setAlignment(Qt::AlignCenter);
    d->placeholder->setWordWrap(true);
    if (QBoxLayout *layout = contentLayout())
        layout->addWidget(d->placeholder, 1);
    setModel(model);
    retranslate();
}

MediaLibraryWidget::~MediaLibraryWidget()
{
    for (const QMetaObject::Connection &c : qAsConst(d->modelConnections))
        disconnect(c);
}

void MediaLibraryWidget::showMedia()
{
    d->colors = false;
    retranslate();
}

void MediaLibraryWidget::showColors()
{
    d->colors = true;
    retranslate();
}

bool MediaLibraryWidget::isShowingColors() const
{
    return d->colors;
}

void MediaLibraryWidget::setModel(MediaLibraryModel *model)
{
    for (const QMetaObject::Connection &c : qAsConst(d->modelConnections))
        disconnect(c);
    d->modelConnections.clear();
    d->model = model;
    if (model) {
        const auto update = [this] { updateEmpty(); };
        d->modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, update)
                            << connect(model, &QAbstractItemModel::rowsRemoved, this, update)
                            << connect(model, &QAbstractItemModel::modelReset, this, update)
                            << connect(model, &QObject::destroyed, this, update);
    }
    setEnabled(model != nullptr);
    updateEmpty();
}

MediaLibraryModel *MediaLibraryWidget::model() const
{
    return d->model;
}

bool MediaLibraryWidget::isEmpty() const
{
    return d->empty;
}

bool MediaLibraryWidget::handleKeyPress(QKeyEvent *)
{
    return false;
}

void MediaLibraryWidget::retranslate()
{
    PageWithToolbar::retranslate();
    toolbar()->setTitle(d->colors
                            ? QCoreApplication::translate("MainWindow_MediaLibrary", "Colors")
                            : QCoreApplication::translate("MainWindow_MediaLibrary", "Media"));
    d->placeholder->setText(
        d->empty ? QCoreApplication::translate("MainWindow_MediaLibrary", "No media yet")
                 : QString());
}

void MediaLibraryWidget::applyStyle()
{
    PageWithToolbar::applyStyle();
    if (VorStyle *style = VorStyle::instance())
        style->applyFontSize(d->placeholder, 2);
}

void MediaLibraryWidget::updateEmpty()
{
    const MediaLibraryModel *model = d->model;
    const bool empty = !model || model->rowCount() == 0;
    if (empty == d->empty)
        return;
    d->empty = empty;
    retranslate();
    emit isEmptyChanged(empty);
}
