/*
 * Tests PageToolbar and PageWithToolbar: which parts the toolbar builds for each flag combination
 * and where added widgets go, how visible items are counted, the tooltips, the page's
 * toolbar-and-content frame, the footer buttons and their styling, and the finished signal.
 * describe turns a box layout into a comma-separated list of names, so the expected order of
 * parts, widgets and spacers can be written as a string. Style values come from
 * VorStyle::instance() by numeric id and are compared against, never written into the tests. sheet
 * renders a fully styled page to PNG files at two pixel ratios.
 */
#include "../../common/programuitestapp.h"
#include "ui/widgets/pagetoolbar.h"
#include "ui/widgets/pagewithtoolbar.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The row as names: parts by role, added widgets by object name, and the spacer items by kind.
QString describe(QBoxLayout *layout, const PageToolbar *toolbar = nullptr)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            // Toolbar parts are recognised by pointer against the toolbar's accessors; other
            // widgets are named by objectName.
            if (toolbar && widget == toolbar->expandButton())
                names << QStringLiteral("expand");
            else if (toolbar && widget == toolbar->collapseButton())
                names << QStringLiteral("collapse");
            else if (toolbar && widget == toolbar->titleLabel())
                names << QStringLiteral("title");
            else
                names << widget->objectName();
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            const QSizePolicy policy = spacer->sizePolicy();
            // A spacer with Preferred both ways is "spacer", one fixed in width is "spacingN" with
            // its width (addSpacing(7) gives "spacing7"), and any other is "stretch".
            if (policy.horizontalPolicy() == QSizePolicy::Preferred &&
                policy.verticalPolicy() == QSizePolicy::Preferred)
                names << QStringLiteral("spacer");
            else if (policy.horizontalPolicy() == QSizePolicy::Fixed)
                names << QStringLiteral("spacing%1").arg(spacer->sizeHint().width());
            else
                names << QStringLiteral("stretch");
        }
    }
    return names.join(QLatin1Char(','));
}

QBoxLayout *rowOf(QWidget *widget)
{
    // Returns null if the widget has no layout or its layout is not a box layout; callers check
    // with QVERIFY.
    return qobject_cast<QBoxLayout *>(widget->layout());
}

QWidget *named(const char *name, QWidget *parent = nullptr)
{
    // Text and objectName are the same, so describe prints the name given here.
    auto *widget = new QLabel(QString::fromLatin1(name), parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

int metric(int id)
{
    return VorStyle::instance()->metric(id);
}

// A page that, like the project list, says when the user is done with it.
class DonePage : public PageWithToolbar
{
public:
    using PageWithToolbar::PageWithToolbar;
    // Lets a test emit finished from outside, as a page would when the user is done.
    void done() { emit finished(); }
};

} // namespace

class tst_PageWithToolbar : public QObject
{
    Q_OBJECT

private slots:
    void toolbarParts_data();
    void toolbarParts();
    void visibleItemCount();
    void retranslateSetsTooltips();
    void pageFrame();
    void contentLayoutGoneWithItsWidget();
    void footer_data();
    void footer();
    void applyAtTheRightEnd();
    void applyStyle_data();
    void applyStyle();
    void setFooterVisible();
    void footerButtonsRegisteredAsFlags();
    void buttonsSignalButFrameNeverFinishes();
    void finishedFromThePage();
    void sheet();
};

void tst_PageWithToolbar::toolbarParts_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("withAdded");
    QTest::addColumn<bool>("leftEdge");
    QTest::addColumn<bool>("rightEdge");

    // The rows use 1, 2 and 4, which their names pair with title, collapse and expand. The
    // collapse button always stays last, with added widgets going before it. Flags 3 gives
    // "title,spacer,collapse", a left edge margin and no right one.
    const int spacing = metric(1007);
    const QString added = QStringLiteral("A,B,spacing7,stretch,C");
    QTest::newRow("none") << 0 << QString() << added << true << true;
    QTest::newRow("title") << 1 << QStringLiteral("title") << "title," + added << true << true;
    QTest::newRow("collapse") << 2 << QStringLiteral("spacer,collapse")
                              << "spacer," + added + ",collapse" << true << false;
    QTest::newRow("title and collapse") << 3 << QStringLiteral("title,spacer,collapse")
                                        << "title,spacer," + added + ",collapse" << true << false;
    QTest::newRow("expand") << 4 << QStringLiteral("expand") << "expand," + added << false << true;
    QTest::newRow("title and expand")
        << 5 << QStringLiteral("expand,spacing%1,title").arg(spacing)
        << QStringLiteral("expand,spacing%1,title,").arg(spacing) + added << false << true;
    QTest::newRow("expand and collapse") << 6 << QStringLiteral("expand,spacer,collapse")
                                         << "expand,spacer," + added + ",collapse" << false << true;
    QTest::newRow("all") << 7
                         << QStringLiteral("expand,spacing%1,title,spacer,collapse").arg(spacing)
                         << QStringLiteral("expand,spacing%1,title,spacer,").arg(spacing) + added +
                                ",collapse"
                         << false << true;
}

