/*
 * Drives MediaLibraryWidget through Qt Test. Each test gets a fresh MediaLibraryModel and page
 * from init(), fills the model with addMedia(), shows the page, then acts through buttons, key
 * events, signals emitted on the view or model, and proxy setters, checking proxy filters, view
 * state and emitted signals. Modal questions and file dialogs are answered by TopLevelDriver
 * callbacks, which must exist before the click or emit that opens them. The settings file under
 * m_dir and the RecordingLibraryUi installed in initTestCase are shared by every test. cleanup()
 * closes any popup and deletes the page before the model.
 */
#include "../../common/programuitestapp.h"
#include "../../common/testfixtures.h"
#include "../../common/topleveldriver.h"
#include "application.h"
#include "document/metatypes.h"
#include "document/mimedata.h"
#include "libraryitems.h"
#include "repositories/libraryui.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryproxymodel.h"
#include "shared/settingsprovider.h"
#include "ui/library/librarydragvisuals.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/widgets/dndvisualizer.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Lets 0 ms timers and queued layouts run.
void settle()
{
    // Five rounds of event processing, each followed by a 1 ms wait, let events posted while
    // handling earlier ones run as well, such as a timer that queues a layout. A single round
    // would leave those later events pending.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

// What a question showed before it was answered.
struct Asked
{
    // Set only when the driver's callback ran, so false after an action means no box appeared.
    bool shown = false;
    // The box's label text, compared word for word, HTML escaping included.
    QString text;
    // Texts of the visible buttons in index order 1 to 3; the remove question yields {"No",
    // "Yes"}.
    QStringList buttons;
};

// Returns a driver that catches the next VorMessageBox shown as a top-level window, records it
// into *asked and ends it with done(button). The caller keeps the returned pointer alive across
// the action that opens the box, and asked must outlive it. In the data rows, 2 confirms, 1
// declines and 0 closes without an answer.
std::unique_ptr<TopLevelDriver<VorMessageBox>> answerBox(Asked *asked, int button)
{
    return std::make_unique<TopLevelDriver<VorMessageBox>>([asked, button](VorMessageBox *box) {
        asked->shown = true;
        asked->text = box->textLabel()->text();
        // Hidden buttons are skipped, so the list holds only what the user would see, and a box
        // with fewer buttons gives a shorter list.
        for (int index = 1; index <= 3; ++index) {
            if (box->button(index) && !box->button(index)->isHidden())
                asked->buttons << box->button(index)->text();
        }
        // done() ends the modal loop with the chosen code, so the emit that opened the box
        // returns, and the test can check the outcome on the next line.
        box->done(button);
    });
}

// Builds the name-filter string the import dialog is expected to offer: a combined media entry,
// one entry per kind, then all files, with entries separated by ";;" as QFileDialog takes them.
QString mediaFilter()
{
    // Turns suffixes into patterns, each followed by a blank. For {"mp3", "wav"} it gives "*.mp3
    // *.wav ". Those trailing blanks, plus the extra blanks joined in below, are why importDialog
    // compares filters after simplified().
    const auto patterns = [](const QStringList &suffixes) {
        QString result;
        for (const QString &suffix : suffixes)
            result += QStringLiteral("*.") + suffix + QLatin1Char(' ');
        return result;
    };
    const QString audio = patterns(supportedAudioExtensions());
    const QString image = patterns(supportedImageExtensions());
    const QString video = patterns(supportedVideoExtensions());
    // The combined entry repeats all three lists. "All files(*.*)" has no blank before the
    // parenthesis and must match the widget's text after simplification.
    return QStringLiteral("Media files (") + audio + QLatin1Char(' ') + image + QLatin1Char(' ') +
           video + QStringLiteral(");;Audio files (") + audio + QStringLiteral(");;Image files (") +
           image + QStringLiteral(");;Video files (") + video + QStringLiteral(");;All files(*.*)");
}

// Rows of every selected index, sorted, so a comparison does not depend on the order in which
// ranges were selected. A row appears once per selected index in it.
QList<int> selectedRows(QItemSelectionModel *selection)
{
    QList<int> rows;
    for (const QModelIndex &index : selection->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Records the reports of the import instead of showing boxes. Outside the anonymous namespace:
// the test object holds one.
class RecordingLibraryUi : public LibraryUi
{
public:
    // Appends the text instead of showing a box, so a test can compare what the import would have
    // reported.
    void information(const QString &text) override { messages.append(text); }
    // Cleared in init(), so each test sees only its own reports.
    QStringList messages;
};

// Lets QTest::addColumn<TestItem> and QFETCH carry TestItem through QVariant in the data-driven
// tests.
Q_DECLARE_METATYPE(TestItem)

class tst_MediaLibraryWidget : public QObject
{
    Q_OBJECT

private slots:
    // Each test slot runs between init() and cleanup(); a _data slot feeds the slot of the same
    // name one row at a time.
    void initTestCase();
    void init();
    void cleanup();
    void construction();
    void dragPictureGoesToTheProgramVisualizer();
    void sameFolderChangesNothing();
    void colourFolderAndBack();
    void colourFolderOpensAtItsStart_data();
    void colourFolderOpensAtItsStart();
    void emptyAndNoResults_data();
    void emptyAndNoResults();
    void filterButtonsFollowTheProxy();
    void iconSizeButtonsFollowTheSetting();
    void keys();
    void searchFieldGeometry_data();
    void searchFieldGeometry();
    void setModelResetsFiltersAndSearch();
    void deletedModelEmptiesThePage();
    void selectIndexes_data();
    void selectIndexes();
    void removeQuestion_data();
    void removeQuestion();
    void clearQuestion_data();
    void clearQuestion();
    void addColors_data();
    void addColors();
    void doubleClick_data();
    void doubleClick();
    void importDialog_data();
    void importDialog();
    void importDialogStartsInAFolderThatExists_data();
    void importDialogStartsInAFolderThatExists();
    void sheet();

private:
    void addMedia(const QVector<TestItem> &items);
    QModelIndex shownIndexOf(const QString &title) const;
    QModelIndex sourceIndexOf(const QString &title) const;
    QStringList shownTitles() const;
    VorButton *button(const char *name) const;
    QWidget *searchContainer() const;
    VorLineEdit *searchEdit() const;
    // Defaults to 900x560. Tests pass their own size where scrolling or toolbar width matters.
    void showPage(const QSize &size = QSize(900, 560));

    // Holds settings.ini for the whole run, and in importDialog serves as a remembered folder that
    // exists.
    QTemporaryDir m_dir;
    // Owned by the test: made in init(), deleted in cleanup(), or earlier by
    // deletedModelEmptiesThePage, which then nulls it.
    MediaLibraryModel *m_model = nullptr;
    // Built on m_model in init(), with no parent, so it is a top-level window.
    MediaLibraryWidget *m_page = nullptr;
    // A member, so it outlives every test while installed as the LibraryUi instance.
    RecordingLibraryUi m_libraryUi;
};

void tst_MediaLibraryWidget::initTestCase()
{
    // Every later settings path lives in this folder, so the run stops here if the folder could
    // not be made.
    QVERIFY(m_dir.isValid());
    // As the application object does: the icon size is stored as its enum.
    registerMetaTypes();
    // Parented to qApp so it lasts for the run. The tests reach it through
    // SettingsProvider::instance(), and its INI file sits in the temporary folder.
    new SettingsProvider(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         qApp);
    // Sends the library's reports to m_libraryUi for the whole run.
    LibraryUi::setInstance(&m_libraryUi);
}

void tst_MediaLibraryWidget::init()
{
    // Each test starts with large icons: construction expects IconSizeLarge checked, while
    // iconSizeButtonsFollowTheSetting and sheet change the setting.
    SettingsProvider::instance()->set_libraryIconSize(UiEnums::LibraryIconSize::Large);
    // A project library as a project has it: the built-in colours, the silence item, stickers.
    m_model = new MediaLibraryModel;
    MediaFileRepository repository;
    m_model->setRepository(&repository);
    // No parent, so showPage() can activate it as its own window; cleanup() deletes it.
    m_page = new MediaLibraryWidget(nullptr, m_model);
    m_page->applyStyle();
    m_libraryUi.messages.clear();
}

void tst_MediaLibraryWidget::cleanup()
{
    // A popup left open, such as a menu, would keep input for the next test. close() returning
    // false fails the test here instead.
    QVERIFY(!QApplication::activePopupWidget() || QApplication::activePopupWidget()->close());
    // The page goes first, while the model it shows still exists. If a test already deleted
    // m_model and set it to null, deleting null does nothing.
    delete m_page;
    m_page = nullptr;
    delete m_model;
    m_model = nullptr;
}

// Shows the page at the top-left corner as the active window with a dark window colour, so focus,
// scroll bars and grabs behave as on screen. It fails the test if activation does not come within
// TestWaits::kCeilingMs.
void tst_MediaLibraryWidget::showPage(const QSize &size)
{
    QPalette dark = m_page->palette();
    dark.setColor(QPalette::Window, QColor(0x1D, 0x1D, 0x1D));
    m_page->setPalette(dark);
    // Without auto fill the palette's window colour is not painted, and the grabs in sheet() would
    // show what lies behind.
    m_page->setAutoFillBackground(true);
    m_page->resize(size);
    m_page->move(0, 0);
    m_page->show();
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page, TestWaits::kCeilingMs));
}

// Converts each TestItem and sets its folders to the media folder alone, replacing any it had,
// then merges the whole list in one call.
void tst_MediaLibraryWidget::addMedia(const QVector<TestItem> &items)
{
    QVector<MediaLibraryItem> list;
    for (const TestItem &t : items) {
        MediaLibraryItem item = t.item();
        item.folders = QStringList{MediaFolderUuid};
        list.append(item);
    }
    m_model->mergeItems(list);
}

// Linear search of the proxy, that is, of what the view shows, by title. It returns an invalid
// index when the item is filtered out or absent, which tests use to check that something is
// hidden. With duplicate titles the first row wins.
QModelIndex tst_MediaLibraryWidget::shownIndexOf(const QString &title) const
{
    MediaLibraryProxyModel *proxy = m_page->proxyModel();
    for (int row = 0; row < proxy->rowCount(); ++row) {
        if (proxy->index(row, 0).data(MediaLibraryModel::TitleRole).toString() == title)
            return proxy->index(row, 0);
    }
    return {};
}

// Same search on the source model, so it also finds rows the proxy hides, such as items in the
// removed-items folder.
QModelIndex tst_MediaLibraryWidget::sourceIndexOf(const QString &title) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 0).data(MediaLibraryModel::TitleRole).toString() == title)
            return m_model->index(row, 0);
    }
    return {};
}

