#include "vordesktopapp/vorapplication.h"

#include "vordesktopapp/vortranslator.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

class VorApplication::Private
{
public:
    QPointer<VorTranslator> translator;
    bool firstRun = true;
    QString buildVersion;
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

void VorApplication::setBuildVersion(const QString &version)
{
    d->buildVersion = version;
    const QSettings settings;
    setApplicationVersion(settings.value(QStringLiteral("CurrentVersion"), version).toString());
}

QString VorApplication::buildVersion() const
{
    return d->buildVersion;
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
