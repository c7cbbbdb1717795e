#pragma once

#include "platform/common/result.h"
#include "platform/gfx/device.h"
#include "platform/media/mediatypes.h"

#include <QHash>
#include <QString>

// Helpers shared by the engine, the readers, the importer and the exporter: media file probes
// and the device managers that decoders are given. No state.
namespace mfhelper {

enum class MediaType { Audio = 0, Video = 1 };

// Driver type and feature level reported for the device: the CPU device stands where a hardware
// device of feature level 11.1 would.
constexpr int kDriverTypeHardware = 1;
constexpr int kFeatureLevel11_1 = 0xb100;

// A rendering device (the CPU device of the graphics layer, default thread count). The driver
// type, when given, is set to 0 first.
plat::Result createD3D11Device(gfx::Ref<gfx::Device> *device, bool videoSupport, int *driverType,
                               int *featureLevel);
// Description of the adapter behind the device; empty without one.
QString adapterName(gfx::Device *device);

// Stream count, audio and video presence (only set to 1, and only when hasVideo is given) and
// the presentation duration in 100-ns ticks. Null out-parameters are not wanted.
plat::Result getFileInfo(const QString &path, quint32 *streamCount, qint32 *hasAudio,
                         qint32 *hasVideo, quint64 *duration);

// Codec names of the file's streams of that type, joined by ";"; empty when none or when the
// file cannot be opened.
QString getCodecNameByFFMPEG(const QString &path, MediaType type);

// Active audio output devices, id to name (the hash is cleared first).
plat::Result enumerateAudioRenderDevices(QHash<QString, QString> *devices);

// Device managers handed to the video readers. Decoding runs on the CPU; a DXGI manager lets
// the reader scale its output to the caller's size limit.
plat::Result CreateDXGIManager(plat::media::DeviceManagerPtr *manager);
plat::Result CreateDX9Manager(plat::media::DeviceManagerPtr *manager);
// kOk when the object is a device manager, else kInvalidArg.
plat::Result queryDeviceManager(const plat::media::DeviceManagerPtr &manager);

} // namespace mfhelper
