#pragma once

#include "journeyrecorder.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class QTimer;

namespace plat::audio {
class FakeBackend;
}

// Runs the program's own entry in this process, in a home of its own, and hands its windows to
// a test object once the program's event loop runs. What the program starts outside goes to
// recording fakes; boxes nobody expected are noted and closed, so a run never hangs on them.
class JourneyHarness : public QObject
{
    Q_OBJECT

public:
    // Arguments of this binary: run as the program a user starts; the program's next start.
    static constexpr char kProgramArgument[] = "--program";
    static constexpr char kReopenArgument[] = "--reopen-check";

    // The pictures and the index page of the set go under folder.
    JourneyHarness(const QString &folder, const QString &set);
    ~JourneyHarness() override;

    // The private home (shared with the program's later runs of this journey), its media.
    bool prepare();

    JourneyRecorder &recorder() { return m_recorder; }
    QString mediaFolder() const;
    // The larger batch of media files, in a folder of its own.
    QStringList batchFiles() const;
    // Everything the program logged so far, from its log files.
    QString logText() const;

    bool splashCaptured() const { return m_splashCaptured; }
    QStringList unexpectedBoxes() const { return m_unexpectedBoxes; }
    // The web and file addresses the program handed to the desktop, in order.
    QStringList openedAddresses() const { return m_openedAddresses; }
    void clearUnexpectedBoxes() { m_unexpectedBoxes.clear(); }

    // A sink of the sound server for the program to play to, in place of the fake speakers;
    // empty (the default) when no server is reachable. Set before run.
    void setSoundSink(const QString &sink) { m_soundSink = sink; }
    QString soundSink() const { return m_soundSink; }
    // The fake speakers the program plays to otherwise; they play only as far as advanced.
    std::shared_ptr<plat::audio::FakeBackend> speakers() const { return m_speakers; }

    // What the next start must show again: the project, the window's size, the media count.
    void expectReopen(const QString &projectUuid, const QSize &windowSize, int mediaCount);

    // Runs the program with the test object inside its event loop, then, with a reopenArgument,
    // the program's next start (this binary with it); the test's result unless a run failed.
    template <typename Test> int run(int argc, char **argv, const QString &reopenArgument)
    {
        return runWith(
            [argc, argv] {
                Test test(instance());
                return QTest::qExec(&test, argc, argv);
            },
            argv[0], reopenArgument);
    }

    // The next start: checks that the project and the window's size came back, then closes.
    int runReopenCheck(char *program, const QStringList &expected);

    static JourneyHarness *instance();

    // A run of the program as a journey's child process: steps run inside its event loop; their
    // result unless the program failed.
    int runChild(char *program, const std::function<int()> &steps)
    {
        return runWith(steps, program, QString());
    }

private:
    int runWith(const std::function<int()> &journeys, char *program, const QString &reopenArgument);
    // Called from the application object's constructor: watches the start-up.
    static void onApplicationMade();
    void watchStartUp();
    void watchBoxes();
    int runProgramOnce(char *program);
    void readReopenResult(int exitCode);

    JourneyRecorder m_recorder;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_homePath;
    std::function<int()> m_journeys;
    int m_journeysResult = -1;
    bool m_splashCaptured = false;
    int m_splashSightings = 0;
    QTimer *m_startUpTimer = nullptr;
    QTimer *m_boxTimer = nullptr;
    QStringList m_unexpectedBoxes;
    QHash<QWidget *, int> m_boxSightings;
    QStringList m_reopenExpected;
    QStringList m_openedAddresses;
    QString m_soundSink;
    std::shared_ptr<plat::audio::FakeBackend> m_speakers;
};
