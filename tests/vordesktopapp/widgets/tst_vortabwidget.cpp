/*
 * Qt Test cases for the animated pieces used by VorTabWidget and for the tab widget itself.
 * VorProgressAnimator is driven forward and back. VorStackedWidget is collapsed to zero width and
 * expanded from it, while SizeRecorder logs each resize and whether a child named VorAnimationPage
 * appeared during the animation. The tab widget cases check layout by edge, the current tab after
 * adding, switching by button under the tabToggleRequest veto, duplicate keys, silent switching,
 * disabling, and building tabs from a Qt enum.
 */
#include "vordesktopapp/animators/vorprogressanimator.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorstackedwidget.h"
#include "vordesktopapp/widgets/vortabwidget.h"

#include <QBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the widths and heights a widget goes through and whether the picture page showed.
class SizeRecorder : public QObject
{
public:
    explicit SizeRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<QSize> sizes;
    bool sawAnimationPage = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Resize)
            sizes << widget->size();
        // Checked on every event, not only on resizes, so a page that exists only partway through
        // the animation is still caught.
        if (widget->findChild<QWidget *>("VorAnimationPage"))
            sawAnimationPage = true;
        // Returning false lets every event reach the widget unchanged.
        return false;
    }
};

bool isFixed(QWidget *w)
{
    // setFixedSize makes minimum equal maximum; the tests use this to check that an animation
    // leaves no fixed size behind.
    return w->minimumSize() == w->maximumSize();
}

} // namespace

class TstVorTabWidget : public QObject
{
    Q_OBJECT

public:
    enum Tabs { Media, Effects, Text };
    // Q_ENUM makes QMetaEnum::fromType<Tabs>() available to tabsFromEnum.
    Q_ENUM(Tabs)

private slots:
    void progressAnimator();
    void collapseToLeft();
    void expandFromNothing();
    void sizeHintOfCurrentPage();
    void layoutByPosition_data();
    void layoutByPosition();
    void firstTabIsCurrentQuietly();
    void clickSwitches();
    void vetoKeepsCurrent();
    void duplicateKey();
    void silentSwitchAndRefusedKeys();
    void disablingTab();
    void tabsFromEnum();
};

void TstVorTabWidget::progressAnimator()
{
    VorAnimationParams params;
    params.forwardDuration = 30;
    params.backwardDuration = 30;
    params.startValue = 0.0;
    params.endValue = 1.0;
    VorProgressAnimator animator(nullptr, params);
    QCOMPARE(animator.progress(), 0.0);
    QSignalSpy spy(&animator, &VorProgressAnimator::progressChanged);
    // Setting the progress it already has emits nothing.
    animator.setProgress(0.0);
    QCOMPARE(spy.count(), 0);
    // jumpForward reaches the end value at once, and state() then reads true.
    animator.jumpForward();
    QCOMPARE(animator.progress(), 1.0);
    QVERIFY(animator.state());
    // backward runs for backwardDuration; QTRY waits for it to finish back at 0.
    animator.backward();
    QVERIFY(!animator.state());
    QTRY_VERIFY(!animator.isRunning());
    QCOMPARE(animator.progress(), 0.0);
    QCOMPARE(animator.animationParams().forwardDuration, 30);
}

