#include "upload/qdropbox2fileex.h"

#include "shared/logger.h"
#include "upload/dropboxclient.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QDropbox2FileEx::QDropbox2FileEx(DropboxClient *api, QObject *parent) : QObject(parent), m_api(api)
{}

QDropbox2FileEx::~QDropbox2FileEx() = default;

QByteArray QDropbox2FileEx::headerJson(const QJsonObject &object)
{
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            ascii += char(c.unicode());
        else
            ascii += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return ascii;
}

QJsonObject QDropbox2FileEx::commitInfo() const
{
    return QJsonObject{
        {QStringLiteral("path"), m_path},
        {QStringLiteral("mode"), m_overwrite ? QStringLiteral("overwrite") : QStringLiteral("add")},
        {QStringLiteral("autorename"), m_autorename},
        {QStringLiteral("mute"), true}};
}

bool QDropbox2FileEx::uploadDataToFile(QFile *file, const QString &path, bool overwrite)
{
    m_path = path;
    m_overwrite = overwrite;
    m_file = file;
    return putFile();
}

bool QDropbox2FileEx::putFile()
{
    m_lastErrorCode = 0;
    m_metadata = DropboxEntityInfo();
    m_size = m_file->size() - m_file->pos();
    m_offset = 0;
    m_sessionId.clear();
    const QByteArray octets("application/octet-stream");
    bool sent;
    if (m_size > kChunkSize)
        sent = sendPOST(m_api->contentUrl(QStringLiteral("/2/files/upload_session/start")), octets,
                        headerJson({{QStringLiteral("close"), false}}), QByteArray(), Step::Start);
    else
        sent = sendPOST(m_api->contentUrl(QStringLiteral("/2/files/upload")), octets,
                        headerJson(commitInfo()), m_file->read(m_size), Step::Single);
    if (!sent)
        return false;
    startEventLoop();
    if (m_lastErrorCode != 0) {
        emit signal_errorOccurred(m_lastErrorCode, m_lastErrorText);
        return false;
    }
    return true;
}

bool QDropbox2FileEx::sendPOST(const QUrl &url, const QByteArray &contentType,
                               const QByteArray &argument, const QByteArray &body, Step step)
{
    QNetworkRequest request;
    if (!m_api->createApiRequest(url, request))
        return false;
    request.setRawHeader("Content-Type", contentType);
    if (!argument.isEmpty())
        request.setRawHeader("Dropbox-API-arg", argument);
    QNetworkReply *reply = m_api->networkAccess()->post(request, body);
    m_reply = reply;
    m_step = step;
    connect(this, &QDropbox2FileEx::signal_operationAborted, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::uploadProgress, this, &QDropbox2FileEx::slot_uploadProgress);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply] { slot_networkRequestFinished(reply); });
    return true;
}

void QDropbox2FileEx::slot_networkRequestFinished(QNetworkReply *rply)
{
    rply->deleteLater();
    if (rply != m_reply)
        return;
    m_reply = nullptr;
    m_lastErrorCode = rply->error();
    if (m_step != Step::Metadata) {
        resultPutFile(rply);
        return;
    }
    if (rply->error() != QNetworkReply::NoError)
        m_lastErrorText = rply->errorString();
    else
        m_lastAnswer = rply->readAll();
    stopEventLoop();
}

void QDropbox2FileEx::failStep(int code, const QString &text)
{
    m_lastErrorCode = code;
    m_lastErrorText = text;
    emit signal_errorOccurred(code, text);
    stopEventLoop();
}

