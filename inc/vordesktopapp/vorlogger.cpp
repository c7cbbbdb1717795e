/*
 * Routes every Qt log message of the process through one shared logger object. The logger formats
 * each message as a single line, appends it to a rotating set of text files in a per-program log
 * folder, echoes a coloured copy to a terminal and, when enabled, emits it as a record for log
 * viewers. messageHandler maps Qt's message type to a bit flag and hands the message to
 * writeMessage, which builds the time, type, thread, category, function and indent columns and
 * passes the line to the file, the signal and stderr in that order. The file, its stream, its name
 * and its tracked size are shared between threads under one non-recursive mutex; the column widths
 * and switches are atomics read without it. beginLogSession opens a run: it prunes old files,
 * writes the banner rule that later marks a run's first file for lastSessionsLogFiles, and logs
 * the system description.
 */
#include "vordesktopapp/vorlogger.h"

#include "vordesktopapp/vorlogger_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGlobalStatic>
#include <QGuiApplication>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QTouchDevice>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <unistd.h>

// Every category name starts with "vor.", so one logging rule such as "vor.*=false" covers the
// whole library.
Q_LOGGING_CATEGORY(lcApplication, "vor.application")
Q_LOGGING_CATEGORY(lcMachineId, "vor.machineid")
Q_LOGGING_CATEGORY(lcNotifications, "vor.notifications")
Q_LOGGING_CATEGORY(lcProgress, "vor.progress")
Q_LOGGING_CATEGORY(lcResources, "vor.resources")
Q_LOGGING_CATEGORY(lcSettings, "vor.settings")
Q_LOGGING_CATEGORY(lcShadowRenderer, "vor.shadowrenderer")
Q_LOGGING_CATEGORY(lcSplash, "vor.splash")
Q_LOGGING_CATEGORY(lcSystemInfo, "vor.systeminfo")
Q_LOGGING_CATEGORY(lcTranslator, "vor.translator")
Q_LOGGING_CATEGORY(lcUi, "vor.ui")
Q_LOGGING_CATEGORY(lcUpdater, "vor.updater")
Q_LOGGING_CATEGORY(lcWindowGeometry, "vor.windowgeometry")

namespace {

// Gives Q_GLOBAL_STATIC a public constructor to call, since VorLogger's own constructor and
// destructor are protected.
struct VorLoggerInstance : public VorLogger
{
    VorLoggerInstance() : VorLogger() {}
};

// Created on first use of instance(); once the global static has been destroyed at process exit,
// instance() yields null, which messageHandler checks.
Q_GLOBAL_STATIC(VorLoggerInstance, g_vorLoggerInstance)

// Guards the log file and its stream; not recursive, so nothing inside it may log.
QBasicMutex g_vorLoggerFileMutex;

// Width of the rule that opens a run's session banner.
constexpr int kSessionRuleWidth = 60;

// A type value outside MsgType gets the empty tag, so the time is followed directly by the thread
// column.
const QString &vorLoggerTag(int type)
{
    static const QString tags[] = {QStringLiteral(" (D) "), QStringLiteral(" (I) "),
                                   QStringLiteral(" (W) "), QStringLiteral(" (!) "),
                                   QStringLiteral(" (x) "), QString()};
    switch (type) {
    case VorLogger::Debug:
        return tags[0];
    case VorLogger::Info:
        return tags[1];
    case VorLogger::Warning:
        return tags[2];
    case VorLogger::Critical:
        return tags[3];
    case VorLogger::Fatal:
        return tags[4];
    default:
        return tags[5];
    }
}

// Writes value zero-padded to exactly `digits` digits, keeping only the lowest ones: 7 with 2
// digits gives "07", 45 with 3 gives "045". The buffer holds four characters, so digits must stay
// at most 4, and value must not be negative.
void vorLoggerAppendNumber(QString &out, int value, int digits)
{
    QChar buf[4];
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    out.append(buf, digits);
}

// "hh:mm:ss.zzz:" with ASCII digits, as the C locale writes it.
void vorLoggerAppendTime(QString &out, const QTime &time)
{
    vorLoggerAppendNumber(out, time.hour(), 2);
    out += QLatin1Char(':');
    vorLoggerAppendNumber(out, time.minute(), 2);
    out += QLatin1Char(':');
    vorLoggerAppendNumber(out, time.second(), 2);
    out += QLatin1Char('.');
    vorLoggerAppendNumber(out, time.msec(), 3);
    out += QLatin1Char(':');
}

// Local wall-clock time of now. The zone offset cannot change within a second, so the local
// time of each second is computed once per thread; the zone lookup costs system calls.
QTime vorLoggerLocalTimeNow()
{
    // A per-thread cache needs no lock; the minimum value never equals a real second, so each
    // thread's first call always does the lookup.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QTime cachedTime;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    // Rounds down also before the epoch: -1 ms gives second -1 and a remainder of 999 ms, where
    // plain division would give second 0 and a negative remainder. 1234 ms gives second 1 and adds
    // 234 ms.
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != cachedSecond) {
        cachedTime = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime).time();
        cachedSecond = second;
    }
    return cachedTime.addMSecs(int(msecs - second * 1000));
}

