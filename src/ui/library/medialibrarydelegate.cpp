/*
 * Paints library media tiles and decides their common size. The style and the icon-size setting
 * give a base size and a minimum of 70 % of it. computeSize fits up to m_maxColumns tiles across
 * the viewport width and caches the result until the item count, the width, the style or the
 * setting changes. paint draws, in order, the frame coloured by clip type, the tile picture, an
 * outline in the normal state, the duration badge, the used and no-audio marks, the missing-file
 * shade and, only when the picture is incomplete, the title, kept clear of a delete button.
 */
#include "ui/library/medialibrarydelegate.h"

#include "document/types.h"
#include "repositories/medialibrarymodel.h"
#include "shared/settingsprovider.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

// Outside any namespace, as the resource macro asks.
static void initLibraryViewResources()
{
    // Registers the resource set so the :/svg icon paths below can be loaded.
    Q_INIT_RESOURCE(libraryviews);
}

namespace {

const char kUsedIcon[] = ":/svg/library-item-is-used.svg";
const char kNoAudioIcon[] = ":/svg/library-item-no-audio.svg";
constexpr double kMinimumScale = 0.7;
// The view's width less what its layout keeps for itself.
constexpr int kViewportReserve = 3;

// Size in device-independent pixels: a 200 x 100 pixmap at ratio 2 takes 100 x 50.
QSize logicalSize(const QPixmap &pixmap)
{
    const double ratio = pixmap.devicePixelRatio();
    return QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
}

VorStateColors backgroundSet(const QColor &c)
{
    // The fourth and eighth of the eight state colours are translucent; the others are the colour
    // itself.
    const QColor t = VorPainting::translucent(c);
    return VorStateColors(c, c, c, t, c, c, c, t);
}

// True only for a valid value that reads as true.
bool flag(const QModelIndex &index, int role)
{
    const QVariant value = index.data(role);
    return value.isValid() && value.canConvert<bool>() && value.toBool();
}

} // namespace

MediaLibraryDelegate::MediaLibraryDelegate(QAbstractItemView *view)
    : QAbstractItemDelegate(view), VorFramePainter(nullptr)
{
    initLibraryViewResources();
    if (view)
        setDevicePixelRatio(view->devicePixelRatioF());
    // applyStyle also reads the icon-size setting, so the tile size is known before the first
    // layout.
    applyStyle();
    // A later change of the setting recomputes the base size.
    if (SettingsProvider *settings = SettingsProvider::instance())
        connect(settings, &SettingsProvider::libraryIconSizeChanged, this,
                [this] { updateIconSize(); });
}

MediaLibraryDelegate::~MediaLibraryDelegate() = default;

void MediaLibraryDelegate::applyStyle()
{
    ClipPainter::applyStyle();
    const VorStyle *style = VorStyle::instance();
    m_cachedSize = QSize();
    m_maxColumns = style->metric(1020);
    m_contentMargins = style->margins(1002);
    m_badgeMargins = style->margins(1006);
    m_badgeSpacing = style->metric(1019);
    m_outlineColor = style->color(1012);
    m_deleteButtonSize = style->size(1001);
    m_otherBackground = backgroundSet(style->color(1001));
    m_videoBackground = backgroundSet(style->color(1002));
    m_photoBackground = backgroundSet(style->color(1003));
    m_audioBackground = backgroundSet(style->color(1004));
    setBorderColor(style->stateColors(1002));
    const int border = style->metric(1016);
    setBorderWidths(QMargins(border, border, border, border));
    setMargins(style->margins(1007));
    m_usedIcon = VorIconsProvider::instance()->icon(kUsedIcon);
    m_noAudioIcon = VorIconsProvider::instance()->icon(kNoAudioIcon);
    updateIconSize();
}

