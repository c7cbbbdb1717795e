/*
 * Runs a three-page export: parameters, progress, then done. Private owns the pages' widgets and
 * the export state, and ExportDialog::done sends each footer result to the step for the page being
 * shown. Pressing Export stores the choices in the settings and configures the shared
 * mediaencoder. It then freezes the player's media processor and polls until the processor lets go
 * before starting the encoder. The encoder's signals arrive queued and drive the buttons, the
 * indicator and the done page. When the turn-off box is checked, completion runs a countdown in
 * the shared progress dialog, saves the work and requests a power-off.
 */
#include "ui/exportdialog.h"

#include "application.h"
#include "core/export/exportpresets.h"
#include "core/export/mediaencoder.h"
#include "core/mediaprocessor.h"
#include "document/document.h"
#include "document/types.h"
#include "platform/files/diskwriter.h"
#include "platform/files/regularfile.h"
#include "platform/shell/poweroff.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/progressindicator.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vorstackedwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMetaEnum>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Ten million ticks per second, so one tick is 100 ns. For example, "First 10 minutes" becomes 10
// × 600000000 = 6,000,000,000 ticks.
constexpr qint64 kTicksPerMinute = 600000000;
// The player's media processor is asked this many times, 10 ms apart, whether it let go.
constexpr int kFreezePolls = 400;
// Seconds shown before the computer is turned off after an export.
constexpr int kShutdownSeconds = 15;
// The countdown's progress dialog is this much wider than its least width, so the changing
// number does not make it jump.
constexpr int kCountdownExtraWidth = 32;

QString translated(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// Null when there is no VorUi instance or it is not a Ui, so every caller checks the result.
Ui *exportUi()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// Null without an application or a current document; callers then assume a 16:9 aspect.
Document *exportedDocument()
{
    Application *app = Application::instance();
    return app ? app->currentDocument() : nullptr;
}

// A function-local static shared by every ExportDialog and filled by setQuitHandler. While it is
// empty, the countdown closes the windows and exits the event loop itself.
ExportDialog::QuitHandler &quitHandler()
{
    static ExportDialog::QuitHandler handler;
    return handler;
}

// The first desktop location, or the home folder when the platform reports none.
QString defaultExportFolder()
{
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    return desktops.isEmpty() ? QDir::homePath() : desktops.first();
}

} // namespace

// Holds the widgets of all three pages and the export state. The encoder connections use this
// object as their context, so they end when the destructor deletes it.
class ExportDialog::Private : public QObject
{
public:
    explicit Private(ExportDialog *dialog) : q(dialog) {}

    void buildParametersPage();
    void buildProgressPage();
    void buildDonePage();
    void buildFooter();

    VorLabel *caption(QVBoxLayout *layout);
    QString sizeSettingsKey(double aspectRatio) const;
    void fillResolutions();
    QString outputFilePath() const;
    void updateButtons();

    bool confirmReplace(const QString &path);
    void switchToProgressPage();
    void startWhenFrozen();
    QString doneText() const;
    void switchToDonePage();
    void showDonePage();
    void startCountdown();
    void countdownTick();
    void endCountdown();
    void releaseCountdownWidth();
    void notifyExported(bool countdown);
    bool shutdownWindows();
    void showUploadTitle();
    void pauseOrResume();
    void onCurrentTime(qlonglong ticks);
    void onError(const QString &message);
    void onCompleted();
    void releasePlayer();
    // True when the close may go on.
    bool askCancel();

    // Null for a result that has no footer button. After buildFooter has run, every Result key has
    // one.
    VorButton *button(Result result) const { return buttons.value(result); }
    QWidget *currentPage() const { return pages->currentWidget(); }

    ExportDialog *q;
    // Set when a resume is asked for; the next time report clears it and re-enables the buttons.
    bool resumePending = false;
    SettingsProvider *settings = nullptr;
    VorStackedWidget *pages = nullptr;
    QWidget *parametersPage = nullptr;
    QWidget *progressPage = nullptr;
    QWidget *donePage = nullptr;
    VorLabel *fileNameCaption = nullptr;
    FileNameLineEdit *fileName = nullptr;
    VorLabel *folderCaption = nullptr;
    FolderLineEdit *folder = nullptr;
    VorLabel *formatCaption = nullptr;
    VorComboBox *format = nullptr;
    VorLabel *resolutionCaption = nullptr;
    VorComboBox *resolution = nullptr;
    VorLabel *qualityCaption = nullptr;
    VorComboBox *quality = nullptr;
    VorLabel *durationCaption = nullptr;
    VorComboBox *duration = nullptr;
    ProgressIndicator *indicator = nullptr;
    VorButton *turnOff = nullptr;
    QLabel *doneMessage = nullptr;
    VorLabel *titleCaption = nullptr;
    VorLineEdit *titleEdit = nullptr;
    // Footer buttons keyed by their Result value; the map stays empty until buildFooter runs.
    QMap<int, VorButton *> buttons;
    // The power-off countdown, while it runs, and the progress dialog's least width before it.
    QPointer<QTimer> countdown;
    QPointer<ProgressDialog> countdownDialog;
    int countdownMinimumWidth = 0;

