// Renders the window buttons' SVG pictures into PNG files under <out>/subcontrols: plain,
// "@1.25x", "@1.5x" and "@2x", and the "High" (hover) and "Press" variants over their button
// backgrounds (grey, or red with a white cross for close). Every glyph pixel is either full or
// empty: a title bar glyph is a hairline, and a half-covered pixel turns it into a grey smear.
// The in-between scales centre the whole-pixel glyph of the scale below on their larger button.
// Writes <out>/windows.qrc, which also carries the splash picture as SVG. The message box icons are
// rendered plain and "@2x" too. Run at build time: windows_pictures <source folder> <out folder>.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

// Pixels at least half covered become fully covered in the glyph's one ink, the others empty.
void snapToPixels(QImage &image)
{
    QRgb ink = 0;
    int inkAlpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > inkAlpha) {
                inkAlpha = qAlpha(line[x]);
                ink = qUnpremultiply(line[x]) | 0xFF000000u;
            }
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qAlpha(line[x]) < 128 ? 0 : ink;
    }
}

// The picture at a scale, its strokes recoloured to `tint` when valid, over `background`.
// Glyphs are snapped to whole pixels; pictures keep their smooth edges.
QImage render(const QString &svg, double scale, const QColor &tint, const QColor &background,
              bool glyph = true)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    const QSize size = renderer.defaultSize();
    const int whole = scale < 2 ? 1 : int(scale);
    QImage drawn(size * whole, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        renderer.render(&painter);
    }
    if (glyph)
        snapToPixels(drawn);
    QImage placed(qRound(size.width() * scale), qRound(size.height() * scale),
                  QImage::Format_ARGB32_Premultiplied);
    placed.fill(Qt::transparent);
    QPainter painter(&placed);
    painter.drawImage((placed.width() - drawn.width()) / 2, (placed.height() - drawn.height()) / 2,
                      drawn);
    if (tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(placed.rect(), tint);
    }
    painter.end();
    if (!background.isValid())
        return placed;
    QImage image(placed.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter over(&image);
    over.drawImage(0, 0, placed);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source folder> <out folder>\n", argv[0]);
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(QStringLiteral("subcontrols"));

    QStringList pngs;
    const auto write = [&](const QImage &image, const QString &name) {
        if (image.isNull() || !image.save(out.filePath(QStringLiteral("subcontrols/") + name)))
            return false;
        pngs << name;
        return true;
    };
    const QStringList names = {QStringLiteral("WindowMinimize"), QStringLiteral("WindowMaximize"),
                               QStringLiteral("WindowRestore"), QStringLiteral("WindowClose")};
    for (const QString &name : names) {
        const QString svg = source.filePath(name + QStringLiteral(".svg"));
        const bool close = name == QLatin1String("WindowClose");
        const QColor tint = close ? QColor(Qt::white) : QColor();
        const struct
        {
            const char *suffix;
            QColor ink;
            QColor background;
        } states[] = {{"", QColor(), QColor()},
                      {"High", tint, close ? QColor(0xE8, 0x11, 0x23) : QColor(0xE5, 0xE5, 0xE5)},
                      {"Press", tint, close ? QColor(0xF1, 0x70, 0x7A) : QColor(0xCC, 0xCC, 0xCC)}};
        bool ok = true;
        for (const auto &state : states) {
            const QString base = name + QLatin1String(state.suffix);
            ok = ok && write(render(svg, 1, state.ink, state.background), base + ".png") &&
                 write(render(svg, 1.25, state.ink, state.background), base + "@1.25x.png") &&
                 write(render(svg, 1.5, state.ink, state.background), base + "@1.5x.png") &&
                 write(render(svg, 2, state.ink, state.background), base + "@2x.png");
        }
        if (!ok) {
            std::fprintf(stderr, "cannot render %s\n", qPrintable(svg));
            return 1;
        }
    }

    // The message box icons: plain and "@2x" only.
    const QStringList icons = {QStringLiteral("Message_Info"), QStringLiteral("Message_Question"),
                               QStringLiteral("Message_Alert")};
    for (const QString &name : icons) {
        const QString svg = source.filePath(name + QStringLiteral(".svg"));
        if (!write(render(svg, 1, QColor(), QColor(), false), name + ".png") ||
            !write(render(svg, 2, QColor(), QColor(), false), name + "@2x.png")) {
            std::fprintf(stderr, "cannot render %s\n", qPrintable(svg));
            return 1;
        }
    }

    QFile qrc(out.filePath(QStringLiteral("windows.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream s(&qrc);
    s << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/vorui\">\n";
    for (const QString &png : pngs)
        s << "  <file>subcontrols/" << png << "</file>\n";
    s << "</qresource>\n<qresource prefix=\"/\">\n  <file alias=\"splash.svg\">"
      << source.absoluteFilePath(QStringLiteral("splash.svg")) << "</file>\n</qresource>\n</RCC>\n";
    return 0;
}
