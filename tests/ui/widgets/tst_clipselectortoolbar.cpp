/*
 * Checks ClipSelectorToolbar, a titled row of item buttons with an add button and a cross inside
 * each item. Before each test, init makes a fresh 520 px wide host with the toolbar as its child,
 * and cleanup deletes it, so nothing carries over between data rows. The private helpers read the
 * item buttons back from the layout inside the toolbar's scroll area. ids and titles turn those
 * buttons into the data they hold for VorExclusiveButtonGroup and their texts, so each test can
 * compare them with what it passed to setItems, insertItem, updateItem or setItemTitle. Tests that
 * click first show and activate the host through showHost, while the others work on a hidden
 * widget.
 */
#include "programuitestapp.h"
#include "ui/widgets/clipselectortoolbar.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using Item = ClipSelectorToolbar::Item;
using Items = QList<Item>;

// Lets a list of items travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Items)

namespace {

// Makes one item per id, titled "Title " followed by the id; for example, {"a"} gives the id "a"
// with the title "Title a".
Items makeItems(const QStringList &ids)
{
    Items items;
    for (const QString &id : ids)
        items.append({id, QStringLiteral("Title ") + id});
    return items;
}

} // namespace

class tst_ClipSelectorToolbar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setItems_data();
    void setItems();
    void insertItem();
    void unknownIdChangesNothing_data();
    void unknownIdChangesNothing();
    void updateItemRenamesTheButton();
    void currentItem_data();
    void currentItem();
    void clicks_data();
    void clicks();
    void removingFromTheRemoveSignal();
    void longRowScrollsInsideTheToolbar();
    void toolbarSheet();

private:
    QList<VorButton *> itemButtons() const;
    QStringList ids() const;
    QStringList titles() const;
    void showHost();

    // The host owns the toolbar as its child, so deleting the host in cleanup also deletes
    // m_toolbar.
    QWidget *m_host = nullptr;
    ClipSelectorToolbar *m_toolbar = nullptr;
};

void tst_ClipSelectorToolbar::init()
{
    m_host = new QWidget;
    m_host->setGeometry(0, 0, 520, 120);
    VorWidget::setBackgroundColor(m_host, VorStyle::instance()->color(3));
    m_toolbar = new ClipSelectorToolbar(m_host);
    // The toolbar keeps its own height, and only its width is forced to the host's 520 px.
    m_toolbar->setGeometry(0, 0, 520, m_toolbar->height());
    m_toolbar->setTitle(QStringLiteral("Stickers"));
    m_toolbar->setAddButtonText(QStringLiteral("Add new"));
}

void tst_ClipSelectorToolbar::cleanup()
{
    delete m_host;
    m_host = nullptr;
}

// Walks the layout of the scroll area's content widget in order and keeps only the entries whose
// widget is a VorButton. The order matches the order of the items.
QList<VorButton *> tst_ClipSelectorToolbar::itemButtons() const
{
    QWidget *container = m_toolbar->findChild<QScrollArea *>()->widget();
    QList<VorButton *> result;
    QLayout *layout = container->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto *button = qobject_cast<VorButton *>(layout->itemAt(i)->widget()))
            result.append(button);
    return result;
}

QStringList tst_ClipSelectorToolbar::ids() const
{
    QStringList result;
    // The id of a button is the data it carries for the exclusive group, which is also what
    // selectionChanged reports.
    for (VorButton *button : itemButtons())
        result << VorExclusiveButtonGroup::buttonData(button).toString();
    return result;
}

QStringList tst_ClipSelectorToolbar::titles() const
{
    QStringList result;
    for (VorButton *button : itemButtons())
        result << button->text();
    return result;
}

void tst_ClipSelectorToolbar::showHost()
{
    // The host must be shown and active before QTest mouse clicks reach the buttons; the test
    // fails if activation takes longer than the shared wait ceiling.
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host, TestWaits::kCeilingMs));
}

void tst_ClipSelectorToolbar::setItems_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<Items>("after");
    QTest::addColumn<QStringList>("expectedTitles");
    // Each row gives the ids present before, the items passed next and the titles expected
    // afterwards, so the test can check reuse, retitling, appending and dropping of buttons.
    QTest::newRow("empty list deletes every button")
        << QStringList{"a", "b", "c"} << Items() << QStringList();
    QTest::newRow("longer list keeps, retitles and appends")
        << QStringList{"a", "b"} << makeItems({"x", "y", "z", "w"})
        << QStringList{"Title x", "Title y", "Title z", "Title w"};
    QTest::newRow("shorter list drops the tail")
        << QStringList{"a", "b", "c"} << makeItems({"c"}) << QStringList{"Title c"};
    QTest::newRow("from nothing") << QStringList() << makeItems({"a", "b"})
                                  << QStringList{"Title a", "Title b"};
    QTest::newRow("titles are plain text")
        << QStringList() << Items{{"a", "<b>bold</b> & <i>x</i>"}}
        << QStringList{"<b>bold</b> & <i>x</i>"};
}

