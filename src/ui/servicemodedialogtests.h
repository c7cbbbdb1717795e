#pragma once

#include <QString>
#include <functional>

class QLayout;
class QObject;
class QWidget;
class VorWindow;

// The diagnostics window's test bench: buttons that open every kind of message box, text input
// box, notification and progress display of the program with fixed texts, so their layout,
// wrapping, links and timing can be judged by eye.
class ServiceModeDialogTests
{
public:
    // The "Dialogs" page, parented to the window; context ends the buttons' connections.
    static QWidget *createTab(VorWindow *window, QObject *context);
    // A push button parented to the window, added to the layout, running action on a click.
    static void addButton(QWidget *window, QObject *context, QLayout *layout, const QString &text,
                          std::function<void()> action);

    // The two progress emulations; their timers are children of the window, named
    // "SimpleProgressTimer", "PrepareTimer" and "PreparedProgressTimer".
    static void runSimpleProgress(QWidget *window);
    static void runPreparedProgress(QWidget *window);
};
