#pragma once

#include "journeyharness.h"
#include "journeyrecorder.h"
#include "journeysupport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <functional>
#include <memory>

// The base of every set of journeys: each test function is one journey (or its part); what it
// checks goes on the index page beside the step's picture, and boxes nobody expected fail it.
class JourneyTest : public QObject
{
    Q_OBJECT

public:
    explicit JourneyTest(JourneyHarness *harness);

    // Runs before the program's application object is made (the environment and the settings
    // files the program reads once at start); what it returns is kept until the program ended,
    // null fails the set. A set that needs this declares its own.
    static std::shared_ptr<void> beforeProgram(JourneyHarness &) { return std::make_shared<int>(); }

protected:
    JourneyHarness *harness() const { return m_harness; }
    JourneyRecorder &recorder() { return m_harness->recorder(); }
    // Notes the check on the current step; returns ok for the caller's QVERIFY.
    bool verify(const QString &what, bool ok) { return recorder().check(what, ok); }

private slots:
    void init();
    void cleanup();

private:
    JourneyHarness *m_harness;
};

// A set of journeys that runs in a program of its own: `tst_journeys --set <name>`.
namespace JourneySets {

using Run = std::function<int(JourneyHarness &, int, char **)>;

bool add(const char *name, const Run &run);
// Runs the named set; -1 when no set has that name.
int run(const QString &name, JourneyHarness &harness, int argc, char **argv);

template <typename Test> bool add(const char *name)
{
    return add(name, [](JourneyHarness &harness, int argc, char **argv) {
        const std::shared_ptr<void> kept = Test::beforeProgram(harness);
        if (!kept)
            return 1;
        return harness.run<Test>(argc, argv, QString());
    });
}

} // namespace JourneySets

// Registers the journeys of a test class as the set of that name.
#define JOURNEY_SET(name, Class)                                                                   \
    namespace {                                                                                    \
    const bool registered##Class = JourneySets::add<Class>(name);                                  \
    }

#define JOURNEY_CHECK(what, condition)                                                             \
    do {                                                                                           \
        if (!verify(what, (condition)))                                                            \
            QFAIL(qPrintable(QStringLiteral("check failed: ") + (what)));                          \
    } while (false)

// Waits for the condition as a user would, with a generous ceiling; reached_ says whether it
// came.
#define JOURNEY_WAIT_LOOP_(condition)                                                              \
    bool reached_ = false;                                                                         \
    {                                                                                              \
        QElapsedTimer clock_;                                                                      \
        clock_.start();                                                                            \
        while (!(reached_ = bool(condition)) && clock_.elapsed() < JourneyUi::kWaitMs)             \
            QTest::qWait(20);                                                                      \
    }

#define JOURNEY_WAIT(what, condition)                                                              \
    do {                                                                                           \
        JOURNEY_WAIT_LOOP_(condition)                                                              \
        JOURNEY_CHECK(what, reached_);                                                             \
    } while (false)

// As JOURNEY_WAIT; a wait that runs out also says what it reached, as state tells it then.
#define JOURNEY_WAIT_SHOWING(what, condition, state)                                               \
    do {                                                                                           \
        JOURNEY_WAIT_LOOP_(condition)                                                              \
        if (!verify(what, reached_))                                                               \
            QFAIL(qPrintable(QStringLiteral("check failed: ") + (what) +                           \
                             QStringLiteral(" (reached: ") + (state) + QLatin1Char(')')));         \
    } while (false)

// The windows most journeys work in; fails the journey when one is missing.
#define JOURNEY_SCREEN(screen)                                                                     \
    JourneyUi::Screen screen;                                                                      \
    do {                                                                                           \
        const QString missing_ = screen.find();                                                    \
        QVERIFY2(missing_.isEmpty(), qPrintable(QStringLiteral("not found: ") + missing_));        \
    } while (false)
