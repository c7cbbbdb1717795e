/*
 * Tests Time, a signed count of ticks where 10000 ticks make a millisecond and the lowest qint64
 * marks an invalid time, together with TimePair. Each test runs under a MessageCapture, which
 * records the critical messages Time logs when asked to work on an invalid value, so each row
 * names the exact messages it expects. The checks run from construction and arithmetic through
 * conversions to milliseconds and QTime, the rounding of each text form and pair durations, to
 * QDataStream, QDebug and QVariant.
 */
#include "core/time.h"
#include "messagecapture.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <limits>

namespace {

// One tick is 100 ns: 10000 per millisecond, so a second is 10000000 ticks.
constexpr qint64 kMs = 10000;
constexpr qint64 kSec = 1000 * kMs;
constexpr qint64 kMin = 60 * kSec;
constexpr qint64 kHour = 60 * kMin;
// The lowest qint64, the value Time::invalid() holds; being the lowest, it compares below every
// valid time.
constexpr qint64 kInvalid = std::numeric_limits<qint64>::min();

} // namespace

class TstTime : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void arithmetic_data();
    void arithmetic();
    void toMsec_data();
    void toMsec();
    void toQTime();
    void comparisons();
    void toString_data();
    void toString();
    void toButtonString_data();
    void toButtonString();
    void toHtml();
    void toDebugString_data();
    void toDebugString();
    void pairDuration_data();
    void pairDuration();
    void pairBasics();
    void dataStream_data();
    void dataStream();
    void debugStream();
    void variant();
};

void TstTime::construction()
{
    QCOMPARE(Time().ticks(), 0);
    QVERIFY(Time().isZero());
    QVERIFY(Time().isValid());
    QCOMPARE(Time(42).ticks(), 42);
    QCOMPARE(Time::fromMsec(1500).ticks(), 1500 * kMs);
    // fromMsec multiplies by 10000 for negative values as well.
    QCOMPARE(Time::fromMsec(-3).ticks(), -3 * kMs);
    QCOMPARE(Time::fromQTime(QTime(1, 2, 3, 4)).ticks(), kHour + 2 * kMin + 3 * kSec + 4 * kMs);
    QCOMPARE(Time::invalid().ticks(), kInvalid);
    QVERIFY(!Time::invalid().isValid());
    QVERIFY(!Time::invalid().isZero());
    Time t(7);
    // Self-assignment leaves the value as it was.
    t = t;
    QCOMPARE(t.ticks(), 7);
}

