/*
 * Checks that audiorender records the device-opening step in the application's crash properties.
 * While applySettings opens a stream, the key "audiorender" must hold "apply_settings", and once
 * the call returns the key must be gone. The fake backend's open-stream hook samples the key at
 * the moment of opening. The data rows run this with the device present and with it missing, so
 * both the success and the failure exits are covered.
 */
#include "application.h"
#include "core/audioprocessor.h"
#include "core/audiorender.h"
#include "platform/audio/fakebackend.h"

#include <QStandardPaths>
#include <QTest>

using plat::audio::FakeBackend;

// Crash reports written while the output opens its device name that step.
class tst_AudioRenderCrash : public QObject
{
    Q_OBJECT

private slots:
    void applySettingsIsNamedWhileOpening_data();
    void applySettingsIsNamedWhileOpening();
};

void tst_AudioRenderCrash::applySettingsIsNamedWhileOpening_data()
{
    QTest::addColumn<bool>("deviceExists");
    QTest::addColumn<audiorender::DeviceInitState>("state");
    QTest::addRow("device opens") << true << audiorender::Ok;
    QTest::addRow("device gone") << false << audiorender::SinkCreateError;
}

void tst_AudioRenderCrash::applySettingsIsNamedWhileOpening()
{
    QFETCH(bool, deviceExists);
    QFETCH(audiorender::DeviceInitState, state);
    Application *app = Application::instance();
    QVERIFY(app);
    auto fake = std::make_shared<FakeBackend>();
    if (deviceExists)
        fake->addDevice("d", "Speakers");
    QStringList seen;
    fake->setOpenStreamHook(
        [&](const QString &) { seen << app->crashProperties()->value("audiorender", "<none>"); });
    audioprocessor mixer;
    audiorender output(&mixer);
    QVERIFY(!app->crashProperties()->contains("audiorender"));
    audiorender::DeviceInitState reached = audiorender::Init;
    output.applySettings(std::make_shared<plat::audio::Device>(fake, "d"), &reached);
    QCOMPARE(reached, state);
    QCOMPARE(seen, QStringList{"apply_settings"});
    // Gone again once the step is over, on success and on failure.
    QVERIFY(!app->crashProperties()->contains("audiorender"));
    output.shutdown();
}

int main(int argc, char **argv)
{
    // Set before the Application exists, so any standard path it resolves points at test-only
    // locations.
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    tst_AudioRenderCrash tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_audiorendercrash.moc"
