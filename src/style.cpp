/*
 * Implements the program's widget style on top of the library's VorStyle, which looks values up by
 * integer id. Each lookup (metric, point size, size, margins, colour, state colours, arrow,
 * animation) answers the program's ids from 1000 upward and some toolkit ids below it, and passes
 * every other id to the base class. The setup methods give library widgets their look for a type
 * id, mostly by calling the base setup with a library type and then overriding colours, sizes and
 * flags; several types are built on others by recursive calls. Missing pictures are reported once
 * per run, and the round buttons' circle masks are cached per size, both in function-local
 * statics.
 */
#include "style.h"

#include "stylemetrics.h"
#include "ui/widgets/badgeshadow.h"
#include "ui/widgets/popupoverlay.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QAbstractScrollArea>
#include <algorithm>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QGraphicsDropShadowEffect>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <iterator>

// The category is defined in this file and not in logger.cpp; the "*.debug=false" rule from
// setupLogging reaches it too.
Q_LOGGING_CATEGORY(lcStyle, "ui.style")

namespace {

// The program's sets are all made over a dark background with no reference colour, where a
// disabled entry is its colour at alpha 0.9 (transparent included).
QColor disabledOf(const QColor &c)
{
    return VorPainting::withAlpha(c, 0.9);
}

VorStateColors builtOn(const QColor &base)
{
    // Only the base colour is chosen; hover and pressed are derived by library helpers and
    // disabled by disabledOf, so changing one colour keeps the whole set consistent.
    return VorStateColors(base, VorPainting::hoverColor(base), VorPainting::pressedColor(base),
                          disabledOf(base));
}

VorAnimationParams animation(QEasingCurve::Type forward, int forwardMs,
                             QEasingCurve::Type backward, int backwardMs, const QVariant &from,
                             const QVariant &to)
{
    // Forward and backward runs have their own easing and duration. The start and end values are
    // QVariants, so a parameter set can animate numbers or colours.
    VorAnimationParams params;
    params.forwardEasing = forward;
    params.forwardDuration = forwardMs;
    params.backwardEasing = backward;
    params.backwardDuration = backwardMs;
    params.startValue = from;
    params.endValue = to;
    return params;
}

// Ids from this value upward belong to the program and lower ones to the toolkit; inTable counts
// its tables from here.
constexpr int kFirstProgramId = 1000;

// A picture the program names but does not ship yet: the button shows no icon, and the
// name is reported once per run instead of on every button.
const char *existingPicture(const char *name)
{
    // A null or empty name is passed through unchecked and never reported.
    if (!name || !*name)
        return name;
    const QString path = QString::fromUtf8(name);
    if (QFile::exists(path))
        return name;
    // The set lives for the whole run, so each missing path is warned about once, however many
    // buttons name it.
    static QSet<QString> reported;
    if (!reported.contains(path)) {
        reported.insert(path);
        qCWarning(lcStyle) << "No picture" << path << "for a button: it is shown without icon";
    }
    return nullptr;
}

// The button pictures named by the program's types live under ":/svg/".
const char *const kCross = ":/svg/cross-15.svg";

QColor plus(const QColor &c, int factor)
{
    // QColor::lighter takes a percentage: 125 multiplies the colour's value by 1.25, and 100
    // leaves it as it is.
    return c.lighter(factor);
}

QColor minus(const QColor &c, int factor)
{
    // QColor::darker divides the value by factor/100, so minus(c, 150) turns a grey of 204 (0xCC)
    // into 136 (0x88).
    return c.darker(factor);
}

// A set whose checked states differ from the unchecked ones.
VorStateColors eight(const QColor &normal, const QColor &hover, const QColor &pressed,
                     const QColor &disabled, const QColor &checked, const QColor &checkedHover,
                     const QColor &checkedPressed, const QColor &checkedDisabled)
{
    // The order is normal, hover, pressed, disabled, then the same four for the checked state.
    return VorStateColors(normal, hover, pressed, disabled, checked, checkedHover, checkedPressed,
                          checkedDisabled);
}

void setHand(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

// Clicks outside the round button's circle reach whatever lies below it.
void setRoundMask(QWidget *widget, bool masked)
{
    // An unmasked set-up clears any mask left by an earlier one, so a button set up again as
    // another type loses its circle.
    if (!masked) {
        widget->clearMask();
        return;
    }
    // A storyboard sets up a few round buttons per tile: each size's circle is made once.
    static QHash<QPair<int, int>, QRegion> circles;
    // The current size is used, so the widget must have its final size first, which is why round()
    // sets the fixed size before calling this.
    const QSize size = widget->size();
    auto it = circles.find(qMakePair(size.width(), size.height()));
    if (it == circles.end()) {
        // The rectangle is grown by one pixel on each side: a 27x27 button gets an ellipse in
        // QRect(-1, -1, 29, 29), so the circle's edge is not clipped.
        const QRect circle = QRect(QPoint(0, 0), size).adjusted(-1, -1, 1, 1);
        it = circles.insert(qMakePair(size.width(), size.height()),
                            QRegion(circle, QRegion::Ellipse));
    }
    widget->setMask(*it);
}

// One shadow effect per widget, however often it is set up.
QGraphicsDropShadowEffect *dropShadowOf(QWidget *widget)
{
    // An existing drop shadow is reused. Any other kind of effect casts to null and is replaced,
    // and QWidget::setGraphicsEffect deletes the effect it replaces.
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(widget->graphicsEffect());
    if (!shadow) {
        shadow = new QGraphicsDropShadowEffect(widget);
        widget->setGraphicsEffect(shadow);
    }
    return shadow;
}

void setShadow(QWidget *widget, const QColor &color, double blurRadius)
{
    QGraphicsDropShadowEffect *shadow = dropShadowOf(widget);
    // A zero offset spreads the shadow evenly on every side.
    shadow->setOffset(0, 0);
    shadow->setColor(color);
    shadow->setBlurRadius(blurRadius);
}

// Program point sizes 1000-1020; they are absolute, the toolkit's font scale does not apply.
constexpr double kPointSizes[] = {18, 27,   9,    9,  0.3, 15, 15,   11.5, 36, 10.5, 18,
                                  9,  10.5, 11.25, 9, 9,   12, 18,   15,   10.5, 15};

template<typename T, size_t N>
bool inTable(const T (&)[N], int id)
{
    // Only the array's length is used, so adding an entry to kPointSizes extends the id range. The
    // 21 entries cover ids 1000 to 1020, and id 1007 gives index 7, 11.5 points.
    return id >= kFirstProgramId && id < kFirstProgramId + int(N);
}

} // namespace

static void initProgramPictures()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-scope function.
    Q_INIT_RESOURCE(program);
}

