/*
 * Decodes the first audio stream of a local file through FFmpeg and hands it out as interleaved
 * 32-bit float frames, with times in 100-ns ticks. open sets up the demuxer, the decoder and the
 * output format. read copies the pending decoded frame into the caller's buffer from m_readIndex
 * and, once that frame is used up, decodes the next one. setPosition seeks and then decodes
 * forward to the frame that holds the requested time. m_readIndex is the shared cursor: -1 means
 * no decoded frame is pending, otherwise it is the next sample frame of m_frame to convert.
 */
#include "core/ffreaderaudio.h"

#include "platform/files/regularfile.h"
#include "shared/logger.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Milliseconds that each open, read or seek may spend in demuxer I/O before the interrupt callback
// stops it; each of those calls restarts the count.
constexpr qint64 kCallTimeoutMs = 20000;

// Reads one sample as a float of about -1..1 from a frame in one of FFmpeg's plain sample formats;
// any format outside the switch, such as 64-bit integers, yields silence.
float sampleAt(const AVFrame *f, int frameIndex, int channel, int channels)
{
    const auto fmt = static_cast<AVSampleFormat>(f->format);
    // Planar frames keep one plane per channel, so the index is the frame index; packed frames
    // interleave all channels in plane 0, so in stereo frame 3 of channel 1 is at 1 + 3 * 2 = 7.
    const bool planar = av_sample_fmt_is_planar(fmt) != 0;
    const uint8_t *plane = planar ? f->extended_data[channel] : f->extended_data[0];
    const int i = planar ? frameIndex : channel + frameIndex * channels;
    switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8:
        return (float(plane[i]) - 127.f) / 127.f;
    case AV_SAMPLE_FMT_S16:
        // Integer samples are divided by their positive maximum: an S16 value of 16384 gives about
        // 0.5.
        return float(reinterpret_cast<const int16_t *>(plane)[i]) / 32767.f;
    case AV_SAMPLE_FMT_S32:
        return float(double(reinterpret_cast<const int32_t *>(plane)[i]) / 2147483647.0);
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float *>(plane)[i];
    case AV_SAMPLE_FMT_DBL:
        return float(reinterpret_cast<const double *>(plane)[i]);
    default:
        return 0.f;
    }
}

} // namespace

ffreaderaudio::ffreaderaudio() = default;

ffreaderaudio::~ffreaderaudio()
{
    close();
}

// Converts a timestamp in the audio stream's time base to 100-ns ticks: with a time base of
// 1/44100, 44100 gives 10,000,000 ticks, one second. Needs an open demuxer and a found audio
// stream.
qint64 ffreaderaudio::ticksOf(qint64 ts) const
{
    return av_rescale_q(ts, m_demuxer->streams[m_audioStream]->time_base, AVRational{1, 10000000});
}

