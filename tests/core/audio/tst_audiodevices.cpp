/*
 * Drives the audio device layer against a FakeBackend that each test installs as the process-wide
 * backend, and checks two users of it. audiomanager must be init()ed before it can create devices.
 * After that it resolves the default device or a named one, lists render devices, and signals
 * devices added or default changes that happen after init. volumemanager mirrors a device
 * session's volume and mute. Detached, it reports 1.0 and unmuted and ignores setters; attach()
 * loads the session state. Its own writes reach the session without signals, while outside changes
 * or a lost session reach it as signals.
 */
#include "core/audio/audiomanager.h"
#include "core/audio/volumemanager.h"
#include "platform/audio/fakebackend.h"

#include <QSignalSpy>
#include <QTest>

using plat::audio::FakeBackend;

class tst_AudioDevices : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so each one starts with an empty FakeBackend installed as the global
    // backend.
    void init()
    {
        m_fake = std::make_shared<FakeBackend>();
        plat::audio::setBackend(m_fake);
    }
    void cleanup()
    {
        // Clears the global backend before dropping the test's reference, so no backend is left
        // installed between tests.
        plat::audio::setBackend(nullptr);
        m_fake.reset();
    }

    void managerWithoutInit();
    void managerDevices();
    void managerEvents();
    void volumeDetached();
    void volumeAttachAndOwnChanges();
    void volumeOutsideChanges_data();
    void volumeOutsideChanges();
    void volumeTolerance();
    void volumeSessionLost();

private:
    // Adds device "d" to the fake and attaches a new Device for it; returns null when attach
    // fails, which callers check with QVERIFY.
    plat::audio::DevicePtr attachedDevice(volumemanager &vm)
    {
        m_fake->addDevice("d", "Speakers");
        auto dev = std::make_shared<plat::audio::Device>(m_fake, "d");
        if (plat::failed(vm.attach(dev)))
            return nullptr;
        return dev;
    }
    // Reads the volume of session "d" straight from the fake; the -1 start value stays if the call
    // writes nothing, and it matches none of the volumes compared.
    float sessionVolume()
    {
        float v = -1;
        m_fake->session("d")->volume(&v);
        return v;
    }

    std::shared_ptr<FakeBackend> m_fake;
};

void tst_AudioDevices::managerWithoutInit()
{
    audiomanager am;
    // dev starts non-null so the checks below show that a failing call clears the output.
    plat::audio::DevicePtr dev = std::make_shared<plat::audio::Device>(nullptr, "x");
    // Each ignoreMessage covers one expected critical message, so it is repeated before the second
    // call.
    QTest::ignoreMessage(QtCriticalMsg, "Audio manager not initialized!!!");
    QCOMPARE(am.createDefaultDevice(&dev), plat::kUnexpected);
    QVERIFY(!dev);
    QTest::ignoreMessage(QtCriticalMsg, "Audio manager not initialized!!!");
    QCOMPARE(am.createDevice("x", &dev), plat::kUnexpected);
    QVERIFY(!dev);
}

void tst_AudioDevices::managerDevices()
{
    audiomanager am;
    QCOMPARE(am.init(), plat::kOk);
    plat::audio::DevicePtr dev;
    QCOMPARE(am.createDefaultDevice(&dev), plat::kNotFound); // no device at all
    m_fake->addDevice("a", "Speakers");
    m_fake->addDevice("b", "Headphones");
    m_fake->setDefaultDevice("b");
    QCOMPARE(am.createDefaultDevice(&dev), plat::kOk);
    QCOMPARE(dev->id(), QStringLiteral("b"));
    QCOMPARE(am.createDevice("a", &dev), plat::kOk);
    QCOMPARE(dev->id(), QStringLiteral("a"));
    // An unknown id returns kNotFound and, as with the uninitialised manager, leaves dev null.
    QCOMPARE(am.createDevice("gone", &dev), plat::kNotFound);
    QVERIFY(!dev);
    QHash<QString, QString> names;
    // The hash maps each device id to its friendly name.
    QCOMPARE(am.enumerateAudioRenderDevices(&names), plat::kOk);
    QCOMPARE(names, (QHash<QString, QString>{{"a", "Speakers"}, {"b", "Headphones"}}));
}

void tst_AudioDevices::managerEvents()
{
    auto am = std::make_unique<audiomanager>();
    // Spies are connected before init(), so any signal init itself sent would be counted as well.
    QSignalSpy avail(am.get(), &audiomanager::deviceAvailable);
    QSignalSpy def(am.get(), &audiomanager::defaultDeviceChanged);
    m_fake->addDevice("early", "Before init"); // not followed yet
    QCOMPARE(am->init(), plat::kOk);
    m_fake->addDevice("usb", "USB headset");
    m_fake->setDefaultDevice("usb");
    m_fake->removeDevice("early"); // removal yields nothing
    // Only "usb" counts: "early" existed before init, and its removal sends nothing.
    QCOMPARE(avail.count(), 1);
    QCOMPARE(avail.at(0).at(0).toString(), QStringLiteral("usb"));
    QCOMPARE(def.count(), 1);
    am.reset(); // unregisters: later events reach nobody
    // Nothing is checked after this; the test passes as long as this add does not crash now that
    // the manager is gone.
    m_fake->addDevice("late", "After");
}

