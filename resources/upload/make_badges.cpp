// Draws the two badges of the sign-in answer page (a green tick and a red cross on a circle,
// 122 by 122 pixels) into <out>/upload and writes <out>/upload.qrc listing them under the prefix
// /upload, together with the page template given as the second argument. Run at build time.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

constexpr int kSide = 122;

QImage badge(const QColor &fill, const QPainterPath &mark)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, kSide - 2, kSide - 2));
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_badges <out> <template.html>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + QStringLiteral("/upload")))
        return 1;

    QPainterPath tick;
    tick.moveTo(36, 62);
    tick.lineTo(54, 80);
    tick.lineTo(87, 44);
    QPainterPath cross;
    cross.moveTo(42, 42);
    cross.lineTo(80, 80);
    cross.moveTo(80, 42);
    cross.lineTo(42, 80);
    if (!badge(QColor(0x3c, 0xb3, 0x71), tick)
             .save(out + QStringLiteral("/upload/oauth2_connected.png")) ||
        !badge(QColor(0xd9, 0x4a, 0x3d), cross)
             .save(out + QStringLiteral("/upload/oauth2_not_connected.png")))
        return 1;

    QFile qrc(out + QStringLiteral("/upload.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    qrc.write("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/upload\">\n"
              "  <file alias=\"oauth2_connected.png\">upload/oauth2_connected.png</file>\n"
              "  <file alias=\"oauth2_not_connected.png\">upload/oauth2_not_connected.png</file>\n"
              "  <file alias=\"oauth2_answer_template.html\">");
    qrc.write(QFile::encodeName(QDir(out).absoluteFilePath(QString::fromLocal8Bit(argv[2]))));
    qrc.write("</file>\n</qresource>\n</RCC>\n");
    return 0;
}
