#pragma once

#include <QString>

class BaseUploader;

// A new uploader for the service name ("Youtube", "GoogleDrive", "DropBox", in any letter
// case), without parent, owned by the caller; null for an empty or unknown name.
BaseUploader *createUploader(const QString &serviceName);
