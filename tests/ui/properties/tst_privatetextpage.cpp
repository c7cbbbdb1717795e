/*
 * Drives the main window's caption page through its real widgets. Each test builds a fresh Simple
 * project of two photo clips, opens the window, selects one clip as the owner and shows the page.
 * It then types into the text field, sets editors or clicks presets, and checks the document, the
 * undo stack, the player and the editors. The helpers find editors by property key, the preset
 * list and its preview manager, and the caption clip named first in the owner's TextEffects list.
 * initTestCase hooks up the preset library once, init clears stored user colours and window
 * geometry, and cleanup destroys the window and document, so every makeWindow starts from nothing.
 */
#include "../../document/common/doctestsupport.h"
#include "../mainwindowtestsupport.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "core/text/textpresetids.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "messagecapture.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/textpresetsrepository.h"
#include "testfixtures.h"
#include "ui.h"
#include "ui/library/medialibraryview.h"
#include "ui/mainwindow.h"
#include "ui/player/player.h"
#include "ui/properties/editors/texteditor.h"
#include "ui/properties/presetpreviewmanager.h"
#include "ui/properties/privatetextpage.h"
#include "ui/properties/propertyeditor.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/slidebutton.h"
#include "vordesktopapp/animators/vorvisibilityanimatable.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QResource>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

using Page = UiEnums::Page;
namespace P = TextPresetIds;

namespace {

// One second in ticks. The rows below bear this out: 0.3 × a 3 s clip is 0.9 s, written as
// 9000000.
constexpr qint64 S = 10000000;
// The undo text every caption write is expected to carry, whether it adds, edits or removes the
// caption.
const QString kChangeText = QStringLiteral("Change text");
// Settings prefix for colours a user gave a preset; the preset id is appended, as in kColorsGroup
// + P::Classic. init removes the whole group before each test.
const QString kColorsGroup = QStringLiteral("UserTextColors/");

// Wraps a raw tick count, so ticks(3 * S) is three seconds.
Time ticks(qint64 value)
{
    return Time(value);
}

// The share of the pixels of two pictures of one size that differ visibly.
double differingShare(const QImage &a, const QImage &b)
{
    // A null first picture or a size mismatch counts as wholly different. Waits for a change
    // therefore pass on it, and waits for likeness keep polling until a real grab arrives.
    if (a.isNull() || a.size() != b.size())
        return 1.0;
    // Both pictures are brought to one 32-bit layout, so pixel() reads them alike whatever their
    // source formats.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            // The largest single channel gap decides. For example, (100,100,100) against
            // (120,130,100) gives max(20,30,0) = 30, which is above 24, so the pixel counts.
            const int d = qMax(qAbs(qRed(p) - qRed(q)),
                               qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            differing += d > 24 ? 1 : 0;
        }
    }
    // For example, 50 differing pixels in a 100×100 picture give 50 / 10000 = 0.005.
    return double(differing) / double(x.width() * x.height());
}

// Substring match over captured message lines, so a warning with more text around the searched
// words still counts.
bool contains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace

// The caption page inside the program's main window, on a Simple project of two clips of the
// fixture photo (3 s at 0 and 10 s at 3 s), with the real player on fake speakers.
class TstPrivateTextPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each slot ending in _data feeds rows to the slot of the same name, which QtTest runs once
    // per row with a fresh window.
    void firstLetterMakesTheCaption_data();
    void firstLetterMakesTheCaption();
    void typingIsOneStepAndEmptyingRemovesTheCaption();
    void burstEndsWithAPauseOrLeavingTheField_data();
    void burstEndsWithAPauseOrLeavingTheField();
    void undoKeysInTheFieldReachTheProject();
    void tileCaptionFollowsTheText();
    void undoRefreshesTheEditorsWithoutWriting();
    void presetChangeSeeksToThePresentationPoint_data();
    void presetChangeSeeksToThePresentationPoint();
    void presetClicksPreviewTheAnimation_data();
    void presetClicksPreviewTheAnimation();
    void previewButtonSitsOnTheHoveredChosenPreset();
    void userColorOfThePreset_data();
    void userColorOfThePreset();
    void resetColorStoresAndWritesThePresetColor();
    void userColorsSurviveARestart();
    void withoutCaptionNothingIsWritten_data();
    void withoutCaptionNothingIsWritten();
    void ownerOnNoTrackDisablesThePage();
    void missingCaptionClipIsMadeAnew();
    void emptyPresetWritesNothing_data();
    void emptyPresetWritesNothing();

    // Also writes pictures to VVE_SHEET_DIR besides checking that the caption appears in the
    // player's frame.
    void screenshot();

private:
    // Must run before showTextPage. It fills m_doc, m_clips, m_window and m_page and fails the
    // test through QVERIFY if any is missing.
    void makeWindow();
    void showTextPage(int clip);
    void type(const QString &text);
    void choosePreset(const QString &preset);
    void clickPreset(const QString &preset);
    QModelIndex presetIndex(const QString &preset) const;
    MediaLibraryView *presetView() const;
    PresetPreviewManager *previewManager() const;
    // Looks up the page's editor for a ClipProperties key; every later helper reaches widgets
    // through this.
    PropertyEditor *editor(const QString &key) const { return m_page->editor(key); }
    TextEditor *textEdit() const;
    // m_clips.value gives an empty uuid instead of asserting when m_owner is out of range.
    QSharedPointer<DocClip> owner() const { return m_doc->clip(m_clips.value(m_owner)); }
    // A null pointer when the owner lists no caption; otherwise the clip named first in its
    // TextEffects.
    QSharedPointer<DocClip> caption() const;
    // QUndoStack::count includes undone commands, so undo and redo leave it unchanged. Only new
    // pushes raise it; the stack's index() tells where it stands.
    int undoCount() const { return m_doc->undoStack()->count(); }
    Player *player() const { return m_window->player(); }
    // The first SlideButton under the page; the colour tests treat it as the reset button.
    SlideButton *resetColorButton() const { return m_page->findChild<SlideButton *>(); }
    // The pointer rests over the button.
    static void hover(VorButton *button);
    // The player's frame of the project at its current time.
    QImage shownFrame() const;
    // The owner's tile as the storyboard shows it now (blurred behind the page).
    QImage shownTile() const;

    // QPointer fields go null when their objects are destroyed. cleanup relies on this to wait for
    // the window to be gone and to delete the document only once.
    QPointer<MainWindow> m_window;
    QPointer<Document> m_doc;
    QPointer<PrivateTextPage> m_page;
    // Clip uuids in timeline order: index 0 is the 3 s photo at 0, index 1 the 10 s photo at 3 s.
    QStringList m_clips;
    // Index into m_clips of the clip whose page is shown; owner() and shownTile() read it.
    int m_owner = 0;
};

