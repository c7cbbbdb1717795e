// The user journeys' program: `tst_journeys [--set <name>] [test arguments]` runs one set of
// journeys (part1 without --set) in the program's own entry, in a home of its own.
#include "journeyharness.h"
#include "journeytest.h"
#include "programentry.h"
#include "recoverychild.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], JourneyHarness::kProgramArgument) == 0) {
        // The executable as a user starts it, from this test's own binary.
        argv[1] = argv[0];
        return runProgram(argc - 1, argv + 1);
    }
    if (argc > 3 && std::strcmp(argv[1], RecoveryChild::kArgument) == 0) {
        // A start of the program that the recovery journey kills or lets crash.
        JourneyHarness harness(QStringLiteral(VVE_JOURNEY_DIR), QStringLiteral("maintenance"));
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return harness.prepare() ? RecoveryChild(harness, arguments).run(argv[0]) : 1;
    }
    const bool reopenCheck = argc > 1 && std::strcmp(argv[1], JourneyHarness::kReopenArgument) == 0;
    QString set = QStringLiteral("part1");
    std::vector<char *> testArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!reopenCheck && std::strcmp(argv[i], "--set") == 0 && i + 1 < argc)
            set = QString::fromLocal8Bit(argv[++i]);
        else
            testArguments.push_back(argv[i]);
    }
    JourneyHarness harness(QStringLiteral(VVE_JOURNEY_DIR), set);
    if (!harness.prepare())
        return 1;
    if (reopenCheck) {
        QStringList expected;
        for (int i = 2; i < argc; ++i)
            expected << QString::fromLocal8Bit(argv[i]);
        return harness.runReopenCheck(argv[0], expected);
    }
    const int result =
        JourneySets::run(set, harness, int(testArguments.size()), testArguments.data());
    if (result == -1)
        std::fprintf(stderr, "No journeys are named %s\n", qPrintable(set));
    return result == -1 ? 2 : result;
}
