/*
 * Records every thumbnail request and produces nothing until the test calls deliver or fail. Each
 * request call appends a Request and marks its key pending. deliver and fail run their work on a
 * short-lived worker thread and join it, so the imageReady or failed signal is emitted off the
 * caller's thread, and a queued receiver sees it only on its next event-loop turn. One mutex
 * guards the requests, pending keys, stored images and forget count, because the worker thread
 * writes images while the test thread reads them.
 */
#pragma once

#include "ui/thumbs/thumbproducer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QVector>

// A thumbnail producer that records requests and hands out results only when the test says,
// from a worker thread as the engine's generator does.
class FakeThumbProducer : public ThumbProducer
{
public:
    // One recorded call: kind is "video", "photo" or "audio", and position is always 0 for the
    // last two.
    struct Request
    {
        QString kind;
        QString path;
        qint64 position = 0;
        QString key;
        QSize pixelSize;
        Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio;
    };

    bool requestVideoThumb(const QString &path, qint64 position, const QString &key,
                           const QSize &pixelSize, Qt::AspectRatioMode mode) override
    {
        return record({QStringLiteral("video"), path, position, key, pixelSize, mode});
    }
    bool requestPhotoThumb(const QString &path, const QString &key, const QSize &pixelSize,
                           Qt::AspectRatioMode mode) override
    {
        return record({QStringLiteral("photo"), path, 0, key, pixelSize, mode});
    }
    bool requestAudioThumb(const QString &path, const QString &key, const QSize &pixelSize,
                           Qt::AspectRatioMode mode) override
    {
        return record({QStringLiteral("audio"), path, 0, key, pixelSize, mode});
    }
    QImage image(const QString &key) const override
    {
        QMutexLocker lock(&m_mutex);
        return m_images.value(key);
    }
    bool isPending(const QString &key) const override
    {
        QMutexLocker lock(&m_mutex);
        return m_pending.contains(key);
    }
    void forget(const QString &key) override
    {
        QMutexLocker lock(&m_mutex);
        m_images.remove(key);
        m_pending.remove(key);
        // Counts every forget call, so a test can wait on it after deliver to know the receiver
        // has handled the result.
        ++m_forgotten;
    }
    // The preview members take no lock and are not recorded: the test sets m_previewImage
    // directly, and nextPreviewImage hands it back unchanged.
    void setPreviewSource(const QString &path) override { m_previewSource = path; }
    QImage nextPreviewImage() override { return m_previewImage; }

    QVector<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    int forgotten() const
    {
        QMutexLocker lock(&m_mutex);
        return m_forgotten;
    }

    // Stores the picture and announces it from a worker thread; returns once it was announced
    // (the cache receives it queued, on its next event-loop turn).
    void deliver(const QString &key, const QImage &picture)
    {
        runOnWorker([this, key, picture] {
            {
                QMutexLocker lock(&m_mutex);
                // Stored before the signal, so a receiver that calls image(key) in its slot
                // already finds the picture.
                m_images.insert(key, picture);
            }
            emit imageReady(key);
        });
    }
    void fail(const QString &key)
    {
        runOnWorker([this, key] { emit failed(key); });
    }

    QString m_previewSource;
    QImage m_previewImage;

private:
    bool record(const Request &request)
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        m_pending.insert(request.key);
        // Always accepts. A repeated key is appended again but stays a single pending entry.
        return true;
    }
    template<typename F>
    void runOnWorker(F work)
    {
        // Joining right after start makes deliver and fail blocking: the signal has been emitted
        // when they return, and the thread is deleted only after it has finished.
        QThread *thread = QThread::create(work);
        thread->start();
        thread->wait();
        delete thread;
    }

    mutable QMutex m_mutex;
    QVector<Request> m_requests;
    QSet<QString> m_pending;
    QHash<QString, QImage> m_images;
    int m_forgotten = 0;
};
