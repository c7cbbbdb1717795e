/*
 * Exercises the process-wide VorLogger and its private helpers, covering the layout of each line,
 * shortened function names, console colouring, type suppression, the messageReceived record,
 * TraceLogger scopes, and file naming. It also covers size rotation, retention of old files, the
 * session banner, picking the files of recent runs, unusable folders, and writes from several
 * threads. Every test shares the one logger instance, so init resets its settings. Tests that
 * count files first point HOME at a new temporary folder, under which the logger puts its log
 * folder. Helpers force a rotation by setting maxLogFileSize to -1, or to just under the current
 * size, for a single write, and restore it afterwards.
 */
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorlogger_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

// Two categories with different thresholds: test.quiet drops debug messages and test.loud passes
// them, which decides whether a debug-level TraceLogger writes anything.
Q_LOGGING_CATEGORY(lcTstQuiet, "test.quiet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTstLoud, "test.loud", QtDebugMsg)

namespace {

// The thread column as the logger writes it: the numeric thread id, right-aligned to at least five
// characters.
QString tstThreadColumn()
{
    return QString::number(qint64(reinterpret_cast<qintptr>(QThread::currentThreadId())))
        .rightJustified(5, QLatin1Char(' '));
}

// Gives an empty array when the file cannot be opened.
QByteArray tstReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Creates a one-byte file with a chosen modification time, so the retention tests decide which
// files count as oldest.
void tstTouch(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestVorLogger : public QObject
{
    Q_OBJECT

private:
    VorLogger *logger() const { return VorLogger::instance(); }
    // Hands a line straight to writeMessage with a fixed file and line, so the logger's own
    // formatting is tested without Qt's message handler; a null function leaves the function
    // column out.
    void writeLine(int type, const QString &text, const char *category = "test.cat",
                   const char *function = nullptr)
    {
        const QMessageLogContext context("file.cpp", 1, function, category);
        logger()->writeMessage(type, text, context);
    }
    // Points HOME at a new folder and makes the logger open its next file there.
    QString useFreshLogDir()
    {
        m_homes.push_back(std::make_unique<QTemporaryDir>());
        qputenv("HOME", QFile::encodeName(m_homes.back()->path()));
        const int oldSize = logger()->maxLogFileSize;
        // A limit of -1 is below any file size, so the next line rotates and the new file is
        // created under the new HOME, with the switch line as its first line.
        logger()->maxLogFileSize = -1;
        writeLine(VorLogger::Info, QStringLiteral("switch"));
        logger()->maxLogFileSize = oldSize;
        return VorLogger::logDirPath();
    }
    // Opens a new file the way a run does: the session banner is its first line.
    QString beginRun()
    {
        // The banner must fit in the new file without rotating it again.
        writeLine(VorLogger::Info, QString(8000, QLatin1Char('r')));
        // After the 8000-character line the file is larger than this limit, set one byte under its
        // size, so the banner's first line opens a new file; the banner is shorter than 8000 bytes
        // and stays under the same limit.
        logger()->maxLogFileSize = int(QFileInfo(logger()->logFileName()).size()) - 1;
        logger()->beginLogSession(QStringLiteral("1.2.3"));
        logger()->maxLogFileSize = 524288;
        return logger()->logFileName();
    }
    // A file opened in the middle of a run because the last one grew too large.
    QString rotate()
    {
        // The line written at limit -1 becomes the first line of a new file, which is the name
        // returned.
        logger()->maxLogFileSize = -1;
        writeLine(VorLogger::Info, QStringLiteral("rotated"));
        logger()->maxLogFileSize = 524288;
        return logger()->logFileName();
    }
    // The bytes the call appended to the current log file.
    template <typename F> QByteArray appended(F &&f)
    {
        // The bytes are taken from the file that was current before the call, so the call must not
        // rotate.
        const QString name = logger()->logFileName();
        const qint64 before = QFileInfo(name).size();
        f();
        const QByteArray all = tstReadFile(name);
        return all.mid(int(before));
    }

    // Owns every temporary folder used as HOME so far, so each one exists until the test object is
    // destroyed.
    std::vector<std::unique_ptr<QTemporaryDir>> m_homes;

private slots:
    void initTestCase()
    {
        // The application name gives the log folder its name, .VorLoggerTest under HOME.
        QCoreApplication::setApplicationName(QStringLiteral("VorLoggerTest"));
        m_homes.push_back(std::make_unique<QTemporaryDir>());
        QVERIFY(m_homes.back()->isValid());
        qputenv("HOME", QFile::encodeName(m_homes.back()->path()));
        // With no logging rules in force the suppression masks apply; the suppression rows set
        // loggingRulesSet themselves.
        qunsetenv("QT_LOGGING_RULES");
        logger()->loggingRulesSet = false;
        logger()->setFileOutputEnabled(true);
        // qCInfo calls and TraceLogger messages reach the logger only through this handler;
        // cleanupTestCase removes it again.
        qInstallMessageHandler(VorLogger::messageHandler);
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void init()
    {
        // Restores what a test may change on the shared logger: no suppression, no indent, two
        // spaces per indent level, 20- and 40-character category and function columns, 10 kept
        // files and a limit of 524288 bytes (512 KiB).
        logger()->setSuppressedTypes(0);
        logger()->setIndent(0);
        logger()->setIndentWidth(2);
        logger()->setCategoryWidth(20);
        logger()->setFunctionWidth(40);
        logger()->setFunctionNameShown(true);
        logger()->setMessageSignalEnabled(false);
        logger()->maxLogFiles = 10;
        logger()->maxLogFileSize = 524288;
        logger()->loggingRulesSet = false;
    }

    void logDirPath()
    {
        const QString dir = useFreshLogDir();
        // The folder is HOME/.<application name>/log, and the file opened by the switch lies
        // inside it.
        QCOMPARE(dir, m_homes.back()->path() + QStringLiteral("/.VorLoggerTest/log"));
        QVERIFY(QFileInfo(dir).isDir());
        QCOMPARE(QFileInfo(logger()->logFileName()).absolutePath(), dir);
    }

    // Each expected line starts after the 13-character time column hh:mm:ss.zzz: and holds, in
    // order, the type tag, the thread column, the category padded or cut to 20 characters, and the
    // function padded or cut to 40 when shown and given. Then come two spaces per indent level,
    // the text and CRLF. A category named default in any case prints blank, and an unknown type
    // drops both its tag and the space before it. Each line feed in the text becomes CRLF, and a
    // fatal line adds a termination line.
    void lineLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("functionShown");
        QTest::addColumn<int>("indent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // after the time column; %T is the thread column

        const QString banner =
            QStringLiteral(" (I) %T: vor.systeminfo      : Touch devices: 2\r\n");
        QTest::newRow("info") << int(VorLogger::Info) << QByteArray("vor.systeminfo")
                              << QByteArray() << true << 0 << "Touch devices: 2" << banner;
        QTest::newRow("debug") << int(VorLogger::Debug) << QByteArray("a") << QByteArray() << true
                               << 0 << "x"
                               << " (D) %T: a                   : x\r\n";
        QTest::newRow("warning") << int(VorLogger::Warning) << QByteArray("a") << QByteArray()
                                 << true << 0 << "x"
                                 << " (W) %T: a                   : x\r\n";
        QTest::newRow("critical") << int(VorLogger::Critical) << QByteArray("a") << QByteArray()
                                  << true << 0 << "x"
                                  << " (!) %T: a                   : x\r\n";
        QTest::newRow("fatal") << int(VorLogger::Fatal) << QByteArray("a") << QByteArray() << true
                               << 0 << "x"
                               << " (x) %T: a                   : x\r\nApplication terminated.\r\n";
        QTest::newRow("unknown type has no tag")
            << 32 << QByteArray("a") << QByteArray() << true << 0 << "x"
            << "%T: a                   : x\r\n";
        QTest::newRow("default category is empty")
            << int(VorLogger::Info) << QByteArray("default") << QByteArray() << true << 0 << "x"
            << " (I) %T:                     : x\r\n";
        QTest::newRow("default in any case")
            << int(VorLogger::Info) << QByteArray("DeFaulT") << QByteArray() << true << 0 << "x"
            << " (I) %T:                     : x\r\n";
        // 25 letters are cut to the first 20.
        QTest::newRow("long category is cut")
            << int(VorLogger::Info) << QByteArray("abcdefghijklmnopqrstuvwxy") << QByteArray()
            << true << 0 << "x"
            << " (I) %T: abcdefghijklmnopqrst: x\r\n";
        QTest::newRow("function column")
            << int(VorLogger::Info) << QByteArray("a")
            << QByteArray("void __cdecl VorLogger::beginLogSession(const class QString &)") << true
            << 0 << "x"
            << " (I) %T: a                   : VorLogger::beginLogSession()            : x\r\n";
        QTest::newRow("function column off") << int(VorLogger::Info) << QByteArray("a")
                                             << QByteArray("Application::init") << false << 0 << "x"
                                             << " (I) %T: a                   : x\r\n";
        // A name with no parameter list is kept as it is, then cut to 40 characters, ending at L.
        QTest::newRow("long function is cut")
            << int(VorLogger::Info) << QByteArray("a")
            << QByteArray("Abcdefghij::klmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST") << true << 0 << "x"
            << " (I) %T: a                   : Abcdefghij::klmnopqrstuvwxyzABCDEFGHIJKL: x\r\n";
        // Indent 2 at width 2 puts four spaces before the text.
        QTest::newRow("indent") << int(VorLogger::Info) << QByteArray("a") << QByteArray() << true
                                << 2 << "x"
                                << " (I) %T: a                   :     x\r\n";
        QTest::newRow("text with line feed")
            << int(VorLogger::Info) << QByteArray("a") << QByteArray() << true << 0 << "\nx\n"
            << " (I) %T: a                   : \r\nx\r\n\r\n";
        QTest::newRow("utf-8") << int(VorLogger::Info) << QByteArray("a") << QByteArray() << true
                               << 0 << QStringLiteral("Vidéo ✓")
                               << QStringLiteral(" (I) %T: a                   : Vidéo ✓\r\n");
    }

    void lineLayout()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QByteArray, function);
        QFETCH(bool, functionShown);
        QFETCH(int, indent);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        // A line ahead of the probe, so the measured bytes hold the probe line alone.
        writeLine(VorLogger::Info, QStringLiteral("open"));
        logger()->setFunctionNameShown(functionShown);
        logger()->setIndent(indent);
        const QByteArray line = appended([&] {
            writeLine(type, text, category.constData(),
                      function.isEmpty() ? nullptr : function.constData());
        });
        const QString got = QString::fromUtf8(line);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}:"))
                     .match(got)
                     .hasMatch(),
                 qPrintable(got));
        // mid(13) drops the time column, whose value varies; the expression above has already
        // checked its shape.
        QCOMPARE(got.mid(13), QString(expected).replace(QLatin1String("%T"), tstThreadColumn()));
    }

    // Signatures from two compilers are cut down to Class::name() by dropping the return type,
    // calling convention and parameters. Lambdas become lambda(), and a name with no parameter
    // list stays as it is. TraceLogger's own functions and a null pointer give an empty name.
    void shortFunctionName_data()
    {
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cdecl")
            << QByteArray("void __cdecl VorLogger::beginLogSession(const class QString &)")
            << "VorLogger::beginLogSession()";
        QTest::newRow("thiscall") << QByteArray("bool __thiscall Document::apply(int)")
                                  << "Document::apply()";
        QTest::newRow("msvc lambda")
            << QByteArray("Application::setCurrentDocument::<lambda_1a2b>::operator ()")
            << "Application::setCurrentDocument::lambda()";
        QTest::newRow("plain name") << QByteArray("Application::init") << "Application::init";
        QTest::newRow("gcc member") << QByteArray("void VorLogger::beginLogSession(const QString&)")
                                    << "VorLogger::beginLogSession()";
        QTest::newRow("gcc static")
            << QByteArray(
                   "static void VorLogger::messageHandler(QtMsgType, const QMessageLogContext&, "
                   "const QString&)")
            << "VorLogger::messageHandler()";
        QTest::newRow("gcc constructor")
            << QByteArray("Player::Player(QWidget*)") << "Player::Player()";
        QTest::newRow("gcc template return type")
            << QByteArray("QMap<QString, int> Foo::bar() const") << "Foo::bar()";
        QTest::newRow("gcc lambda")
            << QByteArray("Application::setCurrentDocument(Document*)::<lambda()>")
            << "Application::setCurrentDocument::lambda()";
        QTest::newRow("trace logger is hidden")
            << QByteArray("TraceLogger::~TraceLogger()") << QString();
        QTest::newRow("null") << QByteArray() << QString();
    }

    void shortFunctionName()
    {
        QFETCH(QByteArray, signature);
        QFETCH(QString, expected);
        QCOMPARE(VorLoggerPrivate::shortFunctionName(signature.isNull() ? nullptr
                                                                        : signature.constData()),
                 expected);
    }

    // With a prefix length of 5, "pre: " takes the fixed lead colour and "text" the colour of its
    // type, using ANSI escape sequences. Debug text gets a plain reset, an unknown type adds no
    // colour, and every result ends with a reset.
    void colorizeLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debug") << int(VorLogger::Debug) << "\033[37mpre: \033[0mtext\033[0m";
        QTest::newRow("info") << int(VorLogger::Info) << "\033[37mpre: \033[37mtext\033[0m";
        QTest::newRow("warning") << int(VorLogger::Warning) << "\033[37mpre: \033[35mtext\033[0m";
        QTest::newRow("critical") << int(VorLogger::Critical) << "\033[37mpre: \033[31mtext\033[0m";
        QTest::newRow("fatal") << int(VorLogger::Fatal) << "\033[37mpre: \033[31mtext\033[0m";
        QTest::newRow("other") << 64 << "\033[37mpre: text\033[0m";
    }

    void colorizeLine()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(VorLoggerPrivate::colorizeLine(type, QStringLiteral("pre: text"), 5), expected);
    }

    // Mask 1 drops Debug but lets Info through, and mask 5 drops Warning; once logging rules are
    // set, the mask is ignored. A dropped line reaches neither the file nor messageReceived.
    void suppression_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("rulesSet");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("written");
        QTest::newRow("debug suppressed") << 1 << false << int(VorLogger::Debug) << false;
        QTest::newRow("info passes mask 1") << 1 << false << int(VorLogger::Info) << true;
        QTest::newRow("several bits") << (1 | 4) << false << int(VorLogger::Warning) << false;
        QTest::newRow("logging rules win") << 1 << true << int(VorLogger::Debug) << true;
        QTest::newRow("no mask") << 0 << false << int(VorLogger::Debug) << true;
    }

    void suppression()
    {
        QFETCH(int, mask);
        QFETCH(bool, rulesSet);
        QFETCH(int, type);
        QFETCH(bool, written);

        writeLine(VorLogger::Info, QStringLiteral("open"));
        logger()->setSuppressedTypes(mask);
        logger()->loggingRulesSet = rulesSet;
        logger()->setMessageSignalEnabled(true);
        QSignalSpy spy(logger(), &VorLogger::messageReceived);
        const QByteArray line = appended([&] { writeLine(type, QStringLiteral("probe")); });
        QCOMPARE(line.contains("probe"), written);
        QCOMPARE(spy.count(), written ? 1 : 0);
    }

    void messageRecord()
    {
        // QSignalSpy can hold MsgInfo only as a registered metatype.
        QVERIFY(QMetaType::type("VorLogger::MsgInfo") != QMetaType::UnknownType);
        logger()->setMessageSignalEnabled(true);
        logger()->setIndent(1);
        QSignalSpy spy(logger(), &VorLogger::messageReceived);
        writeLine(VorLogger::Warning, QStringLiteral("hello"), "Default", "void A::b(int)");
        logger()->setFunctionNameShown(false);
        writeLine(VorLogger::Fatal, QStringLiteral("end"), "x.y", "void A::b(int)");
        QCOMPARE(spy.count(), 2);

        // The record keeps the text with its indent (two spaces at indent 1) and the shortened
        // function, and gives a blank category for Default; once function names are off, the
        // function is empty in the record too.
        const auto first = spy.at(0).at(0).value<VorLogger::MsgInfo>();
        QCOMPARE(first.type, int(VorLogger::Warning));
        QCOMPARE(first.threadId, QThread::currentThreadId());
        QCOMPARE(first.category, QString());
        QCOMPARE(first.function, QStringLiteral("A::b()"));
        QCOMPARE(first.message, QStringLiteral("  hello"));
        QVERIFY(qAbs(first.time.secsTo(QDateTime::currentDateTime())) < 60);

        const auto second = spy.at(1).at(0).value<VorLogger::MsgInfo>();
        QCOMPARE(second.type, int(VorLogger::Fatal));
        QCOMPARE(second.category, QStringLiteral("x.y"));
        QCOMPARE(second.function, QString());
        QCOMPARE(second.message, QStringLiteral("  end"));
    }

    void noFileOutput()
    {
        writeLine(VorLogger::Info, QStringLiteral("open"));
        logger()->setFileOutputEnabled(false);
        const QByteArray line = appended([&] { writeLine(VorLogger::Info, QStringLiteral("x")); });
        logger()->setFileOutputEnabled(true);
        QVERIFY(line.isEmpty());
    }

    // TraceLogger writes its Entering and Leaving lines at its level only when the category lets
    // that level through, so the quiet category's info threshold drops debug. At fatal level the
    // indent still rises inside the scope, but nothing is sent.
    void traceLogger_data()
    {
        QTest::addColumn<bool>("quietCategory");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("logged");
        QTest::newRow("info on quiet category") << true << int(QtInfoMsg) << true;
        QTest::newRow("warning on quiet category") << true << int(QtWarningMsg) << true;
        QTest::newRow("debug on quiet category") << true << int(QtDebugMsg) << false;
        QTest::newRow("debug on loud category") << false << int(QtDebugMsg) << true;
        QTest::newRow("fatal sends nothing") << false << int(QtFatalMsg) << false;
    }

    void traceLogger()
    {
        QFETCH(bool, quietCategory);
        QFETCH(int, level);
        QFETCH(bool, logged);

        logger()->setMessageSignalEnabled(true);
        QSignalSpy spy(logger(), &VorLogger::messageReceived);
        int indentInside = -1;
        {
            // The calling convention in the name is left out of the messages, leaving "Init app".
            TraceLogger trace(QStringLiteral("__thiscall Init app"), "Application::init",
                              quietCategory ? lcTstQuiet() : lcTstLoud(), QtMsgType(level));
            indentInside = logger()->indent();
        }
        // Leaving the scope gives back the indent it took, in every row.
        QCOMPARE(logger()->indent(), 0);
        if (level == QtFatalMsg) {
            QCOMPARE(indentInside, 1);
            QCOMPARE(spy.count(), 0);
            return;
        }
        QCOMPARE(indentInside, logged ? 1 : 0);
        QCOMPARE(spy.count(), logged ? 2 : 0);
        if (!logged)
            return;
        const auto entering = spy.at(0).at(0).value<VorLogger::MsgInfo>();
        const auto leaving = spy.at(1).at(0).value<VorLogger::MsgInfo>();
        QCOMPARE(entering.message, QStringLiteral("Entering 'Init app'"));
        QVERIFY2(QRegularExpression(QStringLiteral("^Leaving 'Init app'\\. Elapsed time: \\d+$"))
                     .match(leaving.message)
                     .hasMatch(),
                 qPrintable(leaving.message));
        QCOMPARE(entering.function, QStringLiteral("Application::init"));
        QCOMPARE(entering.category,
                 QString::fromLatin1(quietCategory ? "test.quiet" : "test.loud"));
    }

    // Each open TraceLogger adds one indent level of two spaces to the lines written inside it,
    // while its own Entering and Leaving lines keep the indent outside it. So the inner text
    // carries four spaces and the inner Entering line two.
    void nestedTraceLoggers()
    {
        logger()->setMessageSignalEnabled(true);
        QSignalSpy spy(logger(), &VorLogger::messageReceived);
        {
            TraceLogger outer(QStringLiteral("outer"), "A::a", lcTstQuiet(), QtInfoMsg);
            qCInfo(lcTstQuiet) << "in outer";
            {
                TraceLogger inner(QStringLiteral("inner"), QtInfoMsg);
                qCInfo(lcTstQuiet) << "in inner";
            }
        }
        QStringList messages;
        for (const auto &args : qAsConst(spy))
            messages << args.at(0).value<VorLogger::MsgInfo>().message;
        QCOMPARE(messages.size(), 6);
        QCOMPARE(messages.at(0), QStringLiteral("Entering 'outer'"));
        QCOMPARE(messages.at(1), QStringLiteral("  in outer"));
        QCOMPARE(messages.at(2), QStringLiteral("  Entering 'inner'"));
        QCOMPARE(messages.at(3), QStringLiteral("    in inner"));
        QVERIFY(messages.at(4).startsWith(QStringLiteral("  Leaving 'inner'")));
        QVERIFY(messages.at(5).startsWith(QStringLiteral("Leaving 'outer'")));
        // The short constructor uses the default category and no function.
        const auto inner = spy.at(2).at(0).value<VorLogger::MsgInfo>();
        QCOMPARE(inner.category, QString());
        QCOMPARE(inner.function, QString());
    }

    void indentNeverNegative()
    {
        // decreaseIndent at 0 stays at 0, so a surplus decrease does not shift later lines.
        logger()->setIndent(0);
        logger()->decreaseIndent();
        QCOMPARE(logger()->indent(), 0);
        logger()->increaseIndent();
        logger()->increaseIndent();
        logger()->decreaseIndent();
        QCOMPARE(logger()->indent(), 1);
    }

    // Names are log_ plus the date and the time joined by underscores; a taken name gets -1, then
    // -2, counting up until the name is free.
    void newLogFileName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << "log_2024-01-02_03_04_05.txt";
        QTest::newRow("taken") << QStringList{"log_2024-01-02_03_04_05.txt"}
                               << "log_2024-01-02_03_04_05-1.txt";
        QTest::newRow("taken twice")
            << QStringList{"log_2024-01-02_03_04_05.txt", "log_2024-01-02_03_04_05-1.txt"}
            << "log_2024-01-02_03_04_05-2.txt";
    }

    void newLogFileName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : qAsConst(existing))
            tstTouch(dir.filePath(name), QDateTime::currentDateTime());
        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));
        // Only the stamp passed in is used, so the expected names do not depend on the clock.
        QCOMPARE(VorLoggerPrivate::newLogFileName(dir.path(), stamp), dir.filePath(expected));
    }

    // A name counts as the logger's own only in the exact form log_, stamp, optional -number,
    // .txt; retention and the session lookup leave every other file alone.
    void ownLogFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::newRow("plain") << "log_2024-01-02_03_04_05.txt" << true;
        QTest::newRow("counter") << "log_2024-01-02_03_04_05-12.txt" << true;
        QTest::newRow("dxdiag") << "dxdiag.txt" << false;
        QTest::newRow("other prefix") << "mylog_2024-01-02_03_04_05.txt" << false;
        QTest::newRow("other suffix") << "log_2024-01-02_03_04_05.txt.bak" << false;
        QTest::newRow("free text") << "log_notes.txt" << false;
    }

    void ownLogFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        QCOMPARE(VorLoggerPrivate::isOwnLogFileName(name), own);
    }

    void rotationBySize()
    {
        useFreshLogDir();
        logger()->maxLogFileSize = 300;
        QSignalSpy nameSpy(logger(), &VorLogger::logFileNameChanged);
        const QString first = logger()->logFileName();
        const QString text(100, QLatin1Char('a'));
        writeLine(VorLogger::Info, text + QStringLiteral("1"));
        writeLine(VorLogger::Info, text + QStringLiteral("2"));
        QCOMPARE(logger()->logFileName(), first);
        writeLine(VorLogger::Info, text + QStringLiteral("3"));
        const QString second = logger()->logFileName();
        QVERIFY(second != first);
        QCOMPARE(nameSpy.count(), 1);
        QCOMPARE(nameSpy.at(0).at(0).toString(), second);
        QVERIFY(VorLoggerPrivate::isOwnLogFileName(QFileInfo(second).fileName()));

        const QByteArray old = tstReadFile(first);
        QVERIFY(old.contains(text.toLatin1() + "2\r\n"));
        QVERIFY(!old.contains(text.toLatin1() + "3"));
        const QList<QByteArray> lines = tstReadFile(second).split('\n');
        QVERIFY(lines.first().endsWith(text.toLatin1() + "3\r"));
    }

    void retentionKeepsForeignFiles()
    {
        // The folder holds 3 foreign files, 12 old own logs and the current file, 16 in all
        // against a limit of 10. The forced rotation deletes only the 6 oldest own logs, although
        // the foreign files are older still, and leaves 11 files including the new one.
        const QString dir = useFreshLogDir();
        const QString current = logger()->logFileName();
        const QDateTime base = QDateTime::currentDateTime().addDays(-10);
        // Foreign files are the oldest of the folder: they count but stay.
        tstTouch(dir + QStringLiteral("/dxdiag.txt"), base);
        tstTouch(dir + QStringLiteral("/notes.txt"), base.addSecs(1));
        tstTouch(dir + QStringLiteral("/other.log"), base.addSecs(2));
        QStringList logs;
        for (int i = 0; i < 12; ++i) {
            logs << dir + QStringLiteral("/log_2020-01-01_00_00_%1.txt")
                              .arg(i, 2, 10, QLatin1Char('0'));
            tstTouch(logs.last(), base.addSecs(10 + i));
        }
        // 3 foreign + 12 old + the current file: 6 above the limit.
        QSignalSpy namesSpy(logger(), &VorLogger::logFileNamesChanged);
        // A limit of 0 makes the next line rotate, which runs the retention.
        logger()->maxLogFileSize = 0;
        writeLine(VorLogger::Info, QStringLiteral("rotate"));
        logger()->maxLogFileSize = 524288;

        QVERIFY(QFile::exists(dir + QStringLiteral("/dxdiag.txt")));
        QVERIFY(QFile::exists(dir + QStringLiteral("/notes.txt")));
        QVERIFY(QFile::exists(dir + QStringLiteral("/other.log")));
        for (int i = 0; i < 6; ++i)
            QVERIFY2(!QFile::exists(logs.at(i)), qPrintable(logs.at(i)));
        for (int i = 6; i < 12; ++i)
            QVERIFY2(QFile::exists(logs.at(i)), qPrintable(logs.at(i)));
        QVERIFY(QFile::exists(current));
        const QStringList remaining =
            QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        QCOMPARE(remaining.size(), 11);

        // logFileNamesChanged lists every .txt file, foreign ones included, which makes 10 names;
        // they are not in age order, since notes.txt, the second oldest, comes last.
        QCOMPARE(namesSpy.count(), 1);
        const QStringList names = namesSpy.at(0).at(0).toStringList();
        QCOMPARE(names.size(), 10); // every ".txt" of the folder, "other.log" left out
        QCOMPARE(names.first(), dir + QStringLiteral("/dxdiag.txt"));
        QVERIFY(names.contains(logger()->logFileName()));
        QVERIFY(!names.contains(dir + QStringLiteral("/other.log")));
        QCOMPARE(names.last(), dir + QStringLiteral("/notes.txt"));
    }

    void sessionBanner()
    {
        // The fresh folder's current file plus 12 older logs make 13 files; beginLogSession trims
        // them to the limit of 10 and keeps the current file.
        const QString dir = useFreshLogDir();
        const QString current = logger()->logFileName();
        // Older files are trimmed before the banner.
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < 12; ++i)
            tstTouch(
                dir +
                    QStringLiteral("/log_2021-01-01_00_00_%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                base.addSecs(i));
        qputenv("QT_SCALE_FACTOR", "1.5");
        // Set but empty, this variable must not appear in the banner.
        qputenv("QT_DEVICE_PIXEL_RATIO", "");
        const QByteArray banner =
            appended([&] { logger()->beginLogSession(QStringLiteral("9.8.7")); });
        qunsetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_DEVICE_PIXEL_RATIO");

        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 10);
        QVERIFY(QFile::exists(current));
        QVERIFY(logger()->isFunctionNameShown());
        // The banner goes into the current file, starting with two empty lines, 60 dashes and
        // "Application started", and ending with a vor.systeminfo line of empty text.
        QVERIFY2(
            banner.startsWith("\r\n\r\n" + QByteArray(60, '-') + "\r\nApplication started\r\n"),
            banner.constData());
        const QString text = QString::fromUtf8(banner);
        const QString prefix = QStringLiteral(" (I) ") + tstThreadColumn() +
                               QStringLiteral(": vor.systeminfo      : ");
        QVERIFY(text.contains(prefix + QStringLiteral("OS version: \"")));
        QVERIFY(text.contains(prefix + QStringLiteral("BuildVersion: \"9.8.7\"\r\n")));
        QVERIFY(text.contains(prefix + QStringLiteral("Qt::AA_DisableHighDpiScaling: false\r\n")));
        QVERIFY(text.contains(prefix + QStringLiteral("Main thread id: ") +
                              tstThreadColumn().trimmed() + QStringLiteral("\r\n")));
        QVERIFY(text.contains(prefix + QStringLiteral("Overrided QT_SCALE_FACTOR found: \"1.5\"")));
        QVERIFY(!text.contains(QStringLiteral("QT_DEVICE_PIXEL_RATIO")));
        QVERIFY(text.contains(prefix + QStringLiteral("Qt Screen 0: primary, winScale: ")));
        QVERIFY(text.endsWith(prefix + QStringLiteral("\r\n")));
        // Order: OS version first, the screens after the attributes.
        QVERIFY(text.indexOf(QStringLiteral("OS version:")) <
                text.indexOf(QStringLiteral("Kernel version:")));
        QVERIFY(text.indexOf(QStringLiteral("AA_DisableHighDpiScaling")) <
                text.indexOf(QStringLiteral("Qt Screen 0")));
    }

    // Asking for the last n sessions returns the files of the last n runs that wrote a banner,
    // oldest first; asking for more than exist also returns the file of run 0, which has no
    // banner.
    void lastSessionsOfRotatedRuns_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QVector<int>>("runs"); // of the files, oldest first
        // Run 0 wrote no banner; runs 1 to 3 did, and rotated within the same second.
        QTest::newRow("this run") << 1 << QVector<int>{3, 3};
        QTest::newRow("this run and the one before") << 2 << QVector<int>{2, 2, 2, 3, 3};
        QTest::newRow("three runs") << 3 << QVector<int>{1, 1, 2, 2, 2, 3, 3};
        QTest::newRow("more than there are") << 9 << QVector<int>{0, 1, 1, 2, 2, 2, 3, 3};
    }

    void lastSessionsOfRotatedRuns()
    {
        QFETCH(int, sessions);
        QFETCH(QVector<int>, runs);
        const QString dir = useFreshLogDir();
        // written[0] holds the file open before any run; runs 1, 2 and 3 each write a banner and
        // then rotate 1, 2 and 1 times, which makes 8 run files.
        QVector<QStringList> written(1, QStringList{logger()->logFileName()});
        QSignalSpy namesSpy(logger(), &VorLogger::logFileNamesChanged);
        for (int rotations : {1, 2, 1}) {
            written.append({beginRun()});
            for (int i = 0; i < rotations; ++i)
                written.last().append(rotate());
        }
        // Files of others in the folder are no run's logs.
        tstTouch(dir + QStringLiteral("/dxdiag.txt"), QDateTime::currentDateTime());
        tstTouch(dir + QStringLiteral("/zz_notes.txt"), QDateTime::currentDateTime());
        QVERIFY(namesSpy.count() > 0);
        // The last list announced holds the 8 run files, and the two foreign files are added by
        // hand, making 10 names, so the lookup must skip them.
        QStringList listed = namesSpy.last().at(0).toStringList();
        listed << dir + QStringLiteral("/dxdiag.txt") << dir + QStringLiteral("/zz_notes.txt");
        QCOMPARE(listed.size(), 10);

        QStringList expected;
        QVector<int> next(written.size(), 0);
        // Builds the expected list by taking each run's files in the order they were written; for
        // example, runs {2, 2, 2, 3, 3} give run 2's three files, then run 3's two.
        for (int run : runs)
            expected.append(written.at(run).at(next[run]++));
        QCOMPARE(VorLogger::lastSessionsLogFiles(listed, sessions), expected);
    }

    void unopenableFileDropsTheLine()
    {
        // HOME becomes the path of a plain file, so no log folder can be made under it. The forced
        // rotation fails: the line is dropped, the name stays and no signal fires, and later lines
        // are dropped as long as the folder cannot be used.
        useFreshLogDir();
        const QString before = logger()->logFileName();
        // A plain file where the log folder's parent should be: nothing can be opened there.
        QTemporaryDir blocked;
        QFile blocker(blocked.filePath(QStringLiteral("home")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("HOME", QFile::encodeName(blocker.fileName()));
        QSignalSpy nameSpy(logger(), &VorLogger::logFileNameChanged);
        logger()->maxLogFileSize = -1;
        writeLine(VorLogger::Info, QStringLiteral("lost line"));
        logger()->maxLogFileSize = 524288;
        QCOMPARE(nameSpy.count(), 0);
        QCOMPARE(logger()->logFileName(), before);
        writeLine(VorLogger::Info, QStringLiteral("lost too"));
        QCOMPARE(nameSpy.count(), 0);

        // The next line after the folder is usable again opens a new file.
        qputenv("HOME", QFile::encodeName(m_homes.back()->path()));
        writeLine(VorLogger::Info, QStringLiteral("found again"));
        // One logFileNameChanged for the reopened file, which holds no line from the time the
        // folder could not be used.
        QCOMPARE(nameSpy.count(), 1);
        const QString reopened = logger()->logFileName();
        QVERIFY(reopened != before);
        const QByteArray text = tstReadFile(reopened);
        QVERIFY(text.contains("found again"));
        QVERIFY(!text.contains("lost"));
        QVERIFY(!tstReadFile(before).contains("lost"));
    }

    void linesFromThreadsDoNotInterleave()
    {
        // Four threads write 300 lines each into one file without rotating, since 1200 short lines
        // stay far below 512 KiB. Every line must match the full layout on its own, which fails if
        // two writes mix within a line. Splitting at line feeds leaves one empty piece after the
        // last CRLF, hence the +1.
        useFreshLogDir();
        const QString name = logger()->logFileName();
        const qint64 before = QFileInfo(name).size();
        const int threads = 4;
        const int perThread = 300;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back(QThread::create([this, t] {
                for (int i = 0; i < perThread; ++i)
                    writeLine(VorLogger::Info, QStringLiteral("thread %1 line %2").arg(t).arg(i));
            }));
            workers.back()->start();
        }
        for (auto &worker : workers)
            QVERIFY(worker->wait(30000));
        QCOMPARE(logger()->logFileName(), name);
        const QByteArray data = tstReadFile(name).mid(int(before));
        const QList<QByteArray> lines = data.split('\n');
        QCOMPARE(lines.size(), threads * perThread + 1);
        // test.cat is padded with 12 spaces to the 20-character column, and the thread column may
        // be wider than five digits.
        const QRegularExpression pattern(
            QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: \\(I\\) +\\d+: test\\.cat {12}: thread "
                           "\\d line \\d+\\r$"));
        for (int i = 0; i < lines.size() - 1; ++i)
            QVERIFY2(pattern.match(QString::fromLatin1(lines.at(i))).hasMatch(),
                     lines.at(i).constData());
    }
};

QTEST_MAIN(TestVorLogger)
#include "tst_vorlogger.moc"
