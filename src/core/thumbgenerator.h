#pragma once

#include "platform/gfx/device.h"

#include <QObject>

class QThreadPool;

// Makes the thumbnails of library items on the shared device and the engine's thread pool.
class ThumbGenerator : public QObject
{
    Q_OBJECT

public:
    // The device may be null (its creation failed).
    ThumbGenerator(gfx::Device *device, QThreadPool *pool, QObject *parent = nullptr);
    ~ThumbGenerator() override;

    gfx::Device *device() const { return m_device.get(); }
    QThreadPool *threadPool() const { return m_pool; }

private:
    gfx::Ref<gfx::Device> m_device;
    QThreadPool *m_pool;
};
