#pragma once

// The application's GUI thread paints with QPainter all the time, and Qt's raster paths leave
// the upper halves of the AVX registers dirty; threads started afterwards inherit that state.
// Benchmarks paint like this before they create devices or measure, so that they see what the
// application sees.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

inline void paintLikeTheGui()
{
    QImage canvas(640, 360, QImage::Format_ARGB32_Premultiplied);
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qPremultiply(qRgba(x & 255, y & 255, (x + y) & 255, 160 + (x % 96)));
    }
    QPainter p(&canvas);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(canvas.rect(), QColor(20, 30, 40));
    QLinearGradient g(0, 0, 640, 360);
    g.setColorAt(0, QColor(255, 0, 0, 128));
    g.setColorAt(1, QColor(0, 0, 255, 200));
    p.fillRect(QRect(10, 10, 600, 300), g);
    QRadialGradient r(320, 180, 150);
    r.setColorAt(0, Qt::white);
    r.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(r);
    p.drawEllipse(QPointF(320, 180), 150, 120);
    p.drawImage(QRectF(40, 40, 500, 280), picture);
    p.setTransform(QTransform().rotate(12).scale(1.3, 0.9));
    p.drawImage(QPointF(60, 20), picture);
    p.setOpacity(0.5);
    p.drawImage(QRectF(0, 0, 640, 360), picture);
    p.end();
}
