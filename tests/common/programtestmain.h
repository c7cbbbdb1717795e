#pragma once

#include "application.h"
#include "fakespeakers.h"
#include "shared/settingsprovider.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A temporary home for a test program that runs the application object: its settings, projects,
// logs and caches go there, never into the user's. The machine's sound server, which clients find
// through files of the real home, stays reachable.
class PrivateHome
{
public:
    PrivateHome()
    {
        keepSoundServerReachable();
        const QByteArray home = QFile::encodeName(m_dir.path());
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_CACHE_HOME", home + "/cache");
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    static void keepSoundServerReachable()
    {
        const QString pulse = QDir::homePath() + QStringLiteral("/.config/pulse");
        if (qEnvironmentVariableIsEmpty("PULSE_COOKIE") &&
            QFileInfo::exists(pulse + QStringLiteral("/cookie")))
            qputenv("PULSE_COOKIE", QFile::encodeName(pulse + QStringLiteral("/cookie")));
        for (const QFileInfo &link : QDir(pulse).entryInfoList({QStringLiteral("*-runtime")})) {
            if (qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH") && link.isSymLink())
                qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(link.symLinkTarget()));
        }
    }

    QTemporaryDir m_dir;
};

namespace ProgramTest {

struct Options
{
    QString applicationName;
    // Logging filter rules; empty keeps the defaults.
    QString logRules;
    // The process's sound layer gets one default device: a shown player opens it instead of the
    // machine's, and a missing device never raises the player's box in a test.
    bool fakeSpeakers = true;
};

// The body of a test program's main: a private home, the application object with a settings
// file of its own and its UI root, then the test object.
template <typename Test> int run(int argc, char **argv, const Options &options)
{
    if (!options.logRules.isEmpty())
        QLoggingCategory::setFilterRules(options.logRules);
    if (options.fakeSpeakers)
        TestSound::installFakeSpeakers();
    PrivateHome home;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(options.applicationName);
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.setSettings(new SettingsProvider(home.filePath(QStringLiteral("vorvideoeditor.ini")),
                                         QSettings::IniFormat, &app));
    app.ui();
    int result = 0;
    {
        Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    plat::audio::setBackend(nullptr);
    return result;
}

} // namespace ProgramTest
