/*
 * Supplies the library's look as a proxy style. Numbered tables give metrics, point sizes, sizes,
 * margins, colors, state color sets, arrows and animation params, and setup functions apply them
 * to the library's widgets by type id. The create functions construct a widget and pass it to the
 * matching setup, so a widget set up later with the same id looks the same. The QStyle overrides
 * drop some frames and draw scroll bars flagged by a dynamic property as flat bars with rounded
 * handles. Fonts take a table point size, scaled by fontScale, and turn it into a pixel size.
 */
#include "vordesktopapp/vorstyle.h"

#include "platform/text/fontsubstitutes.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordatetimeedit.h"
#include "vordesktopapp/widgets/vordoublespinbox.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vormenu.h"
#include "vordesktopapp/widgets/vorplaintextedit.h"
#include "vordesktopapp/widgets/vorspinbox.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOption>
#include <QThread>
#include <cmath>

namespace {

// setScrollBarCustomPaint writes these dynamic properties and the painting overrides read them, so
// both must use these same constants.
const char customPaintProperty[] = "__SB_CUSTOM_PAINT";
const char outerMarginProperty[] = "__SB_OUTER_MARGIN";

// The three spin boxes look the same whatever their type id.
template <class Box> void setupAnySpinBox(const VorStyle *style, Box *box)
{
    if (!box)
        return;
    // metric(20) is 1, so each border is one pixel; metric(22) gives a minimum height of 23.
    const int width = style->metric(20);
    box->setArrowColor(style->stateColors(7));
    box->setBackgroundColor(style->stateColors(5));
    box->setBorderColor(style->stateColors(6));
    box->setBorderWidths(QMargins(width, width, width, width));
    box->setTextMargins(VorStyle::instance()->margins(11));
    box->setMinimumHeight(style->metric(22));
}

bool isCustomScrollBar(const QWidget *widget)
{
    // A widget without the property reads an invalid QVariant, which converts to false, so
    // ordinary scroll bars keep the base style.
    return widget && widget->property(customPaintProperty).toBool();
}

// The interface faces by name; the one table of stand-ins gives the free family, and the
// weight picks the face within it.
QFont interfaceFont(int fontType)
{
    static const char *const faces[] = {"Segoe UI", "Segoe UI Light", "Segoe UI Semibold"};
    // Only types 1 and 2 select another face; any other value, negative ones included, uses entry
    // 0, which keeps the array index in range.
    const int face = fontType == 1 || fontType == 2 ? fontType : 0;
    QFont font;
    font.setFamily(textlayer::freeFamilyFor(QLatin1String(faces[face])));
    // The weight follows the face index, so family and weight agree: 1 is Light, 2 is DemiBold and
    // the rest are Normal.
    font.setWeight(face == 1 ? QFont::Light : face == 2 ? QFont::DemiBold : QFont::Normal);
    return font;
}

} // namespace

VorStyle::VorStyle(QStyle *baseStyle) : QProxyStyle(baseStyle)
{
    // Widgets and style sheets may name an interface family directly.
    textlayer::installFamilySubstitutes();
}

VorStyle::~VorStyle() = default;

VorStyle *VorStyle::instance()
{
    // A UI registry's style takes precedence over any application style.
    if (VorUi *ui = VorUi::instance())
        return ui->style();
    // An application style of the toolkit's kind (the program's, installed without a UI
    // registry) answers for the process.
    // QApplication::style() would create a style when none is set: asked on the GUI thread only.
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app) && QThread::currentThread() == app->thread()) {
        // dynamic_cast yields null when the application style is some other QStyle; the fallback
        // below then answers.
        if (auto *applicationStyle = dynamic_cast<VorStyle *>(QApplication::style()))
            return applicationStyle;
    }
    // Without a UI registry (tools, tests) one library style serves the process.
    static QPointer<VorStyle> fallback;
    if (!fallback) {
        fallback = new VorStyle();
        fallback->setParent(QCoreApplication::instance());
    }
    return fallback;
}

