#pragma once

#include "platform/audio/device.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class mmeventslistener;

// Output devices for the player: creates the device the audio output opens on and reports
// device changes. Signals are emitted on a thread of the audio layer; connect queued.
class audiomanager : public QObject
{
    Q_OBJECT

public:
    explicit audiomanager(QObject *parent = nullptr);
    ~audiomanager() override;

    // Takes the audio layer's device list and starts following its changes.
    plat::Result init();
    plat::Result createDefaultDevice(plat::audio::DevicePtr *device);
    plat::Result createDevice(const QString &deviceId, plat::audio::DevicePtr *device);
    // Active output devices, id to name (cleared first).
    plat::Result enumerateAudioRenderDevices(QHash<QString, QString> *devices);
    // Stops following changes and lets the device list go.
    void release();

signals:
    void defaultDeviceChanged();
    void deviceAvailable(const QString &deviceId);

private:
    friend class mmeventslistener;
    bool checkInitialized() const;

    plat::audio::BackendPtr m_enumerator;
    std::unique_ptr<mmeventslistener> m_listener;
};
