/*
 * Tests MediaLibraryModel apart from importing: lookups and merges with a MediaFileRepository,
 * removal of used and unused items, which roles setData accepts and which roles dataChanged then
 * names, favourites, folder assignment, removing a folder's items, refresh, tool tips, and the
 * audio effect list. Items come from the DocTest::item helpers, and QAbstractItemModelTester
 * checks the model contract where it is attached.
 */
#include "../../document/common/doctestsupport.h"
#include "repositories/basemediarepository.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafoldermodel.h"
#include "repositories/mediafolderuuids.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestMediaLibraryModel : public QObject
{
    Q_OBJECT

private slots:
    void lookups()
    {
        MediaLibraryModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        MediaFileRepository repository;
        model.setRepository(&repository);
        QCOMPARE(model.rowCount(), 53); // colours, silence, stickers
        // The stickers' pictures are compiled in: they are no media of the project.
        QCOMPARE(model.refreshFileInfos(false), qint64(0));
        QCOMPARE(model.itemByUuid(SilenceItemUuid).type, Enums::AudioClip);
        // An unknown uuid gives an UndefinedClip item and an invalid index; an invalid index gives
        // the same kind of item.
        QCOMPARE(model.itemByUuid("{none}").type, Enums::UndefinedClip);
        QVERIFY(!model.indexOfUuid("{none}").isValid());
        QCOMPARE(model.itemAt(QModelIndex()).type, Enums::UndefinedClip);

        MediaLibraryItem video = DocTest::item(Enums::VideoClip, "{v}", DocTest::sec(2));
        model.mergeItems({video, video});
        QCOMPARE(model.rowCount(), 55); // two new items with one uuid are both appended
        video.title = "renamed";
        model.mergeItems({video});
        // Merging an item whose uuid is already present updates a row in place rather than
        // appending one.
        QCOMPARE(model.rowCount(), 55);
        QCOMPARE(model.index(54, 0).data().toString(), QStringLiteral("renamed")); // later row wins
        QCOMPARE(model.index(53, 0).data(MediaLibraryModel::ClipTypeRole).toInt(), 2);
        // DurationRole returns the Time the item was built with.
        QCOMPARE(model.index(53, 0).data(MediaLibraryModel::DurationRole).value<Time>(),
                 DocTest::sec(2));
        // Row 0 is a colour item, so duration, item count and drop roles give no value for it.
        QVERIFY(!model.index(0, 0).data(MediaLibraryModel::DurationRole).isValid());
        QVERIFY(!model.index(0, 0).data(MediaLibraryModel::ItemCountRole).isValid());
        QVERIFY(!model.index(0, 0).data(MediaLibraryModel::AcceptsDropsRole).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid()); // colours have no icon
        // The All folder counts every row.
        QCOMPARE(model.itemCountInFolder(AllFolderUuid), model.rowCount());
    }

    void removal()
    {
        MediaLibraryModel model;
        MediaLibraryItem used = DocTest::item(Enums::VideoClip, "{used}");
        used.isUsed = true;
        model.mergeItems({used, DocTest::item(Enums::PhotoClip, "{free}")});
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // A used item is not deleted; it moves to the removed-items folder and stays a row.
        model.removeByUuid("{used}");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.itemByUuid("{used}").folders, QStringList{RemovedItemsFolderUuid});
        // An unused item's row goes at once.
        model.removeByUuid("{free}");
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.setData(model.indexOfUuid("{used}"), false, MediaLibraryModel::IsUsedRole));
        // Clearing IsUsed on a removed item deletes it only later, not within setData; QTRY waits
        // for that through the event loop.
        QCOMPARE(model.rowCount(), 1);
        QTRY_COMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 2);
    }

    void settableRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVector<int>>("announced");
        const QDateTime when(QDate(2020, 1, 2), QTime(3, 4));
        // The Rename permission governs title edits and the editable flag. Writing an unchanged
        // value returns false with no signal, which shows EffectOrderRole starts at -1 and
        // CanPlaceOnTimelineRole at false. Hover roles also name DecorationRole, ClipTypeRole is
        // read-only, and FilePathRole is always accepted.
        QTest::newRow("title without Rename")
            << int(Qt::EditRole) << QVariant("x") << false << false << QVector<int>{};
        QTest::newRow("title with Rename")
            << int(MediaLibraryModel::TitleRole) << QVariant("x") << true << true
            << QVector<int>{MediaLibraryModel::TitleRole};
        QTest::newRow("same title")
            << int(Qt::EditRole) << QVariant("clip") << true << false << QVector<int>{};
        QTest::newRow("time added")
            << int(MediaLibraryModel::TimeAddedRole) << QVariant(when) << false << true
            << QVector<int>{MediaLibraryModel::TimeAddedRole};
        QTest::newRow("place on timeline same")
            << int(MediaLibraryModel::CanPlaceOnTimelineRole) << QVariant(false) << false << false
            << QVector<int>{};
        QTest::newRow("remove") << int(MediaLibraryModel::CanRemoveRole) << QVariant(true) << false
                                << true << QVector<int>{MediaLibraryModel::CanRemoveRole};
        QTest::newRow("hover start")
            << int(MediaLibraryModel::HoverStartRole) << QVariant(qint64(1234)) << false << true
            << QVector<int>{MediaLibraryModel::HoverStartRole, Qt::DecorationRole};
        QTest::newRow("hover preview")
            << int(MediaLibraryModel::HoverPreviewEnabledRole) << QVariant(false) << false << true
            << QVector<int>{MediaLibraryModel::HoverPreviewEnabledRole, Qt::DecorationRole};
        QTest::newRow("effect order")
            << int(MediaLibraryModel::EffectOrderRole) << QVariant(3) << false << true
            << QVector<int>{MediaLibraryModel::EffectOrderRole};
        QTest::newRow("same effect order") << int(MediaLibraryModel::EffectOrderRole)
                                           << QVariant(-1) << false << false << QVector<int>{};
        QTest::newRow("read-only type") << int(MediaLibraryModel::ClipTypeRole) << QVariant(4)
                                        << false << false << QVector<int>{};
        QTest::newRow("file path always")
            << int(MediaLibraryModel::FilePathRole) << QVariant("/tmp/x.mp4") << false << true
            << QVector<int>{MediaLibraryModel::FilePathRole};
    }
    void settableRoles()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, rename);
        QFETCH(bool, ok);
        QFETCH(QVector<int>, announced);
        MediaLibraryModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        MediaLibraryItem item = DocTest::item(Enums::VideoClip, "{v}");
        item.title = "clip";
        item.permission.Rename = rename;
        model.mergeItems({item});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex index = model.index(0, 0);
        QCOMPARE(model.setData(index, value, role), ok);
        // A successful write emits exactly one dataChanged; a refused one emits none.
        QCOMPARE(changed.count(), ok ? 1 : 0);
        if (ok) {
            // The third argument of dataChanged is the list of changed roles.
            QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), announced);
            // A file path is stored in absolute form.
            if (role == MediaLibraryModel::FilePathRole)
                QCOMPARE(index.data(role).toString(),
                         QFileInfo(value.toString()).absoluteFilePath());
            else
                QCOMPARE(index.data(role), value);
        }
        // The editable flag follows only the Rename permission, whatever the write returned.
        QCOMPARE(bool(model.flags(index) & Qt::ItemIsEditable), rename);
        // An invalid index is refused for every role.
        QVERIFY(!model.setData(QModelIndex(), value, role));
    }

    void favourites()
    {
        MediaLibraryModel model;
        model.mergeItems({DocTest::item(Enums::EffectClip, "{e}")});
        QSignalSpy favourites(&model, &MediaLibraryModel::favoritesChanged);
        const QModelIndex index = model.index(0, 0);
        QVERIFY(model.setData(index, true, MediaLibraryModel::FavoriteRole));
        // Marking an item favourite twice fails the second time, since the folder is already
        // listed.
        QVERIFY(!model.setData(index, true, MediaLibraryModel::FavoriteRole));
        QCOMPARE(model.itemAt(index).folders, QStringList{FavoritesFolderUuid});
        // Adds a second Favorites entry directly, bypassing setData.
        model.items()[0].folders.append(FavoritesFolderUuid); // duplicates are possible
        QVERIFY(model.setData(index, false, MediaLibraryModel::FavoriteRole));
        // Unmarking removes every Favorites entry, duplicates included.
        QVERIFY(model.itemAt(index).folders.isEmpty());
        // favoritesChanged fires once for each successful change.
        QCOMPARE(favourites.count(), 2);
    }

    void setItemFolder()
    {
        MediaLibraryModel model;
        MediaLibraryItem item = DocTest::item(Enums::VideoClip, "{v}");
        item.folders = QStringList{MediaFolderUuid, "{x}"};
        model.mergeItems({item});
        QSignalSpy changed(&model, &MediaLibraryModel::itemFolderChanged);
        model.setItemFolder(1, "{v}", "{x}", false); // already listed, not a move: nothing
        QCOMPARE(changed.count(), 0);
        model.setItemFolder(2, "{v}", ColorSamplesFolderUuid, true);
        // With true, "{x}" is replaced and the media folder is kept.
        QCOMPARE(model.itemByUuid("{v}").folders,
                 (QStringList{MediaFolderUuid, ColorSamplesFolderUuid}));
        model.setItemFolder(2, "{v}", ColorSamplesFolderUuid, false);
        // With false, the list becomes the target folder alone.
        QCOMPARE(model.itemByUuid("{v}").folders, QStringList{ColorSamplesFolderUuid});
        model.setItemFolder(2, "{v}", ColorSamplesFolderUuid,
                            false); // announced even when the same
        // Three signals, one from each call after the first; an unknown uuid adds none.
        QCOMPARE(changed.count(), 3);
        model.setItemFolder(2, "{none}", ColorSamplesFolderUuid, false);
        QCOMPARE(changed.count(), 3);
    }

    void removeItemsOfFolderAndRefresh()
    {
        MediaLibraryModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVector<MediaLibraryItem> items;
        for (int i = 0; i < 5; ++i) {
            MediaLibraryItem item = DocTest::item(Enums::EffectClip, QStringLiteral("{%1}").arg(i));
            // Items 1 to 3 go into "{f}", and items 0 and 4 into "{g}".
            item.folders = QStringList{i >= 1 && i <= 3 ? "{f}" : "{g}"};
            item.effectOrder = i;
            items.append(item);
        }
        model.mergeItems(items);
        model.refreshAll();
        // refreshAll resets each item's effectOrder to -1.
        for (const MediaLibraryItem &item : model.items())
            QCOMPARE(item.effectOrder, -1);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.removeItemsOfFolder("{f}");
        QCOMPARE(model.rowCount(), 2);
        // Each removed item gives its own rowsRemoved signal, and {0} and {4} remain in order.
        QCOMPARE(removed.count(), 3);
        QCOMPARE(model.itemAt(model.index(1, 0)).uuid, QStringLiteral("{4}"));
    }

    void toolTips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.mp4");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A real 2048-byte file lets the tool tip report a file size.
        file.write(QByteArray(2048, 'x'));
        file.close();
        MediaLibraryModel model;
        MediaLibraryItem present =
            DocTest::item(Enums::VideoClip, "{p}", DocTest::sec(65), QSize(1920, 1080));
        present.fileInfo = QFileInfo(path);
        MediaLibraryItem missing = DocTest::item(Enums::VideoClip, "{m}");
        missing.fileInfo = QFileInfo(dir.filePath("gone.mp4"));
        MediaLibraryItem color = DocTest::item(Enums::ColorClip, "{c}");
        color.untranslatedTitle = "Red";
        model.mergeItems({present, missing, color, DocTest::item(Enums::EffectClip, "{e}")});
        const QString tip = model.index(0, 0).data(Qt::ToolTipRole).toString();
        const QStringList lines = tip.split('\n');
        // An existing video's tip has four lines: path, file size, image size and duration.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QDir::toNativeSeparators(path));
        QVERIFY(lines.at(1).startsWith("File size: "));
        QCOMPARE(lines.at(2), QStringLiteral("Image size: 1920") + QChar(0x00D7) + "1080");
        const auto parts = DocTest::sec(65).toButtonString();
        // The duration line joins the two parts of Time::toButtonString with a dot.
        QCOMPARE(lines.at(3), "Duration: " + parts.first + "." + parts.second);
        // A missing file shows only its path, a colour its title, and an effect nothing.
        QCOMPARE(model.index(1, 0).data(Qt::ToolTipRole).toString(),
                 QDir::toNativeSeparators(dir.filePath("gone.mp4")));
        QCOMPARE(model.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Red"));
        QCOMPARE(model.index(3, 0).data(Qt::ToolTipRole).toString(), QString());

        MediaLibraryModel::setDiagnosticToolTips(true);
        const QString diagnostic = model.index(2, 0).data(Qt::ToolTipRole).toString();
        // Diagnostic mode is static, so it is switched back before anything else runs.
        MediaLibraryModel::setDiagnosticToolTips(false);
        QVERIFY(diagnostic.startsWith("Type:\t\t"));
        QVERIFY(diagnostic.contains("\nUuid:\t\t{c}"));
        // An item with no permissions leaves the Permissions field empty.
        QVERIFY(diagnostic.contains("\nPermissions:\t\n"));
    }

    void audioEffects()
    {
        const auto effects = BaseMediaRepository::audioEffects();
        // Five (uuid, name) pairs; the first is the no-effect entry.
        QCOMPARE(effects.size(), 5);
        QCOMPARE(effects.first().first, NoAudioEffectUuid);
        QCOMPARE(effects.last().second, QStringLiteral("Robot voice"));
        const MediaLibraryItem created = MediaLibraryItem::create();
        // create() grants Play and ShowInShell and gives each call a new uuid.
        QVERIFY(created.permission.Play && created.permission.ShowInShell);
        QVERIFY(created.uuid != MediaLibraryItem::create().uuid);
    }
};

VVE_DOCUMENT_TEST_MAIN(TestMediaLibraryModel)
#include "tst_medialibrarymodel.moc"
