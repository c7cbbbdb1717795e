#pragma once

#include <QString>

// What the library import asks of the application shell: the shared progress dialog and the
// information boxes. The shell installs its own; the default shows nothing, never cancels and
// logs the message texts. The progress calls may come from any thread.
class LibraryUi
{
public:
    virtual ~LibraryUi();

    // Never null. setInstance(nullptr) restores the default; the object is not owned.
    static LibraryUi *instance();
    static void setInstance(LibraryUi *ui);

    virtual bool isProgressVisible();
    virtual bool isProgressCanceled();
    // Resets the dialog, hides its pause button, sets the maximum and title and shows it.
    virtual void startProgress(int maximum, const QString &title);
    virtual void setProgressTitle(const QString &title);
    virtual void setProgressValue(int value);
    virtual void finishProgress(int delayMs);
    // An information box with the single button "OK".
    virtual void information(const QString &text);
};
