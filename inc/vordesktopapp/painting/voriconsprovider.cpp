#include "vordesktopapp/painting/voriconsprovider.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>

namespace {

QPointer<VorIconsProvider> &iconsProviderCurrent()
{
    static QPointer<VorIconsProvider> current;
    return current;
}

} // namespace

VorIconsProvider::VorIconsProvider(QObject *parent) : QObject(parent)
{
    iconsProviderCurrent() = this;
}

VorIconsProvider::~VorIconsProvider() = default;

VorIconsProvider *VorIconsProvider::instance()
{
    QPointer<VorIconsProvider> &current = iconsProviderCurrent();
    if (!current)
        new VorIconsProvider(QCoreApplication::instance());
    return current;
}

VorIcon VorIconsProvider::icon(const QString &fileName)
{
    const auto found = m_icons.constFind(fileName);
    if (found != m_icons.constEnd())
        return found.value();
    if (!QFileInfo::exists(fileName))
        return VorIcon();

    const QPixmap pixmap(fileName);
    if (pixmap.isNull()) {
        qWarning() << "Can't init qtIcon for file:" << fileName;
        qWarning() << "Can't load icon file:" << fileName << "returned size is null";
        return VorIcon();
    }
    QIcon qtIcon;
    qtIcon.addFile(fileName, pixmap.size(), QIcon::Normal, QIcon::Off);
    const VorIcon result(qtIcon, fileName);
    if (!result.isEmpty())
        m_icons.insert(fileName, result);
    return result;
}

VorIcon VorIconsProvider::icon(const char *fileName)
{
    return icon(QString::fromUtf8(fileName));
}
