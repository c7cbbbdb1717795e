#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

// Stands in for the login manager on a private bus: records each PowerOff and answers it with
// the error it was told, or not at all. The caller of PowerOff blocks, so the stand-in lives on
// a thread of its own and answers on the connection named `connectionName`, which registered it.
class FakeLoginManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLoginManager(const QString &connectionName = QStringLiteral("fakelogind"))
        : m_connectionName(connectionName)
    {}

    // A stand-in living on `thread` (started here; the stand-in goes when it ends), registered as
    // the login manager on `host`, the connection named as the stand-in's own; null when the bus
    // refused the name.
    static FakeLoginManager *registerOn(QDBusConnection host, QThread *thread)
    {
        auto *manager = new FakeLoginManager(host.name());
        manager->moveToThread(thread);
        connect(thread, &QThread::finished, manager, &QObject::deleteLater);
        thread->start();
        if (host.registerObject(QStringLiteral("/org/freedesktop/login1"), manager,
                                QDBusConnection::ExportAllSlots) &&
            host.registerService(QStringLiteral("org.freedesktop.login1")))
            return manager;
        return nullptr;
    }
    // Leaves the bus of the connection named so, and closes that connection.
    static void unregisterFrom(const QString &connectionName)
    {
        QDBusConnection host(connectionName);
        host.unregisterService(QStringLiteral("org.freedesktop.login1"));
        host.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::disconnectFromBus(connectionName);
    }

    void setAnswer(const QString &errorName, bool silent)
    {
        QMutexLocker locker(&m_mutex);
        m_errorName = errorName;
        m_silent = silent;
    }
    // Runs on the stand-in's thread as each call arrives, before the answer leaves.
    void setOnCall(std::function<void()> onCall)
    {
        QMutexLocker locker(&m_mutex);
        m_onCall = std::move(onCall);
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
        if (m_onCall)
            m_onCall();
        message.setDelayedReply(true);
        if (m_silent)
            return;
        // The answer leaves on the connection that took the call.
        QDBusConnection host(m_connectionName);
        if (m_errorName.isEmpty())
            host.send(message.createReply());
        else
            host.send(message.createErrorReply(m_errorName, QStringLiteral("refused by the fake")));
    }

private:
    mutable QMutex m_mutex;
    QString m_connectionName;
    QList<bool> m_calls;
    QList<bool> m_interactiveFlags;
    QString m_errorName;
    bool m_silent = false;
    std::function<void()> m_onCall;
};