    QString documentTitle;
    QString exportedFilePath;
    // Lets an explicitly set path, even an empty one, take precedence over the encoder's output
    // path.
    bool exportedFilePathSet = false;
    QString videoTitle;
    bool videoTitleSet = false;
    // True from a confirmed cancel until the encoder reports the end. While it is set, done()
    // ignores presses and the progress buttons stay disabled.
    bool cancelling = false;
    // The player's processor this dialog froze, until it is given back.
    QPointer<mediaprocessor> frozenProcessor;
    // Between the press of Export and the start, while the player lets go of its processor: the
    // window goes on answering meanwhile.
    bool startPending = false;
    int freezePolls = 0;
    // Export height divided by the player's preview height; handed to the encoder when it starts.
    float scale = 1.0f;
    // What went wrong in an export that completed all the same, for the done page.
    QString exportWarning;
};

// Appends a style-made caption label to the layout; translateUi fills in its text later.
VorLabel *ExportDialog::Private::caption(QVBoxLayout *layout)
{
    VorLabel *label = VorStyle::instance()->createLabel(1025);
    layout->addWidget(label);
    return label;
}

// The format combo must be filled and selected before fillResolutions runs, because the resolution
// list is read from the current format.
void ExportDialog::Private::buildParametersPage()
{
    const VorStyle *style = VorStyle::instance();
    parametersPage = new QWidget;
    parametersPage->setObjectName(QStringLiteral("ParametersPage"));
    auto *layout = new QVBoxLayout(parametersPage);
    layout->setContentsMargins(style->margins(4));
    layout->setSpacing(style->metric(5));

    fileNameCaption = caption(layout);
    fileName = new FileNameLineEdit(documentTitle, q);
    fileName->setObjectName(QStringLiteral("FileNameEdit"));
    layout->addWidget(fileName);
    // Export follows the file name's validity as it is typed.
    connect(fileName, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // Enter acts as Export, but only while the Export button allows it.
    connect(fileName, &QLineEdit::returnPressed, this, [this] {
        if (button(Next)->isEnabled())
            q->done(Next);
    });

    folderCaption = caption(layout);
    folder = new FolderLineEdit(FolderLineEdit::ChooseFolder, settings->get_exportDirPath());
    folder->setObjectName(QStringLiteral("FolderEdit"));
    layout->addWidget(folder);

    formatCaption = caption(layout);
    format = new VorComboBox(QSizePolicy::Expanding);
    format->setObjectName(QStringLiteral("FormatCombo"));
    const QStringList suffixes = exportExtensions();
    for (const QString &suffix : suffixes) {
        // Only mp3 gets a descriptive text; every other suffix is added with an empty one.
        format->addItem(suffix, suffix == QLatin1String("mp3")
                                    ? suffix + QLatin1Char(' ') +
                                          translated("Dialog_ExportParams", "(export audio track)")
                                    : QString());
    }
    const QString stored = settings->get_exportExtension();
    const QString fallback = SettingsProvider::defaultExportExtension();
    // The stored extension is tried first, then the default, then the first one offered. With no
    // extensions at all, nothing is selected.
    if (suffixes.contains(stored))
        format->setCurrentDataSilently(stored);
    else if (suffixes.contains(fallback))
        format->setCurrentDataSilently(fallback);
    else if (!suffixes.isEmpty())
        format->setCurrentDataSilently(suffixes.first());
    layout->addWidget(format);
    connect(format, &VorComboBox::currentDataChanged, this, [this] { fillResolutions(); });

    resolutionCaption = caption(layout);
    resolution = new VorComboBox(QSizePolicy::Expanding);
    resolution->setObjectName(QStringLiteral("ResolutionCombo"));
    layout->addWidget(resolution);
    fillResolutions();

    qualityCaption = caption(layout);
    quality = new VorComboBox(QSizePolicy::Expanding);
    quality->setObjectName(QStringLiteral("QualityCombo"));
    // Level 1 unless a preset is marked as the default; if several are marked, the last one wins.
    // The stored "ExportProfile" value takes precedence over both.
    int defaultLevel = 1;
    for (const ExportQualityPreset &preset : exportQualities()) {
        quality->addItem(preset.quality, preset.name);
        if (preset.isDefault)
            defaultLevel = preset.quality;
    }
    quality->setCurrentDataSilently(
        settings->value(QStringLiteral("ExportProfile"), defaultLevel).toInt());
    layout->addWidget(quality);

    durationCaption = caption(layout);
    duration = new VorComboBox(QSizePolicy::Expanding);
    duration->setObjectName(QStringLiteral("DurationCombo"));
    // The item data is in minutes. 0 sets no limit, because switchToProgressPage only caps the
    // total when the limit is positive.
    duration->addItem(0, translated("Dialog_ExportProgress", "Full project"));
    duration->addItem(1, translated("Dialog_ExportProgress", "First minute"));
    duration->addItem(10, translated("Dialog_ExportProgress", "First 10 minutes"));
    // The duration always starts at the full project; unlike the other choices, it is not
    // remembered.
    duration->setCurrentDataSilently(0);
    layout->addWidget(duration);
    layout->addStretch();
    pages->addWidget(parametersPage);
}

void ExportDialog::Private::buildProgressPage()
{
    const VorStyle *style = VorStyle::instance();
    progressPage = new QWidget;
    progressPage->setObjectName(QStringLiteral("ProgressPage"));
    auto *layout = new QVBoxLayout(progressPage);
    layout->setContentsMargins(style->margins(4));
    layout->setSpacing(40);
    layout->addStretch();
    indicator = new ProgressIndicator;
    indicator->setObjectName(QStringLiteral("ProgressIndicator"));
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    turnOff = style->createButton(6);
    turnOff->setObjectName(QStringLiteral("TurnOffButton"));
    // Checkable so that its state can be read when the export completes; switchToDonePage uses it
    // to choose the countdown.
    turnOff->setCheckable(true);
    layout->addWidget(turnOff, 0, Qt::AlignHCenter);
    layout->addStretch();
    pages->addWidget(progressPage);
}

void ExportDialog::Private::buildDonePage()
{
    const VorStyle *style = VorStyle::instance();
    donePage = new QWidget;
    donePage->setObjectName(QStringLiteral("DonePage"));
    auto *layout = new QVBoxLayout(donePage);
    layout->setContentsMargins(style->margins(4));
    layout->setSpacing(style->metric(5));
    doneMessage = new QLabel;
    doneMessage->setObjectName(QStringLiteral("DoneMessage"));
    doneMessage->setWordWrap(true);
    doneMessage->setFont(style->font(0, 1013));
    QPalette palette = doneMessage->palette();
    palette.setColor(QPalette::WindowText, style->textColor());
    doneMessage->setPalette(palette);
    layout->addWidget(doneMessage);
    layout->addStretch();
    layout->addSpacing(layout->spacing());
    titleCaption = caption(layout);
    titleCaption->setObjectName(QStringLiteral("TitleCaption"));
    // The services take titles of up to 255 characters.
    titleEdit = style->createLineEdit(22, 255);
    titleEdit->setObjectName(QStringLiteral("TitleEdit"));
    layout->addWidget(titleEdit);
    // The title field stays hidden until the first Youtube press on the done page.
    titleCaption->hide();
    titleEdit->hide();
    pages->addWidget(donePage);
}

// Creates one button for each key of the Result enum. Each is named after its key and registered
// with the dialog under that key's value, so its clicks reach done(). The buttons are then laid
// out as a row with the open-folder button under it.
void ExportDialog::Private::buildFooter()
{
    const VorStyle *style = VorStyle::instance();
    const QMetaEnum results = QMetaEnum::fromType<ExportDialog::Result>();
    for (int i = 0; i < results.keyCount(); ++i) {
        VorButton *b = style->createButton(1);
        b->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        b->setObjectName(QLatin1String(results.key(i)) + QStringLiteral("Button"));
        q->addButton(results.value(i), b);
        buttons.insert(results.value(i), b);
    }
    QHBoxLayout *footer = q->footerLayout();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(footer->spacing());
    for (Result r : {Cancel, Next, Back, Gdrive, Youtube, Dropbox})
        row->addWidget(button(r));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style->metric(1013));
    column->addLayout(row);
    column->addWidget(button(OpenFolder));
    // Deleting a layout item that holds a widget leaves the widget alive, so the buttons end up
    // only in the new column.
    while (QLayoutItem *item = footer->takeAt(0))
        delete item;
    footer->addLayout(column);

    button(Next)->setBackgroundColor(style->stateColors(3));
    button(Youtube)->setBackgroundColor(style->stateColors(1001));
    button(Dropbox)->setBackgroundColor(style->stateColors(1000));
    // The parameters page starts with only Cancel and Next showing.
    for (Result r : {Back, Gdrive, Youtube, Dropbox, OpenFolder})
        button(r)->hide();
}

