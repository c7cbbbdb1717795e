/*
 * Tests VorLineEdit, a QLineEdit that checks its text against a regular expression, can hold a
 * clear button and other action buttons on its right and an icon on its left, and can show a hint
 * label below itself in its parent. Validation reports only through isValid() and isValidChanged
 * and never refuses input. Escape either clears the text or lets the key reach the parent. The
 * padding, icon and buttons together set the text margins, which several tests check by
 * arithmetic. Tests that depend on focus show a real window and wait for it to become active. The
 * last tests check the edits and menus the VorStyle factories build for each type number.
 */
#include "messagecapture.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vormenu.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the key presses that reach it, i.e. the ones its child passed on.
class KeyRecorder : public QWidget
{
public:
    // Key codes of each press delivered here, in arrival order.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// Sends a bare event of the given type at once. Used for Enter and Leave, which switch the clear
// button without a real pointer.
void sendPlain(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}

// Returns false if the window does not become active, or the target does not gain focus, within
// the test ceiling. Qt only reports focus inside the active window.
bool focusInWindow(QWidget *window, QWidget *target)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs))
        return false;
    target->setFocus();
    return QTest::qWaitFor([target]() { return target->hasFocus(); }, TestWaits::kCeilingMs);
}

} // namespace

class TstVorLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void castsToFramePainter();
    void validatorReportsWithoutRefusing_data();
    void validatorReportsWithoutRefusing();
    void newPatternResetsThenChecks();
    void invalidPatternWarnsAndStaysInvalid();
    void emptyPatternDropsCheck();
    void escape_data();
    void escape();
    void clearButtonFollowsTextAndCursor();
    void clearButtonClick();
    void maskedWhenUnfocused();
    void emptyTextColor();
    void setTextSilently();
    void rightRowAndTextMargins();
    void hintUnderEditAndReparent();
    void hintOffsetModes_data();
    void hintOffsetModes();
    void hintLabelGoesWithEdit();
    void sizeHintFromCharCount();
    void styleTypes_data();
    void styleTypes();
    void styleCreatesMenu();
    void focusDeferred();
};

void TstVorLineEdit::castsToFramePainter()
{
    VorLineEdit edit;
    QObject *object = &edit;
    // Looking up VorFramePainter by name must give the same address as a static_cast of the same
    // edit. Code that reaches the painter through the meta-object then gets the correct base
    // subobject.
    void *painter = object->qt_metacast("VorFramePainter");
    QVERIFY(painter);
    QCOMPARE(painter, static_cast<void *>(static_cast<VorFramePainter *>(&edit)));
}

void TstVorLineEdit::validatorReportsWithoutRefusing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<bool>>("expected");

    // Each typed character is a textChanged; a signal only where validity flips. The empty
    // text is Intermediate for these patterns, so each starts valid.
    QTest::newRow("digits all valid") << "\\d{1,4}"
                                      << "123" << true << QList<bool>{};
    QTest::newRow("letter flips to invalid") << "\\d{1,4}"
                                             << "12a" << false << QList<bool>{false};
    // \d{1,2} rejects "123", yet the third digit is still inserted; only the flag turns false.
    QTest::newRow("too long is refused by no one") << "\\d{1,2}"
                                                   << "123" << false << QList<bool>{false};
    QTest::newRow("intermediate is valid") << "abc"
                                           << "ab" << true << QList<bool>{};
    // The \b is sent as Backspace. "5x" turns invalid, and erasing the x makes it valid again.
    QTest::newRow("erased back to valid") << "\\d+"
                                          << "5x\b" << true << QList<bool>{false, true};
}

void TstVorLineEdit::validatorReportsWithoutRefusing()
{
    QFETCH(QString, pattern);
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QList<bool>, expected);

    VorLineEdit edit;
    // Setting the pattern checks the current empty text at once, which these patterns accept as
    // intermediate, so the edit starts valid.
    edit.setValidatorRegexp(pattern);
    QVERIFY(edit.isValid());
    QSignalSpy spy(&edit, &VorLineEdit::isValidChanged);
    QTest::keyClicks(&edit, typed);
    QString typedText;
    // Rebuilds the expected text by applying each backspace to the characters typed before it.
    for (const QChar c : typed) {
        if (c == QLatin1Char('\b'))
            typedText.chop(1);
        else
            typedText += c;
    }
    QCOMPARE(edit.text(), typedText); // never refused
    QCOMPARE(edit.isValid(), valid);
    QList<bool> got;
    for (const QList<QVariant> &args : spy)
        got << args.at(0).toBool();
    QCOMPARE(got, expected);
}

