/*
 * Tests the simple timeline's transition popup together with the transition buttons that sit on
 * photo tiles. A ButtonBoard builds a real document that holds the program's transition catalogue
 * and its photo tiles. It turns each tile's transition request into one command and then pushes
 * the document's value back to every tile, so a choice made in the popup goes through the document
 * and returns to the buttons. Helpers open the popup by checking a button, read its column as
 * texts, and pick an entry either by clicking it or by toggling it. The popup is always reached
 * through TransitionPopup::instance(), so one object serves every test, and cleanup closes and
 * hides it after each test.
 */
#include "repositories/transitionsrepository.h"
#include "tilefixture.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "ui/simpletimeline/transitionpopup.h"
#include "ui/simpletimeline/transitionpopupsubmenubutton.h"
#include "ui/widgets/slidebutton.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vorpopup.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTranslator>
#include <QUndoStack>
#include <QtTest>

namespace {

// Identifiers of the entries the tests pick; the catalogue does not contain Unknown, so the popup
// checks no entry and gives no icon path for it.
const QString None = QStringLiteral("{70bf0ef1-45c0-400d-a8d8-e9a6f69cd34b}");
const QString Random = QStringLiteral("{12376f4e-d17e-4626-b074-02953fb16341}");
const QString Dissolve = QStringLiteral("{0B6660BE-777B-4C2C-8F1A-FB3075884BB6}");
const QString Wipes = QStringLiteral("{7146B4B3-C7BA-4970-9AC0-A084D1685E1A}");
const QString SlideFromLeft = QStringLiteral("{5853FD5B-D288-44F4-AB9B-5FBD318D3CA9}");
const QString SlidesFolder = QStringLiteral("{16C1C496-20BC-4B62-9E1F-392C3BA0376A}");
const QString Unknown = QStringLiteral("{00000000-aaaa-bbbb-cccc-000000000000}");

// Lets 0 ms timers and queued clicks and toggles run.
void settle()
{
    // Each pass handles pending events and then waits 1 ms, so a chain of queued events gets
    // several rounds to finish, for example a click that queues a toggle that starts a 0 ms timer.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

TransitionPopup *popup()
{
    return TransitionPopup::instance();
}

// The popup's column as texts, "|" for a delimiter.
QStringList column(VorPopupMenu *menu)
{
    // Goes through the content layout in order; an item that is neither a button nor a delimiter
    // adds nothing.
    QStringList texts;
    QBoxLayout *layout = menu->contentLayout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        // A submenu button counts as a button here, which is how "Slides" appears in entryOrder's
        // list.
        if (auto *button = qobject_cast<VorButton *>(widget))
            texts << button->text();
        else if (dynamic_cast<VorDelimiter *>(widget))
            texts << QStringLiteral("|");
    }
    return texts;
}

// A translation that knows some titles, one of them as an empty text.
class Translations : public QTranslator
{
public:
    // Only the transitions context is answered, and a null QString there means "no translation",
    // so every other title stays as written.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "Repositories_Transitions") != 0)
            return QString();
        // An empty but non-null text, so the popup must cope with, and warn about, a translation
        // that blanks a title.
        if (qstrcmp(sourceText, "Dissolve") == 0)
            return QStringLiteral("");
        // Markup in the translation lets translations() check that titles are shown as plain text.
        if (qstrcmp(sourceText, "Wipes") == 0)
            return QStringLiteral("<b>Wischen</b>");
        return QString();
    }
    // Reports itself as holding translations, although it loads no file.
    bool isEmpty() const override { return false; }
};

// Photo tiles on a real document, each with its transition button in a layer of its own.
struct ButtonBoard : TileBoard
{
    // The tiles from left to right; index i here is the tile that button(i) looks up.
    QList<SimpleTimelineClipWidget *> photos;

    explicit ButtonBoard(int count = 2)
    {
        // Clicks must reach the buttons of this layer.
        transitionLayer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The program's catalogue of transitions, as the library offers it.
        QVector<MediaLibraryItem> transitions;
        // Loads the whole catalogue into the document's library, so the popup's entries and the
        // tiles' transitions refer to the same identifiers.
        TransitionsRepository().load(transitions);
        DocTest::addToLibrary(doc.data(), transitions);
        QStringList uuids;
        for (int i = 0; i < count; ++i)
            uuids << add(QStringLiteral("P"));
        // Places the tiles side by side with a 1 px gap, starting at x = 15; with tiles 169 wide
        // they land at x = 15 and x = 185.
        int x = 15;
        for (const QString &uuid : qAsConst(uuids)) {
            SimpleTimelineClipWidget *t = tile(uuid);
            t->move(x, 2);
            x += t->width() + 1;
            photos << t;
        }
        // The request of a tile is carried out as the storyboard does, one command per request.
        for (SimpleTimelineClipWidget *t : qAsConst(photos)) {
            // The lambda is tied to the window as its context object, so it is disconnected once
            // the window is destroyed.
            QObject::connect(
                t, &SimpleTimelineClipWidget::changeClipPropertyRequest, &window,
                [this](const QString &uuid, const QString &key, const QVariant &v) {
                    // Only right-transition requests are handled; any other property a tile asks
                    // for is ignored.
                    if (key != ClipProperties::RightTransition)
                        return;
                    // An empty clip uuid means "apply to all"; choiceIsOneUndoStep expects exactly
                    // this from the apply-to-all button.
                    if (uuid.isEmpty())
                        commands.applyTransitionToAll(row, v.toString());
                    else
                        commands.applyTransitionToClip(uuid, v.toString());
                    // Every tile is told the value the document now holds, not the value that was
                    // requested. That is why None comes back as an empty uuid and why the buttons
                    // of other tiles update after apply-to-all.
                    for (SimpleTimelineClipWidget *each : qAsConst(photos))
                        each->onClipPropertyChanged(
                            ClipProperties::RightTransition,
                            each->docClip()->property(ClipProperties::RightTransition));
                });
        }
    }

