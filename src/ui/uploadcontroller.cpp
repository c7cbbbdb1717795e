#include "uploadcontroller.h"

#include "shared/logger.h"

#include <QTimer>

class UploadController::Private
{
public:
    bool running = false;
    QString filePath;
    QString serviceName;
    QString title;
};

UploadController::UploadController(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{}

UploadController::~UploadController() = default;

bool UploadController::upload(const QString &filePath, const QString &serviceName,
                              const QString &title)
{
    if (d->running) {
        qCWarning(lcUploadController) << "Upload is already running, refused:" << serviceName;
        return false;
    }
    d->running = true;
    d->filePath = filePath;
    d->serviceName = serviceName;
    d->title = title;
    qCInfo(lcUploadController) << "Upload started:" << serviceName;
    QTimer::singleShot(0, this, [this] { d->running = false; });
    return true;
}

bool UploadController::isRunning() const
{
    return d->running;
}

QString UploadController::filePath() const
{
    return d->filePath;
}

QString UploadController::serviceName() const
{
    return d->serviceName;
}

QString UploadController::title() const
{
    return d->title;
}
