// Draws the toolkit's look into one PNG: colour tables, frames, buttons, spin boxes, arrows,
// the toolkit's icons in every state, a custom scroll bar, a list with its delegate and a
// styled menu, and the window title bar's glyphs. Drawn at the screen's scale: run it with
// QT_SCALE_FACTOR=2 for the 2x page. Usage: vve_style_sheet <output.png>
#include "vordesktopapp/painting/vorbuttonpainter.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorspinboxpainter.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vordatetimeedit.h"
#include "vordesktopapp/widgets/vordoublespinbox.h"
#include "vordesktopapp/widgets/voritemdelegate.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vorlistview.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"
#include "vordesktopapp/widgets/vorslider.h"
#include "vordesktopapp/widgets/vorspinbox.h"
#include "vordesktopapp/widgets/vortabwidget.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <cstdio>

using namespace VorPainting;

namespace {

// Kept in the same order as stateNames, so index i of either array refers to the same state; both
// hold eight entries.
const WidgetState allStates[] = {Normal,  Hover,        Pressed,        Disabled,
                                 Checked, CheckedHover, CheckedPressed, CheckedDisabled};
const char *stateNames[] = {"Normal",  "Hover",        "Pressed",        "Disabled",
                            "Checked", "CheckedHover", "CheckedPressed", "CheckedDisabled"};

// The library leaves the accent colour to the application; the sheet shows one.
class SheetStyle : public VorStyle
{
public:
    // Only id 0 gets a colour here; every other id falls through to VorStyle.
    QColor color(int id) const override
    {
        return id == 0 ? QColor(0x45, 0x8B, 0xCF) : VorStyle::color(id);
    }
};

// Shared by all draw functions: each one draws from y downwards and leaves y below what it drew,
// so the sections stack in the order main calls them.
struct Sheet
{
    QPainter &p;
    VorStyle *style;
    // Starts 10 px below the top of the page.
    int y = 10;