    // Returns the button in the transition layer whose anchor is t, or nullptr if no button
    // matches.
    SimpleTimelineTransitionButton *button(SimpleTimelineClipWidget *t) const
    {
        for (auto *b : transitionLayer->findChildren<SimpleTimelineTransitionButton *>())
            if (b->anchor() == t)
                return b;
        return nullptr;
    }
    // value() gives a null tile for an index out of range, and that null tile is then looked up
    // like any other.
    SimpleTimelineTransitionButton *button(int index = 0) const
    {
        return button(photos.value(index));
    }
};

// Opens the popup for the button as a click on it does, and waits until it shows.
bool openFor(SimpleTimelineTransitionButton *button)
{
    // Checking the button is the same path a click takes; qWaitFor returns false if the popup is
    // not both visible and targeted before the ceiling, so callers wrap this in QVERIFY.
    button->setChecked(true);
    return QTest::qWaitFor([] { return popup()->isVisible() && popup()->target(); },
                           TestWaits::kCeilingMs);
}

void clickApplyToAll()
{
    // Clicks the middle of the apply-to-all button with the mouse, so the click is handled as a
    // real press and release.
    VorButton *apply = popup()->applyToAllButton();
    QTest::mouseClick(apply, Qt::LeftButton, Qt::NoModifier, apply->rect().center());
}

// A board whose first button shows a transition, with that button's reports recorded.
struct ShownBoard : ButtonBoard
{
    // A QPointer, so goneTargetOnlyHides can see it become null when the tile and its button are
    // deleted.
    QPointer<SimpleTimelineTransitionButton> first;
    // The spies are members declared after first; members are built in declaration order, so
    // first.data() is already set when they are constructed.
    QSignalSpy clicked;
    QSignalSpy toAll;

    explicit ShownBoard(const QString &shown, int count = 2)
        : ButtonBoard(count), first(button(0)),
          clicked(first.data(), &SimpleTimelineTransitionButton::transitionClicked),
          toAll(first.data(), &SimpleTimelineTransitionButton::applyToAllClicked)
    {
        // Sets the transition the button shows before any test opens the popup, so the popup's
        // checks start from this value.
        first->setTransitionUuid(shown);
    }

    // Shown, with the popup open for the first button.
    bool open() { return show() && openFor(first); }
};

// Fails the test if the popup has no entry for uuid; QVERIFY only leaves this helper, but the
// failure is still recorded.
void choose(const QString &uuid)
{
    VorButton *entry = popup()->entryButton(uuid);
    QVERIFY(entry);
    // An entry in the closed Slides submenu is not visible and cannot take a mouse click, so it is
    // toggled instead; settle then lets the queued reactions run.
    if (entry->isVisible())
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
    else
        entry->toggle();
    settle();
}

} // namespace

// Qt Test runs each private slot as one test, with each *_data slot giving the rows of the test of
// the same name and cleanup run after every test.
class tst_TransitionPopup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void entryOrder();
    void folderPlacementAndChecks_data();
    void folderPlacementAndChecks();
    void choice_data();
    void choice();
    void applyToAll_data();
    void applyToAll();
    void goneTargetOnlyHides_data();
    void goneTargetOnlyHides();
    void entriesShrinkToFit_data();
    void entriesShrinkToFit();
    void opensWithinTheScreen_data();
    void opensWithinTheScreen();
    void loadingTwiceIsRefused();
    void translations();
    void icons_data();
    void icons();
    void addSignRestsFaded_data();
    void addSignRestsFaded();
    void blurredButtonsLetClicksThrough_data();
    void blurredButtonsLetClicksThrough();
    void hiddenTileKeepsButtonHidden();
    void buttonFollowsTileEdge();
    void previewStaysOutAfterChoice_data();
    void previewStaysOutAfterChoice();
    void previewMadeWhenFirstHovered();
    void choiceIsOneUndoStep_data();
    void choiceIsOneUndoStep();
    void sheet();
};

void tst_TransitionPopup::cleanup()
{
    // Closes every popup, then hides the transition popup only if it already exists, because
    // existingInstance does not create one; settle lets the hide reactions finish before the next
    // test starts.
    VorPopup::closeAllPopups();
    if (TransitionPopup *p = TransitionPopup::existingInstance())
        p->hide();
    settle();
}

void tst_TransitionPopup::entryOrder()
{
    // The apply-to-all text depends on the current transition, so the last item is left out of the
    // list and only its prefix is checked.
    const QStringList texts = column(popup());
    QCOMPARE(texts.mid(0, texts.size() - 1),
             (QStringList{"None",         "Random",        "|",
                          "Dissolve",     "Fade to Black", "Fade to White",
                          "Cross Zoom",   "Spin 180",      "Elastic Fall",
                          "Elastic Zoom", "Edge Bounce",   "Edge Simple",
                          "Warp Simple",  "Layout",        "Zoom In",
                          "Zoom Out",     "Slides",        "Checkerboard",
                          "Wipes",        "Pixelate",      "|"}));
    QVERIFY(texts.last().startsWith(QStringLiteral("Apply \"")));
    // Texts and layout items share indices only if column skipped nothing before the last item, so
    // this also confirms that the layout holds only buttons and delimiters.
    QCOMPARE(popup()->contentLayout()->itemAt(texts.size() - 1)->widget(),
             static_cast<QWidget *>(popup()->applyToAllButton()));
    // The Slides folder is the one folder that gets a submenu, and its five entries keep the
    // catalogue's order.
    TransitionPopupSubmenuButton *slides = popup()->submenuButton(SlidesFolder);
    QVERIFY(slides);
    QCOMPARE(column(slides->popup()),
             (QStringList{"Slide from right", "Slide from top", "Slide from left",
                          "Slide from bottom", "Slide from top-left"}));
    // The other folders of the repository make no submenu.
    QCOMPARE(popup()->findChildren<TransitionPopupSubmenuButton *>().size(), 1);
}