bool vorLoggerDiagnosticOutput()
{
    // The coloured line stands in for the debugger output; only a terminal shows it.
    static const bool tty = isatty(STDERR_FILENO) == 1;
    // Decided once per process; redirecting stderr later does not change it.
    return tty;
}

// Every .txt file of the folder, foreign ones included, as absolute paths sorted by name ignoring
// case; symbolic links are left out, and hidden files are kept.
QStringList vorLoggerListLogFiles(const QString &dir)
{
    QStringList names;
    const QFileInfoList files = QDir(dir).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            names << path;
    }
    return names;
}

QString vorLoggerNumber(qreal value)
{
    // Shortest text that reads back as the same value: 1.5 gives "1.5", and 96.0 gives "96".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString vorLoggerRect(const QRect &r)
{
    return QStringLiteral("{x:%1, y:%2, w: %3, h: %4}")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Removes every bracketed parameter list, e.g. of the function that holds a lambda.
QString vorLoggerStripParens(const QString &text)
{
    // A closing bracket without an opening one is dropped and cannot make depth negative, so later
    // text is kept: "f(a)) g" gives "f g".
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = qMax(0, depth - 1);
        else if (depth == 0)
            out += c;
    }
    return out;
}

// Drops the return type and qualifiers before the qualified name ("static void A::b" -> "A::b").
QString vorLoggerStripReturnType(const QString &text)
{
    // Spaces inside angle brackets are ignored, so template arguments such as "QMap<int, int>"
    // stay whole; a text with no space outside them comes back unchanged.
    int depth = 0;
    int lastSpace = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            depth = qMax(0, depth - 1);
        else if (c == QLatin1Char(' ') && depth == 0)
            lastSpace = i;
    }
    return lastSpace < 0 ? text : text.mid(lastSpace + 1);
}

} // namespace

