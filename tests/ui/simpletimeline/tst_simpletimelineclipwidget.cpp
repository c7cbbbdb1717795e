/*
 * Tests the storyboard clip tile: its kind and size, its double-click and right-click menus, its
 * close button and hover, and its motion, crop and missing-media badges. It also covers the
 * transition button the tile puts on the transition layer, its tooltips, and how it behaves once
 * its document is gone. Each test builds a TileBoard, adds clips by letter and makes tiles. Most
 * tests read what a tile asks for through Requests, which logs property changes, page requests and
 * close clicks as text lines in order. Cleanup closes popups, leaves maintenance mode and lets
 * pending events run.
 */
#include "document/croplogic.h"
#include "tilefixture.h"
#include "ui/properties/croppopupbutton.h"
#include "ui/properties/durationpopupbutton.h"
#include "ui/properties/motionpopupbutton.h"
#include "ui/simpletimeline/clipdiagnosticstext.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "vordesktopapp/eventfilters/vortooltipeventfilter.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopup.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

// Registered so the page type can be carried in a QVariant.
Q_DECLARE_METATYPE(UiEnums::Page)

namespace {

// Library uuid of the transition used throughout.
const QString Transition = QStringLiteral("{transition}");

// Every request of a tile, in order, as text.
class Requests : public QObject
{
public:
    explicit Requests(SimpleTimelineClipWidget *tile)
    {
        connect(tile, &SimpleTimelineClipWidget::changeClipPropertyRequest, this,
                [this](const QString &uuid, const QString &key, const QVariant &value) {
                    QString v;
                    // QDebug prints the QVariant with its type, so a bool reads "QVariant(bool,
                    // true)" and an empty one "QVariant(Invalid)".
                    QDebug(&v).nospace().noquote() << value;
                    // An empty uuid, which is what an apply-to-all request sends, is logged as *
                    // and any other uuid as clip.
                    log << QStringLiteral("%1 %2 %3")
                               .arg(uuid.isEmpty() ? QStringLiteral("*") : QStringLiteral("clip"),
                                    key, v);
                });
        connect(tile, &SimpleTimelineClipWidget::showPropertyPageRequest, this,
                [this](const QString &, UiEnums::Page page) {
                    // Pages are logged in hex; a video double-click, for example, asks for 0x100.
                    log << QStringLiteral("page 0x%1").arg(int(page), 0, 16);
                });
        connect(tile, &AbstractClipWidget::closeClicked, this,
                [this] { log << QStringLiteral("close"); });
    }
    QStringList log;
};

// Lets 0 ms timers and queued clicks run.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

// Right click 10 px in from the left edge at half the tile's height; once events settle, the menu
// is found as a child of the tile.
VorPopupMenu *openMenu(SimpleTimelineClipWidget *tile)
{
    QWindow *window = tile->window()->windowHandle();
    const QPoint at = tile->mapTo(tile->window(), QPoint(10, tile->height() / 2));
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at);
    settle();
    return tile->findChild<VorPopupMenu *>();
}

QStringList entriesOf(VorPopupMenu *menu)
{
    // Buttons with empty text are left out of the list.
    QStringList texts;
    if (!menu)
        return texts;
    for (VorButton *button : menu->findChildren<VorButton *>())
        if (!button->text().isEmpty())
            texts << button->text();
    return texts;
}

