/*
 * Export dialog with a file name edit, a folder edit and, for the Full and UsedOnly storage modes,
 * an exclusive mode button followed by a LabelWithIcon showing that mode's size. The caller passes
 * per-mode byte sizes through setModeSizes. updateModes then checks each size against the free
 * space on the volume of filePath(), disables the modes that do not fit and checks UsedOnly when
 * nothing is checked. Editing the folder saves it to settings and reruns updateModes, while name
 * edits only recheck the export button. Return in the name edit calls done(1) when exporting is
 * allowed.
 */
#include "ui/myvideos/exportdocumentdialog.h"

#include "application.h"
#include "project/documentsstorage.h"
#include "shared/fileutils.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/myvideos/volumespace.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The translation context for every string the dialog translates.
const char kExportContext[] = "Dialog_ExportProject";
// Ids passed to VorStyle and VorExclusiveButtonGroup to pick the look of the widgets and colours
// they create.
constexpr int kModeButtonType = 1045;
constexpr int kExportFolderLabelType = 1025;
constexpr int kExportCancelType = 1;
constexpr int kExportButtonType = 3;
constexpr int kNoSpaceColor = 33;
constexpr int kRecommendedColor = 0;
constexpr int kSizeColor = 21;
constexpr int kLabelFontPixels = 13;
} // namespace

// ---------------------------------------------------------------------------------------------

class ExportDocumentDialog::LabelWithIcon::Private
{
public:
    // Drawn at x = offset, to the left of the text, by paintEvent.
    VorIcon icon;
    // The icon's x position, equal to the radio icon's width plus a style metric, so the icon
    // lines up with the mode button's text.
    int offset = 0;
};

ExportDocumentDialog::LabelWithIcon::LabelWithIcon(const QString &iconName, QWidget *parent)
    : VorLabel(parent), d(std::make_unique<Private>())
{
    QFont f = font();
    f.setPixelSize(kLabelFontPixels);
    setFont(f);
    d->icon = VorIconsProvider::instance()->icon(iconName);
    // The size line starts where the mode button's text does.
    d->offset = VorIconsProvider::instance()->icon(":/svg/yellow-radio.svg").size().width() +
                VorStyle::instance()->metric(19);
    // The left margin moves the text past the offset, the icon and a 6 px gap. For example, offset
    // 20 and icon width 16 start the text at 42.
    setContentsMargins(d->icon.size().width() + d->offset + 6, 0, 0, 0);
    // Keeps the label at least as tall as the icon so the icon is never clipped.
    setMinimumHeight(d->icon.size().height());
}

ExportDocumentDialog::LabelWithIcon::~LabelWithIcon() = default;

// The base class paints the text first, inside the margin set in the constructor. The icon is then
// drawn in that margin, centred over the full height and tinted with WindowText, the colour that
// updateModes sets.
void ExportDocumentDialog::LabelWithIcon::paintEvent(QPaintEvent *event)
{
    VorLabel::paintEvent(event);
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    // When the label is disabled, the 0.4 opacity set above dims only the icon, because it is
    // applied after the text has been painted.
    d->icon.paint(&painter, QRect(d->offset, 0, d->icon.size().width(), height()), Qt::AlignCenter,
                  d->icon.size(), palette().color(QPalette::WindowText), VorPainting::Normal);
}

// ---------------------------------------------------------------------------------------------

class ExportDocumentDialog::Private
{
public:
    FileNameLineEdit *nameEdit = nullptr;
    VorLabel *folderLabel = nullptr;
    FolderLineEdit *folderEdit = nullptr;
    // Bytes per mode, keyed by the DocumentsStorage value as an int; empty until setModeSizes is
    // called.
    QMap<int, qint64> modeSizes;
    // Keyed the same way as modeSizes, which lets updateModes pair each label with its size and
    // button.
    QMap<int, LabelWithIcon *> modeLabels;
    VorExclusiveButtonGroup *modeGroup = nullptr;
    VorButton *cancelButton = nullptr;
    VorButton *exportButton = nullptr;
};

