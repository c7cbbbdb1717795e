/*
 * Drives the MyVideosLibrary page end to end. It covers day groups and their order, the card menu
 * and its entries, delete confirmation, keyboard handling, the current project moving to today,
 * and export and import of .qpk packages through their dialogs, and it also writes a sheet of
 * screenshots. init gives each test a new page that is shown and active, with every project except
 * the application's current one removed; cleanup closes open menus before dropping the page. For
 * the whole run, storage boxes go to m_storageUi and file URLs go to m_urls. Dialogs are answered
 * by TopLevelDriver callbacks, and the tests check each driver's done().
 */
#include "../../common/testfixtures.h"
#include "../../project/common/storagetestsupport.h"
#include "messagecapture.h"
#include "myvideostestsupport.h"
#include "project/projectpackage.h"
#include "project/storageui.h"
#include "topleveldriver.h"
#include "ui/myvideos/exportdocumentdialog.h"
#include "ui/myvideos/importdocumentdialog.h"
#include "ui/myvideos/myvideosclipwidget.h"
#include "ui/myvideos/myvideosgroupwidget.h"
#include "ui/myvideos/myvideoslibrary.h"
#include "ui/myvideos/volumespace.h"
#include "ui/properties/doctitlelineedit.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <memory>

using namespace MyVideosTest;

// The storage's boxes and progress, answered without windows.
class QuietStorageUi : public StorageUi
{
public:
    // Records the text of every box and answers 0. initTestCase installs it as the StorageUi
    // instance.
    int messageBox(const QString &text, const QString &, Icon, const QStringList &) override
    {
        boxes << text;
        return 0;
    }
    QStringList boxes;
};