VorButton *entry(VorPopupMenu *menu, const QString &text)
{
    for (VorButton *button : menu->findChildren<VorButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class tst_SimpleTimelineClipWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void kindAndSize_data();
    void kindAndSize();
    void doubleClickAsksForPage_data();
    void doubleClickAsksForPage();
    void rightClickSelectsAndOpensMenu_data();
    void rightClickSelectsAndOpensMenu();
    void menuEntrySendsRequest_data();
    void menuEntrySendsRequest();
    void deleteKeyCloses();
    void silenceTileIsDisabledWithoutCloseButton();
    void closeButtonMadeOnFirstHover_data();
    void closeButtonMadeOnFirstHover();
    void hoverFollowsThePointer_data();
    void hoverFollowsThePointer();
    void loopingAudioFollowsFilmLength();
    void missingMediaShowsNoBadges_data();
    void missingMediaShowsNoBadges();
    void motionBadgeShowsItsPictureInColour();
    void cropBadgeFollowsProjectAspect();
    void customCropPreset_data();
    void customCropPreset();
    void otherCropPresetIsOneUndoStep();
    void transitionButtonRequests();
    void transitionButtonShowsAppliedTransition();
    void maintenanceTooltipIsDiagnostics();
    void tooltipFilterShowsPlainText();
    void goneDocumentLooksNothingUp();
};

void tst_SimpleTimelineClipWidget::cleanup()
{
    VorPopup::closeAllPopups();
    Application::instance()->setMaintenanceMode(false);
    settle();
}

// tileKind is 1 for graphic tiles and 2 for audio tiles. An audio tile may shrink to 1 px wide,
// while a graphic tile keeps 168.
void tst_SimpleTimelineClipWidget::kindAndSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("tileKind");
    QTest::addColumn<QSize>("hint");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QString>("namePrefix");
    QTest::newRow("video") << "V" << 1 << QSize(168, 236) << QSize(168, 59) << "GraphicClip (";
    QTest::newRow("photo") << "P" << 1 << QSize(168, 236) << QSize(168, 59) << "GraphicClip (";
    QTest::newRow("colour") << "C" << 1 << QSize(168, 236) << QSize(168, 59) << "GraphicClip (";
    QTest::newRow("audio") << "A" << 2 << QSize(168, 26) << QSize(1, 26) << "AudioClip (";
}

void tst_SimpleTimelineClipWidget::kindAndSize()
{
    QFETCH(QString, kind);
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(kind));
    QTEST(tile->tileKind(), "tileKind");
    QTEST(tile->sizeHint(), "hint");
    QTEST(tile->minimumSizeHint(), "minimum");
    QFETCH(QString, namePrefix);
    // The object name begins with the kind and the first 12 characters of the clip uuid.
    QVERIFY2(tile->objectName().startsWith(namePrefix + tile->clipUuid().left(12)),
             qPrintable(tile->objectName()));
    QCOMPARE(tile->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// Colour clips, and any clip whose media is missing, ask for no page.
void tst_SimpleTimelineClipWidget::doubleClickAsksForPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("colour ignores") << "C" << QStringList();
    QTest::newRow("video general") << "V" << QStringList{"page 0x100"};
    QTest::newRow("photo general") << "P" << QStringList{"page 0x100"};
    QTest::newRow("audio audio") << "A" << QStringList{"page 0x200"};
    QTest::newRow("missing video") << "V!" << QStringList();
    QTest::newRow("missing photo") << "P!" << QStringList();
    QTest::newRow("missing audio") << "A!" << QStringList();
}

void tst_SimpleTimelineClipWidget::doubleClickAsksForPage()
{
    QFETCH(QString, kind);
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(kind));
    QVERIFY(board.show());
    Requests requests(tile);
    QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, tile->height() / 2));
    settle();
    QTEST(requests.log, "expected");
}

// Photos and colour clips have no Trim. Looping audio changes the loop entry's text and loses
// Duplicate. Missing media leaves only the removal entry.
void tst_SimpleTimelineClipWidget::rightClickSelectsAndOpensMenu_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QStringList>("entries");
    const QString remove = QStringLiteral("Remove from timeline");
    QTest::newRow("video") << "V" << false << QStringList{"Trim", "Duplicate", remove};
    QTest::newRow("photo") << "P" << false << QStringList{"Duplicate", remove};
    QTest::newRow("colour") << "C" << false << QStringList{"Duplicate", remove};
    QTest::newRow("audio") << "A" << false
                           << QStringList{"Loop this audio", "Trim", "Duplicate", remove};
    QTest::newRow("looping audio")
        << "A" << true << QStringList{"Don't loop this audio", "Trim", remove};
    QTest::newRow("missing video") << "V!" << false << QStringList{remove};
    QTest::newRow("missing audio") << "A!" << false << QStringList{remove};
}

void tst_SimpleTimelineClipWidget::rightClickSelectsAndOpensMenu()
{
    QFETCH(QString, kind);
    QFETCH(bool, loop);
    TileBoard board;
    const QString uuid = board.add(kind);
    if (loop)
        board.doc->setClipProperty(uuid, ClipProperties::Loop, true);
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    QVERIFY(board.show());
    QSignalSpy clicked(tile, &AbstractClipWidget::clicked);
    VorPopupMenu *menu = openMenu(tile);
    QVERIFY(menu);
    // The right click also selects the tile, so clicked fires at least once.
    QVERIFY(clicked.count() >= 1);
    QTEST(entriesOf(menu), "entries");
}

