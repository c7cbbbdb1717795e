/*
 * Tests the core enums and small value types of the document model. It checks each enum's numeric
 * values and meta-object names, the conversions between clip types, track types and strings, and
 * aspect ratio formatting. It also checks how TransitionInfo, RotateFlipStruct and
 * PiPGeometryStruct compare, order, print through QDebug and round-trip through QVariant. Most
 * checks are data-driven: each _data slot adds rows and its partner fetches them and compares them
 * against the function or operator under test. Warnings are checked through MessageCapture or
 * through text expected in the rows.
 */
#include "document/types.h"
#include "messagecapture.h"

#include <QDebug>
#include <QMetaEnum>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace {

// Streams the value followed by a "q" marker. QDebug separates items with a space and quotes
// strings, so expected texts end in ' "q" ', which shows where the value's own output stops and
// that spacing is still on after it.
template <typename T> QString debugText(const T &value)
{
    QString text;
    QDebug(&text) << value << QStringLiteral("q");
    return text;
}

} // namespace

// Each *_data slot supplies rows to the slot of the same name without the suffix, and QTest runs
// that slot once per row.
class TstTypes : public QObject
{
    Q_OBJECT

private slots:
    void enumValues_data();
    void enumValues();
    void clipTypeStrings_data();
    void clipTypeStrings();
    void clipTypeFromString_data();
    void clipTypeFromString();
    void trackTypeStrings_data();
    void trackTypeStrings();
    void trackTypeForClipType_data();
    void trackTypeForClipType();
    void aspectToString_data();
    void aspectToString();
    void clipTypeFlags();
    void transitionInfo();
    void transitionInfoDebug_data();
    void transitionInfoDebug();
    void rotateFlip();
    void pipGeometry_data();
    void pipGeometry();
    void variants();
};

void TstTypes::enumValues_data()
{
    QTest::addColumn<QByteArray>("enumName");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // row names each case "Enum::Key" and stores the enum value next to the number it must equal.
    auto row = [](const char *enumName, const char *key, int value, int expected) {
        QTest::addRow("%s::%s", enumName, key)
            << QByteArray(enumName) << QByteArray(key) << value << expected;
    };
    // Clip types are distinct powers of two so they can be or-ed into ClipTypes flags; the
    // undefined clip is 1, not 0.
    row("ClipType", "UndefinedClip", Enums::UndefinedClip, 1);
    row("ClipType", "VideoClip", Enums::VideoClip, 2);
    row("ClipType", "AudioClip", Enums::AudioClip, 4);
    row("ClipType", "EffectClip", Enums::EffectClip, 8);
    row("ClipType", "TextClip", Enums::TextClip, 16);
    row("ClipType", "PhotoClip", Enums::PhotoClip, 32);
    row("ClipType", "ColorClip", Enums::ColorClip, 64);
    row("ClipType", "TransitionClip", Enums::TransitionClip, 128);
    // Track types follow the same power-of-two scheme, from 1 up to 32.
    row("TrackType", "UndefinedTrack", Enums::UndefinedTrack, 1);
    row("TrackType", "VideoTrack", Enums::VideoTrack, 2);
    row("TrackType", "AudioTrack", Enums::AudioTrack, 4);
    row("TrackType", "EffectTrack", Enums::EffectTrack, 8);
    row("TrackType", "TextTrack", Enums::TextTrack, 16);
    row("TrackType", "TransitionsTrack", Enums::TransitionsTrack, 32);
    // DocType, CommandType, CommandState, FrameScaleStrategy and PiPShapeType count up from 0
    // instead.
    row("DocType", "Simple", Enums::Simple, 0);
    row("DocType", "Pro", Enums::Pro, 1);
    using CT = Enums::CommandType;
    row("CommandType", "DocAspect", int(CT::DocAspect), 0);
    row("CommandType", "CreateClip", int(CT::CreateClip), 1);
    row("CommandType", "DeleteClip", int(CT::DeleteClip), 2);
    row("CommandType", "ClipProperty", int(CT::ClipProperty), 3);
    row("CommandType", "TrackProperty", int(CT::TrackProperty), 4);
    row("CommandType", "TrackIndex", int(CT::TrackIndex), 5);
    row("CommandType", "MoveClipToTrack", int(CT::MoveClipToTrack), 6);
    row("CommandType", "Undefined", int(CT::Undefined), 7);
    using CS = Enums::CommandState;
    row("CommandState", "BeforeUndo", int(CS::BeforeUndo), 0);
    row("CommandState", "AfterUndo", int(CS::AfterUndo), 1);
    row("CommandState", "BeforeRedo", int(CS::BeforeRedo), 2);
    row("CommandState", "AfterRedo", int(CS::AfterRedo), 3);
    row("FrameScaleStrategy", "Fit", Enums::Fit, 0);
    row("FrameScaleStrategy", "Crop", Enums::Crop, 1);
    using PS = Enums::PiPShapeType;
    row("PiPShapeType", "Rect", int(PS::Rect), 0);
    row("PiPShapeType", "RoundRect", int(PS::RoundRect), 1);
    row("PiPShapeType", "Circle", int(PS::Circle), 2);
    row("PiPShapeType", "SourceAspect", int(PS::SourceAspect), 3);
    // PositionEnum runs from 1 to 9 in row order, left to right and then top to bottom.
    row("PositionEnum", "LeftTop", ClipProperties::LeftTop, 1);
    row("PositionEnum", "CenterTop", ClipProperties::CenterTop, 2);
    row("PositionEnum", "RightTop", ClipProperties::RightTop, 3);
    row("PositionEnum", "LeftCenter", ClipProperties::LeftCenter, 4);
    row("PositionEnum", "Center", ClipProperties::Center, 5);
    row("PositionEnum", "RightCenter", ClipProperties::RightCenter, 6);
    row("PositionEnum", "LeftBottom", ClipProperties::LeftBottom, 7);
    row("PositionEnum", "CenterBottom", ClipProperties::CenterBottom, 8);
    row("PositionEnum", "RightBottom", ClipProperties::RightBottom, 9);
}

