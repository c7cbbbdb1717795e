/*
 * Tests VorUpdateChecker against a local HTTP server built on QTcpServer. LoopbackServer hands out
 * one scripted body per request, or holds a request open, and records each request target. Tests
 * inspect those targets to check how the checker builds its query, and use signal spies to check
 * whether it announces a version. The tests also cover the static version comparison and the
 * checker's behaviour on timeout, on a second check and on an empty address. init resets the
 * application version before each test, because the checker compares the server's reply with that
 * version.
 */
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorupdatechecker.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A one-file HTTP server on the loopback interface: answers each request with the next body
// of its list, or never answers when that body is null.
class LoopbackServer : public QObject
{
public:
    // newConnection is connected before listen so that no early client is missed. Each socket is
    // parented to the server object and is freed with it. listen picks a free port, which url
    // reads back.
    explicit LoopbackServer(QList<QByteArray> bodies) : m_bodies(std::move(bodies))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    // The path is appended as given, so it may already carry a query, as in valuesAreEncoded.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    QList<QByteArray> targets; // request targets in arrival order

private:
    // Bytes build up per socket until the blank line that ends the headers, and any request body
    // is ignored. The target is the second space-separated token of the request line: "GET
    // /check.php?ver=2.4 HTTP/1.1" gives "/check.php?ver=2.4". The n-th request gets body n-1, and
    // QList::value returns a null QByteArray past the end, so extra requests are held open too.
    // QByteArray("") is empty but not null, so it is answered with Content-Length 0.
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        targets << buffer.split(' ').value(1);
        buffer.clear();
        const QByteArray body = m_bodies.value(targets.size() - 1);
        if (body.isNull())
            return; // keeps the client waiting
        // "Connection: close" plus disconnectFromHost ends the reply at once, so the client does
        // not wait for more data.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QByteArray> m_bodies;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Fixed links that the checker passes through unchanged; answer compares them verbatim against the
// announcement's arguments.
const char kChangelog[] = "https://example.invalid/Ruvur-Azavid/changelog.html";
const char kDownload[] = "https://example.invalid/Ruvur-Azavid/";

} // namespace

class TstVorUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void compareVersions_data();
    void compareVersions();
    void answer_data();
    void answer();
    void requestQuery();
    void valuesAreEncoded();
    void timeout();
    void secondCheckAbortsFirst();
    void noAddressNoRequest();
};

// Runs before every test function, so a test that does not set a version starts from 2.4.
void TstVorUpdateChecker::init()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4"));
}

// Each row is an expected comparison of a with b. Missing segments count as zero, and segments
// compare as numbers, so 2.10 beats 2.9. A trailing non-numeric suffix and newline are dropped,
// and text with no leading version ranks below any version.
void TstVorUpdateChecker::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal") << "2.4.5"
                           << "2.4.5" << 0;
    QTest::newRow("trailing zero") << "2.4.0"
                                   << "2.4" << 0;
    QTest::newRow("two trailing zeros") << "2.4"
                                        << "2.4.0.0" << 0;
    QTest::newRow("newer patch") << "2.4.6"
                                 << "2.4.5" << 1;
    QTest::newRow("numeric not textual") << "2.10"
                                         << "2.9" << 1;
    QTest::newRow("more segments") << "2.4.0.1"
                                   << "2.4" << 1;
    QTest::newRow("older") << "2.3.9"
                           << "2.4" << -1;
    QTest::newRow("suffix ignored") << "2.5-beta\n"
                                    << "2.5" << 0;
    QTest::newRow("garbage is lowest") << "<html>"
                                       << "0.1" << -1;
}

void TstVorUpdateChecker::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int result = VorUpdateChecker::compareVersions(a, b);
    // Only the sign is fixed, since compareVersions may return any magnitude; result 5 maps to 1.
    QCOMPARE((result > 0) - (result < 0), sign);
}