// Each row gives an entry and the request it should cause, as Requests logs it: a property change
// on this clip, a page, or a close.
void tst_SimpleTimelineClipWidget::menuEntrySendsRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("loop") << "A"
                          << "Loop this audio" << QStringList{"clip Loop QVariant(bool, true)"};
    QTest::newRow("trim") << "V"
                          << "Trim" << QStringList{"page 0x400"};
    QTest::newRow("duplicate") << "P"
                               << "Duplicate"
                               << QStringList{"clip DuplicateHelper QVariant(Invalid)"};
    QTest::newRow("remove") << "V!"
                            << "Remove from timeline" << QStringList{"close"};
}

void tst_SimpleTimelineClipWidget::menuEntrySendsRequest()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(kind));
    QVERIFY(board.show());
    VorPopupMenu *menu = openMenu(tile);
    QVERIFY(menu);
    VorButton *button = ::entry(menu, entry);
    QVERIFY(button);
    // Attached only after the menu opens, so the log holds just the entry's own request.
    Requests requests(tile);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // The entry's request comes after the click, not during it, so the test waits for it.
    QTRY_VERIFY(!requests.log.isEmpty());
    settle();
    QTEST(requests.log, "expected");
}

void tst_SimpleTimelineClipWidget::deleteKeyCloses()
{
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("P")));
    QVERIFY(board.show());
    Requests requests(tile);
    QTest::keyClick(tile, Qt::Key_Delete);
    QCOMPARE(requests.log, QStringList{"close"});
}

void tst_SimpleTimelineClipWidget::silenceTileIsDisabledWithoutCloseButton()
{
    TileBoard board;
    SimpleTimelineClipWidget *silence = board.tile(board.add(QStringLiteral("S")));
    SimpleTimelineClipWidget *audio = board.tile(board.add(QStringLiteral("A")));
    // Moved clear of the silence tile so the two can be hovered one at a time.
    audio->move(500, 0);
    QVERIFY(board.show());
    settle();
    QVERIFY(!silence->isEnabled());
    QVERIFY(audio->isEnabled());
    QVERIFY(silence->closeButtonRect().isEmpty());
    QVERIFY(!audio->closeButtonRect().isEmpty());
    // Hovering shows a close button only on the enabled audio tile.
    for (SimpleTimelineClipWidget *tile : {silence, audio}) {
        QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), tile->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(tile, &enter);
    }
    QVERIFY(!silence->isCloseButtonShown());
    QVERIFY(audio->isCloseButtonShown());
}

void tst_SimpleTimelineClipWidget::closeButtonMadeOnFirstHover_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("photo") << "P";
    QTest::newRow("audio") << "A";
}

// A storyboard of many tiles carries no hidden × buttons: each is made when its tile is first
// hovered, where the tile said it would be, and then behaves as it always did.
void tst_SimpleTimelineClipWidget::closeButtonMadeOnFirstHover()
{
    QFETCH(QString, kind);
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(kind));
    if (tile->isAudioTile())
        tile->move(500, 0);
    QVERIFY(board.show());
    settle();
    // The tile's direct VorButton children whose tooltip is the removal text.
    const auto crosses = [tile] {
        QList<VorButton *> result;
        for (VorButton *button :
             tile->findChildren<VorButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->toolTip() == QStringLiteral("Remove from timeline"))
                result << button;
        }
        return result;
    };
    QVERIFY(tile->hasCloseButton());
    const QRect cross = tile->closeButtonRect();
    QVERIFY(!cross.isEmpty());
    // Before the first hover the tile already reports where its button will go, yet has made none.
    QCOMPARE(crosses().size(), 0);

    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), tile->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(tile, &enter);
    QCOMPARE(crosses().size(), 1);
    VorButton *button = crosses().first();
    // The button is placed exactly where closeButtonRect said it would be.
    QCOMPARE(button->geometry(), cross);
    QVERIFY(tile->isCloseButtonShown());
    // The button's visibility may change after the enter event, so the check waits.
    QTRY_VERIFY(button->isVisible());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    QVERIFY(!tile->isCloseButtonShown());
    QTRY_VERIFY(!button->isVisible());
    QApplication::sendEvent(tile, &enter);
    // Entering again reuses the same button instead of making another.
    QCOMPARE(crosses(), QList<VorButton *>{button});
    QTRY_VERIFY(button->isVisible());

    Requests requests(tile);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    settle();
    QCOMPARE(requests.log, QStringList{QStringLiteral("close")});
}