Style::Style(QStyle *platformStyle) : VorStyle(platformStyle)
{
    // The resource is registered before any setup looks up a ":/svg/" picture.
    initProgramPictures();
}

Style::~Style() = default;

Style *Style::instance()
{
    // QApplication::style() needs a QApplication, so a QCoreApplication or no application at all
    // gives null.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    // dynamic_cast gives null when the installed style is not a Style, for example a platform
    // style.
    return dynamic_cast<Style *>(QApplication::style());
}

VorStateColors Style::makeColorSet(const QColor &c)
{
    // Normal, hover and pressed get the same colour, so a widget with this set shows no hover or
    // press feedback; only the disabled state differs.
    return VorStateColors(c, c, c, disabledOf(c));
}

QString Style::progressBarStyleSheet() const
{
    // The disabled variants use darker(150): the groove's 0xCC grey becomes 0x88.
    const QColor groove(0xCC, 0xCC, 0xCC);
    const QColor chunk = color(1000);
    // The one four-string arg call fills %1 to %4 in order.
    return QStringLiteral("QProgressBar {    background-color: %1;    border: none;}"
                          "QProgressBar:disabled {    background-color: %2;}"
                          "QProgressBar::chunk {    background-color: %3;    width: 1px;}"
                          "QProgressBar::chunk:disabled {    background-color: %4;}")
        .arg(groove.name(), groove.darker(150).name(), chunk.name(), chunk.darker(150).name());
}

int Style::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                     QStyleHintReturn *returnData) const
{
    // Returning 0 means pressing Alt alone does not move focus to the menu bar.
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 0;
    return VorStyle::styleHint(hint, option, widget, returnData);
}

int Style::metric(int id) const
{
    // The explicit cases are all below 1000, so they never clash with the program metrics asked
    // for next.
    switch (id) {
    case 0:
    case 7:
    case 35:
        return 0;
    case 2:
    case 20:
        return 2;
    case 6:
        return 10;
    case 8:
        return 1;
    case 22:
        return 32;
    case 34:
        return 14;
    default:
        break;
    }
    // Program metrics come from stylemetrics, and anything it does not claim goes to the base
    // class.
    if (stylemetrics::isProgramMetric(id))
        return stylemetrics::metric(id);
    return VorStyle::metric(id);
}

double Style::pointSize(int id) const
{
    // An id outside 1000 to 1020 goes to the base class, even a program id above the table.
    if (inTable(kPointSizes, id))
        return kPointSizes[id - kFirstProgramId];
    return VorStyle::pointSize(id);
}

// Ids 1 and 2 share one size; each of the other cases is a single program id.
QSize Style::size(int id) const
{
    switch (id) {
    case 1:
    case 2:
        return QSize(79, 32);
    case 1000:
        return QSize(364, 184);
    case 1001:
        return QSize(25, 25);
    case 1002:
        return QSize(231, 231);
    case 1003:
        return QSize(138, 81);
    case 1004:
        return QSize(196, 196);
    case 1005:
        return QSize(112, 112);
    case 1006:
        return QSize(179, 179);
    case 1007:
        return QSize(168, 26);
    case 1008:
        return QSize(168, 236);
    case 1009:
        return QSize(20, 20);
    case 1010:
        return QSize(20, 0);
    case 1011:
        return QSize(0, -41);
    default:
        return VorStyle::size(id);
    }
}

// Ids 2, 1008 and 1014 return zero margins rather than the base class's.
QMargins Style::margins(int id) const
{
    switch (id) {
    case 2:
    case 1008:
    case 1014:
        return QMargins(0, 0, 0, 0);
    case 3:
        return QMargins(22, 17, 11, 1);
    case 4:
        return QMargins(23, 3, 23, 14);
    case 5:
        return QMargins(23, 11, 23, 23);
    case 10:
        return QMargins(11, 4, 11, 4);
    case 1000:
        return QMargins(5, 5, 5, 5);
    case 1001:
        return QMargins(6, 6, 6, 6);
    case 1002:
        return QMargins(8, 8, 8, 8);
    case 1003:
    case 1004:
        return QMargins(8, 2, 8, 3);
    case 1005: {
        // Derived from metric(1007), so changing that metric also changes these margins; the setup
        // for button types 1008 and 1009 uses it too, plus 5.
        const int m = metric(1007);
        return QMargins(m, m, m, m);
    }
    case 1006:
        return QMargins(10, 0, 0, 8);
    case 1007:
        return QMargins(1, 1, 2, 2);
    case 1009:
        return QMargins(0, 0, 0, 13);
    case 1010:
        return QMargins(16, 47, 16, 0);
    case 1011:
        return QMargins(22, 22, 8, 0);
    case 1012:
        return QMargins(18, 13, 13, 13);
    case 1013:
        return QMargins(16, 16, 16, 8);
    case 1015:
        return QMargins(0, 0, 12, 8);
    case 1016:
        return QMargins(0, 8, 0, 8);
    case 1017:
        return QMargins(10, 16, 10, 14);
    case 1018:
        return QMargins(23, 11, 23, 0);
    case 1019:
        return QMargins(26, 16, 0, 0);
    case 1020:
        return QMargins(0, 0, 6, 6);
    case 1021:
        return QMargins(5, 2, 5, 2);
    case 1022:
        return QMargins(16, 7, 32, 8);
    case 1023:
        return QMargins(20, 20, 20, 20);
    case 1024:
        return QMargins(16, 40, 32, 9);
    default:
        return VorStyle::margins(id);
    }
}

bool Style::isDarkTheme() const
{
    // Always true: the program has only the dark look.
    return true;
}

