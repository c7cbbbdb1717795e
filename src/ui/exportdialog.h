#pragma once

#include "vordesktopapp/widgets/vordialog.h"

#include <QString>
#include <functional>

class QCloseEvent;

// The modal export wizard of the current project: the parameters page (name, folder, format,
// resolution, quality, duration), the progress page of the running export (pause, resume,
// cancel) and the done page. Its result, from VorDialog::exec, says how the user left it:
// Cancel, or one of the roads after a finished export (upload to a service, open the folder).
class ExportDialog : public VorDialog
{
    Q_OBJECT

public:
    enum Result {
        Cancel = 0,
        Next = 1,
        Back = 2,
        Gdrive = 3,
        Youtube = 4,
        Dropbox = 5,
        OpenFolder = 6
    };
    Q_ENUM(Result)

    explicit ExportDialog(const QString &documentTitle, QWidget *parent = nullptr);
    ~ExportDialog() override;

    QString documentTitle() const;
    // The file the export controller wrote last (or the one set below); empty unless it is a
    // regular file of one of the export formats.
    QString exportedFilePath() const;
    // The title typed on the done page for the upload.
    QString videoTitle() const;

    // Tests of the dialog's callers fill these in place of an export.
    void setExportedFilePath(const QString &path);
    void setVideoTitle(const QString &title);

    // The output file the export would write with the current choices.
    QString outputFilePath() const;

    // What a granted power-off after the export does to the program: by default every window
    // closes and the event loop is left. Tests replace it; an empty function restores it.
    using QuitHandler = std::function<void()>;
    static void setQuitHandler(QuitHandler handler);

    void done(int result) override;
    void translateUi() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class Private;
    Private *d;
};
