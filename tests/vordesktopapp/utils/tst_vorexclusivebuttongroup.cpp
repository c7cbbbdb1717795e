/*
 * Tests VorExclusiveButtonGroup, which keeps one checked button among VorButtons that each carry a
 * data value. The tests cover adding buttons, which stores the data as a dynamic property, and
 * looking buttons up by data. Checking by data reports the toggle on a later event loop turn,
 * while the silent variant switches buttons with no signal. The tests also cover clicks, building
 * buttons through the group, and dropping a button when it is destroyed. MessageCapture collects
 * logged criticals and warnings so the tests can check the diagnostics.
 */
#include "messagecapture.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QtTest>

class TstVorExclusiveButtonGroup : public QObject
{
    Q_OBJECT

private slots:
    void addButton();
    void lookups();
    void setCheckedData();
    void setCheckedDataSilently();
    void clicks();
    void createButtons();
    void destroyedButtonLeaves();
};

void TstVorExclusiveButtonGroup::addButton()
{
    VorExclusiveButtonGroup group;
    // A group built without an argument reports -1; createButtons passes 5 instead.
    QCOMPARE(group.buttonType(), -1);
    MessageCapture capture;
    QVERIFY(!group.addButton(nullptr));
    QVERIFY(!capture.criticals.filter(QStringLiteral("Ignore trying to add nullptr button into"))
                 .isEmpty());
    VorButton button;
    // addButton returns the button on success and null for a null pointer. It makes the button
    // checkable and auto-exclusive, and stores the data under the dynamic property checked below.
    QCOMPARE(group.addButton(&button, 7), &button);
    QVERIFY(button.isCheckable());
    QVERIFY(button.autoExclusive());
    QCOMPARE(button.property("__vor_button_group_btn_user_data").toInt(), 7);
    // Adding the same button again returns it but only logs a warning. The data stays 7 and the
    // button is listed once.
    QCOMPARE(group.addButton(&button, 8), &button);
    QVERIFY(!capture.warnings.filter(QStringLiteral("because it's already registered")).isEmpty());
    QCOMPARE(group.buttons().size(), 1);
    QCOMPARE(VorExclusiveButtonGroup::buttonData(&button).toInt(), 7);
    // The property becomes 9 although the call returns false. With a null button nothing is
    // written, and buttonData yields an invalid QVariant.
    QVERIFY(!VorExclusiveButtonGroup::setButtonData(&button, 9));
    QCOMPARE(VorExclusiveButtonGroup::buttonData(&button).toInt(), 9);
    QVERIFY(!VorExclusiveButtonGroup::setButtonData(nullptr, 9));
    QVERIFY(!VorExclusiveButtonGroup::buttonData(nullptr).isValid());
}

void TstVorExclusiveButtonGroup::lookups()
{
    VorExclusiveButtonGroup group;
    VorButton a, b, c;
    group.addButton(&a, 1);
    group.addButton(&b, 2);
    group.addButton(&c, 2);
    // b and c share data 2, and the lookup returns b, the one added first.
    QCOMPARE(group.buttonByData(2), &b);
    QVERIFY(!group.buttonByData(3));
    QVERIFY(!group.checkedButton());
    QVERIFY(!group.checkedData().isValid());
}

void TstVorExclusiveButtonGroup::setCheckedData()
{
    VorExclusiveButtonGroup group;
    VorButton a, b;
    group.addButton(&a, QStringLiteral("a"));
    group.addButton(&b, QStringLiteral("b"));
    QSignalSpy toggled(&group, &VorExclusiveButtonGroup::toggled);
    // Unknown data returns false and checks nothing. Known data returns true, but toggled only
    // arrives after a wait.
    QVERIFY(!group.setCheckedData(QStringLiteral("none")));
    QVERIFY(group.setCheckedData(QStringLiteral("a")));
    QVERIFY(toggled.wait(TestWaits::kCeilingMs));
    QCOMPARE(group.checkedData().toString(), QStringLiteral("a"));
    QVERIFY(group.setCheckedData(QStringLiteral("b")));
    // The other button is unchecked only when the toggle arrives on the next loop turn.
    QVERIFY(a.isChecked());
    QVERIFY(toggled.wait(TestWaits::kCeilingMs));
    QVERIFY(!a.isChecked());
    QVERIFY(b.isChecked());
    QCOMPARE(toggled.last().at(1).toString(), QStringLiteral("b"));
    // The checked one again: nothing changes, nothing is emitted.
    toggled.clear();
    // Checking the already checked data still returns true.
    QVERIFY(group.setCheckedData(QStringLiteral("b")));
    QVERIFY(!toggled.wait(50));
}