void TstVorLineEdit::newPatternResetsThenChecks()
{
    VorLineEdit edit;
    edit.setText("42");
    QSignalSpy spy(&edit, &VorLineEdit::isValidChanged);
    edit.setValidatorRegexp("\\d+");
    // Reset to false silently, then the immediate check flips it back with one signal.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(edit.isValid());
    QVERIFY(edit.isHintVisible());

    spy.clear();
    edit.setValidatorRegexp("[a-z]+");
    QCOMPARE(spy.count(), 0); // "42" fails: false, as after the reset
    QVERIFY(!edit.isValid());
}

void TstVorLineEdit::invalidPatternWarnsAndStaysInvalid()
{
    VorLineEdit edit;
    edit.setText("x");
    QSignalSpy spy(&edit, &VorLineEdit::isValidChanged);
    MessageCapture capture;
    // One warning with the prefix below is logged, and validity keeps its reset value of false
    // without a signal.
    edit.setValidatorRegexp("(unclosed");
    QCOMPARE(capture.warnings.size(), 1);
    QVERIFY(capture.warnings.at(0).startsWith("Invalid regexp:"));
    QVERIFY(!edit.isValid());
    QTest::keyClicks(&edit, "yz");
    QVERIFY(!edit.isValid()); // no check runs until a valid pattern comes
    QCOMPARE(spy.count(), 0);
}

void TstVorLineEdit::emptyPatternDropsCheck()
{
    VorLineEdit edit;
    edit.setValidatorRegexp("\\d+");
    QSignalSpy spy(&edit, &VorLineEdit::isValidChanged);
    // A null pattern removes the check, so typing letters that \d+ would reject emits nothing.
    edit.setValidatorRegexp(QString());
    QTest::keyClicks(&edit, "abc");
    QCOMPARE(spy.count(), 0);
}

void TstVorLineEdit::escape_data()
{
    QTest::addColumn<bool>("escapeClears");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("passedOn");

    // escapeClears is the argument to addClearButton. Escape clears the text only when that flag
    // is set and there is text; in every other case the key reaches the parent.
    QTest::newRow("clears non-empty") << true << "abc" << true << false;
    QTest::newRow("empty passes on") << true << "" << false << true;
    QTest::newRow("not clearing passes on") << false << "abc" << false << true;
}

void TstVorLineEdit::escape()
{
    QFETCH(bool, escapeClears);
    QFETCH(QString, text);
    QFETCH(bool, cleared);
    QFETCH(bool, passedOn);

    KeyRecorder parent;
    auto *edit = new VorLineEdit(&parent);
    edit->addClearButton(escapeClears);
    edit->setText(text);
    QSignalSpy cancel(edit, &VorLineEdit::cancelPressed);
    QSignalSpy edited(edit, &QLineEdit::textEdited);
    QTest::keyClick(edit, Qt::Key_Escape);
    // The text is empty after Escape if it was cleared or was empty from the start.
    QCOMPARE(edit->text().isEmpty(), cleared || text.isEmpty());
    QCOMPARE(cancel.count(), cleared ? 1 : 0);
    // Clearing by Escape emits cancelPressed and a user edit with empty text, and it hides the
    // clear button.
    QCOMPARE(edited.count(), cleared ? 1 : 0);
    if (cleared) {
        QCOMPARE(edited.at(0).at(0).toString(), QString());
        QVERIFY(!edit->actionButton(0)->isVisibleTo(edit));
    }
    QCOMPARE(parent.keys.contains(Qt::Key_Escape), passedOn);
}

void TstVorLineEdit::clearButtonFollowsTextAndCursor()
{
    VorLineEdit edit;
    edit.addClearButton();
    VorButton *clear = edit.actionButton(0);
    QVERIFY(clear);
    edit.addClearButton(true); // only the first call adds one
    QCOMPARE(edit.actionButton(1), nullptr);
    QVERIFY(!clear->isVisibleTo(&edit));
    QVERIFY(!clear->isEnabled());

    // Text shows the button and widens the right margin by the button's width plus the button
    // spacing. Erasing the text hides the button and restores the margin.
    const int emptyRight = edit.textMargins().right();
    QTest::keyClick(&edit, Qt::Key_A);
    QVERIFY(clear->isVisibleTo(&edit));
    QCOMPARE(edit.textMargins().right(), emptyRight + clear->width() + edit.buttonSpacing());
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QVERIFY(!clear->isVisibleTo(&edit));
    QCOMPARE(edit.textMargins().right(), emptyRight);

    // The clear button is enabled only while the pointer is over the edit: Enter enables it and
    // Leave disables it.
    sendPlain(&edit, QEvent::Enter);
    QVERIFY(clear->isEnabled());
    sendPlain(&edit, QEvent::Leave);
    QVERIFY(!clear->isEnabled());
}

