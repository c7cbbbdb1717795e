#include "../../document/common/doctestsupport.h"
#include "repositories/basemediarepository.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafolderuuids.h"

#include <QSignalSpy>
#include <QTest>

class TestMediaLibraryModel : public QObject
{
    Q_OBJECT

private slots:
    void lookups()
    {
        MediaLibraryModel model;
        MediaFileRepository repository;
        model.setRepository(&repository);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.itemByUuid(SilenceItemUuid).type, Enums::AudioClip);
        QCOMPARE(model.itemByUuid("{none}").type, Enums::UndefinedClip);
        QVERIFY(!model.indexOfUuid("{none}").isValid());
        QCOMPARE(model.itemAt(QModelIndex()).type, Enums::UndefinedClip);

        MediaLibraryItem video = DocTest::item(Enums::VideoClip, "{v}", DocTest::sec(2));
        model.mergeItems({video, video});
        QCOMPARE(model.rowCount(), 3); // two new items with one uuid are both appended
        video.title = "renamed";
        model.mergeItems({video});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("renamed")); // later row wins
        QCOMPARE(model.index(1, 0).data(MediaLibraryModel::ClipTypeRole).toInt(), 2);
        QCOMPARE(model.index(1, 0).data(MediaLibraryModel::DurationRole).value<Time>(),
                 DocTest::sec(2));
        QVERIFY(!model.index(0, 0).data(MediaLibraryModel::DurationRole).isValid());
        QVERIFY(!model.index(0, 0).data(MediaLibraryModel::ItemCountRole).isValid());
    }

    void removal()
    {
        MediaLibraryModel model;
        MediaLibraryItem used = DocTest::item(Enums::VideoClip, "{used}");
        used.isUsed = true;
        model.mergeItems({used, DocTest::item(Enums::PhotoClip, "{free}")});
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.removeByUuid("{used}");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.itemByUuid("{used}").folders, QStringList{RemovedItemsFolderUuid});
        model.removeByUuid("{free}");
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.setData(model.indexOfUuid("{used}"), false, MediaLibraryModel::IsUsedRole));
        QCOMPARE(model.rowCount(), 1);
        QTRY_COMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 2);
    }

    void audioEffects()
    {
        const auto effects = BaseMediaRepository::audioEffects();
        QCOMPARE(effects.size(), 5);
        QCOMPARE(effects.first().first, NoAudioEffectUuid);
        QCOMPARE(effects.last().second, QStringLiteral("Robot voice"));
        const MediaLibraryItem created = MediaLibraryItem::create();
        QVERIFY(created.permission.Play && created.permission.ShowInShell);
        QVERIFY(created.uuid != MediaLibraryItem::create().uuid);
    }
};

VVE_DOCUMENT_TEST_MAIN(TestMediaLibraryModel)
#include "tst_medialibrarymodel.moc"
