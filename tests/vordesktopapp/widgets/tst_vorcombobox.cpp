/*
 * Checks `VorComboBox`: its item buttons, the selection rules of `setItems`, the signals emitted
 * when the current data changes, tracking a model, and popup sizing. Each item is a pair of data
 * and a `VorButton`, reachable through `itemButtons` and laid out in the popup's content layout.
 * The tests read both places, so the item list and the shown column are checked to agree. Rules
 * and model updates are driven directly and checked against `currentData`, `text` and
 * `currentDataChanged`.
 */
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "widgetmouse.h"

#include <QBoxLayout>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

namespace {

// The first argument of each recorded emission, in order.
QList<QVariant> spied(const QSignalSpy &spy)
{
    QList<QVariant> result;
    for (const QList<QVariant> &args : spy)
        result << args.at(0);
    return result;
}

QStringList itemTexts(const VorComboBox &combo)
{
    QStringList texts;
    for (const auto &pair : combo.itemButtons())
        texts << pair.second->text();
    return texts;
}

// The popup column's buttons, top to bottom.
QStringList columnTexts(VorComboBox &combo)
{
    QStringList texts;
    QBoxLayout *layout = combo.popup()->contentLayout();
    for (int i = 0; i < layout->count(); ++i) {
        // Layout entries that are not `VorButton`s are skipped.
        if (auto *button = qobject_cast<VorButton *>(layout->itemAt(i)->widget()))
            texts << button->text();
    }
    return texts;
}

// Turns strings into variants for comparison with `itemData`.
QList<QVariant> variants(const QStringList &list)
{
    QList<QVariant> result;
    for (const QString &s : list)
        result << s;
    return result;
}

} // namespace

class TstVorComboBox : public QObject
{
    Q_OBJECT

private slots:
    void selectionRules_data();
    void selectionRules();
    void setCurrentDataRules();
    void equalDataLastWins();
    void clickEmitsChangeThenClick();
    void clickOnCurrentItem_data();
    void clickOnCurrentItem();
    void itemTextsAndSuffix();
    void clearIsQuiet();
    void modelRows();
    void modelMoves_data();
    void modelMoves();
    void modelDataChanged_data();
    void modelDataChanged();
    void modelReset_data();
    void modelReset();
    void modelIndexes();
    void popupWidthModes();
    void comboOffset();
};

void TstVorComboBox::selectionRules_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<QVariant>>("emitted");

    const QVariant none;
    const QStringList withB{"x", "b"};
    const QStringList withoutB{"x", "y"};
    const QStringList empty;
    // The previous choice is "b"; "shown" is the combo button's text.
    QTest::newRow("0 present") << "b" << withB << 0 << none << "" << QList<QVariant>{none};
    QTest::newRow("0 absent") << "b" << withoutB << 0 << none << "" << QList<QVariant>{none};
    QTest::newRow("1 present") << "b" << withB << 1 << QVariant("x") << "x" << QList<QVariant>{"x"};
    QTest::newRow("1 empty") << "b" << empty << 1 << none << "" << QList<QVariant>{none};
    QTest::newRow("1 absent") << "b" << withoutB << 1 << QVariant("x") << "x"
                              << QList<QVariant>{"x"};
    QTest::newRow("2 present") << "b" << withB << 2 << QVariant("b") << "b" << QList<QVariant>{};
    QTest::newRow("2 absent") << "b" << withoutB << 2 << none << "" << QList<QVariant>{none};
    QTest::newRow("2 empty") << "b" << empty << 2 << none << "" << QList<QVariant>{none};
    QTest::newRow("3 present") << "b" << withB << 3 << QVariant("b") << "b" << QList<QVariant>{};
    QTest::newRow("3 absent") << "b" << withoutB << 3 << QVariant("x") << "x"
                              << QList<QVariant>{"x"};
    QTest::newRow("3 empty") << "b" << empty << 3 << none << "" << QList<QVariant>{none};
    QTest::newRow("4 present") << "b" << withB << 4 << QVariant("b") << "b" << QList<QVariant>{};
    QTest::newRow("4 absent keeps")
        << "b" << withoutB << 4 << QVariant("b") << "b" << QList<QVariant>{};
    QTest::newRow("4 empty keeps")
        << "b" << empty << 4 << QVariant("b") << "b" << QList<QVariant>{};
}

