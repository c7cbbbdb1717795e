#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <initializer_list>

class QSettings;

// Addresses and credentials of the online services, kept in the settings group "services".
// Addresses are the scheme and host (and port) of each service; the paths are the uploaders'
// own. Only https addresses count. Credentials have no built-in values: an upload whose service
// lacks one is refused before anything is sent.
class ServiceSettings
{
public:
    enum Address {
        GoogleAuthorization,
        GoogleToken,
        YoutubeUpload,
        YoutubeSite,
        DriveUpload,
        DropboxWeb,
        DropboxApi,
        DropboxContent,
        DropboxSite,
    };
    enum Credential {
        GoogleClientId,
        GoogleClientSecret,
        DropboxAppKey,
        DropboxAppSecret,
    };

    // The application's settings; none when the application has no settings object.
    ServiceSettings();
    explicit ServiceSettings(QSettings *store);

    static QString key(Address address);
    static QString key(Credential credential);
    static QString defaultAddress(Address address);

    // The service address followed by pathAndQuery; an invalid URL when the address setting is
    // not an https address with a host.
    QUrl url(Address address, const QString &pathAndQuery = QString()) const;
    QString credential(Credential credential) const;

    // The name of the program's folder in the user's Dropbox ("Vornaxa Video Editor").
    QString dropboxAppFolder() const;
    // A PEM file whose certificates are trusted besides the system's; empty for none.
    QString extraCaBundle() const;

    // Whether every listed address is valid and every listed credential set. Logs the key of
    // each one that is not (never a value).
    bool isConfigured(std::initializer_list<Address> addresses,
                      std::initializer_list<Credential> credentials) const;
    // The keys (within the group) of the listed settings that are missing or not valid.
    QStringList missingKeys(std::initializer_list<Address> addresses,
                            std::initializer_list<Credential> credentials) const;

    // The settings group that holds these keys ("services").
    static QString group();
    // The file the settings live in; empty without a settings object.
    QString fileName() const;

private:
    QString value(const QString &key, const QString &defaultValue = QString()) const;

    QSettings *m_store = nullptr;
};
