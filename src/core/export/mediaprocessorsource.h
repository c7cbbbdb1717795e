#pragma once

#include "core/export/encodingsource.h"

#include <memory>

class VideoProcessorContext;
class audioprocessor;
class mediaprocessor;

// The export's frames and audio from a rendering context and a media processor of its own
// (context type Encoding, the processor in its export mode, never playing, no clock) and its
// mixer in 16-bit mode.
class MediaProcessorSource : public EncodingSource
{
public:
    MediaProcessorSource();
    ~MediaProcessorSource() override;

    bool createContext(const QSize &size, int decodingEngine) override;
    bool init(const QSize &size, int cacheFrames, const AudioFormat &format,
              Document *document) override;
    void setFrameDuration(qint64 ticks) override;
    void setI420Frames(bool fullRange) override;
    void setPosition(qint64 ticks) override;
    std::shared_ptr<QImage> readFrameForEncoder(qint64 ticks) override;
    void waitForFrame(int ms) override;
    bool isEndOfDocument() override;
    bool popSample(MixedAudioPacket *packet) override;
    bool isAudioEndOfDocument() override;
    bool isComposing() const override;
    bool isMixing() const override;
    QStringList unreadableFiles() const override;
    void shutdown() override;

private:
    std::unique_ptr<VideoProcessorContext> m_context;
    mediaprocessor *m_processor = nullptr; // no parent: deleted by shutdown
    audioprocessor *m_audio = nullptr;     // the processor's mixer, or one of our own
    bool m_ownsAudio = false;
    qint64 m_frameDuration = 0;
    int m_i420Range = -1; // -1: ARGB frames; else 1 for full range, 0 for limited
};
