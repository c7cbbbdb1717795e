/*
 * Paints the pixmaps that clip views show: text labels and badges, titles, the shade over a clip
 * whose file is missing, library tiles and the stacked image dragged out of a view. Most pixmaps
 * are sized in logical pixels and made at the ratio given to setDevicePixelRatio; drag images use
 * the view's ratio. applyStyle must run before drawing, as fonts, margins and colours come only
 * from it, and retranslate supplies the missed-file text. Media and colour tiles come from
 * ThumbCache; other types are drawn from their icon.
 */
#include "clippainter.h"

#include "document/types.h"
#include "repositories/medialibrarymodel.h"
#include "thumbcache.h"
#include "vordesktopapp/painting/vorframepainter.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <QTime>
#include <QVector>
#include <cmath>

namespace {

// A drag image shows at most this many tiles; the badge still gives the full count.
constexpr int kDragTiles = 3;
// Degrees per step: the second tile turns 1.5 and the third 2.25 degrees.
constexpr double kDragAngleStep = 0.75;
// Each tile behind moves by this times its place: 10,8 for the second, 20,16 for the third.
const QPoint kDragTileOffset(10, 8);
constexpr int kEffectTitleInset = 4;
constexpr int kEffectTitleOutline = 4;

// Device pixels divided by the ratio: 200×100 at ratio 2 give 100×50.
QSize logicalSize(const QPixmap &pixmap)
{
    const double ratio = pixmap.devicePixelRatio();
    return QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
}

} // namespace

// Metrics start on the default font; applyStyle replaces them.
ClipPainter::ClipPainter() : m_labelFontMetrics(QFont()), m_missingTextFontMetrics(QFont()) {}

ClipPainter::~ClipPainter() = default;

void ClipPainter::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    m_labelMargins = style->margins(1003);
    m_badgeColor = style->color(1005);
    m_labelTextColor = style->color(1006);
    m_labelFont = style->font(0, 1002, false);
    // Rebuilt with the font, as labelPixmap and titlePixmap measure through these metrics.
    m_labelFontMetrics = QFontMetrics(m_labelFont);
    m_badgeRadius = style->metric(1000);
    m_missingShadeColor = style->color(1007);
    m_missingShadeOpacity = style->pointSize(1004);
    m_missingFrameWidth = style->metric(1003);
    m_missingTextMargins = style->margins(1004);
    m_missingTextBackground = style->color(1008);
    m_missingTextColor = style->color(1009);
    m_missingTextFont = style->font(0, 1003, false);
    m_missingTextFontMetrics = QFontMetrics(m_missingTextFont);
    m_missingTextRadius = style->metric(1004);
}

void ClipPainter::retranslate()
{
    m_missedFileText = QCoreApplication::translate("MainWindow_MediaLibrary", "Missed file");
}

void ClipPainter::setDevicePixelRatio(double ratio)
{
    // A NaN on either side counts as a change.
    if (ratio != m_devicePixelRatio)
        m_devicePixelRatio = ratio;
}

