/*
 * Builds the custom cursors once from a table of resource pictures and hot spots. Each picture is
 * rendered at the main window's device pixel ratio, and the cursors are served by id from a static
 * map.
 */
#include "shared/cursorcache.h"

#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QColor>
#include <QMap>
#include <QSize>

namespace {

struct CursorCacheEntry
{
    int id;
    const char *resource;
    QPoint hotSpot;
};

// Build order of the map.
const CursorCacheEntry kCursorCacheEntries[] = {
    {CursorCache::OpenHand, ":/mouse/openHand.png", QPoint(3, 3)},
    {CursorCache::ClosedHand, ":/mouse/closedHand.png", QPoint(3, 3)},
    {CursorCache::CropLeft, ":/mouse/cropLeft.png", QPoint(11, 10)},
    {CursorCache::CropRight, ":/mouse/cropRight.png", QPoint(15, 10)},
    {CursorCache::CornerLeft, ":/mouse/cornerLeft.png", QPoint(15, 12)},
    {CursorCache::CornerRight, ":/mouse/cornerRight.png", QPoint(11, 12)},
    {CursorCache::StretchLeft, ":/mouse/stretchLeft.png", QPoint(11, 10)},
    {CursorCache::StretchRight, ":/mouse/stretchRight.png", QPoint(15, 10)},
};

QMap<int, QCursor> cursorCacheBuild()
{
    QMap<int, QCursor> cursors;
    for (const CursorCacheEntry &entry : kCursorCacheEntries) {
        VorUi *ui = VorUi::instance();
        VorWindow *mainWindow = ui ? ui->mainWindow() : nullptr;
        // Without a main window the entry is skipped, and because the map is never rebuilt, such
        // cursors stay missing for the rest of the process.
        if (!mainWindow)
            continue;
        const VorIcon icon = VorIconsProvider::instance()->icon(entry.resource);
        const QPixmap pixmap =
            icon.pixmap(mainWindow->devicePixelRatioF(), QSize(), QColor(), VorPainting::Normal);
        cursors.insert(entry.id, CursorCache::makeCursor(pixmap, entry.hotSpot));
    }
    return cursors;
}

} // namespace

QCursor CursorCache::cursor(int id)
{
    static const QMap<int, QCursor> cursors = [] {
        // The cursor resources are registered before their pictures are first looked up.
        Q_INIT_RESOURCE(cursors);
        return cursorCacheBuild();
    }();
    // An unknown or skipped id yields a default QCursor, which is the arrow.
    return cursors.value(id, QCursor());
}

QCursor CursorCache::makeCursor(QPixmap pixmap, QPoint hotSpot)
{
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}
