#pragma once

#include "core/audioformat.h"
#include "platform/media/mediatypes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DocClip;
class Document;
class IAudioReader;

// The audio mixer: a thread of its own turns the audible clips of a document into packets of
// 1024 mixed sample frames stamped with their timeline position, and keeps a short queue of them
// for the audio output or the exporter. Each clip is read by its reader and passed through its
// filter chain; the main clip is laid down first and the others are summed into it, ducked
// under it when it asks for that.
class audioprocessor : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 kPacketFrames = 1024;
    static constexpr int kQueueLimit = 21;

    // With sixteenBitOutput every packet is converted to signed 16-bit integers (export).
    explicit audioprocessor(QObject *parent = nullptr, bool sixteenBitOutput = false);
    ~audioprocessor() override;

    void setDocument(Document *document);
    Document *document() const;
    // Plays one clip instead of the whole document (untrimmed: over its whole media extent).
    void setClip(const QString &clipUuid, bool untrimmed);
    void clearClip();
    // The output format, applied by the mixing thread at its next settings pass (always float).
    void setAudioFormat(const AudioFormat &format);
    AudioFormat audioFormat() const;
    // Starts mixing at the position (the first call starts the thread); drops queued packets.
    void setPosition(qint64 ticks);
    // The oldest packet; false when none is queued.
    bool popSample(plat::media::AudioSamplePtr *sample);
    // Called on the mixing thread each time a packet is queued, so that a consumer waiting for
    // one goes on at once; an empty function removes it. Once this returns, the previous one is
    // no longer running.
    void setSampleListener(std::function<void()> listener);
    bool isEndOfDocument() const;
    // Whether the mixing thread runs: false before the first position and once it has ended,
    // when no further packet will come.
    bool isMixing() const;
    void shutdown();

    int queuedSamples() const;
    bool isQueueAlmostFull() const; // more than 14 packets
    bool hasProduced() const;
    void dumpSamplesQueue() const;
    // Whether the clip's media file is known to exist (remembered in the clip's cached value).
    static bool checkClipFile(const DocClip *clip);

    // The filter description of a clip's effective properties; rate is the mixer's output rate.
    static QString buildFilterString(const QHash<QString, QVariant> &properties, quint32 rate);
    // An opened reader for the file's audio, or null.
    static IAudioReader *createAudioReader(const QString &path);
    // Mixes `in` into `out` (frames × channels floats). Without ducking a soft-clipping sum;
    // with ducking `in` is attenuated by the level of `out` (gainDb persists, NaN at first).
    static void mix(float *out, const float *in, int frames, int channels, bool ducking,
                    bool holding, float *gainDb, quint32 rate);

signals:
    void started();

public:
    struct Private;

private:
    std::shared_ptr<Private> d;
};
