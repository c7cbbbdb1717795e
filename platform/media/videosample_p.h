#pragma once

#include "platform/media/mediatypes.h"

#include <QImage>
#include <QMutex>
#include <QVector>

struct AVFrame;
struct SwsContext;

namespace plat::media {

// Converts decoded frames to BGRA; shared by a reader and the samples it handed out, so a
// sample can be converted after the reader moved on.
class FrameConverter
{
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;
    QImage convert(const AVFrame *frame, const QSize &outSize);
    // Into memory of the caller: outSize BGRA rows `stride` bytes apart.
    bool convertInto(const AVFrame *frame, const QSize &outSize, uchar *bits, qsizetype stride);

private:
    bool convertLocked(const AVFrame *frame, const QSize &outSize, uchar *bits, qsizetype stride);

    QMutex m_mutex;
    SwsContext *m_sws = nullptr;
    // Pictures handed out before: one nobody holds any more is filled again instead of a new
    // one (a new 1080p picture costs its page faults and zeroing on every frame).
    QVector<QImage> m_recent;
};

struct VideoSample::Private
{
    ~Private();
    qint64 time = 0;
    qint64 duration = 0;
    QSize size;
    QMutex mutex;
    AVFrame *frame = nullptr; // own reference until converted
    std::shared_ptr<FrameConverter> converter;
    QImage image;
    bool converted = false;
    bool opaque = false; // every pixel's alpha is 255
};

} // namespace plat::media
