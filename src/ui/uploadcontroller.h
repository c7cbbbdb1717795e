#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class BaseUploader;

// Runs the upload of one file to one online service at a time ("Youtube", "GoogleDrive" or
// "DropBox") in the program's progress dialog: the sign-in as a busy bar, the transfer as a
// percentage, the outcome as a notification and a message box. An uploader may still be busy
// in its own code when it reports its end, so ended uploaders are deleted by a 100 ms reaper
// once they allow it.
class UploadController : public QObject
{
    Q_OBJECT

public:
    explicit UploadController(QObject *parent = nullptr);
    // Aborts a running upload; every uploader still held is deleted later.
    ~UploadController() override;

    void upload(const QString &filePath, const QString &serviceName, const QString &title);
    // Ends the current upload's bookkeeping: its uploader joins the ones waiting for deletion.
    void releaseUploader();
    // The reaper: deletes the ended uploaders that allow it and stops when none is left.
    void deleteFinishedUploaders();

    // Makes the uploaders in place of createUploader (tests); an empty function restores it.
    using UploaderFactory = std::function<BaseUploader *(const QString &serviceName)>;
    static void setUploaderFactory(UploaderFactory factory);

    // The class of an upload error as the usage metric carries it: "authorization", "network",
    // "service" or "file". The error text itself may hold names or paths and never leaves.
    static QString errorClass(const QString &error);

private:
    class Private;
    std::unique_ptr<Private> d;
};