void tst_AudioDevices::volumeDetached()
{
    volumemanager vm;
    // Detached defaults are volume 1.0, unmuted and no simple volume, and the setters below change
    // none of them.
    QCOMPARE(vm.volume(), 1.f);
    QVERIFY(!vm.isMuted());
    QVERIFY(!vm.hasSimpleVolume());
    vm.setVolume(0.3f);
    vm.setMute(true);
    QCOMPARE(vm.volume(), 1.f);
    QVERIFY(!vm.isMuted());
    // A null device gives kPointer, distinct from the kFail of a device the fake has no session
    // for.
    QCOMPARE(vm.attach(nullptr), plat::kPointer);
    // A device the layer cannot open a session on.
    auto gone = std::make_shared<plat::audio::Device>(m_fake, "gone");
    QCOMPARE(vm.attach(gone), plat::kFail);
}

void tst_AudioDevices::volumeAttachAndOwnChanges()
{
    m_fake->addDevice("d", "Speakers");
    // The session is set to 0.4 and muted before attach, so the values checked later can only come
    // from attach reading the session.
    m_fake->session("d")->setVolume(0.4f, QUuid());
    m_fake->session("d")->setMute(true, QUuid());
    volumemanager vm;
    QStringList order;
    connect(&vm, &volumemanager::muteChanged, this, [&] { order << "mute"; });
    connect(&vm, &volumemanager::volumeChanged, this, [&] { order << "volume"; });
    QCOMPARE(vm.attach(std::make_shared<plat::audio::Device>(m_fake, "d")), plat::kOk);
    QCOMPARE(order, QStringList({"mute", "volume"}));
    QCOMPARE(vm.volume(), 0.4f);
    QVERIFY(vm.isMuted());
    order.clear();
    vm.setVolume(0.8f);
    vm.setMute(false);
    // Our own changes reach the session but are not echoed back as signals.
    QVERIFY(order.isEmpty());
    QCOMPARE(sessionVolume(), 0.8f);
    bool m = true;
    // m starts true, so only a real write of false by mute() passes the check.
    m_fake->session("d")->mute(&m);
    QVERIFY(!m);
}

void tst_AudioDevices::volumeOutsideChanges_data()
{
    QTest::addColumn<float>("volume");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("volumeSignals");
    QTest::addColumn<int>("muteSignals");
    // Columns are the new session volume and mute, then the expected counts of volumeChanged and
    // muteChanged. The "same" row repeats the fresh session's 1.0 and unmuted state, so no signal
    // fires.
    QTest::newRow("volume") << 0.25f << false << 1 << 0;
    QTest::newRow("mute") << 1.0f << true << 0 << 1;
    QTest::newRow("both") << 0.5f << true << 1 << 1;
    QTest::newRow("same") << 1.0f << false << 0 << 0;
}

void tst_AudioDevices::volumeOutsideChanges()
{
    QFETCH(float, volume);
    QFETCH(bool, mute);
    QFETCH(int, volumeSignals);
    QFETCH(int, muteSignals);
    volumemanager vm;
    QVERIFY(attachedDevice(vm));
    // Spies start after attach, so the signals attach itself sends are not counted.
    QSignalSpy vs(&vm, &volumemanager::volumeChanged);
    QSignalSpy ms(&vm, &volumemanager::muteChanged);
    m_fake->changeVolumeOutside("d", volume, mute); // the system mixer
    QCOMPARE(vs.count(), volumeSignals);
    QCOMPARE(ms.count(), muteSignals);
    QCOMPARE(vm.volume(), volume);
    QCOMPARE(vm.isMuted(), mute);
}

void tst_AudioDevices::volumeTolerance()
{
    volumemanager vm;
    QVERIFY(attachedDevice(vm));
    vm.setVolume(0.5f);
    vm.setVolume(0.5f * (1 + 5e-6f)); // below the relative tolerance: neither stored nor sent
    QCOMPARE(vm.volume(), 0.5f);
    QCOMPARE(sessionVolume(), 0.5f);
    // A relative step of 5e-5 is over the tolerance and is stored, so the threshold lies between
    // 5e-6 and 5e-5 of the current volume.
    vm.setVolume(0.5f * (1 + 5e-5f));
    QCOMPARE(vm.volume(), 0.5f * (1 + 5e-5f));
}

void tst_AudioDevices::volumeSessionLost()
{
    volumemanager vm;
    QVERIFY(attachedDevice(vm));
    QSignalSpy lost(&vm, &volumemanager::deviceDisconnected);
    // Once the session drops, vm behaves as detached: no simple volume, setters ignored, defaults
    // reported.
    m_fake->disconnectSession("d", plat::audio::DisconnectReason::SessionDisconnected);
    QCOMPARE(lost.count(), 1);
    QVERIFY(!vm.hasSimpleVolume());
    vm.setVolume(0.2f);
    vm.setMute(true);
    QCOMPARE(vm.volume(), 1.f);
    QVERIFY(!vm.isMuted());
    // A new attach works again.
    QCOMPARE(vm.attach(std::make_shared<plat::audio::Device>(m_fake, "d")), plat::kOk);
    // The write reaching the session shows the new attach replaced the lost session.
    vm.setVolume(0.2f);
    QCOMPARE(sessionVolume(), 0.2f);
}

QTEST_GUILESS_MAIN(tst_AudioDevices)
#include "tst_audiodevices.moc"
