/*
 * Writes one output file through a SinkWriter. open() creates the writer for m_path, adds a video
 * stream and/or an audio stream as m_mode asks, and then begins the file. writeVideo and
 * writeAudio feed it pictures and PCM frames, and close() finishes it while abandon() drops it.
 * m_writer exists only from a successful open() until close() or abandon(), so the write methods
 * do nothing without it. m_closeMutex serializes open, close and abandon, and every setting must
 * be made before open().
 */
#include "core/export/ffmpegencoder.h"

#include "core/export/encodingsource.h"
#include "platform/media/sinkwriter.h"
#include "shared/logger.h"

#include <QMutexLocker>
#include <algorithm>

using namespace plat::media;

ffmpegencoder::ffmpegencoder(QObject *parent) : QObject(parent) {}

ffmpegencoder::~ffmpegencoder()
{
    // Destroying the encoder finishes an open file, with the encoders drained and the trailer
    // written, rather than abandoning it.
    close();
}

void ffmpegencoder::log(const QString &text, bool critical) const
{
    Logger::instance().write(text, critical ? Logger::Critical : Logger::Debug);
}

void ffmpegencoder::dumpSettings() const
{
    log(QStringLiteral("use FFMPEG encoder"));
    log(QStringLiteral("width: %1").arg(m_width));
    log(QStringLiteral("height: %1").arg(m_height));
    log(QStringLiteral("fps: %1").arg(m_frameRate));
    log(QStringLiteral("video bitrate: %1").arg(m_videoBitrate));
    log(QStringLiteral("sample rate: %1").arg(m_sampleRate));
    log(QStringLiteral("audio format: %1").arg(m_inputSampleFormat));
    log(QStringLiteral("profile: %1").arg(m_quality));
}

qint64 ffmpegencoder::videoBitrateFor(int quality, int fps, int width, int height)
{
    // Quality 0 to 3 picks a factor of 1, 2, 4 or 8, and any other value uses 2. For example,
    // quality 1 at 25 fps and 640x480 gives 2*25*640*480 = 15,360,000, and 5% of that is 768,000
    // before clamping. The product is 64-bit because 8*60*3840*2160 already exceeds INT_MAX.
    static const int kFactors[] = {1, 2, 4, 8};
    const int factor = quality >= 0 && quality <= 3 ? kFactors[quality] : 2;
    const qint64 n = qint64(factor) * fps * width * height;
    return SinkWriter::clampBitrate(qint64(double(n) * 0.05));
}

int ffmpegencoder::qualityLevel(int quality)
{
    // Quality 0 to 3 gives level 0, 50, 100 or 100, and any other value gives 50.
    static const int kLevels[] = {0, 50, 100, 100};
    return quality >= 0 && quality <= 3 ? kLevels[quality] : 50;
}

void ffmpegencoder::vpxQuantizers(int level, int *qmin, int *qmax)
{
    // Two linear pieces with integer division. Level 0 gives 10/63, level 25 gives 7/62, level 50
    // gives 4/60 and level 100 gives 0/40. A higher level lowers both quantizer bounds.
    if (level < 50) {
        *qmin = 10 - 6 * level / 50;
        *qmax = 63 - 3 * level / 50;
    } else {
        *qmin = 4 - 4 * (level - 50) / 50;
        *qmax = 60 - 20 * (level - 50) / 50;
    }
}

bool ffmpegencoder::open()
{
    QMutexLocker lock(&m_closeMutex);
    log(QStringLiteral("AV codec register all [OK]"));
    // Each open() builds a fresh writer, and assigning it destroys any writer left from before.
    m_writer = std::make_unique<SinkWriter>();
    if (plat::failed(m_writer->create(m_path))) {
        log(QStringLiteral("Can not init output context:%1").arg(m_writer->lastError()));
        m_writer.reset();
        return false;
    }
    bool ok = true;
    if (m_mode == VideoOnly || m_mode == VideoAndAudio) {
        ok = createVideoStream();
        if (!ok)
            log(QStringLiteral("Open output video stream [FAILED]"));
        else
            log(QStringLiteral("Open output video stream [OK]"));
    }
    // The audio stream is added after the video stream, and only if the video stream succeeded.
    if (ok && (m_mode == AudioOnly || m_mode == VideoAndAudio)) {
        ok = createAudioStream();
    }
    if (ok) {
        // begin() runs only once every stream the mode needs has been added.
        const plat::Result r = m_writer->begin();
        if (plat::failed(r)) {
            log(QStringLiteral("Can not open file for write:%1. Error:%2")
                    .arg(m_path, m_writer->lastError()));
            ok = false;
        }
    }
    // On any failure the writer is dropped, so later writeVideo/writeAudio calls return 0/false
    // and close() has nothing to finish.
    if (!ok) {
        m_writer.reset();
        return false;
    }
    const EncoderInfo video = m_writer->videoInfo();
    const EncoderInfo audio = m_writer->audioInfo();
    log(QStringLiteral("Video encoder info:%1")
            .arg(QStringLiteral("File path:%1\n Video:\n%2\n Audio:\n%3\n")
                     .arg(m_path,
                          QStringLiteral("Codec:%1\n").arg(QString::fromLatin1(video.longName)),
                          QStringLiteral("Codec:%1\n").arg(QString::fromLatin1(audio.longName)))));
    log(QStringLiteral("Video encoder start [OK]"));
    return true;
}

