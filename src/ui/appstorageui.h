#pragma once

#include "project/storageui.h"

// The storage's package export and import shown in the program's progress dialog and message
// boxes. Texts given to it are plain: file names in them are shown as typed.
class AppStorageUi : public StorageUi
{
public:
    // Any thread: reads the dialog's cancel flag without waiting for the GUI thread.
    bool isProgressCanceled() override;
    // A bar of 0 to 1000 without the pause button.
    void startProgress(const QString &title) override;
    void setProgressValue(int value) override;
    void finishProgress() override;
    // The index of the pressed button, -1 when the box was closed without one.
    int messageBox(const QString &text, const QString &title, Icon icon,
                   const QStringList &buttons) override;
    void openLinkInExplorer(const QString &path) override;
};
