#include "myvideostestsupport.h"
#include "ui/properties/doctitlelineedit.h"

#include <QPointer>
#include <QSignalSpy>

using namespace MyVideosTest;

namespace {

// Counts the edits listening to a project's title.
class ProbeDocument : public Document
{
public:
    using Document::Document;
    int titleListeners() const { return receivers(SIGNAL(titleChanged(QString))); }
};

void rename(DocTitleLineEdit &edit, const QString &title)
{
    edit.setText(title);
    emit edit.editingFinished();
}

} // namespace

// The in-place project title of the title bar and the project cards.
class TestDocTitleLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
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
        QVERIFY(!edit.isEnabled());
        QVERIFY(edit.text().isEmpty());
        edit.setDocument(&a);
        edit.setDocument(&a);
        QCOMPARE(a.titleListeners(), 1);
        edit.setDocument(&b);
        QCOMPARE(a.titleListeners(), 0);
        QCOMPARE(b.titleListeners(), 1);
        a.setTitle(QStringLiteral("A renamed elsewhere"));
        QCOMPARE(edit.text(), QStringLiteral("B"));
        QVERIFY(edit.isEnabled());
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
        titleBar.setCursorPosition(titleBar.text().size());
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
        rename(edit, typed.isEmpty() ? doc->title() : typed);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        raw.close();
        QFETCH(bool, written);
        QCOMPARE(!bytes.endsWith("\n  \n"), written);
        const QJsonObject after = readJson(file);
        QCOMPARE(after.value(QStringLiteral("Library")), before.value(QStringLiteral("Library")));
        QCOMPARE(after.value(QStringLiteral("Timeline")), before.value(QStringLiteral("Timeline")));
        QCOMPARE(after.value(QStringLiteral("Meta")).toObject().value(QStringLiteral("Title")),
                 QJsonValue(written ? typed : doc->title()));
    }

    void projectGoneWhileShown()
    {
        QPointer<Document> doc = storage()->createDocument(Enums::Simple);
        DocTitleLineEdit edit;
        edit.setDocument(doc);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestWaits::kCeilingMs));
        QVERIFY(edit.isEnabled());
        storage()->removeDocument(doc);
        delete doc.data();
        QVERIFY(edit.text().isEmpty());
        QVERIFY(!edit.isEnabled());
        QCOMPARE(edit.document(), nullptr);
        QTest::keyClicks(&edit, QStringLiteral("typed"));
        emit edit.editingFinished();
        QVERIFY(edit.text().isEmpty());
    }
};

VVE_MYVIDEOS_TEST_MAIN(TestDocTitleLineEdit, "Vve Title Edit Test")

#include "tst_doctitlelineedit.moc"