// A version is announced only when the body is strictly newer than the current version after
// normalising. Empty, markup and binary bodies yield neither an announcement nor an error.
void TstVorUpdateChecker::answer_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("announced");
    QTest::newRow("newer") << "2.4.5" << QByteArray("2.5.0") << true;
    QTest::newRow("same") << "2.4.5" << QByteArray("2.4.5") << false;
    QTest::newRow("same after normalising") << "2.4" << QByteArray("2.4.0") << false;
    QTest::newRow("older") << "2.4.5" << QByteArray("2.4.4") << false;
    QTest::newRow("empty body") << "2.4.5" << QByteArray("") << false;
    QTest::newRow("garbage body") << "2.4.5" << QByteArray("<html>oops</html>") << false;
    QTest::newRow("binary body") << "2.4.5" << QByteArray("\xff\xfe\x00\x01", 4) << false;
}

void TstVorUpdateChecker::answer()
{
    QFETCH(QString, current);
    QFETCH(QByteArray, body);
    QFETCH(bool, announced);
    QCoreApplication::setApplicationVersion(current);
    LoopbackServer server({body});
    // The arguments are the product id "9", the check address, the changelog link and the download
    // link.
    VorUpdateChecker checker(QStringLiteral("9"), server.url(QStringLiteral("/check.php")),
                             QString::fromLatin1(kChangelog), QString::fromLatin1(kDownload));
    QSignalSpy finished(&checker, &VorUpdateChecker::finished);
    QSignalSpy newer(&checker, &VorUpdateChecker::newVersionAvalible);
    QSignalSpy error(&checker, &VorUpdateChecker::error);
    // The argument is the timeout in milliseconds. isRunning is already true when checkForUpdates
    // returns, before any reply arrives.
    checker.checkForUpdates(20000);
    QVERIFY(checker.isRunning());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!checker.isRunning());
    QCOMPARE(newer.count(), announced ? 1 : 0);
    if (announced) {
        // The announcement carries the body as the version text, followed by the changelog and
        // download links given to the constructor.
        QCOMPARE(newer.at(0).at(0).toString(), QString::fromUtf8(body));
        QCOMPARE(newer.at(0).at(1).toString(), QString::fromLatin1(kChangelog));
        QCOMPARE(newer.at(0).at(2).toString(), QString::fromLatin1(kDownload));
    }
    QCOMPARE(error.count(), 0);
}

// Checks the exact request target: ver, pid, mh and h, in that order. mh is md5Hex(deviceId +
// constant) and h is md5Hex(pid + mh + constant). The default constant is 13 characters long and
// equals VorSettings' default. The test replaces it so the expected hashes can be recomputed here.
void TstVorUpdateChecker::requestQuery()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.5"));
    LoopbackServer server({QByteArray("2.4.5")});
    VorUpdateChecker checker(QStringLiteral("9"), server.url(QStringLiteral("/check.php")),
                             QString(), QString());
    QCOMPARE(checker.hashConstant(), VorSettings::defaultUpdateHashConstant());
    QCOMPARE(checker.hashConstant().size(), 13);
    checker.setHashConstant(QStringLiteral("abcdefghijk1m"));
    QSignalSpy finished(&checker, &VorUpdateChecker::finished);
    checker.checkForUpdates(20000);
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(server.targets.size(), 1);

    const QString mh = VorUpdateChecker::md5Hex(CpuInfo::deviceId() + "abcdefghijk1m");
    const QString h = VorUpdateChecker::md5Hex("9" + mh + "abcdefghijk1m");
    QCOMPARE(server.targets.at(0),
             QByteArray("/check.php?ver=2.4.5&pid=9&mh=" + mh.toLatin1() + "&h=" + h.toLatin1()));
    // md5Hex yields the lowercase hex digest; "abc" is the standard MD5 test vector.
    QCOMPARE(VorUpdateChecker::md5Hex(QStringLiteral("abc")),
             QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

void TstVorUpdateChecker::valuesAreEncoded()
{
    // Space, '&', '#' and '+' in the version and the product id must be percent-encoded. Otherwise
    // "&ver=99" would add a second ver, '#' would start a fragment that is never sent, and '+'
    // could be read as a space.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4 beta+1"));
    LoopbackServer server({QByteArray("")});
    VorUpdateChecker checker(QStringLiteral("9&ver=99#x"),
                             server.url(QStringLiteral("/check.php?channel=stable")), QString(),
                             QString());
    QSignalSpy finished(&checker, &VorUpdateChecker::finished);
    checker.checkForUpdates(20000);
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(server.targets.size(), 1);
    const QUrl sent(QString::fromLatin1(server.targets.at(0)));
    QVERIFY(!server.targets.at(0).contains('#'));
    QVERIFY(!server.targets.at(0).contains('+'));
    const QUrlQuery query(sent);
    // allQueryItemValues proves that exactly one ver item arrived, despite "ver=99" inside pid.
    // The channel item shows that a query already present on the check address is kept.
    QCOMPARE(query.allQueryItemValues(QStringLiteral("ver"), QUrl::FullyDecoded),
             QStringList{QStringLiteral("2.4 beta+1")});
    QCOMPARE(query.queryItemValue(QStringLiteral("pid"), QUrl::FullyDecoded),
             QStringLiteral("9&ver=99#x"));
    QCOMPARE(query.queryItemValue(QStringLiteral("channel")), QStringLiteral("stable"));
}

void TstVorUpdateChecker::timeout()
{
    // The null body keeps the request open, so only the 100 ms timeout can end it. The abort is
    // logged as "Operation canceled", yet the check still emits finished exactly once and
    // announces nothing.
    LoopbackServer server({QByteArray()});
    VorUpdateChecker checker(QStringLiteral("9"), server.url(QStringLiteral("/check.php")),
                             QString(), QString());
    QSignalSpy finished(&checker, &VorUpdateChecker::finished);
    QSignalSpy newer(&checker, &VorUpdateChecker::newVersionAvalible);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^Update checker reply error: \"Operation canceled\"")));
    checker.checkForUpdates(100);
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(newer.count(), 0);
    QVERIFY(!checker.isRunning());
}

