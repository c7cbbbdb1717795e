#pragma once

#include "vordesktopapp/painting/vorpainting.h"

#include <QBitmap>
#include <QColor>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QSvgRenderer>

class QPainter;
class VorPixmapCache;

// An icon of the resources, rendered for a widget state at a device pixel ratio and size,
// optionally recoloured into one colour. Copyable value; the SVG renderers belong to the icons
// provider and are shared by every copy (guarded: an icon that outlives its provider renders
// nothing instead of touching freed renderers). Rendered pixmaps go to one shared cache.
class VorIcon
{
public:
    using Renderers = QMap<VorPainting::WidgetState, QPointer<QSvgRenderer>>;
    using Icons = QMap<VorPainting::WidgetState, QIcon>;

    VorIcon() = default;
    // All states share the icon; a null icon or one without sizes gives the empty icon.
    explicit VorIcon(const QIcon &icon, const QString &path = QString());
    // The natural size is the Normal icon's.
    explicit VorIcon(const Icons &icons, const QString &path = QString());
    VorIcon(const Renderers &renderers, const QSize &size, const QString &path);

    bool isEmpty() const { return renderers.isEmpty() && icons.isEmpty(); }
    bool hasRenderer() const { return !renderers.isEmpty(); }
    QSize size() const { return m_size; }
    QString path() const { return m_path; }
    QSvgRenderer *renderer(VorPainting::WidgetState state) const
    {
        return renderers.value(state).data();
    }

    // An invalid size means the natural size, an invalid colour the icon's own colours.
    QPixmap pixmap(double devicePixelRatio, QSize size, const QColor &color,
                   VorPainting::WidgetState state) const;
    void paint(QPainter *painter, const QRect &rect, int alignment, const QSize &size,
               const QColor &color, VorPainting::WidgetState state) const;
    QBitmap mask() const;

    // The cache every icon renders into; set by the icons provider.
    static void setPixmapCache(VorPixmapCache *cache);
    static VorPixmapCache *pixmapCache();

private:
    QSize m_size;
    QString m_path;
    Renderers renderers;
    Icons icons;
};
