#include "artwork.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace artwork {
namespace {

const char *const kTile = "#263040";
const char *const kA = "#3a86ff"; // the outgoing picture
const char *const kB = "#ff9f1c"; // the incoming picture
const char *const kInk = "#ffffff";

QString n(double v)
{
    return QString::number(v, 'g', 6);
}

QByteArray doc(int w, int h, const QString &body)
{
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
               "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n%3</svg>\n")
        .arg(w)
        .arg(h)
        .arg(body)
        .toUtf8();
}

QString tile(const char *fill = kTile)
{
    return QStringLiteral(
               "<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"11\" fill=\"%1\"/>\n")
        .arg(QLatin1String(fill));
}

QString frame(double x, double y, double w, double h, const QString &fill, double opacity = 1.0)
{
    return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"3\" fill=\"%5\" "
                          "fill-opacity=\"%6\" stroke=\"%7\" stroke-width=\"2.5\"/>\n")
        .arg(n(x), n(y), n(w), n(h), fill, n(opacity), QLatin1String(kInk));
}

QString frame(double x, double y, double w, double h, const char *fill, double opacity = 1.0)
{
    return frame(x, y, w, h, QLatin1String(fill), opacity);
}

// A bold arrow from (x1,y1) to (x2,y2).
QString arrow(double x1, double y1, double x2, double y2, const char *color = kInk,
              double width = 4)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / len, uy = dy / len;
    const double head = width * 2.4;
    const double bx = x2 - ux * head, by = y2 - uy * head;
    const double px = -uy * head * 0.75, py = ux * head * 0.75;
    return QStringLiteral(
               "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\" "
               "stroke-linecap=\"round\"/>\n"
               "<polygon points=\"%7,%8 %9,%10 %11,%12\" fill=\"%5\" stroke=\"%5\" "
               "stroke-width=\"1.5\" stroke-linejoin=\"round\"/>\n")
        .arg(n(x1), n(y1), n(bx), n(by), QLatin1String(color), n(width))
        .arg(n(x2), n(y2), n(bx + px), n(by + py), n(bx - px), n(by - py));
}

QString text(double x, double y, double size, const QString &content, const QString &fill,
             const QString &extra = QString(),
             const QString &family = QStringLiteral("DejaVu Sans"))
{
    return QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" "
                          "text-anchor=\"middle\" fill=\"%5\" %6>%7</text>\n")
        .arg(n(x), n(y), family, n(size), fill, extra, content);
}

QString slideIcon(double fromX, double fromY)
{
    // The incoming picture enters from the side it slides from, over the outgoing one; both stay
    // inside the tile.
    QString body = tile() + frame(16, 20, 32, 24, kA);
    const double ox = fromX * 12, oy = fromY * 10;
    body += frame(16 + ox, 20 + oy, 32, 24, kB, 0.95);
    const double cx = 32 + ox * 0.5, cy = 32 + oy * 0.5;
    body += arrow(cx + fromX * 8, cy + fromY * 7, cx - fromX * 9, cy - fromY * 8);
    return body;
}

QString motionIcon(bool zoom, double dx, double dy, bool zoomIn)
{
    // The whole picture as an outline and the part shown at the end in orange.
    QString body = tile();
    body += QStringLiteral("<rect x=\"8\" y=\"14\" width=\"48\" height=\"36\" rx=\"3\" fill=\"%1\" "
                           "stroke=\"%2\" stroke-width=\"2.5\"/>\n")
                .arg(QLatin1String(kA), QLatin1String(kInk));
    if (!zoom) {
        const double w = 26, h = 22;
        const double x = 32 - w / 2 + dx * 11, y = 32 - h / 2 + dy * 6;
        body += QStringLiteral(
                    "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"2\" fill=\"none\" "
                    "stroke=\"%5\" stroke-width=\"3.5\"/>\n")
                    .arg(n(x), n(y), n(w), n(h), QLatin1String(kB));
        body += arrow(32 - dx * 12, 32 - dy * 9, 32 + dx * 14, 32 + dy * 11);
        return body;
    }
    const double w = 20, h = 15;
    const double cx = 32 + dx * 13, cy = 32;
    const double x = cx - w / 2, y = cy - h / 2;
    body +=
        QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"2\" fill=\"none\" "
                       "stroke=\"%5\" stroke-width=\"3.5\"/>\n")
            .arg(n(x), n(y), n(w), n(h), QLatin1String(kB));
    const double corners[4][2] = {{8, 14}, {56, 14}, {8, 50}, {56, 50}};
    const double inner[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    for (int i = 0; i < 4; ++i) {
        const double ax = corners[i][0] * 0.75 + inner[i][0] * 0.25;
        const double ay = corners[i][1] * 0.75 + inner[i][1] * 0.25;
        const double bx = corners[i][0] * 0.2 + inner[i][0] * 0.8;
        const double by = corners[i][1] * 0.2 + inner[i][1] * 0.8;
        if (std::hypot(ax - bx, ay - by) < 6)
            continue;
        body += zoomIn ? arrow(ax, ay, bx, by, kInk, 3) : arrow(bx, by, ax, ay, kInk, 3);
    }
    return body;
}