void tst_ClipSelectorToolbar::setItems()
{
    QFETCH(QStringList, before);
    QFETCH(Items, after);
    QFETCH(QStringList, expectedTitles);
    // The first setItems creates the starting buttons, and their ids are checked before the second
    // call reuses them.
    m_toolbar->setItems(makeItems(before));
    QCOMPARE(ids(), before);
    // Each QPointer turns null when its button is destroyed, which lets the test tell reused
    // buttons from deleted ones.
    QList<QPointer<VorButton>> old;
    for (VorButton *button : itemButtons())
        old << button;
    // The first old button is made current so the test can check that a reused button keeps its
    // checked state.
    if (!before.isEmpty())
        m_toolbar->setCurrentItemSilently(before.first());

    m_toolbar->setItems(after);
    QStringList expectedIds;
    for (const Item &item : after)
        expectedIds << item.id;
    QCOMPARE(ids(), expectedIds);
    QCOMPARE(titles(), expectedTitles);
    const QList<VorButton *> now = itemButtons();
    // Buttons removed with deleteLater only go away when DeferredDelete events are sent, so this
    // runs before any old pointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < old.size(); ++i) {
        // Positions up to the new length keep their old button objects. With 2 ids before and 4
        // after, buttons 0 and 1 are reused and 2 and 3 are new.
        if (i < after.size()) {
            // Reused in place, keeping its checked state.
            QCOMPARE(now.at(i), old.at(i).data());
            // Only old button 0 was checked, so reused button 0 must still be checked and every
            // other reused button unchecked.
            QCOMPARE(now.at(i)->isChecked(), i == 0);
        } else {
            QVERIFY2(old.at(i).isNull(), "a surplus button must be deleted");
        }
    }
    // Every button is one of the group: clicking any checks only that one.
    if (!now.isEmpty() && !now.last()->isChecked()) {
        // The click is skipped when the row is empty or its last button is already checked. In the
        // "shorter list" row, "c" takes over checked button 0, so nothing is clicked.
        showHost();
        QSignalSpy selection(m_toolbar, &ClipSelectorToolbar::selectionChanged);
        QTest::mouseClick(now.last(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_COMPARE(selection.count(), 1);
        QCOMPARE(selection.at(0).at(0).toString(), expectedIds.last());
        for (VorButton *button : now)
            QCOMPARE(button->isChecked(), button == now.last());
    }
}

void tst_ClipSelectorToolbar::insertItem()
{
    m_toolbar->setItems(makeItems({"a", "b"}));
    // The index counts in the row as it stands: after "n" is inserted at 0, index 2 falls between
    // "a" and "b".
    m_toolbar->insertItem(0, {"n", "New"});
    m_toolbar->insertItem(2, {"m", "Middle"});
    QCOMPARE(ids(), (QStringList{"n", "a", "m", "b"}));
    QCOMPARE(titles(), (QStringList{"New", "Title a", "Middle", "Title b"}));
    QSignalSpy selection(m_toolbar, &ClipSelectorToolbar::selectionChanged);
    // Unlike the silent form, setCurrentItem emits selectionChanged with the id.
    m_toolbar->setCurrentItem(QStringLiteral("m"));
    QTRY_COMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toString(), QStringLiteral("m"));
}

void tst_ClipSelectorToolbar::unknownIdChangesNothing_data()
{
    QTest::addColumn<bool>("update");
    QTest::newRow("updateItem") << true;
    QTest::newRow("setItemTitle") << false;
}

void tst_ClipSelectorToolbar::unknownIdChangesNothing()
{
    QFETCH(bool, update);
    m_toolbar->setItems(makeItems({"a", "b"}));
    // "zz" matches no button, so neither call may change any id or title.
    if (update)
        m_toolbar->updateItem(QStringLiteral("zz"), {"q", "Changed"});
    else
        m_toolbar->setItemTitle(QStringLiteral("zz"), QStringLiteral("Changed"));
    QCOMPARE(ids(), (QStringList{"a", "b"}));
    QCOMPARE(titles(), (QStringList{"Title a", "Title b"}));

    // The known id does change.
    if (update)
        m_toolbar->updateItem(QStringLiteral("b"), {"q", "Changed"});
    else
        m_toolbar->setItemTitle(QStringLiteral("b"), QStringLiteral("Changed"));
    // updateItem replaces both the id and the title, while setItemTitle replaces only the title.
    QCOMPARE(ids(), (QStringList{"a", update ? "q" : "b"}));
    QCOMPARE(titles(), (QStringList{"Title a", "Changed"}));
}

