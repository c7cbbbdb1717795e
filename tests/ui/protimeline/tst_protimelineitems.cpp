/*
 * Checks the timeline's graphics items and header widgets. Covered are frame and tick conversion,
 * clip items (colour, height, hit zones, selection, trims, transitions, labels, tooltips, fade
 * drawing), the ruler, the cursor, the snap line, the drop target, track rows and track headers.
 * init gives each slot a new project, a DocumentScene that hands the document's clips to items, a
 * 70 px wide header column and a 3000 by 400 area item that rows are parented to; cleanup drops
 * them again. Most visual checks render a scene rectangle with x stretched to a chosen number of
 * pixels per frame, then count or box pixels in that image's logical coordinates. sheet draws many
 * of these states into one PNG.
 */
#include "../../common/fakespeakers.h"
#include "../../common/loggerhome.h"
#include "../../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/properties.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelineclipsource.h"
#include "ui/protimeline/protimelinedroptarget.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelineruler.h"
#include "ui/protimeline/protimelineslider.h"
#include "ui/protimeline/protimelinesnapline.h"
#include "ui/protimeline/protimelinetrackheader.h"
#include "ui/protimeline/protimelinetrackitem.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>
#include <memory>

// A scene that serves the document's clips to its items, as the timeline's scene does.
class DocumentScene : public QGraphicsScene, public ProTimelineClipSource
{
public:
    // Holds the document through a QPointer, so once the document is deleted timelineClip returns
    // an empty pointer instead of reading freed memory.
    explicit DocumentScene(Document *doc) : m_doc(doc) {}
    QSharedPointer<DocClip> timelineClip(const QString &clipUuid) const override
    {
        return m_doc ? m_doc->clip(clipUuid) : QSharedPointer<DocClip>();
    }

private:
    QPointer<Document> m_doc;
};

namespace {

// Filled under every render so that pixels no item painted can be told apart, as the snap line
// test does.
const QColor Backdrop(0x10, 0x10, 0x40);

// The scene's rectangle drawn with x scaled by `scale` pixels per frame, over the backdrop.
QImage render(QGraphicsScene &scene, const QRectF &source, double scale)
{
    // The image carries the screen's device pixel ratio, so all later coordinates are logical. For
    // a source 70 frames wide at 2 px per frame and 69 high, the target is 140 by 69 logical
    // pixels, which is 280 by 138 device pixels at a ratio of 2; IgnoreAspectRatio stretches only
    // x.
    const double ratio = qApp->devicePixelRatio();
    const QSizeF target(source.width() * scale, source.height());
    QImage image((target * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Backdrop);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), target), source, Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

// The device pixels of the logical rectangle for which the test holds, in logical units.
template <typename Test>
QVector<QRectF> matchingPixels(const QImage &image, const QRect &logical, Test test)
{
    // Scales the logical rectangle to device pixels and clips it to the image. Each device pixel
    // that passes the test is returned as a square of side 1/ratio in logical units. At ratio 2,
    // logical (10, 0, 2, 69) covers device (20, 0, 4, 138), at most 552 pixels.
    const double ratio = image.devicePixelRatio();
    const QRect area = QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio)
                           .toRect()
                           .intersected(image.rect());
    QVector<QRectF> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                pixels.append(QRectF(x / ratio, y / ratio, 1 / ratio, 1 / ratio));
    return pixels;
}

template <typename Test> int countPixels(const QImage &image, const QRect &logical, Test test)
{
    return matchingPixels(image, logical, test).size();
}

// The logical bounding box of the pixels for which the test holds.
template <typename Test> QRectF boxOf(const QImage &image, const QRect &logical, Test test)
{
    // A null box is replaced by the first square united with it. With no match the box stays null
    // and isValid() is false, which labels uses to detect a missing label.
    QRectF box;
    for (const QRectF &pixel : matchingPixels(image, logical, test))
        box |= pixel;
    return box;
}

bool isWhite(const QColor &c)
{
    // Thresholds are per channel, so slightly tinted whites still count.
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

bool isBlackish(const QColor &c)
{
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

// Every channel must be within the tolerance; alpha is not compared.
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// The library uuid each clip type is added from; every type not listed, transitions included,
// comes from the transition library.
QString libraryOf(Enums::ClipType type)
{
    switch (type) {
    case Enums::VideoClip:
        return QStringLiteral("{video}");
    case Enums::AudioClip:
        return QStringLiteral("{audio}");
    case Enums::PhotoClip:
        return QStringLiteral("{photo}");
    case Enums::ColorClip:
        return QStringLiteral("{color}");
    case Enums::TextClip:
        return QStringLiteral("{preset}");
    case Enums::EffectClip:
        return QStringLiteral("{effect}");
    default:
        return QStringLiteral("{transition}");
    }
}

Time frames(double f)
{
    // Converts frames to Time; one frame is 400000 ticks, as framesAndTicks pins down.
    return ProTimelineFrames::framesToTime(f);
}

// A transition of the given length in frames. An empty overlapped uuid gives a plain fade, while a
// uuid makes it a cross-fade with that clip, which fadeCurvesAndHandles relies on.
TransitionInfo fade(double length, const QString &overlapped = QString())
{
    TransitionInfo info;
    info.duration = frames(length);
    info.overlappedClipUuid = overlapped;
    return info;
}

} // namespace

// Needed so that HitZone can be a test data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ProTimelineClipItem::HitZone)

class tst_ProTimelineItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framesAndTicks_data();
    void framesAndTicks();
    void clipColoursAndHeights_data();
    void clipColoursAndHeights();
    void hitZones_data();
    void hitZones();
    void transitionClipHasNoFadeZones_data();
    void transitionClipHasNoFadeZones();
    void mutedTrackRefusesSelection();
    void soleSelectionRaisesTheClip();
    void goneClipPaintsNothingAndTakesNoPress();
    void transitionLengthsInFrames_data();
    void transitionLengthsInFrames();
    void changedTransitionsRestore();
    void trims_data();
    void trims();
    void labels_data();
    void labels();
    void toolTipShowsTheTitleAsText();
    void narrowClipShowsTwoLines();
    void fadeCurvesAndHandles_data();
    void fadeCurvesAndHandles();

    void rulerTickStep_data();
    void rulerTickStep();
    void rulerTicksPainted();
    void rulerLabelsCountFromFrameZero_data();
    void rulerLabelsCountFromFrameZero();
    void rulerLabelText_data();
    void rulerLabelText();
    void cursorStandsOnWholeFrames_data();
    void cursorStandsOnWholeFrames();
    void cursorIsFoundOnlyAtItsHead();
    void snapLineOrientation();
    void dropTargetEdgesAreOneDevicePixel();

    void rowFollowsTrackAndMovesHeader();
    void rowStripesOnlyWhenHighlighted_data();
    void rowStripesOnlyWhenHighlighted();
    void headerPress_data();
    void headerPress();
    void headerMuteButton();
    void headerIcons_data();
    void headerIcons();

    void sheet();

private:
    // Without a track, a new one is created of the type the document chooses for the clip type; at
    // and length are counted in frames.
    QString addClip(Enums::ClipType type, double at, double length, const QString &track = {});
    // Adds a new track to the document and a row for it under the area, with the row's header
    // placed in m_headers.
    ProTimelineTrackItem *addRow(Enums::TrackType type);
    // The item of the clip; a width given stands for the length the scene would set.
    ProTimelineClipItem *addItem(ProTimelineTrackItem *row, const QString &clipUuid,
                                 double width = -1);

    QScopedPointer<Document> m_doc;
    QScopedPointer<DocumentScene> m_scene;
    QScopedPointer<QWidget> m_headers;
    // The area is owned by the scene once added, so this raw pointer is only meaningful between
    // init and cleanup.
    ProTimelineAbstractItem *m_area = nullptr;
};

void tst_ProTimelineItems::init()
{
    m_doc.reset(DocTest::newProject(nullptr));
    m_scene.reset(new DocumentScene(m_doc.data()));
    m_headers.reset(new QWidget);
    m_headers->resize(70, 400);
    // Rows are created as children of this item, so the scene holds them through it.
    m_area = new ProTimelineAbstractItem;
    m_area->setSize(3000, 400);
    m_scene->addItem(m_area);
}

void tst_ProTimelineItems::cleanup()
{
    // The scene goes first, taking every item with it, then the header column, then the document.
    m_scene.reset();
    m_headers.reset();
    m_doc.reset();
}