void TstPrivateTextPage::initTestCase()
{
    // The engine and the program's caption library, as the application starts them.
    QVERIFY(core::instance()->init());
    // Only the init call is verified; checkCapabilities is called for its effect on the engine.
    core::instance()->checkCapabilities();
    // The text library is given a preset repository before any window exists, so the page's preset
    // list is filled.
    TextPresetsRepository presets;
    MediaLibraryModel *library = Application::instance()->libraryModel(Enums::TextClip);
    QVERIFY(library);
    library->setRepository(&presets);
    // Blur must be listed by its id, since later tests find presets through indexOfUuid.
    QVERIFY(library->indexOfUuid(P::Blur).isValid());
}

void TstPrivateTextPage::init()
{
    // Player::State must be a registered metatype for QSignalSpy to record stateChanged and for
    // value<Player::State>() in presetClicksPreviewTheAnimation.
    qRegisterMetaType<Player::State>();
    SettingsProvider *settings = SettingsProvider::instance();
    // Without this, a colour stored by an earlier test would tint the next test's Classic
    // captions.
    settings->remove(QStringLiteral("UserTextColors"));
    // Dropping stored geometry lets makeWindow's resize decide the window size.
    settings->remove(QStringLiteral("MainWindow_Geometry"));
}

void TstPrivateTextPage::cleanup()
{
    // The window is closed and the test waits until its QPointer reads null, so the next test
    // never finds two main windows.
    if (m_window) {
        m_window->close();
        QTRY_VERIFY(!m_window);
    }
    // The application lets go of the document before it is deleted.
    Application::instance()->setCurrentDocument(nullptr);
    // Deleting a null pointer is a no-op, so cleanup also works after a test that failed before
    // makeWindow.
    delete m_doc.data();
    // userColorsSurviveARestart calls cleanup mid-test; clearing the list lets makeWindow append
    // fresh uuids from index 0.
    m_clips.clear();
}

void TstPrivateTextPage::makeWindow()
{
    const QString photo = TestFixtures::path(QStringLiteral("photo.png"));
    QVERIFY(!photo.isEmpty());
    // A new Simple project; the photo is added to its library under the "{fixture}" id that
    // addClip uses below.
    m_doc = DocTest::newProject(nullptr, Enums::Simple);
    MediaLibraryItem item =
        DocTest::item(Enums::PhotoClip, QStringLiteral("{fixture}"), Time(), QSize(640, 480));
    item.fileInfo = QFileInfo(photo);
    DocTest::addToLibrary(m_doc, {item});
    const QString row = m_doc->mainVideoTrack(true);
    Time at;
    // Places clips back to back: the 3 s clip at 0 ends at 3 s, where the 10 s clip starts, ending
    // at 13 s.
    for (int seconds : {3, 10}) {
        const QString uuid = m_doc->addClip(Enums::PhotoClip, row, QStringLiteral("{fixture}"), at,
                                            ticks(seconds * S));
        QVERIFY(!uuid.isEmpty());
        m_clips << uuid;
        // The next clip's start is taken from the document's own end time, not from a sum kept
        // here.
        at = m_doc->clip(uuid)->end();
    }
    // Building the project must leave no undo steps; tests count steps from 0, and
    // withoutCaptionNothingIsWritten expects exactly 0.
    m_doc->undoStack()->clear();
    m_window = MainWindowTest::createMainWindow();
    QVERIFY(m_window);
    // The window takes up the document asynchronously, so the comparison is retried until it
    // holds.
    QTRY_COMPARE(m_window->document(), m_doc.data());
    m_window->resize(1400, 900);
    QVERIFY(MainWindowTest::showActive(m_window));
    // The page is found by its object name "TextPage"; the later helpers need it.
    m_page = m_window->findChild<PrivateTextPage *>(QStringLiteral("TextPage"));
    QVERIFY(m_page);
}

void TstPrivateTextPage::showTextPage(int clip)
{
    // Set first, so owner() in the final comparison refers to the selected clip.
    m_owner = clip;
    auto *timeline =
        m_window->findChild<AbstractTimelineWidget *>(QStringLiteral("TimelineWidget"));
    QVERIFY(timeline);
    // Selection goes through the timeline widget as a user click would, and the window must then
    // report that clip selected.
    timeline->selectClip(m_clips.at(clip));
    QCOMPARE(m_window->selectedClipName(), m_clips.at(clip));
    m_window->requestPage(Page::Prop_Text);
    // The page may appear after an animation, so visibility is polled.
    QTRY_VERIFY(m_page->isVisible());
    QCOMPARE(m_page->docClip().data(), owner().data());
}

TextEditor *TstPrivateTextPage::textEdit() const
{
    // The HTML property's editor widget; qobject_cast yields null if it is not a TextEditor.
    return qobject_cast<TextEditor *>(editor(ClipProperties::Html)->editor());
}

void TstPrivateTextPage::type(const QString &text)
{
    // One key click per character, converted to Latin-1, so only Latin-1 text can be typed this
    // way; the tests use plain letters and spaces.
    for (const QChar c : text)
        QTest::keyClick(textEdit(), c.toLatin1());
}

MediaLibraryView *TstPrivateTextPage::presetView() const
{
    // The preset property's editor widget is the library list view the user clicks in.
    return qobject_cast<MediaLibraryView *>(editor(ClipProperties::TextPreset)->editor());
}

PresetPreviewManager *TstPrivateTextPage::previewManager() const
{
    // The hover managers have no meta-object of their own: found by name.
    return dynamic_cast<PresetPreviewManager *>(
        presetView()->findChild<QObject *>(QStringLiteral("PresetPreviewManager")));
}