    // Draws a section heading at baseline y + 16 and moves y down by 26.
    void title(const QString &text)
    {
        p.setPen(QColor(0x2C, 0x2B, 0x30));
        p.setFont(style->font(2, 2));
        p.drawText(10, y + 16, text);
        y += 26;
    }
    // Does not move y; yy is the text baseline.
    void label(int x, int yy, const QString &text)
    {
        p.setPen(QColor(0x65, 0x65, 0x65));
        p.setFont(style->font(0, 0));
        p.drawText(x, yy, text);
    }
};

void drawSwatches(Sheet &s)
{
    s.title(QStringLiteral("Colours 0-35 (the accent, 0 and 35, as an application might set it)"));
    for (int id = 0; id <= 35; ++id) {
        // Twelve swatches per row, 92 px apart, in rows 44 px apart: id 13 lands in column 1, row
        // 1, at x = 102 and yy = y + 44.
        const int x = 10 + (id % 12) * 92, yy = s.y + (id / 12) * 44;
        const QColor c = s.style->color(id);
        // The dotted grey fill stays visible where a colour is invalid or partly transparent.
        s.p.fillRect(QRect(x, yy, 84, 24), QBrush(QColor(0xEE, 0xEE, 0xEE), Qt::Dense6Pattern));
        if (c.isValid())
            s.p.fillRect(QRect(x, yy, 84, 24), c);
        s.p.setPen(QColor(0xAC, 0xAC, 0xAC));
        s.p.drawRect(QRect(x, yy, 83, 23));
        // An invalid colour is labelled "none" in place of a name.
        s.label(x, yy + 37, QStringLiteral("%1 %2").arg(id).arg(c.isValid() ? c.name() : "none"));
    }
    // The 36 ids fill exactly three rows of 44 px, plus an 8 px gap.
    s.y += 3 * 44 + 8;
    s.title(QStringLiteral("State colours 0-10 (columns: the eight widget states)"));
    for (int i = 0; i < 8; ++i)
        s.label(60 + i * 90, s.y + 8, QString::fromLatin1(stateNames[i]));
    s.y += 14;
    for (int id = 0; id <= 10; ++id) {
        s.label(10, s.y + 15, QString::number(id));
        const VorStateColors colors = s.style->stateColors(id);
        for (int i = 0; i < 8; ++i) {
            const QRect r(60 + i * 90, s.y, 84, 20);
            s.p.fillRect(r, QBrush(QColor(0xEE, 0xEE, 0xEE), Qt::Dense6Pattern));
            // Columns follow allStates, so each column of the grid matches the state name printed
            // above it.
            const QColor c = colorForState(colors, allStates[i]);
            if (c.isValid())
                s.p.fillRect(r, c);
        }
        s.y += 24;
    }
    s.y += 8;
}

void drawFrames(Sheet &s)
{
    s.title(QStringLiteral("Frame painter: widths, radii, paths, per-state colours"));
    struct Case
    {
        QMargins widths;
        int radius;
        bool path;
        const char *text;
    } cases[] = {{QMargins(1, 1, 1, 1), 0, false, "1 px"},
                 {QMargins(2, 2, 2, 2), 0, false, "2 px"},
                 {QMargins(1, 0, 1, 0), 0, false, "left+right"},
                 {QMargins(0, 0, 0, 3), 0, false, "bottom 3"},
                 {QMargins(1, 1, 1, 1), 6, false, "radius 6"},
                 {QMargins(0, 0, 0, 0), 10, false, "radius 10 fill"},
                 {QMargins(1, 1, 1, 1), 0, true, "path"}};
    // Seven cases 130 px apart; each is painted twice, Normal on top and Hover 46 px below.
    int x = 10;
    for (const Case &c : cases) {
        VorFramePainter frame(nullptr);
        frame.setBorderWidths(c.widths);
        frame.setBorderRadius(c.radius);
        frame.setBorderColor(s.style->stateColors(6));
        // stateColors(5) is used only when its normal colour is white and the frame has a border;
        // otherwise stateColors(3) fills it, so a borderless white box is never drawn on the white
        // page.
        frame.setBackgroundColor(s.style->stateColors(5).normal == Qt::white && !c.widths.isNull()
                                     ? s.style->stateColors(5)
                                     : s.style->stateColors(3));
        if (c.path)
            frame.setPathBuilder([](const VorFramePainter *, const QRect &r) {
                QPainterPath path;
                path.moveTo(r.left() + 10, r.top() + 1);
                path.lineTo(r.right() - 1, r.top() + 1);
                path.lineTo(r.right() - 10, r.bottom() - 1);
                path.lineTo(r.left() + 1, r.bottom() - 1);
                path.closeSubpath();
                return path;
            });
        frame.setGeometry(QRect(x, s.y, 120, 40));
        frame.paint(&s.p, Normal);
        frame.setGeometry(QRect(x, s.y + 46, 120, 40));
        frame.paint(&s.p, Hover);
        s.label(x, s.y + 100, QString::fromLatin1(c.text));
        x += 130;
    }
    // Two 40 px rows, the 6 px gap between them and the labels take 112 px.
    s.y += 112;
}

void drawButtons(Sheet &s, const VorIcon &icon)
{
    s.title(QStringLiteral("Button painter: push buttons 1-4 per state, icon, arrow, texts"));
    const char *names[] = {"Cancel", "Accent", "Save", "Delete"};
    // Types 1 to 4 against the first four states of allStates; names[type - 1] gives each type its
    // caption.
    for (int type = 1; type <= 4; ++type) {
        for (int i = 0; i < 4; ++i) {
            VorButtonPainter button(nullptr);
            const VorStateColors background = s.style->stateColors(type);
            button.setBackgroundColor(background);
            button.setTextColor(s.style->textColorsFor(background));
            button.setPadding(s.style->margins(8));
            button.setFont(s.style->font(0, 1));
            button.setText(QString::fromLatin1(names[type - 1]));
            // Each button is the size the style gives for id 2, placed 100 px apart.
            button.setGeometry(QRect(QPoint(10 + i * 100, s.y), s.style->size(2)));
            button.paint(&s.p, allStates[i]);
        }
        s.label(420, s.y + 22,
                QStringLiteral("type %1: Normal, Hover, Pressed, Disabled").arg(type));
        s.y += 40;
    }
    // Content layouts.
    struct Content
    {
        bool icon;
        bool arrow;
        int iconEdge;
        const char *text;
        const char *secondary;
        int secondaryPosition;
    } contents[] = {{true, false, Qt::LeftEdge, "Icon left", nullptr, 2},
                    {true, true, Qt::LeftEdge, "Drop-down", nullptr, 2},
                    {true, false, Qt::TopEdge, "Icon top", nullptr, 2},
                    {false, false, Qt::LeftEdge, "Item", "Ctrl+I", 1},
                    {false, false, Qt::LeftEdge, "Title", "subtitle below", 2},
                    {false, false, Qt::LeftEdge, "A caption far too long for it", nullptr, 2},
                    {true, false, Qt::LeftEdge, "", nullptr, 2}};
    int x = 10;
    for (const Content &c : contents) {
        VorButtonPainter button(nullptr);
        button.setBackgroundColor(s.style->stateColors(5));
        button.setBorderColor(s.style->stateColors(6));
        button.setBorderWidths(QMargins(1, 1, 1, 1));
        button.setTextColor(VorStateColors(s.style->textColor()));
        button.setArrowColor(s.style->stateColors(7));
        button.setPadding(s.style->margins(11));
        button.setFont(s.style->font(0, 1));
        button.setSecondaryFont(s.style->font(1, 0));
        button.setSpacing(s.style->metric(15), 2);
        if (c.icon)
            button.setIcon(icon);
        button.setIconPosition(c.iconEdge);
        if (c.arrow)
            button.setArrow(s.style->arrow(0));
        button.setText(QString::fromLatin1(c.text));
        if (c.secondary) {
            button.setSecondaryText(QString::fromLatin1(c.secondary));
            button.setSecondaryTextPosition(c.secondaryPosition);
            // Only a secondary text at position 1 is dimmed, to 30 percent opacity.
            if (c.secondaryPosition == 1)
                button.setSecondaryTextOpacity(0.3);
        }
        // Every layout gets the same 150x48 box, 158 px apart.
        button.setGeometry(QRect(x, s.y, 150, 48));
        button.paint(&s.p, Normal);
        x += 158;
    }
    s.y += 60;
}

void drawIcons(Sheet &s)
{
    s.title(QStringLiteral("Toolkit icons in every state, at 1x and 2x, and recoloured"));
    // State names head the eight 110 px columns, lined up with the icon columns below.
    for (int i = 0; i < 8; ++i)
        s.label(150 + i * 110, s.y + 8, QString::fromLatin1(stateNames[i]));
    s.y += 14;
    const char *files[] = {":/vorui/subcontrols/checkbox.svg", ":/vorui/subcontrols/radio.svg",
                           ":/vorui/subcontrols/close-10.svg"};
    for (const char *file : files) {
        const VorIcon icon = VorIconsProvider::instance()->icon(file);
        s.label(10, s.y + 20, QString::fromLatin1(file).section(QLatin1Char('/'), -1));
        for (int i = 0; i < 8; ++i) {
            const int x = 150 + i * 110;
            // Each state is shown three ways: painted into 32x32, as a pixmap rendered at ratio 2
            // placed 34 px to the right, and painted again in colour 23 another 36 px to the
            // right.
            icon.paint(&s.p, QRect(x, s.y, 32, 32), Qt::AlignCenter, QSize(), QColor(),
                       allStates[i]);
            const QPixmap big = icon.pixmap(2.0, QSize(), QColor(), allStates[i]);
            s.p.drawPixmap(QPoint(x + 34, s.y), big);
            icon.paint(&s.p, QRect(x + 70, s.y, 32, 32), Qt::AlignCenter, QSize(),
                       s.style->color(23), allStates[i]);
        }
        s.y += 40;
    }
    s.y += 6;
    // The title bar's glyphs as the buttons show them: plain, hovered, pressed.
    const char *glyphs[] = {"WindowMinimize", "WindowMaximize", "WindowRestore", "WindowClose"};
    // Three states per glyph in 46x30 cells on a light fill, 50 px apart, with 12 px more between
    // glyphs.
    const WidgetState glyphStates[] = {Normal, Hover, Pressed};
    s.label(10, s.y + 20, QStringLiteral("window glyphs"));
    int x = 150;
    for (const char *glyph : glyphs) {
        const VorIcon icon = VorIconsProvider::instance()->icon(
            QStringLiteral(":/vorui/subcontrols/%1.png").arg(QLatin1String(glyph)));
        for (WidgetState state : glyphStates) {
            s.p.fillRect(QRect(x, s.y, 46, 30), QColor(0xF2, 0xF2, 0xF2));
            icon.paint(&s.p, QRect(x, s.y, 46, 30), Qt::AlignCenter, QSize(), QColor(), state);
            x += 50;
        }
        x += 12;
    }
    s.y += 40;
}

void drawArrowsAndSpin(Sheet &s)
{
    s.title(QStringLiteral("Arrows 0-3, line styles 0-3, dimension lines, spin boxes"));
    // Arrow ids 0 to 3 as the style defines them; the loop after it draws one down arrow in each
    // of the four line styles.
    for (int id = 0; id <= 3; ++id) {
        const QRect r(10 + id * 40, s.y, 30, 30);
        s.p.fillRect(r, QColor(0xF2, 0xEF, 0xEA));
        drawArrow(&s.p, r, s.style->textColor(), s.style->arrow(id));
    }
    for (int style = 0; style <= 3; ++style) {
        VorArrowParams arrow;
        arrow.size = QSize(16, 9);
        arrow.arrowType = Qt::DownArrow;
        arrow.lineStyle = style;
        const QRect r(180 + style * 40, s.y, 30, 30);
        s.p.fillRect(r, QColor(0xF2, 0xEF, 0xEA));
        drawArrow(&s.p, r, s.style->textColor(), arrow);
    }
    // One horizontal and one vertical dimension line.
    drawDimensionLine(&s.p, QLine(360, s.y + 15, 520, s.y + 15), QColor(0x45, 0x8B, 0xCF));
    drawDimensionLine(&s.p, QLine(540, s.y, 540, s.y + 60), QColor(0x45, 0x8B, 0xCF));

    // One spin box is reused for all three values; only its value and the option built from it
    // change between paints.
    QSpinBox box;
    box.resize(90, s.style->metric(22));
    box.setRange(0, 10);
    int x = 580;
    for (int value : {5, 10, 0}) {
        box.setValue(value);
        VorSpinBoxPainter painter(&box);
        painter.setArrowColor(s.style->stateColors(7));
        painter.setBackgroundColor(s.style->stateColors(5));
        painter.setBorderColor(s.style->stateColors(6));
        painter.setBorderWidths(QMargins(1, 1, 1, 1));
        painter.setGeometry(box.rect());
        QStyleOptionSpinBox option;
        option.initFrom(&box);
        option.rect = box.rect();
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        // The enabled steps follow the value as a spin box would set them: 5 enables both, 10 only
        // down, 0 only up.
        option.stepEnabled = QAbstractSpinBox::StepNone;
        if (value < 10)
            option.stepEnabled |= QAbstractSpinBox::StepUpEnabled;
        if (value > 0)
            option.stepEnabled |= QAbstractSpinBox::StepDownEnabled;
        s.p.save();
        // The painter works in the box's own coordinates, so the painter is translated to the
        // slot; restore undoes this before the next slot.
        s.p.translate(x, s.y);
        painter.draw(&s.p, &option);
        s.p.setPen(s.style->textColor());
        s.p.setFont(s.style->font(0, 1));
        s.p.drawText(QRect(8, 0, 40, box.height()), Qt::AlignVCenter, QString::number(value));
        s.p.restore();
        x += 100;
    }
    s.y += 70;
}

void drawCreatedButtons(Sheet &s)
{
    s.title(QStringLiteral("Buttons created by the style, types 1-11 (checkable ones checked)"));
    // Indexed by type, so entry 0 is never used; the '|' in type 9's text is the separator set
    // below.
    const char *texts[] = {"",          "Cancel",        "OK",    "Save",        "Delete",
                           "",          "Check box",     "Radio", "Item|Ctrl+I", "Side arrow",
                           "Drop-down", "Checkable item"};
    int x = 10, yy = s.y, rowHeight = 0;
    for (int type = 1; type <= 11; ++type) {
        std::unique_ptr<VorButton> button(s.style->createButton(
            type, type == 5 ? ":/vorui/subcontrols/close-10.svg" : nullptr, nullptr));
        button->setTextSeparator(QLatin1Char('|'));
        button->setText(QString::fromLatin1(texts[type]));
        // Qualified so the call reaches the VorButtonPainter base's font, not the QWidget one of
        // the same name.
        button->VorButtonPainter::setFont(s.style->font(0, 1));
        button->VorButtonPainter::setSecondaryFont(s.style->font(0, 1));
        if (button->isCheckable())
            button->setCheckedNoSignal(true);
        QSize size = button->sizeHint().expandedTo(button->minimumSize());
        // Types 8 and up are at least 150 px wide.
        if (type >= 8)
            size.setWidth(std::max(size.width(), 150));
        button->resize(size);
        // Wraps to a new row at x = 10 when the next button would pass 1120 px; rowHeight holds
        // the tallest button plus 16, so labels stay clear.
        if (x + size.width() > 1120) {
            x = 10;
            yy += rowHeight + 10;
            rowHeight = 0;
        }
        s.p.drawPixmap(x, yy, grabWidget(button.get()));
        s.label(x, yy + size.height() + 12, QStringLiteral("type %1").arg(type));
        x += size.width() + 16;
        rowHeight = std::max(rowHeight, size.height() + 16);
    }
    // The spin boxes the style creates.
    QWidget host;
    host.resize(400, 40);
    VorSpinBox *spin = s.style->createSpinBox(0, &host);
    spin->setRange(0, 100);
    spin->setValue(42);
    VorDoubleSpinBox *real = s.style->createDoubleSpinBox(0, &host);
    real->setValue(2.5);
    VorDateTimeEdit *date = s.style->createDateTimeEdit(0, &host);
    date->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    int left = 0;
    // The three editors are laid left to right, each at least 90 px wide with 12 px between them,
    // inside one host grabbed as a single picture.
    for (QWidget *w : {static_cast<QWidget *>(spin), static_cast<QWidget *>(real),
                       static_cast<QWidget *>(date)}) {
        w->setFont(s.style->font(0, 1));
        w->resize(w->sizeHint().expandedTo(QSize(90, 0)));
        w->move(left, 4);
        left += w->width() + 12;
    }
    yy += rowHeight + 4;
    s.p.drawPixmap(10, yy, grabWidget(&host));
    s.label(10, yy + 48, QStringLiteral("spin box, double spin box, date-time edit"));
    // Leaves room for the 40 px host and its label.
    s.y = yy + 60;
}

void drawWidgets(Sheet &s)
{
    s.title(QStringLiteral("Custom scroll bars, list view with delegate, styled menu"));
    const int top = s.y;
    // Scroll bar handles: normal, with outer margin, hovered.
    QScrollBar bar(Qt::Vertical);
    VorStyle::setScrollBarCustomPaint(&bar, true, false);
    for (int i = 0; i < 3; ++i) {
        // The second call leaves the outer-margin setting on for the third handle too; that handle
        // is drawn with State_Sunken.
        if (i == 1)
            VorStyle::setScrollBarCustomPaint(&bar, true, true);
        QStyleOptionSlider option;
        // Each handle is as wide as the style's metric 34 and 120 px tall, with the handles 24 px
        // apart.
        option.rect = QRect(10 + i * 24, top, s.style->metric(34), 120);
        option.orientation = Qt::Vertical;
        option.state = QStyle::State_Enabled | (i == 2 ? QStyle::State_Sunken : QStyle::State_None);
        option.palette.setColor(QPalette::Base, QColor(0xF2, 0xEF, 0xEA));
        s.style->drawControl(QStyle::CE_ScrollBarSlider, &option, &s.p, &bar);
    }

    VorListView view;
    auto *delegate = new VorItemDelegate(&view);
    delegate->setBackgroundColor(s.style->stateColors(9));
    delegate->setTextColor(VorStateColors(s.style->textColor()));
    delegate->setPadding(QMargins(10, 4, 10, 4));
    delegate->setFont(s.style->font(0, 1));
    delegate->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view.setItemDelegate(delegate);
    QStandardItemModel model;
    for (const char *text : {"Open", "Duplicate", "", "Rename", "Remove"}) {
        auto *item = new QStandardItem(QString::fromLatin1(text));
        // The empty row is marked as a separator through its accessible description.
        if (!*text)
            item->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
        model.appendRow(item);
    }
    view.setModel(&model);
    view.resize(180, 130);
    // Row 1, "Duplicate", is shown selected.
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    s.p.drawPixmap(100, top, grabWidget(&view));

    QMenu menu;
    // The menu is prepared by the style with id 31; Copy is disabled and Cut made active so both
    // looks appear.
    s.style->setupMenu(&menu, 31);
    menu.addAction(QStringLiteral("Cut"));
    menu.addAction(QStringLiteral("Copy"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Paste"));
    menu.setFont(s.style->font(0, 1));
    menu.setActiveAction(menu.actions().first());
    menu.ensurePolished();
    // The menu is never shown, so it is sized to its hint before the grab.
    menu.resize(menu.sizeHint());
    s.p.drawPixmap(300, top, grabWidget(&menu));
    s.y = top + 140;
}

// Lets state animations (the disabled fade) reach their end before a grab.
void settle()
{
    // Blocks for 700 ms in a local event loop; timers and animations keep running while it waits.
    QEventLoop loop;
    QTimer::singleShot(700, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sets both fonts through the painter base, which QWidget::setFont would not reach.
void setButtonFont(VorButton *button, const QFont &font)
{
    button->VorButtonPainter::setFont(font);
    button->VorButtonPainter::setSecondaryFont(font);
}

// Line edits, combo boxes, sliders with trims, a popup menu button and a tab widget.
void drawControls(Sheet &s)
{
    const QFont font = s.style->font(0, 1);
    s.title(QStringLiteral("Line edits: placeholder, text, frameless, clear button, password, "
                           "disabled, icon, invalid with hint"));
    QWidget host;
    host.resize(1120, 70);
    // The style is set on the host and again on each edit below.
    host.setStyle(s.style);
    host.setAutoFillBackground(false);
    struct EditRow
    {
        int type;
        const char *text;
    };
    // Eight edits 138 px apart fill 1104 of the host's 1120 px; their index picks the extra setup
    // below: 5 is disabled, 6 gets an icon, 7 a validator.
    const EditRow rows[] = {{20, ""},         {20, "Holiday 2026"}, {21, "Frameless"},
                            {22, "clip.mp4"}, {24, "secret"},       {20, "Disabled"},
                            {20, "icon"},     {20, "12a"}};
    int x = 0;
    for (int i = 0; i < 8; ++i) {
        VorLineEdit *edit = s.style->createLineEdit(rows[i].type, 64, &host);
        edit->setStyle(s.style);
        edit->setFont(s.style->font(0, 1));
        edit->setPlaceholderText(QStringLiteral("Search"));
        edit->setText(QString::fromLatin1(rows[i].text));
        if (i == 5)
            edit->setEnabled(false);
        if (i == 6) {
            edit->setIconWidth(24);
            edit->setIcon(QStringLiteral(":/vorui/subcontrols/checkbox.svg"));
            edit->setIconSeparatorColor(s.style->color(6));
        }
        if (i == 7) {
            // Only digits are valid, so the text "12a" shows the invalid look with its hint.
            edit->setValidatorRegexp(QStringLiteral("\\d*"));
            edit->setHintText(QStringLiteral("Digits only"));
        }
        edit->setGeometry(x, 4, 130, 26);
        x += 138;
    }
    // Lets the disabled edit's fade reach its end before the grab.
    settle();
    s.p.drawPixmap(10, s.y, grabWidget(&host));
    s.y += 80;

    s.title(QStringLiteral("Combo boxes (closed, disabled) and the open popup; popup menu "
                           "button; tab widget"));
    QWidget comboHost;
    comboHost.resize(1120, 190);
    auto *combo = new VorComboBox(QSizePolicy::Fixed, 1, &comboHost);
    setButtonFont(combo, font);
    // setCurrentData then selects the entry whose text is given.
    combo->setItems(QStringList{"1920 x 1080", "1280 x 720", "640 x 360"}, 1);
    // Each item button gets the same font as the combo.
    for (const auto &item : combo->itemButtons())
        setButtonFont(item.second, font);
    combo->setCurrentData(QStringLiteral("1280 x 720"));
    // Cast to QWidget so that the widget's setGeometry is called.
    static_cast<QWidget *>(combo)->setGeometry(0, 4, 150, combo->sizeHint().height());
    auto *disabled = new VorComboBox(QSizePolicy::Fixed, 1, &comboHost);
    setButtonFont(disabled, font);
    disabled->setItems(QStringList{"MP4"}, 1);
    disabled->setEnabled(false);
    static_cast<QWidget *>(disabled)->setGeometry(0, 44, 150, disabled->sizeHint().height());
    auto *share = new VorPopupMenuButton(1, 0, Qt::BottomEdge, Qt::AlignLeft, &comboHost);
    setButtonFont(share, font);
    share->setText(QStringLiteral("Share"));
    // The popup menu button is 20 px wider than its hint.
    static_cast<QWidget *>(share)->setGeometry(0, 84, share->sizeHint().width() + 20,
                                               share->sizeHint().height());
    auto *tabs = new VorTabWidget(Qt::TopEdge, 8, &comboHost);
    for (int key = 0; key < 3; ++key) {
        QWidget *page = tabs->addTab(key);
        tabs->setTabText(key, QStringList{"Media", "Effects", "Text"}.at(key));
        tabs->tabButton(key)->setMinimumWidth(80);
        setButtonFont(tabs->tabButton(key), font);
        // Each page gets a background colour, colour 28 for the Effects page and 27 for the
        // others.
        VorWidget::setBackgroundColor(page, s.style->color(key == 1 ? 28 : 27));
    }
    // The Effects tab is made current without signalling.
    tabs->setCurrentIndexSilently(1);
    tabs->setGeometry(420, 4, 300, 170);
    settle();
    s.p.drawPixmap(10, s.y, grabWidget(&comboHost));
    // The combo's popup as it opens under the combo.
    VorPopupMenu *popup = combo->popup();
    // The popup is at least as wide as the combo and sized by its layout hint, since it is never
    // opened.
    popup->centralWidget()->setMinimumWidth(combo->width());
    popup->resize(VorWindow::layoutSizeHint(popup));
    // Placed at x = 180, just right of the 150 px combos, which start at x = 10 on the page.
    s.p.drawPixmap(180, s.y + 4, grabWidget(popup));
    s.y += 200;

    s.title(QStringLiteral("Sliders: plain, with trim handles, disabled"));
    QWidget sliderHost;
    sliderHost.resize(1120, 40);
    // Makes a handle round by setting its radius to half its width: 14 px handles become circles
    // with radius 7, and the 8x22 trim handles get radius 4.
    const auto handleLook = [&s](SliderButton *handle, const QSize &size, const QColor &color) {
        handle->setBackgroundColor(VorStateColors(color));
        handle->setBorderRadius(size.width() / 2);
        handle->setFixedSize(size);
    };
    int sx = 0;
    // Three sliders 370 px apart: a plain one at 30, one at 45 with trim handles over 20 to 70,
    // and a disabled one at 30.
    for (int i = 0; i < 3; ++i) {
        auto *slider = new VorSlider(Qt::Horizontal, &sliderHost);
        // With animation off, the handle moves straight to the value set below.
        slider->setHandleAnimated(false);
        slider->setRange(0, 100);
        slider->setGrooveThickness(4);
        slider->setGrooveColors(s.style->color(0), s.style->color(29));
        handleLook(slider->posHandle(), QSize(14, 14), s.style->color(0));
        slider->setGeometry(sx, 8, 340, 24);
        slider->setValue(i == 1 ? 45 : 30);
        if (i == 1) {
            handleLook(slider->lowerTrimHandle(), QSize(8, 22), QColor(0xE8, 0x83, 0x7E));
            handleLook(slider->upperTrimHandle(), QSize(8, 22), QColor(0xE8, 0x83, 0x7E));
            slider->setTrimColors(s.style->color(29), s.style->color(0), QColor(0xE8, 0x83, 0x7E),
                                  s.style->color(29));
            slider->setTrimRange(20, 70);
            slider->setTrimEnabled(true);
        }
        if (i == 2)
            slider->setEnabled(false);
        sx += 370;
    }
    settle();
    s.p.drawPixmap(10, s.y, grabWidget(&sliderHost));
    s.y += 50;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The application exists before the argument check, and a missing output path returns 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vve_style_sheet <output.png>\n");
        return 2;
    }
    // The window pictures are a resource of the toolkit library.
    Q_INIT_RESOURCE(windows);
    VorIconsProvider provider;
    SheetStyle sheetStyle;
    VorStyle *style = &sheetStyle;
    const qreal ratio = app.devicePixelRatio();
    // The page is 1140x2400 logical pixels, scaled by the screen's ratio so the 2x page has four
    // times the pixels.
    QImage image(qRound(1140 * ratio), qRound(2400 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Every section draws through this painter and one style, moving sheet.y down as it goes.
    Sheet sheet{painter, style};
    const VorIcon icon = provider.icon(":/vorui/subcontrols/checkbox.svg");
    drawSwatches(sheet);
    drawFrames(sheet);
    drawButtons(sheet, icon);
    drawIcons(sheet);
    drawArrowsAndSpin(sheet);
    drawCreatedButtons(sheet);
    drawWidgets(sheet);
    drawControls(sheet);
    painter.end();
    const QImage cropped =
        image.copy(0, 0, image.width(), std::min(image.height(), qRound((sheet.y + 10) * ratio)));
    // A failed save returns 1.
    if (!cropped.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s\n", argv[1]);
    return 0;
}
