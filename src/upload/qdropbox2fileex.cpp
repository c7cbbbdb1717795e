/*
 * Moves a file into Dropbox through the v2 content endpoints while its caller waits in a local
 * QEventLoop. uploadDataToFile sets the target and the file. putFile then picks either a single
 * /2/files/upload, for up to kChunkSize bytes, or an upload session: start, append_v2 chunks, then
 * finish with the commit info. Each answer arrives in slot_networkRequestFinished, which passes
 * upload steps to resultPutFile. That method sends the next step, schedules a resend after a
 * dropped connection, or ends the loop through failStep or a confirmed store. m_reply marks the
 * one request whose answer counts, and metadata() reuses the same loop for a get_metadata query.
 */
#include "upload/qdropbox2fileex.h"

#include "shared/logger.h"
#include "upload/dropboxclient.h"
#include "upload/servicenetworkaccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Shared by all instances: the back-off unit for resends, changed through setResendDelayMs.
int g_resendDelayMs = 1000;

// The connection ended under the request; the service may have kept part of it, and the next
// attempt starts where its last acknowledgement ended.
bool connectionDropped(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    // Every other error, including a cancel or an error code from an HTTP status, is not sent
    // again.
    default:
        return false;
    }
}

} // namespace

QDropbox2FileEx::QDropbox2FileEx(DropboxClient *api, QObject *parent) : QObject(parent), m_api(api)
{}

QDropbox2FileEx::~QDropbox2FileEx() = default;

int QDropbox2FileEx::resendDelayMs()
{
    return g_resendDelayMs;
}

void QDropbox2FileEx::setResendDelayMs(int ms)
{
    g_resendDelayMs = ms;
}

QByteArray QDropbox2FileEx::headerJson(const QJsonObject &object)
{
    // Compact output keeps the header value on one line.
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
    // m_overwrite chooses between the service's overwrite and add modes; mute is always sent as
    // true.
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
    // The upload covers only what follows the file's current position: a 10 MiB file opened at 1
    // MiB sends 9 MiB. m_start lets a resend seek back there.
    m_start = m_file->pos();
    m_size = m_file->size() - m_start;
    m_offset = 0;
    m_sessionId.clear();
    m_stored = false;
    m_resends = 0;
    const QByteArray octets("application/octet-stream");
    bool sent;
    // Only a size strictly above kChunkSize needs a session; exactly 4194304 bytes still go in one
    // request.
    if (m_size > kChunkSize)
        sent = sendPOST(m_api->contentUrl(QStringLiteral("/2/files/upload_session/start")), octets,
                        headerJson({{QStringLiteral("close"), false}}), QByteArray(), Step::Start);
    else
        sent = sendPOST(m_api->contentUrl(QStringLiteral("/2/files/upload")), octets,
                        headerJson(commitInfo()), m_file->read(m_size), Step::Single);
    // False here means there was no token: nothing was sent, and no loop is entered.
    if (!sent)
        return false;
    // Blocks here until stopEventLoop ends the wait; the outcome is then read from the members.
    startEventLoop();
    if (m_lastErrorCode != 0) {
        emit signal_errorOccurred(m_lastErrorCode, m_lastErrorText);
        return false;
    }
    if (!m_stored) {
        // The wait ended without the service's word (the application quitting ends every
        // loop): nothing is known to be stored, and nothing more is sent.
        if (QNetworkReply *inFlight = m_reply) {
            m_reply = nullptr;
            // Clearing m_reply before the abort makes slot_networkRequestFinished ignore the
            // aborted reply's finished signal.
            inFlight->abort();
        }
        m_lastErrorCode = 1;
        m_lastErrorText = QStringLiteral("The upload ended before Dropbox confirmed it.");
        qCWarning(lcUploadDropbox) << m_lastErrorText;
        emit signal_errorOccurred(m_lastErrorCode, m_lastErrorText);
        return false;
    }
    return true;
}

bool QDropbox2FileEx::sendPOST(const QUrl &url, const QByteArray &contentType,
                               const QByteArray &argument, const QByteArray &body, Step step)
{
    QNetworkRequest request;
    // createApiRequest fails without a token; callers turn false into a "No access token" failure
    // or a plain false return.
    if (!m_api->createApiRequest(url, request))
        return false;
    request.setRawHeader("Content-Type", contentType);
    if (!argument.isEmpty())
        request.setRawHeader("Dropbox-API-arg", argument);
    QNetworkReply *reply = m_api->networkAccess()->post(request, body);
    // Only the latest reply is the current one. An older reply that finishes later is deleted and
    // ignored in slot_networkRequestFinished.
    m_reply = reply;
    m_step = step;
    // Every reply is tied to signal_operationAborted, so a cancel aborts whichever request is in
    // flight.
    connect(this, &QDropbox2FileEx::signal_operationAborted, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::uploadProgress, this, &QDropbox2FileEx::slot_uploadProgress);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply] { slot_networkRequestFinished(reply); });
    return true;
}

