#pragma once

#include "platform/common/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <memory>

// Encoding side of the media layer: one output file with at most one video and one audio
// stream, encoded by FFmpeg and muxed by libavformat. The program's writers (MP4, WebM, MP3)
// set it up with their own codecs and options.
namespace plat::media {

using EncoderOptions = QList<QPair<QByteArray, QByteArray>>;

struct VideoEncoderSettings
{
    QByteArray encoder;      // FFmpeg encoder name; empty: the container's default video codec
    QSize size;              // even width and height
    double frameRate = 30.0; // made a rational; an encoder's nearest listed rate replaces it
    qint64 bitrate = 0;      // bits per second; clamped to what the encoder takes
    bool fullRange = false;  // BT.709 either way; 0-255 instead of 16-235 when set
    EncoderOptions options;  // encoder and codec-context options ("preset", "qmin", "g", ...)
};

struct AudioEncoderSettings
{
    QByteArray encoder;     // empty: the container's default audio codec
    int sampleRate = 48000; // the encoder's first listed rate replaces one it does not take
    int channels = 2;
    qint64 bitrate = 0;
    EncoderOptions options;
};

// Facts of an opened stream, for the writers' logs.
struct EncoderInfo
{
    QByteArray name;     // encoder name ("libx264")
    QByteArray longName; // "libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
    int codecId = 0;
    int rateNum = 0; // video: the frame rate used
    int rateDen = 0;
    int sampleRate = 0; // audio: the rate used
    int frameSize = 0;  // audio: samples per encoder frame
    qint64 bitrate = 0;
    int threads = 0;
};

// How the video encoding thread and the caller waited on each other: a thread that waited for
// a picture ran dry (the caller is the slower side), a caller that waited for a free picture was
// held back by the encoder. For the logs and the benchmarks.
struct VideoQueueWaits
{
    qint64 pictures = 0;      // pictures queued
    qint64 encoderWaits = 0;  // times the encoding thread found no picture to encode
    qint64 encoderWaitNs = 0; // and how long it waited in all
    qint64 callerWaits = 0;   // times the caller found no free picture to convert into
    qint64 callerWaitNs = 0;
};

class SinkWriter
{
public:
    // Largest bitrate handed to an encoder: the codec context keeps a few rates in int.
    static constexpr qint64 kMaxBitrate = 2147483647;
    static qint64 clampBitrate(qint64 bitrate);
    // Threads of every encoder and picture conversion: fixed for the machine, the same however
    // the process is pinned or loaded, so an export's bytes never depend on where it ran.
    static constexpr int kMaxEncoderThreads = 16;
    static int encoderThreads();

    SinkWriter();
    // Closes without the trailer when finish was not reached (the file stays unfinalized).
    ~SinkWriter();
    SinkWriter(const SinkWriter &) = delete;
    SinkWriter &operator=(const SinkWriter &) = delete;

    // The container: by name ("mp4") or, when empty, guessed from the file name. The path is
    // a local file (UTF-8, never taken for a URL).
    Result create(const QString &path, const QByteArray &formatName = {});
    // The container's default encoders (empty when the container has none).
    QByteArray defaultVideoEncoder() const;
    QByteArray defaultAudioEncoder() const;

    // Adds and opens an encoder: kCodecNotFound without it, kInvalidArg for bad settings,
    // kInvalidMediaType when the encoder refuses them.
    Result addVideoStream(const VideoEncoderSettings &settings);
    Result addAudioStream(const AudioEncoderSettings &settings);
    EncoderInfo videoInfo() const;
    EncoderInfo audioInfo() const;
    bool hasVideo() const;
    bool hasAudio() const;

    // Opens the file and writes the header.
    Result begin();
    bool isWriting() const;

    // One picture of 32-bit BGRA rows (alpha ignored), any size (scaled to the stream's), shown
    // at the time in 100-ns ticks for one frame of the stream's rate. Times must grow from frame
    // to frame.
    Result writeVideo(const uchar *bgra, int stride, const QSize &size, qint64 ticks);
    // The same for a picture already in the stream's 4:2:0 form and size, in I420 layout
    // (i420Planes), as the composition made it for the stream's colour range.
    Result writeVideoI420(const uchar *planar, const QSize &size, qint64 ticks);
    // Interleaved 16-bit PCM of the stream's channel count and rate; encoded in the encoder's
    // own frame size as samples collect.
    Result writeAudio(const qint16 *samples, int frames);
    // Samples per encoder frame (0 without audio).
    int audioFrameSize() const;

    // Drains both encoders, writes the trailer, closes the file and waits until it is on the
    // disk.
    Result finish();
    // Frees everything at once: nothing queued is encoded, no encoder is drained and no trailer
    // is written (what a cancelled export does with a file it removes).
    void close();

    // Text of the last failure.
    QString lastError() const;
    // Packets written so far per stream (tests, logs).
    qint64 videoPackets() const;
    qint64 audioPackets() const;
    // Waits of the picture queue since begin (kept after finish).
    VideoQueueWaits videoQueueWaits() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace plat::media
