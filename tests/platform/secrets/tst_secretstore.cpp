/*
 * Tests of plat::SecretStore, which encrypts byte strings into blobs using a key kept in a file at
 * the path given to its constructor. protect creates the key file when it is needed. unprotect
 * only reads the key file and reports a missing one as ENOENT. In the failures tested here both
 * calls leave their output empty, and empty input passes through without the key being touched.
 * The tests cover round trips, the key file's 0600 mode and 32-byte size, rejection of altered,
 * truncated or foreign blobs as kBadBlob, and a fresh nonce per blob. Started with kHelperFlag,
 * the same binary runs as a child process, which lets separate processes create or share one key
 * file.
 */
#include "platform/secrets/secretstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Given as argv[1], this flag makes main run runProtectHelper instead of the test suite.
const char kHelperFlag[] = "--protect-helper";

// Child mode: protect argv[3] with key file argv[2] and write the blob to argv[4].
int runProtectHelper(int argc, char **argv)
{
    // Exit codes tell the parent which stage failed: 2 for a wrong argument count, 3 when protect
    // fails, 4 when the blob is not fully written.
    if (argc != 5)
        return 2;
    const plat::SecretStore store(QString::fromLocal8Bit(argv[2]));
    QByteArray blob;
    if (plat::failed(store.protect(QByteArray(argv[3]), &blob)))
        return 3;
    QFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly) || out.write(blob) != blob.size())
        return 4;
    return 0;
}

// Returns only the permission bits of the file's mode, or 0 when stat fails; a regular file with
// mode 0100600 gives 0600.
mode_t fileMode(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class TstSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void emptyInputNeedsNoKey();
    void keyFileIsPrivate();
    void looseKeyFileIsTightened();
    void otherKeyCannotRead();
    void tamperedBlob_data();
    void tamperedBlob();
    void missingKeyIsNotCreatedOnRead();
    void damagedKeyFile();
    void nonceDiffersPerBlob();
    void otherProcessReadsBack();
    void racingProcessesShareOneKey();
    void errorNumber_data();
    void errorNumber();

private:
    QTemporaryDir m_dir;
};

void TstSecretStore::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("text") << QByteArray("s3cret token");
    QTest::newRow("one byte") << QByteArray("x");
    // Embedded zero bytes check that the data is handled by its length and not as a C string.
    QTest::newRow("binary with zeros") << QByteArray("\0\1\2\0\xff", 5);
    QTest::newRow("64 KiB") << QByteArray(65536, 'q');
}

void TstSecretStore::roundTrip()
{
    QFETCH(QByteArray, plain);
    const plat::SecretStore store(m_dir.filePath("roundtrip/secret.key"));
    QByteArray blob;
    QCOMPARE(store.protect(plain, &blob), plat::kOk);
    QVERIFY(!blob.isEmpty());
    if (plain.size() >= 8) // a shorter run may turn up in random bytes
        QVERIFY(!blob.contains(plain)); // never stored in the clear
    QByteArray back;
    QCOMPARE(store.unprotect(blob, &back), plat::kOk);
    QCOMPARE(back, plain);
}

void TstSecretStore::emptyInputNeedsNoKey()
{
    const plat::SecretStore store(m_dir.filePath("empty/secret.key"));
    QByteArray blob("stale");
    QCOMPARE(store.protect(QByteArray(), &blob), plat::kOk);
    QVERIFY(blob.isEmpty());
    // Protecting empty input must not create the key file.
    QVERIFY(!QFile::exists(store.keyFilePath()));
    QByteArray plain("stale");
    QCOMPARE(store.unprotect(QByteArray(), &plain), plat::kOk);
    QVERIFY(plain.isEmpty());
}

void TstSecretStore::keyFileIsPrivate()
{
    const plat::SecretStore store(m_dir.filePath("private/secret.key"));
    QByteArray blob;
    QCOMPARE(store.protect("abc", &blob), plat::kOk);
    QCOMPARE(fileMode(store.keyFilePath()), mode_t(0600));
    // The key file holds exactly 32 bytes.
    QCOMPARE(QFileInfo(store.keyFilePath()).size(), qint64(32));
}

void TstSecretStore::looseKeyFileIsTightened()
{
    const plat::SecretStore store(m_dir.filePath("loose/secret.key"));
    QByteArray blob;
    QCOMPARE(store.protect("abc", &blob), plat::kOk);
    // The mode is loosened after the key exists; unprotect must still read the key and put the
    // mode back to 0600.
    QVERIFY(::chmod(QFile::encodeName(store.keyFilePath()).constData(), 0644) == 0);
    QByteArray plain;
    QCOMPARE(store.unprotect(blob, &plain), plat::kOk);
    QCOMPARE(plain, QByteArray("abc"));
    QCOMPARE(fileMode(store.keyFilePath()), mode_t(0600));
}

void TstSecretStore::otherKeyCannotRead()
{
    const plat::SecretStore a(m_dir.filePath("a/secret.key"));
    const plat::SecretStore b(m_dir.filePath("b/secret.key"));
    QByteArray blobA;
    QByteArray blobB;
    QCOMPARE(a.protect("for a only", &blobA), plat::kOk);
    QCOMPARE(b.protect("make b's key", &blobB), plat::kOk);
    QByteArray plain("junk");
    // b's key already exists, so the failure is kBadBlob and not a missing key.
    QCOMPARE(b.unprotect(blobA, &plain), plat::SecretStore::kBadBlob);
    QVERIFY(plain.isEmpty());
}