QColor Style::color(int id) const
{
    // Some ids return another id's colour by a recursive call (4 gives color(3), 13 gives
    // color(0), 25 gives color(1000)); such aliases must not form a cycle, or the calls never end.
    switch (id) {
    // The toolkit's ids the program recolours.
    case 0:
        return QColor(0xFD, 0xD4, 0x00);
    case 1:
        return QColor(0x48, 0x48, 0x48);
    case 2:
    case 3:
    case 15:
        return QColor(0x29, 0x29, 0x29);
    case 4:
        // color(3) is 0x292929, so 2, 3, 4 and 15 all give the same grey.
        return color(3);
    case 5:
        return QColor(0x2B, 0x2B, 0x2B);
    case 6:
    case 10:
    case 29:
        return QColor(0x7A, 0x7B, 0x7B);
    case 7:
        return QColor(0x75, 0x75, 0x75);
    case 8:
    case 27:
        return QColor(Qt::transparent);
    case 9:
        return QColor(Qt::white);
    case 11:
    case 17:
        return QColor(0x3C, 0x3C, 0x3C);
    case 12:
        return QColor(0x97, 0x97, 0x97);
    case 13:
        return color(0);
    case 14:
        return QColor(0xDA, 0xDA, 0xDA);
    case 16:
        return QColor(0x30, 0x30, 0x30);
    case 18:
        // The same light grey as id 19, with a lower alpha.
        return VorPainting::withAlpha(QColor(0xDD, 0xDD, 0xDD), 0.4);
    case 19:
        return VorPainting::withAlpha(QColor(0xDD, 0xDD, 0xDD), 0.65);
    case 21:
        return QColor(0x66, 0x67, 0x66);
    case 24:
        return QColor(0x55, 0x55, 0x55);
    case 25:
        return color(1000);
    case 28:
        return QColor(0xF4, 0xF4, 0xF4);
    case 30:
        return QColor(0xE8, 0x83, 0x7E);
    case 32:
        return QColor(0xAA, 0xAA, 0xAA);
    case 33:
        return QColor(0xFF, 0x37, 0x3A);
    // The program's own.
    case 1000:
        return QColor(0x00, 0x78, 0xD7);
    case 1001:
    case 1002:
    case 1003:
        return QColor(0x0E, 0x0E, 0x0E);
    case 1004:
        return QColor(0x78, 0x48, 0xA8);
    case 1005:
    case 1008:
        return QColor(Qt::black);
    case 1006:
    case 1009:
    case 1010:
    case 1021:
        return QColor(Qt::white);
    case 1007:
        return QColor(0xE4, 0x39, 0x39);
    case 1011:
    case 1017:
        return QColor(0x3C, 0x3C, 0x3C);
    case 1012:
    case 1014:
        return QColor(0x7E, 0x7E, 0x7E);
    case 1013:
        return QColor(0x57, 0x57, 0x57);
    case 1015:
    case 1019:
    case 1025:
        return QColor(0x5B, 0x5B, 0x5B);
    case 1016:
        // An alpha of 128 is about half opacity; 1024 below uses 192, three quarters.
        return QColor(22, 22, 22, 128);
    case 1018:
        return QColor(0xC4, 0xC4, 0xC4);
    case 1020:
        return QColor(0x1D, 0x1D, 0x1D);
    case 1022:
        return QColor(0x29, 0x29, 0x29);
    case 1023:
        return QColor(0x2A, 0x2A, 0x2A);
    case 1024:
        return QColor(22, 22, 22, 192);
    case 1026:
        // Id 22 has no case here, so this gives whatever the base class returns for 22.
        return color(22);
    default:
        return VorStyle::color(id);
    }
}

VorStateColors Style::stateColors(int id) const
{
    switch (id) {
    case 7: {
        // Set 6 is not recoloured here, so it comes from the base class. Only the normal colour is
        // replaced with 0xA3A3A3, and every checked state except disabled takes set 6's pressed
        // colour.
        const VorStateColors set6 = stateColors(6);
        return VorStateColors(QColor(0xA3, 0xA3, 0xA3), set6.hover, set6.pressed, set6.disabled,
                              set6.pressed, set6.pressed, set6.pressed, set6.disabled);
    }
    case 1000:
        return builtOn(QColor(0x1E, 0x80, 0xC7));
    case 1001:
        return builtOn(QColor(0xB0, 0x38, 0x20));
    case 1002: {
        const QColor none(Qt::transparent);
        // Normal is transparent, so the background shows only on hover (0xC6AD2E) and press
        // (color(0)).
        return VorStateColors(none, QColor(0xC6, 0xAD, 0x2E), color(0), disabledOf(none));
    }
    default:
        return VorStyle::stateColors(id);
    }
}

VorArrowParams Style::arrow(int id) const
{
    if (id != 0)
        return VorStyle::arrow(id);
    // Starting from the base class's parameters keeps every field not set below.
    VorArrowParams result = VorStyle::arrow(0);
    result.size = QSize(12, 6);
    result.arrowType = Qt::DownArrow;
    result.lineStyle = 2;
    return result;
}

VorAnimationParams Style::animationParams(int id) const
{
    using E = QEasingCurve;
    switch (id) {
    case 1000:
        // Each call gives forward easing and duration, backward easing and duration, then start
        // and end values. This one shows in 200 ms and hides in 500 ms.
        return animation(E::OutCubic, 200, E::InCubic, 500, 0.0, 1.0);
    case 1001:
    case 1003:
    case 1005:
    case 1006:
        return animation(E::OutCubic, 150, E::InCubic, 150, 0.0, 1.0);
    case 1002:
        return animation(E::OutCubic, 150, E::InCubic, 500, 0.0, 1.0);
    case 1004:
        // This one runs from 1.0 down to 0.7 and not from 0 to 1.
        return animation(E::OutCubic, 200, E::InCubic, 200, 1.0, 0.7);
    case 1007:
        return animation(E::OutCubic, 900, E::InCubic, 900, 0.0, 1.0);
    case 1008:
        // The only colour animation: from transparent to a red at alpha 48, returning linearly
        // over one second.
        return animation(E::OutCubic, 200, E::Linear, 1000, QColor(Qt::transparent),
                         QColor(255, 127, 127, 48));
    case 1009:
        return animation(E::InExpo, 200, E::InExpo, 500, 0.0, 1.0);
    case 1010:
        return animation(E::OutCubic, 200, E::InCubic, 200, 0.0, 1.0);
    case 1011:
        return animation(E::InCubic, 200, E::OutCubic, 200, 0.0, 1.0);
    case 1012:
        return animation(E::OutCubic, 200, E::InCubic, 500, 0.2, 1.0);
    case 1013:
        return animation(E::OutCubic, 200, E::InCubic, 500, 0.0, 1.0);
    case 1014:
        return animation(E::OutCubic, 200, E::InCubic, 900, 0.0, 1.0);
    default:
        return VorStyle::animationParams(id);
    }
}

