// Draws the program's mouse cursor pictures at single and double size into <out>/mouse and
// writes <out>/cursors.qrc listing them under the prefix /mouse. Run at build time.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QTextStream>
#include <QTransform>
#include <cstdio>
#include <functional>

namespace {

// Every cursor shape is outlined in this near-black ink and filled with the white below by
// outlined().
const QColor kInk(20, 20, 20);
const QColor kPaper(255, 255, 255);

// Draws the 1.0 wide outline and the white fill in one call. The width is in picture units before
// writePicture's scale, so a @2x picture gets a two-pixel outline; round caps and joins keep the
// corners of united shapes from ending in sharp spikes.
void outlined(QPainter &p, const QPainterPath &path)
{
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Palm with four raised fingers and the thumb out to the left.
void drawOpenHand(QPainter &p)
{
    QPainterPath hand;
    // The palm, 9 by 7 units, under the fingers and overlapped by them.
    hand.addRoundedRect(QRectF(3.5, 7.5, 9, 7), 2.5, 2.5);
    // Four finger bars 2.2 units apart, at x 4.0, 6.2, 8.4 and 10.6; the outer two (i 0 and 3)
    // start 1.5 lower, at y 3.0 instead of 1.5, so the middle two stand taller.
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(QRectF(4.0 + i * 2.2, 1.5 + (i == 0 || i == 3 ? 1.5 : 0), 2, 8), 1, 1);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(0.8, 7.0, 5, 2.2), 1.1, 1.1);
    hand = hand.united(thumb.united(QPainterPath()));
    // United and simplified, the palm, fingers and thumb become one outer contour, so the outline
    // runs around the whole hand and not across the palm where the fingers overlap it.
    outlined(p, hand.simplified());
}

// The same hand folded into a fist.
void drawClosedHand(QPainter &p)
{
    QPainterPath fist;
    // The fist is one rounded block, lower and wider in its corners than the palm of the open
    // hand.
    fist.addRoundedRect(QRectF(3.5, 5.5, 9, 8.5), 3, 3);
    outlined(p, fist);
    // A thinner pen than the outline, for the knuckle lines only.
    p.setPen(QPen(kInk, 0.8));
    // Three short lines at x 5.75, 8.0 and 10.25 split the top of the fist into four fingers.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(3.5 + i * 2.25, 5.8), QPointF(3.5 + i * 2.25, 8.0));
}

// A crop edge with an arrow pointing away from it; the mirror image gives the other side.
void drawCrop(QPainter &p)
{
    QPainterPath path;
    path.addRect(QRectF(10.5, 1.5, 2, 17)); // the edge, hot spot on it
    QPolygonF arrow;
    // The arrow's head runs from its tip at x 1.5 to x 6.5, and its shaft from 6.5 to 9.5 between
    // y 8.5 and 11.5, so it points left, away from the edge at x 10.5.
    arrow << QPointF(1.5, 10) << QPointF(6.5, 5) << QPointF(6.5, 8.5) << QPointF(9.5, 8.5)
          << QPointF(9.5, 11.5) << QPointF(6.5, 11.5) << QPointF(6.5, 15);
    path.addPolygon(arrow);
    // addPolygon leaves the shape open; closing it joins the last point back to the tip so the
    // outline is drawn all the way round.
    path.closeSubpath();
    QPainterPath bracket;
    // Two arms reach right from the top and bottom of the edge, making it a bracket.
    bracket.addRect(QRectF(12.5, 1.5, 5, 2));
    bracket.addRect(QRectF(12.5, 16.5, 5, 2));
    outlined(p, path.united(bracket));
}

// A corner of a frame with a diagonal arrow.
void drawCorner(QPainter &p)
{
    QPainterPath corner;
    corner.addRect(QRectF(14.5, 11.5, 10, 2));
    // The negative height makes the vertical arm run upward from y 11.5 to 1.5, meeting the
    // horizontal arm at the corner point (14.5, 11.5).
    corner.addRect(QRectF(14.5, 11.5, 2, -10));
    QPolygonF arrow;
    // The arrow's head sits at the lower left around (2, 15.5), with its shaft running up and
    // right toward the corner.
    arrow << QPointF(2, 15.5) << QPointF(2, 9.5) << QPointF(4.2, 11.7) << QPointF(10, 5.9)
          << QPointF(11.6, 7.5) << QPointF(5.8, 13.3) << QPointF(8, 15.5);
    QPainterPath arrowPath;
    arrowPath.addPolygon(arrow);
    arrowPath.closeSubpath();
    outlined(p, corner.united(arrowPath));
}

// A clip edge with a long arrow below it for stretching the clip in time.
void drawStretch(QPainter &p)
{
    QPainterPath path;
    // The edge is 24 units tall here, against 17 for the crop cursor, to leave room for the arrow
    // below the tile.
    path.addRect(QRectF(10.5, 1.5, 2, 24));
    QPolygonF arrow;
    arrow << QPointF(1.5, 20) << QPointF(6, 15.5) << QPointF(6, 18.5) << QPointF(9.5, 18.5)
          << QPointF(9.5, 21.5) << QPointF(6, 21.5) << QPointF(6, 24.5);
    path.addPolygon(arrow);
    path.closeSubpath();
    QPainterPath tile;
    // The tile to the right of the edge; the two lines drawn after it are its inner marks.
    tile.addRoundedRect(QRectF(12.5, 4.5, 11, 9), 2, 2);
    outlined(p, path.united(tile));
    p.setPen(QPen(kInk, 0.8));
    p.drawLine(QPointF(15, 7.5), QPointF(21, 7.5));
    p.drawLine(QPointF(15, 10.5), QPointF(19, 10.5));
}

// One cursor picture: name gives both file names and aliases, size is the picture at single scale,
// mirrored flips it left to right, and draw paints it in unscaled units.
struct CursorArt
{
    const char *name;
    QSize size;
    bool mirrored;
    std::function<void(QPainter &)> draw;
};

// Renders one picture at the given scale. The transform calls apply to points last-first: scale,
// then flip, then shift right by the scaled width. For cropRight at scale 2 the image is 52 wide
// and the edge's x 10.5 lands at 52 - 21 = 31.
bool writePicture(const QString &path, const CursorArt &art, int scale)
{
    QImage image(art.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QTransform transform;
    if (art.mirrored)
        transform.translate(art.size.width() * scale, 0).scale(-1, 1);
    transform.scale(scale, scale);
    p.setTransform(transform);
    art.draw(p);
    p.end();
    // False when the PNG cannot be written; main then stops with status 1.
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly one argument, the output folder; anything else prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + "/mouse"))
        return 1;