void TstTypes::enumValues()
{
    QFETCH(QByteArray, enumName);
    QFETCH(QByteArray, key);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(value, expected);
    if (enumName == "PositionEnum")
        return; // not a meta enum
    // Besides the number, the key must be found by name in the Enums meta-object and map to the
    // same value, so renaming a key fails here.
    const QMetaObject &meta = Enums::staticMetaObject;
    const int index = meta.indexOfEnumerator(enumName.constData());
    QVERIFY(index >= 0);
    bool ok = false;
    QCOMPARE(meta.enumerator(index).keyToValue(key.constData(), &ok), expected);
    QVERIFY(ok);
}

void TstTypes::clipTypeStrings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lowerName");
    QTest::newRow("undefined") << 1 << "UndefinedClip"
                               << "undefined";
    QTest::newRow("video") << 2 << "VideoClip"
                           << "video";
    QTest::newRow("audio") << 4 << "AudioClip"
                           << "audio";
    QTest::newRow("effect") << 8 << "EffectClip"
                            << "effect";
    QTest::newRow("text") << 16 << "TextClip"
                          << "text";
    QTest::newRow("photo") << 32 << "PhotoClip"
                           << "photo";
    QTest::newRow("color") << 64 << "ColorClip"
                           << "color";
    QTest::newRow("transition") << 128 << "TransitionClip"
                                << "transition";
    // Anything but a single defined value, such as zero, the combination 2|4 or 256, converts to
    // the undefined names.
    QTest::newRow("zero") << 0 << "UndefinedClip"
                          << "undefined";
    QTest::newRow("combination") << 6 << "UndefinedClip"
                                 << "undefined";
    QTest::newRow("beyond") << 256 << "UndefinedClip"
                            << "undefined";
}

void TstTypes::clipTypeStrings()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, lowerName);
    QCOMPARE(Enums::clipTypeToString(Enums::ClipType(type)), text);
    QCOMPARE(ClipTypeName(Enums::ClipType(type)), lowerName);
}

void TstTypes::clipTypeFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("video") << "VideoClip" << 2;
    QTest::newRow("audio") << "AudioClip" << 4;
    QTest::newRow("effect") << "EffectClip" << 8;
    QTest::newRow("text") << "TextClip" << 16;
    QTest::newRow("photo") << "PhotoClip" << 32;
    QTest::newRow("color") << "ColorClip" << 64;
    QTest::newRow("transition") << "TransitionClip" << 128;
    // Parsing needs the exact, case-sensitive key with no surrounding space; any other text,
    // including "UndefinedClip" itself, gives UndefinedClip (1).
    QTest::newRow("undefined text") << "UndefinedClip" << 1;
    QTest::newRow("lower case") << "videoclip" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("trailing space") << "VideoClip " << 1;
}

void TstTypes::clipTypeFromString()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(int(Enums::clipTypeFromString(text)), type);
}