namespace {

QDateTime today(int hour, int minute = 0)
{
    // Local time on today's date; for example, today(0, 20) is 00:20 today.
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

MyVideosGroupWidget *groupOf(MyVideosClipWidget *card)
{
    // Cards live inside their day group, so the parent is the group. A null card, or a parent of
    // another type, gives null.
    return card ? qobject_cast<MyVideosGroupWidget *>(card->parentWidget()) : nullptr;
}

QStringList menuTexts(QWidget *page)
{
    QStringList texts;
    // The popup is found by the object name MyVideosMenu. "<no menu>" makes a missing menu fail
    // with a readable list.
    auto *menu = page->findChild<VorPopupMenu *>(QStringLiteral("MyVideosMenu"));
    if (!menu)
        return {QStringLiteral("<no menu>")};
    // Entries are listed in child order, and the tests compare them as a whole list.
    for (VorButton *button : menu->findChildren<VorButton *>())
        texts << button->text();
    return texts;
}

void closeMenus(QWidget *page)
{
    // Deleting every open popup here keeps a menu from one test from being found by the next.
    for (VorPopupMenu *menu : page->findChildren<VorPopupMenu *>(QStringLiteral("MyVideosMenu")))
        delete menu;
}

VorButton *menuEntry(QWidget *page, const QString &text)
{
    auto *menu = page->findChild<VorPopupMenu *>(QStringLiteral("MyVideosMenu"));
    // Returns null when no menu is open or when no entry has exactly this text.
    for (VorButton *button : menu ? menu->findChildren<VorButton *>() : QList<VorButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Luma of the middle pixel of every frame, through the reference decoder (its own pixel format:
// a conversion to grey would shift the values).
QList<int> frameCodes(const QString &video, const QString &rawPath)
{
    // Decodes to raw yuv420p, the decoder's own layout. An empty list on a decode or read failure
    // makes the later comparisons fail.
    if (!TestFixtures::runFfmpeg(
            {"-v", "error", "-y", "-i", video, "-f", "rawvideo", "-pix_fmt", "yuv420p", rawPath}))
        return {};
    QFile raw(rawPath);
    if (!raw.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = raw.readAll();
    QList<int> codes;
    // One 64×64 yuv420p frame is 4096 luma bytes plus two 32×32 chroma planes, 6144 bytes in all.
    constexpr int frameBytes = 64 * 64 * 3 / 2;
    for (int at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        codes << quint8(bytes.at(at + 32 * 64 + 32));
    return codes;
}

} // namespace

class TestMyVideosLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        auto *ui = qobject_cast<Ui *>(VorUi::instance());
        QVERIFY(ui && ui->mainWindow());
        // Boxes and dialogs wait for a hidden parent.
        ui->mainWindow()->show();
        // Installed once for the whole run; init clears boxes so each test counts only its own.
        StorageUi::setInstance(&m_storageUi);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        StorageUi::setInstance(nullptr);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void init()
    {
        // Every project except the current one is removed, so the current document stays in
        // storage.
        Document *current = Application::instance()->currentDocument();
        const auto docs = storage()->allDocuments();
        for (Document *doc : docs) {
            if (doc != current)
                storage()->removeDocument(doc);
        }
        // A new page for each test, styled, sized and made active so key events and focus reach
        // it.
        m_page.reset(new MyVideosLibrary);
        m_page->applyStyle();
        m_page->resize(900, 700);
        m_page->show();
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.data(), TestWaits::kCeilingMs));
        m_urls.urls.clear();
        m_storageUi.boxes.clear();
    }

    void cleanup()
    {
        // Menus are closed before the page is dropped.
        closeMenus(m_page.data());
        m_page.reset();
    }

    // Five projects: a at 00:10, b and e at 00:20, c yesterday, and d with no time. The page is
    // rebuilt before the storage signals so it hears only these, first as a list and then e on its
    // own.
    void daysNewestFirstUnknownLast()
    {
        Document *a = storage()->createDocument(Enums::Simple);
        Document *b = storage()->createDocument(Enums::Simple);
        Document *c = storage()->createDocument(Enums::Simple);
        Document *d = storage()->createDocument(Enums::Simple);
        Document *e = storage()->createDocument(Enums::Simple);
        a->setModifiedTime(today(0, 10));
        b->setModifiedTime(today(0, 20));
        c->setModifiedTime(today(0).addDays(-1));
        d->setModifiedTime(QDateTime());
        e->setModifiedTime(today(0, 20));
        m_page.reset(new MyVideosLibrary);
        emit storage()->storageChanged({d, a, c, b});
        emit storage()->documentAdded(e);

        QList<QDate> dates;
        for (MyVideosGroupWidget *group : m_page->groupWidgets())
            dates << group->date();
        // Three groups: today, yesterday, and the invalid date last, titled Unknown.
        QCOMPARE(dates.size(), 3);
        QCOMPARE(dates.at(0), QDate::currentDate());
        QCOMPARE(dates.at(1), QDate::currentDate().addDays(-1));
        QVERIFY(!dates.at(2).isValid());
        QCOMPARE(m_page->groupWidgets().at(2)->title(), QStringLiteral("Unknown"));
        // Later first; a card of equal time after the ones already there.
        QCOMPARE(groupOf(m_page->clipWidget(a))->clipWidgets(),
                 (QList<MyVideosClipWidget *>{m_page->clipWidget(b), m_page->clipWidget(e),
                                              m_page->clipWidget(a)}));

        MessageCapture capture;
        // Adding b a second time warns and leaves three cards in today's group.
        emit storage()->documentAdded(b);
        // The main window's page says so too.
        QVERIFY(!capture.warnings.filter(QStringLiteral("Trying to existing doc")).isEmpty());
        QCOMPARE(groupOf(m_page->clipWidget(b))->clipWidgets().size(), 3);

        // The last card of a day takes its group along.
        storage()->removeDocument(c);
        // c was yesterday's only card, so its group goes with it and the count drops from 3 to 2.
        QVERIFY(!m_page->clipWidget(c));
        QCOMPARE(m_page->groupWidgets().size(), 2);
        // Today still holds b and e, so its group stays.
        storage()->removeDocument(a);
        QCOMPARE(m_page->groupWidgets().size(), 2);
        QCOMPARE(groupOf(m_page->clipWidget(b))->clipWidgets().size(), 2);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("exported");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("pathKept");
        const QStringList base = {"Resume project", "Duplicate", "Export project"};
        const QStringList video = {"Play video", "Open folder", "Upload Youtube",
                                   "Upload GoogleDrive", "Upload DropBox"};
        // Every menu starts with the base entries. Maintenance adds one last entry, and an
        // existing exported video adds five entries between the base and Delete. A missing or
        // non-video export is forgotten when the menu opens.
        QTest::newRow("never exported")
            << QString() << false << base + QStringList{"Delete"} << true;
        QTest::newRow("maintenance")
            << QString() << true << base + QStringList{"Delete", "SHOW PROJECT IN EXPLORER"}
            << true;
        QTest::newRow("exported") << "trip.mp4" << false << base + video + QStringList{"Delete"}
                                  << true;
        QTest::newRow("export deleted")
            << "gone.mp4" << false << base + QStringList{"Delete"} << false;
        QTest::newRow("not a video")
            << "script.sh" << false << base + QStringList{"Delete"} << false;
    }

    void menuEntries()
    {
        QFETCH(QString, exported);
        QFETCH(bool, maintenance);
        Document *doc = storage()->createDocument(Enums::Simple);
        MyVideosClipWidget *card = m_page->clipWidget(doc);
        QVERIFY(card);
        QString path;
        if (!exported.isEmpty()) {
            path = m_files.filePath(exported);
            // Files with "gone" names are not written, so they are missing.
            if (!exported.startsWith(QLatin1String("gone")))
                QVERIFY(writeFile(path, "video"));
            doc->setSize(QSize(1920, 1080));
            doc->setLastExportedPath(path);
        }
        // Maintenance mode is on only while the event is handled, so the menu is built in that
        // mode and later tests run without it.
        Application::instance()->setMaintenanceMode(maintenance);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                                card->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(card, &click);
        Application::instance()->setMaintenanceMode(false);
        // The right click also selects the card.
        QVERIFY(card->isChecked());
        QTEST(menuTexts(m_page.data()), "texts");
        QFETCH(bool, pathKept);
        // The path is kept, or cleared for a missing or non-video file, and the card's button
        // follows it.
        QCOMPARE(doc->lastExportedPath(), pathKept ? path : QString());
        QCOMPARE(card->openFolderButton() != nullptr, !path.isEmpty() && pathKept);

        if (exported == QLatin1String("trip.mp4")) {
            // Open folder opens the folder that holds the video; m_urls catches it.
            emit menuEntry(m_page.data(), QStringLiteral("Open folder"))->clicked();
            QTRY_COMPARE(m_urls.urls.size(), 1);
            QCOMPARE(m_urls.urls.first().toLocalFile(), m_files.path());
        }
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        // Answers for the box: 2 means yes, 1 means no, and 0 closes the box without an answer.
        // Only yes removes the project.
        QTest::newRow("yes") << 2 << true;
        QTest::newRow("no") << 1 << false;
        QTest::newRow("closed") << 0 << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        Document *doc = storage()->createDocument(Enums::Simple);
        // Markup in the title must appear escaped in the question, as checked below.
        doc->setTitle(QStringLiteral("<b>Trip</b>"));
        MyVideosClipWidget *card = m_page->clipWidget(doc);
        card->setChecked(true);
        QString asked;
        // Reads the question, then answers with the row's code, or closes the box when the code is
        // 0.
        TopLevelDriver<VorMessageBox> driver([&asked, answer](VorMessageBox *box) {
            asked = box->textLabel()->text();
            if (answer)
                box->done(answer);
            else
                box->close();
        });
        // Delete pressed on the page asks about the selected card.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(m_page.data(), &del);
        QVERIFY(driver.done());
        QCOMPARE(asked, QStringLiteral("Delete project \"&lt;b&gt;Trip&lt;/b&gt;\"?"));
        QFETCH(bool, removed);
        QCOMPARE(storage()->allDocuments().contains(doc), !removed);
        QCOMPARE(m_page->clipWidget(doc) == nullptr, removed);
    }

    void keys()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        MyVideosClipWidget *card = m_page->clipWidget(doc);
        QSignalSpy finished(m_page.data(), &PageWithToolbar::finished);
        const int count = storage()->allDocuments().size();
        // Sends a key to the page and reports whether it was accepted. A key that is not accepted,
        // such as Escape here, goes on to the parent.
        const auto press = [this](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QKeyEvent event(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(m_page.data(), &event);
            return event.isAccepted();
        };
        // Nothing selected: the card keys and Ctrl+N do nothing; Escape goes on to the window.
        QVERIFY(!m_page->scrollArea()->group()->selection());
        QVERIFY(press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(press(Qt::Key_F2));
        QVERIFY(!press(Qt::Key_Escape));
        // Nothing was created or opened.
        QCOMPARE(storage()->allDocuments().size(), count);
        QCOMPARE(finished.size(), 0);

        card->setChecked(true);
        QCOMPARE(m_page->scrollArea()->group()->selection().data(), card);
        // Escape still goes on to the parent when a card is selected.
        QVERIFY(!press(Qt::Key_Escape));
        // F2 moves focus into the selected card's title edit.
        QVERIFY(press(Qt::Key_F2));
        QTRY_COMPARE(QApplication::focusWidget(), card->titleEdit());
        // Return opens the selected project: the page finishes and the project becomes current.
        QVERIFY(press(Qt::Key_Return));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(Application::instance()->currentDocument(), doc);
        // Ctrl+Shift+N is accepted but makes no project. Plain Ctrl+N makes one, finishes the
        // page, makes the new project current and gives it a card.
        QVERIFY(press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(storage()->allDocuments().size(), count);
        QVERIFY(press(Qt::Key_N, Qt::ControlModifier));
        QCOMPARE(storage()->allDocuments().size(), count + 1);
        QCOMPARE(finished.size(), 2);
        Document *created = Application::instance()->currentDocument();
        QVERIFY(created != doc);
        QVERIFY(m_page->clipWidget(created));
    }

    // Two projects three days old share one group. When the current project's time moves to now,
    // its card is replaced by a new, unchecked card in Today, while the other project stays in the
    // old day's group.
    void currentProjectMovesToToday()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        Document *other = storage()->createDocument(Enums::Simple);
        doc->setModifiedTime(today(0).addDays(-3));
        other->setModifiedTime(today(0).addDays(-3));
        m_page.reset(new MyVideosLibrary);
        emit storage()->storageChanged({doc, other});
        Application::instance()->setCurrentDocument(doc);
        QCOMPARE(m_page->groupWidgets().size(), 1);
        QPointer<MyVideosClipWidget> old = m_page->clipWidget(doc);
        const QDateTime now = QDateTime::currentDateTime();
        doc->setModifiedTime(now);
        // The signal is emitted here explicitly, carrying the new time.
        emit doc->modifiedTimeChanged(now);
        // The old card is deleted, not moved.
        QVERIFY(!old);
        MyVideosClipWidget *moved = m_page->clipWidget(doc);
        QVERIFY(moved);
        QCOMPARE(groupOf(moved)->title(), QStringLiteral("Today"));
        QVERIFY(!moved->isChecked());
        QCOMPARE(m_page->groupWidgets().size(), 2);
        QCOMPARE(groupOf(m_page->clipWidget(other))->date(), QDate::currentDate().addDays(-3));
        // Another project's time is not followed.
        emit other->modifiedTimeChanged(now);
        QCOMPARE(groupOf(m_page->clipWidget(other))->date(), QDate::currentDate().addDays(-3));
    }

    void importFolderCandidate_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        // The chosen folder is used as it is when it is empty or holds only hidden entries.
        // Otherwise the result is a subfolder named after the package, "proj", with _1, _2 and so
        // on added while the name is taken by a file or a non-empty folder. An empty folder of
        // that name is reused, as in "empty second".
        QTest::newRow("empty folder") << QStringList{} << QString();
        QTest::newRow("hidden only") << QStringList{".hidden/x"} << QString();
        QTest::newRow("free name") << QStringList{"other/x"} << "proj";
        QTest::newRow("two taken") << QStringList{"proj/x", "proj_1/x"} << "proj_2";
        QTest::newRow("empty second") << QStringList{"proj/x", "proj_1/"} << "proj_1";
        QTest::newRow("file of that name") << QStringList{"proj"} << "proj_1";
    }

    void importFolderCandidate()
    {
        QFETCH(QStringList, present);
        QTemporaryDir chosen;
        // Entries ending in "/" become empty folders; the rest become files with their parent
        // folders.
        for (const QString &entry : present) {
            const QString full = chosen.filePath(entry);
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(full));
            } else {
                QVERIFY(QDir().mkpath(QFileInfo(full).path()));
                QVERIFY(writeFile(full, "x"));
            }
        }
        QFETCH(QString, expected);
        const QString package = m_files.filePath(QStringLiteral("proj.qpk"));
        // An empty expected value means the chosen folder itself.
        QCOMPARE(MyVideosLibrary::importFolderCandidate(chosen.path(), package),
                 expected.isEmpty() ? QDir(chosen.path()).absolutePath()
                                    : QDir(chosen.path()).absoluteFilePath(expected));
        // Nothing is made before the import runs.
        if (!expected.isEmpty() && !present.contains(expected + "/"))
            QVERIFY(!QFileInfo::exists(chosen.filePath(expected)));
    }

    void exportAndImportRoundTrip()
    {
        // Builds a project with one two-second clip from the fixture video and exports it through
        // the card's menu. It then imports the package into a folder where proj and proj_1 are
        // taken, and checks that the imported copy decodes to the same frames.
        const QString video = TestFixtures::path(QStringLiteral("framecount.mp4"));
        QVERIFY(!video.isEmpty());
        Document *doc = storage()->createDocument(Enums::Simple);
        doc->setTitle(QStringLiteral("proj"));
        // Clips bind to the current project's library.
        Application::instance()->setCurrentDocument(doc);
        const QString item = QStringLiteral("{11111111-0000-4000-8000-000000000001}");
        doc->mediaLibraryModel()->mergeItems(
            {StorageTest::mediaItem(Enums::VideoClip, item, video, StorageTest::sec(2))});
        doc->setLibraryChanged(true);
        QVERIFY(!doc->addClip(Enums::VideoClip, doc->mainVideoTrack(true), item,
                              StorageTest::sec(0), StorageTest::sec(2))
                     .isEmpty());
        QVERIFY(storage()->saveDocument(doc));

        // Export through the card's menu into the chosen folder.
        const QString packages = m_files.filePath(QStringLiteral("packages"));
        QVERIFY(QDir().mkpath(packages));
        // Opens the card's menu the way the card itself would, with a zero-size rectangle.
        emit m_page->clipWidget(doc)->contextMenuRequested(QRect(10, 10, 0, 0));
        TopLevelDriver<ExportDocumentDialog> exporter([&packages](ExportDocumentDialog *dialog) {
            dialog->folderEdit()->setPath(packages);
            dialog->nameEdit()->setText(QStringLiteral("proj"));
            // Closes with 1 only when the dialog allows export, and with 0 otherwise, so a blocked
            // export fails the checks below instead of hanging.
            dialog->done(dialog->exportButton()->isEnabled() ? 1 : 0);
        });
        emit menuEntry(m_page.data(), QStringLiteral("Export project"))->clicked();
        QVERIFY(exporter.done());
        const QString package = QDir(packages).absoluteFilePath(QStringLiteral("proj.qpk"));
        // If the package is missing, the recorded boxes are shown in the failure message.
        QVERIFY2(QFileInfo(package).isFile(), qPrintable(m_storageUi.boxes.join('|')));

        // Import into a folder that already holds non-empty "proj" and "proj_1".
        const QString target = m_files.filePath(QStringLiteral("imports"));
        for (const char *taken : {"proj", "proj_1"}) {
            QVERIFY(QDir().mkpath(target + "/" + taken));
            // A file in each folder makes both non-empty, so the import must pick proj_2.
            QVERIFY(writeFile(target + "/" + taken + "/keep", "user"));
        }
        const auto before = storage()->allDocuments();
        QVERIFY(importThroughPage(package, target));
        // The package is remembered as the last import.
        QCOMPARE(SettingsProvider::instance()->get_importProjectFilePath(), package);
        Document *imported = nullptr;
        // The new project is the one not in the snapshot taken before the import.
        for (Document *d : storage()->allDocuments()) {
            if (!before.contains(d))
                imported = d;
        }
        QVERIFY(imported);
        QVERIFY(m_page->clipWidget(imported));
        QVERIFY(m_page->clipWidget(imported)->isChecked());
        QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"proj", "proj_1", "proj_2"}));
        // The user's file in proj is untouched.
        QCOMPARE(QDir(target + "/proj").entryList(QDir::Files), QStringList{"keep"});

        // The imported project shows the same frames from its own copy of the media.
        QVERIFY(storage()->loadDocumentContent(imported));
        const QString copy =
            imported->mediaLibraryModel()->itemByUuid(item).fileInfo.absoluteFilePath();
        // The media was copied into the new project folder rather than referenced at its old
        // place.
        QVERIFY2(copy.startsWith(target + "/proj_2/"), qPrintable(copy));
        QCOMPARE(imported->clipUuids().size(), 1);
        const QList<int> original = frameCodes(video, m_files.filePath("a.raw"));
        QCOMPARE(original.size(), 60);
        // Frame 10 must read 16 + 3 × 10 = 46, a fixed value, so the decoding is checked on its
        // own terms and not only against the copy.
        QCOMPARE(original.at(10), 16 + 3 * 10);
        QCOMPARE(frameCodes(copy, m_files.filePath("b.raw")), original);
        // Pairs with the loadDocumentContent call above.
        storage()->unloadDocumentContent(imported);
    }

    // A package of the same name is replaced only when the user says so; a "No" brings the
    // dialog back for another name.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("no") << false;
    }

    // An existing proj.qpk holds other bytes. The box must quote the file name and the folder in
    // native form. On replace (2) the file becomes a readable package; on no (1) the bytes stay
    // and the export dialog opens again.
    void exportAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        Document *doc = storage()->createDocument(Enums::Simple);
        const QString packages = m_files.filePath(QStringLiteral("replace"));
        QVERIFY(QDir().mkpath(packages));
        const QString package = QDir(packages).absoluteFilePath(QStringLiteral("proj.qpk"));
        const QByteArray older("the user's own file");
        QVERIFY(writeFile(package, older));

        emit m_page->clipWidget(doc)->contextMenuRequested(QRect(10, 10, 0, 0));
        TopLevelDriver<ExportDocumentDialog> exporter([&packages](ExportDocumentDialog *dialog) {
            dialog->folderEdit()->setPath(packages);
            dialog->nameEdit()->setText(QStringLiteral("proj"));
            dialog->done(dialog->exportButton()->isEnabled() ? 1 : 0);
        });
        QString asked;
        std::unique_ptr<TopLevelDriver<ExportDocumentDialog>> again;
        TopLevelDriver<VorMessageBox> box([&](VorMessageBox *shown) {
            asked = shown->textLabel()->text();
            if (!replace) {
                // The driver for the reopened dialog is created only when the box appears, so it
                // waits for the second dialog, which it cancels with 0.
                again = std::make_unique<TopLevelDriver<ExportDocumentDialog>>(
                    [](ExportDocumentDialog *dialog) { dialog->done(0); });
            }
            shown->done(replace ? 2 : 1);
        });
        emit menuEntry(m_page.data(), QStringLiteral("Export project"))->clicked();
        QVERIFY(exporter.done());
        QVERIFY2(box.done(), "no question before the package was replaced");
        QCOMPARE(asked, QStringLiteral("The file proj.qpk already exists in %1. Replace it?")
                            .arg(QDir::toNativeSeparators(packages)));
        QFile kept(package);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        if (replace) {
            QVERIFY(kept.readAll() != older);
            ProjectPackage written;
            QVERIFY(written.open(package, false));
        } else {
            QCOMPARE(kept.readAll(), older);
            QVERIFY2(again && again->done(), "the dialog did not come back");
        }
    }

    void usedOnlyPackageKeepsOverlayMedia()
    {
        // Three library items: the main video on the main track, a photo placed as an overlay on
        // an added video track, and a spare copy of the video that no clip uses. The export
        // dialog's preset mode must be UsedOnly, and the package must carry the two used items but
        // not the spare.
        const QString video = TestFixtures::path(QStringLiteral("framecount.mp4"));
        const QString photo = TestFixtures::path(QStringLiteral("photo.png"));
        const QString spare = m_files.filePath(QStringLiteral("spare.mp4"));
        QVERIFY(!video.isEmpty() && !photo.isEmpty());
        // Copied only when absent, so the spare has a path of its own, apart from the main
        // video's.
        QVERIFY(QFile::exists(spare) || QFile::copy(video, spare));
        Document *doc = storage()->createDocument(Enums::Simple);
        Application::instance()->setCurrentDocument(doc);
        const QString main = QStringLiteral("{22222222-0000-4000-8000-000000000001}");
        const QString overlay = QStringLiteral("{22222222-0000-4000-8000-000000000002}");
        const QString unused = QStringLiteral("{22222222-0000-4000-8000-000000000003}");
        doc->mediaLibraryModel()->mergeItems(
            {StorageTest::mediaItem(Enums::VideoClip, main, video, StorageTest::sec(2)),
             StorageTest::mediaItem(Enums::PhotoClip, overlay, photo, StorageTest::sec(3)),
             StorageTest::mediaItem(Enums::VideoClip, unused, spare, StorageTest::sec(2))});
        doc->setLibraryChanged(true);
        QVERIFY(!doc->addClip(Enums::VideoClip, doc->mainVideoTrack(true), main,
                              StorageTest::sec(0), StorageTest::sec(2))
                     .isEmpty());
        QVERIFY(!doc->addClip(Enums::PhotoClip, doc->addTrack(Enums::VideoTrack), overlay,
                              StorageTest::sec(0), StorageTest::sec(1))
                     .isEmpty());

        const QString packages = m_files.filePath(QStringLiteral("usedonly"));
        QVERIFY(QDir().mkpath(packages));
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5));
        QApplication::sendEvent(m_page->clipWidget(doc), &click);
        // -2 matches no mode, so a dialog that never ran fails the comparison.
        int mode = -2;
        TopLevelDriver<ExportDocumentDialog> exporter([&packages, &mode](ExportDocumentDialog *d) {
            d->folderEdit()->setPath(packages);
            d->nameEdit()->setText(QStringLiteral("used"));
            mode = d->mode();
            d->done(1);
        });
        emit menuEntry(m_page.data(), QStringLiteral("Export project"))->clicked();
        QVERIFY(exporter.done());
        QCOMPARE(mode, int(DocumentsStorage::UsedOnly));
        QStringList names;
        ProjectPackage package;
        QVERIFY(package.open(packages + QStringLiteral("/used.qpk"), false));
        // The entry that is current after open is read before nextEntry is called, so the first
        // entry is counted too.
        do
            names << package.entryName();
        while (package.nextEntry());
        package.close();
        QVERIFY2(names.contains(main) && names.contains(overlay), qPrintable(names.join(' ')));
        QVERIFY(!names.contains(unused));
    }

    // A file that is not a package is imported into a folder that holds a non-empty "bad". The
    // import must fail with one box, add no project and leave no new folder behind. A chosen empty
    // folder must still exist after the failure.
    void failedImportLeavesNoFolder()
    {
        const QString bad = m_files.filePath(QStringLiteral("bad.qpk"));
        QVERIFY(writeFile(bad, "not a package"));
        const QString target = m_files.filePath(QStringLiteral("failed"));
        QVERIFY(QDir().mkpath(target + "/bad"));
        QVERIFY(writeFile(target + "/bad/keep", "user"));
        const int count = storage()->allDocuments().size();
        QVERIFY(importThroughPage(bad, target));
        QCOMPARE(storage()->allDocuments().size(), count);
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"bad"});
        QCOMPARE(m_storageUi.boxes.size(), 1);

        // A chosen empty folder stays when the import fails.
        const QString empty = m_files.filePath(QStringLiteral("emptytarget"));
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(importThroughPage(bad, empty));
        QVERIFY(QFileInfo(empty).isDir());
    }

    void screenshots()
    {
        // The device pixel ratio, rounded, names the sheet; for example, 2x.
        const QString ratio = QString::number(qRound(m_page->devicePixelRatioF())) + "x";
        QList<QPixmap> shots;
        VorWidget::setBackgroundColor(
            m_page.data(), VorUi::instance()->mainWindow()->palette().color(QPalette::Window));
        VorWidget::setBackgroundColor(m_page->contentWidget(), VorStyle::instance()->color(1011));
        // The first shot is the empty page.
        shots << m_page->grab();
        const QStringList titles = {"Summer at the sea", "Birthday",
                                    "A very long project title "
                                    "that does not fit",
                                    "Old trip"};
        // Two projects today, one yesterday and one a month back. Subtracting i seconds keeps
        // projects of the same day in a fixed order.
        const QList<int> daysAgo = {0, 0, 1, 30};
        QList<Document *> docs;
        for (int i = 0; i < titles.size(); ++i) {
            Document *doc = storage()->createDocument(Enums::Simple);
            doc->setTitle(titles.at(i));
            doc->setModifiedTime(QDateTime::currentDateTime().addDays(-daysAgo.at(i)).addSecs(-i));
            docs << doc;
        }
        ThumbnailParams caption;
        caption.clipType = Enums::ColorClip;
        caption.brush = QBrush(QColor(40, 90, 160));
        caption.libraryUuid = QStringLiteral("{shot-color}");
        // A caption with a line break, on a colour preview.
        caption.title = QStringLiteral("Our summer\nat the sea");
        docs[0]->setThumbnailParams(caption);
        docs[0]->setDurations(StorageTest::sec(83), StorageTest::sec(83));
        const QString exportedVideo = m_files.filePath(QStringLiteral("shot.mp4"));
        QVERIFY(writeFile(exportedVideo, "video"));
        docs[1]->setSize(QSize(1920, 1080));
        docs[1]->setLastExportedPath(exportedVideo);
        m_page.reset(new MyVideosLibrary);
        m_page->applyStyle();
        // The main window's look around its pages.
        VorWidget::setBackgroundColor(
            m_page.data(), VorUi::instance()->mainWindow()->palette().color(QPalette::Window));
        VorWidget::setBackgroundColor(m_page->contentWidget(), VorStyle::instance()->color(1011));
        m_page->resize(900, 760);
        emit storage()->storageChanged(storage()->allDocuments());
        m_page->show();
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.data(), TestWaits::kCeilingMs));
        m_page->clipWidget(docs[2])->setChecked(true);
        // Gives queued repaints a moment before the grab.
        QTest::qWait(50);
        // The filled page goes first on the sheet.
        shots.prepend(m_page->grab());

        MyVideosClipWidget *card = m_page->clipWidget(docs[1]);
        card->focusTitle();
        QTRY_COMPARE(QApplication::focusWidget(), card->titleEdit());
        card->titleEdit()->selectAll();
        QTest::qWait(50);
        shots << card->grab();

        ExportDocumentDialog exporter(QStringLiteral("Summer at the sea"), m_page.data());
        // Free space is reported as 300 MiB against 700 MiB for the full export and 120 MiB for
        // used-only, so the dialog is drawn with fixed figures.
        VolumeSpace::setSource([](const QString &) { return qint64(300) << 20; });
        exporter.setModeSizes({{DocumentsStorage::Full, qint64(700) << 20},
                               {DocumentsStorage::UsedOnly, qint64(120) << 20}});
        exporter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&exporter, TestWaits::kCeilingMs));
        QTest::qWait(50);
        shots << exporter.grab();
        exporter.hide();
        const QString package = m_files.filePath(QStringLiteral("Summer at the sea.qpk"));
        QVERIFY(writeFile(package, QByteArray(1 << 20, 'x')));
        ImportDocumentDialog importer(package, m_page.data());
        // Only 1000 bytes are free for a 1 MiB package.
        VolumeSpace::setSource([](const QString &) { return qint64(1000); });
        importer.folderEdit()->setPath(m_files.path());
        importer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&importer, TestWaits::kCeilingMs));
        QTest::qWait(50);
        shots << importer.grab();
        importer.hide();
        // An empty Source is set back once both dialogs are done.
        VolumeSpace::setSource(VolumeSpace::Source());

        int width = 0;
        int height = 0;
        const double dpr = shots.first().devicePixelRatio();
        for (const QPixmap &shot : qAsConst(shots)) {
            // Shots are placed side by side with 20 pixels between them, and the sheet is as tall
            // as the tallest shot.
            width += shot.width() + 20;
            height = qMax(height, shot.height());
        }
        QImage sheet(width, height, QImage::Format_RGB32);
        // Magenta shows the gaps and any area that no shot covers.
        sheet.fill(QColor(255, 0, 255));
        QPainter painter(&sheet);
        int x = 0;
        for (QPixmap shot : qAsConst(shots)) {
            // Drawn at one pixel per device pixel, so each shot keeps its physical size.
            shot.setDevicePixelRatio(1);
            painter.drawPixmap(x, 0, shot);
            x += shot.width() + 20;
        }
        painter.end();
        QVERIFY(dpr > 0);
        const QString file = QStringLiteral(VVE_SHEET_DIR "/myvideos_sheet_%1.png").arg(ratio);
        QVERIFY(sheet.save(file));
        qInfo() << "Sheet:" << file;
    }