ExportDocumentDialog::ExportDocumentDialog(const QString &title, QWidget *parent)
    : VorDialog(0, parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("Dialog_ExportProject"));
    const VorStyle *style = VorStyle::instance();
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(style->margins(4));
    layout->setSpacing(0);
    // The vertical gap placed before the name edit, the folder label and the folder edit.
    const int a = style->metric(5);
    layout->addSpacing(a);
    d->nameEdit = new FileNameLineEdit(title, this);
    layout->addWidget(d->nameEdit);
    layout->addSpacing(a);
    d->folderLabel = style->createLabel(kExportFolderLabelType, this);
    layout->addWidget(d->folderLabel);
    layout->addSpacing(a);
    SettingsProvider *settings = SettingsProvider::instance();
    // Without a settings provider the edit starts at the default export path.
    d->folderEdit = new FolderLineEdit(
        FolderLineEdit::ChooseFolder,
        settings ? settings->get_exportDirPath() : SettingsProvider::default_exportDirPath(), this);
    layout->addWidget(d->folderEdit);
    layout->addSpacing(16);
    d->modeGroup = new VorExclusiveButtonGroup(kModeButtonType, this);
    // Each button stores its mode as data, which modeButton and mode() later read back.
    for (int mode : {int(DocumentsStorage::Full), int(DocumentsStorage::UsedOnly)}) {
        VorButton *button = d->modeGroup->createButton(mode, QString());
        layout->addWidget(button);
        auto *label = new LabelWithIcon(QStringLiteral(":/svg/export-document-size.svg"), this);
        d->modeLabels.insert(mode, label);
        layout->addSpacing(2);
        layout->addWidget(label);
        layout->addSpacing(19);
    }
    layout->addStretch();
    setContentLayout(layout);

    // The export button is added under 1, the same value the Return handler passes to done.
    d->cancelButton = addButton(0, style->createButton(kExportCancelType));
    d->exportButton = addButton(1, style->createButton(kExportButtonType));

    // Name edits only recheck the export button; free space is not measured again.
    connect(d->nameEdit, &QLineEdit::textChanged, this, [this] { updateExportButton(); });
    connect(d->nameEdit, &QLineEdit::returnPressed, this, [this] {
        if (d->exportButton->isEnabled())
            done(1);
    });
    // Every change is saved to settings right away, and free space is measured again because the
    // target volume may change.
    connect(d->folderEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->set_exportDirPath(text);
        updateModes();
    });
    connect(d->modeGroup, &VorExclusiveButtonGroup::toggled, this, [this] { updateModes(); });

    // modeSizes is still empty here, so translateUi skips updateModes and the mode labels stay
    // blank until setModeSizes is called.
    translateUi();
    updateExportButton();
    if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
        ui->polishDialog(this);
}

ExportDocumentDialog::~ExportDocumentDialog() = default;

// A mode missing from the map is shown and compared as 0 bytes.
void ExportDocumentDialog::setModeSizes(const QMap<int, qint64> &sizes)
{
    d->modeSizes = sizes;
    updateModes();
}

// An empty name falls back to the default name, and the suffix is added unless the name already
// ends with it in any letter case. For example, "Trip" gets the suffix while "Trip.<SUFFIX>" is
// kept. An empty folder is replaced by the default path, which is also written back into the edit.
QString ExportDocumentDialog::filePath()
{
    QString name = d->nameEdit->text();
    if (name.isEmpty())
        name = FileNameLineEdit::defaultName();
    const QString ending = QLatin1Char('.') + projectPackageSuffix();
    if (!name.endsWith(ending, Qt::CaseInsensitive))
        name += ending;
    QString folder = d->folderEdit->path();
    if (folder.isEmpty()) {
        folder = SettingsProvider::default_exportDirPath();
        d->folderEdit->setPath(folder);
    }
    return QDir(folder).absoluteFilePath(name);
}

int ExportDocumentDialog::mode() const
{
    const QVariant data = d->modeGroup->checkedData();
    // Returns -1 when no mode is checked.
    return data.isValid() ? data.toInt() : -1;
}

FileNameLineEdit *ExportDocumentDialog::nameEdit() const
{
    return d->nameEdit;
}