plat::Result ffreaderaudio::open(const QString &path)
{
    // Anything opened before is released first, so open can be called again on the same object.
    close();
    m_fileName = path;
    m_opened = false;
    m_hasAudioStream = false;
    m_endOfStream = false;
    // A FIFO would block the open until a writer comes and a device would never end.
    if (plat::files::isSpecialFile(path)) {
        qWarning() << "Can't open file: " << path << "Not a regular file";
        return plat::kFail;
    }
    m_demuxer = avformat_alloc_context();
    if (!m_demuxer)
        return plat::kOutOfMemory;
    // Reads are bounded in time, so a damaged file cannot hang the caller.
    m_deadline = QDateTime::currentMSecsSinceEpoch() + kCallTimeoutMs;
    // FFmpeg polls this during blocking I/O, and a return of 1 makes the pending call fail instead
    // of waiting longer. The opaque pointer is m_deadline, so read and setPosition extend the
    // limit by rewriting it.
    m_demuxer->interrupt_callback.callback = [](void *opaque) -> int {
        return QDateTime::currentMSecsSinceEpoch() > *static_cast<qint64 *>(opaque) ? 1 : 0;
    };
    m_demuxer->interrupt_callback.opaque = &m_deadline;
    // A local file only: the path is never taken for a URL.
    const QString url = QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
    AVDictionary *opts = nullptr;
    // Together with the file: prefix, this limits input to the file protocol, so a path that looks
    // like a URL is never opened as one.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int ret = avformat_open_input(&m_demuxer, url.toUtf8().constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0) {
        m_demuxer = nullptr;
        qWarning() << "Can't open file: " << path << "Error: " << ret;
        return plat::kFail;
    }
    // Probes packets so that channels and sample rate get filled in for formats whose headers lack
    // them.
    avformat_find_stream_info(m_demuxer, nullptr);
    for (unsigned i = 0; i < m_demuxer->nb_streams; ++i) {
        const AVStream *st = m_demuxer->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioStream = static_cast<int>(i);
            break;
        }
    }
    if (m_audioStream < 0) {
        qWarning() << "Can't find audio stream in file: " << path;
        close();
        m_fileName = path;
        return plat::kFail;
    }
    m_hasAudioStream = true;
    AVStream *st = m_demuxer->streams[m_audioStream];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        qWarning() << "Can't find decoder for codec id " << int(st->codecpar->codec_id) << ". File "
                   << path;
        avformat_close_input(&m_demuxer);
        return plat::kFail;
    }
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec)
        return plat::kOutOfMemory;
    std::fputs("Supported sample formats: ", stderr);
    QStringList formats;
    for (const AVSampleFormat *f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        formats << QString::fromUtf8(av_get_sample_fmt_name(*f));
    std::fputs(qPrintable(formats.join(QStringLiteral(", ")) + QLatin1Char('\n')), stderr);
    qCDebug(lcMfReader) << formats.join(QStringLiteral(", "));
    ret = avcodec_parameters_to_context(m_codec, st->codecpar);
    if (ret >= 0) {
        m_codec->pkt_timebase = st->time_base;
        ret = avcodec_open2(m_codec, codec, nullptr);
    }
    // A decoder that reports no channels or no sample rate cannot fill the output format, so this
    // counts as a failed open.
    if (ret < 0 || m_codec->ch_layout.nb_channels <= 0 || m_codec->sample_rate <= 0) {
        qWarning() << "Can't open decoder for codec id " << int(st->codecpar->codec_id) << ". File "
                   << path;
        // close() clears the file name, so it is set again and fileName() still names the file
        // that failed.
        close();
        m_fileName = path;
        m_hasAudioStream = true;
        return plat::kFail;
    }
    const int channels = m_codec->ch_layout.nb_channels;
    // The output is always interleaved 32-bit float, whatever the decoder delivers: a stereo block
    // is 4 * 2 = 8 bytes.
    m_format.bits_per_sample = 32;
    m_format.num_channels = static_cast<quint32>(channels);
    m_format.block_size = static_cast<quint32>(4 * channels);
    // Only a native-order layout carries a speaker mask. For other orders the default layout for
    // the channel count is used, so 2 unordered channels get the standard stereo mask.
    quint64 mask =
        m_codec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? m_codec->ch_layout.u.mask : 0;
    if (mask == 0) {
        AVChannelLayout def{};
        av_channel_layout_default(&def, channels);
        mask = def.order == AV_CHANNEL_ORDER_NATIVE ? def.u.mask : 0;
        av_channel_layout_uninit(&def);
    }
    m_format.channel_mask = static_cast<quint32>(mask & 0xFFFFFFFFu);
    m_format.samples_per_second = static_cast<quint32>(m_codec->sample_rate);
    m_format.is_float = 1;
    // The stream's own duration comes first; otherwise the container duration, in microseconds, is
    // multiplied by 10, so 2,000,000 µs becomes 20,000,000 ticks.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        m_duration = ticksOf(st->duration);
    else if (m_demuxer->duration != AV_NOPTS_VALUE)
        m_duration = m_demuxer->duration * 10000000 / 1000000;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet) {
        close();
        return plat::kOutOfMemory;
    }
    m_opened = true;
    qCInfo(lcMfReader) << "open audio: " << path << "format: "
                       << "FLOAT"
                       << "num_channels: " << m_format.num_channels
                       << "channel_mask: " << m_format.channel_mask
                       << "samples_per_second: " << m_format.samples_per_second
                       << "bits_per_sample: " << m_format.bits_per_sample
                       << "block_size: " << m_format.block_size;
    return plat::kOk;
}

