#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace plat {

// One running instance per user and program. The first process to ask isRunning() holds a
// lock file and listens on a local socket in the user's runtime folder; later processes find
// the lock held and hand their message to it. Only processes of the same user are talked to:
// the folder, the lock and the socket must belong to the user and be closed to others, and
// each side checks the other's uid on the connection.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The longest message, in UTF-8 bytes, that is sent or accepted.
    static constexpr int kMaxMessageBytes = 64 * 1024;

    // appId names the program; empty means the application name.
    explicit SingleInstance(const QString &appId = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another process of this user and program is the instance. Otherwise this
    // object becomes it: it takes the lock, replaces a socket left behind by a crashed
    // instance and listens. The answer is computed once.
    bool isRunning();

    // Hands text to the running instance; true only when that instance acknowledged it within
    // timeoutMs. False for a text over kMaxMessageBytes and for a socket that is not the user's.
    bool sendMessage(const QString &text, int timeoutMs);

    // Where the socket lives or would live; empty when no trustworthy folder exists.
    QString socketPath() const;

    // XDG_RUNTIME_DIR when it is a folder of the user's own that others cannot enter, else a
    // 0700 folder of the user's own in the temporary folder; empty when neither can be had.
    static QString runtimeFolder();

signals:
    void messageReceived(const QString &message);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace plat
