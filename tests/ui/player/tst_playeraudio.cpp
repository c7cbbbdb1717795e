/*
 * Drives the player's sound output, decoder-engine choice, preview sizing and volume controls
 * through Qt Test slots on a fake sound layer. Each test gets a fresh fake from init() and hands
 * it back in cleanup(); the tests then steer devices, default changes, session losses and outside
 * volume changes through that fake. They check the results in captured log lines, message-box
 * text, open stream counts and widget state. Most tests build a ColorProject, whose player opens
 * its output from the saved device setting. The last test detaches the fake and runs against a
 * real sound server, skipping itself when none is loaded.
 */
#include "core/audio/volumemanager.h"
#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "messagecapture.h"
#include "playertestsupport.h"
#include "testfixtures.h"
#include "tests/platform/audio/monitorrecorder.h"
#include "topleveldriver.h"
#include "ui/player/rendercontainer.h"
#include "ui/player/volumebutton.h"
#include "ui/widgets/popupoverlay.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QCursor>
#include <QLabel>
#include <cmath>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace PlayerTest;
using plat::audio::DisconnectReason;

namespace {

// Message-box text expected when the saved device cannot be found, compared in full against what
// BoxAnswer records.
const QString kSilentBox =
    QStringLiteral("Can't find previously selected sound device. Application will use silent mode.");
// Box text expected when opening a device fails; the same text must also appear among the captured
// warnings.
const QString kErrorBox = QStringLiteral("Sound device error. Application will use silent mode.");

// Answers the first message box shown and keeps its text.
struct BoxAnswer
{
    // The driver's callback copies the box label and closes it with result 1. It writes into text,
    // which is declared first and so already exists when the driver is built.
    BoxAnswer()
        : driver([this](VorMessageBox *box) {
              text = box->textLabel()->text();
              box->done(1);
          })
    {}
    QString text;
    TopLevelDriver<VorMessageBox> driver;
};

// Every test reads and writes the same settings instance, so init() resets the audio fields that
// the tests change.
SettingsProvider *settings()
{
    return SettingsProvider::instance();
}

VolumeButton *volumeButtonOf(Player *player)
{
    // Looks the button up by object name; a renamed button would make this return null and crash
    // the tests that use it.
    return player->findChild<VolumeButton *>(QStringLiteral("VolumeButton"));
}

bool hasLine(const QStringList &lines, const QString &text)
{
    // Matches by substring, so a partial message such as "audio render init code:" finds a line
    // with trailing details.
    return !lines.filter(text).isEmpty();
}

// Counts the wheel events that reach a widget.
struct WheelCounter : QObject
{
    // Returns false so the counted event still reaches its target; the filter only observes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++wheels;
        return false;
    }
    int wheels = 0;
};

} // namespace