// Some ids defer to others, so changing a base value moves its dependants: ids 2 and 8 follow id 0
// (1), ids 6 and 7 follow id 4 (9), and id 9 follows id 1 (20). Unknown ids, negative ones
// included, give 0.
int VorStyle::metric(int id) const
{
    switch (id) {
    case 0:
        return 1;
    case 1:
        return 20;
    case 2:
        return metric(0);
    case 3:
        // This returns alignment flags packed into the int: AlignHCenter (0x4) | AlignVCenter
        // (0x80) is 0x84, that is 132.
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 4:
    case 5:
        return 9;
    case 6:
    case 7:
        return metric(4);
    case 8:
        return metric(0);
    case 9:
        return metric(1);
    case 10:
        return 3;
    case 11:
        return 150;
    case 12:
        return 200;
    case 13:
        return 100;
    case 14:
        return 150;
    case 15:
        return 7;
    case 16:
    case 17:
        return 0;
    case 18:
    case 19:
        return 6;
    case 20:
    case 21:
        return 1;
    case 22:
        return 23;
    case 23:
        return 24;
    case 24:
        return 22;
    case 25:
        return 3;
    case 26:
    case 27:
        return 0;
    case 28:
    case 29:
        return 500;
    case 30:
        return 327;
    case 31:
        return 1;
    case 32:
        return 8;
    case 33:
        return 1;
    case 34:
        return 14;
    case 35:
    case 36:
        return 4;
    case 37:
        return 3;
    default:
        return 0;
    }
}

double VorStyle::pointSize(int id) const
{
    static const double table[] = {9, 10.5, 11.5, 12, 12.5, 13.5, 24, 9, 12, 10.5};
    // Ids outside the ten entries give 0.0 instead of reading past the table; id 6 gives 24 *
    // fontScale() = 24.0.
    if (id < 0 || id >= int(sizeof(table) / sizeof(table[0])))
        return 0.0;
    return table[id] * fontScale();
}

QSize VorStyle::size(int id) const
{
    // Id 1 follows id 2 (90 by 35); any other id gives an empty size.
    switch (id) {
    case 1:
        return size(2);
    case 2:
        return QSize(90, 35);
    default:
        return QSize(0, 0);
    }
}

QMargins VorStyle::margins(int id) const
{
    // QMargins takes left, top, right, bottom; ids 0 and 2 share one value, and unknown ids give
    // no margins.
    switch (id) {
    case 0:
    case 2:
        return QMargins(8, 0, 0, 3);
    case 4:
        return QMargins(15, 9, 15, 9);
    case 5:
        return QMargins(15, 12, 15, 18);
    case 6:
        return QMargins(16, 16, 16, 16);
    case 7:
        return QMargins(10, 2, 11, 5);
    case 8:
        return QMargins(15, 3, 15, 3);
    case 11:
        return QMargins(6, 0, 6, 0);
    default:
        return QMargins(0, 0, 0, 0);
    }
}

bool VorStyle::isDarkTheme() const
{
    return false;
}

QColor VorStyle::textColor() const
{
    // While isDarkTheme returns false, this gives color(20).
    return color(isDarkTheme() ? 22 : 20);
}

QColor VorStyle::color(int id) const
{
    // Several ids alias others: 4 to 3, 7 to 6, 11 to 10 and 12 to 1. Changing a base color moves
    // its aliases, and the state color sets built on them.
    switch (id) {
    case 1:
        return QColor(0xEB, 0xE6, 0xDF);
    case 2:
        return QColor(0xF4, 0xEB, 0xDA);
    case 3:
        return QColor(0xB7, 0xB3, 0xA9);
    case 4:
        return color(3);
    case 5:
        return QColor(0xF2, 0xEF, 0xEA);
    case 6:
        return QColor(0xB7, 0xB3, 0xA9);
    case 7:
        return color(6);
    case 8:
        return QColor(0xDA, 0xD8, 0xD5);
    case 9:
        return QColor(0xFF, 0xFF, 0xFF);
    case 10:
        return QColor(0xAC, 0xAC, 0xAC);
    case 11:
        return color(10);
    case 12:
        return color(1);
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
        return QColor(0xDD, 0xDD, 0xDD);
    case 15:
        return QColor(Qt::transparent);
    case 20:
        return QColor(0x2C, 0x2B, 0x30);
    case 21:
        return QColor(0x65, 0x65, 0x65);
    case 22:
        return QColor(0xF9, 0xFA, 0xF3);
    case 23:
        return QColor(0x45, 0x8B, 0xCF);
    case 24:
        return QColor(0x65, 0x65, 0x65);
    case 25:
        return QColor(0x8D, 0xC7, 0x56);
    case 26:
        return QColor(0xC7, 0x50, 0x50);
    case 27:
        return QColor(0xFF, 0xFF, 0xFF);
    case 28:
        return QColor(0xF9, 0xF5, 0xED);
    case 29:
        return QColor(0xC8, 0xC1, 0xB6);
    case 30:
        return QColor(0xE8, 0x83, 0x7E);
    case 31:
        // Derived from color(29), so changing 29 also moves this id and the sets that use it.
        return VorPainting::translucent(color(29));
    case 32:
        return QColor(0x53, 0x4C, 0x3C);
    case 33:
        return QColor(0xFF, 0x37, 0x3A);
    case 34:
        return QColor(0xDE, 0xD2, 0xC0);
    case 35:
        return color(0);
    case 0:
    default:
        return QColor();
    }
}

