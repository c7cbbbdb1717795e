// "primary <id>": becomes the instance, prints "ready" and then "message:<text>" per message;
// ends on the message "quit". Exit 3 when another instance already runs.
// "send <id> <text> <timeout ms>": a second start; exit 0 when the instance acknowledged,
// 1 when not, 2 when no instance runs.
// "send-as <uid> <socket path> <text>": connects as another user, sends one message.
#include "platform/singleinstance/singleinstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 64;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("send-as") && argc == 5) {
        if (setuid(uid_t(std::atoi(argv[2]))) != 0)
            return 65;
        QLocalSocket socket;
        socket.connectToServer(QString::fromLocal8Bit(argv[3]));
        if (!socket.waitForConnected(5000))
            return 1;
        const QByteArray bytes(argv[4]);
        uchar header[4];
        qToBigEndian<quint32>(quint32(bytes.size()), header);
        socket.write(reinterpret_cast<const char *>(header), 4);
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        // Answered means accepted.
        return socket.waitForReadyRead(3000) ? 0 : 1;
    }
    plat::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("primary")) {
        if (instance.isRunning()) {
            say(QStringLiteral("running"));
            return 3;
        }
        QObject::connect(&instance, &plat::SingleInstance::messageReceived, &app,
                         [&app](const QString &text) {
                             say(QStringLiteral("message:") + text);
                             if (text == QLatin1String("quit"))
                                 app.quit();
                         });
        say(QStringLiteral("ready"));
        return app.exec();
    }
    if (mode == QLatin1String("send") && argc == 5) {
        if (!instance.isRunning())
            return 2;
        return instance.sendMessage(QString::fromUtf8(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    }
    return 64;
}