// shown is what the button displays, checkedEntry is the entry expected to be checked (empty means
// none), and inSlides says whether that entry lives in the submenu.
void tst_TransitionPopup::folderPlacementAndChecks_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("checkedEntry");
    QTest::addColumn<bool>("inSlides");
    // A button with no transition shows the None entry as checked.
    QTest::newRow("no transition") << QString() << None << false;
    QTest::newRow("general only") << Dissolve << Dissolve << false;
    QTest::newRow("general and slides") << SlideFromLeft << SlideFromLeft << true;
    QTest::newRow("random") << Random << Random << false;
    // An identifier missing from the catalogue leaves every entry unchecked.
    QTest::newRow("unknown") << Unknown << QString() << false;
}

void tst_TransitionPopup::folderPlacementAndChecks()
{
    QFETCH(QString, shown);
    QFETCH(QString, checkedEntry);
    QFETCH(bool, inSlides);
    ShownBoard board(shown);
    QVERIFY(board.open());
    SimpleTimelineTransitionButton *button = board.first;
    QCOMPARE(popup()->target(), button);
    TransitionPopupSubmenuButton *slides = popup()->submenuButton(SlidesFolder);
    if (!checkedEntry.isEmpty()) {
        VorButton *entry = popup()->entryButton(checkedEntry);
        QVERIFY(entry->isChecked());
        // window() names the popup that holds the entry: the submenu's popup for slides, and the
        // main popup for all others.
        QCOMPARE(entry->window(), inSlides ? static_cast<QWidget *>(slides->popup())
                                           : static_cast<QWidget *>(popup()));
    }
    // Of the five known entries, only the expected one may be checked.
    for (const QString &uuid : {None, Random, Dissolve, Wipes, SlideFromLeft}) {
        if (uuid != checkedEntry)
            QVERIFY2(!popup()->entryButton(uuid)->isChecked(), qPrintable(uuid));
    }
    // The Slides submenu button is checked exactly when the current transition is one of its
    // entries.
    QCOMPARE(slides->isChecked(), inSlides);
    // Opening and closing the submenu leaves its check as the current transition wants it.
    slides->showPopupNow();
    QTRY_VERIFY(slides->isPopupVisible());
    QVERIFY(slides->isChecked());
    slides->closePopup();
    QTRY_VERIFY(!slides->isPopupVisible());
    QCOMPARE(slides->isChecked(), inSlides);
    // The button that opened the popup takes clicks instead of closing it.
    QCOMPARE(popup()->isVisible(), true);
    QVERIFY(button->isChecked());
}

// sent says whether the button reports a click. Choosing the transition already shown reports
// nothing, except Random, which is reported every time it is chosen.
void tst_TransitionPopup::choice_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("sent");
    QTest::newRow("the one shown") << Dissolve << Dissolve << false;
    QTest::newRow("another") << Dissolve << Wipes << true;
    QTest::newRow("random again") << Random << Random << true;
    QTest::newRow("none while none") << QString() << None << false;
    QTest::newRow("none over one") << Wipes << None << true;
    QTest::newRow("from the submenu") << QString() << SlideFromLeft << true;
}

void tst_TransitionPopup::choice()
{
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(bool, sent);
    ShownBoard board(shown);
    QVERIFY(board.open());
    SimpleTimelineTransitionButton *button = board.first;
    QSignalSpy &clicked = board.clicked;
    choose(chosen);
    // A choice closes the popup, unchecks the button and clears the popup's target, whether or not
    // anything is reported.
    QTRY_VERIFY(!popup()->isVisible());
    QTRY_VERIFY(!button->isChecked());
    QVERIFY(!popup()->target());
    QCOMPARE(board.toAll.count(), 0);
    // When nothing is reported, the button keeps showing what it showed before.
    if (!sent) {
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button->transitionUuid(), shown);
        return;
    }
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toString(), chosen);
    // The document has the last word: no transition is an empty uuid there.
    QCOMPARE(button->transitionUuid(), chosen == None ? QString() : chosen);
    // None shows the add sign on the button, while any other choice shows the same icon the popup
    // gives that entry.
    QCOMPARE(button->icon().path(), chosen == None ? QStringLiteral(":/svg/transition-icon-add.svg")
                                                   : popup()->iconPath(chosen));
}

// A button with no transition applies None, and the button's text names the transition it will
// apply.
void tst_TransitionPopup::applyToAll_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("text");
    QTest::newRow("no transition") << QString() << None << "Apply \"None\" to all";
    QTest::newRow("none") << None << None << "Apply \"None\" to all";
    QTest::newRow("dissolve") << Dissolve << Dissolve << "Apply \"Dissolve\" to all";
    QTest::newRow("slide") << SlideFromLeft << SlideFromLeft << "Apply \"Slide from left\" to all";
}