void TstVorLineEdit::clearButtonClick()
{
    VorLineEdit edit;
    edit.resize(200, 24);
    edit.addClearButton();
    edit.setText("some text");
    // The hover Enter enables the button so that the real click below reaches it.
    sendPlain(&edit, QEvent::Enter);
    VorButton *clear = edit.actionButton(0);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit, TestWaits::kCeilingMs));
    QSignalSpy edited(&edit, &QLineEdit::textEdited);
    QTest::mouseClick(clear, Qt::LeftButton, Qt::NoModifier, clear->rect().center());
    QVERIFY(edited.wait(TestWaits::kCeilingMs)); // the button reports its click on the next turn
    QCOMPARE(edit.text(), QString());
    QCOMPARE(edited.at(0).at(0).toString(), QString());
    // Clearing through the button also hides it.
    QVERIFY(!clear->isVisible());
}

void TstVorLineEdit::maskedWhenUnfocused()
{
    QWidget window;
    auto *edit = new VorLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    // A masked edit shows password dots without focus and plain text while focused. focusLost
    // fires when focus moves away, and the dots return.
    edit->setMaskedWhenUnfocused(true);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QVERIFY(focusInWindow(&window, edit));
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QSignalSpy lost(edit, &VorLineEdit::focusLost);
    other->setFocus();
    QVERIFY(QTest::qWaitFor([&]() { return lost.count() == 1; }, TestWaits::kCeilingMs));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
}

void TstVorLineEdit::emptyTextColor()
{
    VorStyle *style = VorStyle::instance();
    VorLineEdit edit;
    // The static textColor gives style color 32 for an empty edit and the style's text color once
    // there is text. After setTextColor it gives that color, and clearing the text goes back to
    // color 32 even with it set.
    QCOMPARE(VorLineEdit::textColor(&edit), style->color(32));
    edit.setText("a");
    QCOMPARE(VorLineEdit::textColor(&edit), style->textColor());
    edit.setTextColor(Qt::red);
    QCOMPARE(VorLineEdit::textColor(&edit), QColor(Qt::red));
    edit.clear();
    QCOMPARE(VorLineEdit::textColor(&edit), style->color(32));
}

void TstVorLineEdit::setTextSilently()
{
    VorLineEdit edit;
    edit.addClearButton();
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    // The text changes without textChanged being emitted.
    edit.setTextSilently("quiet");
    QCOMPARE(edit.text(), QString("quiet"));
    QCOMPARE(changed.count(), 0);
    // The text handler still ran.
    QVERIFY(edit.actionButton(0)->isVisibleTo(&edit));
    QCOMPARE(VorLineEdit::textColor(&edit), VorStyle::instance()->textColor());
}

void TstVorLineEdit::rightRowAndTextMargins()
{
    VorLineEdit edit;
    edit.setPadding(QMargins(4, 3, 5, 2));
    edit.setButtonSpacing(6);
    // Padding (4, 3, 5, 2) gives text margins (2, 3, 3, 2): the left and right sides lose 2 each,
    // and the top and bottom stay as given.
    QCOMPARE(edit.textMargins(), QMargins(2, 3, 3, 2));
    edit.setIconWidth(20);
    QCOMPARE(edit.textMargins().left(), 2); // no icon name yet
    edit.setIcon(":/vorui/subcontrols/close-10.svg");
    // The icon width counts only once an icon is set, so the left margin becomes 2 + 20 = 22.
    QCOMPARE(edit.textMargins().left(), 22);

    VorButton *first = edit.addActionButton(":/vorui/subcontrols/close-10.svg");
    VorButton *second = edit.addActionButton(":/vorui/subcontrols/close-10.svg");
    QCOMPARE(first->parentWidget(), &edit);
    // rightWidget and actionButton return null for any index outside the row.
    QCOMPARE(edit.rightWidget(0), first);
    QCOMPARE(edit.rightWidget(2), nullptr);
    QCOMPARE(edit.rightWidget(-1), nullptr);
    QCOMPARE(edit.actionButton(5), nullptr);
    const int w = VorStyle::instance()->metric(24);
    // The right margin is the padding of 5, plus two buttons of style metric 24 each, plus one
    // spacing of 6, minus the same 2 as on the left.
    QCOMPARE(edit.textMargins().right(), 5 + 2 * w + 6 - 2);

    edit.resize(200, 30);
    edit.show(); // the row is laid out on resize events
    QVERIFY(QTest::qWaitForWindowExposed(&edit, TestWaits::kCeilingMs));
    // Each button fills the full height, and the row is placed right to left from the right
    // padding: the first at x = 200 - 5 - w, the second one width further left.
    QCOMPARE(first->geometry(), QRect(200 - 5 - w, 0, w, 30)); // first added sits rightmost
    QCOMPARE(second->geometry(), QRect(200 - 5 - 2 * w, 0, w, 30));

    second->hide();
    // Hiding a button removes only its width from the margin; the single spacing of 6 stays.
    QCOMPARE(edit.textMargins().right(), 5 + w + 6 - 2);
}