VorStateColors VorStyle::stateColors(int id) const
{
    using namespace VorPainting;
    // The four-state set is built from one base color, with hover, pressed and disabled shades
    // derived by VorPainting.
    const auto builtOn = [](const QColor &c) {
        return VorStateColors(c, hoverColor(c), pressedColor(c), translucent(c));
    };
    switch (id) {
    case 0: {
        // The eight-color form carries two four-color sets. Here the first starts on color(24) but
        // hovers and presses on color(0), and the second is built wholly on color(0).
        const QColor c24 = color(24), c0 = color(0);
        return VorStateColors(c24, c0, pressedColor(c0), translucent(c24), c0, hoverColor(c0),
                              pressedColor(c0), translucent(c0));
    }
    case 1:
        return builtOn(color(24));
    case 2:
        return builtOn(color(0));
    case 3:
        return builtOn(color(25));
    case 4:
        return builtOn(color(26));
    case 5: {
        const QColor c27 = color(27), c28 = color(28);
        // Hover and pressed equal normal, so this background does not react to the mouse; only the
        // disabled entry differs, using color(28).
        return VorStateColors(c27, c27, c27, c28);
    }
    case 6: {
        const QColor c29 = color(29), c31 = color(31), p = pressedColor(c29);
        return VorStateColors(c29, hoverColor(c29), p, c31, p, p, p, c31);
    }
    case 7:
        return stateColors(6);
    case 8: {
        const QColor c15 = color(15), c16 = color(16), c17 = color(17);
        return VorStateColors(c15, c16, c17, translucent(c15), c17, c17, c17, translucent(c17));
    }
    case 9: {
        const QColor t(Qt::transparent), c13 = color(13), c14 = color(14);
        return VorStateColors(t, c13, c14, translucent(t), c14, c14, c14, translucent(c14));
    }
    case 10: {
        const QColor t(Qt::transparent), c18 = color(18), c19 = color(19);
        // Unlike id 9, the disabled entries here are plain transparent rather than translucent
        // versions.
        return VorStateColors(t, c18, c19, t, c19, c19, c19, t);
    }
    default:
        // An unknown id gives a set built on an invalid QColor.
        return VorStateColors(QColor());
    }
}

VorArrowParams VorStyle::arrow(int id) const
{
    // Unknown ids return the default-constructed params unchanged.
    VorArrowParams result;
    switch (id) {
    case 0:
        result.size = QSize(8, 5);
        result.margins = QMargins(0, 1, 0, 0);
        result.arrowType = Qt::DownArrow;
        break;
    case 1:
        result.size = QSize(5, 8);
        result.margins = QMargins(0, 1, 0, 0);
        result.arrowType = Qt::RightArrow;
        break;
    case 2:
        result.size = QSize(8, 5);
        result.margins = QMargins(0, 3, 0, 0);
        result.arrowType = Qt::UpArrow;
        break;
    case 3:
        result.size = QSize(8, 5);
        result.margins = QMargins(0, 0, 0, 2);
        result.arrowType = Qt::DownArrow;
        break;
    default:
        break;
    }
    return result;
}

VorAnimationParams VorStyle::animationParams(int id) const
{
    VorAnimationParams result;
    switch (id) {
    case 0:
        result = {QEasingCurve::OutCubic, 500, QEasingCurve::InCubic, 500, 1.0, 0.6};
        break;
    case 1:
    // Ids 1 and 2 share one set; unknown ids keep the default-constructed params.
    case 2:
        result = {QEasingCurve::OutCubic, 200, QEasingCurve::InCubic, 500, 0.0, 1.0};
        break;
    default:
        break;
    }
    return result;
}

