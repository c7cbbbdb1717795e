#pragma once

#include "application.h"
#include "core/mediaprocessor.h"
#include "platform/audio/fakebackend.h"
#include "shared/settingsprovider.h"
#include "soundserverhome.h"
#include "tests/core/playback/compositiontestsupport.h"
#include "tests/core/playback/playbacktestdoc.h"
#include "ui/player/player.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace PlayerTest {

constexpr qint64 S = PlaybackDoc::Sec;

// Waits on events, never on time (the composition tests' helper).
using comptest::waitFor;

// The number the frame-numbered clips carry in their luma (16 + 3 × n), read at the centre of
// the picture the page shows; -1 without a picture.
inline int shownFrame(Player *player)
{
    // A paused engine renders on request: the widget's paint asks for the frame.
    player->mediaProcessor()->updateFrame();
    const auto frame = player->mediaProcessor()->lockCurrentFrame();
    if (!frame.image() || frame.image()->isNull())
        return -1;
    const QImage &image = *frame.image();
    return comptest::frameNumber(image.pixel(image.width() / 2, image.height() / 2));
}

// The process's sound layer for the tests: a fake with one default device "d".
inline std::shared_ptr<plat::audio::FakeBackend> installFakeSound(bool withDevice = true)
{
    auto fake = std::make_shared<plat::audio::FakeBackend>();
    if (withDevice) {
        fake->addDevice(QStringLiteral("d"), QStringLiteral("Speakers"));
        fake->setDefaultDevice(QStringLiteral("d"));
    }
    plat::audio::setBackend(fake);
    return fake;
}

// A player following a document of a 4 s colour clip.
struct ColorProject
{
    // Tests that play across slow steps (a device lost and found again on a loaded machine)
    // take a long project, so play cannot reach the end on the way.
    explicit ColorProject(qint64 length = 4 * S)
    {
        doc.addClip(doc.addTrack(Enums::VideoTrack), Enums::ColorClip, QStringLiteral("c"), 0,
                    length);
        player.reset(new Player);
        player->resize(640, 420);
        player->onAppDocumentChanged(doc.doc);
    }
    ~ColorProject() { player.reset(); }

    PlaybackDoc doc;
    std::unique_ptr<Player> player;
};

// The body of a player test's main: the application object with settings in a temporary home
// and the player's own log lines on.
template <typename Test> int exec(int argc, char **argv, const char *name, bool debugLines = true)
{
    QTemporaryDir home;
    TestSound::keepServerReachable();
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    QLoggingCategory::setFilterRules(debugLines ? QStringLiteral("ui.player.debug=true")
                                                : QStringLiteral("*.debug=false"));
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    auto *settings =
        new SettingsProvider(QDir(home.path()).filePath(QStringLiteral("vorvideoeditor.ini")),
                             QSettings::IniFormat, &app);
    app.setSettings(settings);
    app.ui();
    Test test;
    const int result = QTest::qExec(&test, argc, argv);
    plat::audio::setBackend(nullptr);
    return result;
}

} // namespace PlayerTest