// An aspect named "a:b" gives the key "ExportSizeFor_a_b".
QString ExportDialog::Private::sizeSettingsKey(double aspectRatio) const
{
    return QStringLiteral("ExportSizeFor_") +
           Enums::aspectToString(aspectRatio).replace(QLatin1Char(':'), QLatin1Char('_'));
}

void ExportDialog::Private::fillResolutions()
{
    // Read before clear(): a format change keeps the chosen size whenever the new list offers it.
    QVariant remembered = resolution->currentData();
    resolution->clear();
    QSize selected;
    QSize fallback;
    Document *document = exportedDocument();
    const double aspect = document ? document->aspectRatio() : 16.0 / 9.0;
    // On the first fill the combo has no data yet, so the size remembered for this aspect is used
    // instead.
    if (!remembered.isValid())
        remembered = settings->value(sizeSettingsKey(aspect), QSize());
    for (const ExportSizePreset &preset : exportSizes(aspect, format->currentData().toString())) {
        if (remembered.isValid() && remembered.toSize() == preset.size)
            selected = preset.size;
        // The text is the name and the size joined by '|'. For example, a preset named N of
        // 1280x720 gives "N|1280x720", and the separator splits this into primary and secondary
        // text.
        VorButton *item = resolution->addItem(preset.size, QStringLiteral("%1%2%3x%4")
                                                               .arg(preset.name)
                                                               .arg(QLatin1Char('|'))
                                                               .arg(preset.size.width())
                                                               .arg(preset.size.height()));
        item->setTextSeparator(QLatin1Char('|'));
        if (preset.isDefault)
            fallback = preset.size;
    }
    resolution->setTextSeparator(QLatin1Char('|'));
    resolution->setSecondaryTextPosition(1);
    // When neither the current nor the remembered size is offered, the preset marked as default is
    // chosen. Without one, an empty size is chosen.
    resolution->setCurrentDataSilently(selected.isEmpty() ? fallback : selected);
}