// Titles in proxy order; tests that do not depend on the sort order sort them before comparing.
QStringList tst_MediaLibraryWidget::shownTitles() const
{
    QStringList titles;
    MediaLibraryProxyModel *proxy = m_page->proxyModel();
    for (int row = 0; row < proxy->rowCount(); ++row)
        titles << proxy->index(row, 0).data(MediaLibraryModel::TitleRole).toString();
    return titles;
}

// Searches all descendants of the page. It returns null for an unknown name, which construction
// checks for each name before other tests dereference the result.
VorButton *tst_MediaLibraryWidget::button(const char *name) const
{
    return m_page->findChild<VorButton *>(QLatin1String(name));
}

QWidget *tst_MediaLibraryWidget::searchContainer() const
{
    return m_page->findChild<QWidget *>(QStringLiteral("SearchContainer"));
}

VorLineEdit *tst_MediaLibraryWidget::searchEdit() const
{
    return m_page->findChild<VorLineEdit *>(QStringLiteral("SearchEdit"));
}

void tst_MediaLibraryWidget::construction()
{
    QCOMPARE(m_page->objectName(), QStringLiteral("MediaLibrary"));
    // Each name doubles as the failure message, so a missing button is named in the output.
    for (const char *name :
         {"AddMediaButton", "AddColorButton", "FilterAll", "FilterVideo", "FilterPhoto",
          "FilterAudio", "FilterSearch", "IconSizeLarge", "IconSizeSmall"})
        QVERIFY2(button(name), name);
    QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("ButtonsContainer")));
    QCOMPARE(m_page->view()->objectName(), QStringLiteral("MediaLibraryView"));
    QCOMPARE(m_page->toolbar()->titleLabel()->text(), QStringLiteral("Media library"));
    QCOMPARE(m_page->folderUuid(), MediaFolderUuid);
    QVERIFY(!m_page->isShowingColors());
    // In its default state the page hides the removed-items and system folders.
    QCOMPARE(m_page->proxyModel()->excludedFolders(),
             QStringList({RemovedItemsFolderUuid, SystemFolderUuid}));
    QCOMPARE(m_page->proxyModel()->sortType(), MediaLibraryProxyModel::SortByTimeAdded);
    QCOMPARE(m_page->view()->delegateType(), int(MediaLibraryView::MediaDelegate));
    QVERIFY(button("FilterAll")->isChecked());
    for (const char *name : {"FilterVideo", "FilterPhoto", "FilterAudio", "FilterSearch"})
        QVERIFY2(!button(name)->isChecked(), name);
    QVERIFY(button("IconSizeLarge")->isChecked());
    QVERIFY(!button("IconSizeSmall")->isChecked());
    QCOMPARE(button("AddMediaButton")->text(), QStringLiteral("Add media"));
    QCOMPARE(button("AddColorButton")->text(), QStringLiteral("Add color"));
    QCOMPARE(button("FilterPhoto")->toolTip(), QStringLiteral("Show only photos"));
    QCOMPARE(searchEdit()->placeholderText(), QStringLiteral("Search text here"));
    QCOMPARE(searchEdit()->maxLength(), 255);
    // The footer belongs to the colour folder and stays hidden in the media view.
    QVERIFY(m_page->footerContainer()->isHidden());
    QVERIFY(m_page->isEmpty());
    QVERIFY(m_page->view()->isLibraryEmpty());
    QVERIFY(!m_page->view()->emptyLibraryHint().isNull());
    QVERIFY(!m_page->view()->noResultsHint().isNull());
    // Progress 0.0 is the closed search field; 1.0 is fully open.
    QCOMPARE(m_page->searchGeomProgress(), 0.0);
    QVERIFY(m_page->isEnabled());
    // The page with no model at all.
    MediaLibraryWidget bare;
    QVERIFY(bare.isEmpty());
    QVERIFY(bare.isEnabled());
    QVERIFY(!bare.model());
}