QString tst_ProTimelineItems::addClip(Enums::ClipType type, double at, double length,
                                      const QString &track)
{
    const QString trackUuid =
        track.isEmpty() ? m_doc->addTrack(Document::trackTypeFor(type)) : track;
    return m_doc->addClip(type, trackUuid, libraryOf(type), frames(at), frames(length));
}

ProTimelineTrackItem *tst_ProTimelineItems::addRow(Enums::TrackType type)
{
    return new ProTimelineTrackItem(m_area, m_doc->track(m_doc->addTrack(type)), m_headers.data());
}

ProTimelineClipItem *tst_ProTimelineItems::addItem(ProTimelineTrackItem *row,
                                                   const QString &clipUuid, double width)
{
    auto *item = new ProTimelineClipItem(row, m_doc->clip(clipUuid));
    if (width >= 0)
        item->setWidth(width);
    return item;
}

void tst_ProTimelineItems::framesAndTicks_data()
{
    QTest::addColumn<double>("frames");
    QTest::addColumn<qint64>("ticks");
    // At 400000 ticks per frame, 6250 frames are 2.5e9 ticks, which the row calls 250 s, that is
    // 25 frames a second. Fractions round to the nearest tick: half a tick gives 1, and 0.49 of a
    // tick gives 0. Ten hours are 3.6e11 ticks, well past 32 bits.
    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("one frame") << 1.0 << qint64(400000);
    QTest::newRow("250 s") << 6250.0 << qint64(2500000000);
    QTest::newRow("10,000 frames") << 10000.0 << qint64(4000000000);
    QTest::newRow("half a tick rounds up") << 0.5 / 400000 << qint64(1);
    QTest::newRow("just under half a tick") << 0.49 / 400000 << qint64(0);
    QTest::newRow("ten hours") << 900000.0 << qint64(360000000000);
}

void tst_ProTimelineItems::framesAndTicks()
{
    QFETCH(double, frames);
    QFETCH(qint64, ticks);
    QCOMPARE(ProTimelineFrames::framesToTime(frames).ticks(), ticks);
    // Only whole frame counts are expected to survive the way back from ticks.
    if (frames == std::floor(frames))
        QCOMPARE(ProTimelineFrames::timeToFrames(Time(ticks)), frames);
}

void tst_ProTimelineItems::clipColoursAndHeights_data()
{
    QTest::addColumn<Enums::ClipType>("type");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<int>("height");
    // Video clips are 69 high, photo and colour clips 47, and every other kind 22; the colour clip
    // shows red.
    QTest::newRow("video") << Enums::VideoClip << QColor(0xAFAFAF) << 69;
    QTest::newRow("photo") << Enums::PhotoClip << QColor(0xAFAFAF) << 47;
    QTest::newRow("colour") << Enums::ColorClip << QColor(Qt::red) << 47;
    QTest::newRow("audio") << Enums::AudioClip << QColor(0x1BA36E) << 22;
    QTest::newRow("effect") << Enums::EffectClip << QColor(0xB3437A) << 22;
    QTest::newRow("text") << Enums::TextClip << QColor(0x1573A2) << 22;
    QTest::newRow("transition") << Enums::TransitionClip << QColor(0xFFCE0C) << 22;
}

void tst_ProTimelineItems::clipColoursAndHeights()
{
    QFETCH(Enums::ClipType, type);
    QFETCH(QColor, fill);
    QFETCH(int, height);
    const QString uuid = addClip(type, 250, 50);
    QVERIFY(!uuid.isEmpty());
    auto *row =
        new ProTimelineTrackItem(m_area, m_doc->track(m_doc->trackOfClip(uuid)), m_headers.data());
    ProTimelineClipItem *item = addItem(row, uuid);
    QCOMPARE(item->clipType(), type);
    QCOMPARE(item->clipUuid(), uuid);
    QCOMPARE(item->brush().color(), fill);
    QCOMPARE(item->height(), double(height));
    QCOMPARE(ProTimelineClipItem::defaultHeight(type), height);
    // x is the clip's start in frames and y is 0 within the row; the width is its duration in
    // frames.
    QCOMPARE(item->pos(), QPointF(250, 0));
    QCOMPARE(item->width(), ProTimelineFrames::timeToFrames(m_doc->clip(uuid)->duration()));
    // Resting clips sit at z 5 and are selectable, yet accept no mouse buttons themselves.
    QCOMPARE(item->zValue(), 5.0);
    QVERIFY(item->flags() & QGraphicsItem::ItemIsSelectable);
    QCOMPARE(item->acceptedMouseButtons(), Qt::NoButton);

    // What the screen shows in the middle of the picture part is the fill.
    row->setHeight(69);
    // The source starts at frame 240 at 2 px per frame, so the clip at frame 250 begins at x 20; x
    // 60 is 20 frames in, and y 10 is inside the picture part.
    const QImage image = render(*m_scene, QRectF(240, 0, 70, 69), 2);
    QVERIFY(near(image.pixelColor(QPoint(60, 10) * image.devicePixelRatio()), fill));
}

void tst_ProTimelineItems::hitZones_data()
{
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<int>("selected");
    QTest::addColumn<ProTimelineClipItem::HitZone>("zone");
    // Points are in device pixels at 2 px per frame, so the 100 frame clip spans 0 to 200 and the
    // 10 frame fade-in spans 0 to 20. The fade-in handle covers the top strip from the fade's end
    // to 8 px past it (22 and 28 at y 4), but not y 8. Edges answer only with none or one clip
    // selected; with two selected, x 3 falls to the fade-in and x 200 to the zero-length fade-out.
    QTest::newRow("fade-in handle") << QPoint(22, 4) << 1 << ProTimelineClipItem::FadeInHandle;
    QTest::newRow("handle ends 8 px after the fade")
        << QPoint(28, 4) << 1 << ProTimelineClipItem::FadeInHandle;
    QTest::newRow("fade-in area") << QPoint(15, 10) << 1 << ProTimelineClipItem::FadeInArea;
    QTest::newRow("body") << QPoint(22, 10) << 1 << ProTimelineClipItem::Body;
    QTest::newRow("body below the handle's top 8 px")
        << QPoint(24, 8) << 1 << ProTimelineClipItem::Body;
    QTest::newRow("zero fade-out's handle at the right end")
        << QPoint(195, 4) << 1 << ProTimelineClipItem::FadeOutHandle;
    QTest::newRow("left edge, one selected") << QPoint(3, 10) << 1 << ProTimelineClipItem::LeftEdge;
    QTest::newRow("left edge, none selected")
        << QPoint(3, 10) << 0 << ProTimelineClipItem::LeftEdge;
    QTest::newRow("no edges with two selected")
        << QPoint(3, 10) << 2 << ProTimelineClipItem::FadeInArea;
    QTest::newRow("right edge") << QPoint(197, 10) << 1 << ProTimelineClipItem::RightEdge;
    QTest::newRow("right end with two selected is the zero fade-out")
        << QPoint(200, 10) << 2 << ProTimelineClipItem::FadeOutArea;
    QTest::newRow("left of the clip") << QPoint(-2, 10) << 1 << ProTimelineClipItem::Outside;
    QTest::newRow("below the clip") << QPoint(50, 70) << 1 << ProTimelineClipItem::Outside;
}

void tst_ProTimelineItems::hitZones()
{
    QFETCH(QPoint, device);
    QFETCH(int, selected);
    QFETCH(ProTimelineClipItem::HitZone, zone);
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    // The row sits at y 7, and mapToScene folds that in, so the table's y is the clip's own y.
    row->setPos(0, 7);
    ProTimelineClipItem *item =
        addItem(row, addClip(Enums::VideoClip, 100, 100, row->trackUuid()), 100);
    ProTimelineClipItem *other =
        addItem(row, addClip(Enums::VideoClip, 300, 100, row->trackUuid()), 100);
    item->setLeftTransition(fade(10));
    if (selected >= 1)
        item->setSelected(true);
    if (selected >= 2)
        other->setSelected(true);
    QCOMPARE(m_scene->selectedItems().size(), selected);

    // Only x is scaled, which is why the device x is divided by 2 below.
    const QTransform view = QTransform::fromScale(2, 1);
    const QPointF scenePos = item->mapToScene(QPointF(device.x() / 2.0, device.y()));
    QCOMPARE(item->hitZone(scenePos, view), zone);
}