// For a name "clip.MP4" with format mp4, the case-insensitive check drops the typed suffix and
// returns "clip.mp4" in the chosen folder. An empty name or folder falls back to the default name
// or the desktop.
QString ExportDialog::Private::outputFilePath() const
{
    QString extension = format->currentData().toString();
    if (extension.isEmpty())
        extension = SettingsProvider::defaultExportExtension();
    extension.prepend(QLatin1Char('.'));
    QString name = fileName->text();
    if (name.isEmpty())
        name = FileNameLineEdit::defaultName();
    // Only a trailing suffix is the format's: "a.mp4b.mp4" keeps its inner ".mp4".
    if (name.endsWith(extension, Qt::CaseInsensitive))
        name.chop(extension.size());
    QString directory = folder->path();
    if (directory.isEmpty())
        directory = defaultExportFolder();
    return QDir(directory).filePath(name + extension);
}

// On the parameters page, Export needs a non-empty, valid name. On the progress page, Next reads
// Pause or Resume from the encoder's state, and both buttons are enabled only while the encoder
// runs and no cancel is under way. The done page is left alone.
void ExportDialog::Private::updateButtons()
{
    if (currentPage() == parametersPage) {
        button(Cancel)->setText(translated("Dialog_ExportParams", "Cancel"));
        button(Next)->setText(translated("Dialog_ExportParams", "Export"));
        button(Cancel)->setEnabled(true);
        button(Next)->setEnabled(!fileName->text().isEmpty() && fileName->isValid());
    } else if (currentPage() == progressPage) {
        mediaencoder *encoder = mediaencoder::instance();
        button(Cancel)->setText(translated("Dialog_ExportProgress", "Cancel"));
        const bool paused = encoder->isPaused();
        button(Next)->setText(paused ? translated("Dialog_ExportProgress", "Resume")
                                     : translated("Dialog_ExportProgress", "Pause"));
        indicator->setPaused(paused);
        const bool running = encoder->isRunning() && !cancelling;
        button(Cancel)->setEnabled(running);
        button(Next)->setEnabled(running);
    }
}

// Returns true at once when nothing exists at the path. Otherwise answer 2 is the second button,
// "Replace"; "No" or closing the box keeps the parameters page. Names are escaped because the box
// shows rich text.
bool ExportDialog::Private::confirmReplace(const QString &path)
{
    const QFileInfo target(path);
    if (!target.exists())
        return true;
    const QString message =
        translated("Dialog_ExportParams", "The file %1 already exists in %2. Replace it?")
            .arg(VorLabel::plainToHtml(target.fileName()),
                 VorLabel::plainToHtml(QDir::toNativeSeparators(target.absolutePath())));
    const int answer = VorUi::instance()->messageBox(
        message, translated("Dialog_ExportParams", "Export video"), VorUi::Question,
        translated("Dialog_ExportParams", "No"), translated("Dialog_ExportParams", "Replace"),
        QString(), nullptr, QString(), q);
    return answer == 2;
}

void ExportDialog::Private::switchToProgressPage()
{
    qCInfo(lcExport) << "Switch to ExportProgress page";
    Document *document = exportedDocument();
    Document *doc = document;
    const double aspect = doc ? doc->aspectRatio() : 16.0 / 9.0;
    // The choices are stored before the export starts, so they are remembered even if it fails.
    settings->set_exportDirPath(folder->path());
    if (settings->get_exportExtension() != format->currentData().toString())
        settings->set_exportExtension(format->currentData().toString());
    // Stored per aspect ratio, under the same key fillResolutions reads.
    settings->setValue(sizeSettingsKey(aspect), resolution->currentData());
    settings->setValue(QStringLiteral("ExportProfile"), quality->currentData().toInt());

    mediaencoder *encoder = mediaencoder::instance();
    // Queued, so every slot runs in this object's thread whichever thread emits.
    connect(
        encoder, &mediaencoder::started, this, [this] { updateButtons(); }, Qt::QueuedConnection);
    connect(
        encoder, &mediaencoder::paused, this, [this] { updateButtons(); }, Qt::QueuedConnection);
    connect(
        encoder, &mediaencoder::completed, this, [this] { onCompleted(); }, Qt::QueuedConnection);
    // The dialog closes itself only after the encoder confirms the cancel.
    connect(
        encoder, &mediaencoder::canceled, this,
        [this] {
            releasePlayer();
            q->close();
        },
        Qt::QueuedConnection);
    connect(encoder, &mediaencoder::estimate, indicator, &ProgressIndicator::setEstimate,
            Qt::QueuedConnection);
    connect(
        encoder, &mediaencoder::currentTime, this,
        [this](qlonglong ticks) { onCurrentTime(ticks); }, Qt::QueuedConnection);
    connect(
        encoder, &mediaencoder::error, this, [this](const QString &message) { onError(message); },
        Qt::QueuedConnection);
    // Sent just before the completion: the done page tells it instead of a plain success.
    connect(
        encoder, &mediaencoder::warning, this,
        [this](const QString &message) { exportWarning = message; }, Qt::QueuedConnection);

    const qint64 limit = duration->currentData().toLongLong() * kTicksPerMinute;
    const QSize size = resolution->currentData().toSize();
    encoder->setDocument(doc);
    encoder->setOutputPath(outputFilePath());
    encoder->setSize(size);
    encoder->setQuality(quality->currentData().toInt());
    encoder->setUseHardwareEncoder(settings->get_useHardwareEncoder());
    encoder->setDurationLimit(limit);

    scale = 1.0f;
    // For example, an export 1080 high with a 540-high preview gives 2.0. Without a player, or
    // with a null preview size, the scale stays 1.0.
    Player *player = exportUi() ? exportUi()->player() : nullptr;
    if (player && !player->previewSize().isNull())
        scale = float(size.height()) / float(player->previewSize().height());

    indicator->setCancelling(false);
    // A negative duration counts as 0, and a positive limit caps the total. For example, a
    // 15-minute project with "First 10 minutes" gets a total of 6,000,000,000 ticks.
    quint64 total = doc ? quint64(std::max<qint64>(0, doc->graphicalDuration().ticks())) : 0;
    if (limit > 0 && quint64(limit) < total)
        total = quint64(limit);
    indicator->setTotal(total);
    indicator->setPaused(false);

    button(Next)->setBackgroundColor(VorStyle::instance()->stateColors(1));
    pages->setCurrentWidget(progressPage);
    updateButtons();
    // The minimize button is shown only while exporting.
    q->setMinimizeButtonVisible(true);
    q->setTitle(QString());

    // Kept in a QPointer so that releasePlayer can give the processor back after completion,
    // error, cancel, close or destruction.
    if (mediaprocessor *processor = player ? player->mediaProcessor() : nullptr) {
        processor->freeze();
        frozenProcessor = processor;
    }
    startPending = true;
    freezePolls = 0;
    // Starts at once when there is no processor or it is already frozen.
    startWhenFrozen();
}

