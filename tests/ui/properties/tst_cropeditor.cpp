/*
 * Qt Test cases for CropEditor, each building clip parameters with a helper, passing them to
 * setParams, and checking the emitted cropRectChanged values, the keep-aspect check box and the
 * resizer overlay. Crop rectangles are fractions of the source frame, while the working rect and
 * screen selection are widget pixels; a 1920 x 1080 clip in a 400 x 300 editor fills 400 x 225 at
 * y 37.5. FakeFrames supplies painted frames on demand, and ManualAnimationDriver replaces the
 * animation clock so the check-box flash can be stepped through. main prepares a separate settings
 * home before the Application object exists.
 */
#include "application.h"
#include "document/croplogic.h"
#include "loggerhome.h"
#include "ui/properties/checkboxflashanimation.h"
#include "ui/properties/cropeditor.h"
#include "ui/widgets/resizeroverlay.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QAnimationDriver>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using ClipProperties::RotateFlipStruct;

namespace {

// About 1.7778, the default project aspect passed by params() and the ratio most assertions test
// against.
constexpr double k16x9 = 16.0 / 9.0;

// Only the angle is set; the other RotateFlipStruct fields keep their defaults.
RotateFlipStruct turned(int angle)
{
    RotateFlipStruct value;
    value.angle = angle;
    return value;
}

// Fixed uuid, path, media time of 1000 ms and clip type, so a test can change a single field and
// see whether setParams treats it as new.
CropEditor::Params params(const QSize &size, const QRectF &crop, double aspect = k16x9,
                          int mediaRotation = 0, int angle = 0)
{
    CropEditor::Params p;
    p.clipUuid = QStringLiteral("{clip}");
    p.sourcePath = QStringLiteral("/media/clip.mp4");
    p.sourceSize = size;
    p.sourceRotation = mediaRotation;
    p.mediaTime = Time::fromMsec(1000);
    p.clipType = Enums::VideoClip;
    p.clipCrop = crop;
    p.rotateFlip = turned(angle);
    p.docAspect = aspect;
    return p;
}

// The frame the player would hand over: colour bars of the asked size, or none at all.
struct FakeFrames
{
    bool available = true;
    int requests = 0;

    CropEditor::FrameSource source()
    {
        // The lambda captures this, so the FakeFrames object must outlive any editor holding the
        // source; every test declares it before the editor, so it is destroyed last.
        return [this](const QSize &size) {
            ++requests;
            // A null pixmap stands for a frame that is not ready, and the editor must handle it.
            if (!available || size.isEmpty())
                return QPixmap();
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                   Qt::magenta, Qt::red,    Qt::blue, Qt::black};
            const int count = int(std::size(bars));
            for (int i = 0; i < count; ++i) {
                // Each bar starts at width * i / 8 and is one pixel wider than width / 8 so that
                // rounding leaves no gaps; at width 400 the bars start at 0, 50, ..., 350 and are
                // 51 wide.
                painter.fillRect(
                    QRect(size.width() * i / count, 0, size.width() / count + 1, size.height()),
                    bars[i]);
            }
            return QPixmap::fromImage(image);
        };
    }
};

