#pragma once

#include <QMargins>
#include <QSize>

// One drop-down or spin arrow: the triangle's size, the margins around it inside its box, a
// Qt::ArrowType (1 up, 2 down, 3 left, 4 right) and the line style (0 filled with a base line,
// 1, 2, 3 an outline of 1, 1.5 or 2 px). The default value is the one that resets a button.
struct VorArrowParams
{
    QSize size = QSize(0, 0);
    QMargins margins;
    int arrowType = 2;
    int lineStyle = 0;

    // The triangle plus its margins.
    QSize boxSize() const
    {
        return QSize(size.width() + margins.left() + margins.right(),
                     size.height() + margins.top() + margins.bottom());
    }
    // Compared on size, margins and type only: the line style alone never re-lays out.
    bool sameGeometry(const VorArrowParams &other) const
    {
        return size == other.size && margins == other.margins && arrowType == other.arrowType;
    }
};
