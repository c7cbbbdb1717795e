#include "style.h"

#include "vordesktopapp/painting/vorpainting.h"

#include <QApplication>
#include <iterator>

namespace {

// The program's sets are all made over a dark background with no reference colour, where a
// disabled entry is its colour at alpha 0.9 (transparent included).
QColor disabledOf(const QColor &c)
{
    return VorPainting::withAlpha(c, 0.9);
}

VorStateColors builtOn(const QColor &base)
{
    return VorStateColors(base, VorPainting::hoverColor(base), VorPainting::pressedColor(base),
                          disabledOf(base));
}

VorAnimationParams animation(QEasingCurve::Type forward, int forwardMs,
                             QEasingCurve::Type backward, int backwardMs, const QVariant &from,
                             const QVariant &to)
{
    VorAnimationParams params;
    params.forwardEasing = forward;
    params.forwardDuration = forwardMs;
    params.backwardEasing = backward;
    params.backwardDuration = backwardMs;
    params.startValue = from;
    params.endValue = to;
    return params;
}

constexpr int kFirstProgramId = 1000;

// Program metrics 1000-1057, in id order.
constexpr int kMetrics[] = {
    5,    4,   6,    3,    5,    14,   4,    11,  8,    8,  // 1000
    500,  6,   10,   19,   48,   1400, 6,    2,   16,   4,  // 1010
    5,    1,   50,   35,   15,   47,   5000, 100, 1000, 100, // 1020
    14,   23,  16,   8,    8,    7,    778,  13,  10000, 400, // 1030
    4,    2,   7,    20,   1,    1000, 1000, 500, 1000, 300000, // 1040
    0,    2,   22,   10,   6,    43,   750,  2000,                // 1050
};

// Program point sizes 1000-1020; they are absolute, the toolkit's font scale does not apply.
constexpr double kPointSizes[] = {18, 27,   9,    9,  0.3, 15, 15,   11.5, 36, 10.5, 18,
                                  9,  10.5, 11.25, 9, 9,   12, 18,   15,   10.5, 15};

template<typename T, size_t N>
bool inTable(const T (&)[N], int id)
{
    return id >= kFirstProgramId && id < kFirstProgramId + int(N);
}

} // namespace

Style::Style(QStyle *platformStyle) : VorStyle(platformStyle) {}

Style::~Style() = default;

Style *Style::instance()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return dynamic_cast<Style *>(QApplication::style());
}

VorStateColors Style::makeColorSet(const QColor &c)
{
    return VorStateColors(c, c, c, disabledOf(c));
}

QString Style::progressBarStyleSheet() const
{
    const QColor groove(0xCC, 0xCC, 0xCC);
    const QColor chunk = color(1000);
    return QStringLiteral("QProgressBar {    background-color: %1;    border: none;}"
                          "QProgressBar:disabled {    background-color: %2;}"
                          "QProgressBar::chunk {    background-color: %3;    width: 1px;}"
                          "QProgressBar::chunk:disabled {    background-color: %4;}")
        .arg(groove.name(), groove.darker(150).name(), chunk.name(), chunk.darker(150).name());
}

int Style::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                     QStyleHintReturn *returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 0;
    return VorStyle::styleHint(hint, option, widget, returnData);
}

int Style::metric(int id) const
{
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
    if (inTable(kMetrics, id))
        return kMetrics[id - kFirstProgramId];
    return VorStyle::metric(id);
}

double Style::pointSize(int id) const
{
    if (inTable(kPointSizes, id))
        return kPointSizes[id - kFirstProgramId];
    return VorStyle::pointSize(id);
}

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
    return true;
}

QColor Style::color(int id) const
{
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
        return color(22);
    default:
        return VorStyle::color(id);
    }
}

VorStateColors Style::stateColors(int id) const
{
    switch (id) {
    case 7: {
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
        return animation(E::OutCubic, 200, E::InCubic, 500, 0.0, 1.0);
    case 1001:
    case 1003:
    case 1005:
    case 1006:
        return animation(E::OutCubic, 150, E::InCubic, 150, 0.0, 1.0);
    case 1002:
        return animation(E::OutCubic, 150, E::InCubic, 500, 0.0, 1.0);
    case 1004:
        return animation(E::OutCubic, 200, E::InCubic, 200, 1.0, 0.7);
    case 1007:
        return animation(E::OutCubic, 900, E::InCubic, 900, 0.0, 1.0);
    case 1008:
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
