/*
 * Paints plain library tiles: a state-coloured frame, the item's media picture inside it and, for
 * items that have a positive effect order, a numbered badge in the top-right corner. applyStyle
 * reads sizes and colours from the style and runs again whenever the background variant changes.
 * sizeHint and paintTile share the frame metrics, so a tile's hinted size is its content plus
 * frameExtra. paint is const as the delegate interface requires and forwards to paintTile, which
 * updates the frame painter's geometry and pixel ratio.
 */
#include "ui/library/simplelibrarydelegate.h"

#include "repositories/medialibrarymodel.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"

#include <QAbstractItemView>
#include <QPainter>

SimpleLibraryDelegate::SimpleLibraryDelegate(QAbstractItemView *view)
    : QAbstractItemDelegate(view), VorFramePainter(nullptr)
{
    // Without a view the frame painter keeps its default pixel ratio until the first paint sets
    // one.
    if (view)
        setDevicePixelRatio(view->devicePixelRatioF());
    applyStyle();
}

SimpleLibraryDelegate::~SimpleLibraryDelegate() = default;

void SimpleLibraryDelegate::applyStyle()
{
    // The clip painter's style is applied first; the frame settings below come after it.
    ClipPainter::applyStyle();
    const VorStyle *style = VorStyle::instance();
    m_defaultIconSize = style->size(1003);
    m_badgeTextColor = style->color(20);
    // With the variant off, the background is fully transparent in every state, so only the border
    // shows.
    const QColor c = m_styleVariant ? style->color(1001) : QColor(Qt::transparent);
    const QColor t = VorPainting::translucent(c);
    // Six of the eight state slots take the plain colour and two take its translucent form.
    setBackgroundColor(VorStateColors(c, c, c, t, c, c, c, t));
    setBorderColor(style->stateColors(1002));
    const int border = style->metric(1041);
    setBorderWidths(QMargins(border, border, border, border));
    setMargins(style->margins(1020));
}

void SimpleLibraryDelegate::setStyleVariant(bool withBackground)
{
    if (withBackground == m_styleVariant)
        return;
    m_styleVariant = withBackground;
    applyStyle();
}

void SimpleLibraryDelegate::setItemSize(const QSize &size)
{
    m_itemSize = size;
}

QSize SimpleLibraryDelegate::frameExtra() const
{
    // Margins and border widths: the frame has no padding.
    return VorFramePainter::sizeHint();
}

QSize SimpleLibraryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // A fixed item size wins over the icon. Example: setItemSize(64x64) with a 10x10 frame extra
    // gives 74x74 for every tile.
    if (m_itemSize.isValid())
        return m_itemSize + frameExtra();
    QSize icon;
    const QString name = index.data(Qt::DecorationRole).toString();
    if (!name.isEmpty())
        icon = VorIconsProvider::instance()->icon(name).size();
    // Covers both an item with no icon name and a name whose icon has no size.
    if (icon.isEmpty())
        icon = m_defaultIconSize;
    return icon + frameExtra();
}

void SimpleLibraryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The frame and the tile painter keep the geometry and pixel ratio of the tile being drawn.
    const_cast<SimpleLibraryDelegate *>(this)->paintTile(painter, option, index);
}

void SimpleLibraryDelegate::paintTile(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const VorPainting::WidgetState state = VorPainting::widgetStateFromOption(option);
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Compared first so the ratio is only set again when a tile lands on a device with a different
    // ratio.
    if (ratio != devicePixelRatio())
        setDevicePixelRatio(ratio);
    setGeometry(option.rect);
    // The frame's content rectangle depends on the geometry set just above, so it must be valid
    // before painting.
    ensureGeometryIsValid();
    VorFramePainter::paint(painter, state);

    const QRect content = contentRect();
    const QPixmap tile = paintMediaTile(content.size(), index);
    if (!tile.isNull())
        painter->drawPixmap(content, tile);

    const QVariant order = index.data(MediaLibraryModel::EffectOrderRole);
    bool ok = false;
    const int number = order.isValid() ? order.toInt(&ok) : 0;
    // A missing order, a value that isn't an integer, or a value of 0 or less draws no badge.
    if (!ok || number <= 0)
        return;
    // The badge background takes the border colour of the tile's current state.
    const QPixmap badge = labelPixmap(colorForState(borderColor(), state), QColor(),
                                      m_badgeTextColor, 0, QString::number(number), QSize());
    const double badgeRatio = badge.devicePixelRatio();
    // The badge pixmap is in device pixels. Example: 48x32 at ratio 2 is placed as 24x16 in the
    // content's top-right corner.
    const QSize badgeSize(qRound(badge.width() / badgeRatio), qRound(badge.height() / badgeRatio));
    painter->drawPixmap(
        VorPainting::alignedRect(Qt::AlignRight | Qt::AlignTop, content, badgeSize, true), badge);
}