struct TextStyle
{
    QString background; // SVG paint, may name a gradient defined in defs
    QString defs;
    QString decoration; // drawn between the background and the letters
    QString letters;    // the "Aa" element(s)
};

QString aa(const QString &fill, const QString &extra = QString(),
           const QString &family = QStringLiteral("DejaVu Sans"), double size = 28, double y = 42,
           const QString &content = QStringLiteral("Aa"))
{
    return text(32, y, size, content, fill, extra, family);
}

QString gradient(const QString &id, const QString &from, const QString &to, bool vertical = true)
{
    return QStringLiteral(
               "<linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"%2\" y2=\"%3\">"
               "<stop offset=\"0\" stop-color=\"%4\"/><stop offset=\"1\" stop-color=\"%5\"/>"
               "</linearGradient>\n")
        .arg(id, vertical ? QStringLiteral("0") : QStringLiteral("1"),
             vertical ? QStringLiteral("1") : QStringLiteral("0"), from, to);
}

const QString kBold = QStringLiteral("font-weight=\"bold\"");
const QString kSerif = QStringLiteral("DejaVu Serif");

QHash<QString, TextStyle> textStyles()
{
    QHash<QString, TextStyle> s;
    s[QStringLiteral("empty")] = {
        QStringLiteral("#3a4350"),
        {},
        QStringLiteral("<line x1=\"16\" y1=\"48\" x2=\"48\" y2=\"16\" stroke=\"#e04848\" "
                       "stroke-width=\"4\" stroke-linecap=\"round\"/>\n"),
        aa(QStringLiteral("#c8ced6"), kBold)};
    s[QStringLiteral("adventure")] = {
        QStringLiteral("url(#g)"),
        gradient("g", "#183d22", "#4f3716"),
        {},
        aa(QStringLiteral("#ffd34d"), kBold, kSerif)};
    s[QStringLiteral("archive")] = {
        QStringLiteral("#efe3c8"),
        {},
        QStringLiteral(
            "<path d=\"M10 20 H54 M10 48 H54\" stroke=\"#8a6d46\" stroke-width=\"2\"/>\n"),
        aa(QStringLiteral("#3b2a16"), kBold, kSerif)};
    {
        // The bars sit in a band of their own under the letters: behind them they blur into
        // the letters at 32 px.
        QString bars;
        const int widths[] = {2, 1, 3, 1, 2, 4, 1, 2, 1, 3, 2, 1, 2, 3, 1};
        double x = 10;
        for (int i = 0; i < 15 && x < 53; ++i) {
            if (i % 2 == 0)
                bars +=
                    QStringLiteral(
                        "<rect x=\"%1\" y=\"44\" width=\"%2\" height=\"12\" fill=\"#c8ced6\"/>\n")
                        .arg(n(x), n(std::min(widths[i] * 1.5, 53.0 - x)));
            x += widths[i] * 1.5 + 2;
        }
        s[QStringLiteral("barcode")] = {
            QStringLiteral("#101418"), {}, bars,
            aa(QStringLiteral("#ffffff"), kBold, QStringLiteral("DejaVu Sans"), 26, 38)};
    }
    s[QStringLiteral("berry")] = {QStringLiteral("url(#g)"),
                                  gradient("g", "#d6246e", "#6a1b9a"),
                                  {},
                                  aa(QStringLiteral("#ffffff"), kBold)};
    s[QStringLiteral("blockbuster")] = {
        QStringLiteral("#0c0c0c"),
        {},
        {},
        aa(QStringLiteral("#f5c518"), kBold + " stroke=\"#8a5a00\" stroke-width=\"1\"",
           QStringLiteral("DejaVu Sans"), 26, 42, QStringLiteral("AA"))};
    s[QStringLiteral("bloom")] = {
        QStringLiteral("url(#g)"),
        gradient("g", "#c2185b", "#7b1248"),
        QStringLiteral(
            "<circle cx=\"14\" cy=\"14\" r=\"6\" fill=\"#ffffff\" fill-opacity=\"0.45\"/>\n"
            "<circle cx=\"51\" cy=\"52\" r=\"6\" fill=\"#ffffff\" fill-opacity=\"0.45\"/>\n"),
        aa(QStringLiteral("#ffffff"), kBold)};
    s[QStringLiteral("blur")] = {QStringLiteral("#112f6b"),
                                 {},
                                 aa(QStringLiteral("#ffffff"), kBold + " fill-opacity=\"0.2\"",
                                    QStringLiteral("DejaVu Sans"), 28, 39) +
                                     aa(QStringLiteral("#ffffff"), kBold + " fill-opacity=\"0.2\"",
                                        QStringLiteral("DejaVu Sans"), 28, 45),
                                 aa(QStringLiteral("#ffffff"), kBold)};
    s[QStringLiteral("book")] = {
        QStringLiteral("#f6efe0"),
        {},
        QStringLiteral("<line x1=\"32\" y1=\"10\" x2=\"32\" y2=\"54\" stroke=\"#d8ccb0\" "
                       "stroke-width=\"2\"/>\n"),
        aa(QStringLiteral("#1d1d1d"), QStringLiteral("font-style=\"italic\""), kSerif)};
    s[QStringLiteral("classic")] = {
        QStringLiteral("#20252c"), {}, {}, aa(QStringLiteral("#ffffff"))};
    s[QStringLiteral("cowboy")] = {
        QStringLiteral("#ecc88e"),
        {},
        QStringLiteral("<polygon points=\"12,12 14,17 19,17 15,20 17,25 12,22 7,25 9,20 5,17 "
                       "10,17\" fill=\"#8b4513\"/>\n"),
        aa(QStringLiteral("#4a2208"), kBold, kSerif)};
    s[QStringLiteral("earthquake")] = {
        QStringLiteral("#15181d"),
        {},
        aa(QStringLiteral("#c62828"), kBold + " fill-opacity=\"0.6\"")
                .replace(QStringLiteral("x=\"32\""), QStringLiteral("x=\"29.5\"")) +
            aa(QStringLiteral("#00838f"), kBold + " fill-opacity=\"0.6\"")
                .replace(QStringLiteral("x=\"32\""), QStringLiteral("x=\"34.5\"")),
        aa(QStringLiteral("#ffffff"), kBold)};
    s[QStringLiteral("glass")] = {
        QStringLiteral("url(#g)"), gradient("g", "#0e646a", "#072f38"),
        QStringLiteral("<rect x=\"8\" y=\"6\" width=\"48\" height=\"11\" rx=\"5\" fill=\"#ffffff\" "
                       "fill-opacity=\"0.25\"/>\n"),
        aa(QStringLiteral("#ffffff"), kBold + " fill-opacity=\"0.95\"")};
    s[QStringLiteral("magic")] = {
        QStringLiteral("url(#g)"), gradient("g", "#5b2a9e", "#241046"),
        QStringLiteral("<polygon points=\"50,8 52,14 58,16 52,18 50,24 48,18 42,16 48,14\" "
                       "fill=\"#ffe680\"/>\n"
                       "<polygon points=\"14,40 15.5,44 19.5,45.5 15.5,47 14,51 12.5,47 8.5,45.5 "
                       "12.5,44\" fill=\"#ffe680\"/>\n"),
        aa(QStringLiteral("#ffffff"), kBold, kSerif)};
    // Dark red letters on pale paper with drips running down from the top edge: red on black
    // loses its letters at 32 px.
    s[QStringLiteral("massacre")] = {
        QStringLiteral("#efe9df"),
        {},
        QStringLiteral("<path d=\"M16 4 v8 M25 4 v5 M39 4 v10 M48 4 v6\" stroke=\"#b00000\" "
                       "stroke-width=\"3.5\" stroke-linecap=\"round\"/>\n"),
        aa(QStringLiteral("#9a0000"), kBold, QStringLiteral("DejaVu Sans"), 28, 46)};
    s[QStringLiteral("mist")] = {
        QStringLiteral("url(#g)"), gradient("g", "#e3e9f0", "#b9c5d2"),
        QStringLiteral("<rect x=\"4\" y=\"46\" width=\"56\" height=\"8\" rx=\"4\" "
                       "fill=\"#ffffff\" fill-opacity=\"0.6\"/>\n"
                       "<rect x=\"10\" y=\"10\" width=\"40\" height=\"6\" rx=\"3\" "
                       "fill=\"#ffffff\" fill-opacity=\"0.6\"/>\n"),
        aa(QStringLiteral("#4a1240"), kBold)};
    s[QStringLiteral("nightking")] = {
        QStringLiteral("url(#g)"),
        gradient("g", "#0b1634", "#1f3b73"),
        {},
        aa(QStringLiteral("#bfe6ff"), kBold + " stroke=\"#ffffff\" stroke-width=\"0.8\"", kSerif)};
    s[QStringLiteral("stone")] = {
        QStringLiteral("#4f5155"),
        {},
        {},
        aa(QStringLiteral("#e0e0dc"), kBold)};
    s[QStringLiteral("strobe")] = {
        QStringLiteral("#0a0a0a"),
        {},
        QStringLiteral("<polygon points=\"46,5 40,17 45,17 41,28 54,13 48,13 52,5\" "
                       "fill=\"#ffe600\"/>\n"),
        aa(QStringLiteral("#ffffff"), kBold, QStringLiteral("DejaVu Sans"), 26, 52)};
    s[QStringLiteral("summer")] = {
        QStringLiteral("url(#g)"), gradient("g", "#ffc107", "#ff8f00"),
        QStringLiteral("<circle cx=\"50\" cy=\"13\" r=\"6\" fill=\"#fff59d\"/>\n"),
        aa(QStringLiteral("#3a1600"), kBold, QStringLiteral("DejaVu Sans"), 28, 46)};
    s[QStringLiteral("vacation")] = {
        QStringLiteral("url(#g)"), gradient("g", "#1565c0", "#0d3c7a"),
        // The sand follows the tile's rounded bottom corners.
        QStringLiteral("<path d=\"M2 51 Q17 45 32 51 T62 51 A11 11 0 0 1 51 62 H13 "
                       "A11 11 0 0 1 2 51 Z\" fill=\"#ffe0a3\"/>\n"),
        aa(QStringLiteral("#ffffff"), kBold + " font-style=\"italic\"", QStringLiteral("DejaVu Sans"),
           28, 40)};
    s[QStringLiteral("verda")] = {QStringLiteral("url(#g)"),
                                  gradient("g", "#2e7d32", "#154a19"),
                                  {},
                                  aa(QStringLiteral("#ffffff"))};
    // One ring around the letters, never through them, so they stay plain at 32 px.
    s[QStringLiteral("vertigo")] = {
        QStringLiteral("#1b1b22"),
        {},
        QStringLiteral("<circle cx=\"32\" cy=\"32\" r=\"25\" fill=\"none\" stroke=\"#e53935\" "
                       "stroke-width=\"3\" stroke-dasharray=\"30,6\"/>\n"),
        aa(QStringLiteral("#ffffff"), kBold, QStringLiteral("DejaVu Sans"), 26, 41)};
    s[QStringLiteral("wild")] = {
        QStringLiteral("#f0a030"),
        {},
        QStringLiteral("<ellipse cx=\"14\" cy=\"16\" rx=\"4\" ry=\"3\" fill=\"#5a3a10\"/>"
                       "<ellipse cx=\"50\" cy=\"14\" rx=\"3\" ry=\"4\" fill=\"#5a3a10\"/>"
                       "<ellipse cx=\"12\" cy=\"50\" rx=\"3\" ry=\"4\" fill=\"#5a3a10\"/>"
                       "<ellipse cx=\"52\" cy=\"50\" rx=\"4\" ry=\"3\" fill=\"#5a3a10\"/>\n"),
        aa(QStringLiteral("#1a1a1a"), kBold)};
    s[QStringLiteral("wildwest")] = {
        QStringLiteral("#5e3619"),
        {},
        QStringLiteral("<rect x=\"8\" y=\"16\" width=\"48\" height=\"32\" rx=\"2\" fill=\"none\" "
                       "stroke=\"#f3e2c0\" stroke-width=\"1.5\" stroke-dasharray=\"3,2\"/>\n"),
        aa(QStringLiteral("#f3e2c0"), kBold, kSerif, 24, 41, QStringLiteral("AA"))};
    return s;
}

