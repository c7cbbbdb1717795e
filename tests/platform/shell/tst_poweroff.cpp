#include "platform/shell/poweroff.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

// Stands in for the login manager on a private session bus: records each PowerOff and answers
// it with the error it was told, or not at all.
class FakeLoginManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    void setAnswer(const QString &errorName, bool silent)
    {
        QMutexLocker locker(&m_mutex);
        m_errorName = errorName;
        m_silent = silent;
    }
    QList<bool> calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    QList<bool> interactiveFlags() const
    {
        QMutexLocker locker(&m_mutex);
        return m_interactiveFlags;
    }

public slots:
    void PowerOff(bool interactive, const QDBusMessage &message)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << interactive;
        m_interactiveFlags << message.isInteractiveAuthorizationAllowed();
        message.setDelayedReply(true);
        if (m_silent)
            return;
        // The answer leaves on the connection that took the call.
        QDBusConnection host(QStringLiteral("fakelogind"));
        if (m_errorName.isEmpty())
            host.send(message.createReply());
        else
            host.send(message.createErrorReply(m_errorName, QStringLiteral("refused by the fake")));
    }

private:
    mutable QMutex m_mutex;
    QList<bool> m_calls;
    QList<bool> m_interactiveFlags;
    QString m_errorName;
    bool m_silent = false;
};

class TstPowerOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void withoutLoginManagerFails();
    void answers_data();
    void answers();
    void replacementIsUsedAndRemoved();

private:
    QThread m_thread;
    FakeLoginManager *m_manager = nullptr;
    bool m_bus = false;
};

void TstPowerOff::initTestCase()
{
    m_bus = QDBusConnection::sessionBus().isConnected();
}

void TstPowerOff::cleanupTestCase()
{
    if (m_manager) {
        QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                             QStringLiteral("fakelogind"));
        host.unregisterService(QStringLiteral("org.freedesktop.login1"));
        host.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fakelogind"));
    }
    m_thread.quit();
    m_thread.wait();
}

void TstPowerOff::withoutLoginManagerFails()
{
    if (!m_bus)
        QSKIP("no session bus (run under dbus-run-session)");
    QString error;
    plat::shell::LogindPowerOff logind(QDBusConnection::sessionBus(), 5000);
    QCOMPARE(logind.request(&error), plat::kFail);
    QVERIFY(error.contains(QStringLiteral("ServiceUnknown")));

    // A connection that is not there fails without a call.
    plat::shell::LogindPowerOff nowhere(QDBusConnection(QStringLiteral("not connected")), 5000);
    QCOMPARE(nowhere.request(&error), plat::kFail);
}

void TstPowerOff::answers_data()
{
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << QString() << false << int(plat::kOk);
    QTest::newRow("refused by polkit")
        << "org.freedesktop.DBus.Error.AccessDenied" << false << int(plat::kAccessDenied);
    QTest::newRow("authorisation needed")
        << "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired" << false
        << int(plat::kAccessDenied);
    QTest::newRow("another error")
        << "org.freedesktop.login1.OperationInProgress" << false << int(plat::kFail);
    QTest::newRow("no answer") << QString() << true << int(plat::kTimeout);
}

void TstPowerOff::answers()
{
    QFETCH(QString, errorName);
    QFETCH(bool, silent);
    QFETCH(int, result);
    if (!m_bus)
        QSKIP("no session bus (run under dbus-run-session)");
    if (!m_manager) {
        QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                             QStringLiteral("fakelogind"));
        QVERIFY(host.isConnected());
        // The request blocks this thread, so the stand-in answers from another one.
        m_manager = new FakeLoginManager;
        m_manager->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_manager, &QObject::deleteLater);
        m_thread.start();
        QVERIFY(host.registerObject(QStringLiteral("/org/freedesktop/login1"), m_manager,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(host.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    m_manager->setAnswer(errorName, silent);
    const int before = m_manager->calls().size();

    QString error;
    plat::shell::LogindPowerOff logind(QDBusConnection::sessionBus(), silent ? 300 : 10000);
    QCOMPARE(int(logind.request(&error)), result);
    QCOMPARE(error.isEmpty(), result == plat::kOk);
    if (!errorName.isEmpty())
        QVERIFY(error.startsWith(errorName));
    // One call, asking for an interactive authorisation both ways.
    QTRY_COMPARE(m_manager->calls().size(), before + 1);
    QCOMPARE(m_manager->calls().last(), true);
    QCOMPARE(m_manager->interactiveFlags().last(), true);
}

class RecordingPowerOff : public plat::shell::PowerOff
{
public:
    plat::Result request(QString *) override
    {
        ++count;
        return plat::kOk;
    }
    int count = 0;
};

void TstPowerOff::replacementIsUsedAndRemoved()
{
    RecordingPowerOff fake;
    plat::shell::PowerOff *real = plat::shell::powerOff();
    QVERIFY(real);
    plat::shell::setPowerOff(&fake);
    QCOMPARE(plat::shell::powerOff(), &fake);
    QCOMPARE(plat::shell::powerOff()->request(nullptr), plat::kOk);
    QCOMPARE(fake.count, 1);
    plat::shell::setPowerOff(nullptr);
    QCOMPARE(plat::shell::powerOff(), real);
    QVERIFY(dynamic_cast<plat::shell::LogindPowerOff *>(real));
}

QTEST_GUILESS_MAIN(TstPowerOff)
#include "tst_poweroff.moc"
