#include "core/core.h"

#include "core/dxcore/effects/libraryeffects.h"
#include "core/import/mediaimporter.h"
#include "core/thumbgenerator.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QResource>
#include <QThreadPool>
#include <mutex>

namespace {
Q_LOGGING_CATEGORY(lcCore, "core.engine")

const QString kFontsFile = QStringLiteral("fonts.rcc");
const QString kFontsRoot = QStringLiteral("/customFonts");
const QString kTexturesFile = QStringLiteral("textures.rcc");
const QString kTexturesRoot = QStringLiteral("/");

// The resource files lie beside the program in the build folder and in the data folder of an
// installed one; the current directory is the fallback, so a program started from elsewhere
// still finds its captions' fonts and textures.
QString resourceFile(const QString &name)
{
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        for (const QString &folder : {QString(), QStringLiteral(VVE_DATA_FROM_PROGRAM "/")}) {
            const QString path = programDir + folder + name;
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return name;
}

// The text layer is Qt's own: it needs a GUI application and at least one font.
bool textLayerWorks()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return !QFontDatabase().families().isEmpty();
}
} // namespace

core *core::instance()
{
    static core instance;
    return &instance;
}

core::core() : m_threadPool(new QThreadPool) {}

core::~core()
{
    m_device.reset();
    m_threadPool->waitForDone();
    delete m_threadPool;
}

bool core::init()
{
    if (m_initialized)
        return true;
    // A missing file is not reported.
    QResource::registerResource(resourceFile(kFontsFile), kFontsRoot);
    QResource::registerResource(resourceFile(kTexturesFile), kTexturesRoot);
    // The effect builder's blur draws through the library effects; installed before any draw.
    static std::once_flag effectsInstalled;
    std::call_once(effectsInstalled, setUpLibraryEffects);
    m_initialized = true;
    return true;
}

void core::checkCapabilities()
{
    m_caps = ProbeDone;
    gfx::Ref<gfx::Device> probe;
    if (plat::succeeded(createDevice(&probe))) {
        m_caps |= VideoDevice | HardwareDevice | SecondDevice | DeviceManager;
    }
    if (textLayerWorks())
        m_caps |= TextLayer;
}

void core::dumpCaps() const
{
    const auto has = [this](quint32 bit) { return (m_caps & bit) != 0; };
    qCInfo(lcCore) << "Hardware DX11 support  :" << has(HardwareDevice);
    qCInfo(lcCore) << "Video texture support  :" << has(VideoDevice);
    qCInfo(lcCore) << "DX9EX support          :" << has(SecondDevice);
    qCInfo(lcCore) << "DX9 decoder support    :" << has(InteropSelfTest);
    qCInfo(lcCore) << "DX11 decoder support   :" << has(DeviceManager);
    qCInfo(lcCore) << "DirectWrite ex. support:" << has(TextLayer);
}

plat::Result core::createDevice(gfx::Ref<gfx::Device> *out)
{
    if (!out)
        return plat::kPointer;
    *out = gfx::Device::create();
    return *out ? plat::kOk : plat::kFail;
}

gfx::Ref<gfx::Device> core::device()
{
    std::lock_guard<std::mutex> lock(m_lazyMutex);
    if (!m_device)
        createDevice(&m_device);
    return m_device;
}

plat::Result core::createDeviceManager(int version, gfx::Ref<gfx::Device> *out)
{
    if (!out)
        return plat::kPointer;
    if (version == 11) {
        *out = device();
        return *out ? plat::kOk : plat::kFail;
    }
    if (version == 9)
        return createDevice(out);
    return plat::kInvalidArg;
}

ThumbGenerator *core::thumbGenerator()
{
    gfx::Ref<gfx::Device> shared = device();
    std::lock_guard<std::mutex> lock(m_lazyMutex);
    if (!m_thumbGenerator)
        m_thumbGenerator = new ThumbGenerator(shared.get(), m_threadPool, nullptr);
    return m_thumbGenerator;
}

ThumbGenerator *core::existingThumbGenerator()
{
    std::lock_guard<std::mutex> lock(m_lazyMutex);
    return m_thumbGenerator;
}

mediaimporter *core::mediaImporter()
{
    std::lock_guard<std::mutex> lock(m_lazyMutex);
    if (!m_mediaImporter)
        m_mediaImporter = new mediaimporter(nullptr);
    return m_mediaImporter;
}

void core::shutdown()
{
    std::lock_guard<std::mutex> lock(m_lazyMutex);
    m_device.reset();
    QResource::unregisterResource(resourceFile(kTexturesFile), kTexturesRoot);
    QResource::unregisterResource(resourceFile(kFontsFile), kFontsRoot);
    delete m_mediaImporter;
    m_mediaImporter = nullptr;
    delete m_thumbGenerator;
    m_thumbGenerator = nullptr;
}