// Checks that LibraryDragVisuals passes drag parameters through to the DndVisualizer of the Ui
// singleton, and that a reset sends a NoDrag state.
void tst_MediaLibraryWidget::dragPictureGoesToTheProgramVisualizer()
{
    LibraryDragVisuals *visuals = LibraryDragVisuals::instance();
    QVERIFY(visuals);
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    QVERIFY(ui);
    DndVisualizer *dnd = ui->dndVisualizer();
    // The visualiser draws over the main window; a plain window stands in for it.
    VorWindow window;
    // Emitting mainWindowCreated gives the visualiser a window to draw over; the window is a local
    // and dies at the end of the test.
    emit ui->mainWindowCreated(&window);
    QSignalSpy params(dnd, &DndVisualizer::dragParamsChanged);
    QSignalSpy enabled(dnd, &DndVisualizer::dragIconEnabledChanged);
    LibraryDragVisuals::Params drag;
    drag.type = LibraryDragVisuals::DragFromLibrary;
    drag.audio = true;
    drag.pixmap = QPixmap(40, 30);
    drag.pixmap.fill(Qt::red);
    drag.hotSpot = QPoint(20, 0);
    visuals->setDragParams(drag);
    // One setDragParams call gives exactly one dragParamsChanged.
    QCOMPARE(params.count(), 1);
    const DragParams shown = params.first().first().value<DragParams>();
    QCOMPARE(shown.dragType, DndVisualizer::DragFromLibrary);
    QVERIFY(shown.hasAudio);
    // The test expects hasGraphic to stay off although a pixmap was given, with only the audio
    // flag carried over.
    QVERIFY(!shown.hasGraphic);
    QCOMPARE(shown.hotSpot, QPoint(20, 0));
    visuals->setDragIconEnabled(true);
    QCOMPARE(enabled.count(), 1);
    visuals->resetDragParams();
    QCOMPARE(params.count(), 2);
    QCOMPARE(params.last().first().value<DragParams>().dragType, DndVisualizer::NoDrag);
    // The icon flag is switched off directly on the visualiser, so the next test does not start
    // with it on.
    dnd->setDragIconEnabled(false);
}

void tst_MediaLibraryWidget::sameFolderChangesNothing()
{
    addMedia({video(QStringLiteral("a.mp4")), photo(QStringLiteral("b.jpg"))});
    showPage();
    QTest::mouseClick(button("FilterVideo"), Qt::LeftButton);
    QTRY_COMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::VideoClip));
    QSignalSpy filters(m_page->proxyModel(), &MediaLibraryProxyModel::filtersChanged);
    QSignalSpy layout(m_page->proxyModel(), &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(m_page->proxyModel(), &QAbstractItemModel::modelReset);
    // showMedia() while media is already shown must not touch the proxy: no filter signal, no
    // layout change, no reset, and the video filter stays.
    m_page->showMedia();
    QCOMPARE(filters.count(), 0);
    QCOMPARE(layout.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::VideoClip));
}

void tst_MediaLibraryWidget::colourFolderAndBack()
{
    addMedia({video(QStringLiteral("a.mp4")), photo(QStringLiteral("b.jpg"))});
    showPage();
    QTest::mouseClick(button("FilterPhoto"), Qt::LeftButton);
    QTRY_COMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::PhotoClip));
    // Set on the proxy, not typed; the search edit follows the proxy's string.
    m_page->proxyModel()->setFilterString(QStringLiteral("b"));
    QCOMPARE(searchEdit()->text(), QStringLiteral("b"));

    QSignalSpy addColor(m_page, &MediaLibraryWidget::addColorClicked);
    // The button only emits addColorClicked. Calling showColors() is the owner's job, so the test
    // calls it itself.
    QTest::mouseClick(button("AddColorButton"), Qt::LeftButton);
    QTRY_COMPARE(addColor.count(), 1);
    m_page->showColors();
    QVERIFY(m_page->isShowingColors());
    QCOMPARE(m_page->toolbar()->titleLabel()->text(), QStringLiteral("Add color"));
    QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("ButtonsContainer"))->isHidden());
    QVERIFY(m_page->footerContainer()->isVisible());
    auto *cancel = qobject_cast<VorButton *>(m_page->footerButton(PageWithToolbar::Cancel));
    auto *add = qobject_cast<VorButton *>(m_page->footerButton(PageWithToolbar::Apply));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(add->text(), QStringLiteral("Add"));
    // Add stays disabled until a colour is current, then enables at once.
    QVERIFY(!add->isEnabled());
    QCOMPARE(m_page->view()->delegateType(), int(MediaLibraryView::SimpleDelegate));
    QCOMPARE(m_page->contentLayout()->contentsMargins(), QMargins(26, 16, 0, 0));
    // Colours are listed in source order, with the search string empty while they are shown.
    QCOMPARE(m_page->proxyModel()->sortType(), MediaLibraryProxyModel::SortBySourceOrder);
    QCOMPARE(m_page->proxyModel()->filterString(), QString());
    // Every row shown must be a colour clip; at least one must exist.
    QVERIFY(m_page->proxyModel()->rowCount() > 0);
    for (int row = 0; row < m_page->proxyModel()->rowCount(); ++row)
        QCOMPARE(m_page->proxyModel()->index(row, 0).data(MediaLibraryModel::ClipTypeRole).toInt(),
                 int(Enums::ColorClip));
    // In the colour folder the view offers no context menu and no drag.
    QVERIFY(!m_page->view()->isContextMenuEnabled());
    QVERIFY(!m_page->view()->isDragEnabled());
    m_page->view()->setCurrentIndex(m_page->proxyModel()->index(0, 0));
    QVERIFY(add->isEnabled());

    // Cancel gives the page back; the owner shows the media with the filter and search kept.
    QSignalSpy finished(m_page, &PageWithToolbar::finished);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);
    // Cancel only emits finished; the page does not switch back by itself. showMedia() must
    // restore the photo filter and the search "b" saved when the colours opened.
    m_page->showMedia();
    QCOMPARE(m_page->toolbar()->titleLabel()->text(), QStringLiteral("Media library"));
    QVERIFY(m_page->footerContainer()->isHidden());
    QCOMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::PhotoClip));
    QCOMPARE(m_page->proxyModel()->filterString(), QStringLiteral("b"));
    QCOMPARE(searchEdit()->text(), QStringLiteral("b"));
    QVERIFY(button("FilterSearch")->isChecked());
    // Photo filter plus search "b" leaves only b.jpg of the two items.
    QCOMPARE(shownTitles(), QStringList{QStringLiteral("b.jpg")});
    // Colour mode's margins (26, 16, 0, 0) are gone again in media mode.
    QCOMPARE(m_page->contentLayout()->contentsMargins(), QMargins());
    QVERIFY(m_page->view()->isContextMenuEnabled());
    QVERIFY(m_page->view()->isDragEnabled());
    QCOMPARE(m_page->minimumWidth(), 0);
}

void tst_MediaLibraryWidget::colourFolderOpensAtItsStart_data()
{
    // Where the view stood before the colours were asked for again.
    QTest::addColumn<QString>("before");
    // Two starting points: the media list scrolled to its end, or the colour list left at its end
    // from an earlier visit.
    QTest::newRow("media scrolled to the end") << QStringLiteral("media");
    QTest::newRow("colours left at their end") << QStringLiteral("colours");
}

// Forty photos in a 700x360 page make the view scroll. Whatever the scroll position before,
// opening the colours must show the first row.
void tst_MediaLibraryWidget::colourFolderOpensAtItsStart()
{
    QFETCH(QString, before);
    QVector<TestItem> items;
    for (int i = 0; i < 40; ++i)
        items << photo(QStringLiteral("p%1.jpg").arg(i));
    addMedia(items);
    showPage(QSize(700, 360));
    QScrollBar *bar = m_page->view()->verticalScrollBar();
    // Leaves the colour list at its end, then returns to media, so a position kept from the last
    // colour visit would show on the next opening.
    if (before == QLatin1String("colours")) {
        m_page->showColors();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        m_page->showMedia();
    } else {
        // Scrolls the media list to its end, so a position carried over from media would show.
        QTRY_VERIFY(bar->maximum() > 0);
        m_page->view()->scrollToBottom();
        QTRY_COMPARE(bar->value(), bar->maximum());
    }
    // Lets queued scrolls and layouts finish before the colours open, so a late scroll cannot land
    // after the check.
    settle();
    m_page->showColors();
    QTRY_VERIFY(bar->maximum() > 0);
    settle();
    // Both cases must end at the minimum, with the first row's top-left corner inside the
    // viewport.
    QCOMPARE(bar->value(), bar->minimum());
    const QModelIndex first = m_page->proxyModel()->index(0, 0);
    QVERIFY(
        m_page->view()->viewport()->rect().contains(m_page->view()->visualRect(first).topLeft()));
}