void MediaLibraryDelegate::updateIconSize()
{
    m_cachedSize = QSize();
    const SettingsProvider *settings = SettingsProvider::instance();
    const UiEnums::LibraryIconSize iconSize =
        settings ? settings->get_libraryIconSize() : UiEnums::LibraryIconSize::Large;
    const VorStyle *style = VorStyle::instance();
    // An unknown setting keeps the previous base and minimum sizes.
    bool known = true;
    switch (iconSize) {
    case UiEnums::LibraryIconSize::Large:
        m_baseSize = style->size(1006);
        break;
    case UiEnums::LibraryIconSize::Small:
        m_baseSize = style->size(1005);
        break;
    default:
        known = false;
        break;
    }
    // Example: a base width of 200 gives a minimum width of 140.
    if (known)
        m_minimumSize = QSize(qRound(m_baseSize.width() * kMinimumScale),
                              qRound(m_baseSize.height() * kMinimumScale));
    // Views relayout their items on this signal, so the new size takes effect.
    emit QAbstractItemDelegate::sizeHintChanged(QModelIndex());
}

void MediaLibraryDelegate::setItemCount(int count)
{
    m_itemCount = count;
    m_cachedSize = QSize();
}

void MediaLibraryDelegate::setViewportWidth(int width)
{
    // For example, a raw width of 1003 keeps 1000.
    m_viewportWidth = width - kViewportReserve;
    m_cachedSize = QSize();
}

void MediaLibraryDelegate::setDeleteButtonUuids(const QStringList &uuids)
{
    m_deleteButtonUuids = uuids;
}

QSize MediaLibraryDelegate::frameExtra() const
{
    // Margins and border widths: the frame has no padding.
    return VorFramePainter::sizeHint();
}

void MediaLibraryDelegate::computeSize() const
{
    ++m_sizeComputations;
    // With no width yet or no base size, tiles take the base size unchanged.
    if (m_viewportWidth == 0 || m_baseSize.width() <= 0) {
        m_cachedSize = m_baseSize;
        return;
    }
    const int extra = frameExtra().width();
    // An empty library counts as one item, so that the width is never divided by zero.
    int columns = qMax(1, qMin(qMax(1, m_itemCount), m_maxColumns));
    // Each column's tile side is its share of the width less the frame; for example, width 1000, 5
    // columns and a frame of 10 give 190.
    int side = m_viewportWidth / columns - extra;
    // Tiles that would fit larger than the base size keep the base size.
    if (side > m_baseSize.width()) {
        m_cachedSize = m_baseSize;
        return;
    }
    // Columns drop one at a time until the side reaches the minimum or one column is left; for
    // example, width 600 with a frame of 10 and a minimum of 140 gives 110 at 5 columns and 140 at
    // 4, where it stops.
    while (side < m_minimumSize.width() && columns > 1) {
        --columns;
        side = m_viewportWidth / columns - extra;
    }
    // Dropping to fewer columns may leave more room than the base size: tiles still never grow
    // past it, and never vanish in a very narrow view.
    side = qBound(1, side, m_baseSize.width());
    // Height scales with the width: a 200 x 150 base at side 190 gives 190 x 143.
    const double scale = double(side) / m_baseSize.width();
    m_cachedSize = QSize(qRound(m_baseSize.width() * scale), qRound(m_baseSize.height() * scale));
}

QSize MediaLibraryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Computed once per invalidation and shared by every item; the frame is added on each call.
    if (m_cachedSize.isEmpty())
        computeSize();
    return m_cachedSize + frameExtra();
}

void MediaLibraryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The frame and the tile painter keep the geometry and pixel ratio of the tile being drawn.
    const_cast<MediaLibraryDelegate *>(this)->paintTile(painter, option, index);
}

