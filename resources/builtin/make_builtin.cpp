// Writes the built-in definition files and draws the program's own artwork for them:
//   <out>/builtin/...   definition JSON files (effects, motion effects, text presets,
//                       transitions, stickers with their SVG pictures), order and folder files
//   <out>/svg/...       transition, motion and text-preset icons (SVG)
//   <out>/png/...       effect pictures, rendered from an SVG scene and processed
//   <out>/builtin.qrc   the resource list, under the paths the repositories read
// Run at build time; the output depends only on this program.
#include "artwork.h"
#include "definitions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// The root of the output folder, set once from the command line in main before anything is
// written.
QString g_out;
// Filled by addResource in call order and read by writeQrc, which must therefore run after all
// other writing.
QStringList g_qrc; // "alias|file" pairs

// Writes bytes to a path under g_out, creating missing parent folders first; a failed open or a
// short write prints the path and returns false.
bool writeBytes(const QString &relative, const QByteArray &bytes)
{
    const QString path = g_out + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_builtin: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Adds a file to the resources; the disk name avoids '#', the alias keeps it.
bool addResource(const QString &alias, const QString &diskName, const QByteArray &bytes)
{
    // The entry is recorded even when the write fails; that failure still makes main return 1.
    g_qrc << alias + QLatin1Char('|') + diskName;
    return writeBytes(diskName, bytes);
}

// Serializes an array or an object as indented JSON; any other value goes through toObject, which
// yields an empty object.
QByteArray json(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
}

// A value starting with a double quote is taken as the text after that quote; anything else is
// parsed as a number, and Qt turns non-numeric text into 0.
QJsonValue legacyValue(const char *value)
{
    if (value[0] == '"')
        return QString::fromUtf8(value + 1);
    return QString::fromLatin1(value).toDouble();
}

// Builds the JSON body shared by effects, motion effects and transitions. folders, shaders and
// legacy_props are written only when present, so definitions without them carry no empty keys.
QJsonObject definitionBody(const builtin::Definition &d)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), QString::fromUtf8(d.name));
    body.insert(QStringLiteral("uid"), QString::fromLatin1(d.uid));
    if (d.hasFolders) {
        QJsonArray folders;
        for (const char *f : d.folders)
            folders.append(QString::fromLatin1(f));
        body.insert(QStringLiteral("folders"), folders);
    }
    body.insert(QStringLiteral("icon"), QString::fromLatin1(d.icon));
    if (d.shader)
        body.insert(QStringLiteral("shaders"), QJsonArray{QString::fromLatin1(d.shader)});
    if (d.legacy.size() > 0) {
        QJsonArray legacy;
        for (const builtin::Legacy &l : d.legacy)
            legacy.append(QJsonObject{{QStringLiteral("legacy_name"), QString::fromLatin1(l.name)},
                                      {QStringLiteral("legacy_value"), legacyValue(l.value)}});
        body.insert(QStringLiteral("legacy_props"), legacy);
    }
    return body;
}

// The array is taken by reference so that N is its length; the strings keep their order in the
// JSON array.
template <size_t N> QJsonArray names(const char *const (&list)[N])
{
    QJsonArray array;
    for (const char *name : list)
        array.append(QString::fromUtf8(name));
    return array;
}