void tst_MediaLibraryWidget::emptyAndNoResults_data()
{
    // Each row gives the items, the type filter, the search, and the expected empty and no-results
    // states.
    QTest::addColumn<QVector<TestItem>>("items");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("noResults");

    const QVector<TestItem> media{video(QStringLiteral("Party.mp4")),
                                  audio(QStringLiteral("Birds.mp3"))};
    // A type filter with nothing to show counts as empty, not as no results. A search without a
    // match counts as no results, not empty, even on top of the photo filter.
    QTest::newRow("nothing imported")
        << QVector<TestItem>() << int(Enums::UndefinedClip) << QString() << true << false;
    QTest::newRow("media") << media << int(Enums::UndefinedClip) << QString() << false << false;
    QTest::newRow("photo filter, no photos")
        << media << int(Enums::PhotoClip) << QString() << true << false;
    QTest::newRow("search without match")
        << media << int(Enums::UndefinedClip) << QStringLiteral("zebra") << false << true;
    QTest::newRow("photo filter, then a search")
        << media << int(Enums::PhotoClip) << QStringLiteral("zebra") << false << true;
    QTest::newRow("search with match")
        << media << int(Enums::UndefinedClip) << QStringLiteral("bird") << false << false;
    // An item used on the timeline and then removed stays as a row but leaves the page empty.
    QTest::newRow("only removed items")
        << QVector<TestItem>{video(QStringLiteral("Used.mp4")).usedOnTimeline()}
        << int(Enums::UndefinedClip) << QString() << true << false;
}

void tst_MediaLibraryWidget::emptyAndNoResults()
{
    QFETCH(QVector<TestItem>, items);
    QFETCH(int, filter);
    QFETCH(QString, search);
    QFETCH(bool, empty);
    QFETCH(bool, noResults);
    QSignalSpy changed(m_page, &MediaLibraryWidget::isEmptyChanged);
    addMedia(items);
    // The data tag chooses the one row that removes its item before the filters are set.
    if (QString(QTest::currentDataTag()) == QLatin1String("only removed items")) {
        // A used item removed from the library hides; the page counts nothing.
        QVERIFY(!m_page->isEmpty());
        // removeByUuid on the used item must keep its row. The next check reads the same last row
        // and expects it in the removed-items folder.
        m_model->removeByUuid(m_model->index(m_model->rowCount() - 1, 0)
                                  .data(MediaLibraryModel::UuidRole)
                                  .toString());
        QVERIFY(m_model->index(m_model->rowCount() - 1, 0)
                    .data(MediaLibraryModel::FoldersRole)
                    .toStringList()
                    .contains(RemovedItemsFolderUuid));
    }
    // Filter and search are set after the items, so the page must update its states on proxy
    // changes, not only on merges.
    m_page->proxyModel()->setFilterClipType(Enums::ClipTypes(filter));
    m_page->proxyModel()->setFilterString(search);
    QCOMPARE(m_page->isEmpty(), empty);
    QCOMPARE(m_page->view()->isLibraryEmpty(), empty);
    QCOMPARE(m_page->view()->isNoResults(), noResults);
    // Any non-empty merge must have emitted isEmptyChanged, and the last emission must carry the
    // final emptiness, e.g. true after the used item was removed.
    if (!items.isEmpty())
        QCOMPARE(changed.count() > 0, true);
    if (!changed.isEmpty())
        QCOMPARE(changed.last().first().toBool(), empty);
}

void tst_MediaLibraryWidget::filterButtonsFollowTheProxy()
{
    addMedia({video(QStringLiteral("v.mp4")), photo(QStringLiteral("p.jpg")),
              audio(QStringLiteral("a.mp3"))});
    showPage();
    // Each button is clicked in turn and must leave just its own item shown and FilterAll
    // unchecked.
    const struct
    {
        const char *button;
        Enums::ClipType type;
        const char *title;
    } rows[] = {{"FilterPhoto", Enums::PhotoClip, "p.jpg"},
                {"FilterAudio", Enums::AudioClip, "a.mp3"},
                {"FilterVideo", Enums::VideoClip, "v.mp4"}};
    for (const auto &row : rows) {
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        QTRY_COMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(row.type));
        QCOMPARE(shownTitles(), QStringList{QLatin1String(row.title)});
        QVERIFY(!button("FilterAll")->isChecked());
    }
    // A checked filter stays checked when clicked again.
    QTest::mouseClick(button("FilterVideo"), Qt::LeftButton);
    QTest::qWait(20);
    QVERIFY(button("FilterVideo")->isChecked());
    // The proxy changed from elsewhere: the buttons follow without acting.
    m_page->proxyModel()->setFilterClipType(Enums::AudioClip);
    QVERIFY(button("FilterAudio")->isChecked());
    QVERIFY(!button("FilterVideo")->isChecked());
    QTest::mouseClick(button("FilterAll"), Qt::LeftButton);
    QTRY_COMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::UndefinedClip));
    // FilterAll brings back all three items.
    QCOMPARE(shownTitles().size(), 3);
}

void tst_MediaLibraryWidget::iconSizeButtonsFollowTheSetting()
{
    showPage();
    SettingsProvider *settings = SettingsProvider::instance();
    // A click stores the size in the settings; setting the value directly moves the checked button
    // back.
    QTest::mouseClick(button("IconSizeSmall"), Qt::LeftButton);
    QTRY_COMPARE(settings->get_libraryIconSize(), UiEnums::LibraryIconSize::Small);
    QVERIFY(button("IconSizeSmall")->isChecked());
    QVERIFY(!button("IconSizeLarge")->isChecked());
    settings->set_libraryIconSize(UiEnums::LibraryIconSize::Large);
    QVERIFY(button("IconSizeLarge")->isChecked());
    QVERIFY(!button("IconSizeSmall")->isChecked());
}

void tst_MediaLibraryWidget::keys()
{
    addMedia({video(QStringLiteral("Party.mp4"))});
    showPage();
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // With the search closed, Escape and plain keys are not taken by the page; false lets them go
    // on to other handlers.
    QVERIFY(!m_page->handleKeyPress(&escape));
    QVERIFY(!m_page->handleKeyPress(&other));

    // Ctrl+F opens the search: progress animates to 1.0, FilterSearch checks, and the field shows
    // and takes focus.
    QVERIFY(m_page->handleKeyPress(&find));
    QTRY_COMPARE(m_page->searchGeomProgress(), 1.0);
    QVERIFY(button("FilterSearch")->isChecked());
    QVERIFY(searchContainer()->isVisible());
    QTRY_VERIFY(searchEdit()->hasFocus());
    // Open already: Find is not the page's.
    QVERIFY(!m_page->handleKeyPress(&find));

    // Typed text filters as it is typed; "zz" matches no title, so the view reports no results.
    QTest::keyClicks(searchEdit(), QStringLiteral("zz"));
    QCOMPARE(m_page->proxyModel()->filterString(), QStringLiteral("zz"));
    QVERIFY(m_page->view()->isNoResults());
    // Escape first clears the text, then closes the field.
    QVERIFY(m_page->handleKeyPress(&escape));
    QCOMPARE(searchEdit()->text(), QString());
    QCOMPARE(m_page->proxyModel()->filterString(), QString());
    QVERIFY(button("FilterSearch")->isChecked());
    QVERIFY(m_page->handleKeyPress(&escape));
    QTRY_VERIFY(!button("FilterSearch")->isChecked());
    QTRY_COMPARE(m_page->searchGeomProgress(), 0.0);
    QVERIFY(searchContainer()->isHidden());
    // A third Escape, with nothing open, is not taken.
    QVERIFY(!m_page->handleKeyPress(&escape));

    // The clear button closes too; so does leaving an empty field.
    QVERIFY(m_page->handleKeyPress(&find));
    QTRY_COMPARE(m_page->searchGeomProgress(), 1.0);
    auto *clear = searchContainer()->findChild<VorButton *>(QStringLiteral("SearchClearButton"));
    QVERIFY(clear);
    QTest::keyClicks(searchEdit(), QStringLiteral("par"));
    // The clear button empties the string and closes the field in one click.
    QTest::mouseClick(clear, Qt::LeftButton);
    QTRY_COMPARE(m_page->searchGeomProgress(), 0.0);
    QCOMPARE(m_page->proxyModel()->filterString(), QString());
    QVERIFY(m_page->handleKeyPress(&find));
    QTRY_VERIFY(searchEdit()->hasFocus());
    // Moving focus away from the empty field closes it as well.
    m_page->view()->setFocus();
    QTRY_COMPARE(m_page->searchGeomProgress(), 0.0);
    QVERIFY(!button("FilterSearch")->isChecked());

    // The colour folder has no search.
    m_page->showColors();
    // In the colour folder Ctrl+F is refused, and after a short wait the field is still closed.
    QVERIFY(!m_page->handleKeyPress(&find));
    QTest::qWait(20);
    QCOMPARE(m_page->searchGeomProgress(), 0.0);
}

