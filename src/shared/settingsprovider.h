/*
 * Declares the program's typed settings object, a VorSettings subclass that shares its file with
 * the library's keys. Each key has a get_ and a set_ method and a <key>Changed signal, all
 * produced by one macro line in the source file. Nothing is cached: a getter reads the store each
 * time and falls back to the key's default, and a setter emits its signal only after a write that
 * changed the stored value.
 */
#pragma once

#include "document/croplogic.h"
#include "uienums.h"
#include "vordesktopapp/vorsettings.h"

#include <QString>

// The program's typed settings, in the same file as the library's keys. Nothing is cached:
// each getter reads the store, each setter writes it and announces a real change.
class SettingsProvider : public VorSettings
{
    Q_OBJECT

public:
    // The file is read once here, and that first read emits no change signals.
    SettingsProvider(const QString &fileName, QSettings::Format format, QObject *parent = nullptr);
    ~SettingsProvider() override;

    // Null before the application object exists, or when the provider is not its direct child.
    static SettingsProvider *instance();
    // The first of exportExtensions(), or an empty string when that list is empty.
    static QString defaultExportExtension();
    // The Desktop when it exists, else the home folder: where exports go unless told otherwise.
    static QString default_exportDirPath();

    // Each getter returns the stored value, or the key's default when nothing is stored. Each
    // setter takes a const reference, even for bool, because one macro produces all of them.
    UiEnums::AutosaveInterval get_autosaveInterval() const;
    void set_autosaveInterval(const UiEnums::AutosaveInterval &value);
    bool get_useSoftDecoder() const;
    void set_useSoftDecoder(const bool &value);
    bool get_useHardwareEncoder() const;
    void set_useHardwareEncoder(const bool &value);
    bool get_sendStats() const;
    void set_sendStats(const bool &value);
    // The three folder paths default to the Desktop folder, or the home folder when there is none,
    // checked again on each read.
    QString get_exportDirPath() const;
    void set_exportDirPath(const QString &value);
    QString get_exportExtension() const;
    void set_exportExtension(const QString &value);
    QString get_importProjectFilePath() const;
    void set_importProjectFilePath(const QString &value);
    QString get_importProjectDirPath() const;
    void set_importProjectDirPath(const QString &value);
    // The default is 16.0 / 9.0, about 1.778.
    double get_aspectRatioV2() const;
    void set_aspectRatioV2(const double &value);
    // The default is 3000, three seconds.
    qint64 get_defPhotoDurationMsec() const;
    void set_defPhotoDurationMsec(const qint64 &value);
    CropLogic::CropPreset get_defCropPreset() const;
    void set_defCropPreset(const CropLogic::CropPreset &value);
    // The default is 0.
    int get_lastDocNumber() const;
    void set_lastDocNumber(const int &value);
    QString get_lastOpenedDocUuid() const;
    void set_lastOpenedDocUuid(const QString &value);
    // The default is 100; the setter passes any int through without a range check.
    int get_playerVolume() const;
    void set_playerVolume(const int &value);
    bool get_playerMuted() const;
    void set_playerMuted(const bool &value);
    UiEnums::LibraryIconSize get_libraryIconSize() const;
    void set_libraryIconSize(const UiEnums::LibraryIconSize &value);
    // The default is the string "default".
    QString get_audioRenderDevice() const;
    void set_audioRenderDevice(const QString &value);
    UiEnums::PreviewQuality get_previewQuality() const;
    void set_previewQuality(const UiEnums::PreviewQuality &value);
    UiEnums::DecoderEngine get_decoderEngine() const;
    void set_decoderEngine(const UiEnums::DecoderEngine &value);
    // Where crash reports go (https only; empty: reports stay on disk) and the salt of the
    // anonymous machine id they carry.
    QString get_crashReportUrl() const;
    void set_crashReportUrl(const QString &value);
    QString get_crashIdSalt() const;
    void set_crashIdSalt(const QString &value);

    // Both overrides only add debug lines around the base class's read and write.
    void readSettings() override;
    void writeSettings() override;

signals:
    // Each signal carries the value just written and comes only from its setter after a real
    // change; the constructor's first read emits none of them.
    void autosaveIntervalChanged(UiEnums::AutosaveInterval autosaveInterval);
    void useSoftDecoderChanged(bool useSoftDecoder);
    void useHardwareEncoderChanged(bool useHardwareEncoder);
    void sendStatsChanged(bool sendStats);
    void exportDirPathChanged(const QString &exportDirPath);
    void exportExtensionChanged(const QString &exportExtension);
    void importProjectFilePathChanged(const QString &importProjectFilePath);
    void importProjectDirPathChanged(const QString &importProjectDirPath);
    void aspectRatioV2Changed(double aspectRatioV2);
    void defPhotoDurationMsecChanged(qint64 defPhotoDurationMsec);
    void defCropPresetChanged(CropLogic::CropPreset defCropPreset);
    void lastDocNumberChanged(int lastDocNumber);
    void lastOpenedDocUuidChanged(const QString &lastOpenedDocUuid);
    void playerVolumeChanged(int playerVolume);
    void playerMutedChanged(bool playerMuted);
    void libraryIconSizeChanged(UiEnums::LibraryIconSize libraryIconSize);
    void crashReportUrlChanged(const QString &crashReportUrl);
    void crashIdSaltChanged(const QString &crashIdSalt);
    void audioRenderDeviceChanged(const QString &audioRenderDevice);
    void previewQualityChanged(UiEnums::PreviewQuality previewQuality);
    void decoderEngineChanged(UiEnums::DecoderEngine decoderEngine);
};
