/*
 * Exercises the crop logic that turns a clip's media size and the project aspect into crop presets
 * and normalised crop rects. The first tests read a clip's crop info, write presets and check the
 * FrameScaleStrategy and CropRect properties and the undo stack. The rest test the pure rect
 * helpers for aspect change, rotation and flipping. Rects are in 0..1 units of the source frame,
 * so every expected number can be checked by hand from the 1920x1080 test video.
 */
#include "../common/doctestsupport.h"
#include "document/croplogic.h"
#include "document/docclip.h"

#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>

using CropLogic::CropPreset;
using DocTest::sec;

class TestCropLogic : public QObject
{
    Q_OBJECT

    QString addVideo(Document *doc, const QString &lib = QStringLiteral("{video}"))
    {
        // The clip starts at 0 with a null duration, so its length comes from the library item (10
        // s for {video}).
        return doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), lib, sec(0), Time());
    }

private slots:
    void readDefaults()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip = addVideo(doc.data());
        const CropLogic::CropInfo info = CropLogic::readInfo(doc.data(), clip);
        // A fresh video clip is expected to read as BlurredBars, with the source aspect taken from
        // the library ImageSize.
        QCOMPARE(info.sourceAspect, 1920.0 / 1080.0);
        QCOMPARE(info.preset, CropPreset::BlurredBars);
        QCOMPARE(info.imageSize, QSize(1920, 1080));
    }

    void removeBlackBarsSquare()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple, 1.0));
        const QString clip = addVideo(doc.data());
        const int count = doc->undoStack()->count();
        // On a square project the 16:9 source is cropped to a width of 1080/1920 = 0.5625, centred
        // at x = (1 − 0.5625)/2 = 0.21875. The change lands on the undo stack as one command named
        // Change crop.
        CropLogic::writePreset(doc.data(), clip, CropPreset::RemoveBlackBars);
        QCOMPARE(doc->undoStack()->count(), count + 1);
        QCOMPARE(doc->undoStack()->text(count), QStringLiteral("Change crop"));
        QCOMPARE(doc->clipProperty(clip, "FrameScaleStrategy").value<Enums::FrameScaleStrategy>(),
                 Enums::Crop);
        QVERIFY(qFuzzyCompare(doc->clipProperty(clip, "CropRect").toRectF(),
                              QRectF(0.21875, 0, 0.5625, 1)));
        QCOMPARE(CropLogic::readInfo(doc.data(), clip).preset, CropPreset::RemoveBlackBars);
    }

    void removeBlackBarsMatchingAspect()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip = addVideo(doc.data());
        doc->setClipProperty(clip, "BlurBackground", false);
        const int count = doc->undoStack()->count();
        // The project aspect equals the source aspect, so RemoveBlackBars is expected to show only
        // as BlurBackground turning back on, in one undo command. Writing the same preset a second
        // time pushes nothing.
        CropLogic::writePreset(doc.data(), clip, CropPreset::RemoveBlackBars);
        QCOMPARE(doc->undoStack()->count(), count + 1);
        QCOMPARE(doc->clipProperty(clip, "BlurBackground").toBool(), true);
        CropLogic::writePreset(doc.data(), clip, CropPreset::RemoveBlackBars);
        QCOMPARE(doc->undoStack()->count(), count + 1);
    }

    void rotatedMedia()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        DocTest::addToLibrary(doc.data(), {DocTest::item(Enums::VideoClip, "{portrait}", sec(5),
                                                         QSize(1080, 1920), 90)});
        const QString clip = addVideo(doc.data(), "{portrait}");
        doc->setClipProperty(clip, "BlurBackground", false);
        CropLogic::writePreset(doc.data(), clip, CropPreset::RemoveBlackBars);
        QCOMPARE(doc->clipProperty(clip, "FrameScaleStrategy").value<Enums::FrameScaleStrategy>(),
                 Enums::Fit);
    }

    void cropRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("square") << QRectF(0, 0, 1, 1) << 1.0 << QSize(1920, 1080)
                                << QRectF(0.21875, 0, 0.5625, 1);
        // The widened rect is expected to start at 0: growing the width from 0.25 to 0.5625 does
        // not push it left of the frame.
        QTest::newRow("moved right")
            << QRectF(0, 0, 0.25, 1) << 1.0 << QSize(1920, 1080) << QRectF(0, 0, 0.5625, 1);
        // A non-positive aspect or an empty source size warns and leaves the rect exactly as it
        // was.
        QTest::newRow("zero aspect")
            << QRectF(0, 0, 0.5, 0.5) << 0.0 << QSize(10, 10) << QRectF(0, 0, 0.5, 0.5);
        QTest::newRow("negative aspect")
            << QRectF(0, 0, 0.5, 0.5) << -1.0 << QSize(10, 10) << QRectF(0, 0, 0.5, 0.5);
        QTest::newRow("empty size")
            << QRectF(0, 0, 0.5, 0.5) << 1.0 << QSize(0, 10) << QRectF(0, 0, 0.5, 0.5);
    }
    void cropRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, aspect);
        QFETCH(QSize, size);
        QFETCH(QRectF, expected);
        // ignoreMessage must be registered before the call, and QTest fails the test if the
        // expected warning never arrives.
        if (aspect <= 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Invalid aspect!"));
        else if (size.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "Empty source size!");
        const QRectF result = CropLogic::cropRectWithChangedAspect(rect, aspect, size, 0);
        // The message prints the actual rect, since qFuzzyCompare alone only reports pass or fail.
        QVERIFY2(qFuzzyCompare(result, expected), qPrintable(QString("%1 %2 %3 %4")
                                                                 .arg(result.x())
                                                                 .arg(result.y())
                                                                 .arg(result.width())
                                                                 .arg(result.height())));
    }

    void rotate_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("inverse");
        QTest::addColumn<QRectF>("expected");
        // From (0, 0, 0.5, 1), a 90 degree turn gives (0, 0, 1, 0.5); -90, 270 and an inverse 90
        // all give (0, 0.5, 1, 0.5).
        QTest::newRow("90") << 90 << false << QRectF(0, 0, 1, 0.5);
        QTest::newRow("-90") << -90 << false << QRectF(0, 0.5, 1, 0.5);
        QTest::newRow("270") << 270 << false << QRectF(0, 0.5, 1, 0.5);
        QTest::newRow("90 inverse") << 90 << true << QRectF(0, 0.5, 1, 0.5);
        QTest::newRow("0") << 0 << false << QRectF(0, 0, 0.5, 1);
        // An angle that is not a multiple of 90 warns, and the rect is expected to become the full
        // frame.
        QTest::newRow("45") << 45 << false << QRectF(0, 0, 1, 1);
    }
    void rotate()
    {
        QFETCH(int, angle);
        QFETCH(bool, inverse);
        QFETCH(QRectF, expected);
        QRectF rect(0, 0, 0.5, 1);
        if (angle == 45)
            QTest::ignoreMessage(QtWarningMsg, "Invalid rotateFlip angle: 45");
        CropLogic::rotateRect(rect, angle, inverse);
        QVERIFY(qFuzzyCompare(rect, expected));
    }

    void flip()
    {
        QRectF rect(0, 0, 0.25, 0.5);
        CropLogic::flipRect(rect, true, false, false);
        // A horizontal flip mirrors x: 1 − 0 − 0.25 = 0.75.
        QVERIFY(qFuzzyCompare(rect, QRectF(0.75, 0, 0.25, 0.5)));
        CropLogic::flipRect(rect, true, true, true);
        // With all three flags set, x goes 1 − 0.75 − 0.25 = 0 and y goes 1 − 0 − 0.5 = 0.5.
        QVERIFY(qFuzzyCompare(rect, QRectF(0, 0.5, 0.25, 0.5)));
    }

    void writePresetRefusals()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip = addVideo(doc.data());
        const int count = doc->undoStack()->count();
        QTest::ignoreMessage(QtWarningMsg,
                             "Trying to set 'Custom' preset through CropLogic::writePresetTo()!");
        // Custom warns and Invalid is ignored without a warning; neither may push an undo command.
        CropLogic::writePreset(doc.data(), clip, CropPreset::Custom);
        CropLogic::writePreset(doc.data(), clip, CropPreset::Invalid);
        QCOMPARE(doc->undoStack()->count(), count);
        Document empty;
        QTest::ignoreMessage(QtWarningMsg, "Can't find graphic track!");
        // A default-constructed Document has no tracks, so the preset finds no track to work on.
        CropLogic::writePreset(&empty, QString(), CropPreset::BlackBars);
        QTest::ignoreMessage(QtWarningMsg, "Null doc!");
        // A null document only produces a warning.
        CropLogic::writePreset(nullptr, clip, CropPreset::BlackBars);
    }

    void textClipIsInvalid()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString text =
            doc->addClip(Enums::TextClip, doc->textTrackAbove(doc->mainVideoTrack()), "{preset}",
                         sec(0), sec(1));
        // A text clip is expected to read as Invalid.
        QCOMPARE(CropLogic::readInfo(doc.data(), text).preset, CropPreset::Invalid);
    }

    void helpers()
    {
        QVERIFY(qFuzzyCompare(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1)));
        // A shift of 1e-20 in x is expected to count as a difference.
        QVERIFY(!qFuzzyCompare(QRectF(0, 0, 1, 1), QRectF(1e-20, 0, 1, 1)));
        QCOMPARE(boundedSize(QSizeF(10, 10), QSizeF(20, 20)), QSizeF(10, 10));
        // boundedSize scales down keeping the aspect: 40x20 into 20x20 gives 20x10, while 10x10
        // already fits and comes back unchanged.
        QCOMPARE(boundedSize(QSizeF(40, 20), QSizeF(20, 20)), QSizeF(20, 10));
        QVERIFY(Enums::isVideoOrPhotoClipType(Enums::PhotoClip));
        QVERIFY(!Enums::isVideoOrPhotoClipType(Enums::ColorClip));
    }
};

VVE_DOCUMENT_TEST_MAIN(TestCropLogic)
#include "tst_croplogic.moc"
