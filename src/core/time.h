#pragma once

#include <QMetaType>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <limits>

class QDataStream;
class QDebug;
class QTime;

// A timeline position or length as a count of 100-ns ticks. The smallest 64-bit value marks an
// invalid time; arithmetic on it is reported and keeps it invalid so errors travel visibly.
class Time
{
public:
    static constexpr qint64 TicksPerMsec = 10000;
    static constexpr qint64 TicksPerSecond = 1000 * TicksPerMsec;
    static constexpr qint64 TicksPerMinute = 60 * TicksPerSecond;
    static constexpr qint64 TicksPerHour = 60 * TicksPerMinute;
    static constexpr qint64 InvalidTicks = std::numeric_limits<qint64>::min();

    constexpr Time() = default;
    constexpr explicit Time(qint64 ticks) : m_ticks(ticks) {}

    static constexpr Time fromMsec(qint64 msec) { return Time(msec * TicksPerMsec); }
    static Time fromQTime(const QTime &time);
    static constexpr Time invalid() { return Time(InvalidTicks); }

    constexpr qint64 ticks() const { return m_ticks; }
    constexpr bool isValid() const { return m_ticks != InvalidTicks; }
    constexpr bool isZero() const { return m_ticks == 0; }

    qint64 toMsec() const;
    QTime toQTime() const;

    QString toString() const;
    QPair<QString, QString> toButtonString() const;
    QString toHtml() const;
    QString toDebugString() const;

    Time operator-() const;
    Time &operator+=(const Time &other)
    {
        m_ticks += other.m_ticks;
        return *this;
    }
    Time &operator-=(const Time &other)
    {
        m_ticks -= other.m_ticks;
        return *this;
    }

private:
    qint64 m_ticks = 0;
};

Q_DECLARE_TYPEINFO(Time, Q_MOVABLE_TYPE);

Time operator+(const Time &left, const Time &right);
Time operator-(const Time &left, const Time &right);
Time operator*(const Time &time, double factor);
Time operator/(const Time &time, double divisor);

constexpr bool operator==(const Time &a, const Time &b)
{
    return a.ticks() == b.ticks();
}
constexpr bool operator!=(const Time &a, const Time &b)
{
    return a.ticks() != b.ticks();
}
constexpr bool operator<(const Time &a, const Time &b)
{
    return a.ticks() < b.ticks();
}
constexpr bool operator<=(const Time &a, const Time &b)
{
    return a.ticks() <= b.ticks();
}
constexpr bool operator>(const Time &a, const Time &b)
{
    return a.ticks() > b.ticks();
}
constexpr bool operator>=(const Time &a, const Time &b)
{
    return a.ticks() >= b.ticks();
}
constexpr bool operator>=(const Time &a, qint64 ticks)
{
    return a.ticks() >= ticks;
}

QDataStream &operator<<(QDataStream &stream, const Time &time);
QDataStream &operator>>(QDataStream &stream, Time &time);
QDebug operator<<(QDebug debug, const Time &time);

// Two times: (position, duration) or (left trim, right trim) of a clip, or a time range.
struct TimePair
{
    Time first;
    Time second;

    static constexpr TimePair invalid() { return TimePair{Time::invalid(), Time::invalid()}; }
    constexpr bool isValid() const { return first.isValid() && second.isValid(); }
    Time duration() const;
    QString toDebugString() const;
};

QDebug operator<<(QDebug debug, const TimePair &pair);

Q_DECLARE_METATYPE(Time)
Q_DECLARE_METATYPE(TimePair)
