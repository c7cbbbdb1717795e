/*
 * Builds the import form: a label and a chooser for the project package, restricted to the package
 * suffix, then a label and a chooser for the destination folder. Each edit to either field is
 * saved back to the settings and the Import button is re-evaluated. A folder edit also compares
 * the free space of that folder's volume with the package size. The button depends only on both
 * fields being non-empty, so a low-space hint never blocks an import.
 */
#include "ui/myvideos/importdocumentdialog.h"

#include "application.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/myvideos/volumespace.h"
#include "ui/widgets/folderlineedit.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {
const char kImportContext[] = "Dialog_ImportProject";
constexpr int kImportLabelType = 1025;
constexpr int kImportCancelType = 1;
constexpr int kImportButtonType = 3;
} // namespace

class ImportDocumentDialog::Private
{
public:
    VorLabel *fileLabel = nullptr;
    FolderLineEdit *fileEdit = nullptr;
    VorLabel *folderLabel = nullptr;
    FolderLineEdit *folderEdit = nullptr;
    VorButton *cancelButton = nullptr;
    VorButton *importButton = nullptr;
};

ImportDocumentDialog::ImportDocumentDialog(const QString &filePath, QWidget *parent)
    : VorDialog(0, parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("Dialog_ImportProject"));
    const VorStyle *style = VorStyle::instance();
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(style->margins(4));
    layout->setSpacing(0);
    const int a = style->metric(5);
    d->fileLabel = style->createLabel(kImportLabelType, this);
    layout->addWidget(d->fileLabel);
    layout->addSpacing(a);
    // Starts at the path the caller passes in; the filter built below only lists files named
    // "*.<package suffix>".
    d->fileEdit = new FolderLineEdit(FolderLineEdit::ChooseFile, filePath, this);
    d->fileEdit->setFileFilter(QStringLiteral("*.") + projectPackageSuffix());
    layout->addWidget(d->fileEdit);
    layout->addSpacing(a);
    d->folderLabel = style->createLabel(kImportLabelType, this);
    layout->addWidget(d->folderLabel);
    layout->addSpacing(a);
    SettingsProvider *settings = SettingsProvider::instance();
    // Reopens at the last import folder when a settings provider exists, and at the default export
    // folder otherwise.
    d->folderEdit = new FolderLineEdit(FolderLineEdit::ChooseFolder,
                                       settings ? settings->get_importProjectDirPath()
                                                : SettingsProvider::default_exportDirPath(),
                                       this);
    layout->addWidget(d->folderEdit);
    layout->addStretch();
    setContentLayout(layout);

    d->cancelButton = addButton(0, style->createButton(kImportCancelType));
    d->importButton = addButton(1, style->createButton(kImportButtonType));

    // Stores the folder of the chosen package (its absolute path), not the file itself, and then
    // rechecks whether both fields are filled.
    connect(d->fileEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->set_importProjectFilePath(QFileInfo(text).absolutePath());
        updateImportButton();
    });
    // Only a folder change reruns the free-space check; changing the package alone leaves any
    // earlier hint in place.
    connect(d->folderEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->set_importProjectDirPath(text);
        checkFreeSpace();
    });

    // Must come after every widget above exists, because it sets text on each of them and calls
    // updateImportButton, which reads both edits.
    translateUi();
    if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
        ui->polishDialog(this);
}

ImportDocumentDialog::~ImportDocumentDialog() = default;

QString ImportDocumentDialog::filePath() const
{
    return d->fileEdit->text();
}

QString ImportDocumentDialog::targetFolder() const
{
    return d->folderEdit->text();
}

FolderLineEdit *ImportDocumentDialog::fileEdit() const
{
    return d->fileEdit;
}

FolderLineEdit *ImportDocumentDialog::folderEdit() const
{
    return d->folderEdit;
}

VorButton *ImportDocumentDialog::importButton() const
{
    return d->importButton;
}

void ImportDocumentDialog::translateUi()
{
    setTitle(QCoreApplication::translate(kImportContext, "Import project"));
    d->fileLabel->setText(QCoreApplication::translate(kImportContext, "File name"));
    const QString selectFile =
        QCoreApplication::translate(kImportContext, "Select project file to import");
    d->fileEdit->setButtonToolTip(selectFile);
    d->fileEdit->setDialogCaption(selectFile);
    d->folderLabel->setText(QCoreApplication::translate(kImportContext, "Import to"));
    const QString selectFolder =
        QCoreApplication::translate(kImportContext, "Select path to import project files");
    d->folderEdit->setButtonToolTip(selectFolder);
    d->folderEdit->setDialogCaption(selectFolder);
    d->cancelButton->setText(QCoreApplication::translate(kImportContext, "Cancel"));
    d->importButton->setText(QCoreApplication::translate(kImportContext, "Import"));
    updateImportButton();
    VorDialog::translateUi();
}

void ImportDocumentDialog::checkFreeSpace()
{
    // The hint appears only when the package is an existing regular file that is larger than the
    // free space. For example, a 2 GB package with 1.5 GB free shows it, while an empty or missing
    // package path always clears it.
    const QFileInfo package(filePath());
    if (package.isFile() && VolumeSpace::bytesAvailable(targetFolder()) < package.size())
        d->folderEdit->setHintText(
            QCoreApplication::translate(kImportContext, "There is no free space available"));
    else
        d->folderEdit->clearHintText();
    updateImportButton();
}

void ImportDocumentDialog::updateImportButton()
{
    // Checks text only, not whether the paths exist or fit, so "a" and "b" are enough to enable
    // Import.
    d->importButton->setEnabled(!d->fileEdit->text().isEmpty() && !d->folderEdit->text().isEmpty());
}