void tst_PageWithToolbar::toolbarParts()
{
    QFETCH(int, flags);
    QFETCH(QString, parts);
    QFETCH(QString, withAdded);
    QFETCH(bool, leftEdge);
    QFETCH(bool, rightEdge);

    PageToolbar toolbar(flags);
    QBoxLayout *row = rowOf(&toolbar);
    QVERIFY(row);
    QCOMPARE(toolbar.objectName(), QStringLiteral("PageToolbar"));
    QCOMPARE(describe(row, &toolbar), parts);
    QCOMPARE(bool(toolbar.titleLabel()), bool(flags & PageToolbar::Title));
    QCOMPARE(bool(toolbar.collapseButton()), bool(flags & PageToolbar::Collapse));
    QCOMPARE(bool(toolbar.expandButton()), bool(flags & PageToolbar::Expand));
    if (QLabel *title = toolbar.titleLabel()) {
        QCOMPARE(title->objectName(), QStringLiteral("TitleLabel"));
        QLabel sized;
        VorStyle::instance()->applyFontSize(&sized, 1010);
        QCOMPARE(title->font().pixelSize(), sized.font().pixelSize());
        QCOMPARE(title->font().pointSizeF(), sized.font().pointSizeF());
        QCOMPARE(title->palette().color(QPalette::WindowText), VorStyle::instance()->textColor());
    }
    if (toolbar.collapseButton())
        QCOMPARE(toolbar.collapseButton()->objectName(), QStringLiteral("CollapseButton"));

    const int edge = metric(1007);
    // Each margin is either style metric 1007 or zero, depending on the row's edge flags.
    QCOMPARE(row->contentsMargins(), QMargins(leftEdge ? edge : 0, 0, rightEdge ? edge : 0, 0));
    QCOMPARE(row->spacing(), metric(1009));
    QCOMPARE(toolbar.minimumHeight(), metric(1014));
    QCOMPARE(toolbar.maximumHeight(), metric(1014));

    toolbar.addWidget(named("A"));
    toolbar.addWidget(named("B"));
    toolbar.addSpacing(7);
    toolbar.addStretch();
    toolbar.addWidget(named("C"));
    QCOMPARE(describe(row, &toolbar), withAdded);

    // An explicit index is taken as it is, even before the expand button.
    toolbar.insertWidget(0, named("First"));
    QCOMPARE(describe(row, &toolbar), "First," + withAdded);

    // Without a title there is nothing to set.
    toolbar.setTitle(QStringLiteral("Media"));
    if (toolbar.titleLabel())
        QCOMPARE(toolbar.titleLabel()->text(), QStringLiteral("Media"));
}

void tst_PageWithToolbar::visibleItemCount()
{
    PageToolbar none(0);
    QCOMPARE(none.visibleItemCount(), 0);
    none.addSpacing(4);
    none.addStretch();
    // Spacings and stretches are never counted as visible items.
    QCOMPARE(none.visibleItemCount(), 0);

    PageToolbar toolbar(PageToolbar::Title | PageToolbar::Collapse | PageToolbar::Expand);
    QCOMPARE(toolbar.visibleItemCount(), 3);
    QWidget *a = named("A");
    QWidget *b = named("B");
    toolbar.addWidget(a);
    toolbar.addWidget(b);
    QCOMPARE(toolbar.visibleItemCount(), 5);
    b->hide();
    toolbar.collapseButton()->hide();
    // Hiding one added widget and the collapse button takes the count from 5 back to 3.
    QCOMPARE(toolbar.visibleItemCount(), 3);
    // A hidden toolbar still counts what would show with it.
    toolbar.hide();
    // The count depends on visibility relative to the toolbar, not on screen, so hiding the
    // toolbar itself changes nothing.
    QCOMPARE(toolbar.visibleItemCount(), 3);
}

