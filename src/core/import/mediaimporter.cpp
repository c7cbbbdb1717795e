#include "core/import/mediaimporter.h"

#include "application.h"
#include "core/ffreaderaudio.h"
#include "core/import/ffmpegremuxer.h"
#include "core/mfhelper.h"
#include "core/mfreaderaudio.h"
#include "core/mfreadervideo.h"
#include "core/time.h"
#include "metrics/metricsmessagehandler.h"
#include "metrics/sourceformats.h"
#include "platform/files/regularfile.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "vordesktopapp/vorapplication.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {
namespace Props = MediaLibraryItemProperties;

// One metric item of its own: name, value and an empty extra.
void sendMetric(const char *name, const QString &value, const QString &extra = QString())
{
    qCInfo(metricsCore, "\n%s\t%s\t%s\r", name, value.toUtf8().constData(),
           extra.toUtf8().constData());
}
} // namespace

mediaimporter::mediaimporter(QThreadPool *pool) : m_externalPool(pool != nullptr), m_pool(pool)
{
    if (!m_pool) {
        m_pool = new QThreadPool;
        m_pool->setMaxThreadCount(std::max(1, m_pool->maxThreadCount() / 2));
        qInfo() << "Using" << m_pool->maxThreadCount() << "background workers";
    }
}

mediaimporter::~mediaimporter()
{
    if (m_busy.load()) {
        m_cancelRequested = true;
        QElapsedTimer waited;
        waited.start();
        for (int i = 0; i < 400 && m_busy.load(); ++i)
            QThread::msleep(50);
        qInfo() << "Wait mediaimporter to release resources in" << waited.elapsed() << "ms";
        if (m_busy.load())
            qWarning() << "Can't release mediaimporter working threads!!!";
    }
    if (!m_externalPool) {
        m_pool->clear();
        m_pool->waitForDone(20000);
        delete m_pool;
    }
}