void TstTime::arithmetic_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("right");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("expected");
    // messages lists the expected critical messages in order; empty where the operation must stay
    // silent.
    QTest::addColumn<QStringList>("messages");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("add") << "+" << qint64(5) << qint64(7) << 0.0 << qint64(12) << QStringList();
    QTest::newRow("add negative") << "+" << qint64(5) << qint64(-7) << 0.0 << qint64(-2)
                                  << QStringList();
    // An invalid operand yields the invalid value; when both are invalid only the left operand's
    // message appears.
    QTest::newRow("add invalid left") << "+" << kInvalid << qint64(5) << 0.0 << kInvalid
                                      << QStringList{"Trying to increase invalid time"};
    QTest::newRow("add invalid right") << "+" << qint64(5) << kInvalid << 0.0 << kInvalid
                                       << QStringList{"Trying to add invalid time"};
    QTest::newRow("add both invalid") << "+" << kInvalid << kInvalid << 0.0 << kInvalid
                                      << QStringList{"Trying to increase invalid time"};
    QTest::newRow("sub") << "-" << qint64(5) << qint64(7) << 0.0 << qint64(-2) << QStringList();
    QTest::newRow("sub invalid left") << "-" << kInvalid << qint64(5) << 0.0 << kInvalid
                                      << QStringList{"Trying to decrease invalid time"};
    QTest::newRow("sub invalid right") << "-" << qint64(5) << kInvalid << 0.0 << kInvalid
                                       << QStringList{"Trying to subtract invalid time"};
    QTest::newRow("sub both invalid") << "-" << kInvalid << kInvalid << 0.0 << kInvalid
                                      << QStringList{"Trying to decrease invalid time"};
    QTest::newRow("negate") << "neg" << qint64(5) << qint64(0) << 0.0 << qint64(-5)
                            << QStringList();
    QTest::newRow("negate zero") << "neg" << qint64(0) << qint64(0) << 0.0 << qint64(0)
                                 << QStringList();
    QTest::newRow("negate invalid") << "neg" << kInvalid << qint64(0) << 0.0 << kInvalid
                                    << QStringList{"Trying to change sign of invalid time"};
    QTest::newRow("mul half") << "*" << 10 * kSec << qint64(0) << 0.5 << 5 * kSec << QStringList();
    // Scaling truncates toward zero: −3 × 0.5 = −1.5 becomes −1.
    QTest::newRow("mul truncates")
        << "*" << qint64(-3) << qint64(0) << 0.5 << qint64(-1) << QStringList();
    QTest::newRow("mul invalid") << "*" << kInvalid << qint64(0) << 2.0 << kInvalid
                                 << QStringList{"Trying to multiply invalid time"};
    // A product outside qint64, or NaN, gives the invalid time without any message.
    QTest::newRow("mul out of range")
        << "*" << qint64(1) << qint64(0) << 1e30 << kInvalid << QStringList();
    QTest::newRow("mul nan") << "*" << qint64(1) << qint64(0) << nan << kInvalid << QStringList();
    // Dividing by zero or by a factor as close to zero as 1e-12 or −1e-13 leaves the time
    // unchanged and reports; 1e-11 is divided by, 10 / 1e-11 = 1e12.
    QTest::newRow("div by zero") << "/" << 10 * kSec << qint64(0) << 0.0 << 10 * kSec
                                 << QStringList{"Trying to divide by null"};
    QTest::newRow("div by tiny") << "/" << 10 * kSec << qint64(0) << 1e-12 << 10 * kSec
                                 << QStringList{"Trying to divide by null"};
    QTest::newRow("div by tiny negative") << "/" << 10 * kSec << qint64(0) << -1e-13 << 10 * kSec
                                          << QStringList{"Trying to divide by null"};
    QTest::newRow("div by small") << "/" << qint64(10) << qint64(0) << 1e-11
                                  << qint64(1000000000000) << QStringList();
    QTest::newRow("div truncates")
        << "/" << qint64(3) << qint64(0) << 2.0 << qint64(1) << QStringList();
    QTest::newRow("div truncates negative")
        << "/" << qint64(-3) << qint64(0) << 2.0 << qint64(-1) << QStringList();
    // For an invalid time the invalid-time message is given, not the one about the divisor.
    QTest::newRow("div invalid by zero") << "/" << kInvalid << qint64(0) << 0.0 << kInvalid
                                         << QStringList{"Trying to divide invalid time"};
    QTest::newRow("add assign") << "+=" << qint64(5) << qint64(7) << 0.0 << qint64(12)
                                << QStringList();
    // += and -= add the raw ticks without a check: the result is the plain sum kInvalid + 5 and
    // nothing is logged.
    QTest::newRow("add assign invalid unchecked")
        << "+=" << qint64(5) << kInvalid << 0.0 << kInvalid + 5 << QStringList();
    QTest::newRow("sub assign") << "-=" << qint64(5) << qint64(7) << 0.0 << qint64(-2)
                                << QStringList();
    QTest::newRow("sub assign invalid unchecked")
        << "-=" << kInvalid << qint64(-5) << 0.0 << kInvalid + 5 << QStringList();
}

void TstTime::arithmetic()
{
    QFETCH(QString, op);
    QFETCH(qint64, left);
    QFETCH(qint64, right);
    QFETCH(double, factor);
    QFETCH(qint64, expected);
    QFETCH(QStringList, messages);

    MessageCapture capture;
    // result starts at zero; every row's op matches one branch.
    Time result;
    const Time a(left);
    const Time b(right);
    if (op == "+")
        result = a + b;
    else if (op == "-")
        result = a - b;
    else if (op == "neg")
        result = -a;
    else if (op == "*")
        result = a * factor;
    else if (op == "/")
        result = a / factor;
    else if (op == "+=")
        result = Time(a) += b;
    else if (op == "-=")
        result = Time(a) -= b;
    QCOMPARE(result.ticks(), expected);
    QCOMPARE(capture.criticals, messages);
    // Any message of another kind also fails the row.
    QVERIFY(capture.nonCriticals().isEmpty());
}

