/*
 * Checks ClipProperties' static tables and the properties a new DocTrack starts with. It covers
 * the undo text for each property key, the slider range per key, the property group predicates,
 * and the default and replaced property maps of new audio and video tracks. Data-driven slots pair
 * a key with its expected result. Unknown keys fall back to empty or zero values, and missing undo
 * text also logs a warning.
 */
#include "document/doctrack.h"
#include "document/properties.h"

#include <QSignalSpy>
#include <QTest>

class TestProperties : public QObject
{
    Q_OBJECT

private slots:
    void undoText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        QTest::newRow("duration") << "ClipDuration"
                                  << "Move clip" << false;
        QTest::newRow("pair") << "PosDurationPair"
                              << "Move clip" << false;
        QTest::newRow("textEffects") << "TextEffects"
                                     << "Change text" << false;
        QTest::newRow("trim") << "LeftRightTrimSize"
                              << "Change trim" << false;
        QTest::newRow("keepAudio") << "DetachedAudio"
                                   << "Change keep audio" << false;
        QTest::newRow("rotate") << "RotateFlip"
                                << "Change rotate/flip" << false;
        QTest::newRow("reverse") << "Reverse"
                                 << "Reverse clip" << false;
        QTest::newRow("autolevels") << "Autolevels"
                                    << "Auto levels" << false;
        QTest::newRow("title") << "CustomTitle"
                               << "Change title" << false;
        for (const char *key : {"Brush", "TransitionPath", "Area", "TextDuration", "AudioEffects",
                                "Muted", "SplitHelper", "clippos"})
            QTest::newRow(key) << key << QString() << true;
    }
    void undoText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        // The warning is registered as expected before the call so it is consumed; QTest fails the
        // test if an ignored message is never emitted.
        if (warns)
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("No undo description for property: \"%1\"").arg(key)));
        QCOMPARE(ClipProperties::undoCommandText(key), text);
    }

    void valueRange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("range");
        // Each list holds minimum, default, maximum, single step and page step, in the same order
        // valueRange rebuilds them from the returned struct.
        QTest::newRow("volume") << "Volume" << QList<int>{0, 100, 400, 1, 10};
        QTest::newRow("hue") << "Hue" << QList<int>{0, 0, 360, 1, 10};
        QTest::newRow("contrast") << "Contrast" << QList<int>{-100, 0, 100, 1, 10};
        // Speed has no slider range here, so every field of the returned range is zero.
        QTest::newRow("speed") << "Speed" << QList<int>{0, 0, 0, 0, 0};
    }
    void valueRange()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, range);
        const ClipProperties::ValueRange r = ClipProperties::valueRange(key);
        QCOMPARE((QList<int>{r.minimum, r.defaultValue, r.maximum, r.singleStep, r.pageStep}),
                 range);
    }

    void groups()
    {
        using namespace ClipProperties;
        QVERIFY(isPictureProperty(QStringLiteral("LeftTransition")));
        QVERIFY(!isPictureProperty(QStringLiteral("RightTransition")));
        QVERIFY(isPictureProperty(QStringLiteral("FrameScaleStrategy")));
        QVERIFY(isTimingProperty(QStringLiteral("Speed")));
        // ClipPos is not a timing property even though Speed is.
        QVERIFY(!isTimingProperty(QStringLiteral("ClipPos")));
        QVERIFY(isCropProperty(QStringLiteral("BlurBackground")));
        QVERIFY(isAudioProperty(QStringLiteral("AudioEffect")));
        QVERIFY(!isAudioProperty(QStringLiteral("Volume")));
        QVERIFY(QStringLiteral("ClipPos") == ClipPos);
        // The ClipPos key constant compares case-sensitively.
        QVERIFY(QStringLiteral("clipPos") != ClipPos);
        QCOMPARE(videoSpeedValues().size(), 9);
        QCOMPARE(textSizeValues().first(), 0.5);
    }

    void newTracks()
    {
        DocTrack audio(Enums::AudioTrack, QString());
        // A new audio track starts with only Muted set to false.
        QCOMPARE(audio.properties().size(), 1);
        QCOMPARE(audio.property(QStringLiteral("Muted")), QVariant(false));
        // An empty uuid argument makes the track generate a braced 38-character uuid, while a
        // given uuid is kept as is.
        QVERIFY(audio.uuid().startsWith(QLatin1Char('{')) && audio.uuid().size() == 38);
        DocTrack video(Enums::VideoTrack, QStringLiteral("plain"));
        QCOMPARE(video.uuid(), QStringLiteral("plain"));
        // A video track starts with two properties.
        QCOMPARE(video.properties().size(), 2);
        QVERIFY(video.isVideoTrack());
        QVERIFY(!video.isSubtrackMuted());
        video.setProperty(QStringLiteral("SubtrackMuted"), true);
        QVERIFY(video.isSubtrackMuted());

        audio.setProperty(QStringLiteral("SubtrackMuted"), true);
        // SubtrackMuted is honoured only for video tracks; setting it on an audio track leaves
        // isSubtrackMuted false.
        QVERIFY(!audio.isSubtrackMuted());
        // setProperties replaces the whole map, so the Muted entry disappears and isMuted reports
        // false with no value present.
        audio.setProperties({{QStringLiteral("IsPiP"), true}});
        QVERIFY(!audio.isMuted());
        QVERIFY(!audio.property(QStringLiteral("Muted")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestProperties)
#include "tst_properties.moc"