QPixmap ClipPainter::transparentPixmap(const QSize &size) const
{
    // Logical size times the ratio, rounded: 101×51 at 1.5 gives 152×77, tagged with the ratio so
    // it paints back at about 101×51.
    QPixmap pixmap(qRound(size.width() * m_devicePixelRatio),
                   qRound(size.height() * m_devicePixelRatio));
    pixmap.setDevicePixelRatio(m_devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap ClipPainter::labelPixmap(const QColor &fill, const QColor &border, const QColor &textColor,
                                 int radius, const QString &text, const QSize &maxSize) const
{
    QString shown = text;
    // Elided to the width inside the horizontal margins; only the width of maxSize limits the
    // label, and an empty maxSize keeps the whole text.
    if (!maxSize.isEmpty())
        shown = m_labelFontMetrics.elidedText(
            text, Qt::ElideRight,
            maxSize.width() - m_labelMargins.left() - m_labelMargins.right());
    // The text's bounding box plus the margins on every side.
    const QSize size = m_labelFontMetrics.boundingRect(shown).size() +
                       QSize(m_labelMargins.left() + m_labelMargins.right(),
                             m_labelMargins.top() + m_labelMargins.bottom());
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid border colour draws no outline; a radius of 0 draws square corners.
    if (border.isValid())
        painter.setPen(border);
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    const QRect rect(QPoint(0, 0), size);
    if (radius != 0)
        painter.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    else
        painter.drawRect(rect);
    painter.setPen(textColor);
    painter.setFont(m_labelFont);
    painter.drawText(rect.marginsRemoved(m_labelMargins).adjusted(-1, 0, 2, 0), Qt::AlignCenter,
                     shown);
    return pixmap;
}

QPixmap ClipPainter::badgePixmap(const QString &text, const QSize &maxSize) const
{
    // A label in the badge colour without an outline.
    return labelPixmap(m_badgeColor, QColor(), m_labelTextColor, m_badgeRadius, text, maxSize);
}

QPixmap ClipPainter::durationPixmap(const Time &duration, const QString &format) const
{
    // An empty format uses Time's own text; otherwise the QTime format string applies.
    const QString text =
        format.isEmpty() ? duration.toString() : duration.toQTime().toString(format);
    return badgePixmap(text);
}

QPixmap ClipPainter::titlePixmap(const QString &text, const QSize &maxSize, QRect *textRect) const
{
    // Elided to the full width of maxSize, with no margins and no background.
    const QString shown = maxSize.isEmpty()
                              ? text
                              : m_labelFontMetrics.elidedText(text, Qt::ElideRight, maxSize.width());
    // Measured as it is drawn, so that the last glyph's overhang stays inside.
    const QSize size = m_labelFontMetrics.boundingRect(QRect(), Qt::AlignLeft, shown).size();
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_labelTextColor);
    painter.setFont(m_labelFont);
    QRect drawn;
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft, shown, &drawn);
    // Receives the rect the text actually took.
    if (textRect)
        *textRect = drawn;
    return pixmap;
}

