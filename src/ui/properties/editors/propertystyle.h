#pragma once

#include <QCoreApplication>
#include <QString>

// The style ids and the translation context the property editors share.
namespace PropertyStyle {

constexpr int CheckBoxType = 6;
constexpr int RadioButtonType = 7;
constexpr int SliderType = 30;
constexpr int LabelType = 1025;
constexpr const char *Context = "MainWindow_Properties";

inline QString tr(const char *text)
{
    return QCoreApplication::translate(Context, text);
}

} // namespace PropertyStyle
