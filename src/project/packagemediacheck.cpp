/*
 * Decides whether a media file taken from a project package can be used, and records what it
 * learns in the given library item. The entry point sets the item's file information, title and
 * kind, then sends images to the photo check and other files, after a stream probe, to the video
 * and audio checks. Each check returns bit flags, and a video with audio combines both results
 * with OR. checkPackagedMediaFile turns the combined flags into acceptance, an error text or a
 * restriction text. Nothing is kept between calls.
 */
#include "project/packagemediacheck.h"

#include "application.h"
#include "core/ffreaderaudio.h"
#include "core/mfhelper.h"
#include "core/mfreaderaudio.h"
#include "core/mfreadervideo.h"
#include "core/time.h"
#include "repositories/medialibraryitem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// Bits a check returns; zero means every check that ran passed.
enum MediaCheckFlags {
    MediaCheckDone = 0,
    MediaCheckUnsupported = 1,
    MediaCheckNoVideo = 2,
    MediaCheckNoAudioDecoder = 4,
    MediaCheckImageFormat = 32,
    MediaCheckImageData = 64,
};

// Records the detected format, the stored orientation and the full size, then decodes a small
// thumbnail to show the data is readable. The format comes from the content, so a mislabelled
// suffix does not change the result; an empty or unsupported format stops before any decode.
int mediaCheckPhoto(const QString &path, MediaLibraryItem &item)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    item.properties.insert(MediaLibraryItemProperties::ActualFormat, format);
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        return MediaCheckImageFormat;
    // Only quarter turns become a Rotation property; identity and mirrored transformations add
    // none.
    if (reader.supportsOption(QImageIOHandler::ImageTransformation)) {
        switch (reader.transformation()) {
        case QImageIOHandler::TransformationRotate180:
            item.properties.insert(MediaLibraryItemProperties::Rotation, 180);
            break;
        case QImageIOHandler::TransformationRotate90:
            item.properties.insert(MediaLibraryItemProperties::Rotation, 90);
            break;
        case QImageIOHandler::TransformationRotate270:
            item.properties.insert(MediaLibraryItemProperties::Rotation, 270);
            break;
        default:
            break;
        }
    }
    QImage image;
    // Decoding at a reduced size keeps the check cheap: 4000 x 3000 is read as 128 x 96. An
    // invalid reported size leaves the image null, so the check returns MediaCheckImageData.
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize size = reader.size();
        if (size.isValid()) {
            item.properties.insert(MediaLibraryItemProperties::ImageSize, size);
            reader.setScaledSize(size.scaled(128, 128, Qt::KeepAspectRatio));
            image = reader.read();
        }
    } else {
        // Without a size option the whole image is decoded at full size.
        image.load(path);
        if (!image.isNull())
            item.properties.insert(MediaLibraryItemProperties::ImageSize, image.size());
    }
    return image.isNull() ? MediaCheckImageData : MediaCheckDone;
}

// Tries the platform reader first and, when it fails or does not report itself opened, closes it
// and tries the fallback reader. HasAudioSubtrack is always written, true only when one of the two
// opened.
int mediaCheckAudio(const QString &path, MediaLibraryItem &item)
{
    mfreaderaudio primary;
    ffreaderaudio fallback;
    IAudioReader *reader = &primary;
    if (!plat::succeeded(primary.open(path)) || !primary.isOpened()) {
        primary.close();
        reader = &fallback;
        if (!plat::succeeded(fallback.open(path)) || !fallback.isOpened())
            reader = nullptr;
    }
    if (reader) {
        item.properties.insert(MediaLibraryItemProperties::AudioCodec,
                               mfhelper::getCodecNameByFFMPEG(QFileInfo(path).absoluteFilePath(),
                                                              mfhelper::MediaType::Audio));
        // Only audio clips take their duration from here; a video's duration comes from
        // mediaCheckVideo.
        if (item.type == Enums::AudioClip)
            item.properties.insert(MediaLibraryItemProperties::Duration,
                                   QVariant::fromValue(Time(reader->duration())));
        reader->close();
    }
    item.properties.insert(MediaLibraryItemProperties::HasAudioSubtrack, reader != nullptr);
    return reader ? MediaCheckDone : MediaCheckNoAudioDecoder;
}

