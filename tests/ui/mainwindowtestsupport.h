#pragma once

#include "application.h"
#include "programtestmain.h"
#include "ui.h"
#include "ui/mainwindow.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What the main window's tests share: the program's UI root, the window made as the program
// makes it, and a run with a private home, settings file and application object.
namespace MainWindowTest {

inline Ui *programUi()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// The UI root's one main window, made unless it exists.
inline MainWindow *createMainWindow()
{
    Ui *ui = programUi();
    ui->createMainWindowIfNotExists();
    return qobject_cast<MainWindow *>(ui->mainWindow());
}

// Shown and active, as a window the user works in (Xvfb has no window manager to activate it).
inline bool showActive(MainWindow *window)
{
    window->showAndActivate(VorWindow::NoChange, false);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs);
}

inline VorButton *buttonWithText(QWidget *root, const QString &text)
{
    for (VorButton *b : root->findChildren<VorButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

template <typename TestObject> int run(int argc, char **argv)
{
    // The player's own construction steps share the steps' log form; only the window's count.
    return ProgramTest::run<TestObject>(
        argc, argv,
        {QStringLiteral("Vornaxa Video Editor"), QStringLiteral("ui.player.debug=false"), true});
}

} // namespace MainWindowTest

#define VVE_MAINWINDOW_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return MainWindowTest::run<TestObject>(argc, argv);                                        \
    }
