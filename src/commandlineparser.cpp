/*
 * Decides whether the installer started the program. The form without arguments reads the
 * process's arguments through QCoreApplication and hands them to the list form, which logs the
 * answer and returns it.
 */
#include "commandlineparser.h"

#include "shared/logger.h"

#include <QCoreApplication>

bool CommandLineParser::parseRunFromInstaller()
{
    return parseRunFromInstaller(QCoreApplication::arguments());
}

bool CommandLineParser::parseRunFromInstaller(const QStringList &arguments)
{
    const bool fromInstaller =
        arguments.contains(QStringLiteral("--inst")) || arguments.contains(QStringLiteral("-inst"));
    qCInfo(lcApp) << "Run from installer:" << fromInstaller;
    return fromInstaller;
}