void TstTypes::trackTypeStrings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parsed");
    QTest::newRow("undefined") << 1 << "UndefinedTrack" << 1;
    QTest::newRow("video") << 2 << "VideoTrack" << 2;
    QTest::newRow("audio") << 4 << "AudioTrack" << 4;
    QTest::newRow("effect") << 8 << "EffectTrack" << 8;
    QTest::newRow("text") << 16 << "TextTrack" << 16;
    QTest::newRow("transitions") << 32 << "TransitionsTrack" << 32;
    // 3 and 64 are not track types, so they print as UndefinedTrack, which parses back to 1.
    QTest::newRow("three") << 3 << "UndefinedTrack" << 1;
    QTest::newRow("sixty-four") << 64 << "UndefinedTrack" << 1;
}

void TstTypes::trackTypeStrings()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, parsed);
    QCOMPARE(Enums::trackTypeToString(Enums::TrackType(type)), text);
    QCOMPARE(int(Enums::trackTypeFromString(text)), parsed);
    // Lower-cased names never parse, so parsing is case-sensitive for every track type.
    QCOMPARE(int(Enums::trackTypeFromString(text.toLower())), 1);
}

void TstTypes::trackTypeForClipType_data()
{
    QTest::addColumn<int>("clipType");
    QTest::addColumn<int>("trackType");
    QTest::addColumn<bool>("visual");
    // Video, photo and color clips all go on video tracks and are the only visual types.
    QTest::newRow("video") << 2 << 2 << true;
    QTest::newRow("photo") << 32 << 2 << true;
    QTest::newRow("color") << 64 << 2 << true;
    QTest::newRow("audio") << 4 << 4 << false;
    QTest::newRow("effect") << 8 << 8 << false;
    QTest::newRow("text") << 16 << 16 << false;
    // A transition clip (128) maps to the transitions track (32), not to a track of the same
    // value.
    QTest::newRow("transition") << 128 << 32 << false;
    QTest::newRow("undefined") << 1 << 1 << false;
    // 34 is VideoClip | PhotoClip; a combination maps to the undefined track and is not visual.
    QTest::newRow("combination") << 34 << 1 << false;
}

void TstTypes::trackTypeForClipType()
{
    QFETCH(int, clipType);
    QFETCH(int, trackType);
    QFETCH(bool, visual);
    QCOMPARE(int(Enums::trackTypeForClipType(Enums::ClipType(clipType))), trackType);
    QCOMPARE(Enums::isVisualClipType(Enums::ClipType(clipType)), visual);
}

void TstTypes::aspectToString_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");
    // Ratios that match a known pair print as "w:h".
    QTest::newRow("16:9") << 16.0 / 9.0 << "16:9" << false;
    QTest::newRow("4:3") << 4.0 / 3.0 << "4:3" << false;
    QTest::newRow("1:1") << 1.0 << "1:1" << false;
    QTest::newRow("9:16") << 0.5625 << "9:16" << false;
    QTest::newRow("3:4") << 0.75 << "3:4" << false;
    // 1.7777 is about 8e-5 away from 16/9 and still misses, so matching is tighter than that;
    // unmatched values print with two decimals and log one warning.
    QTest::newRow("close to 16:9") << 1.7777 << "1.78" << true;
    QTest::newRow("cinema") << 1.85 << "1.85" << true;
    QTest::newRow("zero") << 0.0 << "0.00" << true;
}

void TstTypes::aspectToString()
{
    QFETCH(double, aspect);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    // The capture is created before the call so that it records any warning aspectToString emits.
    MessageCapture capture;
    QCOMPARE(Enums::aspectToString(aspect), text);
    if (warned) {
        // Exactly one warning is expected, with the fixed prefix and suffix around the value.
        QCOMPARE(capture.warnings.size(), 1);
        QVERIFY(capture.warnings.first().startsWith(
            "Check Enums::aspectToString(), string representation for "));
        QVERIFY(capture.warnings.first().endsWith(" was not found!"));
    } else {
        QVERIFY(capture.warnings.isEmpty());
    }
}

