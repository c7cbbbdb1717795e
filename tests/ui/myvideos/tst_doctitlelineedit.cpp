/*
 * Checks DocTitleLineEdit, the line edit that shows one project's title and writes a typed title
 * back to storage when editing finishes. ProbeDocument counts the connections on titleChanged, so
 * binding can be checked for doubled or leftover connections. rename() types a title and commits
 * it. RecordingStorageUi records the message boxes that storage raises while it lives, and
 * listedTitle loads a second, fresh storage to read what is saved on disk. All tests share the
 * program's storage(), so cleanup removes every project it lists after each test.
 */
#include "../../common/filesizelimit.h"
#include "myvideostestsupport.h"
#include "project/storageui.h"
#include "shared/fileutils.h"
#include "ui/properties/doctitlelineedit.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>

using namespace MyVideosTest;

namespace {

// Counts the edits listening to a project's title.
class ProbeDocument : public Document
{
public:
    using Document::Document;
    // receivers() is protected in QObject, which is why this subclass exists; with the SIGNAL()
    // string it returns how many connections titleChanged has. The count is 1 when exactly one
    // edit follows the project.
    int titleListeners() const { return receivers(SIGNAL(titleChanged(QString))); }
};

void rename(DocTitleLineEdit &edit, const QString &title)
{
    // setText only changes the shown text. Emitting editingFinished, the signal QLineEdit sends on
    // Enter or on focus loss, is what makes the edit take the title, so the tests need no focus or
    // key events.
    edit.setText(title);
    emit edit.editingFinished();
}

// The storage's boxes, answered without windows.
class RecordingStorageUi : public StorageUi
{
public:
    // Installs itself as the StorageUi instance when constructed and clears it when destroyed, so
    // the recorder answers only within the scope of the test that declares it.
    RecordingStorageUi() { StorageUi::setInstance(this); }
    ~RecordingStorageUi() override { StorageUi::setInstance(nullptr); }
    // Keeps only the box text and answers 0 to every box, so each failure shows up as one entry in
    // boxes and no window opens.
    int messageBox(const QString &text, const QString &, Icon, const QStringList &) override
    {
        boxes << text;
        return 0;
    }
    QStringList boxes;
};

// The title that a fresh start of the program lists for the project.
QString listedTitle(const QString &uuid)
{
    // A separate DocumentsStorage that loads from disk, so the answer reflects the saved file
    // rather than the Document objects held by storage().
    DocumentsStorage fresh;
    fresh.loadDocuments();
    for (Document *doc : fresh.allDocuments()) {
        if (doc->uuid() == uuid)
            return doc->title();
    }
    // A value that no title is expected to equal, so a project missing from the list fails the
    // comparison with a readable text.
    return QStringLiteral("<not listed>");
}

} // namespace

