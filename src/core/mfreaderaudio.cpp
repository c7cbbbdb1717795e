/*
 * Reads the first audio stream of a file through the media layer's source reader and hands out
 * decoded bytes in whole blocks. open resets the state, opens and selects the stream, decodes one
 * sample, goes back to the start and records the format. read then copies from the current sample
 * m_sample, where m_offset counts the bytes already given, and fetches the next sample through
 * readNext. setPosition seeks a little early, decodes forward until a sample spans the wanted time
 * and sets m_offset inside it. Times are 100-ns ticks.
 */
#include "core/mfreaderaudio.h"

#include "platform/media/sourcereader.h"
#include "shared/logger.h"

#include <QDebug>
#include <QElapsedTimer>
#include <cstring>

mfreaderaudio::mfreaderaudio() : m_reader(std::make_unique<plat::media::SourceReader>()) {}

mfreaderaudio::~mfreaderaudio()
{
    close();
}

plat::Result mfreaderaudio::createMFAudioReader()
{
    plat::Result r = m_reader->open(m_fileName);
    if (plat::failed(r))
        return r;
    // Duration is truncated to whole milliseconds: 12,345,678 ticks becomes 12,340,000.
    m_duration = m_reader->duration() / 10000 * 10000;
    // All streams are deselected so that only the chosen audio stream is decoded; a file without
    // audio fails with kInvalidArg.
    m_reader->deselectAll();
    const int stream = m_reader->firstStream(plat::media::MediaKind::Audio);
    if (stream < 0)
        return plat::kInvalidArg;
    m_streamIndex = stream;
    // Set as soon as an audio stream exists, before selection, so it stays true when selectStream
    // fails.
    m_hasAudioStream = true;
    r = m_reader->selectStream(stream);
    if (r == plat::kCodecNotFound) {
        qCWarning(lcMfReader)
            << "Can't find decoder for the stream. Error: MF_E_TOPO_CODEC_NOT_FOUND";
    } else if (r == plat::kInvalidMediaType) {
        qCWarning(lcMfReader)
            << "Codec found, but invalid media settings. Error: MF_E_INVALIDMEDIATYPE";
    } else if (r == plat::kInvalidRequest) {
        qCWarning(lcMfReader) << "Invalid request for current state. Error: MF_E_INVALIDREQUEST";
    } else if (plat::succeeded(r)) {
        qCDebug(lcMfReader) << "Audio codec found.";
    }
    // Only a successful selection marks the reader as opened; the failure codes above are logged
    // and returned unchanged.
    if (plat::succeeded(r))
        m_opened = true;
    return r;
}

void mfreaderaudio::readFormat()
{
    const plat::media::AudioStreamFormat f = m_reader->currentAudioFormat();
    m_format.is_float = f.isFloat ? 1 : 0;
    m_format.num_channels = static_cast<quint32>(f.channels);
    m_format.samples_per_second = static_cast<quint32>(f.sampleRate);
    m_format.bits_per_sample = static_cast<quint32>(f.bitsPerSample);
    // Without a reported block alignment, a block is one frame of all channels: 32-bit float
    // stereo gives 32 * 2 / 8 = 8 bytes.
    m_format.block_size = f.blockAlign > 0 ? static_cast<quint32>(f.blockAlign)
                                           : m_format.bits_per_sample * m_format.num_channels / 8;
    // A mask reported by the stream is kept; otherwise a fixed default is chosen by channel count.
    if (f.channelMask)
        m_format.channel_mask = f.channelMask;
    else
        m_format.channel_mask = f.channels == 2 ? 3u : f.channels == 1 ? 4u : 0x80000000u;
}

plat::Result mfreaderaudio::open(const QString &path)
{
    // Every per-file field is reset first, so a failed open keeps no sample, offset or
    // end-of-stream state from an earlier file.
    m_fileName = path;
    m_opened = false;
    m_hasAudioStream = false;
    m_endOfStream = false;
    m_sample.reset();
    m_offset = 0;
    plat::Result r = createMFAudioReader();
    if (plat::succeeded(r)) {
        // One sample is decoded and dropped, then the reader returns to 0, and the format is read
        // only after that. The dropped sample leaves m_sample empty.
        r = m_reader->setPosition(0);
        if (plat::succeeded(r)) {
            plat::media::AudioSamplePtr first;
            quint32 flags = 0;
            r = m_reader->readAudio(&first, &flags);
        }
        if (plat::succeeded(r))
            r = m_reader->setPosition(0);
        if (plat::succeeded(r))
            readFormat();
    }
    if (plat::failed(r)) {
        qCWarning(lcMfReader) << "can't open audio: " << path;
        return r;
    }
    qCInfo(lcMfReader) << "open audio: " << path;
    return r;
}

void mfreaderaudio::close()
{
    m_reader->close();
    m_sample.reset();
    m_offset = 0;
    m_streamIndex = -1;
    m_fileName.clear();
}

