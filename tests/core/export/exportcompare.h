#pragma once

// Whether two exports of one project are the same and, when they are not, where they part: the
// bytes, the packets in file order, and both files kept for a closer look.

#include "exportfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace ExportFixtures {

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The packets of a media file in file order: stream, times, flags, size and a hash of the data.
inline QStringList packetList(const QString &path)
{
    QProcess p;
    p.start(ffprobeProgram(),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_packets"),
             QStringLiteral("-show_data_hash"), QStringLiteral("crc32"),
             QStringLiteral("-show_entries"),
             QStringLiteral("packet=stream_index,pts,dts,duration,size,flags,data_hash"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), QStringLiteral("file:") + path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Why two exports that should be equal are not: where the bytes part, whether their packets
// differ or only the container around them, and where both files are kept for a closer look.
inline QString describeDifference(const QString &expectedPath, const QString &actualPath)
{
    const QByteArray a = contents(expectedPath);
    const QByteArray b = contents(actualPath);
    int at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    QString text = QStringLiteral("%1 bytes against %2, first difference at byte %3. ")
                       .arg(a.size())
                       .arg(b.size())
                       .arg(at);
    const QStringList pa = packetList(expectedPath);
    const QStringList pb = packetList(actualPath);
    if (pa.isEmpty() || pb.isEmpty()) {
        text += QStringLiteral("The packets could not be listed. ");
    } else if (pa == pb) {
        text += QStringLiteral("The packets are the same; only the container differs. ");
    } else {
        int i = 0;
        while (i < pa.size() && i < pb.size() && pa[i] == pb[i])
            ++i;
        text += QStringLiteral("%1 packets against %2; packet %3 differs: %4 against %5. ")
                    .arg(pa.size())
                    .arg(pb.size())
                    .arg(i)
                    .arg(pa.value(i), pb.value(i));
    }
    // The temporary folder goes with the test: both files stay beside the test program.
    const QString kept =
        QCoreApplication::applicationDirPath() + QStringLiteral("/differing-exports/") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (QDir().mkpath(kept)) {
        for (const QString &path : {expectedPath, actualPath}) {
            const QString copy = QDir(kept).filePath(QFileInfo(path).fileName());
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
        text += QStringLiteral("Both files are kept in ") + kept;
    }
    return text;
}

// Two exports of one project are the same file; for WebM, whose container carries a random
// segment id, the same packets.
inline bool sameExport(const QString &expectedPath, const QString &actualPath)
{
    if (expectedPath.endsWith(QLatin1String(".webm"))) {
        const QStringList packets = packetList(expectedPath);
        return !packets.isEmpty() && packets == packetList(actualPath);
    }
    const QByteArray bytes = contents(expectedPath);
    return !bytes.isEmpty() && bytes == contents(actualPath);
}

} // namespace ExportFixtures
