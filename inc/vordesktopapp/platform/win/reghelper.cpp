/*
 * Writes a string value under a current-user path through the platform registry layer. When the
 * write fails, it logs which step failed, the path, and the error number with its text.
 * winErrorString turns errno into text the same way for other callers.
 */
#include "vordesktopapp/platform/win/reghelper.h"

#include "platform/registry/registry.h"

#include <QDebug>
#include <cerrno>
#include <cstring>

namespace {

int regHelperCode(plat::Result r)
{
    const quint32 u = static_cast<quint32>(r);
    // When the upper 16 bits are 0x8007, only the low 16 bits are kept (0x80070005 gives 5). Any
    // other result is logged whole as a signed int.
    return (u & 0xFFFF0000u) == 0x80070000u ? int(u & 0xFFFFu) : int(u);
}

} // namespace

bool RegHelper::write(const QString &path, const QString &valueName, const QString &value)
{
    // Close is only a starting value. writeString reports the step where it stopped, and that step
    // picks the log message.
    plat::registry::WriteStep step = plat::registry::WriteStep::Close;
    const plat::Result r = plat::registry::writeString(path, valueName, value, &step);
    if (plat::succeeded(r))
        return true;
    const int code = regHelperCode(r);
    switch (step) {
    case plat::registry::WriteStep::Open:
        qWarning().nospace().noquote() << "RegCreateKey(path: HKCU\\" << path << ") failed! "
                                       << code << ": " << errorText(code);
        break;
    case plat::registry::WriteStep::SetValue:
        qWarning().nospace().noquote()
            << "RegSetValueEx(path: HKCU\\" << path
            << ", key: " << (valueName.isEmpty() ? QStringLiteral("<default>") : valueName)
            << ", type: REG_SZ"
            << ", value: " << value << ", cbData: " << 2 * value.size() + 2 << ") failed! " << code
            << ": " << errorText(code);
        break;
    case plat::registry::WriteStep::Close:
        qWarning().nospace().noquote() << "RegCloseKey(path: HKCU\\" << path << ") failed! " << code
                                       << ": " << errorText(code);
        break;
    }
    return false;
}

QString RegHelper::errorText(int code)
{
    return plat::registry::errorText(code);
}

QString winErrorString()
{
    const int code = errno; // read before anything else can change it
    // Zero means no error is recorded, which gives an empty string rather than a message for 0.
    if (code == 0)
        return QString();
    return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(code))).arg(code);
}
