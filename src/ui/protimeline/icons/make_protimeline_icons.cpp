// Draws the multi-track timeline's track and fade-handle pictures at single and double size
// into <out>/old_icons and writes <out>/protimelineicons.qrc listing them under the prefix
// /old_icons. Run at build time.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <functional>

namespace {

// Track pictures are one colour: the header tints them.
const QColor kInk(255, 255, 255);
const QColor kHandle(0xFF, 0xCE, 0x0C);
const QColor kHandleEdge(0x29, 0x29, 0x29);

// A camera: the body and the lens cone to its right.
void drawVideo(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(0.5, 2.5, 10, 8), 1.5, 1.5);
    p.drawPolygon(QPolygonF({QPointF(11.5, 6.5), QPointF(15.5, 3.5), QPointF(15.5, 9.5)}));
}

// A loudspeaker with two sound waves.
void drawAudio(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(0.5, 4.5), QPointF(3.5, 4.5), QPointF(7.5, 1),
                             QPointF(7.5, 11), QPointF(3.5, 7.5), QPointF(0.5, 7.5)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(5.5, 3.5, 5, 5), -50 * 16, 100 * 16);
    p.drawArc(QRectF(4.5, 1.5, 9, 9), -50 * 16, 100 * 16);
}

// A four-pointed spark with a small one beside it.
void drawEffect(QPainter &p)
{
    const auto spark = [&](QPointF c, double r, double w) {
        p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(w, -w), c + QPointF(r, 0),
                                 c + QPointF(w, w), c + QPointF(0, r), c + QPointF(-w, w),
                                 c + QPointF(-r, 0), c + QPointF(-w, -w)}));
    };
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    spark(QPointF(6, 7), 6, 1.4);
    spark(QPointF(12, 2.5), 2.5, 0.7);
}

// A capital T on a base line.
void drawText(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(1, 1, 10, 2));
    p.drawRect(QRectF(5, 1, 2, 10));
}

// The fade handle: a corner triangle, square corner at the top left; mirrored for fade-outs.
void drawFadeHandle(QPainter &p)
{
    p.setPen(QPen(kHandleEdge, 1));
    p.setBrush(kHandle);
    p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(7.5, 0.5), QPointF(0.5, 7.5)}));
}

bool writePicture(const QString &path, const QSize &size, int scale, bool mirrored,
                  const std::function<void(QPainter &)> &draw)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    if (mirrored) {
        p.translate(size.width(), 0);
        p.scale(-1, 1);
    }
    draw(p);
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_protimeline_icons <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + QStringLiteral("/old_icons")))
        return 1;
    struct Picture
    {
        const char *name;
        QSize size;
        bool mirrored;
        std::function<void(QPainter &)> draw;
    };
    const Picture pictures[] = {
        {"track_video", QSize(16, 13), false, drawVideo},
        {"track_audio", QSize(14, 12), false, drawAudio},
        {"track_effect", QSize(15, 13), false, drawEffect},
        {"track_text", QSize(12, 12), false, drawText},
        {"FadeTriangleLeft", QSize(8, 8), false, drawFadeHandle},
        {"FadeTriangleRight", QSize(8, 8), true, drawFadeHandle},
    };
    QFile qrc(out + QStringLiteral("/protimelineicons.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream list(&qrc);
    list << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/old_icons\">\n";
    for (const Picture &picture : pictures) {
        for (int scale : {1, 2}) {
            const QString file = QString::fromLatin1(picture.name) +
                                 (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
            if (!writePicture(out + QStringLiteral("/old_icons/") + file, picture.size, scale,
                              picture.mirrored, picture.draw))
                return 1;
            list << "  <file alias=\"" << file << "\">old_icons/" << file << "</file>\n";
        }
    }
    list << "</qresource>\n</RCC>\n";
    return 0;
}