QString textPresetIcon(const QString &key)
{
    static const QHash<QString, TextStyle> styles = textStyles();
    const auto it = styles.constFind(key);
    if (it == styles.constEnd())
        return QString();
    QString body;
    if (!it->defs.isEmpty())
        body += QStringLiteral("<defs>") + it->defs + QStringLiteral("</defs>\n");
    body +=
        QStringLiteral("<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"11\" fill=\"%1\"/>\n")
            .arg(it->background);
    body += it->decoration + it->letters;
    return body;
}

QString transitionIcon(const QString &key)
{
    QString b = tile();
    if (key == QLatin1String("none")) {
        b += QStringLiteral("<circle cx=\"32\" cy=\"32\" r=\"16\" fill=\"none\" stroke=\"%1\" "
                            "stroke-width=\"5\"/>\n"
                            "<line x1=\"20\" y1=\"44\" x2=\"44\" y2=\"20\" stroke=\"%1\" "
                            "stroke-width=\"5\" stroke-linecap=\"round\"/>\n")
                 .arg(QLatin1String(kInk));
    } else if (key == QLatin1String("random")) {
        // Two pictures on one diagonal and the question mark alone on the other, so nothing
        // overlaps at 32 px.
        b += frame(8, 9, 24, 18, kA) + frame(32, 37, 24, 18, kB);
        b += text(46, 32, 26, QStringLiteral("?"), QLatin1String(kInk), kBold);
        b += text(18, 54, 20, QStringLiteral("?"), QLatin1String(kInk), kBold);
    } else if (key == QLatin1String("dissolve")) {
        b = QStringLiteral("<defs>") + gradient("d", "#3a86ff", "#ff9f1c", false) +
            QStringLiteral("</defs>\n") + b;
        b += frame(8, 16, 48, 32, QStringLiteral("url(#d)"));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j)
                if ((i + j) % 2 == 0)
                    b += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2\" fill=\"#ffffff\" "
                                        "fill-opacity=\"0.7\"/>\n")
                             .arg(n(16 + i * 8), n(24 + j * 8));
    } else if (key == QLatin1String("fadetoblack") || key == QLatin1String("fadetowhite")) {
        const QString mid = key == QLatin1String("fadetoblack") ? QStringLiteral("#000000")
                                                                : QStringLiteral("#ffffff");
        b = QStringLiteral("<defs><linearGradient id=\"f\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
                           "<stop offset=\"0\" stop-color=\"#3a86ff\"/><stop offset=\"0.5\" "
                           "stop-color=\"%1\"/>"
                           "<stop offset=\"1\" stop-color=\"#ff9f1c\"/></linearGradient></defs>\n")
                .arg(mid) +
            b;
        b += frame(8, 16, 48, 32, QStringLiteral("url(#f)"));
    } else if (key == QLatin1String("crosszoom")) {
        b += frame(8, 14, 48, 36, kA);
        b += frame(24, 26, 16, 12, kB);
        b += arrow(22, 24, 12, 17, kInk, 3) + arrow(42, 24, 52, 17, kInk, 3) +
             arrow(22, 40, 12, 47, kInk, 3) + arrow(42, 40, 52, 47, kInk, 3);
    } else if (key == QLatin1String("spin-180")) {
        b += frame(12, 20, 40, 28, kA);
        b += QStringLiteral("<g transform=\"rotate(-18 32 34)\">") + frame(14, 18, 36, 26, kB) +
             QStringLiteral("</g>\n");
        // The turn arrow keeps a clear margin inside the tile, so it stays whole at 32 px.
        b += QStringLiteral("<path d=\"M15 17 Q32 4 47 14\" fill=\"none\" stroke=\"%1\" "
                            "stroke-width=\"4\" stroke-linecap=\"round\"/>\n")
                 .arg(QLatin1String(kInk));
        b += QStringLiteral("<polygon points=\"42,8 55,17 43,21\" fill=\"%1\"/>\n")
                 .arg(QLatin1String(kInk));
    } else if (key == QLatin1String("elastic-fall")) {
        b += frame(8, 30, 48, 24, kA);
        b += frame(16, 8, 32, 20, kB);
        b += QStringLiteral("<path d=\"M52 10 q4 6 0 10 q-4 4 0 8\" fill=\"none\" stroke=\"%1\" "
                            "stroke-width=\"3\" stroke-linecap=\"round\"/>\n")
                 .arg(QLatin1String(kInk));
        b += arrow(32, 22, 32, 44);
    } else if (key == QLatin1String("elastic-zoom")) {
        b += frame(8, 14, 48, 36, kA);
        b += frame(22, 24, 20, 16, kB);
        b += QStringLiteral("<path d=\"M8 8 l4 4 l-3 2 l5 3 M56 56 l-4 -4 l3 -2 l-5 -3\" "
                            "fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\" "
                            "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
                 .arg(QLatin1String(kInk));
    } else if (key == QLatin1String("edge-bounce") || key == QLatin1String("edge-simple")) {
        b += frame(8, 16, 40, 32, kA);
        b += QStringLiteral("<polygon points=\"26,12 56,18 56,46 26,52\" fill=\"%1\" stroke=\"%2\" "
                            "stroke-width=\"2.5\" stroke-linejoin=\"round\"/>\n")
                 .arg(QLatin1String(kB), QLatin1String(kInk));
        if (key == QLatin1String("edge-bounce"))
            b += QStringLiteral("<path d=\"M12 56 q6 -8 12 0 q4 -5 8 0\" fill=\"none\" "
                                "stroke=\"%1\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n")
                     .arg(QLatin1String(kInk));
    } else if (key == QLatin1String("wrap-simple")) {
        b += frame(8, 16, 48, 32, kA);
        b +=
            QStringLiteral("<path d=\"M30 16 H56 V48 H30 Q38 40 30 32 Q22 24 30 16 Z\" fill=\"%1\" "
                           "stroke=\"%2\" stroke-width=\"2.5\" stroke-linejoin=\"round\"/>\n")
                .arg(QLatin1String(kB), QLatin1String(kInk));
    } else if (key == QLatin1String("split-layout")) {
        b += frame(6, 16, 24, 32, kA) + frame(34, 16, 24, 32, kB);
        b += arrow(24, 10, 10, 10, kInk, 3) + arrow(40, 10, 54, 10, kInk, 3);
    } else if (key == QLatin1String("zoomin") || key == QLatin1String("zoomout")) {
        const bool in = key == QLatin1String("zoomin");
        b += frame(8, 14, 48, 36, in ? kA : kB);
        b += frame(22, 25, 20, 14, in ? kB : kA);
        if (in)
            b += arrow(20, 23, 11, 17, kInk, 3) + arrow(44, 41, 53, 47, kInk, 3);
        else
            b += arrow(11, 17, 20, 23, kInk, 3) + arrow(53, 47, 44, 41, kInk, 3);
    } else if (key == QLatin1String("slidefromright")) {
        b = slideIcon(1, 0);
    } else if (key == QLatin1String("slidefromleft")) {
        b = slideIcon(-1, 0);
    } else if (key == QLatin1String("slidefromtop")) {
        b = slideIcon(0, -1);
    } else if (key == QLatin1String("slidefrombottom")) {
        b = slideIcon(0, 1);
    } else if (key == QLatin1String("slidefromtopleft")) {
        b = slideIcon(-1, -1);
    } else if (key == QLatin1String("slides")) {
        b +=
            frame(16, 10, 36, 26, "#5b6b80") + frame(12, 18, 36, 26, kA) + frame(8, 26, 36, 26, kB);
    } else if (key == QLatin1String("checkerboard")) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                b += QStringLiteral(
                         "<rect x=\"%1\" y=\"%2\" width=\"12\" height=\"10.67\" fill=\"%3\"/>\n")
                         .arg(n(8 + i * 12), n(16 + j * 10.67),
                              QLatin1String((i + j) % 2 ? kA : kB));
        b += QStringLiteral("<rect x=\"8\" y=\"16\" width=\"48\" height=\"32\" rx=\"3\" "
                            "fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\"/>\n")
                 .arg(QLatin1String(kInk));
    } else if (key == QLatin1String("wipe")) {
        b += frame(8, 16, 48, 32, kA);
        b += QStringLiteral("<polygon points=\"34,16 56,16 56,48 22,48\" fill=\"%1\"/>\n"
                            "<line x1=\"34\" y1=\"14\" x2=\"22\" y2=\"50\" stroke=\"%2\" "
                            "stroke-width=\"3.5\" stroke-linecap=\"round\"/>\n"
                            "<rect x=\"8\" y=\"16\" width=\"48\" height=\"32\" rx=\"3\" "
                            "fill=\"none\" stroke=\"%2\" stroke-width=\"2.5\"/>\n")
                 .arg(QLatin1String(kB), QLatin1String(kInk));
    } else if (key == QLatin1String("pixelate")) {
        const char *const shades[] = {"#3a86ff", "#5e9bff", "#ff9f1c",
                                      "#ffb54d", "#2f6fd6", "#f08a00"};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j)
                b += QStringLiteral(
                         "<rect x=\"%1\" y=\"%2\" width=\"8\" height=\"8\" fill=\"%3\"/>\n")
                         .arg(n(8 + i * 8), n(16 + j * 8),
                              QLatin1String(shades[(i * 7 + j * 3 + (i > 2 ? 2 : 0)) % 6]));
        b += QStringLiteral("<rect x=\"8\" y=\"16\" width=\"48\" height=\"32\" rx=\"2\" "
                            "fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\"/>\n")
                 .arg(QLatin1String(kInk));
    } else {
        return QString();
    }
    return b;
}