void TstVorComboBox::selectionRules()
{
    QFETCH(QString, previous);
    QFETCH(QStringList, items);
    QFETCH(int, rule);
    QFETCH(QVariant, current);
    QFETCH(QString, shown);
    QFETCH(QList<QVariant>, emitted);

    VorComboBox combo;
    // Rule 1 makes "a" current first.
    combo.setItems(QStringList{"a", "b", "c"}, 1);
    QCOMPARE(combo.currentData(), QVariant("a"));
    combo.setCurrentData(previous);
    // The spy starts after the setup, so it records only what the second `setItems` emits.
    QSignalSpy spy(&combo, &VorComboBox::currentDataChanged);
    combo.setItems(items, rule);
    QCOMPARE(combo.currentData(), current);
    QCOMPARE(combo.text(), shown);
    QCOMPARE(spied(spy), emitted);
    QCOMPARE(combo.itemData(), variants(items));
    QCOMPARE(columnTexts(combo), items); // the old buttons are gone
    // The current item's button is the one checked.
    for (const auto &pair : combo.itemButtons())
        QCOMPARE(pair.second->isChecked(), pair.first == current && combo.hasCurrentItem());
}

void TstVorComboBox::setCurrentDataRules()
{
    VorComboBox combo;
    combo.setItems(QList<QVariant>{1, 2, 3}, 1);
    QSignalSpy spy(&combo, &VorComboBox::currentDataChanged);
    combo.setCurrentData(1);
    QCOMPARE(spy.count(), 0); // the same data again

    combo.setCurrentData(2, "ignored");
    // A matching item's own text wins over the text argument.
    QCOMPARE(combo.currentText(), QString("2")); // an item's own text wins
    QCOMPARE(spied(spy), QList<QVariant>{2});

    // Data with no matching item is still current and emits. The combo shows its string form, or
    // the given text as in the next call, with no item checked.
    combo.setCurrentData(42);
    QCOMPARE(combo.text(), QString("42"));
    QVERIFY(!combo.hasCurrentItem());
    for (const auto &pair : combo.itemButtons())
        QVERIFY(!pair.second->isChecked());
    combo.setCurrentData(43, "Other");
    QCOMPARE(combo.text(), QString("Other"));
    QCOMPARE(spied(spy), (QList<QVariant>{2, 42, 43}));

    combo.setCurrentDataSilently(3);
    QCOMPARE(combo.currentData(), QVariant(3));
    // The silent setter changes the data without adding to the three recorded emissions.
    QCOMPARE(spy.count(), 3);
}

void TstVorComboBox::equalDataLastWins()
{
    VorComboBox combo;
    VorButton *first = combo.addItem(7, "first");
    VorButton *second = combo.addItem(7, "second");
    combo.setCurrentData(7);
    // Every item with equal data is checked, and the shown text comes from the last one added.
    QVERIFY(first->isChecked());
    QVERIFY(second->isChecked());
    QCOMPARE(combo.currentText(), QString("second"));
}

