#include "upload/servicenetworkaccess.h"

#include <QNetworkRequest>
#include <QSslCertificate>

ServiceNetworkAccess::ServiceNetworkAccess(QObject *parent)
    : QNetworkAccessManager(parent), m_ssl(QSslConfiguration::defaultConfiguration())
{}

bool ServiceNetworkAccess::addCaBundle(const QString &path)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    m_ssl.setCaCertificates(m_ssl.caCertificates() + certificates);
    m_extraTrust = true;
    return true;
}

QNetworkReply *ServiceNetworkAccess::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData)
{
    if (!m_extraTrust)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest trusted(request);
    trusted.setSslConfiguration(m_ssl);
    return QNetworkAccessManager::createRequest(op, trusted, outgoingData);
}