// The tab-shaped frame of a trim handle: a rounded tab whose inner lower corner runs out into a
// point on the groove. The point (moved onto the groove) is the handle's hot spot.
static QPainterPath trimHandleShape(const VorFramePainter *painter, const QRect &rect, bool lower)
{
    // The path is built inside the painter's margins, in floating point.
    const QRectF r(rect.marginsRemoved(painter->margins()));
    const qreal left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // Building the path also moves the slider's hot spot, so the hot spot follows each new
    // rectangle. For a lower handle with r from (0, 0) to (20, 30) it is (20, 39), nine pixels
    // below the frame.
    if (VorSlider *slider = VorSlider::fromTrimHandle(painter->widget())) {
        const QPoint hotSpot = QPointF(lower ? right : left, bottom + 9).toPoint();
        if (lower)
            slider->setLowerTrimHandleHotSpot(hotSpot);
        else
            slider->setUpperTrimHandleHotSpot(hotSpot);
    }
    QPainterPath path;
    // The winding fill lets simplified() below merge overlapping parts into one outline.
    path.setFillRule(Qt::WindingFill);
    // From the bottom-right point the path goes up the right side, around two 4-pixel corners, and
    // down the left side to b, 6 pixels above the bottom; it then rounds the lower-left corner and
    // runs to 6 pixels short of the right edge. Closing the path draws the slanted edge back down
    // to the point.
    path.moveTo(right, bottom);
    path.lineTo(right, top + 4);
    path.arcTo(QRectF(right - 8, top, 8, 8), 0, 90);
    path.lineTo(left + 4, top);
    path.arcTo(QRectF(left, top, 8, 8), 90, 90);
    const qreal b = bottom - 6;
    path.lineTo(left, b - 4);
    path.arcTo(QRectF(left, b - 8, 8, 8), 180, 90);
    path.lineTo(right - 6, b);
    path.closeSubpath();
    if (!lower) {
        // Mirrored within the frame: the upper handle points the other way.
        QTransform mirror(-1, 0, 0, 1, left + right, 0);
        path = mirror.map(path);
    }
    return path.simplified();
}

