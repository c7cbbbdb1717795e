#pragma once

#include "vordesktopapp/widgets/vorcombobox.h"

// The project's frame shape chooser: five fixed ratios (width / height) in a drop-down. A pick
// is reported even when it is the current ratio; setting the project's ratio reports nothing.
class AspectRatioButton : public VorComboBox
{
    Q_OBJECT

public:
    AspectRatioButton(int buttonType, int itemType, QSizePolicy::Policy horizontalPolicy,
                      int popupWidthMode);

    void retranslate();
    // A ratio no item has still becomes current, shown as its number.
    void setAspectRatio(double ratio);

signals:
    void aspectRatioClicked(double ratio);
};