double VorStyle::fontScale() const
{
    // pointSize multiplies by this, so at 1.0 each table entry is used as it stands.
    return 1.0;
}

void VorStyle::setupButton(VorButton *button, int typeId, const char *iconName) const
{
    if (!button)
        return;
    const VorStateColors transparent{QColor(Qt::transparent)};
    // Every type starts from the same reset, so a button set up twice keeps nothing of the
    // first type.
    button->setArrow(VorArrowParams());
    button->setArrowColor(transparent);
    button->setBackgroundColor(transparent);
    button->setBorderColor(transparent);
    button->setBorderRadius(0);
    button->setBorderWidths(QMargins());
    button->setAutoExclusive(false);
    button->setCheckable(false);
    button->setTextColor(VorStateColors(color(20)));
    button->setSpacing(metric(15));
    button->setIcon(iconName);
    button->setIconColorized(false);
    button->setMinimumSize(0, 0);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    button->unsetCursor();

    // Text colors are derived from the background so each state keeps contrast: light backgrounds
    // get color(20) and dark ones get color(22).
    const auto fromBackground = [&](int stateColorsId) {
        const VorStateColors background = stateColors(stateColorsId);
        button->setBackgroundColor(background);
        button->setTextColor(textColorsFor(background));
    };
    const auto uniform = [](int width) { return QMargins(width, width, width, width); };
    switch (typeId) {
    case 1:
    case 2:
    case 3:
    case 4:
        // Types 1 to 4 map directly to state color ids 1 to 4, so renumbering stateColors changes
        // these buttons.
        fromBackground(typeId);
        button->setBorderRadius(metric(16));
        button->setBorderWidths(uniform(metric(17)));
        button->setMinimumSize(size(2));
        button->setPadding(margins(8));
        break;
    case 5:
        button->setPadding(margins(9));
        button->setTextColor(stateColors(0));
        button->setIconColorized(true);
        break;
    case 6:
    case 7:
        button->setCheckable(true);
        // Only type 7 is auto-exclusive, so type-7 buttons under one parent behave as radio
        // buttons.
        button->setAutoExclusive(typeId == 7);
        button->setTextColor(VorStateColors(textColor()));
        button->setSpacing(metric(typeId == 6 ? 18 : 19));
        // The default indicator is used only when the caller passed no icon; a given icon was
        // already set by the reset.
        if (!iconName)
            button->setIcon(typeId == 6 ? ":/vorui/subcontrols/checkbox.svg"
                                        : ":/vorui/subcontrols/radio.svg");
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        break;
    case 8:
        button->setAutoExclusive(true);
        fromBackground(9);
        button->setSecondaryTextOpacity(0.3);
        button->setSecondaryTextPosition(1);
        button->setPadding(margins(10));
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case 9:
        // Type 9 is type 8 plus an arrow. The recursive call resets first, and the arrow then
        // takes the text colors it set.
        setupButton(button, 8, nullptr);
        button->setArrow(arrow(1));
        button->setArrowColor(button->textColor());
        break;
    case 10:
        button->setArrow(arrow(0));
        button->setArrowColor(stateColors(7));
        fromBackground(5);
        button->setBorderColor(stateColors(6));
        button->setBorderWidths(uniform(metric(20)));
        button->setPadding(margins(11));
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setMinimumHeight(metric(22));
        break;
    case 11: {
        setupButton(button, 8, iconName);
        button->setArrow(arrow(0));
        button->setBorderColor(transparent);
        fromBackground(8);
        button->setCheckable(true);
        // metric(20) - metric(8) is 1 - 1 = 0, so the padding equals margins(11), that is 6, 0, 6,
        // 0.
        const int widen = metric(20) - metric(8);
        button->setPadding(margins(11) + uniform(widen));
        break;
    }
    case 12:
    case 13:
    case 14:
    case 15:
        // Types 12 to 15 recurse into type 0, which matches no case and so applies only the reset.
        setupButton(button, 0, iconName);
        break;
    default:
        break;
    }
}

VorButton *VorStyle::createButton(int typeId, const char *iconName, QWidget *parent) const
{
    auto *button = new VorButton(parent);
    setupButton(button, typeId, iconName);
    return button;
}

