/*
 * Builds the built-in stickers as small SVG documents from a sticker name. build picks a list of
 * Shape records for the name, using helpers that format SVG tag geometry and factories (filled,
 * stroked, detail) that set the fill, outline and border flags. stickerDoc then writes the list
 * twice through element: once as white, widened silhouettes of the shapes with border set, and
 * once in true colours with ink outlines, so the white cut border sits under the whole picture.
 * sticker returns an empty byte array for a name build does not know.
 */
#include "artwork.h"

#include <QPointF>
#include <QStringList>
#include <QVector>
#include <cmath>

namespace artwork {
namespace {

// One shape of a sticker: its SVG tag with geometry, its fill, and whether it gets the dark
// outline and takes part in the white cut border.
struct Shape
{
    // The tag name and its attributes, without the '<' or the closing; element adds those and the
    // paint attributes. For text it also holds the content and an end tag that lacks its final
    // '>'.
    QString geometry; // e.g. "circle cx=\"128\" cy=\"128\" r=\"90\""
    // An SVG paint value; "none" also keeps the border pass from filling the white silhouette.
    QString fill;
    // When false, the normal pass writes no stroke attributes and the border pass uses a stroke
    // width of 22 alone.
    bool outline = true;
    // Shapes with this set are drawn in the first, white group of stickerDoc; the others appear
    // only in the coloured group.
    bool border = true;
    // Used for the ink outline and, when outline is set, added to the border width.
    double strokeWidth = 7;
    QString stroke = QStringLiteral("#1f1f24");
};

const QString kInkColor = QStringLiteral("#1f1f24");
const QString kSkin = QStringLiteral("#ffc83d");
const QString kYellow = QStringLiteral("#ffd43b");

// Formats with at most six significant digits so generated coordinates stay short, e.g. 128 gives
// "128", 13.5 gives "13.5" and 1.0/3 gives "0.333333".
QString n(double v)
{
    return QString::number(v, 'g', 6);
}

QString circle(double cx, double cy, double r)
{
    return QStringLiteral("circle cx=\"%1\" cy=\"%2\" r=\"%3\"").arg(n(cx), n(cy), n(r));
}

QString ellipse(double cx, double cy, double rx, double ry)
{
    return QStringLiteral("ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"")
        .arg(n(cx), n(cy), n(rx), n(ry));
}

// rx rounds the corners; the transform attribute is added only when one is given, so plain
// rectangles carry no empty attribute.
QString rect(double x, double y, double w, double h, double r, const QString &transform = QString())
{
    QString s = QStringLiteral("rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"")
                    .arg(n(x), n(y), n(w), n(h), n(r));
    if (!transform.isEmpty())
        s += QStringLiteral(" transform=\"%1\"").arg(transform);
    return s;
}

// d is inserted as is, so it must already be valid path data without double quotes.
QString path(const QString &d, const QString &transform = QString())
{
    QString s = QStringLiteral("path d=\"%1\"").arg(d);
    if (!transform.isEmpty())
        s += QStringLiteral(" transform=\"%1\"").arg(transform);
    return s;
}

// Each point becomes "x,y" and the points are joined by spaces, e.g. {{158,90},{140,70}} gives
// points="158,90 140,70".
QString polygon(const QVector<QPointF> &points)
{
    QStringList list;
    for (const QPointF &p : points)
        list << n(p.x()) + QLatin1Char(',') + n(p.y());
    return QStringLiteral("polygon points=\"%1\"").arg(list.join(QLatin1Char(' ')));
}

// Returns the start tag, the content and an end tag without its final '>', e.g.
// ...text-anchor="middle">OK</text; element supplies that '>' and splices fill and stroke into the
// start tag. Text is centred on x, so a rotation turns it about its own anchor point.
QString textShape(double x, double y, double size, const QString &content, double rotate = 0)
{
    QString s =
        QStringLiteral("text x=\"%1\" y=\"%2\" font-family=\"DejaVu Sans\" font-weight=\"bold\" "
                       "font-size=\"%3\" text-anchor=\"middle\"")
            .arg(n(x), n(y), n(size));
    // A rotation of 0 leaves out the transform attribute altogether.
    if (rotate != 0)
        s += QStringLiteral(" transform=\"rotate(%1 %2 %3)\"").arg(n(rotate), n(x), n(y));
    return s + QStringLiteral(">") + content + QStringLiteral("</text");
}

// An ordinary filled shape: it keeps the Shape defaults, so it gets the 7-wide ink outline and
// joins the white border.
Shape filled(const QString &geometry, const QString &fill)
{
    Shape s;
    s.geometry = geometry;
    s.fill = fill;
    return s;
}

// A line drawing without fill (mouths, rays): outlined only, in ink.
Shape stroked(const QString &geometry, double width = 8, const QString &color = kInkColor,
              bool border = false)
{
    Shape s;
    s.geometry = geometry;
    s.fill = QStringLiteral("none");
    s.stroke = color;
    s.strokeWidth = width;
    s.border = border;
    return s;
}

// A detail drawn on top without outline or border.
Shape detail(const QString &geometry, const QString &fill)
{
    Shape s;
    s.geometry = geometry;
    s.fill = fill;
    s.outline = false;
    s.border = false;
    return s;
}

// Turns one shape into a complete SVG element for either pass. In the border pass the shape is
// painted white with a stroke of its outline width plus 22, so the silhouette reaches 11 units
// past the outer edge of the ink outline; with the default width 7 the white stroke is 29 wide. In
// the normal pass it gets its own fill and, when outlined, its stroke colour and width.
QString element(const Shape &s, bool borderPass)
{
    const bool isText = s.geometry.startsWith(QLatin1String("text"));
    // Text geometry already ends in "</text", so it only needs ">" to finish; every other tag is
    // self-closed.
    const QString close = isText ? QStringLiteral(">\n") : QStringLiteral("/>\n");
    if (borderPass) {
        // Round joins and caps keep the white border smooth around corners and line ends.
        const double width = (s.outline ? s.strokeWidth : 0) + 22;
        return QStringLiteral("<%1 fill=\"%2\" stroke=\"#ffffff\" stroke-width=\"%3\" "
                              "stroke-linejoin=\"round\" "
                              "stroke-linecap=\"round\"%4")
            .arg(s.geometry,
                 s.fill == QLatin1String("none") ? QStringLiteral("none")
                                                 : QStringLiteral("#ffffff"),
                 n(width), close);
    }
    QString attrs = QStringLiteral(" fill=\"%1\"").arg(s.fill);
    if (s.outline)
        attrs += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"round\" "
                                "stroke-linecap=\"round\"")
                     .arg(s.stroke, n(s.strokeWidth));
    // In build every text shape has border cleared, so only this normal pass receives text.
    if (isText) {
        // The attributes go before the closing '>' of the start tag.
        QString g = s.geometry;
        // The first '>' ends the start tag, since the attribute values written by textShape
        // contain none.
        const int gt = g.indexOf(QLatin1Char('>'));
        g.insert(gt, attrs);
        return QLatin1Char('<') + g + close;
    }
    return QLatin1Char('<') + s.geometry + attrs + close;
}

// Wraps all shapes in a 256 by 256 SVG Tiny 1.2 document encoded as UTF-8. The first group holds
// the white silhouettes of every bordered shape and the second the coloured shapes in list order,
// so later shapes paint over earlier ones and no shape's border covers another shape's colours.
QByteArray stickerDoc(const QVector<Shape> &shapes)
{
    QString body;
    body += QStringLiteral("<g>\n");
    for (const Shape &s : shapes)
        if (s.border)
            body += element(s, true);
    body += QStringLiteral("</g>\n<g>\n");
    for (const Shape &s : shapes)
        body += element(s, false);
    body += QStringLiteral("</g>\n");
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
               "width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n%1</svg>\n")
        .arg(body)
        .toUtf8();
}

// A disc of radius 100 centred in the 256 canvas, leaving 28 units on each side for the outline
// and border.
QVector<Shape> face(const QString &fill = kYellow)
{
    return {filled(circle(128, 128, 100), fill)};
}

// An open hand, palm facing the viewer; dx shifts it, mirror flips it.
QVector<Shape> hand(double dx, double dy, double scale, bool mirror, double angle = 0)
{
    QString t = QStringLiteral("translate(%1 %2) scale(%3 %4) rotate(%5 0 0)")
                    .arg(n(dx), n(dy), n(mirror ? -scale : scale), n(scale), n(angle));
    // One outline for palm, fingers and thumb so inner edges are not drawn.
    const QString d = QStringLiteral(
        "M-40 10 L-40 -60 Q-40 -72 -29 -72 Q-18 -72 -18 -60 L-18 -20 L-16 -20 L-16 -78 Q-16 -90 -4 "
        "-90 "
        "Q8 -90 8 -78 L8 -20 L10 -20 L10 -72 Q10 -84 22 -84 Q34 -84 34 -72 L34 -14 L36 -14 L36 -52 "
        "Q36 -63 46 -63 Q56 -63 56 -52 L56 20 Q56 70 8 70 Q-22 70 -36 48 L-70 -2 Q-78 -14 -67 -21 "
        "Q-57 -27 -48 -16 Z");
    return {filled(path(d, t), kSkin)};
}

// Returns an empty list for any name not matched below. Coordinates are in the 256 by 256 view
// box, and within each branch the append order is the paint order.
QVector<Shape> build(const QString &name)
{
    QVector<Shape> s;
    if (name == QLatin1String("smile1")) {
        s = face();
        s << detail(ellipse(94, 104, 12, 18), kInkColor)
          << detail(ellipse(162, 104, 12, 18), kInkColor);
        // The mouth line is 11 wide against the face outline's 7; stroked leaves it out of the
        // border because it lies inside the face.
        s << stroked(path(QStringLiteral("M78 148 Q128 198 178 148")), 11);
    } else if (name == QLatin1String("smile2")) {
        s = face();
        s << stroked(path(QStringLiteral("M76 110 Q94 86 112 110")), 10)
          << stroked(path(QStringLiteral("M144 110 Q162 86 180 110")), 10);
        Shape mouth = filled(path(QStringLiteral("M70 138 H186 Q180 204 128 204 Q76 204 70 138 Z")),
                             QStringLiteral("#8b1e2d"));
        // The mouth lies inside the face, whose silhouette already covers it.
        mouth.border = false;
        s << mouth
          << detail(path(QStringLiteral(
                        "M100 186 Q128 168 156 186 Q142 200 128 200 Q114 200 100 186 Z")),
                    QStringLiteral("#ff6b81"));
    } else if (name == QLatin1String("smile3")) {
        s = face();
        s << detail(ellipse(94, 104, 12, 18), kInkColor)
          << stroked(path(QStringLiteral("M146 106 Q162 92 180 106")), 10);
        s << stroked(path(QStringLiteral("M80 146 Q128 196 176 146")), 11);
        s << detail(ellipse(70, 146, 14, 9), QStringLiteral("#ff8fa3"))
          << detail(ellipse(186, 146, 14, 9), QStringLiteral("#ff8fa3"));
    } else if (name == QLatin1String("smile4")) {
        s = face();
        // The heart is drawn around its own origin, so one path serves both eyes through different
        // translations.
        const QString heart = QStringLiteral("M0 10 C-30 -12 -22 -38 0 -24 C22 -38 30 -12 0 10 Z");
        Shape h1 = filled(path(heart, QStringLiteral("translate(94 108) scale(1.2)")),
                          QStringLiteral("#ff3b5c"));
        h1.strokeWidth = 5;
        h1.border = false;
        // h2 copies h1's fill, stroke width and border flag; only the position changes.
        Shape h2 = h1;
        h2.geometry = path(heart, QStringLiteral("translate(162 108) scale(1.2)"));
        s << h1 << h2 << stroked(path(QStringLiteral("M80 150 Q128 196 176 150")), 11);
    } else if (name == QLatin1String("cool")) {
        s = face();
        // Both lenses and the bridge form one filled path, so a single outline surrounds the whole
        // pair of glasses.
        Shape glasses = filled(path(QStringLiteral("M52 92 H204 L198 108 Q190 140 156 140 Q132 140 "
                                                   "128 112 Q124 140 100 140 Q66 140 58 108 Z")),
                               kInkColor);
        glasses.border = false;
        s << glasses
          << detail(path(QStringLiteral("M76 100 L92 100 L80 116 Z")), QStringLiteral("#ffffff"));
        s << stroked(path(QStringLiteral("M96 172 Q136 190 168 160")), 10);
    } else if (name == QLatin1String("good")) {
        // Thumbs up: fist, raised thumb, blue cuff.
        s << filled(rect(48, 124, 40, 96, 10), QStringLiteral("#2f80ed"));
        s << filled(
            path(QStringLiteral(
                "M88 126 L120 70 Q130 38 150 46 Q166 54 156 88 L150 110 H196 Q214 110 212 128 "
                "Q210 140 200 142 Q214 146 210 162 Q206 174 196 174 Q206 180 202 194 Q198 206 186 "
                "206 "
                "Q192 214 186 224 Q180 232 168 232 H104 Q92 232 88 222 Z")),
            kSkin);
        // Three ink lines mark the folds between the fingers over the fist.
        s << stroked(path(QStringLiteral("M150 142 H198 M150 174 H194 M150 206 H184")), 7);
    } else if (name == QLatin1String("hand")) {
        s = hand(128, 146, 1.35, false, 0);
        // The two motion lines beside the hand are bordered, so the white cut border also follows
        // them.
        s << stroked(path(QStringLiteral("M196 40 Q214 58 212 84 M214 22 Q240 50 236 90")), 8,
                     kInkColor, true);
    } else if (name == QLatin1String("twohand")) {
        // Two smaller hands; the left one is mirrored, and each is tilted by 10 in opposite
        // directions.
        s = hand(78, 150, 0.95, true, -10);
        s += hand(178, 150, 0.95, false, 10);
    } else if (name == QLatin1String("ok")) {
        s << filled(circle(128, 128, 100), QStringLiteral("#2fb344"));
        Shape t = filled(textShape(128, 160, 92, QStringLiteral("OK")), QStringLiteral("#ffffff"));
        // A thinner outline of 5 for the letters, against the default 7.
        t.strokeWidth = 5;
        t.border = false;
        s << t;
    } else if (name == QLatin1String("strong")) {
        // A dumbbell.
        s << filled(rect(64, 114, 128, 28, 8), QStringLiteral("#9aa4b1"));
        s << filled(rect(30, 72, 40, 112, 12), QStringLiteral("#3b4656"))
          << filled(rect(186, 72, 40, 112, 12), QStringLiteral("#3b4656"));
        s << filled(rect(12, 92, 22, 72, 8), QStringLiteral("#e03131"))
          << filled(rect(222, 92, 22, 72, 8), QStringLiteral("#e03131"));
    } else if (name == QLatin1String("rainbow")) {
        const char *const colors[] = {"#e03131", "#fd7e14", "#fab005",
                                      "#40c057", "#228be6", "#7048e8"};
        // A white arc band, bordered and without outline, appended first so the colour bands paint
        // over it.
        Shape back = stroked(path(QStringLiteral("M40 176 A88 88 0 0 1 216 176")), 84,
                             QStringLiteral("#ffffff"), true);
        back.outline = false;
        s << back;
        // Six concentric arcs about (128,176), each 13 smaller in radius: i = 0 gives r = 108, an
        // arc from x 20 to 236, and i = 5 gives r = 43, from 85 to 171.
        for (int i = 0; i < 6; ++i) {
            const double r = 108 - i * 13;
            // The stroke width of 13.5 exceeds the radius step of 13, so neighbouring bands
            // overlap by 0.5 and leave no gap.
            s << stroked(path(QStringLiteral("M%1 176 A%2 %2 0 0 1 %3 176")
                                  .arg(n(128 - r), n(r), n(128 + r))),
                         13.5, QLatin1String(colors[i]));
        }
        // The cloud is drawn around its own origin and placed by translation over each end of the
        // arc.
        const QString cloud =
            QStringLiteral("M-34 14 Q-46 14 -46 2 Q-46 -12 -30 -12 Q-26 -30 -6 -28 Q10 -38 24 -22 "
                           "Q44 -24 44 -4 Q48 14 30 14 Z");
        s << filled(path(cloud, QStringLiteral("translate(42 184)")), QStringLiteral("#ffffff"));
        s << filled(path(cloud, QStringLiteral("translate(214 184)")), QStringLiteral("#ffffff"));
    } else if (name == QLatin1String("wow") || name == QLatin1String("now")) {
        QVector<QPointF> burst;
        // The burst has twice as many points as spikes, alternating between tip and notch.
        const int spikes = name == QLatin1String("wow") ? 14 : 18;
        for (int i = 0; i < spikes * 2; ++i) {
            // Each step is half a spike's angle, starting straight up: for 14 spikes, i = 0 gives
            // angle -pi/2 and radius 114, the tip at (128, 14); i = 1 is a notch at radius 84,
            // pi/14 further on.
            const double a = M_PI * i / spikes - M_PI / 2;
            const double r = i % 2 ? 84 : 114;
            burst << QPointF(128 + r * std::cos(a), 128 + r * std::sin(a));
        }
        const bool wow = name == QLatin1String("wow");
        s << filled(polygon(burst), wow ? QStringLiteral("#ffd43b") : QStringLiteral("#f03e3e"));
        // The text is tilted by -8 about its anchor; WOW sits 2 units lower and is 4 larger than
        // NOW.
        Shape t = filled(textShape(128, wow ? 150 : 148, wow ? 64 : 60,
                                   wow ? QStringLiteral("WOW!") : QStringLiteral("NOW!"), -8),
                         wow ? QStringLiteral("#f03e3e") : QStringLiteral("#ffffff"));
        t.strokeWidth = 5;
        t.border = false;
        s << t;
    } else if (name == QLatin1String("yeah")) {
        // A speech bubble: a rounded box with a tail pointing down and to the left.
        s << filled(path(QStringLiteral("M40 52 H216 Q236 52 236 72 V156 Q236 176 216 176 H110 L66 "
                                        "214 L76 176 H40 Q20 176 20 156 V72 Q20 52 40 52 Z")),
                    QStringLiteral("#e64980"));
        Shape t =
            filled(textShape(128, 138, 60, QStringLiteral("YEAH!"), -6), QStringLiteral("#ffffff"));
        t.strokeWidth = 5;
        t.border = false;
        s << t;
    } else if (name == QLatin1String("here")) {
        s << filled(rect(34, 22, 188, 70, 16), QStringLiteral("#1c7ed6"));
        Shape t = filled(textShape(128, 76, 52, QStringLiteral("HERE")), QStringLiteral("#ffffff"));
        t.strokeWidth = 4;
        t.border = false;
        s << t;
        // An arrow below the sign, pointing down.
        s << filled(path(QStringLiteral("M100 104 H156 V164 H196 L128 238 L60 164 H100 Z")),
                    QStringLiteral("#ff922b"));
    } else if (name == QLatin1String("crown")) {
        s << filled(
            path(QStringLiteral("M34 196 L22 74 L82 128 L128 46 L174 128 L234 74 L222 196 Z")),
            QStringLiteral("#fcc419"));
        s << filled(rect(34, 190, 188, 30, 8), QStringLiteral("#f59f00"));
        s << filled(circle(22, 74, 12), QStringLiteral("#fcc419"))
          << filled(circle(128, 46, 13), QStringLiteral("#fcc419"))
          << filled(circle(234, 74, 12), QStringLiteral("#fcc419"));
        // The jewels share stroke width 5 and have no border; j3 copies j2, so it keeps j2's blue
        // fill.
        Shape j1 = filled(circle(128, 156, 14), QStringLiteral("#e03131"));
        j1.strokeWidth = 5;
        j1.border = false;
        Shape j2 = j1;
        j2.geometry = circle(78, 164, 10);
        j2.fill = QStringLiteral("#1c7ed6");
        Shape j3 = j2;
        j3.geometry = circle(178, 164, 10);
        s << j1 << j2 << j3;
    } else if (name == QLatin1String("rings")) {
        // Each ring is a wide ink stroke under a narrower coloured one, leaving a 5-unit ink edge
        // on each side; only the coloured strokes carry the border, at 22 + 22 = 44 wide.
        Shape r1 = stroked(circle(98, 150, 60), 22, QStringLiteral("#f2b705"), true);
        Shape r2 = stroked(circle(158, 150, 60), 22, QStringLiteral("#dcdfe4"), true);
        Shape o1 = stroked(circle(98, 150, 60), 32, kInkColor, false);
        Shape o2 = stroked(circle(158, 150, 60), 32, kInkColor, false);
        // The order o1, r1, o2, r2 makes the right ring cross over the left one where they meet.
        s << o1 << r1 << o2 << r2;
        // A gem set on top of the right ring.
        s << filled(polygon({{158, 90}, {140, 70}, {150, 56}, {166, 56}, {176, 70}}),
                    QStringLiteral("#a5d8ff"));
    } else if (name == QLatin1String("christmastree")) {
        s << filled(rect(110, 196, 36, 40, 4), QStringLiteral("#8d5524"));
        s << filled(
            polygon(
                {{128, 30}, {196, 120}, {160, 120}, {214, 200}, {42, 200}, {96, 120}, {60, 120}}),
            QStringLiteral("#2b8a3e"));
        s << filled(polygon({{128, 4},
                             {136, 22},
                             {156, 22},
                             {140, 34},
                             {146, 54},
                             {128, 42},
                             {110, 54},
                             {116, 34},
                             {100, 22},
                             {120, 22}}),
                    QStringLiteral("#ffd43b"));
        // Ornament centres, paired by index with the colours below.
        const double balls[][2] = {{110, 96},  {150, 110}, {96, 160},
                                   {136, 150}, {176, 180}, {80, 188}};
        const char *const colors[] = {"#f03e3e", "#1c7ed6", "#fab005",
                                      "#f03e3e", "#be4bdb", "#1c7ed6"};
        for (int i = 0; i < 6; ++i) {
            Shape b = filled(circle(balls[i][0], balls[i][1], 9), QLatin1String(colors[i]));
            b.strokeWidth = 4;
            b.border = false;
            s << b;
        }
    } else if (name == QLatin1String("snowflake")) {
        QString d;
        // Six arms 60 degrees apart about the centre (128,128).
        for (int i = 0; i < 6; ++i) {
            const double a = M_PI * i / 3;
            const double c = std::cos(a), sn = std::sin(a);
            // Rotates a point, given along the arm and across it, by the arm angle and moves it to
            // the centre; for i = 0 (cos 1, sin 0), pt(104, 0) gives "232 128".
            auto pt = [&](double along, double across) {
                return QStringLiteral("%1 %2").arg(n(128 + along * c - across * sn),
                                                   n(128 + along * sn + across * c));
            };
            // Each arm is a line from the centre out to 104, plus two branches from 58 out to 80
            // out and 22 to each side, all in one path of move and line commands.
            d += QStringLiteral("M128 128 L") + pt(104, 0) + QStringLiteral(" M") + pt(58, 0) +
                 QStringLiteral(" L") + pt(80, 22) + QStringLiteral(" M") + pt(58, 0) +
                 QStringLiteral(" L") + pt(80, -22) + QStringLiteral(" ");
        }
        // The same path is drawn twice: a 30-wide ink stroke under a 16-wide coloured one leaves a
        // 7-unit ink edge; only the ink stroke is bordered, at 30 + 22 = 52 wide.
        Shape out = stroked(path(d), 30, kInkColor, true);
        s << out << stroked(path(d), 16, QStringLiteral("#74c0fc"));
        // The centre disc covers the point where all six arms meet.
        s << filled(circle(128, 128, 18), QStringLiteral("#d0ebff"));
    } else if (name == QLatin1String("rain")) {
        s << filled(
            path(QStringLiteral(
                "M58 146 Q26 146 26 116 Q26 86 58 84 Q64 40 108 40 Q140 40 154 64 Q168 52 188 56 "
                "Q226 64 224 104 Q244 112 240 134 Q236 150 216 150 Z")),
            QStringLiteral("#dee2e6"));
        // Each pair is the widest point of one drop.
        const double drops[][2] = {{70, 180}, {118, 196}, {166, 180},
                                   {94, 228}, {142, 236}, {200, 214}};
        // Each drop runs from a tip 22 above the point, bulges 11 to each side and ends 10 below
        // it: (70,180) gives "M70 158 Q59 180 70 190 Q81 180 70 158 Z".
        for (const auto &p : drops)
            s << filled(path(QStringLiteral("M%1 %2 Q%3 %4 %1 %5 Q%6 %4 %1 %2 Z")
                                 .arg(n(p[0]), n(p[1] - 22), n(p[0] - 11), n(p[1]), n(p[1] + 10),
                                      n(p[0] + 11))),
                        QStringLiteral("#339af0"));
    }
    return s;
}

} // namespace

// Returns the SVG bytes of a named sticker, or an empty array when build has no drawing for the
// name.
QByteArray sticker(const QString &name)
{
    const QVector<Shape> shapes = build(name);
    return shapes.isEmpty() ? QByteArray() : stickerDoc(shapes);
}

} // namespace artwork
