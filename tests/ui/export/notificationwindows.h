#pragma once

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The program's own desktop notifications, found among the top-level windows by name.
namespace NotificationWindows {

// The texts of the notifications on screen.
inline QStringList texts()
{
    QStringList found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->objectName().startsWith(QLatin1String("NotificationWindow_")) ||
            !widget->isVisible())
            continue;
        for (QLabel *label : widget->findChildren<QLabel *>())
            found << label->text();
    }
    return found;
}

inline void closeAll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName().startsWith(QLatin1String("NotificationWindow_")))
            widget->hide();
    }
}

} // namespace NotificationWindows
