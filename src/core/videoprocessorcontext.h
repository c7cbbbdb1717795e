#pragma once

#include "platform/common/result.h"
#include "platform/gfx/device.h"
#include "platform/media/mediatypes.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QReadWriteLock>
#include <QSet>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class DocClip;
class Document;
class TextClipContext;
class TextProcessor;
class dxengine;
class dximagerender;
class dxresource;
class effect;
class idxvideoreader;
class mfreadervideo;
class mfvideohelper2;
class photocache;
class scrubbingservice;
class textengine;

using EffectPtr = std::shared_ptr<effect>;

// Caches of one clip kept across frames while the clip stays on screen.
class ClipRenderState
{
public:
    ClipRenderState();
    ~ClipRenderState();
    ClipRenderState(const ClipRenderState &) = delete;
    ClipRenderState &operator=(const ClipRenderState &) = delete;

    int mediaRotation = 0;
    // Each texture holds one pool reference, given back when replaced or when the state goes.
    QHash<QString, dxresource *> textures;
    EffectPtr effect;
    std::shared_ptr<idxvideoreader> indexReader;
    std::shared_ptr<QImage> photoImage;
    QMap<qint64, QImage> encoderFrames;
    QPixmap sourcePixmap;
    int failCount = 0;
    int nextLogAt = 0;
    // The last fetched video picture was not enlarged from its decoded size: its edge pixels
    // hold only the picture.
    bool wholeEdges = false;
    // ... and it fills its texture from a decoded frame without alpha: every texel is opaque.
    bool opaquePicture = false;

    void setTexture(const QString &name, dxresource *texture);
    // Keeps `texture` under `name` as the only one whose name starts with `prefix`: a picture made
    // for inputs that have changed since goes back to the pool.
    void setOnlyTexture(const QString &prefix, const QString &name, dxresource *texture);
};

// Everything one rendering pipeline needs to turn a document position into a frame: its own
// device and engine, the sample renderer, the text processor, readers per clip and per-clip
// render states. One composing thread uses it; the GUI thread only reads clip states under
// their lock.
class VideoProcessorContext
{
public:
    enum ContextType { Undefined = 0, Preview = 1, Play = 2, Encoding = 3, Crop = 4 };

    VideoProcessorContext();
    ~VideoProcessorContext();
    VideoProcessorContext(const VideoProcessorContext &) = delete;
    VideoProcessorContext &operator=(const VideoProcessorContext &) = delete;

    plat::Result init(const QSize &size, ContextType type);
    plat::Result createDevice();
    bool isReady() const;
    void dumpContextState() const;
    void shutdown();

    void setDecodingEngine(int engine) { m_decodingEngine = engine; }
    int decodingEngine() const { return m_decodingEngine; }
    void setScaleFactor(float factor);
    float scaleFactor() const { return m_scaleFactor; }
    void setPhotoCache(const QSharedPointer<photocache> &cache) { m_photoCache = cache; }
    QSharedPointer<photocache> photoCache() const { return m_photoCache; }
    void setScrubbingService(const QSharedPointer<scrubbingservice> &service);
    QSharedPointer<scrubbingservice> scrubbingService() const { return m_scrubbingService; }
    QString typeName() const { return typeName(type); }
    static QString typeName(int type);

    std::shared_ptr<mfvideohelper2> sampleRenderer() const;
    std::shared_ptr<dximagerender> imageRender() const { return m_imageRender; }
    void setImageRender(const std::shared_ptr<dximagerender> &render) { m_imageRender = render; }
    // The animated captions' text engine, made on first request; null when it cannot start.
    textengine *textEngine();
    plat::Result createDeviceManager(plat::media::DeviceManagerPtr *out);
    void setReaderStatistics(const QHash<QString, qint64> &statistics);
    QHash<QString, qint64> readerStatistics() const;

    mfreadervideo *inquiryReader(const QString &clipUuid, const QString &filePath, int &status);
    // Files a clip could not get its pictures from (no reader, a failed frame, a stream that
    // ended long before the time asked), once each in the order seen: the composition goes on
    // without them, an export tells the user.
    void noteUnreadableFile(const QString &filePath);
    QStringList unreadableFiles() const;
    void closeReader(const QString &clipUuid);
    void parkUnusedReaders(const QSet<QString> &keep);
    void closeParkedReaders();
    void closeUnusedReaders(const QSet<QString> &keep);
    // Closes readers of clips not kept only while more than 4 are open.
    void closeExcessReaders(const QSet<QString> &keep);
    void releaseReaders();
    void releaseUnusedReaders(const QSet<QString> &keep);

    // The clip's render state, made on first use (structure changes under the write lock).
    std::shared_ptr<ClipRenderState> clipState(const QString &clipUuid);
    // The state when there is one, else null.
    std::shared_ptr<ClipRenderState> existingClipState(const QString &clipUuid) const;
    // What the raster caption path sees of this context.
    TextClipContext *textClipContext() const { return m_textClipContext.get(); }

    QHash<QString, mfreadervideo *> parkedReaders;
    QHash<QString, mfreadervideo *> readers;
    Document *document = nullptr;
    QString selectedClipUuid;
    QSize outputSize;
    int clipMode = 0;
    int clipModeFlags = 0;
    int options = 0x31;
    dxengine *engine = nullptr;
    TextProcessor *textProcessor = nullptr;
    gfx::Ref<gfx::Device> device;
    ContextType type = Undefined;
    bool stillFrame = false;
    bool scrubbing = false;
    bool bottomUpReadBack = false;
    bool softwareDecoding = false;
    bool cropPass = false;
    QHash<QString, std::shared_ptr<ClipRenderState>> clipStates;
    mutable QReadWriteLock clipStatesLock;
    bool multithreadProtected = false;
    int deviceType = 0;
    // Worker threads of the device's passes; 0: the graphics layer's default.
    int deviceThreads = 0;

private:
    void closeAndDelete(mfreadervideo *reader);
    // Removes the readers of clips not in keep from the table and hands them over.
    QList<mfreadervideo *> takeUnusedReaders(const QSet<QString> &keep);

    int m_decodingEngine = 9;
    mutable QReadWriteLock m_sampleRendererLock;
    std::shared_ptr<mfvideohelper2> m_sampleRenderer;
    std::shared_ptr<dximagerender> m_imageRender;
    float m_scaleFactor = 1.0f;
    std::unique_ptr<textengine> m_textEngine;
    QSharedPointer<photocache> m_photoCache;
    QSharedPointer<scrubbingservice> m_scrubbingService;
    mutable QMutex m_statisticsMutex;
    QHash<QString, qint64> m_readerStatistics;
    mutable QMutex m_unreadableMutex;
    QStringList m_unreadableFiles;
    std::unique_ptr<TextClipContext> m_textClipContext;
};