void tst_SimpleTimelineClipWidget::hoverFollowsThePointer_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("firstShown");
    // The row lays the tile out elsewhere while the pointer rests (a neighbour removed).
    QTest::newRow("tile moved away") << QStringLiteral("move away") << false;
    QTest::newRow("tile narrowed away") << QStringLiteral("narrow") << false;
    QTest::newRow("tile moved a little") << QStringLiteral("nudge") << true;
}

// The pointer comes to rest on the first tile, then the tile's layout changes under the still
// pointer. A 4 px nudge keeps it under the pointer; moving it or narrowing it away must drop both
// its hover and its close button.
void tst_SimpleTimelineClipWidget::hoverFollowsThePointer()
{
    QFETCH(QString, gesture);
    QFETCH(bool, firstShown);
    TileBoard board;
    SimpleTimelineClipWidget *first = board.tile(board.add(QStringLiteral("P")));
    SimpleTimelineClipWidget *second = board.tile(board.add(QStringLiteral("P")));
    first->move(15, 2);
    second->move(first->geometry().right() + 2, 2);
    QVERIFY(board.show());
    // From a free spot of the window: a pointer that stays where it is moves nothing.
    QCursor::setPos(board.window.mapToGlobal(QPoint(5, 330)));
    settle();
    QCursor::setPos(first->mapToGlobal(first->rect().center()));
    QTRY_VERIFY(first->isCloseButtonShown());
    QVERIFY(first->underMouse());
    if (gesture == QLatin1String("move away")) {
        // Past the second tile, well away from the pointer.
        first->move(second->geometry().right() + 40, 2);
    } else if (gesture == QLatin1String("narrow")) {
        // A quarter of its width leaves the centre the pointer rests on outside the tile.
        first->resize(first->width() / 4, first->height());
    } else {
        first->move(first->x() + 4, 2);
    }
    settle();
    QCOMPARE(first->isCloseButtonShown(), firstShown);
    QCOMPARE(first->underMouse(), firstShown);
    QVERIFY(!second->isCloseButtonShown());
}

void tst_SimpleTimelineClipWidget::loopingAudioFollowsFilmLength()
{
    TileBoard board;
    board.add(QStringLiteral("V"));
    // A 3 s looping audio clip under a 10 s video.
    const QString audio = board.add(QStringLiteral("A"), 3);
    board.doc->setClipProperty(audio, ClipProperties::Loop, true);
    SimpleTimelineClipWidget *tile = board.tile(audio);
    QVERIFY(tile->isLoop());
    QCOMPARE(tile->visibleStart(), Time());
    // While looping, the tile spans the whole film, from 0 to the graphic duration.
    QCOMPARE(tile->visibleEnd(), board.doc->graphicalDuration());
    const Time before = tile->visibleEnd();
    // A 7 s photo after the video changes the film's length, and the tile must follow it.
    board.add(QStringLiteral("P"), 7);
    QVERIFY(board.doc->graphicalDuration() != before);
    QCOMPARE(tile->visibleEnd(), board.doc->graphicalDuration());
    tile->onClipPropertyChanged(ClipProperties::Loop, false);
    QVERIFY(!tile->isLoop());
    // With the loop off, the tile ends where the clip itself ends.
    QCOMPARE(tile->visibleEnd(), board.doc->clip(audio)->visibleEnd());
}

void tst_SimpleTimelineClipWidget::motionBadgeShowsItsPictureInColour()
{
    TileBoard board;
    const QString uuid = board.add(QStringLiteral("P"));
    // A motion effect, so the tile carries a motion badge.
    board.doc->setClipProperty(uuid, ClipProperties::MotionEffects, QStringList{"{m}"});
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    auto *motion = tile->findChild<MotionPopupButton *>();
    QVERIFY(motion);
    // The motion pictures are coloured pictures: tinted they would be one dark square.
    QVERIFY(!motion->isIconColorized());
}