void MediaLibraryDelegate::paintTile(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // A disabled tile is drawn Disabled even when selected; a selection without focus, a modal or
    // a popup stays Normal.
    VorPainting::WidgetState state = VorPainting::Normal;
    if (!(option.state & QStyle::State_Enabled)) {
        state = VorPainting::Disabled;
    } else if (option.state & (QStyle::State_Selected | QStyle::State_On)) {
        // A selection is shown as pressed only while the view has the user's attention.
        const auto *owner = qobject_cast<const QWidget *>(parent());
        if ((owner && owner->hasFocus()) || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            state = VorPainting::Pressed;
    }

    // A device with another pixel ratio switches the painters to it before anything is drawn.
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (ratio != devicePixelRatio())
        setDevicePixelRatio(ratio);

    setGeometry(option.rect);
    ensureGeometryIsValid();
    switch (index.data(MediaLibraryModel::ClipTypeRole).toInt()) {
    case Enums::VideoClip:
        setBackgroundColor(m_videoBackground);
        break;
    case Enums::AudioClip:
        setBackgroundColor(m_audioBackground);
        break;
    case Enums::PhotoClip:
        setBackgroundColor(m_photoBackground);
        break;
    default:
        setBackgroundColor(m_otherBackground);
        break;
    }
    VorFramePainter::paint(painter, state);

    const QRect content = contentRect();
    bool complete = true;
    // complete reports whether paintMediaTile gave a full picture; the title below is drawn only
    // when it did not.
    const QPixmap tile = paintMediaTile(content.size(), index, &complete);
    if (!tile.isNull())
        painter->drawPixmap(
            VorPainting::alignedRect(Qt::AlignCenter, content, logicalSize(tile), true), tile);

    // The outline sits one pixel outside the content, and only in the Normal state.
    if (state == VorPainting::Normal) {
        painter->save();
        painter->setPen(m_outlineColor);
        painter->setBrush(Qt::NoBrush);
        VorPainting::drawInnerRect(painter, content.adjusted(-1, -1, 1, 1));
        painter->restore();
    }

    const QRect inner = content.marginsRemoved(m_contentMargins);
    const QVariant duration = index.data(MediaLibraryModel::DurationRole);
    if (duration.isValid() && duration.canConvert<Time>()) {
        const QPixmap badge = durationPixmap(duration.value<Time>());
        painter->drawPixmap(VorPainting::alignedRect(Qt::AlignRight | Qt::AlignBottom, inner,
                                                     logicalSize(badge), true),
                            badge);
    }

    QRect marks = content.marginsRemoved(m_badgeMargins);
    // Each mark is drawn at the bottom-left of marks, then the left edge of marks moves past the
    // icon and m_badgeSpacing, so a second mark sits to the right of the first.
    const auto paintMark = [&](const VorIcon &icon) {
        icon.paint(painter, marks, Qt::AlignLeft | Qt::AlignBottom, QSize(), QColor(),
                   VorPainting::Normal);
        marks.setLeft(marks.left() + icon.size().width() + m_badgeSpacing);
    };
    if (flag(index, MediaLibraryModel::IsUsedRole))
        paintMark(m_usedIcon);
    if (index.data(MediaLibraryModel::ClipTypeRole).toInt() == Enums::VideoClip) {
        const QVariant hasAudio = index.data(MediaLibraryModel::HasAudioRole);
        // Only a known false counts: a video whose audio state is missing or unconvertible shows
        // no mark.
        if (hasAudio.isValid() && hasAudio.canConvert<bool>() && !hasAudio.toBool())
            paintMark(m_noAudioIcon);
    }

    // The missing-file shade covers the whole content, over the picture and the marks.
    if (flag(index, MediaLibraryModel::FileMissingRole))
        painter->drawPixmap(content, missedFilePixmap(content.size(), missedFileText()));

    if (complete)
        return;
    const QString title = index.data(MediaLibraryModel::TitleRole).toString();
    if (title.isEmpty())
        return;
    QRect titleRect = inner;
    // Tiles whose uuid the delete buttons manager reported lose the button's width on the right,
    // so the title does not run under the button.
    if (m_deleteButtonUuids.contains(index.data(MediaLibraryModel::UuidRole).toString()))
        titleRect.setRight(titleRect.right() - m_deleteButtonSize.width());
    if (titleRect.isEmpty())
        return;
    const QPixmap badge = badgePixmap(title, titleRect.size());
    if (!badge.isNull())
        painter->drawPixmap(VorPainting::alignedRect(Qt::AlignLeft | Qt::AlignTop, titleRect,
                                                     logicalSize(badge), true),
                            badge);
}

bool MediaLibraryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || !view)
        return false;
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::ToolTipRole).toString();
    if (!text.isEmpty()) {
        // The tip is anchored at the tile's bottom-left inside the frame margins, its bottom
        // clamped to the view's height.
        const QPoint corner(option.rect.x() + margins().left(),
                            qMin(option.rect.bottom() - margins().bottom(), view->height()));
        // File names are shown as they are, never read as markup.
        QToolTip::showText(view->mapToGlobal(corner) - QPoint(4, 8),
                           Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap), view,
                           option.rect);
    }
    // Every tooltip event counts as handled, even when the item has no text.
    return true;
}
