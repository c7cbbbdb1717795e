#include "ui/simpletimeline/droptargetwidget.h"

#include <QPainter>

DropTargetWidget::DropTargetWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DropTargetWidget"));
}

DropTargetWidget::~DropTargetWidget() = default;

void DropTargetWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBrush(brush);
    painter.setPen(pen);
    // The outline stays inside the rectangle, so that the margins are the gap to the edge.
    const double half = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2;
    painter.drawRect(QRectF(rect().marginsRemoved(margins)).adjusted(half, half, -half, -half));
}