void tst_SimpleTimelineClipWidget::missingMediaShowsNoBadges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("video") << "V!"
                           << "gone.mp4";
    QTest::newRow("photo") << "P!"
                           << "gone.jpg";
    QTest::newRow("audio") << "A!"
                           << "gone.mp3";
}

void tst_SimpleTimelineClipWidget::missingMediaShowsNoBadges()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    TileBoard board;
    const QString uuid = board.add(kind);
    // A motion effect, a filter and a 1:1 project would each give a badge to a clip whose media is
    // present; with the media missing, none may appear.
    board.doc->setClipProperty(uuid, ClipProperties::MotionEffects, QStringList{"{m}"});
    board.doc->setClipProperty(uuid, ClipProperties::VideoEffects, QStringList{"{f}"});
    board.doc->changeAspectRatio(1.0);
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    QVERIFY(tile->isMediaMissing());
    QVERIFY(!tile->findChild<CropPopupButton *>());
    QVERIFY(!tile->findChild<MotionPopupButton *>());
    for (VorButton *button : tile->findChildren<VorButton *>())
        QVERIFY(button->toolTip() != QStringLiteral("Change filter"));
    // A duration button, if the tile has one, is disabled.
    if (auto *duration = tile->findChild<DurationPopupButton *>())
        QVERIFY(!duration->isEnabled());
    const QString text = tile->toolTipText(QPoint(5, 5));
    // The tooltip names the path the fixture gave the item, such as /media/gone.mp4.
    QCOMPARE(text, QStringLiteral("Missed file:\n") + QStringLiteral("/media/") + file);
}

void tst_SimpleTimelineClipWidget::cropBadgeFollowsProjectAspect()
{
    TileBoard board;
    const QStringList uuids{board.add(QStringLiteral("V")), board.add(QStringLiteral("V")),
                            board.add(QStringLiteral("C"))};
    QList<SimpleTimelineClipWidget *> tiles;
    for (const QString &uuid : uuids)
        tiles << board.tile(uuid);
    const auto badges = [&] {
        QList<bool> result;
        for (SimpleTimelineClipWidget *t : tiles)
            result << (t->findChild<CropPopupButton *>() != nullptr);
        return result;
    };
    // 16:9 media on a 16:9 project: nothing to choose.
    QCOMPARE(badges(), (QList<bool>{false, false, false}));
    // At 4:3 both videos get a crop badge and the colour clip does not.
    board.doc->changeAspectRatio(4.0 / 3.0);
    QCOMPARE(badges(), (QList<bool>{true, true, false}));
    auto *badge = tiles.first()->findChild<CropPopupButton *>();
    QCOMPARE(badge->orientation(), int(Qt::Vertical));
    // Back at 16:9 the badges go away once pending events have run.
    board.doc->changeAspectRatio(16.0 / 9.0);
    settle();
    QCOMPARE(badges(), (QList<bool>{false, false, false}));
}

// The Custom preset on a Fit clip turns it to Crop in one undo step; on a clip already set to Crop
// it writes nothing. Either way the tile asks for page 0x800.
void tst_SimpleTimelineClipWidget::customCropPreset_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("fit becomes crop") << int(Enums::Fit) << 1;
    QTest::newRow("already crop writes nothing") << int(Enums::Crop) << 0;
}

void tst_SimpleTimelineClipWidget::customCropPreset()
{
    QFETCH(int, strategy);
    TileBoard board;
    board.doc->changeAspectRatio(4.0 / 3.0);
    const QString uuid = board.add(QStringLiteral("V"));
    board.doc->setClipProperty(uuid, ClipProperties::FrameScaleStrategy,
                               QVariant::fromValue(Enums::FrameScaleStrategy(strategy)));
    // Cleared so only the preset's own edit is counted.
    board.doc->undoStack()->clear();
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    auto *badge = tile->findChild<CropPopupButton *>();
    QVERIFY(badge);
    Requests requests(tile);
    // Emitted directly, as when Custom is picked from the badge.
    emit badge->presetClicked(CropLogic::CropPreset::Custom);
    QTEST(board.doc->undoStack()->count(), "undoSteps");
    QCOMPARE(requests.log, QStringList{"page 0x800"});
    QCOMPARE(
        CropLogic::readInfo(board.doc->clip(uuid), board.doc->aspectRatio()).frameScaleStrategy,
        Enums::Crop);
}

