#include "../common/storagetestsupport.h"
#include "document/types.h"
#include "project/convert.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTest>

using StorageTest::sec;

namespace {
QString jsonText(const QJsonValue &v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}
QJsonValue parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}
} // namespace

class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void toJson_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("json");
        ClipProperties::RotateFlipStruct rf;
        rf.angle = 90;
        rf.hFlip = true;
        ClipProperties::PiPGeometryStruct pip;
        pip.x = 0.25;
        pip.width = 0.5;
        pip.height = 0.5;
        pip.shape = Enums::PiPShapeType::Circle;
        TransitionInfo ti;
        ti.duration = sec(1);
        ti.libraryUuid = "{lib}";
        ti.overlappedClipUuid = "{other}";
        QTest::newRow("invalid") << QVariant() << "[null]";
        QTest::newRow("time") << QVariant::fromValue(sec(5)) << "[\"50000000\"]";
        QTest::newRow("u64") << QVariant(quint64(18446744073709551615ull))
                             << "[\"18446744073709551615\"]";
        QTest::newRow("stringlist") << QVariant(QStringList{"a", "b"}) << "[[\"a\",\"b\"]]";
        QTest::newRow("list") << QVariant(QVariantList{QVariant::fromValue(sec(1)), 2})
                              << "[[\"10000000\",2]]";
        QTest::newRow("rectf") << QVariant(QRectF(0.5, 1, 2, 3))
                               << "[{\"Height\":3,\"Width\":2,\"X\":0.5,\"Y\":1}]";
        QTest::newRow("size") << QVariant(QSize(1920, 1080))
                              << "[{\"Height\":1080,\"Width\":1920}]";
        QTest::newRow("point") << QVariant(QPoint(3, 4)) << "[{\"X\":3,\"Y\":4}]";
        QTest::newRow("pointf") << QVariant(QPointF(0.5, 4)) << "[{\"X\":0.5,\"Y\":4}]";
        QTest::newRow("color") << QVariant(QColor(255, 0, 0)) << "[{\"Solid\":\"#ff0000\"}]";
        QTest::newRow("color alpha kept")
            << QVariant(QColor(255, 0, 0, 128)) << "[{\"Solid\":\"#80ff0000\"}]";
        QTest::newRow("default brush")
            << QVariant::fromValue(QBrush()) << "[{\"Solid\":\"#000000\"}]";
        QTest::newRow("transition")
            << QVariant::fromValue(ti)
            << "[{\"ClipUuid\":\"{lib}\",\"SiblingClipUuid\":\"{other}\",\"TransitionSize\":"
               "\"10000000\"}]";
        QTest::newRow("rotateflip")
            << QVariant::fromValue(rf) << "[{\"Angle\":90,\"FlipH\":true,\"FlipV\":false}]";
        QTest::newRow("pip") << QVariant::fromValue(pip)
                             << "[{\"Angle\":0,\"Height\":0.5,\"ShapeType\":\"Circle\",\"Width\":"
                                "0.5,\"X\":0.25,\"Y\":0}]";
        QTest::newRow("position 6")
            << QVariant::fromValue(ClipProperties::RightCenter) << "[\"RigthCenter\"]";
        QTest::newRow("position out of range")
            << QVariant::fromValue(ClipProperties::PositionEnum(42)) << "[\"Center\"]";
        QTest::newRow("crop") << QVariant::fromValue(Enums::Crop) << "[\"Crop\"]";
        QTest::newRow("fit") << QVariant::fromValue(Enums::Fit) << "[\"Fit\"]";
        QTest::newRow("bool") << QVariant(true) << "[true]";
        QTest::newRow("int") << QVariant(50) << "[50]";
        QTest::newRow("double") << QVariant(0.1) << "[0.1]";
        QTest::newRow("qint64 text duration") << QVariant(qlonglong(12345)) << "[12345]";
        QTest::newRow("unknown user type") << QVariant::fromValue(ThumbnailParams()) << "[null]";
    }
    void toJson()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, json);
        QCOMPARE(jsonText(convert::clipPropertyToJsonValue(value)), json);
    }

    void clipFromJson_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("volume int") << "Volume"
                                    << "50" << QVariant(50);
        QTest::newRow("volume fraction") << "Volume"
                                         << "50.5" << QVariant(0);
        QTest::newRow("time string") << "ClipPos"
                                     << "\"50000000\"" << QVariant::fromValue(sec(5));
        QTest::newRow("time as number") << "FadeIn"
                                        << "5000" << QVariant::fromValue(Time(0));
        QTest::newRow("malformed time") << "FadeOut"
                                        << "\"5x\"" << QVariant::fromValue(Time(0));
        QTest::newRow("string") << "Html"
                                << "\"<b>x</b>\"" << QVariant(QString("<b>x</b>"));
        QTest::newRow("non-string") << "AudioEffect"
                                    << "3" << QVariant(QString());
        QTest::newRow("bool") << "Reverse"
                              << "true" << QVariant(true);
        QTest::newRow("double") << "Speed"
                                << "1.5" << QVariant(1.5);
        QTest::newRow("list") << "VideoEffects"
                              << "[\"a\",2]" << QVariant(QStringList{"a", ""});
        QTest::newRow("position typo name")
            << "TextPosition"
            << "\"RigthCenter\"" << QVariant::fromValue(ClipProperties::RightCenter);
        QTest::newRow("position enumerator name")
            << "TextPosition"
            << "\"RightCenter\"" << QVariant::fromValue(ClipProperties::Center);
        QTest::newRow("scale crop") << "FrameScaleStrategy"
                                    << "\"Crop\"" << QVariant::fromValue(Enums::Crop);
        QTest::newRow("scale other") << "FrameScaleStrategy"
                                     << "\"crop\"" << QVariant::fromValue(Enums::Fit);
        QTest::newRow("rect") << "CropRect"
                              << "{\"X\":1,\"Width\":2}" << QVariant(QRectF(1, 0, 2, 0));
        QTest::newRow("text colour no solid") << "TextColor"
                                              << "{}" << QVariant(QColor(Qt::black));
        QTest::newRow("text colour alpha")
            << "TextColor"
            << "{\"Solid\":\"#80ff0000\"}" << QVariant(QColor(255, 0, 0, 128));
        QTest::newRow("text duration number") << "TextDuration"
                                              << "30000000" << QVariant(qlonglong(30000000));
        QTest::newRow("unknown") << "Muted"
                                 << "true" << QVariant();
        QTest::newRow("helper") << "SplitHelper"
                                << "1" << QVariant();
    }
    void clipFromJson()
    {
        QFETCH(QString, key);
        QFETCH(QString, json);
        QFETCH(QVariant, expected);
        const QVariant v = convert::clipPropertyFromJsonValue(key, parse(json.toUtf8()));
        QCOMPARE(StorageTest::describe(v), StorageTest::describe(expected));
    }

    void unknownClipKeyWarns()
    {
        QTest::ignoreMessage(QtWarningMsg, "Muted  clip type not found: {}");
        QVERIFY(!convert::clipPropertyFromJsonValue("Muted", QJsonValue(true)).isValid());
    }

    void structures()
    {
        const auto rf = convert::clipPropertyFromJsonValue("RotateFlip",
                                                           parse("{\"Angle\":180,\"FlipV\":true}"))
                            .value<ClipProperties::RotateFlipStruct>();
        QCOMPARE(rf.angle, 180);
        QVERIFY(rf.vFlip);
        QVERIFY(!rf.hFlip);
        const auto pip = convert::clipPropertyFromJsonValue("PiPGeometry", parse("{\"X\":0.5}"))
                             .value<ClipProperties::PiPGeometryStruct>();
        QCOMPARE(pip.x, 0.5);
        QCOMPARE(pip.shape, Enums::PiPShapeType::Rect);
        const auto ti = convert::clipPropertyFromJsonValue("LeftTransition", parse("{}"))
                            .value<TransitionInfo>();
        QCOMPARE(ti.duration.ticks(), 0);
        QVERIFY(ti.libraryUuid.isEmpty());

        const QVariantHash effect =
            convert::clipPropertyFromJsonValue(
                "EffectProperties",
                parse("{\"{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}\":{\"Solid\":\"#00ff00\"},"
                      "\"{487F6BE5-FD33-4B94-9488-753DD498CF25}\":4,"
                      "\"{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}\":0.25,"
                      "\"{f52ce080-6e3d-45fb-aade-3ab7d2b964f7}\":\"x\"}"))
                .toHash();
        QCOMPARE(effect.value("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}").value<QColor>(),
                 QColor(0, 255, 0));
        QCOMPARE(effect.value("{487F6BE5-FD33-4B94-9488-753DD498CF25}").userType(),
                 int(QMetaType::Int));
        QCOMPARE(effect.value("{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}").toDouble(), 0.25);
        // Keys are compared case-sensitively: the lower-case uuid keeps its JSON value.
        QCOMPARE(effect.value("{f52ce080-6e3d-45fb-aade-3ab7d2b964f7}").userType(),
                 int(QMetaType::QJsonValue));
    }

    void libraryFromJson()
    {
        QCOMPARE(convert::mediaLibPropertyFromJsonValue("Duration", QJsonValue("10000000"))
                     .value<Time>(),
                 sec(1));
        QCOMPARE(
            convert::mediaLibPropertyFromJsonValue("ImageSize", parse("{\"Width\":4,\"Height\":3}"))
                .toSize(),
            QSize(4, 3));
        QCOMPARE(convert::mediaLibPropertyFromJsonValue("Rotation", QJsonValue(90)).toInt(), 90);
        QTest::ignoreMessage(QtWarningMsg, "property type not found: {\"a\":1}");
        const QVariant unknown =
            convert::mediaLibPropertyFromJsonValue("Custom", parse("{\"a\":1}"));
        QCOMPARE(jsonText(convert::clipPropertyToJsonValue(unknown)), QString("[{\"a\":1}]"));
    }

    void brushes()
    {
        QLinearGradient degenerate(QPointF(0, 0), QPointF(0, 0));
        degenerate.setColorAt(0, Qt::red);
        const QJsonObject d = convert::brushToJson(QBrush(degenerate));
        QCOMPARE(d.value("X").toDouble(), 0.5);
        QCOMPARE(d.value("Y").toDouble(), 0.0);
        QCOMPARE(d.value("Width").toDouble(), 0.5);
        QCOMPARE(d.value("Height").toDouble(), 1.0);

        QRadialGradient radial(QPointF(0, 0), 1);
        QVERIFY(convert::brushToJson(QBrush(radial)).isEmpty());

        QBrush read;
        convert::brushFromJson(
            parse("{\"Gradient\":[{\"Order\":2,\"Point\":1,\"Color\":\"#0000ff\"},"
                  "{\"Order\":0,\"Point\":0,\"Color\":\"#ff0000\"},"
                  "{\"Order\":1,\"Point\":0.5,\"Color\":\"#00ff00\"}],"
                  "\"X\":1,\"Y\":2,\"Width\":3}")
                .toObject(),
            read);
        QVERIFY(read.gradient());
        const auto *g = static_cast<const QLinearGradient *>(read.gradient());
        QCOMPARE(g->start(), QPointF(0.5, 0));
        QCOMPARE(g->finalStop(), QPointF(0.5, 1));
        QCOMPARE(g->stops().size(), 3);
        QCOMPARE(g->stops().at(0).second, QColor(Qt::red));
        QCOMPARE(g->stops().at(1).second, QColor(Qt::green));
        QCOMPARE(g->stops().at(2).second, QColor(Qt::blue));

        // A gradient round trip keeps stops, points and translucent colours.
        QLinearGradient lg(QPointF(0.1, 0.2), QPointF(0.3, 0.9));
        lg.setColorAt(0, QColor(10, 20, 30, 40));
        lg.setColorAt(1, QColor(1, 2, 3));
        QBrush back;
        convert::brushFromJson(convert::brushToJson(QBrush(lg)), back);
        const auto *bg = static_cast<const QLinearGradient *>(back.gradient());
        QVERIFY(bg);
        QCOMPARE(bg->start(), lg.start());
        QCOMPARE(bg->finalStop(), lg.finalStop());
        QCOMPARE(bg->stops(), lg.stops());

        QBrush untouched(Qt::yellow);
        convert::brushFromJson(QJsonObject(), untouched);
        QCOMPARE(untouched.color(), QColor(Qt::yellow));

        QBrush empty(Qt::yellow);
        convert::brushFromJson(parse("{\"Solid\":\"\"}").toObject(), empty);
        QVERIFY(!empty.color().isValid());
        QCOMPARE(empty.style(), Qt::SolidPattern);
    }

    void doublesRoundTripExactly()
    {
        for (double v : {16.0 / 9.0, 4.0 / 3.0, 0.1 + 0.2, 9.0 / 16.0}) {
            const QJsonValue j = convert::clipPropertyToJsonValue(v);
            const QJsonValue back =
                QJsonDocument::fromJson(QJsonDocument(QJsonArray{j}).toJson()).array().at(0);
            QCOMPARE(back.toDouble(), v);
        }
    }
};

VVE_STORAGE_TEST_MAIN(TestConvert)
#include "tst_convert.moc"
