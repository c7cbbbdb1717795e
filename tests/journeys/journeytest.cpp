#include "journeytest.h"

#include <QMap>

void JourneyTest::init()
{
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
