/*
 * Qt Test suite for the media-library repositories: the built-in effects, text presets,
 * transitions and media files, and favourites saved through the shared disk writer. The helpers at
 * the top turn a loaded item vector into titles, look items up by untranslated title and write raw
 * files. Before each case, pending disk-writer work is flushed and the favourites folder is wiped,
 * so cases stay independent. Later cases feed broken JSON, a file size limit, a held disk writer
 * and FIFOs or /dev/zero links, and check that reads give nothing or the earlier favourites, and
 * never block.
 */
#include "../../common/messagecapture.h"
#include "filesizelimit.h"
#include "helddiskwriter.h"
#include "platform/files/diskwriter.h"
#include "repositories/basemediarepository.h"
#include "repositories/effectrepository.h"
#include "repositories/favoritessaver.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/repositoryreader.h"
#include "repositories/textpresetsrepository.h"
#include "repositories/transitionsrepository.h"
#include "specialfiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Keeps item order, so the order comparisons below rest on this list matching the repository's
// output position for position.
QStringList titles(const QVector<MediaLibraryItem> &items)
{
    QStringList list;
    for (const MediaLibraryItem &item : items)
        list << item.untranslatedTitle;
    return list;
}

// Hands load a fresh vector; load appends, as the combined count in uidsUniqueAndIconsPresent
// shows, so a fresh vector holds only this repository's items.
template <typename Repository> QVector<MediaLibraryItem> loaded(Repository &repository)
{
    QVector<MediaLibraryItem> items;
    repository.load(items);
    return items;
}

// Matches the exact, case-sensitive untranslated title and returns the first hit, or nullptr when
// none matches; the pointer refers into items and is only good while that vector is alive and
// unchanged.
const MediaLibraryItem *find(const QVector<MediaLibraryItem> &items, const QString &title)
{
    for (const MediaLibraryItem &item : items)
        if (item.untranslatedTitle == title)
            return &item;
    return nullptr;
}

// A failed open records a test failure and leaves only this helper, since QVERIFY returns from the
// function it is in; the calling case carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The tests use the folder of this path as the favourites folder, and the file itself for raw JSON
// checks.
QString favoritesFile(const QString &name)
{
    return BaseMediaRepository::favoritesFilePath(name);
}

// Lets what was handed to the disk writer land, for a look at the files themselves.
bool landed()
{
    // Tests wrap this in QVERIFY, so a flush that does not finish within the ceiling fails the
    // case.
    return plat::files::DiskWriter::instance()->flush(TestWaits::kCeilingMs);
}

} // namespace

