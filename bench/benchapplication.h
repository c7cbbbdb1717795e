/*
 * Builds a throwaway setup for a benchmark executable. It makes a temporary home with its data and
 * config folders, turns on offscreen rendering and the given logging rules, and creates the
 * application object with an INI settings file in its config folder. Only then does Google
 * Benchmark parse its own flags and run.
 */
#pragma once

#include "application.h"
#include "shared/settingsprovider.h"
#include "vordesktopapp/vorapplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

// The body of a benchmark's main that needs the program's application object: a temporary home,
// the settings, then `prepare` (false stops with 1) and the benchmarks.
inline int runApplicationBenchmarks(int argc, char **argv, const char *loggingRules,
                                    const std::function<bool(Application &)> &prepare)
{
    // Declared first so it is destroyed last, after the application and its settings are gone.
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", loggingRules);
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    // Qt reads the platform and logging variables set above when the application object starts up.
    Application app(argc, argv);
    // Parented to the application, which deletes it.
    auto *settings =
        new SettingsProvider(VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini"),
                             QSettings::IniFormat, &app);
    app.setSettings(settings);
    if (!prepare(app))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
