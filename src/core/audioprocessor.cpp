/*
 * Mixes the audible clips of a document into packets on a thread of its own and queues them for a
 * consumer. The public methods store settings under settingsLock, or a seek position in
 * pendingPosition, and wake the thread through MixerEvents. On each pass run() applies changed
 * settings and any seek, then produceOne builds the clip list and updates ducking.
 * prepareDocumentContext then keeps one reader and filter chain per clip, and processSamples2
 * fills and sums those into one packet that is appended to the queue. The thread produces until
 * the queue holds kQueueLimit packets, and popSample wakes it again.
 */
#include "core/audioprocessor.h"

#include "core/audioeffect.h"
#include "core/ffreaderaudio.h"
#include "core/mfhelper.h"
#include "core/mfreaderaudio.h"
#include "core/time.h"
#include "core/videoplayinfo.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "platform/crash/crashhandler.h"
#include "shared/logger.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QReadWriteLock>
#include <QUuid>
#include <QVector>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Effect ids compared with the clip's AudioEffect property in buildFilterString; a null id or
// kNoEffect adds no effect filter.
const QUuid kNoEffect(QStringLiteral("{4c41366f-e263-4a74-acf6-ee049f0b7cce}"));
const QUuid kEcho(QStringLiteral("{a87ff3ee-8620-41ef-8760-3c289cd524de}"));
const QUuid kChorus(QStringLiteral("{f8a70558-e098-4a28-9d0f-f27f1534d141}"));
const QUuid kChipmunk(QStringLiteral("{bc4a0f5e-0266-4335-af7d-731b9c8c0206}"));
const QUuid kRobot(QStringLiteral("{36932752-AA94-4BF6-B2A1-26DFEAFFF74B}"));

// True only when the key exists and its value is not null, so a stored null counts as unset.
bool present(const QHash<QString, QVariant> &p, QLatin1String key)
{
    const auto it = p.constFind(key);
    return it != p.constEnd() && !it->isNull();
}

// Accepts either a Time or a plain integer tick count.
qint64 ticksOf(const QVariant &v)
{
    if (v.canConvert<Time>())
        return v.value<Time>().ticks();
    return v.toLongLong();
}

// Fixed two decimals for filter arguments, e.g. 1.5 becomes "1.50".
QString number(double v)
{
    return QString::number(v, 'f', 2);
}

// A reader used when it opened and found an audio stream; otherwise it is dropped.
IAudioReader *tryReader(std::unique_ptr<IAudioReader> reader, const QString &path)
{
    if (plat::succeeded(reader->open(path)) && reader->isOpened() && reader->hasAudioStream())
        return reader.release();
    reader->close();
    return nullptr;
}

} // namespace

// Builds an FFmpeg filter description in a fixed order: timestamps, volume, speed, fades, then the
// effect. Each option is appended with a leading comma after the asetpts head, and options equal
// to their neutral value are skipped.
QString audioprocessor::buildFilterString(const QHash<QString, QVariant> &p, quint32 rate)
{
    using namespace ClipProperties;
    QString s = QStringLiteral("asetpts=PTS/SR/TB");
    if (present(p, Volume)) {
        // Volume is a percentage: 100 gives 1.0 and is skipped, 50 gives ",volume=0.50".
        const double v = p.value(Volume).toDouble() / 100.0;
        if (v != 1.0)
            s += QStringLiteral(",volume=%1").arg(number(v));
    }
    if (present(p, Speed)) {
        const double speed = p.value(Speed).toDouble();
        if (speed != 1.0) {
            // Outside 0.5–2 the speed is split into two equal atempo stages whose product is the
            // speed: 3 gives two stages of sqrt(3.00), about 1.73 each.
            if (speed >= 0.5 && speed <= 2.0)
                s += QStringLiteral(",atempo=%1").arg(number(speed));
            else
                s += QStringLiteral(",atempo=sqrt(%1),atempo=sqrt(%1)").arg(number(speed));
        }
    }
    if (present(p, FadeIn)) {
        // Integer division first truncates to whole milliseconds, then the value is converted to
        // seconds.
        const double f = double(ticksOf(p.value(FadeIn)) / Time::TicksPerMsec) / 1000.0;
        if (f > 0)
            s += QStringLiteral(",afade=t=in:st=0:d=%1").arg(number(f));
    }
    if (present(p, FadeOut)) {
        const double f = double(ticksOf(p.value(FadeOut)) / Time::TicksPerMsec) / 1000.0;
        // ClipDuration is the speed-adjusted duration that prepareDocumentContext stores, so the
        // fade-out ends where the clip's content ends: d 10 s and f 2 s give st=8.00.
        const double d = double(ticksOf(p.value(ClipDuration)) / Time::TicksPerMsec) / 1000.0;
        // A fade longer than the clip starts at its beginning; FFmpeg refuses a negative
        // start, which would silence the whole clip.
        if (f > 0)
            s += QStringLiteral(",afade=t=out:st=%2:d=%1").arg(number(f), number(qMax(0.0, d - f)));
    }
    if (p.contains(AudioEffect)) {
        const QUuid effect(p.value(AudioEffect).toString());
        const QString r = QString::number(rate);
        // The effect is the last filter, so returning here gives the same string as falling
        // through.
        if (effect.isNull() || effect == kNoEffect)
            return s;
        if (effect == kEcho)
            s += QStringLiteral(",aecho=in_gain=0.8:out_gain=0.6:delays=500:decays=0.5");
        else if (effect == kChorus)
            s += QStringLiteral(",chorus=0.7:0.9:55:0.4:0.25:2");
        else if (effect == kChipmunk)
            s += QStringLiteral(",asetrate=%1*1.6,aresample=%1,atempo=0.625").arg(r);
        else if (effect == kRobot)
            s += QStringLiteral(",asetrate=%1*0.8,aresample=%1,atempo=1.25,aecho=delays=10:"
                                "decays=0.6,aecho=delays=10:decays=0.6,aecho=delays=10:decays=0.6")
                     .arg(r);
    }
    return s;
}

