#include "vordesktopapp/vorapplication.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vortranslator.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

class VorApplication::Private
{
public:
    QPointer<VorTranslator> translator;
    bool firstRun = true;
};

namespace {

QString appEnsuredLocation(QStandardPaths::StandardLocation type)
{
    const QString path = QStandardPaths::writableLocation(type);
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

} // namespace

VorApplication::VorApplication(int &argc, char **argv)
    : QApplication(argc, argv), d(std::make_unique<Private>())
{}

VorApplication::~VorApplication() = default;

QString VorApplication::appDataDir()
{
    return appEnsuredLocation(QStandardPaths::AppDataLocation);
}

QString VorApplication::appConfigDir()
{
    return appEnsuredLocation(QStandardPaths::AppConfigLocation);
}

bool VorApplication::isFirstRun() const
{
    return d->firstRun;
}

void VorApplication::setFirstRun(bool firstRun)
{
    d->firstRun = firstRun;
}

VorTranslator *VorApplication::translator() const
{
    return d->translator;
}

VorStyle *VorApplication::createStyle()
{
    return new VorStyle();
}
