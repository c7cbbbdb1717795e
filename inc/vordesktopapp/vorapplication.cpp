#include "vordesktopapp/vorapplication.h"

#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vortranslator.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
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

QFont VorApplication::getFontFromResource(const QString &path, double pointSize)
{
    // Registered font files by path, for the whole process: registering a file twice would add
    // its families twice.
    static QMutex mutex;
    static QHash<QString, int> registered;
    int id = -1;
    {
        QMutexLocker locker(&mutex);
        id = registered.value(path, -1);
        if (id == -1) {
            qCInfo(lcResources) << "Try to load font from resource (" << path << ")";
            id = QFontDatabase::addApplicationFont(path);
            registered.insert(path, id);
            if (id != -1)
                qCInfo(lcResources) << "Register font (" << path << "), id =" << id;
            else
                qCWarning(lcResources) << "Font registration failed (" << path << ").";
        }
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QString family;
    if (!families.isEmpty()) {
        family = families.first();
    } else {
        family = QGuiApplication::font().family();
        qCWarning(lcResources) << "No families found (" << path << "). Use default font.";
    }
    QFont font(family, -1, -1, false);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}
