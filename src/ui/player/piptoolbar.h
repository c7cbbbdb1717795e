#pragma once

#include "document/types.h"

#include <QColor>
#include <QWidget>

class VorExclusiveButtonGroup;

// The small bar of shapes above a picture-in-picture rectangle on the preview: rectangle,
// rounded rectangle, circle and the source's own proportions.
class PipToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit PipToolbar(QWidget *parent = nullptr);
    ~PipToolbar() override;

    VorExclusiveButtonGroup *group() const;
    // The checked shape; SourceAspect when none is checked.
    Enums::PiPShapeType checkedShape() const;
    void setCheckedShapeSilently(Enums::PiPShapeType shape);

    void applyStyle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VorExclusiveButtonGroup *m_group = nullptr;
    QColor m_background;
    QColor m_border;
    int m_borderWidth = 1;
    int m_radius = 6;
};