// Picks the reader from the codec names that FFmpeg reports for the file. Vorbis, Opus and FLAC go
// straight to ffreaderaudio, and everything else tries mfreaderaudio first and falls back to
// ffreaderaudio. Returns null when neither opens an audio stream; the caller owns the result.
IAudioReader *audioprocessor::createAudioReader(const QString &path)
{
    const QString codecs = mfhelper::getCodecNameByFFMPEG(path, mfhelper::MediaType::Audio);
    // This system is never Windows 7, so PCM is not sent to the FFmpeg reader for its sake.
    const bool ffmpegFirst = codecs.contains(QLatin1String("vorbis"), Qt::CaseInsensitive) ||
                             codecs.contains(QLatin1String("opus"), Qt::CaseInsensitive) ||
                             codecs.contains(QLatin1String("flac"), Qt::CaseInsensitive);
    if (!ffmpegFirst) {
        if (IAudioReader *r = tryReader(std::make_unique<mfreaderaudio>(), path))
            return r;
    }
    return tryReader(std::make_unique<ffreaderaudio>(), path);
}

namespace mixerdetail {

// Marks pendingPosition as holding no seek; exchange() in run() puts it back after taking a
// position.
constexpr qint64 kNoPosition = std::numeric_limits<qint64>::min();
// Property key under which prepareDocumentContext stores a looping clip's pass number, so each new
// pass changes the properties and rebuilds the chain.
const QString kLoopPassKey = QStringLiteral("{180FB482-1BC4-4516-BA80-A74B89696282}");
// Cached-value key for checkClipFile's bit flags.
const QString kFileCheckedKey = QStringLiteral("{0776F3D9-F7D4-4542-8506-BDA07D839370}");
// Packets of lingering ducking after the main clip stops asking for it: 500 × 1024 frames is about
// 10.7 s at 48 kHz.
constexpr int kDuckingHoldPackets = 500;
// Reads that deliver nothing without ending the stream are retried this often before the rest
// of the packet is filled with silence.
constexpr int kEmptyReadRetries = 8;
// Bounds the work on one clip of one packet, whatever a filter graph does.
constexpr int kMaxFillSteps = 256;

// Three auto-reset events waited on together; the first signalled one in this order wins.
class MixerEvents
{
public:
    // The values double as indexes into m_set, which gives Stop the highest priority.
    enum Event { Stop = 0, Settings = 1, Produce = 2, Timeout = -1 };
    void signal(Event e)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set[e] = true;
        }
        m_cv.notify_all();
    }
    // Returns only one event per call and clears only that one, so others stay set for the next
    // wait; Timeout when none came within ms.
    Event wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms),
                           [this] { return m_set[0] || m_set[1] || m_set[2]; }))
            return Timeout;
        // Scans from index 0, so a pending Stop is returned before Settings or Produce.
        for (int i = 0; i < 3; ++i) {
            if (m_set[i]) {
                m_set[i] = false;
                return Event(i);
            }
        }
        return Timeout;
    }
    // Drops events left over from an earlier thread before setPosition starts a new one.
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set[0] = m_set[1] = m_set[2] = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set[3] = {false, false, false};
};

qint64 timeProperty(const QHash<QString, QVariant> &p, QLatin1String key)
{
    return ticksOf(p.value(key));
}

