#pragma once

#include "application.h"
#include "document/document.h"
#include "platform/files/diskwriter.h"
#include "programtestmain.h"
#include "project/documentsstorage.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "vordesktopapp/vorapplication.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The project list tests run inside the program's application object, started as the program
// starts it, with its data, configuration and home folders in a temporary folder: projects are
// real folders of a real project storage.
#define VVE_MYVIDEOS_TEST_MAIN(TestObject, name)                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        const PrivateHome home;                                                                    \
        /* No file manager to ask: a shown file opens its folder through the desktop handler. */   \
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");                                                     \
        QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));                          \
        /* Runs of one test at once (offscreen, Xvfb, 2x) must not meet as one program's two  */   \
        /* instances: the name keys the single-instance check.                                */   \
        QCoreApplication::setApplicationName(QStringLiteral(name) + QLatin1Char(' ') +             \
                                             QString::number(QCoreApplication::applicationPid())); \
        TestSound::installFakeSpeakers();                                                          \
        Application app(argc, argv);                                                               \
        app.setQuitOnLastWindowClosed(false);                                                      \
        new SettingsProvider(VorApplication::appConfigDir() +                                      \
                                 QStringLiteral("/vorvideoeditor.ini"),                            \
                             QSettings::IniFormat, &app);                                          \
        if (!app.init())                                                                           \
            return 1;                                                                              \
        TestObject test;                                                                           \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        plat::audio::setBackend(nullptr);                                                          \
        return result;                                                                             \
    }

namespace MyVideosTest {

inline DocumentsStorage *storage()
{
    return Application::instance()->documentsStorage();
}

// Waits until the project files handed over to the writer are on disk, so that the test reads
// or replaces what the program saved; false when they were not within a minute.
inline bool writesLanded()
{
    return plat::files::DiskWriter::instance()->flush(60000);
}

inline QJsonObject readJson(const QString &path)
{
    if (!writesLanded())
        QTest::qFail("the project files did not reach the disk within a minute", __FILE__,
                     __LINE__);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    // A save of the file still on its way would land over this one.
    QFile file(path);
    return writesLanded() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace MyVideosTest
