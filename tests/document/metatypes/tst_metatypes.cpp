/*
 * Checks that the document's value and enum types work with Qt's meta-type system: they must
 * compare by value inside QVariant, print through QDebug, stream with QDataStream and be stored in
 * INI-format QSettings. Each slot builds values, sends them through one of these Qt paths and
 * compares what comes back.
 */
#include "../common/doctestsupport.h"
#include "document/croplogic.h"
#include "uienums.h"

#include <QDataStream>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestMetaTypes : public QObject
{
    Q_OBJECT

private slots:
    void timeInVariants()
    {
        // Time(15000000) prints as "00:01.500", so one second is 10,000,000 ticks.
        const QVariant a = QVariant::fromValue(Time(15000000));
        const QVariant b = QVariant::fromValue(Time(15000000));
        QCOMPARE(a, b);
        QVERIFY(a != QVariant::fromValue(Time(1)));
        QString text;
        QDebug(&text) << a;
        QVERIFY2(text.contains("00:01.500"), qPrintable(text));
        // Time and RotateFlipStruct are found by their short names, while the types test expects
        // the enum types under namespace-qualified names.
        QCOMPARE(QMetaType::type("Time"), qMetaTypeId<Time>());
        QCOMPARE(QMetaType::type("RotateFlipStruct"),
                 qMetaTypeId<ClipProperties::RotateFlipStruct>());
    }

    void valueTypesCompareByValue()
    {
        TransitionInfo x;
        x.overlappedClipUuid = QString("{a}");
        TransitionInfo y;
        y.overlappedClipUuid = QString("{a}");
        // Two separately built values with equal fields must compare equal as variants, and
        // changing only libraryUuid must make them differ.
        QCOMPARE(QVariant::fromValue(x), QVariant::fromValue(y));
        y.libraryUuid = "{b}";
        QVERIFY(QVariant::fromValue(x) != QVariant::fromValue(y));
    }

    void enumStreams()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(Enums::VideoClip);
        }
        // QDataStream writes integers big-endian by default, so the stream ends with VideoClip's
        // value 2.
        QVERIFY(bytes.endsWith(QByteArray("\x00\x00\x00\x02", 4)));
        QDataStream in(bytes);
        QVariant back;
        in >> back;
        QCOMPARE(back.value<Enums::ClipType>(), Enums::VideoClip);
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        // Values are written in an inner scope so that the first QSettings is destroyed and writes
        // the file before a fresh instance reads it.
        const QString file = dir.filePath("s.ini");
        {
            QSettings s(file, QSettings::IniFormat);
            s.setValue("q", QVariant::fromValue(UiEnums::PreviewQuality::Low));
            s.setValue("c", QVariant::fromValue(CropLogic::CropPreset::RemoveBlackBars));
        }
        QSettings s(file, QSettings::IniFormat);
        QCOMPARE(s.value("q").value<UiEnums::PreviewQuality>(), UiEnums::PreviewQuality::Low);
        QCOMPARE(s.value("c").value<CropLogic::CropPreset>(),
                 CropLogic::CropPreset::RemoveBlackBars);
    }
};

VVE_DOCUMENT_TEST_MAIN(TestMetaTypes)
#include "tst_metatypes.moc"
