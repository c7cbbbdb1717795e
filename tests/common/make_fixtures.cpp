/*
 * Resolves every test fixture via TestFixtures and prints "ok" or "FAILED" with its name; the
 * process exits 1 if any fixture yields no path.
 */
#include "testfixtures.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const QString &name : TestFixtures::names()) {
        const QString p = TestFixtures::path(name);
        std::printf("%s %s\n", p.isEmpty() ? "FAILED" : "ok", qPrintable(name));
        if (p.isEmpty())
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