// Polls every 10 ms, at most 400 times, which is about 4 seconds, then starts anyway with a
// warning. It returns early once closeEvent has cleared startPending. If the processor is
// destroyed meanwhile, the QPointer turns null and the start goes ahead.
void ExportDialog::Private::startWhenFrozen()
{
    if (!startPending)
        return;
    // The player's processor lets go on its own thread: asked again from the event loop, never
    // waited for here.
    if (frozenProcessor && !frozenProcessor->isFrozen() && freezePolls < kFreezePolls) {
        ++freezePolls;
        QTimer::singleShot(10, this, [this] { startWhenFrozen(); });
        return;
    }
    if (frozenProcessor && !frozenProcessor->isFrozen())
        qCWarning(lcExport) << "Can't freeze mediaprocessor for encoding!!!";
    startPending = false;
    mediaencoder *encoder = mediaencoder::instance();
    encoder->setScaleFactor(scale);
    // The Dx11 setting gives 11; any other setting gives 9.
    encoder->setDecodingEngine(settings->get_decoderEngine() == UiEnums::DecoderEngine::Dx11 ? 11
                                                                                             : 9);
    encoder->start();
    updateButtons();
}

QString ExportDialog::Private::doneText() const
{
    // A warning replaces the success text, and the warning follows after a blank line.
    if (!exportWarning.isEmpty())
        return translated("Dialog_ExportDone",
                          "Your new video was created, but not as the project shows it.") +
               QStringLiteral("\n\n") + exportWarning;
    return translated("Dialog_ExportDone",
                      "Congratulations your new video was created and prepared for uploading");
}

// The encoder's paused signal updates the buttons on a pause. On a resume, the first time report
// after it does.
void ExportDialog::Private::onCurrentTime(qlonglong ticks)
{
    indicator->setCurrentTime(ticks);
    if (resumePending) {
        resumePending = false;
        updateButtons();
    }
}

// Both buttons stay disabled until the encoder confirms: through its paused signal, or through the
// first time report after a resume.
void ExportDialog::Private::pauseOrResume()
{
    mediaencoder *encoder = mediaencoder::instance();
    if (!encoder->isRunning())
        return;
    button(Cancel)->setEnabled(false);
    button(Next)->setEnabled(false);
    if (encoder->isPaused()) {
        resumePending = true;
        encoder->start();
    } else {
        encoder->pause();
    }
}

void ExportDialog::Private::onError(const QString &message)
{
    if (!message.isEmpty())
        VorUi::instance()->messageBox(message, QString(), VorUi::Info, QString(), QString(),
                                      QString(), nullptr, QString(), q);
    // A failed write only pauses the export: the player stays frozen until it ends.
    if (!mediaencoder::instance()->isRunning())
        releasePlayer();
    // If the encoder is still running, this close goes to closeEvent, which asks about cancelling
    // instead of closing.
    q->close();
}

void ExportDialog::Private::onCompleted()
{
    // The player is given back even when the completion belongs to a cancelled export.
    releasePlayer();
    // A completion that arrives after a confirmed cancel belongs to the cancelled export.
    if (cancelling)
        return;
    switchToDonePage();
}

// Can be called any number of times: after the first call the pointer is null.
void ExportDialog::Private::releasePlayer()
{
    if (frozenProcessor)
        frozenProcessor->unfreeze();
    frozenProcessor = nullptr;
}