namespace VorLoggerPrivate {

QString shortFunctionName(const char *signature)
{
    // A null signature gives an empty name, which leaves the function column blank.
    if (!signature)
        return QString();
    QString name = QString::fromUtf8(signature);
    // Compilers without calling-convention markers write the return type and parameter
    // lists into the signature; those are dropped the same way.
    bool plainSignature = false;
    // With a calling-convention marker, everything up to the marker and the one space after it is
    // removed, which takes the return type with it.
    int pos = name.indexOf(QLatin1String("__thiscall"));
    if (pos >= 0) {
        name.remove(0, pos + int(qstrlen("__thiscall")) + 1);
    } else if ((pos = name.indexOf(QLatin1String("__cdecl"))) >= 0) {
        name.remove(0, pos + int(qstrlen("__cdecl")) + 1);
    } else {
        plainSignature = true;
        // Done before searching for '(' so that the bracket of the anonymous namespace is not
        // taken for the parameter list.
        name.replace(QLatin1String("(anonymous namespace)"), QLatin1String("{anonymous}"));
    }
    // A lambda keeps its enclosing function's name: "void {anonymous}::Foo::bar()::<lambda()>" is
    // cut to "void {anonymous}::Foo::bar()::", loses "()" and "void ", and ends as
    // "{anonymous}::Foo::bar::lambda()".
    if ((pos = name.indexOf(QLatin1String("<lambda"))) >= 0) {
        name.truncate(pos);
        if (plainSignature)
            name = vorLoggerStripReturnType(vorLoggerStripParens(name));
        name += QLatin1String("lambda()");
    } else if ((pos = name.indexOf(QLatin1Char('('))) >= 0) {
        // "static void A::b(int) const" is cut at the first '(' to "static void A::b", stripped to
        // "A::b" and shown as "A::b()".
        name.truncate(pos);
        if (plainSignature)
            name = vorLoggerStripReturnType(name);
        name += QLatin1String("()");
    }
    // Any name containing "TraceLogger" is blanked, so those functions never fill the function
    // column.
    if (name.contains(QLatin1String("TraceLogger")))
        name.clear();
    return name;
}

QString colorizeLine(int type, const QString &line, int textStart)
{
    QString colored = line;
    const char *color = nullptr;
    switch (type) {
    case VorLogger::Debug:
        color = "\033[0m";
        break;
    case VorLogger::Info:
        color = "\033[37m";
        break;
    case VorLogger::Warning:
        color = "\033[35m";
        break;
    case VorLogger::Critical:
    case VorLogger::Fatal:
        color = "\033[31m";
        break;
    default:
        break;
    }
    // The colour code goes in at textStart, clamped to the line, so the prefix columns stay white
    // and only the text takes its type's colour. An unknown type adds no code and leaves the whole
    // line white. The final reset keeps later terminal output uncoloured.
    if (color)
        colored.insert(qBound(0, textStart, int(colored.size())), QLatin1String(color));
    return QLatin1String("\033[37m") + colored + QLatin1String("\033[0m");
}

QString newLogFileName(const QString &dir, const QDateTime &now)
{
    // The C locale keeps the digits ASCII whatever the system locale is, so logFileOrder can parse
    // them back.
    const QString base =
        QLatin1String("log_") + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd_hh_mm_ss"));
    QString name = QStringLiteral("%1/%2.%3").arg(dir, base, QStringLiteral("txt"));
    // Files opened within the same second get a counter after the stamp: when "log_<stamp>.txt"
    // exists the next is "log_<stamp>-1.txt", then "-2", and so on.
    for (int n = 1; QFile::exists(name); ++n)
        name =
            QStringLiteral("%1/%2-%3.%4").arg(dir, base, QString::number(n), QStringLiteral("txt"));
    return name;
}

bool isOwnLogFileName(const QString &fileName)
{
    // A name that fits the pattern but holds an impossible date or time gives an invalid moment
    // and is not counted as own.
    return logFileOrder(fileName).first.isValid();
}

QPair<QDateTime, int> logFileOrder(const QString &fileName)
{
    // Anchored at both ends, so a name with anything before "log_" or after ".txt" does not match.
    // The match is case-sensitive, unlike the ".txt" filter of vorLoggerListLogFiles.
    static const QRegularExpression pattern(
        QStringLiteral("^log_(\\d{4}-\\d{2}-\\d{2}_\\d{2}_\\d{2}_\\d{2})(?:-(\\d+))?\\.txt$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return {};
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_hh_mm_ss"));
    // A second file of the same second gets "-1", a third "-2": the plain name came first.
    return {stamp, match.captured(2).isEmpty() ? 0 : match.captured(2).toInt()};
}

bool startsLogSession(const QString &path)
{
    // The rule is the only line the logger writes without a time stamp, and only at the start
    // of a run. The first file of a run is read while the banner is still being written, so the
    // rule is all there is to find; another thread may have got a line in before it.
    static const QByteArray rule =
        QByteArrayLiteral("\r\n") + QByteArray(kSessionRuleWidth, '-') + QByteArrayLiteral("\r\n");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 4096 bytes are searched; a file that cannot be opened counts as not starting
    // a run.
    return file.read(4096).contains(rule);
}

} // namespace VorLoggerPrivate

VorLogger::VorLogger()
    : QObject(nullptr), loggingRulesSet(qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
{
    // Registered so that messageReceived can carry the record through queued connections to
    // viewers on other threads.
    qRegisterMetaType<VorLogger::MsgInfo>("VorLogger::MsgInfo");
    // The stream writes UTF-8 whatever the system locale is; writeToFile sets this again after
    // each attach.
    m_stream.setCodec("UTF-8");
    // Queued receivers need a living thread even when a worker logged first.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

VorLogger::~VorLogger()
{
    // Holding the file lock means no thread is mid-write while the stream is detached and the file
    // closed. The stream is detached first so it no longer refers to the closing file.
    QMutexLocker lock(&g_vorLoggerFileMutex);
    m_stream.setDevice(nullptr);
    m_file.close();
}

VorLogger *VorLogger::instance()
{
    return g_vorLoggerInstance();
}

void VorLogger::messageHandler(QtMsgType type, const QMessageLogContext &context,
                               const QString &text)
{
    // Qt's types become the single-bit flags of MsgType so that a suppression mask can combine
    // them; any value not listed counts as Debug.
    int msgType = Debug;
    switch (type) {
    case QtDebugMsg:
        msgType = Debug;
        break;
    case QtInfoMsg:
        msgType = Info;
        break;
    case QtWarningMsg:
        msgType = Warning;
        break;
    case QtCriticalMsg:
        msgType = Critical;
        break;
    case QtFatalMsg:
        msgType = Fatal;
        break;
    }
    // Messages logged while the process tears the logger down are dropped.
    if (VorLogger *logger = instance())
        logger->writeMessage(msgType, text, context);
}

void VorLogger::writeMessage(int type, const QString &text, const QMessageLogContext &context)
{
    // The mask is a bitwise OR of MsgType flags: with 3 (Debug | Info) set, debug and info
    // messages are dropped here before any formatting.
    if (!loggingRulesSet && (type & m_suppressedTypes))
        return;

    // The full local date-time is only needed for the viewers' record.
    const bool signalOn = m_messageSignal;
    const QDateTime now = signalOn ? QDateTime::currentDateTime() : QDateTime();
    const Qt::HANDLE threadId = QThread::currentThreadId();

    QString line;
    line.reserve(96 + m_functionWidth + text.size());
    // With the record on, the line takes its time from the same reading as the record, so both
    // show the same moment; otherwise the cached per-second local time is used.
    vorLoggerAppendTime(line, signalOn ? now.time() : vorLoggerLocalTimeNow());
    line += vorLoggerTag(type);
    // The thread id is padded to at least 5 characters and never cut, so a longer id widens the
    // line.
    line += QString::number(qint64(reinterpret_cast<qintptr>(threadId)))
                .rightJustified(5, QLatin1Char(' '));
    line += QLatin1String(": ");

    QString category = context.category ? QString::fromLatin1(context.category) : QString();
    // Qt's unnamed category "default" shows as a blank column. Longer names are cut to
    // m_categoryWidth: a width of 6 shows "vor.settings" as "vor.se".
    if (category.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        category.clear();
    line += category.leftJustified(m_categoryWidth, QLatin1Char(' '), true);
    line += QLatin1String(": ");

    QString function;
    if (m_functionNameShown && context.function) {
        function = VorLoggerPrivate::shortFunctionName(context.function);
        // Cut to the column width in the line, while the record keeps the whole short name.
        line += function.leftJustified(m_functionWidth, QLatin1Char(' '), true);
        line += QLatin1String(": ");
    }

    // Two levels at width 2 give four spaces; qMax keeps a negative width from producing a
    // negative length.
    const QString indent(qMax(0, m_indentWidth * m_indent), QLatin1Char(' '));
    line += indent;
    // Where the message text begins, after the indent; colorizeLine starts the type colour here.
    const int textStart = line.size();
    line += text;
    // Only the file and terminal copies get this extra line; the record's message holds just the
    // indent and the text.
    if (type == Fatal)
        line += QLatin1String("\nApplication terminated.");

    // Output order is file, then record, then terminal; the file lock is released before the
    // signal is emitted.
    if (m_fileOutput)
        writeToFile(line);

    const bool diagnostic = vorLoggerDiagnosticOutput();
    QString colored;
    if (diagnostic)
        colored = VorLoggerPrivate::colorizeLine(type, line, textStart);

    // Emitted from the logging thread; receivers living on other threads get it queued.
    if (signalOn) {
        MsgInfo info;
        info.time = now;
        info.type = type;
        info.threadId = threadId;
        info.category = category;
        info.function = function;
        info.message = indent + text;
        emit messageReceived(info);
    }

    if (diagnostic) {
        colored += QLatin1Char('\n');
        // Converted to the local 8-bit encoding for the terminal.
        std::fputs(colored.toLocal8Bit().constData(), stderr);
    }
}

void VorLogger::writeToFile(const QString &line)
{
    bool opened = false;
    QString openedName;
    QStringList names;
    {
        QMutexLocker lock(&g_vorLoggerFileMutex);
        // Rotation is checked before writing, so a file ends at most one line past maxLogFileSize:
        // with 524288, a file at 524200 bytes still takes a 200-byte line, and the next line opens
        // a new file.
        if (m_file.isOpen() && m_fileSize > maxLogFileSize) {
            m_stream.setDevice(nullptr);
            m_file.close();
            // The file just closed no longer counts as current, so it can be deleted if it is
            // among the oldest.
            removeOldFiles();
        }
        if (!m_file.isOpen()) {
            const QString dir = logDirPath();
            // The name comes from the moment of opening. When opening fails, nothing is written
            // and the next line tries again.
            m_file.setFileName(VorLoggerPrivate::newLogFileName(dir, QDateTime::currentDateTime()));
            if (m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                m_fileSize = m_file.size();
                m_stream.setDevice(&m_file);
                m_stream.setCodec("UTF-8");
                m_logFileName = m_file.fileName();
                opened = true;
                openedName = m_logFileName;
                // Listed while still locked, so the list includes the file just opened.
                names = vorLoggerListLogFiles(dir);
            }
        }
        if (m_stream.device() && m_file.isOpen()) {
            // Text-mode files end their lines with CR LF, also inside a message.
            QString out = line;
            out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            // The count grows by the position difference after the flush, so it is in bytes of
            // UTF-8 and CR LF, not in characters.
            const qint64 before = m_file.pos();
            m_stream << out << QLatin1String("\r\n");
            m_stream.flush();
            // Tracked here rather than asked of the file system for every line.
            m_fileSize += m_file.pos() - before;
        }
    }
    // Announced outside the lock so that receivers may log.
    if (opened) {
        emit logFileNameChanged(openedName);
        emit logFileNamesChanged(names);
    }
}

void VorLogger::removeOldFiles()
{
    QFileInfoList files =
        QDir(logDirPath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // Every file of the folder counts: with maxLogFiles 10 and 12 files present, excess is 2 and
    // the two oldest own files other than the current one go. Foreign files are skipped without
    // lowering the excess. Both callers hold g_vorLoggerFileMutex while this reads m_file.
    int excess = files.size() - maxLogFiles;
    if (excess <= 0)
        return;
    // Oldest modification first; files with equal times go by name, so the order does not depend
    // on the directory listing.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    const QString current = m_file.isOpen() ? QFileInfo(m_file).absoluteFilePath() : QString();
    // Every file of the folder counts, but only our own log files are ever deleted.
    for (const QFileInfo &info : qAsConst(files)) {
        if (excess <= 0)
            break;
        if (!VorLoggerPrivate::isOwnLogFileName(info.fileName()))
            continue;
        if (info.absoluteFilePath() == current)
            continue;
        // A failed removal is not retried and still lowers the excess.
        QFile::remove(info.absoluteFilePath());
        --excess;
    }
}

void VorLogger::beginLogSession(const QString &buildVersion)
{
    {
        QMutexLocker lock(&g_vorLoggerFileMutex);
        // Pruning also happens at the start of each run, not only on rotation, so a folder that
        // only ever gets short runs still stays within maxLogFiles.
        removeOldFiles();
    }
    if (m_fileOutput && lcSystemInfo().isInfoEnabled()) {
        // Written straight to the file, bypassing writeMessage, so the rule carries no time stamp
        // or columns. The two leading newlines become CR LF pairs, giving exactly the CR LF,
        // dashes, CR LF sequence that startsLogSession searches for. It is written only while
        // lcSystemInfo's info level is on, like the system lines that follow.
        writeToFile(QLatin1String("\n\n") + QString(kSessionRuleWidth, QLatin1Char('-')));
        writeToFile(QStringLiteral("Application started"));
    }
    // The system description is logged without the function column; the column is switched on
    // afterwards.
    setFunctionNameShown(false);
    logSystemInfo(buildVersion);
    setFunctionNameShown(true);
}

void VorLogger::logSystemInfo(const QString &buildVersion)
{
    qCInfo(lcSystemInfo) << "OS version:" << QSysInfo::prettyProductName();
    qCInfo(lcSystemInfo) << "Kernel version:" << QSysInfo::kernelVersion();
    qCInfo(lcSystemInfo) << "CPU architecture:" << QSysInfo::currentCpuArchitecture();
    qCInfo(lcSystemInfo) << "Build ABI:" << QSysInfo::buildAbi();
    qCInfo(lcSystemInfo) << "Executable:" << QCoreApplication::applicationFilePath();
    qCInfo(lcSystemInfo) << "BuildVersion:" << buildVersion;
    qCInfo(lcSystemInfo) << "DisplayVersion:" << QCoreApplication::applicationVersion();
    qCInfo(lcSystemInfo) << "PID:" << QCoreApplication::applicationPid();
    qCInfo(lcSystemInfo) << "Main thread id:"
                         << qint64(reinterpret_cast<qintptr>(QThread::currentThreadId()));
    qCInfo(lcSystemInfo) << "Qt::AA_EnableHighDpiScaling:"
                         << QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling);
    qCInfo(lcSystemInfo) << "Qt::AA_DisableHighDpiScaling:"
                         << QCoreApplication::testAttribute(Qt::AA_DisableHighDpiScaling);

    static const char *const overrides[][2] = {
        {"QT_AUTO_SCREEN_SCALE_FACTOR", "Overrided QT_AUTO_SCREEN_SCALE_FACTOR found:"},
        {"QT_SCREEN_SCALE_FACTORS", "Overrided QT_SCREEN_SCALE_FACTORS found:"},
        {"QT_SCALE_FACTOR", "Overrided QT_SCALE_FACTOR found:"},
        {"QT_DEVICE_PIXEL_RATIO", "Overrided QT_DEVICE_PIXEL_RATIO found:"},
    };
    // Only variables set to a non-empty value are reported.
    for (const auto &entry : overrides) {
        const QByteArray value = qgetenv(entry[0]);
        if (!value.isEmpty())
            qCInfo(lcSystemInfo) << entry[1] << value;
    }

    // Screen details need a GUI application; a core application skips them.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        const QScreen *primary = QGuiApplication::primaryScreen();
        for (int i = 0; i < screens.size(); ++i) {
            const QScreen *screen = screens.at(i);
            const qreal ratio = screen->devicePixelRatio();
            const qreal logDpi = screen->logicalDotsPerInch();
            const qreal phyDpi = screen->physicalDotsPerInch();
            QString text = QStringLiteral("Qt Screen %1:").arg(i);
            if (screen == primary)
                text += QLatin1String(" primary,");
            // The device pixel ratio as a percentage: a ratio of 1.5 shows as 150%.
            text += QStringLiteral(" winScale: %1%").arg(qRound(ratio * 100));
            text += QStringLiteral(", pixelRatio: %1").arg(vorLoggerNumber(ratio));
            // Both dpi values are printed in shortest form, and their ratio follows as a
            // percentage: 96 logical over 120 physical gives 80%.
            text += QStringLiteral(", logDpi: %1, phyDpi: %2")
                        .arg(vorLoggerNumber(logDpi), vorLoggerNumber(phyDpi));
            // A screen without a physical size reports 0 dpi.
            text += QStringLiteral(", log/phy: %1%")
                        .arg(phyDpi > 0 ? qRound(logDpi / phyDpi * 100) : 0);
            text += QLatin1String(", geometry: ") + vorLoggerRect(screen->geometry());
            // The available area is listed only when it differs from the full geometry.
            if (screen->availableGeometry() != screen->geometry())
                text += QLatin1String(", available: ") + vorLoggerRect(screen->availableGeometry());
            qCInfo(lcSystemInfo).noquote() << text;
        }
    }

    const QList<const QTouchDevice *> touchDevices = QTouchDevice::devices();
    if (!touchDevices.isEmpty())
        qCInfo(lcSystemInfo) << "Touch devices:" << touchDevices.size();
    // An empty line closes the block in the log.
    qCInfo(lcSystemInfo).noquote() << QString();
}

QStringList VorLogger::lastSessionsLogFiles(const QStringList &files, int sessions)
{
    // Foreign names are dropped here. The order comes from the stamp and counter in the name, not
    // from file times.
    QVector<QPair<QPair<QDateTime, int>, QString>> own;
    for (const QString &path : files) {
        const QPair<QDateTime, int> order =
            VorLoggerPrivate::logFileOrder(QFileInfo(path).fileName());
        if (order.first.isValid())
            own.append({order, path});
    }
    std::stable_sort(own.begin(), own.end(), [](const auto &a, const auto &b) {
        return a.first.first != b.first.first ? a.first.first < b.first.first
                                              : a.first.second < b.first.second;
    });
    QStringList picked;
    int begun = 0;
    // Walking from newest to oldest, each file is kept, and the walk stops once `sessions` banner
    // files have been taken. For files A (banner), B, C (banner), D and sessions 1, D and then C
    // are taken, and the result is C, D. With sessions 0 or less the result is empty; with fewer
    // banners than asked, every own file is returned.
    for (int i = own.size() - 1; i >= 0 && begun < sessions; --i) {
        picked.prepend(own.at(i).second);
        if (VorLoggerPrivate::startsLogSession(own.at(i).second))
            ++begun;
    }
    return picked;
}

QString VorLogger::logDirPath()
{
    // A hidden folder named after the application under the home directory. It is created on each
    // call so callers can write to it at once; a failed creation still returns the path.
    const QString path = QDir::homePath() + QLatin1String("/.") +
                         QCoreApplication::applicationName() + QLatin1String("/log");
    QDir().mkpath(path);
    return path;
}

QString VorLogger::logFileName() const
{
    // Locked because writeToFile changes the name from whichever thread logs.
    QMutexLocker lock(&g_vorLoggerFileMutex);
    return m_logFileName;
}

void VorLogger::increaseIndent()
{
    // There is no upper bound on the indent level.
    ++m_indent;
}

void VorLogger::decreaseIndent()
{
    int current = m_indent.load();
    // A compare-and-swap loop, so concurrent calls never take the count below 0. On failure,
    // current is reloaded and the check repeats.
    while (current > 0 && !m_indent.compare_exchange_weak(current, current - 1)) {
    }
}
