#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the messages logged while it lives, by type, instead of printing them. Nested
// captures chain: the innermost one collects, the previous handler comes back afterwards.
class MessageCapture
{
public:
    MessageCapture()
    {
        QMutexLocker lock(&mutex());
        m_outer = current();
        current() = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        current() = m_outer;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList debugs;
    QStringList infos;
    QStringList warnings;
    QStringList criticals;

    // Everything but the critical messages.
    QStringList nonCriticals() const { return debugs + infos + warnings; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&mutex());
        MessageCapture *c = current();
        if (!c)
            return;
        switch (type) {
        case QtDebugMsg: c->debugs << text; break;
        case QtInfoMsg: c->infos << text; break;
        case QtWarningMsg: c->warnings << text; break;
        case QtCriticalMsg:
        case QtFatalMsg: c->criticals << text; break;
        }
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static MessageCapture *&current()
    {
        static MessageCapture *c = nullptr;
        return c;
    }

    MessageCapture *m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
};