void ffreaderaudio::close()
{
    // These FFmpeg free functions accept null and reset the pointers, so close can follow a
    // partial open or run twice.
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_demuxer);
    m_audioStream = -1;
    m_readIndex = -1;
    m_fileName.clear();
}

int ffreaderaudio::convert(char *dst, int bytes)
{
    // The output channel count is fixed at open, while each frame carries its own count. Output
    // channels beyond the frame's are filled with 0, and extra frame channels are dropped.
    const int channels = static_cast<int>(m_format.num_channels);
    const int frameChannels = m_frame->ch_layout.nb_channels;
    int written = 0;
    // Only whole sample frames are written: in stereo, 20 bytes of room take two frames (16 bytes)
    // and leave the rest unused.
    while (m_readIndex < m_frame->nb_samples && written + channels * 4 <= bytes) {
        for (int c = 0; c < channels; ++c) {
            const float v =
                c < frameChannels ? sampleAt(m_frame, m_readIndex, c, frameChannels) : 0.f;
            std::memcpy(dst + written, &v, 4);
            written += 4;
        }
        ++m_readIndex;
    }
    // Once every sample has been copied, the frame is released and the cursor is set to -1, which
    // tells read to decode another.
    if (m_readIndex >= m_frame->nb_samples) {
        av_frame_unref(m_frame);
        m_readIndex = -1;
    }
    return written;
}

plat::Result ffreaderaudio::readPacket(bool *audio)
{
    *audio = false;
    // Packets of all streams come in file order. The end of the file is stored in m_endOfStream,
    // which read checks.
    const int ret = av_read_frame(m_demuxer, m_packet);
    if (ret == AVERROR_EOF) {
        m_endOfStream = true;
        return plat::kFalse;
    }
    if (ret < 0)
        return plat::kFail;
    *audio = m_packet->stream_index == m_audioStream;
    if (!*audio)
        av_packet_unref(m_packet);
    return plat::kOk;
}

// Loads the next decoded frame into m_frame and sets the cursor to 0. Returns kFalse at the end of
// the file and fails on a read or decoder error.
plat::Result ffreaderaudio::decodeNext()
{
    // A packet may hold several frames: take those first.
    if (avcodec_receive_frame(m_codec, m_frame) == 0) {
        m_readIndex = 0;
        return plat::kOk;
    }
    for (;;) {
        bool audio = false;
        const plat::Result packet = readPacket(&audio);
        if (packet != plat::kOk)
            return packet;
        if (!audio)
            continue;
        int ret = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        // A packet rejected as invalid data is skipped, so one damaged packet does not stop
        // decoding; EAGAIN means the decoder first wants its frames taken.
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_INVALIDDATA)
            return plat::kFail;
        // A decoder that needs more input answers EAGAIN, so another packet is read.
        ret = avcodec_receive_frame(m_codec, m_frame);
        if (ret == AVERROR(EAGAIN))
            continue;
        if (ret < 0)
            return plat::kFail;
        m_readIndex = 0;
        return plat::kOk;
    }
}

