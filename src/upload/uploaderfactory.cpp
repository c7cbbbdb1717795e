/*
 * Turns a service name into a new uploader: the name is lower-cased and compared with three fixed
 * names, so "YouTube" and "DROPBOX" match while a name with spaces around it gives null.
 */
#include "upload/uploaderfactory.h"

#include "upload/dropboxupload.h"
#include "upload/googledriveuploader.h"
#include "upload/youtubeuploader.h"

BaseUploader *createUploader(const QString &serviceName)
{
    const QString name = serviceName.toLower();
    if (name.isEmpty())
        return nullptr;
    if (name == QLatin1String("youtube"))
        return new YoutubeUploader;
    if (name == QLatin1String("googledrive"))
        return new GoogleDriveUploader;
    if (name == QLatin1String("dropbox"))
        return new DropboxUpload;
    return nullptr;
}