QModelIndex TstPrivateTextPage::presetIndex(const QString &preset) const
{
    auto *model = qobject_cast<MediaLibraryModel *>(presetView()->model());
    // Without a library model, an invalid index is returned, which choosePreset and clickPreset
    // report with the preset id.
    return model ? model->indexOfUuid(preset) : QModelIndex();
}

void TstPrivateTextPage::choosePreset(const QString &preset)
{
    QVERIFY2(presetIndex(preset).isValid(), qPrintable(preset));
    // Sets the value through the editor rather than a mouse click; clickPreset covers the click
    // path.
    editor(ClipProperties::TextPreset)->setValue(preset);
    QCOMPARE(editor(ClipProperties::TextPreset)->value().toString(), preset);
}

void TstPrivateTextPage::clickPreset(const QString &preset)
{
    const QModelIndex index = presetIndex(preset);
    QVERIFY2(index.isValid(), qPrintable(preset));
    // Scrolled first so the preset's rectangle lies inside the viewport and the click lands on it.
    presetView()->scrollTo(index);
    const QPoint at = presetView()->visualRect(index).center();
    // Clicking an already chosen preset is how presetClicksPreviewTheAnimation toggles playback,
    // so the value check after it holds for repeated clicks as well.
    QTest::mouseClick(presetView()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(editor(ClipProperties::TextPreset)->value().toString(), preset);
}

QSharedPointer<DocClip> TstPrivateTextPage::caption() const
{
    const QStringList listed = owner()->property(ClipProperties::TextEffects).toStringList();
    // A null pointer when TextEffects is empty; only the first listed uuid is looked up.
    return listed.isEmpty() ? QSharedPointer<DocClip>() : m_doc->clip(listed.first());
}

void TstPrivateTextPage::hover(VorButton *button)
{
    // The pointer is moved to the centre and an Enter event is delivered as well; the wait then
    // requires the button itself to report hover.
    QTest::mouseMove(button, button->rect().center());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    QTRY_VERIFY(button->isHovered());
}

QImage TstPrivateTextPage::shownFrame() const
{
    // The copy is taken while the returned frame holds its lock, so the picture returned stays
    // valid after the lock ends.
    const auto frame = player()->mediaProcessor()->lockCurrentFrame();
    return frame.image() ? frame.image()->copy() : QImage();
}

QImage TstPrivateTextPage::shownTile() const
{
    auto *timeline =
        m_window->findChild<AbstractTimelineWidget *>(QStringLiteral("TimelineWidget"));
    SimpleTimelineClipWidget *tile = nullptr;
    // Keeps the last tile whose uuid matches the owner; null if none does.
    for (SimpleTimelineClipWidget *candidate : timeline->findChildren<SimpleTimelineClipWidget *>())
        tile = candidate->clipUuid() == m_clips.at(m_owner) ? candidate : tile;
    if (!tile)
        return QImage();
    // grab() returns device pixels, so the tile's widget rectangle is scaled. With ratio 2, a tile
    // at (10,20) of 100×50 becomes (20,40) of 200×100.
    const qreal ratio = timeline->devicePixelRatioF();
    const QRect area(tile->mapTo(timeline, QPoint()), tile->size());
    const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
    return timeline->grab().toImage().copy(pixels);
}

void TstPrivateTextPage::firstLetterMakesTheCaption_data()
{
    QTest::addColumn<int>("clip");
    // Offset in ticks from the owner's content start where typing must leave the player.
    QTest::addColumn<qint64>("offset");
    // 0.3 × min(length, 5 s) after the owner's content start, in the captions' own single
    // precision (which makes 1.5 s one tick longer).
    QTest::newRow("3 s photo") << 0 << qint64(9000000);
    QTest::newRow("10 s photo") << 1 << qint64(15000001);
}

void TstPrivateTextPage::firstLetterMakesTheCaption()
{
    QFETCH(int, clip);
    QFETCH(qint64, offset);
    makeWindow();
    showTextPage(clip);
    // The owner's text track already exists before any caption, and holds no clips.
    const QString row = m_doc->mainVideoTrack();
    const QString textTrack = m_doc->textTrackAbove(row);
    QVERIFY(!textTrack.isEmpty());
    QCOMPARE(m_doc->clipsOfTrack(textTrack).size(), 0);
    // The player starts 0.1 s before the owner's end, far from the expected seek point, so a seek
    // by the page is visible in the last check.
    player()->setCurrentTime(owner()->end() - ticks(S / 10));

    type(QStringLiteral("A"));

    // The very first letter already makes one step.
    QCOMPARE(undoCount(), 1);
    QCOMPARE(m_doc->undoStack()->text(0), kChangeText);
    const QStringList onTrack = m_doc->clipsOfTrack(textTrack);
    QCOMPARE(onTrack.size(), 1);
    const QSharedPointer<DocClip> text = caption();
    QVERIFY(text);
    QCOMPARE(text->uuid(), onTrack.first());
    QCOMPARE(owner()->property(ClipProperties::TextEffects).toStringList(),
             QStringList{text->uuid()});
    // The new caption spans exactly the owner's position and duration.
    QCOMPARE(text->position(), owner()->position());
    QCOMPARE(text->duration(), owner()->duration());
    // The first letter is the caption's text: the page did not take back its own writes.
    QCOMPARE(text->property(ClipProperties::Html).toString(), QStringLiteral("A"));
    // A caption made by typing starts with no preset, size 1 and speed 1.
    QCOMPARE(text->property(ClipProperties::TextPreset).toString(), QString(P::NoPreset));
    QCOMPARE(text->property(ClipProperties::TextSize).toDouble(), 1.0);
    QCOMPARE(text->property(ClipProperties::TextAnimationSpeed).toDouble(), 1.0);
    QCOMPARE(m_page->textClip().data(), text.data());
    QCOMPARE(player()->state(), Player::Paused);
    // Typing pauses the player at the row's offset from the owner's content start.
    QCOMPARE(player()->currentTime().ticks(), (owner()->contentStart() + ticks(offset)).ticks());
}

void TstPrivateTextPage::typingIsOneStepAndEmptyingRemovesTheCaption()
{
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("Hello"));
    // The letter that made the caption and the ones after it are one step.
    QCOMPARE(undoCount(), 1);
    QCOMPARE(m_doc->undoStack()->text(0), kChangeText);
    const QString uuid = caption()->uuid();
    QCOMPARE(caption()->property(ClipProperties::Html).toString(), QStringLiteral("Hello"));
    QCOMPARE(caption()->property(ClipProperties::TextSize).toDouble(), 1.0);
    // Undoing that step removes the caption clip from the document and clears the page's text clip
    // and field.
    m_doc->undoStack()->undo();
    QVERIFY(!caption());
    QVERIFY(!m_doc->clip(uuid));
    QVERIFY(!m_page->textClip());
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QString());
    // Redo restores the same text in both the caption and the field, and pushes nothing new.
    m_doc->undoStack()->redo();
    QVERIFY(caption());
    QCOMPARE(caption()->property(ClipProperties::Html).toString(), QStringLiteral("Hello"));
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QStringLiteral("Hello"));
    QCOMPARE(undoCount(), 1);

    textEdit()->selectAll();
    // Deleting all text is a second step, which removes the caption and empties the owner's
    // TextEffects.
    QTest::keyClick(textEdit(), Qt::Key_Delete);
    QCOMPARE(undoCount(), 2);
    QCOMPARE(m_doc->undoStack()->text(1), kChangeText);
    QVERIFY(owner()->property(ClipProperties::TextEffects).toStringList().isEmpty());
    QVERIFY(!m_doc->clip(uuid));
    QVERIFY(!m_page->textClip());
}