void tst_SimpleTimelineClipWidget::otherCropPresetIsOneUndoStep()
{
    TileBoard board;
    board.doc->changeAspectRatio(4.0 / 3.0);
    const QString uuid = board.add(QStringLiteral("V"));
    board.doc->undoStack()->clear();
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    auto *badge = tile->findChild<CropPopupButton *>();
    QVERIFY(badge);
    Requests requests(tile);
    emit badge->presetClicked(CropLogic::CropPreset::RemoveBlackBars);
    QCOMPARE(board.doc->undoStack()->count(), 1);
    QCOMPARE(CropLogic::readInfo(board.doc->clip(uuid), board.doc->aspectRatio()).preset,
             CropLogic::CropPreset::RemoveBlackBars);
    // This preset asks for no page.
    QVERIFY(requests.log.isEmpty());
    // The project stored the change through the badge's update, as the storyboard forwards it.
    tile->onClipPropertyChanged(
        ClipProperties::FrameScaleStrategy,
        board.doc->clip(uuid)->property(ClipProperties::FrameScaleStrategy));
    QCOMPARE(badge->preset(), CropLogic::CropPreset::RemoveBlackBars);
}

void tst_SimpleTimelineClipWidget::transitionButtonRequests()
{
    TileBoard board;
    SimpleTimelineClipWidget *tile = board.tile(board.add(QStringLiteral("P")));
    // The tile puts its transition button on the transition layer, not inside itself.
    auto *button = board.transitionLayer->findChild<SimpleTimelineTransitionButton *>();
    QVERIFY(button);
    QCOMPARE(button->transitionUuid(), QString());
    QCOMPARE(button->toolTip(), QStringLiteral("Change transition"));
    QCOMPARE(button->previewToolTip(), QStringLiteral("Preview transition"));
    Requests requests(tile);
    QSignalSpy preview(tile, &SimpleTimelineClipWidget::transitionPreviewClicked);
    emit button->applyToAllClicked(Transition);
    emit button->transitionClicked(Transition);
    emit button->previewClicked();
    // Apply-to-all asks with an empty uuid, logged as *; a single choice asks for this clip.
    QCOMPARE(requests.log, (QStringList{"* RightTransition QVariant(QString, {transition})",
                                        "clip RightTransition QVariant(QString, {transition})"}));
    QCOMPARE(preview.count(), 1);
    // Without a next clip there is nothing to transition into, so the button hides.
    tile->setHasNextClip(false);
    QVERIFY(!button->isShown());
    tile->setHasNextClip(true);
    QVERIFY(button->isShown());
    // A blur progress of 0.25 leaves the button at opacity 0.75.
    tile->setBlurProgress(0.25);
    QCOMPARE(button->opacity(), 0.75);
}

void tst_SimpleTimelineClipWidget::transitionButtonShowsAppliedTransition()
{
    TileBoard board;
    const QString left = board.add(QStringLiteral("P"));
    board.add(QStringLiteral("P"));
    SimpleTimelineClipWidget *tile = board.tile(left);
    auto *button = board.transitionLayer->findChild<SimpleTimelineTransitionButton *>();
    // Applied through the board's commands to the real document.
    board.commands.applyTransitionToClip(left, Transition);
    const QVariant record = board.doc->clip(left)->property(ClipProperties::RightTransition);
    const auto info = record.value<TransitionInfo>();
    // The record names the transition clip between the two, not the library item.
    QVERIFY(!info.libraryUuid.isEmpty() && info.libraryUuid != Transition);
    tile->onClipPropertyChanged(ClipProperties::RightTransition, record);
    // The button shows the library transition even though the record names the clip in between.
    QCOMPARE(button->transitionUuid(), Transition);
    // Choosing none clears the button.
    board.commands.applyTransitionToClip(left, SimpleTimelineCommands::NoneTransitionUuid);
    tile->onClipPropertyChanged(ClipProperties::RightTransition,
                                board.doc->clip(left)->property(ClipProperties::RightTransition));
    QCOMPARE(button->transitionUuid(), QString());
    // A file of the older form names the library item itself.
    TransitionInfo older = info;
    older.libraryUuid = Transition;
    board.doc->setClipProperty(left, ClipProperties::RightTransition, QVariant::fromValue(older));
    tile->onClipPropertyChanged(ClipProperties::RightTransition, QVariant::fromValue(older));
    QCOMPARE(button->transitionUuid(), Transition);
}