QPixmap ClipPainter::missedFilePixmap(const QSize &size, const QString &text) const
{
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    const QRect rect(QPoint(0, 0), size);
    // The shade's opacity also covers the caption's background; the caption text is drawn at full
    // opacity.
    painter.setOpacity(m_missingShadeOpacity);
    painter.fillRect(rect, m_missingShadeColor);
    if (!text.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        painter.setFont(m_missingTextFont);
        // The caption wraps inside the tile less three margins per side and its box grows by one
        // margin, so the box stays at least two margins from the edges.
        const QRect caption =
            painter.boundingRect(rect.marginsRemoved(m_missingTextMargins * 3), flags, text);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_missingTextBackground);
        painter.drawRoundedRect(caption.marginsAdded(m_missingTextMargins), m_missingTextRadius,
                                m_missingTextRadius, Qt::AbsoluteSize);
        painter.setOpacity(1.0);
        painter.setPen(m_missingTextColor);
        painter.drawText(caption, flags, text);
    }
    // The frame comes out at full opacity when a caption reset it, and at the shade's opacity
    // otherwise.
    painter.setPen(QPen(QBrush(m_missingShadeColor), m_missingFrameWidth, Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    VorPainting::drawInnerRect(&painter, rect);
    return pixmap;
}

QPixmap ClipPainter::paintMediaTile(const QSize &size, const QModelIndex &index,
                                    bool *thumbnailReady) const
{
    // Stays true unless a media thumbnail is not Ok or an icon tile has no icon.
    if (thumbnailReady)
        *thumbnailReady = true;
    const int clipType = index.data(MediaLibraryModel::ClipTypeRole).toInt();
    ThumbCache *cache = ThumbCache::instance();
    switch (clipType) {
    case Enums::VideoClip:
    case Enums::AudioClip:
    case Enums::PhotoClip: {
        // Starts as NoThumb, so without a cache the tile is null and not ready.
        ThumbCache::ResultCode result = ThumbCache::NoThumb;
        const QPixmap pixmap =
            cache ? cache->mediaThumbForModelIndex(index, size, m_devicePixelRatio, &result)
                  : QPixmap();
        if (result != ThumbCache::Ok && thumbnailReady)
            *thumbnailReady = false;
        return pixmap;
    }
    // Colour tiles come from the item's brush and count as ready.
    case Enums::ColorClip:
        return cache ? cache->colorThumb(index.data(MediaLibraryModel::UuidRole).toString(),
                                         index.data(MediaLibraryModel::BrushRole).value<QBrush>(),
                                         size, m_devicePixelRatio)
                     : QPixmap();
    default:
        return iconTile(size, index, clipType, thumbnailReady);
    }
}

QPixmap ClipPainter::iconTile(const QSize &size, const QModelIndex &index, int clipType,
                              bool *thumbnailReady) const
{
    const QString iconName = index.data(Qt::DecorationRole).toString();
    // No icon name: not ready, and the cache's placeholder for the clip type.
    if (iconName.isEmpty()) {
        if (thumbnailReady)
            *thumbnailReady = false;
        ThumbCache *cache = ThumbCache::instance();
        return cache ? cache->noMediaThumb(clipType, size, m_devicePixelRatio) : QPixmap();
    }
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    const QRect rect(QPoint(0, 0), size);
    VorIconsProvider::instance()->icon(iconName).paint(&painter, rect, Qt::AlignCenter, QSize(),
                                                       QColor(), VorPainting::Normal);
    const QString title = index.data(MediaLibraryModel::TitleRole).toString();
    if (clipType != Enums::EffectClip || title.isEmpty())
        return pixmap;

    // The effect's name over its picture, white with a black outline, stacked upwards from the
    // bottom edge.
    const QFont font = VorStyle::instance()->font(0, 3, false);
    const QFontMetrics metrics(font);
    const QRect area = rect.adjusted(kEffectTitleInset, kEffectTitleInset, -kEffectTitleInset,
                                     -kEffectTitleInset);
    const QStringList lines = VorPainting::layoutTextLines(font, area.size(), title);
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        QRect lineRect = VorPainting::alignedRect(Qt::AlignHCenter, area,
                                                  metrics.size(0, lines.at(i)), true);
        // Stacked upwards: line i starts at the area bottom less its height times the lines from i
        // to the end; two lines of height 14 over bottom 95 start at 67 and 81.
        lineRect.moveTop(area.bottom() - lineRect.height() * (lines.size() - i));
        // addText takes a baseline; the line's bottom serves as one.
        path.addText(lineRect.left(), lineRect.bottom(), font, lines.at(i));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked first, then filled: the white fill covers the inner half of the outline, leaving a
    // black ring outside the letters.
    painter.strokePath(path, QPen(QBrush(Qt::black), kEffectTitleOutline, Qt::SolidLine,
                                  Qt::SquareCap, Qt::BevelJoin));
    painter.fillPath(path, Qt::white);
    return pixmap;
}

QPixmap ClipPainter::audioDragTile(const QModelIndex &index, double ratio) const
{
    const VorStyle *style = VorStyle::instance();
    const QSize size = style->size(1007);
    QPixmap pixmap = VorPainting::filledPixmap(size, ratio, style->color(1004));
    const QString title = index.data(MediaLibraryModel::TitleRole).toString();
    if (title.isEmpty())
        return pixmap;
    const QFont font = style->font(0, 1014, false);
    const QRect area = QRect(QPoint(0, 0), size).marginsRemoved(style->margins(1021));
    const QFontMetrics metrics(font);
    // Elided only when the title is wider than the area.
    const QString shown = metrics.horizontalAdvance(title) > area.width()
                              ? metrics.elidedText(title, Qt::ElideRight, area.width())
                              : title;
    QPainter painter(&pixmap);
    painter.setPen(style->color(1021));
    painter.setFont(font);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return pixmap;
}

QPixmap ClipPainter::dragPixmap(QAbstractItemView *view, const QModelIndexList &indexes) const
{
    if (!view || indexes.isEmpty())
        return QPixmap();
    // The frame margins and borders come only from a delegate that is a VorFramePainter; otherwise
    // there is no drag image.
    const auto *frame = dynamic_cast<const VorFramePainter *>(view->itemDelegate());
    if (!frame)
        return QPixmap();
    const double ratio = view->devicePixelRatioF();
    const QMargins margins = frame->margins();
    const QMargins borders = frame->borderWidths();
    const QColor borderColor = colorForState(frame->borderColor(), VorPainting::Pressed);

    QPixmap top;
    QVector<QPair<QPixmap, QPoint>> behind;
    const int count = qMin(kDragTiles, indexes.size());
    for (int i = 0; i < count; ++i) {
        const QModelIndex &index = indexes.at(i);
        QPixmap tile;
        if (index.data(MediaLibraryModel::ClipTypeRole).toInt() == Enums::AudioClip) {
            tile = audioDragTile(index, ratio);
        } else {
            const QSize hint = view->itemDelegate()->sizeHint(QStyleOptionViewItem(), index);
            // Hint less margins and borders, so that with the borders added back the framed tile
            // equals the hint less the margins.
            const QSize size = hint -
                               QSize(margins.left() + margins.right(),
                                     margins.top() + margins.bottom()) -
                               QSize(borders.left() + borders.right(),
                                     borders.top() + borders.bottom());
            tile = paintMediaTile(size, index);
        }
        const QSize tileSize = logicalSize(tile);
        // A border-coloured block grown by the borders with the tile inside, so the colour shows
        // only as the border.
        QPixmap framed = VorPainting::filledPixmap(
            tileSize + QSize(borders.left() + borders.right(), borders.top() + borders.bottom()),
            ratio, borderColor);
        {
            QPainter painter(&framed);
            painter.drawPixmap(QPoint(borders.left(), borders.top()), tile);
        }
        // The first tile stays upright at the origin; the others turn and shift behind it.
        if (i == 0)
            top = framed;
        else
            behind.append(qMakePair(rotatedPixmap(framed, (i + 1) * kDragAngleStep),
                                    kDragTileOffset * i));
    }

    const QSize topSize = logicalSize(top);
    QSize size = topSize;
    // The image grows to hold each shifted tile: a 100×80 top tile and a third tile of 104×84 at
    // 20,16 give 124×100.
    for (const auto &tile : qAsConst(behind))
        size = size.expandedTo(QSize(tile.second.x(), tile.second.y()) + logicalSize(tile.first));
    QPixmap result = VorPainting::filledPixmap(size, ratio, Qt::transparent);
    QPainter painter(&result);
    // Drawn from the last back to the first, so each tile lies over those after it and the top
    // tile over all.
    for (int i = behind.size() - 1; i >= 0; --i)
        painter.drawPixmap(behind.at(i).second, behind.at(i).first);
    painter.drawPixmap(QPoint(0, 0), top);
    // The badge counts all indexes and sits centred on the top tile: five indexes show three tiles
    // and 5.
    if (indexes.size() > 1) {
        const QPixmap badge = badgePixmap(QString::number(indexes.size()));
        painter.drawPixmap(VorPainting::alignedRect(Qt::AlignCenter, QRect(QPoint(0, 0), topSize),
                                                    logicalSize(badge))
                               .topLeft(),
                           badge);
    }
    return result;
}

QPixmap ClipPainter::rotatedPixmap(const QPixmap &pixmap, double angle)
{
    const QRectF source(QPointF(0, 0), QSizeF(pixmap.size()));
    // Turned about the centre: 100×100 at 1.5 degrees spans from -1.29 to 101.29, so the result is
    // 104×104 and the shift is 2.
    QTransform turn;
    turn.translate(source.center().x(), source.center().y());
    turn.rotate(angle);
    turn.translate(-source.center().x(), -source.center().y());
    const QSize grown = turn.mapRect(source).toAlignedRect().size();
    QPixmap result(grown);
    result.fill(Qt::transparent);
    const QPointF shift((grown.width() - source.width()) / 2.0,
                        (grown.height() - source.height()) / 2.0);
    QPixmap plain = pixmap;
    // At ratio 1 the transform works in the same device pixels as the result; the source's ratio
    // goes back on afterwards.
    plain.setDevicePixelRatio(1.0);
    {
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setTransform(turn * QTransform::fromTranslate(shift.x(), shift.y()));
        painter.drawPixmap(QPointF(0, 0), plain);
    }
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}