bool ffmpegencoder::createVideoStream()
{
    log(QStringLiteral("Create output video stream [BEGIN]"));
    const QByteArray encoder = m_writer->defaultVideoEncoder();
    // The encoder is only checked here; openVideo asks the writer for it again.
    if (encoder.isEmpty()) {
        log(QStringLiteral("create output video stream [FAILED]"));
        return false;
    }
    return openVideo();
}

bool ffmpegencoder::openVideo()
{
    log(QStringLiteral("Open video output stream [BEGIN]"));
    VideoEncoderSettings settings;
    settings.encoder = m_writer->defaultVideoEncoder();
    settings.fullRange = kFullRange;
    settings.size = QSize(m_width, m_height);
    settings.frameRate = m_frameRate;
    settings.bitrate = videoBitrateFor(m_quality, m_frameRate, m_width, m_height);
    const QByteArray bitrate = QByteArray::number(settings.bitrate);
    // Only encoders whose name starts with libvpx get the tuning options. Other encoders get just
    // the size, frame rate, bitrate and range.
    const bool vpx = settings.encoder.startsWith("libvpx");
    if (vpx) {
        const int level = qualityLevel(m_quality);
        int qmin = 0, qmax = 0;
        vpxQuantizers(level, &qmin, &qmax);
        // Quality 3 and above uses speed 5, and lower qualities use 6. "bt" repeats the computed
        // bitrate.
        settings.options = {
            {"speed", m_quality >= 3 ? "5" : "6"},
            {"bt", bitrate},
            {"qmin", QByteArray::number(qmin)},
            {"qmax", QByteArray::number(qmax)},
            {"qcomp", "1"},
            {"g", "20"},
        };
        if (settings.encoder == "libvpx-vp9")
            settings.options.append(qMakePair(QByteArray("tile-columns"), QByteArray("6")));
        // The machine's fixed count, never the process's affinity: the file must not depend on
        // where the export ran.
        settings.options.append(
            qMakePair(QByteArray("threads"), QByteArray::number(SinkWriter::encoderThreads())));
    }
    const plat::Result r = m_writer->addVideoStream(settings);
    // A missing codec and other failures both return false; they differ only in what is logged.
    if (r == plat::kCodecNotFound) {
        log(QStringLiteral("Cannot found video codec:%1")
                .arg(QString::fromLatin1(settings.encoder)));
        log(QStringLiteral("Create new output video stream [FAILED]"));
        return false;
    }
    if (plat::failed(r)) {
        log(QStringLiteral("Cannot open video codec: %1").arg(m_writer->lastError()));
        return false;
    }
    const EncoderInfo info = m_writer->videoInfo();
    log(QStringLiteral("Video Codec ID:%1 Name long:%2 name short:%3")
            .arg(info.codecId)
            .arg(QString::fromLatin1(info.longName), QString::fromLatin1(info.name)));
    log(QStringLiteral("Create output video stream [OK]"));
    log(QStringLiteral("Bitrate:%1 Threads:%2").arg(info.bitrate).arg(info.threads));
    log(QStringLiteral("Open video output stream [END]"));
    return true;
}

