/*
 * Tests VorStyle's factory and setup methods, checking what each numeric type id gives a button,
 * spin box, plain text edit or label in colours, sizes, padding, icons and behaviour. Tests that
 * need a style build their own VorStyle. Widgets created without a parent are held in a
 * unique_ptr, and those given a parent are owned by it. Several tests drive the widgets directly
 * with mouse clicks, key presses, signal spies and grabbed images, so they check behaviour as well
 * as the property values the style sets.
 */
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordatetimeedit.h"
#include "vordesktopapp/widgets/vordoublespinbox.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorplaintextedit.h"
#include "vordesktopapp/widgets/vorspinbox.h"

#include <QLineEdit>
#include <QtTest>

using namespace VorPainting;

class TstVorStyleSetup : public QObject
{
    Q_OBJECT

private slots:
    void pushButtons_data();
    void pushButtons();
    void iconButton();
    void checkBoxAndRadio();
    void flatItems();
    void dropDowns();
    void windowButtonsFollowTypeZero();
    void resetBeforeEachType();
    void unknownTypesKeepReset();
    void buttonClicksAndToggles();
    void spinBoxesLookAlike_data();
    void spinBoxesLookAlike();
    void spinBoxFrames();
    void spinBoxSilentValues();
    void spinBoxKeys();
    void plainTextEdit();
    void plainTextEditPadding_data();
    void plainTextEditPadding();
    void labels_data();
    void labels();
};

// Rows for type ids 1 to 4, which pushButtons expects to share one push-button setup and to differ
// only in the colours taken from stateColors.
void TstVorStyleSetup::pushButtons_data()
{
    QTest::addColumn<int>("type");
    for (int type = 1; type <= 4; ++type)
        QTest::addRow("type %d", type) << type;
}

// The text colour is not a fixed value: it is derived from the type's background through
// textColorsFor, so changing a type's stateColors changes both.
void TstVorStyleSetup::pushButtons()
{
    QFETCH(int, type);
    VorStyle style;
    // Null icon name and null parent, so the unique_ptr is the only owner of the button.
    std::unique_ptr<VorButton> button(style.createButton(type, nullptr, nullptr));
    QCOMPARE(button->backgroundColor(), style.stateColors(type));
    QCOMPARE(button->textColor(), style.textColorsFor(style.stateColors(type)));
    QCOMPARE(button->minimumSize(), QSize(90, 35));
    QCOMPARE(button->padding(), QMargins(15, 3, 15, 3));
    QCOMPARE(button->borderWidths(), QMargins());
    QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QVERIFY(!button->isCheckable());
    QVERIFY(!button->hasIcon());
}

// Type 5 with an icon path gives a colorized icon, takes its text colour from stateColors(0) and
// has no padding, unlike types 1 to 4.
void TstVorStyleSetup::iconButton()
{
    VorStyle style;
    std::unique_ptr<VorButton> button(
        style.createButton(5, ":/vorui/subcontrols/close-10.svg", nullptr));
    QVERIFY(button->hasIcon());
    QVERIFY(button->isIconColorized());
    QCOMPARE(button->textColor(), style.stateColors(0));
    QCOMPARE(button->padding(), QMargins());
}

