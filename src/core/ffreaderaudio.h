#pragma once

#include "core/iaudioreader.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Audio reader on FFmpeg's demuxer and decoders: 32-bit float output, any codec FFmpeg decodes.
class ffreaderaudio : public IAudioReader
{
public:
    ffreaderaudio();
    ~ffreaderaudio() override;

    plat::Result open(const QString &path) override;
    void close() override;
    plat::Result read(int framesWanted, void *buffer, int bufferBytes, int *framesWritten) override;
    plat::Result setPosition(qint64 ticks) override;

    // Sample frame of the pending decoded frame to convert next, -1 without one.
    int readIndex() const { return m_readIndex; }

private:
    // Converts the pending frame from the read index on; returns the bytes written.
    int convert(char *dst, int bytes);
    plat::Result decodeNext();
    // One packet into m_packet, kept only when *audio; kFalse at the end of the file.
    plat::Result readPacket(bool *audio);
    qint64 ticksOf(qint64 ts) const;

    AVFormatContext *m_demuxer = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_audioStream = -1;
    int m_readIndex = -1;
    qint64 m_deadline = 0; // ms since epoch; reads stop past it
};