bool mediaimporter::importFile(const QString &path, MediaLibraryItem &item, QString &errorText,
                               QString &restrictionText)
{
    const int flags = checkFile(path, item);
    sendMetrics(flags, item);
    if (flags == Done)
        return true;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A picture no reader knows (an empty file, text under a picture's name) is refused with the
    // same text as any other unreadable file: without one the user's drop is silently lost.
    if (flags & (UnsupportedMedia | NoAudioVideo | MissedActualImageFmt | ImageDataError)) {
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
    // A FIFO or a device named like a media file would block the import.
    if (plat::files::isSpecialFile(path))
        return UnsupportedMedia;
    if (supportedImageExtensions().contains(info.suffix().toLower())) {
        item.type = Enums::PhotoClip;
        return processPhoto(path, item);
    }
    if (needsRemux(info.suffix().toLower())) {
        const int remuxed = processRemux(path, item);
        if (remuxed != Done)
            return remuxed;
    }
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
    mfreadervideo reader(m_deviceManager);
    if (plat::failed(reader.open(path, false, m_useSoftDecoder, -1))) {
        qWarning() << "MF video reader open FAILED! Thread Id: " << QThread::currentThreadId()
                   << "Context: import to library"
                   << "Info: " << reader.lastError();
        return VideoDecoderNotFound;
    }
    if (!reader.hasVideoStream())
        return VideoDecoderNotFound;
    // The reader reports the stream's rotation itself, so the metadata probe is not needed.
    item.properties.insert(Props::Rotation, reader.rotation());
    item.properties.insert(Props::ImageSize, reader.originalSize());
    const qint64 duration = reader.duration();
    item.properties.insert(Props::Duration, QVariant::fromValue(Time(duration)));

    // The container's duration may promise more than the stream holds: read towards the end.
    constexpr qint64 kScanSpan = 2000000;
    constexpr qint64 kScanStep = 400000;
    constexpr int kMaxReads = 100;
    int reads = 0;
    for (qint64 t = std::max<qint64>(0, duration - kScanSpan);
         reads < kMaxReads && !reader.isEndOfStream(); t += kScanStep, ++reads) {
        mfreadervideo::Sample sample;
        if (plat::failed(reader.getVideoFrame3(t, &sample)))
            break;
    }
    const qint64 last = reader.lastFrameTime();
    if ((reads == kMaxReads - 1 && reader.isEndOfStream()) || last < 0) {
        item.properties.insert(Props::ActualDuration, QVariant::fromValue(Time(duration)));
    } else {
        item.properties.insert(Props::ActualDuration, QVariant::fromValue(Time(last)));
        if (qAbs(last - duration) > kScanSpan)
            sendMetric("err6", QString());
    }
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

bool mediaimporter::needsRemux(const QString &lowerSuffix)
{
    // Every container the media layer opens is read directly ("mts" included).
    Q_UNUSED(lowerSuffix);
    return false;
}

int mediaimporter::processRemux(const QString &path, MediaLibraryItem &item)
{
    QDir dir(VorApplication::appDataDir());
    if (!dir.mkpath(QStringLiteral("vtemp")) || !dir.cd(QStringLiteral("vtemp")))
        return CantCreatePath;
    const QString target = dir.absoluteFilePath(item.uuid + QStringLiteral(".mp4"));
    item.aliasFilePath = target;
    if (QFileInfo(target).size() > 4096)
        return Done;
    QElapsedTimer timer;
    timer.start();
    const bool ok = ffmpegremuxer::remux(path, target);
    sendMetric("rmux", ok ? QStringLiteral("1") : QStringLiteral("0"),
               QString::number(timer.elapsed() / 1000));
    return ok ? Done : RemuxError;
}

QHash<QString, QString> mediaimporter::probeFile(const QString &path, bool *hasVideo)
{
    QHash<QString, QString> result;
    if (hasVideo)
        *hasVideo = false;
    if (plat::files::isSpecialFile(path))
        return result;
    AVFormatContext *fmt = nullptr;
    // A local file only, named as UTF-8.
    const QByteArray url = (QStringLiteral("file:") + QFileInfo(path).absoluteFilePath()).toUtf8();
    if (avformat_open_input(&fmt, url.constData(), nullptr, nullptr) < 0)
        return result;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream *st = fmt->streams[i];
            if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                continue;
            const AVDictionaryEntry *e = nullptr;
            while ((e = av_dict_get(st->metadata, "", e, AV_DICT_IGNORE_SUFFIX)))
                result.insert(QString::fromUtf8(e->key), QString::fromUtf8(e->value));
            if (hasVideo)
                *hasVideo = true;
            break;
        }
    }
    avformat_close_input(&fmt);
    return result;
}

void mediaimporter::sendMetrics(int flags, const MediaLibraryItem &item)
{
    registerSourceFormat(item.fileInfo.suffix().toLower());
    const QString path = item.fileInfo.absoluteFilePath();
    auto videoCodec = [&] {
        return mfhelper::getCodecNameByFFMPEG(path, mfhelper::MediaType::Video);
    };
    auto audioCodec = [&] {
        return mfhelper::getCodecNameByFFMPEG(path, mfhelper::MediaType::Audio);
    };
    if (flags & MissedActualImageFmt)
        sendMetric("err7", QString());
    if (item.type == Enums::UndefinedClip) {
        sendMetric("err5", videoCodec());
        sendMetric("err4", audioCodec());
    }
    if (flags & NoAudioVideo)
        sendMetric("err3", QString());
    if (item.type == Enums::VideoClip && (flags & NoAudioVideo))
        sendMetric("err5", videoCodec());
    if ((item.type == Enums::VideoClip || item.type == Enums::AudioClip) &&
        (flags & AudioDecoderNotFound))
        sendMetric("err4", audioCodec());
}

void mediaimporter::setDeviceManager(const plat::media::DeviceManagerPtr &manager)
{
    if (plat::succeeded(mfhelper::queryDeviceManager(manager)))
        m_deviceManager = manager;
}

bool mediaimporter::importFiles(const QStringList &files)
{
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true))
        return false;
    m_cancelRequested = false;
    {
        QMutexLocker lock(&m_mutex);
        m_accepted.clear();
        m_errorTexts.clear();
        m_warningTexts.clear();
    }
    m_processed = 0;
    m_pool->start([this, files] {
        for (const QString &file : files) {
            if (m_cancelRequested.load())
                break;
            MediaLibraryItem item = MediaLibraryItem::create();
            item.folders.append(MediaFolderUuid);
            QString errorText, warningText;
            const bool accepted = importFile(file, item, errorText, warningText);
            {
                QMutexLocker lock(&m_mutex);
                if (!errorText.isEmpty())
                    m_errorTexts.append(errorText);
                if (!warningText.isEmpty())
                    m_warningTexts.append(warningText);
                if (accepted)
                    m_accepted.append(item);
            }
            emit progress(++m_processed);
        }
        m_busy = false;
        emit finished();
    });
    return true;
}

QVector<MediaLibraryItem> mediaimporter::importedItems() const
{
    if (m_busy.load())
        return {};
    QMutexLocker lock(&m_mutex);
    return m_accepted;
}

QStringList mediaimporter::errorTexts() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorTexts;
}

QStringList mediaimporter::warningTexts() const
{
    QMutexLocker lock(&m_mutex);
    return m_warningTexts;
}

void mediaimporter::requestCancel()
{
    if (m_busy.load())
        m_cancelRequested = true;
}