void TstTypes::clipTypeFlags()
{
    // Or-ing ClipType values gives a ClipTypes flag set whose int is the bitwise or, here 2 | 32 |
    // 64 = 98.
    Enums::ClipTypes visual = Enums::VideoClip | Enums::PhotoClip;
    visual |= Enums::ColorClip;
    QVERIFY(visual.testFlag(Enums::PhotoClip));
    QVERIFY(!visual.testFlag(Enums::AudioClip));
    QCOMPARE(int(visual), 2 | 32 | 64);
    QCOMPARE(QMetaEnum::fromType<Enums::ClipType>().valueToKey(Enums::TextClip), "TextClip");
    // ClipTypes must be registered with the meta-object as a flag enum, not as a plain enum.
    QVERIFY(QMetaEnum::fromType<Enums::ClipTypes>().isFlag());
}

void TstTypes::transitionInfo()
{
    const TransitionInfo empty;
    // A default TransitionInfo has zero duration and counts as empty and not set.
    QCOMPARE(empty.duration.ticks(), 0);
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.isSet());

    // The fields are duration, overlapped clip uuid and library uuid, in that order;
    // Time(10000000) is one second.
    TransitionInfo a{Time(10000000), QStringLiteral("{clip}"), QStringLiteral("{lib-a}")};
    TransitionInfo b = a;
    QVERIFY(a.isSet());
    QVERIFY(a == b);
    QVERIFY(!(a != b));

    b.libraryUuid = QStringLiteral("{lib-b}");
    // Equality compares all three fields, but operator< looks only at duration, so differing
    // library uuids make the values unequal while neither sorts first.
    QVERIFY(a != b);
    QVERIFY(!(a < b));
    QVERIFY(!(b < a));

    b = a;
    b.overlappedClipUuid = QStringLiteral("{other}");
    QVERIFY(a != b);

    b = a;
    b.duration = Time(20000000);
    QVERIFY(a != b);
    // With durations of 1 s and 2 s, the shorter one sorts first.
    QVERIFY(a < b);
    QVERIFY(!(b < a));

    const TransitionInfo durationOnly{Time(5), QString(), QStringLiteral("{lib}")};
    // isEmpty depends on the overlapped clip uuid alone: a duration and a library uuid do not make
    // the value non-empty.
    QVERIFY(durationOnly.isEmpty());
}

void TstTypes::transitionInfoDebug_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("text");
    // Uuids are cut to their first 12 characters plus "...", so "{fedcba9876543210}" prints as
    // "{fedcba98765...".
    QTest::newRow("set") << qint64(15000000) << "{0123456789abcdef}"
                         << "{fedcba9876543210}"
                         << "TransitionInfo(, dur: 00:01.500, libUuid: {fedcba98765..., "
                            "overlappedClip: {0123456789a... \"q\" ";
    // An empty overlapped clip prints as "not set", and 15000000 ticks print as 00:01.500.
    QTest::newRow("not set") << qint64(15000000) << ""
                             << "{lib}"
                             << "TransitionInfo(, dur: 00:01.500, libUuid: {lib}..., "
                                "overlappedClip: not set \"q\" ";
    // Short uuids print whole with "..." appended, an empty library uuid prints as just "...", and
    // a zero duration prints as 00:00 with no milliseconds.
    QTest::newRow("short uuids") << qint64(0) << "abc"
                                 << ""
                                 << "TransitionInfo(, dur: 00:00, libUuid: ..., "
                                    "overlappedClip: abc... \"q\" ";
}

void TstTypes::transitionInfoDebug()
{
    QFETCH(qint64, ticks);
    QFETCH(QString, clip);
    QFETCH(QString, library);
    QFETCH(QString, text);
    QCOMPARE(debugText(TransitionInfo{Time(ticks), clip, library}), text);
}

void TstTypes::rotateFlip()
{
    const ClipProperties::RotateFlipStruct none;
    // The default is no rotation and no flips.
    QCOMPARE(none.angle, 0);
    QVERIFY(!none.hFlip);
    QVERIFY(!none.vFlip);

    const ClipProperties::RotateFlipStruct a{90, true, false};
    ClipProperties::RotateFlipStruct b = a;
    // Equality compares the angle and both flips, and changing any one of them makes the values
    // differ.
    QVERIFY(a == b);
    b.vFlip = true;
    QVERIFY(a != b);
    b = a;
    b.angle = 180;
    QVERIFY(a != b);
    b = a;
    b.hFlip = false;
    QVERIFY(a != b);

    {
        MessageCapture capture;
        // operator< never orders two values and logs a warning on each call, so the two
        // comparisons leave two identical warnings.
        QVERIFY(!(none < a));
        QVERIFY(!(a < none));
        QCOMPARE(capture.warnings, (QStringList{"dont use operator<() for RotateFlipStruct",
                                                "dont use operator<() for RotateFlipStruct"}));
    }

    // The angle prints as a number and the flips print as 0 or 1.
    QCOMPARE(debugText(ClipProperties::RotateFlipStruct{270, false, true}),
             QStringLiteral("RotateFlip(angle: 270, hFlip: 0, vFlip: 1) \"q\" "));
}