void tst_PageWithToolbar::retranslateSetsTooltips()
{
    PageToolbar toolbar(PageToolbar::Collapse | PageToolbar::Expand);
    // Tooltips stay empty until retranslate is called.
    QVERIFY(toolbar.collapseButton()->toolTip().isEmpty());
    toolbar.retranslate();
    QCOMPARE(toolbar.collapseButton()->toolTip(), QStringLiteral("Collapse"));
    QCOMPARE(toolbar.expandButton()->toolTip(), QStringLiteral("Expand"));

    PageWithToolbar page(PageToolbar::Expand);
    page.retranslate();
    // The page's retranslate reaches its toolbar's buttons.
    QCOMPARE(page.toolbar()->expandButton()->toolTip(), QStringLiteral("Expand"));
}

void tst_PageWithToolbar::pageFrame()
{
    PageWithToolbar page(PageToolbar::Title | PageToolbar::Collapse);
    QBoxLayout *main = rowOf(&page);
    QVERIFY(main);
    QCOMPARE(main->contentsMargins(), QMargins());
    QCOMPARE(main->spacing(), 0);
    // Before createFooter the page holds exactly two items, the toolbar and then the content
    // widget, with no footer and no footer buttons.
    QCOMPARE(main->count(), 2);
    QCOMPARE(main->itemAt(0)->widget(), page.toolbar());
    QCOMPARE(main->itemAt(1)->widget(), page.contentWidget());
    QVERIFY(page.toolbar()->titleLabel());
    QVERIFY(page.toolbar()->collapseButton());
    QCOMPARE(page.toolbar()->parentWidget(), &page);
    QCOMPARE(page.contentWidget()->objectName(), QStringLiteral("Content"));
    QCOMPARE(page.contentLayout(), page.contentWidget()->layout());
    QCOMPARE(page.contentLayout()->contentsMargins(), QMargins());
    QCOMPARE(page.contentLayout()->spacing(), 0);
    QCOMPARE(page.footerContainer(), nullptr);
    for (auto button : {PageWithToolbar::Reset, PageWithToolbar::Cancel, PageWithToolbar::Apply})
        QCOMPARE(page.footerButton(button), nullptr);
}

void tst_PageWithToolbar::contentLayoutGoneWithItsWidget()
{
    PageWithToolbar page(0);
    // After the layout or the content widget is deleted, the accessors must report null rather
    // than point at a deleted object.
    delete page.contentLayout();
    QCOMPARE(page.contentLayout(), nullptr);
    QVERIFY(page.contentWidget());

    PageWithToolbar other(0);
    delete other.contentWidget();
    QCOMPARE(other.contentWidget(), nullptr);
    QCOMPARE(other.contentLayout(), nullptr);
}

void tst_PageWithToolbar::footer_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("row");

    // second is -1 when there is no second createFooter call. Reset sits left of the stretch;
    // Cancel and Apply sit right of it.
    QTest::newRow("no buttons") << 0 << -1 << QStringLiteral("stretch");
    QTest::newRow("apply only") << 4 << -1 << QStringLiteral("stretch,ApplyButton");
    QTest::newRow("reset only") << 1 << -1 << QStringLiteral("ResetButton,stretch");
    QTest::newRow("cancel and apply")
        << 6 << -1 << QStringLiteral("stretch,CancelButton,ApplyButton");
    QTest::newRow("all") << 7 << -1
                         << QStringLiteral("ResetButton,stretch,CancelButton,ApplyButton");
    // A second createFooter call changes nothing: adding more after Apply only, or none after all
    // three, leaves the first row as it was.
    QTest::newRow("second call with more") << 4 << 7 << QStringLiteral("stretch,ApplyButton");
    QTest::newRow("second call with none")
        << 7 << 0 << QStringLiteral("ResetButton,stretch,CancelButton,ApplyButton");
}

