#include "vordesktopapp/painting/voricon.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <cmath>

VorIcon::VorIcon(const QIcon &icon, const QString &path)
{
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return;
    m_size = icon.availableSizes().first();
    m_path = path;
    for (int state = VorPainting::Normal; state <= VorPainting::CheckedDisabled; state <<= 1)
        icons.insert(VorPainting::WidgetState(state), icon);
}

QPixmap VorIcon::pixmap(double devicePixelRatio, QSize size, const QColor &color,
                        VorPainting::WidgetState state) const
{
    const QSize logical = size.isValid() ? size : m_size;
    const QSize pixels(int(std::round(logical.width() * devicePixelRatio)),
                       int(std::round(logical.height() * devicePixelRatio)));
    if (!pixels.isValid() || pixels.isEmpty())
        return QPixmap();
    if (icons.isEmpty()) {
        qWarning() << "Pixmap requested for invalid VorIcon: path:" << m_path;
        return QPixmap();
    }
    const QIcon icon = icons.value(state);
    if (icon.isNull()) {
        qWarning() << "Can't find qtIcon for:" << m_path << ", WidgetState:" << int(state);
        return QPixmap();
    }
    QPixmap result = icon.pixmap(pixels, QIcon::Normal, QIcon::Off);
    if (result.size() != pixels)
        result = result.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (color.isValid()) {
        QImage image = result.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        painter.end();
        result = QPixmap::fromImage(image);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
