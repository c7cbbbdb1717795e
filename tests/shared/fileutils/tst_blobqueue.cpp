/*
 * Tests blobqueue, a byte FIFO, through a helper that writes a running byte pattern and checks
 * every byte read back in order. The buffer is expected to start at ten times the first push and
 * to double whenever a push would fill it or more. The table-driven operations test replays
 * scripted push, pop, byte-array pop and clear steps, then compares the capacity and the available
 * byte count. wrapAround runs a long fixed mix of pushes and pops. capLimit probes the MaxCapacity
 * ceiling, which its numbers put at 100 MiB.
 */
#include "shared/blobqueue.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <vector>

namespace {

// Pushes and pops a running byte pattern so every popped byte can be checked for order.
class PatternQueue
{
public:
    // Fills a buffer with the next length bytes of the pattern. On a refused push the counter is
    // wound back, so the next accepted push continues the pattern where the queue really ends. A
    // negative length gives an empty vector but still passes the negative length through, so the
    // queue itself must refuse it.
    bool push(int length)
    {
        std::vector<char> bytes(size_t(qMax(length, 0)));
        // Taking the counter modulo 251 keeps each value within a char's range; pop and popArray
        // apply the same cast, so the comparison also holds for values above 127.
        for (char &b : bytes)
            b = char(m_nextIn++ % 251);
        const bool ok = m_queue.push(bytes.data(), length);
        if (!ok)
            m_nextIn -= quint64(bytes.size());
        return ok;
    }
    bool pop(int length)
    {
        // One spare byte keeps the vector non-empty, so a valid pointer is passed even for a
        // length of zero or below.
        std::vector<char> bytes(size_t(qMax(length, 0)) + 1);
        if (!m_queue.pop(bytes.data(), length))
            return false;
        // m_nextOut only advances after a successful pop, so a refused pop leaves the expected
        // position unchanged.
        for (int i = 0; i < length; ++i) {
            if (bytes[size_t(i)] != char(m_nextOut++ % 251))
                m_corrupt = true;
        }
        return true;
    }
    bool popArray(int length)
    {
        // The leading 'x' must survive and the popped bytes must follow it, so this form is
        // expected to append to the array rather than replace it; a length of -1 asks for
        // everything queued.
        QByteArray out("x");
        if (!m_queue.pop(out, length))
            return false;
        if (out.at(0) != 'x')
            m_corrupt = true;
        for (int i = 1; i < out.size(); ++i) {
            if (out.at(i) != char(m_nextOut++ % 251))
                m_corrupt = true;
        }
        return true;
    }
    blobqueue &queue() { return m_queue; }
    bool corrupt() const { return m_corrupt; }

private:
    blobqueue m_queue;
    // Pattern positions of the next byte to push and of the next byte expected from a pop.
    quint64 m_nextIn = 0;
    quint64 m_nextOut = 0;
    // Sticky flag: set on the first mismatch and never cleared.
    bool m_corrupt = false;
};

} // namespace

class TstBlobQueue : public QObject
{
    Q_OBJECT

private slots:
    void empty();
    void operations_data();
    void operations();
    void wrapAround();
    void capLimit();
};

// A default queue owns no buffer. Single-byte pops are refused, while the byte-array pop of
// everything succeeds with nothing. A zero-length push is accepted without allocating.
void TstBlobQueue::empty()
{
    blobqueue queue;
    QCOMPARE(queue.capacity(), 0);
    QCOMPARE(queue.bytesAvailable(), 0);
    char c = 0;
    QVERIFY(!queue.pop(&c, 1));
    QByteArray all;
    QVERIFY(queue.pop(all));
    QVERIFY(all.isEmpty());
    QVERIFY(queue.push(&c, 0));
    QCOMPARE(queue.capacity(), 0);
}

