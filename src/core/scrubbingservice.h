#pragma once

#include "platform/media/mediatypes.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>

class Document;
class VideoProcessorContext;
class mfreadervideo;

// Readers for scrubbing: one video reader per scrubbed clip (at most two per file), positioned
// asynchronously on their own threads; the frame each has published so far is handed out.
class scrubbingservice : public QObject
{
    Q_OBJECT

public:
    // How a reader is opened for a rendering context: its decoder device manager, the size
    // limit of its frames and software decoding. The context that owns the service sets it.
    struct ReaderSetup
    {
        plat::media::DeviceManagerPtr manager;
        int maxOutputSize = -1;
        bool softwareDecoding = false;
    };
    using ReaderSetupFunction = std::function<ReaderSetup(VideoProcessorContext *)>;

    explicit scrubbingservice(QObject *parent = nullptr);
    ~scrubbingservice() override;

    void setReaderSetup(ReaderSetupFunction setup);
    // Wall-clock milliseconds; replaceable for tests.
    void setClock(std::function<qint64()> clock);

    void setDocument(Document *document);
    Document *document() const { return m_document; }

    void setPosition(VideoProcessorContext *context, qint64 position, bool unused1,
                     const QSet<QString> &clipUuids, bool unused2);
    mfreadervideo *getReader(VideoProcessorContext *context, const QString &clipUuid,
                             const QString &filePath);
    bool currentFrame(const QString &clipUuid, plat::media::VideoSamplePtr *sample,
                      QSize *nativeSize, int *rotation, bool wait);
    void purgeUnused();
    void purgeUnused(const QSet<QString> &usedClips);
    void releaseReaders();

    qint64 lastPosition() const { return m_lastPosition; }
    void *spare() const { return m_spare; }
    int readerCount() const;
    mfreadervideo *reader(const QString &clipUuid) const;
    QStringList clipsOfFile(const QString &filePath) const;
    bool hasLastUse(const QString &clipUuid) const;

    static float interpolate(float a, float b, float x);
    static QPointF interpolate(const QPointF &a, const QPointF &b, float x);

signals:
    void currentFrameChanged();

public slots:
    void onCurrentFrameChanged();

private:
    void removeReader(const QString &clipUuid);

    qint64 m_lastPosition = std::numeric_limits<qint64>::min();
    Document *m_document = nullptr;
    mutable QMutex m_mutex;
    QHash<QString, mfreadervideo *> m_readers;
    QHash<QString, QStringList> m_clipsPerFile;
    QHash<QString, qint64> m_lastUse;
    void *m_spare = nullptr;
    ReaderSetupFunction m_setup;
    std::function<qint64()> m_clock;
};
