#pragma once

#include "platform/common/result.h"

#include <QObject>
#include <QString>
#include <memory>

// One output device on its own: its volume and mute (for every program) and a peak meter of
// what it plays, read every 125 ms while the device is open.
class AudioDevice : public QObject
{
    Q_OBJECT

public:
    explicit AudioDevice(QObject *parent = nullptr);
    ~AudioDevice() override;

    // Opens the device with that id, closing a previous one; each step is logged.
    plat::Result open(const QString &deviceId);
    void close();
    bool isOpen() const;
    QString deviceId() const;

    // 0.0 to 1.0; 1.0 and not muted while closed.
    float volume() const;
    plat::Result setVolume(float value);
    bool isMuted() const;
    plat::Result setMute(bool mute);
    // The last peak read, 0.0 to 1.0.
    float peak() const;

signals:
    void volumeChanged(float volume);
    void muteChanged(bool mute);
    void peakChanged(float peak);

public slots:
    void onUpdatePeak();

private:
    class Private;
    std::unique_ptr<Private> d;
};
