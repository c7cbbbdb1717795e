/*
 * Tests the picture-in-picture overlay edits of LinkedClipsPage and of PipPage, which derives from
 * it, against a real Document built by LinkedFixture. Each test makes a fresh fixture: a project
 * whose owner clip lies on the main track, with library items of assorted sizes. It then drives
 * the page's create, change and remove edits and checks the document's clips, the owner's
 * LinkedClips list, the overlay geometry and the undo stack. OpenLinkedPage opens the protected
 * edits and counts reloads instead of rebuilding anything. The later tests show a PipPage, click
 * its mode buttons and check the message box, the library view, file drops and the player binding.
 */
#include "../../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "messagecapture.h"
#include "programtestmain.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "topleveldriver.h"
#include "ui/library/medialibraryview.h"
#include "ui/player/player.h"
#include "ui/player/playerpiplogic.h"
#include "ui/properties/linkedclipspage.h"
#include "ui/properties/pippage.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QLoggingCategory>
#include <QScopedPointer>
#include <QTest>
#include <QUndoStack>
#include <cmath>

using ClipProperties::PiPGeometryStruct;
using DocTest::sec;

namespace {

// The size goes into the ImageSize property, not into DocTest::item, which gets QSize(). A length
// is set only for positive seconds, so photos passed 0 get a default Time(). The title repeats the
// uuid, and the item sits in exactly one folder.
MediaLibraryItem mediaItem(Enums::ClipType type, const QString &uuid, double seconds, QSize size,
                           int rotation = 0, const QString &folder = MediaFolderUuid)
{
    MediaLibraryItem it =
        DocTest::item(type, uuid, seconds > 0 ? sec(seconds) : Time(), QSize(), rotation);
    // A size with a zero side is stored as it is: the page must cope with it.
    it.properties.insert(QStringLiteral("ImageSize"), size);
    it.folders = QStringList{folder};
    it.title = uuid;
    return it;
}

// Reads the overlay's PiPGeometry property. If the property is missing, QVariant::value yields a
// default-constructed struct.
PiPGeometryStruct geometryOf(const QSharedPointer<DocClip> &clip)
{
    return clip->property(ClipProperties::PiPGeometry).value<PiPGeometryStruct>();
}

// Absolute tolerance of 1e-9, used for geometry values derived from ratios such as 0.4 * 16 / 9.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// The owner's overlay uuids, in list order. If the property is missing, toStringList gives an
// empty list.
QStringList linkedOf(const QSharedPointer<DocClip> &clip)
{
    return clip->property(ClipProperties::LinkedClips).toStringList();
}

// The base page with its protected edits open to the tests.
class OpenLinkedPage : public LinkedClipsPage
{
public:
    using LinkedClipsPage::changeLinkedClip;
    using LinkedClipsPage::createLinkedClip;
    using LinkedClipsPage::folderOfLinkedClip;
    using LinkedClipsPage::libraryIndexOf;
    using LinkedClipsPage::linkedClipsInFolders;
    using LinkedClipsPage::removeLinkedClip;
    // Count of reloadLinkedClips calls. Tests reset it and then check how many reloads each event
    // caused.
    int reloads = 0;

protected:
    // Replaces the page's real reload with a counter, so the tests can see exactly when the base
    // page asks for a reload.
    void reloadLinkedClips() override { ++reloads; }
};

} // namespace