void TstPrivateTextPage::burstEndsWithAPauseOrLeavingTheField_data()
{
    QTest::addColumn<bool>("leave");
    QTest::newRow("a pause") << false;
    QTest::newRow("the field loses focus") << true;
}

void TstPrivateTextPage::burstEndsWithAPauseOrLeavingTheField()
{
    QFETCH(bool, leave);
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("Hi"));
    QCOMPARE(undoCount(), 1);
    // The page's typing-pause timer, found by object name; while it runs, further letters join the
    // current step.
    auto *pause = m_page->findChild<QTimer *>(QStringLiteral("CaptionTypingPause"));
    QVERIFY(pause);
    if (leave) {
        presetView()->setFocus();
        // Focus moves to the preset list so the field loses it, then returns so the next letters
        // reach the field.
        QTRY_VERIFY2_WITH_TIMEOUT(!textEdit()->hasFocus(), "the field to lose focus", 30000);
        textEdit()->setFocus();
    } else {
        // Waits until the timer has run out without any key press.
        QTRY_VERIFY2_WITH_TIMEOUT(!pause->isActive(), "the typing pause to run out", 30000);
    }
    type(QStringLiteral(" there"));
    // After either way of ending the burst, " there" is a step of its own.
    QCOMPARE(undoCount(), 2);
    QCOMPARE(m_doc->undoStack()->text(1), kChangeText);
    QCOMPARE(caption()->property(ClipProperties::Html).toString(), QStringLiteral("Hi there"));
    // Undo takes back only the second burst, and the field follows to "Hi".
    m_doc->undoStack()->undo();
    QCOMPARE(caption()->property(ClipProperties::Html).toString(), QStringLiteral("Hi"));
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QStringLiteral("Hi"));
}

void TstPrivateTextPage::undoKeysInTheFieldReachTheProject()
{
    makeWindow();
    showTextPage(1);
    QUndoStack *stack = m_doc->undoStack();
    type(QStringLiteral("Hi"));
    // A size change sits between the two bursts, making step two.
    editor(ClipProperties::TextSize)->setValue(2.0);
    textEdit()->setFocus();
    // The cursor moves to the end so " there" is appended; the three steps are text, size, text.
    textEdit()->moveCursor(QTextCursor::End);
    type(QStringLiteral(" there"));
    QCOMPARE(undoCount(), 3);
    // An undo from elsewhere (the button) first; then the keys in the field go on from there.
    stack->undo();
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QStringLiteral("Hi"));
    QVERIFY(textEdit()->hasFocus());
    // Ctrl+Z in the field moves the project stack: from index 2 to 1 takes back the size, leaving
    // 1.0.
    QTest::keyClick(textEdit(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stack->index(), 1);
    QCOMPARE(caption()->property(ClipProperties::TextSize).toDouble(), 1.0);
    // Undo again reaches index 0: the caption is gone and the field empties.
    QTest::keyClick(textEdit(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stack->index(), 0);
    QVERIFY(!caption());
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QString());
    // Both Ctrl+Shift+Z and Ctrl+Y redo on the project stack: to index 1 (text back) and to 2
    // (size 2.0).
    QTest::keyClick(textEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(stack->index(), 1);
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QStringLiteral("Hi"));
    QTest::keyClick(textEdit(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(stack->index(), 2);
    QCOMPARE(caption()->property(ClipProperties::TextSize).toDouble(), 2.0);
    // The keys changed no text of their own.
    QCOMPARE(undoCount(), 3);
}

void TstPrivateTextPage::tileCaptionFollowsTheText()
{
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("A"));
    // Settled: the page's blur has faded in and the player has reached the caption.
    QImage last;
    // Two consecutive grabs that are equal and not null count as settled; the retry macro calls
    // this repeatedly.
    const auto settled = [&] {
        const QImage now = shownTile();
        const bool same = !now.isNull() && now == last;
        last = now;
        return same;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(settled(), "the storyboard to settle", 30000);
    const QImage oneLetter = last;
    type(QStringLiteral("BCDEFGHIJK"));
    // More than 1% of the tile's pixels must change once ten more letters are typed.
    QTRY_VERIFY2_WITH_TIMEOUT(differingShare(shownTile(), oneLetter) > 0.01,
                              "the tile to show the typed text", 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(settled(), "the storyboard to settle", 30000);
    const QImage typed = last;
    m_doc->undoStack()->undo();
    // Undo removes the typed letters, so the tile must again differ by more than 1%.
    QTRY_VERIFY2_WITH_TIMEOUT(differingShare(shownTile(), typed) > 0.01,
                              "the caption to leave the tile", 30000);
    m_doc->undoStack()->redo();
    // The tile's picture is made again after the redo: alike, not to the last bit.
    QTRY_VERIFY2_WITH_TIMEOUT(differingShare(shownTile(), typed) < 0.005,
                              "the tile to show the text again", 30000);
}

void TstPrivateTextPage::undoRefreshesTheEditorsWithoutWriting()
{
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("Hi"));
    // Choosing Classic replaces the caption, as presetChangeSeeksToThePresentationPoint shows, so
    // steps is 4: text, removal, new caption, size.
    choosePreset(P::Classic);
    editor(ClipProperties::TextSize)->setValue(2.0);
    const int steps = undoCount();
    QCOMPARE(caption()->property(ClipProperties::TextSize).toDouble(), 2.0);

    // Each undo moves the editors to the document's state. From index 4 to 3 the size returns to
    // 1.0.
    m_doc->undoStack()->undo();
    QCOMPARE(editor(ClipProperties::TextSize)->value().toDouble(), 1.0);
    m_doc->undoStack()->undo(); // the new caption
    QVERIFY(!m_page->textClip());
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QString());
    // At index 1 the first caption is back with "Hi" and no preset.
    m_doc->undoStack()->undo(); // the removal of the first one
    QVERIFY(m_page->textClip());
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QStringLiteral("Hi"));
    QCOMPARE(editor(ClipProperties::TextPreset)->value().toString(), QString(P::NoPreset));
    // Following the document wrote nothing back.
    QCOMPARE(undoCount(), steps);
    // The index is steps − 3 = 1, while the count stays 4.
    QCOMPARE(m_doc->undoStack()->index(), steps - 3);
}