// One audible clip's state on the mixing thread: the properties its chain was built from, the
// reader and the filter chain.
struct ClipAudioContext
{
    // Compared with freshly computed properties on each packet; any difference rebuilds the chain.
    QHash<QString, QVariant> properties;
    // Declared before the chain, so the chain is deleted first.
    std::unique_ptr<IAudioReader> reader;
    std::unique_ptr<audioeffect> chain;
};

} // namespace mixerdetail
using namespace mixerdetail;

// Shared by the public object and the mixing thread, which holds its own shared_ptr to it, so
// detaching the thread leaves this alive.
struct audioprocessor::Private
{
    // current starts as 32-bit float stereo at 48 kHz. pending is used only after setAudioFormat
    // sets formatPending.
    explicit Private(bool sixteen)
        : current(stereoFloatFormat(32)), pending(stereoFloatFormat(16)), sixteenBit(sixteen)
    {}

    void run();
    void produceOne(const Document *doc, const QString &uuid, bool untrimmed);
    void updateDucking();
    void prepareDocumentContext();
    std::unique_ptr<audioeffect> buildChain(IAudioReader *reader,
                                            const QHash<QString, QVariant> &props, qint64 s) const;
    plat::media::AudioSamplePtr processSamples2();
    void fillClip(ClipAudioContext &ctx, float *dst);
    // Used on settings changes and seeks so that no packet from the old state reaches the
    // consumer.
    void clearQueue()
    {
        QMutexLocker lock(&queueMutex);
        queue.clear();
    }
    // Swapping with empty vectors releases the memory, not just the size; the next fillClip or
    // processSamples2 sizes them again for the new format.
    void freeBuffers()
    {
        std::vector<char>().swap(readBuffer);
        std::vector<float>().swap(scratch);
    }
    // Duration of one packet in ticks, truncated: 1024 frames at 48000 Hz is 1024/48000 s, about
    // 21.3 ms.
    qint64 packetTicks() const
    {
        return qint64(kPacketFrames) * Time::TicksPerSecond / current.samples_per_second;
    }

    // Held by the mixing thread for each pass, and by setDocument after it has set the new
    // document: once setDocument returns, no pass mixes from the old one.
    std::mutex useMutex;
    // Set while setDocument waits for useMutex, which the thread would otherwise take again at
    // once.
    std::atomic<bool> switchWaiting{false};

    // Settings, under settingsLock.
    mutable QReadWriteLock settingsLock;
    // Read by the thread only at settings passes, which copy it into run()'s locals.
    Document *document = nullptr;
    QString clipUuid;
    // Only meaningful together with a non-empty clipUuid; produceOne passes false otherwise.
    bool untrimmed = false;
    AudioFormat current; // changed only by the mixing thread
    AudioFormat pending;
    bool formatPending = false;

    // Shared between threads.
    std::atomic<qint64> pendingPosition{kNoPosition};
    std::atomic<bool> producing{false};
    std::atomic<bool> hasProduced{false};
    // The timeline position of the next packet; advanced by packetTicks after each packet and
    // replaced by each seek.
    std::atomic<qint64> mixPosition{0}; // written by the mixing thread only
    mutable QMutex queueMutex;
    QVector<plat::media::AudioSamplePtr> queue;
    std::function<void()> sampleListener; // under queueMutex
    MixerEvents events;
    std::mutex threadMutex;
    std::thread thread;
    std::mutex finishedMutex;
    std::condition_variable finishedCv;
    bool finished = false;
    const bool sixteenBit;

    // Mixing thread only.
    std::map<QString, ClipAudioContext> contexts;
    VideoPlayInfo playInfo;
    std::vector<char> readBuffer;
    std::vector<float> scratch;
    // Whether the main clip asked for ducking in the current packet; holdCounter counts down the
    // packets after it stopped.
    bool ducking = false;
    int holdCounter = 0;
    // Smoothed ducking gain in dB that mix() carries from packet to packet; NaN makes the first
    // frame jump straight to its target.
    float gainDb = std::numeric_limits<float>::quiet_NaN();
    // Set by a seek and cleared at the end of the next prepareDocumentContext, which makes
    // existing contexts seek and drop buffered output.
    bool seeked = false;
};

