#include "vordesktopapp/vorsettings.h"

#include "platform/secrets/secretstore.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vortranslator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>

namespace {

const QString kKeyLocaleName = QStringLiteral("localeName");
const QString kKeyUpdateCheckerEnabled = QStringLiteral("updateCheckerEnabled");
const QString kKeyRegisterAsDefaultApp = QStringLiteral("registerAsDefaultApp");
const QString kKeyLastScreen = QStringLiteral("lastScreen");
const QString kKeyUpdateCheckerShowedVersion = QStringLiteral("updateCheckerShowedVersion");
const QString kKeyCheckIsNotDefault = QStringLiteral("checkIsNotDefault");
const QString kKeyLastOpenFilePath = QStringLiteral("lastOpenFilePath");
const QString kKeyUpdateCheckUrl = QStringLiteral("updateCheckUrl");
const QString kKeyUpdateHashConstant = QStringLiteral("updateHashConstant");
const QString kKeyFirstRun = QStringLiteral("FirstRun");

VorApplication *vorApp()
{
    return qobject_cast<VorApplication *>(QCoreApplication::instance());
}

} // namespace

VorSettings::VorSettings(const QString &fileName, QSettings::Format format, QObject *parent)
    : QSettings(fileName, format, parent), m_localeName(defaultLocaleName())
{
    const bool firstRun = value(kKeyFirstRun, true).toBool();
    if (VorApplication *app = vorApp())
        app->setFirstRun(firstRun);
    qCDebug(lcSettings) << "Instance created";

    connect(this, &VorSettings::localeNameChanged, this, [](const QString &name) {
        VorApplication *app = vorApp();
        if (app && app->translator())
            app->translator()->translate(name, false);
    });
}

VorSettings::~VorSettings()
{
    setValue(kKeyFirstRun, false);
    qCDebug(lcSettings) << "Instance destroyed";
}

QString VorSettings::defaultLocaleName()
{
    return QLocale::system().name();
}

QString VorSettings::defaultLastOpenFilePath()
{
    return QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
}

QString VorSettings::defaultUpdateHashConstant()
{
    return QStringLiteral("qrvazelmo7tun");
}

void VorSettings::readSettings()
{
    read_localeName();
    read_updateCheckerEnabled();
    read_registerAsDefaultApp();
}

void VorSettings::writeSettings()
{
    write_localeName();
    write_updateCheckerEnabled();
    write_registerAsDefaultApp();
}

// Cached keys.

void VorSettings::set_localeName(const QString &value)
{
    if (setCached(kKeyLocaleName, m_localeName, value))
        emit localeNameChanged(m_localeName);
}

void VorSettings::read_localeName()
{
    set_localeName(readKey(kKeyLocaleName, defaultLocaleName()));
}

void VorSettings::write_localeName()
{
    writeKey(kKeyLocaleName, m_localeName);
}

void VorSettings::set_updateCheckerEnabled(const bool &value)
{
    if (setCached(kKeyUpdateCheckerEnabled, m_updateCheckerEnabled, value))
        emit updateCheckerEnabledChanged(m_updateCheckerEnabled);
}

void VorSettings::read_updateCheckerEnabled()
{
    set_updateCheckerEnabled(readKey(kKeyUpdateCheckerEnabled, true));
}

void VorSettings::write_updateCheckerEnabled()
{
    writeKey(kKeyUpdateCheckerEnabled, m_updateCheckerEnabled);
}

void VorSettings::set_registerAsDefaultApp(const bool &value)
{
    if (setCached(kKeyRegisterAsDefaultApp, m_registerAsDefaultApp, value))
        emit registerAsDefaultAppChanged(m_registerAsDefaultApp);
}

void VorSettings::read_registerAsDefaultApp()
{
    set_registerAsDefaultApp(readKey(kKeyRegisterAsDefaultApp, true));
}

void VorSettings::write_registerAsDefaultApp()
{
    writeKey(kKeyRegisterAsDefaultApp, m_registerAsDefaultApp);
}

// Direct keys.

int VorSettings::get_lastScreen() const
{
    return readKey(kKeyLastScreen, 0);
}

void VorSettings::set_lastScreen(const int &value)
{
    if (writeKeyIfChanged(kKeyLastScreen, value))
        emit lastScreenChanged(value);
}

QString VorSettings::get_updateCheckerShowedVersion() const
{
    return readKey(kKeyUpdateCheckerShowedVersion, QString());
}

void VorSettings::set_updateCheckerShowedVersion(const QString &value)
{
    if (writeKeyIfChanged(kKeyUpdateCheckerShowedVersion, value))
        emit updateCheckerShowedVersionChanged(value);
}

bool VorSettings::get_checkIsNotDefault() const
{
    return readKey(kKeyCheckIsNotDefault, true);
}

void VorSettings::set_checkIsNotDefault(const bool &value)
{
    if (writeKeyIfChanged(kKeyCheckIsNotDefault, value))
        emit checkIsNotDefaultChanged(value);
}

QString VorSettings::get_lastOpenFilePath() const
{
    return readKey(kKeyLastOpenFilePath, defaultLastOpenFilePath());
}

void VorSettings::set_lastOpenFilePath(const QString &value)
{
    if (writeKeyIfChanged(kKeyLastOpenFilePath, value))
        emit lastOpenFilePathChanged(value);
}

QString VorSettings::get_updateCheckUrl() const
{
    return readKey(kKeyUpdateCheckUrl, QString());
}

void VorSettings::set_updateCheckUrl(const QString &value)
{
    if (writeKeyIfChanged(kKeyUpdateCheckUrl, value))
        emit updateCheckUrlChanged(value);
}

QString VorSettings::get_updateHashConstant() const
{
    return readKey(kKeyUpdateHashConstant, defaultUpdateHashConstant());
}

void VorSettings::set_updateHashConstant(const QString &value)
{
    if (writeKeyIfChanged(kKeyUpdateHashConstant, value))
        emit updateHashConstantChanged(value);
}

// Protected values. Only key names are logged, never a value.

QByteArray VorSettings::getEncryptedValue(const QString &key)
{
    qCDebug(lcSettings) << "Begin get encrypted value for key =" << key;
    if (!contains(key)) {
        qCWarning(lcSettings) << "Try to get encrypted value for invalid key =" << key;
        return QByteArray();
    }
    const QByteArray blob = value(key).toByteArray();
    if (blob.isEmpty()) {
        qCDebug(lcSettings) << "Value is empty. Key =" << key;
        return QByteArray();
    }
    QByteArray plain;
    const plat::Result r = plat::SecretStore().unprotect(blob, &plain);
    if (plat::failed(r)) {
        qCWarning(lcSettings) << "Failed decrypt data, error: "
                              << plat::SecretStore::errorNumber(r);
        return QByteArray();
    }
    qCDebug(lcSettings) << "Decrypt data OK";
    return plain;
}

void VorSettings::setEncryptedValue(const QString &key, const QByteArray &plain)
{
    qCDebug(lcSettings) << "Begin set encrypted value for key =" << key;
    QByteArray blob;
    if (!plain.isEmpty()) {
        const plat::Result r = plat::SecretStore().protect(plain, &blob);
        if (plat::failed(r)) {
            qCWarning(lcSettings) << "Failed crypt data, error: "
                                  << plat::SecretStore::errorNumber(r);
            blob.clear();
        } else {
            qCDebug(lcSettings) << "Crypt data OK";
        }
    }
    setValue(key, blob);
}
