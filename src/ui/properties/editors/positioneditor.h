#pragma once

#include "document/types.h"

#include <QMap>
#include <QWidget>

class VorButton;

// Nine check boxes in a 3 x 3 grid: where a caption sits in the frame.
class PositionEditor : public QWidget
{
    Q_OBJECT

public:
    explicit PositionEditor(QWidget *parent = nullptr);
    ~PositionEditor() override;

    ClipProperties::PositionEnum position() const;
    // Checks the position's box; the position and the signal follow on the next turn of the
    // event loop, when the box reports its toggle. A position outside 1 to 9 is ignored.
    void setPosition(ClipProperties::PositionEnum position);

    VorButton *box(int position) const { return m_boxes.value(position); }

signals:
    void positionChanged(ClipProperties::PositionEnum position);

private:
    void onToggled(VorButton *box, bool checked);

    QMap<int, VorButton *> m_boxes;
    int m_position = ClipProperties::Center;
};
