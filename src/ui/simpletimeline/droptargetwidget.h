#pragma once

#include <QBrush>
#include <QMargins>
#include <QPen>
#include <QWidget>

// The placeholder that a storyboard row shows where a drop or a moved tile would land: its
// rectangle less the margins, filled with the brush and outlined with the pen.
class DropTargetWidget : public QWidget
{
public:
    explicit DropTargetWidget(QWidget *parent = nullptr);
    ~DropTargetWidget() override;

    QBrush brush;
    QPen pen;
    QMargins margins;

protected:
    void paintEvent(QPaintEvent *event) override;
};
