#pragma once

#include "core/audioformat.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QThread>
#include <memory>

class Document;

// Ticks per second of every export time, and the sample frames of one mixed packet.
constexpr qint64 kExportTicksPerSecond = 10000000;
constexpr int kMixedPacketFrames = 1024;

// One mixed block of audio as the export takes it: interleaved 16-bit PCM with its timeline
// time and duration in ticks.
struct MixedAudioPacket
{
    qint64 time = 0;
    qint64 duration = 0;
    QByteArray data;
};

// Whether `frame` is a 4:2:0 picture of `size` in I420 layout (the Y plane, then U, then V,
// rows packed) held as one Grayscale8 image of width x height * 3 / 2.
inline bool isI420Frame(const QImage &frame, const QSize &size)
{
    return frame.format() == QImage::Format_Grayscale8 && size.width() % 2 == 0 &&
           size.height() % 2 == 0 && frame.width() == size.width() &&
           frame.height() == size.height() * 3 / 2 && frame.bytesPerLine() == size.width();
}

// What the export thread needs of frame composition and mixing: a rendering context and a media
// processor of its own, composed frames by time and mixed packets in order. The export builds
// one per run through the controller's factory.
class EncodingSource
{
public:
    virtual ~EncodingSource() = default;

    // The rendering context for the output size (context type Encoding); false when it cannot
    // be made.
    virtual bool createContext(const QSize &size, int decodingEngine) = 0;
    // The media processor on that context: frame cache size, mixing format, the project.
    virtual bool init(const QSize &size, int cacheFrames, const AudioFormat &format,
                      Document *document) = 0;
    // The spacing of the composed frames (frame k is composed at k times it); given before init.
    virtual void setFrameDuration(qint64 ticks) = 0;
    // Asked before init by an encoder that takes 4:2:0 pictures in the colour range given: the
    // frames may then come in I420 layout (see isI420Frame) instead of premultiplied ARGB.
    virtual void setI420Frames(bool fullRange) { Q_UNUSED(fullRange); }
    virtual void setPosition(qint64 ticks) = 0;
    // The composed frame for the time (premultiplied ARGB of the output size, or I420 when
    // asked for), null while it is not composed yet. Valid until the next call.
    virtual std::shared_ptr<QImage> readFrameForEncoder(qint64 ticks) = 0;
    // Waits before asking again while no frame came: at most `ms`, less when the source can
    // tell that a frame was composed.
    virtual void waitForFrame(int ms) { QThread::msleep(ms); }
    virtual bool isEndOfDocument() = 0;
    // The oldest mixed packet; false while none is queued.
    virtual bool popSample(MixedAudioPacket *packet) = 0;
    virtual bool isAudioEndOfDocument() = 0;
    // Whether the threads that compose the frames and mix the sound are still there. However
    // long a frame or a packet takes on a loaded machine, the export waits for it while they
    // are; only a producer that has ended makes it give up.
    virtual bool isComposing() const { return true; }
    virtual bool isMixing() const { return true; }
    // The media files whose pictures could not be read while composing; asked before shutdown.
    virtual QStringList unreadableFiles() const { return {}; }
    // Stops the processor's threads; nothing is read afterwards.
    virtual void shutdown() = 0;
};