    // Each left and right pair shares one drawing function and differs only in mirrored.
    const CursorArt cursors[] = {
        {"closedHand", QSize(16, 16), false, drawClosedHand},
        {"openHand", QSize(16, 16), false, drawOpenHand},
        {"cropLeft", QSize(26, 20), false, drawCrop},
        {"cropRight", QSize(26, 20), true, drawCrop},
        {"cornerLeft", QSize(26, 17), false, drawCorner},
        {"cornerRight", QSize(26, 17), true, drawCorner},
        {"stretchLeft", QSize(26, 27), false, drawStretch},
        {"stretchRight", QSize(26, 27), true, drawStretch},
    };

    // The resource list is built in memory and written only after every picture has been saved.
    QString qrc = "<RCC>\n  <qresource prefix=\"/mouse\">\n";
    for (const CursorArt &art : cursors) {
        const QString name = QString::fromLatin1(art.name);
        // Each cursor is written at single and double size; the "@2x" name is the one Qt's image
        // loading looks for next to "name.png" on high-density screens.
        if (!writePicture(out + "/mouse/" + name + ".png", art, 1) ||
            !writePicture(out + "/mouse/" + name + "@2x.png", art, 2))
            return 1;
        // The alias is the picture's own name, so it is reached as ":/mouse/name.png" whatever the
        // folder inside the build tree.
        qrc += "    <file alias=\"" + name + ".png\">mouse/" + name + ".png</file>\n";
        qrc += "    <file alias=\"" + name + "@2x.png\">mouse/" + name + "@2x.png</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";

    // If a picture failed, main has already returned and no cursors.qrc is written.
    QFile file(out + "/cursors.qrc");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    file.write(qrc.toUtf8());
    // A short write shows in error(), not in the return of open, so the status is taken from it.
    return file.error() == QFile::NoError ? 0 : 1;
}