void tst_MediaLibraryWidget::searchFieldGeometry_data()
{
    // Page widths and animation points; 560 is the narrow case, where the room left of the search
    // button is tighter.
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<double>("progress");
    QTest::newRow("wide, half open") << 900 << 0.5;
    QTest::newRow("wide, open") << 900 << 1.0;
    QTest::newRow("narrow, open") << 560 << 1.0;
    QTest::newRow("closed") << 900 << 0.0;
}

void tst_MediaLibraryWidget::searchFieldGeometry()
{
    QFETCH(int, pageWidth);
    QFETCH(double, progress);
    showPage(QSize(pageWidth, 400));
    PageToolbar *bar = m_page->toolbar();
    // Starting at 0.3, every row is a real change and must emit once. The 0.3 branch states that
    // an unchanged value emits nothing.
    m_page->setSearchGeomProgress(0.3);
    QSignalSpy changed(m_page, &MediaLibraryWidget::searchGeomProgressChanged);
    m_page->setSearchGeomProgress(progress);
    QCOMPARE(changed.count(), progress == 0.3 ? 0 : 1);
    VorButton *search = button("FilterSearch");
    // r is the search button's right edge and l the title label's right edge, both in toolbar
    // coordinates; the open field must lie between them.
    const int r = search->mapTo(bar, QPoint(search->width(), 0)).x();
    const int l = bar->titleLabel()->mapTo(bar, QPoint(bar->titleLabel()->width(), 0)).x();
    QWidget *field = searchContainer();
    if (progress == 0.0) {
        QVERIFY(field->isHidden());
    } else {
        QVERIFY(field->isVisible());
        QCOMPARE(field->geometry().right(), r);
        QVERIFY2(field->geometry().left() > l,
                 qPrintable(QStringLiteral("%1 over the title ending at %2")
                                .arg(field->geometry().left())
                                .arg(l)));
        // Width is the smaller of the room between title and button and the field's size hint,
        // times progress, rounded. With room 300, hint 240 and progress 0.5 it is qRound(240 *
        // 0.5) = 120.
        QCOMPARE(field->width(), qRound(qMin(r - l, field->sizeHint().width()) * progress));
        // Vertically centred in the toolbar, with the integer division rounding down.
        QCOMPARE(field->y(), (bar->height() - field->height()) / 2);
    }
    for (const char *name : {"AddMediaButton", "AddColorButton"}) {
        // The add buttons fade as the field opens and are disabled only once it is fully open.
        QCOMPARE(button(name)->opacity(), 1.0 - progress);
        QCOMPARE(button(name)->isEnabled(), progress < 1.0);
    }
    // A narrower page keeps the field off the title.
    if (pageWidth < 900)
        return;
    // Shrinking the page by 200 px must still keep an open field right of the title.
    m_page->resize(pageWidth - 200, 400);
    QTRY_COMPARE(m_page->width(), pageWidth - 200);
    if (progress > 0.0)
        QVERIFY(field->geometry().left() >
                bar->titleLabel()->mapTo(bar, QPoint(bar->titleLabel()->width(), 0)).x());
}

void tst_MediaLibraryWidget::setModelResetsFiltersAndSearch()
{
    addMedia({video(QStringLiteral("v.mp4"))});
    showPage();
    m_page->proxyModel()->setFilterClipType(Enums::PhotoClip);
    // Ctrl+F and typing "v" make both a type filter and a search active before the switch.
    QVERIFY(m_page->handleKeyPress(
        std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier).get()));
    QTRY_COMPARE(m_page->searchGeomProgress(), 1.0);
    QTest::keyClicks(searchEdit(), QStringLiteral("v"));
    const QString folder = m_page->folderUuid();

    // other is a local. The page is set back to m_model at the end, before other is destroyed.
    MediaLibraryModel other;
    QSignalSpy changed(m_page, &MediaLibraryWidget::isEmptyChanged);
    m_page->setModel(&other);
    QCOMPARE(m_page->model(), &other);
    QCOMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::UndefinedClip));
    QCOMPARE(m_page->proxyModel()->filterString(), QString());
    QTRY_COMPARE(m_page->searchGeomProgress(), 0.0);
    // The folder survives the switch, while the filter, the search and the open field are reset.
    QCOMPARE(m_page->folderUuid(), folder);
    QVERIFY(m_page->isEmpty());
    // Going from a filled model to an empty one emits isEmptyChanged exactly once.
    QCOMPARE(changed.count(), 1);
    // The old model's requests no longer reach the page.
    m_page->view()->selectionModel()->clear();
    // The old model's selectRequest must be disconnected: the selection stays empty.
    emit m_model->selectRequest({QPersistentModelIndex(m_model->index(0, 0))});
    QVERIFY(!m_page->view()->selectionModel()->hasSelection());
    // A null model leaves the page enabled and empty; setting m_model again shows its item.
    m_page->setModel(nullptr);
    QVERIFY(m_page->isEnabled());
    QVERIFY(m_page->isEmpty());
    m_page->setModel(m_model);
    QVERIFY(!m_page->isEmpty());
}

void tst_MediaLibraryWidget::deletedModelEmptiesThePage()
{
    addMedia({video(QStringLiteral("v.mp4"))});
    showPage();
    QVERIFY(!m_page->isEmpty());
    QSignalSpy changed(m_page, &MediaLibraryWidget::isEmptyChanged);
    // The page must notice the model's destruction: drop it, emit isEmptyChanged once and show
    // nothing. m_model is nulled so cleanup() deletes nothing.
    delete m_model;
    m_model = nullptr;
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_page->isEmpty());
    QVERIFY(!m_page->model());
    QCOMPARE(m_page->proxyModel()->rowCount(), 0);
    // A later setModel(nullptr) leaves the page empty.
    m_page->setModel(nullptr);
    QVERIFY(m_page->isEmpty());
}

void tst_MediaLibraryWidget::selectIndexes_data()
{
    QTest::addColumn<QString>("hiddenBy");
    QTest::newRow("all shown") << QString();
    QTest::newRow("hidden by the search") << QStringLiteral("search");
    QTest::newRow("hidden by the type filter") << QStringLiteral("filter");
}