// A project whose 10 s video "owner" lies on the main track from 0, with videos and photos of
// several shapes in the media folder and one picture in the stickers folder.
struct LinkedFixture
{
    // The media items lie in `folder`: elsewhere than the media folder, the page lists none.
    explicit LinkedFixture(const QString &folder = MediaFolderUuid)
        : doc(DocTest::newProject(nullptr, Enums::Simple))
    {
        // Two 16:9 videos of 10 s and 20 s, a 4:3 photo, a 1:2 portrait photo, a 16:9 video turned
        // 90 degrees and a photo with zero height, all in `folder`. A 100x100 sticker always goes
        // in the stickers folder.
        DocTest::addToLibrary(
            doc.data(),
            {mediaItem(Enums::VideoClip, QStringLiteral("{v169}"), 10, QSize(1920, 1080), 0,
                       folder),
             mediaItem(Enums::VideoClip, QStringLiteral("{v20}"), 20, QSize(1920, 1080), 0, folder),
             mediaItem(Enums::PhotoClip, QStringLiteral("{p43}"), 0, QSize(800, 600), 0, folder),
             mediaItem(Enums::PhotoClip, QStringLiteral("{portrait}"), 0, QSize(540, 1080), 0,
                       folder),
             mediaItem(Enums::VideoClip, QStringLiteral("{turned}"), 10, QSize(1920, 1080), 90,
                       folder),
             mediaItem(Enums::PhotoClip, QStringLiteral("{flat}"), 0, QSize(640, 0), 0, folder),
             mediaItem(Enums::PhotoClip, QStringLiteral("{sticker}"), 0, QSize(100, 100), 0,
                       StickersFolderUuid)});
        // The owner is the 10 s "{v169}" clip from 0 to 10 s. Every expected overlay length below
        // is cut at this 10 s end.
        owner = doc->clip(doc->addClip(Enums::VideoClip, doc->mainVideoTrack(true),
                                       QStringLiteral("{v169}"), Time(0), sec(10)));
        // Clearing the stack makes undoCount start at 0, so each test counts only the steps its
        // own page edits push.
        doc->undoStack()->clear();
        // The base page follows the owner from construction on, so tests can edit through it at
        // once.
        follow(&base);
    }

    // Works for both OpenLinkedPage and PipPage. The page gets no player, then the document, and
    // only then the owner clip.
    template <typename Page> void follow(Page *page)
    {
        page->setPlayer(nullptr);
        page->onAppDocumentChanged(doc.data());
        page->setClip(owner);
    }

    int undoCount() const { return doc->undoStack()->count(); }
    // Text of the step the next undo would revert, or an empty string when nothing can be undone.
    QString undoText() const
    {
        const QUndoStack *stack = doc->undoStack();
        return stack->index() > 0 ? stack->text(stack->index() - 1) : QString();
    }
    // Asks the library model's IsUsedRole for the item with this uuid.
    bool isUsed(const QString &item) const
    {
        return doc->mediaLibraryModel()->dataForUuid(item, MediaLibraryModel::IsUsedRole).toBool();
    }

    // Declared before owner and base, so the page and the owner clip are destroyed before the
    // document.
    QScopedPointer<Document> doc;
    QSharedPointer<DocClip> owner;
    // A page of the base kind following the owner, with its edits open.
    OpenLinkedPage base;
};

// Each slot builds its own LinkedFixture, so no document state carries from one test to the next.
// Each `_data` slot feeds rows to the slot of the same name.
class TestLinkedClipsPage : public QObject
{
    Q_OBJECT

private slots:
    // An overlay made from an item: where it starts, how long it lasts, its trim and placement.
    void createdOverlay_data()
    {
        // Times are in seconds; width and height are fractions of the frame.
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("rightTrim"); // -1: the clip has no trim of its own
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // About 0.711: the height stays 0.4 and the width is the height times the 16:9 aspect.
        const double wide = 0.4 * 16.0 / 9.0;
        // The 10 s source placed at 2 s can show only up to the owner's 10 s end: 8 s, with 2 s
        // trimmed off its right.
        QTest::newRow("16:9 video at 2 s") << "{v169}" << 2.0 << 2.0 << 8.0 << 2.0 << wide << 0.4;
        // Same 8 s window, but from a 20 s source, so 20 - 8 = 12 s is trimmed off the right.
        QTest::newRow("20 s video") << "{v20}" << 2.0 << 2.0 << 8.0 << 12.0 << wide << 0.4;
        // A photo has no length of its own. It fills the 8 s up to the owner's end and gets no
        // trim property.
        QTest::newRow("photo") << "{p43}" << 2.0 << 2.0 << 8.0 << -1.0 << 0.4 * 4 / 3 << 0.4;
        // With an aspect of 0.5 the width stays 0.4 and the height becomes 0.4 / 0.5 = 0.8. The
        // shorter side is the one held at 0.4.
        QTest::newRow("portrait 0.5") << "{portrait}" << 0.0 << 0.0 << 10.0 << -1.0 << 0.4 << 0.8;
        // A 90 degree turn makes the aspect 9:16, so the width is 0.4 and the height about 0.711.
        // From 5 s it lasts 5 s, trimming 5 s of the 10 s source.
        QTest::newRow("turned 90")
            << "{turned}" << 5.0 << 5.0 << 5.0 << 5.0 << 0.4 << 0.4 * 16.0 / 9.0;
        // An item with a zero side counts as aspect 1, giving a 0.4 square that runs from 1 s to
        // the 10 s end.
        QTest::newRow("zero height") << "{flat}" << 1.0 << 1.0 << 9.0 << -1.0 << 0.4 << 0.4;
        // A negative time is clamped to the owner's start, so the photo covers the owner's whole
        // 10 s.
        QTest::newRow("before the owner")
            << "{p43}" << -3.0 << 0.0 << 10.0 << -1.0 << 0.4 * 4 / 3 << 0.4;
    }