// Loop of the mixing thread: each wake applies settings and any seek, then produces at most one
// packet. After each packet it signals Produce to itself, so it keeps looping without waiting
// until the queue is full, the producing flag is off, or no document is set. Stop ends the loop,
// and finished is then set under finishedMutex for shutdown.
void audioprocessor::Private::run()
{
    // Forces the first pass to load the settings, since the locals below start empty.
    events.signal(MixerEvents::Settings);
    Document *doc = nullptr;
    QString uuid;
    bool untr = false;
    for (;;) {
        // A time-out goes on like a wake: nothing then waits on a wake that went astray.
        const MixerEvents::Event e = events.wait(1000);
        if (e == MixerEvents::Stop)
            break;
        // Lets setDocument take useMutex first; otherwise this thread could release and retake it
        // before the waiting one gets in.
        while (switchWaiting.load())
            std::this_thread::yield();
        std::unique_lock<std::mutex> use(useMutex);
        bool settings = e == MixerEvents::Settings;
        if (!settings) {
            // A switch whose own event was taken together with another still counts.
            QReadLocker locker(&settingsLock);
            settings = document != doc;
        }
        if (settings) {
            bool changed = false;
            {
                QWriteLocker locker(&settingsLock);
                // Any change of document, clip or untrimmed flag, or a new format, discards queued
                // packets and all clip contexts so nothing is mixed from the old settings.
                changed = document != doc || clipUuid != uuid || untrimmed != untr;
                if (formatPending) {
                    current = pending;
                    formatPending = false;
                    freeBuffers();
                    changed = true;
                }
                doc = document;
                uuid = clipUuid;
                untr = untrimmed;
            }
            if (changed) {
                clearQueue();
                contexts.clear();
            }
        }
        // exchange takes the seek and clears it in one step, so a position set again meanwhile is
        // not lost.
        const qint64 p = pendingPosition.exchange(kNoPosition);
        if (p != kNoPosition) {
            mixPosition = p;
            seeked = true;
            clearQueue();
        }
        if (!producing)
            continue;
        int queued;
        {
            QMutexLocker lock(&queueMutex);
            queued = queue.size();
        }
        // A full queue waits for popSample to take a packet, which wakes the thread at once:
        // a fixed pause here would let the queue run low on a busy machine.
        if (queued >= kQueueLimit || !doc)
            continue; // nothing to mix until a document comes: no busy loop
        produceOne(doc, uuid, untr);
        events.signal(MixerEvents::Produce);
    }
    contexts.clear();
    freeBuffers();
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        finished = true;
    }
    finishedCv.notify_all();
}

// Produces one packet at mixPosition: it rebuilds the play info for that time, updates ducking,
// brings the clip contexts up to date, and mixes. The packet is queued and the listener is called
// under queueMutex, which is why setSampleListener can promise that an old listener has stopped.
void audioprocessor::Private::produceOne(const Document *doc, const QString &uuid, bool untr)
{
    playInfo.position = mixPosition;
    // A non-empty uuid limits play to that clip; untrimmed applies only then.
    playInfo.build(doc, uuid.isEmpty() ? nullptr : &uuid, uuid.isEmpty() ? false : untr);
    updateDucking();
    prepareDocumentContext();
    plat::media::AudioSamplePtr sample = processSamples2();
    {
        QMutexLocker lock(&queueMutex);
        queue.append(sample);
        if (sampleListener)
            sampleListener();
    }
    hasProduced = true;
    mixPosition += packetTicks();
}

// Ducking follows the main clip's SmartAudioFade property, and only while that clip is audible.
// holdCounter is set to kDuckingHoldPackets when ducking stops, counts down one per packet, and
// stays 0 while ducking lasts.
void audioprocessor::Private::updateDucking()
{
    bool flag = false;
    const QString &main = playInfo.mainUuid;
    if (!main.isEmpty() && playInfo.audio.contains(main)) {
        const auto clip = playInfo.clips.value(main);
        if (clip)
            flag = clip->property(ClipProperties::SmartAudioFade).toBool();
    }
    if (ducking && !flag)
        holdCounter = kDuckingHoldPackets;
    else if (!flag)
        holdCounter = qMax(0, holdCounter - 1);
    else
        holdCounter = 0;
    ducking = flag;
}

// Creates a filter chain from the reader's format to the mixer's current format. The start
// timestamp is the media position past the left trim in reader samples: at 44100 Hz, 2 s past the
// trim gives 88200. Returns null when the filter string fails to initialise.
std::unique_ptr<audioeffect>
audioprocessor::Private::buildChain(IAudioReader *reader, const QHash<QString, QVariant> &props,
                                    qint64 s) const
{
    auto chain = std::make_unique<audioeffect>();
    const qint64 rate = reader->samplesPerSecond();
    const qint64 leftTrim = timeProperty(props, ClipProperties::LeftTrimSize);
    chain->setStartTimestamp(rate * qMax<qint64>(0, s - leftTrim) / Time::TicksPerSecond);
    chain->setInputFormat(reader->audioFormat());
    chain->setOutputFormat(current);
    if (chain->init(buildFilterString(props, current.samples_per_second)) < 0)
        return nullptr;
    return chain;
}

