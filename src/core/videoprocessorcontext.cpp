#include "core/videoprocessorcontext.h"

#include "core/core.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dximagerender.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/effect.h"
#include "core/idxvideoreader.h"
#include "core/mfhelper.h"
#include "core/mfreadervideo.h"
#include "core/mfvideohelper2.h"
#include "core/photocache.h"
#include "core/scrubbingservice.h"
#include "core/text/textclipcontext.h"
#include "core/text/textprocessor.h"
#include "shared/logger.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

namespace {

// The raster caption path's view of a rendering context: its engine, option bits and the named
// textures of the clips' render states.
class ContextTextClipContext : public TextClipContext
{
public:
    explicit ContextTextClipContext(VideoProcessorContext *context) : m_context(context) {}
    dxengine *textEngine() const override { return m_context->engine; }
    int textOptions() const override { return m_context->options; }
    dxresource *clipTexture(const QString &clipUuid, const QString &name) const override
    {
        const auto state = m_context->existingClipState(clipUuid);
        return state ? state->textures.value(name) : nullptr;
    }
    void setClipTexture(const QString &clipUuid, const QString &name, dxresource *texture) override
    {
        m_context->clipState(clipUuid)->setTexture(name, texture);
    }

private:
    VideoProcessorContext *m_context;
};

} // namespace

ClipRenderState::ClipRenderState() = default;

ClipRenderState::~ClipRenderState()
{
    for (dxresource *t : qAsConst(textures)) {
        if (t)
            t->release();
    }
    textures.clear();
}

void ClipRenderState::setTexture(const QString &name, dxresource *texture)
{
    dxresource *old = textures.value(name);
    if (old && old != texture)
        old->release();
    textures.insert(name, texture);
}

