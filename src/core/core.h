#pragma once

#include "platform/gfx/device.h"

#include <QObject>
#include <mutex>

class QThreadPool;
class ThumbGenerator;
class mediaimporter;

// The process-wide entry to the media engine: capability flags, the shared device of the
// thumbnail generator, and the generator and importer made on first use.
class core : public QObject
{
    Q_OBJECT

public:
    enum Capability : quint32 {
        ProbeDone = 0x1,
        HardwareDevice = 0x2,   // the gfx device could be created
        TextLayer = 0x4,        // Qt's text stack is usable
        SecondDevice = 0x8,     // the gfx device could be created (second path)
        InteropSelfTest = 0x10, // never on this platform
        DeviceManager = 0x20,   // decoded frames can go to the device
        VideoDevice = 0x40,     // the device carries video frames
    };

    static core *instance();

    bool init();
    void checkCapabilities();
    void dumpCaps() const;
    void shutdown();

    quint32 caps() const { return m_caps; }
    bool isInitialized() const { return m_initialized; }

    ThumbGenerator *thumbGenerator();
    // The generator when one was made, else null: a thread without an event loop must not make
    // it (it would belong to that thread).
    ThumbGenerator *existingThumbGenerator();
    mediaimporter *mediaImporter();
    // The shared device, created on demand (null when that fails).
    gfx::Ref<gfx::Device> device();
    QThreadPool *threadPool() const { return m_threadPool; }
    // 11: the device itself; 9: a new device; other versions: E_INVALIDARG.
    plat::Result createDeviceManager(int version, gfx::Ref<gfx::Device> *out);
    static plat::Result createDevice(gfx::Ref<gfx::Device> *out);

    ~core() override;

private:
    core();

    quint32 m_caps = 0;
    bool m_initialized = false;
    QThreadPool *m_threadPool;
    ThumbGenerator *m_thumbGenerator = nullptr;
    mediaimporter *m_mediaImporter = nullptr;
    gfx::Ref<gfx::Device> m_device;
    std::mutex m_lazyMutex; // the lazy accessors may be called from any thread
};
