/*
 * Exercises the media library's sort-filter proxy over a five-item library model that is rebuilt
 * for each test. init fills the source model and attaches a new proxy, and cleanup deletes both.
 * Each test slot sets folder, excluded-folder, always-shown, clip-type or text filters, or a sort
 * type, and then compares the visible uuids in row order with a fixed list. A model tester watches
 * the proxy through a source removal and a filter reset. Signal spies count when change signals
 * fire and check which filter set is active.
 */
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a library item. An empty path leaves fileInfo at its default, and a negative ticks value
// adds no Duration property, so items can lack a file or a length. In init, {c} passes -1 and gets
// no duration, while {p} passes 0 and gets a zero Duration.
MediaLibraryItem item(const QString &uuid, Enums::ClipType type, const QStringList &folders,
                      const QString &title = QString(), const QString &path = QString(),
                      const QDateTime &added = QDateTime(), qint64 ticks = -1)
{
    MediaLibraryItem it;
    it.uuid = uuid;
    it.type = type;
    it.folders = folders;
    it.title = title;
    if (!path.isEmpty())
        it.fileInfo = QFileInfo(path);
    it.timeAdded = added;
    if (ticks >= 0)
        it.properties.insert("Duration", QVariant::fromValue(Time(ticks)));
    return it;
}

// Reads UuidRole from column 0 of every proxy row, top to bottom, so each comparison checks both
// which items pass and the order they come in.
QStringList visibleUuids(const QSortFilterProxyModel &proxy)
{
    QStringList uuids;
    for (int row = 0; row < proxy.rowCount(); ++row)
        uuids << proxy.index(row, 0).data(MediaLibraryModel::UuidRole).toString();
    return uuids;
}

} // namespace

class TestMediaLibraryProxyModel : public QObject
{
    Q_OBJECT

    MediaLibraryModel *m_library = nullptr;
    MediaLibraryProxyModel *m_proxy = nullptr;

private slots:
    void init()
    {
        m_library = new MediaLibraryModel(this);
        // Every time-added value is an offset from this moment: {c} at -5 s, {p} and {a} at 0, {v}
        // at +30 s and {x} at +100 s, which gives the time-added order expected in sorts_data.
        const QDateTime t0(QDate(2021, 5, 1), QTime(10, 0));
        // The insertion order {v}, {p}, {a}, {c}, {x} is the source order the expected lists refer
        // to. {a} sits in both {media} and {hidden}, {c} has no title or path, and {x} is in no
        // folder.
        m_library->mergeItems({
            item("{v}", Enums::VideoClip, {"{media}"}, "Beach", "/home/u/holiday/beach.mp4",
                 t0.addSecs(30), 50),
            item("{p}", Enums::PhotoClip, {"{media}"}, "apple", "/home/u/pics/apple.png", t0, 0),
            item("{a}", Enums::AudioClip, {"{media}", "{hidden}"}, "Zebra song",
                 "/home/u/zebra.mp3", t0, 90),
            item("{c}", Enums::ColorClip, {"{colors}"}, QString(), QString(), t0.addSecs(-5), -1),
            item("{x}", Enums::UndefinedClip, {}, "odd", QString(), t0.addSecs(100), 10),
        });
        // Created after the library is filled, in every init, so each slot starts with default
        // filters and the default sort.
        m_proxy = new MediaLibraryProxyModel(this);
        m_proxy->setSourceModel(m_library);
    }
    void cleanup()
    {
        // Both objects are deleted here rather than left to the parent, so each test gets fresh
        // ones; the proxy goes before its source.
        delete m_proxy;
        delete m_library;
    }