void TstPrivateTextPage::presetChangeSeeksToThePresentationPoint_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<qint64>("offset");
    // Presets with a presentation point: min(duration / speed, content) × point.
    QTest::newRow("Blur, 3 s, x1") << 0 << 1.0 << QString(P::Blur) << qint64(18000000);
    QTest::newRow("Blur, 10 s, x1") << 1 << 1.0 << QString(P::Blur) << qint64(36000000);
    QTest::newRow("Blur, 10 s, x2") << 1 << 2.0 << QString(P::Blur) << qint64(18000000);
    QTest::newRow("Blur, 10 s, x0.5") << 1 << 0.5 << QString(P::Blur) << qint64(60000000);
    // The others: the end of the intro, 0.3 × min(length, 5 s) / speed.
    QTest::newRow("Classic, 10 s, x1") << 1 << 1.0 << QString(P::Classic) << qint64(15000001);
    QTest::newRow("Classic, 10 s, x2") << 1 << 2.0 << QString(P::Classic) << qint64(7500000);
    QTest::newRow("Classic, 3 s, x2") << 0 << 2.0 << QString(P::Classic) << qint64(4500000);
}

void TstPrivateTextPage::presetChangeSeeksToThePresentationPoint()
{
    QFETCH(int, clip);
    QFETCH(double, speed);
    QFETCH(QString, preset);
    QFETCH(qint64, offset);
    makeWindow();
    showTextPage(clip);
    type(QStringLiteral("A"));
    const QString first = caption()->uuid();
    // The speed editor writes to the existing caption, and the new caption must keep it.
    editor(ClipProperties::TextAnimationSpeed)->setValue(speed);
    QCOMPARE(caption()->property(ClipProperties::TextAnimationSpeed).toDouble(), speed);
    const int steps = undoCount();
    // The player is moved to the owner's start, so the later position proves the page seeked.
    player()->setCurrentTime(owner()->position());

    choosePreset(preset);

    // The old caption goes and a new one comes: two steps.
    QCOMPARE(undoCount(), steps + 2);
    QCOMPARE(m_doc->undoStack()->text(steps), kChangeText);
    QCOMPARE(m_doc->undoStack()->text(steps + 1), kChangeText);
    const QSharedPointer<DocClip> text = caption();
    QVERIFY(text);
    // The replacement carries a new uuid, and the old clip no longer exists in the document.
    QVERIFY(text->uuid() != first);
    QVERIFY(!m_doc->clip(first));
    QCOMPARE(text->property(ClipProperties::TextPreset).toString(), preset);
    // The text and animation speed are carried over to the new caption along with the chosen
    // preset.
    QCOMPARE(text->property(ClipProperties::Html).toString(), QStringLiteral("A"));
    QCOMPARE(text->property(ClipProperties::TextAnimationSpeed).toDouble(), speed);
    QCOMPARE(player()->state(), Player::Paused);
    QCOMPARE(player()->currentTime().ticks(), (owner()->contentStart() + ticks(offset)).ticks());
}

void TstPrivateTextPage::presetClicksPreviewTheAnimation_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("plays");
    QTest::newRow("Blur") << QString(P::Blur) << true;
    QTest::newRow("Classic") << QString(P::Classic) << true;
    QTest::newRow("No preset") << QString(P::NoPreset) << false;
}

void TstPrivateTextPage::presetClicksPreviewTheAnimation()
{
    QFETCH(QString, preset);
    QFETCH(bool, plays);
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("A"));
    // Spies attached before any click record every state and slider position from here on.
    QSignalSpy states(player(), &Player::stateChanged);
    QSignalSpy positions(player(), &Player::sliderPosChanged);

    // The first click only chooses the preset and leaves the player paused.
    clickPreset(preset); // the choice
    QCOMPARE(player()->state(), Player::Paused);
    // Positions from the choice are dropped, so the first one recorded belongs to the preview
    // click.
    positions.clear();
    clickPreset(preset);
    if (!plays) {
        // With no preset, repeated clicks never start playback, which the recorded states confirm.
        clickPreset(preset);
        QCOMPARE(player()->state(), Player::Paused);
        for (const QList<QVariant> &state : qAsConst(states))
            QVERIFY(state.at(0).value<Player::State>() != Player::Playing);
        return;
    }
    QCOMPARE(player()->state(), Player::Playing);
    // Played from the owner's start.
    QVERIFY(!positions.isEmpty());
    // The preview plays from the owner's position, not from its content start.
    QCOMPARE(positions.first().at(0).value<Time>().ticks(), owner()->position().ticks());
    // A click on the playing preset pauses it again.
    clickPreset(preset);
    QCOMPARE(player()->state(), Player::Paused);
}