void tst_ProTimelineItems::transitionClipHasNoFadeZones_data()
{
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<ProTimelineClipItem::HitZone>("zone");
    QTest::newRow("top left") << QPoint(2, 2) << ProTimelineClipItem::LeftEdge;
    QTest::newRow("where a handle would be") << QPoint(24, 4) << ProTimelineClipItem::Body;
    QTest::newRow("inside the left length") << QPoint(10, 12) << ProTimelineClipItem::Body;
    QTest::newRow("inside the right length") << QPoint(190, 12) << ProTimelineClipItem::Body;
    QTest::newRow("right edge") << QPoint(198, 4) << ProTimelineClipItem::RightEdge;
}

// A transition clip keeps edges at both ends but has no fade handle or fade area, even over its
// own transition lengths: every inner point is Body.
void tst_ProTimelineItems::transitionClipHasNoFadeZones()
{
    QFETCH(QPoint, device);
    QFETCH(ProTimelineClipItem::HitZone, zone);
    ProTimelineTrackItem *row = addRow(Enums::TransitionsTrack);
    ProTimelineClipItem *item =
        addItem(row, addClip(Enums::TransitionClip, 0, 100, row->trackUuid()), 100);
    QCOMPARE(item->clipType(), Enums::TransitionClip);
    QVERIFY(!item->isMediaClip());
    item->setLeftTransition(fade(10));
    item->setRightTransition(fade(10));
    const QTransform view = QTransform::fromScale(2, 1);
    QCOMPARE(item->hitZone(item->mapToScene(QPointF(device.x() / 2.0, device.y())), view), zone);
}

void tst_ProTimelineItems::mutedTrackRefusesSelection()
{
    ProTimelineTrackItem *mutedRow = addRow(Enums::AudioTrack);
    ProTimelineTrackItem *openRow = addRow(Enums::AudioTrack);
    mutedRow->setPos(0, 7);
    openRow->setPos(0, 36);
    ProTimelineClipItem *muted =
        addItem(mutedRow, addClip(Enums::AudioClip, 0, 100, mutedRow->trackUuid()));
    ProTimelineClipItem *open =
        addItem(openRow, addClip(Enums::AudioClip, 0, 100, openRow->trackUuid()));
    // Muting goes through the document's track property, and both the row and its clip follow it.
    m_doc->setTrackProperty(mutedRow->trackUuid(), ClipProperties::Muted, true);
    QVERIFY(mutedRow->isMuted());
    QVERIFY(muted->isTrackMuted());
    QVERIFY(!open->isTrackMuted());

    muted->setSelected(true);
    // A clip on a muted track refuses selection outright.
    QVERIFY(!muted->isSelected());

    // A rubber band over both rows takes only the clip of the open track.
    QPainterPath band;
    band.addRect(QRectF(-10, 0, 200, 80));
    // The band from y 0 to 80 crosses both rows, at 7 and at 36.
    m_scene->setSelectionArea(band, Qt::IntersectsItemShape);
    QVERIFY(open->isSelected());
    QVERIFY(!muted->isSelected());

    // A clip without a row is never selected either.
    auto *loose = new ProTimelineClipItem(m_area, m_doc->clip(open->clipUuid()));
    loose->setSelected(true);
    QVERIFY(!loose->isSelected());
}

void tst_ProTimelineItems::soleSelectionRaisesTheClip()
{
    // A clip that is the only selected item rises from z 5 to 7. The state also follows the
    // selection of other clips: selecting b lowers a, and deselecting a raises b.
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    ProTimelineClipItem *a = addItem(row, addClip(Enums::VideoClip, 0, 100, row->trackUuid()));
    ProTimelineClipItem *b = addItem(row, addClip(Enums::VideoClip, 200, 100, row->trackUuid()));
    a->setSelected(true);
    QVERIFY(a->isSoleSelected());
    QCOMPARE(a->zValue(), 7.0);
    b->setSelected(true);
    QVERIFY(!b->isSoleSelected());
    QCOMPARE(b->zValue(), 5.0);
    // The first clip is no longer alone: it shows no fade handles and sinks back.
    QVERIFY(!a->isSoleSelected());
    QCOMPARE(a->zValue(), 5.0);
    a->setSelected(false);
    QVERIFY(!a->isSoleSelected());
    QCOMPARE(a->zValue(), 5.0);
    // The one left selected is alone again.
    QVERIFY(b->isSoleSelected());
    QCOMPARE(b->zValue(), 7.0);
}

void tst_ProTimelineItems::goneClipPaintsNothingAndTakesNoPress()
{
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    row->setHeight(69);
    const QString uuid = addClip(Enums::VideoClip, 10, 100, row->trackUuid());
    ProTimelineClipItem *item = addItem(row, uuid);
    const QImage before = render(*m_scene, QRectF(0, 0, 150, 69), 1);
    QVERIFY(near(before.pixelColor(QPoint(50, 10) * before.devicePixelRatio()), 0xAFAFAF));
    const QPointF inside = item->mapToScene(QPointF(50, 10));
    QCOMPARE(item->hitZone(inside, QTransform()), ProTimelineClipItem::Body);

    // The item stays in the scene with item->clip() null. Hit testing then answers Outside, and
    // the row's 0x2F2F2F shows where the 0xAFAFAF fill was. updateToolTip still returns true.
    m_doc->deleteClip(uuid);
    QVERIFY(!m_doc->clip(uuid));
    QVERIFY(!item->clip());
    QCOMPARE(item->hitZone(inside, QTransform()), ProTimelineClipItem::Outside);
    const QImage after = render(*m_scene, QRectF(0, 0, 150, 69), 1);
    QVERIFY(near(after.pixelColor(QPoint(50, 10) * after.devicePixelRatio()), 0x2F2F2F));
    QVERIFY(item->updateToolTip(inside, QTransform()));
}

void tst_ProTimelineItems::transitionLengthsInFrames_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<qint64>("ticks");
    // Lengths in frames become ticks at 400000 per frame: 5 frames are 2000000, and a third of a
    // frame is 133333.3, stored as 133333.
    QTest::newRow("10,000 frames") << 10000.0 << qint64(4000000000);
    QTest::newRow("5 frames") << 5.0 << qint64(2000000);
    QTest::newRow("a third of a frame") << 1.0 / 3 << qint64(133333);
    QTest::newRow("none") << 0.0 << qint64(0);
}

void tst_ProTimelineItems::transitionLengthsInFrames()
{
    QFETCH(double, length);
    QFETCH(qint64, ticks);
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    // The clip is 20000 frames long, so transitions of 10000 frames fit at both ends.
    ProTimelineClipItem *item = addItem(row, addClip(Enums::VideoClip, 0, 20000, row->trackUuid()));
    item->setLeftTransition(fade(3, QStringLiteral("{other}")));
    item->setLeftTransitionLength(length);
    item->setRightTransitionLength(length);
    QCOMPARE(item->leftTransition().duration.ticks(), ticks);
    QCOMPARE(item->rightTransition().duration.ticks(), ticks);
    // Only the length changes: the transition still joins the same clip.
    QCOMPARE(item->leftTransition().overlappedClipUuid, QStringLiteral("{other}"));
    // The rect width is read back in frames from the stored ticks, and the right rect ends at the
    // clip's width.
    QCOMPARE(item->leftTransitionRect().width(), ProTimelineFrames::timeToFrames(Time(ticks)));
    QCOMPARE(item->rightTransitionRect().right(), item->width());
}

void tst_ProTimelineItems::changedTransitionsRestore()
{
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    ProTimelineClipItem *item = addItem(row, addClip(Enums::VideoClip, 0, 100, row->trackUuid()));
    item->setLeftTransition(fade(4));
    // change* overrides a transition for now, and restore* returns to the last value given to
    // set*; the right side, never set, returns to a default TransitionInfo.
    item->changeLeftTransition(fade(9, QStringLiteral("{a}")));
    item->changeRightTransition(fade(7, QStringLiteral("{b}")));
    QCOMPARE(item->leftTransition(), fade(9, QStringLiteral("{a}")));
    item->restoreLeftTransition();
    item->restoreRightTransition();
    QCOMPARE(item->leftTransition(), fade(4));
    QCOMPARE(item->rightTransition(), TransitionInfo());
}