    void createdOverlay()
    {
        QFETCH(QString, item);
        QFETCH(double, at);
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        // The item must start unused, so the later isUsed check shows that the creation itself
        // marked it.
        QVERIFY(!f.isUsed(item));
        const QSharedPointer<DocClip> overlay = page.createLinkedClip(sec(at), item);
        QVERIFY(overlay);
        // The whole creation is exactly one undo step.
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.undoText(), QStringLiteral("Crete pip"));
        // Negative request times land at 0; all others land where they were asked.
        QCOMPARE(overlay->position(), sec(at < 0 ? 0 : at));
        // QTEST compares the position in seconds (ticks / TicksPerSecond) with the row's "start"
        // column.
        QTEST(overlay->position().ticks() / double(Time::TicksPerSecond), "start");
        QTEST(overlay->duration().ticks() / double(Time::TicksPerSecond), "length");
        QFETCH(double, rightTrim);
        // -1 marks the photo rows, which must have no RightTrimSize property at all.
        if (rightTrim < 0)
            QVERIFY(!overlay->property(ClipProperties::RightTrimSize).isValid());
        else
            QCOMPARE(overlay->rightTrim(), sec(rightTrim));
        QCOMPARE(overlay->property(ClipProperties::PiP).toBool(), true);
        const PiPGeometryStruct g = geometryOf(overlay);
        // Zero-sized items must still give finite numbers, not a division by zero.
        QVERIFY(std::isfinite(g.width) && std::isfinite(g.height));
        // Every new overlay starts at x 0.6 and y 0.5, whatever its item.
        QVERIFY(near(g.x, 0.6));
        QVERIFY(near(g.y, 0.5));
        QFETCH(double, width);
        QFETCH(double, height);
        QVERIFY2(near(g.width, width), qPrintable(QString::number(g.width)));
        QVERIFY2(near(g.height, height), qPrintable(QString::number(g.height)));
        QCOMPARE(g.shape, Enums::PiPShapeType::SourceAspect);
        // The owner lists only the new overlay, and the overlay lies on a different track from the
        // owner.
        QCOMPARE(linkedOf(f.owner), QStringList{overlay->uuid()});
        QVERIFY(f.doc->trackOfClip(overlay->uuid()) != f.doc->trackOfClip(f.owner->uuid()));
        // Its media is never dropped as unused while the overlay shows it.
        QVERIFY(f.isUsed(item));
        // One undo takes the whole creation back.
        f.doc->undoStack()->undo();
        // The single undo removes both the clip and the owner's link to it.
        QVERIFY(!f.doc->clip(overlay->uuid()));
        QVERIFY(linkedOf(f.owner).isEmpty());
    }

    // Nothing is made, and no undo step is left, where no overlay can be.
    void refusedCreation_data()
    {
        // "warns" says whether a warning containing "shorter than one frame" is expected.
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("at");
        QTest::addColumn<bool>("warns");
        // At 10 s nothing of the owner remains. At 9.99 s only 0.01 s remains, and the rows expect
        // the same warning.
        QTest::newRow("at the owner's end") << "{p43}" << 10.0 << true;
        QTest::newRow("under one frame left") << "{p43}" << 9.99 << true;
        QTest::newRow("beyond the owner") << "{p43}" << 30.0 << true;
        // Unknown and empty items are refused without that warning.
        QTest::newRow("unknown item") << "{nothing}" << 2.0 << false;
        QTest::newRow("empty item") << "" << 2.0 << false;
    }

    void refusedCreation()
    {
        QFETCH(QString, item);
        QFETCH(double, at);
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        // Collects the messages emitted while it lives, so the warning can be checked after the
        // refused call.
        MessageCapture capture;
        QVERIFY(!page.createLinkedClip(sec(at), item));
        QCOMPARE(f.undoCount(), 0);
        QVERIFY(linkedOf(f.owner).isEmpty());
        QFETCH(bool, warns);
        // The warning's presence must match the row's flag exactly, in both directions.
        QCOMPARE(!capture.warnings.filter(QStringLiteral("shorter than one frame")).isEmpty(),
                 warns);
    }

    void withoutOwnerNothingIsMade()
    {
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        // No owner clip means no creation.
        page.setClip(nullptr);
        QVERIFY(!page.createLinkedClip(sec(1), QStringLiteral("{p43}")));
        page.setClip(f.owner);
        // The owner is set again but the document is taken away, which must also refuse creation.
        page.onAppDocumentChanged(nullptr);
        QVERIFY(!page.createLinkedClip(sec(1), QStringLiteral("{p43}")));
        QCOMPARE(f.undoCount(), 0);
    }

    // An overlay changed to another item: its placement adapts to the new proportions.
    void changedGeometry_data()
    {
        // Every row starts from a "{v169}" overlay at 2 s (width about 0.711, height 0.4). It sets
        // x and shape, then changes the overlay to `item`.
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        const double wide = 0.4 * 16.0 / 9.0;
        const int source = int(Enums::PiPShapeType::SourceAspect);
        // At 0.9 a 4:3 width from the height would reach past the right edge: height follows.
        QTest::newRow("near the edge keeps the width")
            << source << 0.9 << "{p43}" << wide << wide * 3.0 / 4.0;
        // At x 0.5 the height 0.4 is kept and the width becomes 0.4 * 4 / 3, about 0.533.
        QTest::newRow("in the middle keeps the height")
            << source << 0.5 << "{p43}" << 0.4 * 4 / 3 << 0.4;
        // An item with the same 16:9 aspect leaves both sides as they were, even at 0.9.
        QTest::newRow("same aspect") << source << 0.9 << "{v20}" << wide << 0.4;
        // A circle keeps its width and height whatever the new item's aspect.
        QTest::newRow("circle keeps all")
            << int(Enums::PiPShapeType::Circle) << 0.9 << "{p43}" << wide << 0.4;
        // A zero-height item counts as aspect 1: height 0.4, so width 0.4.
        QTest::newRow("zero height item") << source << 0.5 << "{flat}" << 0.4 << 0.4;
    }

    void changedGeometry()
    {
        QFETCH(int, shape);
        QFETCH(double, x);
        QFETCH(QString, item);
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        QSharedPointer<DocClip> overlay = page.createLinkedClip(sec(2), QStringLiteral("{v169}"));
        PiPGeometryStruct g = geometryOf(overlay);
        g.x = x;
        g.shape = Enums::PiPShapeType(shape);
        // The geometry is changed before `before` is taken, so the count below sees only the
        // change's own step.
        f.doc->setClipProperty(overlay->uuid(), ClipProperties::PiPGeometry,
                               QVariant::fromValue(g));
        const int before = f.undoCount();
        // Returns the replacement clip. It must push exactly one "Change pip" step and carry over
        // x and shape.
        const QSharedPointer<DocClip> next = page.changeLinkedClip(overlay, item);
        QVERIFY(next);
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.undoText(), QStringLiteral("Change pip"));
        const PiPGeometryStruct after = geometryOf(next);
        QFETCH(double, width);
        QFETCH(double, height);
        QVERIFY2(near(after.width, width), qPrintable(QString::number(after.width)));
        QVERIFY2(near(after.height, height), qPrintable(QString::number(after.height)));
        QVERIFY(near(after.x, x));
        QCOMPARE(int(after.shape), shape);
    }

    // The replacement takes the old overlay's place, times and title; one undo restores it.
    void replacementKeepsPlace()
    {
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        // Three overlays put the replaced one in the middle of the owner's list, so keeping its
        // index is actually checked.
        const QSharedPointer<DocClip> sticker =
            page.createLinkedClip(sec(1), QStringLiteral("{sticker}"));
        QSharedPointer<DocClip> overlay = page.createLinkedClip(sec(2), QStringLiteral("{v20}"));
        const QSharedPointer<DocClip> last = page.createLinkedClip(sec(3), QStringLiteral("{p43}"));
        // The overlay is moved to 3 s for 4 s and given a custom title. The replacement must
        // inherit both.
        f.doc->setClipPropertyUndoable(overlay->uuid(), ClipProperties::PosDurationPair,
                                       QVariant::fromValue(TimePair{sec(3), sec(4)}));
        f.doc->setClipPropertyUndoable(overlay->uuid(), ClipProperties::CustomTitle,
                                       QStringLiteral("Mine"));
        const QStringList before = linkedOf(f.owner);
        const PiPGeometryStruct geometry = geometryOf(overlay);
        const int steps = f.undoCount();

        const QSharedPointer<DocClip> next =
            page.changeLinkedClip(overlay, QStringLiteral("{turned}"));
        // The replacement is a new clip, and the old one leaves the document.
        QVERIFY(next && next != overlay);
        QCOMPARE(f.undoCount(), steps + 1);
        QVERIFY(!f.doc->clip(overlay->uuid()));
        QCOMPARE(linkedOf(f.owner), (QStringList{sticker->uuid(), next->uuid(), last->uuid()}));
        QCOMPARE(next->position(), sec(3));
        QCOMPARE(next->duration(), sec(4));
        // The 10 s "{turned}" source shows 4 s, so 10 - 4 = 6 s is trimmed off its right.
        QCOMPARE(next->rightTrim(), sec(6));
        QCOMPARE(next->property(ClipProperties::CustomTitle).toString(), QStringLiteral("Mine"));
        QCOMPARE(next->property(ClipProperties::PiP).toBool(), true);
        // 16:9 turned is 9:16: at 0.6 the recomputed width fits, so the height stays.
        QVERIFY(near(geometryOf(next).height, geometry.height));
        QVERIFY(f.isUsed(QStringLiteral("{turned}")));

        // One undo brings back the old overlay at its moved position and restores the list order.
        f.doc->undoStack()->undo();
        QVERIFY(!f.doc->clip(next->uuid()));
        QVERIFY(f.doc->clip(overlay->uuid()));
        QCOMPARE(linkedOf(f.owner), before);
        QCOMPARE(f.doc->clip(overlay->uuid())->position(), sec(3));
    }

    // The item the overlay already shows changes nothing, and pushes nothing.
    void sameItemChangesNothing()
    {
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        const QSharedPointer<DocClip> overlay =
            page.createLinkedClip(sec(2), QStringLiteral("{v169}"));
        const int steps = f.undoCount();
        // Changing to the item already shown returns the same overlay and pushes nothing.
        QCOMPARE(page.changeLinkedClip(overlay, QStringLiteral("{v169}")), overlay);
        QCOMPARE(f.undoCount(), steps);
        // An empty item or a null overlay returns null, also without a push.
        QVERIFY(!page.changeLinkedClip(overlay, QString()));
        QVERIFY(!page.changeLinkedClip(nullptr, QStringLiteral("{p43}")));
        QCOMPARE(f.undoCount(), steps);
    }

    void removeTakesOnlyListedClips()
    {
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        const QSharedPointer<DocClip> overlay =
            page.createLinkedClip(sec(2), QStringLiteral("{v169}"));
        // This photo is added straight onto a track above the main one and never enters the
        // owner's list.
        const QString stray =
            f.doc->addClip(Enums::PhotoClip, f.doc->videoTrackAbove(f.doc->mainVideoTrack()),
                           QStringLiteral("{p43}"), sec(1), sec(1));
        const int steps = f.undoCount();
        // Neither an unlisted clip nor an unknown uuid is removed or pushes a step.
        page.removeLinkedClip(stray);
        page.removeLinkedClip(QStringLiteral("{no-such-clip}"));
        QCOMPARE(f.undoCount(), steps);
        // A listed overlay is removed in one "Remove pip" step, and undo links it to the owner
        // again.
        page.removeLinkedClip(overlay->uuid());
        QCOMPARE(f.undoCount(), steps + 1);
        QCOMPARE(f.undoText(), QStringLiteral("Remove pip"));
        QVERIFY(!f.doc->clip(overlay->uuid()));
        QVERIFY(linkedOf(f.owner).isEmpty());
        f.doc->undoStack()->undo();
        QVERIFY(f.doc->clip(overlay->uuid()));
        QCOMPARE(linkedOf(f.owner), QStringList{overlay->uuid()});
    }

    // Overlays by folder, and the folder of an item removed from the library.
    void linkedClipsByFolder()
    {
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        const QSharedPointer<DocClip> sticker =
            page.createLinkedClip(sec(1), QStringLiteral("{sticker}"));
        const QSharedPointer<DocClip> pip = page.createLinkedClip(sec(2), QStringLiteral("{p43}"));
        // Overlays are filtered by their item's folder and keep list order, so the sticker made
        // first comes before the photo.
        QCOMPARE(page.linkedClipsInFolders({MediaFolderUuid}), QList<QSharedPointer<DocClip>>{pip});
        QCOMPARE(page.linkedClipsInFolders({StickersFolderUuid, MediaFolderUuid}),
                 (QList<QSharedPointer<DocClip>>{sticker, pip}));
        // An empty folder set matches no overlay.
        QVERIFY(page.linkedClipsInFolders({}).isEmpty());
        // If the item's folder is not among those given, the result is an empty string.
        QCOMPARE(page.folderOfLinkedClip(pip, {IconsFolderUuid}), QString());
        MediaLibraryModel *model = f.doc->mediaLibraryModel();
        const int row = model->indexOfUuid(QStringLiteral("{p43}")).row();
        // The item is moved into the removed-items folder by editing the model's items directly.
        // The next line then expects MediaFolderUuid, even though that folder was not passed.
        model->items()[row].folders = QStringList{RemovedItemsFolderUuid};
        QCOMPARE(page.folderOfLinkedClip(pip, {StickersFolderUuid}), MediaFolderUuid);
        // A null clip has no library index.
        QVERIFY(!page.libraryIndexOf(nullptr).isValid());
    }

    void aspectRatioOfItems_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<double>("aspect");
        // A turn of 90 or 270 degrees swaps the sides; 180 does not. A missing size or a zero side
        // gives 1.0.
        QTest::newRow("wide") << QSize(1920, 1080) << 0 << 16.0 / 9.0;
        QTest::newRow("turned") << QSize(1920, 1080) << 270 << 9.0 / 16.0;
        QTest::newRow("half turn") << QSize(1920, 1080) << 180 << 16.0 / 9.0;
        QTest::newRow("no size") << QSize() << 0 << 1.0;
        QTest::newRow("zero height") << QSize(640, 0) << 0 << 1.0;
        QTest::newRow("zero width") << QSize(0, 480) << 0 << 1.0;
    }

    void aspectRatioOfItems()
    {
        QFETCH(QSize, size);
        QFETCH(int, rotation);
        MediaLibraryItem item =
            DocTest::item(Enums::PhotoClip, QStringLiteral("{x}"), Time(), QSize(), rotation);
        // For QSize() isEmpty is true and isValid false, so ImageSize is left out. For 640x0 or
        // 0x480 isValid is true, so the zero-sided size is stored.
        if (!size.isEmpty() || size.isValid())
            item.properties.insert(QStringLiteral("ImageSize"), size);
        // itemAspectRatio is static and needs no page or document.
        QTEST(LinkedClipsPage::itemAspectRatio(item), "aspect");
    }

    // The base page reloads on a change of the owner's list only while it is visible.
    void hiddenPageIgnoresListChanges()
    {
        LinkedFixture f;
        OpenLinkedPage &page = f.base;
        page.reloads = 0;
        // While the page is hidden, a change to the owner's list causes no reload.
        page.createLinkedClip(sec(2), QStringLiteral("{p43}"));
        QCOMPARE(page.reloads, 0);
        // Showing the page reloads once.
        page.show();
        QCOMPARE(page.reloads, 1);
        // Once visible, each list change reloads, and so does clearing the owner.
        page.createLinkedClip(sec(3), QStringLiteral("{v20}"));
        QCOMPARE(page.reloads, 2);
        page.setClip(nullptr);
        QCOMPARE(page.reloads, 3);
    }

    // ---------------------------------------------------------------------------------------
    // The picture-in-picture page

    void emptyLibraryTellsTheUser()
    {
        // With the media items in the icons folder, the PiP page lists none; the sticker is in the
        // stickers folder.
        LinkedFixture f(IconsFolderUuid);
        PipPage page;
        f.follow(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
        QCOMPARE(page.libraryView()->model()->rowCount(), 0);
        QString shown;
        // Handles the message box when it opens: it records the text and closes the box with
        // done(1).
        TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
            shown = box->textLabel()->text();
            box->done(1);
        });
        // Clicking the mode button whose data is true, with an empty library, shows the message.
        // The mode falls back to false and nothing is pushed.
        QTest::mouseClick(page.modeGroup()->buttonByData(true), Qt::LeftButton);
        QTRY_VERIFY(driver.done());
        QCOMPARE(shown, QStringLiteral("Media library is empty."));
        QCOMPARE(page.modeGroup()->checkedData().toBool(), false);
        QCOMPARE(f.undoCount(), 0);
        QVERIFY(linkedOf(f.owner).isEmpty());
    }

    void chooseFromLibraryUsesFirstItem()
    {
        LinkedFixture f;
        PipPage page;
        f.follow(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
        // The shown page is expected to be 400 pixels wide.
        QCOMPARE(page.width(), 400);
        QAbstractItemModel *model = page.libraryView()->model();
        // Videos and photos of the media folder only.
        QCOMPARE(model->rowCount(), 6);
        // Nothing is selected in the view before the mode is switched on.
        QVERIFY(!page.libraryView()->currentIndex().isValid());
        const QString first = model->index(0, 0).data(MediaLibraryModel::UuidRole).toString();
        // Switching on with no selection makes the overlay from row 0, selects that row and pushes
        // one step.
        QTest::mouseClick(page.modeGroup()->buttonByData(true), Qt::LeftButton);
        QTRY_VERIFY(page.currentLinkedClip());
        QCOMPARE(page.currentLinkedClip()->libraryUuid(), first);
        QCOMPARE(linkedOf(f.owner), QStringList{page.currentLinkedClip()->uuid()});
        QCOMPARE(page.libraryView()->currentIndex().row(), 0);
        QCOMPARE(page.modeGroup()->checkedData().toBool(), true);
        QCOMPARE(f.undoCount(), 1);

        // Another item replaces the overlay; "No Picture in Picture" removes it.
        const QModelIndex second = model->index(1, 0);
        // A click on another row replaces the overlay in a second step.
        page.onViewClicked(second);
        QCOMPARE(page.currentLinkedClip()->libraryUuid(),
                 second.data(MediaLibraryModel::UuidRole).toString());
        QCOMPARE(f.undoCount(), 2);
        // The button whose data is false removes the overlay with a "Remove pip" step and unchecks
        // the mode.
        QTest::mouseClick(page.modeGroup()->buttonByData(false), Qt::LeftButton);
        QTRY_VERIFY(!page.currentLinkedClip());
        QVERIFY(linkedOf(f.owner).isEmpty());
        QCOMPARE(f.undoText(), QStringLiteral("Remove pip"));
        QCOMPARE(page.modeGroup()->checkedData().toBool(), false);
    }

    // "No Picture in Picture" removes the page's overlay and leaves the stickers.
    void noPipKeepsStickers()
    {
        LinkedFixture f;
        OpenLinkedPage &base = f.base;
        const QSharedPointer<DocClip> sticker =
            base.createLinkedClip(sec(1), QStringLiteral("{sticker}"));
        const QSharedPointer<DocClip> pip = base.createLinkedClip(sec(2), QStringLiteral("{p43}"));
        // The page is made after both overlays exist. Once shown it picks the media-folder photo
        // as its overlay, not the sticker.
        PipPage page;
        f.follow(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
        QCOMPARE(page.currentLinkedClip(), pip);
        QCOMPARE(page.modeGroup()->checkedData().toBool(), true);
        // Switching off removes only that overlay; the sticker stays linked and in the document.
        QTest::mouseClick(page.modeGroup()->buttonByData(false), Qt::LeftButton);
        QTRY_VERIFY(!page.currentLinkedClip());
        QCOMPARE(linkedOf(f.owner), QStringList{sticker->uuid()});
        QVERIFY(f.doc->clip(sticker->uuid()));
    }

    void acceptsOnlyVideoDrops_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("accepted");
        // The only accepted row is the list whose files all end in mov, in any letter case. A list
        // mixing mp4 and jpg, a png, an empty list, and any list while the page is hidden are
        // refused.
        QTest::newRow("mp4 and jpg") << QStringList{"/m/a.mp4", "/m/b.jpg"} << true << false;
        QTest::newRow("MOV files") << QStringList{"/m/A.MOV", "/m/b.Mov"} << true << true;
        QTest::newRow("photos") << QStringList{"/m/a.png"} << true << false;
        QTest::newRow("nothing") << QStringList{} << true << false;
        QTest::newRow("hidden page") << QStringList{"/m/a.mp4"} << false << false;
    }

    void acceptsOnlyVideoDrops()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, shown);
        LinkedFixture f;
        OpenLinkedPage &base = f.base;
        // An overlay already exists before the drop is tried.
        base.createLinkedClip(sec(2), QStringLiteral("{p43}"));
        PipPage page;
        f.follow(&page);
        if (shown) {
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
            QVERIFY(page.libraryView()->isVisible());
        }
        QTEST(page.acceptDroppedFiles(files), "accepted");
    }

    void hiddenPageFollowsOnlyWhenShown()
    {
        LinkedFixture f;
        PipPage page;
        f.follow(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
        QVERIFY(!page.currentLinkedClip());
        // While hidden, the PiP page does not pick up an overlay made through the base page.
        // Showing it does.
        page.hide();
        OpenLinkedPage &base = f.base;
        const QSharedPointer<DocClip> pip = base.createLinkedClip(sec(2), QStringLiteral("{p43}"));
        QVERIFY(!page.currentLinkedClip());
        page.show();
        QCOMPARE(page.currentLinkedClip(), pip);
        // An undo of the creation while shown clears it at once.
        f.doc->undoStack()->undo();
        QVERIFY(!page.currentLinkedClip());
        QCOMPARE(page.modeGroup()->checkedData().toBool(), false);
    }

    // The page hands its overlay to the player while it shows, and takes it back when hidden.
    void pageBindsThePlayer()
    {
        LinkedFixture f;
        OpenLinkedPage &base = f.base;
        const QSharedPointer<DocClip> pip = base.createLinkedClip(sec(2), QStringLiteral("{p43}"));
        Player player;
        player.onAppDocumentChanged(f.doc.data());
        // The player's PlayerPipLogic child receives the overlay from the page.
        auto *logic = player.findChild<PlayerPipLogic *>();
        QVERIFY(logic);
        PipPage page;
        f.follow(&page);
        page.setPlayer(&player);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
        // While the page is shown, the logic holds the page's overlay; hiding the page clears it.
        QCOMPARE(logic->pipClip(), QSharedPointer<const DocClip>(pip));
        page.hide();
        QVERIFY(!logic->pipClip());
        player.onAppDocumentChanged(nullptr);
    }
};

int main(int argc, char **argv)
{
    // Runs TestLinkedClipsPage through the shared ProgramTest harness under the name
    // tst_linkedclipspage.
    return ProgramTest::run<TestLinkedClipsPage>(
        argc, argv, {QStringLiteral("tst_linkedclipspage"), QString(), true});
}

#include "tst_linkedclipspage.moc"
