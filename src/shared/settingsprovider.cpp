/*
 * Implements the typed settings on top of the library's VorSettings store. A macro expands each
 * key into a getter that reads the key with a default and a setter that writes it and emits the
 * key's signal only when the stored value really changed. Folder defaults come from the Desktop,
 * or from the home folder when there is no Desktop folder. The constructor does the first read
 * with signals blocked, and instance() finds the object among the application object's direct
 * children.
 */
#include "shared/settingsprovider.h"

#include "application.h"
#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Many systems have no Desktop folder; a default folder that is not there would leave the folder
// fields and dialogs with nothing to show, so the home folder stands in.
QString settingsDesktopPath()
{
    // The list can be empty on some systems; Qt puts its preferred location first.
    const QStringList paths = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    const QString desktop = paths.isEmpty() ? QString() : paths.first();
    // This is checked on every call, and the getters pass the default expression unevaluated, so a
    // Desktop folder created or removed while the program runs changes the default the next time
    // it is read.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

} // namespace

// Getter and setter of one key: read with the default as fallback, write and announce only
// when the stored value differs.
#define VVE_SETTINGS_KEY(Type, name, defaultValue)                                                 \
    Type SettingsProvider::get_##name() const                                                      \
    {                                                                                              \
        return readKey<Type>(QStringLiteral(#name), defaultValue);                                 \
    }                                                                                              \
    void SettingsProvider::set_##name(const Type &value)                                           \
    {                                                                                              \
        if (writeKeyIfChanged<Type>(QStringLiteral(#name), value))                                 \
            emit name##Changed(value);                                                             \
    }

// The key stored in the file is the second argument made into a string (here "autosaveInterval"),
// so renaming an entry leaves its old value unread. The default expression runs on each get:
// get_exportDirPath calls settingsDesktopPath every time, and defPhotoDurationMsec falls back to
// 3000 ms.
VVE_SETTINGS_KEY(UiEnums::AutosaveInterval, autosaveInterval,
                 UiEnums::AutosaveInterval::Every_5_mins)
VVE_SETTINGS_KEY(bool, useSoftDecoder, false)
VVE_SETTINGS_KEY(bool, useHardwareEncoder, true)
VVE_SETTINGS_KEY(bool, sendStats, false)
VVE_SETTINGS_KEY(QString, exportDirPath, settingsDesktopPath())
VVE_SETTINGS_KEY(QString, exportExtension, defaultExportExtension())
VVE_SETTINGS_KEY(QString, importProjectFilePath, settingsDesktopPath())
VVE_SETTINGS_KEY(QString, importProjectDirPath, settingsDesktopPath())
VVE_SETTINGS_KEY(double, aspectRatioV2, 16.0 / 9.0)
VVE_SETTINGS_KEY(qint64, defPhotoDurationMsec, qint64(3000))
VVE_SETTINGS_KEY(CropLogic::CropPreset, defCropPreset, CropLogic::CropPreset::BlurredBars)
VVE_SETTINGS_KEY(int, lastDocNumber, 0)
VVE_SETTINGS_KEY(QString, lastOpenedDocUuid, QString())
VVE_SETTINGS_KEY(int, playerVolume, 100)
VVE_SETTINGS_KEY(bool, playerMuted, false)
VVE_SETTINGS_KEY(UiEnums::LibraryIconSize, libraryIconSize, UiEnums::LibraryIconSize::Large)
VVE_SETTINGS_KEY(QString, audioRenderDevice, QStringLiteral("default"))
VVE_SETTINGS_KEY(UiEnums::PreviewQuality, previewQuality, UiEnums::PreviewQuality::Normal)
VVE_SETTINGS_KEY(UiEnums::DecoderEngine, decoderEngine, UiEnums::DecoderEngine::Dx9)
VVE_SETTINGS_KEY(QString, crashReportUrl, QString())
VVE_SETTINGS_KEY(QString, crashIdSalt, QStringLiteral("marigold5dune"))

#undef VVE_SETTINGS_KEY

SettingsProvider::SettingsProvider(const QString &fileName, QSettings::Format format,
                                   QObject *parent)
    : VorSettings(fileName, format, parent)
{
    // blockSignals returns the earlier state, which is restored below rather than forced to false.
    qCDebug(lcSettings) << "First read, block signals";
    const bool wasBlocked = blockSignals(true);
    // The qualified call names this class's readSettings explicitly; in a constructor, a subclass
    // override would not run anyway.
    SettingsProvider::readSettings();
    blockSignals(wasBlocked);
}

// Defaulted; whether unsaved values are written out on destruction depends on VorSettings.
SettingsProvider::~SettingsProvider() = default;

SettingsProvider *SettingsProvider::instance()
{
    // The settings object is created with the application object as its parent.
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object there is nothing to search, so the result is null.
    if (!app)
        return nullptr;
    // Only a direct child of the application object is found: a provider parented elsewhere, or
    // not created yet, gives null. With several, findChild returns one of them.
    return app->findChild<SettingsProvider *>(QString(), Qt::FindDirectChildrenOnly);
}

QString SettingsProvider::defaultExportExtension()
{
    // The first extension in the list is the default, and an empty list gives an empty string.
    const QStringList extensions = exportExtensions();
    return extensions.isEmpty() ? QString() : extensions.first();
}

QString SettingsProvider::default_exportDirPath()
{
    // The same function that supplies the exportDirPath key's fallback, so the two always agree.
    return settingsDesktopPath();
}

void SettingsProvider::readSettings()
{
    // Debug lines before and after the base read show in the log whether a load finished and which
    // file it used.
    qCDebug(lcSettings) << "Begin load app settings from file" << fileName();
    VorSettings::readSettings();
    qCDebug(lcSettings) << "End load app settings from file" << fileName();
}

void SettingsProvider::writeSettings()
{
    // The same bracketing as readSettings, around the base write.
    qCDebug(lcSettings) << "Begin write app settings to file" << fileName();
    VorSettings::writeSettings();
    qCDebug(lcSettings) << "End write app settings to file" << fileName();
}
