#pragma once

#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Every message of the run, with its category, kept for a look at what reached the logs.
class LogRecorder
{
public:
    static void install() { previous() = qInstallMessageHandler(&LogRecorder::handler); }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            QMutexLocker lock(&mutex());
            store().append(QString::fromLatin1(context.category ? context.category : "") +
                           QStringLiteral(": ") + text);
        }
        if (previous())
            previous()(type, context, text);
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &store()
    {
        static QStringList s;
        return s;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
};

// The application object of the upload tests: settings in a temporary home, nothing else.
class UploadTestApp : public VorApplication
{
public:
    using VorApplication::VorApplication;
    bool init() override { return true; }
    bool isMainWindowNeeded() override { return false; }
    VorUi *createUi() override { return nullptr; }

    VorSettings *uploadSettings() const { return static_cast<VorSettings *>(settings()); }

    // The body of an upload test's main: a temporary home (settings, key file), the trace
    // messages of the upload categories switched on, then the test object (whose initTestCase
    // installs the LogRecorder).
    template <typename Test> static int exec(int argc, char **argv)
    {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
        QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor Upload Test"));
        QLoggingCategory::setFilterRules(QStringLiteral("upload.*.debug=true"));
        UploadTestApp app(argc, argv);
        app.setSettings(new VorSettings(home.path() + QStringLiteral("/vorvideoeditor.ini"),
                                        QSettings::IniFormat, &app));
        Test test;
        return QTest::qExec(&test, argc, argv);
    }
};
