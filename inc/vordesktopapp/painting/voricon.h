#pragma once

#include "vordesktopapp/painting/vorpainting.h"

#include <QColor>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QString>

// An icon of the resources, rendered for a widget state at a device pixel ratio and size,
// optionally recoloured into one colour. Copyable value.
class VorIcon
{
public:
    VorIcon() = default;
    // All states share the icon; a null icon or one without sizes gives the empty icon.
    explicit VorIcon(const QIcon &icon, const QString &path = QString());

    bool isEmpty() const { return icons.isEmpty(); }
    QSize size() const { return m_size; }
    QString path() const { return m_path; }

    // An invalid size means the natural size, an invalid colour the icon's own colours.
    QPixmap pixmap(double devicePixelRatio, QSize size, const QColor &color,
                   VorPainting::WidgetState state) const;

private:
    QSize m_size;
    QString m_path;
    QMap<VorPainting::WidgetState, QIcon> icons;
};
