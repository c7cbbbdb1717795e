#pragma once

#include "vordesktopapp/painting/vorarrowparams.h"
#include "vordesktopapp/painting/vorframepainter.h"

#include <QStyle>
#include <QStyleOptionSpinBox>

class QAbstractSpinBox;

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

    // A part of the box as a box with Qt's frame has it, whatever the box's own frame flag:
    // the flag only moves the edit field and the arrows, and the toolkit's boxes all keep them
    // inside the painted border, in the same places.
    static QRect subControlRect(const QAbstractSpinBox *box, QStyleOptionSpinBox option,
                                QStyle::SubControl sub);
    // Puts the box's line edit on its framed edit field; after the base class placed it.
    static void placeEditField(QAbstractSpinBox *box, const QStyleOptionSpinBox &option);

private:
    VorArrowParams m_upArrow;
    VorArrowParams m_downArrow;
    VorStateColors m_arrowColor{QColor(Qt::transparent)};
};
