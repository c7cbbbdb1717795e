#pragma once

#include <QString>

class MediaLibraryItem;

// Tests one media file extracted from a project package and fills the item with what it found:
// kind, file information, media properties. Same contract as the media importer's importFile:
// true for an accepted file; "%1 (Not supprted format)" as error text for an unsupported one;
// "%1 (Audio decoder not found)" as restriction text when the audio cannot be decoded (a video
// is still accepted, an audio file is not). Any thread.
bool checkPackagedMediaFile(const QString &path, MediaLibraryItem &item, QString &errorText,
                            QString &restrictionText);
