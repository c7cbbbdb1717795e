/*
 * Adapts a rendering context and a private media processor to the export's EncodingSource calls.
 * createContext must run first; init then builds the processor on that context, applies the frame
 * spacing and I420 choice stored beforehand, and picks the processor's mixer or a mixer of its
 * own. Reads go to the processor and mixer, and a missing one counts as empty or ended. shutdown
 * tears down in reverse and may run more than once.
 */
#include "core/export/mediaprocessorsource.h"

#include "core/audioprocessor.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "core/time.h"
#include "core/videoprocessorcontext.h"
#include "document/document.h"

MediaProcessorSource::MediaProcessorSource() = default;

// An earlier shutdown leaves every pointer null and the context empty, so this call then does
// nothing.
MediaProcessorSource::~MediaProcessorSource()
{
    shutdown();
}

bool MediaProcessorSource::createContext(const QSize &size, int decodingEngine)
{
    core::instance()->init(); // the library effects the composition draws with
    m_context = std::make_unique<VideoProcessorContext>();
    // On failure the context is dropped, so a later init returns false instead of building on a
    // half-set context.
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
    m_processor = new mediaprocessor(nullptr, 1);
    // Before the video thread starts, so no frame is composed on another spacing.
    if (m_frameDuration > 0)
        m_processor->setFrameDuration(m_frameDuration);
    if (m_i420Range >= 0)
        m_processor->setI420Frames(m_i420Range == 1);
    m_processor->init(m_context.get(), size, cacheFrames, true);
    m_audio = m_processor->audioProcessor();
    if (!m_audio) {
        // A processor without a mixer of its own: the export mixes beside it.
        m_audio = new audioprocessor(nullptr, true);
        m_ownsAudio = true;
    }
    m_audio->setAudioFormat(format);
    m_processor->setDocument(document);
    // Only a mixer of our own is given the document here; the processor's mixer is not handed it
    // by this code.
    if (m_ownsAudio)
        m_audio->setDocument(document);
    return true;
}

QStringList MediaProcessorSource::unreadableFiles() const
{
    return m_context ? m_context->unreadableFiles() : QStringList();
}

void MediaProcessorSource::setFrameDuration(qint64 ticks)
{
    m_frameDuration = ticks;
    if (m_processor)
        m_processor->setFrameDuration(ticks);
}

void MediaProcessorSource::setI420Frames(bool fullRange)
{
    // Only stored: it takes effect in init, so it must be called before init to change the frames.
    m_i420Range = fullRange ? 1 : 0;
}

void MediaProcessorSource::setPosition(qint64 ticks)
{
    if (m_processor)
        m_processor->setPosition(ticks);
    if (m_ownsAudio)
        m_audio->setPosition(ticks);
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
    // The deleter never frees the image; it holds a copy of the QSharedPointer, so the frame lives
    // at least as long as the returned pointer.
    return std::shared_ptr<QImage>(image, [frame](QImage *) {});
}

void MediaProcessorSource::waitForFrame(int ms)
{
    if (m_processor)
        m_processor->waitForEncoderFrame(ms);
    else
        EncodingSource::waitForFrame(ms);
}

bool MediaProcessorSource::isEndOfDocument()
{
    // With no processor the source counts as ended, so nothing waits for frames that cannot come.
    return !m_processor || m_processor->isEndOfDocument();
}

bool MediaProcessorSource::popSample(MixedAudioPacket *packet)
{
    plat::media::AudioSamplePtr sample;
    // False when there is no mixer, the mixer has nothing queued, or it hands back an empty
    // sample.
    if (!m_audio || !m_audio->popSample(&sample) || !sample)
        return false;
    packet->time = sample->time;
    packet->duration = sample->duration;
    packet->data = sample->data;
    return true;
}

bool MediaProcessorSource::isAudioEndOfDocument()
{
    return !m_audio || m_audio->isEndOfDocument();
}

bool MediaProcessorSource::isComposing() const
{
    return m_processor && m_processor->isComposing();
}

bool MediaProcessorSource::isMixing() const
{
    return m_audio && m_audio->isMixing();
}

void MediaProcessorSource::shutdown()
{
    if (m_ownsAudio) {
        m_audio->shutdown();
        delete m_audio;
    }
    // A mixer that belongs to the processor is only forgotten here, never deleted.
    m_audio = nullptr;
    m_ownsAudio = false;
    // The processor goes before the context because init handed it the context's raw pointer.
    if (m_processor) {
        m_processor->shutdown();
        delete m_processor;
        m_processor = nullptr;
    }
    m_context.reset();
}
