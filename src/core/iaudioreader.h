#pragma once

#include "core/audioformat.h"
#include "platform/common/result.h"

#include <QString>
#include <QtGlobal>

// Decodes the audio stream of one file into interleaved frames of the reader's format, from a
// position onwards. Times are 100-ns ticks. One thread at a time.
class IAudioReader
{
public:
    IAudioReader();
    virtual plat::Result open(const QString &path) = 0;
    virtual void close() = 0;
    // 0 with *framesWritten frames (possibly fewer than wanted: call again), 1 at the end.
    virtual plat::Result read(int framesWanted, void *buffer, int bufferBytes, int *framesWritten);
    // 0 when placed on the frame holding the time, 1 when the stream ended, negative on failure.
    virtual plat::Result setPosition(qint64 ticks);
    virtual ~IAudioReader();

    const AudioFormat &audioFormat() const { return m_format; }
    qint64 duration() const { return m_duration; }
    bool isEndOfStream() const { return m_endOfStream; }
    bool isOpened() const { return m_opened; }
    bool hasAudioStream() const { return m_hasAudioStream; }
    QString fileName() const { return m_fileName; }
    // The next read seeks there first.
    void scheduleSeek(qint64 ticks) { m_scheduledSeek = ticks; }

    quint32 numChannels() const { return m_format.num_channels; }
    quint32 channelMask() const { return m_format.channel_mask; }
    quint32 bitsPerSample() const { return m_format.bits_per_sample; }
    quint32 samplesPerSecond() const { return m_format.samples_per_second; }
    quint32 blockSize() const { return m_format.block_size; }
    bool isFloat() const { return m_format.is_float != 0; }

protected:
    qint64 m_scheduledSeek = 0;
    QString m_fileName;
    bool m_opened = false;
    bool m_hasAudioStream = false;
    AudioFormat m_format;
    qint64 m_duration = 0;
    bool m_endOfStream = false;
};
