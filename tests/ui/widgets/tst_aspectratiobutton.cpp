/*
 * Checks the aspect-ratio chooser as the main window builds it. Its items must follow a fixed
 * ratio list. A click on a popup item must emit aspectRatioClicked, even when that item is already
 * selected. setAspectRatio must change the current value, checked item and button text while
 * emitting neither aspectRatioClicked nor currentDataChanged. Each test builds its own chooser
 * through mainWindowChooser and owns it with a unique_ptr, and the helpers reach the popup items
 * through itemButtons, whose pairs hold the button as their second member.
 */
#include "programuitestapp.h"
#include "ui/widgets/aspectratiobutton.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The ratios in the order the chooser must list them. An index here is also the index of the item
// button, and the first entry is the default current value.
const QList<QVariant> listOrder{16.0 / 9.0, 4.0 / 3.0, 0.5625, 0.75, 1.0};

// The main window's chooser: the program's chooser and item types, fixed width, popup at least
// as wide as the button.
AspectRatioButton *mainWindowChooser()
{
    return new AspectRatioButton(1010, 1011, QSizePolicy::Fixed, 1);
}

VorButton *itemButton(const AspectRatioButton &chooser, int index)
{
    return chooser.itemButtons().at(index).second;
}

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButtons held)
{
    // Press and release land on the same local point inside the button, so the widget sees them as
    // one click.
    const QPoint pos(2, 2);
    // The button that caused the event is always the left one, and `held` is the button state
    // after it: pressed for a press, none for a release.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left click as the window system delivers it to the item in the popup.
void clickItem(const AspectRatioButton &chooser, int index)
{
    VorButton *button = itemButton(chooser, index);
    // sendEvent delivers both events synchronously, but callers still wait with QTRY_COMPARE in
    // case the chooser's signal arrives later.
    sendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, Qt::NoButton);
}

QList<int> checkedItems(const AspectRatioButton &chooser)
{
    QList<int> checked;
    // Collects the index of every checked item button. The tests expect one index, or none when no
    // item matches the current value.
    for (int i = 0; i < chooser.itemButtons().size(); ++i) {
        if (itemButton(chooser, i)->isChecked())
            checked << i;
    }
    return checked;
}

QStringList itemTexts(const AspectRatioButton &chooser)
{
    QStringList texts;
    for (const auto &pair : chooser.itemButtons())
        texts << pair.second->text();
    return texts;
}

} // namespace

class tst_AspectRatioButton : public QObject
{
    Q_OBJECT

private slots:
    void itemsInListOrder();
    void clickEmitsEveryTime_data();
    void clickEmitsEveryTime();
    void setAspectRatioIsSilent_data();
    void setAspectRatioIsSilent();
};

void tst_AspectRatioButton::itemsInListOrder()
{
    std::unique_ptr<AspectRatioButton> chooser(mainWindowChooser());
    QCOMPARE(chooser->itemType(), 1011);
    QCOMPARE(chooser->itemData(), listOrder);
    QCOMPARE(chooser->currentData(), QVariant(16.0 / 9.0));
    // Only item 0, the 16:9 ratio, starts checked.
    QCOMPARE(checkedItems(*chooser), QList<int>{0});

    // Item texts are read only after retranslate has set them.
    chooser->retranslate();
    QCOMPARE(itemTexts(*chooser),
             (QStringList{"16:9 (Landscape)", "4:3 (Landscape)", "9:16 (Portrait)",
                          "3:4 (Portrait)", "1:1 (Instagram)"}));
    // The button's own text mirrors the current item's text.
    QCOMPARE(chooser->text(), QStringLiteral("16:9 (Landscape)"));
}

void tst_AspectRatioButton::clickEmitsEveryTime_data()
{
    QTest::addColumn<int>("index");

    QTest::newRow("the selected item") << 0;
    QTest::newRow("another item") << 2;
    QTest::newRow("the square item") << 4;
}

void tst_AspectRatioButton::clickEmitsEveryTime()
{
    QFETCH(int, index);

    std::unique_ptr<AspectRatioButton> chooser(mainWindowChooser());
    chooser->retranslate();
    QSignalSpy clicked(chooser.get(), &AspectRatioButton::aspectRatioClicked);
    // The expected ratio comes from the same list the items follow; index 2, for example, gives
    // 0.5625.
    const double ratio = listOrder.at(index).toDouble();

    clickItem(*chooser, index);
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toDouble(), ratio);
    QCOMPARE(chooser->currentData(), QVariant(ratio));
    QCOMPARE(checkedItems(*chooser), QList<int>{index});

    // The same item again, now certainly the selected one.
    clickItem(*chooser, index);
    // A second click on the item that is already selected still emits, so the count must rise to 2
    // rather than stay at 1.
    QTRY_COMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(1).at(0).toDouble(), ratio);
    QCOMPARE(checkedItems(*chooser), QList<int>{index});
}

void tst_AspectRatioButton::setAspectRatioIsSilent_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("shown");

    QTest::newRow("portrait item") << 0.75 << QList<int>{3} << "3:4 (Portrait)";
    QTest::newRow("square item") << 1.0 << QList<int>{4} << "1:1 (Instagram)";
    QTest::newRow("the current one") << 16.0 / 9.0 << QList<int>{0} << "16:9 (Landscape)";
    // 2.35 matches no item. currentData still takes the value, no button is checked, and the text
    // falls back to the number itself.
    QTest::newRow("no item") << 2.35 << QList<int>{} << "2.35";
}

void tst_AspectRatioButton::setAspectRatioIsSilent()
{
    QFETCH(double, ratio);
    QFETCH(QList<int>, checked);
    QFETCH(QString, shown);

    std::unique_ptr<AspectRatioButton> chooser(mainWindowChooser());
    chooser->retranslate();
    QSignalSpy clicked(chooser.get(), &AspectRatioButton::aspectRatioClicked);
    QSignalSpy changed(chooser.get(), &VorComboBox::currentDataChanged);

    chooser->setAspectRatio(ratio);
    // Pending events run before counting, so a queued emission would be caught as well as a direct
    // one.
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(chooser->currentData(), QVariant(ratio));
    QCOMPARE(checkedItems(*chooser), checked);
    QCOMPARE(chooser->text(), shown);
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_AspectRatioButton>(argc, argv,
                                                         QStringLiteral("tst_aspectratiobutton"));
}

#include "tst_aspectratiobutton.moc"
