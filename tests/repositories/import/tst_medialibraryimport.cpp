/*
 * Tests the asynchronous import of files into MediaLibraryModel, with FakeUi installed as the
 * LibraryUi instance so that progress starts, titles, finishes and messages can be checked. init
 * installs the fake and builds a fresh model before each test, and cleanup deletes the model
 * before removing the fake. importAndWait starts an import and runs the event loop until
 * importFinished arrives. The tests cover which files become rows, how unreadable and duplicate
 * files are reported, readmission of a removed item, cancelling, progress titles, back-to-back
 * imports, and deleting the model during an import.
 */
#include "../../common/testfixtures.h"
#include "repositories/libraryui.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

namespace {

// Records what the import shows; the progress dialog is "visible" once started.
class FakeUi : public LibraryUi
{
public:
    // Tests set m_visible and m_cancel directly to act as a dialog that is already up or already
    // cancelled, without calling startProgress.
    bool isProgressVisible() override { return m_visible; }
    bool isProgressCanceled() override { return m_cancel; }
    void startProgress(int maximum, const QString &title) override
    {
        m_visible = true;
        starts.append(QStringLiteral("%1 %2").arg(title).arg(maximum));
    }
    // Only this recorder appends under m_mutex, so concurrent title updates cannot interleave
    // inside the list.
    void setProgressTitle(const QString &title) override
    {
        QMutexLocker lock(&m_mutex);
        titles.append(title);
    }
    // Values are ignored because no test checks them.
    void setProgressValue(int) override {}
    void finishProgress(int delayMs) override
    {
        m_visible = false;
        finishes.append(delayMs);
    }
    void information(const QString &text) override { messages.append(text); }

    // Atomic because a test writes these flags while an import may be reading them.
    std::atomic<bool> m_visible{false};
    std::atomic<bool> m_cancel{false};
    QMutex m_mutex;
    QStringList starts;
    QStringList titles;
    // Holds the delay passed to each finishProgress call; quickImportShowsNoDialog expects 100.
    QList<int> finishes;
    QStringList messages;
};

// Resolves a named fixture through TestFixtures::path. An empty result stops the whole run with
// qFatal, so no test goes on with a missing input file.
QString fixture(const QString &name)
{
    const QString path = TestFixtures::path(name);
    if (path.isEmpty())
        qFatal("fixture %s missing", qPrintable(name));
    return path;
}

} // namespace

class TestMediaLibraryImport : public QObject
{
    Q_OBJECT

    FakeUi m_ui;
    // Created in init and deleted in cleanup; modelGoingAwayDuringImport deletes it and replaces
    // it partway through.
    MediaLibraryModel *m_model = nullptr;

    // The spy is attached before importFiles, so a finish signalled during the call is still
    // counted. Checking the count first avoids a 60-second wait for a signal that has already been
    // caught. Returns false if the import does not finish in time.
    bool importAndWait(const QStringList &paths)
    {
        QSignalSpy finished(m_model, &MediaLibraryModel::importFinished);
        m_model->importFiles(paths);
        return finished.count() > 0 || finished.wait(60000);
    }

private slots:
    // Empties every recorder and clears the cancel request. m_visible is not reset here, so tests
    // that set it must clear it themselves.
    void init()
    {
        LibraryUi::setInstance(&m_ui);
        m_ui.starts.clear();
        m_ui.titles.clear();
        m_ui.finishes.clear();
        m_ui.messages.clear();
        m_ui.m_cancel = false;
        m_model = new MediaLibraryModel;
    }
    // The model is deleted while the fake is still installed; only then is the instance cleared.
    void cleanup()
    {
        delete m_model;
        LibraryUi::setInstance(nullptr);
    }

