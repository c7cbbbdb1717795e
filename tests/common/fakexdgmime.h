#pragma once

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <cstdio>

// A test executable linked into a PATH folder under the name "xdg-mime" plays a fake xdg-mime:
// it records its arguments, one call a line, in $VVE_FAKE_XDG_LOG, answers a query with
// $VVE_FAKE_XDG_DEFAULT and exits with $VVE_FAKE_XDG_EXIT.
namespace FakeXdgMime {

inline bool startedAs(const char *argv0)
{
    return QFileInfo(QString::fromLocal8Bit(argv0)).fileName() == QLatin1String("xdg-mime");
}

inline int run(int argc, char **argv)
{
    QFile log(QString::fromLocal8Bit(qgetenv("VVE_FAKE_XDG_LOG")));
    if (log.open(QIODevice::Append)) {
        QByteArrayList args;
        for (int i = 1; i < argc; ++i)
            args << argv[i];
        log.write(args.join('|') + '\n');
    }
    if (argc > 1 && qstrcmp(argv[1], "query") == 0)
        std::printf("%s\n", qgetenv("VVE_FAKE_XDG_DEFAULT").constData());
    return qEnvironmentVariableIntValue("VVE_FAKE_XDG_EXIT");
}

} // namespace FakeXdgMime