void tst_MediaLibraryWidget::selectIndexes()
{
    QFETCH(QString, hiddenBy);
    QVector<TestItem> items;
    // Even rows are photos "picture i" and odd rows videos "clip i", so clips sit at rows 1, 3 and
    // 5.
    for (int i = 0; i < 7; ++i)
        items << (i % 2 ? video(QStringLiteral("clip %1.mp4").arg(i))
                        : photo(QStringLiteral("picture %1.jpg").arg(i)));
    addMedia(items);
    showPage();
    // Each case hides the clips before the request: either the search "picture" or the photo
    // filter.
    if (hiddenBy == QLatin1String("search")) {
        m_page->handleKeyPress(
            std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier).get());
        QTRY_VERIFY(button("FilterSearch")->isChecked());
        QTest::keyClicks(searchEdit(), QStringLiteral("picture"));
    } else if (hiddenBy == QLatin1String("filter")) {
        QTest::mouseClick(button("FilterPhoto"), Qt::LeftButton);
        QTRY_COMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::PhotoClip));
    }
    QVector<QPersistentModelIndex> wanted;
    // Requested out of order, as 5, 1 and 3.
    for (const char *title : {"clip 5.mp4", "clip 1.mp4", "clip 3.mp4"})
        wanted << QPersistentModelIndex(sourceIndexOf(QLatin1String(title)));
    emit m_model->selectRequest(wanted);

    // A select request clears the search and the type filter so the requested items can be seen,
    // and the search field closes.
    QCOMPARE(m_page->proxyModel()->filterString(), QString());
    QCOMPARE(m_page->proxyModel()->filterClipType(), Enums::ClipTypes(Enums::UndefinedClip));
    QVERIFY(button("FilterAll")->isChecked());
    QTRY_COMPARE(m_page->searchGeomProgress(), 0.0);
    QItemSelectionModel *selection = m_page->view()->selectionModel();
    // Three separate rows give three ranges. The current index is row 1, the topmost, not row 5,
    // the first requested.
    QCOMPARE(selectedRows(selection), QList<int>({1, 3, 5}));
    QCOMPARE(selection->selection().size(), 3);
    QCOMPARE(selection->currentIndex().row(), 1);

    // Neighbouring rows make one range; nothing to select clears the selection.
    emit m_model->selectRequest(
        {QPersistentModelIndex(m_model->index(m_model->rowCount() - 2, 0)),
         QPersistentModelIndex(m_model->index(m_model->rowCount() - 1, 0))});
    QCOMPARE(selection->selection().size(), 1);
    QCOMPARE(selectedRows(selection), QList<int>({5, 6}));
    // An empty request clears the selection.
    emit m_model->selectRequest({});
    QVERIFY(!selection->hasSelection());
}

void tst_MediaLibraryWidget::removeQuestion_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("remaining");

    const QString color = QStringLiteral("@color");
    // "chosen" lists the titles to remove, "answer" the box's result, "question" its text,
    // "remaining" the titles still shown afterwards.
    QTest::newRow("colour and video")
        << QStringList{color, QStringLiteral("Party.mp4")} << 2
        << QStringLiteral("Delete 2 files from your Media Library?")
        << QStringList{QStringLiteral("<b>Dune</b>.mp4"), QStringLiteral("Used.mp4")};
    // A single item is named in the question, HTML-escaped, so markup in a title shows as text.
    QTest::newRow("one item asks with its title")
        << QStringList{QStringLiteral("<b>Dune</b>.mp4")} << 2
        << QStringLiteral("Delete file \"&lt;b&gt;Dune&lt;/b&gt;.mp4\" from your Media Library?")
        << QStringList{color, QStringLiteral("Party.mp4"), QStringLiteral("Used.mp4")};
    QTest::newRow("no changes nothing")
        << QStringList{color, QStringLiteral("Party.mp4")} << 1
        << QStringLiteral("Delete 2 files from your Media Library?")
        << QStringList{color, QStringLiteral("<b>Dune</b>.mp4"), QStringLiteral("Party.mp4"),
                       QStringLiteral("Used.mp4")};
    QTest::newRow("closed box changes nothing")
        << QStringList{QStringLiteral("Party.mp4")} << 0
        << QStringLiteral("Delete file \"Party.mp4\" from your Media Library?")
        << QStringList{color, QStringLiteral("<b>Dune</b>.mp4"), QStringLiteral("Party.mp4"),
                       QStringLiteral("Used.mp4")};
    // Answer -1 means no box may appear: removing only colours asks nothing and acts at once.
    QTest::newRow("only colours ask nothing")
        << QStringList{color} << -1 << QString()
        << QStringList{QStringLiteral("<b>Dune</b>.mp4"), QStringLiteral("Party.mp4"),
                       QStringLiteral("Used.mp4")};
    // Yes on a used item hides it; it stays as a row in the removed-items folder.
    QTest::newRow("a used item hides")
        << QStringList{QStringLiteral("Used.mp4")} << 2
        << QStringLiteral("Delete file \"Used.mp4\" from your Media Library?")
        << QStringList{color, QStringLiteral("<b>Dune</b>.mp4"), QStringLiteral("Party.mp4")};
}

void tst_MediaLibraryWidget::removeQuestion()
{
    QFETCH(QStringList, chosen);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, remaining);
    // Three videos: one with markup in its title, one used on the timeline.
    addMedia({video(QStringLiteral("Party.mp4")), video(QStringLiteral("<b>Dune</b>.mp4")),
              video(QStringLiteral("Used.mp4")).usedOnTimeline()});
    showPage();
    // A colour added earlier.
    m_page->showColors();
    const QModelIndex colorIndex = m_page->proxyModel()->index(0, 0);
    const QString colorTitle = colorIndex.data(MediaLibraryModel::TitleRole).toString();
    m_page->view()->setCurrentIndex(colorIndex);
    QSignalSpy finished(m_page, &PageWithToolbar::finished);
    emit m_page->view()->doubleClicked(colorIndex);
    QCOMPARE(finished.count(), 1);
    m_page->showMedia();
    // The added colour appears among the media and can be removed.
    QVERIFY(shownIndexOf(colorTitle).isValid());
    QVERIFY(shownIndexOf(colorTitle).data(MediaLibraryModel::CanRemoveRole).toBool());
    const int rowsBefore = m_model->rowCount();

    QModelIndexList indexes;
    for (const QString &title : chosen)
        indexes << shownIndexOf(title == QLatin1String("@color") ? colorTitle : title);
    for (QString &title : remaining) {
        if (title == QLatin1String("@color"))
            title = colorTitle;
    }
    // remaining is sorted to match the sorted shown titles.
    std::sort(remaining.begin(), remaining.end());
    Asked asked;
    // The driver exists before the emit, because asked is read right after it; the box is answered
    // within the remove handler.
    auto driver = answerBox(&asked, answer);
    emit m_page->view()->remove(indexes);
    QCOMPARE(asked.shown, answer >= 0);
    if (asked.shown) {
        QCOMPARE(asked.text, question);
        QCOMPARE(asked.buttons, QStringList({QStringLiteral("No"), QStringLiteral("Yes")}));
    }
    QStringList shown = shownTitles();
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, remaining);
    // A colour goes back to the colour samples; a used item stays in the library, hidden.
    const QModelIndex color = sourceIndexOf(colorTitle);
    const bool colorRemoved = !remaining.contains(colorTitle);
    QCOMPARE(
        color.data(MediaLibraryModel::FoldersRole).toStringList().contains(ColorSamplesFolderUuid),
        colorRemoved);
    QCOMPARE(color.data(MediaLibraryModel::CanRemoveRole).toBool(), !colorRemoved);
    QCOMPARE(color.data(MediaLibraryModel::CanPlaceOnTimelineRole).toBool(), !colorRemoved);
    const QModelIndex used = sourceIndexOf(QStringLiteral("Used.mp4"));
    QVERIFY(used.isValid());
    // Used.mp4 is never deleted. If removed, its folders become just the removed-items folder.
    QCOMPARE(used.data(MediaLibraryModel::FoldersRole).toStringList(),
             remaining.contains(QStringLiteral("Used.mp4")) ? QStringList{MediaFolderUuid}
                                                            : QStringList{RemovedItemsFolderUuid});
    // Only Party.mp4 and the markup title are really deleted, and only on answer 2. For "colour
    // and video" one row goes, so the count drops by 1; the colour and Used.mp4 stay as rows.
    const int deleted = (answer == 2 ? int(chosen.contains(QStringLiteral("Party.mp4"))) +
                                           int(chosen.contains(QStringLiteral("<b>Dune</b>.mp4")))
                                     : 0);
    QCOMPARE(m_model->rowCount(), rowsBefore - deleted);
}

