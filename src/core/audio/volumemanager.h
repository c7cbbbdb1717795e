#pragma once

#include "platform/audio/device.h"

#include <QObject>
#include <QReadWriteLock>
#include <QUuid>
#include <memory>

class volumelistener;

// The volume and mute of the program's playback on the output device, set by the player's
// volume control and followed when they change outside. Changes made here carry the manager's
// own context and do not come back as notifications.
class volumemanager : public QObject
{
    Q_OBJECT

public:
    volumemanager();
    ~volumemanager() override;

    plat::Result attach(const plat::audio::DevicePtr &device);
    float volume() const;
    bool isMuted() const;
    bool hasSimpleVolume() const;

public slots:
    void setVolume(float value);
    void setMute(bool mute);
    void sessionDisconnect();
    void volumeMuteChanged(float newVolume, bool newMute, const QUuid &eventContext);

signals:
    void volumeChanged();
    void muteChanged();
    void deviceDisconnected();

private:
    void detachListener();

    mutable QReadWriteLock m_lock;
    const QUuid m_eventContext;
    plat::audio::SessionPtr m_sessionControl;
    plat::audio::SessionPtr m_simpleVolume;
    std::unique_ptr<volumelistener> m_listener;
    float m_volume = 1.f;
    bool m_mute = false;
};