private:
    // The page's import: the package chosen in the file dialog, the folder in the import dialog.
    bool importThroughPage(const QString &package, const QString &folder)
    {
        // Picks the package in the file dialog and accepts it.
        TopLevelDriver<QFileDialog> chooser([&package](QFileDialog *dialog) {
            dialog->selectFile(package);
            static_cast<QDialog *>(dialog)->accept();
        });
        // Sets the import folder and confirms.
        TopLevelDriver<ImportDocumentDialog> importer([&folder](ImportDocumentDialog *dialog) {
            dialog->folderEdit()->setPath(folder);
            dialog->done(1);
        });
        emit m_page->importButton()->clicked();
        // True only when the import dialog came up within the time limit and the file dialog was
        // answered too.
        return QTest::qWaitFor([&importer] { return importer.done(); }, TestWaits::kCeilingMs) &&
               chooser.done();
    }

    // A temporary folder for packages, faked exports and decoded frames.
    QTemporaryDir m_files;
    // The page under test, replaced in init and in several tests.
    QScopedPointer<MyVideosLibrary> m_page;
    // Collects the storage boxes; init clears them.
    QuietStorageUi m_storageUi;
    UrlCatcher m_urls;
};

VVE_MYVIDEOS_TEST_MAIN(TestMyVideosLibrary, "Vve MyVideos Library Test")

#include "tst_myvideoslibrary.moc"
