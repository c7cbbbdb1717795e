#pragma once

#include "platform/common/result.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <memory>

// The media layer: decoding and probing of media files on FFmpeg, with the results, times
// (100-ns ticks) and flags that the program's readers work with.
namespace plat::media {

struct YuvSource;

constexpr qint64 kTicksPerSecond = 10000000;

enum class MediaKind { Unknown, Video, Audio, Other };

// Flags of one read, with the bit values the readers test.
enum ReadFlag : quint32 {
    kReadError = 0x1,
    kReadEndOfStream = 0x2,
    kReadMediaTypeChanged = 0x20,
};

struct StreamInfo
{
    int index = -1;
    MediaKind kind = MediaKind::Unknown;
    QString codecName;            // FFmpeg's name of the codec id ("h264", "aac", ...)
    bool hasDecoder = false;      // a decoder for the codec is present
    bool attachedPicture = false; // cover picture of an audio file
};

struct VideoFormat
{
    QSize size;       // frame size, before rotation
    int rotation = 0; // clockwise degrees to show the picture upright (0, 90, 180, 270)
    int parNum = 1;   // pixel aspect ratio
    int parDen = 1;
    int rateNum = 0; // frame rate, 0/0 when unknown
    int rateDen = 0;
    int stride = 0; // bytes per row of the output; positive: top-down rows
};

// Output audio format: interleaved 32-bit float.
struct AudioStreamFormat
{
    int channels = 0;
    quint32 channelMask = 0; // speaker bits: 0x1 front left, 0x2 front right, 0x4 centre, ...
    int sampleRate = 0;
    int bitsPerSample = 32;
    int blockAlign = 0; // bytes per sample frame
    bool isFloat = true;
};

// One decoded video frame: a ref-counted BGRA picture with its time. The picture is converted
// from the decoder's format on first access and kept.
class VideoSample
{
public:
    struct Private;
    explicit VideoSample(std::unique_ptr<Private> d);
    ~VideoSample();
    VideoSample(const VideoSample &) = delete;
    VideoSample &operator=(const VideoSample &) = delete;

    // A sample that holds a ready picture (tests, stills).
    static std::shared_ptr<VideoSample> fromImage(const QImage &image, qint64 time,
                                                  qint64 duration);

    qint64 time() const;
    qint64 duration() const;
    QSize size() const;
    // Format_ARGB32_Premultiplied (BGRA bytes in memory), top-down; null when conversion failed.
    QImage image() const;
    // The same picture written into the caller's memory (size() BGRA rows `stride` bytes apart),
    // converted there directly when image() was not asked yet; false when it cannot be made.
    bool copyTo(uchar *bits, qsizetype stride) const;
    // Whether every pixel is opaque (decoded from a format without alpha).
    bool isOpaque() const;
    // The decoded picture's planes, when it is 8-bit 4:2:0 in the BT.601 or BT.709 matrix and
    // has not been turned into an image: they stay valid while `keep` is held, whatever becomes
    // of the sample. False for any other picture.
    bool yuv420(YuvSource *source, std::shared_ptr<const void> *keep) const;

private:
    std::unique_ptr<Private> d;
};
using VideoSamplePtr = std::shared_ptr<VideoSample>;

// One decoded block of audio: interleaved float32 frames.
struct AudioSample
{
    qint64 time = 0;
    qint64 duration = 0;
    int frames = 0;
    QByteArray data;
};
using AudioSamplePtr = std::shared_ptr<AudioSample>;

// What decoders are given in place of a device manager. Decoding always runs on the CPU here;
// a manager of kind Dxgi lets the reader scale frames to the caller's size limit.
class DeviceManager
{
public:
    enum class Kind { Dxgi, Dx9 };
    explicit DeviceManager(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    quint32 resetToken() const { return m_token; }

private:
    Kind m_kind;
    quint32 m_token = 1;
};
using DeviceManagerPtr = std::shared_ptr<DeviceManager>;

// FFmpeg's text for one of its error numbers.
QString avErrorText(int avError);
// An FFmpeg error number as a result (file not found, access denied, out of memory, ...).
Result fromAvError(int avError);

} // namespace plat::media