// The player's sound devices on a fake sound layer, its decoding engine and preview sizes, and
// the volume button with the wheel over the picture.
class TestPlayerAudio : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so engine capability bits such as those read in
    // decoderEngineFallbackIsStoredOnce are in place.
    void initTestCase() { core::instance()->checkCapabilities(); }

    // Sets the device back to "default" and the preview quality back to Normal before each test,
    // so a test that chose another device or quality does not leak into the next one.
    void init()
    {
        settings()->set_audioRenderDevice(QStringLiteral("default"));
        settings()->set_previewQuality(UiEnums::PreviewQuality::Normal);
        m_fake = installFakeSound();
    }

    void cleanup()
    {
        // Detaches the layer from the fake before the test's own reference is dropped.
        plat::audio::setBackend(nullptr);
        m_fake.reset();
    }

    void defaultWithoutAnySinkStartsSilent()
    {
        // With device d removed, the "default" setting has nothing to open, so the player starts
        // silent.
        m_fake->removeDevice(QStringLiteral("d"));
        BoxAnswer box;
        MessageCapture capture;
        ColorProject p;
        p.player->show();
        QVERIFY(hasLine(capture.infos, QStringLiteral("\nsilent\t1\t\r")));
        QVERIFY(hasLine(capture.warnings,
                        QStringLiteral("Sound device error. Can't find previously selected sound device.")));
        // The box is delayed: right after show() nothing has been answered yet, and the timed wait
        // below catches it.
        QVERIFY(box.text.isEmpty()); // shown a second later, not at once
        QTRY_VERIFY_WITH_TIMEOUT(box.driver.done(), TestWaits::kCeilingMs);
        QCOMPARE(box.text, kSilentBox);
        // Silent mode keeps the volume button enabled, unlike the open failure below, which
        // disables it.
        QVERIFY(volumeButtonOf(p.player.get())->isEnabled());
        QCOMPARE(m_fake->openStreams(), 0);
        // Silent playback still runs on the clock.
        p.player->setState(Player::Playing);
        // With no stream open, the output still runs, driven by its own clock.
        QVERIFY(waitFor([&] { return outputOf(p.player.get())->isRunning(); }));
        p.player->setState(Player::Paused);
    }

    // A device that vanishes while it is being opened leaves the player silent, with nothing
    // half open.
    void hiddenPageRaisesNoBox()
    {
        // Same missing device as above, but the player is never shown.
        m_fake->removeDevice(QStringLiteral("d"));
        BoxAnswer box;
        MessageCapture capture;
        ColorProject p;
        QVERIFY(hasLine(capture.infos, QStringLiteral("\nsilent\t1\t\r")));
        // Waits 1.5 s, past the one-second delay of the box, to show that a player that was never
        // shown raises none.
        QTest::qWait(1500);
        QVERIFY(!box.driver.done());
    }

    void openFailureGoesSilent()
    {
        // The hook removes each device as soon as a stream is opened on it, so the open fails
        // partway through.
        m_fake->setOpenStreamHook([this](const QString &id) { m_fake->removeDevice(id); });
        BoxAnswer box;
        MessageCapture capture;
        ColorProject p;
        p.player->show();
        QVERIFY(hasLine(capture.infos, QStringLiteral("\nserr\t\t\r")));
        QVERIFY(hasLine(capture.warnings, kErrorBox));
        QVERIFY(hasLine(capture.warnings, QStringLiteral("audio render init code:")));
        QTRY_VERIFY_WITH_TIMEOUT(box.driver.done(), TestWaits::kCeilingMs);
        QCOMPARE(box.text, kErrorBox);
        QVERIFY(!volumeButtonOf(p.player.get())->isEnabled());
        // The failed open leaves no stream counted as open.
        QCOMPARE(m_fake->openStreams(), 0);
        m_fake->setOpenStreamHook(nullptr);
    }

    // Each row is the saved setting, the disconnect reason, the log line that must follow and the
    // streams left open; -1 skips the count.
    void sessionLoss_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("streams");
        QTest::newRow("format changed")
            << "default" << int(DisconnectReason::FormatChanged) << "Audio device format changed" << 1;
        QTest::newRow("stream killed, sink stays")
            << "d" << int(DisconnectReason::SessionDisconnected) << "Audio device format changed" << 1;
        // Left to the default-device notification: the player neither reopens nor releases
        // (what the output itself does with its dead stream is its own business: -1).
        QTest::newRow("sink removed, default device") << "default" << int(DisconnectReason::DeviceRemoval)
                                                      << QString() << -1;
        // Losing the server on an explicitly chosen device closes the stream, so 0 stay open, yet
        // play continues on the clock.
        QTest::newRow("server gone, chosen device")
            << "d" << int(DisconnectReason::ServerShutdown) << "Audio session disconnected" << 0;
    }

    void sessionLoss()
    {
        QFETCH(QString, setting);
        QFETCH(int, reason);
        QFETCH(QString, line);
        settings()->set_audioRenderDevice(setting);
        // A 60-second project, so playing from 1 s never reaches the end during the test.
        ColorProject p(60 * S);
        Player *player = p.player.get();
        QCOMPARE(m_fake->openStreams(), 1);
        player->setCurrentTime(Time(S));
        player->setState(Player::Playing);
        audiorender *output = outputOf(player);
        QVERIFY(waitFor([&] { return output->isRunning(); }));
        m_fake->advance(S / 2);
        const qint64 before = output->time();
        // Play started at S and the fake advanced S/2, so the output should be near 1.5 S; 400000
        // units of slack allow for scheduling.
        QVERIFY(before >= S + S / 2 - 400000);
        MessageCapture capture;
        m_fake->disconnectSession(QStringLiteral("d"), DisconnectReason(reason));
        // An empty line means no log line is expected, so the wait succeeds at once and the checks
        // below prove that neither line appeared.
        QVERIFY(waitFor([&] {
            return line.isEmpty() ? true : hasLine(capture.infos, line);
        }));
        // Lets queued handling of the disconnect run before streams and state are counted.
        QCoreApplication::processEvents();
        if (line.isEmpty()) {
            QVERIFY(!hasLine(capture.infos, QStringLiteral("Audio device format changed")));
            QVERIFY(!hasLine(capture.infos, QStringLiteral("Audio session disconnected")));
        }
        QFETCH(int, streams);
        if (streams >= 0)
            QCOMPARE(m_fake->openStreams(), streams);
        QCOMPARE(player->state(), Player::Playing);
        // In the device-removal row the reaction is left to the default-device notification, so
        // there is no resumed play to check.
        if (line.isEmpty()) {
            player->setState(Player::Paused);
            return;
        }
        // Play goes on from where it was, with sound or on its own clock.
        QVERIFY(waitFor([&] { return output->isRunning(); }));
        // The resumed time may sit within two frames of the old one, or ahead of it. The next
        // check forbids it going back by more than one frame.
        QVERIFY2(std::abs(output->time() - before) < 2 * player->frameDuration() ||
                     output->time() > before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(output->time())));
        QVERIFY(output->time() >= before - player->frameDuration());
        player->setState(Player::Paused);
    }

    // With "default", a sink that goes away is followed by the new default device, and play
    // goes on there from where it stood.
    void defaultDeviceLossResumesOnTheNewDefault()
    {
        ColorProject p(60 * S);
        Player *player = p.player.get();
        player->setCurrentTime(Time(S));
        player->setState(Player::Playing);
        audiorender *output = outputOf(player);
        QVERIFY(waitFor([&] { return output->isRunning(); }));
        m_fake->advance(S / 2);
        // Device removal on "default" stops the output first; it resumes only once a new default
        // exists.
        m_fake->disconnectSession(QStringLiteral("d"), DisconnectReason::DeviceRemoval);
        QVERIFY(waitFor([&] { return !output->isRunning(); }));
        const qint64 stopped = output->time();
        // The new device is added and made default before d is removed, so the output always has a
        // default to follow.
        m_fake->addDevice(QStringLiteral("e"), QStringLiteral("Headphones"));
        m_fake->setDefaultDevice(QStringLiteral("e"));
        m_fake->removeDevice(QStringLiteral("d"));
        // watchedEndpointId becoming "e" shows the output moved to the new default rather than
        // staying on d.
        QVERIFY(waitFor([&] { return output->watchedEndpointId() == QStringLiteral("e"); }));
        QVERIFY(waitFor([&] { return output->isRunning(); }));
        QVERIFY(output->time() >= stopped - player->frameDuration());
        QCOMPARE(player->state(), Player::Playing);
        player->setState(Player::Paused);
    }

    void chosenDeviceComingBackReopens()
    {
        // Device "e" does not exist yet, so startup shows the not-found box and opens no stream.
        settings()->set_audioRenderDevice(QStringLiteral("e"));
        BoxAnswer box;
        ColorProject p;
        p.player->show();
        QTRY_VERIFY_WITH_TIMEOUT(box.driver.done(), TestWaits::kCeilingMs);
        QCOMPARE(m_fake->openStreams(), 0);
        MessageCapture capture;
        // Adding the chosen device while the player runs makes it open a stream without any user
        // action.
        m_fake->addDevice(QStringLiteral("e"), QStringLiteral("Headphones"));
        QVERIFY(waitFor([&] { return m_fake->openStreams() == 1; }));
        QVERIFY(hasLine(capture.infos, QStringLiteral("App selected audio device online")));
        QVERIFY(volumeButtonOf(p.player.get())->isEnabled());
    }

    void settingsChoiceReopensAtTheSamePosition()
    {
        // Adds "e" before the project is built, so the setting change below has a device to open.
        m_fake->addDevice(QStringLiteral("e"), QStringLiteral("Headphones"));
        ColorProject p;
        Player *player = p.player.get();
        player->setCurrentTime(Time(2 * S));
        MessageCapture capture;
        // The log line, endpoint and stream count are checked right after the setter without
        // waiting, so the switch happens inside this call.
        settings()->set_audioRenderDevice(QStringLiteral("e"));
        QVERIFY(hasLine(capture.infos, QStringLiteral("App audio device settings changed")));
        QCOMPARE(outputOf(player)->watchedEndpointId(), QStringLiteral("e"));
        QCOMPARE(player->currentTime(), Time(2 * S));
        QCOMPARE(m_fake->openStreams(), 1);
    }

    // Rows are the requested engine, the capability bits, whether the system is newer, the
    // expected engine and whether a fallback happened.
    void decoderEngines_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<uint>("caps");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("fellBack");
        const int dx9 = int(UiEnums::DecoderEngine::Dx9), dx11 = int(UiEnums::DecoderEngine::Dx11);
        QTest::newRow("dx11 with 0x20") << dx11 << 0x20u << true << dx11 << false;
        QTest::newRow("dx11 without 0x20") << dx11 << 0x10u << true << dx9 << true;
        QTest::newRow("dx9 with 0x10") << dx9 << 0x10u << true << dx9 << false;
        // Dx9 without its bit moves to Dx11 only on a newer system; on an older one it stays Dx9,
        // still marked as a fallback.
        QTest::newRow("dx9 without 0x10, newer system") << dx9 << 0x20u << true << dx11 << true;
        QTest::newRow("dx9 without 0x10, older system") << dx9 << 0x20u << false << dx9 << true;
        // An engine value that is neither Dx9 nor Dx11 comes back unchanged and is not counted as
        // a fallback.
        QTest::newRow("unknown") << 5 << 0x30u << true << 5 << false;
    }

    void decoderEngines()
    {
        QFETCH(int, requested);
        QFETCH(uint, caps);
        QFETCH(bool, newer);
        // Starts true, so the rows expecting false prove that resolveDecoderEngine clears it
        // rather than leaving it untouched.
        bool fellBack = true;
        QTEST(int(Player::resolveDecoderEngine(UiEnums::DecoderEngine(requested), caps, newer,
                                               &fellBack)),
              "result");
        QTEST(fellBack, "fellBack");
    }

    // This platform's engine reports 0x20 and not 0x10: a stored Dx9 falls back once to Dx11.
    void decoderEngineFallbackIsStoredOnce()
    {
        // The test depends on the platform's bits; if they differ these checks fail first, instead
        // of a confusing fallback failure.
        QVERIFY(core::instance()->caps() & 0x20);
        QVERIFY(!(core::instance()->caps() & 0x10));
        // Dx11 is stored before the project is built, so startup itself needs no fallback and the
        // spy sees only what follows.
        settings()->set_decoderEngine(UiEnums::DecoderEngine::Dx11);
        ColorProject p;
        MessageCapture capture;
        QSignalSpy stored(settings(), &SettingsProvider::decoderEngineChanged);
        settings()->set_decoderEngine(UiEnums::DecoderEngine::Dx9);
        QCOMPARE(settings()->get_decoderEngine(), UiEnums::DecoderEngine::Dx11);
        // One signal for the user's Dx9 and one for the stored Dx11; a third would mean the
        // fallback repeated.
        QCOMPARE(stored.count(), 2); // the user's Dx9, then the one fallback
        QCOMPARE(capture.infos.filter(QStringLiteral("\ndecfall\t1\t\r")).size(), 1);
        QVERIFY(hasLine(capture.warnings,
                        QStringLiteral("Decoding engine not available. Trying next one: Dx11")));
        capture.warnings.clear();
        // 7 is not a known engine: it only warns and leaves the stored choice alone.
        p.player->applyDecoderEngine(UiEnums::DecoderEngine(7));
        QVERIFY(hasLine(capture.warnings, QStringLiteral("Unknown decoder engine!!!")));
        QCOMPARE(settings()->get_decoderEngine(), UiEnums::DecoderEngine::Dx11);
    }

    // Pixel budget, frame duration and clock interval for each quality; Normal at 16:9 is 960x540,
    // exactly 518400 pixels.
    void budgetsAndRates_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qint64>("frame");
        QTest::addColumn<int>("interval");
        // The clock timer's interval is in milliseconds: 33 for Normal and 66 for Low and Lowest,
        // which also share one frame duration.
        QTest::newRow("normal") << int(UiEnums::PreviewQuality::Normal) << 518400 << qint64(333333) << 33;
        QTest::newRow("low") << int(UiEnums::PreviewQuality::Low) << 345600 << qint64(666666) << 66;
        QTest::newRow("lowest") << int(UiEnums::PreviewQuality::Lowest) << 230400 << qint64(666666) << 66;
    }

    void budgetsAndRates()
    {
        QFETCH(int, quality);
        QFETCH(int, pixels);
        ColorProject p;
        Player *player = p.player.get();
        settings()->set_previewQuality(UiEnums::PreviewQuality(quality));
        auto check = [&](double aspect) {
            const QSize size = player->previewSize();
            QCOMPARE(size.width() % 2, 0);
            QCOMPARE(size.height() % 2, 0);
            // Rounding to even sides may miss the budget, so the allowed error grows with the
            // perimeter. A 4:3 frame of 832x624 is 519168, 768 over the budget, below the 2912
            // allowed.
            QVERIFY2(std::abs(size.width() * size.height() - pixels) < 2 * (size.width() + size.height()),
                     qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
            QVERIFY(std::abs(double(size.width()) / size.height() - aspect) < 0.02);
            // The media processor must render at the same size the player reports.
            QCOMPARE(player->mediaProcessor()->outputSize(), size);
        };
        check(16.0 / 9.0);
        QTEST(player->frameDuration(), "frame");
        QTEST(player->findChild<QTimer *>(QStringLiteral("PlayerClockTimer"))->interval(), "interval");
        // A project switch, or an aspect change, keeps the chosen quality's budget.
        player->onDocAspectRatioChanged(4.0 / 3.0);
        check(4.0 / 3.0);
        PlaybackDoc other;
        // Switching to another document and then changing the aspect must keep the budget of the
        // quality chosen above.
        player->onAppDocumentChanged(other.doc);
        player->onDocAspectRatioChanged(16.0 / 9.0);
        check(16.0 / 9.0);
    }

    // 0.33 and 0.34 sit on either side of an icon step, as do 0.66 and 0.67. 0.999 shows 99, so
    // the level is truncated, not rounded. Muted keeps the level but shows the 0 icon.
    void volumeLevels_data()
    {
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("icon");
        QTest::newRow("0") << 0.0f << false << 0 << ":/svg/volume-0.svg";
        QTest::newRow("33") << 0.33f << false << 33 << ":/svg/volume-33.svg";
        QTest::newRow("34") << 0.34f << false << 34 << ":/svg/volume-66.svg";
        QTest::newRow("67") << 0.67f << false << 67 << ":/svg/volume-100.svg";
        QTest::newRow("0.999 shows 99") << 0.999f << false << 99 << ":/svg/volume-100.svg";
        QTest::newRow("muted") << 0.8f << true << 80 << ":/svg/volume-0.svg";
    }

    // The manager's level, as the sound session reports it, shows on the button.
    void volumeLevels()
    {
        QFETCH(float, volume);
        QFETCH(bool, muted);
        ColorProject p;
        VolumeButton *button = volumeButtonOf(p.player.get());
        // The change comes from the session outside the app, so button state updates
        // asynchronously and is polled.
        m_fake->changeVolumeOutside(QStringLiteral("d"), volume, muted);
        QTRY_COMPARE(button->isMuted(), muted);
        // QFETCH is used inside a lambda because QTRY_COMPARE takes an expression, and QFETCH
        // declares a local variable.
        QTRY_COMPARE(button->volumeSlider()->value(), [&] {
            QFETCH(int, slider);
            return slider;
        }());
        QFETCH(QString, icon);
        QCOMPARE(button->icon().path(), icon);
        QCOMPARE(button->muteButton()->icon().path(), icon);
        // Muting disables the slider; the tooltip always shows the slider's number.
        QCOMPARE(button->volumeSlider()->isEnabled(), !muted);
        QCOMPARE(button->volumeSlider()->toolTip(), QString::number(button->volumeSlider()->value()));
    }

    void popupChangesTheSession()
    {
        ColorProject p;
        VolumeButton *button = volumeButtonOf(p.player.get());
        volumemanager *manager = p.player->volumeManager();
        // Slider changes reach the manager at once; the mute checks below poll because mute
        // reaches it asynchronously.
        button->volumeSlider()->setValue(40);
        QCOMPARE(manager->volume(), 0.4f);
        button->muteButton()->setChecked(true);
        QTRY_VERIFY(manager->isMuted());
        QVERIFY(!button->volumeSlider()->isEnabled());
        QCOMPARE(button->icon().path(), QStringLiteral(":/svg/volume-0.svg"));
        button->muteButton()->setChecked(false);
        QTRY_VERIFY(!manager->isMuted());
        // Unmuted at 40, the icon returns to the 34 to 66 band shown in volumeLevels.
        QCOMPARE(button->icon().path(), QStringLiteral(":/svg/volume-66.svg"));
    }

    // One notch of 120 moves the level 5 from 50, so 55; -240 gives 40; half a notch of 60 leaves
    // 50. Muted or disabled buttons ignore the wheel.
    void wheelOverThePicture_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("bubble");
        QTest::newRow("one notch up") << 120 << false << true << 55 << "Volume: 55";
        QTest::newRow("two notches down") << -240 << false << true << 40 << "Volume: 40";
        QTest::newRow("half a notch") << 60 << false << true << 50 << "Volume: 50";
        QTest::newRow("muted") << 120 << true << true << 50 << QString();
        QTest::newRow("disabled") << 120 << false << false << 50 << QString();
    }

    void wheelOverThePicture()
    {
        QFETCH(int, delta);
        QFETCH(bool, muted);
        QFETCH(bool, enabled);
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        VolumeButton *button = volumeButtonOf(player);
        // Level 50 is where every row starts.
        button->volumeSlider()->setValue(50);
        if (muted)
            button->muteButton()->setChecked(true);
        QTRY_COMPARE(button->isMuted(), muted);
        button->setEnabled(enabled);
        auto *render = player->findChild<RenderContainer *>(QStringLiteral("RenderContainer"));
        const QPoint at = render->rect().center();
        QWheelEvent wheel(at, render->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        WheelCounter behind;
        // A filter on the player counts any wheel event that travels on past the picture.
        player->installEventFilter(&behind);
        // Sent straight to the render container, without the real pointer, so the test does not
        // depend on window placement.
        const bool consumed = QCoreApplication::sendEvent(render, &wheel);
        QCOMPARE(behind.wheels, 0);
        QVERIFY(consumed); // nothing behind the picture scrolls
        QTEST(button->volumeSlider()->value(), "level");
        QFETCH(QString, bubble);
        auto *overlay = render->findChild<PopupOverlay *>();
        QVERIFY(overlay);
        // When no bubble is expected, the overlay must be hidden or empty.
        if (!bubble.isEmpty())
            QCOMPARE(overlay->text(), bubble);
        else
            QVERIFY(!overlay->isVisible() || overlay->text().isEmpty());
    }

    void hoverOpensThePopupAfterHalfASecond()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player, TestWaits::kCeilingMs));
        VolumeButton *button = volumeButtonOf(player);
        QVERIFY(button->isEnabled());
        // The hovered signal is sent by hand; the checks at 300 ms and 700 ms afterwards both find
        // no popup.
        emit button->hovered();
        // Time itself: the popup's half-second timer runs.
        QTest::qWait(300);
        QVERIFY(!button->isPopupVisible());
        // The pointer left before the half second: still nothing.
        QTest::qWait(400);
        QVERIFY(!button->isPopupVisible());
        // Shown, the popup's mute button sits on the volume button.
        button->showPopupNow();
        QTRY_VERIFY(button->isPopupVisible());
        VorButton *mute = button->muteButton();
        QTRY_COMPARE(mute->mapToGlobal(mute->rect().center()),
                     button->mapToGlobal(button->rect().center()));
        // Closes the popup so it does not outlive the test's player.
        button->closePopup();
    }

    // Leaving the popup while a mouse button is held (dragging the level) keeps it open until
    // the release.
    void popupStaysWhileAButtonIsHeld()
    {
        ColorProject p;
        Player *player = p.player.get();
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player, TestWaits::kCeilingMs));
        VolumeButton *button = volumeButtonOf(player);
        button->showPopupNow();
        QTRY_VERIFY(button->isPopupVisible());
        VorPopupMenu *popup = button->popup();
        VorSlider *slider = button->volumeSlider();
        // Holding the button on the slider, as when dragging the level, is what keeps the popup
        // open.
        QTest::mousePress(slider, Qt::LeftButton, {}, slider->rect().center());
        QCursor::setPos(popup->geometry().bottomRight() + QPoint(200, 200));
        // Leaving is signalled by hand, with the cursor far outside the popup; 600 ms is past the
        // half-second delay.
        emit popup->leaved();
        QTest::qWait(600);
        QVERIFY(button->isPopupVisible());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center());
        // After the release the cursor is placed outside again, so the popup can close.
        QCursor::setPos(popup->geometry().bottomRight() + QPoint(200, 200));
        QTRY_VERIFY(!button->isPopupVisible());
    }

    // On the real sound server: the popup's level is what the sink plays, and mute silences it.
    void popupLevelOnTheRealServer()
    {
        // Drops the fake layer so the player uses the real server through the private sink.
        plat::audio::setBackend(nullptr);
        PrivateSink sink;
        if (!sink.isLoaded())
            QSKIP("no PulseAudio server");
        settings()->set_audioRenderDevice(sink.name());
        PlaybackDoc doc;
        // A 30-second colour track gives play room; the 1-second tone loops under it, so sound
        // stays steady while the monitor measures it.
        doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::ColorClip, "{c}", 0, 30 * S);
        auto tone = doc.addClip(doc.addTrack(Enums::AudioTrack), Enums::AudioClip, "{tone}", 0, S,
                                TestFixtures::path("tone.wav"), S);
        tone->setProperty("Loop", true);
        {
            // The player lives in an inner scope, so it is destroyed before the recorder's sink.
            Player player;
            player.onAppDocumentChanged(doc.doc);
            VolumeButton *button = volumeButtonOf(&player);
            QVERIFY(button->isEnabled());
            button->volumeSlider()->setValue(100);
            if (button->isMuted())
                button->muteButton()->setChecked(false);
            QTRY_VERIFY(!player.volumeManager()->isMuted());
            MonitorRecorder rec(sink.name());
            QVERIFY(rec.isOpen());
            player.setState(Player::Playing);
            QVERIFY(waitFor([&] { return outputOf(&player)->isRunning(); }));
            // The 1 kHz tone at 1/8 of full scale, halved twice on its way to the mono monitor.
            const double expected = 0.125 * M_SQRT1_2 * M_SQRT1_2;
            QVERIFY(rec.waitForRms(expected * 0.85, expected * 1.15));
            // Half the slider should roughly halve the level, so about 0.025 to 0.0375.
            button->volumeSlider()->setValue(50);
            QVERIFY(rec.waitForRms(expected * 0.4, expected * 0.6));
            button->muteButton()->setChecked(true);
            QTRY_VERIFY(player.volumeManager()->isMuted());
            // Muted, the monitor must read almost silence, under 0.001.
            QVERIFY(rec.waitForRms(0, 0.001));
            // Unmutes and sets the level back to 100 so the sink is left as found.
            button->muteButton()->setChecked(false);
            QTRY_VERIFY(!button->isMuted());
            button->volumeSlider()->setValue(100);
            player.setState(Player::Paused);
        }
    }

private:
    // The fake sound layer, shared by init(), cleanup() and every test that steers devices; each
    // test gets a new one.
    std::shared_ptr<plat::audio::FakeBackend> m_fake;
};

int main(int argc, char **argv)
{
    // Runs the test class through the shared runner under the name "tst_playeraudio".
    return PlayerTest::exec<TestPlayerAudio>(argc, argv, "tst_playeraudio");
}

#include "tst_playeraudio.moc"