void TstVorTabWidget::collapseToLeft()
{
    QWidget window;
    auto *stack = new VorStackedWidget(&window);
    auto *first = new QWidget;
    auto *second = new QWidget;
    stack->addWidget(first);
    stack->addWidget(second);
    stack->setCurrentWidget(second);
    stack->setGeometry(0, 0, 300, 500);
    window.resize(400, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    SizeRecorder recorder(stack);
    const QSizePolicy policy = stack->sizePolicy();
    stack->collapseAnimated(Qt::LeftEdge);
    QVERIFY(recorder.sawAnimationPage);
    QVERIFY(recorder.sizes.size() >= 2);
    // Widths must never grow between resizes and must end at 0, while the height stays 500
    // throughout.
    QCOMPARE(recorder.sizes.last(), QSize(0, 500));
    for (int i = 1; i < recorder.sizes.size(); ++i) {
        QVERIFY(recorder.sizes.at(i).width() <= recorder.sizes.at(i - 1).width());
        QCOMPARE(recorder.sizes.at(i).height(), 500);
    }
    // Once collapsed, the stack is hidden with its size limits and policy restored, its current
    // page and count unchanged, and the animation page gone.
    QVERIFY(stack->isHidden());
    QVERIFY(!isFixed(stack));
    QCOMPARE(stack->minimumSize(), QSize(0, 0));
    QCOMPARE(stack->sizePolicy(), policy);
    QCOMPARE(stack->currentWidget(), second);
    QCOMPARE(stack->count(), 2);
    QVERIFY(!stack->findChild<QWidget *>("VorAnimationPage"));
}

void TstVorTabWidget::expandFromNothing()
{
    QWidget window;
    auto *stack = new VorStackedWidget(&window);
    auto *first = new QWidget;
    auto *page = new QWidget;
    stack->addWidget(first);
    stack->addWidget(page);
    stack->hide();
    window.resize(400, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    SizeRecorder recorder(stack);
    // Expands from 0 by 500 to 300 by 500, making page current on the way.
    stack->expandAnimated(Qt::LeftEdge, QSize(0, 500), page, QSize(300, 500));
    QVERIFY(recorder.sawAnimationPage);
    QCOMPARE(recorder.sizes.last(), QSize(300, 500));
    // A first width under 300 shows the stack grew in steps rather than jumping.
    QVERIFY(recorder.sizes.first().width() < 300);
    QVERIFY(stack->isVisible());
    QCOMPARE(stack->currentWidget(), page);
    QVERIFY(page->isVisible());
    QVERIFY(first->isHidden());
    QVERIFY(!isFixed(stack));
    QVERIFY(!stack->findChild<QWidget *>("VorAnimationPage"));
    QCOMPARE(stack->count(), 2);
}

void TstVorTabWidget::sizeHintOfCurrentPage()
{
    VorStackedWidget stack;
    // Defaults to true.
    QCOMPARE(stack.sizeHintOfAllPages(), true);
    stack.setSizeHintOfAllPages(false);
    // With no current page there is no size hint to take.
    QVERIFY(!stack.sizeHint().isValid()); // no current page
    auto *small = new QWidget;
    small->setMinimumSize(10, 10);
    auto *big = new QWidget;
    auto *bigLayout = new QVBoxLayout(big);
    bigLayout->setContentsMargins(0, 0, 0, 0);
    bigLayout->addWidget(new QWidget);
    bigLayout->itemAt(0)->widget()->setFixedSize(200, 100);
    stack.addWidget(small);
    stack.addWidget(big);
    stack.setCurrentWidget(small);
    // With the flag off, both hints come from the current page only.
    QCOMPARE(stack.minimumSizeHint(), small->minimumSizeHint());
    QCOMPARE(stack.sizeHint(), small->sizeHint());
    stack.setSizeHintOfAllPages(true);
    // With the flag on, the 200-wide child of the other page counts too.
    QVERIFY(stack.sizeHint().width() >= 200);
}

void TstVorTabWidget::layoutByPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("tabsFirst");
    // Top and bottom stack the bar and pages vertically; left and right lay them side by side. The
    // tabs come first for top and left.
    QTest::newRow("top") << int(Qt::TopEdge) << false << true;
    QTest::newRow("left") << int(Qt::LeftEdge) << true << true;
    QTest::newRow("right") << int(Qt::RightEdge) << true << false;
    QTest::newRow("bottom") << int(Qt::BottomEdge) << false << false;
}

void TstVorTabWidget::layoutByPosition()
{
    QFETCH(int, position);
    QFETCH(bool, horizontal);
    QFETCH(bool, tabsFirst);
    VorTabWidget tabs(position, 8);
    auto *layout = qobject_cast<QBoxLayout *>(tabs.layout());
    QVERIFY(layout);
    QCOMPARE(layout->direction() == QBoxLayout::LeftToRight, horizontal);
    // The bar's own layout runs across the main layout's direction.
    QCOMPARE(tabs.tabBarLayout()->direction() == QBoxLayout::LeftToRight, !horizontal);
    QCOMPARE(layout->itemAt(0)->widget(),
             tabsFirst ? tabs.tabBar() : static_cast<QWidget *>(tabs.stackedWidget()));
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins());
}

void TstVorTabWidget::firstTabIsCurrentQuietly()
{
    VorTabWidget tabs(Qt::TopEdge, 8);
    QSignalSpy changed(&tabs, &VorTabWidget::currentChanged);
    QCOMPARE(tabs.currentIndex(), -1);
    QWidget *page = tabs.addTab(0);
    QVERIFY(page);
    tabs.addTab(1);
    // The first tab added becomes current, and its button is checked.
    QCOMPARE(tabs.currentIndex(), 0);
    QCOMPARE(tabs.currentWidget(), page);
    QVERIFY(tabs.tabButton(0)->isChecked());
    QVERIFY(!tabs.tabButton(1)->isChecked());
    QVERIFY(tabs.tabButton(0)->autoExclusive());
    QCoreApplication::processEvents();
    // processEvents shows that no queued currentChanged is waiting either.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(tabs.count(), 2);
}