// Keeps one context for each audible clip at mixPosition. Contexts of clips that stopped being
// audible give up their readers to a pool keyed by file name; new clips on the same file take
// those readers instead of opening the file again. Pooled readers left unused are deleted when the
// pool goes out of scope. A clip whose reader or chain cannot be made gets no context and is tried
// again on the next packet.
void audioprocessor::Private::prepareDocumentContext()
{
    using namespace ClipProperties;
    std::map<QString, std::vector<std::unique_ptr<IAudioReader>>> pool;
    for (auto it = contexts.begin(); it != contexts.end();) {
        if (playInfo.audio.contains(it->first)) {
            ++it;
            continue;
        }
        // The chain goes first because it was built on the reader that is moved away next.
        it->second.chain.reset();
        if (it->second.reader) {
            const QString file = it->second.reader->fileName();
            pool[file].push_back(std::move(it->second.reader));
        }
        it = contexts.erase(it);
    }

    for (const QString &uuid : qAsConst(playInfo.audio)) {
        const QSharedPointer<const DocClip> clip = playInfo.clips.value(uuid);
        if (!clip) {
            contexts.erase(uuid);
            continue;
        }
        const qint64 d = clip->duration().ticks();
        if (d <= 0) {
            qCWarning(lcAudioProcessor)
                << "Clip" << uuid << "at" << clip->filePath() << "duration:" << d;
            contexts.erase(uuid);
            continue;
        }
        const qint64 p = mixPosition;
        const qint64 c = clip->position().ticks();
        const qint64 e = playInfo.duration;
        const bool loop = clip->property(Loop).toBool();
        // For a looping clip, pass counts whole clip lengths, used folds the position back into
        // the clip, and overrun is how far the current pass runs past the document end. With d 10
        // s, e 25 s and p 22 s: pass 2, used c + 2 s, and overrun 5 s.
        qint64 pass = 0, used = p, overrun = c + d - e;
        if (loop) {
            pass = p / d;
            used = p % d + c;
            overrun = (pass + 1) * d - e;
        }
        const qint64 s = clip->mediaTimeAt(used);

        QHash<QString, QVariant> props = clip->properties();
        // The overrun is added to the right trim so that the content, and the fade-out in the
        // filter string, end at the document's end.
        if (overrun > 0)
            props.insert(RightTrimSize,
                         QVariant::fromValue(Time(timeProperty(props, RightTrimSize) + overrun)));
        double speed = props.value(Speed, 1.0).toDouble();
        // Zero, negative or NaN speed falls back to 1 so the division below stays finite.
        if (!(speed > 0))
            speed = 1.0;
        const qint64 content = clip->mediaDuration().ticks() - timeProperty(props, LeftTrimSize) -
                               timeProperty(props, RightTrimSize);
        // Content left after trimming, divided by speed: 60 s of media trimmed by 10 s and 20 s at
        // speed 2 gives 15 s.
        props.insert(ClipDuration, QVariant::fromValue(Time(qint64(double(content) / speed))));
        if (loop)
            props.insert(kLoopPassKey, int(pass));

        auto found = contexts.find(uuid);
        if (found != contexts.end()) {
            ClipAudioContext &ctx = found->second;
            if (ctx.properties != props) {
                // A new loop pass rewinds the reader to the pass start before the chain is
                // rebuilt.
                if (ctx.properties.contains(kLoopPassKey) && props.contains(kLoopPassKey) &&
                    ctx.properties.value(kLoopPassKey) != props.value(kLoopPassKey))
                    ctx.reader->setPosition(s);
                ctx.chain.reset();
                ctx.properties = props;
                ctx.chain = buildChain(ctx.reader.get(), props, s);
                if (!ctx.chain) {
                    contexts.erase(found);
                    continue;
                }
            }
            // After a seek, existing contexts keep their reader but discard buffered filter output
            // and restart the chain's timestamp at the new media time.
            if (seeked) {
                ctx.reader->scheduleSeek(s);
                ctx.chain->dropOutput();
                const qint64 rate = ctx.reader->samplesPerSecond();
                const qint64 leftTrim = timeProperty(ctx.properties, LeftTrimSize);
                ctx.chain->setStartTimestamp(rate * qMax<qint64>(0, s - leftTrim) /
                                             Time::TicksPerSecond);
            }
            continue;
        }

        std::unique_ptr<IAudioReader> reader;
        auto pooled = pool.find(clip->filePath());
        if (pooled != pool.end() && !pooled->second.empty()) {
            reader = std::move(pooled->second.front());
            pooled->second.erase(pooled->second.begin());
            // A pooled reader is rewound first; the scheduleSeek below then moves it to the clip's
            // start time.
            reader->setPosition(0);
        } else {
            reader.reset(createAudioReader(clip->filePath()));
        }
        if (!reader)
            continue;
        reader->scheduleSeek(s);
        std::unique_ptr<audioeffect> chain = buildChain(reader.get(), props, s);
        if (!chain)
            continue;
        ClipAudioContext &ctx = contexts[uuid];
        ctx.properties = props;
        ctx.reader = std::move(reader);
        ctx.chain = std::move(chain);
    }
    seeked = false;
}

