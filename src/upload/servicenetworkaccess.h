#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>

// The network access of an uploader. Every request is verified against the system's
// certificates plus those of an optional extra bundle (which is how a private or test service
// is trusted); verification is never switched off.
class ServiceNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit ServiceNetworkAccess(QObject *parent = nullptr);

    // Adds the certificates of a PEM file to the trusted ones. False when it holds none.
    bool addCaBundle(const QString &path);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    QSslConfiguration m_ssl;
    bool m_extraTrust = false;
};