void QDropbox2FileEx::slot_networkRequestFinished(QNetworkReply *rply)
{
    // Every reply is scheduled for deletion here, current or not.
    rply->deleteLater();
    if (rply != m_reply)
        return;
    m_reply = nullptr;
    // Holds the reply's network error code; resultPutFile later sets it to 0 on a good answer, or
    // failStep sets its own code.
    m_lastErrorCode = rply->error();
    if (m_step != Step::Metadata) {
        resultPutFile(rply);
        return;
    }
    if (rply->error() != QNetworkReply::NoError)
        m_lastErrorText = ServiceNetworkAccess::failureText(rply);
    else
        m_lastAnswer = ServiceNetworkAccess::readAnswer(rply);
    stopEventLoop();
}

void QDropbox2FileEx::failStep(int code, const QString &text)
{
    m_lastErrorCode = code;
    m_lastErrorText = text;
    emit signal_errorOccurred(code, text);
    stopEventLoop();
}

bool QDropbox2FileEx::scheduleResend(QNetworkReply *reply)
{
    if (!connectionDropped(reply->error()))
        return false;
    if (m_resends >= kMaxResends) {
        qCWarning(lcUploadDropbox) << "Connection lost" << m_resends + 1 << "times, giving up";
        failStep(int(reply->error()),
                 QCoreApplication::translate(
                     "Errors_Uploader",
                     "The connection to the service was lost %1 times; the upload stopped at "
                     "%2 of %3 bytes.")
                     .arg(m_resends + 1)
                     .arg(m_offset)
                     .arg(m_size));
        return true;
    }
    // The delay doubles with each resend. With the 1000 ms unit, the first, second and third
    // resends wait 1000, 2000 and 4000 ms, and a fourth drop fails the step as lost 4 times.
    const int delay = g_resendDelayMs << m_resends;
    ++m_resends;
    qCWarning(lcUploadDropbox) << "Connection lost at byte" << m_offset << "- sending again in"
                               << delay << "ms";
    // The timer is created once and reused; being single-shot, each drop schedules exactly one
    // resend.
    if (!m_resendTimer) {
        m_resendTimer = new QTimer(this);
        m_resendTimer->setSingleShot(true);
        connect(m_resendTimer, &QTimer::timeout, this, &QDropbox2FileEx::resend);
    }
    m_resendTimer->start(delay);
    return true;
}

void QDropbox2FileEx::resend()
{
    // m_abortRequested stays set after slot_abort, so a resend that is still reached after a
    // cancel fails instead of sending.
    if (m_abortRequested) {
        failStep(QNetworkReply::OperationCanceledError, QStringLiteral("Operation was canceled"));
        return;
    }
    // Dropbox holds every byte before the offset it acknowledged, and nothing after it.
    if (!m_file->seek(m_start + (m_step == Step::Chunk ? m_offset : 0))) {
        failStep(1, QStringLiteral("The source file could not be read."));
        return;
    }
    const QByteArray octets("application/octet-stream");
    switch (m_step) {
    case Step::Chunk:
        sendNextChunk();
        return;
    case Step::Start:
        if (!sendPOST(m_api->contentUrl(QStringLiteral("/2/files/upload_session/start")), octets,
                      headerJson({{QStringLiteral("close"), false}}), QByteArray(), Step::Start))
            failStep(1, QStringLiteral("No access token"));
        return;
    default:
        if (!sendPOST(m_api->contentUrl(QStringLiteral("/2/files/upload")), octets,
                      headerJson(commitInfo()), m_file->read(m_size), Step::Single))
            failStep(1, QStringLiteral("No access token"));
        return;
    }
}

