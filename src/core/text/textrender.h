#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVector>

class QPainter;
class QTextLayout;

// Draws one raster caption with Qt's painter into a transparent image of the output size: lines
// wrapped inside a margin, the block placed by the text position, glyph outlines filled (solid or
// vertical gradient), optionally stroked, boxed and surrounded by a glow. The image comes back
// upside down (bottom row first), ready for a texture upload.
class TextRender
{
public:
    TextRender(const QString &text, const QSize &targetSize);
    virtual ~TextRender();
    TextRender(const TextRender &) = delete;
    TextRender &operator=(const TextRender &) = delete;

    void render(QImage *out);

    void setBaseSize(double size) { baseSize = size; }
    double getBaseSize() const { return baseSize; }
    float glowRadiusPixels() const;

    // Configured by the render factory.
    QStringList lines;
    QVector<QTextLayout *> layouts;
    QRectF textRect;
    int alignment = 0x84;
    bool wrap = true;
    QBrush background;
    QBrush fill;
    QPen outline{Qt::NoPen};
    QFont font;
    double baseSize = 0.0;
    QSize targetSize;
    double scale = 1.0;
    int glowX = 0;
    int glowY = 0;
    int glowRadius = 0;
    QColor glowColor;
    double sizeFactor = 1.0;

    // A copy of the brush whose gradient's relative points are mapped onto `rect`.
    static QBrush mapGradientToRect(const QBrush &brush, const QRectF &rect);

private:
    QSizeF layoutText(const QFont &layoutFont, const QSizeF &area);
    void drawText(QPainter *painter, const QPointF &origin);
    void drawGlow(QPainter *painter, const QPointF &origin);
    void clearLayouts();
};
