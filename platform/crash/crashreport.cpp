/*
 * Turns the program's state into the section texts the crash handler copies into each report,
 * reads a finished report's text back into a Report, and lists the report files in a folder. Each
 * section entry is one "key: value" line whose value holds two escaped parts joined by a raw tab;
 * escape and unescape keep backslash, newline, carriage return and tab from breaking that layout.
 * parseReport reads the header and section lines, then treats every line after "backtrace:" as a
 * frame until "end of report".
 */
#include "platform/crash/crashreport.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace plat {
namespace crash {
namespace {

// Works on the UTF-8 bytes, where no byte of a multi-byte character equals one of these four, so
// other text passes unchanged; a value "a<tab>b" becomes the five bytes a, backslash, t, b.
QByteArray escape(const QString &value)
{
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescape(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // A backslash as the very last byte has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const char next = value.at(++i);
        // Any other escaped byte stands for itself, so the escaped pair "\\\\" comes back as one
        // backslash.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return QString::fromUtf8(out);
}

QByteArray formatPairs(const char *key, const QVector<QPair<QString, QString>> &pairs)
{
    QByteArray out;
    for (const auto &pair : pairs)
        out += QByteArray(key) + ": " + escape(pair.first) + '\t' + escape(pair.second) + '\n';
    return out;
}

QPair<QString, QString> splitPair(const QByteArray &value)
{
    // Because escape turns every tab into "\t", the first raw tab is the one formatPairs put
    // between the parts; a line without one gives an empty second part.
    const int tab = value.indexOf('\t');
    if (tab < 0)
        return {unescape(value), QString()};
    return {unescape(value.left(tab)), unescape(value.mid(tab + 1))};
}

const QRegularExpression &reportNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^crash-(\\d{1,20})-(\\d{1,10})\\.txt$"));
    return pattern;
}

} // namespace

QByteArray formatApp(const QVector<QPair<QString, QString>> &values)
{
    return formatPairs("app", values);
}

QByteArray formatFiles(const QVector<ReportFile> &files)
{
    QVector<QPair<QString, QString>> pairs;
    for (const ReportFile &file : files)
        pairs.append({file.description, file.path});
    return formatPairs("file", pairs);
}

QByteArray formatProperties(const QVector<QPair<QString, QString>> &properties)
{
    return formatPairs("property", properties);
}

Report parseReport(const QByteArray &text)
{
    Report report;
    const QList<QByteArray> lines = text.split('\n');
    bool inBacktrace = false;
    for (const QByteArray &line : lines) {
        // Only this line sets complete; a report cut off earlier keeps whatever it had parsed so
        // far.
        if (line == "end of report") {
            report.complete = true;
            break;
        }
        if (inBacktrace) {
            if (!line.isEmpty())
                report.backtrace.append(QString::fromLocal8Bit(line));
            continue;
        }
        if (line == "backtrace:") {
            inBacktrace = true;
            continue;
        }
        // Splits at the first ": ", so a value may itself contain ": "; lines without a key, and
        // keys not handled below such as "address", are skipped.
        const int colon = line.indexOf(": ");
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 2);
        if (key == "signal") {
            const QList<QByteArray> parts = value.split(' ');
            // "11 SIGSEGV" gives signal 11 and the name "SIGSEGV"; a missing part gives 0 or an
            // empty name.
            report.signal = parts.value(0).toInt();
            report.signalName = QString::fromLatin1(parts.value(1));
        } else if (key == "pid") {
            report.pid = value.toLongLong();
        } else if (key == "time") {
            report.time = value.toLongLong();
        } else if (key == "app") {
            report.app.append(splitPair(value));
        } else if (key == "file") {
            const auto pair = splitPair(value);
            report.files.append({pair.first, pair.second});
        } else if (key == "property") {
            report.properties.append(splitPair(value));
        }
    }
    return report;
}

bool isReportFileName(const QString &name)
{
    return reportNamePattern().match(name).hasMatch();
}

QStringList reportFiles(const QString &dir)
{
    QStringList names;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (isReportFileName(entry.fileName()))
            names.append(entry.fileName());
    }
    // Oldest first: by the time in the name, not by its text.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const auto ma = reportNamePattern().match(a);
        const auto mb = reportNamePattern().match(b);
        // Compared as numbers, so "crash-9-5.txt" comes before "crash-10-5.txt" though its text
        // sorts later; equal times fall back to the name.
        const qint64 ta = ma.captured(1).toLongLong();
        const qint64 tb = mb.captured(1).toLongLong();
        return ta != tb ? ta < tb : a < b;
    });
    QStringList paths;
    for (const QString &name : names)
        paths.append(QDir(dir).filePath(name));
    return paths;
}

} // namespace crash
} // namespace plat
