#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

// What the thumbnail cache needs of a background picture maker: requests under a key, the
// finished picture of a key, and the hover-preview frames. Results are announced by key, usually
// from a worker thread; receivers on the GUI thread get them queued.
class ThumbProducer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ThumbProducer() override;

    virtual bool requestVideoThumb(const QString &path, qint64 position, const QString &key,
                                   const QSize &pixelSize, Qt::AspectRatioMode mode) = 0;
    virtual bool requestPhotoThumb(const QString &path, const QString &key,
                                   const QSize &pixelSize, Qt::AspectRatioMode mode) = 0;
    virtual bool requestAudioThumb(const QString &path, const QString &key,
                                   const QSize &pixelSize, Qt::AspectRatioMode mode) = 0;
    virtual QImage image(const QString &key) const = 0;
    virtual bool isPending(const QString &key) const = 0;
    virtual void forget(const QString &key) = 0;
    virtual void setPreviewSource(const QString &path) = 0;
    virtual QImage nextPreviewImage() = 0;

signals:
    void imageReady(const QString &key);
    void failed(const QString &key);
};