void TstVorComboBox::clickEmitsChangeThenClick()
{
    VorComboBox combo;
    combo.setItems(QStringList{"a", "b"}, 1);
    QList<QString> order;
    connect(&combo, &VorComboBox::currentDataChanged, this,
            [&](const QVariant &v) { order << "changed " + v.toString(); });
    connect(&combo, &VorComboBox::itemClicked, this,
            [&](const QVariant &v) { order << "clicked " + v.toString(); });
    VorButton *b = combo.itemButtons().at(1).second;
    VorButton *a = combo.itemButtons().at(0).second;
    // Checking an item's button is treated as a pick. Both signals come in a later turn, change
    // first and then click, so `QTRY_COMPARE` waits for both.
    b->setChecked(true);
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, (QList<QString>{"changed b", "clicked b"}));
    QCOMPARE(combo.text(), QString("b"));
    QVERIFY(!a->isChecked()); // the previous item is unchecked without a signal
    QCOMPARE(combo.currentData(), QVariant("b"));
}

void TstVorComboBox::clickOnCurrentItem_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left click") << int(Qt::LeftButton) << QPoint(5, 5) << 1;
    QTest::newRow("released off the item") << int(Qt::LeftButton) << QPoint(-5, 5) << 0;
    QTest::newRow("right click") << int(Qt::RightButton) << QPoint(5, 5) << 0;
}

// The current item's button refuses presses (checked and auto-exclusive), yet a click on it is
// a pick: reported again without a change.
void TstVorComboBox::clickOnCurrentItem()
{
    QFETCH(int, which);
    const auto button = Qt::MouseButton(which);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);

    VorComboBox combo;
    combo.setItems(QStringList{"a", "b"}, 1);
    VorButton *a = combo.itemButtons().at(0).second;
    QVERIFY(a->isChecked());
    QVERIFY(a->autoExclusive());
    QSignalSpy clicked(&combo, &VorComboBox::itemClicked);
    QSignalSpy changed(&combo, &VorComboBox::currentDataChanged);
    WidgetMouse::send(a, QEvent::MouseButtonPress, QPoint(5, 5), button, button);
    // Releasing at (-5, 5) is off the button; the right-button row never arms it at all.
    WidgetMouse::send(a, QEvent::MouseButtonRelease, releaseAt, button, Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), clicks);
    if (clicks)
        QCOMPARE(clicked.at(0).at(0), QVariant("a"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(a->isChecked());
}

void TstVorComboBox::itemTextsAndSuffix()
{
    VorComboBox combo;
    combo.addItem(1, "One");
    // An empty text falls back to the data's string form, "2".
    combo.addItem(2, QString());
    QCOMPARE(itemTexts(combo), (QStringList{"One", "2"}));
    combo.setCurrentData(1);
    combo.setTextSuffix(" px");
    QCOMPARE(itemTexts(combo), (QStringList{"One px", "2 px"}));
    QCOMPARE(combo.text(), QString("One px"));
    // The suffix shows in the button texts and the combo text, while `currentText` returns the
    // item text without it.
    QCOMPARE(combo.currentText(), QString("One"));
    combo.setItemText(1, "Uno");
    QCOMPARE(combo.text(), QString("Uno px"));
    // Renaming a non-current item leaves the combo's text as it was.
    combo.setItemText(2, "Dos");
    QCOMPARE(itemTexts(combo), (QStringList{"Uno px", "Dos px"}));
    QCOMPARE(combo.text(), QString("Uno px"));
}

void TstVorComboBox::clearIsQuiet()
{
    VorComboBox combo;
    combo.setItems(QStringList{"a", "b"}, 1);
    QSignalSpy spy(&combo, &VorComboBox::currentDataChanged);
    combo.clear();
    QCOMPARE(spy.count(), 0);
    // `clear` keeps the last shown text while dropping the data and items, and emits nothing.
    QCOMPARE(combo.text(), QString("a"));
    QVERIFY(!combo.currentData().isValid());
    QVERIFY(combo.itemButtons().isEmpty());
    // The popup's layout empties in a later turn, so the test waits for it.
    QTRY_COMPARE(combo.popup()->contentLayout()->count(), 0);
}

void TstVorComboBox::modelRows()
{
    QStringListModel model(QStringList{"a", "b", "c"});
    VorComboBox combo;
    // The combo starts on the first row's data, "a".
    combo.setModel(&model, 0, 1);
    QCOMPARE(combo.currentData(), QVariant("a"));
    // The new rows are empty until `setData` fills them, and the combo follows those data changes
    // too.
    model.insertRows(1, 2);
    model.setData(model.index(1), "n1");
    model.setData(model.index(2), "n2");
    QCOMPARE(combo.itemData(), variants({"a", "n1", "n2", "b", "c"}));
    QCOMPARE(columnTexts(combo), (QStringList{"a", "n1", "n2", "b", "c"}));

    model.removeRows(0, 2); // the current row goes, the current choice stays
    // Rows 0 and 1 ("a" and "n1") are removed.
    QCOMPARE(combo.itemData(), variants({"n2", "b", "c"}));
    QCOMPARE(columnTexts(combo), (QStringList{"n2", "b", "c"}));
    QCOMPARE(combo.currentData(), QVariant("a"));
}

void TstVorComboBox::modelMoves_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QStringList>("order");
    // The destination is a row index from before the move. "down" moves rows 0 to 1 in front of
    // the old row 4 ("e"), giving c, d, a, b, e.
    QTest::newRow("down") << 0 << 1 << 4 << QStringList{"c", "d", "a", "b", "e"};
    QTest::newRow("up") << 3 << 4 << 1 << QStringList{"a", "d", "e", "b", "c"};
    QTest::newRow("to end") << 1 << 1 << 5 << QStringList{"a", "c", "d", "e", "b"};
    QTest::newRow("to start") << 4 << 4 << 0 << QStringList{"e", "a", "b", "c", "d"};
}

