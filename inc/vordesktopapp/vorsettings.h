#pragma once

#include "platform/files/guardedsettings.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

// The library's settings: a QSettings (saved whole or not at all) on one file with typed accessors for the library's keys.
// Cached keys live in members and reach the file through readSettings/writeSettings; direct keys
// are read from and written to the file on every call. Every key has a change signal that fires
// only when the value really changes.
class VorSettings : public plat::files::GuardedSettings
{
    Q_OBJECT

public:
    VorSettings(const QString &fileName, QSettings::Format format, QObject *parent = nullptr);
    ~VorSettings() override;

    static QString defaultLocaleName();
    static QString defaultLastOpenFilePath();
    static QString defaultUpdateHashConstant();

    // Cached keys.
    QString localeName() const { return m_localeName; }
    void set_localeName(const QString &value);
    void read_localeName();
    void write_localeName();

    bool updateCheckerEnabled() const { return m_updateCheckerEnabled; }
    void set_updateCheckerEnabled(const bool &value);
    void read_updateCheckerEnabled();
    void write_updateCheckerEnabled();

    bool registerAsDefaultApp() const { return m_registerAsDefaultApp; }
    void set_registerAsDefaultApp(const bool &value);
    void read_registerAsDefaultApp();
    void write_registerAsDefaultApp();

    // Direct keys.
    int get_lastScreen() const;
    void set_lastScreen(const int &value);

    QString get_updateCheckerShowedVersion() const;
    void set_updateCheckerShowedVersion(const QString &value);

    bool get_checkIsNotDefault() const;
    void set_checkIsNotDefault(const bool &value);

    QString get_lastOpenFilePath() const;
    void set_lastOpenFilePath(const QString &value);

    // Address of the update service; empty (the default) means no update request is made.
    QString get_updateCheckUrl() const;
    void set_updateCheckUrl(const QString &value);

    // The constant shared with the update service for the request hash.
    QString get_updateHashConstant() const;
    void set_updateHashConstant(const QString &value);

    // Values protected for the current user (platform secrets layer). A value that cannot be
    // decrypted reads as empty; nothing is ever stored in the clear.
    QByteArray getEncryptedValue(const QString &key);
    void setEncryptedValue(const QString &key, const QByteArray &plain);

public slots:
    virtual void readSettings();
    virtual void writeSettings();

signals:
    void localeNameChanged(const QString &localeName);
    void lastScreenChanged(int lastScreen);
    void updateCheckerEnabledChanged(bool updateCheckerEnabled);
    void updateCheckerShowedVersionChanged(const QString &updateCheckerShowedVersion);
    void registerAsDefaultAppChanged(bool registerAsDefaultApp);
    void checkIsNotDefaultChanged(bool checkIsNotDefault);
    void lastOpenFilePathChanged(const QString &lastOpenFilePath);
    void updateCheckUrlChanged(const QString &updateCheckUrl);
    void updateHashConstantChanged(const QString &updateHashConstant);

protected:
    // The accessors' building blocks, for subclasses with keys of their own.
    template <typename T> T readKey(const QString &key, const T &defaultValue) const;
    template <typename T> bool writeKeyIfChanged(const QString &key, const T &value);
    template <typename T> void writeKey(const QString &key, const T &value);
    template <typename T> bool setCached(const QString &key, T &member, const T &value);

private:
    QString m_localeName;
    bool m_updateCheckerEnabled = true;
    bool m_registerAsDefaultApp = true;
};

#include "vordesktopapp/vorsettings_impl.h"
