// Renders the window buttons' SVG pictures into PNG files (plain, "@2x", and white "High" and
// "Press" variants of the close cross, drawn over the red hover background) under
// <out>/subcontrols and writes <out>/windows.qrc, which also carries the splash picture as SVG.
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

QImage render(const QString &svg, int scale, const QColor &tint)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    if (tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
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
        bool ok = write(render(svg, 1, QColor()), name + QStringLiteral(".png")) &&
                  write(render(svg, 2, QColor()), name + QStringLiteral("@2x.png"));
        if (ok && name == QLatin1String("WindowClose")) {
            for (const char *state : {"High", "Press"}) {
                const QString base = name + QLatin1String(state);
                ok = ok && write(render(svg, 1, Qt::white), base + QStringLiteral(".png")) &&
                     write(render(svg, 2, Qt::white), base + QStringLiteral("@2x.png"));
            }
        }
        if (!ok) {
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
