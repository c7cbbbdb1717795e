#pragma once

#include "document/types.h"

#include <QWidget>

class VorButton;

// The choice between fitting the picture into the frame and cropping it to fill the frame.
class FrameScaleStrategyEditor : public QWidget
{
    Q_OBJECT

public:
    explicit FrameScaleStrategyEditor(QWidget *parent = nullptr);
    ~FrameScaleStrategyEditor() override;

    // Crop unless "Scale to fit" is checked.
    Enums::FrameScaleStrategy value() const;
    // Shows the value without a signal; a value that is neither checks neither button.
    void setValue(Enums::FrameScaleStrategy value);
    void retranslate();

    VorButton *fitButton() const { return m_fit; }
    VorButton *cropButton() const { return m_crop; }

signals:
    void valueChanged();

private:
    void onToggled(VorButton *button, bool checked);

    VorButton *m_fit = nullptr;
    VorButton *m_crop = nullptr;
};