// Type 6 is checkable and not exclusive, type 7 is checkable and exclusive, and each falls back to
// its own default icon when no icon name is given.
void TstVorStyleSetup::checkBoxAndRadio()
{
    VorStyle style;
    std::unique_ptr<VorButton> box(style.createButton(6));
    QVERIFY(box->isCheckable());
    QVERIFY(!box->autoExclusive());
    QCOMPARE(box->icon().path(), QStringLiteral(":/vorui/subcontrols/checkbox.svg"));
    QCOMPARE(box->horizontalSpacing(), 6);
    QCOMPARE(box->alignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(box->textColor(), VorStateColors(style.textColor()));
    std::unique_ptr<VorButton> radio(style.createButton(7));
    QVERIFY(radio->isCheckable());
    QVERIFY(radio->autoExclusive());
    QCOMPARE(radio->icon().path(), QStringLiteral(":/vorui/subcontrols/radio.svg"));
    // An icon name passed to type 6 replaces the default checkbox icon rather than being ignored.
    std::unique_ptr<VorButton> named(style.createButton(6, ":/vorui/subcontrols/close-10.svg"));
    QCOMPARE(named->icon().path(), QStringLiteral(":/vorui/subcontrols/close-10.svg"));
}

// Type 8 is exclusive without being checkable, and draws secondary text at 0.3 opacity in position
// 1.
void TstVorStyleSetup::flatItems()
{
    VorStyle style;
    std::unique_ptr<VorButton> item(style.createButton(8, ":/vorui/subcontrols/radio.svg"));
    QVERIFY(item->autoExclusive());
    QVERIFY(!item->isCheckable());
    // The index passed to stateColors is not the type id here: type 8 takes index 9, while type 11
    // below takes index 8.
    QCOMPARE(item->backgroundColor(), style.stateColors(9));
    QCOMPARE(item->secondaryTextOpacity(), 0.3);
    QCOMPARE(item->secondaryTextPosition(), 1);
    QVERIFY(item->hasIcon());
    // Type 9 sets up as type 8 without the icon and adds the side arrow.
    std::unique_ptr<VorButton> side(style.createButton(9, ":/vorui/subcontrols/radio.svg"));
    QVERIFY(!side->hasIcon());
    QCOMPARE(side->arrow().arrowType, int(Qt::RightArrow));
    // The side arrow has no colour of its own: it follows the text colour.
    QCOMPARE(side->arrowColor(), side->textColor());
    // Type 11 keeps the icon.
    std::unique_ptr<VorButton> check(style.createButton(11, ":/vorui/subcontrols/radio.svg"));
    QVERIFY(check->hasIcon());
    QVERIFY(check->isCheckable());
    QCOMPARE(check->backgroundColor(), style.stateColors(8));
    QCOMPARE(check->arrow().arrowType, int(Qt::DownArrow));
    QCOMPARE(check->padding(), QMargins(6, 0, 6, 0));
}

// Type 10 shares its arrow colour index 7, border index 6, one-pixel border, height 23 and 6/0
// padding with the spin boxes and the plain text edit checked further down.
void TstVorStyleSetup::dropDowns()
{
    VorStyle style;
    std::unique_ptr<VorButton> drop(style.createButton(10));
    QCOMPARE(drop->arrow().size, QSize(8, 5));
    QCOMPARE(drop->arrowColor(), style.stateColors(7));
    QCOMPARE(drop->borderColor(), style.stateColors(6));
    QCOMPARE(drop->borderWidths(), QMargins(1, 1, 1, 1));
    QCOMPARE(drop->minimumHeight(), 23);
    QCOMPARE(drop->padding(), QMargins(6, 0, 6, 0));
}

// The override pads only type 0, so types 12 to 15 get that padding only if their setup calls the
// virtual setupButton with type 0; a derived style's changes to type 0 then reach them too.
void TstVorStyleSetup::windowButtonsFollowTypeZero()
{
    class Derived : public VorStyle
    {
    public:
        void setupButton(VorButton *button, int typeId, const char *iconName) const override
        {
            VorStyle::setupButton(button, typeId, iconName);
            if (typeId == 0)
                button->setPadding(QMargins(2, 2, 2, 2));
        }
    } style;
    for (int type = 12; type <= 15; ++type) {
        std::unique_ptr<VorButton> button(style.createButton(type));
        QCOMPARE(button->padding(), QMargins(2, 2, 2, 2));
    }
}

// Setting up type 1 on a button already set up as type 6 clears checkable and the icon and
// restores centred alignment, so setupButton starts each type from a reset state instead of adding
// to the previous one.
void TstVorStyleSetup::resetBeforeEachType()
{
    VorStyle style;
    // A plain stack button with no style; setupButton is called on it directly.
    VorButton button;
    style.setupButton(&button, 6, nullptr);
    QVERIFY(button.isCheckable());
    QVERIFY(button.hasIcon());
    style.setupButton(&button, 1, nullptr);
    QVERIFY(!button.isCheckable());
    QVERIFY(!button.hasIcon());
    QCOMPARE(button.alignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

// Types 0, 16 and 1000 are left with the reset values: text colour from color(20), a transparent
// background, spacing 7 and no minimum size.
void TstVorStyleSetup::unknownTypesKeepReset()
{
    VorStyle style;
    for (int type : {0, 16, 1000}) {
        std::unique_ptr<VorButton> button(style.createButton(type));
        QCOMPARE(button->textColor(), VorStateColors(style.color(20)));
        QCOMPARE(button->backgroundColor(), VorStateColors(QColor(Qt::transparent)));
        QCOMPARE(button->horizontalSpacing(), 7);
        QCOMPARE(button->minimumSize(), QSize(0, 0));
    }
    QWidget parent;
    // With a parent the button becomes its child and is deleted with it, so no unique_ptr holds
    // it.
    VorButton *owned = style.createButton(1, nullptr, &parent);
    QCOMPARE(owned->parentWidget(), &parent);
}

// Exercises VorButton alone, without a style: when clicked and toggled are emitted, which mouse
// button counts, and how checkable, checked, blocked signals and disabled interact.
void TstVorStyleSetup::buttonClicksAndToggles()
{
    VorButton button;
    // Gives the button a size so the click, sent to the widget's centre, lands inside it.
    button.resize(50, 20);
    QSignalSpy clicked(&button, &VorButton::clicked);
    QSignalSpy toggled(&button, &VorButton::toggled);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Reported on the next turn of the event loop.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(clicked.wait(TestWaits::kCeilingMs));
    QTest::mouseClick(&button, Qt::RightButton);
    // Lets any delayed signal from the right click arrive, so a count still at 1 shows the right
    // button adds no click.
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 1);

    button.setChecked(true);
    // While the button is not checkable, setChecked is ignored.
    QVERIFY(!button.isChecked());
    button.setCheckable(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(toggled.wait(TestWaits::kCeilingMs));
    QVERIFY(button.isChecked());
    QCOMPARE(button.state(), Checked);
    // A click on a checkable button toggles it but has not added a clicked signal by the time
    // toggled arrives.
    QCOMPARE(clicked.count(), 1);
    button.blockSignals(true);
    button.setChecked(false);
    button.blockSignals(false);
    QCoreApplication::processEvents();
    // With signals blocked, setChecked(false) emits nothing, even after pending events run.
    QCOMPARE(toggled.count(), 1);
    button.setChecked(true);
    button.setCheckable(false);
    // Turning checkable off also clears the checked state.
    QVERIFY(!button.isChecked());
    button.setEnabled(false);
    QCOMPARE(button.state(), Disabled);
}

// One row at the style's own height of 23 and one taller and disabled, so the match must hold
// beyond the default size and state.
void TstVorStyleSetup::spinBoxesLookAlike_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("style's height") << QSize(90, 23) << true;
    QTest::newRow("taller, disabled") << QSize(120, 34) << false;
}

void TstVorStyleSetup::spinBoxesLookAlike()
{
    QFETCH(QSize, size);
    QFETCH(bool, enabled);
    VorStyle style;
    {
        // The same number in each box: the three pictures are the same, pixel for pixel.
        QWidget host;
        VorSpinBox *spin = style.createSpinBox(0, &host);
        // Range and value put "12" in the box, the same text the other two boxes are set up to
        // show.
        spin->setRange(0, 99);
        spin->setValue(12);
        VorDoubleSpinBox *real = style.createDoubleSpinBox(0, &host);
        // Zero decimals so the double box shows "12" like the integer box.
        real->setDecimals(0);
        real->setRange(0, 99);
        real->setValue(12);
        VorDateTimeEdit *date = style.createDateTimeEdit(0, &host);
        // The "ss" format shows only the seconds, so 12 seconds reads "12".
        date->setDisplayFormat(QStringLiteral("ss"));
        date->setTime(QTime(0, 0, 12));
        QImage pictures[3];
        int i = 0;
        for (QAbstractSpinBox *box :
             {static_cast<QAbstractSpinBox *>(spin), static_cast<QAbstractSpinBox *>(real),
              static_cast<QAbstractSpinBox *>(date)}) {
            QCOMPARE(box->text(), QStringLiteral("12"));
            box->setEnabled(enabled);
            box->resize(size);
            // Renders each box into an image so the three can be compared pixel by pixel.
            pictures[i++] = box->grab().toImage();
        }
        // The painted border shows all round, not only at the corners.
        const QRgb inside = pictures[0].pixel(4, size.height() / 2);
        QVERIFY(pictures[0].pixel(size.width() / 2, 0) != inside);
        QVERIFY(pictures[0].pixel(0, size.height() / 2) != inside);
        QVERIFY2(pictures[1] == pictures[0], "the double spin box differs from the spin box");
        QVERIFY2(pictures[2] == pictures[0], "the date-time edit differs from the spin box");
        // Measured alike, so a layout gives them the same size too.
        QCOMPARE(real->sizeHint().height(), spin->sizeHint().height());
        QCOMPARE(date->sizeHint().height(), spin->sizeHint().height());
        QCOMPARE(real->minimumSizeHint().height(), spin->minimumSizeHint().height());
    }
    QWidget parent;
    // Four different type ids, 29, 0, 28 and 5, all give the same colours, border, height and
    // parent.
    const QList<VorSpinBoxPainter *> boxes = {
        style.createSpinBox(29, &parent), style.createSpinBox(0, &parent),
        style.createDoubleSpinBox(28, &parent), style.createDateTimeEdit(5, &parent)};
    for (VorSpinBoxPainter *box : boxes) {
        QCOMPARE(box->arrowColor(), style.stateColors(7));
        QCOMPARE(box->backgroundColor(), style.stateColors(5));
        QCOMPARE(box->borderColor(), style.stateColors(6));
        QCOMPARE(box->borderWidths(), QMargins(1, 1, 1, 1));
        QCOMPARE(box->widget()->minimumHeight(), 23);
        QCOMPARE(box->widget()->parentWidget(), &parent);
        auto *edit = box->widget()->findChild<QLineEdit *>();
        // The 6/0 padding is set on the inner line edit's contents margins, not on the box itself.
        QCOMPARE(edit->contentsMargins(), QMargins(6, 0, 6, 0));
    }
}

void TstVorStyleSetup::spinBoxFrames()
{
    // The integer box has a frame by default and the double box has none.
    VorSpinBox spin;
    VorDoubleSpinBox real;
    QVERIFY(spin.hasFrame());
    QVERIFY(!real.hasFrame());
    const QSize before = spin.sizeHint();
    spin.setTextMargins(QMargins(10, 2, 10, 2));
    // Text margins add to the size hint: 10 + 10 = 20 wider and 2 + 2 = 4 taller.
    QCOMPARE(spin.sizeHint(), before + QSize(20, 4));
}

void TstVorStyleSetup::spinBoxSilentValues()
{
    VorSpinBox spin;
    spin.setRange(0, 100);
    QSignalSpy changed(&spin, &VorSpinBox::intValueChanged);
    spin.setValue(5);
    QCOMPARE(changed.count(), 1);
    // The static setter changes the value without emitting intValueChanged, both when the value is
    // the same and when it changes.
    VorSpinBox::setValueSilently(&spin, 5);
    VorSpinBox::setValueSilently(&spin, 7);
    QCOMPARE(spin.value(), 7);
    QCOMPARE(changed.count(), 1);
    VorDoubleSpinBox real;
    QSignalSpy realChanged(&real, &VorDoubleSpinBox::doubleValueChanged);
    VorDoubleSpinBox::setValueSilently(&real, 3.5);
    QCOMPARE(real.value(), 3.5);
    QCOMPARE(realChanged.count(), 0);
}

void TstVorStyleSetup::spinBoxKeys()
{
    VorSpinBox spin;
    spin.setRange(0, 999);
    spin.setValue(123);
    spin.show();
    auto *edit = spin.findChild<QLineEdit *>();
    QSignalSpy prev(&spin, &VorSpinBox::prevWidgetRequested);
    QSignalSpy next(&spin, &VorSpinBox::nextWidgetRequested);
    QSignalSpy enter(&spin, &VorSpinBox::enterPressed);
    // With the cursor at 1, the first Left only moves the cursor; only a Left at position 0 asks
    // for the previous widget.
    edit->setCursorPosition(1);
    QTest::keyClick(&spin, Qt::Key_Left);
    QCOMPARE(prev.count(), 0);
    // The key still reached the box: the cursor moved to the start.
    QCOMPARE(edit->cursorPosition(), 0);
    QTest::keyClick(&spin, Qt::Key_Left);
    QCOMPARE(prev.count(), 1);
    // Right asks for the next widget only with the cursor at the end of the text.
    edit->setCursorPosition(edit->text().size());
    QTest::keyClick(&spin, Qt::Key_Right);
    QCOMPARE(next.count(), 1);
    QTest::keyClick(&spin, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    VorDoubleSpinBox real;
    QSignalSpy escape(&real, &VorDoubleSpinBox::escPressed);
    QTest::keyClick(&real, Qt::Key_Escape);
    QCOMPARE(escape.count(), 1);
}

// Type 77 has the spin box look: background index 5, border index 6, one-pixel border and 6/0
// padding.
void TstVorStyleSetup::plainTextEdit()
{
    VorStyle style;
    std::unique_ptr<VorPlainTextEdit> edit(style.createPlainTextEdit(77));
    QCOMPARE(edit->backgroundColor(), style.stateColors(5));
    QCOMPARE(edit->borderColor(), style.stateColors(6));
    QCOMPARE(edit->borderWidths(), QMargins(1, 1, 1, 1));
    QCOMPARE(edit->padding(), QMargins(6, 0, 6, 0));
    // The padding is also written as a style sheet, with the sides in top, right, bottom, left
    // order.
    QCOMPARE(edit->styleSheet(), QStringLiteral("QPlainTextEdit { padding: 0px 6px 0px 6px; }"));
    QCOMPARE(edit->frameStyle(), 0);
    QSignalSpy changed(edit.get(), &VorPlainTextEdit::plainTextChanged);
    edit->setText(QStringLiteral("abc"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("abc"));
    edit->setText(QStringLiteral("abc"));
    // Setting the same text again emits no second plainTextChanged.
    QCOMPARE(changed.count(), 1);
    edit->setTextSilently(QStringLiteral("xyz"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("xyz"));
    QCOMPARE(changed.count(), 1);
    // setTextSilently must leave signals unblocked afterwards, or later edits would go unreported.
    QVERIFY(!edit->signalsBlocked());
    edit->setTextColor(Qt::red);
    QCOMPARE(edit->textColor(), QColor(Qt::red));
}

void TstVorStyleSetup::plainTextEditPadding_data()
{
    QTest::addColumn<QRect>("sides"); // left, top, right, bottom as x, y, width, height
    QTest::addColumn<QString>("sheet");
    // Every side different, so a side taken for another shows.
    QTest::newRow("all sides") << QRect(1, 2, 3, 4)
                               << "QPlainTextEdit { padding: 2px 3px 4px 1px; }";
    QTest::newRow("left only") << QRect(7, 0, 0, 0)
                               << "QPlainTextEdit { padding: 0px 0px 0px 7px; }";
    QTest::newRow("top only") << QRect(0, 5, 0, 0)
                              << "QPlainTextEdit { padding: 5px 0px 0px 0px; }";
    QTest::newRow("right and bottom")
        << QRect(0, 0, 9, 3) << "QPlainTextEdit { padding: 0px 9px 3px 0px; }";
}

void TstVorStyleSetup::plainTextEditPadding()
{
    QFETCH(QRect, sides);
    QFETCH(QString, sheet);
    // Rebuilds the margins from the rect: x is left, y top, width right, height bottom; for "all
    // sides" this gives 1, 2, 3, 4, and the sheet reads "2px 3px 4px 1px".
    const QMargins padding(sides.x(), sides.y(), sides.width(), sides.height());
    VorStyle style;
    // Each call builds a new edit, shows it at 200x100 and runs pending events so the viewport has
    // its final geometry; the edit is deleted on return.
    const auto viewportRect = [&](const QMargins &margins) {
        std::unique_ptr<VorPlainTextEdit> edit(style.createPlainTextEdit(77));
        edit->setPadding(margins);
        edit->resize(200, 100);
        edit->show();
        QCoreApplication::processEvents();
        return std::make_pair(edit->viewport()->geometry(), edit->styleSheet());
    };
    const auto none = viewportRect(QMargins());
    const auto padded = viewportRect(padding);
    QCOMPARE(padded.second, sheet);
    // The text area moves in by the padding on each side.
    const QRect before = none.first;
    const QRect after = padded.first;
    // The right and bottom are taken as before minus after, because those edges move inward when
    // padding grows.
    QCOMPARE(QMargins(after.left() - before.left(), after.top() - before.top(),
                      before.right() - after.right(), before.bottom() - after.bottom()),
             padding);
}

// Types 16 to 19 give pixel sizes 12, 14, 14 and 15, and only type 18 wraps; -1 marks a type that
// keeps the default font.
void TstVorStyleSetup::labels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("wrap");
    QTest::newRow("16") << 16 << 12 << false;
    QTest::newRow("17") << 17 << 14 << false;
    QTest::newRow("18") << 18 << 14 << true;
    QTest::newRow("19") << 19 << 15 << false;
    QTest::newRow("other") << 20 << -1 << false;
}

void TstVorStyleSetup::labels()
{
    QFETCH(int, type);
    QFETCH(int, pixels);
    QFETCH(bool, wrap);
    VorStyle style;
    QWidget parent;
    VorLabel *label = style.createLabel(type, &parent);
    QCOMPARE(label->parentWidget(), &parent);
    // A size of -1 means the label must keep the font a new QLabel gets.
    if (pixels > 0)
        QCOMPARE(label->font().pixelSize(), pixels);
    else
        QCOMPARE(label->font(), QLabel().font());
    QCOMPARE(label->wordWrap(), wrap);
    // A null label must not crash setupLabel; the test needs only that the call returns.
    style.setupLabel(nullptr, 16);
}

QTEST_MAIN(TstVorStyleSetup)
#include "tst_vorstylesetup.moc"
