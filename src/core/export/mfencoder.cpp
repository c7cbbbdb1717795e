/*
 * Drives a sink writer that makes an MP4 with an H.264 video stream from libx264 and, when asked,
 * a 48 kHz stereo AAC stream. Setters and init fill the settings; prepare creates the writer and
 * opens its streams ahead of time, and BeginWriting uses that prepared writer or prepares one
 * itself before starting it. Writes are accepted only between a successful BeginWriting and
 * EndWriting, which finishes the file and logs how often the encoder and the caller waited on the
 * video queue.
 */
#include "core/export/mfencoder.h"

#include "core/export/encodingsource.h"
#include "platform/media/sinkwriter.h"
#include "shared/logger.h"

#include <QDebug>

using namespace plat::media;

namespace {
// Speed against size of the software H.264 encoder.
const QByteArray kX264Preset = QByteArrayLiteral("veryfast");
} // namespace

mfencoder::mfencoder(const QString &outputPath) : m_outputPath(outputPath) {}

mfencoder::~mfencoder() = default;

plat::Result mfencoder::init()
{
    // Replaces any format set earlier, so setAudioFormat must come after init to take effect.
    m_audioFormat = AudioFormat{2, 3, 16, 48000, 4, 0};
    return plat::kOk;
}

void mfencoder::setFrameSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void mfencoder::dumpSettings() const
{
    qCInfo(lcExport) << "use MF encoder";
    qCInfo(lcExport) << "width: " << m_width;
    qCInfo(lcExport) << "height: " << m_height;
    qCInfo(lcExport) << "fps: " << m_frameRate;
    qCInfo(lcExport) << "use hw: " << m_useHardware;
    qCInfo(lcExport) << "video bitrate: " << m_videoBitrate;
    qCInfo(lcExport) << "audio bitrate: " << m_audioBitrate;
    qCInfo(lcExport) << "sample rate: " << m_audioFormat.samples_per_second;
    qCInfo(lcExport) << "channels num: " << m_audioFormat.num_channels;
    qCInfo(lcExport) << "channels mask: " << m_audioFormat.channel_mask;
    qCInfo(lcExport) << "audio format: " << m_audioFormat.is_float;
    qCInfo(lcExport) << "bits per sample: " << m_audioFormat.bits_per_sample;
}

plat::Result mfencoder::initDX9VideoManager()
{
    // No hardware encoder on this platform.
    return plat::kNotImplemented;
}

plat::Result mfencoder::prepare(bool withAudio)
{
    // A later prepare returns at once, so the withAudio of the first successful one decides
    // whether the file gets an audio stream.
    if (m_prepared)
        return plat::kOk;
    // initDX9VideoManager never succeeds here, so asking for hardware only sets the fallback flag
    // and logs; the streams below are set up the same way either way.
    if (m_useHardware && plat::failed(initDX9VideoManager())) {
        qCWarning(lcExport) << "MFENCODER: Fallback to software encoding!!!";
        m_softwareFallback = true;
    }
    m_writing = false;
    // A prepare after a failed one builds a new writer and drops the previous one.
    m_writer = std::make_unique<SinkWriter>();
    plat::Result r = m_writer->create(m_outputPath, QByteArrayLiteral("mp4"));
    if (plat::failed(r)) {
        qCWarning(lcExport) << "MFENCODER: can't create sink writer from URL: " << m_outputPath;
    } else {
        r = initVideoStream();
        if (plat::succeeded(r) && withAudio)
            r = initAudioStream();
    }
    // Set only on success, so a failed prepare is redone in full by the next prepare or
    // BeginWriting.
    m_prepared = plat::succeeded(r);
    return r;
}

plat::Result mfencoder::BeginWriting(bool withAudio)
{
    plat::Result r = prepare(withAudio);
    // Cleared even when prepare failed, so a second BeginWriting builds a new writer and streams
    // instead of beginning the same writer twice.
    m_prepared = false; // a writer begins once
    if (plat::failed(r))
        return r;
    r = m_writer->begin();
    if (plat::failed(r)) {
        qCWarning(lcExport) << "MFENCODER: can't begin writing: " << plat::resultText(r);
        qCWarning(lcExport) << "MFENCODER: sink writer error " << m_writer->lastError();
        return r;
    }
    m_writing = true;
    return plat::kOk;
}

plat::Result mfencoder::initVideoStream()
{
    if (!m_writer)
        return plat::kInvalidArg;
    VideoEncoderSettings settings;
    settings.encoder = QByteArrayLiteral("libx264");
    settings.size = QSize(m_width, m_height);
    settings.frameRate = m_frameRate;
    settings.bitrate = m_videoBitrate;
    settings.fullRange = kFullRange;
    // Frame threads, as many as the machine's cores allow, and a count that never follows the
    // process's affinity: libx264's output depends on its thread count, not on how its threads
    // are scheduled. Without the macroblock tree: with it, libx264 reads memory it never wrote,
    // so the same pictures gave a different file whenever the heap under it held other data (a
    // later export in the same process, a loaded machine); without it the file depends on the
    // pictures alone.
    const int threads = SinkWriter::encoderThreads();
    settings.options = {{"profile", "high"},
                        {"preset", kX264Preset},
                        {"threads", QByteArray::number(threads)},
                        {"mbtree", "0"}};
    const plat::Result r = m_writer->addVideoStream(settings);
    // Each known result gets its own log line; any other failure is logged with its text, and
    // every failure then logs the writer's last error below.
    if (r == plat::kInvalidMediaType)
        qCWarning(lcExport) << "MFENCODER: Encoder found, but invalid video media settings";
    else if (r == plat::kInvalidRequest)
        qCWarning(lcExport) << "MFENCODER: Invalid request for current state";
    else if (r == plat::kCodecNotFound)
        qCWarning(lcExport) << "MFENCODER: Can't find encoder for video stream";
    else if (plat::failed(r))
        qCWarning(lcExport) << "MFENCODER: Can't create video input media type: "
                            << plat::resultText(r);
    if (plat::failed(r)) {
        qCWarning(lcExport) << "MFENCODER video stream: " << m_writer->lastError();
        return r;
    }
    qCInfo(lcExport) << "MFENCODER: Video encoder found";
    const EncoderInfo info = m_writer->videoInfo();
    qCInfo(lcExport).noquote()
        << QStringLiteral("Bitrate:%1 Threads:%2").arg(info.bitrate).arg(info.threads);
    return r;
}