bool fuzzyRect(const QRectF &a, const QRectF &b)
{
    // An absolute tolerance on each of the four values, since the rects are fractions between 0
    // and 1.
    const double e = 1e-6;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e &&
           std::abs(a.width() - b.width()) < e && std::abs(a.height() - b.height()) < e;
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// An unshown widget has no size of its own, so it is resized to its hint, then clicked 5 pixels
// from its left edge at half height; processEvents delivers whatever the toggle queues.
void clickBox(VorButton *box)
{
    box->resize(box->sizeHint());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QCoreApplication::processEvents();
}

// A move with the left button held, as a drag sends it.
void dragTo(QWidget *widget, const QPoint &pos)
{
    // The changed button is NoButton while the held buttons are LeftButton, which is how a real
    // drag move looks; sendEvent delivers it synchronously.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The animation clock, moved by hand: flashes are checked by their end states.
class ManualAnimationDriver : public QAnimationDriver
{
public:
    // Animations read this counter, so time only moves when step() is called.
    qint64 elapsed() const override { return m_time; }
    void step(qint64 ms)
    {
        QCoreApplication::processEvents();
        // In small steps, as a real clock ticks: each finished run starts the next.
        for (qint64 done = 0; done < ms; done += 10) {
            // The last step is shortened so the total is exact: step(15) advances by 10 and then
            // 5, and step(1300) makes 130 advances.
            m_time += qMin<qint64>(10, ms - done);
            advance();
            QCoreApplication::processEvents();
        }
    }

private:
    qint64 m_time = 0;
};

} // namespace

class TestCropEditor : public QObject
{
    Q_OBJECT

private slots:
    void emptyCropShowsProjectAspect_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<int>("mediaRotation");
        QTest::addColumn<QRectF>("expected");

        // 1440 / (16/9) = 810 rows of 1080 gives height 0.75, centred at y 0.125.
        QTest::newRow("4:3 clip, 16:9 project")
            << QSize(1440, 1080) << k16x9 << 0 << QRectF(0, 0.125, 1, 0.75);
        // 1080 * 4/3 = 1440 columns of 1920 gives width 0.75, centred at x 0.125.
        QTest::newRow("16:9 clip, 4:3 project")
            << QSize(1920, 1080) << 4.0 / 3.0 << 0 << QRectF(0.125, 0, 0.75, 1);
        // Turned upright by its media rotation the clip is 1080 x 1920: a band across it.
        const double band = 1080.0 / k16x9 / 1920.0;
        // band = 607.5 / 1920 ≈ 0.316; in unrotated source coordinates the upright height runs
        // along x, so the band is narrow in x and full in y.
        QTest::newRow("upright clip, 16:9 project")
            << QSize(1920, 1080) << k16x9 << 90 << QRectF((1 - band) / 2, 0, band, 1);
    }

    void emptyCropShowsProjectAspect()
    {
        QFETCH(QSize, size);
        QFETCH(double, aspect);
        QFETCH(int, mediaRotation);
        QFETCH(QRectF, expected);

        CropEditor editor;
        QSignalSpy spy(&editor, &CropEditor::cropRectChanged);
        editor.setParams(params(size, QRectF(), aspect, mediaRotation));
        // Written before setParams returns, so one undo step can hold it.
        QCOMPARE(spy.count(), 1);
        QVERIFY2(fuzzyRect(spy.at(0).at(0).toRectF(), expected),
                 qPrintable(rectText(spy.at(0).at(0).toRectF())));
        QVERIFY(fuzzyRect(editor.cropRect(), expected));
        // An empty crop is filled with the project aspect, so the box starts checked.
        QVERIFY(editor.keepAspectCheckBox()->isChecked());
    }

    void zeroSourceSizeStaysFinite_data()
    {
        QTest::addColumn<QSize>("size");

        QTest::newRow("zero") << QSize(0, 0);
        QTest::newRow("no height") << QSize(1920, 0);
        QTest::newRow("invalid") << QSize();
    }

    void zeroSourceSizeStaysFinite()
    {
        QFETCH(QSize, size);

        CropEditor editor;
        editor.resize(400, 300);
        QSignalSpy spy(&editor, &CropEditor::cropRectChanged);
        // A null crop first, then an explicit one; neither may produce NaN or infinity from
        // dividing by a zero side.
        editor.setParams(params(size, QRectF()));
        editor.setParams(params(size, QRectF(0, 0, 0.5, 1)));
        QVERIFY(editor.workingRect().isNull());
        QVERIFY(editor.overlay()->workingRect().isNull());
        editor.keepAspectCheckBox()->setChecked(true);
        QCoreApplication::processEvents();
        for (const QList<QVariant> &args : spy) {
            const QRectF r = args.at(0).toRectF();
            QVERIFY(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
                    std::isfinite(r.height()));
        }
        // Checking the box with no size to fit leaves the stored crop exactly as given.
        QCOMPARE(editor.cropRect(), QRectF(0, 0, 0.5, 1));
    }

    void boxFollowsCrop_data()
    {
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<bool>("checked");

        // 1920 x 1080 is 16:9, so the box is checked; a left half of 960 x 1080 is not, and a
        // centred quarter of 960 x 540 is.
        QTest::newRow("whole frame") << QRectF(0, 0, 1, 1) << true;
        QTest::newRow("left half") << QRectF(0, 0, 0.5, 1) << false;
        QTest::newRow("centred quarter") << QRectF(0.25, 0.25, 0.5, 0.5) << true;
    }

    void boxFollowsCrop()
    {
        QFETCH(QRectF, crop);
        QFETCH(bool, checked);

        CropEditor editor;
        VorButton *box = editor.keepAspectCheckBox();
        // The starting crop is chosen with the opposite aspect state, so setCropRect has to change
        // the box.
        editor.setParams(
            params(QSize(1920, 1080), checked ? QRectF(0, 0, 0.5, 1) : QRectF(0, 0, 1, 1)));
        QCOMPARE(box->isChecked(), !checked);
        QSignalSpy toggled(box, &VorButton::toggled);
        editor.setCropRect(crop);
        QCoreApplication::processEvents();
        QCOMPARE(box->isChecked(), checked);
        QCOMPARE(editor.overlay()->keepAspect(), checked);
        // The box follows the crop without emitting toggled, so nothing reacting to the toggle
        // reshapes the crop a second time.
        QCOMPARE(toggled.count(), 0);
        QCOMPARE(editor.cropRect(), crop);
    }

    void uncheckedByHandUntilAnotherClip()
    {
        CropEditor editor;
        VorButton *box = editor.keepAspectCheckBox();
        CropEditor::Params p = params(QSize(1920, 1080), QRectF(0, 0, 1, 1));
        editor.setParams(p);
        QVERIFY(box->isChecked());

        QSignalSpy spy(&editor, &CropEditor::cropRectChanged);
        clickBox(box);
        QVERIFY(!box->isChecked());
        QVERIFY(!editor.overlay()->keepAspect());
        // Unchecking by hand only frees the overlay; the crop is left alone.
        QCOMPARE(spy.count(), 0);

        // A 16:9 crop that would otherwise check the box, followed by a new media time for the
        // same clip, both keep the manual uncheck.
        editor.setCropRect(QRectF(0.25, 0.25, 0.5, 0.5));
        QVERIFY(!box->isChecked());
        p.mediaTime = Time::fromMsec(2000);
        p.clipCrop = QRectF(0, 0, 1, 1);
        editor.setParams(p);
        QVERIFY(!box->isChecked());
        QVERIFY(!editor.overlay()->keepAspect());

        // A different uuid counts as another clip, and the box follows the whole-frame crop again.
        p.clipUuid = QStringLiteral("{other}");
        p.mediaTime = Time::fromMsec(3000);
        editor.setParams(p);
        QVERIFY(box->isChecked());
        QVERIFY(editor.overlay()->keepAspect());
    }

    void checkedByHandTakesProjectAspect()
    {
        CropEditor editor;
        VorButton *box = editor.keepAspectCheckBox();
        // 0.3 x 0.4 of 1920 x 1080 is 576 x 432, a 4:3 crop, so the box starts unchecked.
        editor.setParams(params(QSize(1920, 1080), QRectF(0.1, 0.2, 0.3, 0.4)));
        QVERIFY(!box->isChecked());
        QSignalSpy spy(&editor, &CropEditor::cropRectChanged);
        clickBox(box);
        QVERIFY(box->isChecked());
        QVERIFY(editor.overlay()->keepAspect());
        QCOMPARE(spy.count(), 1);
        const QRectF crop = spy.at(0).at(0).toRectF();
        // At the kept height of 432 pixels, 16:9 needs 768 pixels, a width of 0.4, which gives x
        // 0.05 about the centre x of 0.25.
        QVERIFY(VorPainting::fuzzyEqual(crop.width() * 1920 / (crop.height() * 1080), k16x9));
        // Widened about its centre.
        QVERIFY(qAbs(crop.center().y() - 0.4) < 1e-9);
        QVERIFY(qAbs(crop.height() - 0.4) < 1e-9);
    }

    void rotationSwapsSides_data()
    {
        QTest::addColumn<int>("mediaRotation");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("swapped");

        // The total rotation decides the shape: 90 and 270 turn the frame upright, while 0, 180
        // and 90 + 90 leave it lying.
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("media 90") << 90 << 0 << true;
        QTest::newRow("turned 270") << 0 << 270 << true;
        QTest::newRow("turned 180") << 0 << 180 << false;
        QTest::newRow("media 90 turned 90") << 90 << 90 << false;
    }

    void rotationSwapsSides()
    {
        QFETCH(int, mediaRotation);
        QFETCH(int, angle);
        QFETCH(bool, swapped);

        CropEditor editor;
        editor.resize(400, 400);
        // The whole frame has the project's aspect exactly when it stands upright.
        editor.setParams(
            params(QSize(1920, 1080), QRectF(0, 0, 1, 1), 9.0 / 16.0, mediaRotation, angle));
        const QRectF work = editor.workingRect();
        QCOMPARE(work.width() < work.height(), swapped);
        // In a 400 x 400 editor an upright 1080 x 1920 frame fits as 400 * 1080 / 1920 = 225 wide,
        // and a lying one as 225 high.
        QCOMPARE(work.size(), swapped ? QSizeF(225, 400) : QSizeF(400, 225));
        QCOMPARE(editor.keepAspectCheckBox()->isChecked(), swapped);
        QCOMPARE(editor.overlay()->screenSelection(), work);
    }

    void sameParamsDoNothing_data()
    {
        QTest::addColumn<QString>("uuid");

        // Both rows differ from the earlier call by the uuid at most, and neither may emit or
        // reset the dragged crop.
        QTest::newRow("identical") << QStringLiteral("{clip}");
        QTest::newRow("other uuid only") << QStringLiteral("{other}");
    }

    void sameParamsDoNothing()
    {
        QFETCH(QString, uuid);

        CropEditor editor;
        const CropEditor::Params p = params(QSize(1920, 1080), QRectF(0, 0, 0.5, 1));
        editor.setParams(p);
        // What the user dragged since stays: the same parameters are no news.
        editor.setCropRect(QRectF(0.5, 0, 0.5, 1));
        QSignalSpy spy(&editor, &CropEditor::cropRectChanged);
        CropEditor::Params again = p;
        again.clipUuid = uuid;
        editor.setParams(again);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(editor.cropRect(), QRectF(0.5, 0, 0.5, 1));

        // A new media time counts as new, so the clip's stored crop replaces the dragged one with
        // one emission.
        again.mediaTime = Time::fromMsec(5000);
        editor.setParams(again);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(editor.cropRect(), QRectF(0, 0, 0.5, 1));
    }

    void newSourceDropsFrame()
    {
        FakeFrames frames;
        CropEditor editor;
        editor.setFrameSource(frames.source());
        editor.resize(400, 300);
        CropEditor::Params p = params(QSize(1920, 1080), QRectF(0, 0, 1, 1));
        editor.setParams(p);
        // The overlay stays hidden until a frame has been painted.
        QVERIFY(!editor.overlay()->isVisibleTo(&editor));
        editor.grab();
        // (300 - 225) / 2 = 37.5 centres the 400 x 225 frame vertically.
        QCOMPARE(editor.workingRect(), QRectF(0, 37.5, 400, 225));
        // The stored frame is one row taller than the 225-pixel working height.
        QCOMPARE(editor.lastFrame().size(), QSize(400, 226));
        QVERIFY(editor.overlay()->isVisibleTo(&editor));

        // No frame ready: the last one stays for the same source.
        frames.available = false;
        p.mediaTime = Time::fromMsec(4000);
        editor.setParams(p);
        editor.grab();
        QVERIFY(!editor.lastFrame().isNull());
        QVERIFY(editor.overlay()->isVisibleTo(&editor));

        // A new source path drops the old frame at once, even with no new frame to show, and the
        // overlay hides after the next paint.
        p.sourcePath = QStringLiteral("/media/other.mp4");
        editor.setParams(p);
        QVERIFY(editor.lastFrame().isNull());
        editor.grab();
        QVERIFY(!editor.overlay()->isVisibleTo(&editor));

        frames.available = true;
        // Once frames are available again, the next paint fetches one and shows the overlay.
        editor.grab();
        QVERIFY(!editor.lastFrame().isNull());
        QVERIFY(editor.overlay()->isVisibleTo(&editor));
    }

    void styleAndSmallestSelection()
    {
        FakeFrames frames;
        CropEditor editor;
        editor.setFrameSource(frames.source());
        editor.applyStyle();
        editor.retranslate();
        QCOMPARE(editor.keepAspectCheckBox()->text(), QStringLiteral("Keep project aspect"));
        const ResizerOverlay::Appearance look = editor.overlay()->appearance();
        QCOMPARE(look.handleSize, 14);
        QCOMPARE(look.frameWidth, 4);
        QCOMPARE(look.frameColor, QColor(0xFD, 0xD4, 0x00));
        QCOMPARE(look.handleColor, QColor(0xFD, 0xD4, 0x00));
        QCOMPARE(look.shadeColor, QColor(0, 0, 0, 127));
        QCOMPARE(look.handleFrameWidth, 0);

        editor.resize(400, 300);
        editor.setParams(params(QSize(1920, 1080), QRectF(0, 0, 0.5, 1)));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestWaits::kCeilingMs));
        QTRY_VERIFY(editor.overlay()->isVisible());
        const QRectF before = editor.overlay()->screenSelection();
        // The left half of a 400 x 225 working rect at y 37.5.
        QCOMPARE(before, QRectF(0, 37.5, 200, 225));

        QSignalSpy started(&editor, &CropEditor::changeStarted);
        QSignalSpy finished(&editor, &CropEditor::changeFinished);
        QSignalSpy changed(&editor, &CropEditor::cropRectChanged);
        ResizerOverlay *overlay = editor.overlay();
        // (200, 262.5) rounds to (200, 263), so the press lands at (196, 259), inside the
        // bottom-right handle.
        const QPoint corner = before.bottomRight().toPoint() - QPoint(4, 4);
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, corner);
        dragTo(overlay, corner - QPoint(100, 100));
        // Dragging past the top-left corner shrinks the selection down to its smallest size of
        // about 44 x 44 and no further.
        dragTo(overlay, QPoint(1, 40));
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(1, 40));
        // One press and release is one change, however many moves come between them.
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(changed.count() >= 1);
        const QRectF after = overlay->screenSelection();
        QVERIFY2(qAbs(after.width() - 44) < 1 && qAbs(after.height() - 44) < 1,
                 qPrintable(rectText(after)));
        QCOMPARE(after.topLeft(), before.topLeft());
    }

    void flashOncePerExcursion()
    {
        FakeFrames frames;
        CropEditor editor;
        editor.setFrameSource(frames.source());
        editor.applyStyle();
        editor.resize(400, 300);
        // A centred quarter is 16:9, so the box starts checked and the overlay keeps the aspect.
        editor.setParams(params(QSize(1920, 1080), QRectF(0.25, 0.25, 0.5, 0.5)));
        QVERIFY(editor.keepAspectCheckBox()->isChecked());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestWaits::kCeilingMs));
        QTRY_VERIFY(editor.overlay()->isVisible());

        ResizerOverlay *overlay = editor.overlay();
        QSignalSpy flashes(overlay, &ResizerOverlay::needFlashKeepAspectCheck);
        // The selection spans x 100 to 300 and y 93.75 to 206.25, so the press lands at (296,
        // 202).
        const QPoint corner = overlay->screenSelection().bottomRight().toPoint() - QPoint(4, 4);
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, corner);
        // Below the frame (it ends at y 262.5): the selection grows to the border, then stops.
        for (int i = 0; i < 4; ++i)
            dragTo(overlay, QPoint(396, 280 + 4 * i));
        QCOMPARE(flashes.count(), 1);
        // Returning inside the frame ends the excursion, so the next push past the border may
        // flash again.
        dragTo(overlay, QPoint(300, 150));
        for (int i = 0; i < 3; ++i)
            dragTo(overlay, QPoint(396, 280 + 4 * i));
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(396, 288));
        QCOMPARE(flashes.count(), 2);
        const QRectF crop = editor.cropRect();
        QVERIFY(VorPainting::fuzzyEqual(crop.width() * 1920 / (crop.height() * 1080), k16x9) ||
                qAbs(crop.width() * 1920 / (crop.height() * 1080) - k16x9) < 1e-3);
    }

    void flashEndStates()
    {
        // Installed before the editor exists so its animations run on this clock.
        ManualAnimationDriver clock;
        clock.install();
        CropEditor editor;
        VorButton *box = editor.keepAspectCheckBox();
        auto *flash = box->findChild<CheckBoxFlashAnimation *>();
        QVERIFY(flash);
        // Before the style is applied nothing flashes.
        flash->flash();
        clock.step(300);
        QVERIFY(!flash->isRunning("currColor"));

        editor.applyStyle();
        // The parameters are only set by applyStyle, which is why the earlier flash did not run.
        const VorAnimationParams look = flash->animationParams("currColor");
        QCOMPARE(look.forwardEasing, QEasingCurve::OutCubic);
        QCOMPARE(look.forwardDuration, 200);
        QCOMPARE(look.backwardEasing, QEasingCurve::Linear);
        QCOMPARE(look.backwardDuration, 1000);
        QCOMPARE(look.endValue.value<QColor>(), QColor(255, 127, 127, 48));
        const VorStateColors saved = box->backgroundColor();
        const QColor flashColor(255, 127, 127, 48);
        QSignalSpy colors(flash, &CheckBoxFlashAnimation::currColorChanged);
        // Returns the index of the first emitted colour equal to color at or after from, or -1 if
        // there is none.
        const auto seen = [&](int from, const QColor &color) {
            for (int i = from; i < colors.count(); ++i) {
                if (colors.at(i).at(0).value<QColor>() == color)
                    return i;
            }
            return -1;
        };
        emit editor.overlay()->needFlashKeepAspectCheck();
        // 1300 ms covers the 200 ms forward and 1000 ms backward runs with time to spare.
        clock.step(1300);
        QVERIFY(!flash->isRunning("currColor"));
        // Out to the flash colour on the box, back, and the box's own colours again.
        const int peak = seen(0, flashColor);
        QVERIFY(peak >= 0);
        QVERIFY(seen(peak, QColor(Qt::transparent)) > peak);
        QCOMPARE(box->backgroundColor(), saved);

        // A second flash during a running one starts it again from the start colour.
        flash->flash();
        // 150 ms is still within the 200 ms forward run.
        clock.step(150);
        QVERIFY(flash->isRunning("currColor"));
        const int before = colors.count();
        flash->flash();
        // A restart first emits the transparent start colour, synchronously inside flash().
        QCOMPARE(colors.last().at(0).value<QColor>(), QColor(Qt::transparent));
        QVERIFY(colors.count() > before);
        clock.step(1300);
        QVERIFY(seen(before, flashColor) > before);
        QVERIFY(!flash->isRunning("currColor"));
        QCOMPARE(box->backgroundColor(), saved);
        // Hands timing back to Qt's default driver before the local clock is destroyed.
        clock.uninstall();
    }
};

int main(int argc, char **argv)
{
    // The application object reads its settings: keep them out of the real home.
    const LoggerHome home;
    // Entered before Application is constructed, because constructing it reads the settings.
    home.enter(QStringLiteral("tst_cropeditor"));
    Application app(argc, argv);
    app.ui();
    TestCropEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cropeditor.moc"