void TstPrivateTextPage::previewButtonSitsOnTheHoveredChosenPreset()
{
    makeWindow();
    showTextPage(1);
    PresetPreviewManager *manager = previewManager();
    QVERIFY(manager);
    VorButton *button = manager->previewButton();
    QVERIFY(button);
    const QModelIndex chosen = presetIndex(P::NoPreset);
    // The page starts with the no-preset entry as the list's current item.
    QCOMPARE(presetView()->currentIndex(), chosen);

    // No caption: no preview.
    manager->setHoveredIndex(chosen);
    // Before any caption exists, the manager is disabled and hovering shows no button.
    QVERIFY(!manager->isEnabled());
    QVERIFY(button->isHidden());

    type(QStringLiteral("A"));
    QVERIFY(manager->isEnabled());
    // Hovering a preset that is not the chosen one hides the button; only the chosen preset
    // carries it.
    manager->setHoveredIndex(presetIndex(P::Classic));
    QTRY_VERIFY(button->isHidden());
    manager->setHoveredIndex(chosen);
    QTRY_VERIFY(button->isVisible());
    // The button sits 11 pixels right of and below the chosen item's top-left corner.
    QCOMPARE(button->pos(), presetView()->visualRect(chosen).topLeft() + QPoint(11, 11));

    // The button's icon follows the player: pause while playing.
    QCOMPARE(button->icon().path(), QStringLiteral(":/svg/play-8.svg"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(player()->state(), Player::Playing);
    QCOMPARE(button->icon().path(), QStringLiteral(":/svg/pause-8.svg"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(player()->state(), Player::Paused);
    QCOMPARE(button->icon().path(), QStringLiteral(":/svg/play-8.svg"));

    // Emptying the text drops the caption and hides the button at once.
    textEdit()->selectAll();
    QTest::keyClick(textEdit(), Qt::Key_Delete);
    // Checked without waiting: the button hides in the same call that drops the caption.
    QVERIFY(!manager->isEnabled());
    QVERIFY(button->isHidden());
}

void TstPrivateTextPage::userColorOfThePreset_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<bool>("resetShown");
    // Stored values are written only under Classic's key (see userColorOfThePreset), so the Blur
    // row shows that one preset's colour is not used for another.
    const QVariant red = QColor(Qt::red);
    QTest::newRow("stored for Classic") << red << QString(P::Classic) << QColor(Qt::red) << true;
    QTest::newRow("stored for Blur") << red << QString(P::Blur) << QColor(Qt::white) << false;
    QTest::newRow("nothing stored")
        << QVariant() << QString(P::Classic) << QColor(Qt::white) << false;
    // A string or a number that is not a colour falls back to the preset's white and offers no
    // reset.
    QTest::newRow("damaged") << QVariant(QStringLiteral("no colour at all")) << QString(P::Classic)
                             << QColor(Qt::white) << false;
    QTest::newRow("damaged number")
        << QVariant(42) << QString(P::Classic) << QColor(Qt::white) << false;
    // A preset without a colour of its own shows no colour editor.
    QTest::newRow("Glass") << red << QString(P::Glass) << QColor() << false;
}

void TstPrivateTextPage::userColorOfThePreset()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, preset);
    QFETCH(QColor, expected);
    QFETCH(bool, resetShown);
    // The stored value is in place before the window exists, so the page reads it when the preset
    // is chosen.
    if (stored.isValid())
        SettingsProvider::instance()->setValue(kColorsGroup + QString(P::Classic), stored);
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("A"));
    choosePreset(preset);

    const QColor color = caption()->property(ClipProperties::TextColor).value<QColor>();
    // An invalid expected colour means the caption has no colour and the editor is hidden.
    QCOMPARE(color.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(color, expected);
    PropertyEditor *colorEditor = editor(ClipProperties::TextColor);
    QCOMPARE(colorEditor->isVisibleTo(m_page), expected.isValid());
    if (expected.isValid())
        QCOMPARE(colorEditor->value().value<QColor>(), expected);

    // The reset slides out while the pointer is over the colour, only where it has a use.
    auto *swatch = qobject_cast<VorButton *>(colorEditor->editor());
    QVERIFY(swatch);
    SlideButton *reset = resetColorButton();
    QVERIFY(reset);
    if (expected.isValid()) {
        hover(swatch);
        // relayout makes the reset button decide again after the hover; a shown reset may slide
        // in, so that case polls.
        reset->relayout();
        if (resetShown)
            QTRY_VERIFY(reset->isVisible());
        else
            QVERIFY(!reset->isVisible());
    } else {
        QVERIFY(!reset->isVisible());
    }
}

void TstPrivateTextPage::resetColorStoresAndWritesThePresetColor()
{
    SettingsProvider *settings = SettingsProvider::instance();
    // Classic starts with a stored red, so the caption gets red and the reset is offered.
    settings->setValue(kColorsGroup + QString(P::Classic), QColor(Qt::red));
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("A"));
    choosePreset(P::Classic);
    QCOMPARE(caption()->property(ClipProperties::TextColor).value<QColor>(), QColor(Qt::red));
    const int steps = undoCount();

    SlideButton *reset = resetColorButton();
    auto *swatch = qobject_cast<VorButton *>(editor(ClipProperties::TextColor)->editor());
    hover(swatch);
    reset->relayout();
    QTRY_VERIFY(reset->isVisible());
    // Clicking reset makes one undo step, writes white to the caption and stores white for
    // Classic.
    QTest::mouseClick(reset, Qt::LeftButton, {}, reset->rect().center());

    QTRY_COMPARE(caption()->property(ClipProperties::TextColor).value<QColor>(), QColor(Qt::white));
    QCOMPARE(undoCount(), steps + 1);
    QCOMPARE(settings->value(kColorsGroup + QString(P::Classic)).value<QColor>(),
             QColor(Qt::white));
    QCOMPARE(editor(ClipProperties::TextColor)->value().value<QColor>(), QColor(Qt::white));
    // Preset and user colour agree now: nothing left to reset.
    reset->relayout();
    // isShowingOrVisible also counts a button still sliding in, so the reset is neither shown nor
    // on its way.
    QVERIFY(!reset->isShowingOrVisible());
}