void QDropbox2FileEx::resultPutFile(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        stopEventLoop();
        m_lastErrorCode = QNetworkReply::OperationCanceledError;
        emit signal_errorOccurred(QNetworkReply::OperationCanceledError,
                                  QStringLiteral("Operation was canceled"));
        return;
    }
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject answer = document.object();
    if (status == 409) {
        QString text;
        if (answer.contains(QStringLiteral("user_message")))
            text = answer.value(QStringLiteral("user_message")).toString();
        else if (answer.contains(QStringLiteral("error_summary")))
            text = answer.value(QStringLiteral("error_summary")).toString();
        failStep(409, text);
        return;
    }
    // Anything but a 2xx answer fails the upload: an expired token, a server error or a lost
    // connection must not pass for a stored file.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qCWarning(lcUploadDropbox)
            << "Upload step failed, status" << status << "error" << reply->error();
        failStep(status != 0 ? status : int(reply->error()),
                 answer.value(QStringLiteral("error_summary")).toString());
        return;
    }
    m_lastErrorCode = 0;
    switch (m_step) {
    case Step::Start:
        m_sessionId = answer.value(QStringLiteral("session_id")).toString();
        if (m_sessionId.isEmpty()) {
            failStep(1, QStringLiteral("Dropbox API did not send an upload session."));
            return;
        }
        m_offset = 0;
        sendNextChunk();
        return;
    case Step::Chunk:
        m_offset += m_chunkLength;
        if (m_offset == m_size) {
            m_metadata = DropboxEntityInfo(answer);
            stopEventLoop();
            return;
        }
        sendNextChunk();
        return;
    default:
        m_metadata = DropboxEntityInfo(answer);
        stopEventLoop();
        return;
    }
}

void QDropbox2FileEx::sendNextChunk()
{
    const qint64 remaining = m_size - m_offset;
    m_chunkLength = qMin(remaining, kChunkSize);
    const QByteArray chunk = m_file->read(m_chunkLength);
    if (chunk.size() != m_chunkLength) {
        failStep(1, QStringLiteral("The source file could not be read."));
        return;
    }
    const QJsonObject cursor{{QStringLiteral("session_id"), m_sessionId},
                             {QStringLiteral("offset"), double(m_offset)}};
    QJsonObject argument{{QStringLiteral("cursor"), cursor}};
    QString path;
    if (remaining > kChunkSize) {
        path = QStringLiteral("/2/files/upload_session/append_v2");
        argument.insert(QStringLiteral("close"), false);
    } else {
        path = QStringLiteral("/2/files/upload_session/finish");
        argument.insert(QStringLiteral("commit"), commitInfo());
    }
    if (!sendPOST(m_api->contentUrl(path), "application/octet-stream", headerJson(argument), chunk,
                  Step::Chunk))
        failStep(1, QStringLiteral("No access token"));
}

void QDropbox2FileEx::slot_uploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    switch (m_step) {
    case Step::Start:
        return;
    case Step::Chunk:
        if (bytesTotal != 0)
            emit signal_uploadProgress(m_offset + bytesSent, m_size);
        return;
    default:
        emit signal_uploadProgress(bytesSent, bytesTotal);
        return;
    }
}

void QDropbox2FileEx::slot_abort()
{
    emit signal_operationAborted();
}

DropboxEntityInfo QDropbox2FileEx::metadata()
{
    obtainMetadata();
    return m_metadata;
}

void QDropbox2FileEx::obtainMetadata()
{
    m_metadata = DropboxEntityInfo();
    if (m_path.isEmpty() || m_path == QLatin1String("/")) {
        m_lastErrorCode = 1;
        m_lastErrorText = QStringLiteral("Metadata for the root folder is unsupported.");
        emit signal_errorOccurred(m_lastErrorCode, m_lastErrorText);
        return;
    }
    const QJsonObject query{{QStringLiteral("path"), m_path},
                            {QStringLiteral("include_media_info"), true},
                            {QStringLiteral("include_deleted"), true},
                            {QStringLiteral("include_has_explicit_shared_members"), true}};
    if (!sendPOST(m_api->apiUrl(QStringLiteral("/2/files/get_metadata")), "application/json",
                  QByteArray(), QJsonDocument(query).toJson(QJsonDocument::Compact),
                  Step::Metadata))
        return;
    startEventLoop();
    if (m_lastErrorCode != 0) {
        emit signal_errorOccurred(m_lastErrorCode, m_lastErrorText);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument answer = QJsonDocument::fromJson(m_lastAnswer, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_lastErrorCode = 1;
        m_lastErrorText =
            QStringLiteral("Dropbox API did not send correct answer for file/directory metadata.");
        emit signal_errorOccurred(m_lastErrorCode, m_lastErrorText);
        return;
    }
    m_metadata = DropboxEntityInfo(answer.object());
}

void QDropbox2FileEx::startEventLoop()
{
    if (!m_loop)
        m_loop = new QEventLoop(this);
    m_loop->exec();
}

void QDropbox2FileEx::stopEventLoop()
{
    if (m_loop)
        m_loop->exit(0);
}
