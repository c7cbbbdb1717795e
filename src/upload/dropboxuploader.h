#pragma once

#include <QObject>
#include <QString>

class DropboxClient;

// Drives one transfer of a local file into the program's Dropbox folder.
class DropboxUploader : public QObject
{
    Q_OBJECT

public:
    DropboxUploader(DropboxClient *api, QObject *parent = nullptr);

    // Transfers the file to "/" + fileName; returns when the transfer is over, having emitted
    // finished with the stored path or failed.
    void upload(const QString &filePath, const QString &fileName);
    // Why the transfer failed, as the transfer reported it; empty when it gave no reason.
    QString errorText() const { return m_errorText; }

signals:
    void uploadProgress(qint64 uploadedBytes, qint64 totalBytes);
    void finished(const QString &path);
    void failed();
    void abort();

private:
    DropboxClient *m_api;
    QString m_filePath;
    QString m_destination;
    QString m_errorText;
};