plat::Result mfencoder::initAudioStream()
{
    if (!m_writer)
        return plat::kInvalidArg;
    plat::Result r = plat::kOk;
    // The PCM input must be what the AAC stream is made of: 16-bit integer stereo at 48 kHz.
    if (m_audioFormat.bits_per_sample != 16 || m_audioFormat.is_float ||
        m_audioFormat.num_channels != 2 || m_audioFormat.samples_per_second != 48000) {
        r = plat::kInvalidMediaType;
    } else {
        AudioEncoderSettings settings;
        settings.encoder = QByteArrayLiteral("aac");
        settings.sampleRate = 48000;
        settings.channels = 2;
        // 24000 bytes per second times 8 gives 192000 bits per second.
        settings.bitrate = qint64(kAacBytesPerSecond) * 8;
        r = m_writer->addAudioStream(settings);
    }
    if (r == plat::kCodecNotFound)
        qCWarning(lcExport) << "MFENCODER: Can't find encoder for audio stream";
    else if (r == plat::kInvalidMediaType)
        qCWarning(lcExport) << "MFENCODER: Encoder found, but invalid audio media settings";
    else if (r == plat::kInvalidRequest)
        qCWarning(lcExport) << "MFENCODER: Invalid request for current state";
    else if (plat::failed(r))
        qCWarning(lcExport) << "MFENCODER: Can't create audio input media type: "
                            << plat::resultText(r);
    if (plat::failed(r)) {
        qCWarning(lcExport) << "MFENCODER audio stream: " << m_writer->lastError();
        return r;
    }
    qCInfo(lcExport) << "MFENCODER: Audio encoder found";
    return r;
}

plat::Result mfencoder::WriteVideoFrame(qint64 time, qint64 duration, const unsigned char *pixels)
{
    Q_UNUSED(duration); // the stream's frame rate gives every frame its duration
    if (!m_writing)
        return plat::kInvalidRequest;
    // Rows are packed with no padding: at 1920 wide each row is 7680 bytes, and the buffer must
    // hold height such rows.
    const plat::Result r =
        m_writer->writeVideo(pixels, m_width * 4, QSize(m_width, m_height), time);
    if (plat::failed(r))
        qCWarning(lcExport) << "MFENCODER: can't write sample" << m_writer->lastError();
    return r;
}

plat::Result mfencoder::WriteVideoI420(qint64 time, qint64 duration, const unsigned char *planar)
{
    Q_UNUSED(duration);
    if (!m_writing)
        return plat::kInvalidRequest;
    const plat::Result r = m_writer->writeVideoI420(planar, QSize(m_width, m_height), time);
    if (plat::failed(r))
        qCWarning(lcExport) << "MFENCODER: can't write sample" << m_writer->lastError();
    return r;
}

plat::Result mfencoder::WriteAudioFrame(const MixedAudioPacket &packet)
{
    if (!m_writing)
        return plat::kInvalidRequest;
    // Bytes per sample frame of 16-bit audio: 4 in stereo, so a 19200-byte packet is 4800 frames,
    // 100 ms at 48 kHz. Only the frame count reaches the writer, not the packet's time or
    // duration, so audio time follows from the order of the packets; a trailing part of a block is
    // left out by the division.
    const int blockSize = int(m_audioFormat.num_channels) * 2;
    const plat::Result r = m_writer->writeAudio(
        reinterpret_cast<const qint16 *>(packet.data.constData()), packet.data.size() / blockSize);
    if (plat::failed(r))
        qCWarning(lcExport) << "MFENCODER: can't write sample" << m_writer->lastError();
    return r;
}

plat::Result mfencoder::EndWriting()
{
    if (!m_writing)
        return plat::kFalse;
    // Cleared before finish, so writes after a failed finish are refused and a second EndWriting
    // returns kFalse.
    m_writing = false;
    const plat::Result r = m_writer->finish();
    // Logged whether or not finish succeeded; the nanosecond totals are shown in whole
    // milliseconds.
    const VideoQueueWaits w = m_writer->videoQueueWaits();
    qCInfo(lcExport) << "MFENCODER: of" << w.pictures << "pictures the encoder waited for"
                     << w.encoderWaits << "in" << w.encoderWaitNs / 1000000 << "ms, the writer for"
                     << w.callerWaits << "free ones in" << w.callerWaitNs / 1000000 << "ms";
    if (plat::failed(r))
        qCWarning(lcExport) << "MFENCODER: can't finalize" << m_writer->lastError();
    return r;
}
