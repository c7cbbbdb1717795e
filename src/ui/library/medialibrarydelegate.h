#pragma once

#include "ui/thumbs/clippainter.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/vorframepainter.h"

#include <QAbstractItemDelegate>
#include <QStringList>

class QAbstractItemView;

// The media tiles of the library page: the thumbnail or hover preview in a frame coloured by
// clip type, the duration, the used and no-audio marks, the missing-file shade and, over
// placeholder pictures, the title. Every tile has one size, chosen so that up to five columns
// fill the view's width without growing past the icon-size setting's base size or shrinking
// below 70 % of it.
class MediaLibraryDelegate : public QAbstractItemDelegate, public ClipPainter, public VorFramePainter
{
    Q_OBJECT

public:
    explicit MediaLibraryDelegate(QAbstractItemView *view);
    ~MediaLibraryDelegate() override;

    void applyStyle() override;
    void updateIconSize();

    void setItemCount(int count);
    // Keeps width - 3; the view compares its raw width with viewportWidth() and calls again.
    void setViewportWidth(int width);
    int viewportWidth() const { return m_viewportWidth; }
    void setDeleteButtonUuids(const QStringList &uuids);
    QStringList deleteButtonUuids() const { return m_deleteButtonUuids; }

    // The frame's share of an item's size: margins and border widths.
    QSize frameExtra() const;
    // How often the column computation ran (it runs once per invalidation).
    int sizeComputations() const { return m_sizeComputations; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void computeSize() const;
    void paintTile(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);

    int m_viewportWidth = 0;
    int m_itemCount = 0;
    int m_maxColumns = 5;
    mutable QSize m_cachedSize;
    mutable int m_sizeComputations = 0;
    QSize m_minimumSize;
    QSize m_baseSize;
    QMargins m_contentMargins;
    QMargins m_badgeMargins;
    int m_badgeSpacing = 0;
    QColor m_outlineColor;
    VorStateColors m_otherBackground;
    VorStateColors m_videoBackground;
    VorStateColors m_photoBackground;
    VorStateColors m_audioBackground;
    QSize m_deleteButtonSize;
    VorIcon m_usedIcon;
    VorIcon m_noAudioIcon;
    QStringList m_deleteButtonUuids;
};
