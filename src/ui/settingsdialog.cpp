/*
 * Builds the settings dialog: five lists (language, autosave, audio device, preview quality,
 * decoder engine) and four check boxes, filled from the settings provider, with fixed defaults
 * when the provider is null. Items are added with empty texts, and retranslate labels them;
 * translateUi runs it at construction and whenever the dialog is translated again. A clicked
 * language is applied at once, while the other values are written only when done receives index 1,
 * and are then saved and synced. Each construction also writes a metrics line telling whether it
 * is the first opening in the run.
 */
#include "ui/settingsdialog.h"

#include "core/core.h"
#include "core/mfhelper.h"
#include "metrics/metricsender.h"
#include "metrics/metricsmessagehandler.h"
#include "platform/sysinfo/sysinfo.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vortranslator.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaEnum>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The translation context, the same string the constructor uses as the object name.
const char kContext[] = "Dialog_Settings";
// Data of the first audio item, and the fallback when there are no settings.
const QString kDefaultDevice = QStringLiteral("default");
constexpr int kCaptionLabelType = 1025;
constexpr int kCancelButtonType = 1;
constexpr int kOkButtonType = 3;
constexpr int kCheckBoxType = 6;
// The popup exactly as wide as the list.
constexpr int kPopupAsWideAsList = 2;

// A non-negative n selects the plural form and fills "%n".
QString trSettings(const char *text, int n = -1)
{
    return QCoreApplication::translate(kContext, text, nullptr, n);
}

// metricLine("set", "1") logs "\nset\t1\t\r"; noquote keeps the text as given.
void metricLine(const QString &name, const QString &value, const QString &extra = QString())
{
    qCInfo(metricsCore).noquote() << QStringLiteral("\n%1\t%2\t%3\r").arg(name, value, extra);
}

