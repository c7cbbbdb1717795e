#pragma once

#include <QStringList>

// What the command line tells the program. No argument besides the installer's switch has a
// meaning of its own.
class CommandLineParser
{
public:
    // True when the installer started the program: "--inst" or "-inst" as a whole argument,
    // compared case-sensitively. Logs the answer.
    static bool parseRunFromInstaller();
    static bool parseRunFromInstaller(const QStringList &arguments);
};
