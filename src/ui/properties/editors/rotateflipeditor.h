#pragma once

#include "document/types.h"

#include <QWidget>

class VorButton;
class VorLabel;

// Quarter turns and mirroring of a picture. The turn buttons turn what the user sees: with one
// flip set, the stored angle turns the other way.
class RotateFlipEditor : public QWidget
{
    Q_OBJECT

public:
    explicit RotateFlipEditor(QWidget *parent = nullptr);
    ~RotateFlipEditor() override;

    ClipProperties::RotateFlipStruct value() const;
    // The flip buttons always follow; a different value is stored and reported.
    void setValue(const ClipProperties::RotateFlipStruct &value);
    void retranslate();

    VorButton *rotateRightButton() const { return m_rotateRight; }
    VorButton *rotateLeftButton() const { return m_rotateLeft; }
    VorButton *flipHorizontallyButton() const { return m_flipH; }
    VorButton *flipVerticallyButton() const { return m_flipV; }

signals:
    void valueChanged();

private:
    void onButton(VorButton *button);

    ClipProperties::RotateFlipStruct m_value;
    VorLabel *m_rotateLabel = nullptr;
    VorLabel *m_flipLabel = nullptr;
    VorButton *m_rotateRight = nullptr;
    VorButton *m_rotateLeft = nullptr;
    VorButton *m_flipH = nullptr;
    VorButton *m_flipV = nullptr;
};
