#pragma once

#include "platform/common/result.h"

#include <QDBusConnection>
#include <QString>

namespace plat::shell {

// Turns the computer off on the user's behalf. The login manager (logind) is asked over the
// system bus, with interactive authorisation, so polkit decides and may ask the user; nothing
// is forced and no program is run.
class PowerOff
{
public:
    virtual ~PowerOff();

    // kOk when the request was accepted; otherwise a failure with the reason in error.
    virtual Result request(QString *error) = 0;
};

// The login manager's PowerOff on a bus (the system bus in the program; tests pass their own).
class LogindPowerOff : public PowerOff
{
public:
    explicit LogindPowerOff(const QDBusConnection &bus = QDBusConnection::systemBus(),
                            int timeoutMs = 120000);

    // kAccessDenied when the request was refused, kTimeout when no answer came, kFail for
    // anything else (no bus, no login manager).
    Result request(QString *error) override;

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
};

// The power-off the program uses: logind unless a test installed its own (null restores
// logind). The installed object stays the caller's.
PowerOff *powerOff();
void setPowerOff(PowerOff *replacement);

} // namespace plat::shell
