// Draws the program's look into PNGs: its colours, the busy bar at three moments of its cycle,
// a text bubble, a button of every program type in its states and a time slider with trims, at
// device pixel ratios 1 and 2.
// Usage: vve_program_style_sheet <output.png> (the 2x page gets "@2x" before ".png")
#include "style.h"
#include "ui/widgets/metroprogressbar.h"
#include "ui/widgets/popupoverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <cstdio>
#include <iterator>

namespace {

// One row of the sheet: the type id handed to setupButton, an optional resource path for its icon
// and an optional text; null means none.
struct ButtonSample
{
    int type;
    const char *icon;
    const char *text;
};

// Every program type (and the toolkit types the program changes), with a picture or a text
// where its users give one.
const ButtonSample kButtons[] = {
    {8, nullptr, "List item"},
    {10, nullptr, "Combo box"},
    {12, nullptr, nullptr},
    {15, nullptr, nullptr},
    {1000, nullptr, nullptr},
    {1001, nullptr, nullptr},
    {1002, nullptr, "Tag"},
    {1004, nullptr, "Export"},
    {1005, ":/svg/aspect-ratio.svg", "Projects"},
    {1006, ":/svg/aspect-ratio.svg", "Media"},
    {1007, nullptr, "Trim"},
    {1008, nullptr, nullptr},
    {1009, nullptr, nullptr},
    {1010, nullptr, "16:9"},
    {1011, nullptr, "Menu item"},
    {1012, nullptr, "Audio"},
    {1013, nullptr, "Add media"},
    {1015, nullptr, nullptr},
    {1016, ":/svg/expand.svg", nullptr},
    {1019, nullptr, "1.0x"},
    {1021, ":/svg/burger.svg", nullptr},
    {1024, ":/svg/aspect-ratio.svg", nullptr},
    {1026, ":/svg/aspect-ratio.svg", nullptr},
    {1027, ":/svg/collapse.svg", "Selected"},
    {1028, ":/svg/cross-15.svg", nullptr},
    {1029, ":/svg/cross-15.svg", nullptr},
    {1030, ":/svg/burger.svg", nullptr},
    {1031, ":/svg/cross-15.svg", nullptr},
    {1032, ":/svg/burger.svg", nullptr},
    {1034, ":/svg/back.svg", nullptr},
    {1035, ":/svg/back.svg", nullptr},
    {1036, nullptr, "Submenu"},
    {1037, ":/svg/aspect-ratio.svg", nullptr},
    {1038, nullptr, nullptr},
    {1039, ":/svg/burger.svg", nullptr},
    {1040, nullptr, "Help"},
    {1045, nullptr, "Default"},
};

// One button per row, painted by its painter in five states; two columns of rows.
int drawButtons(QPainter &p, Style *style, int top)
{
    using namespace VorPainting;
    // Paired with stateNames by index; both keep five entries to match the s < 5 loops.
    const WidgetState states[] = {Normal, Hover, Pressed, Checked, Disabled};
    const char *const stateNames[] = {"normal", "hover", "pressed", "checked", "disabled"};
    // A column is 44 + 5 × 132 + 20 = 724 wide; two columns after a 12 margin fill the 1460 wide
    // page exactly.
    const int cell = 132, label = 44, columnWidth = label + 5 * cell + 20;
    // Rounds up: with 37 samples the first column takes 19 and the second 18.
    const int perColumn = (int(std::size(kButtons)) + 1) / 2;
    p.setFont(style->font(0, 1002));
    p.setPen(style->textColor());
    for (int column = 0; column < 2; ++column) {
        for (int s = 0; s < 5; ++s)
            p.drawText(12 + column * columnWidth + label + s * cell, top + 10,
                       QString::fromLatin1(stateNames[s]));
    }
    int bottom = top;
    for (int column = 0; column < 2; ++column) {
        int y = top + 20;
        // The qMin bound ends the second column at the table's end when the count is odd.
        for (int i = column * perColumn;
             i < qMin(int(std::size(kButtons)), (column + 1) * perColumn); ++i) {
            const ButtonSample &sample = kButtons[i];
            // A fresh button per sample, never shown, only painted, and destroyed at the end of
            // the iteration.
            VorButton button;
            style->setupButton(&button, sample.type, sample.icon);
            if (sample.text)
                button.VorButtonPainter::setText(QString::fromUtf8(sample.text));
            // At least 8 × 8 and at most 126 × 60, so a button stays inside its 132 wide cell.
            const QSize size = button.sizeHint().expandedTo(QSize(8, 8)).boundedTo(QSize(cell - 6, 60));
            button.resize(size);
            button.setSize(size);
            const int x0 = 12 + column * columnWidth;
            p.setPen(style->textColor());
            p.setFont(style->font(0, 1002));
            // The type number sits near the button's vertical middle; +5 lowers the text baseline.
            p.drawText(x0, y + size.height() / 2 + 5, QString::number(sample.type));
            for (int s = 0; s < 5; ++s) {
                // save/restore keeps each state's translation from adding onto the next.
                p.save();
                p.translate(x0 + label + s * cell, y);
                button.paint(&p, states[s]);
                p.restore();
            }
            // Rows are at least 20 high, plus an 8 gap.
            y += qMax(size.height(), 20) + 8;
        }
        bottom = qMax(bottom, y);
    }
    // The taller column's bottom, so the caller places the next section below both.
    return bottom;
}

// The player's slider: a range of 20 s, trims at 3.2 s and 14.7 s, the position at 8 s.
void drawTimeSlider(QPainter &p, Style *style, int top)
{
    // Never shown; the trim handles are parented to it, so rendering it with DrawChildren paints
    // them with the slider.
    QWidget host;
    host.resize(600, 80);
    VorWidget::setBackgroundColor(&host, style->color(1011));
    TimeSlider slider(1020, &host);
    slider.setHandleAnimated(false);
    slider.setGeometry(20, 44, 560, 20);
    slider.setTrimHandlesParent(&host);
    // Range first, then trims and value, which lie inside it.
    slider.setTimeRange(Time(0), Time::fromMsec(20000));
    slider.setTimeTrim(Time::fromMsec(3200), Time::fromMsec(14700));
    slider.setTrimEnabled(true);
    slider.setTimeValue(Time::fromMsec(8000));
    host.ensurePolished();
    // Hidden widgets keep their layout work for the show; do it now.
    QApplication::processEvents();
    slider.setTimeTrim(Time::fromMsec(3200), Time::fromMsec(14700));
    // DrawWindowBackground paints the host colour set above behind the slider.
    host.render(&p, QPoint(12, top), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// One sheet at the given device pixel ratio: the image holds size × ratio pixels, 2920 × 2400 at
// ratio 2, while drawing stays in the 1460 × 1200 logical units.
QImage page(Style *style, double ratio)
{
    const QSize size(1460, 1200);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(style->color(1020));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor text = style->textColor();
    int y = 12;
    // Draws a heading at the shared y and moves y down 30 for what follows.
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
        // Twelve swatches per row, 61 apart; the 14th id (i = 13) lands at x = 73 on the second
        // row, 46 lower.
        const int x = 12 + (i % 12) * 61, yy = y + (i / 12) * 46;
        p.fillRect(QRect(x, yy, 54, 24), style->color(id));
        p.setPen(QColor(0x80, 0x80, 0x80));
        // Shrinking by one pixel keeps the outline inside the 54 × 24 swatch.
        p.drawRect(QRect(x, yy, 54, 24).adjusted(0, 0, -1, -1));
        p.setPen(text);
        p.drawText(x, yy + 38, QString::number(id));
        ++i;
    }
    // Two swatch rows of 46 plus room before the next heading.
    y += 100;

    title(QStringLiteral("Busy bar at 300, 1000 and 1600 ms"));
    // An empty range puts each bar in its busy cycle, and its fixed clock freezes it at that time.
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
        // A strip 13 high behind the 9 high bar, starting 2 above it.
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
    // With the default flags the window background is painted too, unlike the busy bars drawn over
    // their own strip.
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
    // Sized only after font, padding and text are set, so the hint measures them.
    bubble.resize(bubble.sizeHint());
    p.fillRect(QRect(12, y, 400, 80), style->color(1011));
    // Centred in the 400 wide strip.
    bubble.render(&p, QPoint(12 + (400 - bubble.width()) / 2, y + 10), QRegion(),
                  QWidget::DrawChildren);
    y += 100;

    title(QStringLiteral("Buttons of the program's types"));
    y = drawButtons(p, style, y) + 16;

    title(QStringLiteral("Time slider with trims"));
    // Drawn last, so y is not advanced after it.
    drawTimeSlider(p, style, y);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The usage check comes after QApplication, which takes its own options from argv first.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    // Fusion is wrapped by the program's Style so its painters sit on a fixed base look.
    auto *style = new Style(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(style);
    // The program's interface font, as its UI registry sets it.
    QApplication::setFont(style->font(0, 1, false));
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString path2x = path;
    path2x.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    // The 2x page is drawn only once the 1x page has saved; either failure returns 1, a missing
    // argument 2.
    if (!page(style, 1).save(path) || !page(style, 2).save(path2x)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