void TstTime::toMsec_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<qint64>("msec");
    QTest::addColumn<bool>("reported");
    QTest::newRow("zero") << qint64(0) << qint64(0) << false;
    // 19999 ticks are 1.9999 ms, truncated to 1; −19999 gives −1.
    QTest::newRow("truncates") << qint64(19999) << qint64(1) << false;
    QTest::newRow("truncates toward zero") << qint64(-19999) << qint64(-1) << false;
    QTest::newRow("exact") << 3 * kSec << qint64(3000) << false;
    // Invalid gives back the invalid value itself after the report.
    QTest::newRow("invalid") << kInvalid << kInvalid << true;
}

void TstTime::toMsec()
{
    QFETCH(qint64, ticks);
    QFETCH(qint64, msec);
    QFETCH(bool, reported);
    MessageCapture capture;
    QCOMPARE(Time(ticks).toMsec(), msec);
    QCOMPARE(capture.criticals,
             reported ? QStringList{"Trying to convert invalid time to msec"} : QStringList());
}

void TstTime::toQTime()
{
    // The 9 extra ticks lie below a millisecond and are dropped.
    QCOMPARE(Time(kHour + 2 * kMin + 3 * kSec + 45 * kMs + 9).toQTime(), QTime(1, 2, 3, 45));
    MessageCapture capture;
    QVERIFY(Time::invalid().toQTime().isNull());
    // Exactly one critical message for the invalid conversion.
    QCOMPARE(capture.criticals.size(), 1);
}

void TstTime::comparisons()
{
    MessageCapture capture;
    const Time invalid = Time::invalid();
    const Time negative(std::numeric_limits<qint64>::min() + 1);
    // Comparisons use raw ticks, so invalid sits below even the lowest other value, and nothing is
    // logged.
    QVERIFY(invalid < negative);
    QVERIFY(invalid < Time(0));
    QVERIFY(invalid <= invalid);
    QVERIFY(invalid == Time::invalid());
    QVERIFY(Time(3) != Time(4));
    QVERIFY(Time(4) > Time(3));
    QVERIFY(Time(4) >= Time(4));
    QVERIFY(!(Time(3) >= Time(4)));
    // Comparison also takes a plain qint64 of ticks.
    QVERIFY(Time(5) >= qint64(5));
    QVERIFY(!(Time(4) >= qint64(5)));
    QVERIFY(!(invalid >= qint64(0)));
    QVERIFY(capture.criticals.isEmpty());
}

void TstTime::toString_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00";
    // Rounds to whole seconds with a half going down: 1.500 and 1.5009999 s give 00:01, while
    // 1.501 s gives 00:02.
    QTest::newRow("1.500 rounds down") << 1500 * kMs << "00:01";
    QTest::newRow("1.5009 rounds down") << 1500 * kMs + 9999 << "00:01";
    QTest::newRow("1.501 rounds up") << 1501 * kMs << "00:02";
    // Rounding carries into the next field: 59.999 s becomes 01:00 and 59:59.6 becomes 1:00:00.
    QTest::newRow("59.999 carries to minute") << 59999 * kMs << "01:00";
    QTest::newRow("59:59.6 carries to hour") << 59 * kMin + 59600 * kMs << "1:00:00";
    // Hours have no leading zero; minutes and seconds always have two digits.
    QTest::newRow("one hour two minutes") << kHour + 2 * kMin + 3 * kSec << "1:02:03";
    QTest::newRow("ten hours") << 10 * kHour << "10:00:00";
    QTest::newRow("23:59:59.6 carries to day")
        << 23 * kHour + 59 * kMin + 59600 * kMs << "1 days 0:00:00";
    QTest::newRow("exactly one day") << 24 * kHour << "1 days 0:00:00";
    QTest::newRow("two days") << 51 * kHour + 4 * kMin + 5 * kSec << "2 days 3:04:05";
    // A negative time is rounded by its size and prefixed with a minus: −1.501 s gives -00:02.
    QTest::newRow("negative") << -1501 * kMs << "-00:02";
}

