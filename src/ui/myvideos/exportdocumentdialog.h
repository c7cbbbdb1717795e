#pragma once

#include "vordesktopapp/widgets/vordialog.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QMap>
#include <memory>

class FileNameLineEdit;
class FolderLineEdit;
class VorButton;
class VorExclusiveButtonGroup;

// Asks for the name and folder of a project package and for what goes in: the whole library or
// only the media the timeline uses. Each choice shows its size against the free space of the
// target volume; a choice that does not fit is disabled and never stays selected.
class ExportDocumentDialog : public VorDialog
{
public:
    // The size line under a mode: an icon left of the text, lined up with the mode's text.
    class LabelWithIcon : public VorLabel
    {
    public:
        explicit LabelWithIcon(const QString &iconName, QWidget *parent = nullptr);
        ~LabelWithIcon() override;

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        class Private;
        std::unique_ptr<Private> d;
    };

    ExportDocumentDialog(const QString &title, QWidget *parent = nullptr);
    ~ExportDocumentDialog() override;

    // Bytes per DocumentsStorage::ExportDocumentMode.
    void setModeSizes(const QMap<int, qint64> &sizes);
    // The package to write: the name with the package suffix, in the chosen folder (the default
    // folder, shown in the folder field, when none is chosen).
    QString filePath();
    // DocumentsStorage::ExportDocumentMode of the selected mode; -1 without one.
    int mode() const;

    FileNameLineEdit *nameEdit() const;
    FolderLineEdit *folderEdit() const;
    VorButton *modeButton(int mode) const;
    LabelWithIcon *modeLabel(int mode) const;
    VorButton *exportButton() const;

    void translateUi() override;

private:
    void updateModes();
    void updateExportButton();

    class Private;
    std::unique_ptr<Private> d;
};