void TstVorExclusiveButtonGroup::setCheckedDataSilently()
{
    VorExclusiveButtonGroup group;
    VorButton a, b;
    group.addButton(&a, 1);
    group.addButton(&b, 2);
    // setCheckedNoSignal seeds a checked button without emitting a toggle.
    a.setCheckedNoSignal(true);
    QSignalSpy toggled(&group, &VorExclusiveButtonGroup::toggled);
    // The silent switch unchecks a and checks b before returning, and leaves the group's signals
    // unblocked. toggled stays at zero even after pending events run.
    QVERIFY(group.setCheckedDataSilently(2));
    QVERIFY(!a.isChecked());
    QVERIFY(b.isChecked());
    QVERIFY(!group.signalsBlocked());
    QCoreApplication::processEvents();
    QCOMPARE(toggled.count(), 0);
}

void TstVorExclusiveButtonGroup::clicks()
{
    VorExclusiveButtonGroup group;
    VorButton a, b;
    // Non-zero sizes give mouseClick an area in the centre of each button to hit.
    a.resize(40, 20);
    b.resize(40, 20);
    group.addButton(&a, 1);
    group.addButton(&b, 2);
    a.setCheckedNoSignal(true);
    QSignalSpy toggled(&group, &VorExclusiveButtonGroup::toggled);
    QList<VorButton *> reported;
    // Records the button argument of each toggle, to show that b is reported and a's unchecking is
    // not.
    connect(&group, &VorExclusiveButtonGroup::toggled, this,
            [&reported](VorButton *button, const QVariant &) { reported << button; });
    // The checked button ignores clicks.
    QTest::mouseClick(&a, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(a.isChecked());
    QCOMPARE(toggled.count(), 0);
    QTest::mouseClick(&b, Qt::LeftButton);
    QVERIFY(toggled.wait(TestWaits::kCeilingMs));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(reported, QList<VorButton *>{&b});
    QVERIFY(!a.isChecked());
    QCOMPARE(group.checkedButton(), &b);
}

void TstVorExclusiveButtonGroup::createButtons()
{
    // createButtons makes one button per data value and checks the one with data 2. A button made
    // without an icon path has no icon; createButton with a resource path gets one.
    VorExclusiveButtonGroup group(5);
    group.createButtons({1, 2, 3}, 2);
    const QList<VorButton *> buttons = group.buttons();
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(group.checkedData().toInt(), 2);
    QVERIFY(!buttons.first()->hasIcon());
    QVERIFY(buttons.first()->isCheckable());
    VorButton *icon = group.createButton(4, QStringLiteral(":/vorui/subcontrols/close-10.svg"));
    QVERIFY(icon->hasIcon());
    QCOMPARE(group.buttons().size(), 4);
    // Deleting the buttons empties the group, by the same removal on destruction as
    // destroyedButtonLeaves.
    qDeleteAll(group.buttons());
    QVERIFY(group.buttons().isEmpty());
}

void TstVorExclusiveButtonGroup::destroyedButtonLeaves()
{
    VorExclusiveButtonGroup group;
    // The button lives on the heap so it can be deleted while the group lives. After deletion,
    // neither buttons nor the data lookup may return it.
    auto *button = new VorButton;
    group.addButton(button, 1);
    delete button;
    QVERIFY(group.buttons().isEmpty());
    QVERIFY(!group.buttonByData(1));
}

// QTEST_MAIN provides a QApplication, which the VorButton widgets need.
QTEST_MAIN(TstVorExclusiveButtonGroup)
#include "tst_vorexclusivebuttongroup.moc"
