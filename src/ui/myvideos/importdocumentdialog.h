#pragma once

#include "vordesktopapp/widgets/vordialog.h"

#include <memory>

class FolderLineEdit;
class VorButton;

// Shows the chosen project package and asks for the folder to unpack it into; a volume with less
// free space than the package gets a hint, not a refusal.
class ImportDocumentDialog : public VorDialog
{
public:
    ImportDocumentDialog(const QString &filePath, QWidget *parent = nullptr);
    ~ImportDocumentDialog() override;

    QString filePath() const;
    QString targetFolder() const;

    FolderLineEdit *fileEdit() const;
    FolderLineEdit *folderEdit() const;
    VorButton *importButton() const;

    void translateUi() override;

private:
    void checkFreeSpace();
    void updateImportButton();

    class Private;
    std::unique_ptr<Private> d;
};