void TstVorLineEdit::hintUnderEditAndReparent()
{
    QWidget parent;
    auto *edit = new VorLineEdit(&parent);
    edit->setGeometry(10, 20, 150, 24);
    parent.resize(300, 200);
    parent.show(); // moves and resizes arrive as events
    QVERIFY(QTest::qWaitForWindowExposed(&parent, TestWaits::kCeilingMs));
    // The hint is a VorLabel in the edit's parent, not in the edit. It sits below the edit at an
    // offset of style metric 26, as wide as the edit, and hintHeight() counts the label plus that
    // offset.
    edit->setHintText("Hint", Qt::blue);
    auto *label = parent.findChild<VorLabel *>();
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &parent); // a sibling of the edit
    QVERIFY(label->isVisibleTo(&parent));
    QCOMPARE(label->text(), QString("Hint"));
    QCOMPARE(label->color(), QColor(Qt::blue));
    const int offset = VorStyle::instance()->metric(26);
    QCOMPARE(label->pos(), edit->geometry().bottomLeft() + QPoint(0, offset));
    QCOMPARE(label->width(), 150);
    QCOMPARE(edit->hintHeight(), label->height() + offset);

    edit->move(30, 40);
    // Moving the edit moves the label with it.
    QCOMPARE(label->pos(), edit->geometry().bottomLeft() + QPoint(0, offset));

    QWidget other;
    edit->setParent(&other);
    // Reparenting the edit carries the hint label to the new parent.
    QCOMPARE(label->parentWidget(), &other);

    edit->clearHintText();
    // Clearing the hint hides the label and empties its text without deleting it.
    QVERIFY(!edit->isHintVisible());
    QVERIFY(!label->isVisibleTo(&other));
    QCOMPARE(label->text(), QString());
    delete edit;
}

void TstVorLineEdit::hintOffsetModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("metricId");
    // Mode 0 uses metric 25 for the offset and mode 1 metric 26. An unknown mode leaves the
    // earlier offset, metric 26, in place.
    QTest::newRow("small") << 0 << 25;
    QTest::newRow("usual") << 1 << 26;
    QTest::newRow("unknown keeps") << 7 << 26;
}

void TstVorLineEdit::hintOffsetModes()
{
    QFETCH(int, mode);
    QFETCH(int, metricId);
    QWidget parent;
    auto *edit = new VorLineEdit(&parent);
    edit->setHintText("Hint");
    auto *label = parent.findChild<VorLabel *>();
    // The mode is set after the hint exists, and hintHeight() follows it without setting the text
    // again.
    edit->setHintOffsetMode(mode);
    QCOMPARE(edit->hintHeight(), label->height() + VorStyle::instance()->metric(metricId));
}

void TstVorLineEdit::hintLabelGoesWithEdit()
{
    // The hint lives in the parent but goes when the edit goes...
    QWidget parent;
    auto *edit = new VorLineEdit(&parent);
    edit->setHintText("Hint");
    QPointer<VorLabel> label = parent.findChild<VorLabel *>();
    QVERIFY(label);
    // Deleting the edit also deletes its hint label, which the QPointer sees as null.
    delete edit;
    QVERIFY(!label);

    // ...and a parent that deletes the hint first leaves the edit working.
    auto *owner = new QWidget;
    auto *orphan = new VorLineEdit(owner);
    // The edit leaves owner, so deleting owner deletes only the hint label it held. A later
    // setHintText must still show a hint and not use the deleted label.
    orphan->setParent(nullptr);
    delete owner;
    orphan->setHintText("still fine");
    QVERIFY(orphan->isHintVisible());
    delete orphan;
}