// Fills one packet of kPacketFrames output frames for a clip into dst, taking filtered frames
// whenever the chain has some and otherwise feeding it from the reader. When the reader ends or
// keeps returning nothing, a packet of zeros is pushed instead, so the chain keeps producing
// silence and the packet is filled. kMaxFillSteps caps the iterations, leaving any unfilled frames
// as dst already held them.
void audioprocessor::Private::fillClip(ClipAudioContext &ctx, float *dst)
{
    const int channels = int(current.num_channels);
    IAudioReader *reader = ctx.reader.get();
    audioeffect *chain = ctx.chain.get();
    // Sized from the reader's own block: any channel count fits.
    const size_t readBytes = size_t(kPacketFrames) * qMax<quint32>(1, reader->blockSize());
    if (readBuffer.size() < readBytes)
        readBuffer.resize(readBytes);
    int written = 0;
    for (int step = 0; written < int(kPacketFrames) && step < kMaxFillSteps; ++step) {
        if (chain->availableFrames() > 0) {
            const int n =
                chain->pull(dst + qint64(written) * channels, int(kPacketFrames) - written);
            if (n == 0) {
                qCCritical(lcAudioProcessor)
                    << "invalid effect state: can't read any data while samples to read > 0";
                break;
            }
            written += n;
            continue;
        }
        int got = 0;
        if (!reader->isEndOfStream()) {
            for (int attempt = 0; attempt < kEmptyReadRetries; ++attempt) {
                const plat::Result r =
                    reader->read(int(kPacketFrames), readBuffer.data(), int(readBytes), &got);
                // Retries only empty reads; a failure, data or end of stream stops the retries.
                if (plat::failed(r) || got > 0 || reader->isEndOfStream())
                    break;
            }
        }
        if (got > 0) {
            chain->push(readBuffer.data(), got);
        } else {
            std::memset(readBuffer.data(), 0, readBytes);
            chain->push(readBuffer.data(), int(kPacketFrames));
        }
    }
}

// Builds one packet at mixPosition. The main clip, moved to the front, is written straight into
// the packet, and each other clip is filled into scratch and mixed in, so ducking measures the
// main clip's level. Without a main clip, the first context in uuid order takes its place. With
// sixteenBit the floats are then converted to 16-bit in the same buffer.
plat::media::AudioSamplePtr audioprocessor::Private::processSamples2()
{
    const int block = int(current.block_size);
    const int channels = int(current.num_channels);
    auto sample = std::make_shared<plat::media::AudioSample>();
    sample->time = mixPosition;
    sample->duration = packetTicks();
    sample->frames = int(kPacketFrames);
    // Zero-filled: whatever is not mixed below is silence, never stale memory.
    sample->data = QByteArray(int(kPacketFrames) * block, '\0');
    auto *out = reinterpret_cast<float *>(sample->data.data());

    std::vector<QString> order;
    for (const auto &entry : contexts)
        order.push_back(entry.first);
    auto main = std::find(order.begin(), order.end(), playInfo.mainUuid);
    // Moves only the main entry to the front; the others keep their sorted map order.
    if (main != order.end())
        std::rotate(order.begin(), main, main + 1);

    if (!order.empty()) {
        bool buffersOk = true;
        try {
            // One packet of floats for the non-main clips, reused across packets; allocation
            // failure leaves the packet silent.
            scratch.assign(size_t(kPacketFrames) * size_t(channels), 0.f);
        } catch (const std::bad_alloc &) {
            buffersOk = false;
        }
        if (!buffersOk) {
            qCWarning(lcAudioProcessor) << "Invalid audio buffers!!!";
        } else {
            for (size_t i = 0; i < order.size(); ++i) {
                ClipAudioContext &ctx = contexts[order[i]];
                if (i == 0) {
                    fillClip(ctx, out);
                    continue;
                }
                std::fill(scratch.begin(), scratch.end(), 0.f);
                fillClip(ctx, scratch.data());
                // Ducking applies while the main clip asks for it and, through holdCounter, for
                // the hold period after.
                mix(out, scratch.data(), int(kPacketFrames), channels, ducking, holdCounter > 0,
                    &gainDb, current.samples_per_second);
            }
        }
    }

    // Converts in place: each 2-byte write lands at or before the float already read, and the
    // buffer is then cut to half its size.
    if (sixteenBit) {
        const int count = channels * int(kPacketFrames);
        auto *ints = reinterpret_cast<qint16 *>(sample->data.data());
        for (int i = 0; i < count; ++i) {
            const float v = std::clamp(out[i], -1.f, 1.f);
            // Clamped to ±1 first, so full scale maps to ±32767.
            ints[i] = qint16(v * 32767.f);
        }
        sample->data.resize(sample->data.size() / 2);
    }
    return sample;
}