bool ffmpegencoder::createAudioStream()
{
    log(QStringLiteral("Create audio output stream [BEGIN]"));
    AudioEncoderSettings settings;
    settings.encoder = m_writer->defaultAudioEncoder();
    if (settings.encoder.isEmpty()) {
        log(QStringLiteral("Could not find encoder for '%1'").arg(m_path), true);
        log(QStringLiteral("Create audio stream [FAILED]"));
        return false;
    }
    settings.sampleRate = m_sampleRate;
    // The audio stream is always stereo at 320,000 bit/s, whatever the quality setting.
    settings.channels = 2;
    settings.bitrate = 320000;
    log(QStringLiteral("Open audio output stream [BEGIN]"));
    const plat::Result r = m_writer->addAudioStream(settings);
    if (plat::failed(r)) {
        log(QStringLiteral("Unable to open audio codec. Error: %1").arg(m_writer->lastError()),
            true);
        log(QStringLiteral("Open audio stream [FAILED]"));
        return false;
    }
    // Each sample is 2 channels of 2 bytes each, so a frame of 1152 samples needs 4608 bytes. The
    // buffer starts zeroed.
    m_audioBuffer = QByteArray(m_writer->audioFrameSize() * 4, '\0');
    log(QStringLiteral("Create audio output stream [OK]"));
    log(QStringLiteral("Open audio output stream [OK]"));
    return true;
}

int ffmpegencoder::writeVideo(const QImage &image, qint64 time)
{
    // The mode is checked before the writer, so an AudioOnly encoder logs the rejection and
    // returns 0.
    if (m_mode != VideoOnly && m_mode != VideoAndAudio) {
        log(QStringLiteral("Video encode mode not selected"));
        return 0;
    }
    if (!m_writer || image.isNull())
        return 0;
    const QSize size(m_width, m_height);
    plat::Result r = plat::kOk;
    // A matching 4:2:0 frame goes to the writer without conversion. Anything else goes through the
    // 32-bit path below.
    if (isI420Frame(image, size)) {
        r = m_writer->writeVideoI420(image.constBits(), size, time);
    } else {
        QImage picture = image;
        switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            // Only the three 32-bit layouts pass through unchanged. Every other format is
            // converted, and the converted image's own stride and size are what the writer
            // receives.
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            break;
        }
        r = m_writer->writeVideo(picture.constBits(), picture.bytesPerLine(), picture.size(), time);
    }
    if (plat::failed(r)) {
        log(QStringLiteral("Encode error:'%1'").arg(m_writer->lastError()));
        return 0;
    }
    return 1;
}

int ffmpegencoder::audioFrameSize() const
{
    return m_writer ? m_writer->audioFrameSize() : 0;
}

uchar *ffmpegencoder::audioBuffer()
{
    // Returns null until an audio stream has been added, and again after reset().
    return m_audioBuffer.isEmpty() ? nullptr : reinterpret_cast<uchar *>(m_audioBuffer.data());
}

bool ffmpegencoder::writeAudio(bool takeTime, qint64 time, int samples)
{
    // Time stamps come from the running sample count, so both time arguments are ignored.
    Q_UNUSED(takeTime); // samples are timed by their count
    Q_UNUSED(time);
    if (m_mode != AudioOnly && m_mode != VideoAndAudio)
        return false;
    if (!m_writer || !m_writer->hasAudio())
        return false;
    const int frameSize = m_writer->audioFrameSize();
    // A negative count means a full frame, and larger counts are cut to the frame size. With a
    // frame of 1024, samples=300 writes 300 and samples=5000 writes 1024.
    const int count = samples < 0 ? frameSize : std::min(samples, frameSize);
    const plat::Result r =
        m_writer->writeAudio(reinterpret_cast<const qint16 *>(m_audioBuffer.constData()), count);
    if (plat::failed(r)) {
        log(QStringLiteral("Error while writing audio frame: %1").arg(m_writer->lastError()), true);
        return false;
    }
    return true;
}

bool ffmpegencoder::close()
{
    QMutexLocker lock(&m_closeMutex);
    bool ok = true;
    // finish() runs only while the writer is writing. If it fails, close() returns false but still
    // frees everything.
    if (m_writer && m_writer->isWriting()) {
        const plat::Result r = m_writer->finish();
        if (plat::failed(r)) {
            log(QStringLiteral("Error while writing audio frame: %1").arg(m_writer->lastError()),
                true);
            ok = false;
        }
    }
    reset();
    return ok;
}

void ffmpegencoder::abandon()
{
    QMutexLocker lock(&m_closeMutex);
    // Unlike close(), abandon() never calls finish(), so the file gets no ending.
    reset();
}

void ffmpegencoder::reset()
{
    // reset() takes no lock itself because its callers already hold m_closeMutex. Width, height
    // and quality return to their defaults, while path, mode, frame rate and sample rate are kept.
    m_writer.reset();
    m_audioBuffer.clear();
    m_width = 640;
    m_height = 480;
    m_quality = 1;
}
