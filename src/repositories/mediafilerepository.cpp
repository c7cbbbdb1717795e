/*
 * Builds the built-in media items from a fixed table of colour samples, plus the silence clip and
 * the stickers read from resources. Each row gives a title, uuid, direction and colour stops;
 * brushOf turns it into a solid brush or a linear gradient whose end points come from
 * directionPoints. brushForUuid finds a row by uuid, so a sample's fill can be rebuilt from its
 * uuid alone. load makes one colour item per row in table order, then the silence item, then the
 * stickers; categories lists the two fixed folders and then the sticker folders.
 */
#include "repositories/mediafilerepository.h"

#include "repositories/mediafolderuuids.h"
#include "repositories/repositoryreader.h"

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <initializer_list>

namespace {

// One colour stop: a position along the gradient from 0 to 1, and a colour name that QColor
// parses.
struct Stop
{
    qreal position;
    const char *color;
};

// One row of the sample table. Rows with system set also get the system folder when loaded; only
// the five numbered gradients have it.
struct ColorSample
{
    const char *title;
    const char *uuid;
    // Values 0 to 5 pick end points in directionPoints; any other value at or above zero takes its
    // default diagonal.
    int direction; // -1: solid
    std::initializer_list<Stop> stops;
    bool system;
};

// In the order they are listed in the library.
const ColorSample kSamples[] = {
    {"White", "{d23c7e9a-dc80-4417-a93e-47a2c98bb54f}", -1, {{0, "#ffffff"}}, false},
    {"Black", "{35e8d623-a808-4618-aed1-0636ef33ce9e}", -1, {{0, "#141414"}}, false},
    {"Red", "{311198a8-0ebe-4f96-8211-c5430ec65f41}", -1, {{0, "#fb2222"}}, false},
    {"Vivid red", "{840f4d97-0599-4015-acd6-6ed2b8e7c658}", -1, {{0, "#ea4d1c"}}, false},
    {"Orange", "{e6e1f6ff-082e-452f-a4b0-f920bde061c8}", -1, {{0, "#ee7e16"}}, false},
    {"Yellow", "{6e013a50-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#eebf16"}}, false},
    {"Strong green", "{6e013fc8-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#7ec426"}}, false},
    {"Lime green", "{6e01414e-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#17a949"}}, false},
    {"Dark cyan", "{6e014298-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#19a0a0"}}, false},
    {"Strong blue", "{6e0143ce-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#347dd2"}}, false},
    {"Soft blue", "{6e014504-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#4f55ed"}}, false},
    {"Violet", "{6e01463a-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#943dbd"}}, false},
    {"Pink", "{6e014770-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#bd3d7b"}}, false},
    {"Bright red", "{6e014b58-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#de3a3a"}}, false},
    {"Brown", "{6e014cca-2c94-11e9-b210-d663bd873d93}", -1, {{0, "#996331"}}, false},
    {"Gradient 1",
     "{6e014e00-2c94-11e9-b210-d663bd873d93}",
     0,
     {{0, "#ff0000"}, {1, "#eebf16"}},
     true},
    {"Gradient 2",
     "{6e014f40-2c94-11e9-b210-d663bd873d93}",
     0,
     {{0, "#0d85dc"}, {1, "#7ec426"}},
     true},
    {"Gradient 3",
     "{6e015076-2c94-11e9-b210-d663bd873d93}",
     0,
     {{0, "#2d29da"}, {1, "#a91792"}},
     true},
    {"Gradient 4",
     "{6e0151ac-2c94-11e9-b210-d663bd873d93}",
     0,
     {{0, "#1d1f2d"}, {1, "#a07b19"}},
     true},
    {"Gradient 5",
     "{6e01559e-2c94-11e9-b210-d663bd873d93}",
     0,
     {{0, "#d23c28"}, {1, "#347dd2"}},
     true},
    {"Warm Flame",
     "{8418c5a6-dd74-11e9-8a34-2a2ae2dbcce4}",
     2,
     {{0, "#ff9a9e"}, {0.99, "#fad0c4"}, {1, "#fad0c4"}},
     false},
    {"Night Fade",
     "{8418c9ca-dd74-11e9-8a34-2a2ae2dbcce4}",
     0,
     {{0, "#a18cd1"}, {1, "#fbc2eb"}},
     false},
    {"Sunny Morning",
     "{8418cbc8-dd74-11e9-8a34-2a2ae2dbcce4}",
     5,
     {{0, "#f6d365"}, {1, "#fda085"}},
     false},
    {"Winter Neva",
     "{8418cd62-dd74-11e9-8a34-2a2ae2dbcce4}",
     5,
     {{0, "#a1c4fd"}, {1, "#c2e9fb"}},
     false},
    {"Dusty Grass",
     "{8418cf92-dd74-11e9-8a34-2a2ae2dbcce4}",
     5,
     {{0, "#d4fc79"}, {1, "#96e6a1"}},
     false},
    {"Tempting Azure",
     "{8418d0e6-dd74-11e9-8a34-2a2ae2dbcce4}",
     5,
     {{0, "#84fab0"}, {1, "#8fd3f4"}},
     false},
    {"Strong Bliss",
     "{8418d3fc-dd74-11e9-8a34-2a2ae2dbcce4}",
     4,
     {{0, "#f78ca0"}, {0.19, "#f9748f"}, {0.6, "#fd868c"}, {1, "#fe9a8b"}},
     false},
    {"Dirty Beauty",
     "{5a02403a-de14-11e9-8a34-2a2ae2dbcce4}",
     0,
     {{0, "#6a85b6"}, {1, "#bac8e0"}},
     false},
    {"Aqua Splash",
     "{5a0242a6-de14-11e9-8a34-2a2ae2dbcce4}",
     1,
     {{0, "#13547a"}, {1, "#80d0c7"}},
     false},
    {"Eternal Constance",
     "{5a0246de-de14-11e9-8a34-2a2ae2dbcce4}",
     0,
     {{0, "#09203f"}, {1, "#537895"}},
     false},
    {"Vicious Stance",
     "{5a024850-de14-11e9-8a34-2a2ae2dbcce4}",
     3,
     {{0, "#29323c"}, {1, "#485563"}},
     false},
    {"Teen Party",
     "{5a024990-de14-11e9-8a34-2a2ae2dbcce4}",
     6,
     {{0, "#ff057c"}, {0.5, "#8d0b93"}, {1, "#321575"}},
     false},
};

