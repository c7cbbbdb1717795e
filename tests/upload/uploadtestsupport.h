#pragma once

#include "servicefake.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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

// A fresh fake of the services for each test, the settings pointed at it, no stored tokens; the
// secrets of every fake are kept for the look at the logs.
class FakeServicesFixture
{
public:
    static VorSettings *settings()
    {
        return static_cast<UploadTestApp *>(QCoreApplication::instance())->uploadSettings();
    }

    bool setUp(QString *error)
    {
        m_certDir = std::make_unique<QTemporaryDir>();
        fake = std::make_unique<ServiceFake>();
        if (!fake->start(m_certDir->path(), error))
            return false;
        settings()->remove(QStringLiteral("services"));
        for (const char *key : {"toyt", "togd", "todb"})
            settings()->remove(QLatin1String(key));
        fake->configure(settings());
        return true;
    }

    // The fake's problems, one a line; empty when it saw only what it expects.
    QString tearDown()
    {
        if (!fake)
            return QString();
        secrets << fake->secrets();
        const QString problems = fake->problems.join(QLatin1Char('\n'));
        fake.reset();
        return problems;
    }

    // The first recorded line that holds a secret; empty when none does.
    QString lineWithSecret() const
    {
        for (const QString &line : LogRecorder::lines())
            for (const QString &secret : secrets)
                if (line.contains(secret))
                    return line;
        return QString();
    }

    std::unique_ptr<ServiceFake> fake;
    QStringList secrets;

private:
    std::unique_ptr<QTemporaryDir> m_certDir;
};