void tst_ClipSelectorToolbar::updateItemRenamesTheButton()
{
    showHost();
    m_toolbar->setItems(makeItems({"a", "b"}));
    // After this update, the item button and its cross must both report "q" instead of "b".
    m_toolbar->updateItem(QStringLiteral("b"), {"q", "Q"});
    QSignalSpy selection(m_toolbar, &ClipSelectorToolbar::selectionChanged);
    QSignalSpy removal(m_toolbar, &ClipSelectorToolbar::removeClicked);
    VorButton *button = itemButtons().at(1);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toString(), QStringLiteral("q"));
    // The cross speaks of the new id as well.
    VorButton *cross = button->findChild<VorButton *>();
    // Point 3,3 lies inside the cross, the VorButton that is a child of the item button.
    QTest::mouseClick(cross, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTRY_COMPARE(removal.count(), 1);
    QCOMPARE(removal.at(0).at(0).toString(), QStringLiteral("q"));
}

void tst_ClipSelectorToolbar::currentItem_data()
{
    QTest::addColumn<bool>("silently");
    QTest::addColumn<int>("emissions");
    QTest::newRow("setCurrentItem") << false << 1;
    QTest::newRow("setCurrentItemSilently") << true << 0;
}

void tst_ClipSelectorToolbar::currentItem()
{
    QFETCH(bool, silently);
    QFETCH(int, emissions);
    m_toolbar->setItems(makeItems({"a", "b", "c"}));
    QSignalSpy selection(m_toolbar, &ClipSelectorToolbar::selectionChanged);
    // Selects b and then c, checking after each call that only that button is checked.
    // setCurrentItem should emit once per call, and the silent form should never emit.
    for (const QString &id : {QStringLiteral("b"), QStringLiteral("c")}) {
        if (silently)
            m_toolbar->setCurrentItemSilently(id);
        else
            m_toolbar->setCurrentItem(id);
        // The short wait gives a queued emission time to arrive before the states are read.
        QTest::qWait(50);
        const QList<VorButton *> buttons = itemButtons();
        QCOMPARE(buttons.at(1)->isChecked(), id == QLatin1String("b"));
        QCOMPARE(buttons.at(2)->isChecked(), id == QLatin1String("c"));
        QCOMPARE(buttons.at(0)->isChecked(), false);
    }
    // Two calls make two emissions for setCurrentItem and none for the silent form.
    QCOMPARE(selection.count(), 2 * emissions);
    if (emissions)
        QCOMPARE(selection.at(1).at(0).toString(), QStringLiteral("c"));
    // The silent form leaves the toolbar's own signals working afterwards.
    m_toolbar->setCurrentItem(QStringLiteral("a"));
    // One more emission must arrive after the silent calls.
    QTRY_COMPARE(selection.count(), 2 * emissions + 1);
}

void tst_ClipSelectorToolbar::clicks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expectedSelection");
    QTest::addColumn<QString>("expectedRemoval");
    QTest::addColumn<int>("expectedAdds");
    // Each row names the widget to click, then the id expected from selectionChanged or
    // removeClicked and the number of addClicked emissions. An empty string means that signal must
    // not fire.
    QTest::newRow("item") << "item"
                          << "b" << QString() << 0;
    QTest::newRow("cross") << "cross" << QString() << "b" << 0;
    QTest::newRow("add button") << "add" << QString() << QString() << 1;
}

void tst_ClipSelectorToolbar::clicks()
{
    QFETCH(QString, target);
    QFETCH(QString, expectedSelection);
    QFETCH(QString, expectedRemoval);
    QFETCH(int, expectedAdds);
    showHost();
    m_toolbar->setItems(makeItems({"a", "b"}));
    QSignalSpy selection(m_toolbar, &ClipSelectorToolbar::selectionChanged);
    QSignalSpy removal(m_toolbar, &ClipSelectorToolbar::removeClicked);
    QSignalSpy adds(m_toolbar, &ClipSelectorToolbar::addClicked);
    VorButton *item = itemButtons().at(1);
    VorButton *widget = item;
    // The cross is taken as the first VorButton child of the item, and the add button as the first
    // VorButton that is a direct child of the toolbar.
    if (target == QLatin1String("cross"))
        widget = item->findChild<VorButton *>();
    else if (target == QLatin1String("add"))
        widget =
            m_toolbar->findChildren<VorButton *>(QString(), Qt::FindDirectChildrenOnly).value(0);
    QVERIFY(widget);
    // The layout shows buttons added to a visible row on the next turn.
    QTRY_VERIFY(widget->isVisible());
    // Clicks the centre of whichever widget was picked.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      QPoint(widget->width() / 2, widget->height() / 2));
    QTest::qWait(50);
    // Across the three spies, exactly one signal must fire in total.
    QTRY_COMPARE(selection.count() + removal.count() + adds.count(), 1);
    // QList::value returns an empty entry, and so an empty string, when a spy recorded nothing,
    // which matches the rows' empty expectations.
    QCOMPARE(selection.value(0).value(0).toString(), expectedSelection);
    QCOMPARE(removal.value(0).value(0).toString(), expectedRemoval);
    QCOMPARE(adds.count(), expectedAdds);
}