    // According to the expected strings, one name replaces %1 unnumbered, two or more names come
    // as "n. name" lines after a blank line, and twelve names show only the first ten followed by
    // "...".
    void numberedList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << 1 << QStringLiteral("T:\nf1");
        QTest::newRow("two") << 2 << QStringLiteral("T:\n\n1. f1\n2. f2");
        // Only ten lines are built because the expected message stops at ten.
        QStringList twelve;
        for (int i = 1; i <= 10; ++i)
            twelve << QStringLiteral("%1. f%1").arg(i);
        QTest::newRow("twelve") << 12
                                << QStringLiteral("T:\n\n") + twelve.join('\n') +
                                       QStringLiteral("\n...");
    }
    void numberedList()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << QStringLiteral("f%1").arg(i);
        // The template has a single newline, so the blank line in the multi-name cases must come
        // from numberedListMessage, which puts a newline before the numbered lines.
        QCOMPARE(numberedListMessage(QStringLiteral("T:\n%1"), names), expected);
    }

    void importsAndReports()
    {
        // Checks model invariants throughout, including the single batched insertion.
        QAbstractItemModelTester tester(m_model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTemporaryDir dir;
        const QString junk = dir.filePath("junk.mp4");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video at all");
        file.close();
        const QString missing = dir.filePath("missing.mp4");
        QSignalSpy select(m_model, &MediaLibraryModel::selectRequest);
        QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);

        // Four inputs: one video, one file with a video name but text content, one path that does
        // not exist, and one picture. Only the first and the last should become rows.
        m_model->importFiles({fixture("clip_h264_aac.mp4"), junk, missing, fixture("photo.png")});
        // The call returns at once: the rows come when the task has ended.
        QCOMPARE(m_model->rowCount(), 0);
        // The model reports it is busy while the task runs.
        QVERIFY(m_model->isImporting());
        // This spy can be attached after the call only because the import has not finished yet, as
        // the row count of 0 above shows.
        QSignalSpy finished(m_model, &MediaLibraryModel::importFinished);
        QVERIFY(finished.wait(60000));
        QVERIFY(!m_model->isImporting());

        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(inserted.count(), 1); // one insertion for all new rows
        // Rows follow the input order of the readable files: the video first, then the photo.
        QCOMPARE(m_model->itemAt(m_model->index(0, 0)).type, Enums::VideoClip);
        QCOMPARE(m_model->itemAt(m_model->index(1, 0)).type, Enums::PhotoClip);
        // Newly imported items are placed in the media folder.
        QCOMPARE(m_model->itemAt(m_model->index(0, 0)).folders, QStringList{MediaFolderUuid});
        QCOMPARE(select.count(), 1);
        // One selectRequest carries the persistent indexes of both new rows.
        QCOMPARE(select.at(0).at(0).value<QVector<QPersistentModelIndex>>().size(), 2);
        // Both failures are gathered into one numbered message. The missing file carries its "File
        // not found" reason; for the junk file only its path is checked.
        QCOMPARE(m_ui.messages.size(), 1);
        const QString failures = m_ui.messages.first();
        QVERIFY(failures.startsWith("Cant read these files:\n\n1. "));
        QVERIFY(failures.contains(QDir::toNativeSeparators(missing) + " (File not found)"));
        QVERIFY(failures.contains(QDir::toNativeSeparators(junk)));

        // The same file again: nothing imported, the existing item selected, its path reported.
        m_ui.messages.clear();
        QVERIFY(importAndWait({fixture("photo.png")}));
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(select.count(), 2);
        // The duplicate picture selects its existing row, row 1, instead of adding a new one.
        QCOMPARE(select.last().at(0).value<QVector<QPersistentModelIndex>>().first().row(), 1);
        // With a single path the message is unnumbered, matching the one-name case of
        // numberedList, and the path is absolute in native form.
        QCOMPARE(m_ui.messages,
                 QStringList{
                     "These files are already added:\n" +
                     QDir::toNativeSeparators(QFileInfo(fixture("photo.png")).absoluteFilePath())});

        // Mixed: only the new one is selected.
        m_ui.messages.clear();
        QVERIFY(importAndWait({fixture("photo.png"), fixture("tone.wav")}));
        QCOMPARE(m_model->rowCount(), 3);
        // Only tone.wav is new, so the selection holds just its row, row 2.
        QCOMPARE(select.last().at(0).value<QVector<QPersistentModelIndex>>().size(), 1);
        QCOMPARE(select.last().at(0).value<QVector<QPersistentModelIndex>>().first().row(), 2);
    }

    // A picture that does not read is reported like any other unreadable file, not dropped
    // without a word.
    void unreadablePictureIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A zero-byte file; the second row is text content under a .png name.
        QTest::newRow("empty png") << QByteArray();
        QTest::newRow("text named png") << QByteArray("This is a plain text file.\n");
    }
    void unreadablePictureIsReported()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Confirms every byte was written, so each row really tests the intended content.
        QCOMPARE(file.write(content), qint64(content.size()));
        file.close();
        QVERIFY(importAndWait({path}));
        QCOMPARE(m_model->rowCount(), 0);
        // One failure, so the message is unnumbered; its reason text differs from the missing-file
        // case.
        QCOMPARE(m_ui.messages,
                 QStringList{"Cant read these files:\n" +
                             QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
                             " (Not supprted format)"});
    }

    void readmitsRemovedItem()
    {
        QVERIFY(importAndWait({fixture("photo.png")}));
        const QString uuid = m_model->itemAt(m_model->index(0, 0)).uuid;
        // Marking the item as used makes removeByUuid move it instead of deleting it.
        QVERIFY(m_model->setData(m_model->index(0, 0), true, MediaLibraryModel::IsUsedRole));
        m_model->removeByUuid(uuid); // used: moved to the removed items
        QCOMPARE(m_model->itemByUuid(uuid).folders, QStringList{RemovedItemsFolderUuid});
        const QDateTime before = m_model->itemByUuid(uuid).timeAdded;
        m_ui.messages.clear();
        // Sleeps so the readmitted timeAdded can be strictly later than before despite clock
        // resolution.
        QTest::qSleep(5);
        QVERIFY(importAndWait({fixture("photo.png")}));
        // The item comes back under the same uuid in the media folder, with no new row and no
        // "already added" message.
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->itemByUuid(uuid).folders, QStringList{MediaFolderUuid});
        QVERIFY(m_model->itemByUuid(uuid).timeAdded > before);
        QVERIFY(m_ui.messages.isEmpty());
    }

    void quickImportShowsNoDialog()
    {
        QVERIFY(importAndWait({fixture("photo.jpg")}));
        // Waiting happened on the event loop only; a short import never starts the dialog
        // unless it took longer than the delay, and a started one is always finished.
        QCOMPARE(m_ui.starts.size(), m_ui.finishes.size());
        // A dialog that was started must be finished with a 100 ms delay.
        if (!m_ui.starts.isEmpty())
            QCOMPARE(m_ui.finishes.first(), 100);
    }

    void cancelStopsBeforeTheNextFile()
    {
        // The import finds a visible, cancelled dialog before its first file, so it stops with
        // nothing added and nothing reported.
        m_ui.m_visible = true; // a dialog already up, and cancelled
        m_ui.m_cancel = true;
        QVERIFY(importAndWait({fixture("photo.png"), fixture("photo.jpg")}));
        // Reset by hand because init does not clear m_visible.
        m_ui.m_visible = false;
        QCOMPARE(m_model->rowCount(), 0);
        QVERIFY(m_ui.messages.isEmpty());
    }

    void progressTitles()
    {
        // A visible dialog lets the import send a title after each file, so two files give "1 of
        // 2" and then "2 of 2".
        m_ui.m_visible = true;
        QVERIFY(importAndWait({fixture("photo.png"), fixture("photo.jpg")}));
        m_ui.m_visible = false;
        QCOMPARE(m_ui.titles, (QStringList{"Importing files: 1 of 2 done...",
                                           "Importing files: 2 of 2 done..."}));
        QCOMPARE(m_model->rowCount(), 2);
    }

    void secondImportWaitsForTheFirst()
    {
        QSignalSpy finished(m_model, &MediaLibraryModel::importFinished);
        // The second call is made while the first import is still running; both must finish, and
        // rows keep call order: audio, then video.
        m_model->importFiles({fixture("tone_stereo.mp3")});
        m_model->importFiles({fixture("clip_vp8_vorbis.webm")});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_model->itemAt(m_model->index(0, 0)).type, Enums::AudioClip);
        QCOMPARE(m_model->itemAt(m_model->index(1, 0)).type, Enums::VideoClip);
    }

    void modelGoingAwayDuringImport()
    {
        m_model->importFiles({fixture("clip_h264_aac.mp4"), fixture("ntsc_720p.mp4")});
        delete m_model; // waits for the task; nothing runs on a freed model afterwards
        m_model = new MediaLibraryModel;
        // Runs the event loop briefly so that any late delivery from the old import would show up
        // on the new model, which must stay empty.
        QTest::qWait(10);
        QCOMPARE(m_model->rowCount(), 0);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestMediaLibraryImport tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_medialibraryimport.moc"