void TstVorTabWidget::clickSwitches()
{
    VorTabWidget tabs(Qt::TopEdge, 8);
    tabs.addTab(0);
    QWidget *second = tabs.addTab(1);
    QSignalSpy changed(&tabs, &VorTabWidget::currentChanged);
    QList<QPair<int, int>> requests;
    connect(&tabs, &VorTabWidget::tabToggleRequest, this,
            [&](int from, int to, bool &) { requests << qMakePair(from, to); });
    tabs.tabButton(1)->setChecked(true); // as a click: toggled comes on the next turn
    // Polled because the switch happens on a later turn of the event loop.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    // One request from 0 to 1 comes with the switch.
    QCOMPARE(requests, (QList<QPair<int, int>>{{0, 1}}));
    QCOMPARE(tabs.currentWidget(), second);
    QVERIFY(!tabs.tabButton(0)->isChecked());
}

void TstVorTabWidget::vetoKeepsCurrent()
{
    VorTabWidget tabs(Qt::TopEdge, 8);
    QWidget *first = tabs.addTab(0);
    tabs.addTab(1);
    connect(&tabs, &VorTabWidget::tabToggleRequest, this,
            [](int, int, bool &accept) { accept = false; });
    QSignalSpy changed(&tabs, &VorTabWidget::currentChanged);
    tabs.tabButton(1)->setChecked(true);
    // The clicked button is unchecked again and tab 0 stays current with no change signal.
    QTRY_VERIFY(!tabs.tabButton(1)->isChecked()); // switched back off
    QCOMPARE(tabs.currentIndex(), 0);
    QCOMPARE(tabs.currentWidget(), first);
    QVERIFY(tabs.tabButton(0)->isChecked());
    QCOMPARE(changed.count(), 0);
}

void TstVorTabWidget::duplicateKey()
{
    VorTabWidget tabs(Qt::TopEdge, 8);
    tabs.addTab(0);
    auto *page = new QWidget;
    // Key 0 is taken, so the insert is refused and page remains the test's to delete.
    QVERIFY(!tabs.insertTab(0, page));
    QCOMPARE(tabs.count(), 1);
    QCOMPARE(tabs.addTab(0), nullptr);
    QCOMPARE(tabs.count(), 1);
    delete page;
}

void TstVorTabWidget::silentSwitchAndRefusedKeys()
{
    VorTabWidget tabs(Qt::TopEdge, 8);
    tabs.addTab(0);
    tabs.addTab(1);
    QSignalSpy changed(&tabs, &VorTabWidget::currentChanged);
    QSignalSpy requests(&tabs, &VorTabWidget::tabToggleRequest);
    // The silent switch updates the buttons and the stack but emits neither signal.
    tabs.setCurrentIndexSilently(1);
    QCOMPARE(tabs.currentIndex(), 1);
    QVERIFY(tabs.tabButton(1)->isChecked());
    QCOMPARE(tabs.stackedWidget()->currentIndex(), 1);
    tabs.setCurrentIndex(1); // the current key
    tabs.setCurrentIndex(-1);
    // Setting the current key, -1 or a missing key is ignored without signals.
    tabs.setCurrentIndex(7); // no such tab
    QCOMPARE(changed.count(), 0);
    QCOMPARE(requests.count(), 0);
    // A real change emits one request and one change.
    tabs.setCurrentIndex(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(requests.count(), 1);
}

void TstVorTabWidget::disablingTab()
{
    VorTabWidget tabs(Qt::LeftEdge, 8);
    tabs.addTab(0);
    QWidget *page = tabs.addTab(1);
    QVERIFY(tabs.isTabEnabled(1));
    // Disabling a tab disables both its button and its page.
    tabs.setTabEnabled(1, false);
    QVERIFY(!tabs.isTabEnabled(1));
    QVERIFY(!tabs.tabButton(1)->isEnabled());
    QVERIFY(!page->isEnabled());
    // Unknown indexes read as disabled with empty text.
    QVERIFY(!tabs.isTabEnabled(5));
    tabs.setTabText(1, "Effects");
    QCOMPARE(tabs.tabText(1), QString("Effects"));
    QCOMPARE(tabs.tabText(5), QString());
    QCOMPARE(tabs.indexOf(page), 1);
    QCOMPARE(tabs.widget(1), page);
}

void TstVorTabWidget::tabsFromEnum()
{
    // One tab per enum key, three here, with the first key current.
    VorTabWidget tabs(Qt::TopEdge, QMetaEnum::fromType<Tabs>(), 8);
    QCOMPARE(tabs.count(), 3);
    QVERIFY(tabs.tabButton(Text));
    QCOMPARE(tabs.currentIndex(), int(Media));
    // The buttons, then a stretch.
    QCOMPARE(tabs.tabBarLayout()->count(), 4);
    QVERIFY(tabs.tabBarLayout()->itemAt(3)->spacerItem());
}

QTEST_MAIN(TstVorTabWidget)
#include "tst_vortabwidget.moc"