// Writes every definition file plus the order and folder files. ok is combined with &=, so one
// failure does not stop the remaining writes, and the result is false if any write failed.
bool writeDefinitions()
{
    bool ok = true;
    for (const builtin::Definition &d : builtin::kEffects)
        ok &= addResource(QStringLiteral("builtin/effects/%1.json").arg(d.file),
                          QStringLiteral("builtin/effects/%1.json").arg(d.file),
                          json(QJsonObject{{QStringLiteral("effect"), definitionBody(d)}}));
    // Order and folder files keep the '#' in their resource alias but get a disk name without it.
    ok &= addResource(QStringLiteral("builtin/effects/#order.json"),
                      QStringLiteral("builtin/effects/order.json"),
                      json(QJsonObject{{QStringLiteral("order"), names(builtin::kEffectOrder)}}));
    for (const builtin::Definition &d : builtin::kMotionEffects)
        ok &= addResource(QStringLiteral("builtin/effects/motion/%1.json").arg(d.file),
                          QStringLiteral("builtin/effects/motion/%1.json").arg(d.file),
                          json(QJsonObject{{QStringLiteral("effect"), definitionBody(d)}}));

    for (const builtin::TextPreset &t : builtin::kTextPresets) {
        QJsonObject body;
        body.insert(QStringLiteral("name"), QString::fromUtf8(t.name));
        body.insert(QStringLiteral("uid"), QString::fromLatin1(t.uid));
        // Text presets always carry an empty parent_id and a shaders array holding one empty
        // string.
        body.insert(QStringLiteral("parent_id"), QString());
        body.insert(QStringLiteral("icon"), QString::fromLatin1(t.icon));
        body.insert(QStringLiteral("shaders"), QJsonArray{QString()});
        if (t.whiteText)
            body.insert(QStringLiteral("legacy_props"),
                        QJsonArray{QJsonObject{
                            {QStringLiteral("legacy_name"), QStringLiteral("TextColor")},
                            {QStringLiteral("legacy_value"), QStringLiteral("#FFFFFFFF")}}});
        // feature_level and presentation_point appear only when set; the presentation value is
        // held as text and written as a number.
        if (t.featureLevel)
            body.insert(QStringLiteral("feature_level"), t.featureLevel);
        if (t.presentation)
            body.insert(QStringLiteral("presentation_point"),
                        QString::fromLatin1(t.presentation).toDouble());
        ok &= addResource(QStringLiteral("builtin/texteffects/%1.json").arg(t.file),
                          QStringLiteral("builtin/texteffects/%1.json").arg(t.file),
                          json(QJsonObject{{QStringLiteral("texteffect"), body}}));
    }
    ok &=
        addResource(QStringLiteral("builtin/texteffects/#order.json"),
                    QStringLiteral("builtin/texteffects/order.json"),
                    json(QJsonObject{{QStringLiteral("order"), names(builtin::kTextPresetOrder)}}));

    for (const builtin::Definition &d : builtin::kTransitions)
        ok &= addResource(QStringLiteral("builtin/transitions/%1.json").arg(d.file),
                          QStringLiteral("builtin/transitions/%1.json").arg(d.file),
                          json(QJsonObject{{QStringLiteral("transition"), definitionBody(d)}}));
    ok &=
        addResource(QStringLiteral("builtin/transitions/#order.json"),
                    QStringLiteral("builtin/transitions/order.json"),
                    json(QJsonObject{{QStringLiteral("order"), names(builtin::kTransitionOrder)}}));

    for (const builtin::Sticker &s : builtin::kStickers) {
        // This path points at the SVG written just below: the qrc prefix "/" makes the alias
        // builtin/stickers/x.svg readable as :/builtin/stickers/x.svg.
        const QString icon = QStringLiteral(":/builtin/stickers/%1.svg").arg(s.file);
        QJsonObject body{
            {QStringLiteral("name"), QString::fromUtf8(s.name)},
            {QStringLiteral("uid"), QString::fromLatin1(s.uid)},
            {QStringLiteral("translation_context"), QStringLiteral("Repositories_Stickers")},
            {QStringLiteral("folders"), QJsonArray{QString::fromLatin1(s.folder)}},
            {QStringLiteral("icon"), icon}};
        ok &= addResource(QStringLiteral("builtin/stickers/%1.json").arg(s.file),
                          QStringLiteral("builtin/stickers/%1.json").arg(s.file),
                          json(QJsonObject{{QStringLiteral("photo"), body}}));
        ok &= addResource(QStringLiteral("builtin/stickers/%1.svg").arg(s.file),
                          QStringLiteral("builtin/stickers/%1.svg").arg(s.file),
                          artwork::sticker(QString::fromLatin1(s.file)));
    }
    // Unlike the other order files, the sticker order is a bare array rather than one wrapped in
    // an "order" object.
    ok &= addResource(QStringLiteral("builtin/stickers/#order.json"),
                      QStringLiteral("builtin/stickers/order.json"),
                      json(names(builtin::kStickerOrder)));
    // The two fixed sticker folders.
    QJsonArray folders;
    folders.append(QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Stickers")},
        {QStringLiteral("uid"), QString::fromLatin1(builtin::StickersFolder)},
        {QStringLiteral("translation_context"), QStringLiteral("Repositories_Stickers")}});
    folders.append(QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Icons")},
        {QStringLiteral("uid"), QString::fromLatin1(builtin::IconsFolder)},
        {QStringLiteral("translation_context"), QStringLiteral("Repositories_Stickers")}});
    ok &= addResource(QStringLiteral("builtin/stickers/#folders.json"),
                      QStringLiteral("builtin/stickers/folders.json"), json(folders));
    return ok;
}