void TstPrivateTextPage::userColorsSurviveARestart()
{
    SettingsProvider *settings = SettingsProvider::instance();
    makeWindow();
    showTextPage(1);
    type(QStringLiteral("A"));
    choosePreset(P::Classic);
    const QColor chosen(0x12, 0x80, 0xF0);
    // Setting a colour on a Classic caption stores it as Classic's user colour as well as writing
    // the caption.
    editor(ClipProperties::TextColor)->setValue(chosen);
    QCOMPARE(caption()->property(ClipProperties::TextColor).value<QColor>(), chosen);
    // Written to disk so a second settings object on the same file can read it.
    settings->sync();
    QCOMPARE(settings->status(), QSettings::NoError);

    // The next run reads the same file with a settings object of its own.
    {
        // A separate INI reader on the same file; it goes out of scope before the window is
        // rebuilt.
        SettingsProvider restarted(settings->fileName(), QSettings::IniFormat);
        QCOMPARE(restarted.value(kColorsGroup + QString(P::Classic)).value<QColor>(), chosen);
    }

    // A page made afterwards gives a new Classic caption that colour.
    cleanup();
    makeWindow();
    // The other clip is used, so the colour cannot come from an existing caption.
    showTextPage(0);
    type(QStringLiteral("B"));
    choosePreset(P::Classic);
    QCOMPARE(caption()->property(ClipProperties::TextColor).value<QColor>(), chosen);
}

void TstPrivateTextPage::withoutCaptionNothingIsWritten_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("position") << QString(ClipProperties::TextPosition)
                              << QVariant::fromValue(ClipProperties::CenterBottom);
    QTest::newRow("size") << QString(ClipProperties::TextSize) << QVariant(2.0);
    QTest::newRow("speed") << QString(ClipProperties::TextAnimationSpeed) << QVariant(2.0);
}

void TstPrivateTextPage::withoutCaptionNothingIsWritten()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    makeWindow();
    showTextPage(1);
    const QString textTrack = m_doc->textTrackAbove(m_doc->mainVideoTrack());
    const QVariant before = editor(property)->value();
    editor(property)->setValue(value);
    // Some editors take their new value on the next turn of the event loop.
    QTRY_VERIFY(editor(property)->value() != before);
    QCOMPARE(undoCount(), 0);
    QVERIFY(m_doc->clipsOfTrack(textTrack).isEmpty());
    QVERIFY(owner()->property(ClipProperties::TextEffects).toStringList().isEmpty());
}

void TstPrivateTextPage::ownerOnNoTrackDisablesThePage()
{
    makeWindow();
    showTextPage(1);
    QVERIFY(m_page->isEnabled());
    MediaLibraryItem item =
        DocTest::item(Enums::PhotoClip, QStringLiteral("{fixture}"), Time(), QSize(640, 480));
    const auto loose = QSharedPointer<DocClip>::create(Enums::PhotoClip, QString(), item, Time(),
                                                       ticks(3 * S), QStringLiteral("{loose}"));
    const int tracks = m_doc->trackUuidsByIndex().size();
    {
        // The captured warning shows the page found no track for the loose clip's captions.
        MessageCapture capture;
        m_page->setDocClip(m_doc, loose);
        QVERIFY(contains(capture.warnings, QStringLiteral("privEffectsTrackUuid isEmpty")));
    }
    // The page disables itself and resets its editors to empty text and speed 1.
    QVERIFY(!m_page->isEnabled());
    QCOMPARE(editor(ClipProperties::Html)->value().toString(), QString());
    QCOMPARE(editor(ClipProperties::TextAnimationSpeed)->value().toDouble(), 1.0);
    // Whatever reaches the editors, no clip without a track is made.
    editor(ClipProperties::Html)->setValue(QStringLiteral("A"));
    QCOMPARE(undoCount(), 0);
    QCOMPARE(m_doc->trackUuidsByIndex().size(), tracks);
    QVERIFY(!m_page->textClip());

    // Another owner on a track brings the page back.
    m_page->setDocClip(m_doc, owner());
    QVERIFY(m_page->isEnabled());
}

void TstPrivateTextPage::missingCaptionClipIsMadeAnew()
{
    makeWindow();
    // The owner names a caption uuid the document does not hold, before the page is shown.
    m_doc->setClipProperty(m_clips.at(1), ClipProperties::TextEffects,
                           QStringList{QStringLiteral("{gone}")});
    {
        MessageCapture capture;
        showTextPage(1);
        // Showing the page logs the bad uuid and leaves the page without a text clip.
        QVERIFY(contains(capture.warnings, QStringLiteral("Invalid uid in TextEffects:")));
        QVERIFY(contains(capture.warnings, QStringLiteral("{gone}")));
    }
    QVERIFY(!m_page->textClip());
    type(QStringLiteral("A"));
    const QSharedPointer<DocClip> text = caption();
    QVERIFY(text);
    // Typing makes a fresh caption, and TextEffects then lists only the new uuid; the stale entry
    // is gone.
    QCOMPARE(owner()->property(ClipProperties::TextEffects).toStringList(),
             QStringList{text->uuid()});
    QCOMPARE(text->property(ClipProperties::Html).toString(), QStringLiteral("A"));
}

void TstPrivateTextPage::emptyPresetWritesNothing_data()
{
    // false: the empty preset is chosen before the first letter; true: it is chosen while a
    // caption exists.
    QTest::addColumn<bool>("withCaption");
    QTest::newRow("first letter") << false;
    QTest::newRow("preset choice") << true;
}