void VorStyle::setupLabel(VorLabel *label, int typeId) const
{
    // Only font size and, for type 18, word wrap are set; unknown ids leave the label as
    // constructed. applyFontSize ignores a null label, so only setWordWrap needs its own check.
    switch (typeId) {
    case 16:
        applyFontSize(label, 0);
        break;
    case 17:
        applyFontSize(label, 1);
        break;
    case 18:
        applyFontSize(label, 1);
        if (label)
            label->setWordWrap(true);
        break;
    case 19:
        applyFontSize(label, 2);
        break;
    default:
        break;
    }
}

VorLabel *VorStyle::createLabel(int typeId, QWidget *parent) const
{
    auto *label = new VorLabel(parent);
    setupLabel(label, typeId);
    return label;
}

void VorStyle::setupLineEdit(VorLineEdit *edit, int typeId, int maxLength) const
{
    if (!edit)
        return;
    // Every type starts from the bordered look, and the switch below only adjusts it.
    const int width = metric(20);
    edit->setBackgroundColor(stateColors(5));
    edit->setBorderColor(stateColors(6));
    edit->setBorderWidths(QMargins(width, width, width, width));
    edit->setMinimumHeight(metric(22));
    edit->setMaxLength(maxLength);
    edit->setPadding(margins(11));
    edit->setButtonSpacing(metric(21));
    switch (typeId) {
    case 21: {
        const QColor none(Qt::transparent);
        // Type 21 drops the background and makes all eight border colors transparent, which leaves
        // a frameless edit.
        edit->setBackgroundColor(VorStateColors());
        edit->setBorderColor(VorStateColors(none, none, none, none, none, none, none, none));
        break;
    }
    case 22:
        edit->addClearButton(false);
        break;
    case 23:
        edit->addClearButton(true);
        break;
    case 24:
        edit->setEchoMode(QLineEdit::Password);
        break;
    case 25:
        edit->setMaskedWhenUnfocused(true);
        break;
    default:
        break;
    }
}

VorLineEdit *VorStyle::createLineEdit(int typeId, int maxLength, QWidget *parent) const
{
    auto *edit = new VorLineEdit(parent);
    setupLineEdit(edit, typeId, maxLength);
    return edit;
}

VorMenu *VorStyle::createMenu(int typeId, QWidget *parent) const
{
    auto *menu = new VorMenu(parent);
    setupMenu(menu, typeId);
    return menu;
}

// The type id is not used; every plain text edit gets the same look.
void VorStyle::setupPlainTextEdit(VorPlainTextEdit *edit, int) const
{
    if (!edit)
        return;
    VorStyle *style = VorStyle::instance();
    const int width = style->metric(20);
    edit->setBackgroundColor(style->stateColors(5));
    edit->setBorderColor(style->stateColors(6));
    edit->setBorderWidths(QMargins(width, width, width, width));
    edit->setPadding(style->margins(11));
}

VorPlainTextEdit *VorStyle::createPlainTextEdit(int typeId, QWidget *parent) const
{
    auto *edit = new VorPlainTextEdit(parent);
    setupPlainTextEdit(edit, typeId);
    return edit;
}

void VorStyle::setupDateTimeEdit(VorDateTimeEdit *edit, int) const
{
    setupAnySpinBox(this, edit);
}

void VorStyle::setupDoubleSpinBox(VorDoubleSpinBox *box, int) const
{
    setupAnySpinBox(this, box);
}

void VorStyle::setupSpinBox(VorSpinBox *box, int) const
{
    setupAnySpinBox(this, box);
}

VorDateTimeEdit *VorStyle::createDateTimeEdit(int typeId, QWidget *parent) const
{
    auto *edit = new VorDateTimeEdit(parent);
    setupDateTimeEdit(edit, typeId);
    return edit;
}

VorDoubleSpinBox *VorStyle::createDoubleSpinBox(int typeId, QWidget *parent) const
{
    auto *box = new VorDoubleSpinBox(parent);
    setupDoubleSpinBox(box, typeId);
    return box;
}

VorSpinBox *VorStyle::createSpinBox(int typeId, QWidget *parent) const
{
    auto *box = new VorSpinBox(parent);
    setupSpinBox(box, typeId);
    return box;
}

// Sliders are left with their own defaults.
void VorStyle::setupSlider(VorSlider *, int) const {}

void VorStyle::setupMenu(QMenu *menu, int typeId) const
{
    if (menu)
        menu->setStyleSheet(menuStyleSheet(typeId));
}