// Without ducking or holding, samples are summed with soft limiting: same-sign values combine as a
// + b - ab (or a + b + ab for negatives), so 0.5 and 0.5 give 0.75, and mixed signs are added
// plainly. Otherwise `in` is scaled by a gain from the peak of `out` in each frame and then added
// without limiting.
void audioprocessor::mix(float *out, const float *in, int frames, int channels, bool ducking,
                         bool holding, float *gainDb, quint32 rate)
{
    const int n = frames * channels;
    if (!ducking && !holding) {
        for (int i = 0; i < n; ++i) {
            const float a = out[i], b = in[i];
            if (a < 0 && b < 0)
                out[i] = a + b + a * b;
            else if (a > 0 && b > 0)
                out[i] = a + b - a * b;
            else
                out[i] = a + b;
        }
        return;
    }
    // Per-frame smoothing coefficients whose power over 10 ms (attack) or 3 s (release) of frames
    // is 1/9, so the gain covers about 8/9 of the way to its target in that time.
    const double attack = std::exp(-std::log(9.0) / (0.01 * rate));
    const double release = std::exp(-std::log(9.0) / (3.0 * rate));
    for (int f = 0; f < frames; ++f) {
        float *o = out + qint64(f) * channels;
        const float *x = in + qint64(f) * channels;
        float peak = 0.f;
        if (ducking) {
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(o[c]));
        }
        // Silence counts as -120 dB. When only holding, peak stays 0, so the target is 0 dB and
        // the gain relaxes back to 1 at the release rate.
        const double level = peak > 0 ? 20.0 * std::log10(double(peak)) : -120.0;
        // Levels above -35 dB are halved toward that threshold: -15 dB becomes -25 dB, so the
        // target gain is -10 dB.
        const double compressed = level > -35.0 ? (level + 35.0) * 0.5 - 35.0 : level;
        const double target = compressed - level;
        double state = *gainDb;
        // A falling gain (target below state) uses the fast attack coefficient, and a rising one
        // uses the slow release.
        if (std::isnan(state))
            state = target;
        else if (state >= target)
            state = (1 - attack) * target + attack * state;
        else
            state = (1 - release) * target + release * state;
        *gainDb = float(state);
        // The gain is scaled by 1.8 and capped at 1: a state of -10 dB gives 10^-0.9, about 0.126.
        const float gain = float(std::min(1.0, std::pow(10.0, state * 1.8 / 20.0)));
        for (int c = 0; c < channels; ++c)
            o[c] = o[c] + gain * x[c];
    }
}

audioprocessor::audioprocessor(QObject *parent, bool sixteenBitOutput)
    : QObject(parent), d(std::make_shared<Private>(sixteenBitOutput))
{}

audioprocessor::~audioprocessor()
{
    shutdown();
}

// Once this returns, the thread has either finished its pass on the old document or will see the
// new one at its next pass.
void audioprocessor::setDocument(Document *document)
{
    qCInfo(lcAudioProcessor) << "audioprocessor setDocument(): " << document;
    {
        QWriteLocker locker(&d->settingsLock);
        d->document = document;
    }
    d->events.signal(MixerEvents::Settings);
    // Waits for a pass that may still be mixing from the previous document.
    d->switchWaiting = true;
    {
        // Empty scope: it only waits until the current pass releases useMutex.
        std::lock_guard<std::mutex> use(d->useMutex);
    }
    d->switchWaiting = false;
}

Document *audioprocessor::document() const
{
    QReadLocker locker(&d->settingsLock);
    return d->document;
}

void audioprocessor::setClip(const QString &clipUuid, bool untrimmed)
{
    {
        QWriteLocker locker(&d->settingsLock);
        // untrimmed is stored only together with a new clip id; the same id with another flag
        // leaves it unchanged.
        if (clipUuid != d->clipUuid) {
            d->clipUuid = clipUuid;
            d->untrimmed = untrimmed;
        }
    }
    d->events.signal(MixerEvents::Settings);
}

void audioprocessor::clearClip()
{
    {
        QWriteLocker locker(&d->settingsLock);
        d->clipUuid.clear();
    }
    d->events.signal(MixerEvents::Settings);
}

// is_float is forced to 1 because the mixer works in floats. The thread copies pending into
// current at its next settings pass, clearing the queue and all contexts.
void audioprocessor::setAudioFormat(const AudioFormat &format)
{
    {
        QWriteLocker locker(&d->settingsLock);
        d->pending = format;
        d->pending.is_float = 1;
        d->formatPending = true;
    }
    d->events.signal(MixerEvents::Settings);
}