// The turn-off box is unchecked before endCountdown calls this, so the second call shows the done
// page instead of starting another countdown.
void ExportDialog::Private::switchToDonePage()
{
    if (turnOff->isChecked())
        startCountdown();
    else
        showDonePage();
}

// Also brings the page back from the upload-title view when Back is pressed. The message text is
// changed here only for a warning; otherwise it keeps the text translateUi set.
void ExportDialog::Private::showDonePage()
{
    qCInfo(lcExport) << "Switch to ExportDone page";
    const VorStyle *style = VorStyle::instance();
    q->setMinimizeButtonVisible(false);
    button(Youtube)->setText(translated("Dialog_ExportDone", "Youtube"));

    pages->setCurrentWidget(donePage);
    q->setTitle(translated("Dialog_ExportDone", "Your new video was created!"));
    if (!exportWarning.isEmpty())
        doneMessage->setText(doneText());
    // The stack follows the done page's height alone.
    parametersPage->setFixedHeight(0);
    progressPage->setFixedHeight(0);
    titleCaption->hide();
    titleEdit->hide();
    pages->updateGeometry();

    // Only the upload and open-folder buttons remain on the done page.
    for (Result r : {Cancel, Next, Back})
        button(r)->hide();
    for (Result r : {Gdrive, Youtube, Dropbox, OpenFolder})
        button(r)->show();

    // The height is animated to the layout's hint, which now follows the done page alone.
    VorWindow::setGeometryAnimated(q, QRect(q->pos(), QSize(q->width(), q->sizeHint().height())),
                                   true, style->metric(14), false);
    notifyExported(false);
}

// Without a progress dialog, the box is unchecked and the done page shows at once. Otherwise the
// shared dialog counts from 0 to kShutdownSeconds, and its title shows the seconds left.
void ExportDialog::Private::startCountdown()
{
    qCInfo(lcExport) << "Begin turn off PC countdown";
    Ui *ui = exportUi();
    ProgressDialog *progress = ui ? ui->progressDialog() : nullptr;
    if (!progress) {
        turnOff->setChecked(false);
        showDonePage();
        return;
    }
    countdownDialog = progress;
    progress->reset();
    progress->setPauseButtonVisible(false);
    progress->setRange(0, kShutdownSeconds);
    progress->setValue(0);
    progress->setTitle(
        translated("Dialog_ExportProgress", "Shutdown in %1 sec").arg(kShutdownSeconds));
    // Saved before widening, so releaseCountdownWidth can restore it.
    countdownMinimumWidth = progress->minimumWidth();

    // Parented to the dialog so it goes with it; ticks once a second.
    countdown = new QTimer(q);
    countdown->setObjectName(QStringLiteral("ShutdownCountdown"));
    countdown->setInterval(1000);
    connect(countdown, &QTimer::timeout, this, [this] { countdownTick(); });
    connect(progress, &ProgressDialog::cancelClicked, countdown, [this] {
        // The timer waits for its deletion after the end: a late cancel finds nothing to end.
        if (!countdownDialog)
            return;
        countdownDialog->finishProgress(0);
        // The cancel mark would stop the next user of the shared dialog (a project load).
        countdownDialog->reset();
        endCountdown();
    });
    // Brings the main window forward so the countdown can be seen and cancelled.
    notifyExported(true);
    progress->startProgress();
    // The window's layout owns its maximum size, so the extra room is held as its least width.
    progress->setMinimumWidth(countdownMinimumWidth + kCountdownExtraWidth);
    countdown->start();
}

// Each tick adds 1 to the value, and the title shows the maximum minus the value: at value 1 it
// reads 14. The tick after value 15 goes past the maximum, so the power-off is requested one
// second after the title reads 0.
void ExportDialog::Private::countdownTick()
{
    ProgressDialog *progress = countdownDialog;
    if (!progress) {
        endCountdown();
        return;
    }
    const int next = progress->value() + 1;
    if (next <= progress->maximum()) {
        progress->setValue(next);
        progress->setTitle(translated("Dialog_ExportProgress", "Shutdown in %1 sec")
                               .arg(progress->maximum() - next));
        return;
    }
    progress->finishProgress(0);
    if (countdown)
        countdown->stop();
    // On success the quit handler runs, or without one the windows close and the event loop exits.
    // On failure the done page returns with an alert.
    if (shutdownWindows()) {
        if (quitHandler()) {
            quitHandler()();
        } else {
            QApplication::closeAllWindows();
            QCoreApplication::exit(0);
        }
        return;
    }
    endCountdown();
    // The user left the computer to turn off: they learn why it did not.
    VorUi::instance()->messageBox(
        translated("Dialog_ExportDone", "The computer could not be turned off."), QString(),
        VorUi::Alert, translated("Dialog_ExportDone", "OK"), QString(), QString(), nullptr,
        QString(), q);
}

// The width must be released before the dialog pointer is cleared, because releaseCountdownWidth
// needs that pointer. The box must be unchecked before switchToDonePage, or that call would start
// the countdown again.
void ExportDialog::Private::endCountdown()
{
    if (countdown) {
        countdown->stop();
        countdown->deleteLater();
    }
    countdown = nullptr;
    releaseCountdownWidth();
    countdownDialog = nullptr;
    turnOff->setChecked(false);
    switchToDonePage();
}

