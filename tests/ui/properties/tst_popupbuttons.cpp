#include "../../document/common/doctestsupport.h"
#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "loggerhome.h"
#include "messagecapture.h"
#include "ui/properties/croppopupbutton.h"
#include "ui/properties/motionpopup.h"
#include "ui/properties/motionpopupbutton.h"

#include <QScopedPointer>
#include <QTest>

class TestPopupButtons : public QObject
{
    Q_OBJECT

private slots:
    void motionUuid_data()
    {
        QTest::addColumn<QVariant>("motion");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warns");

        const QString none = MotionPopup::noMotionUuid();
        QTest::newRow("no entry") << QVariant() << QString() << false;
        QTest::newRow("empty list") << QVariant(QStringList()) << QString() << false;
        QTest::newRow("empty first entry") << QVariant(QStringList{QString()}) << none << false;
        QTest::newRow("no motion") << QVariant(QStringList{none}) << none << false;
        QTest::newRow("effect clip gone")
            << QVariant(QStringList{QStringLiteral("{gone}")}) << none << true;
        // "@effect" stands for the uuid of a real private clip, filled in by the test.
        QTest::newRow("effect clip") << QVariant(QStringList{QStringLiteral("@effect")})
                                     << QStringLiteral("{effect}") << false;
    }

    void motionUuid()
    {
        QFETCH(QVariant, motion);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple));
        const QString row = doc->mainVideoTrack(true);
        const QString photo = doc->addClip(Enums::PhotoClip, row, QStringLiteral("{photo}"),
                                           Time(0), DocTest::sec(5));
        const QString effect = doc->addClip(Enums::EffectClip, row, QStringLiteral("{effect}"),
                                            DocTest::sec(5), DocTest::sec(5));
        QVERIFY(!photo.isEmpty() && !effect.isEmpty());
        if (motion.isValid()) {
            QStringList list = motion.toStringList();
            if (list.value(0) == QLatin1String("@effect"))
                list[0] = effect;
            doc->setClipProperty(photo, QStringLiteral("MotionEffects"),
                                 motion.type() == QVariant::StringList ? QVariant(list) : motion);
        }

        MotionPopupButton button(1037, ":/svg/filters-12x20.svg");
        QCOMPARE(button.motionUuid(), QString());
        button.setDocClip(doc.data(), doc->clip(photo));
        MessageCapture capture;
        QTEST(button.motionUuid(), "expected");
        QFETCH(bool, warns);
        QCOMPARE(capture.warnings.filter(QStringLiteral("Private motion clip inconsistence found!"))
                     .size(),
                 warns ? 1 : 0);
        QVERIFY(button.isCheckable());

        // The document going away leaves nothing to look up.
        doc.reset();
        QCOMPARE(button.motionUuid(), QString());
    }

    void cropPresetUpdatesIconAndTooltipOnChangeOnly()
    {
        CropPopupButton button;
        QCOMPARE(button.preset(), CropLogic::CropPreset::Custom);
        QCOMPARE(button.orientation(), int(Qt::Horizontal));
        button.setToolTip(QStringLiteral("untouched"));
        button.setPreset(CropLogic::CropPreset::Custom, Qt::Horizontal);
        QCOMPARE(button.toolTip(), QStringLiteral("untouched"));
        button.setPreset(CropLogic::CropPreset::BlurredBars, Qt::Vertical);
        QCOMPARE(button.toolTip(), QStringLiteral("Current size: Blurred bars"));
        QCOMPARE(button.orientation(), int(Qt::Vertical));
        button.setPreset(CropLogic::CropPreset::Invalid, Qt::Vertical);
        QCOMPARE(button.toolTip(), QStringLiteral("Current size: "));
    }
};

int main(int argc, char **argv)
{
    // The application object reads its settings: keep them out of the real home.
    const LoggerHome home;
    home.enter(QStringLiteral("tst_popupbuttons"));
    Application app(argc, argv);
    TestPopupButtons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_popupbuttons.moc"