void tst_ProTimelineItems::trims_data()
{
    QTest::addColumn<bool>("leftSide");
    QTest::addColumn<double>("edge");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("leftTrim");
    QTest::addColumn<double>("rightTrim");
    // The clip sits at x 100 with width 100, and its trims are 25 frames on the left and 10 on the
    // right. Moving the left edge to 130 gives x 130, width 70 and a left trim of 25 + 30 = 55.
    QTest::newRow("left edge in") << true << 130.0 << 130.0 << 70.0 << 55.0 << 10.0;
    // Moving the left edge to 80 shows 20 hidden frames: width 120, left trim 5.
    QTest::newRow("left edge out") << true << 80.0 << 80.0 << 120.0 << 5.0 << 10.0;
    // The left edge cannot pass the right one at 200, so the width is 0 and the left trim 25 + 100
    // = 125.
    QTest::newRow("left edge past the right one") << true << 260.0 << 200.0 << 0.0 << 125.0 << 10.0;
    // Moving the right edge to 150 gives width 50 and a right trim of 10 + 50 = 60; moving it to
    // 205 gives width 105 and a trim of 5.
    QTest::newRow("right edge in") << false << 150.0 << 100.0 << 50.0 << 25.0 << 60.0;
    QTest::newRow("right edge out") << false << 205.0 << 100.0 << 105.0 << 25.0 << 5.0;
    // An edge pulled out further than its trim stops where the media ends.
    QTest::newRow("right edge past the media") << false << 230.0 << 100.0 << 110.0 << 25.0 << 0.0;
    // An edge stops once its trim is used up. The right edge asked for 230 would need 30 hidden
    // frames but only 10 exist, so it stops at width 110 with trim 0. The left edge asked for 50
    // stops at 75 after showing its 25 frames, giving width 125.
    QTest::newRow("left edge past the media") << true << 50.0 << 75.0 << 125.0 << 0.0 << 10.0;
    // The right edge pulled to 40 cannot pass the left edge at 100: width 0, right trim 10 + 100 =
    // 110, and the left side stays as it was.
    QTest::newRow("right edge past the left one") << false << 40.0 << 100.0 << 0.0 << 25.0 << 110.0;
}

void tst_ProTimelineItems::trims()
{
    QFETCH(bool, leftSide);
    QFETCH(double, edge);
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(double, leftTrim);
    QFETCH(double, rightTrim);
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    ProTimelineClipItem *item =
        addItem(row, addClip(Enums::VideoClip, 100, 100, row->trackUuid()), 100);
    item->setLeftTrim(25);
    item->setRightTrim(10);
    QCOMPARE(item->leftTrim(), 25.0);
    if (leftSide)
        item->trimLeftTo(edge);
    else
        item->trimRightTo(edge);
    QCOMPARE(item->x(), x);
    QCOMPARE(item->width(), width);
    QCOMPARE(item->leftTrim(), leftTrim);
    QCOMPARE(item->rightTrim(), rightTrim);
}

void tst_ProTimelineItems::labels_data()
{
    QTest::addColumn<Enums::ClipType>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("elided");
    // Long enough to be elided at 200 px, and it carries markup and an ampersand.
    const QString longTitle =
        QStringLiteral("A title far too long for the clip <b>that carries</b> it & more");
    QTest::newRow("photo, centred and outlined")
        << Enums::PhotoClip << QStringLiteral("Beach") << false;
    QTest::newRow("video, centred and outlined")
        << Enums::VideoClip << QStringLiteral("Run") << false;
    QTest::newRow("audio, 9 px from the left")
        << Enums::AudioClip << QStringLiteral("Song") << false;
    QTest::newRow("long photo title") << Enums::PhotoClip << longTitle << true;
    QTest::newRow("long audio title") << Enums::AudioClip << longTitle << true;
}

void tst_ProTimelineItems::labels()
{
    QFETCH(Enums::ClipType, type);
    QFETCH(QString, title);
    QFETCH(bool, elided);
    const QString uuid = addClip(type, 0, 100);
    auto *row =
        new ProTimelineTrackItem(m_area, m_doc->track(m_doc->trackOfClip(uuid)), m_headers.data());
    row->setHeight(69);
    ProTimelineClipItem *item = addItem(row, uuid, 100);
    item->setCustomTitle(title);
    // At 2 px per frame the clip is 200 px wide.
    const QImage image = render(*m_scene, QRectF(0, 0, 100, 69), 2);
    // The picture part in image pixels: 100 frames at 2 px per frame make 200.
    const QRect picture(0, 0, 200, int(item->videoRect().height()));
    const QRectF text = boxOf(image, picture, isWhite);
    QVERIFY2(text.isValid(), "no label");
    // The tooltip holds the title only when the label had to be elided.
    QCOMPARE(item->toolTip(), elided ? title : QString());

    if (type == Enums::AudioClip) {
        // Audio labels start 9 to 11 px in and have no dark outline.
        QVERIFY2(text.left() >= 9 && text.left() <= 11, qPrintable(QString::number(text.left())));
        QCOMPARE(countPixels(image, picture, isBlackish), 0);
    } else {
        // Outlined: dark pixels hug the white text; centred in the picture part.
        QVERIFY(countPixels(image, text.toAlignedRect().adjusted(-2, -2, 2, 2), isBlackish) > 10);
        if (!elided) {
            QVERIFY2(qAbs(text.center().x() - 100) <= 2,
                     qPrintable(QString::number(text.center().x())));
            QVERIFY2(qAbs(text.center().y() - picture.height() / 2.0) <= 3,
                     qPrintable(QString::number(text.center().y())));
        }
    }
    if (elided)
        QVERIFY2(text.right() <= 198, qPrintable(QString::number(text.right())));
}

