/*
 * Exercises the settings dialog inside a test application whose home, settings file, translation
 * and sound devices are set up by main. The fake speaker layer offers the devices the list shows
 * as default, headset and speakers, the German translation is installed, and the run starts in
 * English. Metric lines go through metricsMessageHandler into MetricSender's queue. A local HTTPS
 * server acts as the collection address, and it is reached only when a test stores that address
 * and starts the retry timer m_tick. init empties the settings before each test; finish closes a
 * dialog with Ok (1) or Cancel (0) and waits until it is destroyed.
 */
#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "document/metatypes.h"
#include "fakespeakers.h"
#include "filesizelimit.h"
#include "httpsserver.h"
#include "metrics/metricsender.h"
#include "metrics/metricsmessagehandler.h"
#include "platform/files/diskwriter.h"
#include "programuitestapp.h"
#include "shared/settingsprovider.h"
#include "soundserverhome.h"
#include "testfixtures.h"
#include "tests/core/playback/playbacktestdoc.h"
#include "tests/platform/audio/monitorrecorder.h"
#include "translationfiles.h"
#include "ui/player/player.h"
#include "ui/settingsdialog.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vortranslator.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

SettingsProvider *settings()
{
    return SettingsProvider::instance();
}

VorTranslator *translator()
{
    return VorApplication::instance()->translator();
}

QString englishLocale()
{
    // The translator's locale name for a language code, which is the value that the language list
    // carries as its data.
    return translator()->localeByLanguage(QStringLiteral("en"));
}

QString germanLocale()
{
    return translator()->localeByLanguage(QStringLiteral("de"));
}

// A combo box found by object name at any depth.
VorComboBox *list(QWidget *dialog, const char *name)
{
    return dialog->findChild<VorComboBox *>(QLatin1String(name));
}

// The first VorButton whose text equals the given one exactly; null when none does.
VorButton *buttonWithText(QWidget *dialog, const QString &text)
{
    for (VorButton *b : dialog->findChildren<VorButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The item button of an entry, as the user clicks it in the popup.
VorButton *entry(VorComboBox *box, const QVariant &data)
{
    // itemButtons pairs each entry's data with its button; the entry is found by data, so it does
    // not depend on the translated texts.
    for (const auto &item : box->itemButtons()) {
        if (item.first == data)
            return item.second;
    }
    // Null when no entry has that data.
    return nullptr;
}

bool queued(const QString &part)
{
    // Queued parts are whole strings such as "&m1=set:1", and the check only succeeds when a
    // queued part holds the given text somewhere in it.
    return MetricSender::queuedParts().contains(part);
}

// Puts the process's sound layer back when the scope ends, whatever made the test stop.
struct SoundLayerRestore
{
    // The backend in use at construction is saved here.
    SoundLayerRestore() : saved(plat::audio::backend()) {}
    // The destructor also runs when a failing QVERIFY returns early from the test, so the next
    // test gets its own sound layer back.
    ~SoundLayerRestore() { plat::audio::setBackend(saved); }
    plat::audio::BackendPtr saved;
};

} // namespace

class tst_SettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void firstOpeningQueuesSetWithOneThenZero();
    void languageClickSwitchesAtOnceAndRecentres();
    void statisticsChoiceHoldsAtOnce_data();
    void statisticsChoiceHoldsAtOnce();
    void hardwareDecoderBoxStoresTheInverse_data();
    void hardwareDecoderBoxStoresTheInverse();
    void decoderListFollowsTheCapabilities_data();
    void decoderListFollowsTheCapabilities();
    void audioDeviceList_data();
    void audioDeviceList();
    void okWritesOnlyWhatDiffers_data();
    void okWritesOnlyWhatDiffers();
    void cancelWritesNothing();
    void okOnAFullDiskSavesAtOnceAndKeepsTheFile();
    void screenshots();
    void deviceChoiceMovesThePlayersSound();

private:
    SettingsDialog *openDialog();
    // Ok or Cancel, and the dialog is gone afterwards.
    void finish(SettingsDialog *dialog, int index);

    // Whatever dialog a failing test left open is deleted by cleanup through this pointer.
    QPointer<SettingsDialog> m_dialog;
    // The temporary directory holds the server's certificate files and outlives the server, as
    // members are destroyed in reverse order.
    QTemporaryDir m_certDir;
    HttpsServer m_server;
    // The sender's retries follow this timer, which runs only when a test starts it.
    QTimer m_tick;
    // The handler in place before initTestCase, restored by cleanupTestCase.
    QtMessageHandler m_previousHandler = nullptr;
};