// The in-place project title of the title bar and the project cards.
class TestDocTitleLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The list is copied before anything is removed, since each removeDocument changes the
        // storage's own list.
        const auto docs = storage()->allDocuments();
        for (Document *doc : docs)
            storage()->removeDocument(doc);
    }

    void followsOnlyTheBoundProject()
    {
        ProbeDocument a;
        ProbeDocument b;
        a.setTitle(QStringLiteral("A"));
        b.setTitle(QStringLiteral("B"));
        DocTitleLineEdit edit;
        // An edit with no project is disabled and empty.
        QVERIFY(!edit.isEnabled());
        QVERIFY(edit.text().isEmpty());
        edit.setDocument(&a);
        // Binding the same project twice must not add a second connection; the count of 1 checked
        // next proves it.
        edit.setDocument(&a);
        QCOMPARE(a.titleListeners(), 1);
        edit.setDocument(&b);
        QCOMPARE(a.titleListeners(), 0);
        QCOMPARE(b.titleListeners(), 1);
        // A rename of the project that is no longer bound must not reach the edit, which still
        // shows B.
        a.setTitle(QStringLiteral("A renamed elsewhere"));
        QCOMPARE(edit.text(), QStringLiteral("B"));
        QVERIFY(edit.isEnabled());
        // Unbinding drops the connection, clears the text and disables the edit.
        edit.setDocument(nullptr);
        QCOMPARE(b.titleListeners(), 0);
        QVERIFY(edit.text().isEmpty());
        QVERIFY(!edit.isEnabled());
    }

    void outsideRenameShowsFromTheStart()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        DocTitleLineEdit card;
        DocTitleLineEdit titleBar;
        card.setDocument(doc);
        titleBar.setDocument(doc);
        // The cursor starts at the end. The later check for 0 therefore proves that the outside
        // rename moved it to the start, where a long title begins.
        titleBar.setCursorPosition(titleBar.text().size());
        // QLineEdit emits textChanged for setText too, so a count of 0 requires the title bar to
        // take the new text without emitting it.
        QSignalSpy textEdited(&titleBar, &QLineEdit::textChanged);
        rename(card, QStringLiteral("A long title typed on the card"));
        QCOMPARE(doc->title(), QStringLiteral("A long title typed on the card"));
        QCOMPARE(titleBar.text(), doc->title());
        QCOMPARE(titleBar.cursorPosition(), 0);
        // Shown without announcing an edit of its own.
        QCOMPARE(textEdited.size(), 0);
    }

    void renameWritesOnlyTheDescriptivePart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::newRow("new title") << QStringLiteral("Holiday") << true;
        QTest::newRow("same title") << QString() << false;
    }

    // Tells "no write" from "full rewrite" by appending a marker after the saved JSON: any rewrite
    // drops it, so a missing marker means the file was written. After a rewrite, Library and
    // Timeline must be unchanged and only Meta.Title may differ. Retyping the same title must
    // write nothing at all.
    void renameWritesOnlyTheDescriptivePart()
    {
        QFETCH(QString, typed);
        Document *doc = storage()->createDocument(Enums::Simple);
        const QString file = storage()->documentFilePath(doc);
        const QJsonObject before = readJson(file);
        QVERIFY(before.contains(QStringLiteral("Library")));
        QVERIFY(before.contains(QStringLiteral("Timeline")));
        // A trailing marker that any rewrite of the file drops.
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::Append));
        raw.write("\n  \n");
        raw.close();

        DocTitleLineEdit edit;
        edit.setDocument(doc);
        // An empty typed value means retyping the current title.
        rename(edit, typed.isEmpty() ? doc->title() : typed);
        // The file is read back only after writesLanded succeeds, so a write still under way is
        // not mistaken for no write.
        QVERIFY2(writesLanded(), "the rename to reach the disk");
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        raw.close();
        QFETCH(bool, written);
        // The marker is gone exactly when the row expects a write; for "same title" the file must
        // still end with it.
        QCOMPARE(!bytes.endsWith("\n  \n"), written);
        const QJsonObject after = readJson(file);
        QCOMPARE(after.value(QStringLiteral("Library")), before.value(QStringLiteral("Library")));
        QCOMPARE(after.value(QStringLiteral("Timeline")), before.value(QStringLiteral("Timeline")));
        QCOMPARE(after.value(QStringLiteral("Meta")).toObject().value(QStringLiteral("Title")),
                 QJsonValue(written ? typed : doc->title()));
    }

    // A rename is on disk when it is shown; when it cannot be written the old title stays and
    // the user is told.
    void renameIsSavedOrReported_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("saved");
        // "older" lists a project kept only in an earlier data folder, and "damaged" has a project
        // file that cannot be read, so its rename must fail.
        QTest::newRow("listed from an older folder") << QStringLiteral("older") << true;
        QTest::newRow("in the projects folder") << QStringLiteral("current") << true;
        QTest::newRow("unreadable project file") << QStringLiteral("damaged") << false;
    }

    // Saves "Before", sets up the row's case, then renames to "After". In the saved cases, After
    // must show in the project, in the edit and in a fresh load, with no box. In the damaged case,
    // Before must stay everywhere, one box must be raised and the file's bytes must be left as
    // they were.
    void renameIsSavedOrReported()
    {
        QFETCH(QString, project);
        QFETCH(bool, saved);
        Document *made = storage()->createDocument(Enums::Simple);
        made->setTitle(QStringLiteral("Before"));
        QVERIFY(storage()->saveDocument(made));
        QVERIFY2(writesLanded(), "the project to reach the disk");
        const QString uuid = made->uuid();
        // The project's folder under the current projects folder, named by its uuid; the "older"
        // case checks that this folder never appears.
        const QString rootFolder = storage()->rootFolderPath() + QLatin1Char('/') + uuid;
        QByteArray bytes;
        {
            QFile file(rootFolder + QStringLiteral("/document.json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The saved bytes are kept for two uses: to make the older copy, and, in the damaged
            // case, to compare the file after the failed rename.
            bytes = file.readAll();
        }
        Document *doc = made;
        if (project == QLatin1String("older")) {
            // As an earlier version left it: only in its older folder.
            storage()->removeDocument(made);
            const QString older =
                VorApplication::appDataDir() + QStringLiteral("/documents_v2/") + uuid;
            QVERIFY(QDir().mkpath(older));
            QVERIFY(writeFile(older + QStringLiteral("/document.json"), bytes));
            QVERIFY(!QFileInfo::exists(rootFolder));
            storage()->loadDocuments();
            doc = nullptr;
            // Keeps the last listed project with this uuid, or null if there is none.
            for (Document *listed : storage()->allDocuments())
                doc = listed->uuid() == uuid ? listed : doc;
            QVERIFY(doc);
            QCOMPARE(doc->filePath(), older + QStringLiteral("/document.json"));
        } else if (project == QLatin1String("damaged")) {
            // Cut-off JSON that cannot be read. bytes is updated so that the final check compares
            // against the damaged content.
            bytes = "{ cut off";
            QVERIFY(writeFile(doc->filePath(), bytes));
        }

        RecordingStorageUi ui;
        DocTitleLineEdit edit;
        edit.setDocument(doc);
        rename(edit, QStringLiteral("After"));
        const QString shown = saved ? QStringLiteral("After") : QStringLiteral("Before");
        QCOMPARE(doc->title(), shown);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(ui.boxes.size(), saved ? 0 : 1);
        if (saved) {
            QCOMPARE(listedTitle(uuid), shown);
        } else {
            QFile file(doc->filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
        if (project == QLatin1String("older")) {
            // Nothing half-made in the projects folder.
            QVERIFY(!QFileInfo::exists(rootFolder));
            // cleanup() only removes listed projects, so the older folder is deleted here before
            // the next row.
            FileUtils::removeFolder(VorApplication::appDataDir() + QStringLiteral("/documents_v2"));
        }
    }

    // A rename whose write fails on the disk, after the edit returned, takes the old title back
    // and tells the user once.
    void renameThatCannotBeWrittenIsTakenBack()
    {
        // Saved before the limit is set, so the only write left inside the limited block is the
        // rename.
        Document *doc = storage()->createDocument(Enums::Simple);
        doc->setTitle(QStringLiteral("Before"));
        QVERIFY(storage()->saveDocument(doc));
        // The settings the new project changed are saved while there is room: their failure
        // would be a report of its own.
        SettingsProvider::instance()->sync();
        QVERIFY2(writesLanded(), "the project and the settings to reach the disk");
        const QString uuid = doc->uuid();
        RecordingStorageUi ui;
        DocTitleLineEdit edit;
        edit.setDocument(doc);
        {
            // FileSizeLimit(0) is held only for this block, and isValid confirms it was set. The
            // rename is made and its failure awaited inside the block, since the box comes after
            // rename() has returned.
            FileSizeLimit limit(0);
            QVERIFY(limit.isValid());
            rename(edit, QStringLiteral("After"));
            QVERIFY2(writesLanded(), "the rename's write to end");
            // Waits up to 60 seconds because the report arrives once the write has run, not from
            // rename() itself.
            QTRY_VERIFY2_WITH_TIMEOUT(!ui.boxes.isEmpty(), "the rename's failure to be told",
                                      60000);
        }
        // Outside the block there is still exactly one box, so the failure is told once. The
        // project, the edit and a fresh load all show Before.
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.boxes.first().contains(QStringLiteral("could not be renamed")));
        QCOMPARE(doc->title(), QStringLiteral("Before"));
        QCOMPARE(edit.text(), QStringLiteral("Before"));
        QCOMPARE(listedTitle(uuid), QStringLiteral("Before"));
    }

    void projectGoneWhileShown()
    {
        // QPointer lets the test reach the project for the delete below after storage has let it
        // go.
        QPointer<Document> doc = storage()->createDocument(Enums::Simple);
        DocTitleLineEdit edit;
        edit.setDocument(doc);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestWaits::kCeilingMs));
        QVERIFY(edit.isEnabled());
        storage()->removeDocument(doc);
        // Deleting the project must unbind the edit on its own: the edit then reports no document
        // and is empty and disabled.
        delete doc.data();
        QVERIFY(edit.text().isEmpty());
        QVERIFY(!edit.isEnabled());
        QCOMPARE(edit.document(), nullptr);
        // Keys and editingFinished on the unbound, disabled edit leave it empty, and the edit must
        // not try to rename a project that is gone.
        QTest::keyClicks(&edit, QStringLiteral("typed"));
        emit edit.editingFinished();
        QVERIFY(edit.text().isEmpty());
    }
};

VVE_MYVIDEOS_TEST_MAIN(TestDocTitleLineEdit, "Vve Title Edit Test")

#include "tst_doctitlelineedit.moc"
