#include "vordesktopapp/vorui.h"

#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace {

QPointer<VorUi> &vorUiCurrent()
{
    static QPointer<VorUi> current;
    return current;
}

} // namespace

class VorUi::Private
{
public:
    QPointer<VorWindow> mainWindow;
    QPointer<VorStyle> style;
    bool styleCreated = false;
    QMutex mutex;
};

VorUi::VorUi(QObject *parent) : QObject(parent), d(new Private)
{
    vorUiCurrent() = this;
}

VorUi::~VorUi()
{
    delete d->mainWindow.data();
}

VorUi *VorUi::instance()
{
    return vorUiCurrent();
}

VorStyle *VorUi::style()
{
    if (!d->styleCreated) {
        d->styleCreated = true;
        auto *app = qobject_cast<VorApplication *>(QCoreApplication::instance());
        d->style = app ? app->createStyle() : new VorStyle();
        if (d->style)
            d->style->setParent(this);
    }
    return d->style;
}

VorWindow *VorUi::mainWindow() const
{
    return d->mainWindow;
}

void VorUi::createMainWindowIfNotExists()
{
    VorWindow *created = nullptr;
    {
        QMutexLocker locker(&d->mutex);
        if (d->mainWindow)
            return;
        d->mainWindow = createMainWindow();
        created = d->mainWindow;
    }
    if (created)
        emit mainWindowCreated(created);
}
