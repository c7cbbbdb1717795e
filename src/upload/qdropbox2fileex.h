#pragma once

#include "upload/dropboxentityinfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class DropboxClient;
class QEventLoop;
class QFile;
class QNetworkReply;
class QTimer;
class QUrl;

// Carries one local file into the user's Dropbox: up to 4 MiB in one request, a larger file
// through an upload session in 4 MiB chunks, one request and one chunk in memory at a time.
// Each call blocks its caller in a local event loop until the transfer is over; events (and a
// cancel through slot_abort) are processed meanwhile. Every step checks its answer, and the
// upload succeeds only on a 2xx answer of its single request or its finish.
class QDropbox2FileEx : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kChunkSize = 4194304;

    explicit QDropbox2FileEx(DropboxClient *api, QObject *parent = nullptr);
    ~QDropbox2FileEx() override;

    // A step whose connection dropped is sent again, from the last byte the service
    // acknowledged, this often, after 1, 2 and 4 back-off units.
    static constexpr int kMaxResends = 3;

    // Uploads what remains to be read of file to path. True when the service confirmed that it
    // stored it; else signal_errorOccurred has reported why.
    bool uploadDataToFile(QFile *file, const QString &path, bool overwrite);

    // The back-off unit, 1000 ms; tests shorten it.
    static int resendDelayMs();
    static void setResendDelayMs(int ms);
    // The stored file as the single upload or the finish answered it.
    DropboxEntityInfo uploadedMetadata() const { return m_metadata; }
    // Asks the service for the target path's metadata (blocking); empty on failure.
    DropboxEntityInfo metadata();

    // JSON text in which every character outside ASCII is escaped as \uXXXX, so that it can
    // travel in an HTTP header.
    static QByteArray headerJson(const QJsonObject &object);

public slots:
    void slot_abort();

signals:
    void signal_errorOccurred(int errorcode, const QString &errormessage);
    void signal_uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void signal_operationAborted();

private slots:
    void slot_networkRequestFinished(QNetworkReply *rply);
    void slot_uploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    enum class Step { None, Single, Start, Chunk, Metadata };

    bool putFile();
    void resultPutFile(QNetworkReply *reply);
    void sendNextChunk();
    // Sends the current step again after a dropped connection.
    void resend();
    // Whether a failed step is worth sending again: its connection dropped and the resends
    // are not used up. Schedules the resend when it is.
    bool scheduleResend(QNetworkReply *reply);
    void obtainMetadata();
    // Posts body with the bearer token and, when not empty, the Dropbox-API-arg header. False
    // when the client had no token.
    bool sendPOST(const QUrl &url, const QByteArray &contentType, const QByteArray &argument,
                  const QByteArray &body, Step step);
    // Ends the step with a failure reported at once.
    void failStep(int code, const QString &text);
    QJsonObject commitInfo() const;
    void startEventLoop();
    void stopEventLoop();

    DropboxClient *m_api;
    QString m_path;
    QEventLoop *m_loop = nullptr;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
    QByteArray m_lastAnswer;
    bool m_overwrite = true;
    bool m_autorename = false;
    QFile *m_file = nullptr;
    qint64 m_size = 0;
    QString m_sessionId;
    qint64 m_offset = 0;
    qint64 m_chunkLength = 0;
    Step m_step = Step::None;
    // The file position of the upload's first byte.
    qint64 m_start = 0;
    // Set only by the service's confirmation of the single upload or the session's finish: any
    // other end of the wait is no success.
    bool m_stored = false;
    bool m_abortRequested = false;
    QTimer *m_resendTimer = nullptr;
    int m_resends = 0;
    QPointer<QNetworkReply> m_reply;
    DropboxEntityInfo m_metadata;
};