void tst_ProTimelineItems::toolTipShowsTheTitleAsText()
{
    ProTimelineTrackItem *row = addRow(Enums::AudioTrack);
    row->setHeight(22);
    ProTimelineClipItem *item =
        addItem(row, addClip(Enums::AudioClip, 0, 100, row->trackUuid()), 40);
    const QString title =
        QStringLiteral("<b>Loud</b> &amp; <i>long</i> song title that cannot fit");
    item->setCustomTitle(title);
    // The image is discarded: the item is painted once before its tooltip is read, as in labels.
    render(*m_scene, QRectF(0, 0, 40, 22), 2);
    QCOMPARE(item->toolTip(), title);

    const QTransform view = QTransform::fromScale(2, 1);
    // x 20 is inside the 40 frame clip; x 60 is past its end, where the tip must go away.
    QVERIFY(item->updateToolTip(item->mapToScene(QPointF(20, 10)), view));
    QTRY_VERIFY(QToolTip::isVisible());
    // Markup in a title is shown as the characters it is made of.
    QVERIFY2(QToolTip::text().contains(title.toHtmlEscaped()), qPrintable(QToolTip::text()));
    QVERIFY(item->updateToolTip(item->mapToScene(QPointF(60, 10)), view));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_ProTimelineItems::narrowClipShowsTwoLines()
{
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    row->setHeight(69);
    ProTimelineClipItem *item = addItem(row, addClip(Enums::VideoClip, 10, 2, row->trackUuid()), 2);
    item->setCustomTitle(QStringLiteral("Hidden"));
    item->setLeftTransition(fade(1));
    // Two frames at 1 px per frame: two device pixels.
    const QImage image = render(*m_scene, QRectF(0, 0, 30, 69), 1);
    // Any pixel not close to the row colour counts as painted.
    const auto notRow = [](const QColor &c) { return !near(c, QColor(0x2F2F2F), 2); };
    const QRectF painted = boxOf(image, QRect(0, 0, 30, 69), notRow);
    // Only the clip's two pixel columns differ from the row, so no title or border spills out.
    QCOMPARE(painted, QRectF(10, 0, 2, 69));
    // With a one frame fade, the first column shows the fade's colour and the second the fill.
    QVERIFY(near(image.pixelColor(QPoint(10, 30) * image.devicePixelRatio()), 0x3C3B3A, 2));
    QVERIFY(near(image.pixelColor(QPoint(11, 30) * image.devicePixelRatio()), 0xAFAFAF, 2));
    item->setSelected(true);
    const QImage selected = render(*m_scene, QRectF(0, 0, 30, 69), 1);
    // Once the clip is selected, every pixel of the two columns is white.
    QCOMPARE(countPixels(selected, QRect(10, 0, 2, 69), isWhite),
             countPixels(selected, QRect(10, 0, 2, 69), [](const QColor &) { return true; }));
}

void tst_ProTimelineItems::fadeCurvesAndHandles_data()
{
    QTest::addColumn<bool>("crossFade");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("handleShown");
    // A plain fade shows its handle only while the clip is the sole selected item; a cross-fade
    // never does.
    QTest::newRow("fade, resting") << false << false << false;
    QTest::newRow("fade, sole selected") << false << true << true;
    QTest::newRow("cross-fade, sole selected") << true << true << false;
}

void tst_ProTimelineItems::fadeCurvesAndHandles()
{
    QFETCH(bool, crossFade);
    QFETCH(bool, select);
    QFETCH(bool, handleShown);
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    row->setHeight(69);
    ProTimelineClipItem *item =
        addItem(row, addClip(Enums::VideoClip, 0, 100, row->trackUuid()), 100);
    // 20 frames at 2 px per frame put the fade's end at x 40.
    item->setLeftTransition(fade(20, crossFade ? QStringLiteral("{neighbour}") : QString()));
    item->setSelected(select);
    const QImage image = render(*m_scene, QRectF(0, 0, 100, 69), 2);
    const QColor yellow(0xFF, 0xCE, 0x0C);
    const QColor curve = select ? QColor(Qt::white) : yellow;
    // The rising curve: near the bottom at its left end, at the top at its right end (x 40).
    const auto isCurve = [&](const QColor &c) { return near(c, curve, 60); };
    QVERIFY(countPixels(image, QRect(1, 38, 6, 9), isCurve) > 0);
    QVERIFY(countPixels(image, QRect(34, 0, 6, 4), isCurve) > 0);
    if (select) {
        // The editable look fills the fade translucent yellow.
        QVERIFY(countPixels(image, QRect(20, 30, 10, 10),
                            [](const QColor &c) { return c.red() > 230 && c.blue() < 120; }) > 50);
    }
    if (crossFade) {
        // The other clip's falling curve, and both again over the audio strip.
        const QColor second = select ? QColor(Qt::black) : yellow;
        // The neighbour's falling curve is black when the clip is selected and yellow when it
        // rests.
        QVERIFY(countPixels(image, QRect(1, 0, 14, 8),
                            [&](const QColor &c) { return near(c, second, 90); }) > 0);
        // The strip from y 48 down repeats both curves below the picture part.
        QVERIFY(countPixels(image, QRect(2, 48, 38, 20), isCurve) > 0);
    }
    // The fade-in handle sits at the fade's end, at the top.
    const int handlePixels = countPixels(image, QRect(40, 1, 8, 8),
                                         [&](const QColor &c) { return near(c, yellow, 20); });
    // More than 10 handle-yellow pixels in the 8 by 8 square just past the fade's end count as a
    // shown handle.
    QCOMPARE(handlePixels > 10, handleShown);
}

void tst_ProTimelineItems::rulerTickStep_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("step");
    // Tick steps in frames for a zoom in pixels per frame. 12 and 2 px both give 25, while 1.8 px
    // already moves on to 50. The step grows as the zoom shrinks, up to 45000 frames at 0.003 px.
    QTest::newRow("12 px") << 12.0 << 25.0;
    QTest::newRow("2 px") << 2.0 << 25.0;
    QTest::newRow("1.8 px is the next step") << 1.8 << 50.0;
    QTest::newRow("0.5 px") << 0.5 << 125.0;
    QTest::newRow("0.25 px") << 0.25 << 250.0;
    QTest::newRow("0.2 px") << 0.2 << 500.0;
    QTest::newRow("0.1 px") << 0.1 << 750.0;
    QTest::newRow("0.05 px") << 0.05 << 1500.0;
    QTest::newRow("0.01 px") << 0.01 << 7500.0;
    QTest::newRow("0.004 px") << 0.004 << 22500.0;
    QTest::newRow("0.003 px") << 0.003 << 45000.0;
}

void tst_ProTimelineItems::rulerTickStep()
{
    QFETCH(double, scale);
    QFETCH(double, step);
    QCOMPARE(ProTimelineRuler::tickStep(scale), step);
}

void tst_ProTimelineItems::rulerTicksPainted()
{
    auto *ruler = new ProTimelineRuler;
    m_scene->addItem(ruler);
    ruler->setWidth(3000);
    QCOMPARE(ruler->height(), 35.0);
    const QImage image = render(*m_scene, QRectF(0, 0, 100, 35), 2);
    const QColor tick(0xA7, 0xA7, 0xA7);
    // Climbs from the base line at y 33 while the pixel above is tick grey, going at most 13 px;
    // the count is the tick's height at that x.
    const auto tickHeight = [&](int x) {
        int top = 33;
        const double ratio = image.devicePixelRatio();
        while (top > 20 &&
               near(image.pixelColor(QPointF(x * ratio, (top - 1) * ratio).toPoint()), tick, 40))
            --top;
        return 33 - top;
    };
    // Major ticks every 25 frames (50 px) and a middle tick between, 6 px high; minor ticks at
    // sixths, 4 px high.
    for (int major : {50, 100, 150})
        QCOMPARE(tickHeight(major), 6);
    QCOMPARE(tickHeight(25), 6);
    // Sixths of the 50 px major spacing fall at 8.3, 16.7, 33.3 and 41.7, taken here at their
    // whole pixels; 58 is the first sixth past 50.
    for (int minor : {8, 16, 33, 41, 58})
        QCOMPARE(tickHeight(minor), 4);
    // x 45 lies between the last sixth and the next major tick.
    QCOMPARE(tickHeight(45), 0);
    // The base line runs along the bottom.
    QVERIFY(near(image.pixelColor(QPoint(70, 33) * image.devicePixelRatio()), tick, 40));
}

void tst_ProTimelineItems::rulerLabelsCountFromFrameZero_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("2 px") << 2.0;
    QTest::newRow("0.5 px") << 0.5;
    QTest::newRow("0.004 px") << 0.004;
}

void tst_ProTimelineItems::rulerLabelsCountFromFrameZero()
{
    QFETCH(double, scale);
    // g is the major tick step at this zoom, so every range below scales with it.
    const double g = ProTimelineRuler::tickStep(scale);
    const double labelWidth = 50;
    // Collects the frames of the major ticks flagged as labelled between from and to.
    const auto labelled = [&](double from, double to) {
        QList<double> result;
        for (const ProTimelineRuler::MajorTick &tick :
             ProTimelineRuler::majorTicks(scale, from, to, labelWidth)) {
            if (tick.labelled)
                result << tick.frame;
        }
        return result;
    };
    const QList<double> whole = labelled(0, 200 * g);
    QVERIFY(whole.size() >= 3);
    QCOMPARE(whole.first(), 0.0);
    // Labels are at least the label's width and 10 px apart on screen.
    QVERIFY((whole.at(1) - whole.at(0)) * scale >= labelWidth + 10);
    // Scrolled views see the same labelled ticks over the part they share.
    for (double from : {g * 3 + 1, g * 17.5, g * 41}) {
        // Each window starts off the tick grid or halfway between ticks. Its labels must all
        // appear in the full run, so labelling depends on the frame and not on where the view
        // begins.
        const QList<double> part = labelled(from, from + 60 * g);
        QVERIFY(!part.isEmpty());
        for (double frame : part)
            QVERIFY2(whole.contains(frame), qPrintable(QString::number(frame)));
    }
}

void tst_ProTimelineItems::rulerLabelText_data()
{
    QTest::addColumn<double>("frame");
    QTest::addColumn<QString>("text");
    // At 25 frames a second, 10000 frames are 400 s, shown as 06:40, and 90000 frames are 3600 s,
    // where an hour field appears.
    QTest::newRow("start") << 0.0 << QStringLiteral("00:00");
    QTest::newRow("400 s") << 10000.0 << QStringLiteral("06:40");
    QTest::newRow("one hour") << 90000.0 << QStringLiteral("1:00:00");
}

void tst_ProTimelineItems::rulerLabelText()
{
    QFETCH(double, frame);
    QFETCH(QString, text);
    QCOMPARE(ProTimelineFrames::framesToTime(frame).toString(), text);
}

void tst_ProTimelineItems::cursorStandsOnWholeFrames_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // The cursor's x is rounded to whole frames: negatives clamp to 0, .5 rounds up, and
    // 9000000001.4 keeps its integer part exactly in a double.
    QTest::newRow("before the start") << -3.4 << 0.0;
    QTest::newRow("half rounds up") << 12.5 << 13.0;
    QTest::newRow("less rounds down") << 12.4 << 12.0;
    QTest::newRow("far out") << 9000000001.4 << 9000000001.0;
}

