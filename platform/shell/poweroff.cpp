/*
 * Asks logind over D-Bus to power off and turns its replies into Result codes. powerOff hands out
 * the replacement when one is set, else a function-local LogindPowerOff on the system bus made on
 * first use; setPowerOff stores only the pointer.
 */
#include "platform/shell/poweroff.h"

#include <QDBusError>
#include <QDBusMessage>

namespace plat::shell {

namespace {

PowerOff *g_replacement = nullptr;

// Timeout-like D-Bus errors become kTimeout; AccessDenied and the interactive-authorisation error
// become kAccessDenied; any other error is kFail.
Result resultOf(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::AccessDenied:
        return kAccessDenied;
    case QDBusError::Timeout:
    case QDBusError::NoReply:
    case QDBusError::TimedOut:
        return kTimeout;
    default:
        break;
    }
    // polkit's refusal comes as logind's own error name.
    if (error.name() ==
        QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return kAccessDenied;
    return kFail;
}

} // namespace

PowerOff::~PowerOff() = default;

LogindPowerOff::LogindPowerOff(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus), m_timeoutMs(timeoutMs)
{}

Result LogindPowerOff::request(QString *error)
{
    if (!m_bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no system bus");
        return kFail;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // Interactive: polkit may ask the user to authorise instead of refusing at once.
    call << true;
    call.setInteractiveAuthorizationAllowed(true);
    // Blocks the calling thread until logind answers or m_timeoutMs passes, 120000 ms by default,
    // which leaves time for a polkit prompt.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return kOk;
    const QDBusError failure(reply);
    if (error)
        *error = failure.name() + QStringLiteral(": ") + failure.message();
    return resultOf(failure);
}

PowerOff *powerOff()
{
    if (g_replacement)
        return g_replacement;
    static LogindPowerOff logind;
    return &logind;
}

void setPowerOff(PowerOff *replacement)
{
    g_replacement = replacement;
}

} // namespace plat::shell
