#pragma once

#include <QObject>
#include <QString>

// One upload of an exported video to one online service. It ends in exactly one of finished,
// failed or canceled; the owner deletes it once canBeDeleted() allows.
class BaseUploader : public QObject
{
    Q_OBJECT

public:
    explicit BaseUploader(QObject *parent = nullptr);
    ~BaseUploader() override;

public slots:
    // Uploads the local file at the full path fileName; title is the name the user chose (may
    // be empty).
    virtual void startUpload(const QString &fileName, const QString &title) = 0;
    virtual bool canBeDeleted();
    virtual void abort() = 0;
    virtual QString serviceName();
    virtual int serviceId();

signals:
    void failed(const QString &error);
    void progress(int percent);
    void finished(const QString &fileId, const QString &fileUrl);
    void started();
    void canceled();
};