void TstTime::toString()
{
    QFETCH(qint64, ticks);
    QFETCH(QString, text);
    MessageCapture capture;
    QCOMPARE(Time(ticks).toString(), text);
    QVERIFY(capture.criticals.isEmpty());
}

void TstTime::toButtonString_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("reported");
    // first is the whole seconds in toString's layout, second the tenths digit.
    QTest::newRow("zero") << qint64(0) << "00:00"
                          << "0" << false;
    QTest::newRow("hours") << kHour + 2 * kMin + 3450 * kMs << "1:02:03"
                           << "4" << false;
    // Both parts truncate: 5.999 s gives 00:05 and 9, where toString would round up.
    QTest::newRow("no rounding") << 5999 * kMs << "00:05"
                                 << "9" << false;
    // One millisecond before a day gives 23:59:59 and 9, with no carry into days.
    QTest::newRow("end of day") << 24 * kHour - kMs << "23:59:59"
                                << "9" << false;
    QTest::newRow("one day") << 24 * kHour << "1 days 0:00:00"
                             << "0" << false;
    // Invalid prints as zero and reports.
    QTest::newRow("invalid") << kInvalid << "00:00"
                             << "0" << true;
}

void TstTime::toButtonString()
{
    QFETCH(qint64, ticks);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, reported);
    MessageCapture capture;
    const QPair<QString, QString> parts = Time(ticks).toButtonString();
    QCOMPARE(parts.first, first);
    QCOMPARE(parts.second, second);
    QCOMPARE(capture.criticals,
             reported ? QStringList{"Trying to convert invalid time to string"} : QStringList());
}

void TstTime::toHtml()
{
    // Whole seconds go in a white span and the tenths, after a dot, in a second span whose colour
    // has alpha 0x66.
    QCOMPARE(Time(5999 * kMs).toHtml(), QStringLiteral("<font style='color:#ffffff;'>00:05</font>"
                                                       "<font style='color:#66ffffff;'>.9</font>"));
    MessageCapture capture;
    // toString of an invalid time reports and prints 00:00.
    QCOMPARE(Time::invalid().toString(), QStringLiteral("00:00"));
    QCOMPARE(capture.criticals, QStringList{"Trying to convert invalid time to string"});
}

void TstTime::toDebugString_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00";
    // The fraction appears only when not zero: three digits for whole milliseconds, eight when
    // ticks below a millisecond remain, as 12 ms plus 3456 ticks gives .01203456.
    QTest::newRow("1.5 s") << 1500 * kMs << "00:01.500";
    QTest::newRow("-1.5 s") << -1500 * kMs << "-00:01.500";
    QTest::newRow("one ms") << kMs << "00:00.001";
    QTest::newRow("hour plus tick") << kHour + 2 * kMin + 3 * kSec + 1 << "1:02:03.00000001";
    QTest::newRow("two ticks") << qint64(2) << "00:00.00000002";
    QTest::newRow("minus one tick") << qint64(-1) << "-00:00.00000001";
    QTest::newRow("ms and ticks") << 12 * kMs + 3456 << "00:00.01203456";
    // Hours do not roll into days in this form.
    QTest::newRow("hundred hours") << 100 * kHour << "100:00:00";
    // Invalid prints as InvalidTime, without a critical message.
    QTest::newRow("invalid") << kInvalid << "InvalidTime";
}

void TstTime::toDebugString()
{
    QFETCH(qint64, ticks);
    QFETCH(QString, text);
    MessageCapture capture;
    QCOMPARE(Time(ticks).toDebugString(), text);
    QVERIFY(capture.criticals.isEmpty());
}