void tst_SettingsDialog::cleanupTestCase()
{
    // The runner's handler comes back before the test object, and the handler state with it, goes
    // away.
    qInstallMessageHandler(m_previousHandler);
    // The sender is detached from m_tick before m_tick is destroyed along with the test object.
    MetricSender::setRetryTimer(nullptr);
}

void tst_SettingsDialog::initTestCase()
{
    // Metric lines reach the sender's queue (the test runner's own handler is replaced); without
    // a collection address nothing leaves.
    m_previousHandler = qInstallMessageHandler(metricsMessageHandler);
    // Whatever logging rules the run was given, metric lines are what these tests look at.
    const_cast<QLoggingCategory &>(metricsCore()).setEnabled(QtInfoMsg, true);
    QString error;
    // The server generates its certificate files into the temporary directory, and a failure
    // prints the reason it gives.
    QVERIFY2(m_server.start(m_certDir.path(), &error), qPrintable(error));
    // Any request at all is answered with plain "ok", so every send succeeds.
    m_server.setHandler([](const HttpRequest &) { return HttpResponse::text("ok", "text/plain"); });
    // Single-shot, so each start leads to a single retry pass, which the statistics test waits out
    // with isActive.
    m_tick.setSingleShot(true);
    MetricSender::setRetryTimer(&m_tick);
    MetricSender::init(QStringLiteral("9"), QStringLiteral("1.0"));
}

SettingsDialog *tst_SettingsDialog::openDialog()
{
    // There is no parent; the dialog is owned through m_dialog until finish or cleanup destroys
    // it.
    m_dialog = new SettingsDialog(nullptr);
    m_dialog->showForExec();
    return m_dialog;
}

void tst_SettingsDialog::finish(SettingsDialog *dialog, int index)
{
    QPointer<SettingsDialog> guard(dialog);
    // done() leads the dialog to destroy itself, which the polling below waits for, so nothing of
    // it outlives the call.
    dialog->done(index);
    QTRY_VERIFY(!guard);
}

// What the settings handed over is on disk, and its result taken in.
static bool writesSettled()
{
    // Waits up to 60000 ms for the writer to empty its queue and returns false when that time runs
    // out.
    const bool written = plat::files::DiskWriter::instance()->flush(60000);
    // Lets the writer's result be taken in on this thread before lastSaveFailed or the file is
    // read.
    QCoreApplication::processEvents();
    return written;
}

void tst_SettingsDialog::init()
{
    // Switching sending off empties the queue, as statisticsChoiceHoldsAtOnce shows, so each test
    // starts with sending on and nothing queued.
    MetricSender::setEnabled(false);
    MetricSender::setEnabled(true);
    // The cleared settings are synced, so the file starts empty for tests that read it.
    settings()->clear();
    settings()->sync();
    // The locale is reset only when it differs, so a test that stays in English causes no language
    // change.
    if (translator()->currentLocale() != englishLocale())
        settings()->set_localeName(englishLocale());
}

void tst_SettingsDialog::cleanup()
{
    delete m_dialog.data();
}

void tst_SettingsDialog::firstOpeningQueuesSetWithOneThenZero()
{
    // The run's first dialog, whatever the test order: the flag is the run's.
    QVERIFY(SettingsDialog::firstOpening);
    // Only the first opening of the run queues set:1; every later one queues set:0.
    finish(openDialog(), 0);
    QCOMPARE(MetricSender::queuedParts(), QStringList{QStringLiteral("&m1=set:1")});
    finish(openDialog(), 0);
    finish(openDialog(), 0);
    QCOMPARE(MetricSender::queuedParts(),
             (QStringList{QStringLiteral("&m1=set:1"), QStringLiteral("&m1=set:0"),
                          QStringLiteral("&m1=set:0")}));
}

