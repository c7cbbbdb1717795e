/*
 * Runs one Dropbox transfer for the owning uploader. It first checks that the source file exists
 * and can be opened, then hands the file to a QDropbox2FileEx, which blocks until the service
 * answers. The result becomes either finished, with the stored path, or failed. The abort signal
 * is wired to the transfer's slot_abort, so a cancel reaches it while its local event loop runs.
 */
#include "upload/dropboxuploader.h"

#include "shared/logger.h"
#include "upload/qdropbox2fileex.h"

#include <QFile>

DropboxUploader::DropboxUploader(DropboxClient *api, QObject *parent) : QObject(parent), m_api(api)
{}

void DropboxUploader::upload(const QString &filePath, const QString &fileName)
{
    qCDebug(lcUploadDropbox) << "Upload";
    m_filePath = filePath;
    // The destination always sits at the root of the program's folder: "clip.mp4" becomes
    // "/clip.mp4".
    m_destination = QStringLiteral("/") + fileName;
    QFile file(filePath);
    if (!file.exists()) {
        qCCritical(lcUploadDropbox).noquote()
            << "Uploader failed. " + QStringLiteral("Source file not found %1:").arg(filePath);
        emit failed();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcUploadDropbox).noquote()
            << "Uploader failed. " +
                   QStringLiteral("Can't open source file for reading %1:").arg(filePath);
        emit failed();
        return;
    }
    auto *transfer = new QDropbox2FileEx(m_api, this);
    connect(this, &DropboxUploader::abort, transfer, &QDropbox2FileEx::slot_abort);
    connect(transfer, &QDropbox2FileEx::signal_errorOccurred, this,
            [this](int, const QString &message) {
                // Only the first reported reason is kept; a later error does not replace it.
                if (m_errorText.isEmpty())
                    m_errorText = message;
                emit failed();
            });
    connect(transfer, &QDropbox2FileEx::signal_uploadProgress, this,
            [this](qint64 sent, qint64 total) {
                // Reports with a zero count are dropped, so a 0 of 0 update is not passed on.
                if (sent != 0 && total != 0)
                    emit uploadProgress(sent, total);
            });
    const bool stored = transfer->uploadDataToFile(&file, m_destination, true);
    file.close();
    // The finish (or single upload) answer decides: a later metadata query could find an
    // older file of the same name.
    if (stored) {
        const QString path = transfer->uploadedMetadata().path();
        // An answer without a path falls back to the requested destination.
        emit finished(path.isEmpty() ? m_destination : path);
    }
    transfer->deleteLater();
}