void TstTime::pairDuration_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QStringList>("messages");
    // duration is second minus first, negated when below zero: 5 to 1 gives −4, then 4.
    QTest::newRow("forward") << qint64(1) << qint64(5) << qint64(4) << QStringList();
    QTest::newRow("backward") << qint64(5) << qint64(1) << qint64(4) << QStringList();
    QTest::newRow("empty") << qint64(3) << qint64(3) << qint64(0) << QStringList();
    // With first invalid the subtraction reports its right operand, then negating the invalid
    // result reports again; with second invalid the left operand is reported instead.
    QTest::newRow("invalid first")
        << kInvalid << qint64(5) << kInvalid
        << QStringList{"Trying to subtract invalid time", "Trying to change sign of invalid time"};
    QTest::newRow("invalid second")
        << qint64(5) << kInvalid << kInvalid
        << QStringList{"Trying to decrease invalid time", "Trying to change sign of invalid time"};
}

void TstTime::pairDuration()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(qint64, duration);
    QFETCH(QStringList, messages);
    MessageCapture capture;
    QCOMPARE((TimePair{Time(first), Time(second)}.duration().ticks()), duration);
    QCOMPARE(capture.criticals, messages);
}

void TstTime::pairBasics()
{
    const TimePair zero;
    QCOMPARE(zero.first.ticks(), 0);
    QCOMPARE(zero.second.ticks(), 0);
    // A default pair holds two zero times and is valid; one invalid member makes the pair invalid.
    QVERIFY(zero.isValid());
    QVERIFY(!TimePair::invalid().isValid());
    QVERIFY(!TimePair::invalid().first.isValid());
    QVERIFY(!TimePair::invalid().second.isValid());
    QVERIFY(!(TimePair{Time(1), Time::invalid()}.isValid()));
    // The debug form brackets both ends, joined by two dots, each in toDebugString form.
    QCOMPARE((TimePair{Time(0), Time(1500 * kMs)}.toDebugString()),
             QStringLiteral("[00:00..00:01.500]"));
    QCOMPARE(TimePair::invalid().toDebugString(), QStringLiteral("[InvalidTime..InvalidTime]"));
}

void TstTime::dataStream_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("positive") << 123456789 * kMs;
    QTest::newRow("negative") << qint64(-42);
    QTest::newRow("invalid") << kInvalid;
}

void TstTime::dataStream()
{
    QFETCH(qint64, ticks);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Time(ticks);
    }
    QByteArray expected;
    {
        QDataStream raw(&expected, QIODevice::WriteOnly);
        raw << ticks;
    }
    // A Time is written exactly as its qint64 ticks, 8 bytes in QDataStream's byte order, the
    // invalid value included.
    QCOMPARE(bytes, expected);
    QCOMPARE(bytes.size(), 8);
    QDataStream in(bytes);
    // Starts at 99 so the read must overwrite it.
    Time back(99);
    in >> back;
    QCOMPARE(back.ticks(), ticks);
}

void TstTime::debugStream()
{
    QString text;
    // QDebug puts a space after each item; strings are quoted, while Time and TimePair print their
    // debug strings bare.
    QDebug(&text) << Time(1500 * kMs) << QStringLiteral("q") << TimePair{Time(0), Time::invalid()}
                  << QStringLiteral("q");
    QCOMPARE(text, QStringLiteral("00:01.500 \"q\" [00:00..InvalidTime] \"q\" "));
}

void TstTime::variant()
{
    // Both types are registered under these names.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<Time>()), "Time");
    QCOMPARE(QMetaType::typeName(qMetaTypeId<TimePair>()), "TimePair");
    const QVariant v = QVariant::fromValue(Time(77));
    QVERIFY(v.canConvert<Time>());
    QCOMPARE(v.value<Time>().ticks(), 77);
    const QVariant p = QVariant::fromValue(TimePair{Time(1), Time(2)});
    QCOMPARE(p.value<TimePair>().second.ticks(), 2);
    // An empty QVariant yields a default pair of zeros.
    QCOMPARE(QVariant().value<TimePair>().first.ticks(), 0);
}

// No GUI objects are needed, so the test runs under a core application.
QTEST_GUILESS_MAIN(TstTime)
#include "tst_time.moc"
