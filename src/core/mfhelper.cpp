/*
 * Thin wrappers over the platform layer that create the rendering device and device managers,
 * describe media files through a source reader, name their codecs and list audio render devices,
 * all reporting through plat::Result codes. Each call opens its own reader or object, so no state
 * is shared between calls. A null pointer for a required output returns kPointer, while optional
 * outputs that are null are skipped.
 */
#include "core/mfhelper.h"

#include "platform/audio/backend.h"

#include "platform/media/sourcereader.h"

#include <QDebug>
#include <QStringList>

namespace mfhelper {

plat::Result createD3D11Device(gfx::Ref<gfx::Device> *device, bool videoSupport, int *driverType,
                               int *featureLevel)
{
    Q_UNUSED(videoSupport); // frames are carried by every device here
    // driverType is cleared before anything can fail, so a failed call leaves it at 0; the
    // hardware type and feature level are written only once a device exists.
    if (driverType)
        *driverType = 0;
    if (!device)
        return plat::kPointer;
    *device = gfx::Device::create();
    if (!*device)
        return plat::kFail;
    if (driverType)
        *driverType = kDriverTypeHardware;
    if (featureLevel)
        *featureLevel = kFeatureLevel11_1;
    return plat::kOk;
}

QString adapterName(gfx::Device *device)
{
    if (!device)
        return {};
    // A null device gives an empty string; otherwise the name carries the device's thread count.
    return QStringLiteral("CPU renderer (%1 threads)").arg(device->threadCount());
}

// The hasAudio and hasVideo flags are only ever set to 1, never cleared, so callers must zero them
// beforehand.
plat::Result getFileInfo(const QString &path, quint32 *streamCount, qint32 *hasAudio,
                         qint32 *hasVideo, quint64 *duration)
{
    plat::media::SourceReader reader;
    const plat::Result r = reader.open(path);
    if (plat::failed(r)) {
        qWarning() << "getFileInfo failed for" << path << plat::resultText(r) << reader.lastError();
        return r;
    }
    if (duration)
        *duration = static_cast<quint64>(reader.duration());
    // Cover pictures are not streams of the media.
    quint32 count = 0;
    const auto streams = reader.streams();
    // For example, one video stream, one cover picture and two audio streams give a count of 3.
    for (const auto &s : streams) {
        if ((s.kind == plat::media::MediaKind::Video && !s.attachedPicture) ||
            s.kind == plat::media::MediaKind::Audio)
            ++count;
    }
    if (streamCount)
        *streamCount = count;
    if (hasVideo) {
        for (const auto &s : streams) {
            if (s.kind == plat::media::MediaKind::Video && !s.attachedPicture)
                *hasVideo = 1;
            else if (s.kind == plat::media::MediaKind::Audio && hasAudio)
                *hasAudio = 1;
        }
    }
    return plat::kOk;
}

QString getCodecNameByFFMPEG(const QString &path, MediaType type)
{
    plat::media::SourceReader reader;
    const plat::Result r = reader.open(path);
    if (plat::failed(r)) {
        qWarning() << "Can't open file: " << path << "Error: " << plat::resultText(r);
        return {};
    }
    const auto wanted =
        type == MediaType::Audio ? plat::media::MediaKind::Audio : plat::media::MediaKind::Video;
    QStringList names;
    for (const auto &s : reader.streams()) {
        if (s.kind == wanted)
            names << s.codecName;
    }
    // Codec names of all streams of the wanted kind, joined by ';'; empty when the file cannot be
    // opened or has no such stream.
    return names.join(QLatin1Char(';'));
}

plat::Result enumerateAudioRenderDevices(QHash<QString, QString> *devices)
{
    if (!devices)
        return plat::kPointer;
    return plat::audio::deviceNames(*plat::audio::backend(), devices);
}

plat::Result CreateDXGIManager(plat::media::DeviceManagerPtr *manager)
{
    if (!manager)
        return plat::kPointer;
    *manager = std::make_shared<plat::media::DeviceManager>(plat::media::DeviceManager::Kind::Dxgi);
    return plat::kOk;
}

plat::Result CreateDX9Manager(plat::media::DeviceManagerPtr *manager)
{
    if (!manager)
        return plat::kPointer;
    *manager = std::make_shared<plat::media::DeviceManager>(plat::media::DeviceManager::Kind::Dx9);
    return plat::kOk;
}

plat::Result queryDeviceManager(const plat::media::DeviceManagerPtr &manager)
{
    // Only checks that a manager exists.
    return manager ? plat::kOk : plat::kInvalidArg;
}

} // namespace mfhelper