// Returns MediaCheckNoVideo when the reader cannot open the file or finds no video stream;
// otherwise records rotation, original size, codec and the same duration under both Duration and
// ActualDuration.
int mediaCheckVideo(const QString &path, MediaLibraryItem &item)
{
    mfreadervideo reader;
    if (!plat::succeeded(reader.open(path, false, true, -1)) || !reader.hasVideoStream()) {
        reader.close();
        return MediaCheckNoVideo;
    }
    item.properties.insert(MediaLibraryItemProperties::Rotation, reader.rotation());
    item.properties.insert(MediaLibraryItemProperties::ImageSize, reader.originalSize());
    const Time duration(reader.duration());
    item.properties.insert(MediaLibraryItemProperties::Duration, QVariant::fromValue(duration));
    item.properties.insert(MediaLibraryItemProperties::ActualDuration,
                           QVariant::fromValue(duration));
    item.properties.insert(MediaLibraryItemProperties::VideoCodec,
                           mfhelper::getCodecNameByFFMPEG(QFileInfo(path).absoluteFilePath(),
                                                          mfhelper::MediaType::Video));
    reader.close();
    return MediaCheckDone;
}

// The kind is reset to undefined first, so a file the stream probe cannot read stays undefined.
// The lower-cased suffix alone decides whether a file goes to the photo check.
int mediaCheckFile(const QString &path, MediaLibraryItem &item)
{
    const QFileInfo info(path);
    item.type = Enums::UndefinedClip;
    item.fileInfo = info;
    item.title = info.completeBaseName();
    if (supportedImageExtensions().contains(info.suffix().toLower())) {
        item.type = Enums::PhotoClip;
        return mediaCheckPhoto(path, item);
    }
    quint32 streams = 0;
    qint32 hasAudio = 0;
    qint32 hasVideo = 0;
    quint64 duration = 0;
    if (!plat::succeeded(mfhelper::getFileInfo(path, &streams, &hasAudio, &hasVideo, &duration)))
        return MediaCheckUnsupported;
    // Video wins over audio: the kind is VideoClip even with audio, and a video whose audio cannot
    // be decoded yields MediaCheckNoAudioDecoder alone.
    if (hasVideo) {
        item.type = Enums::VideoClip;
        int result = mediaCheckVideo(path, item);
        if (hasAudio)
            result |= mediaCheckAudio(path, item);
        return result;
    }
    if (hasAudio) {
        item.type = Enums::AudioClip;
        return mediaCheckAudio(path, item);
    }
    // The probe succeeded but reported neither stream.
    return MediaCheckNoVideo;
}

} // namespace

// Error flags are tested before the audio flag, so for MediaCheckNoVideo |
// MediaCheckNoAudioDecoder (6) the file is rejected with an error text and no restriction text.
bool checkPackagedMediaFile(const QString &path, MediaLibraryItem &item, QString &errorText,
                            QString &restrictionText)
{
    const int flags = mediaCheckFile(path, item);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (flags == MediaCheckDone)
        return true;
    if (flags & (MediaCheckUnsupported | MediaCheckNoVideo | MediaCheckImageData)) {
        errorText =
            QCoreApplication::translate("MainWindow_MediaLibrary", "%1 (Not supprted format)")
                .arg(absolute);
        return false;
    }
    // Reached only when the audio decoder is the sole problem: a video is accepted with the
    // restriction text, an audio clip is rejected with only restrictionText set.
    if (flags & MediaCheckNoAudioDecoder) {
        restrictionText =
            QCoreApplication::translate("MainWindow_MediaLibrary", "%1 (Audio decoder not found)")
                .arg(absolute);
        return item.type == Enums::VideoClip;
    }
    // Reached for flags outside the tested bits, such as MediaCheckImageFormat, with neither text
    // set.
    return false;
}
