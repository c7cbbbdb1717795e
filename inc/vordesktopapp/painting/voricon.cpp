/*
 * Renders VorIcon pictures into pixmaps and caches them. All icons share one process-wide cache
 * pointer set by the provider; with no cache, pixmap and everything built on it return nothing. An
 * icon holds either per-state SVG renderers, which are rendered directly at the exact pixel size,
 * or per-state QIcons, which are fetched and rescaled to that size. Either result may be
 * recoloured and is tagged with the device pixel ratio. Only icons with a path are cached, under a
 * key made of the path, colour, ratio, pixel size and state.
 */
#include "vordesktopapp/painting/voricon.h"

#include "vordesktopapp/painting/vorpixmapcache.h"

#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <cmath>

namespace {

QPointer<VorPixmapCache> &sharedCache()
{
    // Function-local static guarded pointer, which reads as null again once the cache object is
    // destroyed.
    static QPointer<VorPixmapCache> cache;
    return cache;
}

// QIcon multiplies the size it is asked for by the application's scale when high-DPI pixmaps
// are on; asking for the pixel size divided by it fetches the picture drawn for that size.
QSize iconRequest(const QSize &pixels)
{
    const qreal scale = qGuiApp && QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps)
                            ? qGuiApp->devicePixelRatio()
                            : 1.0;
    if (scale <= 1.0)
        return pixels;
    // Example: 48x48 pixels at scale 2 request 24x24. At scale 1 or below the size passes through
    // unchanged.
    return QSize(qRound(pixels.width() / scale), qRound(pixels.height() / scale));
}

} // namespace

VorIcon::VorIcon(const QIcon &icon, const QString &path)
{
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return;
    // The natural size is the first size QIcon reports.
    m_size = icon.availableSizes().first();
    m_path = path;
    // Visits Normal and each doubling of it up to CheckedDisabled, giving every such state the
    // same icon.
    for (int state = VorPainting::Normal; state <= VorPainting::CheckedDisabled; state <<= 1)
        icons.insert(VorPainting::WidgetState(state), icon);
}

VorIcon::VorIcon(const Icons &stateIcons, const QString &path) : m_path(path), icons(stateIcons)
{
    const QIcon normal = icons.value(VorPainting::Normal);
    if (!normal.availableSizes().isEmpty())
        m_size = normal.availableSizes().first();
}

VorIcon::VorIcon(const Renderers &stateRenderers, const QSize &size, const QString &path)
    : m_size(size), m_path(path), renderers(stateRenderers)
{}

void VorIcon::setPixmapCache(VorPixmapCache *cache)
{
    sharedCache() = cache;
}

VorPixmapCache *VorIcon::pixmapCache()
{
    return sharedCache();
}

QPixmap VorIcon::pixmap(double devicePixelRatio, QSize size, const QColor &color,
                        VorPainting::WidgetState state) const
{
    VorPixmapCache *cache = sharedCache();
    if (!cache)
        return QPixmap();
    const QSize logical = size.isValid() ? size : m_size;
    // Example: logical 16x16 at ratio 1.5 gives 24x24 pixels. An invalid pixel size returns an
    // empty pixmap.
    const QSize pixels(int(std::round(logical.width() * devicePixelRatio)),
                       int(std::round(logical.height() * devicePixelRatio)));
    if (!pixels.isValid())
        return QPixmap();

    QString key;
    // Icons without a path are rendered anew on every call.
    if (!m_path.isEmpty()) {
        key = QStringLiteral("VorIcon-%1-%2-%3-%4-%5-%6)")
                  .arg(m_path, color.isValid() ? color.name() : QStringLiteral("original"),
                       QString::number(devicePixelRatio, 'g', 6))
                  .arg(pixels.width())
                  .arg(pixels.height())
                  .arg(int(state));
        QPixmap cached;
        if (cache->find(key, &cached))
            return cached;
    }

    QPixmap result;
    if (!renderers.isEmpty()) {
        // The QPointer reads as null for a missing state or a deleted renderer, and either case
        // gives an empty, uncached pixmap.
        QSvgRenderer *renderer = renderers.value(state).data();
        if (!renderer) {
            qWarning() << "Can't find svgRenderer for:" << m_path << ", WidgetState" << int(state);
            return QPixmap();
        }
        // The renderer scales the SVG to fill the whole target. With a colour it renders into a
        // premultiplied image first, because colorize rewrites the pixels in place.
        if (color.isValid()) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer->render(&painter);
            painter.end();
            VorPainting::colorize(image, color);
            result = QPixmap::fromImage(image);
        } else {
            result = QPixmap(pixels);
            result.fill(Qt::transparent);
            QPainter painter(&result);
            renderer->render(&painter);
        }
        result.setDevicePixelRatio(devicePixelRatio);
    } else if (!icons.isEmpty()) {
        const QIcon icon = icons.value(state);
        if (icon.isNull()) {
            qWarning() << "Can't find qtIcon for:" << m_path << ", WidgetState:" << int(state);
        } else {
            result = icon.pixmap(iconRequest(pixels), QIcon::Normal, QIcon::Off);
            // A raster icon never grows on its own; scale it to the asked size.
            if (!result.isNull() && result.size() != pixels)
                result = result.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (color.isValid() && !result.isNull()) {
                QImage image = result.toImage();
                VorPainting::colorize(image, color);
                result = QPixmap::fromImage(image);
            }
            result.setDevicePixelRatio(devicePixelRatio);
        }
    } else {
        qWarning() << "Pixmap requested for invalid VorIcon: path:" << m_path;
    }
    // Empty results are not cached, so they are rendered again on the next call.
    if (!key.isEmpty() && !result.isNull())
        cache->insert(key, result);
    return result;
}

void VorIcon::paint(QPainter *painter, const QRect &rect, int alignment, const QSize &size,
                    const QColor &color, VorPainting::WidgetState state) const
{
    // Uses the target device's ratio so the pixmap matches that device's pixel density.
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize logical = size.isValid() ? size : m_size;
    const QPixmap pm = pixmap(ratio, logical, color, state);
    if (pm.isNull())
        return;
    // Places a rect of the logical size inside rect by alignment, clipped to rect.
    painter->drawPixmap(VorPainting::alignedRect(alignment, rect, logical, true), pm);
}

QBitmap VorIcon::mask() const
{
    // Rendered at ratio 1, at the natural size, in its own colours and in the Normal state.
    return pixmap(1.0, m_size, QColor(), VorPainting::Normal).mask();
}
