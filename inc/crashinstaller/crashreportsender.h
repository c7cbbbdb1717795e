#pragma once

#include "crashinstaller/crashinstaller.h"

#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

class QNetworkAccessManager;

// Uploads one completed crash report as a multipart POST. Only https addresses are used:
// reports carry logs and project files and never travel in the clear.
class CrashReportSender : public QObject
{
    Q_OBJECT
public:
    explicit CrashReportSender(QObject *parent = nullptr);
    ~CrashReportSender() override;

    static bool isAllowedUrl(const QUrl &url);

    // Trust settings for the connection (tests pin their own certificate).
    void setSslConfiguration(const QSslConfiguration &config);

    // Blocks (with a local event loop) until the server answered or timeoutMs passed. False for a
    // refused address, a network or TLS error, or a reply other than 2xx.
    bool send(const CrashInstaller::PendingReport &report, const QUrl &url, int timeoutMs,
              QString *error = nullptr);

private:
    QNetworkAccessManager *m_network;
    QSslConfiguration m_ssl;
};
