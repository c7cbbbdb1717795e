#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QImage;
class QLine;
class QPainter;
class QStyleOption;
struct VorArrowParams;

// Painting helpers shared by the toolkit's widgets.
namespace VorPainting {

// The state a widget is drawn in, one bit each; the checked states are the plain ones << 4.
enum WidgetState {
    Normal = 1,
    Hover = 2,
    Pressed = 4,
    Disabled = 8,
    Checked = 16,
    CheckedHover = 32,
    CheckedPressed = 64,
    CheckedDisabled = 128
};

bool isCheckedState(WidgetState state);
WidgetState widgetStateFromOption(const QStyleOption &option);
// "WidgetState(Normal)" and so on; other values give "WidgetState(<number>)".
QString widgetStateText(WidgetState state);

// Colours. A colour is light when it is invalid, transparent or its luminance is above 192.
bool isLight(const QColor &color);
// Alpha 0.9 over a light (or no) background, else 0.5; a fully transparent colour stays so.
QColor translucent(const QColor &color, const QColor &background = QColor());
QColor hoverColor(const QColor &color);
QColor pressedColor(const QColor &color);
QColor withAlpha(const QColor &color, double alpha);

// Lines fall on device pixels at every device pixel ratio.
double lineOffset(double ratio);
void drawAlignedLine(QPainter *painter, double x1, double y1, double x2, double y2);
void drawLine(QPainter *painter, const QPoint &p1, const QPoint &p2);

// The border is drawn as four filled strips of the pen width, inside the rect or around it.
void drawInnerRect(QPainter *painter, const QRect &rect, bool outside = false);
void drawRoundedInnerRect(QPainter *painter, const QRect &rect, double radius);

QRect alignedRect(int alignment, const QRect &outer, const QSize &size, bool clip = false);
QRectF alignedRectF(int alignment, const QRectF &outer, const QSizeF &size, bool clip = false);
bool fuzzyEqual(const QSizeF &a, const QSizeF &b);
// |a - b| x 10^12 not above the smaller magnitude.
bool fuzzyEqual(double a, double b);

void drawArrow(QPainter *painter, const QRect &rect, const QColor &color,
               const VorArrowParams &arrow);
void drawDimensionLine(QPainter *painter, const QLine &line, const QColor &color);

QFont fittedFont(const QFont &font, const QRectF &rect, const QString &text, bool wordWrap,
                 double precision);
QStringList layoutTextLines(const QFont &font, const QSize &size, const QString &text);
QPixmap textPixmap(const QString &text, const QColor &color, const QFont &font, double ratio);

QPixmap filledPixmap(const QSize &size, double ratio, const QColor &color);
QPixmap grabWidget(QWidget *widget, int blurRadius = 0,
                   QWidget::RenderFlags flags = QWidget::DrawChildren,
                   const QRect &subRect = QRect());
// Keeps every pixel's alpha and replaces its colour; the colour's own alpha is not applied.
void colorize(QImage &image, const QColor &color);

} // namespace VorPainting
