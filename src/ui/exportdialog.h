#pragma once

#include "vordesktopapp/widgets/vordialog.h"

#include <QString>
#include <memory>

// The modal export wizard of the current project. Its result, from VorDialog::exec, says how
// the user left it: Cancel, or one of the roads after a finished export (upload to a service,
// open the folder). The wizard's pages are still to come: this form is the frame the program
// runs and reads.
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
    // The file the export has just written; empty before an export finished.
    QString exportedFilePath() const;
    // The title typed on the done page for the upload.
    QString videoTitle() const;

    // Filled in by the pages as the export ends; tests fill them directly.
    void setExportedFilePath(const QString &path);
    void setVideoTitle(const QString &title);

private:
    class Private;
    std::unique_ptr<Private> d;
};