void tst_MediaLibraryWidget::clearQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("yes") << 2 << false;
    QTest::newRow("no") << 1 << false;
    QTest::newRow("yes, under the video filter") << 2 << true;
}

void tst_MediaLibraryWidget::clearQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, filtered);
    addMedia({video(QStringLiteral("Party.mp4")), photo(QStringLiteral("Dune.jpg")),
              audio(QStringLiteral("Birds.mp3"))});
    showPage();
    // Under the video filter, clearing removes only the video shown.
    if (filtered)
        m_page->proxyModel()->setFilterClipType(Enums::VideoClip);
    Asked asked;
    auto driver = answerBox(&asked, answer);
    emit m_page->view()->removeAll();
    QVERIFY(asked.shown);
    QCOMPARE(asked.text, QStringLiteral("Do you want to clear your Media Library?"));
    // The filter is dropped before titles are read, so survivors the filter hid are counted.
    m_page->proxyModel()->setFilterClipType(Enums::UndefinedClip);
    QStringList expected{QStringLiteral("Party.mp4"), QStringLiteral("Dune.jpg"),
                         QStringLiteral("Birds.mp3")};
    // Yes without a filter leaves nothing; under the filter, the photo and audio items remain.
    if (answer == 2)
        expected = filtered ? QStringList{QStringLiteral("Dune.jpg"), QStringLiteral("Birds.mp3")}
                            : QStringList();
    QCOMPARE(shownTitles(), expected);
    QCOMPARE(m_page->isEmpty(), expected.isEmpty());

    // Nothing shown: no question.
    m_page->proxyModel()->setFilterString(QStringLiteral("zebra"));
    Asked none;
    auto second = answerBox(&none, 2);
    emit m_page->view()->removeAll();
    // Fixed wait, since there is no box whose arrival could be awaited.
    QTest::qWait(30);
    QVERIFY(!none.shown);
}

void tst_MediaLibraryWidget::addColors_data()
{
    QTest::addColumn<bool>("byDoubleClick");
    QTest::newRow("Add button") << false;
    QTest::newRow("double click") << true;
}

void tst_MediaLibraryWidget::addColors()
{
    QFETCH(bool, byDoubleClick);
    addMedia({video(QStringLiteral("Party.mp4"))});
    showPage();
    m_page->showColors();
    MediaLibraryProxyModel *proxy = m_page->proxyModel();
    // At least three colours, so both the first and the third can be picked.
    QVERIFY(proxy->rowCount() >= 3);
    const QString first = proxy->index(0, 0).data(MediaLibraryModel::TitleRole).toString();
    const QString third = proxy->index(2, 0).data(MediaLibraryModel::TitleRole).toString();
    // A colour in the samples cannot be removed.
    QVERIFY(!proxy->index(0, 0).data(MediaLibraryModel::CanRemoveRole).toBool());
    QSignalSpy finished(m_page, &PageWithToolbar::finished);
    if (byDoubleClick) {
        m_page->view()->setCurrentIndex(proxy->index(2, 0));
        emit m_page->view()->doubleClicked(proxy->index(2, 0));
    } else {
        // The colour page picks one colour at a time.
        m_page->view()->setCurrentIndex(proxy->index(0, 0));
        auto *add = qobject_cast<VorButton *>(m_page->footerButton(PageWithToolbar::Apply));
        QTest::mouseClick(add, Qt::LeftButton);
    }
    QTRY_COMPARE(finished.count(), 1);
    const QString added = byDoubleClick ? third : first;
    // Once added, the colour is no longer listed among the colours.
    QVERIFY(!shownIndexOf(added).isValid());
    m_page->showMedia();
    const QModelIndex shown = shownIndexOf(added);
    QVERIFY(shown.isValid());
    QVERIFY(shown.data(MediaLibraryModel::CanRemoveRole).toBool());
    QVERIFY(shown.data(MediaLibraryModel::CanPlaceOnTimelineRole).toBool());
    QVERIFY(shown.data(MediaLibraryModel::TimeAddedRole).toDateTime().isValid());
    // The added colour lives only in the media folder, with a valid time added.
    QCOMPARE(shown.data(MediaLibraryModel::FoldersRole).toStringList(),
             QStringList{MediaFolderUuid});
    // The newest item is last and selected.
    QCOMPARE(shown.row(), proxy->rowCount() - 1);
    QCOMPARE(selectedRows(m_page->view()->selectionModel()), QList<int>{shown.row()});
    QVERIFY(!m_page->isEmpty());
}

void tst_MediaLibraryWidget::doubleClick_data()
{
    QTest::addColumn<TestItem>("item");
    QTest::addColumn<bool>("placed");
    QTest::newRow("placeable video") << video(QStringLiteral("v.mp4")) << true;
    QTest::newRow("file missing") << video(QStringLiteral("v.mp4")).fileMissing() << false;
    TestItem locked = photo(QStringLiteral("p.jpg"));
    // A photo whose placeable flag is off.
    locked.placeable = false;
    QTest::newRow("no place permission") << locked << false;
}

void tst_MediaLibraryWidget::doubleClick()
{
    QFETCH(TestItem, item);
    QFETCH(bool, placed);
    addMedia({item});
    showPage();
    QStringList uuids;
    int insertion = 0;
    // Decodes the library items from the mime data during the call and records their uuids and the
    // insertion index.
    connect(m_page, &MediaLibraryWidget::placeOnTimelineClicked, this,
            [&](const QObject *data, int index) {
                // The data lives until the receiver has returned.
                const auto *mime = qobject_cast<const QMimeData *>(data);
                QVERIFY(mime);
                for (const LibraryItemRef &ref : MimeData::decodeLibraryItems(mime))
                    uuids << ref.uuid;
                insertion = index;
            });
    // A double-click on an invalid index must place nothing.
    emit m_page->view()->doubleClicked(QModelIndex());
    const QModelIndex index = m_page->proxyModel()->index(0, 0);
    emit m_page->view()->doubleClicked(index);
    // Only a placeable item with its file present is placed, once, at insertion index -1.
    QCOMPARE(uuids, placed ? QStringList{index.data(MediaLibraryModel::UuidRole).toString()}
                           : QStringList());
    if (placed)
        QCOMPARE(insertion, -1);
}

void tst_MediaLibraryWidget::importDialog_data()
{
    QTest::addColumn<bool>("fromHint");
    QTest::newRow("Add media") << false;
    QTest::newRow("empty library hint") << true;
}