plat::Result mfreaderaudio::readNext()
{
    quint32 flags = 0;
    // The old sample is dropped before the read, so after a failure or at the end m_sample is
    // null, which read and setPosition treat as no data.
    m_sample.reset();
    const plat::Result r = m_reader->readAudio(&m_sample, &flags);
    if (plat::failed(r))
        return r;
    m_endOfStream = (flags & plat::media::kReadEndOfStream) != 0;
    // A media type change in mid-stream refreshes m_format, so block sizes follow the new layout.
    if (flags & plat::media::kReadMediaTypeChanged)
        readFormat();
    return r;
}

plat::Result mfreaderaudio::read(int framesWanted, void *buffer, int bufferBytes,
                                 int *framesWritten)
{
    if (framesWritten)
        *framesWritten = 0;
    // A scheduled seek runs first; if it fails it stays scheduled and the read returns that
    // failure.
    if (m_scheduledSeek >= 0) {
        const plat::Result r = setPosition(m_scheduledSeek);
        if (plat::failed(r))
            return r;
        m_scheduledSeek = -1;
    }
    if (m_endOfStream)
        return plat::kFalse;
    if (framesWanted <= 0)
        return plat::kFalse;
    if (!buffer || m_format.block_size == 0)
        return plat::kPointer;
    const int block = static_cast<int>(m_format.block_size);
    // The request is the smaller of the frames wanted and the buffer, rounded down to whole
    // blocks: block 8, 100 frames and a 500-byte buffer give min(800, 500) = 500, then 496 bytes.
    int request = qMin<qint64>(qint64(framesWanted) * block, bufferBytes) / block * block;
    auto *dst = static_cast<char *>(buffer);
    int copied = 0;
    for (;;) {
        if (!m_sample)
            return copied > 0 ? plat::kOk : plat::kFail;
        const int size = m_sample->data.size();
        // An offset past the end of this sample, which setPosition can leave, is carried into the
        // next sample by subtracting this sample's size.
        if (size <= m_offset) {
            m_offset -= size;
        } else {
            const int rest = size - m_offset;
            // A request strictly smaller than the rest is copied and the sample stays current for
            // the next call.
            if (request < rest) {
                std::memcpy(dst + copied, m_sample->data.constData() + m_offset, size_t(request));
                m_offset += request;
                copied += request;
                if (framesWritten)
                    *framesWritten = copied / block;
                return plat::kOk;
            }
            std::memcpy(dst + copied, m_sample->data.constData() + m_offset, size_t(rest));
            copied += rest;
            request -= rest;
            m_offset = 0;
        }
        const plat::Result r = readNext();
        if (framesWritten)
            *framesWritten = copied / block;
        // Once any bytes were copied the call returns after fetching the next sample, so one call
        // crosses at most one sample boundary. The loop repeats only while an offset is being
        // skipped with nothing copied.
        if (plat::failed(r) || copied > 0)
            return r;
        if (m_endOfStream && !m_sample)
            return plat::kFalse;
    }
}

plat::Result mfreaderaudio::setPosition(qint64 ticks)
{
    // The reader is placed 1,000,000 ticks (0.1 s) early, clamped at 0, so decoding reaches the
    // sample that contains the target.
    plat::Result r = m_reader->setPosition(qMax<qint64>(0, ticks - 1000000));
    if (plat::failed(r))
        return r;
    m_offset = 0;
    m_endOfStream = false;
    QElapsedTimer timer;
    timer.start();
    bool first = true;
    // Samples are decoded forward for at most 2 s of wall time; running out of time gives kFail.
    while (timer.elapsed() < 2000) {
        r = readNext();
        if (plat::failed(r))
            return r;
        if (!m_sample)
            return plat::kFalse; // end of stream
        const qint64 start = m_sample->time;
        // If the first sample after the seek already starts past the target, the target cannot be
        // reached and kFalse is returned.
        if (first && start > ticks)
            return plat::kFalse;
        first = false;
        if (start <= ticks && ticks < start + m_sample->duration) {
            // Frames from the sample start to the target plus one tick, at the sample rate: 48,000
            // Hz, start 0 and target 5,000,000 give 48000 * 5,000,001 / 10,000,000 = 24,000
            // frames, or 192,000 bytes with 8-byte blocks.
            const qint64 frames =
                qint64(m_format.samples_per_second) * (ticks - start + 1) / 10000000;
            m_offset = static_cast<int>(frames * m_format.block_size);
            return plat::kOk;
        }
    }
    return plat::kFail;
}

qint64 mfreaderaudio::sampleTime() const
{
    return m_sample ? m_sample->time : -1;
}

qint64 mfreaderaudio::sampleDuration() const
{
    return m_sample ? m_sample->duration : -1;
}

plat::Result mfreaderaudio::seekReader(qint64 ticks)
{
    // Unlike setPosition, this leaves m_sample, m_offset and the end-of-stream flag as they are.
    return m_reader->setPosition(ticks);
}
