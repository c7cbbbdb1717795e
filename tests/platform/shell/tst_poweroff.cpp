/*
 * Tests of plat::shell::LogindPowerOff and of the process-wide PowerOff that powerOff returns and
 * setPowerOff replaces. LogindPowerOff makes one D-Bus call on the given connection with the given
 * timeout. The tests check how each reply maps to a Result and an error text. Before each call, a
 * FakeLoginManager registered on its own bus connection and thread is set to answer with a chosen
 * error name or not at all. Tests that need the session bus are skipped when it is not connected.
 */
#include "fakeloginmanager.h"
#include "platform/shell/poweroff.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <QThread>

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
    // Thread on which the fake manager answers calls; it keeps running until cleanupTestCase.
    QThread m_thread;
    // Created by the first answers row and reused by the rows after it.
    FakeLoginManager *m_manager = nullptr;
    bool m_bus = false;
};

void TstPowerOff::initTestCase()
{
    m_bus = QDBusConnection::sessionBus().isConnected();
}

void TstPowerOff::cleanupTestCase()
{
    // m_manager is set only after registration succeeded, so only then is there anything to
    // unregister.
    if (m_manager)
        FakeLoginManager::unregisterFrom(QStringLiteral("fakelogind"));
    m_thread.quit();
    m_thread.wait();
}

void TstPowerOff::withoutLoginManagerFails()
{
    if (!m_bus)
        QSKIP("no session bus (run under dbus-run-session)");
    // Slots run in declaration order, so no fake manager is registered yet; no service answers,
    // and the error names ServiceUnknown.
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
    // Both access errors map to kAccessDenied, any other error name gives kFail, and no reply at
    // all gives kTimeout.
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
        m_manager = FakeLoginManager::registerOn(host, &m_thread);
        QVERIFY(m_manager);
    }
    m_manager->setAnswer(errorName, silent);
    // Calls from earlier rows are counted, so only this row's call is checked.
    const int before = m_manager->calls().size();

    QString error;
    // A silent fake never replies, so the 300 ms timeout keeps that row short.
    plat::shell::LogindPowerOff logind(QDBusConnection::sessionBus(), silent ? 300 : 10000);
    QCOMPARE(int(logind.request(&error)), result);
    // Error text is returned exactly when the result is not kOk, and it starts with the D-Bus
    // error name.
    QCOMPARE(error.isEmpty(), result == plat::kOk);
    if (!errorName.isEmpty())
        QVERIFY(error.startsWith(errorName));
    // One call, asking for an interactive authorisation both ways.
    QTRY_COMPARE(m_manager->calls().size(), before + 1);
    QCOMPARE(m_manager->calls().last(), true);
    QCOMPARE(m_manager->interactiveFlags().last(), true);
}

// Counts its request calls, so the test can tell that powerOff hands out this replacement.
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
    // Passing nullptr restores the default, which must be the original LogindPowerOff.
    plat::shell::setPowerOff(nullptr);
    QCOMPARE(plat::shell::powerOff(), real);
    QVERIFY(dynamic_cast<plat::shell::LogindPowerOff *>(real));
}

QTEST_GUILESS_MAIN(TstPowerOff)
#include "tst_poweroff.moc"