void Style::setupButton(VorButton *button, int typeId, const char *iconName) const
{
    // A null button is ignored.
    if (!button)
        return;
    // Y is color(0) and B is color(1000); W, K and T are white, black and transparent.
    const QColor Y = color(0), B = color(1000), W(Qt::white), K(Qt::black), T(Qt::transparent);
    const QColor W15 = VorPainting::withAlpha(W, 0.15), W25 = VorPainting::withAlpha(W, 0.25);
    const auto tr = [](const QColor &c) { return disabledOf(c); };
    const auto set4 = [&](const QColor &n, const QColor &h, const QColor &p, const QColor &d) {
        return VorStateColors(n, h, p, d);
    };
    // Each type first gets the base setup for a library type with the picture checked, so a
    // missing file leaves the button without an icon; the lines after it override that setup.
    const auto library = [&](int type, const char *icon) {
        VorStyle::setupButton(button, type, existingPicture(icon));
    };
    const auto regularFont = [&](int sizeId) { button->QWidget::setFont(font(0, sizeId)); };
    // Only the close button gets red hover and press backgrounds; the other title-bar buttons get
    // white at alpha 0.25 and 0.15.
    const auto titleBarFinish = [&](bool close) {
        button->setTextColor(makeColorSet(W));
        button->setIconColorized(true);
        button->setBackgroundColor(close ? set4(T, QColor(0xE8, 0x11, 0x23),
                                                QColor(0xA9, 0x28, 0x31), tr(T))
                                         : set4(T, W25, W15, tr(T)));
    };
    const auto roundColors = [&](bool withBorder) {
        // Yd is Y darkened by 125. Every checked state uses it, so a checked round button keeps
        // the pressed look.
        const QColor Yd = minus(Y, 125);
        button->setBackgroundColor(eight(W, plus(Y, 125), Yd, tr(W), Yd, Yd, Yd, tr(Yd)));
        button->setTextColor(set4(K, K, K, tr(K)));
        if (withBorder) {
            const QColor grey(0x52, 0x52, 0x52);
            button->setBorderColor(eight(grey, K, K, tr(grey), K, K, K, tr(K)));
        }
    };
    // The order matters: the library setup comes first so its sizes are overridden, and the fixed
    // size is set before setRoundMask, which reads it. The radius is half the width in integers:
    // 27 gives 13.
    const auto round = [&](const QSize &size, int border, bool masked) {
        library(5, iconName);
        button->setFixedSize(size);
        button->setBorderWidths(QMargins(border, border, border, border));
        button->setBorderRadius(size.width() / 2);
        setRoundMask(button, masked);
        setHand(button);
    };
    const auto asSidebarText = [&](const char *icon) {
        // Sidebar types reuse the whole 1006 setup by calling this method again.
        setupButton(button, 1006, icon);
    };

    // Every case returns, and any type not listed goes to the base class unchanged.
    switch (typeId) {
    case 6:
        library(6, ":/svg/checkbox.svg");
        return;
    case 7:
        library(7, ":/svg/radio.svg");
        return;
    case 8:
        library(8, iconName);
        button->setTextColor(makeColorSet(color(20)));
        button->setSpacing(13);
        button->setFixedHeight(40);
        return;
    case 10:
        library(10, iconName);
        button->setTextColor(makeColorSet(color(21)));
        return;
    case 12:
    case 13:
    case 14:
    case 15: {
        static const char *const glyphs[] = {
            ":/svg/titlebar-minimize.svg", ":/svg/titlebar-maximize.svg",
            ":/svg/titlebar-restore.svg", ":/svg/titlebar-close.svg"};
        // The glyph is picked by typeId - 12: 12 gives minimize and 15 gives close, the only type
        // given the close colours.
        library(0, glyphs[typeId - 12]);
        button->setFixedSize(47, 32);
        titleBarFinish(typeId == 15);
        return;
    }
    case 1000:
    case 1001:
        // Both types use the cross picture. 1000 takes size(1001), 25x25, while 1001 shrinks the
        // icon to 10x10 and rounds its corners.
        library(5, kCross);
        if (typeId == 1000) {
            button->setFixedSize(size(1001));
        } else {
            button->setIconSize(QSize(10, 10));
            button->setBorderRadius(metric(1000));
        }
        button->setBackgroundColor(set4(K, K, K, tr(K)));
        button->setTextColor(set4(W, QColor(0xFF, 0x61, 0x61), QColor(0xE4, 0x39, 0x39), tr(W)));
        button->setIconColorized(true);
        button->setAnimationParams(animationParams(1000));
        setHand(button);
        return;
    case 1002: {
        // A null name means no icon at all, and none is reported.
        library(0, nullptr);
        button->setPadding(margins(1003));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        applyFontSize(button, 1002);
        const QColor back = color(1005), text = color(1006);
        // The hover colour is lighter than the pressed one (120 against 110), and the text turns Y
        // on hover.
        button->setBackgroundColor(set4(back, plus(back, 120), plus(back, 110), tr(back)));
        button->setTextColor(set4(text, Y, minus(Y, 125), tr(text)));
        button->setBorderRadius(metric(1000));
        button->setCheckable(true);
        setHand(button);
        return;
    }
    case 1004:
        library(0, iconName);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedHeight(26);
        button->setPadding(QMargins(7, 0, 7, 0));
        button->setMargins(QMargins(0, 1, 2, 0));
        button->setBackgroundColor(set4(Y, plus(Y, 125), minus(Y, 125), tr(Y)));
        button->setTextColor(makeColorSet(color(20)));
        regularFont(0);
        button->setIconColorized(true);
        return;
    case 1005:
        // Built on 1006, then the padding is replaced; the override must come after the recursive
        // call, or 1006 would reset it.
        setupButton(button, 1006, iconName);
        button->setPadding(QMargins(5, 5, 5, 0));
        return;
    case 1006: {
        library(0, iconName);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        button->setPadding(QMargins(5, 5, 5, 5));
        const QColor Yd = minus(Y, 125);
        button->setBackgroundColor(set4(T, T, T, tr(T)));
        button->setTextColor(eight(W, Y, Yd, tr(W), Yd, Yd, Yd, tr(Yd)));
        regularFont(0);
        button->setIconColorized(true);
        return;
    }
    case 1007:
    case 1012: {
        library(0, iconName);
        // 1007 and 1012 differ only in normal text colour, vertical size policy and padding.
        const QColor normal = typeId == 1007 ? W : QColor(0x9D, 0x9D, 0x9D);
        button->setSizePolicy(QSizePolicy::Fixed,
                              typeId == 1007 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
        button->setPadding(typeId == 1007 ? QMargins(5, 5, 5, 5) : QMargins(6, 11, 6, 7));
        // Only the bottom border is 3 pixels wide, and its normal colour is transparent, so the
        // line shows only on hover, press or check.
        button->setBorderWidths(QMargins(0, 0, 0, 3));
        button->setBackgroundColor(set4(T, T, T, tr(T)));
        button->setBorderColor(eight(T, plus(Y, 125), Y, tr(T), Y, Y, Y, tr(Y)));
        button->setTextColor(eight(normal, plus(Y, 125), Y, tr(normal), Y, Y, Y, tr(Y)));
        button->setCheckable(true);
        // Auto-exclusive checkable buttons with the same parent behave as one radio group:
        // checking one unchecks the others.
        button->setAutoExclusive(true);
        regularFont(0);
        button->setIconColorized(true);
        return;
    }
    case 1008:
    case 1009: {
        asSidebarText(nullptr);
        // A missing picture gives a null pointer, which QString::fromUtf8 turns into an empty
        // name.
        setIconByName(button, QString::fromUtf8(existingPicture(
                                  typeId == 1008 ? ":/svg/expand.svg" : ":/svg/collapse.svg")));
        // The side padding follows metric(1007), five pixels more than the margins of id 1005.
        const int m = metric(1007) + 5;
        button->setPadding(QMargins(m, 0, m, 0));
        return;
    }
    case 1010:
        asSidebarText(":/svg/aspect-ratio.svg");
        button->setCheckable(true);
        return;
    case 1011:
        library(11, iconName);
        button->setIconColorized(true);
        return;
    case 1013:
        // Built on 1004 with wider padding; like 1005, the override follows the recursive call.
        setupButton(button, 1004, iconName);
        button->setPadding(QMargins(24, 5, 24, 5));
        return;
    case 1015: {
        library(0, ":/svg/burger.svg");
        const int side = metric(1023);
        button->setFixedSize(side, side);
        const QColor shade(0, 0, 0, 16);
        button->setBackgroundColor(set4(T, shade, shade, tr(T)));
        button->setTextColor(set4(W, Y, minus(Y, 125), tr(W)));
        button->setIconColorized(true);
        return;
    }
    case 1016:
    case 1019:
    case 1021: {
        library(0, iconName);
        const QColor Yd = minus(Y, 125);
        button->setBackgroundColor(set4(T, T, T, tr(T)));
        button->setIconColorized(true);
        // 1021 leaves here with preferred sizing; 1016 and 1019 continue with a fixed width.
        if (typeId == 1021) {
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            // Checked hover goes back to Yd and checked pressed to white, unlike the other sets in
            // this method.
            button->setTextColor(eight(W, Y, Yd, tr(W), Y, Yd, W, tr(Y)));
            button->setCheckable(true);
            return;
        }
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        if (typeId == 1016) {
            button->setFixedWidth(32);
            button->setTextColor(eight(W, Y, Yd, tr(W), Yd, Yd, Yd, tr(Yd)));
        } else {
            button->setFixedWidth(60);
            button->setPadding(QMargins(2, 0, 0, 0));
            button->setTextColor(set4(W, Y, Yd, tr(W)));
            button->setCheckable(true);
        }
        return;
    }
    case 1024:
    case 1026: {
        library(5, iconName);
        button->setFixedSize(32, 32);
        const QColor a(0x32, 0x32, 0x32), b(0x29, 0x29, 0x29);
        button->setBackgroundColor(eight(a, b, b, tr(a), a, b, b, tr(a)));
        button->setTextColor(
            eight(W, B, minus(B, 130), tr(W), B, plus(B, 130), minus(B, 130), tr(B)));
        button->setIconColorized(true);
        // The two types are the same except that only 1024 can be checked.
        button->setCheckable(typeId == 1024);
        return;
    }
    case 1027: {
        library(0, iconName);
        const QColor c20 = color(20), Yl = plus(Y, 125), Yd = minus(Y, 125);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedHeight(24);
        button->setBorderWidths(QMargins(1, 1, 1, 1));
        // The icon sits to the right of the text, seven pixels apart.
        button->setIconPosition(Qt::RightEdge);
        button->setSpacing(7);
        button->setPadding(QMargins(7, 0, 7, 0));
        button->setMargins(QMargins(0, 1, 0, 0));
        button->setBorderColor(eight(Y, Yl, Yd, tr(Y), Y, Y, Y, tr(Y)));
        button->setBackgroundColor(eight(T, Yl, Yd, tr(T), Y, Y, Y, tr(Y)));
        button->setTextColor(eight(Y, c20, c20, tr(Y), c20, c20, c20, tr(c20)));
        regularFont(0);
        button->setIconColorized(true);
        return;
    }
    case 1028: {
        library(0, iconName);
        button->setPadding(QMargins(3, 3, 3, 3));
        const QColor shade(0x22, 0x22, 0x22), red = color(33);
        button->setBackgroundColor(set4(T, shade, minus(shade, 110), tr(T)));
        button->setTextColor(set4(T, red, minus(red, 110), tr(T)));
        button->setIconColorized(true);
        setHand(button);
        return;
    }
    case 1029:
        library(5, iconName);
        button->setFixedSize(20, 16);
        button->setMargins(QMargins(4, 0, 0, 0));
        button->setTextColor(makeColorSet(W));
        button->setBackgroundColor(set4(W15, W25, W15, tr(W15)));
        button->setIconColorized(true);
        setHand(button);
        return;
    case 1030: {
        library(0, iconName);
        button->setFixedSize(28, 28);
        button->setBorderWidths(QMargins(1, 1, 1, 1));
        button->setBorderRadius(4);
        const QColor grey(0x48, 0x48, 0x48);
        button->setBackgroundColor(set4(grey, plus(grey, 125), minus(grey, 125), tr(grey)));
        button->setTextColor(makeColorSet(W));
        button->setBorderColor(eight(T, plus(Y, 125), Y, tr(T), Y, Y, Y, tr(Y)));
        return;
    }
    case 1031:
        // A 27x27 circle with no border, masked so clicks outside it pass through.
        round(QSize(27, 27), 0, true);
        roundColors(false);
        button->setAnimationParams(animationParams(1000));
        return;
    case 1032:
        library(5, iconName);
        button->setTextColor(set4(W, Y, minus(Y, 125), tr(W)));
        return;
    case 1034:
        round(QSize(47, 47), 2, true);
        roundColors(true);
        // Set after roundColors and the library setup, which could otherwise leave the icon
        // colourised.
        button->setIconColorized(false);
        button->setCheckable(true);
        return;
    case 1035:
        // An unmasked 27x33 button, so clicks reach its whole rectangle; its radius is 13, from
        // the width.
        round(QSize(27, 33), 2, false);
        button->setMargins(QMargins(0, 0, 0, 6));
        roundColors(true);
        button->setIconColorized(false);
        return;
    case 1036: {
        library(9, iconName);
        // G is color(14), 0xDADADA, lightened by a factor of 110; every state but normal and
        // disabled uses it.
        const QColor G = plus(color(14), 110);
        button->setBackgroundColor(eight(T, G, G, tr(T), G, G, G, tr(G)));
        return;
    }
    case 1037:
        // At other pixel ratios the mask's edge would be coarser than the painted circle.
        round(QSize(33, 33), 0, qFuzzyCompare(button->devicePixelRatioF(), 1.0));
        roundColors(false);
        // Painted by the widget the badge sits on: an effect per badge costs every paint.
        BadgeShadow::attach(button, QColor(Qt::darkGray), 20);
        return;
    case 1038:
        library(0, ":/svg/back.svg");
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        button->setFixedWidth(52);
        // Both hover and press darken the yellow, press more strongly.
        button->setBackgroundColor(set4(Y, minus(Y, 125), minus(Y, 150), tr(Y)));
        return;
    case 1039:
        library(5, iconName);
        button->setFixedSize(28, 32);
        titleBarFinish(false);
        return;
    case 1040:
        library(0, nullptr);
        button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        button->setPadding(QMargins(10, 0, 10, 0));
        button->setSpacing(0);
        titleBarFinish(false);
        regularFont(0);
        return;
    case 1045:
        library(7, ":/svg/yellow-radio.svg");
        // Font size id 2 is applied after the library radio setup, so it replaces that setup's
        // font.
        applyFontSize(button, 2);
        return;
    default:
        VorStyle::setupButton(button, typeId, iconName);
        return;
    }
}

void Style::setupLabel(VorLabel *label, int typeId) const
{
    // Only two label types are program-specific; each just sets a font size id.
    switch (typeId) {
    case 1018:
        applyFontSize(label, 1012);
        break;
    case 1025:
        applyFontSize(label, 1013);
        break;
    default:
        VorStyle::setupLabel(label, typeId);
        break;
    }
}

void Style::setupLineEdit(VorLineEdit *edit, int typeId, int maxLength) const
{
    // A null edit is ignored.
    if (!edit)
        return;
    switch (typeId) {
    case 1003: {
        // Built on base type 20. The fixed height is metric(22), which this style answers with 32.
        VorStyle::setupLineEdit(edit, 20, maxLength);
        edit->setMaximumWidth(200);
        edit->setFixedHeight(metric(22));
        edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        edit->setBackgroundColor(makeColorSet(QColor(0x3C, 0x3C, 0x3C)));
        break;
    }
    case 1014: {
        // Also built on type 20. The border width is metric(20), 2 pixels, and its normal and
        // hover colours are transparent, so a border shows only when pressed.
        VorStyle::setupLineEdit(edit, 20, maxLength);
        const QColor T(Qt::transparent);
        edit->setBackgroundColor(
            VorStateColors(T, QColor(0x6E, 0x6E, 0x6E), QColor(0x52, 0x52, 0x52), disabledOf(T)));
        edit->setBorderColor(VorStateColors(T, T, QColor(0x3F, 0x3F, 0x3F), disabledOf(T)));
        const int width = metric(20);
        edit->setBorderWidths(QMargins(width, width, width, width));
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setMargins(QMargins(3, 3, 0, 3));
        edit->setMinimumHeight(metric(1023));
        edit->setButtonSpacing(metric(21));
        break;
    }
    default:
        VorStyle::setupLineEdit(edit, typeId, maxLength);
        // The text colour is set after the base setup, so it replaces the base's choice for every
        // type handled here.
        edit->setTextColor(color(21));
        break;
    }
}

void Style::setupSlider(VorSlider *slider, int typeId) const
{
    if (!slider)
        return;
    switch (typeId) {
    case 30:
    case 1022: {
        const QColor B = color(1000);
        // 1022 is vertical and 30 horizontal; the two share every colour.
        const Qt::Orientation orientation = typeId == 1022 ? Qt::Vertical : Qt::Horizontal;
        // Only a real change: re-setting the same orientation would still re-place the handle.
        if (slider->orientation() != orientation)
            slider->setOrientation(orientation);
        slider->setGrooveThickness(2);
        slider->setGrooveColors(B, QColor(0x99, 0x99, 0x99));
        slider->setClickMode(0);
        SliderButton *handle = slider->posHandle();
        handle->setBackgroundColor(
            VorStateColors(B, plus(B, 130), minus(B, 130), disabledOf(B)));
        handle->setBorderRadius(4);
        if (orientation == Qt::Vertical) {
            slider->setFixedHeight(147);
            slider->setMinimumWidth(24);
            // The handle's dimensions are swapped with the orientation: 24x8 across a vertical
            // groove, 8x24 across a horizontal one.
            handle->setFixedSize(24, 8);
        } else {
            slider->setMinimumHeight(24);
            handle->setFixedSize(8, 24);
        }
        break;
    }
    case 1020:
    case 1033:
        // Both time-slider types have their own setup method.
        setupTimeSlider(slider, typeId);
        break;
    default:
        VorStyle::setupSlider(slider, typeId);
        break;
    }
}

void Style::setupTimeSlider(VorSlider *slider, int typeId) const
{
    const QColor Y = color(0), W(Qt::white), T(Qt::transparent), grey(0x5B, 0x5B, 0x5B);
    slider->setTracking(false);
    if (auto *timeSlider = qobject_cast<TimeSlider *>(slider)) {
        // The steps are milliseconds taken from two program metrics, and only a TimeSlider gets
        // them.
        timeSlider->setTimeSingleStep(Time::fromMsec(metric(1027)));
        timeSlider->setTimePageStep(Time::fromMsec(metric(1026)));
    }
    slider->setClickMode(1);
    SliderButton *handle = slider->posHandle();
    handle->setBackgroundColor(VorStateColors(grey, grey, minus(grey, 130), disabledOf(grey)));
    // A radius of 10 on a 20x20 handle makes it a circle.
    handle->setBorderRadius(10);
    handle->setBorderWidths(QMargins(2, 2, 2, 2));
    handle->setBorderColor(VorStateColors(W, Y, minus(Y, 130), disabledOf(W)));
    handle->setFixedSize(20, 20);
    handle->setFocusHighlightMode(1);
    slider->setPosHandleMargin(1);
    // 1033 has no groove and no trim handles, and returns before they are set up.
    if (typeId == 1033) {
        slider->setFixedHeight(20);
        slider->setGrooveThickness(0);
        slider->setGrooveColors(T, T);
        slider->setFocusPolicy(Qt::ClickFocus);
        // The handle takes the slider's focus policy as it ends up.
        handle->setFocusPolicy(slider->focusPolicy());
        return;
    }
    // For 1020 the handle copies whatever policy the slider already has.
    handle->setFocusPolicy(slider->focusPolicy());
    const QColor grooveGrey(0x99, 0x99, 0x99);
    slider->setMinimumHeight(20);
    slider->setGrooveThickness(2);
    slider->setGrooveColors(QColor(0xCA, 0xCA, 0xCA), grooveGrey);
    slider->setTrimColors(grooveGrey, minus(Y, 150), Y, grooveGrey);
    if (auto *timeSlider = qobject_cast<TimeSlider *>(slider))
        timeSlider->setTrimHandleSize(QSize(2, 16));
    // The same setup for both handles; only the flag that shapes and mirrors the path differs.
    setupTrimHandle(slider->lowerTrimHandle(), true);
    setupTrimHandle(slider->upperTrimHandle(), false);
}

void Style::setupTrimHandle(VorButton *handle, bool lower) const
{
    const QColor Y = color(0), c20 = color(20);
    handle->setPadding(QMargins(4, 4, 4, 8));
    // Unlike most sets here, pressed is lighter than normal (factor 110), and hover lighter still
    // (130).
    handle->setBackgroundColor(VorStateColors(Y, plus(Y, 130), plus(Y, 110), disabledOf(Y)));
    handle->setTextColor(makeColorSet(c20));
    applyFontSize(handle, 0);
    handle->setSecondaryTextPosition(1);
    handle->setSecondaryTextOpacity(0.5);
    handle->setSpacing(0);
    // Any existing effect, even one that is not a shadow, leaves the handle without this shadow; a
    // handle set up again keeps its first shadow.
    if (!handle->graphicsEffect())
        setShadow(handle, QColor(0x2A, 0x2A, 0x2A), 8);
    // The lambda keeps its own copy of lower, and the builder gets the painter and rectangle each
    // time the frame's path is needed.
    handle->setPathBuilder([lower](const VorFramePainter *painter, const QRect &rect) {
        return trimHandleShape(painter, rect, lower);
    });
}

void Style::setupPopupOverlay(PopupOverlay *overlay, int typeId) const
{
    // A null overlay is ignored.
    if (!overlay)
        return;
    const QColor W(Qt::white);
    // The text colour is set before the type lookup, so an unknown type still gets white text and
    // nothing else.
    overlay->setTextColor(makeColorSet(W));
    struct Look
    {
        int type;
        Qt::Alignment alignment;
        int hideInterval;
        int background;
        int radius;
        int minimumHeight;
        QMargins padding;
        int fontSize;
        int animation;
    };
    static const Look looks[] = {
        {1017, Qt::AlignHCenter | Qt::AlignTop, 3000, 1016, 35, 70, QMargins(30, 0, 30, 0), 1001,
         1007},
        {1023, Qt::AlignHCenter | Qt::AlignVCenter, 1500, 1016, 25, 50, QMargins(25, 0, 25, 0),
         1000, 1007},
        {1041, Qt::AlignRight | Qt::AlignTop, 2000, 1024, 30, 60, QMargins(30, 0, 30, 0), 1000,
         1014},
    };
    // A linear search over three entries; adding a type means adding a row here and, for its own
    // margins, a case below.
    const auto look = std::find_if(std::begin(looks), std::end(looks),
                                   [typeId](const Look &l) { return l.type == typeId; });
    if (look == std::end(looks))
        return;
    QMargins cover;
    switch (typeId) {
    case 1017:
        cover = QMargins(37, 37, 37, 37);
        break;
    case 1023:
        cover = QMargins(25, 25, 25, 25);
        break;
    default:
        // Below the main window's title bar and the storyboard's toolbar.
        cover = QMargins(0, margins(1024).top() + metric(1055) + 10, 30, 0);
        break;
    }
    overlay->setAlignment(look->alignment);
    overlay->setHideInterval(look->hideInterval);
    overlay->setBackgroundColor(makeColorSet(color(look->background)));
    overlay->setBorderRadius(look->radius);
    overlay->setMinimumHeight(look->minimumHeight);
    overlay->setPadding(look->padding);
    overlay->setMargins(cover);
    // The call names VorButtonPainter::setFont so the painter's font is set and not QWidget's.
    overlay->VorButtonPainter::setFont(font(0, look->fontSize));
    overlay->setAnimationParams(animationParams(look->animation));
}

QString Style::scrollBarStyleSheet(bool withArrows, bool wide) const
{
    const QColor c(0x7A, 0x79, 0x79);
    if (withArrows) {
        // metric(34) is 14, so the handle's margin (thickness - 6) / 2 is 4.
        const int thickness = metric(34);
        return QStringLiteral(
                   "QScrollBar {    border: 0px solid red;    background: %11;}"
                   "QScrollBar:horizontal {    height: %1px;    padding: 0px %2px;}"
                   "QScrollBar:vertical {    width: %1px;    padding: %2px 0px;}"
                   "QScrollBar::handle {    border: none;    border-radius: %5px;    background: "
                   "%6;}"
                   "QScrollBar::handle:hover {    background: %7;}"
                   "QScrollBar::handle:pressed {    background: %8;}"
                   "QScrollBar::handle:horizontal {    min-width: %4px;    margin: %3px %3px;}"
                   "QScrollBar::handle:vertical {    min-height: %4px;    margin: %3px %3px;}"
                   "QScrollBar::add-page,QScrollBar::sub-page {    background: transparent;}"
                   "QScrollBar::add-line,QScrollBar::sub-line {    border: 0px solid "
                   "transparent;    background: transparent;}"
                   "QScrollBar::add-line:hover,QScrollBar::sub-line:hover {    background: %9;}"
                   "QScrollBar::add-line:pressed,QScrollBar::sub-line:pressed {    background: "
                   "%10;}"
                   "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal {    width: "
                   "%2px;}"
                   "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical {    height: "
                   "%2px;}"
                   "QScrollBar::sub-line:horizontal {    subcontrol-position: left;}"
                   "QScrollBar::left-arrow {    image: url(:svg/scrollbar-arrow-left.svg);}"
                   "QScrollBar::right-arrow {    image: url(:svg/scrollbar-arrow-right.svg);}"
                   "QScrollBar::up-arrow {    image: url(:svg/scrollbar-arrow-up.svg);}"
                   "QScrollBar::down-arrow {    image: url(:svg/scrollbar-arrow-down.svg);}")
            .arg(thickness)
            .arg(20)
            .arg((thickness - 6) / 2)
            .arg(20)
            .arg(3)
            .arg(c.name(), plus(c, 110).name(), plus(c, 105).name(), plus(c, 110).name(),
                 plus(c, 105).name(), QColor(0x3C, 0x3C, 0x3C).name());
    }
    // Both widths give a handle radius of 5: (17 - 6) / 2 and (11 - 0) / 2, in integer division.
    const int thickness = wide ? 17 : 11;
    const int inset = wide ? 6 : 0;
    return QStringLiteral(
               "QScrollBar {    border: none;    background: transparent;}"
               "QScrollBar::horizontal {    height: %1px;    padding: 0px %6px %6px %6px;}"
               "QScrollBar::vertical {    width: %1px;    padding: %6px %6px %6px 0px;}"
               "QScrollBar::handle {    background: %2;    border-radius: %5;}"
               "QScrollBar::handle:hover {    background: %3;}"
               "QScrollBar::handle:pressed {    background: %4;}"
               "QScrollBar::handle:disabled {    background: %7;}"
               "QScrollBar::handle:horizontal {    min-width: 40px;}"
               "QScrollBar::handle:vertical {    min-height: 40px;}"
               "QScrollBar::add-page,QScrollBar::sub-page,QScrollBar::add-line,QScrollBar::sub-"
               "line {    background: transparent;}"
               "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal {    width: 0px;}"
               "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical {    height: 0px;}")
        .arg(thickness)
        .arg(c.name(), plus(c, 110).name(), plus(c, 105).name())
        .arg((thickness - inset) / 2)
        .arg(inset)
        .arg(minus(c, 170).name());
}

void Style::setupScrollBar(QScrollBar *bar, bool withArrows, bool wide) const
{
    // A null bar is ignored.
    if (!bar)
        return;
    // Any child already there (a styler of an earlier set-up, or the owner's own) means the
    // bar's menus are taken care of.
    if (!bar->findChild<QObject *>())
        new VorQMenuStyler(bar, 31);
    const QString sheet = scrollBarStyleSheet(withArrows, wide);
    // Applying the same sheet again would restyle the bar for nothing, so it is set only when it
    // differs.
    if (bar->styleSheet() != sheet)
        bar->setStyleSheet(sheet);
}

void Style::setupScrollBars(QAbstractScrollArea *area, bool withArrows, bool wide) const
{
    if (!area)
        return;
    // Both bars of the area get the same sheet.
    setupScrollBar(area->horizontalScrollBar(), withArrows, wide);
    setupScrollBar(area->verticalScrollBar(), withArrows, wide);
}

void Style::showToolTip(const QString &text, const QPoint &point)
{
    // QPoint(0, 0) is a null point, so a tooltip cannot be asked for at the screen origin: it
    // appears at the cursor.
    const QPoint at = point.isNull() ? QCursor::pos() : point;
    // The text is HTML-escaped, so markup in it shows as typed inside the bold wrapper.
    QToolTip::showText(at, QStringLiteral("<font size='3'><b>%1</b></font>")
                               .arg(text.toHtmlEscaped()));
}

void Style::hideToolTip()
{
    QToolTip::hideText();
}