void tst_SettingsDialog::languageClickSwitchesAtOnceAndRecentres()
{
    SettingsDialog *dialog = openDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs));
    // The centre and size are taken once the window is exposed, so that they can be compared after
    // the relayout.
    const QPoint centre = dialog->geometry().center();
    const QSize englishSize = dialog->size();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
    VorComboBox *languages = list(dialog, "LanguageList");
    QVERIFY(languages);
    QCOMPARE(languages->currentModelIndex().data(Qt::UserRole).toString(), englishLocale());

    // The German entry is found through the translator's data for that locale, the same data the
    // list holds.
    VorButton *german = entry(languages, translator()->data(
                                             translator()->indexOfLocale(germanLocale())));
    QVERIFY(german);
    // A check alone switches the language, with no Ok: the translator, the setting and every text
    // in the dialog follow.
    german->setChecked(true);
    QTRY_COMPARE(translator()->currentLocale(), germanLocale());
    QCOMPARE(settings()->localeName(), germanLocale());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Einstellungen"));
    QVERIFY(buttonWithText(dialog, QStringLiteral("Hardware-Dekodierung verwenden")));
    // The switch queues a language metric that names both locales.
    QVERIFY(queued(QStringLiteral("&m1=chlan:de:en")));
    // The longer texts make a larger dialog about the same centre.
    const QSize germanSize = VorWindow::layoutSizeHint(dialog);
    QVERIFY(germanSize.width() > englishSize.width());
    QTRY_COMPARE(dialog->size(), germanSize);
    // The new geometry keeps the old centre to within 1 pixel, since halving an odd growth may
    // round.
    QVERIFY((dialog->geometry().center() - centre).manhattanLength() <= 1);

    // Cancel keeps the language: it changed at the click.
    finish(dialog, 0);
    QCOMPARE(translator()->currentLocale(), germanLocale());
}

void tst_SettingsDialog::statisticsChoiceHoldsAtOnce_data()
{
    // The four rows cover every pair of the sending state before and the box state after.
    QTest::addColumn<bool>("sendingBefore");
    QTest::addColumn<bool>("boxOn");
    QTest::newRow("switched off while on") << true << false;
    QTest::newRow("off stays off") << false << false;
    QTest::newRow("switched on") << false << true;
    QTest::newRow("on stays on") << true << true;
}

void tst_SettingsDialog::statisticsChoiceHoldsAtOnce()
{
    QFETCH(bool, sendingBefore);
    QFETCH(bool, boxOn);
    MetricSender::setEnabled(sendingBefore);
    SettingsDialog *dialog = openDialog();
    VorButton *box = buttonWithText(dialog, QStringLiteral("Send anonymous usage stats"));
    QVERIFY(box);
    QCOMPARE(box->isChecked(), sendingBefore);
    // Set without a signal, so only Ok applies the choice.
    box->setCheckedNoSignal(boxOn);
    if (sendingBefore)
        MetricSender::sendMetric(QStringLiteral("pending"), 1);
    finish(dialog, 1);
    QCOMPARE(MetricSender::isEnabled(), boxOn);
    for (const QString &part : MetricSender::queuedParts())
        QVERIFY2(!part.contains(QLatin1String("dbled")), qPrintable(part));
    if (!boxOn) {
        // Nothing is left to leave, and nothing new is taken.
        QVERIFY(MetricSender::queuedParts().isEmpty());
        // While off, a new metric is not queued at all.
        MetricSender::sendMetric(QStringLiteral("later"), 1);
        QVERIFY(MetricSender::queuedParts().isEmpty());
    } else if (sendingBefore) {
        QVERIFY(queued(QStringLiteral("&m1=pending:1")));
    }

    // The collection server becomes reachable: only what the user allows reaches it.
    m_server.requests.clear();
    // The server becomes reachable only from here on, through the stored address and its CA
    // bundle.
    settings()->setValue(MetricSender::addressKey(), m_server.baseUrl().toString());
    settings()->setValue(QStringLiteral("services/extraCaBundle"), m_server.caBundlePath());
    // A zero-delay start makes the sender's retry pass run on the next event loop turn.
    m_tick.start(0);
    if (boxOn && sendingBefore) {
        // Only the row that was and stays on has anything queued; that part reaches the server and
        // the queue empties.
        QTRY_VERIFY(MetricSender::queuedParts().isEmpty());
        QTRY_VERIFY(!m_server.requests.isEmpty() &&
                    m_server.requests.last().target.contains("pending"));
    } else {
        // In every other row the single retry pass ends with no request sent.
        QTRY_VERIFY(!m_tick.isActive());
        QCoreApplication::processEvents();
        QVERIFY(m_server.requests.isEmpty());
    }
}