void TstTypes::pipGeometry_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("equal");
    // x and y compare with a relative tolerance: 100 and 100 + 1e-11 (relative gap 1e-13) count as
    // equal, 1 and 1 + 1e-9 do not, and zero equals only exact zero, not 1e-20.
    QTest::newRow("zero equals zero") << "x" << 0.0 << 0.0 << true;
    QTest::newRow("zero not tiny") << "x" << 0.0 << 1e-20 << false;
    QTest::newRow("relative tiny difference") << "y" << 100.0 << 100.0 + 1e-11 << true;
    QTest::newRow("relative small difference") << "y" << 1.0 << 1.0 + 1e-9 << false;
    QTest::newRow("width differs") << "width" << 0.5 << 0.25 << false;
    QTest::newRow("height differs") << "height" << 0.5 << 0.6 << false;
    // The angle is compared exactly, so 1 and 1 + 1e-15 differ.
    QTest::newRow("angle exact") << "angle" << 45.0 << 45.0 << true;
    QTest::newRow("angle 1e-15 apart") << "angle" << 1.0 << 1.0 + 1e-15 << false;
    // The shape row passes 3.0 and 2.0, which are cast to SourceAspect and Circle.
    QTest::newRow("shape") << "shape" << 3.0 << 2.0 << false;
}

void TstTypes::pipGeometry()
{
    QFETCH(QString, field);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(bool, equal);
    // make starts from fixed non-default values and overwrites only the field under test, so any
    // difference comes from that field alone.
    auto make = [&field](double value) {
        ClipProperties::PiPGeometryStruct g;
        g.x = 0.1;
        g.y = 0.2;
        g.width = 0.3;
        g.height = 0.4;
        g.angle = 10.0;
        if (field == "x")
            g.x = value;
        else if (field == "y")
            g.y = value;
        else if (field == "width")
            g.width = value;
        else if (field == "height")
            g.height = value;
        else if (field == "angle")
            g.angle = value;
        else if (field == "shape")
            g.shape = Enums::PiPShapeType(int(value));
        return g;
    };
    QCOMPARE(make(left) == make(right), equal);
    // Both operators are checked so that != stays the negation of == for every row.
    QCOMPARE(make(left) != make(right), !equal);
}

void TstTypes::variants()
{
    const ClipProperties::PiPGeometryStruct defaults;
    // A default geometry uses SourceAspect and zero width, and is not valid.
    QCOMPARE(defaults.shape, Enums::PiPShapeType::SourceAspect);
    QCOMPARE(defaults.width, 0.0);
    QVERIFY(!defaults.isValid());
    ClipProperties::PiPGeometryStruct placed;
    placed.width = 1.0;
    // A width of 1 with the other defaults is enough to be valid, while a negative height makes
    // the geometry invalid again.
    QVERIFY(placed.isValid());
    placed.height = -1.0;
    QVERIFY(!placed.isValid());

    const TransitionInfo info{Time(3), QStringLiteral("c"), QStringLiteral("l")};
    // Each value type must come back unchanged after being stored in a QVariant.
    QCOMPARE(QVariant::fromValue(info).value<TransitionInfo>(), info);
    const ClipProperties::RotateFlipStruct rf{90, true, true};
    QCOMPARE(QVariant::fromValue(rf).value<ClipProperties::RotateFlipStruct>(), rf);
    QVERIFY(QVariant::fromValue(placed).value<ClipProperties::PiPGeometryStruct>() == placed);
    QCOMPARE(QVariant::fromValue(ClipProperties::RightCenter).value<ClipProperties::PositionEnum>(),
             ClipProperties::RightCenter);
    // The registered type names include their namespace, so any lookup by name must use the
    // qualified form.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<Enums::ClipType>()), "Enums::ClipType");
    QCOMPARE(QMetaType::typeName(qMetaTypeId<Enums::FrameScaleStrategy>()),
             "Enums::FrameScaleStrategy");
    QCOMPARE(QMetaType::typeName(qMetaTypeId<ClipProperties::PositionEnum>()),
             "ClipProperties::PositionEnum");
}

QTEST_GUILESS_MAIN(TstTypes)
#include "tst_types.moc"