void TstVorComboBox::modelMoves()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, destination);
    QFETCH(QStringList, order);
    QStringListModel model(QStringList{"a", "b", "c", "d", "e"});
    VorComboBox combo;
    combo.setModel(&model, 0, 1);
    // The count is end - start + 1, e.g. 2 rows for 0 to 1.
    QVERIFY(model.moveRows(QModelIndex(), start, end - start + 1, QModelIndex(), destination));
    QCOMPARE(model.stringList(), order);
    QCOMPARE(combo.itemData(), variants(order));
    QCOMPARE(columnTexts(combo), order);
}

void TstVorComboBox::modelDataChanged_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QVector<int>>("roles");
    QTest::addColumn<bool>("followed");
    const QVector<int> display{Qt::DisplayRole};
    QTest::newRow("model column") << 1 << 1 << display << true;
    QTest::newRow("two columns") << 0 << 1 << display << false;
    QTest::newRow("empty roles") << 1 << 1 << QVector<int>{} << false;
    QTest::newRow("other role") << 1 << 1 << QVector<int>{Qt::ToolTipRole} << false;
}

void TstVorComboBox::modelDataChanged()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QVector<int>, roles);
    QFETCH(bool, followed);
    QStandardItemModel model(2, 2);
    model.setData(model.index(0, 1), "p");
    model.setData(model.index(1, 1), "q");
    VorComboBox combo;
    // Column 1 is the one read, so "p" becomes current.
    combo.setModel(&model, 1, 1);
    QCOMPARE(combo.currentData(), QVariant("p"));
    // The model's signals are blocked while it changes, so the combo still holds "p" and "q". The
    // one `dataChanged` sent below decides what it picks up.
    QSignalBlocker blocker(&model);
    model.setData(model.index(0, 1), "P");
    model.setData(model.index(1, 1), "Q");
    model.setData(model.index(0, 0), "left");
    blocker.unblock();
    QSignalSpy spy(&combo, &VorComboBox::currentDataChanged);
    emit model.dataChanged(model.index(0, left), model.index(1, right), roles);
    // The table expects the combo to follow only a change confined to column 1 that lists the
    // display role. A two-column range, an empty role list and an unrelated role are all left
    // alone.
    QCOMPARE(combo.itemData(), followed ? variants({"P", "Q"}) : variants({"p", "q"}));
    const QStringList texts = followed ? QStringList{"P", "Q"} : QStringList{"p", "q"};
    QCOMPARE(itemTexts(combo), texts);
    // The current choice is left alone.
    QCOMPARE(combo.currentData(), QVariant("p"));
    QCOMPARE(combo.text(), QString("p"));
    QCOMPARE(spy.count(), 0);
}