// Start and final points of a gradient direction in the unit square (y downwards).
void directionPoints(int direction, QPointF *start, QPointF *final)
{
    // Case 0 runs from bottom middle (0.5, 1) to top middle (0.5, 0), so the first stop is at the
    // bottom edge. Cases 1, 3 and 5 start and end just outside the square, so the square shows
    // slightly less than the gradient's full span. The default runs from top left (0, 0) to bottom
    // right (1, 1).
    switch (direction) {
    case 0:
        *start = {0.5, 1};
        *final = {0.5, 0};
        break;
    case 1:
        *start = {0.34, 1.1};
        *final = {0.66, -0.1};
        break;
    case 2:
        *start = {0, 1};
        *final = {1, 0};
        break;
    case 3:
        *start = {-0.1, 0.84};
        *final = {1.1, 0.16};
        break;
    case 4:
        *start = {0, 0.5};
        *final = {1, 0.5};
        break;
    case 5:
        *start = {-0.1, 0.16};
        *final = {1.1, 0.84};
        break;
    default:
        *start = {0, 0};
        *final = {1, 1};
        break;
    }
}

QBrush brushOf(const ColorSample &sample)
{
    // A solid sample uses only its first stop and needs at least one. Every solid row in the table
    // has exactly one.
    if (sample.direction < 0)
        return QBrush(QColor(QLatin1String(sample.stops.begin()->color)));
    QPointF start;
    QPointF final;
    directionPoints(sample.direction, &start, &final);
    QLinearGradient gradient(start, final);
    for (const Stop &stop : sample.stops)
        gradient.setColorAt(stop.position, QColor(QLatin1String(stop.color)));
    return QBrush(gradient);
}

} // namespace

MediaFileRepository::MediaFileRepository(QObject *parent) : BaseMediaRepository(parent) {}

QBrush MediaFileRepository::brushForUuid(const QString &uuid)
{
    // Linear search with a case-sensitive comparison; the first matching row wins.
    for (const ColorSample &sample : kSamples) {
        if (uuid == QLatin1String(sample.uuid))
            return brushOf(sample);
    }
    return QBrush();
}

void MediaFileRepository::categories(QVector<MediaFolder> &folders)
{
    folders.append({MediaFolderUuid, QStringLiteral("Users folder"), {}, {}});
    folders.append({ColorSamplesFolderUuid, QStringLiteral("Color samples"), {}, {}});
    // Sticker folders follow the two fixed ones, in the order the reader returns them.
    folders += RepositoryReader(stickersPath()).readFolders();
}

void MediaFileRepository::load(QVector<MediaLibraryItem> &items)
{
    for (const ColorSample &sample : kSamples) {
        const QString uuid = QLatin1String(sample.uuid);
        MediaLibraryItem item(Enums::ColorClip, uuid, QStringLiteral("Repositories_Colors"),
                              QLatin1String(sample.title), QString(), ColorSamplesFolderUuid);
        // Adds the system folder on top of the colour samples folder given to the constructor.
        if (sample.system)
            item.folders.append(SystemFolderUuid);
        // Built through brushForUuid, which finds this same row, so the item's fill always equals
        // what brushForUuid later returns for its uuid.
        item.brush = brushForUuid(uuid);
        items.append(item);
    }

    MediaLibraryItem silence;
    silence.type = Enums::AudioClip;
    silence.uuid = SilenceItemUuid;
    silence.folders = QStringList{SystemFolderUuid};
    silence.untranslatedTitle = QStringLiteral("Silence");
    silence.translationContext = QStringLiteral("Repositories_Audio");
    // The clip has no file to take a picture from; the built-in resources draw one for it.
    silence.properties.insert(MediaLibraryItemProperties::IconPath,
                              QStringLiteral(":/svg/audio-icon-silence.svg"));
    items.append(silence);

    QVector<MediaLibraryItem> stickers = RepositoryReader(stickersPath()).readItems(-1);
    // A sticker's file is its icon image: its file info is built from the icon path property.
    for (MediaLibraryItem &sticker : stickers)
        sticker.fileInfo =
            QFileInfo(sticker.properties.value(MediaLibraryItemProperties::IconPath).toString());
    items += stickers;
}