void tst_PageWithToolbar::footer()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, row);

    PageWithToolbar page(PageToolbar::Title);
    page.createFooter(first);
    QWidget *footer = page.footerContainer();
    QVERIFY(footer);
    const QList<QObject *> children = footer->children();
    if (second >= 0)
        page.createFooter(second);
    QCOMPARE(page.footerContainer(), footer);
    // Even the footer's list of children is unchanged after the second call.
    QCOMPARE(footer->children(), children);

    QCOMPARE(footer->objectName(), QStringLiteral("FooterContainer"));
    QBoxLayout *main = rowOf(&page);
    // Once created, the footer is the page's third item, below the content.
    QCOMPARE(main->count(), 3);
    QCOMPARE(main->itemAt(2)->widget(), footer);
    QBoxLayout *footerRow = rowOf(footer);
    QVERIFY(qobject_cast<QHBoxLayout *>(footerRow));
    QCOMPARE(describe(footerRow), row);

    const struct
    {
        PageWithToolbar::FooterButton button;
        const char *name;
    } buttons[] = {{PageWithToolbar::Reset, "ResetButton"},
                   {PageWithToolbar::Cancel, "CancelButton"},
                   {PageWithToolbar::Apply, "ApplyButton"}};
    for (const auto &entry : buttons) {
        QWidget *button = page.footerButton(entry.button);
        QCOMPARE(bool(button), bool(first & entry.button));
        if (button) {
            QVERIFY(qobject_cast<VorButton *>(button));
            QCOMPARE(button->objectName(), QString::fromLatin1(entry.name));
            QCOMPARE(button->parentWidget(), footer);
        }
    }
    // Only a single button value matches: the combined value 3 and the value 0 both give null.
    QCOMPARE(page.footerButton(PageWithToolbar::FooterButton(3)), nullptr);
    QCOMPARE(page.footerButton(PageWithToolbar::FooterButton(0)), nullptr);
}

