// Draws the program's look into PNGs: its colours, the busy bar at three moments of its cycle
// and a text bubble, at device pixel ratios 1 and 2.
// Usage: vve_program_style_sheet <output.png> (the 2x page gets "@2x" before ".png")
#include "style.h"
#include "ui/widgets/metroprogressbar.h"
#include "ui/widgets/popupoverlay.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <cstdio>

namespace {

QImage page(Style *style, double ratio)
{
    const QSize size(760, 420);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(style->color(1020));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor text = style->textColor();
    int y = 12;
    const auto title = [&](const QString &t) {
        p.setPen(text);
        p.setFont(style->font(2, 1005));
        p.drawText(12, y + 18, t);
        y += 30;
    };

    title(QStringLiteral("Colours"));
    const int ids[] = {0, 1, 2, 6, 9, 11, 12, 14, 16, 21, 24, 30, 33,
                       1000, 1004, 1007, 1011, 1013, 1015, 1016, 1018, 1020, 1023, 1024};
    int i = 0;
    p.setFont(style->font(0, 1002));
    for (int id : ids) {
        const int x = 12 + (i % 12) * 61, yy = y + (i / 12) * 46;
        p.fillRect(QRect(x, yy, 54, 24), style->color(id));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(QRect(x, yy, 54, 24).adjusted(0, 0, -1, -1));
        p.setPen(text);
        p.drawText(x, yy + 38, QString::number(id));
        ++i;
    }
    y += 100;

    title(QStringLiteral("Busy bar at 300, 1000 and 1600 ms"));
    for (qint64 t : {qint64(300), qint64(1000), qint64(1600)}) {
        MetroProgressBar bar;
        bar.resize(345, 9);
        bar.setRange(0, 0);
        bar.setColor(style->color(0));
        bar.setDotRadius(4.25);
        bar.setClock([t] { return t; });
        p.setPen(text);
        p.setFont(style->font(0, 1002));
        p.drawText(12, y + 9, QStringLiteral("%1 ms").arg(t));
        p.fillRect(QRect(80, y - 2, 345, 13), style->color(1022));
        bar.render(&p, QPoint(80, y), QRegion(), QWidget::DrawChildren);
        y += 26;
    }
    MetroProgressBar normal;
    normal.resize(345, 9);
    normal.setRange(0, 100);
    normal.setValue(60);
    normal.setTextVisible(false);
    p.drawText(12, y + 9, QStringLiteral("60 %"));
    normal.render(&p, QPoint(80, y));
    y += 40;

    title(QStringLiteral("Text bubble"));
    QWidget host;
    host.resize(400, 80);
    PopupOverlay bubble(&host);
    bubble.VorButtonPainter::setFont(style->font(0, 1005));
    bubble.setTextColor(VorStateColors(QColor(Qt::white)));
    bubble.setBackgroundColor(VorStateColors(style->color(1016)));
    bubble.setBorderRadius(style->metric(1000));
    bubble.setPadding(QMargins(12, 6, 12, 6));
    bubble.VorButtonPainter::setText(QStringLiteral("Undo: Split clip"));
    bubble.resize(bubble.sizeHint());
    p.fillRect(QRect(12, y, 400, 80), style->color(1011));
    bubble.render(&p, QPoint(12 + (400 - bubble.width()) / 2, y + 10), QRegion(),
                  QWidget::DrawChildren);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    auto *style = new Style(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(style);
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString path2x = path;
    path2x.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    if (!page(style, 1).save(path) || !page(style, 2).save(path2x)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