// Each step is "push N", "pop N", "popa N" (byte-array form, -1 = all) or "clear", with the
// expected result after a colon; the capacity and the available count are checked at the end.
void TstBlobQueue::operations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("available");

    // 10 × 10 = 100 bytes for the first allocation.
    QTest::newRow("first push allocates ten times") << QStringList{"push 10:1"} << 100 << 10;
    QTest::newRow("second push fits") << QStringList{"push 10:1", "push 50:1"} << 100 << 60;
    // 10 + 50 + 40 = 100 fills the buffer exactly, which already counts as not fitting, so it
    // doubles to 200.
    QTest::newRow("exact fit doubles")
        << QStringList{"push 10:1", "push 50:1", "push 40:1"} << 200 << 100;
    QTest::newRow("one byte less fits")
        << QStringList{"push 10:1", "push 50:1", "push 39:1"} << 100 << 99;
    // 1010 bytes are needed, so 100 doubles to 200, 400, 800 and then 1600, the first size above
    // 1010.
    QTest::newRow("large push doubles repeatedly")
        << QStringList{"push 10:1", "push 1000:1"} << 1600 << 1010;
    QTest::newRow("pop more than queued refused")
        << QStringList{"push 10:1", "pop 11:0"} << 100 << 10;
    QTest::newRow("pop negative refused") << QStringList{"push 10:1", "pop -1:0"} << 100 << 10;
    QTest::newRow("push negative refused") << QStringList{"push -5:0"} << 0 << 0;
    QTest::newRow("pop exact amount below half")
        << QStringList{"push 10:1", "pop 10:1"} << 100 << 0;
    // After the read position passes half the capacity both positions are 0 again, so 99 bytes
    // fit into the 100-byte buffer without growth.
    QTest::newRow("pop past half resets positions")
        << QStringList{"push 10:1", "push 50:1", "pop 60:1", "push 99:1"} << 100 << 99;
    // Popping 55 of 60 passes half, so the 5 unread bytes must end up at the front for 5 + 94 = 99
    // to fit into 100 without growth.
    QTest::newRow("pop past half keeps unread bytes")
        << QStringList{"push 10:1", "push 50:1", "pop 55:1", "push 94:1", "pop 99:1"} << 100 << 0;
    // Reading 40 of 60 stays below half, so writing continues from 60, and 60 + 40 = 100 reaches
    // the end and forces a doubling to 200 with 60 bytes available.
    QTest::newRow("read below half still occupies buffer")
        << QStringList{"push 10:1", "push 50:1", "pop 40:1", "push 40:1"} << 200 << 60;
    QTest::newRow("byte array pops all")
        << QStringList{"push 10:1", "push 20:1", "popa -1:1"} << 100 << 0;
    // 30 bytes give a 300-byte buffer; after 12 are taken 18 remain, so asking for 19 is refused.
    QTest::newRow("byte array pops part")
        << QStringList{"push 30:1", "popa 12:1", "popa 19:0"} << 300 << 18;
    // clear empties the queue but keeps the 100-byte buffer, so 99 bytes fit again afterwards.
    QTest::newRow("clear keeps capacity")
        << QStringList{"push 10:1", "push 50:1", "clear", "push 99:1"} << 100 << 99;
}

void TstBlobQueue::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(int, capacity);
    QFETCH(int, available);

    PatternQueue q;
    for (const QString &step : steps) {
        if (step == "clear") {
            q.queue().clear();
            continue;
        }
        // Splitting on space or colon turns "push 10:1" into three parts: verb, length and
        // expected result.
        const QStringList parts = step.split(QRegularExpression("[ :]"));
        QCOMPARE(parts.size(), 3);
        const int length = parts.at(1).toInt();
        const bool expected = parts.at(2) == "1";
        bool result = false;
        if (parts.at(0) == "push")
            result = q.push(length);
        else if (parts.at(0) == "pop")
            result = q.pop(length);
        else
            result = q.popArray(length);
        QVERIFY2(result == expected, qPrintable(step));
        // Clearing drops bytes the pattern checker still expects, so stop checking order then.
        if (!steps.contains("clear"))
            QVERIFY2(!q.corrupt(), qPrintable(step));
    }
    QCOMPARE(q.queue().capacity(), capacity);
    QCOMPARE(q.queue().bytesAvailable(), available);
}