void tst_SettingsDialog::hardwareDecoderBoxStoresTheInverse_data()
{
    QTest::addColumn<bool>("boxOn");
    QTest::addColumn<bool>("storedSoftDecoder");
    QTest::newRow("hardware decoding off") << false << true;
    QTest::newRow("hardware decoding on") << true << false;
}

void tst_SettingsDialog::hardwareDecoderBoxStoresTheInverse()
{
    QFETCH(bool, boxOn);
    QFETCH(bool, storedSoftDecoder);
    // The box shows the inverse of useSoftDecoder. In the "off" row the stored value starts false,
    // so the box shows ticked; unticking it and pressing Ok stores true.
    settings()->set_useSoftDecoder(!storedSoftDecoder);
    SettingsDialog *dialog = openDialog();
    VorButton *box = buttonWithText(dialog, QStringLiteral("Use HW decoder"));
    QVERIFY(box);
    QCOMPARE(box->isChecked(), storedSoftDecoder);
    box->setCheckedNoSignal(boxOn);
    finish(dialog, 1);
    QCOMPARE(settings()->get_useSoftDecoder(), storedSoftDecoder);
}

void tst_SettingsDialog::decoderListFollowsTheCapabilities_data()
{
    using E = UiEnums::DecoderEngine;
    QTest::addColumn<quint32>("caps");
    QTest::addColumn<bool>("newerSystem");
    QTest::addColumn<QList<E>>("engines");
    // Each row pairs a capability word and the system flag with the engines the list must offer,
    // in this order.
    QTest::newRow("both paths") << quint32(0x30) << true << QList<E>{E::Dx9, E::Dx11};
    QTest::newRow("video decoding only (the CPU device)") << quint32(0x20) << true
                                                          << QList<E>{E::Dx11};
    QTest::newRow("older system") << quint32(0x30) << false << QList<E>{E::Dx9};
    QTest::newRow("older system, no Direct3D 9 path") << quint32(0x20) << false << QList<E>{};
    QTest::newRow("Direct3D 9 path only") << quint32(0x10) << true << QList<E>{E::Dx9};
    QTest::newRow("neither flag") << quint32(0x4f) << true << QList<E>{};
}

void tst_SettingsDialog::decoderListFollowsTheCapabilities()
{
    QFETCH(quint32, caps);
    QFETCH(bool, newerSystem);
    QFETCH(QList<UiEnums::DecoderEngine>, engines);
    // availableDecoderEngines is a static function, so the table is checked without any dialog or
    // device.
    QCOMPARE(SettingsDialog::availableDecoderEngines(caps, newerSystem), engines);
}

void tst_SettingsDialog::audioDeviceList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen"); // empty: nothing chosen
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("afterOk");
    // Each row gives the stored id, an entry to pick (empty for none), whether the list shows a
    // current item, and the value expected after Ok.
    QTest::newRow("default") << "default"
                             << "" << true << "default";
    QTest::newRow("stored device") << "headset"
                                   << "" << true << "headset";
    QTest::newRow("device of another machine") << "usb-gone"
                                               << "" << false << "usb-gone";
    QTest::newRow("absent id differs in case") << "Default"
                                               << "" << false << "Default";
    QTest::newRow("another device chosen") << "default"
                                           << "speakers" << true << "speakers";
}