class TestRepositories : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every case; the flush must come first, or a write still queued from the last
    // case could recreate a file in the folder just removed.
    void init()
    {
        // A write of the case before must not land in this one's folder.
        QVERIFY(landed());
        // Under test mode, set in main, this points away from the user's real data.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/favorites")
            .removeRecursively();
    }

    // Fixes both the count (37, reused in uidsUniqueAndIconsPresent) and the exact order of the
    // effects.
    void effectsOrder()
    {
        EffectRepository repository;
        const QVector<MediaLibraryItem> items = loaded(repository);
        QCOMPARE(
            titles(items),
            (QStringList{"Pan left",        "Pan right",        "Tilt down",     "Tilt up",
                         "Zoom in center",  "Zoom in left",     "Zoom in right", "Zoom out center",
                         "Zoom out left",   "Zoom out right",   "No effect",     "Sepia",
                         "Old Movie",       "Vintage",          "PopArt",        "VHS Random",
                         "Telescopic Blur", "Water Color",      "Color Bokeh",   "Red Isolation",
                         "Green Isolation", "Blue Isolation",   "TiltShift",     "Split screen",
                         "Hue Shift",       "Fashion",          "Black & White", "Blur",
                         "Pixelate",        "Anti Fish-Eye",    "Blender",       "Blur Edge",
                         "Color Effect",    "Directional Blur", "Fish-Eye",      "Inner Shadow Box",
                         "Random"}));
        // Every effect, motion ones included, must share one clip type and one translation
        // context.
        for (const MediaLibraryItem &item : items) {
            QCOMPARE(item.type, Enums::EffectClip);
            QCOMPARE(item.translationContext, QStringLiteral("Repositories_Filters"));
        }
        QCOMPARE(find(items, "Fashion")->uuid,
                 QStringLiteral("{59B978EE-3D7D-4C36-8468-4899FFE507A3}}"));
        QCOMPARE(find(items, "Vintage")->uuid,
                 QStringLiteral("{ADCD909-035E-44E1-B341-08834ED9D896}"));
        // The two effects that pick or clear an effect carry no Shader key, while Blender's shader
        // value is its own uuid.
        QVERIFY(!find(items, "No effect")->properties.contains(MediaLibraryItemProperties::Shader));
        QVERIFY(!find(items, "Random")->properties.contains(MediaLibraryItemProperties::Shader));
        QCOMPARE(
            find(items, "Blender")->properties.value(MediaLibraryItemProperties::Shader).toString(),
            find(items, "Blender")->uuid);
        // Folder order counts: the motion folder comes before the system folder.
        QCOMPARE(find(items, "Pan left")->folders,
                 (QStringList{MotionFolderUuid, SystemFolderUuid}));
        // Property keys are uuid strings and values keep their types: a double, an eight-digit
        // colour compared in full, and a negative double whose sign must survive.
        QCOMPARE(find(items, "Pan left")
                     ->properties.value("{6C0CE298-5E53-4E8C-A8D6-A7DA64217FBE}")
                     .toDouble(),
                 128.0);
        QCOMPARE(find(items, "Blue Isolation")
                     ->properties.value("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}")
                     .value<QColor>(),
                 QColor("#00847f00"));
        QCOMPARE(find(items, "Anti Fish-Eye")
                     ->properties.value("{0FAD26EA-19C0-42B4-9E90-6C27909876F9}")
                     .toDouble(),
                 -0.1);
        // categories fills a separate folder list; only its size and third entry are pinned.
        QVector<MediaFolder> folders;
        repository.categories(folders);
        QCOMPARE(folders.size(), 3);
        QCOMPARE(folders.at(2).uuid, EffectsGeneralFolderUuid);
    }

    // The second row drops the seven animated presets listed in textPresets, so 25 - 7 = 18.
    void textPresets_data()
    {
        QTest::addColumn<bool>("directWriteMissing");
        QTest::addColumn<int>("count");
        QTest::newRow("text layer") << false << 25;
        QTest::newRow("no text layer") << true << 18;
    }
    void textPresets()
    {
        QFETCH(bool, directWriteMissing);
        QFETCH(int, count);
        TextPresetsRepository repository;
        repository.setDirectWriteMissing(directWriteMissing);
        const QVector<MediaLibraryItem> items = loaded(repository);
        QCOMPARE(items.size(), count);
        // In both rows the no-text preset stays first, whatever is filtered out.
        QCOMPARE(items.first().uuid, NoTextPresetUuid);
        const QStringList animated{"Vacation",  "Blur",    "Strobe",    "Summer",
                                   "Adventure", "Barcode", "Earthquake"};
        // Each animated preset is present exactly when direct write is not missing.
        for (const QString &name : animated)
            QCOMPARE(find(items, name) != nullptr, !directWriteMissing);
        if (!directWriteMissing) {
            // Only the full set has a fixed head and tail, since filtering shifts positions.
            QCOMPARE(titles(items).mid(0, 5),
                     (QStringList{"No preset", "Vacation", "Blur", "Strobe", "Summer"}));
            QCOMPARE(titles(items).last(), QStringLiteral("Wild"));
            QCOMPARE(find(items, "Earthquake")->properties.value("PresentationPoint").toDouble(),
                     0.3);
        }
        const MediaLibraryItem *classic = find(items, "Classic");
        // Classic's folders hold a single empty string, not an empty list; the two compare
        // differently.
        QCOMPARE(classic->folders, QStringList{QString()});
        QCOMPARE(classic->properties.value("TextColor").value<QColor>(), QColor(Qt::white));
        QCOMPARE(classic->properties.value(MediaLibraryItemProperties::Shader).toString(),
                 QString());
        QCOMPARE(classic->translationContext, QStringLiteral("Repositories_TextPresets"));
    }

    // Pins count (23, reused below), the first two entries and the last.
    void transitions()
    {
        TransitionsRepository repository;
        const QVector<MediaLibraryItem> items = loaded(repository);
        QCOMPARE(items.size(), 23);
        QCOMPARE(items.first().untranslatedTitle, QStringLiteral("None"));
        QCOMPARE(items.at(1).untranslatedTitle, QStringLiteral("Random"));
        QCOMPARE(items.last().untranslatedTitle, QStringLiteral("Pixelate"));
        // None belongs to no folder at all.
        QVERIFY(find(items, "None")->folders.isEmpty());
        QCOMPARE(find(items, "Slide from left")
                     ->properties.value(MediaLibraryItemProperties::Shader)
                     .toString(),
                 SlidesFolderUuid);
        QCOMPARE(find(items, "Elastic Zoom")
                     ->properties.value("{A0DA64FD-B006-4121-9FEE-01951E42D97B}")
                     .toDouble(),
                 20000000.0);
        QVector<MediaFolder> folders;
        repository.categories(folders);
        QCOMPARE(folders.size(), 4);
        // Only the fourth folder carries a translation context and an icon; the first three leave
        // both empty.
        for (int i = 0; i < 3; ++i)
            QVERIFY(folders.at(i).translationContext.isEmpty() && folders.at(i).iconPath.isEmpty());
        QCOMPARE(folders.at(3).translationContext, QStringLiteral("Repositories_Transitions"));
        QCOMPARE(folders.at(3).iconPath, QStringLiteral(":/svg/transition-icon-slides.svg"));
    }

    // Folders are checked before items, so the two calls do not rely on each other's order.
    void mediaFiles()
    {
        MediaFileRepository repository;
        QVector<MediaFolder> folders;
        repository.categories(folders);
        QCOMPARE(folders.size(), 4);
        QCOMPARE(folders.at(0).title, QStringLiteral("Users folder"));
        QCOMPARE(folders.at(2).uuid, StickersFolderUuid);
        QCOMPARE(folders.at(3).title, QStringLiteral("Icons"));
        QCOMPARE(folders.at(3).translationContext, QStringLiteral("Repositories_Stickers"));
        const QVector<MediaLibraryItem> items = loaded(repository);
        // Stickers fill indexes 33 to 52, which is 53 - 33 = 20 items, the same 20 that
        // uidsUniqueAndIconsPresent reads from the stickers path.
        QCOMPARE(items.size(), 53);
        // Gradient 1 sits in both the colour-samples and system folders; Warm Flame, five places
        // later, is in colour samples only.
        QCOMPARE(items.at(15).untranslatedTitle, QStringLiteral("Gradient 1"));
        QCOMPARE(items.at(15).folders, (QStringList{ColorSamplesFolderUuid, SystemFolderUuid}));
        QCOMPARE(items.at(20).untranslatedTitle, QStringLiteral("Warm Flame"));
        QCOMPARE(items.at(20).folders, QStringList{ColorSamplesFolderUuid});
        // The silence item sits at 32, right before the stickers begin.
        QCOMPARE(items.at(32).uuid, SilenceItemUuid);
        QCOMPARE(titles(items).mid(33, 4), (QStringList{"Hand", "Cool", "Good", "Ok"}));
        QCOMPARE(titles(items).last(), QStringLiteral("Rain"));
        const MediaLibraryItem *cool = find(items, "Cool");
        QCOMPARE(cool->type, Enums::PhotoClip);
        QCOMPARE(cool->folders, QStringList{IconsFolderUuid});
        QCOMPARE(cool->translationContext, QStringLiteral("Repositories_Stickers"));
        // The sticker comes from a Qt resource path and must both exist and decode to a non-null
        // image.
        QCOMPARE(cool->fileInfo.filePath(), QStringLiteral(":/builtin/stickers/cool.svg"));
        QVERIFY(cool->fileInfo.exists());
        QImageReader reader(cool->fileInfo.filePath());
        QVERIFY(!reader.read().isNull());
    }

    // brushForUuid maps a uuid to a solid or gradient brush, and an unknown uuid to Qt::NoBrush.
    void brushes()
    {
        const QBrush white =
            MediaFileRepository::brushForUuid("{d23c7e9a-dc80-4417-a93e-47a2c98bb54f}");
        QCOMPARE(white.style(), Qt::SolidPattern);
        QCOMPARE(white.color(), QColor("#ffffff"));
        const QBrush bliss =
            MediaFileRepository::brushForUuid("{8418d3fc-dd74-11e9-8a34-2a2ae2dbcce4}");
        QCOMPARE(bliss.style(), Qt::LinearGradientPattern);
        // The static_cast relies on the style check just above.
        const auto *gradient = static_cast<const QLinearGradient *>(bliss.gradient());
        QCOMPARE(gradient->stops().size(), 4);
        QCOMPARE(gradient->stops().at(1).first, 0.19);
        // Start and final stop share y = 0.5, so the gradient runs across at mid height.
        QCOMPARE(gradient->start(), QPointF(0, 0.5));
        QCOMPARE(gradient->finalStop(), QPointF(1, 0.5));
        QCOMPARE(MediaFileRepository::brushForUuid("{nope}").style(), Qt::NoBrush);
    }

    // Gathers every repository's items into one vector: 37 + 25 + 23 + 20 = 105.
    void uidsUniqueAndIconsPresent()
    {
        QVector<MediaLibraryItem> all;
        EffectRepository effects;
        effects.load(all);
        TextPresetsRepository texts;
        // Direct write left available so all 25 presets, animated ones too, take part.
        texts.setDirectWriteMissing(false);
        texts.load(all);
        TransitionsRepository transitions;
        transitions.load(all);
        all += RepositoryReader(MediaFileRepository::stickersPath()).readItems(-1);
        QCOMPARE(all.size(), 37 + 25 + 23 + 20);
        QSet<QString> uids;
        for (const MediaLibraryItem &item : all) {
            uids.insert(item.uuid);
            const QString icon = item.properties.value("IconPath").toString();
            if (!icon.isEmpty()) {
                // Any non-empty IconPath must decode; QVERIFY2 names the failing path.
                QImageReader reader(icon);
                QVERIFY2(!reader.read().isNull(), qPrintable(icon));
            }
        }
        // The set only matches the vector's size if no uuid occurs twice.
        QCOMPARE(uids.size(), all.size());
        QVERIFY(QFile::exists(":/svg/transition-icon-slides.svg"));
    }

    void favouritesFile()
    {
        TransitionsRepository repository;
        QVERIFY(repository.readFavorites("effects").isEmpty());        // no file
        // True here means the list was handed to the writer; the read that follows can come before
        // the file lands.
        QVERIFY(repository.writeFavorites({"{A}", "{B}"}, "effects")); // creates the folder
        QCOMPARE(repository.readFavorites("effects"), (QStringList{"{A}", "{B}"}));
        // Flushed before opening the raw file, which would otherwise still hold the old contents.
        QVERIFY(landed());
        QFile file(favoritesFile("effects"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // On disk: an object whose "uuids" array holds objects with a "uuid" string each.
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.value("uuids").toArray().at(1).toObject().value("uuid").toString(),
                 QStringLiteral("{B}"));

        // An empty list still produces a file, holding an empty array.
        QVERIFY(repository.writeFavorites({}, "transitions"));
        QVERIFY(landed());
        QFile empty(favoritesFile("transitions"));
        QVERIFY(empty.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(empty.readAll()).object().value("uuids").toArray().size(),
                 0);
        // The folder ends with exactly two files, effects and transitions; "x" only supplies the
        // folder path.
        repository.saveCategories({MediaFolder()}); // nothing on disk
        QCOMPARE(QDir(QFileInfo(favoritesFile("x")).absolutePath()).entryList(QDir::Files).size(),
                 2);
    }

    // Each broken form reads as an empty list, except the last row, where bad entries keep their
    // places as empty strings: three entries give "", "", "{B}".
    void brokenFavourites_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("syntax error") << QByteArray("{\"uuids\": [") << QStringList();
        QTest::newRow("top-level array") << QByteArray("[{\"uuid\": \"{A}\"}]") << QStringList();
        QTest::newRow("no uuids") << QByteArray("{\"other\": 1}") << QStringList();
        QTest::newRow("odd elements")
            << QByteArray("{\"uuids\": [{\"x\": 1}, \"{A}\", {\"uuid\": \"{B}\"}]}")
            << QStringList{QString(), QString(), "{B}"};
    }
    void brokenFavourites()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        // init removed the folder, so it is made again before the raw write.
        QDir().mkpath(QFileInfo(favoritesFile("effects")).absolutePath());
        writeFile(favoritesFile("effects"), content);
        EffectRepository repository;
        QCOMPARE(repository.readFavorites("effects"), expected);
        QVERIFY(!loaded(repository).isEmpty()); // a broken file never stops the definitions
    }

    void favouritesMarkItems()
    {
        TransitionsRepository writer;
        // Favourites are keyed by name, not by repository, so a transitions repository can write
        // the effects list; no flush is needed since reads see what was handed over, as
        // favouritesWaitForNoDisk shows.
        writer.writeFavorites(
            {"{16F3B270-7C5E-40FD-854C-97C6015967DC}", "{ac3cd0f3-4778-4d61-860c-5f839f5828a5}"},
            "effects");
        EffectRepository repository;
        const QVector<MediaLibraryItem> items = loaded(repository);
        // A favourite gets the favourites folder appended after its own folders.
        QCOMPARE(find(items, "Sepia")->folders.last(), FavoritesFolderUuid);
        QVERIFY(!find(items, "Blur")->folders.contains(FavoritesFolderUuid)); // other letter case
    }

    void favouritesSaverWritesOnceAfterChanges()
    {
        MediaLibraryModel library;
        EffectRepository repository;
        library.setRepository(&repository);
        int made = 0;
        // made counts factory calls, one per save; the last argument goes to the saver unexplained
        // here.
        FavoritesSaver saver(
            &library,
            [&made] {
                ++made;
                return std::unique_ptr<BaseMediaRepository>(new EffectRepository);
            },
            10);
        const QModelIndex sepia = library.indexOfUuid("{16F3B270-7C5E-40FD-854C-97C6015967DC}");
        // Blur is looked up in upper case, which is how the library holds it.
        const QModelIndex blur = library.indexOfUuid("{AC3CD0F3-4778-4D61-860C-5F839F5828A5}");
        QVERIFY(library.setData(sepia, true, MediaLibraryModel::FavoriteRole));
        QVERIFY(library.setData(blur, true, MediaLibraryModel::FavoriteRole));
        QVERIFY(saver.isDirty());
        // Dirty right after the changes, then clean once the saver has written on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!saver.isDirty(), TestWaits::kCeilingMs);
        QCOMPARE(made, 1); // one write for the burst
        EffectRepository reader;
        // In the order of the library's items.
        QCOMPARE(reader.readFavorites("effects"),
                 (QStringList{"{16F3B270-7C5E-40FD-854C-97C6015967DC}",
                              "{AC3CD0F3-4778-4D61-860C-5F839F5828A5}"}));
        QVERIFY(library.setData(blur, false, MediaLibraryModel::FavoriteRole));
        // Raising aboutToQuit by name makes the saver write at once; the read right after already
        // lacks Blur.
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  "aboutToQuit"); // saved at exit at once
        QCOMPARE(reader.readFavorites("effects"),
                 QStringList{"{16F3B270-7C5E-40FD-854C-97C6015967DC}"});
    }

    void readerOrderAndFolders()
    {
        QTemporaryDir dir;
        // Builds a photo definition whose uid is the name in braces; extra is spliced in before
        // the closing braces.
        auto definition = [&](const QString &file, const QString &name,
                              const QByteArray &extra = QByteArray()) {
            writeFile(dir.filePath(file), "{\"photo\": {\"uid\": \"{" + name.toUtf8() +
                                              "}\", \"name\": \"" + name.toUtf8() + "\"" + extra +
                                              "}}");
        };
        definition("a.json", "Hand");
        definition("b.json", "Cool",
                   ", \"shaders\": [\"\", \"{X}\"], \"translation_context\": \"Ctx\"");
        definition("c.json", "apple");
        definition("d.json", "Zed",
                   ", \"legacy_props\": [{\"legacy_name\": \"TextColor\", \"legacy_value\": "
                   "\"#FFFFFFFF\"}, {\"legacy_name\": \"N\", \"legacy_value\": 128}]");
        // Same uid as a.json; the later file's entry replaces the earlier one, so Hand carries the
        // later icon.
        definition("e.json", "Hand", ", \"icon\": \":/later.svg\""); // a later file wins
        // Files starting with '#' are not item definitions, so Hidden never appears.
        writeFile(dir.filePath("#hidden.json"),
                  "{\"photo\": {\"uid\": \"{h}\", \"name\": \"Hidden\"}}");
        // A definition without a uid is left out of the items.
        writeFile(dir.filePath("f.json"), "{\"photo\": {\"name\": \"No uid\"}}");
        // Listed names come first; the number and the empty string are passed over without harm.
        writeFile(dir.filePath("#order.json"), "[\"Cool\", \"Hand\", 5, \"\"]");
        // The entry with an empty name is dropped, leaving two folders.
        writeFile(dir.filePath("#folders.json"),
                  "[{\"name\": \"Stickers\", \"uid\": \"{s}\", \"translation_context\": \"T\"}, "
                  "{\"name\": \"\", "
                  "\"uid\": \"{x}\"}, {\"name\": \"Icons\", \"uid\": \"{i}\"}]");
        RepositoryReader reader(dir.path());
        MessageCapture capture;
        const QVector<MediaLibraryItem> items = reader.readItems(-1);
        // Unlisted items follow the order file with Zed before apple, which is neither file-name
        // order nor case-insensitive order.
        QCOMPARE(titles(items), (QStringList{"Cool", "Hand", "Zed", "apple"}));
        // At least one critical message must mention a parse failure.
        QVERIFY(capture.criticals.join(' ').contains("Can't parse"));
        QCOMPARE(items.at(1).properties.value("IconPath").toString(),
                 QStringLiteral(":/later.svg"));
        // The Shader property reads empty although the shaders list also holds {X}.
        QCOMPARE(items.at(0).properties.value(MediaLibraryItemProperties::Shader).toString(),
                 QString());
        QCOMPARE(items.at(0).translationContext, QStringLiteral("Ctx"));
        // Legacy name/value pairs become properties: the hex string turns into white, the number
        // into 128.
        QCOMPARE(items.at(2).properties.value("TextColor").value<QColor>(), QColor(Qt::white));
        QCOMPARE(items.at(2).properties.value("N").toDouble(), 128.0);
        const QVector<MediaFolder> folders = reader.readFolders();
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders.at(0).translationContext, QStringLiteral("T"));
        QCOMPARE(folders.at(1).uuid, QStringLiteral("{i}"));

        // The same reader reads the folder again on each call, so a rewritten order file is taken
        // up; these lower-case names give the same list.
        writeFile(dir.filePath("#order.json"), "[\"cool\", \"hand\"]");
        QCOMPARE(titles(reader.readItems(-1)), (QStringList{"Cool", "Hand", "Zed", "apple"}));
    }

    void orderFileNames()
    {
        // An upper-case order file is the order file in an effects walk only.
        QTemporaryDir dir;
        writeFile(dir.filePath("a.json"), "{\"effect\": {\"uid\": \"{a}\", \"name\": \"Alpha\"}}");
        writeFile(dir.filePath("b.json"), "{\"effect\": {\"uid\": \"{b}\", \"name\": \"Beta\"}}");
        writeFile(dir.filePath("#ORDER.json"), "{\"order\": [\"Beta\", \"Alpha\"]}");
        writeFile(dir.filePath("x.json"), "[1, 2]");
        EffectRepository repository;
        QVector<MediaLibraryItem> items;
        // The second argument is the favourite uuids; {b} matches Beta exactly.
        repository.readFolder(dir.path(), {"{b}"}, items);
        QCOMPARE(titles(items), (QStringList{"Beta", "Alpha"}));
        // Beta's folders hold only the favourites folder.
        QCOMPARE(items.first().folders, QStringList{FavoritesFolderUuid});
    }
    // A save of the favourites on a full disk fails and keeps the favourites saved before.
    void fullDiskKeepsFavourites_data()
    {
        // A row of -1 is replaced at run time by half the probe file's size.
        QTest::addColumn<int>("room"); // -1: half of the file
        QTest::newRow("0 bytes free") << 0;
        QTest::newRow("4 KB free") << 4096;
        QTest::newRow("half the file free") << -1;
    }
    void fullDiskKeepsFavourites()
    {
        QFETCH(int, room);
        TransitionsRepository repository;
        // The baseline favourites the failed save must leave in place.
        QVERIFY(repository.writeFavorites({"{A}", "{B}"}, "effects"));
        QVERIFY(landed());
        QStringList many;
        // 200 uuids of 38 characters each are over 7,600 bytes before any JSON, more than the 4 KB
        // row allows.
        for (int i = 0; i < 200; ++i)
            many << QUuid::createUuid().toString();
        if (room < 0) {
            QVERIFY(repository.writeFavorites(many, "probe"));
            QVERIFY(landed());
            // The probe measures the real file size; it is removed so the folder check later sees
            // only effects.json.
            room = int(QFileInfo(favoritesFile("probe")).size() / 2);
            QVERIFY(QFile::remove(favoritesFile("probe")));
        }
        bool ok = true;
        {
            // The limit holds only inside this block, so the flush and the failure check must run
            // in it too.
            FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.isValid());
            MessageCapture capture;
            // The hand-over itself still succeeds; the failure shows only through lastWriteFailed
            // once the write has run.
            QVERIFY(repository.writeFavorites(many, "effects"));
            // Written on the writer's thread while the limit holds.
            QVERIFY(landed());
            ok = !plat::files::DiskWriter::instance()->lastWriteFailed(favoritesFile("effects"));
        }
        QVERIFY(!ok);
        // After the failure, reads give the earlier saved list, not the one handed over.
        QCOMPARE(repository.readFavorites("effects"), (QStringList{"{A}", "{B}"}));
        // Hidden files are listed too, so any file left behind by the failed write would show
        // here.
        QCOMPARE(QDir(QFileInfo(favoritesFile("effects")).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden),
                 QStringList{"effects.json"});
        // With the limit lifted the same list saves and reads back in order.
        QVERIFY(repository.writeFavorites(many, "effects"));
        QVERIFY(landed());
        QCOMPARE(repository.readFavorites("effects"), many);
    }

    // A disk that does not answer never holds the window: the favourites are handed over at
    // once, read back as handed over, and on disk once it answers.
    void favouritesWaitForNoDisk()
    {
        TransitionsRepository repository;
        QVERIFY(repository.writeFavorites({"{A}"}, "effects"));
        QVERIFY(landed());
        {
            // While held, the writer does not land anything.
            HeldDiskWriter held;
            QVERIFY(repository.writeFavorites({"{A}", "{B}"}, "effects"));
            // Reads give the handed-over list even though the file still holds one entry.
            QCOMPARE(repository.readFavorites("effects"), (QStringList{"{A}", "{B}"}));
            QFile file(favoritesFile("effects"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(
                QJsonDocument::fromJson(file.readAll()).object().value("uuids").toArray().size(),
                1);
            // The held writer must not release on its own; only leaving the block lets it go.
            QVERIFY(!held.letGoOnItsOwn());
        }
        QVERIFY(landed());
        QFile file(favoritesFile("effects"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("uuids").toArray().size(),
                 2);
    }

    // A FIFO or a link to /dev/zero among the favourites or the definitions reads as nothing,
    // at once, and the other definitions still load.
    void specialFilesReadAsNothing_data()
    {
        // Three places times two kinds gives six rows.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("kind");
        for (const char *where : {"favourites", "definition", "order file"}) {
            QTest::addRow("%s, FIFO", where) << where << int(SpecialFiles::Fifo);
            QTest::addRow("%s, link to /dev/zero", where)
                << where << int(SpecialFiles::DevZeroLink);
        }
    }
    void specialFilesReadAsNothing()
    {
        QFETCH(QString, where);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QString special;
        // Favourites put the special file at the favourites path; the other rows pair a valid
        // a.json with a special definition or order file.
        if (where == "favourites") {
            special = favoritesFile("effects");
            QVERIFY(QDir().mkpath(QFileInfo(special).absolutePath()));
        } else {
            writeFile(dir.filePath("a.json"),
                      "{\"photo\": {\"uid\": \"{a}\", \"name\": \"Alpha\"}}");
            special = dir.filePath(where == "definition" ? "b.json" : "#order.json");
        }
        QVERIFY(SpecialFiles::make(SpecialFiles::Kind(kind), special));

        // Seeded with "stale" so an empty result proves readFavorites replaced it.
        QStringList favourites{"stale"};
        QStringList names;
        // The special path is passed in alongside the work, which must return without blocking.
        QVERIFY(SpecialFiles::returnsWithoutBlocking(
            [&] {
                if (where == "favourites") {
                    EffectRepository repository;
                    favourites = repository.readFavorites("effects");
                    names = titles(loaded(repository));
                } else {
                    MessageCapture capture;
                    names = titles(RepositoryReader(dir.path()).readItems(-1));
                }
            },
            {special}));
        if (where == "favourites") {
            QVERIFY(favourites.isEmpty());
            QVERIFY(!names.isEmpty());
            // This special file sits in the favourites folder rather than the temporary one.
            QFile::remove(special);
        } else {
            // Only the valid definition loads, whichever file was special.
            QCOMPARE(names, QStringList{"Alpha"});
        }
    }
};

int main(int argc, char **argv)
{
    // Set before the application starts, so every standard path below resolves to test locations.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    TestRepositories tc;
    // qExec runs the private slots in declaration order, calling init before each.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_repositories.moc"