void tst_TransitionPopup::applyToAll()
{
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    QFETCH(QString, text);
    ShownBoard board(shown);
    QVERIFY(board.open());
    QCOMPARE(popup()->applyToAllButton()->text(), text);
    clickApplyToAll();
    // Apply-to-all reports the shown transition once and never reports a single-clip click as
    // well.
    QTRY_COMPARE(board.toAll.count(), 1);
    QCOMPARE(board.toAll.first().first().toString(), sent);
    QCOMPARE(board.clicked.count(), 0);
    QTRY_VERIFY(!popup()->isVisible());
    QTRY_VERIFY(!board.first->isChecked());
}

void tst_TransitionPopup::goneTargetOnlyHides_data()
{
    QTest::addColumn<bool>("applyAll");
    QTest::newRow("choice") << false;
    QTest::newRow("apply to all") << true;
}

// Removing the first tile from the board deletes its button while the popup is open for it.
void tst_TransitionPopup::goneTargetOnlyHides()
{
    QFETCH(bool, applyAll);
    ShownBoard board{QString()};
    QVERIFY(board.open());
    // The tile goes while the popup is open; its button follows it.
    board.tiles.erase(board.tiles.begin());
    // The popup stays open with no target, and any later choice only hides it, with nothing
    // reported.
    QTRY_VERIFY(!board.first);
    QVERIFY(!popup()->target());
    QVERIFY(popup()->isVisible());
    if (applyAll)
        clickApplyToAll();
    else
        choose(Wipes);
    QTRY_VERIFY(!popup()->isVisible());
    settle();
    QCOMPARE(board.clicked.count(), 0);
    QCOMPARE(board.toAll.count(), 0);
}

// Heights handed to fitToHeight; 0 instead measures the room on the real screen after the popup
// opens.
void tst_TransitionPopup::entriesShrinkToFit_data()
{
    QTest::addColumn<int>("available");
    QTest::newRow("tall") << 4000;
    QTest::newRow("just too low") << 800;
    QTest::newRow("low") << 500;
    QTest::newRow("far too low") << 60;
    // The screen the tests run on, through the opening of the popup.
    QTest::newRow("this screen") << 0;
}

// Every entry gets the same fixed height: 40 when the column fits, and otherwise an even share of
// the room that is never below an entry's size hint.
void tst_TransitionPopup::entriesShrinkToFit()
{
    QFETCH(int, available);
    TransitionPopup *p = popup();
    ButtonBoard board;
    if (available == 0) {
        QVERIFY(board.show());
        QVERIFY(openFor(board.button()));
        // The room of the side the popup opened on, between the button and the screen's edge.
        const QRect anchor = VorWidget::globalRect(board.button());
        const QRect screen = availableGeometryAt(anchor.center());
        const int gap = VorStyle::instance()->metric(1008);
        // If the popup lies below the button, the room runs from the button's bottom to the
        // screen's bottom; if it lies above, from the screen's top to the button's top. Either way
        // the style metric 1008, read here as gap, is taken off.
        available = p->geometry().top() > anchor.bottom() ? screen.bottom() - anchor.bottom() - gap
                                                          : anchor.top() - gap - screen.top();
    } else {
        p->fitToHeight(available);
    }
    QWidget *content = p->centralWidget();
    const auto top = content->findChildren<VorButton *>(QString(), Qt::FindDirectChildrenOnly);
    QList<VorDelimiter *> delimiters;
    for (QObject *child : content->children()) {
        if (auto *delimiter = dynamic_cast<VorDelimiter *>(child))
            delimiters << delimiter;
    }
    // The 20 top-level buttons are the 19 titled entries (Slides included) plus apply-to-all; the
    // 2 delimiters come from entryOrder's list.
    QCOMPARE(top.size(), 20);
    QCOMPARE(delimiters.size(), 2);
    // Both delimiters, plus shadow and border on the top and bottom edges, are height that the
    // entries cannot use.
    const int frame =
        2 * delimiters.first()->sizeHint().height() + 2 * (p->shadowSize() + p->borderWidth());
    const int least = p->entryButton(None)->sizeHint().height();
    // For example, with frame 30 and 500 available, 30 + 800 exceeds 500, so each entry gets (500
    // − 30) / 20 = 23, or least if least is larger.
    int expected = 40;
    if (frame + 20 * 40 > available)
        expected = std::max(least, (available - frame) / 20);
    // Fails, printing expected, least and frame, if the entries' size hint is above the full
    // height of 40.
    QVERIFY2(expected <= 40,
             qPrintable(QStringLiteral("%1 %2 %3").arg(expected).arg(least).arg(frame)));
    // findChildren searches the whole tree under the content widget, so every button placed inside
    // it must have the shared height.
    for (VorButton *button : content->findChildren<VorButton *>()) {
        QCOMPARE(button->minimumHeight(), expected);
        QCOMPARE(button->maximumHeight(), expected);
    }
    // The submenu's entries too.
    QCOMPARE(p->entryButton(SlideFromLeft)->maximumHeight(), expected);
    QCOMPARE(p->entryButton(SlideFromLeft)->minimumHeight(), expected);
    // When the height was shrunk but not clamped at least, the whole column must fit in the room
    // it was given.
    if (expected > least && expected < 40)
        QVERIFY(frame + 20 * expected <= available);
}

// share −1 leaves no room at all above the button, so the popup must open below it.
void tst_TransitionPopup::opensWithinTheScreen_data()
{
    // The room above the button, from the screen's top to the popup's gap: as a share between
    // the height of the popup with its entries at their least and at their full height.
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("above");
    QTest::newRow("room above for shrunk entries") << 0.5 << true;
    QTest::newRow("room above for the least entries") << 0.0 << true;
    QTest::newRow("no room above") << -1.0 << false;
}

