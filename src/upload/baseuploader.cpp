/*
 * Defaults of the uploader base: construction and destruction are logged with the instance
 * address, and every instance may be deleted at once.
 */
#include "upload/baseuploader.h"

#include "shared/logger.h"

BaseUploader::BaseUploader(QObject *parent) : QObject(parent)
{
    qCDebug(lcUploadBase) << "Instance created:" << static_cast<void *>(this);
}

BaseUploader::~BaseUploader()
{
    qCDebug(lcUploadBase) << "Instance destroyed:" << static_cast<void *>(this);
}

bool BaseUploader::canBeDeleted()
{
    return true;
}

QString BaseUploader::serviceName()
{
    return QStringLiteral("Uploader");
}

int BaseUploader::serviceId()
{
    return 0;
}
