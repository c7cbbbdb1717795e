#pragma once

#include "platform/media/mediatypes.h"

#include <QString>
#include <QVector>
#include <memory>

namespace plat::media {

// Reads one stream of a media file (the selected one) and decodes it in presentation order:
// video as BGRA samples, audio as interleaved float32. Every call is bounded in time and in the
// packets it reads, so a damaged file ends in an error, never in a hang.
class SourceReader
{
public:
    SourceReader();
    ~SourceReader();
    SourceReader(const SourceReader &) = delete;
    SourceReader &operator=(const SourceReader &) = delete;

    // Opens a local file by its path (never as a URL); reads the stream information.
    Result open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const;
    // Text of the last failure (empty after a successful step).
    QString lastError() const;
    // Packets of the read streams that could not be read or decoded, and pictures the decoder
    // marked damaged, since the file was opened: each is a picture or a sound that is missing.
    qint64 damagedCount() const;

    QVector<StreamInfo> streams() const;
    int firstStream(MediaKind kind) const; // -1 when there is none (attached pictures skipped)
    // Presentation duration of the file in ticks, 0 when unknown.
    qint64 duration() const;

    // Makes the stream the one that is decoded (kInvalidArg for a bad index, kCodecNotFound
    // without decoder, kInvalidMediaType when the decoder refuses the stream).
    Result selectStream(int index);
    int selectedStream() const;
    void deselectAll();

    // How a video decoder spreads its work over threads. Frame threads decode several frames at
    // once, for the best rate in sequence, but hold back the first frame until one packet per
    // thread went in; slice threads work on one frame at a time, so a frame comes out as soon as
    // its packets are in (for a single frame, or the first one).
    enum class DecoderThreads { Frame, Slice };
    // Applies to the decoder of the selected video stream, which is made again when it changes
    // (decoding then starts afresh: position the stream before reading), and to later selections.
    Result setDecoderThreads(DecoderThreads threads);
    DecoderThreads decoderThreads() const;

    // Native format of a video stream (size, rotation, aspect, rate).
    Result nativeVideoFormat(int index, VideoFormat *format) const;
    // BGRA output of the selected video stream, scaled to fit the box (keeping the aspect
    // ratio) when the box is valid and smaller than the frame.
    Result setVideoOutput(const QSize &fitBox);
    VideoFormat currentVideoFormat() const;
    AudioStreamFormat currentAudioFormat() const;

    // Positions the selected stream at the key frame at or before the time; decoding continues
    // from there.
    Result setPosition(qint64 ticks);
    // Until the next setPosition, a video frame up to the time is not decoded when no other
    // frame refers to it and a frame shown later, still at or before the time, went into the
    // decoder before it: it is neither the frame shown at the time nor needed for that one.
    // Frames after the time decode as ever.
    void skipFramesBefore(qint64 ticks);

    // The next decoded unit of the selected stream. *flags gets kReadEndOfStream when the stream
    // ended (with no sample), kReadMediaTypeChanged when the output format changed.
    Result readVideo(VideoSamplePtr *sample, quint32 *flags);
    Result readAudio(AudioSamplePtr *sample, quint32 *flags);

    // Bounds of one call, for tests: wall-clock milliseconds, packets without output.
    void setLimits(int timeoutMs, int maxPackets);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace plat::media
