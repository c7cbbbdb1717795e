#pragma once

#include "repositories/libraryui.h"

// The library import shown in the program's progress dialog and message boxes. The progress
// calls may come from the import's worker; texts given to it are plain.
class AppLibraryUi : public LibraryUi
{
public:
    bool isProgressVisible() override;
    bool isProgressCanceled() override;
    void startProgress(int maximum, const QString &title) override;
    void setProgressTitle(const QString &title) override;
    void setProgressValue(int value) override;
    void finishProgress(int delayMs) override;
    void information(const QString &text) override;
};
