/*
 * Loads toolkit icons from files and caches them by file name. Construction registers the
 * toolkit's resources, creates the pixmap cache, hands it to VorIcon and makes the provider
 * current for instance(). icon() builds SVG icons from QSvgRenderer objects owned by the provider
 * and raster icons from QIcon files, with one entry per widget state. A missing variant file falls
 * back along a chain that ends at the base picture. Only non-empty results are remembered.
 */
#include "vordesktopapp/painting/voriconsprovider.h"

#include "vordesktopapp/painting/vorbuttonpainter.h"
#include "vordesktopapp/painting/vorpixmapcache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>
#include <exception>

// The toolkit's pictures live in a static library: make sure they are registered.
static void initToolkitResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it is called from this global-scope
    // function.
    Q_INIT_RESOURCE(vorui);
}

namespace {

QPointer<VorIconsProvider> &iconsProviderCurrent()
{
    // Guarded, so that once a provider is destroyed instance() creates a new one.
    static QPointer<VorIconsProvider> current;
    return current;
}

} // namespace

namespace IconsUtils {

QString fileNameWithSuffix(const QString &fileName, const char *suffix)
{
    // Inserts the suffix before the last dot. Example: "icons/ok.png" with "High" gives
    // "icons/okHigh.png".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return fileName;
    return fileName.left(dot) + QString::fromUtf8(suffix) + fileName.mid(dot);
}

QSvgRenderer *createSvgRenderer(const QString &fileName, const char *suffix, QObject *parent)
{
    const QString name = fileNameWithSuffix(fileName, suffix);
    // A missing variant gives null without a warning, and the caller then falls back.
    if (!QFileInfo::exists(name))
        return nullptr;
    try {
        auto *renderer = new QSvgRenderer(name, parent);
        // A renderer that loads but is invalid or has no usable default size is scheduled for
        // deletion and reported as absent.
        if (!renderer->isValid() || !renderer->defaultSize().isValid()) {
            renderer->deleteLater();
            return nullptr;
        }
        return renderer;
    } catch (const std::exception &) {
        qWarning() << "Can't init svgRenderer for file:" << name;
        return nullptr;
    }
}

QIcon createQIcon(const QString &fileName, const char *suffix)
{
    const QString name = fileNameWithSuffix(fileName, suffix);
    if (!QFileInfo::exists(name))
        return QIcon();
    // The pixmap is loaded only to check that the file is readable; the icon itself is built from
    // the file name.
    const QPixmap pixmap(name);
    if (pixmap.isNull()) {
        qWarning() << "Can't init qtIcon for file:" << name;
        return QIcon();
    }
    QIcon icon;
    // Without a size every picture is read at its own: with one, a picture of another size
    // (such as the "@2x" one Qt adds by itself) would stand in for the size given.
    icon.addFile(name, QSize(), QIcon::Normal, QIcon::Off);
    // Pictures drawn for a screen scale are used at that scale as they are, never resampled
    // from another one.
    for (const char *scale : {"@1.25x", "@1.5x", "@2x"}) {
        const QString scaled = fileNameWithSuffix(name, scale);
        if (QFileInfo::exists(scaled))
            icon.addFile(scaled, QSize(), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

} // namespace IconsUtils

VorIconsProvider::VorIconsProvider(QObject *parent)
    : QObject(parent), m_cache(new VorPixmapCache(this))
{
    initToolkitResources();
    m_cache->setCacheLimit(50);
    m_cache->setAutoFlush(false);
    // From here on, every VorIcon renders into this provider's cache.
    VorIcon::setPixmapCache(m_cache);
    // Each new provider becomes current and replaces an earlier one.
    iconsProviderCurrent() = this;
}

VorIconsProvider::~VorIconsProvider() = default;

VorIconsProvider *VorIconsProvider::instance()
{
    QPointer<VorIconsProvider> &current = iconsProviderCurrent();
    if (!current)
        new VorIconsProvider(QCoreApplication::instance());
    return current;
}

VorIcon VorIconsProvider::icon(const QString &fileName)
{
    const auto found = m_icons.constFind(fileName);
    if (found != m_icons.constEnd())
        return found.value();
    // Missing files are not cached, so they are looked up again on a later call.
    if (!QFileInfo::exists(fileName))
        return VorIcon();

    using namespace VorPainting;
    VorIcon result;
    // The file extension, compared case-insensitively, chooses between SVG renderers and raster
    // QIcons.
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("svg")) {
        QSvgRenderer *base = IconsUtils::createSvgRenderer(fileName, "", this);
        if (base) {
            const auto variant = [&](const char *suffix, QSvgRenderer *fallback) {
                QSvgRenderer *r = IconsUtils::createSvgRenderer(fileName, suffix, this);
                return r ? r : fallback;
            };
            VorIcon::Renderers renderers;
            renderers[Normal] = base;
            renderers[Hover] = variant("-hover", base);
            renderers[Pressed] = variant("-pressed", base);
            renderers[Disabled] = variant("-disabled", base);
            // Checked falls back to Pressed, and the other three checked states fall back to
            // Checked. Example: with only "x-pressed.svg" next to "x.svg", Pressed and all four
            // checked states share that renderer, while Hover and Disabled use the base.
            renderers[Checked] = variant("-checked", renderers[Pressed]);
            renderers[CheckedHover] = variant("-checked-hover", renderers[Checked]);
            renderers[CheckedPressed] = variant("-checked-pressed", renderers[Checked]);
            renderers[CheckedDisabled] = variant("-checked-disabled", renderers[Checked]);
            // The natural size is the base SVG's default size.
            result = VorIcon(renderers, base->defaultSize(), fileName);
        }
    } else {
        const QIcon base = IconsUtils::createQIcon(fileName, "");
        if (base.isNull()) {
            qWarning() << "Can't load icon file:" << fileName << "returned size is null";
        } else {
            const auto variant = [&](const char *suffix, const QIcon &fallback) {
                const QIcon i = IconsUtils::createQIcon(fileName, suffix);
                return i.isNull() ? fallback : i;
            };
            VorIcon::Icons icons;
            icons[Normal] = base;
            // Raster suffixes attach with no separator, as in "okHigh.png" and "okPress.png"; the
            // fallback chain matches the SVG one.
            icons[Hover] = variant("High", base);
            icons[Pressed] = variant("Press", base);
            icons[Disabled] = variant("Off", base);
            icons[Checked] = variant("Checked", icons[Pressed]);
            icons[CheckedHover] = variant("CheckedHigh", icons[Checked]);
            icons[CheckedPressed] = variant("CheckedPress", icons[Checked]);
            icons[CheckedDisabled] = variant("CheckedOff", icons[Checked]);
            result = VorIcon(icons, fileName);
        }
    }
    // An unreadable base gives an empty icon, which is not cached.
    if (!result.isEmpty())
        m_icons.insert(fileName, result);
    return result;
}

VorIcon VorIconsProvider::icon(const char *fileName)
{
    return icon(QString::fromUtf8(fileName));
}

void setIconByName(VorButtonPainter *painter, const QString &name)
{
    if (painter)
        painter->setIcon(name);
}