void tst_ClipSelectorToolbar::removingFromTheRemoveSignal()
{
    showHost();
    m_toolbar->setItems(makeItems({"a", "b"}));
    // The page answers a cross at once by rebuilding the row without the item.
    connect(m_toolbar, &ClipSelectorToolbar::removeClicked, m_toolbar,
            [this] { m_toolbar->setItems(Items()); });
    // The lambda connected above clears the row while the cross's click is still being handled.
    // The test checks that this ends with no buttons and no crash.
    QSignalSpy removal(m_toolbar, &ClipSelectorToolbar::removeClicked);
    VorButton *cross = itemButtons().at(1)->findChild<VorButton *>();
    QTest::mouseClick(cross, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTRY_COMPARE(removal.count(), 1);
    // Sends the deferred deletions of the cleared buttons before the layout is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    QCOMPARE(ids(), QStringList());
}

void tst_ClipSelectorToolbar::longRowScrollsInsideTheToolbar()
{
    // In a layout, the toolbar's width comes from the host and from its size hints. The test
    // checks that 40 items change neither hint.
    auto *layout = new QHBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolbar);
    showHost();
    const int hintBefore = m_toolbar->sizeHint().width();
    const int minimumBefore = m_toolbar->minimumSizeHint().width();
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("sticker%1").arg(i);
    m_toolbar->setItems(makeItems(many));
    QCoreApplication::processEvents();
    QCOMPARE(m_toolbar->sizeHint().width(), hintBefore);
    QCOMPARE(m_toolbar->minimumSizeHint().width(), minimumBefore);
    // The overflow goes into the scroll area's range, not into the toolbar's width.
    QCOMPARE(m_toolbar->width(), m_host->width());
    auto *area = m_toolbar->findChild<QScrollArea *>();
    QTRY_VERIFY(area->horizontalScrollBar()->maximum() > 0);
    // The scroll area ends inside the toolbar rather than running past its right edge.
    QVERIFY(area->geometry().right() < m_toolbar->width());
    // The last item comes into view by scrolling the row, not the toolbar.
    area->ensureWidgetVisible(itemButtons().last());
    QVERIFY(area->horizontalScrollBar()->value() > 0);
    QCOMPARE(m_toolbar->width(), m_host->width());
}

void tst_ClipSelectorToolbar::toolbarSheet()
{
    showHost();
    m_toolbar->setItems({{"a", "Sticker 1"}, {"b", "Heart"}, {"c", "A much longer title"}});
    m_toolbar->setCurrentItemSilently(QStringLiteral("b"));
    m_toolbar->setFixedWidth(m_host->width());
    QCoreApplication::processEvents();
    // Renders the host at device pixel ratios 1 and 2 into transparent images and saves them under
    // VVE_SHEET_DIR as name_1x.png and name_2x.png. A failed save fails the test and reports the
    // path.
    const auto save = [this](const QString &name) {
        for (int ratio : {1, 2}) {
            QImage image(m_host->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            m_host->render(&image);
            const QString path = QStringLiteral(VVE_SHEET_DIR "/%1_%2x.png").arg(name).arg(ratio);
            QVERIFY2(image.save(path), qPrintable(path));
        }
    };
    save(QStringLiteral("clip_selector_toolbar"));
    // Every item is on the row, side by side, below the title's top.
    const QList<VorButton *> buttons = itemButtons();
    QCOMPARE(buttons.size(), 3);
    // Each button must start right of the previous button's right edge, so the buttons stand side
    // by side without overlapping.
    for (int i = 1; i < buttons.size(); ++i)
        QVERIFY(buttons.at(i)->x() > buttons.at(i - 1)->geometry().right());
    QCOMPARE(buttons.first()->height(), 24);

    // A row longer than the toolbar, scrolled to its end.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("Sticker %1").arg(i + 1);
    m_toolbar->setItems(makeItems(many));
    QTest::qWait(50);
    auto *area = m_toolbar->findChild<QScrollArea *>();
    // Scrolls to the maximum so the saved sheet shows the end of the long row.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    save(QStringLiteral("clip_selector_toolbar_long"));
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_ClipSelectorToolbar>(
        argc, argv, QStringLiteral("tst_clipselectortoolbar"));
}

#include "tst_clipselectortoolbar.moc"