template <typename Enum> QString keyName(Enum value)
{
    // For a value that is not a key of the enumeration, valueToKey gives null, which becomes an
    // empty string.
    return QLatin1String(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// Every key of the enumeration in declaration order.
template <typename Enum> QList<int> enumValues()
{
    // The values come in declaration order, which is also the order of the list items.
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    QList<int> values;
    for (int i = 0; i < meta.keyCount(); ++i)
        values << meta.value(i);
    return values;
}

// A list's current data as the enumeration; data that does not convert gives 0.
template <typename Enum> Enum currentEnum(const VorComboBox *list)
{
    bool ok = false;
    const int value = list->currentData().toInt(&ok);
    return Enum(ok ? value : 0);
}

} // namespace

// True until the first dialog is constructed, then false for the rest of the run.
bool SettingsDialog::firstOpening = true;

// settings may be null, and every use of it checks for null first.
class SettingsDialog::Private : public QObject
{
public:
    // The provider is fetched once, when the private part is built.
    explicit Private(SettingsDialog *dialog) : q(dialog), settings(SettingsProvider::instance()) {}

    QVBoxLayout *createGeneralPageLayout();
    void applyChanges();
    void retranslate();
    void onLanguageClicked();
    VorComboBox *addList(QVBoxLayout *layout, VorLabel **caption, const char *name);
    VorButton *addCheckBox(QVBoxLayout *layout, bool checked);

    SettingsDialog *q;
    SettingsProvider *settings;
    VorButton *cancelButton = nullptr;
    VorButton *okButton = nullptr;
    VorLabel *languageLabel = nullptr;
    VorComboBox *languageList = nullptr;
    VorLabel *autosaveLabel = nullptr;
    VorComboBox *autosaveList = nullptr;
    VorLabel *audioDeviceLabel = nullptr;
    VorComboBox *audioDeviceList = nullptr;
    VorLabel *previewQualityLabel = nullptr;
    VorComboBox *previewQualityList = nullptr;
    VorLabel *decoderEngineLabel = nullptr;
    VorComboBox *decoderEngineList = nullptr;
    VorButton *updateCheckBox = nullptr;
    VorButton *statisticsCheckBox = nullptr;
    VorButton *hardwareDecoderCheckBox = nullptr;
    VorButton *hardwareEncoderCheckBox = nullptr;
};

// The caption is returned through caption so that retranslate can set its text later; the list is
// named for lookup and expands to the available width.
VorComboBox *SettingsDialog::Private::addList(QVBoxLayout *layout, VorLabel **caption,
                                              const char *name)
{
    *caption = VorStyle::instance()->createLabel(kCaptionLabelType, q);
    layout->addWidget(*caption);
    auto *list = new VorComboBox(QSizePolicy::MinimumExpanding, kPopupAsWideAsList, q);
    list->setObjectName(QLatin1String(name));
    layout->addWidget(list);
    return list;
}

VorButton *SettingsDialog::Private::addCheckBox(QVBoxLayout *layout, bool checked)
{
    VorButton *box = VorStyle::instance()->createButton(kCheckBoxType, nullptr, q);
    // The initial state is set without a signal, so it is not taken as a user change.
    box->setCheckedNoSignal(checked);
    layout->addWidget(box);
    return box;
}

// Widgets are added in the order they appear. Each list is filled by data value, and its texts
// come later from retranslate.
QVBoxLayout *SettingsDialog::Private::createGeneralPageLayout()
{
    const VorStyle *style = VorStyle::instance();
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(style->margins(4));
    layout->setSpacing(style->metric(5));

    languageList = addList(layout, &languageLabel, "LanguageList");
    autosaveList = addList(layout, &autosaveLabel, "AutosaveList");
    audioDeviceList = addList(layout, &audioDeviceLabel, "AudioDeviceList");
    previewQualityList = addList(layout, &previewQualityLabel, "PreviewQualityList");
    decoderEngineList = addList(layout, &decoderEngineLabel, "DecoderEngineList");

    // With no provider, the update check and both hardware boxes default to checked.
    const bool updateChecks = settings ? settings->updateCheckerEnabled() : true;
    updateCheckBox = addCheckBox(layout, updateChecks);
    statisticsCheckBox = addCheckBox(layout, MetricSender::isEnabled());
    // The setting stores whether to use the software decoder, so the box shows its inverse.
    hardwareDecoderCheckBox = addCheckBox(layout, settings ? !settings->get_useSoftDecoder() : true);
    hardwareEncoderCheckBox =
        addCheckBox(layout, settings ? settings->get_useHardwareEncoder() : true);
    layout->addStretch();

    // The language list mirrors the translator's table; its entries show the language names.
    VorApplication *app = VorApplication::instance();
    if (VorTranslator *translator = app ? app->translator() : nullptr) {
        // The list shows the translator's locale column.
        languageList->setModel(translator, VorTranslator::localeColumn());
        const QString locale =
            settings ? settings->localeName() : VorSettings::defaultLocaleName();
        {
            // Blocked so that setting the initial entry is not reported as a choice.
            const QSignalBlocker blocker(languageList);
            languageList->setCurrentIndex(translator->indexOfLocale(locale));
        }
        if (settings) {
            // Keeps the list in step when the locale changes elsewhere, blocked so that the update
            // does not feed back.
            connect(settings, &VorSettings::localeNameChanged, q,
                    [this, translator](const QString &name) {
                        const QSignalBlocker blocker(languageList);
                        languageList->setCurrentIndex(translator->indexOfLocale(name));
                    });
        }
        // itemClicked rather than an index change, so only a user's click applies a language.
        connect(languageList, &VorComboBox::itemClicked, q, [this] { onLanguageClicked(); });
    }

    for (int value : enumValues<UiEnums::AutosaveInterval>())
        autosaveList->addItem(value, QString());
    // Every 5 minutes is the default when there are no settings.
    autosaveList->setCurrentDataSilently(
        int(settings ? settings->get_autosaveInterval() : UiEnums::AutosaveInterval::Every_5_mins));

    audioDeviceList->addItem(kDefaultDevice, QString());
    QHash<QString, QString> devices;
    // Fills a map from device id to display name; the ids become item data and the names the
    // texts.
    mfhelper::enumerateAudioRenderDevices(&devices);
    QStringList ids = devices.keys();
    // The hash has no order of its own; the list keeps one from run to run.
    std::sort(ids.begin(), ids.end());
    for (const QString &id : qAsConst(ids))
        audioDeviceList->addItem(id, devices.value(id));
    const QString device = settings ? settings->get_audioRenderDevice() : kDefaultDevice;
    // A device of another machine or one unplugged since stays stored, but is not offered.
    if (device == kDefaultDevice || devices.contains(device))
        audioDeviceList->setCurrentDataSilently(device);

    for (int value : enumValues<UiEnums::PreviewQuality>())
        previewQualityList->addItem(value, QString());
    previewQualityList->setCurrentDataSilently(
        int(settings ? settings->get_previewQuality() : UiEnums::PreviewQuality::Normal));

    // Without a core, caps is 0 and no decoder engine is offered.
    const quint32 caps = core::instance() ? core::instance()->caps() : 0;
    for (UiEnums::DecoderEngine engine :
         availableDecoderEngines(caps, plat::sysinfo::kNewestWindowsBehaviour))
        decoderEngineList->addItem(int(engine), QString());
    decoderEngineList->setCurrentDataSilently(
        int(settings ? settings->get_decoderEngine() : UiEnums::DecoderEngine::Dx9));
    return layout;
}

// Applies the clicked language and logs the change as two-letter codes. Switching from "en_US" to
// "de_DE" logs "\nchlan\tde\ten\r". With no settings or no locale data, nothing changes.
void SettingsDialog::Private::onLanguageClicked()
{
    if (!settings)
        return;
    const QString previous = settings->localeName().left(2);
    const QString locale = languageList->currentModelIndex().data(Qt::UserRole).toString();
    if (locale.isEmpty())
        return;
    // The application follows the change at once: the translation is installed and every
    // window, this dialog included, is translated again.
    settings->set_localeName(locale);
    metricLine(QStringLiteral("chlan"), QString::fromLocal8Bit(locale.left(2).toLocal8Bit()),
               QString::fromLocal8Bit(previous.toLocal8Bit()));
}

// The audio device is stored only when the current item has data. A list whose data is not an
// integer gives the enumeration's value 0. The chosen quality and engine are logged by key name
// before they are stored.
void SettingsDialog::Private::applyChanges()
{
    if (settings) {
        const QString device = audioDeviceList->currentData().toString();
        if (!device.isEmpty())
            settings->set_audioRenderDevice(device);
    }
    const auto quality = currentEnum<UiEnums::PreviewQuality>(previewQualityList);
    const auto engine = currentEnum<UiEnums::DecoderEngine>(decoderEngineList);
    qInfo().noquote() << "preview" << keyName(quality);
    qInfo().noquote() << "render engine" << keyName(engine);
    if (settings) {
        settings->set_autosaveInterval(currentEnum<UiEnums::AutosaveInterval>(autosaveList));
        settings->set_previewQuality(quality);
        settings->set_decoderEngine(engine);
        settings->set_updateCheckerEnabled(updateCheckBox->isChecked());
        // Inverted as when read: a checked hardware box stores useSoftDecoder false.
        settings->set_useSoftDecoder(!hardwareDecoderCheckBox->isChecked());
        settings->set_useHardwareEncoder(hardwareEncoderCheckBox->isChecked());
    }
    // The user's no holds at once: sending stops and the queue goes now, and no farewell line
    // is queued to leave after the user said no.
    MetricSender::setEnabled(statisticsCheckBox->isChecked());
}

// Every control is relabelled in the current language. Enumeration values without a fixed text
// fall back to their key name.
void SettingsDialog::Private::retranslate()
{
    q->setTitle(trSettings("Settings"));
    languageLabel->setText(trSettings("Language:"));
    autosaveLabel->setText(trSettings("Autosave:"));
    previewQualityLabel->setText(trSettings("Preview quality:"));
    decoderEngineLabel->setText(trSettings("Decoder engine:"));
    audioDeviceLabel->setText(trSettings("Output audio device:"));

    for (int value : enumValues<UiEnums::AutosaveInterval>()) {
        // A value of 5 gives "Every %n minutes" with n = 5, that is "Every 5 minutes"; 1 has its
        // own text, and a value such as 30 would show its key name.
        const QString text =
            value == 1 ? trSettings("Every minute")
                       : (value == 2 || value == 3 || value == 5 || value == 10 || value == 15 ||
                          value == 20)
                             ? trSettings("Every %n minutes", value)
                             : keyName(UiEnums::AutosaveInterval(value));
        // Items are found by their data value, not by their position.
        autosaveList->setItemText(value, text);
    }
    for (int value : enumValues<UiEnums::PreviewQuality>()) {
        const QString text = value == 0   ? trSettings("Lowest")
                             : value == 1 ? trSettings("Low")
                             : value == 2 ? trSettings("Normal")
                                          : keyName(UiEnums::PreviewQuality(value));
        previewQualityList->setItemText(value, text);
    }
    for (int value : enumValues<UiEnums::DecoderEngine>()) {
        const QString text = value == 0   ? trSettings("DirectX 9")
                             : value == 1 ? trSettings("DirectX 11")
                                          : keyName(UiEnums::DecoderEngine(value));
        decoderEngineList->setItemText(value, text);
    }
    // Only the default item is renamed; the other device names come from the system.
    audioDeviceList->setItemText(kDefaultDevice, trSettings("Default sound device"));

    updateCheckBox->setText(trSettings("Check for the updates automatically"));
    statisticsCheckBox->setText(trSettings("Send anonymous usage stats"));
    hardwareDecoderCheckBox->setText(trSettings("Use HW decoder"));
    hardwareEncoderCheckBox->setText(trSettings("Use HW encoder"));
    cancelButton->setText(trSettings("Cancel"));
    okButton->setText(trSettings("Ok"));
}

SettingsDialog::SettingsDialog(QWidget *parent)
    : VorDialog(0, parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("Dialog_Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The page must exist before translateUi, because retranslate writes into every label, list
    // and button, the two buttons included.
    setContentLayout(d->createGeneralPageLayout());
    VorStyle *style = VorStyle::instance();
    // The button indices are what done receives: 1 is OK and applies the changes, 0 just closes.
    d->cancelButton = addButton(0, style->createButton(kCancelButtonType));
    d->okButton = addButton(1, style->createButton(kOkButtonType));
    translateUi();
    if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
        ui->polishDialog(this);

    // The metrics value is "1" on the first opening in the run and "0" afterwards.
    metricLine(QStringLiteral("set"), firstOpening ? QStringLiteral("1") : QStringLiteral("0"));
    firstOpening = false;
}

SettingsDialog::~SettingsDialog() = default;

// Engines are checked in declaration order. Dx9 needs the InteropSelfTest bit; Dx11 needs the
// DeviceManager bit and newerSystem; any other value is never offered. For example, caps with only
// DeviceManager and newerSystem true give [Dx11].
QList<UiEnums::DecoderEngine> SettingsDialog::availableDecoderEngines(quint32 caps,
                                                                     bool newerSystem)
{
    QList<UiEnums::DecoderEngine> engines;
    for (int value : enumValues<UiEnums::DecoderEngine>()) {
        const auto engine = UiEnums::DecoderEngine(value);
        if (engine == UiEnums::DecoderEngine::Dx9 && (caps & core::InteropSelfTest))
            engines << engine;
        else if (engine == UiEnums::DecoderEngine::Dx11 && (caps & core::DeviceManager) &&
                 newerSystem)
            engines << engine;
    }
    return engines;
}

void SettingsDialog::translateUi()
{
    // The geometry is taken before the texts change, so its centre is the old one.
    const QRect previous = geometry();
    VorDialog::translateUi();
    d->retranslate();
    if (isVisible()) {
        // The new texts change the size: the dialog grows or shrinks about its old centre.
        QRect target(QPoint(0, 0), VorWindow::layoutSizeHint(this));
        target.moveCenter(previous.center());
        VorWindow::setGeometryAnimated(this, target, true);
    }
}

// Index 1 applies, writes and syncs the settings; any other index just closes. Closing deletes the
// dialog, since it has WA_DeleteOnClose.
void SettingsDialog::done(int index)
{
    if (index == 1) {
        d->applyChanges();
        if (d->settings) {
            d->settings->writeSettings();
            // Saved while the user is still here, so a full disk is told now.
            d->settings->sync();
        }
    }
    close();
}