void QDropbox2FileEx::resultPutFile(QNetworkReply *reply)
{
    // Checked before the cancel branch because these aborts also report OperationCanceledError;
    // they must fail with their own text and never be resent or pass for a user's cancel.
    if (ServiceNetworkAccess::stalled(reply) || ServiceNetworkAccess::answerTooLarge(reply)) {
        failStep(int(reply->error()), ServiceNetworkAccess::failureText(reply));
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // A user's cancel ends the wait with the cancel code, so putFile returns false.
        stopEventLoop();
        m_lastErrorCode = QNetworkReply::OperationCanceledError;
        emit signal_errorOccurred(QNetworkReply::OperationCanceledError,
                                  QStringLiteral("Operation was canceled"));
        return;
    }
    if (scheduleResend(reply))
        return;
    const QByteArray body = ServiceNetworkAccess::readAnswer(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject answer = document.object();
    if (status == 409 && m_step == Step::Chunk && m_resends > 0) {
        // The connection dropped after Dropbox had taken the chunk: it names the offset it
        // holds, and the upload goes on from there.
        QJsonObject error = answer.value(QStringLiteral("error")).toObject();
        if (error.value(QStringLiteral(".tag")).toString() == QLatin1String("lookup_failed"))
            error = error.value(QStringLiteral("lookup_failed")).toObject();
        // The offset is a JSON number read as a double; -1 when it is absent makes the held >
        // m_offset test fail.
        const qint64 held = qint64(error.value(QStringLiteral("correct_offset")).toDouble(-1));
        // The held offset must pass m_offset, stay within m_size and be seekable; otherwise the
        // 409 falls through to the failure below. With m_offset 4194304 and held 8388608 in a 20
        // MiB upload, the third chunk is sent next.
        if (error.value(QStringLiteral(".tag")).toString() == QLatin1String("incorrect_offset") &&
            held > m_offset && held <= m_size && m_file->seek(m_start + held)) {
            qCWarning(lcUploadDropbox) << "Dropbox holds" << held << "bytes, going on from there";
            m_offset = held;
            sendNextChunk();
            return;
        }
    }
    // A 409 carries the service's own error. user_message is preferred over error_summary, and the
    // text stays empty when neither is present.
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
        // Status 0 means no HTTP answer arrived, so the network error code is reported instead.
        failStep(status != 0 ? status : int(reply->error()),
                 answer.value(QStringLiteral("error_summary")).toString());
        return;
    }
    m_lastErrorCode = 0;
    // A good answer resets the resend count, so each step gets its own full set of resends.
    m_resends = 0;
    switch (m_step) {
    case Step::Start:
        // The session id from start goes into every later chunk's cursor; an answer without one
        // fails the upload.
        m_sessionId = answer.value(QStringLiteral("session_id")).toString();
        if (m_sessionId.isEmpty()) {
            failStep(1, QStringLiteral("Dropbox API did not send an upload session."));
            return;
        }
        m_offset = 0;
        sendNextChunk();
        return;
    case Step::Chunk:
        // m_chunkLength is the size just acknowledged. The upload is done only when the offset
        // reaches m_size exactly, which happens on the finish request's answer.
        m_offset += m_chunkLength;
        if (m_offset == m_size) {
            m_metadata = DropboxEntityInfo(answer);
            m_stored = true;
            stopEventLoop();
            return;
        }
        sendNextChunk();
        return;
    default:
        m_metadata = DropboxEntityInfo(answer);
        m_stored = true;
        stopEventLoop();
        return;
    }
}

void QDropbox2FileEx::sendNextChunk()
{
    const qint64 remaining = m_size - m_offset;
    // Every chunk is kChunkSize except the last: a 10 MiB upload sends 4 MiB and 4 MiB through
    // append_v2, then 2 MiB with finish.
    m_chunkLength = qMin(remaining, kChunkSize);
    const QByteArray chunk = m_file->read(m_chunkLength);
    // A short read fails the step, since the cursor promises exactly m_chunkLength bytes at this
    // offset.
    if (chunk.size() != m_chunkLength) {
        failStep(1, QStringLiteral("The source file could not be read."));
        return;
    }
    const QJsonObject cursor{{QStringLiteral("session_id"), m_sessionId},
                             {QStringLiteral("offset"), double(m_offset)}};
    QJsonObject argument{{QStringLiteral("cursor"), cursor}};
    QString path;
    // When what remains fits in one chunk, finish closes the session and commits the file with
    // commitInfo.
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
    // The session start carries no file bytes, so it reports no progress.
    case Step::Start:
        return;
    case Step::Chunk:
        // A chunk's progress is reported over the whole upload: 1 MiB into the second 4 MiB chunk
        // of a 10 MiB upload reports 5 MiB of 10 MiB.
        if (bytesTotal != 0)
            emit signal_uploadProgress(m_offset + bytesSent, m_size);
        return;
    default:
        // The single upload and the metadata query pass the reply's own counts through.
        emit signal_uploadProgress(bytesSent, bytesTotal);
        return;
    }
}

void QDropbox2FileEx::slot_abort()
{
    // A cancel during a resend's back-off finds no reply to abort.
    m_abortRequested = true;
    if (m_resendTimer && m_resendTimer->isActive()) {
        m_resendTimer->stop();
        failStep(QNetworkReply::OperationCanceledError, QStringLiteral("Operation was canceled"));
        return;
    }
    // Otherwise the current reply is aborted; for an upload step, its finished signal then reaches
    // resultPutFile as OperationCanceledError.
    emit signal_operationAborted();
}

DropboxEntityInfo QDropbox2FileEx::metadata()
{
    // Blocks on its own request and loop, and it clears m_metadata first, so the confirmed upload
    // metadata is replaced.
    obtainMetadata();
    return m_metadata;
}

void QDropbox2FileEx::obtainMetadata()
{
    m_metadata = DropboxEntityInfo();
    // With no target path set, or for the root, the query is refused without any request.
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
    // For the Metadata step, slot_networkRequestFinished stores the answer or the failure text and
    // stops this loop; resultPutFile is not involved.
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
    // One loop is created lazily and reused for every wait of this object.
    if (!m_loop)
        m_loop = new QEventLoop(this);
    m_loop->exec();
}

void QDropbox2FileEx::stopEventLoop()
{
    // The exit code is not used; putFile and obtainMetadata read the outcome from the members.
    if (m_loop)
        m_loop->exit(0);
}