void TstVorLineEdit::sizeHintFromCharCount()
{
    VorLineEdit edit;
    edit.setFrame(false);
    const QFontMetrics metrics(edit.font());
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    const QMargins tm = edit.textMargins();
    const QMargins cm = edit.contentsMargins();
    // Without a frame, the width hint is both contents margins plus both text margins plus 10,
    // plus the width of 'x' times the character count from style metric 23. The height is the font
    // height plus the top and bottom text margins.
    const int extra = cm.left() + cm.right() + tm.left() + tm.right() + 10;
    QCOMPARE(edit.sizeHint().width(), extra + x * VorStyle::instance()->metric(23));
    QCOMPARE(edit.sizeHint().height(), tm.top() + metrics.height() + tm.bottom());
    // With the character-count width off, the hint follows the width of the actual text, and the
    // minimum hint leaves room for one 'x'.
    edit.setCharCountWidth(false);
    edit.setText("wide text");
    QCOMPARE(edit.sizeHint().width(), extra + metrics.horizontalAdvance("wide text"));
    QCOMPARE(edit.minimumSizeHint().width(), extra + x);
}

void TstVorLineEdit::styleTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("clearButton");
    QTest::addColumn<bool>("escapeClears");
    QTest::addColumn<int>("echoMode");
    QTest::addColumn<bool>("filled");

    // Each row is a style type number and what createLineEdit must give it: a clear button or
    // none, whether Escape clears, the echo mode, and whether the background is filled.
    QTest::newRow("plain") << 20 << false << false << int(QLineEdit::Normal) << true;
    QTest::newRow("frameless") << 21 << false << false << int(QLineEdit::Normal) << false;
    QTest::newRow("clear") << 22 << true << false << int(QLineEdit::Normal) << true;
    QTest::newRow("clear with escape") << 23 << true << true << int(QLineEdit::Normal) << true;
    QTest::newRow("password") << 24 << false << false << int(QLineEdit::Password) << true;
    QTest::newRow("masked unfocused") << 25 << false << false << int(QLineEdit::Password) << true;
}

void TstVorLineEdit::styleTypes()
{
    QFETCH(int, type);
    QFETCH(bool, clearButton);
    QFETCH(bool, escapeClears);
    QFETCH(int, echoMode);
    QFETCH(bool, filled);

    VorStyle *style = VorStyle::instance();
    // The second argument becomes the maximum length. Every type shares the minimum height,
    // padding and button spacing from the style.
    QScopedPointer<VorLineEdit> edit(style->createLineEdit(type, 12));
    QCOMPARE(edit->maxLength(), 12);
    QCOMPARE(edit->minimumHeight(), style->metric(22));
    QCOMPARE(edit->padding(), style->margins(11));
    QCOMPARE(edit->buttonSpacing(), style->metric(21));
    QCOMPARE(edit->echoMode(), QLineEdit::EchoMode(echoMode));
    QCOMPARE(edit->actionButton(0) != nullptr, clearButton);
    // Unfilled types have an invalid normal background color, and their border turns transparent
    // on hover.
    QCOMPARE(edit->backgroundColor().normal.isValid(), filled);
    if (filled)
        QCOMPARE(edit->backgroundColor(), style->stateColors(5));
    else
        QCOMPARE(edit->borderColor().hover, QColor(Qt::transparent));

    if (clearButton) {
        edit->setText("abc");
        // Escape clears only in the type built with escape-clearing.
        QTest::keyClick(edit.data(), Qt::Key_Escape);
        QCOMPARE(edit->text().isEmpty(), escapeClears);
    }
}

void TstVorLineEdit::styleCreatesMenu()
{
    VorStyle *style = VorStyle::instance();
    QWidget parent;
    // Type 31 gets the style's menu sheet for 31 and the given parent; type 30 gets no sheet.
    VorMenu *menu = style->createMenu(31, &parent);
    QCOMPARE(menu->parent(), &parent);
    QCOMPARE(menu->styleSheet(), style->menuStyleSheet(31));
    VorMenu *plain = style->createMenu(30, &parent);
    QCOMPARE(plain->styleSheet(), QString());
}

void TstVorLineEdit::focusDeferred()
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *edit = new VorLineEdit(&window);
    edit->move(0, 40);
    QVERIFY(focusInWindow(&window, first));
    // setFocusDeferred does not give focus at once; focus arrives later through the event loop.
    VorLineEdit::setFocusDeferred(edit);
    QVERIFY(!edit->hasFocus());
    QVERIFY(QTest::qWaitFor([edit]() { return edit->hasFocus(); }, TestWaits::kCeilingMs));
}

QTEST_MAIN(TstVorLineEdit)
#include "tst_vorlineedit.moc"
