/*
 * Reads the online services' addresses and credentials from a settings store, every key under the
 * "services/" prefix, falling back to built-in https roots for addresses and to nothing for
 * credentials. Values are trimmed when read. url() accepts an address only when it is a bare https
 * root and then appends the caller's path, so a bad setting yields an invalid URL and no request.
 * isConfigured and missingKeys run the same checks over a caller's list: the first logs and
 * answers yes or no, the second names the keys that fail.
 */
#include "upload/servicesettings.h"

#include "platform/files/guardedsettings.h"
#include "shared/logger.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QSettings>

namespace {

// The trailing slash lets key() build full keys by concatenation; group() and missingKeys strip it
// again by its length.
const QString kGroup = QStringLiteral("services/");

} // namespace

ServiceSettings::ServiceSettings()
{
    // Without an application instance the store stays null, so every address is its default and
    // every credential empty.
    VorApplication *app = VorApplication::instance();
    m_store = app ? app->settings() : nullptr;
}

ServiceSettings::ServiceSettings(QSettings *store) : m_store(store) {}

// Each address has its own key, e.g. DropboxApi gives "services/dropboxApiAddress".
QString ServiceSettings::key(Address address)
{
    switch (address) {
    case GoogleAuthorization:
        return kGroup + QStringLiteral("googleAuthorizationAddress");
    case GoogleToken:
        return kGroup + QStringLiteral("googleTokenAddress");
    case YoutubeUpload:
        return kGroup + QStringLiteral("youtubeUploadAddress");
    case YoutubeSite:
        return kGroup + QStringLiteral("youtubeSiteAddress");
    case DriveUpload:
        return kGroup + QStringLiteral("driveUploadAddress");
    case DropboxWeb:
        return kGroup + QStringLiteral("dropboxWebAddress");
    case DropboxApi:
        return kGroup + QStringLiteral("dropboxApiAddress");
    case DropboxContent:
        return kGroup + QStringLiteral("dropboxContentAddress");
    case DropboxSite:
        return kGroup + QStringLiteral("dropboxSiteAddress");
    }
    // Only a value outside the enumeration gets here, and it yields an empty key.
    return QString();
}

QString ServiceSettings::key(Credential credential)
{
    switch (credential) {
    case GoogleClientId:
        return kGroup + QStringLiteral("googleClientId");
    case GoogleClientSecret:
        return kGroup + QStringLiteral("googleClientSecret");
    case DropboxAppKey:
        return kGroup + QStringLiteral("dropboxAppKey");
    case DropboxAppSecret:
        return kGroup + QStringLiteral("dropboxAppSecret");
    }
    return QString();
}

// Several addresses share a root: GoogleToken, YoutubeUpload and DriveUpload all default to the
// same host, and the uploaders tell them apart by the paths they append.
QString ServiceSettings::defaultAddress(Address address)
{
    switch (address) {
    case GoogleAuthorization:
        return QStringLiteral("https://accounts.google.com");
    case GoogleToken:
    case YoutubeUpload:
    case DriveUpload:
        return QStringLiteral("https://www.googleapis.com");
    case YoutubeSite:
        return QStringLiteral("https://www.youtube.com");
    case DropboxWeb:
    case DropboxSite:
        return QStringLiteral("https://www.dropbox.com");
    case DropboxApi:
        return QStringLiteral("https://api.dropboxapi.com");
    case DropboxContent:
        return QStringLiteral("https://content.dropboxapi.com");
    }
    return QString();
}

QString ServiceSettings::value(const QString &key, const QString &defaultValue) const
{
    return m_store ? m_store->value(key, defaultValue).toString().trimmed() : defaultValue;
}

QUrl ServiceSettings::url(Address address, const QString &pathAndQuery) const
{
    QString base = value(key(address), defaultAddress(address));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // StrictMode makes a malformed setting invalid instead of repairing it.
    const QUrl root(base, QUrl::StrictMode);
    if (!root.isValid() || root.scheme() != QLatin1String("https") || root.host().isEmpty() ||
        !root.path().isEmpty() || root.hasQuery() || root.hasFragment() ||
        !root.userInfo().isEmpty())
        return QUrl();
    // The path is joined as text and parsed tolerantly, since callers pass ready query strings
    // such as "?part=snippet".
    return QUrl(base + pathAndQuery, QUrl::TolerantMode);
}

QString ServiceSettings::credential(Credential credential) const
{
    // Credentials have no default: an unset key gives an empty string.
    return value(key(credential));
}

QString ServiceSettings::dropboxAppFolder() const
{
    // Unlike the credentials, the folder name has a built-in value.
    return value(kGroup + QStringLiteral("dropboxAppFolder"),
                 QStringLiteral("Vornaxa Video Editor"));
}

QString ServiceSettings::extraCaBundle() const
{
    return value(kGroup + QStringLiteral("extraCaBundle"));
}

bool ServiceSettings::isConfigured(std::initializer_list<Address> addresses,
                                   std::initializer_list<Credential> credentials) const
{
    // Every entry is checked even after a failure, so one call logs every setting that is missing.
    bool ok = true;
    for (Address a : addresses) {
        if (!url(a).isValid()) {
            // Only the key goes to the log, never the setting's value.
            qCWarning(lcUploadBaseOAuth2) << "Not an https service address:" << key(a);
            ok = false;
        }
    }
    for (Credential c : credentials) {
        if (credential(c).isEmpty()) {
            qCWarning(lcUploadBaseOAuth2) << "Service credential not set:" << key(c);
            ok = false;
        }
    }
    return ok;
}

QStringList ServiceSettings::missingKeys(std::initializer_list<Address> addresses,
                                         std::initializer_list<Credential> credentials) const
{
    QStringList keys;
    // Addresses come first, then credentials, each in the caller's order; the prefix is cut off,
    // so an entry reads like "dropboxAppKey".
    for (Address a : addresses)
        if (!url(a).isValid())
            keys << key(a).mid(kGroup.size());
    for (Credential c : credentials)
        if (credential(c).isEmpty())
            keys << key(c).mid(kGroup.size());
    return keys;
}

QString ServiceSettings::group()
{
    return kGroup.left(kGroup.size() - 1);
}

QString ServiceSettings::fileName() const
{
    // The settings keep their values in a copy in memory: the user is told of the file on disk.
    if (const auto *guarded = qobject_cast<const plat::files::GuardedSettings *>(m_store))
        return guarded->fileName();
    // Without a store there is no file to name.
    return m_store ? m_store->fileName() : QString();
}
