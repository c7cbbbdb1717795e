/*
 * Implements the library settings on a guarded settings file. Cached keys keep a member copy that
 * readSettings fills from the file and writeSettings flushes back. Direct keys go to the file on
 * every get and set through the templated helpers. Each setter emits its change signal only when
 * setCached or writeKeyIfChanged reports a change. Construction reports the first-run flag to the
 * application and wires locale changes to the translator, and destruction marks later runs as not
 * first. Protected values pass through the platform secret store before they are stored.
 */
#include "vordesktopapp/vorsettings.h"

#include "platform/secrets/secretstore.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vortranslator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>

namespace {

// These are the key names as stored in the file; renaming one leaves values saved under the old
// name unread.
const QString kSettingsKeyLocaleName = QStringLiteral("localeName");
const QString kSettingsKeyUpdateCheckerEnabled = QStringLiteral("updateCheckerEnabled");
const QString kSettingsKeyRegisterAsDefaultApp = QStringLiteral("registerAsDefaultApp");
const QString kSettingsKeyLastScreen = QStringLiteral("lastScreen");
const QString kSettingsKeyUpdateCheckerShowedVersion = QStringLiteral("updateCheckerShowedVersion");
const QString kSettingsKeyCheckIsNotDefault = QStringLiteral("checkIsNotDefault");
const QString kSettingsKeyLastOpenFilePath = QStringLiteral("lastOpenFilePath");
const QString kSettingsKeyUpdateCheckUrl = QStringLiteral("updateCheckUrl");
const QString kSettingsKeyUpdateHashConstant = QStringLiteral("updateHashConstant");
const QString kSettingsKeyFirstRun = QStringLiteral("FirstRun");

// Null when there is no application or it is not a VorApplication, so every caller checks the
// result.
VorApplication *settingsVorApp()
{
    return qobject_cast<VorApplication *>(QCoreApplication::instance());
}

} // namespace

VorSettings::VorSettings(const QString &fileName, QSettings::Format format, QObject *parent)
    : GuardedSettings(fileName, format, parent), m_localeName(defaultLocaleName())
{
    // A missing key reads as true, so a file without it counts as a first run; the destructor then
    // writes false.
    const bool firstRun = value(kSettingsKeyFirstRun, true).toBool();
    if (VorApplication *app = settingsVorApp())
        app->setFirstRun(firstRun);
    qCDebug(lcSettings) << "Instance created";

    // The lambda captures nothing and looks up the application on each change, so it works even if
    // the application object is replaced or absent.
    connect(this, &VorSettings::localeNameChanged, this, [](const QString &name) {
        VorApplication *app = settingsVorApp();
        // A switch the translator made itself comes back here; that language is on already.
        if (app && app->translator() && app->translator()->currentLocale() != name)
            app->translator()->translate(name, false);
    });
}

VorSettings::~VorSettings()
{
    // Once an instance on this file has been destroyed, later instances read false here.
    setValue(kSettingsKeyFirstRun, false);
    qCDebug(lcSettings) << "Instance destroyed";
}

QString VorSettings::defaultLocaleName()
{
    return QLocale::system().name();
}

QString VorSettings::defaultLastOpenFilePath()
{
    // value(0) yields an empty string when the platform reports no desktop location.
    return QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
}

QString VorSettings::defaultUpdateHashConstant()
{
    // This is used only when the file holds no value for the update hash constant key.
    return QStringLiteral("qrvazelmo7tun");
}

void VorSettings::readSettings()
{
    // Each read goes through its setter, so it can emit up to one change signal per cached key;
    // the locale one can switch the translator.
    read_localeName();
    read_updateCheckerEnabled();
    read_registerAsDefaultApp();
}

void VorSettings::writeSettings()
{
    // This writes every cached member whether or not it changed, including values that only ever
    // came from defaults.
    write_localeName();
    write_updateCheckerEnabled();
    write_registerAsDefaultApp();
}

// Cached keys.

void VorSettings::set_localeName(const QString &value)
{
    // Only the member changes here; the file sees the value at the next write_localeName or
    // writeSettings.
    if (setCached(kSettingsKeyLocaleName, m_localeName, value))
        emit localeNameChanged(m_localeName);
}

void VorSettings::read_localeName()
{
    set_localeName(readKey(kSettingsKeyLocaleName, defaultLocaleName()));
}

void VorSettings::write_localeName()
{
    writeKey(kSettingsKeyLocaleName, m_localeName);
}

