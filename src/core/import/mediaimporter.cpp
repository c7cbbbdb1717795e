#include "core/import/mediaimporter.h"

#include "application.h"
#include "core/ffreaderaudio.h"
#include "core/mfhelper.h"
#include "core/mfreaderaudio.h"
#include "core/mfreadervideo.h"
#include "core/time.h"
#include "repositories/medialibraryitem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace {
namespace Props = MediaLibraryItemProperties;
} // namespace

mediaimporter::mediaimporter(QThreadPool *pool) : m_pool(pool)
{
    if (!m_pool) {
        m_pool = new QThreadPool;
        m_pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        m_ownsPool = true;
    }
}

mediaimporter::~mediaimporter()
{
    if (m_ownsPool) {
        m_pool->waitForDone();
        delete m_pool;
    }
}

bool mediaimporter::importFile(const QString &path, MediaLibraryItem &item, QString &errorText,
                               QString &restrictionText)
{
    const int flags = checkFile(path, item);
    if (flags == Done)
        return true;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (flags & (UnsupportedMedia | NoAudioVideo | ImageDataError)) {
        errorText =
            QCoreApplication::translate("MainWindow_MediaLibrary", "%1 (Not supprted format)")
                .arg(absolute);
        return false;
    }
    const bool video = item.type == Enums::VideoClip;
    if ((flags & AudioDecoderNotFound) && (video || item.type == Enums::AudioClip)) {
        restrictionText =
            QCoreApplication::translate("MainWindow_MediaLibrary", "%1 (Audio decoder not found)")
                .arg(absolute);
        return video;
    }
    return false;
}

int mediaimporter::checkFile(const QString &path, MediaLibraryItem &item)
{
    const QFileInfo info(path);
    item.type = Enums::UndefinedClip;
    item.fileInfo = info;
    item.title = info.completeBaseName();
    if (supportedImageExtensions().contains(info.suffix().toLower())) {
        item.type = Enums::PhotoClip;
        return processPhoto(path, item);
    }
    // No re-containering here: every container the media layer opens is read directly.
    const QString source = item.aliasFilePath.isEmpty() ? path : item.aliasFilePath;
    quint32 streams = 0;
    qint32 hasAudio = 0;
    qint32 hasVideo = 0;
    quint64 duration = 0;
    if (plat::failed(mfhelper::getFileInfo(source, &streams, &hasAudio, &hasVideo, &duration)))
        return UnsupportedMedia;
    if (hasVideo) {
        item.type = Enums::VideoClip;
        int result = processVideoStream(source, item);
        if (hasAudio)
            result |= processAudioStream(source, item);
        return result;
    }
    if (hasAudio) {
        item.type = Enums::AudioClip;
        return processAudioStream(source, item);
    }
    return NoAudioVideo;
}

int mediaimporter::processPhoto(const QString &path, MediaLibraryItem &item)
{
    QImageReader reader(path, QByteArray());
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    item.properties.insert(Props::ActualFormat, format);
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        return MissedActualImageFmt;
    if (reader.supportsOption(QImageIOHandler::ImageTransformation)) {
        switch (reader.transformation()) {
        case QImageIOHandler::TransformationRotate180:
            item.properties.insert(Props::Rotation, 180);
            break;
        case QImageIOHandler::TransformationRotate90:
            item.properties.insert(Props::Rotation, 90);
            break;
        case QImageIOHandler::TransformationRotate270:
            item.properties.insert(Props::Rotation, 270);
            break;
        default:
            break;
        }
    }
    QImage image;
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize size = reader.size();
        if (size.isValid()) {
            item.properties.insert(Props::ImageSize, size);
            reader.setScaledSize(size.scaled(128, 128, Qt::KeepAspectRatio));
            image = reader.read();
        }
    } else if (image.load(path)) {
        item.properties.insert(Props::ImageSize, image.size());
    }
    return image.isNull() ? ImageDataError : Done;
}

int mediaimporter::processVideoStream(const QString &path, MediaLibraryItem &item)
{
    mfreadervideo reader;
    if (plat::failed(reader.open(path, false, m_useSoftDecoder, -1))) {
        qWarning() << "MF video reader open FAILED! Thread Id: " << QThread::currentThreadId()
                   << "Context: import to library"
                   << "Info: " << reader.lastError();
        return VideoDecoderNotFound;
    }
    if (!reader.hasVideoStream())
        return VideoDecoderNotFound;
    item.properties.insert(Props::Rotation, reader.rotation());
    item.properties.insert(Props::ImageSize, reader.originalSize());
    const Time duration(reader.duration());
    item.properties.insert(Props::Duration, QVariant::fromValue(duration));
    // The reader keeps no last frame time, so a scan of the stream's end could only ever
    // confirm the container's duration.
    item.properties.insert(Props::ActualDuration, QVariant::fromValue(duration));
    item.properties.insert(Props::VideoCodec,
                           mfhelper::getCodecNameByFFMPEG(QFileInfo(path).absoluteFilePath(),
                                                          mfhelper::MediaType::Video));
    return Done;
}

int mediaimporter::processAudioStream(const QString &path, MediaLibraryItem &item)
{
    mfreaderaudio primary;
    ffreaderaudio fallback;
    IAudioReader *reader = &primary;
    if (plat::failed(primary.open(path)) || !primary.hasAudioStream()) {
        primary.close();
        reader = &fallback;
        if (plat::failed(fallback.open(path)) || !fallback.hasAudioStream()) {
            fallback.close();
            reader = nullptr;
        }
    }
    if (reader) {
        item.properties.insert(Props::AudioCodec,
                               mfhelper::getCodecNameByFFMPEG(QFileInfo(path).absoluteFilePath(),
                                                              mfhelper::MediaType::Audio));
        if (item.type == Enums::AudioClip)
            item.properties.insert(Props::Duration, QVariant::fromValue(Time(reader->duration())));
        reader->close();
    }
    item.properties.insert(Props::HasAudioSubtrack, reader != nullptr);
    return reader ? Done : AudioDecoderNotFound;
}