void TstPrivateTextPage::emptyPresetWritesNothing()
{
    QFETCH(bool, withCaption);
    makeWindow();
    showTextPage(1);
    if (withCaption)
        type(QStringLiteral("A"));
    // A list item that names no preset.
    auto *model = qobject_cast<MediaLibraryModel *>(presetView()->model());
    QVERIFY(model);
    MediaLibraryItem broken;
    broken.type = Enums::TextClip;
    // A text item with a default uuid is merged into the list, so the view has an entry that names
    // no preset.
    model->mergeItems({broken});
    const QModelIndex empty = model->indexOfUuid(QString());
    QVERIFY(empty.isValid());
    const QSharedPointer<DocClip> before = caption();
    const int steps = undoCount();

    // Captures the critical message logged when that entry is chosen or used.
    MessageCapture capture;
    presetView()->setCurrentIndex(empty);
    QCOMPARE(editor(ClipProperties::TextPreset)->value().toString(), QString());
    // Without a caption, the first letter after the empty choice must not make one either.
    if (!withCaption)
        type(QStringLiteral("A"));
    QVERIFY(contains(capture.criticals,
                     QStringLiteral("Something wrong, cliked preset has empty libraryUuid!")));
    QCOMPARE(undoCount(), steps);
    QCOMPARE(caption(), before);
    // A caption exists afterwards only if one existed before, and it is the same clip.
    QCOMPARE(bool(m_page->textClip()), withCaption);
}

void TstPrivateTextPage::screenshot()
{
    makeWindow();
    showTextPage(0);
    // The photo alone first, at the moment the caption will be shown.
    player()->setCurrentTime(owner()->contentStart() + ticks(S));
    QImage plain;
    // Waits until the player has a frame at all, up to the shared ceiling.
    QVERIFY(QTest::qWaitFor(
        [&] {
            plain = shownFrame();
            return !plain.isNull();
        },
        TestWaits::kCeilingMs));

    QImage captioned;
    // The caption's letters lie across the middle of the picture.
    const auto differs = [&] {
        captioned = shownFrame();
        if (captioned.isNull() || captioned.size() != plain.size())
            return false;
        const int y = captioned.height() / 2;
        int changed = 0;
        for (int x = 0; x < captioned.width(); ++x)
            changed += captioned.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        return changed > captioned.width() / 20;
    };
    type(QStringLiteral("Caption"));
    // The window while the caption is typed, once the preview shows it: the field, the preview
    // and the tile's strip.
    QVERIFY2(QTest::qWaitFor(differs, 30000), "the typed caption on the preview");
    {
        QImage window = m_window->grab().toImage();
        // The file name carries the window's pixel ratio, for example 2 for a high-density screen.
        const QString typingPath =
            QDir(QStringLiteral(VVE_SHEET_DIR))
                .filePath(QStringLiteral("tst_privatetextpage_typing_%1x.png")
                              .arg(QString::number(m_window->devicePixelRatioF())));
        QVERIFY(window.save(typingPath));
    }
    choosePreset(P::Classic);
    // Choosing the preset seeks the player, so it is put back to the time of the plain frame
    // before comparing.
    player()->setCurrentTime(owner()->contentStart() + ticks(S));
    QVERIFY2(QTest::qWaitFor(differs, 30000), "the preset's caption on the preview");

    // The pointer over the chosen preset brings its play button.
    PresetPreviewManager *manager = previewManager();
    QVERIFY(manager);
    const QModelIndex chosen = presetIndex(P::Classic);
    VorButton *play = manager->previewButton();
    QVERIFY(play);
    // The list may still scroll to the chosen preset, which moves the hover with the pointer:
    // the pointer is put back over the preset until its button has fully faded in.
    const auto shown = [&] {
        manager->setHoveredIndex(chosen);
        auto *fade = play->findChild<VorVisibilityAnimatable::VisibilityAnimatorImpl *>();
        // Without a fade animator, visibility alone is enough; with one, the opacity must have
        // reached 1.
        return play->isVisible() && (!fade || fade->readOpacityFromTarget() >= 1.0);
    };
    QVERIFY(QTest::qWaitFor(shown, TestWaits::kCeilingMs));

    // The sheet: the composed frame without and with the caption, and the page that made it, all
    // in device pixels.
    QImage page = m_page->grab().toImage();
    const qreal ratio = m_page->devicePixelRatioF();
    // With ratio 1 the page picture is drawn at its full pixel size, not scaled down by its device
    // ratio.
    page.setDevicePixelRatio(1);
    const int gap = 8;
    // For example, frames of 640×360 and a page of 400×800 give max(1288, 400) × (360 + 8 + 800) =
    // 1288×1168.
    QImage sheet(qMax(plain.width() * 2 + gap, page.width()),
                 qMax(plain.height(), captioned.height()) + gap + page.height(),
                 QImage::Format_RGB32);
    // The dark fill shows in the gaps and around a page narrower than the two frames.
    sheet.fill(QColor(0x20, 0x20, 0x20));
    {
        QPainter painter(&sheet);
        painter.drawImage(0, 0, plain);
        painter.drawImage(plain.width() + gap, 0, captioned);
        painter.drawImage(0, plain.height() + gap, page);
    }
    const QString path =
        QDir(QStringLiteral(VVE_SHEET_DIR))
            .filePath(
                QStringLiteral("tst_privatetextpage_caption_%1x.png").arg(QString::number(ratio)));
    QVERIFY(sheet.save(path));
}

int main(int argc, char **argv)
{
#ifdef VVE_TEXT_RESOURCE_DIR
    // The captions' own fonts, as the program finds them beside itself.
    const QString resources = QStringLiteral(VVE_TEXT_RESOURCE_DIR);
    QResource::registerResource(resources + QStringLiteral("/fonts.rcc"),
                                QStringLiteral("/customFonts"));
    // Fonts are mounted under /customFonts and textures at the resource root, and only when the
    // resource directory is defined at build time.
    QResource::registerResource(resources + QStringLiteral("/textures.rcc"), QStringLiteral("/"));
#endif
    // Runs this test class through the shared helper with a name, the option string
    // "ui.player.debug=false" and a flag.
    return ProgramTest::run<TstPrivateTextPage>(
        argc, argv,
        {QStringLiteral("Vornaxa Text Page Test"), QStringLiteral("ui.player.debug=false"), true});
}

#include "tst_privatetextpage.moc"