void tst_ProTimelineItems::cursorStandsOnWholeFrames()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    auto *cursor = new ProTimelineSlider;
    m_scene->addItem(cursor);
    // Starting at 100 makes every row a real move, so exactly one signal is expected.
    cursor->setPos(100, 0);
    QSignalSpy moved(cursor, &ProTimelineSlider::cursorPositionChanged);
    cursor->setPos(x, 30);
    QCOMPARE(cursor->x(), expected);
    // y is forced to 0 whatever was asked for.
    QCOMPARE(cursor->y(), 0.0);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toDouble(), expected);
}

void tst_ProTimelineItems::cursorIsFoundOnlyAtItsHead()
{
    auto *cursor = new ProTimelineSlider;
    m_scene->addItem(cursor);
    cursor->setHeight(200);
    // The cursor is 5 wide, and its bounding rect runs from -5 to 10 over the full height. It
    // ignores view transformations, so its head keeps one size at any zoom.
    QCOMPARE(cursor->width(), 5.0);
    QCOMPARE(cursor->boundingRect(), QRectF(-5, 0, 15, 200));
    QVERIFY(cursor->flags() & QGraphicsItem::ItemIgnoresTransformations);
    // Only the head near the top takes hits: (2, 10) and (-4, 18) do, while (0, 30) and (2, 19.5)
    // do not, though all four lie inside the bounding rect.
    QVERIFY(cursor->contains(QPointF(2, 10)));
    QVERIFY(cursor->contains(QPointF(-4, 18)));
    QVERIFY(!cursor->contains(QPointF(0, 30)));
    QVERIFY(!cursor->contains(QPointF(2, 19.5)));
}

void tst_ProTimelineItems::snapLineOrientation()
{
    auto *line = new ProTimelineSnapLine;
    m_scene->addItem(line);
    QCOMPARE(line->orientation(), Qt::Vertical);
    line->setHeight(120);
    // 11 px thick and centred on the line; horizontal orientation swaps the axes.
    QCOMPARE(line->width(), 11.0);
    QCOMPARE(line->boundingRect(), QRectF(-5.5, 0, 11, 120));
    line->setWidth(300);
    line->setOrientation(Qt::Horizontal);
    QCOMPARE(line->height(), 11.0);
    QCOMPARE(line->boundingRect(), QRectF(0, -5.5, 300, 11));

    // The line itself in full colour, the glow fading out to the sides.
    line->setOrientation(Qt::Vertical);
    line->setHeight(120);
    line->setPos(50, 0);
    const QImage image = render(*m_scene, QRectF(0, 0, 100, 120), 1);
    const double r = image.devicePixelRatio();
    // At x 50 is the line itself. 3 px aside is the glow, not backdrop but darker green than the
    // line. 10 px aside the backdrop is untouched.
    QVERIFY(near(image.pixelColor(QPoint(50, 60) * r), 0x19A170, 6));
    const QColor glow = image.pixelColor(QPoint(47, 60) * r);
    QVERIFY(glow != Backdrop);
    QVERIFY(glow.green() < 0xA1);
    QCOMPARE(image.pixelColor(QPoint(40, 60) * r), Backdrop);
}

void tst_ProTimelineItems::dropTargetEdgesAreOneDevicePixel()
{
    auto *target = new ProTimelineDropTarget;
    m_scene->addItem(target);
    // Empty until sized.
    QCOMPARE(target->boundingRect(), QRectF());
    target->setTrackUuid(QStringLiteral("{track}"));
    target->setClipType(Enums::AudioClip);
    QCOMPARE(target->trackUuid(), QStringLiteral("{track}"));
    // clipType() comes back as an int.
    QCOMPARE(target->clipType(), int(Enums::AudioClip));
    target->setSize(20, 22);
    target->setPos(10, 4);
    // At 4 px per frame a side of one unit would be four pixels wide.
    const QImage image = render(*m_scene, QRectF(0, 0, 40, 40), 4);
    const auto isGreen = [](const QColor &c) { return c.green() > 0x60 && c.red() < 0x60; };
    const int r = int(image.devicePixelRatio());
    // At 4 px per frame, frame 10 is logical x 40, where the left side lands. Exactly r*r green
    // device pixels show up both in the 20 px strip across it at y 12 and in the 2 px around x 40.
    // So all the green in that strip sits at x 40.
    QCOMPARE(countPixels(image, QRect(30, 12, 20, 1), isGreen), r * r);
    QCOMPARE(countPixels(image, QRect(39, 12, 2, 1), isGreen), r * r);
    // (60, 4) lies on the top side, 5 frames into the 20 frame target.
    QVERIFY(countPixels(image, QRect(60, 4, 1, 1), isGreen) > 0);
}

void tst_ProTimelineItems::rowFollowsTrackAndMovesHeader()
{
    ProTimelineTrackItem *row = addRow(Enums::VideoTrack);
    QVERIFY(row->header());
    QCOMPARE(row->header()->parentWidget(), m_headers.data());
    QCOMPARE(row->header()->trackUuid(), row->trackUuid());
    QCOMPARE(row->trackType(), Enums::VideoTrack);
    // Rows sit at z 1 and span the area's full width.
    QCOMPARE(row->zValue(), 1.0);
    QCOMPARE(row->width(), m_area->width());
    row->setHeight(69.6);
    // The header follows the row's geometry rounded to whole pixels: height 69.6 gives 70 and y
    // 36.4 gives 36, with a width of 70.
    QCOMPARE(row->header()->size(), QSize(70, 70));
    row->setPos(0, 36.4);
    QCOMPARE(row->header()->pos(), QPoint(0, 36));

    m_doc->setTrackProperty(row->trackUuid(), ClipProperties::SubtrackMuted, true);
    QVERIFY(row->isSubtrackMuted());
    // The setHeader* calls pass the document's state on to the header widget.
    row->setHeaderSubtrackMuted(true);
    QVERIFY(row->header()->subtrackMuteButton()->isChecked());
    row->setHeaderSelected(true);
    QVERIFY(row->header()->isSelected());

    // A header deleted elsewhere is forgotten.
    delete row->header();
    QVERIFY(!row->header());
    // With the header gone, these calls must still go through without it.
    row->setHeight(22);
    row->setHeaderMuted(true);

    // The placeholder row has neither track nor header and lies under the rows.
    auto *placeholder = new ProTimelineTrackItem(m_area, nullptr, m_headers.data());
    QVERIFY(!placeholder->header());
    QCOMPARE(placeholder->trackUuid(), QString());
    QCOMPARE(placeholder->trackType(), Enums::UndefinedTrack);
    QVERIFY(!placeholder->isMuted());
    // The placeholder sits at z -1, beneath the rows at 1.
    QCOMPARE(placeholder->zValue(), -1.0);
}

void tst_ProTimelineItems::rowStripesOnlyWhenHighlighted_data()
{
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<double>("scale");
    QTest::newRow("row") << false << false << 1.0;
    QTest::newRow("row, highlighted") << false << true << 1.0;
    QTest::newRow("placeholder") << true << false << 1.0;
    QTest::newRow("placeholder, highlighted") << true << true << 1.0;
    QTest::newRow("row, highlighted, zoomed in") << false << true << 6.0;
}

void tst_ProTimelineItems::rowStripesOnlyWhenHighlighted()
{
    QFETCH(bool, placeholder);
    QFETCH(bool, highlighted);
    QFETCH(double, scale);
    ProTimelineTrackItem *row = placeholder
                                    ? new ProTimelineTrackItem(m_area, nullptr, m_headers.data())
                                    : addRow(Enums::AudioTrack);
    row->setHeight(22);
    row->setHighlighted(highlighted);
    QCOMPARE(row->isHighlighted(), highlighted);
    // 200 px at every zoom: at 6 px per frame that is 33.3 frames.
    const double frames = 200 / scale;
    const QImage image = render(*m_scene, QRectF(0, 0, frames, 22), scale);
    const int stripes = countPixels(image, QRect(0, 0, 200, 22),
                                    [](const QColor &c) { return near(c, 0x2C3D36, 3); });
    const int rowPixels = countPixels(image, QRect(0, 0, 200, 22),
                                      [](const QColor &c) { return near(c, 0x2F2F2F, 3); });
    if (highlighted) {
        // 13 of every 24 device pixels, whatever the zoom.
        const double share = double(stripes) / (stripes + rowPixels);
        // 13 of 24 is about 0.54, inside the 0.45 to 0.62 window.
        QVERIFY2(share > 0.45 && share < 0.62, qPrintable(QString::number(share)));
    } else {
        QCOMPARE(stripes, 0);
        // When not highlighted, every device pixel of the 200 by 22 area is the row colour: 17600
        // at ratio 2.
        QCOMPARE(rowPixels, int(200 * 22 * image.devicePixelRatio() * image.devicePixelRatio()));
    }
}

