#pragma once

#include "core/export/encodingsource.h"
#include "document/document.h"
#include "exportfixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <limits>

namespace ExportFixtures {

// Stands in for the media processor: source frame k of a clip at 30 fps for each time, and a
// 440 Hz tone in mixed packets of 1024 frames.
class FakeSource : public EncodingSource
{
public:
    struct Options
    {
        bool contextFails = false;
        bool framesNever = false;
        // The export of this target has its file overwritten here with a little of nothing
        // when the source shuts down (after the writer closed it, before it is checked).
        QString damagePath;
        // Told the name of each call as it comes.
        std::function<void(const char *)> observe;
        // A renderer that falls behind: frames and sound blocks come only after up to this many
        // asks, irregularly (some at once, some late).
        int busyAsks = 0;
        // The mixer ends at this time (ticks) of the sound, before the project's end; negative:
        // never.
        qint64 soundStopsAt = -1;
        // This sound block and this frame come only after `lateMs` of asking, counted from the
        // first ask (a producer starved by the machine); negative: none.
        int lateBlock = -1;
        int lateFrame = -1;
        int lateMs = 0;
        // Files whose pictures the composition could not read.
        QStringList unreadable;
    };
    explicit FakeSource(Options options) : m_options(options) {}

    bool createContext(const QSize &size, int) override
    {
        seen("createContext");
        m_size = size;
        return !m_options.contextFails;
    }
    bool init(const QSize &, int, const AudioFormat &format, Document *document) override
    {
        seen("init");
        m_end = document ? document->graphicalDuration().ticks() : 0;
        return format.bits_per_sample == 16 && format.samples_per_second == 48000;
    }
    void setFrameDuration(qint64 ticks) override { m_step = ticks; }
    void setPosition(qint64 ticks) override
    {
        m_position = ticks;
        m_samples = 0;
    }
    std::shared_ptr<QImage> readFrameForEncoder(qint64 ticks) override
    {
        seen("readFrameForEncoder");
        if (m_options.framesNever)
            return {};
        m_position = ticks;
        // Composed on the export's frame spacing, like the media processor.
        if (m_step <= 0 || ticks % m_step)
            return {};
        if (!ready(ticks))
            return {};
        if (m_step > 0 && ticks / m_step == m_options.lateFrame && held(&m_frameSince))
            return {};
        return std::make_shared<QImage>(picture(m_size, int(ticks * 30 / kTicks)));
    }
    bool isEndOfDocument() override { return m_position >= m_end; }
    bool popSample(MixedAudioPacket *packet) override
    {
        seen("popSample");
        if (m_samples * kTicks / 48000 >= m_end || !isMixing())
            return false;
        if (!ready(-1 - m_samples))
            return false;
        if (m_samples / 1024 == m_options.lateBlock && held(&m_blockSince))
            return false;
        packet->time = m_samples * kTicks / 48000;
        packet->duration = 1024 * kTicks / 48000;
        packet->data = tone(m_samples, 1024);
        m_samples += 1024;
        return true;
    }
    QStringList unreadableFiles() const override { return m_options.unreadable; }
    bool isAudioEndOfDocument() override { return m_samples * kTicks / 48000 >= m_end; }
    // A renderer whose frames never come has no thread left that could compose them.
    bool isComposing() const override { return !m_options.framesNever; }
    bool isMixing() const override
    {
        return m_options.soundStopsAt < 0 || m_samples * kTicks / 48000 < m_options.soundStopsAt;
    }
    void shutdown() override
    {
        seen("shutdown");
        if (m_options.damagePath.isEmpty())
            return;
        // The file being written sits beside the target under a name of its own.
        const QFileInfo target(m_options.damagePath);
        for (const QFileInfo &file : target.dir().entryInfoList(
                 {target.completeBaseName() + QStringLiteral(".*")}, QDir::Files)) {
            QFile damaged(file.filePath());
            if (damaged.open(QIODevice::WriteOnly))
                damaged.write(QByteArray(2000, '\0'));
        }
    }

private:
    // Whether the frame or block of the key is ready at this ask.
    bool ready(qint64 key)
    {
        if (m_options.busyAsks <= 0)
            return true;
        if (key != m_waitingKey) {
            m_waitingKey = key;
            m_asks = 0;
            ++m_items;
        }
        return m_asks++ >= (m_items * 5 + 3) % (m_options.busyAsks + 1);
    }

    bool held(qint64 *since) const
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (*since == 0)
            *since = now;
        return now - *since < m_options.lateMs;
    }

    void seen(const char *call)
    {
        if (m_options.observe)
            m_options.observe(call);
    }

    Options m_options;
    QSize m_size;
    qint64 m_end = 0;
    qint64 m_position = 0;
    qint64 m_samples = 0;
    qint64 m_step = 0;
    qint64 m_waitingKey = std::numeric_limits<qint64>::min();
    qint64 m_asks = 0;
    qint64 m_items = 0;
    qint64 m_frameSince = 0;
    qint64 m_blockSince = 0;
};

} // namespace ExportFixtures