void tst_MediaLibraryWidget::importDialog()
{
    QFETCH(bool, fromHint);
    // Copies of fixture files with upper-case suffixes, plus a text file, go into a fresh folder.
    const QString video = TestFixtures::path(QStringLiteral("clip_h264_aac.mp4"));
    const QString picture = TestFixtures::path(QStringLiteral("photo.png"));
    QVERIFY(!video.isEmpty() && !picture.isEmpty());
    QTemporaryDir folder;
    // Suffixes in capitals are the program's as well; a text file is not.
    const QString upperVideo = folder.filePath(QStringLiteral("HOLIDAY.MP4"));
    const QString upperPicture = folder.filePath(QStringLiteral("Beach.Png"));
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QVERIFY(QFile::copy(video, upperVideo));
    QVERIFY(QFile::copy(picture, upperPicture));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not media");
    notes.close();
    // The remembered folder is m_dir, so the dialog's start folder is known.
    SettingsProvider::instance()->set_lastOpenFilePath(m_dir.path());

    showPage();
    QVERIFY(m_page->isEmpty());
    QSignalSpy emptyChanged(m_page, &MediaLibraryWidget::isEmptyChanged);
    QSignalSpy finished(m_model, &MediaLibraryModel::importFinished);
    QString title;
    QStringList filters;
    QString startFolder;
    // Types three quoted paths into the dialog's name field and accepts. The page must drop
    // notes.txt before the import.
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        startFolder = dialog->directory().absolutePath();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(upperVideo, upperPicture, text));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // A click in the centre of the empty view opens the same dialog as the Add media button.
    if (fromHint)
        QTest::mouseClick(m_page->view()->viewport(), Qt::LeftButton, {},
                          m_page->view()->viewport()->rect().center());
    else
        QTest::mouseClick(button("AddMediaButton"), Qt::LeftButton);
    QTRY_VERIFY(driver.done());
    QCOMPARE(title, QStringLiteral("Select files to import"));
    // The dialog shows runs of blanks as one.
    QStringList expectedFilters = mediaFilter().split(QStringLiteral(";;"));
    for (QString &filter : expectedFilters)
        filter = filter.simplified();
    for (QString &filter : filters)
        filter = filter.simplified();
    QCOMPARE(filters, expectedFilters);
    QCOMPARE(startFolder, QFileInfo(m_dir.path()).absoluteFilePath());
    // The import finishes later; importFinished is awaited for up to 60 s.
    QVERIFY(finished.wait(60000));
    // The folder of the chosen files becomes the remembered folder.
    QCOMPARE(SettingsProvider::instance()->get_lastOpenFilePath(), folder.path());
    QStringList titles = shownTitles();
    std::sort(titles.begin(), titles.end());
    // Titles are the base names: "Beach" and "HOLIDAY".
    QCOMPARE(titles, QStringList({QStringLiteral("Beach"), QStringLiteral("HOLIDAY")}));
    // The text file never reached the import, so nothing was reported unreadable.
    QCOMPARE(m_libraryUi.messages, QStringList());
    QVERIFY(!m_page->isEmpty());
    // The change from empty to filled is signalled once, with false.
    QCOMPARE(emptyChanged.count(), 1);
    QCOMPARE(emptyChanged.first().first().toBool(), false);
    // The new items are selected.
    QTRY_COMPARE(m_page->view()->selectionModel()->selectedIndexes().size(), 2);
}

void tst_MediaLibraryWidget::importDialogStartsInAFolderThatExists_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    // A fresh home has no desktop folder.
    QTest::newRow("nothing remembered, no desktop") << QString() << home;
    // "gone" is never created, so the start falls back to home, like an empty setting.
    QTest::newRow("remembered folder gone") << QStringLiteral("gone") << home;
    QTest::newRow("remembered folder") << QStringLiteral("kept") << QStringLiteral("kept");
}

void tst_MediaLibraryWidget::importDialogStartsInAFolderThatExists()
{
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    // The expectations hold only for a home with no Desktop folder; otherwise the test fails here.
    QVERIFY(!QFileInfo::exists(QDir::home().filePath(QStringLiteral("Desktop"))));
    QTemporaryDir folders;
    QVERIFY(QDir(folders.path()).mkpath(QStringLiteral("kept")));
    // Relative names are taken inside folders; the absolute home path passes unchanged.
    const auto inFolders = [&](const QString &name) {
        return QDir::isRelativePath(name) ? QDir(folders.path()).absoluteFilePath(name) : name;
    };
    SettingsProvider::instance()->set_lastOpenFilePath(
        remembered.isEmpty() ? QString() : inFolders(remembered));
    showPage();
    QString startFolder;
    // Stays "not read" if the dialog has no such edit, which fails the final comparison.
    QString fileName = QStringLiteral("not read");
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        startFolder = dialog->directory().absolutePath();
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            fileName = edit->text();
        // Rejecting ends the dialog with no import.
        QMetaObject::invokeMethod(dialog, "reject");
    });
    QTest::mouseClick(button("AddMediaButton"), Qt::LeftButton);
    QTRY_VERIFY(driver.done());
    QCOMPARE(startFolder, QFileInfo(inFolders(expected)).absoluteFilePath());
    // Nothing to open is offered: no name of a folder that is not there.
    QCOMPARE(fileName, QString());
}

void tst_MediaLibraryWidget::sheet()
{
    // The page as the user sees it: tiles large and small, a search without result, the colour
    // folder and the empty library, side by side.
    addMedia({video(QStringLiteral("Birthday party.mp4")).usedOnTimeline().withoutAudio(),
              photo(QStringLiteral("Harbour at dawn.jpg")),
              audio(QStringLiteral("Morning birds.mp3")).usedOnTimeline(),
              video(QStringLiteral("Lost clip.mp4")).fileMissing(),
              photo(QStringLiteral("A very long title of a picture taken on holiday.jpg")),
              video(QStringLiteral("Sunset.mp4"))});
    const QSize size(820, 420);
    showPage(size);
    m_page->retranslate();
    const double ratio = m_page->devicePixelRatioF();
    const int gap = 12;
    // Three columns and two rows of page-size cells with 12 px gaps, scaled by the device pixel
    // ratio: at ratio 1 that is 2484 x 852 pixels.
    QImage sheet(QSize(size.width() * 3 + gap * 2, size.height() * 2 + gap) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&sheet);
    // Waits 60 ms for repaints, then grabs the page into cell (column, row). Column 1 starts at x
    // = 820 + 12 = 832.
    const auto place = [&](int column, int row) {
        QTest::qWait(60);
        painter.drawPixmap(column * (size.width() + gap), row * (size.height() + gap),
                           m_page->grab());
    };
    m_page->view()->setCurrentIndex(m_page->proxyModel()->index(1, 0));
    place(0, 0);
    SettingsProvider::instance()->set_libraryIconSize(UiEnums::LibraryIconSize::Small);
    place(1, 0);
    SettingsProvider::instance()->set_libraryIconSize(UiEnums::LibraryIconSize::Large);
    QVERIFY(m_page->handleKeyPress(
        std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier).get()));
    QTRY_COMPARE(m_page->searchGeomProgress(), 1.0);
    QTest::keyClicks(searchEdit(), QStringLiteral("zebra"));
    QVERIFY(m_page->view()->isNoResults());
    place(2, 0);
    searchEdit()->clear();
    m_page->showColors();
    m_page->view()->setCurrentIndex(m_page->proxyModel()->index(2, 0));
    place(0, 1);
    m_page->showMedia();
    QTRY_COMPARE(m_page->searchGeomProgress(), 0.0);
    m_page->proxyModel()->setFilterClipType(Enums::PhotoClip);
    // The search half open, drawn mid-animation with the photo filter on.
    m_page->setSearchGeomProgress(0.5);
    place(1, 1);
    m_page->setSearchGeomProgress(0.0);
    // With no model the page shows its empty state for the last cell.
    m_page->setModel(nullptr);
    place(2, 1);
    painter.end();
    // Runs with a ratio other than 1 save with "@2x" in the name, so both kinds of sheet can be
    // kept side by side.
    const QString suffix = ratio == 1.0 ? QString() : QStringLiteral("@2x");
    QVERIFY(sheet.save(QStringLiteral(VVE_SHEET_DIR "/library_page_sheet") + suffix +
                       QStringLiteral(".png")));
}

int main(int argc, char **argv)
{
    // Runs the test class through ProgramUiTestApp under the given name.
    return ProgramUiTestApp::exec<tst_MediaLibraryWidget>(argc, argv,
                                                          QStringLiteral("tst_medialibrarywidget"));
}

#include "tst_medialibrarywidget.moc"