void TstSecretStore::tamperedBlob_data()
{
    QTest::addColumn<int>("offset");     // negative: counted from the end
    QTest::addColumn<int>("truncateTo"); // -1: keep the size
    // Each row either flips the lowest bit of one byte or cuts the blob to truncateTo bytes; the
    // row names tell which part of the blob is hit.
    QTest::newRow("magic") << 0 << -1;
    QTest::newRow("nonce") << 6 << -1;
    QTest::newRow("cipher text") << 17 << -1;
    QTest::newRow("tag") << -1 << -1;
    QTest::newRow("truncated below header") << 0 << 20;
    QTest::newRow("tag cut off") << 0 << 30;
}

void TstSecretStore::tamperedBlob()
{
    QFETCH(int, offset);
    QFETCH(int, truncateTo);
    const plat::SecretStore store(m_dir.filePath("tamper/secret.key"));
    QByteArray blob;
    QCOMPARE(store.protect("a value of some length", &blob), plat::kOk);
    if (truncateTo >= 0) {
        blob.truncate(truncateTo);
    } else {
        // A negative offset counts back from the end: for a blob of n bytes, -1 gives n - 1, the
        // last byte.
        const int at = offset < 0 ? blob.size() + offset : offset;
        blob[at] = char(blob.at(at) ^ 0x01);
    }
    QByteArray plain("junk");
    QCOMPARE(store.unprotect(blob, &plain), plat::SecretStore::kBadBlob);
    // plain started as junk, so this shows that a rejected blob clears the output.
    QVERIFY(plain.isEmpty());
}

void TstSecretStore::missingKeyIsNotCreatedOnRead()
{
    const plat::SecretStore writer(m_dir.filePath("w/secret.key"));
    QByteArray blob;
    QCOMPARE(writer.protect("abc", &blob), plat::kOk);
    const plat::SecretStore reader(m_dir.filePath("none/secret.key"));
    QByteArray plain("junk");
    // reader's key file does not exist, so unprotect fails with ENOENT, and the check below
    // confirms that no key file was made.
    QCOMPARE(reader.unprotect(blob, &plain), plat::fromErrno(ENOENT));
    QVERIFY(plain.isEmpty());
    QVERIFY(!QFile::exists(reader.keyFilePath()));
}

void TstSecretStore::damagedKeyFile()
{
    const plat::SecretStore store(m_dir.filePath("damaged/secret.key"));
    QByteArray blob;
    QCOMPARE(store.protect("abc", &blob), plat::kOk);
    QFile key(store.keyFilePath());
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A 5-byte file is not a 32-byte key, so unprotect and protect must both fail and leave their
    // outputs empty.
    key.write("short");
    key.close();
    QByteArray plain;
    QVERIFY(plat::failed(store.unprotect(blob, &plain)));
    QVERIFY(plain.isEmpty());
    QVERIFY(plat::failed(store.protect("abc", &blob)));
    QVERIFY(blob.isEmpty());
}

void TstSecretStore::nonceDiffersPerBlob()
{
    const plat::SecretStore store(m_dir.filePath("nonce/secret.key"));
    QByteArray one;
    QByteArray two;
    QCOMPARE(store.protect("same", &one), plat::kOk);
    QCOMPARE(store.protect("same", &two), plat::kOk);
    // The same key and the same text still give different blobs, because each protect call uses a
    // new nonce.
    QVERIFY(one != two);
}

void TstSecretStore::otherProcessReadsBack()
{
    const QString keyPath = m_dir.filePath("xproc/secret.key");
    const QString blobPath = m_dir.filePath("xproc.blob");
    QProcess child;
    // The child is this test binary in helper mode; its blob is read back here by a separate
    // SecretStore on the same key path.
    child.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(kHelperFlag), keyPath, QStringLiteral("written elsewhere"), blobPath});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QFile in(blobPath);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray plain;
    QCOMPARE(plat::SecretStore(keyPath).unprotect(in.readAll(), &plain), plat::kOk);
    QCOMPARE(plain, QByteArray("written elsewhere"));
}

void TstSecretStore::racingProcessesShareOneKey()
{
    const QString keyPath = m_dir.filePath("race/secret.key");
    QList<QProcess *> children;
    // Four children start together on a key path that does not exist yet, so they race to create
    // it; every blob must then decrypt with the single key file left behind.
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kHelperFlag), keyPath, QStringLiteral("v%1").arg(i),
                  m_dir.filePath(QStringLiteral("race%1.blob").arg(i))});
        children << p;
    }
    for (int i = 0; i < children.size(); ++i) {
        QVERIFY(children[i]->waitForFinished(30000));
        QCOMPARE(children[i]->exitCode(), 0);
        QFile in(m_dir.filePath(QStringLiteral("race%1.blob").arg(i)));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray plain;
        QCOMPARE(plat::SecretStore(keyPath).unprotect(in.readAll(), &plain), plat::kOk);
        QCOMPARE(plain, QStringLiteral("v%1").arg(i).toLatin1());
    }
    qDeleteAll(children);
}

void TstSecretStore::errorNumber_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<quint32>("number");
    QTest::newRow("errno") << int(plat::fromErrno(EBADMSG)) << quint32(EBADMSG);
    // kFail is expected to map to 0x80004005, while kOk gives 0 and an errno-based result gives
    // the errno itself.
    QTest::newRow("not errno") << int(plat::kFail) << quint32(0x80004005u);
    QTest::newRow("ok") << int(plat::kOk) << quint32(0);
}

void TstSecretStore::errorNumber()
{
    QFETCH(int, result);
    QFETCH(quint32, number);
    QCOMPARE(plat::SecretStore::errorNumber(result), number);
}

int main(int argc, char **argv)
{
    // This is checked before QCoreApplication and qExec exist, so a helper child runs only
    // runProtectHelper and never the tests.
    if (argc > 1 && qstrcmp(argv[1], kHelperFlag) == 0)
        return runProtectHelper(argc, argv);
    QCoreApplication app(argc, argv);
    TstSecretStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretstore.moc"