void tst_SettingsDialog::audioDeviceList()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, current);
    QFETCH(QString, afterOk);
    settings()->set_audioRenderDevice(stored);
    SettingsDialog *dialog = openDialog();
    VorComboBox *devices = list(dialog, "AudioDeviceList");
    QVERIFY(devices);
    // The list's order is default first, then the headset and speakers devices.
    QCOMPARE(devices->itemData(), (QList<QVariant>{QStringLiteral("default"),
                                                   QStringLiteral("headset"),
                                                   QStringLiteral("speakers")}));
    // Devices are shown by their names, and the default entry by its own text.
    QCOMPARE(devices->itemButtons().value(1).second->text(), QStringLiteral("Headset"));
    QCOMPARE(devices->itemButtons().value(0).second->text(),
             QStringLiteral("Default sound device"));
    // A stored id that no device has, including one that differs only in case, leaves the list
    // with no current item.
    QCOMPARE(devices->hasCurrentItem(), current);
    if (current && chosen.isEmpty())
        QCOMPARE(devices->currentData().toString(), stored);
    if (!chosen.isEmpty()) {
        VorButton *item = entry(devices, chosen);
        QVERIFY(item);
        item->setChecked(true);
        // Checking an entry makes it current once the popup has handled the click.
        QTRY_COMPARE(devices->currentData().toString(), chosen);
    }
    // The player reopens its output on this signal.
    QSignalSpy changes(settings(), &SettingsProvider::audioRenderDeviceChanged);
    finish(dialog, 1);
    // Ok keeps an absent stored id as it was instead of replacing it with the default.
    QCOMPARE(settings()->get_audioRenderDevice(), afterOk);
    // The signal fires only when the stored id changes, at most once per Ok.
    QCOMPARE(changes.size(), afterOk == stored ? 0 : 1);
}

void tst_SettingsDialog::okWritesOnlyWhatDiffers_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::newRow("keys absent from the file") << false;
    QTest::newRow("keys stored with the shown values") << true;
}

void tst_SettingsDialog::okWritesOnlyWhatDiffers()
{
    QFETCH(bool, storedBefore);
    // The six keys whose values the dialog shows and writes on Ok.
    const QStringList keys = {"audioRenderDevice", "autosaveInterval", "previewQuality",
                              "decoderEngine",     "useSoftDecoder",   "useHardwareEncoder"};
    if (storedBefore) {
        settings()->set_audioRenderDevice(QStringLiteral("headset"));
        settings()->set_autosaveInterval(UiEnums::AutosaveInterval::Every_15_mins);
        settings()->set_previewQuality(UiEnums::PreviewQuality::Lowest);
        // An engine this machine does not offer stays as it is.
        settings()->set_decoderEngine(UiEnums::DecoderEngine::Dx11);
        settings()->set_useSoftDecoder(true);
        settings()->set_useHardwareEncoder(false);
        // Synced so that contains reports the keys as stored in the file before the dialog opens.
        settings()->sync();
    }
    for (const QString &key : keys)
        QCOMPARE(settings()->contains(key), storedBefore);
    SettingsProvider *s = settings();
    QSignalSpy device(s, &SettingsProvider::audioRenderDeviceChanged);
    QSignalSpy autosave(s, &SettingsProvider::autosaveIntervalChanged);
    QSignalSpy quality(s, &SettingsProvider::previewQualityChanged);
    QSignalSpy engine(s, &SettingsProvider::decoderEngineChanged);
    QSignalSpy soft(s, &SettingsProvider::useSoftDecoderChanged);
    QSignalSpy encoder(s, &SettingsProvider::useHardwareEncoderChanged);
    // The update checker's signal comes from VorSettings, the base type of SettingsProvider.
    QSignalSpy updates(s, &VorSettings::updateCheckerEnabledChanged);
    SettingsDialog *dialog = openDialog();
    if (storedBefore) {
        VorComboBox *engines = list(dialog, "DecoderEngineList");
        QCOMPARE(engines->currentData().toInt(), int(UiEnums::DecoderEngine::Dx11));
    }
    finish(dialog, 1);
    // A stored value equal to the shown one is not written again, so nobody hears of it.
    if (storedBefore) {
        // No change signal at all when every shown value equals the stored one.
        for (QSignalSpy *spy : {&device, &autosave, &quality, &engine, &soft, &encoder, &updates})
            QCOMPARE(spy->size(), 0);
    }
    // Keys absent before are now in the file with the values shown.
    s->sync();
    // sync hands the data to the disk writer; only the flush makes the file fit to read.
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    // A separate QSettings reads the file as it is on disk, not the provider's memory.
    QSettings file(s->fileName(), QSettings::IniFormat);
    for (const QString &key : keys)
        QVERIFY2(file.contains(key), qPrintable(key));
    if (storedBefore) {
        QCOMPARE(s->get_audioRenderDevice(), QStringLiteral("headset"));
        QCOMPARE(s->get_autosaveInterval(), UiEnums::AutosaveInterval::Every_15_mins);
        QCOMPARE(s->get_previewQuality(), UiEnums::PreviewQuality::Lowest);
        QCOMPARE(s->get_decoderEngine(), UiEnums::DecoderEngine::Dx11);
        QCOMPARE(s->get_useSoftDecoder(), true);
        QCOMPARE(s->get_useHardwareEncoder(), false);
    } else {
        // Absent keys are written with the dialog's defaults: the default device, 5 minutes,
        // normal quality and the hardware encoder on.
        QCOMPARE(s->get_audioRenderDevice(), QStringLiteral("default"));
        QCOMPARE(s->get_autosaveInterval(), UiEnums::AutosaveInterval::Every_5_mins);
        QCOMPARE(s->get_previewQuality(), UiEnums::PreviewQuality::Normal);
        QCOMPARE(s->get_useHardwareEncoder(), true);
    }
    // The library's keys reach the file through the settings' own write.
    QVERIFY(file.contains(QStringLiteral("localeName")));
    QVERIFY(file.contains(QStringLiteral("updateCheckerEnabled")));
}

