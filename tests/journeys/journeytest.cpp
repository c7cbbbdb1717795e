#include "journeytest.h"

#include <QMap>

namespace {

// The test framework takes the messages over while it runs; the program's own handler (its log
// files, which a failing journey keeps, and its usage counts) is called first, then the
// framework's.
QtMessageHandler g_programHandler = nullptr;
QtMessageHandler g_runnerHandler = nullptr;

void programThenRunner(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_programHandler)
        g_programHandler(type, context, message);
    if (g_runnerHandler)
        g_runnerHandler(type, context, message);
}

} // namespace

JourneyTest::JourneyTest(JourneyHarness *harness) : m_harness(harness)
{
    // Made before the framework starts: the handler in place is the program's.
    g_programHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(g_programHandler);
}

void JourneyTest::init()
{
    const QtMessageHandler current = qInstallMessageHandler(programThenRunner);
    if (current != programThenRunner)
        g_runnerHandler = current;
    m_harness->clearUnexpectedBoxes();
}

void JourneyTest::cleanup()
{
    const QStringList boxes = m_harness->unexpectedBoxes();
    for (const QString &box : boxes)
        recorder().check(QStringLiteral("no unexpected box, but: ") + box, false);
    if (QTest::currentTestFailed())
        recorder().fail(
            QStringLiteral("%1 failed").arg(QString::fromLatin1(QTest::currentTestFunction())),
            m_harness->logText());
    recorder().endJourney();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
}

namespace JourneySets {

namespace {

QMap<QString, Run> &sets()
{
    static QMap<QString, Run> all;
    return all;
}

} // namespace

bool add(const char *name, const Run &run)
{
    sets().insert(QString::fromLatin1(name), run);
    return true;
}

int run(const QString &name, JourneyHarness &harness, int argc, char **argv)
{
    const auto set = sets().constFind(name);
    return set == sets().constEnd() ? -1 : (*set)(harness, argc, argv);
}

} // namespace JourneySets
