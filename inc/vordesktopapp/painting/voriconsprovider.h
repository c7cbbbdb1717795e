#pragma once

#include "vordesktopapp/painting/voricon.h"

#include <QHash>
#include <QObject>
#include <QString>

class QSvgRenderer;
class VorPixmapCache;

// Loads each resource icon once by its file name, with its state variants found beside it
// ("-hover", "-pressed", "-disabled", "-checked"... for SVG, "High", "Press"... for raster
// files), and hands out VorIcon values. It owns the pixmap cache the icons render into.
class VorIconsProvider : public QObject
{
    Q_OBJECT

public:
    explicit VorIconsProvider(QObject *parent = nullptr);
    ~VorIconsProvider() override;

    // The application's provider: the most recently created one still alive, else a new one
    // owned by the application object.
    static VorIconsProvider *instance();

    // A missing file gives the empty icon (and is looked for again next time).
    VorIcon icon(const QString &fileName);
    VorIcon icon(const char *fileName);

    VorPixmapCache *pixmapCache() const { return m_cache; }

private:
    QHash<QString, VorIcon> m_icons;
    VorPixmapCache *m_cache;
};

namespace IconsUtils {
// "a/b.svg" with "-hover" gives "a/b-hover.svg"; a name without a dot is returned unchanged.
QString fileNameWithSuffix(const QString &fileName, const char *suffix);
QSvgRenderer *createSvgRenderer(const QString &fileName, const char *suffix, QObject *parent);
QIcon createQIcon(const QString &fileName, const char *suffix);
} // namespace IconsUtils

// Sets a button painter's icon from the provider by resource name.
class VorButtonPainter;
void setIconByName(VorButtonPainter *painter, const QString &name);