void TstBlobQueue::wrapAround()
{
    PatternQueue q;
    // The pop index is three times the push index modulo 7. This fixed pairing puts long pushes
    // against short pops and the reverse, for example push 300 with pop 11 and push 64 with pop
    // 310.
    const int pushes[] = {37, 5, 120, 1, 64, 300, 2};
    const int pops[] = {40, 11, 130, 3, 80, 310, 40};
    for (int round = 0; round < 2000; ++round) {
        const int pushLength = pushes[round % 7];
        QVERIFY(q.push(pushLength));
        // Clamping to what is queued keeps every pop acceptable. Traced through, the queue empties
        // each time push 64 meets pop 310, once every seven rounds, and never holds more than 330
        // bytes.
        const int popLength = qMin(pops[(round * 3) % 7], q.queue().bytesAvailable());
        QVERIFY(q.pop(popLength));
        QVERIFY(!q.corrupt());
        QVERIFY(q.queue().bytesAvailable() <= q.queue().capacity());
    }
    // Drained regularly, the buffer stays small instead of growing with the total pushed.
    QVERIFY(q.queue().capacity() < 64 * 1024);
    // Round 1999 is such an emptying round (1999 % 7 = 4), so this checks that popping everything
    // from an empty queue succeeds.
    QVERIFY(q.popArray(-1));
    QVERIFY(!q.corrupt());
    QCOMPARE(q.queue().bytesAvailable(), 0);
}

void TstBlobQueue::capLimit()
{
    {
        blobqueue queue;
        std::vector<char> all(size_t(blobqueue::MaxCapacity));
        // A push must leave at least one byte free, so exactly MaxCapacity bytes are refused and
        // nothing is allocated; one byte less is accepted with a buffer of exactly MaxCapacity.
        QVERIFY(!queue.push(all.data(), blobqueue::MaxCapacity));
        QCOMPARE(queue.capacity(), 0);
        QVERIFY(queue.push(all.data(), blobqueue::MaxCapacity - 1));
        QCOMPARE(queue.capacity(), blobqueue::MaxCapacity);
    }
    {
        blobqueue queue;
        const int tenMiB = 10 * 1024 * 1024;
        std::vector<char> chunk(size_t(tenMiB) + 1, 'a');
        // A first push of 10 MiB + 1 would ask for more than the cap: it gets exactly the cap.
        QVERIFY(queue.push(chunk.data(), tenMiB + 1));
        QCOMPARE(queue.capacity(), blobqueue::MaxCapacity);
        for (int i = 0; i < 8; ++i)
            QVERIFY(queue.push(chunk.data(), tenMiB));
        // 90 MiB + 1 queued: 10 MiB no longer fits and doubling would pass the cap.
        QVERIFY(!queue.push(chunk.data(), tenMiB));
        QCOMPARE(queue.capacity(), blobqueue::MaxCapacity);
        QCOMPARE(queue.bytesAvailable(), 9 * tenMiB + 1);
        // 9 × 10 MiB + 1 plus 10 MiB − 2 is 100 MiB − 1, so MaxCapacity is 100 MiB and the buffer
        // is now full but for one byte.
        QVERIFY(queue.push(chunk.data(), tenMiB - 2));
        QCOMPARE(queue.bytesAvailable(), blobqueue::MaxCapacity - 1);
    }
    {
        blobqueue queue;
        const int mib = 1024 * 1024;
        // One 97 MiB buffer serves every push, as each push reads only its leading bytes.
        std::vector<char> chunk(size_t(97) * mib, 'b');
        QVERIFY(queue.push(chunk.data(), 4 * mib)); // 40 MiB buffer
        QCOMPARE(queue.capacity(), 40 * mib);
        QVERIFY(!queue.push(chunk.data(), 97 * mib)); // would need 160 MiB
        QCOMPARE(queue.bytesAvailable(), 4 * mib);
        QVERIFY(queue.push(chunk.data(), 36 * mib)); // doubles to 80 MiB
        QCOMPARE(queue.capacity(), 80 * mib);
        QByteArray out;
        // Taking everything returns the 4 MiB and 36 MiB pushes, 40 MiB of 'b' in all.
        QVERIFY(queue.pop(out));
        QCOMPARE(out.size(), 40 * mib);
        QCOMPARE(out.count('b'), 40 * mib);
    }
}

QTEST_GUILESS_MAIN(TstBlobQueue)
#include "tst_blobqueue.moc"