void ClipRenderState::setOnlyTexture(const QString &prefix, const QString &name,
                                     dxresource *texture)
{
    for (auto it = textures.begin(); it != textures.end();) {
        if (it.key() != name && it.key().startsWith(prefix)) {
            if (it.value() && it.value() != texture)
                it.value()->release();
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    setTexture(name, texture);
}

VideoProcessorContext::VideoProcessorContext()
    : m_textClipContext(std::make_unique<ContextTextClipContext>(this))
{}

VideoProcessorContext::~VideoProcessorContext()
{
    shutdown();
    QWriteLocker locker(&m_sampleRendererLock);
    m_sampleRenderer.reset();
}

QString VideoProcessorContext::typeName(int type)
{
    switch (type) {
    case Preview:
        return QStringLiteral("Preview");
    case Play:
        return QStringLiteral("Play");
    case Encoding:
        return QStringLiteral("Encoding");
    case Crop:
        return QStringLiteral("Crop");
    default:
        return QStringLiteral("Undefined");
    }
}

plat::Result VideoProcessorContext::init(const QSize &size, ContextType contextType)
{
    type = contextType;
    outputSize = size;
    const plat::Result hr = createDevice();
    if (plat::failed(hr))
        return hr;
    engine = dxengine::create(device.get(), size);
    if (!engine)
        return plat::kFail;
    textProcessor = new TextProcessor();
    {
        QWriteLocker locker(&m_sampleRendererLock);
        m_sampleRenderer = std::make_shared<mfvideohelper2>(device.get(), size);
    }
    return plat::kOk;
}

plat::Result VideoProcessorContext::createDevice()
{
    const bool video = core::instance()->caps() & core::VideoDevice;
    int featureLevel = 0;
    const plat::Result hr = mfhelper::createD3D11Device(&device, video, &deviceType, &featureLevel);
    if (plat::succeeded(hr) && deviceThreads > 0)
        device = gfx::Device::create(deviceThreads);
    if (plat::succeeded(hr) && device)
        multithreadProtected = true; // every call of the device is serialised
    return hr;
}

bool VideoProcessorContext::isReady() const
{
    return device && engine && sampleRenderer() && textProcessor;
}

void VideoProcessorContext::dumpContextState() const
{
    const auto yes = [](bool on) { return on ? "true" : "false"; };
    if (device)
        qInfo().nospace() << "DX11 device [type " << deviceType << "]: true";
    else
        qInfo() << "DX11 device: false";
    qInfo().nospace() << "Effect processor: " << yes(engine);
    qInfo().nospace() << "Text processor: " << yes(textProcessor);
    qInfo().nospace() << "Video processor: " << yes(bool(sampleRenderer()));
}

void VideoProcessorContext::shutdown()
{
    releaseUnusedReaders({});
    parkUnusedReaders({});
    closeParkedReaders();
    type = Undefined;
    m_textEngine.reset(); // before the engine its targets belong to
    m_imageRender.reset();
    {
        QWriteLocker locker(&m_sampleRendererLock);
        m_sampleRenderer.reset();
    }
    if (engine) {
        engine->release();
        delete engine;
        engine = nullptr;
    }
    device = nullptr;
    delete textProcessor;
    textProcessor = nullptr;
}

void VideoProcessorContext::setScaleFactor(float factor)
{
    m_scaleFactor = factor;
    if (m_textEngine)
        m_textEngine->setScale(factor);
}

void VideoProcessorContext::setScrubbingService(const QSharedPointer<scrubbingservice> &service)
{
    m_scrubbingService = service;
    if (!service)
        return;
    // The scrubbing readers open like this context's own readers.
    service->setReaderSetup([](VideoProcessorContext *context) {
        scrubbingservice::ReaderSetup setup;
        if (!context)
            return setup;
        context->createDeviceManager(&setup.manager);
        setup.softwareDecoding = context->softwareDecoding;
        if (context->decodingEngine() == 11)
            setup.maxOutputSize = qMax(context->outputSize.width(), context->outputSize.height());
        return setup;
    });
}

std::shared_ptr<mfvideohelper2> VideoProcessorContext::sampleRenderer() const
{
    QReadLocker locker(&m_sampleRendererLock);
    return m_sampleRenderer;
}

textengine *VideoProcessorContext::textEngine()
{
    if (m_textEngine)
        return m_textEngine.get();
    if (!engine)
        return nullptr;
    auto made = std::make_unique<textengine>();
    if (plat::failed(made->init(engine, m_scaleFactor)))
        return nullptr; // tried again at the next request
    m_textEngine = std::move(made);
    return m_textEngine.get();
}

plat::Result VideoProcessorContext::createDeviceManager(plat::media::DeviceManagerPtr *out)
{
    const std::shared_ptr<mfvideohelper2> renderer = sampleRenderer();
    if (!renderer || !out)
        return plat::kFail;
    if (m_decodingEngine == 11)
        return renderer->createDX11DeviceManager(out);
    if (m_decodingEngine == 9)
        return renderer->createDX9DeviceManager(out);
    return plat::kFail;
}

void VideoProcessorContext::setReaderStatistics(const QHash<QString, qint64> &statistics)
{
    QMutexLocker locker(&m_statisticsMutex);
    m_readerStatistics = statistics;
}

QHash<QString, qint64> VideoProcessorContext::readerStatistics() const
{
    QMutexLocker locker(&m_statisticsMutex);
    return m_readerStatistics;
}

void VideoProcessorContext::noteUnreadableFile(const QString &filePath)
{
    QMutexLocker locker(&m_unreadableMutex);
    if (!filePath.isEmpty() && !m_unreadableFiles.contains(filePath))
        m_unreadableFiles.append(filePath);
}

QStringList VideoProcessorContext::unreadableFiles() const
{
    QMutexLocker locker(&m_unreadableMutex);
    return m_unreadableFiles;
}

mfreadervideo *VideoProcessorContext::inquiryReader(const QString &clipUuid,
                                                    const QString &filePath, int &status)
{
    if (mfreadervideo *reader = readers.value(clipUuid))
        return reader;
    if (mfreadervideo *reader = parkedReaders.take(filePath)) {
        readers.insert(clipUuid, reader);
        return reader;
    }
    if ((status & 0x1) && (status & 0x6))
        return nullptr;
    plat::media::DeviceManagerPtr manager;
    createDeviceManager(&manager);
    auto *reader = new mfreadervideo(manager);
    const int sizeLimit =
        m_decodingEngine == 11 ? qMax(outputSize.width(), outputSize.height()) : -1;
    QElapsedTimer timer;
    timer.start();
    const plat::Result hr = reader->open(filePath, false, softwareDecoding, sizeLimit);
    if (plat::failed(hr)) {
        qWarning() << "MF video reader open FAILED! Thread Id: " << QThread::currentThreadId();
        qWarning() << "Context: " << typeName();
        qWarning() << "Info: " << reader->lastError();
        status |= 0x1;
        if (!reader->hasDecoder())
            status |= 0x2;
        if (!reader->hasVideoStream())
            status |= 0x4;
        closeAndDelete(reader);
        return nullptr;
    }
    qInfo().noquote() << QStringLiteral(
                             "Reader succesfully opened in %1 ms. Operation context: %2. File "
                             "path: %3")
                             .arg(timer.elapsed())
                             .arg(stillFrame ? QStringLiteral("PREVIEW") : typeName().toUpper(),
                                  filePath);
    readers.insert(clipUuid, reader);
    return reader;
}

void VideoProcessorContext::closeAndDelete(mfreadervideo *reader)
{
    if (!reader)
        return;
    reader->close();
    delete reader;
}

void VideoProcessorContext::closeReader(const QString &clipUuid)
{
    closeAndDelete(readers.take(clipUuid));
}

QList<mfreadervideo *> VideoProcessorContext::takeUnusedReaders(const QSet<QString> &keep)
{
    QList<mfreadervideo *> taken;
    for (auto it = readers.begin(); it != readers.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        taken.append(it.value());
        it = readers.erase(it);
    }
    return taken;
}

void VideoProcessorContext::parkUnusedReaders(const QSet<QString> &keep)
{
    for (mfreadervideo *reader : takeUnusedReaders(keep)) {
        mfreadervideo *displaced = parkedReaders.value(reader->path());
        parkedReaders.insert(reader->path(), reader);
        if (displaced && displaced != reader)
            closeAndDelete(displaced);
    }
}

void VideoProcessorContext::closeParkedReaders()
{
    const QList<mfreadervideo *> parked = parkedReaders.values();
    parkedReaders.clear();
    for (mfreadervideo *reader : parked)
        closeAndDelete(reader);
}

void VideoProcessorContext::closeUnusedReaders(const QSet<QString> &keep)
{
    for (mfreadervideo *reader : takeUnusedReaders(keep))
        closeAndDelete(reader);
}

void VideoProcessorContext::closeExcessReaders(const QSet<QString> &keep)
{
    for (auto it = readers.begin(); it != readers.end() && readers.size() > 4;) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        mfreadervideo *reader = it.value();
        it = readers.erase(it);
        closeAndDelete(reader);
    }
    if (engine)
        engine->flush();
}

void VideoProcessorContext::releaseReaders()
{
    parkUnusedReaders({});
    closeParkedReaders();
    if (engine)
        engine->flush();
}

void VideoProcessorContext::releaseUnusedReaders(const QSet<QString> &keep)
{
    // Destroyed outside the lock: destruction hands textures back to the pool.
    QList<std::shared_ptr<ClipRenderState>> dropped;
    {
        QWriteLocker locker(&clipStatesLock);
        for (auto it = clipStates.begin(); it != clipStates.end();) {
            if (keep.contains(it.key())) {
                ++it;
            } else {
                dropped.append(it.value());
                it = clipStates.erase(it);
            }
        }
    }
}

std::shared_ptr<ClipRenderState> VideoProcessorContext::clipState(const QString &clipUuid)
{
    {
        QReadLocker locker(&clipStatesLock);
        auto it = clipStates.constFind(clipUuid);
        if (it != clipStates.constEnd())
            return it.value();
    }
    QWriteLocker locker(&clipStatesLock);
    std::shared_ptr<ClipRenderState> &state = clipStates[clipUuid];
    if (!state)
        state = std::make_shared<ClipRenderState>();
    return state;
}

std::shared_ptr<ClipRenderState>
VideoProcessorContext::existingClipState(const QString &clipUuid) const
{
    QReadLocker locker(&clipStatesLock);
    return clipStates.value(clipUuid);
}
