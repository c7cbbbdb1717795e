/*
 * Shows a path in a read-only field and, through its button or a click on the field, either opens
 * it in the file manager or lets the user pick a new folder or file. The mode decides the
 * background, the cursor, how setPath formats the text and what onBrowseClicked does. A chosen
 * path comes back through setPath, which keeps the old one when the dialog returns nothing.
 */
#include "ui/widgets/folderlineedit.h"

#include "style.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>

class FolderLineEdit::Private
{
public:
    int mode = ShowFolder;
    QPointer<VorButton> button;
    QString path;
    QString caption;
    QString filter;
};

FolderLineEdit::FolderLineEdit(int mode, const QString &path, QWidget *parent)
    : VorLineEdit(parent), d(new Private)
{
    Style::instance()->setupLineEdit(this, 20, 32767);
    d->button = addActionButton(QStringLiteral(":/svg/folder-filled.svg"));
    connect(d->button, &VorButton::clicked, this, &FolderLineEdit::onBrowseClicked);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    // setMode must run before setPath, which formats the text by the current mode.
    setMode(mode);
    setPath(path);
}

FolderLineEdit::~FolderLineEdit() = default;

void FolderLineEdit::setMode(int mode)
{
    d->mode = mode;
    const bool chooses = mode == ChooseFolder || mode == ChooseFile;
    setCursor(chooses ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (mode == ShowFolder)
        VorWidget::setBackgroundColor(this, Qt::transparent);
    else if (mode == ChooseFolder || mode == ChooseFile)
        VorWidget::setBackgroundColor(this, Style::instance()->color(27));
}

int FolderLineEdit::mode() const
{
    return d->mode;
}

bool FolderLineEdit::setPath(const QString &path)
{
    // An empty path is a cancelled dialog; QFileInfo would take it for the working folder.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // The raw path is kept for opening in the file manager; the text shows the formatted form.
    d->path = path;
    switch (d->mode) {
    case ShowFolder:
        setText(
            QDir::toNativeSeparators(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
        break;
    case ChooseFolder:
    case ChooseFile:
        // The path is absolute, but its separators are as QFileInfo gives them, not converted to
        // native ones.
        setText(info.absoluteFilePath());
        break;
    default:
        break;
    }
    return true;
}

QString FolderLineEdit::path() const
{
    return text();
}

VorButton *FolderLineEdit::folderButton() const
{
    return d->button;
}

void FolderLineEdit::setButtonToolTip(const QString &toolTip)
{
    if (d->button)
        d->button->setToolTip(toolTip);
}

void FolderLineEdit::setDialogCaption(const QString &caption)
{
    d->caption = caption;
}

void FolderLineEdit::setFileFilter(const QString &filter)
{
    d->filter = filter;
}

void FolderLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    VorLineEdit::mouseReleaseEvent(event);
    // Only a release over the field counts, so a press dragged off it and let go outside chooses
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) &&
        (d->mode == ChooseFolder || d->mode == ChooseFile))
        onBrowseClicked();
}

void FolderLineEdit::onBrowseClicked()
{
    VorUi *ui = VorUi::instance();
    if (!ui)
        return;
    switch (d->mode) {
    case ShowFolder:
        // Opens the stored path, not the shown text, which for a file is the file's folder.
        ui->openLinkInExplorer(d->path);
        break;
    case ChooseFolder:
        // The dialog starts at the shown path; a cancelled one returns empty, and setPath leaves
        // the field unchanged.
        setPath(ui->getExistingDirectory(d->caption, text()));
        break;
    case ChooseFile:
        setPath(ui->getOpenFileName(d->caption, d->filter, text()));
        break;
    default:
        break;
    }
}
