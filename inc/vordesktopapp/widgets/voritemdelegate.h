#pragma once

#include "vordesktopapp/painting/vorbuttonpainter.h"

#include <QAbstractItemDelegate>

// Paints list items as toolkit buttons; rows whose accessible description is "separator" are
// drawn as a thin line.
class VorItemDelegate : public QAbstractItemDelegate, public VorButtonPainter
{
public:
    explicit VorItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    using VorButtonPainter::paint;
    using VorButtonPainter::sizeHint;
};