// Copies at most framesWanted frames of the pending frame. When none is pending, or the copied one
// ran out, it decodes the next one for the following call, so a call can succeed with 0 frames
// written.
plat::Result ffreaderaudio::read(int framesWanted, void *buffer, int bufferBytes,
                                 int *framesWritten)
{
    if (framesWritten)
        *framesWritten = 0;
    if (!m_opened)
        return plat::kFail;
    m_deadline = QDateTime::currentMSecsSinceEpoch() + kCallTimeoutMs;
    plat::Result seekResult = plat::kFalse;
    // A seek set by scheduleSeek runs before anything is read. The base class starts it at 0, so
    // the first read seeks to the start.
    if (m_scheduledSeek >= 0) {
        seekResult = setPosition(m_scheduledSeek);
        // A failed seek leaves m_scheduledSeek set, so the next read tries it again.
        if (plat::failed(seekResult))
            return seekResult;
        m_scheduledSeek = -1;
    }
    // At the end this returns the seek result if a seek ran and kFalse otherwise, so a seek that
    // lands past the end also reports the end.
    if (m_endOfStream)
        return seekResult;
    if (!buffer || framesWanted <= 0)
        return plat::kOk;
    if (m_readIndex >= 0) {
        // Stereo with 1024 frames wanted and a 4096-byte buffer gives min(4096, 8192) = 4096
        // bytes, which is 512 frames.
        const int bytes =
            static_cast<int>(qMin<qint64>(bufferBytes, qint64(framesWanted) * m_format.block_size));
        const int written = convert(static_cast<char *>(buffer), bytes);
        if (framesWritten)
            *framesWritten = written / static_cast<int>(m_format.block_size);
        if (m_readIndex >= 0)
            return plat::kOk; // the buffer filled up first
    }
    const plat::Result r = decodeNext();
    // Reaching the end after frames were copied still reports success, so the caller uses those
    // frames; the next call sees m_endOfStream and returns the end.
    if (r == plat::kFalse && framesWritten && *framesWritten > 0)
        return plat::kOk;
    return r;
}

plat::Result ffreaderaudio::setPosition(qint64 ticks)
{
    if (!m_opened)
        return plat::kFail;
    qCDebug(lcMfReader) << "seek audio for " << ticks;
    m_deadline = QDateTime::currentMSecsSinceEpoch() + kCallTimeoutMs;
    m_readIndex = -1;
    av_frame_unref(m_frame);
    m_endOfStream = false;
    // Aims 1,000,000 ticks (0.1 s) early and converts to microseconds, the unit av_seek_frame
    // takes with stream -1: a target of 50,000,000 ticks seeks to 4,900,000 µs. BACKWARD lands at
    // or before that time, and ANY allows a non-key position.
    const int64_t us = qMax<qint64>(0, ticks - 1000000) / 10;
    av_seek_frame(m_demuxer, -1, us, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    // Decoder state from before the seek is dropped, otherwise old samples would come out after
    // it.
    avcodec_flush_buffers(m_codec);
    const qint64 rate = m_format.samples_per_second;
    // Each pass reads one packet of any stream; after 1000 packets without reaching the target,
    // the seek fails.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        bool audio = false;
        const plat::Result packet = readPacket(&audio);
        if (packet != plat::kOk)
            return packet;
        if (!audio)
            continue;
        // Saved before the unref clears it, as a fallback for frames without their own duration.
        const qint64 packetDuration = m_packet->duration;
        int ret = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_INVALIDDATA)
            return plat::kFail;
        while (avcodec_receive_frame(m_codec, m_frame) == 0) {
            const qint64 pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE
                                   ? m_frame->best_effort_timestamp
                                   : m_frame->pts;
            const qint64 start = pts != AV_NOPTS_VALUE ? ticksOf(pts) : 0;
            qint64 dur =
                ticksOf(m_frame->pkt_duration > 0 ? m_frame->pkt_duration : packetDuration);
            // Without any duration it comes from the sample count: 1024 samples at 48000 Hz give
            // 1024 * 10,000,000 / 48000 = 213,333 ticks.
            if (dur <= 0 && rate > 0)
                dur = qint64(m_frame->nb_samples) * 10000000 / rate;
            if (ticks < start + dur) {
                // The cursor is the target's offset in samples: a frame starting at 49,000,000
                // with a target of 49,100,000 at 48000 Hz gives 100,000 * 48000 / 10,000,000 =
                // 480. A target before the start gives 0.
                m_readIndex = static_cast<int>(qMax<qint64>(0, (ticks - start) * rate / 10000000));
                // A duration taken from the packet can exceed the samples present and put the
                // offset past them, so that frame is dropped and the next one tried.
                if (m_readIndex >= m_frame->nb_samples) {
                    av_frame_unref(m_frame);
                    m_readIndex = -1;
                    continue;
                }
                return plat::kOk;
            }
            av_frame_unref(m_frame);
        }
    }
    qCWarning(lcMfReader).noquote() << "setCurrentPosition watchdog event for position " << ticks
                                    << QString::fromUtf8(" sour\xd1\x81"
                                                         "e at ")
                                    << m_fileName;
    return plat::kFail;
}