void ExportDialog::Private::releaseCountdownWidth()
{
    if (!countdownDialog)
        return;
    // Lifts any maximum width and restores the least width saved at the start.
    countdownDialog->setMaximumWidth(QWIDGETSIZE_MAX);
    countdownDialog->setMinimumWidth(countdownMinimumWidth);
}

// During a countdown, this brings the main window forward. After a plain export, it shows an
// escaped notification, which Ui may show only when the window is inactive.
void ExportDialog::Private::notifyExported(bool countdown)
{
    VorWindow *window = VorUi::instance() ? VorUi::instance()->mainWindow() : nullptr;
    if (!window)
        return;
    if (countdown) {
        window->showAndActivate(VorWindow::NoChange, true);
        return;
    }
    if (Ui *ui = exportUi())
        ui->notifyIfInactive(VorLabel::plainToHtml(translated(
            "Dialog_ExportDone", "Your video was exported!\nClick to view available options...")));
}

bool ExportDialog::Private::shutdownWindows()
{
    // Nothing of the user's work may be lost with the computer: the project and the settings
    // reach the disk first. The dialog kept autosave off while it ran.
    if (Application *app = Application::instance()) {
        // Autosave is allowed just for this save, then put back to how it was.
        const bool suspended = app->isAutosaveSuspended();
        app->setAutosaveSuspended(false);
        app->saveCurrentDocument();
        app->setAutosaveSuspended(suspended);
    }
    settings->sync();
    // The saves are written on their own thread: they end before the computer does.
    plat::files::DiskWriter::instance()->flush();
    QString error;
    const plat::Result result = plat::shell::powerOff()->request(&error);
    // A failed request is logged with its text and returns false; the countdown's caller then
    // shows the done page.
    if (plat::failed(result)) {
        qCWarning(lcExport).noquote()
            << QStringLiteral("PowerOff failed:") << plat::resultText(result) << error;
        return false;
    }
    qCInfo(lcExport) << "Request shutdown ok";
    return true;
}

// The window grows by the caption, the edit and two spacings, and shrinks by the open-folder
// button and its footer spacing, because that button is hidden.
void ExportDialog::Private::showUploadTitle()
{
    const VorStyle *style = VorStyle::instance();
    auto *doneLayout = static_cast<QVBoxLayout *>(donePage->layout());
    const int height = q->height() + 2 * doneLayout->spacing() + titleCaption->sizeHint().height() +
                       titleEdit->sizeHint().height() - button(OpenFolder)->sizeHint().height() -
                       q->footerLayout()->spacing();
    VorWindow::setGeometryAnimated(q, QRect(q->pos(), QSize(q->width(), height)), true,
                                   style->metric(14), true);

    button(Gdrive)->hide();
    button(Dropbox)->hide();
    button(Back)->show();
    button(OpenFolder)->hide();
    titleCaption->show();
    titleEdit->show();

    // The file name is offered as the title, all selected, so typing replaces it.
    titleEdit->setText(fileName->text());
    titleEdit->selectAll();
    titleEdit->setFocus();
    button(Youtube)->setText(translated("Dialog_ExportDone", "Upload"));
}

bool ExportDialog::Private::askCancel()
{
    mediaencoder *encoder = mediaencoder::instance();
    Ui *ui = exportUi();
    if (ui)
        ui->setDialogPolishEnabled(false);
    // The encoder is paused while the question is open; a No resumes it only if it was running
    // before.
    const bool wasPaused = encoder->isPaused();
    if (!wasPaused)
        encoder->pause();
    const int answer = VorUi::instance()->messageBox(
        translated("Dialog_ExportProgress", "Do you really want to cancel encoding process?"),
        translated("Dialog_ExportProgress", "Cancel export?"), VorUi::Question,
        translated("Dialog_ExportProgress", "No"), translated("Dialog_ExportProgress", "Yes"),
        QString(), nullptr, QString(), q);
    if (answer == 2) {
        cancelling = true;
        button(Cancel)->setEnabled(false);
        button(Next)->setEnabled(false);
        indicator->setCancelling(true);
        // User input is left out, so no press can reach the dialog before the cancel is issued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        encoder->start();
        if (!encoder->cancel()) {
            // Too late: the new file is already at its place, and its completion follows.
            cancelling = false;
            indicator->setCancelling(false);
        }
    } else if (!wasPaused) {
        resumePending = true;
        encoder->start();
    } else {
        updateButtons();
    }
    // The polish toggle is restored after every answer.
    if (ui)
        ui->setDialogPolishEnabled(true);
    // Returns false in every branch, so the close stays refused. The dialog closes later, from the
    // encoder's canceled signal.
    return false;
}

// The pages must exist before polishDialog and buildFooter run. translateUi comes after the footer
// so the buttons get their texts.
ExportDialog::ExportDialog(const QString &documentTitle, QWidget *parent)
    : VorDialog(MinimizeButton, parent), d(new Private(this))
{
    setObjectName(QStringLiteral("ExportDialog"));
    d->documentTitle = documentTitle;
    d->settings = SettingsProvider::instance();

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->pages = new VorStackedWidget;
    d->pages->setObjectName(QStringLiteral("ExportPages"));
    layout->addWidget(d->pages);
    d->buildParametersPage();
    d->buildProgressPage();
    d->buildDonePage();
    d->pages->setCurrentWidget(d->parametersPage);

    setMinimizeButtonVisible(false);
    if (Ui *ui = exportUi())
        ui->polishDialog(this);
    d->buildFooter();
    translateUi();
    // Room for the tallest page, not only the polished minimum.
    resize(size().expandedTo(sizeHint()));
}

