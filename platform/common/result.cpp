#include "platform/common/result.h"

namespace plat {

QString resultText(Result r)
{
    // Upper-case digits, lower-case prefix.
    return QStringLiteral("0x") +
           QString::number(static_cast<quint32>(r), 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

} // namespace plat
