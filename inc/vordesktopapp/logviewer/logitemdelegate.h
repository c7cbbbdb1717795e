#pragma once

#include <QStyledItemDelegate>

// The cells of the log viewer tables: check boxes in the toolkit's look with room around them,
// and tool tips shown as the plain text they are (log lines carry file names and other outside
// text that must never become markup).
class LogItemDelegate : public QStyledItemDelegate
{
public:
    explicit LogItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
