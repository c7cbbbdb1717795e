#pragma once

#include "ui/thumbs/thumbproducer.h"

#include <QHash>
#include <QImage>
#include <QStringList>

// Video pictures at once; announced when the bench flushes, after the request returned, as the
// engine's generator announces them later from its worker threads. Photos and audio are not
// made.
class InstantThumbProducer : public ThumbProducer
{
public:
    bool requestVideoThumb(const QString &, qint64, const QString &key, const QSize &,
                           Qt::AspectRatioMode) override
    {
        m_images.insert(key, m_frame);
        m_announce << key;
        return true;
    }
    bool requestPhotoThumb(const QString &, const QString &, const QSize &,
                           Qt::AspectRatioMode) override
    {
        return false;
    }
    bool requestAudioThumb(const QString &, const QString &, const QSize &,
                           Qt::AspectRatioMode) override
    {
        return false;
    }
    QImage image(const QString &key) const override { return m_images.value(key); }
    bool isPending(const QString &) const override { return false; }
    void forget(const QString &key) override { m_images.remove(key); }
    void setPreviewSource(const QString &) override {}
    QImage nextPreviewImage() override { return QImage(); }

    void flush()
    {
        const QStringList keys = m_announce;
        m_announce.clear();
        for (const QString &key : keys)
            emit imageReady(key);
    }

    QImage m_frame;
    QHash<QString, QImage> m_images;
    QStringList m_announce;
};
