#pragma once

#include "platform/common/result.h"

#include <QByteArray>
#include <QString>

namespace plat {

// Protects small values (tokens, passwords) for the current user: AES-256-GCM under a random
// 256-bit key kept in a file that only the user can read. A blob protected with one key file
// cannot be read with another; a damaged or foreign blob gives no data, never the blob itself.
class SecretStore
{
public:
    explicit SecretStore(const QString &keyFilePath = defaultKeyFilePath());

    // "<application data folder>/secret.key".
    static QString defaultKeyFilePath();

    QString keyFilePath() const { return m_keyFilePath; }

    // Empty input gives an empty blob. Creates the key file (mode 0600) when it does not exist.
    Result protect(const QByteArray &plain, QByteArray *blob) const;
    // Never creates a key file. Fails with kBadBlob when the blob does not authenticate.
    Result unprotect(const QByteArray &blob, QByteArray *plain) const;

    // Blob does not authenticate under this key (EBADMSG).
    static const Result kBadBlob;

    // The number a log line shows for a result: the OS error number for errno-based results,
    // else the result itself.
    static quint32 errorNumber(Result r);

private:
    Result loadKey(bool create, QByteArray *key) const;

    QString m_keyFilePath;
};

} // namespace plat
