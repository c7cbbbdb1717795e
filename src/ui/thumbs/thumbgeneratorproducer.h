#pragma once

#include "thumbproducer.h"

#include <QPointer>

class ThumbGenerator;

// The engine's thumbnail generator seen through the cache's producer interface. Its results are
// passed on from the generator's worker threads as they come; a generator that is gone answers
// nothing and takes no request.
class ThumbGeneratorProducer : public ThumbProducer
{
    Q_OBJECT

public:
    explicit ThumbGeneratorProducer(ThumbGenerator *generator, QObject *parent = nullptr);
    ~ThumbGeneratorProducer() override;

    ThumbGenerator *generator() const;

    bool requestVideoThumb(const QString &path, qint64 position, const QString &key,
                           const QSize &pixelSize, Qt::AspectRatioMode mode) override;
    bool requestPhotoThumb(const QString &path, const QString &key, const QSize &pixelSize,
                           Qt::AspectRatioMode mode) override;
    bool requestAudioThumb(const QString &path, const QString &key, const QSize &pixelSize,
                           Qt::AspectRatioMode mode) override;
    QImage image(const QString &key) const override;
    bool isPending(const QString &key) const override;
    void forget(const QString &key) override;
    void setPreviewSource(const QString &path) override;
    QImage nextPreviewImage() override;

private:
    QPointer<ThumbGenerator> m_generator;
};
