#pragma once

#include "core/audioformat.h"
#include "platform/common/result.h"

#include <QString>
#include <memory>

struct MixedAudioPacket;
namespace plat::media {
class SinkWriter;
}

// Writes an MP4 file with one H.264 (High profile) and one AAC stream. The export thread fills
// the settings, begins writing at the first video frame, hands it top-down 32-bit frames with
// their times and the mixed 16-bit packets, and ends writing. Every operation returns a result.
class mfencoder
{
public:
    explicit mfencoder(const QString &outputPath);
    // Releases the writer without finalizing: a file that was not ended stays unfinalized.
    ~mfencoder();
    mfencoder(const mfencoder &) = delete;
    mfencoder &operator=(const mfencoder &) = delete;

    plat::Result init();
    void setVideoBitrate(int bitrate) { m_videoBitrate = bitrate; }
    void setAudioBitrate(int bitrate) { m_audioBitrate = bitrate; }
    void setFrameSize(int width, int height);
    void setFrameRate(int fps) { m_frameRate = fps; }
    void setUseHardware(bool on) { m_useHardware = on; }
    void setAudioFormat(const AudioFormat &format) { m_audioFormat = format; }
    void dumpSettings() const;

    // Opens the encoders (nothing is written to the disk yet), so that their start-up overlaps
    // the composition of the first frames; BeginWriting does it when it was not done.
    plat::Result prepare(bool withAudio);
    plat::Result BeginWriting(bool withAudio);
    // width × height 32-bit pixels, top row first, rows width × 4 bytes apart.
    plat::Result WriteVideoFrame(qint64 time, qint64 duration, const unsigned char *pixels);
    // The same picture already in 4:2:0 (I420 layout) in the stream's colour range, kFullRange.
    plat::Result WriteVideoI420(qint64 time, qint64 duration, const unsigned char *planar);
    plat::Result WriteAudioFrame(const MixedAudioPacket &packet);
    // kFalse, touching nothing, when writing never began.
    plat::Result EndWriting();
    bool isWriting() const { return m_writing; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isSoftwareFallback() const { return m_softwareFallback; }

    // The video stream's nominal range: 0 to 255.
    static constexpr bool kFullRange = true;
    // AAC is always written at this rate, stereo, 48000 Hz.
    static constexpr int kAacBytesPerSecond = 24000;

private:
    plat::Result initDX9VideoManager();
    plat::Result initVideoStream();
    plat::Result initAudioStream();

    QString m_outputPath;
    AudioFormat m_audioFormat{2, 3, 16, 48000, 8, 1};
    bool m_useHardware = true;
    bool m_softwareFallback = false;
    int m_width = 1920;
    int m_height = 1080;
    int m_frameRate = 25;
    int m_videoBitrate = 8000000;
    int m_audioBitrate = 128000;
    std::unique_ptr<plat::media::SinkWriter> m_writer;
    bool m_prepared = false; // m_writer has its encoders open and has not begun
    bool m_writing = false;
};