void tst_ProTimelineItems::headerPress_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<int>("started");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("ended");
    // Every press selects, and only presses at x below 15 are on the grip. A grip press ends a
    // drag on release even when none started. The drag starts once the mouse has moved
    // DragDistance px, which 4 px does not reach and 5 px does.
    QTest::newRow("press beside the grip") << 20 << 0 << 0 << false << 0;
    QTest::newRow("press beside the grip and move") << 20 << 12 << 0 << false << 0;
    QTest::newRow("grip, 3 px") << 10 << 3 << 0 << false << 1;
    QTest::newRow("grip, 4 px") << 10 << 4 << 0 << false << 1;
    QTest::newRow("grip, 5 px") << 10 << 5 << 1 << true << 1;
    QTest::newRow("grip edge, 9 px") << 14 << 9 << 1 << true << 1;
    QTest::newRow("just off the grip, 9 px") << 15 << 9 << 0 << false << 0;
}

void tst_ProTimelineItems::headerPress()
{
    QFETCH(int, pressX);
    QFETCH(int, moveBy);
    QFETCH(int, started);
    QFETCH(bool, moved);
    QFETCH(int, ended);
    auto *header =
        new ProTimelineTrackHeader(Enums::AudioTrack, QStringLiteral("{track}"), m_headers.data());
    header->setFixedSize(70, 22);
    header->move(0, 40);
    m_headers->show();
    QSignalSpy select(header, &ProTimelineTrackHeader::trackSelectClicked);
    QSignalSpy start(header, &ProTimelineTrackHeader::dragStarted);
    QSignalSpy move(header, &ProTimelineTrackHeader::dragMoved);
    QSignalSpy end(header, &ProTimelineTrackHeader::dragEnded);

    const QPoint press(pressX, 10);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, press);
    QCOMPARE(select.count(), 1);
    QCOMPARE(select.at(0).at(0).toString(), QStringLiteral("{track}"));
    for (int step = 1; step <= moveBy; ++step) {
        // Built by hand so the left button is reported as held during each 1 px step down.
        QMouseEvent event(QEvent::MouseMove, press + QPoint(0, step), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header, &event);
    }
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, press + QPoint(0, moveBy));
    QCOMPARE(start.count(), started);
    QCOMPARE(!move.isEmpty(), moved);
    if (moved) {
        // In the column's coordinates, once per move after the start.
        QCOMPARE(move.count(), moveBy - ProTimelineTrackHeader::DragDistance + 1);
        // The header's y of 40 plus the press's y of 10 plus the distance moved: 59 for a 9 px
        // drag.
        QCOMPARE(move.last().at(0).toInt(), 40 + 10 + moveBy);
    }
    QCOMPARE(end.count(), ended);
    // Neither moves nor the release select again.
    QCOMPARE(select.count(), 1);

    // The drag is over: the next press selects again.
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    QCOMPARE(select.count(), 2);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
}

void tst_ProTimelineItems::headerMuteButton()
{
    auto *header =
        new ProTimelineTrackHeader(Enums::VideoTrack, QStringLiteral("{video}"), m_headers.data());
    header->setFixedSize(70, 69);
    m_headers->show();
    QVERIFY(header->subtrackMuteButton());
    QCOMPARE(header->muteButton()->text(), QStringLiteral("M"));
    // On a video header, the mute button takes x 46 to 70 over the upper 47 px and the subtrack
    // button the lower 22.
    QCOMPARE(header->muteButton()->geometry(), QRect(46, 0, 24, 47));
    QCOMPARE(header->subtrackMuteButton()->geometry(), QRect(46, 47, 24, 22));
    QSignalSpy mute(header, &ProTimelineTrackHeader::trackMuteClicked);
    QSignalSpy subtrack(header, &ProTimelineTrackHeader::subtrackMuteClicked);
    QSignalSpy select(header, &ProTimelineTrackHeader::trackSelectClicked);

    QTest::mouseClick(header->muteButton(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 20));
    // The click is reported with the track uuid and the new checked state, and it does not select
    // the track.
    QTRY_COMPARE(mute.count(), 1);
    QCOMPARE(mute.at(0).at(0).toString(), QStringLiteral("{video}"));
    QCOMPARE(mute.at(0).at(1).toBool(), true);
    QCOMPARE(select.count(), 0);

    QTest::mouseClick(header->subtrackMuteButton(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 10));
    QTRY_COMPARE(subtrack.count(), 1);
    QCOMPARE(subtrack.at(0).at(1).toBool(), true);

    // The model's state is shown without a signal; a muted video track hides its audio's button.
    header->setMuted(false);
    header->setSubtrackMuted(false);
    header->setMuted(true);
    QVERIFY(header->muteButton()->isChecked());
    QVERIFY(header->subtrackMuteButton()->isHidden());
    // Hidden and also unchecked; unmuting shows it again.
    QVERIFY(!header->subtrackMuteButton()->isChecked());
    header->setMuted(false);
    QVERIFY(!header->subtrackMuteButton()->isHidden());
    // qWait and processEvents give any queued click signal its chance before the counts are
    // compared.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(mute.count(), 1);
    QCOMPARE(subtrack.count(), 1);

    auto *audio =
        new ProTimelineTrackHeader(Enums::AudioTrack, QStringLiteral("{audio}"), m_headers.data());
    audio->setFixedSize(70, 22);
    // An audio header has no subtrack button, and its mute button fills the 22 px height.
    QVERIFY(!audio->subtrackMuteButton());
    QCOMPARE(audio->muteButton()->geometry(), QRect(46, 0, 24, 22));
}

void tst_ProTimelineItems::headerIcons_data()
{
    QTest::addColumn<Enums::TrackType>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("subtrackIcon");
    // Only video headers have a subtrack icon; transitions share the effect icon.
    QTest::newRow("video") << Enums::VideoTrack << QStringLiteral(":/old_icons/track_video.png")
                           << QStringLiteral(":/old_icons/track_audio.png");
    QTest::newRow("audio") << Enums::AudioTrack << QStringLiteral(":/old_icons/track_audio.png")
                           << QString();
    QTest::newRow("effect") << Enums::EffectTrack << QStringLiteral(":/old_icons/track_effect.png")
                            << QString();
    QTest::newRow("transitions") << Enums::TransitionsTrack
                                 << QStringLiteral(":/old_icons/track_effect.png") << QString();
    QTest::newRow("text") << Enums::TextTrack << QStringLiteral(":/old_icons/track_text.png")
                          << QString();
}

