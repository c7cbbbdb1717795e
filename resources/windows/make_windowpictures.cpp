// Renders the window buttons' SVG pictures into PNG files under <out>/subcontrols: plain and
// "@2x", and the "High" (hover) and "Press" variants over their button backgrounds (grey, or
// red with a white cross for close). Writes <out>/windows.qrc, which also carries the splash
// picture as SVG. The message box icons are rendered plain and "@2x" too.
// Run at build time: windows_pictures <source folder> <out folder>.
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

// The picture at a scale, its strokes recoloured to `tint` when valid, over `background`.
QImage render(const QString &svg, int scale, const QColor &tint, const QColor &background)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    QImage glyph(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    renderer.render(&painter);
    if (tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(glyph.rect(), tint);
    }
    painter.end();
    if (!background.isValid())
        return glyph;
    QImage image(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter over(&image);
    over.drawImage(0, 0, glyph);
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
        if (!write(render(svg, 1, QColor(), QColor()), name + ".png") ||
            !write(render(svg, 2, QColor(), QColor()), name + "@2x.png")) {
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
