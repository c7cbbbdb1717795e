/*
 * Formats a tick-count Time as milliseconds, QTime, display text, button text with tenths, HTML
 * and debug text, and gives it sign, arithmetic, stream and debug operators. An invalid operand is
 * logged through qCritical, and the call returns a fixed placeholder or the invalid time in place
 * of a result. Products and quotients are worked out in double and truncated back to ticks.
 */
#include "core/time.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QTime>
#include <cmath>

namespace {

// Milliseconds in one day (24 × 60 × 60 × 1000). It splits long times into a day count and a time
// of day.
constexpr qint64 kMsecPerDay = 86400000;

// Truncates toward zero; values a 64-bit count cannot hold give the invalid count, which is what
// the processor's own conversion yields, but without undefined behaviour.
qint64 timeTicksFromDouble(double value)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The negated test also sends NaN to the invalid count, because every comparison with NaN is
    // false.
    if (!(value > -kLimit && value < kLimit))
        return Time::InvalidTicks;
    return static_cast<qint64>(value);
}

QString timeDaysText(qint64 days)
{
    // The count chooses the translated plural form.
    return QCoreApplication::translate("Application", "%n days", nullptr, static_cast<int>(days));
}

// Splits a non-negative millisecond count into whole days and the time of day.
void timeSplitDays(qint64 msec, qint64 &days, qint64 &rest)
{
    // Example: 90,061,000 ms gives days 1 and rest 3,661,000, which is 1:01:01.
    if (msec >= kMsecPerDay) {
        days = msec / kMsecPerDay;
        rest = msec % kMsecPerDay;
    } else {
        days = 0;
        rest = msec;
    }
}

} // namespace

Time Time::fromQTime(const QTime &time)
{
    return fromMsec(time.msecsSinceStartOfDay());
}

qint64 Time::toMsec() const
{
    if (!isValid()) {
        qCritical() << "Trying to convert invalid time to msec";
        return m_ticks;
    }
    // Integer division drops any ticks below a whole millisecond.
    return m_ticks / TicksPerMsec;
}

QTime Time::toQTime() const
{
    if (!isValid()) {
        qCritical() << "Trying to convert invalid time to QTime";
        return QTime();
    }
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(toMsec()));
}

QString Time::toString() const
{
    if (!isValid()) {
        qCritical() << "Trying to convert invalid time to string";
        return QStringLiteral("00:00");
    }
    qint64 msec = toMsec();
    // A negative time is written as its magnitude with a leading minus, so the code below only
    // sees non-negative counts.
    if (msec < 0)
        return QLatin1Char('-') + Time(-m_ticks).toString();

    qint64 days = 0;
    qint64 rest = 0;
    timeSplitDays(msec, days, rest);
    int hours = static_cast<int>(rest / 3600000);
    int minutes = static_cast<int>(rest / 60000 % 60);
    int seconds = static_cast<int>(rest / 1000 % 60);
    const int millis = static_cast<int>(rest % 1000);
    // Rounds to the nearest second; exactly 500 ms rounds down. The carry can reach the day count,
    // so 23:59:59.600 gives days 1 and 0:00:00.
    if (millis > 500) {
        if (++seconds == 60) {
            seconds = 0;
            if (++minutes == 60) {
                minutes = 0;
                if (++hours == 24) {
                    hours = 0;
                    ++days;
                }
            }
        }
    }
    const QTime timeOfDay(hours, minutes, seconds, 0);
    if (days > 0)
        return timeDaysText(days) + QLatin1Char(' ') +
               timeOfDay.toString(QStringLiteral("H:mm:ss"));
    // Hours appear only when non-zero. 3,661,000 ms gives 1:01:01, and 61,000 ms gives 01:01.
    return timeOfDay.toString(hours > 0 ? QStringLiteral("H:mm:ss") : QStringLiteral("mm:ss"));
}

QPair<QString, QString> Time::toButtonString() const
{
    if (!isValid()) {
        qCritical() << "Trying to convert invalid time to string";
        return qMakePair(QStringLiteral("00:00"), QStringLiteral("0"));
    }
    qint64 msec = toMsec();
    if (msec < 0) {
        // The minus goes on the main text only; the tenths part stays unsigned.
        QPair<QString, QString> positive = Time(-m_ticks).toButtonString();
        positive.first.prepend(QLatin1Char('-'));
        return positive;
    }
    qint64 days = 0;
    qint64 rest = 0;
    timeSplitDays(msec, days, rest);
    // Unlike toString this does not round. The milliseconds are shown separately as tenths.
    const QTime timeOfDay = QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
    QString text;
    if (days > 0)
        text =
            timeDaysText(days) + QLatin1Char(' ') + timeOfDay.toString(QStringLiteral("H:mm:ss"));
    else
        text = timeOfDay.toString(timeOfDay.hour() > 0 ? QStringLiteral("H:mm:ss")
                                                       : QStringLiteral("mm:ss"));
    // Tenths are truncated: 61,990 ms gives 01:01 and 9.
    return qMakePair(text, QString::number(timeOfDay.msec() / 100));
}