void tst_TransitionPopup::opensWithinTheScreen()
{
    QFETCH(double, share);
    QFETCH(bool, above);
    TransitionPopup *p = popup();
    ButtonBoard board;
    QVERIFY(board.show());
    SimpleTimelineTransitionButton *button = board.button();
    const QRect screen = availableGeometryAt(VorWidget::globalRect(button).center());
    const int gap = VorStyle::instance()->metric(1008);
    QWidget *content = p->centralWidget();
    const int entries =
        content->findChildren<VorButton *>(QString(), Qt::FindDirectChildrenOnly).size();
    int delimiter = 0;
    for (QObject *child : content->children()) {
        if (auto *found = dynamic_cast<VorDelimiter *>(child))
            delimiter = found->sizeHint().height();
    }
    const int frame = 2 * delimiter + 2 * (p->shadowSize() + p->borderWidth());
    // least and full are the popup heights with every entry at its size hint and at 40, measured
    // the same way as in entriesShrinkToFit.
    const int least = frame + entries * p->entryButton(None)->sizeHint().height();
    const int full = frame + entries * 40;
    // For example, with least 500 and full 830, a share of 0.5 gives 500 + 165 = 665 px above the
    // button.
    const int room = share < 0 ? 0 : least + int((full - least) * share);
    const int height = VorWidget::globalRect(button).height();
    // Above: the room, the gap and the button must fit on the screen. Below: a gap, the button, a
    // second gap and the smallest popup must fit. A screen lower than that skips the row.
    const int needed = above ? room + gap + height : gap + height + gap + least;
    if (needed > screen.height())
        QSKIP(qPrintable(QStringLiteral("The screen (%1 high) is too low for the popup (%2 to %3 "
                                        "high) beside the button")
                             .arg(screen.height())
                             .arg(least)
                             .arg(full)));
    // Moves the window so the button's top sits exactly room + gap below the screen's top.
    const int shift = screen.top() + room + gap - VorWidget::globalRect(button).top();
    board.window.move(board.window.pos() + QPoint(0, shift));
    QTRY_COMPARE(VorWidget::globalRect(button).top(), screen.top() + room + gap);
    QVERIFY(openFor(button));
    const QRect anchor = VorWidget::globalRect(button);
    // The popup must lie wholly on the screen and must not cover the button.
    const auto placed = [&] {
        return screen.contains(p->geometry()) && !p->geometry().intersects(anchor);
    };
    QTRY_VERIFY2(placed(), qPrintable(QStringLiteral("screen %1..%2, popup %3..%4, button %5..%6")
                                          .arg(screen.top())
                                          .arg(screen.bottom())
                                          .arg(p->geometry().top())
                                          .arg(p->geometry().bottom())
                                          .arg(anchor.top())
                                          .arg(anchor.bottom())));
    // The popup's side of the button must match the row: above when there was room, below
    // otherwise.
    QCOMPARE(p->geometry().bottom() < anchor.top(), above);
    QVERIFY(p->entryButton(Dissolve)->isVisible());
    QVERIFY(p->applyToAllButton()->isVisible());
}

void tst_TransitionPopup::loadingTwiceIsRefused()
{
    TransitionPopup *p = popup();
    const int before = p->findChildren<VorButton *>().size();
    MessageCapture capture;
    // A second load must only warn; the button count and the single "Dissolve" show that nothing
    // was added.
    p->loadTransitions();
    QVERIFY2(capture.warnings.contains(QStringLiteral("Only once please")),
             qPrintable(capture.warnings.join('\n')));
    QCOMPARE(p->findChildren<VorButton *>().size(), before);
    QCOMPARE(column(p).count(QStringLiteral("Dissolve")), 1);
}

void tst_TransitionPopup::translations()
{
    TransitionPopup *p = popup();
    Translations translations;
    QCoreApplication::installTranslator(&translations);
    {
        MessageCapture capture;
        // The translator is removed right after the retranslation, so the texts checked below are
        // the ones this call set.
        p->translateUi();
        QCoreApplication::removeTranslator(&translations);
        // An empty translation leaves an empty title and produces a warning naming the context and
        // the source text; None is not in the answered context, so it keeps its own text.
        QCOMPARE(p->entryButton(Dissolve)->text(), QString());
        // Shown as written: a title is never markup.
        QCOMPARE(p->entryButton(Wipes)->text(), QStringLiteral("<b>Wischen</b>"));
        QCOMPARE(p->entryButton(None)->text(), QStringLiteral("None"));
        QCOMPARE(capture.warnings.filter(QStringLiteral("Check transition translations:")),
                 QStringList{"Check transition translations: \"Repositories_Transitions\" "
                             "\"Dissolve\""});
    }
    MessageCapture capture;
    // Retranslating with no translator brings back every catalogue title, including the submenu's,
    // and produces no warning.
    p->translateUi();
    QCOMPARE(p->entryButton(Dissolve)->text(), QStringLiteral("Dissolve"));
    QCOMPARE(p->entryButton(Wipes)->text(), QStringLiteral("Wipes"));
    QCOMPARE(p->submenuButton(SlidesFolder)->text(), QStringLiteral("Slides"));
    QVERIFY(capture.warnings.filter(QStringLiteral("Check transition")).isEmpty());
}

// The Slides folder has an icon of its own; an unknown or empty uuid gives an empty path.
void tst_TransitionPopup::icons_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("path");
    QTest::newRow("dissolve") << Dissolve << ":/svg/transition-icon-dissolve.svg";
    QTest::newRow("none") << None << ":/svg/transition-icon-none.svg";
    QTest::newRow("slides folder") << SlidesFolder << ":/svg/transition-icon-slides.svg";
    QTest::newRow("unknown") << Unknown << "";
    QTest::newRow("empty") << QString() << "";
}