void tst_SettingsDialog::cancelWritesNothing()
{
    SettingsDialog *dialog = openDialog();
    // Changes made through the lists and silent checks are exactly what Cancel must throw away.
    list(dialog, "AutosaveList")->setCurrentData(int(UiEnums::AutosaveInterval::Every_1_mins));
    list(dialog, "PreviewQualityList")->setCurrentData(int(UiEnums::PreviewQuality::Low));
    list(dialog, "AudioDeviceList")->setCurrentData(QStringLiteral("headset"));
    buttonWithText(dialog, QStringLiteral("Use HW encoder"))->setCheckedNoSignal(false);
    buttonWithText(dialog, QStringLiteral("Check for the updates automatically"))
        ->setCheckedNoSignal(false);
    finish(dialog, 0);
    settings()->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    QSettings file(settings()->fileName(), QSettings::IniFormat);
    // After Cancel the file has no keys at all, even after a full sync and flush.
    QVERIFY2(file.allKeys().isEmpty(), qPrintable(file.allKeys().join(QLatin1Char(','))));
    QVERIFY(settings()->updateCheckerEnabled());
    QCOMPARE(settings()->get_autosaveInterval(), UiEnums::AutosaveInterval::Every_5_mins);
}

// Ok saves while the user is still there, so a full disk is known at once (and told by the
// application); the file on disk stays the previous whole one and the choice is kept for the
// next save with room.
void tst_SettingsDialog::okOnAFullDiskSavesAtOnceAndKeepsTheFile()
{
    // Something is stored first so the file on disk is not empty and its content can be compared
    // afterwards.
    settings()->set_lastOpenedDocUuid(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
    settings()->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    QVERIFY(!settings()->lastSaveFailed());
    const auto fileContent = [] {
        QFile f(settings()->fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fileContent();
    QVERIFY(!before.isEmpty());

    SettingsDialog *dialog = openDialog();
    list(dialog, "AutosaveList")->setCurrentData(int(UiEnums::AutosaveInterval::Every_1_mins));
    QPointer<SettingsDialog> guard(dialog);
    {
        // While the limit exists, file writes fail; it is checked to be in force before Ok is
        // pressed.
        FileSizeLimit limit{0};
        QVERIFY(limit.isValid());
        // Ok saves before done returns, so the failure and the unchanged file can be checked while
        // the limit still holds.
        dialog->done(1);
        QVERIFY(settings()->lastSaveFailed());
        QCOMPARE(fileContent(), before);
    }
    // The dialog may take up to 30 seconds to close after the failed save.
    QTRY_VERIFY2_WITH_TIMEOUT(!guard, "the dialog closes", 30000);
    // The chosen value stays in memory after the failed save.
    QCOMPARE(settings()->get_autosaveInterval(), UiEnums::AutosaveInterval::Every_1_mins);
    settings()->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    // With the limit gone, the next sync writes the file, and it now holds the new key.
    QVERIFY(!settings()->lastSaveFailed());
    QVERIFY(fileContent().contains("autosaveInterval"));
}

void tst_SettingsDialog::screenshots()
{
    QList<QImage> shots;
    for (const QString &locale : {englishLocale(), germanLocale()}) {
        settings()->set_localeName(locale);
        // The switch is polled for, since the translator takes the new locale up on its own.
        QTRY_COMPARE(translator()->currentLocale(), locale);
        SettingsDialog *dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs));
        // Only the English pass may keep the English title, so a dialog left untranslated fails
        // here.
        QVERIFY(dialog->windowTitle() != QLatin1String("Settings") ||
                locale == englishLocale());
        QImage shot = dialog->grab().toImage();
        shots << shot;
        finish(dialog, 0);
    }
    const qreal ratio = shots.first().devicePixelRatio();
    // Placed pixel for pixel on the sheet.
    for (QImage &shot : shots)
        shot.setDevicePixelRatio(1);
    // The gap scales with the screen: 16 pixels at ratio 1, 32 at ratio 2.
    const int gap = qRound(16 * ratio);
    // The two shots sit side by side with a gap around and between them: the width is both widths
    // plus three gaps, the height the taller shot plus two gaps.
    QImage sheet(shots.at(0).width() + shots.at(1).width() + 3 * gap,
                 qMax(shots.at(0).height(), shots.at(1).height()) + 2 * gap,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter painter(&sheet);
        painter.drawImage(gap, gap, shots.at(0));
        painter.drawImage(2 * gap + shots.at(0).width(), gap, shots.at(1));
    }
    const QString file = QDir(QStringLiteral(VVE_SCREENSHOT_DIR))
                             .filePath(QStringLiteral("settingsdialog@%1x.png").arg(qRound(ratio)));
    QVERIFY2(sheet.save(file), qPrintable(file));
}

void tst_SettingsDialog::deviceChoiceMovesThePlayersSound()
{
    // The real sound server with two null sinks of this test's own, so that tests playing at the
    // same time in other processes are never heard here.
    const SoundLayerRestore restore;
    // A null backend makes the player use the process's real sound layer, which the restore object
    // puts back when the test ends.
    plat::audio::setBackend(nullptr);
    PrivateSink first;
    PrivateSink second;
    if (!first.isLoaded() || !second.isLoaded())
        QSKIP("no PulseAudio server reachable: pactl could not load a null sink");
    // The player opens the first private sink because it is stored as the render device before the
    // player exists.
    settings()->set_audioRenderDevice(first.name());

    // A looping 1 kHz tone under a colour, as the player page plays it.
    constexpr qint64 S = PlaybackDoc::Sec;
    PlaybackDoc doc;
    // A colour clip of 60 seconds gives the tone a long video to loop under.
    doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::ColorClip, QStringLiteral("{c}"), 0,
                60 * S);
    auto tone = doc.addClip(doc.addTrack(Enums::AudioTrack), Enums::AudioClip,
                            QStringLiteral("{tone}"), 0, S, TestFixtures::path("tone.wav"), S);
    // Looping keeps the one-second tone sounding for the whole test.
    tone->setProperty(QStringLiteral("Loop"), true);
    Player player;
    player.onAppDocumentChanged(doc.doc);
    player.setState(Player::Playing);
    // The device opens away from the window's thread, and the page takes it on its own.
    auto *output = dynamic_cast<audiorender *>(player.mediaProcessor()->clock());
    QVERIFY(output);
    // The device opens on another thread, so the endpoint is polled for.
    QTRY_COMPARE(output->watchedEndpointId(), first.name());
    // Any audible level will do: the device's volume is not what is looked at here.
    constexpr double kAudible = 0.005;
    {
        // The recorder listens to the first sink's monitor until it closes at the end of the
        // block.
        MonitorRecorder before(first.name());
        QVERIFY(before.isOpen());
        QVERIFY2(before.waitForRms(kAudible, 1.0), "no sound on the device chosen first");
    }

    SettingsDialog *dialog = openDialog();
    VorComboBox *devices = list(dialog, "AudioDeviceList");
    QVERIFY(devices);
    QCOMPARE(devices->currentData().toString(), first.name());
    VorButton *item = entry(devices, second.name());
    QVERIFY2(item, qPrintable(second.name()));
    item->setChecked(true);
    QTRY_COMPARE(devices->currentData().toString(), second.name());
    // Ok stores the new device, and the player's output moves on the settings change signal.
    finish(dialog, 1);
    QCOMPARE(settings()->get_audioRenderDevice(), second.name());
    QTRY_COMPARE(output->watchedEndpointId(), second.name());

    MonitorRecorder after(second.name());
    QVERIFY(after.isOpen());
    QVERIFY2(after.waitForRms(kAudible, 1.0), "no sound on the newly chosen device");
    QCOMPARE(player.state(), Player::Playing);
    // The first device hears nothing any more: its stream is gone, not merely paused.
    MonitorRecorder old(first.name());
    // The recording lasts 500 and must hold samples, since an empty one could not show silence.
    const QVector<float> rest = old.record(500);
    QVERIFY(!rest.isEmpty());
    const double level =
        MonitorRecorder::levelOf(rest.constData(), rest.size(), MonitorRecorder::kRate).rms;
    // A level below 0.001 on the first sink shows that the stream is gone from it.
    QVERIFY2(level < 0.001, qPrintable(QString::number(level)));
    // And the sound carried on: the new device still plays the tone.
    QVERIFY(after.waitForRms(kAudible, 1.0));
    // Playback stops before the player and the document go out of scope.
    player.setState(Player::Paused);
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    // This comes before the home is entered, so the sound server can still be found afterwards.
    TestSound::keepServerReachable();
    // The temporary directory becomes the application's home for the whole run and is removed when
    // main returns.
    ProgramUiTestApp::enterHome(home, QStringLiteral("tst_settingsdialog"));
    ProgramUiTestApp app(argc, argv);
    // The dialogs the tests close are the only windows, and closing the last one must not end the
    // run.
    app.setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    registerMetaTypes();
    // Two devices besides the system's default, so the list has an order to keep.
    auto sound = TestSound::installFakeSpeakers();
    sound->addDevice(QStringLiteral("headset"), QStringLiteral("Headset"));
    // The settings file lies in the temporary home and belongs to the application.
    auto *settings = new SettingsProvider(QDir(home.path()).filePath(QStringLiteral("settings.ini")),
                                          QSettings::IniFormat, &app);
    app.setSettings(settings);
    // The German translation is placed in the home's translations directory; without it the run
    // ends with 1 before any test.
    if (!TranslationFiles::use(QStringLiteral(VVE_SETTINGS_QM_DIR),
                               QDir(home.path()).filePath(QStringLiteral("translations")),
                               {QStringLiteral("vorvideoeditor_de.qm")}))
        return 1;
    // English is set before the translator starts, so the run begins in it.
    settings->set_localeName(QStringLiteral("en"));
    app.initTranslator(QStringLiteral("vorvideoeditor"));
    app.ui();
    tst_SettingsDialog test;
    const int result = QTest::qExec(&test, argc, argv);
    // The sound layer is reset to null only after every test has run.
    plat::audio::setBackend(nullptr);
    return result;
}

#include "tst_settingsdialog.moc"