QString VorStyle::menuStyleSheet(int typeId) const
{
    // Only menu type 31 gets a sheet; other ids get an empty string, which clears any sheet set
    // earlier.
    if (typeId != 31)
        return QString();
    return QStringLiteral(
               "QMenu {    border: 1px solid %1;    background-color: %2;    color: %3;    "
               "padding: 0px;}QMenu::item {    padding: 3px 35px 3px 20px;    background-color: "
               "transparent;}QMenu::item:disabled {    color: %4;}QMenu::item:selected {    "
               "background-color: %5;}QMenu::item:disabled:selected {    background-color: "
               "transparent;}QMenu::separator {    height: 1px;    margin-top: 2px;    "
               "margin-bottom: 2px;    background: %6;}\n")
        .arg(color(10).name(), color(9).name(), color(20).name(), color(12).name(),
             color(14).name(), color(12).name());
}

void VorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    // These elements are dropped entirely, so the base style draws no focus rectangle or line edit
    // panel; spin boxes likewise get no bevel.
    case PE_FrameFocusRect:
    case PE_PanelLineEdit:
        return;
    case PE_PanelButtonBevel:
        if (qobject_cast<const QAbstractSpinBox *>(widget))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void VorStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (isCustomScrollBar(widget)) {
        switch (element) {
        case CE_ScrollBarAddLine:
        case CE_ScrollBarSubLine:
        case CE_ScrollBarAddPage:
        case CE_ScrollBarSubPage:
            // Arrow lines and page areas are filled with the palette base, which setupScrollArea
            // sets to the area's background.
            painter->fillRect(option->rect, option->palette.base());
            return;
        case CE_ScrollBarSlider:
            if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
                painter->fillRect(option->rect, option->palette.base());
                const int m37 = metric(37), m36 = metric(36);
                const bool outer = widget->property(outerMarginProperty).toBool();
                // With metric(36) = 4 and metric(37) = 3: with an outer margin the handle is inset
                // 4 on the near side and 3 on the far side; otherwise it is inset 7 near and 0
                // far. Along the bar it is inset 3 at each end.
                const int nearInset = outer ? m36 : m36 + m37;
                const int farInset = outer ? m37 : 0;
                QRect r = option->rect;
                if (slider->orientation == Qt::Horizontal)
                    r.adjust(m37, nearInset, -m37, -farInset);
                else
                    r.adjust(nearInset, m37, -farInset, -m37);
                QColor handle;
                // Pressed uses a darker shade of color(35), hover uses color(35) itself, and the
                // rest use color(34).
                if (option->state & State_Sunken)
                    handle = VorPainting::pressedColor(color(35));
                else if (option->state & State_MouseOver)
                    handle = color(35);
                else
                    handle = color(34);
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setPen(Qt::NoPen);
                painter->setBrush(handle);
                // metric(35) is 4, which gives a 4-pixel corner radius.
                painter->drawRoundedRect(r, metric(35), metric(35));
                painter->restore();
                return;
            }
            // A non-slider option falls through to the base style.
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void VorStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // Any other control, a non-slider option, an option older than version 1, or a bar without the
    // flag goes to the base style.
    if (control != CC_ScrollBar || !slider || slider->version < 1 || !isCustomScrollBar(widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each part is drawn from a copy with its own rect and state, so the caller's option is never
    // changed.
    QStyleOptionSlider copy = *slider;
    const struct
    {
        SubControl sub;
        ControlElement element;
    } parts[] = {{SC_ScrollBarSubPage, CE_ScrollBarSubPage},
                 {SC_ScrollBarAddPage, CE_ScrollBarAddPage},
                 {SC_ScrollBarFirst, CE_ScrollBarFirst},
                 {SC_ScrollBarLast, CE_ScrollBarLast},
                 {SC_ScrollBarSlider, CE_ScrollBarSlider}};
    for (const auto &part : parts) {
        if (!(slider->subControls & part.sub))
            continue;
        copy.rect = subControlRect(CC_ScrollBar, slider, part.sub, widget);
        // Sub-controls the base style gives no rect for are skipped.
        if (!copy.rect.isValid())
            continue;
        copy.state = slider->state;
        // Only the active sub-control keeps its sunken and hover states; hovering the handle does
        // not highlight the page areas.
        if (slider->activeSubControls != part.sub)
            copy.state &= ~(State_Sunken | State_MouseOver);
        drawControl(part.element, &copy, painter, widget);
    }
}

int VorStyle::pixelMetric(PixelMetric m, const QStyleOption *option, const QWidget *widget) const
{
    // metric(34) makes custom bars 14 pixels thick.
    if (m == PM_ScrollBarExtent && isCustomScrollBar(widget))
        return metric(34);
    if (m == PM_SubMenuOverlap)
        return metric(10);
    return QProxyStyle::pixelMetric(m, option, widget);
}

int VorStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_Transient && isCustomScrollBar(widget))
        return 1;
    if (hint == SH_ToolTip_WakeUpDelay)
        return 1000;
    // metric(27) is 0, so typed password characters are masked at once.
    if (hint == SH_LineEdit_PasswordMaskDelay)
        return metric(27);
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QFont VorStyle::font(int fontType, int pointSizeId, bool italic) const
{
    QFont result = interfaceFont(fontType);
    // Point size id 1 (10.5) gives round(10.5 / 0.75) = 14 pixels.
    result.setPixelSize(pixelSizeForPoints(pointSize(pointSizeId)));
    result.setItalic(italic);
    return result;
}

void VorStyle::applyFontSize(QWidget *widget, int pointSizeId) const
{
    if (!widget)
        return;
    const int pixels = pixelSizeForPoints(pointSize(pointSizeId));
    // setFont is skipped when the pixel size already matches, so no font change event or re-layout
    // follows.
    if (widget->font().pixelSize() == pixels)
        return;
    QFont f = widget->font();
    f.setPixelSize(pixels);
    widget->setFont(f);
}

void VorStyle::applyFont(QWidget *widget, int fontType, int pointSizeId, bool italic) const
{
    // Unlike applyFontSize, this replaces the whole font, including the family, weight and italic
    // style.
    if (widget)
        widget->setFont(font(fontType, pointSizeId, italic));
}

void VorStyle::applyBold(QWidget *widget, bool bold)
{
    if (!widget || widget->font().bold() == bold)
        return;
    QFont f = widget->font();
    f.setBold(bold);
    widget->setFont(f);
}

void VorStyle::applyUnderline(QWidget *widget, bool underline)
{
    if (!widget || widget->font().underline() == underline)
        return;
    QFont f = widget->font();
    f.setUnderline(underline);
    widget->setFont(f);
}

int VorStyle::pixelSizeForPoints(double points)
{
    // There are 0.75 points per pixel at 96 dpi: 9 pt gives 12 px and 12.5 pt gives round(16.67) =
    // 17 px.
    return int(std::round(points / 0.75));
}

QColor VorStyle::textColorFor(const QColor &background) const
{
    return VorPainting::isLight(background) ? color(20) : color(22);
}

VorStateColors VorStyle::textColorsFor(const VorStateColors &background) const
{
    // Only the disabled entry passes the background to translucent as a second argument; the other
    // states map directly.
    return VorStateColors(
        textColorFor(background.normal), textColorFor(background.hover),
        textColorFor(background.pressed),
        VorPainting::translucent(textColorFor(background.disabled), background.disabled));
}

void VorStyle::setScrollBarCustomPaint(QScrollBar *bar, bool customPaint, bool outerMargin)
{
    if (!bar)
        return;
    // Both properties are written on every call, so turning custom paint off also clears an
    // earlier outer-margin flag.
    bar->setProperty(customPaintProperty, customPaint);
    bar->setProperty(outerMarginProperty, outerMargin);
}

void VorStyle::setupScrollArea(QAbstractScrollArea *area, bool customPaint, bool outerMargin,
                               const QColor &background)
{
    if (!area)
        return;
    setScrollBarCustomPaint(area->horizontalScrollBar(), customPaint, outerMargin);
    setScrollBarCustomPaint(area->verticalScrollBar(), customPaint, outerMargin);
    QPalette palette = area->palette();
    const QPalette app = QApplication::palette();
    // Base and Window switch between the given background and the application palette's, so
    // turning custom paint off restores the application colors.
    palette.setColor(QPalette::Base, customPaint ? background : app.color(QPalette::Base));
    palette.setColor(QPalette::Window, customPaint ? background : app.color(QPalette::Window));
    area->setPalette(palette);
    // The viewport paints the area's content, so it gets the same palette.
    if (area->viewport())
        area->viewport()->setPalette(palette);
}
