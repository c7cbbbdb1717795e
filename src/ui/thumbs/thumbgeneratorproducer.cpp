/*
 * Adapts the engine's generator to the ThumbProducer interface. Each call is forwarded to the
 * generator, and its imageReady and failed signals are re-emitted as the producer's own. The
 * generator is held through a QPointer, so once it is destroyed every request returns false and
 * image() and nextPreviewImage() give null images. forget() and setPreviewSource() then do
 * nothing.
 */
#include "thumbgeneratorproducer.h"

#include "core/thumbgenerator.h"

ThumbGeneratorProducer::ThumbGeneratorProducer(ThumbGenerator *generator, QObject *parent)
    : ThumbProducer(parent), m_generator(generator)
{
    // Without a generator nothing is connected, so this producer never emits a result.
    if (!generator)
        return;
    // Direct: the signals stay on the worker thread that emitted them, so that the cache's own
    // connection decides how they reach the GUI thread.
    connect(generator, &ThumbGenerator::imageReady, this, &ThumbProducer::imageReady,
            Qt::DirectConnection);
    connect(generator, &ThumbGenerator::failed, this, &ThumbProducer::failed,
            Qt::DirectConnection);
}

ThumbGeneratorProducer::~ThumbGeneratorProducer() = default;

ThumbGenerator *ThumbGeneratorProducer::generator() const
{
    return m_generator;
}

bool ThumbGeneratorProducer::requestVideoThumb(const QString &path, qint64 position,
                                               const QString &key, const QSize &pixelSize,
                                               Qt::AspectRatioMode mode)
{
    // This returns false both when the generator is gone and when it declines the request.
    return m_generator && m_generator->requestVideoThumb(path, position, key, pixelSize, mode);
}

bool ThumbGeneratorProducer::requestPhotoThumb(const QString &path, const QString &key,
                                               const QSize &pixelSize, Qt::AspectRatioMode mode)
{
    return m_generator && m_generator->requestPhotoThumb(path, key, pixelSize, mode);
}

bool ThumbGeneratorProducer::requestAudioThumb(const QString &path, const QString &key,
                                               const QSize &pixelSize, Qt::AspectRatioMode mode)
{
    return m_generator && m_generator->requestAudioThumb(path, key, pixelSize, mode);
}

QImage ThumbGeneratorProducer::image(const QString &key) const
{
    return m_generator ? m_generator->image(key) : QImage();
}

bool ThumbGeneratorProducer::isPending(const QString &key) const
{
    // A generator that is gone has nothing pending.
    return m_generator && m_generator->isPending(key);
}

void ThumbGeneratorProducer::forget(const QString &key)
{
    if (m_generator)
        m_generator->forget(key);
}

void ThumbGeneratorProducer::setPreviewSource(const QString &path)
{
    if (m_generator)
        m_generator->setPreviewSource(path);
}

QImage ThumbGeneratorProducer::nextPreviewImage()
{
    return m_generator ? m_generator->nextPreviewImage() : QImage();
}
