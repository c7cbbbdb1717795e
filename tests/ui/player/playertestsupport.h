#pragma once

#include "application.h"
#include "core/audiorender.h"
#include "core/mediaprocessor.h"
#include "platform/audio/fakebackend.h"
#include "shared/settingsprovider.h"
#include "soundserverhome.h"
#include "tests/core/playback/compositiontestsupport.h"
#include "tests/core/playback/playbacktestdoc.h"
#include "ui/player/player.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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

// The page's clock: the sound output's while it has one.
inline qint64 clockOf(Player *player)
{
    return player->mediaProcessor()->clock()->time();
}

inline audiorender *outputOf(Player *player)
{
    return dynamic_cast<audiorender *>(player->mediaProcessor()->clock());
}

// Answers every message box the program shows and keeps their texts.
class BoxCounter : public QObject
{
public:
    BoxCounter()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = dynamic_cast<VorMessageBox *>(widget);
                if (box && box->isVisible() && !m_seen.contains(box)) {
                    m_seen.insert(box);
                    texts << box->textLabel()->text();
                    box->done(1);
                }
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
    QSet<QWidget *> m_seen;
};

} // namespace PlayerTest
