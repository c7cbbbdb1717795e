#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Runs one upload at a time to a service ("Youtube", "GoogleDrive" or "DropBox"). The uploaders
// are still to come: an accepted upload runs until the event loop turns and then ends.
class UploadController : public QObject
{
    Q_OBJECT

public:
    explicit UploadController(QObject *parent = nullptr);
    ~UploadController() override;

    // False, with a warning, while another upload runs.
    bool upload(const QString &filePath, const QString &serviceName, const QString &title);
    bool isRunning() const;

    // What the latest accepted upload was asked to send.
    QString filePath() const;
    QString serviceName() const;
    QString title() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