void tst_TransitionPopup::icons()
{
    QFETCH(QString, uuid);
    QFETCH(QString, path);
    QCOMPARE(popup()->iconPath(uuid), path);
    // A path that is given must name a resource that exists.
    if (!path.isEmpty())
        QVERIFY(QFile::exists(path));
    // A folder is never shown on a tile's button, so there is nothing further to check for it.
    if (uuid == SlidesFolder)
        return;
    ButtonBoard board(1);
    SimpleTimelineTransitionButton *button = board.button();
    button->setTransitionUuid(uuid);
    // On the tile's button, both an empty uuid and None show the add sign, although the popup's
    // None entry has its own icon.
    if (uuid.isEmpty() || uuid == None) {
        QCOMPARE(button->icon().path(), QStringLiteral(":/svg/transition-icon-add.svg"));
    } else {
        QCOMPARE(button->icon().isEmpty(), path.isEmpty());
        QCOMPARE(button->icon().path(), path);
    }
}

// factor is the opacity expected on screen: the add sign rests at 0.6 unless its popup is open,
// and a real transition is drawn fully opaque.
void tst_TransitionPopup::addSignRestsFaded_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<double>("factor");
    QTest::newRow("add sign") << QString() << false << 0.6;
    QTest::newRow("none") << None << false << 0.6;
    QTest::newRow("add sign, open") << QString() << true << 1.0;
    QTest::newRow("transition") << Dissolve << false << 1.0;
}

void tst_TransitionPopup::addSignRestsFaded()
{
    QFETCH(QString, uuid);
    QFETCH(bool, checked);
    QFETCH(double, factor);
    ButtonBoard board(1);
    SimpleTimelineTransitionButton *button = board.button();
    button->setTransitionUuid(uuid);
    button->setCheckedNoSignal(checked);
    // Laid out as shown, before its own rendering is taken.
    button->grab();
    // renderToPixmap is the button's drawing without fading, and render() into a transparent image
    // is what appears on screen; their strongest alphas are compared.
    const QImage full = button->renderToPixmap().toImage();
    // The button alone, over nothing.
    QImage shown(full.size(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(full.devicePixelRatio());
    shown.fill(Qt::transparent);
    button->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(shown.size(), full.size());
    // The most opaque pixel of the picture, as drawn and as rendered.
    int fullAlpha = 0;
    int shownAlpha = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            fullAlpha = std::max(fullAlpha, qAlpha(full.pixel(x, y)));
            shownAlpha = std::max(shownAlpha, qAlpha(shown.pixel(x, y)));
        }
    }
    // The unfaded drawing must be clearly opaque, or the comparison with the factor would mean
    // nothing.
    QVERIFY2(fullAlpha > 100, qPrintable(QStringLiteral("%1 %2").arg(fullAlpha).arg(shownAlpha)));
    // For example, with fullAlpha 255 and factor 0.6, shownAlpha must lie within 3 of 153.
    QVERIFY2(qAbs(shownAlpha - fullAlpha * factor) <= 3,
             qPrintable(QStringLiteral("%1 of %2").arg(shownAlpha).arg(fullAlpha)));
}

// Any blur above zero, however small, lets clicks pass through the button and its preview.
void tst_TransitionPopup::blurredButtonsLetClicksThrough_data()
{
    QTest::addColumn<double>("blur");
    QTest::addColumn<bool>("through");
    QTest::newRow("sharp") << 0.0 << false;
    QTest::newRow("starting") << 0.001 << true;
    QTest::newRow("half") << 0.5 << true;
    QTest::newRow("blurred") << 1.0 << true;
}

void tst_TransitionPopup::blurredButtonsLetClicksThrough()
{
    QFETCH(double, blur);
    QFETCH(bool, through);
    ButtonBoard board(1);
    SimpleTimelineTransitionButton *button = board.button();
    // Blur is first set to 0.3 so that every row, 0.0 included, goes through a change, and a sharp
    // tile must get its mouse events back.
    board.photos.first()->setBlurProgress(0.3);
    board.photos.first()->setBlurProgress(blur);
    // The button and its preview fade together, with opacity 1 − blur.
    QCOMPARE(button->opacity(), 1.0 - blur);
    QCOMPARE(button->previewButton()->opacity(), 1.0 - blur);
    QCOMPARE(button->testAttribute(Qt::WA_TransparentForMouseEvents), through);
    QCOMPARE(button->previewButton()->testAttribute(Qt::WA_TransparentForMouseEvents), through);
}

void tst_TransitionPopup::hiddenTileKeepsButtonHidden()
{
    ButtonBoard board(1);
    QVERIFY(board.show());
    SimpleTimelineClipWidget *t = board.photos.first();
    SimpleTimelineTransitionButton *button = board.button();
    QVERIFY(button->isVisible());
    // A tile with no next clip has nothing to join, so its button is neither visible nor shown.
    t->setHasNextClip(false);
    QVERIFY(!button->isVisible());
    QVERIFY(!button->isShown());
    // A shown button still follows its tile's visibility, hiding and reappearing with it.
    t->hide();
    t->setHasNextClip(true);
    QVERIFY(button->isShown());
    QVERIFY(!button->isVisible());
    t->show();
    QVERIFY(button->isVisible());
    t->hide();
    QVERIFY(!button->isVisible());
    t->show();
    QVERIFY(button->isVisible());

    // A tile made in a shown row is not shown yet: its button waits for it.
    SimpleTimelineClipWidget *late = board.tile(board.add(QStringLiteral("P")));
    SimpleTimelineTransitionButton *lateButton = board.button(late);
    QVERIFY(lateButton);
    QVERIFY(!late->isVisible());
    QVERIFY(!lateButton->isVisible());
    late->move(400, 2);
    late->show();
    QVERIFY(lateButton->isVisible());
    // QRect::right() is left + width − 1, so this puts the button's centre on the tile's right
    // edge; a tile at x 400 that is 169 wide has right() 568, and the centre lands at 569.
    QCOMPARE(lateButton->geometry().center().x(), late->geometry().right() + 1);
}