void tst_PageWithToolbar::applyAtTheRightEnd()
{
    PageWithToolbar page(0);
    page.createFooter(PageWithToolbar::Apply);
    page.applyStyle();
    page.resize(600, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
    QWidget *footer = page.footerContainer();
    QWidget *apply = page.footerButton(PageWithToolbar::Apply);
    const QMargins margins = VorStyle::instance()->margins(1012);
    // geometry().right() is x + width - 1, so Apply ends exactly at the right margin of style
    // margins 1012.
    QCOMPARE(apply->geometry().right(), footer->width() - 1 - margins.right());
    QVERIFY(apply->geometry().left() > footer->width() / 2);
}

void tst_PageWithToolbar::applyStyle_data()
{
    QTest::addColumn<bool>("styledBeforeFooter");
    QTest::addColumn<bool>("styledAfterFooter");
    QTest::newRow("before only") << true << false;
    QTest::newRow("after") << false << true;
    QTest::newRow("before and after") << true << true;
}

void tst_PageWithToolbar::applyStyle()
{
    QFETCH(bool, styledBeforeFooter);
    QFETCH(bool, styledAfterFooter);

    PageWithToolbar reference(0);
    reference.createFooter(PageWithToolbar::Apply | PageWithToolbar::Cancel);
    const QBoxLayout *plain = rowOf(reference.footerContainer());

    PageWithToolbar page(0);
    if (styledBeforeFooter) {
        page.applyStyle();
        // Styling before a footer exists does not create one, and the page still holds two items.
        QCOMPARE(page.footerContainer(), nullptr);
        QCOMPARE(rowOf(&page)->count(), 2);
    }
    page.createFooter(PageWithToolbar::Apply | PageWithToolbar::Cancel);
    if (styledAfterFooter)
        page.applyStyle();
    const QBoxLayout *row = rowOf(page.footerContainer());
    if (styledAfterFooter) {
        QCOMPARE(row->contentsMargins(), VorStyle::instance()->margins(1012));
        QCOMPARE(row->spacing(), metric(1037));
    } else {
        // Without a later applyStyle, the footer keeps the margins and spacing of an unstyled
        // reference footer.
        QCOMPARE(row->contentsMargins(), plain->contentsMargins());
        QCOMPARE(row->spacing(), plain->spacing());
        // This makes sure the styled and unstyled cases really differ, so the test can tell them
        // apart.
        QVERIFY(row->contentsMargins() != VorStyle::instance()->margins(1012));
    }
}

void tst_PageWithToolbar::setFooterVisible()
{
    PageWithToolbar page(0);
    page.setFooterVisible(false); // no footer yet: nothing to do
    QCOMPARE(page.footerContainer(), nullptr);
    page.createFooter(PageWithToolbar::Apply);
    // isVisibleTo checks visibility relative to the page, which works even though the page is
    // never shown.
    QVERIFY(page.footerContainer()->isVisibleTo(&page));
    page.setFooterVisible(false);
    QVERIFY(!page.footerContainer()->isVisibleTo(&page));
    page.setFooterVisible(true);
    QVERIFY(page.footerContainer()->isVisibleTo(&page));
}

void tst_PageWithToolbar::footerButtonsRegisteredAsFlags()
{
    const QMetaObject &meta = PageWithToolbar::staticMetaObject;
    const int index = meta.indexOfEnumerator("FooterButtons");
    QVERIFY(index >= 0);
    const QMetaEnum flags = meta.enumerator(index);
    QVERIFY(flags.isFlag());
    QCOMPARE(flags.keyToValue("Reset"), 1);
    QCOMPARE(flags.keyToValue("Cancel"), 2);
    QCOMPARE(flags.keyToValue("Apply"), 4);
    // 5 is Reset | Apply (1 | 4), which the registered flags write back as "Reset|Apply".
    QCOMPARE(QByteArray(flags.valueToKeys(5)), QByteArray("Reset|Apply"));
}

void tst_PageWithToolbar::buttonsSignalButFrameNeverFinishes()
{
    PageWithToolbar page(PageToolbar::Title | PageToolbar::Collapse | PageToolbar::Expand);
    QSignalSpy finished(&page, &PageWithToolbar::finished);
    page.createFooter(PageWithToolbar::Reset | PageWithToolbar::Cancel | PageWithToolbar::Apply);
    page.applyStyle();
    page.retranslate();
    page.resize(600, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));

    QList<VorButton *> buttons{page.toolbar()->expandButton(), page.toolbar()->collapseButton()};
    for (auto id : {PageWithToolbar::Reset, PageWithToolbar::Cancel, PageWithToolbar::Apply})
        buttons << qobject_cast<VorButton *>(page.footerButton(id));
    for (VorButton *button : buttons) {
        QVERIFY(button);
        QSignalSpy clicked(button, &VorButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // The button reports its click after the mouse handler has returned.
        QVERIFY(clicked.wait(TestWaits::kCeilingMs));
        QCOMPARE(clicked.count(), 1);
    }
    // None of the five toolbar and footer buttons makes the page emit finished.
    QCOMPARE(finished.count(), 0);
}

void tst_PageWithToolbar::finishedFromThePage()
{
    DonePage page(PageToolbar::Title);
    QSignalSpy finished(&page, &PageWithToolbar::finished);
    page.done();
    QCOMPARE(finished.count(), 1);
}

void tst_PageWithToolbar::sheet()
{
    PageWithToolbar page(PageToolbar::Title | PageToolbar::Collapse | PageToolbar::Expand);
    page.toolbar()->setTitle(QStringLiteral("Clip properties"));
    auto *added = VorStyle::instance()->createButton(1007);
    added->setText(QStringLiteral("Added"));
    page.toolbar()->addWidget(added);
    auto *content = new QLabel(QStringLiteral("Content"));
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    // Pages sit on the window's dark background and fill their content with what they show.
    page.setAutoFillBackground(true);
    // Colour ids 3 and 17 are taken from VorStyle as they are.
    VorWidget::setBackgroundColor(&page, VorStyle::instance()->color(3));
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    VorWidget::setBackgroundColor(content, VorStyle::instance()->color(17));
    VorWidget::setPaletteColor(content, QPalette::WindowText, Qt::white);
    page.contentLayout()->addWidget(content);
    page.createFooter(PageWithToolbar::Reset | PageWithToolbar::Cancel | PageWithToolbar::Apply);
    static_cast<VorButton *>(page.footerButton(PageWithToolbar::Reset))
        ->setText(QStringLiteral("Reset"));
    static_cast<VorButton *>(page.footerButton(PageWithToolbar::Cancel))
        ->setText(QStringLiteral("Cancel"));
    static_cast<VorButton *>(page.footerButton(PageWithToolbar::Apply))
        ->setText(QStringLiteral("Apply"));
    page.applyStyle();
    page.retranslate();
    page.resize(520, 320);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));

    for (int ratio : {1, 2}) {
        // The image has ratio times as many pixels, and the device pixel ratio is set to match, so
        // render draws the page at its logical size in finer detail.
        QImage image(page.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        page.render(&image);
        // One file per ratio is written to the folder named by VVE_SHEET_DIR; a failed save
        // reports the path.
        const QString path = QStringLiteral(VVE_SHEET_DIR "/page_with_toolbar_%1x.png").arg(ratio);
        QVERIFY2(image.save(path), qPrintable(path));
    }
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_PageWithToolbar>(argc, argv,
                                                       QStringLiteral("tst_pagewithtoolbar"));
}

#include "tst_pagewithtoolbar.moc"
