#include "exportdialog.h"

#include "ui.h"

class ExportDialog::Private
{
public:
    QString documentTitle;
    QString exportedFilePath;
    QString videoTitle;
};

ExportDialog::ExportDialog(const QString &documentTitle, QWidget *parent)
    : VorDialog(Movable | HasTitleBar, parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("ExportDialog"));
    d->documentTitle = documentTitle;
    setTitle(documentTitle);
    if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
        ui->polishDialog(this);
}

ExportDialog::~ExportDialog() = default;

QString ExportDialog::documentTitle() const
{
    return d->documentTitle;
}

QString ExportDialog::exportedFilePath() const
{
    return d->exportedFilePath;
}

QString ExportDialog::videoTitle() const
{
    return d->videoTitle;
}

void ExportDialog::setExportedFilePath(const QString &path)
{
    d->exportedFilePath = path;
}

void ExportDialog::setVideoTitle(const QString &title)
{
    d->videoTitle = title;
}