// Uses the version 2.4 set here. The first request is held open and the second is answered with
// 3.0, which is newer than 2.4.
void TstVorUpdateChecker::secondCheckAbortsFirst()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4"));
    LoopbackServer server({QByteArray(), QByteArray("3.0")});
    VorUpdateChecker checker(QStringLiteral("9"), server.url(QStringLiteral("/check.php")),
                             QString(), QString());
    QSignalSpy finished(&checker, &VorUpdateChecker::finished);
    QSignalSpy newer(&checker, &VorUpdateChecker::newVersionAvalible);
    checker.checkForUpdates(20000);
    // Waiting until the server has seen the first request ensures that the second call aborts a
    // request still in flight.
    QTRY_COMPARE_WITH_TIMEOUT(server.targets.size(), 1, TestWaits::kCeilingMs);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^Update checker reply error: \"Operation canceled\"")));
    // The second call cancels the first check synchronously. That emits finished for the first
    // check and logs the cancel warning, then starts a new request, which gets 3.0.
    checker.checkForUpdates(20000);
    QCOMPARE(finished.count(), 1); // the first check ended at once
    QVERIFY(checker.isRunning());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(finished.count(), 2);
    QCOMPARE(newer.count(), 1);
    QCOMPARE(newer.at(0).at(0).toString(), QStringLiteral("3.0"));
}

void TstVorUpdateChecker::noAddressNoRequest()
{
    // With an empty check address, the check ends inside checkForUpdates: an info message is
    // logged, finished is emitted synchronously and isRunning is false.
    VorUpdateChecker checker(QStringLiteral("9"), QString(), QString(), QString());
    QSignalSpy finished(&checker, &VorUpdateChecker::finished);
    QTest::ignoreMessage(QtInfoMsg, "No update check address is configured, no request is made");
    checker.checkForUpdates(5000);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!checker.isRunning());
    // No request means no network access manager either.
    QVERIFY(checker.findChildren<QNetworkAccessManager *>().isEmpty());
}

// A QCoreApplication is enough here, since these tests use networking only and no widgets.
QTEST_GUILESS_MAIN(TstVorUpdateChecker)

#include "tst_vorupdatechecker.moc"
