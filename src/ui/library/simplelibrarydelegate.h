#pragma once

#include "ui/thumbs/clippainter.h"
#include "vordesktopapp/painting/vorframepainter.h"

#include <QAbstractItemDelegate>

class QAbstractItemView;

// The plain tiles of the colour folder and of the property pages (effects, stickers, overlay
// sources): the item's picture in a thin frame and, for items in an order, their number.
class SimpleLibraryDelegate : public QAbstractItemDelegate, public ClipPainter, public VorFramePainter
{
    Q_OBJECT

public:
    explicit SimpleLibraryDelegate(QAbstractItemView *view);
    ~SimpleLibraryDelegate() override;

    void applyStyle() override;
    // With the dark background (true) or transparent (false).
    void setStyleVariant(bool withBackground);
    bool styleVariant() const { return m_styleVariant; }
    // A fixed content size for every tile; invalid: the item's icon size.
    void setItemSize(const QSize &size);
    QSize itemSize() const { return m_itemSize; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintTile(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    QSize frameExtra() const;

    QSize m_defaultIconSize;
    QColor m_badgeTextColor;
    bool m_styleVariant = true;
    QSize m_itemSize;
};