// A pause in the sound: a speaker beside a flat line where the waves would be.
QString silenceIcon()
{
    return tile() +
           QStringLiteral("<polygon points=\"10,26 18,26 28,17 28,47 18,38 10,38\" fill=\"%1\" "
                          "stroke=\"%1\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n"
                          "<line x1=\"35\" y1=\"32\" x2=\"54\" y2=\"32\" stroke=\"%2\" "
                          "stroke-width=\"4\" stroke-linecap=\"round\"/>\n"
                          "<path d=\"M36 22 Q45 17 54 22 M36 42 Q45 47 54 42\" fill=\"none\" "
                          "stroke=\"%1\" stroke-opacity=\"0.35\" stroke-width=\"3\" "
                          "stroke-linecap=\"round\"/>\n")
               .arg(QLatin1String(kInk), QLatin1String(kB));
}

} // namespace

QByteArray icon(const QString &name)
{
    QString body;
    if (name.startsWith(QLatin1String("transition-icon-")))
        body = transitionIcon(name.mid(16));
    else if (name.startsWith(QLatin1String("text-preset-")))
        body = textPresetIcon(name.mid(12));
    else if (name == QLatin1String("audio-icon-silence"))
        body = silenceIcon();
    else if (name.startsWith(QLatin1String("motion-icon-"))) {
        const QString m = name.mid(12);
        if (m == QLatin1String("pan-left"))
            body = motionIcon(false, -1, 0, false);
        else if (m == QLatin1String("pan-right"))
            body = motionIcon(false, 1, 0, false);
        else if (m == QLatin1String("tilt-up"))
            body = motionIcon(false, 0, -1, false);
        else if (m == QLatin1String("tilt-down"))
            body = motionIcon(false, 0, 1, false);
        else if (m.startsWith(QLatin1String("zoom-"))) {
            const bool in = m.startsWith(QLatin1String("zoom-in"));
            const double dx = m.endsWith(QLatin1String("left"))    ? -1
                              : m.endsWith(QLatin1String("right")) ? 1
                                                                   : 0;
            body = motionIcon(true, dx, 0, in);
        }
    }
    return body.isEmpty() ? QByteArray() : doc(64, 64, body);
}

} // namespace artwork
