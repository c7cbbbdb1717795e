#pragma once

#include "vordesktopapp/painting/vorarrowparams.h"
#include "vordesktopapp/painting/vorframepainter.h"

class QAbstractSpinBox;
class QStyleOptionSpinBox;

// The frame of a spin box with its up and down arrows, each painted in the colour of its own
// state (disabled when the value cannot step that way).
class VorSpinBoxPainter : public VorFramePainter
{
public:
    explicit VorSpinBoxPainter(QAbstractSpinBox *box);

    void setUpArrow(const VorArrowParams &arrow);
    void setDownArrow(const VorArrowParams &arrow);
    void setArrowColor(const VorStateColors &colors);
    VorArrowParams upArrow() const { return m_upArrow; }
    VorArrowParams downArrow() const { return m_downArrow; }
    VorStateColors arrowColor() const { return m_arrowColor; }

    void draw(QPainter *painter, QStyleOptionSpinBox *option);

private:
    VorArrowParams m_upArrow;
    VorArrowParams m_downArrow;
    VorStateColors m_arrowColor{QColor(Qt::transparent)};
};
