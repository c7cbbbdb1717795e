#include "core/export/mediaprocessorsource.h"

#include "core/core.h"
#include "core/mediaprocessor.h"
#include "core/time.h"
#include "core/videoprocessorcontext.h"
#include "document/document.h"

MediaProcessorSource::MediaProcessorSource() = default;

MediaProcessorSource::~MediaProcessorSource()
{
    shutdown();
}

bool MediaProcessorSource::createContext(const QSize &size, int decodingEngine)
{
    core::instance()->init(); // the library effects the composition draws with
    m_context = std::make_unique<VideoProcessorContext>();
    if (plat::failed(m_context->init(size, VideoProcessorContext::Encoding))) {
        m_context.reset();
        return false;
    }
    m_context->setDecodingEngine(decodingEngine);
    m_context->setScaleFactor(1.0f);
    m_context->dumpContextState();
    return true;
}

bool MediaProcessorSource::init(const QSize &size, int cacheFrames, const AudioFormat &format,
                                Document *document)
{
    if (!m_context || !document)
        return false;
    m_format = format;
    m_end = document->graphicalDuration().ticks();
    m_processor = new mediaprocessor(nullptr, 1);
    // Before the video thread starts, so no frame is composed on another spacing.
    if (m_frameDuration > 0)
        m_processor->setFrameDuration(m_frameDuration);
    m_processor->init(m_context.get(), size, cacheFrames, true);
    m_processor->setDocument(document);
    return true;
}

void MediaProcessorSource::setFrameDuration(qint64 ticks)
{
    m_frameDuration = ticks;
    if (m_processor)
        m_processor->setFrameDuration(ticks);
}

void MediaProcessorSource::setPosition(qint64 ticks)
{
    if (m_processor)
        m_processor->setPosition(ticks);
    m_samples = ticks * qint64(m_format.samples_per_second) / kExportTicksPerSecond;
}

std::shared_ptr<QImage> MediaProcessorSource::readFrameForEncoder(qint64 ticks)
{
    if (!m_processor)
        return {};
    QSharedPointer<QImage> frame = m_processor->readFrameForEncoder(ticks);
    if (!frame)
        return {};
    // Valid until the next call: the processor keeps the buffer as its held entry.
    QImage *image = frame.data();
    return std::shared_ptr<QImage>(image, [frame](QImage *) {});
}

bool MediaProcessorSource::isEndOfDocument()
{
    return !m_processor || m_processor->isEndOfDocument();
}

// Until the mixer follows the export processor the sound track is silence of the project's
// length, so every output still has its audio stream.
bool MediaProcessorSource::popSample(MixedAudioPacket *packet)
{
    const int rate = int(m_format.samples_per_second);
    if (rate <= 0 || isAudioEndOfDocument())
        return false;
    packet->time = m_samples * kExportTicksPerSecond / rate;
    packet->duration = kMixedPacketFrames * kExportTicksPerSecond / rate;
    packet->data = QByteArray(kMixedPacketFrames * int(m_format.num_channels) * 2, '\0');
    m_samples += kMixedPacketFrames;
    return true;
}

bool MediaProcessorSource::isAudioEndOfDocument()
{
    const int rate = int(m_format.samples_per_second);
    return rate <= 0 || m_samples * kExportTicksPerSecond / rate >= m_end;
}

void MediaProcessorSource::shutdown()
{
    if (m_processor) {
        m_processor->shutdown();
        delete m_processor;
        m_processor = nullptr;
    }
    m_context.reset();
}
