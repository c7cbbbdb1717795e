#pragma once

#include <QString>
#include <QStringList>

// What project storage asks of the application shell: the shared progress dialog, message
// boxes, the file browser and the autosave switch. The shell installs its own; the default
// shows nothing, never cancels and logs the message texts.
class StorageUi
{
public:
    enum Icon { Info = 0, Question = 1 };

    virtual ~StorageUi();

    // Never null. setInstance(nullptr) restores the default; the object is not owned.
    static StorageUi *instance();
    static void setInstance(StorageUi *ui);

    // The shared progress dialog is visible and its cancel button was pressed. Any thread.
    virtual bool isProgressCanceled();
    virtual void startProgress(const QString &title);
    virtual void setProgressValue(int value);
    virtual void finishProgress();
    // Index of the pressed button; an empty list shows the default "OK".
    virtual int messageBox(const QString &text, const QString &title, Icon icon,
                           const QStringList &buttons);
    virtual void openLinkInExplorer(const QString &path);
    virtual void setAutosaveSuspended(bool suspended);
};