void VorSettings::set_updateCheckerEnabled(const bool &value)
{
    if (setCached(kSettingsKeyUpdateCheckerEnabled, m_updateCheckerEnabled, value))
        emit updateCheckerEnabledChanged(m_updateCheckerEnabled);
}

void VorSettings::read_updateCheckerEnabled()
{
    // The default true matches the member's initializer, so a missing key emits nothing.
    set_updateCheckerEnabled(readKey(kSettingsKeyUpdateCheckerEnabled, true));
}

void VorSettings::write_updateCheckerEnabled()
{
    writeKey(kSettingsKeyUpdateCheckerEnabled, m_updateCheckerEnabled);
}

void VorSettings::set_registerAsDefaultApp(const bool &value)
{
    if (setCached(kSettingsKeyRegisterAsDefaultApp, m_registerAsDefaultApp, value))
        emit registerAsDefaultAppChanged(m_registerAsDefaultApp);
}

void VorSettings::read_registerAsDefaultApp()
{
    set_registerAsDefaultApp(readKey(kSettingsKeyRegisterAsDefaultApp, true));
}

void VorSettings::write_registerAsDefaultApp()
{
    writeKey(kSettingsKeyRegisterAsDefaultApp, m_registerAsDefaultApp);
}

// Direct keys.

int VorSettings::get_lastScreen() const
{
    // Read from the file on each call; no member mirrors direct keys.
    return readKey(kSettingsKeyLastScreen, 0);
}

void VorSettings::set_lastScreen(const int &value)
{
    // A missing key is written even when the value equals the read default; set_lastScreen(0) on a
    // fresh file writes 0 and emits.
    if (writeKeyIfChanged(kSettingsKeyLastScreen, value))
        emit lastScreenChanged(value);
}

QString VorSettings::get_updateCheckerShowedVersion() const
{
    return readKey(kSettingsKeyUpdateCheckerShowedVersion, QString());
}

void VorSettings::set_updateCheckerShowedVersion(const QString &value)
{
    if (writeKeyIfChanged(kSettingsKeyUpdateCheckerShowedVersion, value))
        emit updateCheckerShowedVersionChanged(value);
}

bool VorSettings::get_checkIsNotDefault() const
{
    return readKey(kSettingsKeyCheckIsNotDefault, true);
}

void VorSettings::set_checkIsNotDefault(const bool &value)
{
    if (writeKeyIfChanged(kSettingsKeyCheckIsNotDefault, value))
        emit checkIsNotDefaultChanged(value);
}

QString VorSettings::get_lastOpenFilePath() const
{
    // The desktop fallback is computed on each read and is not stored.
    return readKey(kSettingsKeyLastOpenFilePath, defaultLastOpenFilePath());
}

void VorSettings::set_lastOpenFilePath(const QString &value)
{
    if (writeKeyIfChanged(kSettingsKeyLastOpenFilePath, value))
        emit lastOpenFilePathChanged(value);
}

QString VorSettings::get_updateCheckUrl() const
{
    return readKey(kSettingsKeyUpdateCheckUrl, QString());
}

void VorSettings::set_updateCheckUrl(const QString &value)
{
    if (writeKeyIfChanged(kSettingsKeyUpdateCheckUrl, value))
        emit updateCheckUrlChanged(value);
}

QString VorSettings::get_updateHashConstant() const
{
    return readKey(kSettingsKeyUpdateHashConstant, defaultUpdateHashConstant());
}

void VorSettings::set_updateHashConstant(const QString &value)
{
    if (writeKeyIfChanged(kSettingsKeyUpdateHashConstant, value))
        emit updateHashConstantChanged(value);
}

// Protected values. Only key names are logged, never a value.

QByteArray VorSettings::getEncryptedValue(const QString &key)
{
    qCDebug(lcSettings) << "Begin get encrypted value for key =" << key;
    // contains separates a missing key, logged as a warning, from one stored empty, logged at
    // debug; both read as empty.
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
    // A failed unprotect returns empty, and only the error number is logged, never the data.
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
    // An empty input skips the secret store, is stored as an empty blob, and reads back empty
    // through the isEmpty check on get.
    if (!plain.isEmpty()) {
        const plat::Result r = plat::SecretStore().protect(plain, &blob);
        if (plat::failed(r)) {
            qCWarning(lcSettings) << "Failed crypt data, error: "
                                  << plat::SecretStore::errorNumber(r);
            // On failure the key is still written with an empty blob, so any earlier protected
            // value under it is replaced.
            blob.clear();
        } else {
            qCDebug(lcSettings) << "Crypt data OK";
        }
    }
    setValue(key, blob);
}