void tst_TransitionPopup::buttonFollowsTileEdge()
{
    ButtonBoard board(1);
    QVERIFY(board.show());
    // The tiles' row and the button's layer need not share their origin.
    board.graphicRow->move(0, 30);
    SimpleTimelineClipWidget *t = board.photos.first();
    SimpleTimelineTransitionButton *button = board.button();
    t->move(40, 5);
    const auto tileInLayer = [&] {
        const QPoint topLeft = t->mapTo(&board.window, QPoint(0, 0));
        return QRect(board.transitionLayer->mapFrom(&board.window, topLeft), t->size());
    };
    // Centred on the tile's right edge, halfway down.
    QCOMPARE(button->geometry().center(),
             QPoint(tileInLayer().x() + t->width(), tileInLayer().center().y()));
    const QSize size = button->size();
    // Resizing the tile keeps the button's size but moves it to the new right edge and the new
    // middle height.
    t->resize(t->width() + 20, t->height() - 10);
    QCOMPARE(button->size(), size);
    QCOMPARE(button->geometry().center(),
             QPoint(tileInLayer().x() + t->width(), tileInLayer().center().y()));
}

// Choosing a real transition brings the preview out; choosing None leaves it hidden.
void tst_TransitionPopup::previewStaysOutAfterChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("comesOut");
    QTest::newRow("a transition") << Dissolve << true;
    QTest::newRow("none") << None << false;
}

void tst_TransitionPopup::previewStaysOutAfterChoice()
{
    QFETCH(QString, chosen);
    QFETCH(bool, comesOut);
    ShownBoard board(Wipes);
    SimpleTimelineTransitionButton *button = board.first;
    SlideButton *preview = button->previewButton();
    QVERIFY(preview);
    // The preview is a sibling of the button in the transition layer, not its child.
    QCOMPARE(preview->parentWidget(), board.transitionLayer);
    QCOMPARE(button->previewRelayoutDelay(), 750);
    QSignalSpy hided(preview, &VorWidget::hided);
    QVERIFY(board.open());
    choose(chosen);
    QTRY_VERIFY(!popup()->isVisible());
    // None changes nothing: the preview stays hidden and the delay stays at 750.
    if (!comesOut) {
        QCOMPARE(button->previewRelayoutDelay(), 750);
        QVERIFY(!preview->isVisible());
        return;
    }
    // After a real choice the delay is 2000 and the preview comes out; once it hides, the delay
    // returns to 750.
    QCOMPARE(button->previewRelayoutDelay(), 2000);
    QTRY_VERIFY(preview->isVisible());
    // Back in when its delay ran out, and from then on it follows the pointer soon again.
    hided.clear();
    QVERIFY(hided.wait(TestWaits::kCeilingMs));
    QTRY_VERIFY(!preview->isVisible());
    QCOMPARE(button->previewRelayoutDelay(), 750);
    // A click on the preview is reported once by the button and once by its tile.
    QSignalSpy previewClicked(button, &SimpleTimelineTransitionButton::previewClicked);
    QSignalSpy tilePreview(board.photos.first(),
                           &SimpleTimelineClipWidget::transitionPreviewClicked);
    preview->show();
    QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, preview->rect().center());
    QTRY_COMPARE(previewClicked.count(), 1);
    QCOMPARE(tilePreview.count(), 1);
}

// A storyboard of many tiles carries no hidden preview buttons: each is made when its button is
// first hovered with a transition, and then behaves as it always did.
void tst_TransitionPopup::previewMadeWhenFirstHovered()
{
    ShownBoard board(Dissolve, 3);
    QVERIFY(board.show());
    settle();
    const auto previews = [&] { return board.transitionLayer->findChildren<SlideButton *>(); };
    // No preview exists before any button is hovered.
    QCOMPARE(previews().size(), 0);
    // Without a transition there is nothing to preview.
    SimpleTimelineTransitionButton *plain = board.button(1);
    QVERIFY(plain->isVisible());
    // The second button shows no transition, so hovering it creates no preview.
    QTest::mouseMove(&board.window, plain->mapTo(&board.window, plain->rect().center()));
    QTRY_VERIFY(plain->isHovered());
    QCOMPARE(previews().size(), 0);

    SimpleTimelineTransitionButton *button = board.first;
    QTest::mouseMove(&board.window, button->mapTo(&board.window, button->rect().center()));
    QTRY_VERIFY(button->isHovered());
    QCOMPARE(previews().size(), 1);
    SlideButton *preview = previews().first();
    QCOMPARE(button->previewButton(), preview);
    QCOMPARE(preview->toolTip(), QStringLiteral("Preview transition"));
    // Out after its delay, not at once, and right under its button.
    QVERIFY(!preview->isVisible());
    QTRY_VERIFY(preview->isVisible());
    // QWidget::children() follows stacking order, so the preview sitting right before its button
    // means it lies directly beneath it.
    const QObjectList order = board.transitionLayer->children();
    QCOMPARE(order.indexOf(preview) + 1, order.indexOf(button));
    QCOMPARE(previews().size(), 1);
}

