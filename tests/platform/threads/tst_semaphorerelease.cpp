#include <QFileInfo>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <vector>

namespace {

// The semaphore's word as QtCore keeps it on 64-bit Linux: tokens in the lower half; tokens,
// waiters and the "waiting for several" bit in the upper half.
constexpr quint64 kSeveralBit = quint64(1) << 63;
constexpr quint64 kOneWaiter = quint64(1) << 32;

quint64 tokens(unsigned n)
{
    return quint64(n) | (quint64(n) << 32);
}

quint64 wordOf(const QSemaphore &s)
{
    quint64 word = 0;
    std::memcpy(&word, static_cast<const void *>(&s), sizeof word);
    return word;
}

void setWord(QSemaphore &s, quint64 word)
{
    std::memcpy(static_cast<void *>(&s), &word, sizeof word);
}

} // namespace

class tst_SemaphoreRelease : public QObject
{
    Q_OBJECT

private slots:
    void everyLibraryUsesTheProgramsRelease();
    void releaseOnlyAddsItsTokens_data();
    void releaseOnlyAddsItsTokens();
    void waitersGetTheirTokens_data();
    void waitersGetTheirTokens();
};

// QtGui calls release() through the process's symbol table: the program's own definition has to
// be the one found there, not QtCore's.
void tst_SemaphoreRelease::everyLibraryUsesTheProgramsRelease()
{
    void *found = ::dlsym(RTLD_DEFAULT, "_ZN10QSemaphore7releaseEi");
    QVERIFY(found);
    Dl_info info{};
    QVERIFY(::dladdr(found, &info) != 0);
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

// Once the tokens are added, the waiter may take them and leave, and with it the frame the
// semaphore lived in: release() must not touch the word after the add, so the word afterwards
// is exactly the word before plus the tokens, whoever was waiting.
void tst_SemaphoreRelease::releaseOnlyAddsItsTokens_data()
{
    QTest::addColumn<quint64>("before");
    QTest::addColumn<int>("released");
    QTest::newRow("nobody waits") << tokens(3) << 2;
    QTest::newRow("a waiter for one token") << (tokens(0) + kOneWaiter) << 1;
    QTest::newRow("a waiter for several tokens") << (tokens(1) + kOneWaiter + kSeveralBit) << 3;
    QTest::newRow("waiters of both kinds") << (tokens(2) + 3 * kOneWaiter + kSeveralBit) << 5;
    QTest::newRow("nothing released to a waiter") << (tokens(0) + kOneWaiter + kSeveralBit) << 0;
}

void tst_SemaphoreRelease::releaseOnlyAddsItsTokens()
{
    QFETCH(quint64, before);
    QFETCH(int, released);
    QSemaphore semaphore;
    setWord(semaphore, before);
    semaphore.release(released);
    QCOMPARE(wordOf(semaphore), before + tokens(unsigned(released)));
    QCOMPARE(semaphore.available(), int(unsigned(before)) + released);
    // Leave it as it was made, with nobody counted as waiting.
    setWord(semaphore, 0);
}

// Waiters for one token and for several, with acquire() and with a time limit, all get theirs
// from releases on other threads.
void tst_SemaphoreRelease::waitersGetTheirTokens_data()
{
    QTest::addColumn<QVector<int>>("waiters"); // tokens each waiter takes
    QTest::addColumn<bool>("timed");
    QTest::addColumn<int>("rounds");
    QTest::newRow("one-token waiters") << QVector<int>{1, 1, 1, 1} << false << 200;
    QTest::newRow("a waiter for eight, as image bands") << QVector<int>{8} << false << 400;
    QTest::newRow("both kinds") << QVector<int>{1, 3, 1, 2} << false << 200;
    QTest::newRow("both kinds, with a time limit") << QVector<int>{2, 1, 4} << true << 200;
}

void tst_SemaphoreRelease::waitersGetTheirTokens()
{
    QFETCH(QVector<int>, waiters);
    QFETCH(bool, timed);
    QFETCH(int, rounds);
    int total = 0;
    for (int n : waiters)
        total += n;
    for (int round = 0; round < rounds; ++round) {
        QSemaphore semaphore;
        std::atomic<int> served{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int n : waiters) {
            threads.emplace_back([&, n] {
                // The ceiling only guards against a wake that never comes.
                if (!timed)
                    semaphore.acquire(n);
                else if (!semaphore.tryAcquire(n, 60000))
                    ++refused;
                ++served;
            });
        }
        for (int i = 0; i < total; ++i)
            threads.emplace_back([&] { semaphore.release(1); });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(refused.load(), 0);
        QCOMPARE(served.load(), waiters.size());
        QCOMPARE(semaphore.available(), 0);
    }
}

QTEST_MAIN(tst_SemaphoreRelease)
#include "tst_semaphorerelease.moc"