AudioFormat audioprocessor::audioFormat() const
{
    QReadLocker locker(&d->settingsLock);
    return d->current;
}

// Does nothing without a document. With a running thread, it clears the queue and hands the
// position to the thread, which clears the queue again when it applies the position. Otherwise it
// resets the events and the finished flag and starts a thread that holds its own shared_ptr to
// Private.
void audioprocessor::setPosition(qint64 ticks)
{
    {
        QReadLocker locker(&d->settingsLock);
        if (!d->document)
            return;
    }
    d->hasProduced = false;
    std::lock_guard<std::mutex> lock(d->threadMutex);
    if (d->thread.joinable()) {
        d->clearQueue();
        qCDebug(lcAudioProcessor) << "audio processor set position: " << ticks;
        // A later call replaces a position the thread has not yet taken.
        d->pendingPosition.exchange(ticks);
        d->producing = true;
        d->events.signal(MixerEvents::Produce);
        return;
    }
    d->events.reset();
    {
        std::lock_guard<std::mutex> f(d->finishedMutex);
        d->finished = false;
    }
    d->pendingPosition = ticks;
    d->producing = true;
    std::shared_ptr<Private> self = d;
    d->thread = std::thread(plat::crash::prepared([self] { self->run(); }));
}

// Taking a packet from a full queue wakes the thread, which stops producing while the queue holds
// kQueueLimit packets.
bool audioprocessor::popSample(plat::media::AudioSamplePtr *sample)
{
    if (!sample)
        return false;
    bool wasFull;
    {
        QMutexLocker lock(&d->queueMutex);
        if (d->queue.isEmpty())
            return false;
        wasFull = d->queue.size() >= kQueueLimit;
        *sample = d->queue.takeFirst();
    }
    if (wasFull)
        d->events.signal(MixerEvents::Produce);
    return true;
}

void audioprocessor::setSampleListener(std::function<void()> listener)
{
    QMutexLocker lock(&d->queueMutex);
    d->sampleListener = std::move(listener);
}

// True without a document; otherwise compares the next packet's position with the document's
// graphical duration.
bool audioprocessor::isEndOfDocument() const
{
    qint64 duration;
    {
        QReadLocker locker(&d->settingsLock);
        if (!d->document)
            return true;
        duration = d->document->graphicalDuration().ticks();
    }
    return d->mixPosition >= duration;
}

// finished is set by run() after its loop ends, so this turns false once the thread has stopped,
// even before it is joined.
bool audioprocessor::isMixing() const
{
    std::lock_guard<std::mutex> lock(d->threadMutex);
    if (!d->thread.joinable())
        return false;
    std::lock_guard<std::mutex> f(d->finishedMutex);
    return !d->finished;
}

// Signals Stop, which wait() returns before any other event, then gives the thread 4 s to end.
// Calling it again after a join or detach returns at once because the thread is no longer
// joinable.
void audioprocessor::shutdown()
{
    d->events.signal(MixerEvents::Stop);
    std::lock_guard<std::mutex> lock(d->threadMutex);
    if (!d->thread.joinable())
        return;
    bool ended;
    {
        std::unique_lock<std::mutex> f(d->finishedMutex);
        ended = d->finishedCv.wait_for(f, std::chrono::milliseconds(4000),
                                       [this] { return d->finished; });
    }
    if (ended) {
        d->thread.join();
    } else {
        // The thread keeps its own reference to everything it uses.
        qCWarning(lcAudioProcessor) << "TIMEOUT to shutdown audioprocessor thread";
        d->thread.detach();
    }
}

int audioprocessor::queuedSamples() const
{
    QMutexLocker lock(&d->queueMutex);
    return d->queue.size();
}

bool audioprocessor::isQueueAlmostFull() const
{
    return queuedSamples() > 14;
}

bool audioprocessor::hasProduced() const
{
    return d->hasProduced;
}

void audioprocessor::dumpSamplesQueue() const
{
    QMutexLocker lock(&d->queueMutex);
    qCDebug(lcAudioProcessor) << "================================";
    for (const auto &s : qAsConst(d->queue))
        qCDebug(lcAudioProcessor) << "sample time" << s->time << "duration" << s->duration;
    qCDebug(lcAudioProcessor) << "total: " << d->queue.size();
}

// Bit 1 of the cached value records that the file was seen to exist; once set, the file is not
// checked again. A missing file is checked again on each call.
bool audioprocessor::checkClipFile(const DocClip *clip)
{
    if (!clip)
        return false;
    int value = clip->cachedValue(kFileCheckedKey).toInt();
    if (!(value & 1) && QFileInfo::exists(clip->filePath())) {
        value |= 1;
        clip->setCachedValue(kFileCheckedKey, value);
    }
    return value != 0;
}