void tst_ProTimelineItems::headerIcons()
{
    QFETCH(Enums::TrackType, type);
    QFETCH(QString, icon);
    QFETCH(QString, subtrackIcon);
    ProTimelineTrackHeader header(type, QStringLiteral("{t}"));
    QCOMPARE(header.iconPath(), icon);
    QCOMPARE(header.subtrackIconPath(), subtrackIcon);
    QVERIFY(QFile::exists(icon));
    header.setFixedSize(70, type == Enums::VideoTrack ? 69 : 22);

    // The icon is painted grey, and yellow while the track is selected.
    const auto grab = [&]() {
        // Renders the header with its window background over black, at the header's own pixel
        // ratio.
        QImage image(header.size() * header.devicePixelRatioF(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(header.devicePixelRatioF());
        image.fill(Qt::black);
        header.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    };
    // The icon column runs from x 15 to 45, over the upper 47 px of a video header or the whole 22
    // px of any other.
    const QRect iconArea(15, 0, 30, type == Enums::VideoTrack ? 47 : 22);
    QVERIFY(countPixels(grab(), iconArea, [](const QColor &c) { return near(c, 0xA7A7A7, 8); }) >
            5);
    header.setSelected(true);
    QVERIFY(countPixels(grab(), iconArea, [](const QColor &c) { return near(c, 0xFFCF0C, 8); }) >
            5);
    // The grip's dots at x 9.5.
    QVERIFY(countPixels(grab(), QRect(8, 0, 3, iconArea.height()),
                        [](const QColor &c) { return near(c, 0x4C4C4C, 10); }) > 0);
}

void tst_ProTimelineItems::sheet()
{
    // Every kind of clip on its row, in its states, then the ruler at three zoom levels, and a
    // column of headers.
    struct Entry
    {
        Enums::ClipType type;
        QString title;
        double left;
        double right;
        bool crossFade;
        bool selected;
        bool muted;
    };
    const QString longTitle = QStringLiteral("Holiday by the sea, the whole afternoon.mov");
    // Each entry gives a clip kind, its title, left and right transition lengths in frames, and
    // whether the transitions are cross-fades, whether the clip is selected and whether its track
    // is muted.
    const QList<Entry> entries = {
        {Enums::VideoClip, QStringLiteral("Walk"), 12, 0, false, false, false},
        {Enums::VideoClip, longTitle, 12, 20, false, true, false},
        {Enums::VideoClip, QStringLiteral("Cross"), 15, 15, true, false, false},
        {Enums::PhotoClip, QStringLiteral("Beach"), 10, 10, false, false, false},
        {Enums::PhotoClip, QStringLiteral("Muted photo"), 10, 0, false, false, true},
        {Enums::ColorClip, QStringLiteral("Red"), 0, 0, false, false, false},
        {Enums::AudioClip, QStringLiteral("Song of the sea.mp3"), 20, 20, false, false, false},
        {Enums::AudioClip, QStringLiteral("Selected song"), 20, 0, false, true, false},
        {Enums::EffectClip, QStringLiteral("Blur"), 0, 0, false, false, false},
        {Enums::TextClip, QStringLiteral("Title"), 0, 0, false, false, false},
        {Enums::TransitionClip, QString(), 0, 0, false, false, false},
    };
    const double scale = 2;
    double y = 7;
    QHash<Enums::ClipType, ProTimelineTrackItem *> rows;
    for (const Entry &entry : entries) {
        ProTimelineTrackItem *row = nullptr;
        const Enums::TrackType trackType = Document::trackTypeFor(entry.type);
        // Every entry gets a new row, sized to the default height of its clip kind.
        row = addRow(trackType);
        if (entry.muted)
            m_doc->setTrackProperty(row->trackUuid(), ClipProperties::Muted, true);
        const QString uuid = addClip(entry.type, 10, 110, row->trackUuid());
        ProTimelineClipItem *item = addItem(row, uuid, 110);
        const double h = ProTimelineClipItem::defaultHeight(entry.type);
        row->setHeight(h);
        row->setPos(0, y);
        // Rows start at y 7 with 7 px between them, so y always ends at the top of the next free
        // slot.
        y += h + 7;
        item->setCustomTitle(entry.title);
        item->setLeftTransition(
            fade(entry.left, entry.crossFade ? QStringLiteral("{a}") : QString()));
        item->setRightTransition(
            fade(entry.right, entry.crossFade ? QStringLiteral("{b}") : QString()));
        if (entry.selected) {
            // Clearing first leaves only the last selected entry, the "Selected song" clip,
            // selected when drawn.
            m_scene->clearSelection();
            item->setSelected(true);
        }
        // A later row of the same kind replaces an earlier one, so the audio entry is the
        // "Selected song" row, which receives the one frame clip at frame 135.
        rows.insert(entry.type, row);
    }
    // A narrow clip, a highlighted row with a drop target, the placeholder row.
    ProTimelineTrackItem *narrowRow = rows.value(Enums::AudioClip);
    addItem(narrowRow, addClip(Enums::AudioClip, 135, 1, narrowRow->trackUuid()), 1);
    ProTimelineTrackItem *target = addRow(Enums::AudioTrack);
    target->setHeight(22);
    target->setPos(0, y);
    target->setHighlighted(true);
    auto *drop = new ProTimelineDropTarget(target);
    drop->setSize(60, 22);
    drop->setPos(40, 0);
    // The target row's 22 px plus a 7 px gap.
    y += 29;
    auto *placeholder = new ProTimelineTrackItem(m_area, nullptr, m_headers.data());
    placeholder->setHeight(7);
    placeholder->setPos(0, y);
    placeholder->setHighlighted(true);
    y += 14;
    m_area->setBrush(QColor(0x29, 0x29, 0x29));
    // The area shrinks or grows to the stacked content's height.
    m_area->setHeight(y);
    auto *snap = new ProTimelineSnapLine;
    m_scene->addItem(snap);
    snap->setPos(120, 0);
    snap->setHeight(y);
    // z 30 keeps the snap line over every row and clip.
    snap->setZValue(30);

    const double ratio = qApp->devicePixelRatio();
    const QImage clips = render(*m_scene, QRectF(0, 0, 150, y), scale);

    // Rulers with their cursor at three zoom levels, over a fresh scene each.
    QList<QImage> rulers;
    for (double zoom : {12.0, 2.0, 0.05}) {
        QGraphicsScene rulerScene;
        auto *ruler = new ProTimelineRuler;
        rulerScene.addItem(ruler);
        // The ruler is 300/zoom + 100 frames wide, while the render takes 300/zoom frames at zoom
        // px per frame, always 300 px; the cursor lands at 150 px.
        ruler->setWidth(300 / zoom + 100);
        auto *cursor = new ProTimelineSlider(ruler);
        cursor->setZValue(15);
        cursor->setHeight(35);
        cursor->setPos(150 / zoom, 0);
        rulers << render(rulerScene, QRectF(0, 0, 300 / zoom, 35), zoom);
    }

    // Headers of every track type, the second selected, the third muted.
    QWidget column;
    column.setAttribute(Qt::WA_StyledBackground, true);
    column.setStyleSheet(QStringLiteral("background: #292929"));
    column.resize(70, 250);
    int hy = 7;
    int index = 0;
    for (Enums::TrackType type : {Enums::VideoTrack, Enums::AudioTrack, Enums::VideoTrack,
                                  Enums::EffectTrack, Enums::TextTrack}) {
        auto *header = new ProTimelineTrackHeader(type, QStringLiteral("{h}"), &column);
        const int h = type == Enums::VideoTrack ? 69 : 22;
        header->setFixedSize(70, h);
        header->move(0, hy);
        header->setSelected(index == 1);
        header->setMuted(index == 2);
        hy += h + 7;
        ++index;
    }
    // The column is cut to the headers' total height.
    column.resize(70, hy);
    QImage headers(column.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    headers.setDevicePixelRatio(ratio);
    headers.fill(QColor(0x29, 0x29, 0x29));
    column.render(&headers, QPoint(), QRegion(), QWidget::DrawChildren);

    // 70 px of headers, a 10 px gap, 150 frames at 2 px per frame and a 20 px margin make 400. The
    // height adds three 35 px rulers with 10 px gaps below the clips.
    const int width = 70 + 10 + int(150 * scale) + 20;
    const int height = int(y) + 20 + 3 * (35 + 10) + 10;
    QImage page(QSize(qMax(width, 330), qMax(height, hy + 20)) * ratio,
                QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(ratio);
    page.fill(QColor(0x1D, 0x1D, 0x1D));
    QPainter p(&page);
    p.drawImage(QPoint(10, 10), headers);
    p.drawImage(QPoint(90, 10), clips);
    int ry = int(y) + 20;
    for (const QImage &ruler : rulers) {
        p.drawImage(QPoint(10, ry), ruler);
        ry += 45;
    }
    p.end();
    // One file per rounded device pixel ratio; if saving fails, the slot fails with the path.
    const QString path =
        QStringLiteral(VVE_SHEET_DIR "/protimeline_items_sheet_%1x.png").arg(qRound(ratio));
    QVERIFY2(page.save(path), qPrintable(path));
}

int main(int argc, char **argv)
{
    // Makes QStandardPaths point at its test locations for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    const LoggerHome home;
    home.enter(QStringLiteral("tst_protimelineitems"));
    // Fake speakers are installed before the Application exists.
    TestSound::installFakeSpeakers();
    Application app(argc, argv);
    // Test windows closing must not end the application between slots.
    app.setQuitOnLastWindowClosed(false);
    app.ui();
    tst_ProTimelineItems test;
    const int result = QTest::qExec(&test, argc, argv);
    // The audio backend is cleared once the slots have run, before the application goes out of
    // scope.
    plat::audio::setBackend(nullptr);
    return result;
}

#include "tst_protimelineitems.moc"