void tst_SimpleTimelineClipWidget::maintenanceTooltipIsDiagnostics()
{
    TileBoard board;
    const QString uuid = board.add(QStringLiteral("V!"));
    SimpleTimelineClipWidget *tile = board.tile(uuid);
    QVERIFY(tile->toolTipText(QPoint(1, 1)).startsWith(QStringLiteral("Missed file:")));
    // In maintenance mode, the tooltip switches from the missing-file text to the clip's
    // diagnostics.
    Application::instance()->setMaintenanceMode(true);
    const QString text = tile->toolTipText(QPoint(1, 1));
    QCOMPARE(text, clipDiagnosticsText(board.doc.data(), board.doc->clip(uuid)));
    QVERIFY(text.startsWith(QStringLiteral("Type:")));
}

void tst_SimpleTimelineClipWidget::tooltipFilterShowsPlainText()
{
    QWidget widget;
    widget.resize(100, 100);
    QPoint asked(-1, -1);
    QString text = QStringLiteral("<b>bold?</b>\nsecond line");
    // The filter asks the callback for text at the help event's position; it is parented to the
    // widget.
    new VorTooltipEventFilter(&widget, [&](const QPoint &pos) {
        asked = pos;
        return text;
    });
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestWaits::kCeilingMs));
    QHelpEvent event(QEvent::ToolTip, QPoint(7, 9), widget.mapToGlobal(QPoint(7, 9)));
    // Passes whether the event was left unhandled or was accepted.
    QVERIFY(!QApplication::sendEvent(&widget, &event) || event.isAccepted());
    QCOMPARE(asked, QPoint(7, 9));
    QTRY_VERIFY(QToolTip::isVisible());
    // Shown as written: the markup is escaped, not rendered.
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;")));
    // Plain text with a newline comes back unchanged.
    QCOMPARE(VorTooltipEventFilter::plainToolTip(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    // An empty text must hide the tooltip.
    text.clear();
    QApplication::sendEvent(&widget, &event);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_SimpleTimelineClipWidget::goneDocumentLooksNothingUp()
{
    TileBoard board;
    const QString left = board.add(QStringLiteral("P"));
    board.add(QStringLiteral("P"));
    board.commands.applyTransitionToClip(left, Transition);
    SimpleTimelineClipWidget *tile = board.tile(left);
    auto *button = board.transitionLayer->findChild<SimpleTimelineTransitionButton *>();
    QCOMPARE(button->transitionUuid(), Transition);
    QVERIFY(board.show());
    Requests requests(tile);
    // Holding the clip keeps the object alive, so its property can still be passed in after the
    // document is gone.
    const QSharedPointer<DocClip> clip = tile->docClip();
    // Every holder of the document shown here lets it go before the document itself is released.
    board.commands.setDocument(nullptr);
    board.navigator.setDocument(nullptr);
    Application::instance()->setCurrentDocument(nullptr);
    board.doc.reset();
    tile->onClipPropertyChanged(ClipProperties::RightTransition,
                                clip->property(ClipProperties::RightTransition));
    // With no document, the button cannot look up the transition clip and shows none.
    QCOMPARE(button->transitionUuid(), QString());
    tile->onClipPropertyChanged(ClipProperties::TextEffects, QStringList{"{caption}"});
    QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::keyClick(tile, Qt::Key_Delete);
    emit button->transitionClicked(Transition);
    settle();
    // None of the input above may produce a request once the document is gone.
    QVERIFY2(requests.log.isEmpty(), qPrintable(requests.log.join(", ")));
    QVERIFY(!tile->toolTipText(QPoint(1, 1)).startsWith(QStringLiteral("Type:")));
}

int main(int argc, char **argv)
{
    return runTileTest<tst_SimpleTimelineClipWidget>(
        argc, argv, QStringLiteral("tst_simpletimelineclipwidget"));
}

#include "tst_simpletimelineclipwidget.moc"
