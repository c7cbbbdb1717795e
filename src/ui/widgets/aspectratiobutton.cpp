/*
 * Fills a VorComboBox with five fixed frame ratios, each item keyed by its double value, and
 * re-emits the base class's item click as aspectRatioClicked with that ratio. Item texts stay
 * empty until retranslate() sets them by the same keys. setAspectRatio() selects an item by exact
 * value.
 */
#include "ui/widgets/aspectratiobutton.h"

#include <QCoreApplication>

namespace {

// The ratios are exact doubles: a project's ratio is matched by equality.
const double landscape16x9 = 16.0 / 9.0;
const double landscape4x3 = 4.0 / 3.0;
const double portrait9x16 = 0.5625;
const double portrait3x4 = 0.75;
const double square = 1.0;

const int defaultItemType = 11;

} // namespace

AspectRatioButton::AspectRatioButton(int buttonType, int itemType,
                                     QSizePolicy::Policy horizontalPolicy, int popupWidthMode)
    : VorComboBox(buttonType, horizontalPolicy, popupWidthMode, nullptr)
{
    if (itemType != defaultItemType)
        setItemType(itemType);
    // Portrait shapes are listed before the square one.
    for (const double ratio : {landscape16x9, landscape4x3, portrait9x16, portrait3x4, square})
        addItem(ratio, QString());
    // Starts on 16:9 without reporting a pick, so building the widget sends no aspectRatioClicked.
    setCurrentDataSilently(landscape16x9);
    connect(this, &VorComboBox::itemClicked, this,
            [this](const QVariant &data) { emit aspectRatioClicked(data.toDouble()); });
}

void AspectRatioButton::retranslate()
{
    const char *context = "Enum_AspectRatio";
    // Texts are matched to items by the exact doubles added in the constructor, so the order of
    // these calls need not follow the list order.
    setItemText(landscape16x9, QCoreApplication::translate(context, "16:9 (Landscape)"));
    setItemText(landscape4x3, QCoreApplication::translate(context, "4:3 (Landscape)"));
    setItemText(square, QCoreApplication::translate(context, "1:1 (Instagram)"));
    setItemText(portrait9x16, QCoreApplication::translate(context, "9:16 (Portrait)"));
    setItemText(portrait3x4, QCoreApplication::translate(context, "3:4 (Portrait)"));
}

void AspectRatioButton::setAspectRatio(double ratio)
{
    setCurrentDataSilently(ratio);
}