void TstVorComboBox::modelReset_data()
{
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<int>("signalCount");
    // After a reset the combo keeps "b" if it is still there, with no signal. Otherwise it takes
    // the first row, or clears when empty, emitting once.
    QTest::newRow("still present") << QStringList{"x", "b"} << QVariant("b") << 0;
    QTest::newRow("gone") << QStringList{"x", "y"} << QVariant("x") << 1;
    QTest::newRow("empty") << QStringList{} << QVariant() << 1;
}

void TstVorComboBox::modelReset()
{
    QFETCH(QStringList, after);
    QFETCH(QVariant, current);
    QFETCH(int, signalCount);
    QStringListModel model(QStringList{"a", "b"});
    VorComboBox combo;
    combo.setModel(&model, 0, 1);
    combo.setCurrentData("b");
    QSignalSpy spy(&combo, &VorComboBox::currentDataChanged);
    model.setStringList(after);
    QCOMPARE(combo.currentData(), current);
    QCOMPARE(spy.count(), signalCount);
    QCOMPARE(combo.itemData(), variants(after));
}

void TstVorComboBox::modelIndexes()
{
    VorComboBox combo;
    // Without a model the index setter does nothing, and the index stays invalid.
    combo.setCurrentIndex(QModelIndex()); // no model: nothing
    QVERIFY(!combo.currentModelIndex().isValid());
    combo.setModel(nullptr); // ignored
    QStringListModel model(QStringList{"a", "b", "c"});
    combo.setModel(&model, 0, 1);
    // Selecting a model index makes that row's data current and reports the same index back.
    combo.setCurrentIndex(model.index(2));
    QCOMPARE(combo.currentData(), QVariant("c"));
    QCOMPARE(combo.currentModelIndex(), model.index(2));
    combo.setCurrentData("zz");
    // Data not found in the model gives an invalid index.
    QVERIFY(!combo.currentModelIndex().isValid());
}

void TstVorComboBox::popupWidthModes()
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto *combo = new VorComboBox(QSizePolicy::Fixed, 2, &window);
    combo->addItem(1, "A rather long item text that is wider than the combo");
    // The combo's width hint covers the popup's, so the long item text fits.
    QVERIFY(combo->sizeHint().width() >= combo->popup()->sizeHint().width());
    QCOMPARE(combo->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    combo->resize(120, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    combo->showPopupNow();
    // In width mode 2, the popup's central widget is exactly as wide as the combo.
    QCOMPARE(combo->popup()->centralWidget()->width(), 120);
    // Closes the popup so the next `showPopupNow` opens it fresh.
    VorPopup::closeAllPopups();

    combo->setPopupWidthMode(1);
    combo->resize(300, 30);
    combo->showPopupNow();
    // In mode 1 the combo's width becomes the central widget's minimum, so the popup may be wider
    // but not narrower.
    QCOMPARE(combo->popup()->centralWidget()->minimumWidth(), 300);
    VorPopup::closeAllPopups();
}

void TstVorComboBox::comboOffset()
{
    const QSize size = VorStyle::instance()->size(3);
    VorComboBox combo;
    // A default combo offsets its popup by the style's size 3, taken as a point.
    QCOMPARE(combo.popupOffset(), QPoint(size.width(), size.height()));
    // With the fourth constructor argument true the offset is zero.
    VorComboBox deferred(QSizePolicy::Preferred, 1, nullptr, true);
    QCOMPARE(deferred.popupOffset(), QPoint());
}

QTEST_MAIN(TstVorComboBox)
#include "tst_vorcombobox.moc"