FolderLineEdit *ExportDocumentDialog::folderEdit() const
{
    return d->folderEdit;
}

VorButton *ExportDocumentDialog::modeButton(int mode) const
{
    return d->modeGroup->buttonByData(mode);
}

ExportDocumentDialog::LabelWithIcon *ExportDocumentDialog::modeLabel(int mode) const
{
    return d->modeLabels.value(mode);
}

VorButton *ExportDocumentDialog::exportButton() const
{
    return d->exportButton;
}

void ExportDocumentDialog::translateUi()
{
    setTitle(QCoreApplication::translate(kExportContext, "Export project"));
    d->folderLabel->setText(QCoreApplication::translate(kExportContext, "Export to"));
    d->folderEdit->setButtonToolTip(
        QCoreApplication::translate(kExportContext, "Select path to export project"));
    d->folderEdit->setDialogCaption(
        QCoreApplication::translate(kExportContext, "Select path to export project"));
    modeButton(DocumentsStorage::Full)
        ->setText(QCoreApplication::translate(kExportContext, "Export entire library"));
    modeButton(DocumentsStorage::UsedOnly)
        ->setText(QCoreApplication::translate(kExportContext, "Export with used files"));
    d->cancelButton->setText(QCoreApplication::translate(kExportContext, "Cancel"));
    d->exportButton->setText(QCoreApplication::translate(kExportContext, "Export"));
    VorDialog::translateUi();
    // The size suffixes are translated inside updateModes, so they are rebuilt only once sizes are
    // known.
    if (!d->modeSizes.isEmpty())
        updateModes();
}

// Example: with 500 MB free, Full at 800 MB gets "(no available space)" and is disabled. UsedOnly
// at 200 MB gets "(recommended)", stays enabled and is checked if no button is checked.
void ExportDocumentDialog::updateModes()
{
    const qint64 free = VolumeSpace::bytesAvailable(filePath());
    const VorStyle *style = VorStyle::instance();
    for (auto it = d->modeLabels.constBegin(); it != d->modeLabels.constEnd(); ++it) {
        const int mode = it.key();
        const qint64 size = d->modeSizes.value(mode, 0);
        QString text = FileUtils::humanReadableSize(size);
        QColor color;
        // A size equal to the free space still counts as fitting.
        const bool fits = size <= free;
        if (!fits) {
            text += QLatin1Char(' ') +
                    QCoreApplication::translate(kExportContext, "(no available space)");
            color = style->color(kNoSpaceColor);
        } else if (mode == DocumentsStorage::UsedOnly) {
            text += QLatin1Char(' ') + QCoreApplication::translate(kExportContext, "(recommended)");
            color = style->color(kRecommendedColor);
        } else {
            color = style->color(kSizeColor);
        }
        if (VorButton *button = modeButton(mode))
            button->setEnabled(fits);
        it.value()->setEnabled(fits);
        it.value()->setText(text);
        VorWidget::setPaletteColor(it.value(), QPalette::WindowText, color);
        it.value()->setColor(color);
    }
    // Every mode that does not fit is let go, even one whose exclusive check is still on its way.
    bool anyChecked = false;
    for (VorButton *button : d->modeGroup->buttons()) {
        if (button->isChecked() && !button->isEnabled())
            button->setCheckedNoSignal(false);
        // This is read after the uncheck above, so a button that was just let go does not count.
        anyChecked = anyChecked || button->isChecked();
    }
    // Only UsedOnly is used as the fallback. If it does not fit either, nothing stays checked and
    // export remains disabled.
    VorButton *usedOnly = modeButton(DocumentsStorage::UsedOnly);
    if (!anyChecked && usedOnly && usedOnly->isEnabled())
        d->modeGroup->setCheckedDataSilently(int(DocumentsStorage::UsedOnly));
    updateExportButton();
}

// Export needs a non-empty, valid name and a checked mode that is still enabled.
void ExportDocumentDialog::updateExportButton()
{
    VorButton *checked = d->modeGroup->checkedButton();
    d->exportButton->setEnabled(!d->nameEdit->text().isEmpty() && d->nameEdit->isValid() &&
                                checked && checked->isEnabled());
}