// A running countdown is ended and its width restored; then the player is released before the
// Private and its connections go.
ExportDialog::~ExportDialog()
{
    // A countdown the dialog takes with it leaves no progress dialog behind.
    if (d->countdownDialog) {
        d->countdownDialog->finishProgress(0);
        d->releaseCountdownWidth();
    }
    d->releasePlayer();
    delete d;
}

QString ExportDialog::documentTitle() const
{
    return d->documentTitle;
}

// Returns empty unless the path's suffix, lowercased so ".MP4" matches "mp4", is an export
// extension and the path names a regular file.
QString ExportDialog::exportedFilePath() const
{
    const QString path =
        d->exportedFilePathSet ? d->exportedFilePath : mediaencoder::instance()->outputPath();
    // What is uploaded or shown must be the export's own kind of file, and a regular one.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (path.isEmpty() || !exportExtensions().contains(suffix) || !plat::files::isRegularFile(path))
        return QString();
    return path;
}

// Affects every ExportDialog, because the handler is one shared static.
void ExportDialog::setQuitHandler(QuitHandler handler)
{
    quitHandler() = std::move(handler);
}

// An explicitly set title takes precedence over the edit's text.
QString ExportDialog::videoTitle() const
{
    return d->videoTitleSet ? d->videoTitle : d->titleEdit->text();
}

void ExportDialog::setExportedFilePath(const QString &path)
{
    d->exportedFilePath = path;
    d->exportedFilePathSet = true;
}

void ExportDialog::setVideoTitle(const QString &title)
{
    d->videoTitle = title;
    d->videoTitleSet = true;
}

QString ExportDialog::outputFilePath() const
{
    return d->outputFilePath();
}

// On the parameters page, only an enabled Next with a confirmed or unneeded replace moves on;
// results other than Next and Cancel are ignored. On the progress page, presses count only while
// the encoder runs and no cancel is pending. On the done page, the first Youtube press opens the
// title field, and the second ends the dialog with Youtube.
void ExportDialog::done(int result)
{
    QWidget *page = d->currentPage();
    if (page == d->parametersPage) {
        if (result == Next) {
            if (d->button(Next)->isEnabled() && d->confirmReplace(d->outputFilePath()))
                d->switchToProgressPage();
        } else if (result == Cancel) {
            VorDialog::done(result);
        }
    } else if (page == d->progressPage) {
        if (!mediaencoder::instance()->isRunning() || d->cancelling)
            return;
        if (result == Next)
            d->pauseOrResume();
        else if (result == Cancel)
            VorDialog::done(result);
    } else if (page == d->donePage) {
        if (result == Youtube && d->titleEdit->isHidden())
            d->showUploadTitle();
        else if (result == Back)
            d->showDonePage();
        else
            VorDialog::done(result);
    }
}

void ExportDialog::closeEvent(QCloseEvent *event)
{
    // Cleared so that a poll still queued in startWhenFrozen does not start the encoder after the
    // close.
    if (d->startPending) {
        // Closed before the export started: it never will.
        d->startPending = false;
        d->releasePlayer();
    }
    // A running export is never closed outright: the close becomes a cancel question, and it is
    // not asked again while a cancel is pending.
    if (d->currentPage() == d->progressPage && mediaencoder::instance()->isRunning()) {
        event->ignore();
        if (!d->cancelling)
            d->askCancel();
        return;
    }
    VorDialog::closeEvent(event);
}

void ExportDialog::translateUi()
{
    VorDialog::translateUi();
    const char *params = "Dialog_ExportParams";
    const char *progress = "Dialog_ExportProgress";
    const char *doneContext = "Dialog_ExportDone";
    setTitle(translated(params, "Export video"));
    d->fileNameCaption->setText(translated(params, "Filename"));
    d->folderCaption->setText(translated(params, "Save to"));
    d->formatCaption->setText(translated(params, "Format"));
    d->resolutionCaption->setText(translated(params, "Resolution"));
    d->qualityCaption->setText(translated(params, "Quality"));
    d->durationCaption->setText(translated(params, "Export duration"));
    d->folder->setButtonToolTip(translated(params, "Select path to export videos"));
    d->indicator->setTexts(translated(progress, "Estimated time"),
                           translated(progress, "Claculating..."), translated(progress, "Paused"),
                           translated(progress, "Cancelling..."));
    d->turnOff->setText(translated(progress, "Turn off PC when finished"));
    d->doneMessage->setText(d->doneText());
    d->titleCaption->setText(translated(doneContext, "Title"));
    // The guard skips the button texts when this runs before buildFooter has created the buttons.
    // updateButtons then sets the texts of Cancel and Next for the current page.
    if (!d->buttons.isEmpty()) {
        d->button(Gdrive)->setText(translated(doneContext, "Gdrive"));
        d->button(Dropbox)->setText(translated(doneContext, "Dropbox"));
        d->button(OpenFolder)->setText(translated(doneContext, "Open folder"));
        d->button(Back)->setText(translated(doneContext, "Back"));
        d->updateButtons();
    }
}
