/*
 * Tests MediaFolderModel as exposed by MediaLibraryModel::folderModel(). Folders supplied by a
 * repository are read-only and labelled with their item counts. Folders made with insertRows each
 * get their own uuid, the title "New Folder", and editable, drop-enabled flags. Renaming goes
 * through TitleRole or EditRole. removeRows drops a folder but keeps its items, while removeFolder
 * drops the items as well.
 */
#include "repositories/effectrepository.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafoldermodel.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Builds a minimal video item with the given uuid and folders for seeding a library through
// mergeItems.
MediaLibraryItem itemIn(const QString &uuid, const QStringList &folders)
{
    MediaLibraryItem item;
    item.type = Enums::VideoClip;
    item.uuid = uuid;
    item.folders = folders;
    return item;
}

} // namespace

class TestMediaFolderModel : public QObject
{
    Q_OBJECT

private slots:
    void repositoryFolders()
    {
        MediaLibraryModel library;
        // The tester is attached before setRepository, so the folder change that follows is
        // checked too.
        QAbstractItemModelTester tester(library.folderModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        EffectRepository repository;
        library.setRepository(&repository);
        MediaFolderModel *folders = library.folderModel();
        // EffectRepository gives three folders, with Favorites at row 1.
        QCOMPARE(folders->rowCount(), 3);
        const QModelIndex general = folders->indexOfUuid(EffectsGeneralFolderUuid);
        const int inGeneral = library.itemCountInFolder(EffectsGeneralFolderUuid);
        QVERIFY(inGeneral > 0);
        // Display text is the title followed by the item count in brackets; for example, 12 items
        // give "General (12)". TitleRole gives the plain title and ItemCountRole the bare count.
        QCOMPARE(general.data().toString(), QStringLiteral("General (%1)").arg(inGeneral));
        QCOMPARE(general.data(MediaLibraryModel::TitleRole).toString(), QStringLiteral("General"));
        QCOMPARE(general.data(MediaLibraryModel::ItemCountRole).toInt(), inGeneral);
        QCOMPARE(folders->indexOfUuid(FavoritesFolderUuid).row(), 1);
        QVERIFY(!folders->setData(general, "Renamed", Qt::EditRole)); // repository folders stay
        QCOMPARE(folders->flags(general), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Item roles such as ClipTypeRole give no value for a folder row.
        QVERIFY(!folders->data(general, MediaLibraryModel::ClipTypeRole).isValid());

        MediaLibraryModel project;
        MediaFileRepository files;
        project.setRepository(&files);
        // A library backed by MediaFileRepository has no Favorites folder.
        QVERIFY(!project.folderModel()->indexOfUuid(FavoritesFolderUuid).isValid());
    }

    void allFolderCountsItemsWithoutFolders()
    {
        MediaLibraryModel library;
        EffectRepository repository;
        library.setRepository(&repository);
        // An item with an empty folder list is still counted by the All folder, so its count
        // equals the library row count.
        library.mergeItems({itemIn("{loose}", {})});
        const QModelIndex all = library.folderModel()->indexOfUuid(AllFolderUuid);
        QCOMPARE(all.data(MediaLibraryModel::ItemCountRole).toInt(), library.rowCount());
    }

    void insertRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ok");
        // Two folders exist before each row runs. A valid row lies between 0 and 2 inclusive, with
        // 2 appending; 3 is past the end, and a count of 0 is rejected.
        QTest::newRow("append one") << 2 << 1 << true;
        QTest::newRow("three at front") << 0 << 3 << true;
        QTest::newRow("past the end") << 3 << 1 << false;
        QTest::newRow("negative row") << -1 << 1 << false;
        QTest::newRow("zero count") << 0 << 0 << false;
    }
    void insertRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, ok);
        MediaLibraryModel library;
        MediaFolderModel *folders = library.folderModel();
        QAbstractItemModelTester tester(folders,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(folders->insertRows(0, 2));
        QCOMPARE(folders->insertRows(row, count), ok);
        // A rejected insert must leave the two starting folders untouched.
        if (!ok) {
            QCOMPARE(folders->rowCount(), 2);
            return;
        }
        QCOMPARE(folders->rowCount(), 2 + count);
        // Every inserted row is a folder of its own.
        QSet<QString> uuids;
        for (const MediaFolder &f : folders->folders())
            uuids.insert(f.uuid);
        // Each inserted folder has its own uuid, so the set is as large as the row count.
        QCOMPARE(uuids.size(), folders->rowCount());
        // The row at `row` is the first inserted folder. It takes the default title and, unlike
        // repository folders, is editable and accepts drops.
        const QModelIndex fresh = folders->index(row, 0);
        QCOMPARE(fresh.data(Qt::EditRole).toString(), QStringLiteral("New Folder"));
        QCOMPARE(folders->flags(fresh), Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                                            Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    }

    void renameAnnouncesEvenWhenSame()
    {
        MediaLibraryModel library;
        MediaFolderModel *folders = library.folderModel();
        folders->insertRows(0, 1);
        QSignalSpy changed(folders, &QAbstractItemModel::dataChanged);
        const QModelIndex index = folders->index(0, 0);
        // Setting the current default title still succeeds and emits exactly one dataChanged
        // naming TitleRole.
        QVERIFY(
            folders->setData(index, QStringLiteral("New Folder"), MediaLibraryModel::TitleRole));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(),
                 QVector<int>{MediaLibraryModel::TitleRole});
        QVERIFY(folders->setData(index, QStringLiteral("Trips"), Qt::EditRole));
        // The tool tip follows the title set through EditRole; DisplayRole is refused for writing.
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Trips"));
        QVERIFY(!folders->setData(index, QStringLiteral("x"), Qt::DisplayRole));
    }

    void removeRowsKeepsItemsRemoveFolderDropsThem()
    {
        MediaLibraryModel library;
        MediaFolderModel *folders = library.folderModel();
        QAbstractItemModelTester tester(folders,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        folders->insertRows(0, 2);
        const QString first = folders->folders().at(0).uuid;
        const QString second = folders->folders().at(1).uuid;
        library.mergeItems(
            {itemIn("{a}", {first}), itemIn("{b}", {second}), itemIn("{c}", {second})});
        // Only rows 0 and 1 exist, so removing two rows from row 1 fails.
        QVERIFY(!folders->removeRows(1, 2));
        QVERIFY(folders->removeRows(0, 1));
        // removeRows took the first folder away, but all three items remain.
        QCOMPARE(library.rowCount(), 3);
        // Removing the second folder also drops {b} and {c}, leaving {a} alone.
        folders->removeFolder(second);
        QCOMPARE(folders->rowCount(), 0);
        QCOMPARE(library.rowCount(), 1);
        QCOMPARE(library.itemAt(library.index(0, 0)).uuid, QStringLiteral("{a}"));
    }
};

int main(int argc, char **argv)
{
    // Standard paths point at test locations, so nothing touches a real user's settings or data.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    TestMediaFolderModel tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_mediafoldermodel.moc"