// ":/svg/name.svg" -> "name"
QString iconName(const char *path, const char *prefix)
{
    // The prefix is cut by its length and the last four characters by chop, so path must begin
    // with prefix and end with a four-character extension such as ".svg" or ".png".
    QString name = QString::fromLatin1(path);
    name.remove(0, int(qstrlen(prefix)));
    name.chop(4);
    return name;
}

// Draws every SVG icon named by transitions, motion effects and text presets, plus two fixed ones,
// and renders PNG pictures for effects whose icon is a PNG resource. A name without artwork prints
// a message and marks failure, and the loop goes on.
bool writeArtwork()
{
    bool ok = true;
    QStringList svgIcons;
    for (const builtin::Definition &d : builtin::kTransitions)
        svgIcons << iconName(d.icon, ":/svg/");
    svgIcons << QStringLiteral("transition-icon-slides") << QStringLiteral("audio-icon-silence");
    for (const builtin::Definition &d : builtin::kMotionEffects)
        svgIcons << iconName(d.icon, ":/svg/");
    for (const builtin::TextPreset &t : builtin::kTextPresets)
        svgIcons << iconName(t.icon, ":/svg/");
    for (const QString &name : qAsConst(svgIcons)) {
        const QByteArray svg = artwork::icon(name);
        if (svg.isEmpty()) {
            std::fprintf(stderr, "make_builtin: no drawing for %s\n", qPrintable(name));
            ok = false;
            continue;
        }
        ok &= addResource(QStringLiteral("svg/%1.svg").arg(name),
                          QStringLiteral("svg/%1.svg").arg(name), svg);
    }
    for (const builtin::Definition &d : builtin::kEffects) {
        // Effects with any other kind of icon need no picture here.
        if (!QByteArray(d.icon).startsWith(":/png/"))
            continue;
        const QString name = iconName(d.icon, ":/png/");
        const QImage picture = artwork::effectPicture(name);
        if (picture.isNull()) {
            std::fprintf(stderr, "make_builtin: no picture for %s\n", qPrintable(name));
            ok = false;
            continue;
        }
        // The picture is encoded to PNG in memory so it can go through addResource like every
        // other file.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        ok &= addResource(QStringLiteral("png/%1.png").arg(name),
                          QStringLiteral("png/%1.png").arg(name), bytes);
    }
    return ok;
}

// Writes the Qt resource list from g_qrc, one file element per entry, each with its alias. The
// prefix "/" makes every alias readable as ":/" followed by the alias.
bool writeQrc()
{
    QByteArray text = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString &entry : qAsConst(g_qrc)) {
        // Each entry holds exactly one '|', placed by addResource between the alias and the disk
        // name.
        const QStringList parts = entry.split(QLatin1Char('|'));
        text +=
            "  <file alias=\"" + parts.at(0).toUtf8() + "\">" + parts.at(1).toUtf8() + "</file>\n";
    }
    text += "</qresource>\n</RCC>\n";
    return writeBytes(QStringLiteral("builtin.qrc"), text);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, so the GUI application starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before the argument check and kept for the whole run, so the artwork calls have a Qt
    // GUI application.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_builtin <output folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // Order matters: writeQrc lists only the entries collected by the two calls before it. The
    // exit code is 2 for wrong usage, 1 if any write or drawing failed, and 0 otherwise.
    bool ok = writeDefinitions();
    ok &= writeArtwork();
    ok &= writeQrc();
    return ok ? 0 : 1;
}