void tst_TransitionPopup::choiceIsOneUndoStep_data()
{
    QTest::addColumn<bool>("applyAll");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("one clip") << false << Dissolve;
    QTest::newRow("one clip, from the submenu") << false << SlideFromLeft;
    QTest::newRow("all clips") << true << Wipes;
}

void tst_TransitionPopup::choiceIsOneUndoStep()
{
    QFETCH(bool, applyAll);
    QFETCH(QString, chosen);
    // Apply-to-all sends what the button shows.
    ShownBoard board(applyAll ? chosen : QString(), 3);
    SimpleTimelineClipWidget *first = board.photos.first();
    SimpleTimelineTransitionButton *button = board.first;
    QSignalSpy requests(first, &SimpleTimelineClipWidget::changeClipPropertyRequest);
    QUndoStack *undo = board.doc->undoStack();
    const auto before = board.snapshot();
    QVERIFY(board.open());
    if (applyAll)
        clickApplyToAll();
    else
        choose(chosen);
    // Exactly one request comes from the first tile: with an empty uuid for apply-to-all, or with
    // the tile's own uuid for a single choice.
    QTRY_COMPARE(requests.count(), 1);
    const QList<QVariant> request = requests.first();
    QCOMPARE(request.at(0).toString(), applyAll ? QString() : first->clipUuid());
    QCOMPARE(request.at(1).toString(), ClipProperties::RightTransition);
    QCOMPARE(request.at(2).toString(), chosen);
    // The whole choice, even across all clips, is a single undo command.
    QCOMPARE(undo->count(), 1);
    board.checkRow();
    QCOMPARE(button->transitionUuid(), chosen);
    if (applyAll)
        QCOMPARE(board.button(1)->transitionUuid(), chosen);
    // The button after the last tile is not joined to anything.
    QCOMPARE(board.button(2)->transitionUuid(), QString());
    // Undo restores the document, but it sends no tile requests through the board's lambda, so the
    // document's values are pushed to the tiles by hand.
    undo->undo();
    QCOMPARE(board.snapshot(), before);
    for (SimpleTimelineClipWidget *t : qAsConst(board.photos))
        t->onClipPropertyChanged(ClipProperties::RightTransition,
                                 t->docClip()->property(ClipProperties::RightTransition));
    QCOMPARE(button->transitionUuid(), QString());
}

void tst_TransitionPopup::sheet()
{
    ButtonBoard board(3);
    VorWidget::setBackgroundColor(&board.window, QColor(0x23, 0x23, 0x23));
    QVERIFY(board.show());
    board.button(0)->setTransitionUuid(SlideFromLeft);
    board.button(1)->setTransitionUuid(QString());
    QVERIFY(openFor(board.button(0)));
    TransitionPopupSubmenuButton *slides = popup()->submenuButton(SlidesFolder);
    slides->showPopupNow();
    QTRY_VERIFY(slides->isPopupVisible());
    settle();
    // The menu, the submenu and the window area of the tile row are composed into one PNG, named
    // after the platform and the pixel ratio.
    const QPixmap menu = popup()->grab();
    const QPixmap submenu = slides->popup()->grab();
    const QPixmap row = board.window.grab(QRect(0, 0, 3 * 169 + 30, 240));
    const qreal ratio = menu.devicePixelRatio();
    // Sizes are divided by the device pixel ratio so that the layout below is worked out in
    // logical pixels.
    const QSize menuSize = menu.size() / ratio;
    const QSize subSize = submenu.size() / ratio;
    const QSize rowSize = row.size() / row.devicePixelRatio();
    // The menu and the submenu sit side by side with 10 px margins, and the row sits below the
    // taller of the two.
    const int width = std::max(menuSize.width() + subSize.width() + 30, rowSize.width() + 20);
    const int height = std::max(menuSize.height(), subSize.height()) + rowSize.height() + 30;
    QImage image(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&image);
    painter.drawPixmap(10, 10, menu);
    painter.drawPixmap(20 + menuSize.width(), 10, submenu);
    painter.drawPixmap(10, 20 + std::max(menuSize.height(), subSize.height()), row);
    painter.end();
    const QString path = QStringLiteral(VVE_SHEET_DIR "/transition_popup_sheet_%1_%2x.png")
                             .arg(QGuiApplication::platformName())
                             .arg(qRound(ratio));
    QVERIFY(image.save(path));
    // Logs the file path, the screen area, the entries' real height and their size hint.
    qInfo() << "Sheet:" << path << "screen"
            << availableGeometryAt(VorWidget::globalRect(board.button(0)).center()) << "entry"
            << popup()->entryButton(None)->height() << "least"
            << popup()->entryButton(None)->sizeHint().height();
    // Every entry has its title and its icon.
    for (const QString &uuid : {None, Random, Dissolve, Wipes, SlideFromLeft}) {
        VorButton *entry = popup()->entryButton(uuid);
        QVERIFY(!entry->text().isEmpty());
        QVERIFY(!entry->icon().isEmpty());
    }
    QVERIFY(!slides->icon().isEmpty());
    QVERIFY(!popup()->applyToAllButton()->icon().isEmpty());
    QVERIFY(!board.button(0)->previewButton()->icon().isEmpty());
}

int main(int argc, char **argv)
{
    // Runs the test class through the tile fixture under the name given.
    return runTileTest<tst_TransitionPopup>(argc, argv, QStringLiteral("tst_transitionpopup"));
}

#include "tst_transitionpopup.moc"
