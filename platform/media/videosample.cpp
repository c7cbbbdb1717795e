#include "platform/media/videosample_p.h"
#include "platform/media/yuvfit.h"

#include <cstring>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace plat::media {

namespace {
constexpr int kRecentPictures = 8;

// Whether the frame's samples use the full 0-255 range, as marked or by its (older) format.
bool fullRangeFrame(const AVFrame *frame)
{
    const auto f = static_cast<AVPixelFormat>(frame->format);
    return frame->color_range == AVCOL_RANGE_JPEG || f == AV_PIX_FMT_YUVJ420P ||
           f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P;
}
} // namespace

Result fromAvError(int err)
{
    if (err == AVERROR(ENOENT))
        return kFileNotFound;
    if (err == AVERROR(EACCES))
        return kAccessDenied;
    if (err == AVERROR(ENOMEM))
        return kOutOfMemory;
    if (err == AVERROR_EXIT)
        return kTimeout;
    return kFail;
}

QString avErrorText(int avError)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(avError, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

FrameConverter::~FrameConverter()
{
    sws_freeContext(m_sws);
}

QImage FrameConverter::convert(const AVFrame *frame, const QSize &outSize)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || outSize.isEmpty())
        return {};
    QMutexLocker lock(&m_mutex);
    QImage image;
    for (QImage &recent : m_recent) {
        if (recent.size() == outSize && recent.isDetached()) {
            image = recent; // shared with the list again: the next call passes it over
            break;
        }
    }
    if (image.isNull()) {
        image = QImage(outSize, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        if (m_recent.size() >= kRecentPictures)
            m_recent.removeFirst();
        m_recent.append(image);
    }
    // Written without detaching: the only other holder is the list above.
    if (!convertLocked(frame, outSize, const_cast<uchar *>(image.constBits()),
                       image.bytesPerLine()))
        return {};
    return image;
}

bool FrameConverter::convertInto(const AVFrame *frame, const QSize &outSize, uchar *bits,
                                 qsizetype stride)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || outSize.isEmpty() || !bits)
        return false;
    QMutexLocker lock(&m_mutex);
    return convertLocked(frame, outSize, bits, stride);
}

bool FrameConverter::convertLocked(const AVFrame *frame, const QSize &outSize, uchar *bits,
                                   qsizetype stride)
{
    m_sws = sws_getCachedContext(
        m_sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        outSize.width(), outSize.height(), AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_sws)
        return false;
    // Colour matrix and range as the frame declares them (BT.601 when it says nothing).
    const int srcRange = fullRangeFrame(frame) ? 1 : 0;
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED
                          ? SWS_CS_DEFAULT
                          : static_cast<int>(frame->colorspace);
    const int *coeffs = sws_getCoefficients(space);
    int *invTable = nullptr, *table = nullptr, curSrcRange = 0, dstRange = 0, brightness = 0,
        contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(m_sws, &invTable, &curSrcRange, &table, &dstRange, &brightness,
                                 &contrast, &saturation) >= 0) {
        sws_setColorspaceDetails(m_sws, coeffs, srcRange, table, dstRange, brightness, contrast,
                                 saturation);
    }
    uint8_t *dst[4] = {bits, nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
    return sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride) > 0;
}

VideoSample::Private::~Private()
{
    av_frame_free(&frame);
}

VideoSample::VideoSample(std::unique_ptr<Private> p) : d(std::move(p)) {}

VideoSample::~VideoSample() = default;

std::shared_ptr<VideoSample> VideoSample::fromImage(const QImage &image, qint64 time,
                                                    qint64 duration)
{
    auto p = std::make_unique<Private>();
    p->time = time;
    p->duration = duration;
    p->size = image.size();
    p->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    p->converted = true;
    p->opaque = !image.hasAlphaChannel();
    return std::make_shared<VideoSample>(std::move(p));
}

qint64 VideoSample::time() const
{
    return d->time;
}

qint64 VideoSample::duration() const
{
    return d->duration;
}

QSize VideoSample::size() const
{
    return d->size;
}

bool VideoSample::isOpaque() const
{
    return d->opaque;
}

bool VideoSample::copyTo(uchar *bits, qsizetype stride) const
{
    QMutexLocker lock(&d->mutex);
    if (!d->converted) {
        // Straight from the decoded frame; the frame is kept for a later image().
        return d->converter && d->frame &&
               d->converter->convertInto(d->frame, d->size, bits, stride);
    }
    if (d->image.isNull() || d->image.size() != d->size)
        return false;
    const qsizetype rowBytes = qsizetype(d->size.width()) * 4;
    for (int y = 0; y < d->size.height(); ++y)
        std::memcpy(bits + y * stride, d->image.constScanLine(y), size_t(rowBytes));
    return true;
}

bool VideoSample::yuv420(YuvSource *source, std::shared_ptr<const void> *keep) const
{
    if (!source || !keep)
        return false;
    QMutexLocker lock(&d->mutex);
    const AVFrame *f = d->converted ? nullptr : d->frame;
    if (!f || f->width != d->size.width() || f->height != d->size.height())
        return false;
    const auto format = static_cast<AVPixelFormat>(f->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P)
        return false;
    // The matrices the BGRA conversion reads these frames with; an unmarked one is BT.601 there.
    YuvColour colour;
    switch (f->colorspace) {
    case AVCOL_SPC_BT709:
        colour.matrix = YuvMatrix::Bt709;
        break;
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        colour.matrix = YuvMatrix::Bt601;
        break;
    default:
        return false;
    }
    colour.fullRange = fullRangeFrame(f);
    AVFrame *ref = av_frame_clone(f);
    if (!ref)
        return false;
    *keep = std::shared_ptr<const void>(ref, [](const void *p) {
        AVFrame *frame = static_cast<AVFrame *>(const_cast<void *>(p));
        av_frame_free(&frame);
    });
    for (int i = 0; i < 3; ++i) {
        source->data[i] = ref->data[i];
        source->stride[i] = ref->linesize[i];
    }
    source->width = ref->width;
    source->height = ref->height;
    source->colour = colour;
    return true;
}

QImage VideoSample::image() const
{
    QMutexLocker lock(&d->mutex);
    if (!d->converted) {
        d->converted = true;
        if (d->converter && d->frame)
            d->image = d->converter->convert(d->frame, d->size);
        // The decoder's buffer goes back to its pool once the picture is made.
        av_frame_free(&d->frame);
        d->converter.reset();
    }
    return d->image;
}

} // namespace plat::media