    void testerPasses()
    {
        // The tester checks the proxy's consistency on every change it emits during the calls
        // below, and reports failures through QtTest.
        QAbstractItemModelTester tester(m_proxy,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_proxy->setFolderUuid("{media}");
        m_proxy->setSortType(MediaLibraryProxyModel::SortByTitle);
        // Removes {p} while the folder filter and the title sort are active, so the proxy must
        // handle a source removal under both.
        m_library->removeByUuid("{p}");
        m_proxy->resetFilters(MediaLibraryProxyModel::FilterType::CertainFolder);
        // Once the folder filter is cleared, {x} (in no folder) shows again, so four of the five
        // items remain after {p} was removed.
        QCOMPARE(m_proxy->rowCount(), 4);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("always");
        QTest::addColumn<int>("types");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Used as the clip-type column whenever a row applies no type filter; the "nothing" row
        // expects all five items with it.
        const int none = int(Enums::UndefinedClip);
        QTest::newRow("nothing") << QString() << QStringList() << QStringList() << none << QString()
                                 << QStringList{"{v}", "{p}", "{a}", "{c}", "{x}"};
        QTest::newRow("folder") << "{media}" << QStringList() << QStringList() << none << QString()
                                << QStringList{"{v}", "{p}", "{a}"};
        // {a} is in {media} but also in {hidden}, so excluding {hidden} drops it even though the
        // folder matches.
        QTest::newRow("excluded") << "{media}" << QStringList{"{hidden}"} << QStringList() << none
                                  << QString() << QStringList{"{v}", "{p}"};
        QTest::newRow("video and photo")
            << QString() << QStringList() << QStringList()
            << int(Enums::VideoClip | Enums::PhotoClip) << QString() << QStringList{"{v}", "{p}"};
        // Expects the title "apple" to match the upper-case text.
        QTest::newRow("title, any case")
            << QString() << QStringList() << QStringList() << none << "APPLE" << QStringList{"{p}"};
        // Only {v}'s file path contains "holiday" and no title does, so this row checks that
        // matching reaches the path, also ignoring case.
        QTest::newRow("path in capitals") << QString() << QStringList() << QStringList() << none
                                          << "HOLIDAY" << QStringList{"{v}"};
        // Every other filter rejects {a}: the folder, the excluded {hidden}, the type and the
        // text. Listing it as always shown still lets it through. {c} matches the folder and the
        // type but has no title or path to match "nothing", so it is dropped.
        QTest::newRow("always shown beats all")
            << "{colors}" << QStringList{"{hidden}"} << QStringList{"{a}"} << int(Enums::ColorClip)
            << "nothing" << QStringList{"{a}"};
    }
    void filters()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, always);
        QFETCH(int, types);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        m_proxy->setFolderUuid(folder);
        m_proxy->setExcludedFolders(excluded);
        m_proxy->setAlwaysShowUuids(always);
        // The int column is converted back to the flag type the setter takes.
        m_proxy->setFilterClipType(Enums::ClipTypes(types));
        m_proxy->setFilterString(text);
        QCOMPARE(visibleUuids(*m_proxy), expected);
    }

    void sorts_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        // {p} and {a} were added at the same moment: they keep their source order.
        QTest::newRow("time added") << int(MediaLibraryProxyModel::SortByTimeAdded)
                                    << QStringList{"{c}", "{p}", "{a}", "{v}", "{x}"};
        // {c} has an empty title and comes first; the rest follow ignoring case: apple, Beach,
        // odd, Zebra song.
        QTest::newRow("title") << int(MediaLibraryProxyModel::SortByTitle)
                               << QStringList{"{c}", "{p}", "{v}", "{x}", "{a}"};
        // {p} has a zero Duration and {c} has none, and the expected order puts {p} before {c}.
        // Then come 10, 50 and 90 ticks.
        QTest::newRow("duration") << int(MediaLibraryProxyModel::SortByDuration)
                                  << QStringList{"{p}", "{c}", "{x}", "{v}", "{a}"};
        // Expects {x} (UndefinedClip) first, then video, audio, photo and colour.
        QTest::newRow("clip type") << int(MediaLibraryProxyModel::SortByClipType)
                                   << QStringList{"{x}", "{v}", "{a}", "{p}", "{c}"};
        // Expected to give back the insertion order from init unchanged.
        QTest::newRow("source order") << int(MediaLibraryProxyModel::SortBySourceOrder)
                                      << QStringList{"{v}", "{p}", "{a}", "{c}", "{x}"};
    }
    void sorts()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        m_proxy->setSortType(MediaLibraryProxyModel::SortType(sort));
        QCOMPARE(visibleUuids(*m_proxy), expected);
    }

    void signals_()
    {
        QSignalSpy filters(m_proxy, &MediaLibraryProxyModel::filtersChanged);
        QSignalSpy text(m_proxy, &MediaLibraryProxyModel::filterStringChanged);
        QSignalSpy types(m_proxy, &MediaLibraryProxyModel::filterClipTypeChanged);
        QSignalSpy folder(m_proxy, &MediaLibraryProxyModel::folderUuidChanged);
        // The repeated value must not emit again. The first call turns on the String filter, so
        // filtersChanged fires once too.
        m_proxy->setFilterString("a");
        m_proxy->setFilterString("a");
        QCOMPARE(text.count(), 1);
        QCOMPARE(filters.count(), 1);
        m_proxy->setFilterString("ab"); // still active: no set change
        QCOMPARE(filters.count(), 1);
        // Two different values give two filterClipTypeChanged emissions. Going back to
        // UndefinedClip turns ClipType off again, so the last filtersChanged carries only String.
        m_proxy->setFilterClipType(Enums::VideoClip | Enums::PhotoClip);
        m_proxy->setFilterClipType(Enums::UndefinedClip);
        QCOMPARE(types.count(), 2);
        QCOMPARE(filters.last().at(0).value<MediaLibraryProxyModel::FilterTypes>(),
                 MediaLibraryProxyModel::FilterTypes(MediaLibraryProxyModel::FilterType::String));
        m_proxy->setFolderUuid("{media}");
        QVERIFY(m_proxy->activeFilters() & MediaLibraryProxyModel::FilterType::CertainFolder);
        m_proxy->setFolderUuid(QString());
        QVERIFY(!(m_proxy->activeFilters() & MediaLibraryProxyModel::FilterType::CertainFolder));
        QCOMPARE(folder.count(), 2);
        QCOMPARE(m_proxy->rowCount(), 0); // "ab" is in no title and no path
        // Recorded so the following checks count only emissions that come after this point.
        const int before = filters.count();
        m_proxy->resetFilters(MediaLibraryProxyModel::FilterType::ExcludeFolder |
                              MediaLibraryProxyModel::FilterType::ClipType);
        QCOMPARE(filters.count(), before); // only inactive filters named: nothing
        // Clearing String resets the text, which is the third filterStringChanged, and leaves no
        // filter active, which is one more filtersChanged.
        m_proxy->resetFilters(MediaLibraryProxyModel::FilterType::String);
        QCOMPARE(text.count(), 3);
        QCOMPARE(m_proxy->activeFilters(), MediaLibraryProxyModel::FilterTypes());
        QCOMPARE(filters.count(), before + 1);
    }
};

QTEST_MAIN(TestMediaLibraryProxyModel)
#include "tst_medialibraryproxymodel.moc"