QString Time::toHtml() const
{
    const QPair<QString, QString> parts = toButtonString();
    // The main text and the "." plus tenths go in two separately coloured font spans.
    return QStringLiteral("<font style='color:#ffffff;'>") + parts.first +
           QStringLiteral("</font>") + QStringLiteral("<font style='color:#66ffffff;'>") +
           QLatin1Char('.') + parts.second + QStringLiteral("</font>");
}

QString Time::toDebugString() const
{
    if (!isValid())
        return QStringLiteral("InvalidTime");
    // The invalid count is excluded above, so the magnitude always fits.
    const quint64 magnitude =
        m_ticks < 0 ? static_cast<quint64>(-m_ticks) : static_cast<quint64>(m_ticks);
    // Hours are not wrapped into days here. The rest breaks down into minutes, seconds,
    // milliseconds and leftover ticks.
    const quint64 hours = magnitude / TicksPerHour;
    quint64 rest = magnitude % TicksPerHour;
    const quint64 minutes = rest / TicksPerMinute;
    rest %= TicksPerMinute;
    const quint64 seconds = rest / TicksPerSecond;
    rest %= TicksPerSecond;
    const quint64 millis = rest / TicksPerMsec;
    const quint64 ticks = rest % TicksPerMsec;

    QString text;
    if (m_ticks < 0)
        text += QLatin1Char('-');
    if (hours > 0)
        text += QString::number(hours) + QLatin1Char(':');
    text += QStringLiteral("%1:%2")
                .arg(minutes, 2, 10, QLatin1Char('0'))
                .arg(seconds, 2, 10, QLatin1Char('0'));
    // The fraction appears only when non-zero. Milliseconds are padded to three digits, and any
    // leftover ticks follow padded to five digits.
    if (millis + ticks > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(millis, 3, 10, QLatin1Char('0'));
    if (ticks > 0)
        text += QStringLiteral("%1").arg(ticks, 5, 10, QLatin1Char('0'));
    return text;
}

Time Time::operator-() const
{
    if (!isValid()) {
        qCritical() << "Trying to change sign of invalid time";
        return invalid();
    }
    return Time(-m_ticks);
}

Time operator+(const Time &left, const Time &right)
{
    if (!left.isValid()) {
        qCritical() << "Trying to increase invalid time";
        return Time::invalid();
    }
    if (!right.isValid()) {
        qCritical() << "Trying to add invalid time";
        return Time::invalid();
    }
    return Time(left.ticks() + right.ticks());
}

Time operator-(const Time &left, const Time &right)
{
    if (!left.isValid()) {
        qCritical() << "Trying to decrease invalid time";
        return Time::invalid();
    }
    if (!right.isValid()) {
        qCritical() << "Trying to subtract invalid time";
        return Time::invalid();
    }
    return Time(left.ticks() - right.ticks());
}

Time operator*(const Time &time, double factor)
{
    if (!time.isValid()) {
        qCritical() << "Trying to multiply invalid time";
        return Time::invalid();
    }
    // The product is computed in double, so very large tick counts can lose precision. A result
    // outside the 64-bit range becomes the invalid time.
    return Time(timeTicksFromDouble(static_cast<double>(time.ticks()) * factor));
}

Time operator/(const Time &time, double divisor)
{
    if (!time.isValid()) {
        qCritical() << "Trying to divide invalid time";
        return Time::invalid();
    }
    // A divisor within 1e-12 of zero is refused, and the time comes back unchanged.
    if (std::fabs(divisor) <= 1e-12) {
        qCritical() << "Trying to divide by null";
        return time;
    }
    return Time(timeTicksFromDouble(static_cast<double>(time.ticks()) / divisor));
}

QDataStream &operator<<(QDataStream &stream, const Time &time)
{
    // Written as a bare 64-bit tick count; the reader rebuilds the Time from that count alone.
    return stream << static_cast<qint64>(time.ticks());
}

QDataStream &operator>>(QDataStream &stream, Time &time)
{
    qint64 ticks = 0;
    stream >> ticks;
    time = Time(ticks);
    return stream;
}

QDebug operator<<(QDebug debug, const Time &time)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << time.toDebugString();
    return debug;
}

Time TimePair::duration() const
{
    // The length does not depend on order: when second comes before first, the difference is
    // negated.
    const Time d = second - first;
    if (d < Time(0))
        return -d;
    return d;
}

QString TimePair::toDebugString() const
{
    return QLatin1Char('[') + first.toDebugString() + QStringLiteral("..") +
           second.toDebugString() + QLatin1Char(']');
}

QDebug operator<<(QDebug debug, const TimePair &pair)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << pair.toDebugString();
    return debug;
}
